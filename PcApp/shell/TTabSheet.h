#pragma once

#include <QString>
#include <QWidget>

class QSplitter;
class QStackedLayout;

// One page of the page control: it hosts the tab's engine views, one of them shown, and the
// developer-tools pane docked below them.
class TTabSheet : public QWidget {
public:
    static constexpr int kDevToolsHeight = 240;

    explicit TTabSheet(int tag, QWidget* parent = nullptr);

    int Tag;          // the page's id (TabMap key)
    QString Caption;  // shown on the tab

    // Adds a view to the page (it fills the page when shown).
    void AddView(QWidget* view);
    void ShowView(QWidget* view);
    // Docks a pane below the views, kDevToolsHeight high behind a 4-pixel splitter.
    void DockBelow(QWidget* pane);
    int DockedHeight() const;

private:
    QSplitter* splitter_;
    QStackedLayout* layout_;
};
