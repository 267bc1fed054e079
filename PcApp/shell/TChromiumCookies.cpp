/*
 * Mirrors the engine's cookie store in a map keyed by CookieKey, which the store's added and
 * removed signals keep current after it is asked to load every cookie. A site's cookies can then
 * be read without waiting, and each update goes to the store and the map together, limited to
 * cookies CookieOfSite accepts for the site.
 */
#include "shell/TChromiumCookies.h"

#include <QWebEngineCookieStore>

#include "engines/shared/CookieHeader.h"

// Parented to the store, so it is deleted with it; the signals are connected before loadAllCookies
// so that no loaded cookie is missed.
TChromiumCookies::TChromiumCookies(QWebEngineCookieStore* store) : QObject(store), store_(store) {
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { cookies_.insert(CookieKey(cookie), cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { cookies_.remove(CookieKey(cookie)); });
    store->loadAllCookies();
}

QList<QNetworkCookie> TChromiumCookies::SiteCookies(const QString& site) const {
    return CookiesOfSite(cookies_, site);
}

void TChromiumCookies::UpdateSiteCookies(const QString& site, const QList<QNetworkCookie>& cookies,
                                         const QList<QNetworkCookie>& gone) {
    // The engine keeps the order: these changes are in before any request that follows.
    for (const QNetworkCookie& cookie : gone) {
        const auto known = cookies_.find(CookieKey(cookie));
        // Cookies the map does not know, or outside the site, are skipped; the store deletes the
        // map's own copy.
        if (known == cookies_.end() || !CookieOfSite(cookie.domain(), site)) continue;
        store_->deleteCookie(known.value());
        cookies_.erase(known);
    }
    for (const QNetworkCookie& cookie : cookies) {
        if (!CookieOfSite(cookie.domain(), site)) continue;
        store_->setCookie(cookie);
        cookies_.insert(CookieKey(cookie), cookie);
    }
}
