#include "shell/TSessionKeeper.h"

#include "store/TPageLog.h"

TSessionKeeper::TSessionKeeper(TPageLog& log, std::function<TWindows()> windows)
    : log_(log), windows_(std::move(windows)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { SaveNow(); });
}

void TSessionKeeper::Changed() {
    if (held_) {
        changedWhileHeld_ = true;
        return;
    }
    // A burst of changes (a session opening ten tabs) costs one write.
    if (timer_.isActive()) return;
    timer_.start(delayMs);
}

void TSessionKeeper::Hold(bool held) {
    held_ = held;
    if (!held_ && changedWhileHeld_) {
        changedWhileHeld_ = false;
        Changed();
    }
}

void TSessionKeeper::SaveNow() {
    timer_.stop();
    if (held_) return;
    std::vector<TPageInfo> list;
    const TWindows windows = windows_();
    for (size_t w = 0; w < windows.size(); ++w)
        for (const std::string& url : windows[w]) list.push_back({url, static_cast<int>(w)});
    // One script replaces the old session, so a failed save keeps it instead of losing both.
    // A store busy for a moment is tried again; one that keeps failing waits for the next change.
    if (log_.ReplaceUrls(list)) {
        failures_ = 0;
    } else if (++failures_ < kRetries) {
        Changed();
    }
}

TSessionKeeper::TWindows TSessionKeeper::Load() const {
    TWindows windows;
    int last = -1;
    for (const TPageInfo& page : log_.LoadUrls()) {
        if (windows.empty() || page.Window != last) windows.emplace_back();
        last = page.Window;
        windows.back().push_back(page.Url);
    }
    return windows;
}
