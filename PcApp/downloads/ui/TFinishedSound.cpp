#include "downloads/ui/TFinishedSound.h"

#include <QSoundEffect>
#include <QUrl>

TFinishedSound::TFinishedSound(const std::string& programDir, QObject* parent)
    : QObject(parent), effect_(new QSoundEffect(this)) {
    effect_->setSource(
        QUrl::fromLocalFile(QString::fromStdString(programDir + "res/finished.wav")));
}

void TFinishedSound::Play() {
    ++plays_;
    effect_->play();
}

QString TFinishedSound::Source() const {
    return effect_->source().toLocalFile();
}
