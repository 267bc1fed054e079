#pragma once

#include <QString>
#include <functional>
#include <string>

// The sound a finished download makes ("res/finished.wav" beside the program), played
// without waiting for it.
class TFinishedSound {
public:
    explicit TFinishedSound(const std::string& programDir);
    void Play();
    int Plays() const { return plays_; }
    const QString& Source() const { return source_; }

    // What plays a sound file (the desktop's sound output; tests listen instead).
    std::function<void(const QString& file)> Player;

private:
    QString source_;
    int plays_ = 0;
};
