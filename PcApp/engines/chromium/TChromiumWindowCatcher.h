#pragma once

#include <sys/types.h>

#include <QAbstractNativeEventFilter>
#include <functional>
#include <string>

// Without a window manager a window Chromium makes shows on the desktop at once, minimized or
// not, until the browser takes it into a tab. The catcher hears of every window mapped on the
// screen and puts Chromium's own page windows below every other the moment they show: behind
// the browser's, where they take no click (moving them away would upset Chromium's idea of
// where its window is).
class TChromiumWindowCatcher : public QAbstractNativeEventFilter {
public:
    TChromiumWindowCatcher(std::function<pid_t()> pid, std::string windowClass);
    ~TChromiumWindowCatcher() override;

    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

private:
    std::function<pid_t()> pid_;
    std::string windowClass_;
};
