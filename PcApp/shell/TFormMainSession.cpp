// The main window's session: the start page without the service, the addresses saved at exit
// and restored at the next start.
#include "common/AddressRule.h"
#include "common/Log.h"
#include "common/TextUtils.h"
#include "shell/TFormMain.h"
#include "shell/TStartPage.h"
#include "store/TFavorites.h"
#include "store/THistory.h"
#include "store/TPageLog.h"

void TFormMain::ShowStartPageIfOffline(bool offline) {
    // Without the service its start page cannot be reached; the browser's own page stands in,
    // written now so that it shows what the user visits most.
    if (!offline) return;
    std::vector<TFavInfo> favorites;
    if (favorites_) {
        favorites_->Load();
        favorites = favorites_->FavList;
    }
    const auto mostVisited = history_ ? history_->MostVisited(12) : std::vector<THistoryInfo>();
    if (startPage_->Write(mostVisited, favorites)) {
        startPageUrl_ = startPage_->Url();
    } else {
        WriteLog("the start page cannot be written: " + startPage_->Url());
        startPageUrl_ = "about:blank";
    }
}

void TFormMain::SaveSession() {
    std::vector<TPageInfo> list;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const TTabSlot& slot = slots_[i];
        if (slot.IsOptions || slot.Url.empty() || LowerAscii(slot.Url) == "about:blank" ||
            startPage_->IsStartPage(slot.Url)) {
            continue;
        }
        list.push_back({slot.Url});
    }
    // One script replaces the old session, so a failed save keeps it instead of losing both.
    pageLog_->ReplaceUrls(list);
}

void TFormMain::RestoreSession() {
    std::vector<TPageInfo> list;
    for (const TPageInfo& page : pageLog_->LoadUrls())
        if (const std::string url = OpenableAddress(page.Url, TAddressSource::Session);
            !url.empty())
            list.push_back({url});
    for (size_t i = 0; i < list.size(); ++i) {
        TBrowserTab* current = CurrentTab();
        // The first address goes to the current tab when it shows a Chromium view; the others
        // get tabs that load when they are first shown, so a large session costs one page.
        if (i == 0 && current && current->Kernel == TBrowserTab::kChromium && current->Browser) {
            current->Browser->Load(list[i].Url);
        } else if (i == 0 || !current) {
            OpenInNewTab(list[i].Url, 0);
        } else {
            AddWaitingTab(list[i].Url);
        }
    }
}
