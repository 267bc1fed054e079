#pragma once

#include <QByteArray>
#include <QNetworkReply>

// The compatibility engine's answer for one of the browser's own pages: the file of that name
// in the pages folder, or an empty page when there is none. The engine gives the scheme no
// local rights, so the page reads no files.
class TOwnPageReply : public QNetworkReply {
public:
    TOwnPageReply(const QNetworkRequest& request, const QString& pagesFolder, QObject* parent);

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray body_;
    qint64 offset_ = 0;
};
