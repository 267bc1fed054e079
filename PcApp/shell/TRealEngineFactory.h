#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "shell/TEngineView.h"

class TChromiumEngine;
class TWebKitEngine;

// Binds the real engines: Debian's chromium for Chromium views (TChromiumEngine, started with
// the factory) and Qt WebKit in processes of its own for IE views (TWebKitEngine, made on its
// first use). Both keep their data, caches and cookies under the browser profile.
class TRealEngineFactory : public TEngineFactory {
public:
    static constexpr uint64_t kCompatibilityMemory = 2ull << 30;
    struct TSettings {
        uint64_t compatibilityMemoryBytes = kCompatibilityMemory;
        // Chromium's developer port 9000 on 127.0.0.1, only on request.
        bool remoteDebugging = false;
        // Debian's chromium program.
        std::string chromiumProgram;
    };
    TRealEngineFactory(std::string userDataDir, std::string cacheDir);
    TRealEngineFactory(std::string userDataDir, std::string cacheDir, TSettings settings);
    ~TRealEngineFactory() override;

    TEngineView* CreateChromiumView(QWidget* parent) override;
    TEngineView* CreateIeView(QWidget* parent) override;
    // Chromium's developer tools, or the compatibility engine's inspector.
    QWidget* CreateDevTools(TEngineView* inspected, QWidget* parent) override;
    void ClearBrowsingData(bool cache, bool cookies) override;
    void CarrySiteCookies(TEngineView::TKind from, const std::string& url) override;
    void SetProxy(const std::string& stored) override;
    // Starts the process the next compatibility tab takes.
    void PrepareCompatibility();
    // What stands in the way of the Chromium engine, for the user ("" when it runs).
    std::string ChromiumProblem() const;

    // Process-level settings that must be in place before the application object exists: the
    // "zh-CN" locale and the drawing path (TDrawingMode).
    static void PrepareProcess();
    // Debian's chromium: the program itself, not its launcher script.
    static std::string DefaultChromiumProgram();

private:
    // Where the browser's own pages are (the start page, warnings).
    QString PagesFolder() const;
    TWebKitEngine& Compatibility();

    std::string userDataDir_;
    std::string cacheDir_;
    TSettings settings_;
    std::unique_ptr<TChromiumEngine> chromium_;
    std::unique_ptr<TWebKitEngine> compatibility_;
    // Per site, the cookies both engines had after the last carry: what a sign-out deletes.
    std::map<QString, QList<QNetworkCookie>> synced_;
};
