#pragma once

#include <QStackedLayout>
#include <QString>
#include <QWidget>

// One page of the page control: it hosts the tab's engine views, one of them shown.
class TTabSheet : public QWidget {
public:
    explicit TTabSheet(int tag, QWidget* parent = nullptr);

    int Tag;          // the page's id (TabMap key)
    QString Caption;  // shown on the tab

    // Adds a view to the page (it fills the page when shown).
    void AddView(QWidget* view);
    void ShowView(QWidget* view);

private:
    QStackedLayout* layout_;
};
