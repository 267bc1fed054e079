#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

// The parts the program's windows share.

// A row with the accepting and the refusing button at its right end; the first is the
// default button. Object names are given so that tests and the rest of the program find them.
struct TDialogButtons {
    QHBoxLayout* row;
    QPushButton* ok;
    QPushButton* cancel;
};
TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption, const char* okName,
                                 const QString& cancelCaption, const char* cancelName);

// A flat button with a caption on a tool bar.
QToolButton* AddToolButton(QToolBar* bar, const QString& caption, const char* name);

// A key of a window (Delete, Ctrl+Z, …) that runs act wherever the focus is inside it.
void AddWindowKey(QWidget* window, const QKeySequence& keys, std::function<void()> act);
