// The main window's session: the start page without the service, the addresses saved at exit
// and restored at the next start.
#include "common/AddressRule.h"
#include "common/Log.h"
#include "common/TextUtils.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TSessionKeeper.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/chrome/TDataWindows.h"
#include "store/TFavorites.h"
#include "store/THistory.h"
#include "store/TPageLog.h"

void TFormMain::WriteOwnStartPage() {
    // Without the service's start page the browser's own stands in, written now so that it
    // shows what the user visits most.
    std::vector<TFavInfo> favorites;
    if (services_.Favorites()) {
        services_.Favorites()->Load();
        favorites = services_.Favorites()->FavList;
    }
    const auto mostVisited =
        services_.History() ? services_.History()->MostVisited(12) : std::vector<THistoryInfo>();
    if (startPage_->Write(mostVisited, favorites)) {
        answers_.startPageUrl = startPage_->Url();
    } else {
        WriteLog("the start page cannot be written: " + startPage_->Url());
        answers_.startPageUrl = "about:blank";
    }
}

void TFormMain::SessionChanged() {
    if (TSessionKeeper* session = services_.Session()) session->Changed();
}

void TFormMain::OfferSession() {
    // Until the user answers, the last session stays in the store as it is.
    services_.Session()->Hold(true);
    PlaceSessionOffer();
    panelConfirm_->raise();
    panelConfirm_->show();
}

void TFormMain::PlaceSessionOffer() {
    // Over the top of the page, below the bars (the favorites bar included).
    const int top = frame_->PageControl1->mapTo(this, QPoint(0, 0)).y();
    panelConfirm_->setGeometry(0, top, width(), 34);
}

void TFormMain::AnswerSessionOffer(bool restore) {
    panelConfirm_->hide();
    if (restore) RestoreSession();
    services_.Session()->Hold(false);
}

void TFormMain::RestoreSession() {
    const TSessionKeeper::TWindows windows = services_.Session()->Load();
    for (size_t w = 0; w < windows.size(); ++w) {
        std::vector<std::string> list;
        for (const std::string& address : windows[w])
            if (std::string url = OpenableAddress(address, TAddressSource::Session); !url.empty())
                list.push_back(std::move(url));
        if (w == 0) {
            OpenTabs(list);
        } else if (!list.empty() && services_.OpenWindow) {
            services_.OpenWindow(list);
        }
    }
}

void TFormMain::OpenTabs(const std::vector<std::string>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        TBrowserTab* current = tabs_->CurrentTab();
        // The first address goes to the current tab when it shows a Chromium view; the others
        // get tabs that load when they are first shown, so a large session costs one page.
        if (i == 0 && current && current->Kernel == TBrowserTab::kChromium && current->Browser) {
            current->Browser->Load(list[i]);
        } else if (i == 0 || !current) {
            OpenInNewTab(list[i], 0);
        } else {
            tabs_->AddWaitingTab(list[i]);
        }
    }
}

void TFormMain::CloseWindow() {
    // The window's tabs count as closed, so that Ctrl+Shift+T reaches them from another window
    // or after the next start.
    if (THistory* history = services_.History()) {
        for (int i = 1; i < tabs_->PageCount() - 1; ++i) {
            const TTabSheet* sheet = tabs_->Page(i);
            const TBrowserTab* record = tabs_->TabById(sheet->Tag);
            const std::string address = tabs_->AddressOf(record);
            if (record && !record->Moved && tabs_->IsPageOfTheWeb(address))
                history->Add({"", sheet->Caption.toStdString(), address, 0, true});
        }
    }
    TSessionKeeper* session = services_.Session();
    if (services_.WindowCount() > 1) {
        // The other windows go on; the session keeps them without this one.
        services_.RemoveWindow(this);
        if (session) session->SaveNow();
        return;
    }
    // The last window ends the run: its tabs are the session.
    if (session) session->SaveNow();
    if (dataWindows_ && startupDone_) dataWindows_->ClearAtExit();
}
