#include "downloads/ui/TFinishedSound.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

void PlayWave(const QString& file) {
    // Made on the first sound and kept until the process ends: the sound back end may have
    // found no sound server, and tearing it down then is not safe.
    static QSoundEffect* effect = new QSoundEffect;
    if (effect->source() != QUrl::fromLocalFile(file)) effect->setSource(QUrl::fromLocalFile(file));
    effect->play();
}

}  // namespace

TFinishedSound::TFinishedSound(const std::string& programDir)
    : Player(PlayWave), source_(QString::fromStdString(programDir + "res/finished.wav")) {}

void TFinishedSound::Play() {
    ++plays_;
    if (Player) Player(source_);
}
