#pragma once

#include <QNetworkAccessManager>
#include <nlohmann/json.hpp>
#include <string>

class TChildSession;
class TChildCookieJar;

// The network of the compatibility engine's process: every request says the browser's
// language, the browser's own pages come from their folder, the disk cache is the engine's
// folder in the browser's cache, and the cookies are the browser's: it hands them over at
// the start and after every change another page made, and hears of every change a page here
// makes, so that no sign-in depends on this process living on.
class TChildNetwork : public QNetworkAccessManager {
public:
    TChildNetwork(TChildSession& session, const QString& pagesFolder, const QString& cacheFolder);

    // The browser's cookie messages (all cookies, another page's, a site's, clearing) and
    // its clearing of the cache.
    void Handle(const nlohmann::json& message, const std::string& data);
    // The cookie header the engine would send to this address.
    std::string CookieHeaderFor(const QUrl& url) const;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original,
                                 QIODevice* data) override;

private:
    TChildSession& session_;
    TChildCookieJar* jar_;
    QString pagesFolder_;
};
