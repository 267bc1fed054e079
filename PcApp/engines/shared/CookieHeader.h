#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QSet>
#include <string>

// Whether a cookie of this domain (".example.com" or a host) belongs to the site (a registrable
// domain): the site itself or one of its subdomains.
inline bool CookieOfSite(const QString& cookieDomain, const QString& site) {
    if (site.isEmpty()) return false;
    const QString domain =
        (cookieDomain.startsWith(QLatin1Char('.')) ? cookieDomain.mid(1) : cookieDomain).toLower();
    return domain == site || domain.endsWith(QLatin1Char('.') + site);
}

// The cookies of a list or a store's map that belong to the site.
template <class TCookies>
QList<QNetworkCookie> CookiesOfSite(const TCookies& cookies, const QString& site) {
    QList<QNetworkCookie> found;
    for (const QNetworkCookie& cookie : cookies)
        if (CookieOfSite(cookie.domain(), site)) found.push_back(cookie);
    return found;
}

// What tells cookies apart in a cookie store: a later one of the same key replaces it.
inline QString CookieKey(const QNetworkCookie& cookie) {
    return cookie.domain() + QLatin1Char('\n') + cookie.path() + QLatin1Char('\n') +
           QString::fromLatin1(cookie.name());
}

// A store's cookies after a site's became `cookies` and its `gone` ones were deleted; the other
// sites' cookies stay.
inline QList<QNetworkCookie> WithSiteCookies(const QList<QNetworkCookie>& all, const QString& site,
                                             const QList<QNetworkCookie>& cookies,
                                             const QList<QNetworkCookie>& gone) {
    QSet<QString> drop;
    for (const QNetworkCookie& cookie : gone) drop.insert(CookieKey(cookie));
    for (const QNetworkCookie& cookie : cookies) drop.insert(CookieKey(cookie));
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie& cookie : all)
        if (!CookieOfSite(cookie.domain(), site) || !drop.contains(CookieKey(cookie)))
            kept.push_back(cookie);
    for (const QNetworkCookie& cookie : cookies)
        if (CookieOfSite(cookie.domain(), site)) kept.push_back(cookie);
    return kept;
}

// One full Set-Cookie form a line, and back: how cookies cross to the other engine's module.
inline QByteArray CookieLines(const QList<QNetworkCookie>& cookies) {
    QByteArray lines;
    for (const QNetworkCookie& cookie : cookies)
        lines += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    return lines;
}
inline QList<QNetworkCookie> ParseCookieLines(const QByteArray& lines) {
    QList<QNetworkCookie> cookies;
    for (const QByteArray& line : lines.split('\n'))
        if (!line.trimmed().isEmpty()) cookies += QNetworkCookie::parseCookies(line);
    return cookies;
}

// The Cookie header's value for cookies an engine would send ("a=1; b=2").
inline std::string CookieHeader(const QList<QNetworkCookie>& cookies) {
    std::string header;
    for (const QNetworkCookie& cookie : cookies) {
        if (!header.empty()) header += "; ";
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString();
    }
    return header;
}
