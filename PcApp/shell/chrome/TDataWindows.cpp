/*
 * Opens the history and clearing dialogs over the window's services, and runs a clearing again at
 * shutdown. Steps builds the callbacks both clearings use. OpenClearing records the user's last
 * choice in cleared_, and ClearAtExit reuses that choice, so a clearing done earlier in the run
 * decides what the exit clears.
 */
#include "shell/chrome/TDataWindows.h"

#include "common/AddressRule.h"
#include "downloads/TDownloadQueue.h"
#include "shell/TBrowserServices.h"
#include "shell/TWindowCommands.h"
#include "store/TConfig.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "store/ui/TFormClearCache.h"
#include "store/ui/TFormManageHistory.h"

void TDataWindows::OpenHistory() {
    // exec below runs a nested event loop in which Ctrl+H can arrive again; the flag keeps a
    // second history window from opening.
    if (historyOpen_ || !services_.History()) return;
    historyOpen_ = true;
    TFormManageHistory window(&window_.Window(), *services_.History(),
                              services_.Context().profile.userDataDir);
    window.OpenInNewTab = [this](const std::string& url) {
        // History entries pass the address rule first; one that fails yields "" and opens nothing,
        // without a message.
        const std::string address = OpenableAddress(url, TAddressSource::History);
        if (!address.empty()) window_.OpenInNewTab(address, 0);
    };
    window.exec();
    historyOpen_ = false;
}

TBrowsingDataCleaner::TSteps TDataWindows::Steps() const {
    TBrowsingDataCleaner::TSteps steps;
    THistory* history = services_.History();
    TPageLog* pageLog = services_.PageLog();
    TDownloadQueue* downloads = services_.DownloadQueue();
    // The services' pointers are read once, when the steps are built, and each lambda holds its
    // own copy.
    steps.clearHistory = [history] { history->Clear(); };
    steps.clearSession = [pageLog] { pageLog->ClearLog(); };
    steps.clearDownloads = [downloads] { downloads->ClearInactive(); };
    steps.iconFolder = services_.Context().profile.userDataDir;
    return steps;
}

void TDataWindows::OpenClearing() {
    if (!services_.History() || !services_.Config()) return;
    TFormClearCache window(
        &window_.Window(), *services_.Config(), Steps(), [this](const TClearChoice& choice) {
            // Remembered for ClearAtExit; the engines clear their cache and cookies as the boxes
            // say.
            cleared_ = choice;
            services_.Context().engines->ClearBrowsingData(choice.cache, choice.cookies);
        });
    window.exec();
}

void TDataWindows::ClearAtExit() {
    if (!services_.Config() || !services_.Config()->ClearOnExit || !services_.History()) return;
    // What the window's boxes say: the ones the user cleared with in this run, else the ticks
    // the window opens with.
    const TClearChoice choice = cleared_ ? *cleared_ : TClearChoice();
    TBrowsingDataCleaner::TSteps steps = Steps();
    steps.clearSession = nullptr;
    // The engines clear first, then the cleaner runs the remaining steps (history, inactive
    // downloads, icons) with the same choice.
    services_.Context().engines->ClearBrowsingData(choice.cache, choice.cookies);
    TBrowsingDataCleaner(std::move(steps)).Run(choice);
}
