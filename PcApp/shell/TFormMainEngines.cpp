// The main window and the engine views: wiring what each view reports to the window's parts,
// and keeping the address field, the buttons and the badges in step with the front tab.
#include <QPointer>

#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "downloads/TFavIconDownload.h"
#include "service/TDomainAuth.h"
#include "shell/TEngineView.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TTabSheet.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TEnginePanel.h"
#include "shell/page/TDownloadEntry.h"
#include "shell/page/TPageDialogs.h"
#include "shell/page/TPageEncoding.h"
#include "shell/page/TPageMenu.h"
#include "shell/page/TPopupBlocker.h"
#include "shell/page/TPopups.h"
#include "shell/page/TSiteWarning.h"
#include "shell/page/TSwitchSuggestion.h"
#include "shell/page/TTabHistory.h"
#include "shell/page/TZoom.h"
#include "store/THistory.h"

void TFormMain::ViewMade(TTabSheet& sheet, TEngineView& engineView) {
    TEngineView* view = &engineView;
    QPointer<TTabSheet> page(&sheet);
    view->OnIconUrl = [this, page, view](const std::string& pageUrl, const std::string& iconUrl) {
        if (IsClosing() || !page || !tabs_->IsShownView(page, view)) return;
        // The icon is the reporting document's, also when the tab has gone on since.
        RequestFavIcon(pageUrl, iconUrl, context_.profile.userDataDir + FavIconFileName(pageUrl),
                       true);
    };
    view->OnLoadFinished = [this, page, view](const std::string& url, bool ok) {
        if (IsClosing() || !page || !tabs_->IsShownView(page, view) || !services_.History()) return;
        if (!StartsWith(url, ownPagesUrl_)) services_.History()->SetFailed(url, !ok);
    };
    const bool chromium = view->Kind() == TEngineView::TKind::Chromium;
    view->OnBeforeBrowse = [this, page, view, chromium](const std::string& url) {
        // The pop-up filter lets windows through while a link is under the cursor.
        if (chromium) popups_->SetStatusText("");
        view->SetPopupsAllowed(popupBlocker_->Allows(url));
        if (page && tabs_->IsShownView(page, view)) popupBlocker_->Navigating(page);
        const bool dangerous =
            services_.DomainAuth() && services_.DomainAuth()->Check(url) == TDomainStatus::UnSafe;
        return IsClosing() || siteWarning_->Allow(view, url, dangerous);
    };
    view->OnStatusMessage = [this, chromium](const std::string& text) {
        frame_->LabelStatus->setText(QString::fromStdString(text));
        if (chromium) popups_->SetStatusText(text);
    };
    view->OnPopupBlocked = [this, page, view](const std::string& url) {
        if (!IsClosing() && page && tabs_->IsShownView(page, view))
            popupBlocker_->Blocked(page, view->Url(), url);
    };
    view->OnNewWindow = [this, view](const TNewWindowRequest& request) {
        return popups_->NewWindow(view, request);
    };
    view->OnScriptDialog = [this, view](TScriptDialog& dialog) {
        pageDialogs_->ScriptDialog(view, dialog);
    };
    view->OnAuthRequired = [this](const TAuthRequest& request, std::string& user,
                                  std::string& password) {
        return pageDialogs_->Credentials(request, user, password);
    };
    view->OnCloseRequested = [this, view] { pageDialogs_->CloseRequested(view); };
    view->OnContextMenu = [this, view](const TContextMenuData& data) {
        pageMenu_->Show(view, data);
    };
    view->OnDownloadRequested = [this](const TDownloadRequest& request) {
        if (services_.Downloads()) services_.Downloads()->Requested(request);
    };
}

void TFormMain::UpdateNavigationButtons() {
    const TBrowserTab* record = tabs_->CurrentTab();
    const TEngineView* view = record ? record->Shown() : nullptr;
    frame_->bsSkinSpeedButtonBack->setEnabled(view && TTabHistory::CanGoBack(*record));
    frame_->bsSkinSpeedButtonForward->setEnabled(view && TTabHistory::CanGoForward(*record));
}

void TFormMain::SetKernelIcon(int engine) {
    frame_->ImageKernel->setPixmap(TShellImages::Kernel(engine == 1 ? 1 : 0));
    enginePanel_->Update();  // the tool tip says which engine and why
    browserMenu_->UpdateEngineMenus(engine);
}

void TFormMain::SwitchEngine(bool remember) {
    TBrowserTab* record = tabs_->CurrentTab();
    if (!record || !record->Shown()) return;
    tabs_->SwitchEngineOf(record, record->Shown()->Url(), remember);
}

void TFormMain::EngineChanged(TBrowserTab& tab) {
    if (&tab != tabs_->CurrentTab()) return;
    SetKernelIcon(tab.Kernel);
    UpdateNavigationButtons();
}

void TFormMain::AddressChanged(TBrowserTab& tab, const std::string& url) {
    if (&tab != tabs_->CurrentTab()) return;
    ShowAddress(url);
    // The compatibility engine tells its address once the document is complete: its identity
    // can be read then.
    if (tab.Kernel == TBrowserTab::kIe) UpdateSiteIdentity(&tab);
}

void TFormMain::TitleChanged(TBrowserTab& tab, const std::string& title) {
    if (&tab == tabs_->CurrentTab()) {
        UpdateCaption(QString::fromStdString(title));
        ShowAddress(tab.Shown()->Url());
        UpdateSiteIdentity(&tab);
    }
    frame_->PageControl1Tabs->update();
}

void TFormMain::ListsChanged(TBrowserTab& tab) {
    if (&tab == tabs_->CurrentTab()) UpdateNavigationButtons();
}

void TFormMain::LoadingChanged(TBrowserTab& record, bool loaded) {
    if (&record == tabs_->CurrentTab()) {
        frame_->bsSkinSpeedButtonRefresh->setVisible(loaded);
        frame_->bsSkinSpeedButtonStop->setVisible(!loaded);
        ShowPadlock();
    }
    if (!loaded) timerRefreshTab_.start();
    // A page of another site may start at the engine's own zoom: the tab's holds.
    if (loaded && record.ZoomStep != 0) zoom_->Apply(&record);
    // A page reports its load more than once (frames, scripts, a page that reloads itself):
    // what reads a page reads it once per view and address.
    TEngineView* view = record.Shown();
    const std::pair<const TEngineView*, std::string> seen(view, view ? view->Url() : "");
    if (loaded && view && record.LoadSeen != seen) {
        record.LoadSeen = seen;
        pageEncoding_->PageLoaded(&record);
        switchSuggestion_->PageLoaded(&record);
    }
    frame_->PageControl1Tabs->update();
    if (&record == tabs_->CurrentTab()) UpdateNavigationButtons();
}

void TFormMain::RequestFavIcon(const std::string& url, const std::string& iconUrl,
                               const std::string& file, bool forTab) {
    if (IsClosing() || LowerAscii(url) == "about:blank" || !favIcons_) return;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return;
    favIcons_->Request(url, iconUrl, file, forTab);
}
