#include "shell/TRealEngineFactory.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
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
#include "shell/CompatibilityEngine.h"
#include "shell/CookieHeader.h"
#include "shell/TChromium.h"
#include "shell/TChromiumCookies.h"
#include "shell/TChromiumDevTools.h"
#include "shell/TChromiumDownloads.h"
#include "shell/TDrawingMode.h"
#include "shell/TOwnPagesHandler.h"

TRealEngineFactory::TRealEngineFactory(std::string userDataDir, std::string cacheDir)
    : userDataDir_(std::move(userDataDir)), cacheDir_(std::move(cacheDir)) {}

TRealEngineFactory::~TRealEngineFactory() {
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

void* TRealEngineFactory::CompatibilityEntry(const char* name) {
    QLibrary module(QString::fromStdString(GetExecutableDir() + "libskr_webkit.so"));
    void* entry = reinterpret_cast<void*>(module.resolve(name));
    if (!entry)
        WriteLog("the compatibility engine cannot be loaded: " +
                 module.errorString().toStdString());
    return entry;
}

void TRealEngineFactory::ClearBrowsingData(bool cache, bool cookies) {
    if (!cache && !cookies) return;
    QWebEngineProfile* profile = Profile();
    if (cache) profile->clearHttpCache();
    if (cookies) {
        profile->cookieStore()->deleteAllCookies();
        profile->clearAllVisitedLinks();
    }
    if (!clearIe_) clearIe_ = CompatibilityEntry("SkrClearCompatibilityData");
    if (clearIe_)
        reinterpret_cast<TClearCompatibilityData>(clearIe_)(cacheDir_.c_str(), cache, cookies);
}

TEngineView* TRealEngineFactory::CreateIeView(QWidget* parent) {
    if (!createIe_) createIe_ = CompatibilityEntry("SkrCreateCompatibilityView");
    if (!createIe_) return nullptr;
    const QByteArray pages = PagesFolder().toUtf8();
    return reinterpret_cast<TCreateCompatibilityView>(createIe_)(parent, cacheDir_.c_str(),
                                                                 pages.constData());
}

QString TRealEngineFactory::PagesFolder() const {
    return QString::fromStdString(userDataDir_) + "pages/";
}

QWidget* TRealEngineFactory::CreateDevTools(TEngineView* inspected, QWidget* parent) {
    if (auto* chromium = dynamic_cast<TChromium*>(inspected))
        return new TChromiumDevTools(chromium, parent);
    if (!inspected || inspected->Kind() != TEngineView::TKind::Ie) return nullptr;
    if (!createInspector_) createInspector_ = CompatibilityEntry("SkrCreateCompatibilityInspector");
    if (!createInspector_) return nullptr;
    return reinterpret_cast<TCreateCompatibilityInspector>(createInspector_)(inspected, parent);
}

void TRealEngineFactory::CarrySiteCookies(TEngineView::TKind from, const std::string& url) {
    const QString site = QString::fromStdString(RegistrableDomain(url));
    if (site.isEmpty()) return;  // no site: a file, a blank page
    if (!ieSiteCookies_) ieSiteCookies_ = CompatibilityEntry("SkrCompatibilitySiteCookies");
    if (!setIeSiteCookies_)
        setIeSiteCookies_ = CompatibilityEntry("SkrSetCompatibilitySiteCookies");
    if (!ieSiteCookies_ || !setIeSiteCookies_) return;
    Profile();
    const QByteArray siteName = site.toUtf8();
    QList<QNetworkCookie> carried;
    if (from == TEngineView::TKind::Chromium) {
        carried = chromiumCookies_->SiteCookies(site);
    } else {
        QByteArray lines;
        reinterpret_cast<TCompatibilitySiteCookies>(ieSiteCookies_)(
            cacheDir_.c_str(), siteName.constData(),
            [](const char* text, void* out) { *static_cast<QByteArray*>(out) = text; }, &lines);
        carried = ParseCookieLines(lines);
    }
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
        reinterpret_cast<TSetCompatibilitySiteCookies>(setIeSiteCookies_)(
            cacheDir_.c_str(), siteName.constData(), CookieLines(carried).constData(),
            CookieLines(gone).constData());
    } else {
        chromiumCookies_->UpdateSiteCookies(site, carried, gone);
    }
}
