#include "shell/TRealEngineFactory.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <vector>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/OwnPages.h"
#include "common/UrlUtils.h"
#include "engines/shared/CookieHeader.h"
#include "engines/webkit/TWebBrowser.h"
#include "engines/webkit/TWebKitCookies.h"
#include "engines/webkit/TWebKitEngine.h"
#include "shell/TChromium.h"
#include "shell/TChromiumCookies.h"
#include "shell/TChromiumDevTools.h"
#include "shell/TChromiumDownloads.h"
#include "shell/TDrawingMode.h"
#include "shell/TOwnPagesHandler.h"
#include "tools/ProxySetting.h"
#include "tools/ui/ProxyApply.h"

TRealEngineFactory::TRealEngineFactory(std::string userDataDir, std::string cacheDir,
                                       uint64_t compatibilityMemoryBytes)
    : userDataDir_(std::move(userDataDir)),
      cacheDir_(std::move(cacheDir)),
      compatibilityMemoryBytes_(compatibilityMemoryBytes) {}

TRealEngineFactory::~TRealEngineFactory() {
    // The compatibility engine's views are gone by now; its processes end here.
    compatibility_.reset();
    delete profile_;
}

TWebKitEngine& TRealEngineFactory::Compatibility() {
    if (!compatibility_) {
        TWebKitEngine::TSettings settings;
        settings.programDir = GetExecutableDir();
        settings.pagesDir = PagesFolder().toStdString();
        // The processes may write to their cache only; the cookie file beside it is the
        // browser's.
        settings.cacheDir = cacheDir_ + "webkit/cache/";
        settings.cookieFile = cacheDir_ + "webkit/cookies.txt";
        settings.memoryLimitBytes = compatibilityMemoryBytes_;
        compatibility_ = std::make_unique<TWebKitEngine>(settings);
    }
    return *compatibility_;
}

void TRealEngineFactory::SetProxy(const std::string& stored) {
    ApplyProxy(TProxySetting::Parse(stored));
    Compatibility().SetProxy(stored);
}

void TRealEngineFactory::PrepareCompatibility() {
    Compatibility().PrepareSpare();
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
    TOwnPagesHandler::RegisterScheme();
    // Each site gets a renderer process of its own, and the pages of one site share it,
    // whichever tab they are in: a user with many tabs of a few sites pays for a few
    // renderers, not one per tab, and a page that crashes or hangs takes only its own site's
    // tabs with it. Sharing alone (the first switch) is not enough: without the second, the
    // engine counts every site that does not ask for isolation as one and runs them all in a
    // single process.
    std::vector<const char*> switches = {"--process-per-site", "--site-per-process"};
    if (TDrawingMode::Prepare(TDrawingMode::HasGraphicsDevice())) {
        // The Chromium engine's views share their OpenGL resources with the window's.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    } else {
        switches.push_back(TDrawingMode::kSoftwareSwitch);
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* chosen : switches) {
        if (flags.contains(chosen)) continue;
        if (!flags.isEmpty()) flags += ' ';
        flags += chosen;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

QWebEngineProfile* TRealEngineFactory::Profile() {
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
        // A local page shows its own images and styles, but its scripts read no other file.
        profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                                           false);
        profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                           false);
        profile_->installUrlSchemeHandler(kOwnPagesScheme,
                                          new TOwnPagesHandler(PagesFolder(), profile_));
        new TChromiumDownloads(profile_, profile_);  // lives as long as the profile
        chromiumCookies_ = new TChromiumCookies(profile_->cookieStore());
    }
    return profile_;
}

TEngineView* TRealEngineFactory::CreateChromiumView(QWidget* parent) {
    return new TChromium(Profile(), parent);
}

void TRealEngineFactory::ClearBrowsingData(bool cache, bool cookies) {
    if (!cache && !cookies) return;
    QWebEngineProfile* profile = Profile();
    if (cache) profile->clearHttpCache();
    if (cookies) {
        profile->cookieStore()->deleteAllCookies();
        profile->clearAllVisitedLinks();
    }
    Compatibility().ClearBrowsingData(cache, cookies);
}

TEngineView* TRealEngineFactory::CreateIeView(QWidget* parent) {
    return Compatibility().CreateView(parent);
}

QString TRealEngineFactory::PagesFolder() const {
    return QString::fromStdString(userDataDir_) + "pages/";
}

QWidget* TRealEngineFactory::CreateDevTools(TEngineView* inspected, QWidget* parent) {
    if (auto* chromium = dynamic_cast<TChromium*>(inspected))
        return new TChromiumDevTools(chromium, parent);
    if (!inspected || inspected->Kind() != TEngineView::TKind::Ie) return nullptr;
    return Compatibility().CreateInspector(inspected, parent);
}

void TRealEngineFactory::CarrySiteCookies(TEngineView::TKind from, const std::string& url) {
    const QString site = QString::fromStdString(RegistrableDomain(url));
    if (site.isEmpty()) return;  // no site: a file, a blank page
    Profile();
    const QList<QNetworkCookie> carried = from == TEngineView::TKind::Chromium
                                              ? chromiumCookies_->SiteCookies(site)
                                              : Compatibility().Cookies().SiteCookies(site);
    // A cookie both engines had after the last carry and the one left now lacks was deleted
    // there (a sign-out): it goes in the other too. A cookie only the other engine ever had
    // stays.
    QSet<QString> now;
    for (const QNetworkCookie& cookie : carried) now.insert(CookieKey(cookie));
    QList<QNetworkCookie> gone;
    for (const QNetworkCookie& cookie : synced_[site])
        if (!now.contains(CookieKey(cookie))) gone.push_back(cookie);
    synced_[site] = carried;
    if (from == TEngineView::TKind::Chromium) {
        Compatibility().SiteCookiesChanged(site, CookieLines(carried), CookieLines(gone));
    } else {
        chromiumCookies_->UpdateSiteCookies(site, carried, gone);
    }
}
