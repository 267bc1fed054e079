#include "shell/chrome/TDataWindows.h"

#include "common/AddressRule.h"
#include "downloads/TDownloadQueue.h"
#include "shell/TFormMain.h"
#include "store/TConfig.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "store/ui/TFormClearCache.h"
#include "store/ui/TFormManageHistory.h"

void TDataWindows::OpenHistory() {
    if (historyOpen_ || !main_.History()) return;
    historyOpen_ = true;
    TFormManageHistory window(&main_, *main_.History(), main_.Profile().userDataDir);
    window.OpenInNewTab = [this](const std::string& url) {
        const std::string address = OpenableAddress(url, TAddressSource::History);
        if (!address.empty()) main_.OpenInNewTab(address, 0);
    };
    window.exec();
    historyOpen_ = false;
}

TBrowsingDataCleaner::TSteps TDataWindows::Steps() const {
    TBrowsingDataCleaner::TSteps steps;
    THistory* history = main_.History();
    TPageLog* pageLog = main_.PageLog();
    TDownloadQueue* downloads = main_.DownloadQueue();
    steps.clearHistory = [history] { history->Clear(); };
    steps.clearSession = [pageLog] { pageLog->ClearLog(); };
    steps.clearDownloads = [downloads] { downloads->ClearInactive(); };
    steps.iconFolder = main_.Profile().userDataDir;
    return steps;
}

void TDataWindows::OpenClearing() {
    if (!main_.History() || !main_.Config()) return;
    TFormClearCache window(&main_, *main_.Config(), Steps(), [this](const TClearChoice& choice) {
        cleared_ = choice;
        main_.Engines()->ClearBrowsingData(choice.cache, choice.cookies);
    });
    window.exec();
}

void TDataWindows::ClearAtExit() {
    if (!main_.Config() || !main_.Config()->ClearOnExit || !main_.History()) return;
    // What the window's boxes say: the ones the user cleared with in this run, else the ticks
    // the window opens with.
    const TClearChoice choice = cleared_ ? *cleared_ : TClearChoice();
    TBrowsingDataCleaner::TSteps steps = Steps();
    steps.clearSession = nullptr;
    main_.Engines()->ClearBrowsingData(choice.cache, choice.cookies);
    TBrowsingDataCleaner(std::move(steps)).Run(choice);
}
