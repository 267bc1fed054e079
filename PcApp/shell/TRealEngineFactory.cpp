#include "shell/TRealEngineFactory.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QTextStream>
#include <QWebEngineProfile>
#include <QWebSettings>

#include "shell/TChromium.h"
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

// Every request of the compatibility engine says the browser's language.
class TNetworkAccess : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override {
        QNetworkRequest request(original);
        request.setRawHeader("Accept-Language", "zh-CN");
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

}  // namespace

TRealEngineFactory::TRealEngineFactory(std::string userDataDir, std::string cacheDir)
    : userDataDir_(std::move(userDataDir)), cacheDir_(std::move(cacheDir)) {}

TRealEngineFactory::~TRealEngineFactory() {
    delete network_;
    delete profile_;
}

void TRealEngineFactory::PrepareProcess(bool remoteDebugging) {
    if (remoteDebugging) {
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:9000");
    } else {
        qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    }
    // Chromium's sandbox refuses to run as root; the engine then runs without it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

TEngineView* TRealEngineFactory::CreateChromiumView(QWidget* parent) {
    if (!profile_) {
        profile_ = new QWebEngineProfile(QStringLiteral("Marlowind"));
        const QString data = QString::fromStdString(userDataDir_) + "engine/";
        const QString cache = QString::fromStdString(cacheDir_) + "chromium/";
        QDir().mkpath(data);
        QDir().mkpath(cache);
        profile_->setPersistentStoragePath(data);
        profile_->setCachePath(cache);
        profile_->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        profile_->setHttpAcceptLanguage(QStringLiteral("zh-CN"));
    }
    return new TChromium(profile_, parent);
}

TEngineView* TRealEngineFactory::CreateIeView(QWidget* parent) {
    if (!network_) {
        const QString cache = QString::fromStdString(cacheDir_) + "webkit/";
        QDir().mkpath(cache);
        network_ = new TNetworkAccess();
        auto* disk = new QNetworkDiskCache(network_);
        disk->setCacheDirectory(cache);
        network_->setCache(disk);
        network_->setCookieJar(new TCookieJar(cache + "cookies.txt", network_));
        QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, false);
        QWebSettings::setIconDatabasePath(QString());
    }
    return new TWebBrowser(network_, parent);
}
