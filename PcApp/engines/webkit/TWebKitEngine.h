#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <set>
#include <string>

#include "common/TChildProcess.h"

class QWidget;
class TEngineView;
class TWebBrowser;
class TWebKitCookies;
class TWebKitProcess;

// The compatibility engine: its pages run in processes of their own (Skerrow1WebKit beside the
// browser), one per tab and the windows that tab's scripts open, each in a sandbox and capped
// in memory. A process is started ahead, so that a new tab need not wait for one. The engine
// owns the engine's cookies (TWebKitCookies) and hands them to every process.
class TWebKitEngine : public QObject {
public:
    struct TSettings {
        std::string programDir;  // where Skerrow1WebKit is
        std::string pagesDir;    // the browser's own pages
        std::string cacheDir;    // the engine's cache (and its cookie file's folder)
        std::string cookieFile;
        uint64_t memoryLimitBytes = 2ull << 30;
        bool sandbox = true;  // false only for tests that look at the process itself
    };

    explicit TWebKitEngine(TSettings settings);
    ~TWebKitEngine() override;

    // A view that takes a process when it first needs one.
    TWebBrowser* CreateView(QWidget* parent);
    // The inspector of a view of this engine, shown in a widget of its own.
    QWidget* CreateInspector(TEngineView* inspected, QWidget* parent);
    // Starts the process the next tab takes, if there is none.
    void PrepareSpare();
    void ClearBrowsingData(bool cache, bool cookies);
    // The proxy (TProxySetting's stored form) the processes use, from their next request on.
    void SetProxy(const std::string& stored);
    TWebKitCookies& Cookies() { return *cookies_; }
    // The cookies of a site changed in the browser (a tab came from the other engine).
    void SiteCookiesChanged(const QString& site, const QByteArray& lines, const QByteArray& gone);

    // For the processes and views.
    TWebKitProcess* TakeProcess();
    int NextPageId() { return ++lastPage_; }
    void CookiesSetByPage(TWebKitProcess* from, const std::string& url, const std::string& lines);
    void ProcessIdle(TWebKitProcess* process);
    void ProcessGone(TWebKitProcess* process);
    const std::set<TWebKitProcess*>& Processes() const { return processes_; }

private:
    TWebKitProcess* Start();
    TChildProcess::TOptions Options() const;

    TSettings settings_;
    std::unique_ptr<TWebKitCookies> cookies_;
    std::set<TWebKitProcess*> processes_;
    QPointer<TWebKitProcess> spare_;
    int lastPage_ = 0;
    std::string proxy_;
    std::string bwrap_;
};
