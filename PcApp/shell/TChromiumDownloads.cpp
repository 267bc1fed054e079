/*
 * Turns each download the profile offers into a TDownloadRequest for the owning view's
 * OnDownloadRequested, then cancels the engine's own download. A QNetworkCookieJar is kept in step
 * with the profile's cookie store through its signals, so CookiesFor can build the Cookie header
 * for the download's address at once.
 */
#include "shell/TChromiumDownloads.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

#include "engines/shared/CookieHeader.h"
#include "shell/TChromium.h"
#include "shell/TChromiumPage.h"

TChromiumDownloads::TChromiumDownloads(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent), profile_(profile) {
    QWebEngineCookieStore* store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { cookies_.insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { cookies_.deleteCookie(cookie); });
    store->loadAllCookies();
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadItem* item) {
                // A download from a page that is not a TChromiumPage, or whose view has no
                // handler, is cancelled without being reported.
                auto* page = dynamic_cast<TChromiumPage*>(item->page());
                TEngineView* view = page ? page->Owner() : nullptr;
                if (view && view->OnDownloadRequested) {
                    TDownloadRequest request;
                    request.url = item->url().toString().toStdString();
                    request.suggestedName = item->downloadFileName().toStdString();
                    // Often unknown (-1) this early; the dialog then asks the server.
                    request.totalBytes = std::max<qint64>(0, item->totalBytes());
                    request.cookies = CookiesFor(item->url());
                    request.referrer = page->url().toString().toStdString();
                    request.userAgent = profile_->httpUserAgent().toStdString();
                    view->OnDownloadRequested(request);
                }
                // Never accepted: the engine downloads nothing itself.
                item->cancel();
            });
}

// The jar picks the cookies that match the address's domain, path and scheme; CookieHeader joins
// them into one header value.
std::string TChromiumDownloads::CookiesFor(const QUrl& url) const {
    return CookieHeader(cookies_.cookiesForUrl(url));
}
