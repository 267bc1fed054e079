#pragma once

#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QObject>

class QWebEngineCookieStore;

// The Chromium engine's cookies as the browser last heard of them: the engine tells each change,
// so that a site's cookies can be read at once (an engine switch must not wait for the engine)
// and replaced.
class TChromiumCookies : public QObject {
public:
    explicit TChromiumCookies(QWebEngineCookieStore* store);

    QList<QNetworkCookie> SiteCookies(const QString& site) const;
    // Deletes the site's cookies named by `gone`, then stores `cookies`.
    void UpdateSiteCookies(const QString& site, const QList<QNetworkCookie>& cookies,
                           const QList<QNetworkCookie>& gone);

private:
    QWebEngineCookieStore* store_;
    QMap<QString, QNetworkCookie> cookies_;
};
