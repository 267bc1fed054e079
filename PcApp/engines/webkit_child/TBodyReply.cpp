/*
 * Serves replies made in memory. Answer or Refuse settles the outcome at once, and a zero-delay
 * timer sends the signals later from the event loop, after the engine has connected. readData then
 * hands out body_ from offset_ on. TOwnPageReply fills one from a file in the pages folder.
 */
#include "engines/webkit_child/TBodyReply.h"

#include <QFile>
#include <QTimer>
#include <cstring>

#include "common/OwnPages.h"

TBodyReply::TBodyReply(const QNetworkRequest& request, QObject* parent) : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
}

void TBodyReply::Answer(const QByteArray& body, const QByteArray& contentType) {
    body_ = body;
    setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    setHeader(QNetworkRequest::ContentLengthHeader, body_.size());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The signals wait for the event loop, so they come after the engine connects to this reply.
    QTimer::singleShot(0, this, [this] {
        emit metaDataChanged();
        // An empty body sends no readyRead, only finished.
        if (!body_.isEmpty()) emit readyRead();
        emit finished();
    });
}

void TBodyReply::Refuse() {
    setError(QNetworkReply::ContentAccessDenied, QStringLiteral("无法读取此文件"));
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QTimer::singleShot(0, this, [this] {
        emit errorOccurred(QNetworkReply::ContentAccessDenied);
        emit finished();
    });
}

qint64 TBodyReply::bytesAvailable() const {
    return body_.size() - offset_ + QNetworkReply::bytesAvailable();
}

qint64 TBodyReply::readData(char* data, qint64 maxSize) {
    // -1 marks the end of the stream for QIODevice.
    if (offset_ >= body_.size()) return -1;
    // With a 10-byte body, offset 6 and maxSize 8, it copies 4 bytes and offset becomes 10; the
    // next call returns -1.
    const qint64 count = std::min(maxSize, body_.size() - offset_);
    std::memcpy(data, body_.constData() + offset_, static_cast<size_t>(count));
    offset_ += count;
    return count;
}

TOwnPageReply::TOwnPageReply(const QNetworkRequest& request, const QString& pagesFolder,
                             QObject* parent)
    : TBodyReply(request, parent) {
    const std::string name = OwnPageName(request.url().toString().toStdString());
    QFile file(pagesFolder + QString::fromStdString(name));
    // A name that is not one of the own pages and a file that will not open both give an empty
    // HTML page.
    Answer(!name.empty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
           QByteArrayLiteral("text/html; charset=utf-8"));
}
