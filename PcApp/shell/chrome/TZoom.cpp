/*
 * Gives the current tab's zoom three menu commands with shortcuts, plus a Ctrl+wheel filter on the
 * whole application. Every command changes the tab's ZoomStep and hands the tab to Apply. Apply
 * sets the factor on the tab's shown view and, only for the current tab, updates the status label
 * and the menu title. The step is kept on the tab, so a later Apply can give it to any new view.
 */
#include "shell/chrome/TZoom.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QWheelEvent>

#include "shell/TBrowserTab.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/ZoomSteps.h"
#include "store/TConfig.h"

TZoom::TZoom(TFormMain& main)
    : QObject(nullptr), main_(main), menu_(new QMenu(ZoomSteps::MenuCaption(0), &main)) {
    menu_->setObjectName(QStringLiteral("NPopPageZoom"));
    const auto item = [this, &main](const QString& caption, const char* name,
                                    const QList<QKeySequence>& keys, void (TZoom::*act)()) {
        QAction* action = menu_->addAction(caption, &main, [this, act] { (this->*act)(); });
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        main.addAction(action);  // the keys work while the menu is closed
    };
    item(QStringLiteral("放大"), "NPopZoomIn",
         {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))},
         &TZoom::ZoomIn);
    item(QStringLiteral("缩小"), "NPopZoomOut", {QKeySequence(QStringLiteral("Ctrl+-"))},
         &TZoom::ZoomOut);
    item(QStringLiteral("还原"), "NPopZoomRestore", {QKeySequence(QStringLiteral("Ctrl+0"))},
         &TZoom::Restore);
    // The pages' own widgets get the wheel first; the browser's zoom must see it before them.
    qApp->installEventFilter(this);
}

TZoom::~TZoom() {
    qApp->removeEventFilter(this);
}

bool TZoom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only Ctrl+wheel over a widget of this main window is taken; other windows and plain
    // scrolling pass on.
    if (!(wheel->modifiers() & Qt::ControlModifier) || !widget || widget->window() != &main_)
        return false;
    if (main_.Config() && main_.Config()->HotKeysDisabled) return false;
    const int delta = wheel->angleDelta().y();
    // Each event is one step whatever its size, so a delta of 240 or 15 both step by 1; the event
    // is eaten even when the vertical delta is 0.
    if (delta != 0) Step(delta < 0 ? -1 : 1);  // towards the user: smaller
    return true;
}

void TZoom::ZoomIn() {
    Step(1);
}

void TZoom::ZoomOut() {
    Step(-1);
}

void TZoom::Restore() {
    TBrowserTab* record = main_.CurrentTab();
    if (!record) return;
    record->ZoomStep = 0;
    Apply(record);
}

void TZoom::Step(int direction) {
    TBrowserTab* record = main_.CurrentTab();
    if (!record) return;
    record->ZoomStep = ZoomSteps::Next(record->ZoomStep, direction);
    Apply(record);
}

void TZoom::Apply(TBrowserTab* record) {
    if (!record) return;
    if (TEngineView* view = record->Shown())
        view->SetZoomFactor(ZoomSteps::Factor(record->ZoomStep));
    // A background tab's view still gets its factor, but the label and the menu keep showing the
    // current tab's zoom.
    if (record != main_.CurrentTab()) return;
    main_.Frame()->LabelScale->setText(ZoomSteps::Label(record->ZoomStep));
    menu_->setTitle(ZoomSteps::MenuCaption(record->ZoomStep));
}
