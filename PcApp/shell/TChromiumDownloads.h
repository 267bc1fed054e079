#pragma once

#include <QNetworkCookieJar>
#include <QObject>

class QWebEngineProfile;

// The Chromium engine's downloads, handed to the views' download event instead of being
// downloaded by the engine. It keeps a copy of the profile's cookies (the engine answers
// cookie questions only by signals), so that a download carries the cookies of its address.
class TChromiumDownloads : public QObject {
public:
    TChromiumDownloads(QWebEngineProfile* profile, QObject* parent);

    // The Cookie header's value the engine would send to an address.
    std::string CookiesFor(const QUrl& url) const;

private:
    QWebEngineProfile* profile_;
    QNetworkCookieJar cookies_;
};
