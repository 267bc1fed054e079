#include "engines/webkit_child/TFileReply.h"

#include <QMimeDatabase>

#include "engines/webkit_child/TChildSession.h"

TFileReply::TFileReply(const QNetworkRequest& request, TChildSession& session, QObject* parent)
    : TBodyReply(request, parent) {
    session.AskFile(request.url(), this);
}

void TFileReply::Deliver(bool ok, const std::string& bytes) {
    if (!ok) return Refuse();
    const QString type =
        QMimeDatabase().mimeTypeForFile(url().fileName(), QMimeDatabase::MatchExtension).name();
    Answer(QByteArray::fromStdString(bytes), type.toUtf8());
}
