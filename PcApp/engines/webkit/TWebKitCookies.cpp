/*
 * Keeps the engine's cookies in a QNetworkCookieJar loaded from a file that holds one raw cookie
 * per line. Changes start a single-shot timer, so the file is written about a second after the
 * first change. Session cookies are never written. Clear empties the jar, cancels a pending write
 * and deletes the file; the destructor writes any change that is still waiting.
 */
#include "engines/webkit/TWebKitCookies.h"

#include <QFile>
#include <QSaveFile>

#include "engines/shared/CookieHeader.h"

namespace {
// The file holds cookies; one larger than this is not one of ours.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
}  // namespace

TWebKitCookies::TWebKitCookies(const QString& file) : file_(file) {
    save_.setSingleShot(true);
    save_.setInterval(1000);
    QObject::connect(&save_, &QTimer::timeout, [this] { Save(); });
    QFile in(file_);
    // A missing, unreadable or oversized file leaves the jar empty.
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxFileBytes) return;
    QList<QNetworkCookie> cookies;
    while (!in.atEnd()) cookies += QNetworkCookie::parseCookies(in.readLine().trimmed());
    setAllCookies(cookies);
}

TWebKitCookies::~TWebKitCookies() {
    // Writes a change that is still waiting on the timer, so it is not lost.
    if (save_.isActive()) Save();
}

void TWebKitCookies::Changed() {
    // Starting the timer only when it is idle means a burst of changes is written once, a second
    // after the first.
    if (!save_.isActive()) save_.start();
}

void TWebKitCookies::SetFromPage(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    // setCookiesFromUrl returns false when the jar accepts none of the cookies; the file is then
    // left alone.
    if (setCookiesFromUrl(cookies, url)) Changed();
}

QList<QNetworkCookie> TWebKitCookies::SiteCookies(const QString& site) const {
    return CookiesOfSite(allCookies(), site);
}

void TWebKitCookies::UpdateSite(const QString& site, const QList<QNetworkCookie>& cookies,
                                const QList<QNetworkCookie>& gone) {
    setAllCookies(WithSiteCookies(allCookies(), site, cookies, gone));
    Changed();
}

void TWebKitCookies::Clear() {
    setAllCookies({});
    save_.stop();
    QFile::remove(file_);
}

void TWebKitCookies::Save() {
    // Stopping the timer stops an immediate save from being followed by another one.
    save_.stop();
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const QNetworkCookie& cookie : allCookies())
        if (!cookie.isSessionCookie()) out.write(cookie.toRawForm() + "\n");
    out.commit();
}
