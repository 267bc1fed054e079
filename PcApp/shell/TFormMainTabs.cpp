// The main window's side of its tabs: what opens them from the window, the strip's layout and
// what the window shows when the front tab changes or a tab goes.
#include <QCoreApplication>

#include "common/Messages.h"
#include "common/SystemIntegration.h"
#include "common/TextUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadQueue.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/TabStripLogic.h"
#include "shell/page/TClosedTabs.h"
#include "shell/page/TDevToolsPane.h"
#include "shell/page/TPageDialogs.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"
#include "store/ui/TFormOption.h"

void TFormMain::OpenInNewTab(const std::string& url, int engine) {
    OpenTab(url, engine, !CtrlHeld());
}

void TFormMain::OpenInBackgroundTab(const std::string& url) {
    OpenTab(url, 0, false);
}

void TFormMain::OpenInForegroundTab(const std::string& url) {
    OpenTab(url, 0, true);
}

void TFormMain::OpenTab(const std::string& rawUrl, int engine, bool activate) {
    if (IsClosing()) return;
    std::string url = Trim(rawUrl);
    if (url.empty()) url = "about:blank";
    if (LowerAscii(url) == "about:config") {
        OpenOptions();
        return;
    }
    TBrowserTab* tab = tabs_->Open(url, engine, activate || tabs_->ActivePageIndex() <= 0);
    if (!tab || tab != tabs_->CurrentTab()) return;
    // A blank tab waits for an address: the cursor goes to the address field.
    if (LowerAscii(url) == "about:blank" || startPage_->IsStartPage(url)) {
        ShowAddress(url, true);
        frame_->EditUrl->setFocus();
        frame_->EditUrl->selectAll();
        // A window not active yet hands the focus to a widget of its own choosing when it
        // becomes active; the field asks for it again then.
        focusAddressOnActivate_ = !isActiveWindow();
    }
}

TBrowserTab* TFormMain::NewTabForWindow(TEngineView::TKind kind, const std::string& url,
                                        bool activate) {
    return tabs_->AddTab(kind, url.empty() ? "about:blank" : url, activate, false);
}

void TFormMain::OpenOptions() {
    if (IsClosing() || !services_.Config()) return;
    // One options tab at most.
    if (const int page = tabs_->FindPage([](const TTabSlot& slot) { return slot.IsOptions; });
        page > 0) {
        tabs_->ActivatePage(page);
        return;
    }
    TFormOption::THooks hooks;
    hooks.startPageUrl = answers_.startPageUrl;
    hooks.defaultDownloadFolder = context_.profile.downloadFolder;
    hooks.bossKeyChanged = [this] { self_->Post(WM_BOSS_KEY_CHANGED); };
    hooks.downloadConnectionsChanged = [this] {
        services_.DownloadQueue()->Options.connections = services_.Config()->DownloadConnections;
    };
    hooks.registerAsDefaultBrowser = [] {
        RegisterAsDefaultBrowser(QCoreApplication::applicationFilePath().toStdString());
    };
    TTabSlot slot;
    slot.IsOptions = 1;
    slot.Url = "about:config";
    tabs_->AddWidgetTab(
        QStringLiteral("选项设置"),
        new TFormOption(tabs_->Page(tabs_->PageCount() - 1), *services_.Config(), std::move(hooks)),
        slot);
}

void TFormMain::StripChanged() {
    UpdateTabWidths();
    PlaceNewTabButton();
}

void TFormMain::UpdateTabWidths() {
    tabs_->SetTabWidth(TabStripLogic::TabWidth(
        tabs_->PageCount(),
        frame_->PageControl1Tabs->width() + frame_->bsSkinPanelControlBox->width(),
        frame_->bsSkinPanelControlBox->width()));
    frame_->PageControl1Tabs->update();
}

void TFormMain::PlaceNewTabButton() {
    if (IsClosing()) return;
    const int tabs = tabs_->PageCount() - 2;
    const int left = TabStripLogic::NewTabButtonLeft(tabs_->PageCount(), tabs_->CurrentTabWidth());
    // Before the first tab is open the spare page shows as a tab of its own.
    frame_->PanelAdd->move(
        tabs > 0 ? left : TabStripLogic::NewTabButtonLeft(3, tabs_->CurrentTabWidth()),
        (frame_->PageControl1Tabs->height() - frame_->PanelAdd->height()) / 2 + 2);
}

void TFormMain::PageControl1Change() {
    if (IsClosing()) return;
    UpdateTabWidths();
    PlaceNewTabButton();
    TBrowserTab* record = tabs_->CurrentTab();
    if (!record) return;
    UpdateCaption(tabs_->PageCaption(tabs_->ActivePageIndex()));
    frame_->bsSkinSpeedButtonRefresh->setVisible(record->Loaded == 1);
    frame_->bsSkinSpeedButtonStop->setVisible(record->Loaded == 0);
    TEngineView* shown = record->Shown();
    zoom_->Apply(record);
    if (record->Kernel == TBrowserTab::kOptions) ShowAddress("about:config", true);
    if (!shown) return;
    if (record->EngineWindow) record->EngineWindow->setFocus();
    SetKernelIcon(record->Kernel);
    UpdateSiteIdentity(record);
    ShowAddress(shown->Url(), true);
    UpdateNavigationButtons();
}

void TFormMain::Closing(TBrowserTab& tab) {
    pageDialogs_->TabClosing(tab);
}

void TFormMain::Closed(const std::string& title, const std::string& address) {
    closedTabs_->Closed(title, address);
}

void TFormMain::ToggleDevTools() {
    if (TBrowserTab* record = tabs_->CurrentTab())
        TDevToolsPane::Toggle(*record, *context_.engines);
}
