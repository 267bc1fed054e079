/*
 * Sends a HEAD request for the offered address, with the offer's headers and user agent, and
 * follows redirects itself for up to five hops. Each hop filters the headers again against the
 * offer's own host. Only a final reply that is not a redirect, carries no error and has a positive
 * Content-Length calls back with the length. Replies are handled in lambdas that capture this.
 */
#include "downloads/ui/TSizeCheck.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "common/TextUtils.h"
#include "common/UrlUtils.h"

std::vector<std::string> TSizeCheck::HeadersFor(const std::string& from, const std::string& to,
                                                const std::vector<std::string>& headers) {
    if (LowerAscii(GetUrlHost(from)) == LowerAscii(GetUrlHost(to))) return headers;
    std::vector<std::string> kept;
    for (const std::string& header : headers) {
        const std::string name = LowerAscii(Trim(header.substr(0, header.find(':'))));
        if (name != "cookie" && name != "authorization") kept.push_back(header);
    }
    return kept;
}

TSizeCheck::TSizeCheck(const TDownloadOffer& offer, std::function<void(int64_t)> known)
    : offer_(offer), known_(std::move(known)) {
    // The first request plus up to five redirects.
    Ask(offer_.url, 5);
}

void TSizeCheck::Ask(const std::string& url, int redirectsLeft) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    for (const std::string& header : HeadersFor(offer_.url, url, offer_.headers)) {
        const size_t colon = header.find(':');
        // A header with no colon cannot be split into a name and a value, so it is not sent.
        if (colon == std::string::npos) continue;
        request.setRawHeader(QByteArray::fromStdString(header.substr(0, colon)),
                             QByteArray::fromStdString(Trim(header.substr(colon + 1))));
    }
    if (!offer_.userAgent.empty())
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QString::fromStdString(offer_.userAgent));
    // Redirects come back here unfollowed, so each hop passes through HeadersFor and the scheme
    // check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_.head(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, redirectsLeft] {
        reply->deleteLater();
        // A relative Location is resolved against the address just asked.
        const QUrl next = reply->url().resolved(
            reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400 && next.isValid() && redirectsLeft > 0) {
            // Never from https down to http, and only to web addresses.
            const QString scheme = next.scheme();
            const bool down = reply->url().scheme() == "https" && scheme != "https";
            if (!down && (scheme == "http" || scheme == "https"))
                Ask(next.toString().toStdString(), redirectsLeft - 1);
            // A refused redirect, or one past the last hop, ends the check with no callback.
            return;
        }
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (reply->error() == QNetworkReply::NoError && length > 0 && known_) known_(length);
    });
}
