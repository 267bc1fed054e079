#include "shell/CompatibilityEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QSet>
#include <QWebInspector>
#include <QWebPage>
#include <QWebSettings>

#include "common/OwnPages.h"
#include "shell/CookieHeader.h"
#include "shell/TOwnPageReply.h"
#include "shell/TWebBrowser.h"

namespace {

// The compatibility engine's cookies, kept in a file of the profile between runs.
class TCookieJar : public QNetworkCookieJar {
public:
    TCookieJar(const QString& file, QObject* parent) : QNetworkCookieJar(parent), file_(file) {
        QFile in(file_);
        if (!in.open(QIODevice::ReadOnly)) return;
        QList<QNetworkCookie> cookies;
        while (!in.atEnd()) cookies += QNetworkCookie::parseCookies(in.readLine().trimmed());
        setAllCookies(cookies);
    }
    // The site's cookies, and replacing them (the jar's own lists are protected).
    QList<QNetworkCookie> SiteCookies(const QString& site) const {
        return CookiesOfSite(allCookies(), site);
    }
    void UpdateSiteCookies(const QString& site, const QList<QNetworkCookie>& cookies,
                           const QList<QNetworkCookie>& gone) {
        QSet<QString> drop;
        for (const QNetworkCookie& cookie : gone) drop.insert(CookieKey(cookie));
        for (const QNetworkCookie& cookie : cookies) drop.insert(CookieKey(cookie));
        QList<QNetworkCookie> kept;
        for (const QNetworkCookie& cookie : allCookies())
            if (!CookieOfSite(cookie.domain(), site) || !drop.contains(CookieKey(cookie)))
                kept.push_back(cookie);
        for (const QNetworkCookie& cookie : cookies)
            if (CookieOfSite(cookie.domain(), site)) kept.push_back(cookie);
        setAllCookies(kept);
    }
    void Clear() {
        setAllCookies({});
        QFile::remove(file_);
    }
    ~TCookieJar() override {
        QFile out(file_ + ".tmp");
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        for (const QNetworkCookie& cookie : allCookies())
            if (!cookie.isSessionCookie()) out.write(cookie.toRawForm() + "\n");
        out.close();
        QFile::remove(file_);
        out.rename(file_);
    }

private:
    QString file_;
};

// The folder of the browser's own pages, as the browser last named it.
QString& OwnPagesFolder() {
    static QString folder;
    return folder;
}

// Every request of the compatibility engine says the browser's language; the browser's own
// pages are answered from their folder.
class TNetworkAccess : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original,
                                 QIODevice* data) override {
        if (original.url().scheme() == QLatin1String(kOwnPagesScheme))
            return new TOwnPageReply(original, OwnPagesFolder(), this);
        QNetworkRequest request(original);
        request.setRawHeader("Accept-Language", "zh-CN");
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

}  // namespace

// One network access for every view of the engine, with its cache and cookie jar under the
// profile; it lives as long as the application and saves the cookies when it goes.
static QNetworkAccessManager* Network(const char* cacheDir) {
    static QNetworkAccessManager* network = [cacheDir] {
        const QString cache = QString::fromUtf8(cacheDir) + "webkit/";
        QDir().mkpath(cache);
        auto* manager = new TNetworkAccess(QCoreApplication::instance());
        auto* disk = new QNetworkDiskCache(manager);
        disk->setCacheDirectory(cache);
        manager->setCache(disk);
        manager->setCookieJar(new TCookieJar(cache + "cookies.txt", manager));
        QWebSettings* settings = QWebSettings::globalSettings();
        settings->setAttribute(QWebSettings::PluginsEnabled, false);
        // A local page shows its own images and styles, but its scripts read no other file.
        settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
        return manager;
    }();
    return network;
}

TEngineView* SkrCreateCompatibilityView(QWidget* parent, const char* cacheDir,
                                        const char* pagesFolder) {
    OwnPagesFolder() = QString::fromUtf8(pagesFolder);
    return new TWebBrowser(Network(cacheDir), parent);
}

QWidget* SkrCreateCompatibilityInspector(TEngineView* inspected, QWidget* parent) {
    auto* view = dynamic_cast<TWebBrowser*>(inspected);
    if (!view || !view->Page()) return nullptr;
    // The inspector needs the page's developer extras; they stay off until the user asks.
    view->Page()->settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
    auto* inspector = new QWebInspector(parent);
    inspector->setPage(view->Page());
    return inspector;
}

void SkrClearCompatibilityData(const char* cacheDir, bool cache, bool cookies) {
    QNetworkAccessManager* network = Network(cacheDir);
    if (cache && network->cache()) network->cache()->clear();
    if (cookies) static_cast<TCookieJar*>(network->cookieJar())->Clear();
}

void SkrCompatibilitySiteCookies(const char* cacheDir, const char* site, TCookieLinesOut out,
                                 void* context) {
    auto* jar = static_cast<TCookieJar*>(Network(cacheDir)->cookieJar());
    out(CookieLines(jar->SiteCookies(QString::fromUtf8(site))).constData(), context);
}

void SkrSetCompatibilitySiteCookies(const char* cacheDir, const char* site, const char* lines,
                                    const char* gone) {
    auto* jar = static_cast<TCookieJar*>(Network(cacheDir)->cookieJar());
    jar->UpdateSiteCookies(QString::fromUtf8(site), ParseCookieLines(lines),
                           ParseCookieLines(gone));
}
