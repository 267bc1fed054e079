#pragma once

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class TPageLog;

// The session of every window, kept in the store while the browser runs: a change (a tab
// opened, closed, moved or navigated) is written a second later in one transaction, so that a
// crash or a power cut loses at most that second.
class TSessionKeeper {
public:
    using TWindows = std::vector<std::vector<std::string>>;

    // windows gives the addresses of every window's tabs, window by window.
    TSessionKeeper(TPageLog& log, std::function<TWindows()> windows);

    void Changed();
    // While held, nothing is written (the last session waits for the user's answer); a change
    // meanwhile is written once released.
    void Hold(bool held);
    // Writes at once what a pending change would write later (an orderly close).
    void SaveNow();
    // The last session, window by window, in tab order.
    TWindows Load() const;

    // The pause between a change and its writing; tests shorten it.
    int delayMs = 1000;

private:
    TPageLog& log_;
    std::function<TWindows()> windows_;
    QTimer timer_;
    static constexpr int kRetries = 3;
    int failures_ = 0;
    bool held_ = false;
    bool changedWhileHeld_ = false;
};
