/*
 * Builds shared widget pieces: an accept/cancel button row, a flat tool-bar button and a
 * window-wide shortcut, each given a parent or object name so Qt owns and finds it.
 */
#include "common/ui/DialogParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption, const char* okName,
                                 const QString& cancelCaption, const char* cancelName) {
    // The row layout has no parent; the caller must put it into a layout, which then owns it.
    TDialogButtons buttons{new QHBoxLayout, new QPushButton(okCaption, parent),
                           new QPushButton(cancelCaption, parent)};
    buttons.ok->setObjectName(QString::fromLatin1(okName));
    // Enter in the dialog presses this button.
    buttons.ok->setDefault(true);
    buttons.cancel->setObjectName(QString::fromLatin1(cancelName));
    buttons.row->addStretch(1);
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    return buttons;
}

QToolButton* AddToolButton(QToolBar* bar, const QString& caption, const char* name) {
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

void AddWindowKey(QWidget* window, const QKeySequence& keys, std::function<void()> act) {
    auto* action = new QAction(window);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // With the window as context, the callback is disconnected when the window is destroyed.
    QObject::connect(action, &QAction::triggered, window, std::move(act));
    window->addAction(action);
}
