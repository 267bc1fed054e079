#include "shell/chrome/THotKeys.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "engines/embed/TForeignWindows.h"
#include "shell/TAddressSuggestions.h"
#include "shell/TBrowserServices.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabsModel.h"
#include "shell/TToolsBar.h"
#include "shell/TWindowCommands.h"
#include "shell/chrome/TDataWindows.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "shell/page/TClosedTabs.h"
#include "shell/page/TFindInPage.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"

using KeyTable::TCommand;

THotKeys::THotKeys(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services,
                   TParts parts)
    : QObject(nullptr),
      window_(window),
      tabs_(tabs),
      services_(services),
      parts_(std::move(parts)) {
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    // The same keys while a page of another process has the keyboard.
    TForeignWindows::Instance().SetBrowserKeys(KeyTable::BrowserChords(), [&services] {
        return !services.Config() || !services.Config()->HotKeysDisabled;
    });
}

THotKeys::~THotKeys() {
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
}

bool THotKeys::nativeEventFilter(const QByteArray& type, void* message, long*) {
    // Every press passes here first; one that becomes a key event of a window sets the key
    // again right after.
    if (type == "xcb_generic_event_t" &&
        (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_KEY_PRESS)
        lastPressed_ = -1;
    return false;
}

bool THotKeys::Active() const {
    if (tabs_.IsClosing() || (services_.Config() && services_.Config()->HotKeysDisabled))
        return false;
    // A dialog or an open menu has the keyboard: its own keys, not the browser's.
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

bool THotKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) lastPressed_ = 0;
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel)
        return false;
    if (!watched->isWidgetType() || !Active()) return false;
    if (type == QEvent::Wheel) return Wheel(watched, static_cast<QWheelEvent*>(event));
    auto* key = static_cast<QKeyEvent*>(event);
    const bool passedOn = event == lastEvent_ && lastTarget_ && lastTarget_ != watched &&
                          static_cast<QWidget*>(watched)->isAncestorOf(
                              static_cast<const QWidget*>(lastTarget_.data()));
    lastEvent_ = event;
    lastTarget_ = watched;
    return passedOn ? false : Key(key);
}

bool THotKeys::Key(QKeyEvent* event) {
    KeyTable::TKey key;
    key.press = event->type() == QEvent::KeyPress;
    key.key = event->key();
    key.modifiers = event->modifiers();
    key.inTextField = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    key.lastPressed = lastPressed_;
    if (key.press) lastPressed_ = key.key;
    const KeyTable::TAction action = KeyTable::Lookup(key);
    // A held key repeats its press; only the commands that step (zoom, tabs) follow it.
    const bool repeats =
        action.command == TCommand::ZoomIn || action.command == TCommand::ZoomOut ||
        action.command == TCommand::NextTab || action.command == TCommand::PreviousTab;
    if (!event->isAutoRepeat() || repeats) Run(action);
    return action.consume;
}

bool THotKeys::Wheel(QObject* watched, QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return false;
    if (static_cast<QWidget*>(watched)->window() != &window_.Window()) return false;
    const int delta = event->angleDelta().y();
    // A notch of the wheel is 120; fine-grained wheels and touch pads send it in parts, so
    // the parts add up to one step. A turn the other way starts again from nothing.
    if ((delta < 0) != (wheelTurned_ < 0)) wheelTurned_ = 0;
    wheelTurned_ += delta;
    while (wheelTurned_ >= kWheelNotch || wheelTurned_ <= -kWheelNotch) {
        // Towards the user: smaller.
        const int step = wheelTurned_ < 0 ? -1 : 1;
        parts_.zoom.Step(step);
        wheelTurned_ -= step * kWheelNotch;
    }
    // Filtered but not accepted, a wheel event goes on to every parent of the page, and each
    // would zoom again.
    event->accept();
    return true;
}

void THotKeys::FocusAddress() {
    QLineEdit* edit = window_.Frame()->EditUrl;
    window_.Frame()->setFocus();
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

void THotKeys::Run(const KeyTable::TAction& action) {
    TFrameBrowser1* frame = window_.Frame();
    switch (action.command) {
        case TCommand::None:
            break;
        case TCommand::History:
            parts_.data.OpenHistory();
            break;
        case TCommand::ZoomIn:
            parts_.zoom.ZoomIn();
            break;
        case TCommand::ZoomOut:
            parts_.zoom.ZoomOut();
            break;
        case TCommand::ZoomRestore:
            parts_.zoom.Restore();
            break;
        case TCommand::NextTab:
        case TCommand::PreviousTab:
            tabs_.ActivatePage(KeyTable::TabAfter(tabs_.ActivePageIndex(), tabs_.PageCount(),
                                                  action.command == TCommand::PreviousTab));
            break;
        case TCommand::SelectTab:
            if (const int page = KeyTable::TabOfDigit(action.tab, tabs_.PageCount()))
                tabs_.ActivatePage(page);
            break;
        case TCommand::ClearData:
            parts_.data.OpenClearing();
            break;
        case TCommand::ToggleFavoritesBar:
            if (TFavoritesCommands* favorites = parts_.favorites()) favorites->ToggleBar();
            break;
        case TCommand::AddFavorite:
            if (TFavoritesCommands* favorites = parts_.favorites()) favorites->AddCurrentPage();
            break;
        case TCommand::ManageFavorites:
            if (TFavoritesCommands* favorites = parts_.favorites()) favorites->ShowManager();
            break;
        case TCommand::Find:
            parts_.find.Open();
            break;
        case TCommand::FindNext:
        case TCommand::FindPrevious:
            parts_.find.Again(action.command == TCommand::FindNext);
            break;
        case TCommand::CloseTab:
            if (tabs_.CurrentTab()) tabs_.PostCloseTab(tabs_.ActivePageIndex());
            break;
        case TCommand::NewWindow:
            window_.NewWindow(std::string());
            break;
        case TCommand::Reload:
            frame->bsSkinSpeedButtonRefresh->click();
            break;
        case TCommand::NewTab:
            window_.OpenInForegroundTab(services_.Answers().startPageUrl);
            break;
        case TCommand::ReopenTab:
            parts_.closed.Reopen();
            break;
        case TCommand::Stop:
            frame->bsSkinSpeedButtonStop->click();
            parts_.suggestions.Hide();
            parts_.find.Stop();
            break;
        case TCommand::DevTools:
            window_.ToggleDevTools();
            break;
        case TCommand::Back:
            frame->bsSkinSpeedButtonBack->click();
            break;
        case TCommand::Forward:
            frame->bsSkinSpeedButtonForward->click();
            break;
        case TCommand::HomeInNewTab:
            // Without a home page of the user's the start page is home, as the options show.
            if (services_.Config())
                window_.OpenInForegroundTab(services_.Config()->HomePage.empty()
                                                ? services_.Answers().startPageUrl
                                                : services_.Config()->HomePage);
            break;
        case TCommand::FocusAddress:
            FocusAddress();
            break;
        case TCommand::Translator:
            parts_.tools.OpenTranslator();
            break;
        case TCommand::BrowserMenu:
            // After the key's own event (the menu runs a loop of its own), and only on a window
            // still shown and active then: the boss key may have hidden it meanwhile.
            QTimer::singleShot(0, frame->bsSkinSpeedButtonMenu, [this] {
                if (window_.Window().isVisible() && window_.Window().isActiveWindow() && Active())
                    window_.Frame()->bsSkinSpeedButtonMenu->click();
            });
            break;
    }
}
