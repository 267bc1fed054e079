// The main window's engine views: creating and wiring them, the engine switch and the events
// that keep the tab, the address field, the history and the site icon in step.
#include <utility>

#include "common/Messages.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TFavIconDownload.h"
#include "service/TDomainAuth.h"
#include "shell/TEngineView.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TEnginePanel.h"
#include "shell/page/TDevToolsPane.h"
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
#include "store/TDomainKernel.h"
#include "store/THistory.h"

TEngineView* TFormMain::CreateChromiumView(TTabSheet* sheet) {
    TEngineView* view = context_.engines->CreateChromiumView(sheet);
    WireView(sheet, view);
    QPointer<TTabSheet> page(sheet);
    view->OnAddressChange = [this, page, view](const std::string& url) {
        if (!isClosing_ && page && IsShownView(page, view)) ChromiumAddressChange(page, url);
    };
    return view;
}

TEngineView* TFormMain::CreateIeView(TTabSheet* sheet) {
    TEngineView* view = context_.engines->CreateIeView(sheet);
    if (!view) return nullptr;
    WireView(sheet, view);
    QPointer<TTabSheet> page(sheet);
    view->OnDocumentComplete = [this, page, view](const std::string& url) {
        if (!isClosing_ && page && IsShownView(page, view)) IeDocumentComplete(page, url);
    };
    return view;
}

TBrowserTab* TFormMain::TabShowing(const TTabSheet* sheet, const TEngineView* view,
                                   const std::string& url) const {
    TBrowserTab* record = sheet && !isClosing_ ? TabById(sheet->Tag) : nullptr;
    return record && record->Sheet == sheet && record->Shown() == view && view->Url() == url
               ? record
               : nullptr;
}

bool TFormMain::IsShownView(TTabSheet* sheet, const TEngineView* view) const {
    const TBrowserTab* record = TabById(sheet->Tag);
    return record && record->Sheet == sheet && record->Shown() == view;
}

void TFormMain::WireView(TTabSheet* sheet, TEngineView* view) {
    sheet->AddView(view->Widget());
    QPointer<TTabSheet> page(sheet);
    // A view that is not the one its tab shows (the other engine, blanked after a switch)
    // never speaks for the tab.
    view->OnTitleChange = [this, page, view](const std::string& title) {
        if (!isClosing_ && page && IsShownView(page, view)) TitleChange(page, view, title);
    };
    view->OnIconUrl = [this, page, view](const std::string& pageUrl, const std::string& iconUrl) {
        if (isClosing_ || !page || !IsShownView(page, view)) return;
        // The icon is the reporting document's, also when the tab has gone on since.
        RequestFavIcon(pageUrl, iconUrl, context_.profile.userDataDir + FavIconFileName(pageUrl),
                       true);
    };
    view->OnLoadFinished = [this, page, view](const std::string& url, bool ok) {
        if (isClosing_ || !page || !IsShownView(page, view) || !History()) return;
        if (!StartsWith(url, ownPagesUrl_)) History()->SetFailed(url, !ok);
    };
    view->OnLoadingStateChange = [this, page, view](bool loading) {
        if (isClosing_ || !page) return;
        if (!IsShownView(page, view)) {
            // The view the tab left reached its mark: Back and Forward may go across now.
            if (!loading && PageIndexOf(page) == activePage_) UpdateNavigationButtons();
            return;
        }
        SetLoadingState(page, !loading);
        if (PageIndexOf(page) == activePage_) UpdateNavigationButtons();
    };
    const bool chromium = view->Kind() == TEngineView::TKind::Chromium;
    view->OnBeforeBrowse = [this, page, view, chromium](const std::string& url) {
        // The pop-up filter lets windows through while a link is under the cursor.
        if (chromium) popups_->SetStatusText("");
        view->SetPopupsAllowed(popupBlocker_->Allows(url));
        if (page && IsShownView(page, view)) popupBlocker_->Navigating(page);
        const bool dangerous = services_.DomainAuth() && services_.DomainAuth()->Check(url) == TDomainStatus::UnSafe;
        return isClosing_ || siteWarning_->Allow(view, url, dangerous);
    };
    view->OnStatusMessage = [this, chromium](const std::string& text) {
        frame_->LabelStatus->setText(QString::fromStdString(text));
        if (chromium) popups_->SetStatusText(text);
    };
    view->OnPopupBlocked = [this, page, view](const std::string& url) {
        if (!isClosing_ && page && IsShownView(page, view))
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
        if (Downloads()) Downloads()->Requested(request);
    };
}

void TFormMain::UpdateNavigationButtons() {
    const TBrowserTab* record = CurrentTab();
    const TEngineView* view = record ? record->Shown() : nullptr;
    frame_->bsSkinSpeedButtonBack->setEnabled(view && TTabHistory::CanGoBack(*record));
    frame_->bsSkinSpeedButtonForward->setEnabled(view && TTabHistory::CanGoForward(*record));
}

void TFormMain::SetKernelIcon(int engine) {
    frame_->ImageKernel->setPixmap(TShellImages::Kernel(engine == 1 ? 1 : 0));
    enginePanel_->Update();  // the tool tip says which engine and why
    browserMenu_->UpdateEngineMenus(engine);
}

std::string TFormMain::AddressOf(const TBrowserTab* record) const {
    if (!record) return {};
    if (!record->PendingUrl.empty()) return record->PendingUrl;
    if (record->Kernel == TBrowserTab::kIe)
        return record->WebBrowser ? record->WebBrowser->Url() : std::string();
    if (record->Kernel == TBrowserTab::kChromium)
        return record->Browser ? record->Browser->Url() : "about:blank";
    return {};
}

int TFormMain::EngineFor(const std::string& address) const {
    if (!Kernels()) return 0;
    const TKernelInfo known = Kernels()->LookupKernel(address);
    return known.domain.empty() ? 0 : known.kernel;
}

void TFormMain::SwitchEngine(bool remember) {
    TBrowserTab* record = CurrentTab();
    if (!record || !record->Shown()) return;
    SwitchEngineOf(record, record->Shown()->Url(), remember);
}

bool TFormMain::SwitchEngineOf(TBrowserTab* record, const std::string& address, bool remember) {
    TTabSheet* sheet = record->Sheet;
    if (!sheet) return false;
    TEngineView* from = record->Shown();
    if (!from) return false;
    // The user stays signed in: the site's cookies go with the tab before it loads there.
    context_.engines->CarrySiteCookies(from->Kind(), address);
    const bool sameAddress = from->Url() == address;
    if (record->Kernel == TBrowserTab::kIe) {
        if (!record->Browser) {
            record->Browser.reset(CreateChromiumView(sheet));
            record->BrowserId = record->Browser->BrowserId();
            record->Browser->Load(address);
        } else if (address != record->Browser->Url()) {
            record->Browser->Load(address);
        }
        record->Kernel = TBrowserTab::kChromium;
        if (remember && Kernels()) Kernels()->SetKernel(address, 0);
    } else if (record->Kernel == TBrowserTab::kChromium && record->Browser) {
        if (!record->WebBrowser) {
            TEngineView* view = CreateIeView(sheet);
            if (!view) return false;  // the compatibility engine cannot be loaded
            record->WebBrowser.reset(view);
            view->Load(address);
        } else if (record->WebBrowser->Url() != address) {
            record->WebBrowser->Load(address);
        }
        record->Kernel = TBrowserTab::kIe;
        if (remember && Kernels()) Kernels()->SetKernel(address, 1);
        TDevToolsPane::Close(*record);
    } else {
        return false;
    }
    TTabHistory::Crossed(*record, sameAddress);
    // The engine left behind lets its page go. Its blank page marks in its list where the tab
    // went across.
    from->Load("about:blank");
    LeaveView(record, from);
    return true;
}

void TFormMain::ShowOtherView(TBrowserTab* record, const std::string& address) {
    TEngineView* from = record->Shown();
    if (!from || !record->Sheet) return;
    context_.engines->CarrySiteCookies(from->Kind(), address);
    if (from->Kind() == TEngineView::TKind::Chromium) {
        record->Kernel = TBrowserTab::kIe;
        TDevToolsPane::Close(*record);
    } else {
        record->Kernel = TBrowserTab::kChromium;
    }
    LeaveView(record, from);
}

void TFormMain::LeaveView(TBrowserTab* record, TEngineView* from) {
    // Its events no longer reach the tab.
    from->Widget()->hide();
    TEngineView* shown = record->Shown();
    record->EngineWindow = shown->Widget();
    record->Sheet->ShowView(record->EngineWindow);
    // A view shown again at the page it already has reports no new title.
    if (const std::string title = shown->Title(); !title.empty() && !shown->Url().empty())
        TitleChange(record->Sheet, shown, title);
    if (record == CurrentTab()) {
        SetKernelIcon(record->Kernel);
        UpdateNavigationButtons();
    }
}

void TFormMain::ChromiumAddressChange(TTabSheet* sheet, const std::string& url) {
    TBrowserTab* record = TabById(sheet->Tag);
    if (!record) return;
    // A link or script that leads to a site kept in the compatibility engine takes the tab
    // there; the site the tab came from keeps its own choice.
    const bool returning = std::exchange(record->Returning, false);
    if (!returning && LowerAscii(url) != "about:blank" && EngineFor(url) == 1 &&
        SwitchEngineOf(record, url, false)) {
        return;
    }
    const int index = PageIndexOf(sheet);
    if (index == activePage_) ShowAddress(url);
    if (index >= 0) slots_[static_cast<size_t>(index)].Url = url;
    SessionChanged();
}

void TFormMain::TitleChange(TTabSheet* sheet, TEngineView* view, const std::string& title) {
    TBrowserTab* record = TabById(sheet->Tag);
    if (!record || view != record->Shown()) return;
    const std::string address = view->Url();
    const std::string trimmed = Trim(title);
    if (!trimmed.empty() && trimmed != "about:blank")
        sheet->Caption = QString::fromStdString(title);
    const int index = PageIndexOf(sheet);
    if (view->Kind() == TEngineView::TKind::Ie && index >= 0) {
        slots_[static_cast<size_t>(index)].Url = address;
        SessionChanged();
    }
    if (index == activePage_) {
        UpdateCaption(QString::fromStdString(title));
        ShowAddress(address);
        UpdateSiteIdentity(record);
    }
    frame_->PageControl1Tabs->update();
    record->FavIconFile = context_.profile.userDataDir + FavIconFileName(address);
    // The browser's own pages (the start page, warnings) are no visits.
    if (History() && !StartsWith(address, ownPagesUrl_))
        History()->Add({"", title, address, 0, false});
}

void TFormMain::IeDocumentComplete(TTabSheet* sheet, const std::string& url) {
    const int index = PageIndexOf(sheet);
    if (index < 0) return;
    if (index == activePage_) ShowAddress(url);
    slots_[static_cast<size_t>(index)].Url = url;
    SessionChanged();
    if (index == activePage_) UpdateSiteIdentity(TabById(sheet->Tag));
}

void TFormMain::SetLoadingState(TTabSheet* sheet, bool loaded) {
    const int index = PageIndexOf(sheet);
    if (index == activePage_) {
        frame_->bsSkinSpeedButtonRefresh->setVisible(loaded);
        frame_->bsSkinSpeedButtonStop->setVisible(!loaded);
        ShowPadlock();
    }
    TBrowserTab* record = TabById(sheet->Tag);
    if (index < 0 || !record) return;
    auto it = std::find(loadingTabs_.begin(), loadingTabs_.end(), sheet);
    if (!loaded) {
        if (it == loadingTabs_.end()) loadingTabs_.push_back(sheet);
        timerRefreshTab_.start();
    } else if (it != loadingTabs_.end()) {
        loadingTabs_.erase(it);
    }
    record->Loaded = loaded ? 1 : 0;
    // A page of another site may start at the engine's own zoom: the tab's holds.
    if (loaded && record->ZoomStep != 0) zoom_->Apply(record);
    // A page reports its load more than once (frames, scripts, a page that reloads itself):
    // what reads a page reads it once per view and address.
    TEngineView* view = record->Shown();
    const std::pair<const TEngineView*, std::string> seen(view, view ? view->Url() : "");
    if (loaded && view && record->LoadSeen != seen) {
        record->LoadSeen = seen;
        pageEncoding_->PageLoaded(record);
        switchSuggestion_->PageLoaded(record);
    }
    frame_->PageControl1Tabs->update();
}

void TFormMain::RequestFavIcon(const std::string& url, const std::string& iconUrl,
                               const std::string& file, bool forTab) {
    if (isClosing_ || LowerAscii(url) == "about:blank" || !favIcons_) return;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return;
    favIcons_->Request(url, iconUrl, file, forTab);
}
