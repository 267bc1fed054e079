#pragma once

#include <QByteArray>
#include <QNetworkReply>

// An answer the process makes for the engine without the network: a body that is had at once
// or later (Answer), or a refusal (Refuse). The engine connects to a reply after it is made, so
// the signals go out from the event loop.
class TBodyReply : public QNetworkReply {
public:
    TBodyReply(const QNetworkRequest& request, QObject* parent);

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    void Answer(const QByteArray& body, const QByteArray& contentType);
    void Refuse();
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray body_;
    qint64 offset_ = 0;
};

// One of the browser's own pages: the file of that name in the pages folder, or an empty page
// when there is none. The engine gives the scheme no local rights, so the page reads no files.
class TOwnPageReply : public TBodyReply {
public:
    TOwnPageReply(const QNetworkRequest& request, const QString& pagesFolder, QObject* parent);
};
