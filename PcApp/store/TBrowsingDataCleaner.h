#pragma once

#include <atomic>
#include <functional>
#include <string>

// What the clearing window's check boxes ask for.
struct TClearChoice {
    bool history = true;      // all history and the saved session pages
    bool downloads = true;    // the download records that are not running
    bool cache = true;        // the engines' caches and the cached site icons
    bool addressList = true;  // the address bar's suggestions (the history)
    bool cookies = false;     // both engines' cookies and site data
};

// Clears browsing data step by step, each step only when chosen, stopping between steps (and
// between files) once Cancel is called. It deletes nothing by pattern in the user data folder
// beyond the site icons, whose names it knows exactly; the database, the engines' folders and
// the downloads folder are never touched here.
class TBrowsingDataCleaner {
public:
    struct TSteps {
        std::function<void()> clearHistory;    // THistory::Clear
        std::function<void()> clearSession;    // TPageLog::ClearLog
        std::function<void()> clearDownloads;  // TDownloadQueue::ClearInactive
        std::string iconFolder;                // where the site icons are
    };

    explicit TBrowsingDataCleaner(TSteps steps) : steps_(std::move(steps)) {}

    // The database and file steps (a worker runs them). True when it ran to the end.
    bool Run(const TClearChoice& choice);
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

    // The cached site icon files of a folder: the MD5 of an address in lower-case hex and
    // ".ico". Nothing else matches.
    static bool IsSiteIconName(const std::string& name);

private:
    void DeleteSiteIcons();

    TSteps steps_;
    std::atomic<bool> cancelled_{false};
};
