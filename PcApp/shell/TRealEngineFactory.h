#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "shell/TEngineView.h"

class QWebEngineProfile;
class TChromiumCookies;
class TWebKitEngine;

// Binds the real engines: Qt WebEngine for Chromium views, Qt WebKit for IE views. Each engine's
// shared state (profile, network access, caches, cookies) lives under the browser profile and is
// made on the first view of that engine, so a user who never needs the compatibility engine
// pays nothing for it.
class TRealEngineFactory : public TEngineFactory {
public:
    static constexpr uint64_t kCompatibilityMemory = 2ull << 30;
    // compatibilityMemoryBytes: how much memory one compatibility-engine process may take.
    TRealEngineFactory(std::string userDataDir, std::string cacheDir,
                       uint64_t compatibilityMemoryBytes = kCompatibilityMemory);
    ~TRealEngineFactory() override;

    TEngineView* CreateChromiumView(QWidget* parent) override;
    TEngineView* CreateIeView(QWidget* parent) override;
    // Starts the process the next compatibility tab takes.
    void PrepareCompatibility();
    // The developer tools: TChromiumDevTools, or the compatibility engine's inspector.
    QWidget* CreateDevTools(TEngineView* inspected, QWidget* parent) override;
    void ClearBrowsingData(bool cache, bool cookies) override;
    void CarrySiteCookies(TEngineView::TKind from, const std::string& url) override;
    void SetProxy(const std::string& stored) override;

    // Process-level engine settings that must be in place before the application object
    // exists: the remote-debugging port only on request and only on 127.0.0.1, the sandbox
    // that cannot run as root, the "zh-CN" locale, the scheme of the browser's own pages, the
    // process model and the drawing path (TDrawingMode).
    static void PrepareProcess(bool remoteDebugging);

private:
    QWebEngineProfile* Profile();
    // Where the browser's own pages are (the start page, warnings), served under its scheme.
    QString PagesFolder() const;
    TWebKitEngine& Compatibility();

    std::string userDataDir_;
    std::string cacheDir_;
    QWebEngineProfile* profile_ = nullptr;
    uint64_t compatibilityMemoryBytes_;
    std::unique_ptr<TWebKitEngine> compatibility_;
    TChromiumCookies* chromiumCookies_ = nullptr;  // owned by the profile's cookie store
    // Per site, the cookies both engines had after the last carry: what a sign-out deletes.
    std::map<QString, QList<QNetworkCookie>> synced_;
};
