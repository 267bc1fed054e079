#pragma once

#include <QObject>
#include <string>

class QSoundEffect;

// The sound a finished download makes ("res/finished.wav" beside the program), played
// without waiting for it.
class TFinishedSound : public QObject {
public:
    explicit TFinishedSound(const std::string& programDir, QObject* parent = nullptr);
    void Play();
    int Plays() const { return plays_; }
    QString Source() const;

private:
    QSoundEffect* effect_;
    int plays_ = 0;
};
