#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QTimer>
#include <functional>

// The compatibility engine's cookies, owned by the browser: each of the engine's processes
// gets a copy when it starts and reports every cookie its pages set, which is checked here by
// the jar's own rules, written to the profile's file within a second and handed to the other
// processes. A process that dies takes no sign-in with it.
class TWebKitCookies : public QNetworkCookieJar {
public:
    explicit TWebKitCookies(const QString& file);
    ~TWebKitCookies() override;

    // A page of one process set these cookies for the address.
    void SetFromPage(const QList<QNetworkCookie>& cookies, const QUrl& url);
    QList<QNetworkCookie> All() const { return allCookies(); }
    // The cookies of a site (a registrable domain and its subdomains).
    QList<QNetworkCookie> SiteCookies(const QString& site) const;
    // The site's cookies become these; the `gone` ones are deleted.
    void UpdateSite(const QString& site, const QList<QNetworkCookie>& cookies,
                    const QList<QNetworkCookie>& gone);
    void Clear();
    // Writes the file now (the browser ends).
    void Save();

private:
    void Changed();

    QString file_;
    QTimer save_;
};
