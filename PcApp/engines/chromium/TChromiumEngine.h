#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

class QWidget;
class TChromium;
class TChromiumProcess;
class TChromiumWindowCatcher;
class TEngineView;

// The Chromium engine: Debian's chromium in one process per browser profile
// (TChromiumProcess), each tab's page in a window of its own embedded in the tab. The engine
// makes those windows one at a time (the X window of a new one is told apart from the others
// only by being new), adopts the pages Chromium opens itself as tabs of their openers, routes
// the protocol's events to the views and keeps a copy of Chromium's cookies for the bridge
// between the engines.
class TChromiumEngine : public QObject {
public:
    struct TSettings {
        std::string program;   // Debian's chromium
        std::string dataDir;   // the profile folder of the browser's Chromium
        std::string cacheDir;  // its disk cache
        std::string pagesDir;  // the browser's own pages
        bool software = false;
        bool remoteDebugging = false;
    };

    explicit TChromiumEngine(TSettings settings);
    ~TChromiumEngine() override;

    TChromium* CreateView(QWidget* parent);
    QWidget* CreateDevTools(TEngineView* inspected, QWidget* parent);
    void ClearBrowsingData(bool cache, bool cookies);
    // The proxy, as TProxySetting stores it.
    void SetProxy(const std::string& stored);
    // Chromium's cookies of a site as they were after its last page load (never waits).
    QList<QNetworkCookie> SiteCookies(const QString& site) const;
    // The site's cookies become these; the `gone` ones are deleted.
    void UpdateSiteCookies(const QString& site, const QList<QNetworkCookie>& cookies,
                           const QList<QNetworkCookie>& gone);
    // What stands in the way of the engine, for the user; "" when it runs.
    std::string Problem() const;

    // For the views.
    TChromiumProcess& Process() { return *process_; }
    const std::string& PagesDir() const { return settings_.pagesDir; }
    // Makes a window and page for the view; it hears of them through Attached.
    void RequestPage(TChromium* view);
    void Forget(TChromium* view);
    // The view that shows this page, if any.
    TChromium* ViewOfTarget(const std::string& targetId) const;
    // Opens Chromium's developer tools of the view; `opened` hears of their target and window.
    void RequestDevTools(
        TChromium& inspected,
        std::function<void(const std::string& targetId, unsigned long window)> opened);
    // Reads Chromium's cookies again (after a page loaded).
    void RefreshCookies();

private:
    struct TJob {
        QPointer<TChromium> view;  // nullptr while an adopted page waits for its decision
        int windowId = 0;
        int tabId = 0;
        bool active = true;
        bool adopted = false;  // a page Chromium opened by itself
        std::string targetId;
        nlohmann::json targetInfo;
        int tries = 0;
        // Developer tools: their window is found, nothing else.
        std::function<void(const std::string& targetId, unsigned long window)> devTools;
    };
    void Next();
    void FindTarget(TJob job);
    void Decide(TJob job);
    void FindWindow(TJob job);
    void Finish(TJob job, unsigned long window);
    void Event(const std::string& method, const nlohmann::json& params, const std::string& session);
    void Report(const nlohmann::json& report);

    TSettings settings_;
    std::unique_ptr<TChromiumProcess> process_;
    std::unique_ptr<TChromiumWindowCatcher> catcher_;
    std::set<TChromium*> views_;
    std::deque<TJob> jobs_;
    bool busy_ = false;
    std::set<unsigned long> knownWindows_;
    QList<QNetworkCookie> cookies_;
    bool refreshing_ = false;
    std::string proxy_;
};
