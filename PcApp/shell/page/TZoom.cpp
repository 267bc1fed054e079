/*
 * Keeps the zoom menu and applies each tab's stored ZoomStep to its engine view. The commands act
 * on the current tab: they move ZoomStep with ZoomSteps::Next or reset it to 0, then call Apply.
 * Apply sets the view's factor and, only for the current tab, updates the status-bar label and the
 * menu title.
 */
#include "shell/page/TZoom.h"

#include <QLabel>
#include <QMenu>

#include "shell/TBrowserTab.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/page/ZoomSteps.h"

// The menu is parented to the window, so the window deletes it, and it starts with the step-0
// caption.
TZoom::TZoom(TWindowCommands& window, TTabsModel& tabs)
    : window_(window), tabs_(tabs), menu_(new QMenu(ZoomSteps::MenuCaption(0), &window.Window())) {
    menu_->setObjectName(QStringLiteral("NPopPageZoom"));
    // Each action's context is the window, and the lambda calls the member through this.
    const auto item = [this](const QString& caption, const char* name, void (TZoom::*act)()) {
        menu_->addAction(caption, &window_.Window(), [this, act] { (this->*act)(); })
            ->setObjectName(QString::fromLatin1(name));
    };
    // The keys themselves are the key table's; the captions name them.
    item(QStringLiteral("放大    Ctrl + +"), "NPopZoomIn", &TZoom::ZoomIn);
    item(QStringLiteral("缩小    Ctrl + -"), "NPopZoomOut", &TZoom::ZoomOut);
    item(QStringLiteral("还原    Ctrl + 0"), "NPopZoomRestore", &TZoom::Restore);
}

void TZoom::ZoomIn() {
    Step(1);
}

void TZoom::ZoomOut() {
    Step(-1);
}

void TZoom::Restore() {
    TBrowserTab* record = tabs_.CurrentTab();
    if (!record) return;
    record->ZoomStep = 0;
    Apply(record);
}

// At step 40, Step(1) leaves it at 40, because Next clamps.
void TZoom::Step(int direction) {
    TBrowserTab* record = tabs_.CurrentTab();
    if (!record) return;
    record->ZoomStep = ZoomSteps::Next(record->ZoomStep, direction);
    Apply(record);
}

// A tab with no shown view keeps its step, so a later Apply on a new view restores it. Non-current
// tabs change only their view's factor.
void TZoom::Apply(TBrowserTab* record) {
    if (!record) return;
    if (TEngineView* view = record->Shown())
        view->SetZoomFactor(ZoomSteps::Factor(record->ZoomStep));
    if (record != tabs_.CurrentTab()) return;
    window_.Frame()->LabelScale->setText(ZoomSteps::Label(record->ZoomStep));
    menu_->setTitle(ZoomSteps::MenuCaption(record->ZoomStep));
}
