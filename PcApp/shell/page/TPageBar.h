#pragma once

#include <QFrame>

class QHBoxLayout;
class QPushButton;
class QToolButton;

// A notice bar above a tab's page, which moves down to make room: a text, buttons and "×".
// Closing it (Close, or deleting it) gives the page its room back.
class TPageBar : public QFrame {
public:
    // name: the bar's object name; closeName: its "×" button's.
    TPageBar(QWidget* sheet, const QString& name, const QString& text, const char* closeName);
    ~TPageBar() override;

    QPushButton* AddButton(const QString& caption, const char* name);
    QToolButton* CloseButton() const { return close_; }
    // Shows it over the sheet, once its buttons are in.
    void Place();
    void Close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GiveRoomBack();

    QHBoxLayout* row_;
    QToolButton* close_;
};
