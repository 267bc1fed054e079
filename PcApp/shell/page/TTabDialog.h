#pragma once

#include <QEventLoop>
#include <QFrame>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct TScriptDialog;

// A page's script dialog over its own tab only: the rest of the window (other tabs, closing this
// one, the window's ×) stays usable while it waits. Without a tab to cover it is a window of its
// own, modal to the program.
class TTabDialog : public QFrame {
public:
    // host: the tab page to cover, or nullptr. site: who speaks, as the caption names it.
    // offerBlock: the page has asked before, so the box offers to stop it asking again.
    TTabDialog(QWidget* host, const TScriptDialog& dialog, const QString& site, bool offerBlock);

    // The caption for a dialog raised by a frame at this address: its host (and port), or the
    // page's own words when it has no host.
    static QString Caption(const std::string& origin);

    // Waits until the user answers or the dialog is dismissed; true for 确定.
    bool Exec();
    // Ends the wait as cancelled (the tab closes, the user stops the page).
    void Dismiss();
    QString Text() const;
    bool BlockMore() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Place();

    QWidget* host_;
    QEventLoop loop_;
    QLineEdit* input_ = nullptr;
    QCheckBox* block_ = nullptr;
    QPushButton* ok_ = nullptr;
};
