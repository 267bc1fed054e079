/*
 * Owns the two page engines: Chromium, created in the constructor, and the WebKit compatibility
 * engine, created by Compatibility() on first use. Views, developer tools, proxy changes and data
 * clearing go to whichever engine each concerns. SetProxy creates the compatibility engine if it
 * is not there yet. PrepareProcess must run before construction, since it sets the
 * software-drawing flag the constructor passes to Chromium. CarrySiteCookies copies one site's
 * cookies between the engines and remembers, per site, the set it last carried.
 */
#include "shell/TRealEngineFactory.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSet>

#include "common/FileUtils.h"
#include "common/UrlUtils.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/shared/CookieHeader.h"
#include "engines/webkit/TWebBrowser.h"
#include "engines/webkit/TWebKitCookies.h"
#include "engines/webkit/TWebKitEngine.h"
#include "shell/TDrawingMode.h"
#include "tools/ProxySetting.h"
#include "tools/ui/ProxyApply.h"

namespace {
// Written by PrepareProcess and read once by the constructor.
bool softwareDrawing = false;
}  // namespace

TRealEngineFactory::TRealEngineFactory(std::string userDataDir, std::string cacheDir)
    : TRealEngineFactory(std::move(userDataDir), std::move(cacheDir), TSettings{}) {}

TRealEngineFactory::TRealEngineFactory(std::string userDataDir, std::string cacheDir,
                                       TSettings settings)
    : userDataDir_(std::move(userDataDir)),
      cacheDir_(std::move(cacheDir)),
      settings_(std::move(settings)) {
    // Chromium starts with the browser, beside its first window.
    TChromiumEngine::TSettings chromium;
    chromium.program =
        settings_.chromiumProgram.empty() ? DefaultChromiumProgram() : settings_.chromiumProgram;
    // Paths are joined by plain concatenation, so both directories must end in a separator: a
    // cacheDir of "cache/" gives "cache/chromium/".
    chromium.dataDir = userDataDir_ + "chromium/";
    chromium.cacheDir = cacheDir_ + "chromium/";
    chromium.pagesDir = PagesFolder().toStdString();
    chromium.software = softwareDrawing;
    chromium.remoteDebugging = settings_.remoteDebugging;
    chromium_ = std::make_unique<TChromiumEngine>(chromium);
}

TRealEngineFactory::~TRealEngineFactory() {
    // The views are gone by now; the engines' processes end here.
    compatibility_.reset();
    chromium_.reset();
}

std::string TRealEngineFactory::DefaultChromiumProgram() {
    const char* program = "/usr/lib/chromium/chromium";
    // Falls back to /usr/bin/chromium without checking it when the first path is not executable.
    return access(program, X_OK) == 0 ? program : "/usr/bin/chromium";
}

TWebKitEngine& TRealEngineFactory::Compatibility() {
    // Created on the first call; every later caller gets the same engine.
    if (!compatibility_) {
        TWebKitEngine::TSettings settings;
        settings.programDir = GetExecutableDir();
        settings.pagesDir = PagesFolder().toStdString();
        // The processes may write to their cache only; the cookie file beside it is the
        // browser's.
        settings.cacheDir = cacheDir_ + "webkit/cache/";
        settings.cookieFile = cacheDir_ + "webkit/cookies.txt";
        settings.memoryLimitBytes = settings_.compatibilityMemoryBytes;
        compatibility_ = std::make_unique<TWebKitEngine>(settings);
    }
    return *compatibility_;
}

void TRealEngineFactory::SetProxy(const std::string& stored) {
    ApplyProxy(TProxySetting::Parse(stored));
    // Applies the proxy process-wide first, then passes the stored text to each engine.
    chromium_->SetProxy(stored);
    Compatibility().SetProxy(stored);
}

void TRealEngineFactory::PrepareCompatibility() {
    Compatibility().PrepareSpare();
}

std::string TRealEngineFactory::ChromiumProblem() const {
    return chromium_->Problem();
}

void TRealEngineFactory::PrepareProcess() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Sets a Chinese locale as the process default, and turns on software drawing when
    // TDrawingMode::Prepare returns false.
    softwareDrawing = !TDrawingMode::Prepare(TDrawingMode::HasGraphicsDevice());
}

TEngineView* TRealEngineFactory::CreateChromiumView(QWidget* parent) {
    return chromium_->CreateView(parent);
}

void TRealEngineFactory::ClearBrowsingData(bool cache, bool cookies) {
    // Returns before Compatibility(), so a call that clears nothing never starts the WebKit
    // engine.
    if (!cache && !cookies) return;
    chromium_->ClearBrowsingData(cache, cookies);
    Compatibility().ClearBrowsingData(cache, cookies);
}

TEngineView* TRealEngineFactory::CreateIeView(QWidget* parent) {
    return Compatibility().CreateView(parent);
}

QString TRealEngineFactory::PagesFolder() const {
    return QString::fromStdString(userDataDir_) + "pages/";
}

QWidget* TRealEngineFactory::CreateDevTools(TEngineView* inspected, QWidget* parent) {
    // Any view kind other than Chromium is inspected by the compatibility engine.
    if (!inspected) return nullptr;
    if (inspected->Kind() == TEngineView::TKind::Chromium)
        return chromium_->CreateDevTools(inspected, parent);
    return Compatibility().CreateInspector(inspected, parent);
}

void TRealEngineFactory::CarrySiteCookies(TEngineView::TKind from, const std::string& url) {
    const QString site = QString::fromStdString(RegistrableDomain(url));
    if (site.isEmpty()) return;  // no site: a file, a blank page
    const QList<QNetworkCookie> carried = from == TEngineView::TKind::Chromium
                                              ? chromium_->SiteCookies(site)
                                              : Compatibility().Cookies().SiteCookies(site);
    // A cookie both engines had after the last carry and the one left now lacks was deleted
    // there (a sign-out): it goes in the other too. A cookie only the other engine ever had
    // stays.
    QSet<QString> now;
    for (const QNetworkCookie& cookie : carried) now.insert(CookieKey(cookie));
    QList<QNetworkCookie> gone;
    // Example: the last carry left {a, b} and the source now has {a, c}. Then gone is {b}, {a, c}
    // is carried, and synced_ becomes {a, c}. On a site's first carry nothing is stored yet, so
    // nothing counts as gone.
    for (const QNetworkCookie& cookie : synced_[site])
        if (!now.contains(CookieKey(cookie))) gone.push_back(cookie);
    synced_[site] = carried;
    if (from == TEngineView::TKind::Chromium) {
        Compatibility().SiteCookiesChanged(site, CookieLines(carried), CookieLines(gone));
    } else {
        chromium_->UpdateSiteCookies(site, carried, gone);
    }
}
