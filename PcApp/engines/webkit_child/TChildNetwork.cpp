/*
 * Gives the process's pages their network. A cookie jar mirrors the browser's and reports every
 * cookie a page sets; a disk cache sits in the given folder. createRequest serves the browser's
 * own pages from the pages folder and local GETs through TFileReply, and sends the rest to Qt's
 * network with a Chinese Accept-Language. Handle applies the browser's cookie and cache messages
 * to the jar and the cache.
 */
#include "engines/webkit_child/TChildNetwork.h"

#include <QAbstractNetworkCache>
#include <QDir>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>

#include "common/OwnPages.h"
#include "engines/shared/CookieHeader.h"
#include "engines/shared/MessageFields.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit_child/TBodyReply.h"
#include "engines/webkit_child/TChildSession.h"
#include "engines/webkit_child/TFileReply.h"

namespace M = WebKitMessages;
using MessageFields::Text;

// The engine's cookies, a copy of the browser's; what the pages set goes back to the browser.
class TChildCookieJar : public QNetworkCookieJar {
public:
    TChildCookieJar(TChildSession& session, QObject* parent)
        : QNetworkCookieJar(parent), session_(session) {}

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override {
        // The cookies are reported whenever the list is not empty, whether or not the jar took any
        // of them.
        const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
        if (!cookies.isEmpty()) {
            session_.Send({{"t", M::kCookiesSet}, {"url", url.toString().toStdString()}},
                          CookieLines(cookies).toStdString());
        }
        return changed;
    }
    // Another page's cookies, as the browser heard of them: the same rules, not reported.
    void SetFromBrowser(const QList<QNetworkCookie>& cookies, const QUrl& url) {
        // The jar's rules still decide which cookies are kept; what it returns is not needed.
        QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    }
    void SetAll(const QList<QNetworkCookie>& cookies) { setAllCookies(cookies); }
    void UpdateSite(const QString& site, const QList<QNetworkCookie>& cookies,
                    const QList<QNetworkCookie>& gone) {
        // The site's cookies are merged into the whole jar, and the jar is then replaced as a
        // whole.
        setAllCookies(WithSiteCookies(allCookies(), site, cookies, gone));
    }

private:
    TChildSession& session_;
};

TChildNetwork::TChildNetwork(TChildSession& session, const QString& pagesFolder,
                             const QString& cacheFolder)
    : session_(session), jar_(new TChildCookieJar(session, this)), pagesFolder_(pagesFolder) {
    setCookieJar(jar_);
    // setCookieJar takes ownership; setParent keeps this manager as the jar's parent.
    jar_->setParent(this);
    // An empty folder means no cache, and then a clear-cache message does nothing, as cache() is
    // null.
    if (!cacheFolder.isEmpty()) {
        QDir().mkpath(cacheFolder);
        auto* cache = new QNetworkDiskCache(this);
        cache->setCacheDirectory(cacheFolder);
        setCache(cache);
    }
}

void TChildNetwork::Handle(const nlohmann::json& message, const std::string& data) {
    const std::string type = Text(message, "t");
    // The frame's data is parsed for every message, also those that carry no cookies.
    const QList<QNetworkCookie> cookies = ParseCookieLines(QByteArray::fromStdString(data));
    if (type == M::kAllCookies) {
        jar_->SetAll(cookies);
    } else if (type == M::kSetCookies) {
        jar_->SetFromBrowser(cookies, QUrl(QString::fromStdString(Text(message, "url"))));
    } else if (type == M::kSiteCookies) {
        jar_->UpdateSite(QString::fromStdString(Text(message, "site")), cookies,
                         ParseCookieLines(QByteArray::fromStdString(Text(message, "gone"))));
    } else if (type == M::kClearCookies) {
        jar_->SetAll({});
    } else if (type == M::kClearCache && cache()) {
        cache()->clear();
    }
}

std::string TChildNetwork::CookieHeaderFor(const QUrl& url) const {
    return CookieHeader(jar_->cookiesForUrl(url));
}

QNetworkReply* TChildNetwork::createRequest(Operation op, const QNetworkRequest& original,
                                            QIODevice* data) {
    // The own scheme is checked first; a local file that is not fetched with GET goes to Qt's
    // network.
    if (original.url().scheme() == QLatin1String(kOwnPagesScheme))
        return new TOwnPageReply(original, pagesFolder_, this);
    if (original.url().isLocalFile() && op == GetOperation)
        return new TFileReply(original, session_, this);
    QNetworkRequest request(original);
    // The header is set on a copy and replaces any the page set; only requests sent to the network
    // get it.
    request.setRawHeader("Accept-Language", "zh-CN");
    return QNetworkAccessManager::createRequest(op, request, data);
}
