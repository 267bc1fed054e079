// A window's tabs and their engines: the views, what they report about their tab, the engine
// switch and sleeping and waking.
#include <QPointer>
#include <utility>

#include "common/OwnPages.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "shell/TBrowserServices.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"
#include "shell/page/TDevToolsPane.h"
#include "shell/page/TTabHistory.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"

// Engines come from the shared factory; only the compatibility engine may give no view.
TEngineView* TTabsModel::MakeView(TTabSheet* sheet, TEngineView::TKind kind) {
    TEngineFactory& engines = *services_.Context().engines;
    TEngineView* view = kind == TEngineView::TKind::Ie ? engines.CreateIeView(sheet)
                                                       : engines.CreateChromiumView(sheet);
    if (!view) return nullptr;  // the compatibility engine cannot be loaded
    sheet->AddView(view->Widget());
    // The QPointer lets callbacks that arrive after the sheet is deleted see null and do nothing.
    QPointer<TTabSheet> page(sheet);
    // A view that is not the one its tab shows (the other engine, blanked after a switch)
    // never speaks for the tab.
    view->OnTitleChange = [this, page, view](const std::string& title) {
        if (!closing_ && page && IsShownView(page, view)) TitleChange(page, view, title);
    };
    // A view that is not shown still matters when it stops loading: after a switch the view left
    // behind loads about:blank, and once that is done the tab's back/forward lists may cross
    // engines.
    view->OnLoadingStateChange = [this, page, view](bool loading) {
        if (closing_ || !page) return;
        TBrowserTab* record = TabById(page->Tag);
        if (!record || record->Sheet != page) return;
        if (IsShownView(page, view)) {
            SetLoadingState(page, !loading);
        } else if (!loading) {
            Tell([record](TTabsObserver& o) { o.ListsChanged(*record); });
        }
    };
    // A compatibility view reports its address when a document completes; a Chromium view reports
    // each address change.
    if (kind == TEngineView::TKind::Ie) {
        view->OnDocumentComplete = [this, page, view](const std::string& url) {
            if (!closing_ && page && IsShownView(page, view)) IeDocumentComplete(page, url);
        };
    } else {
        view->OnAddressChange = [this, page, view](const std::string& url) {
            if (!closing_ && page && IsShownView(page, view)) ChromiumAddressChange(page, url);
        };
    }
    // Observers hear of the view last, after the model's own handlers are set, and may add
    // handlers for the other events.
    Tell([sheet, view](TTabsObserver& o) { o.ViewMade(*sheet, *view); });
    return view;
}

void TTabsModel::WakeTab(TBrowserTab* record) {
    // Moving out leaves PendingUrl in an unspecified state, so it is cleared explicitly; an empty
    // PendingUrl is what keeps FrontChanged from waking the tab again.
    const std::string url = std::move(record->PendingUrl);
    record->PendingUrl.clear();
    TTabSheet* sheet = record->Sheet;
    const bool wantedIe = record->Kernel == TBrowserTab::kIe;
    TEngineView* view = wantedIe ? MakeView(sheet, TEngineView::TKind::Ie) : nullptr;
    if (view) {
        record->WebBrowser.reset(view);
    } else {
        record->Kernel = TBrowserTab::kChromium;  // no compatibility engine here
        view = MakeView(sheet, TEngineView::TKind::Chromium);
        record->Browser.reset(view);
        record->BrowserId = view->BrowserId();
    }
    record->EngineWindow = view->Widget();
    sheet->ShowView(view->Widget());
    // A tab that slept comes back where it was, back/forward list and page state included;
    // a restored one loads its address.
    const bool sameEngine =
        (view->Kind() == TEngineView::TKind::Ie) == (record->Kernel == TBrowserTab::kIe);
    // A tab put to sleep gets its saved back/forward list and scroll position back; a restored tab
    // has no saved list and loads its address.
    if (!record->SleptHistory.empty() && sameEngine) {
        view->RestoreHistory(record->SleptHistory, record->SleptScrollX, record->SleptScrollY);
    } else {
        view->Load(url);
    }
    // Cleared so a later wake of this record loads its address instead of replaying an old list.
    record->SleptHistory.clear();
}

void TTabsModel::SleepTab(TBrowserTab* record, const TPageState& state) {
    // The front tab, a tab without a view and a tab with an open dialog are never put to sleep.
    if (!record || record == CurrentTab() || !record->Shown() || record->InDialog()) return;
    // The address is read before PendingUrl is set and the views are released, so it comes from
    // the live view.
    const std::string address = AddressOf(record);
    record->SleptHistory = record->Shown()->SaveHistory();
    record->SleptScrollX = state.scrollX;
    record->SleptScrollY = state.scrollY;
    TTabHistory::Forget(*record);
    // A non-empty PendingUrl is what makes FrontChanged wake the tab when it is next shown.
    record->PendingUrl = address.empty() ? std::string("about:blank") : address;
    record->EngineWindow = nullptr;
    record->Browser.reset();
    record->WebBrowser.reset();
    // Loaded = 1 shows the site's icon rather than the spinner while asleep.
    record->Loaded = 1;
    Tell([](TTabsObserver& o) { o.StripChanged(); });
}

int TTabsModel::EngineFor(const std::string& address) const {
    TDomainKernel* kernels = services_.Kernels();
    if (!kernels) return 0;
    const TKernelInfo known = kernels->LookupKernel(address);
    // A site the store does not know gives an empty domain and so 0, the same as no store at all.
    return known.domain.empty() ? 0 : known.kernel;
}

bool TTabsModel::SwitchEngineOf(TBrowserTab* record, const std::string& address, bool remember) {
    TTabSheet* sheet = record->Sheet;
    if (!sheet) return false;
    TEngineView* from = record->Shown();
    if (!from) return false;
    TDomainKernel* kernels = services_.Kernels();
    // The user stays signed in: the site's cookies go with the tab before it loads there.
    services_.Context().engines->CarrySiteCookies(from->Kind(), address);
    // Compared before any load, since the old view's address is about to become about:blank.
    const bool sameAddress = from->Url() == address;
    if (record->Kernel == TBrowserTab::kIe) {
        // A tab coming back from the compatibility engine reuses its earlier Chromium view,
        // loading only if that view is elsewhere.
        if (!record->Browser) {
            record->Browser.reset(MakeView(sheet, TEngineView::TKind::Chromium));
            record->BrowserId = record->Browser->BrowserId();
            record->Browser->Load(address);
        } else if (address != record->Browser->Url()) {
            record->Browser->Load(address);
        }
        record->Kernel = TBrowserTab::kChromium;
        // SwitchedTo keeps ChromiumAddressChange from sending the tab straight back when Chromium
        // reports this address.
        record->SwitchedTo = address;
        // With remember set, 0 stores Chromium for the site and 1, further down, the compatibility
        // engine.
        if (remember && kernels) kernels->SetKernel(address, 0);
    } else if (record->Kernel == TBrowserTab::kChromium && record->Browser) {
        if (!record->WebBrowser) {
            TEngineView* view = MakeView(sheet, TEngineView::TKind::Ie);
            // Nothing has changed on the tab yet when the compatibility view cannot be made, so
            // false leaves it as it was.
            if (!view) return false;
            record->WebBrowser.reset(view);
            view->Load(address);
        } else if (record->WebBrowser->Url() != address) {
            record->WebBrowser->Load(address);
        }
        record->Kernel = TBrowserTab::kIe;
        if (remember && kernels) kernels->SetKernel(address, 1);
        // Developer tools belong to Chromium and are closed once the compatibility engine shows.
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

void TTabsModel::ShowOtherView(TBrowserTab* record, const std::string& address) {
    TEngineView* from = record->Shown();
    if (!from || !record->Sheet) return;
    services_.Context().engines->CarrySiteCookies(from->Kind(), address);
    // No load happens here; only the engine the tab shows is flipped, and LeaveView shows
    // whichever view the tab then has as shown.
    if (from->Kind() == TEngineView::TKind::Chromium) {
        record->Kernel = TBrowserTab::kIe;
        TDevToolsPane::Close(*record);
    } else {
        record->Kernel = TBrowserTab::kChromium;
    }
    LeaveView(record, from);
}

void TTabsModel::LeaveView(TBrowserTab* record, TEngineView* from) {
    // Its events no longer reach the tab.
    from->Widget()->hide();
    TEngineView* shown = record->Shown();
    record->EngineWindow = shown->Widget();
    record->Sheet->ShowView(record->EngineWindow);
    // A view shown again at the page it already has reports no new title.
    if (const std::string title = shown->Title(); !title.empty() && !shown->Url().empty())
        TitleChange(record->Sheet, shown, title);
    Tell([record](TTabsObserver& o) { o.EngineChanged(*record); });
}

void TTabsModel::ChromiumAddressChange(TTabSheet* sheet, const std::string& url) {
    TBrowserTab* record = TabById(sheet->Tag);
    if (!record) return;
    // A link or script that leads to a site kept in the compatibility engine takes the tab
    // there; the site the tab came from keeps its own choice.
    const bool returning = std::exchange(record->Returning, false);
    // An address the tab was just switched to is not switched away from; any other address clears
    // the mark.
    const bool switched = url == record->SwitchedTo;
    if (!switched) record->SwitchedTo.clear();
    // Example: a link in Chromium leads to a site stored with engine 1; SwitchEngineOf moves the
    // tab, and the address is not reported here because the compatibility view reports it on
    // completion.
    if (!returning && !switched && LowerAscii(url) != "about:blank" && EngineFor(url) == 1 &&
        SwitchEngineOf(record, url, false)) {
        return;
    }
    Tell([record, &url](TTabsObserver& o) { o.AddressChanged(*record, url); });
    SetSlotUrl(sheet, url);
}

void TTabsModel::TitleChange(TTabSheet* sheet, TEngineView* view, const std::string& title) {
    TBrowserTab* record = TabById(sheet->Tag);
    // Only the view the tab shows may set its caption; a late title from the view left behind is
    // dropped.
    if (!record || view != record->Shown()) return;
    const std::string address = view->Url();
    const std::string trimmed = Trim(title);
    // The caption needs a non-blank title that is not about:blank, but the title is stored
    // untrimmed.
    if (!trimmed.empty() && trimmed != "about:blank")
        sheet->Caption = QString::fromStdString(title);
    // The compatibility view keeps the session address up to date here; Chromium does it in
    // ChromiumAddressChange.
    if (view->Kind() == TEngineView::TKind::Ie) SetSlotUrl(sheet, address);
    record->FavIconFile = services_.Context().profile.userDataDir + FavIconFileName(address);
    Tell([record, &title](TTabsObserver& o) { o.TitleChanged(*record, title); });
    // The browser's own pages (the start page, warnings) are no visits.
    if (THistory* history = services_.History(); history && !StartsWith(address, ownPagesUrl_))
        history->Add({"", title, address, 0, false});
}

void TTabsModel::IeDocumentComplete(TTabSheet* sheet, const std::string& url) {
    TBrowserTab* record = TabById(sheet->Tag);
    // A sheet no longer in pages_ (closed in the meantime) updates nothing.
    if (!record || PageIndexOf(sheet) < 0) return;
    SetSlotUrl(sheet, url);
    Tell([record, &url](TTabsObserver& o) { o.AddressChanged(*record, url); });
}

void TTabsModel::Stop(TBrowserTab& tab) {
    if (!tab.Shown()) return;
    tab.Shown()->StopLoad();
    // The tab is marked loaded at once, without waiting for the view to report that loading
    // stopped.
    if (tab.Sheet) SetLoadingState(tab.Sheet, true);
}

void TTabsModel::SetLoadingState(TTabSheet* sheet, bool loaded) {
    TBrowserTab* record = TabById(sheet->Tag);
    if (PageIndexOf(sheet) < 0 || !record) return;
    // loadingTabs_ holds each sheet at most once, so LoadingCount counts tabs, not reports.
    auto it = std::find(loadingTabs_.begin(), loadingTabs_.end(), sheet);
    if (!loaded) {
        if (it == loadingTabs_.end()) loadingTabs_.push_back(sheet);
    } else if (it != loadingTabs_.end()) {
        loadingTabs_.erase(it);
    }
    record->Loaded = loaded ? 1 : 0;
    Tell([record, loaded](TTabsObserver& o) { o.LoadingChanged(*record, loaded); });
}
