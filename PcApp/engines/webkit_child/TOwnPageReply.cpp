/*
 * Answers an own-page request from the pages folder: the file is read whole in the constructor,
 * readData hands it out in order, and the completion signals go out on the next event-loop turn.
 */
#include "engines/webkit_child/TOwnPageReply.h"

#include <QFile>
#include <QTimer>
#include <cstring>

#include "common/OwnPages.h"

TOwnPageReply::TOwnPageReply(const QNetworkRequest& request, const QString& pagesFolder,
                             QObject* parent)
    : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    const std::string name = OwnPageName(request.url().toString().toStdString());
    QFile file(pagesFolder + QString::fromStdString(name));
    // When OwnPageName yields no name or the file cannot be opened, body_ stays empty and the
    // reply still finishes, as an empty page.
    if (!name.empty() && file.open(QIODevice::ReadOnly)) body_ = file.readAll();
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/html; charset=utf-8"));
    setHeader(QNetworkRequest::ContentLengthHeader, body_.size());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The engine connects to the reply after it is made: the signals go out from the loop.
    QTimer::singleShot(0, this, [this] {
        emit metaDataChanged();
        if (!body_.isEmpty()) emit readyRead();
        emit finished();
    });
}

qint64 TOwnPageReply::bytesAvailable() const {
    return body_.size() - offset_ + QNetworkReply::bytesAvailable();
}

qint64 TOwnPageReply::readData(char* data, qint64 maxSize) {
    // Returning -1 once the body is used up marks the end of this sequential stream: a 10-byte
    // body read with maxSize 4 gives 4, 4, 2, then -1.
    if (offset_ >= body_.size()) return -1;
    const qint64 count = std::min(maxSize, body_.size() - offset_);
    std::memcpy(data, body_.constData() + offset_, static_cast<size_t>(count));
    offset_ += count;
    return count;
}
