/*
 * Runs the compatibility engine's child processes: it starts each one, inside bubblewrap when the
 * sandbox is enabled and works, keeps a spare ready for the next tab, and tracks the running ones
 * in processes_. The cookies live in one TWebKitCookies owned here. A cookie one process reports
 * is stored and forwarded to the others, and a new process first gets the whole jar and the proxy.
 * Views take processes through TakeProcess, and processes report through ProcessIdle and
 * ProcessGone, which remove them from the set and delete them later.
 */
#include "engines/webkit/TWebKitEngine.h"

#include <unistd.h>

#include <QDir>
#include <QNetworkCookie>
#include <QProcess>
#include <QTimer>
#include <cstdlib>

#include "common/Log.h"
#include "engines/shared/CookieHeader.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit/TWebBrowser.h"
#include "engines/webkit/TWebKitCookies.h"
#include "engines/webkit/TWebKitProcess.h"
#include "engines/webkit/WebKitSandbox.h"

namespace M = WebKitMessages;

namespace {

constexpr char kProgram[] = "Skerrow1WebKit";

// Whether bubblewrap runs here at all: a container without user namespaces has the program
// but cannot use it.
bool SandboxWorks(const std::string& bwrap) {
    QProcess probe;
    // The probe mounts the root read-only, uses a new PID namespace and runs /bin/true; it
    // succeeds only if that exits with 0 within 10 seconds.
    probe.start(QString::fromStdString(bwrap),
                {QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"),
                 QStringLiteral("--unshare-pid"), QStringLiteral("--die-with-parent"),
                 QStringLiteral("/bin/true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Everything in a folder, the folder itself kept: the processes have it mounted.
void EmptyFolder(const QString& folder) {
    QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A symbolic link to a folder is removed as a link, so the folder it points to is not
        // emptied.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::remove(entry.filePath());
        }
    }
}

}  // namespace

TWebKitEngine::TWebKitEngine(TSettings settings)
    : settings_(std::move(settings)),
      cookies_(std::make_unique<TWebKitCookies>(QString::fromStdString(settings_.cookieFile))) {
    QDir().mkpath(QString::fromStdString(settings_.cacheDir));
    QDir().mkpath(QString::fromStdString(settings_.pagesDir));
    if (settings_.sandbox) {
        for (const char* candidate : {"/usr/bin/bwrap", "/bin/bwrap"}) {
            // The first executable candidate wins.
            if (access(candidate, X_OK) == 0) {
                bwrap_ = candidate;
                break;
            }
        }
        if (bwrap_.empty()) {
            WriteLog(
                "bubblewrap (bwrap) is missing: the compatibility engine's pages run "
                "without their sandbox");
        } else if (!SandboxWorks(bwrap_)) {
            WriteLog(
                "bubblewrap cannot make a sandbox here: the compatibility engine's pages "
                "run without it");
            // Cleared so that Options starts the program directly.
            bwrap_.clear();
        }
    }
}

TWebKitEngine::~TWebKitEngine() {
    // Iterates a copy so the loop does not depend on processes_ staying unchanged while processes
    // are deleted. Cookies are saved last, so any write still waiting on the timer happens.
    for (TWebKitProcess* process : std::set<TWebKitProcess*>(processes_)) delete process;
    cookies_->Save();
}

TChildProcess::TOptions TWebKitEngine::Options() const {
    TChildProcess::TOptions options;
    // The program talks to the browser over file descriptor 3 and keeps its pages and cache in the
    // profile's folders.
    const std::vector<std::string> command = {settings_.programDir + kProgram,
                                              "--fd",
                                              "3",
                                              "--pages",
                                              settings_.pagesDir,
                                              "--cache",
                                              settings_.cacheDir};
    if (bwrap_.empty()) {
        options.program = command[0];
        options.args.assign(command.begin() + 1, command.end());
    } else {
        // WebKitSandbox::Arguments wraps the same command in bubblewrap's arguments, using these
        // paths. HOME and XAUTHORITY are passed as empty strings when they are unset.
        WebKitSandbox::TPaths paths;
        paths.programDir = settings_.programDir;
        paths.pagesDir = settings_.pagesDir;
        paths.cacheDir = settings_.cacheDir;
        const char* home = std::getenv("HOME");
        paths.home = home ? home : "";
        const char* xauthority = std::getenv("XAUTHORITY");
        paths.xauthority = xauthority ? xauthority : "";
        options.program = bwrap_;
        options.args = WebKitSandbox::Arguments(paths, command);
    }
    // Nothing of the desktop session but the X server: no session manager to register with,
    // no session bus to reach other programs through, no accessibility bus.
    options.environment = {
        {"SESSION_MANAGER", "\x01"}, {"DBUS_SESSION_BUS_ADDRESS", "\x01"}, {"NO_AT_BRIDGE", "1"}};
    options.dataLimitBytes = settings_.memoryLimitBytes;
    return options;
}

TWebKitProcess* TWebKitEngine::Start() {
    auto* process = new TWebKitProcess(*this);
    // A process that fails to start is deleted and null is returned; EnsurePage then shows its
    // notice.
    if (!process->Start(Options())) {
        delete process;
        return nullptr;
    }
    processes_.insert(process);
    // The whole jar goes first, then the proxy, before any page is opened.
    process->Send({{"t", M::kAllCookies}}, CookieLines(cookies_->All()).toStdString());
    process->Send({{"t", M::kProxy}, {"proxy", proxy_}});
    return process;
}

TWebKitProcess* TWebKitEngine::TakeProcess() {
    TWebKitProcess* process = spare_;
    spare_ = nullptr;
    // A spare that has died is replaced by a new start. The result is still null if that start
    // fails.
    if (!process || process->State() == TWebKitProcess::TState::Gone) process = Start();
    // The next tab's process starts once this one's page is on its way.
    QTimer::singleShot(500, this, [this] { PrepareSpare(); });
    return process;
}

void TWebKitEngine::PrepareSpare() {
    // If Start fails, there is no spare until the next call.
    if (!spare_) spare_ = Start();
}

TWebBrowser* TWebKitEngine::CreateView(QWidget* parent) {
    return new TWebBrowser(*this, parent);
}

QWidget* TWebKitEngine::CreateInspector(TEngineView* inspected, QWidget* parent) {
    auto* view = dynamic_cast<TWebBrowser*>(inspected);
    return view ? view->CreateInspector(parent) : nullptr;
}

void TWebKitEngine::CookiesSetByPage(TWebKitProcess* from, const std::string& url,
                                     const std::string& lines) {
    const QUrl address(QString::fromStdString(url));
    // Stored under the jar's rules. The raw lines are forwarded unchanged to every other process
    // but not back to the one that set them.
    cookies_->SetFromPage(ParseCookieLines(QByteArray::fromStdString(lines)), address);
    for (TWebKitProcess* process : processes_)
        if (process != from) process->Send({{"t", M::kSetCookies}, {"url", url}}, lines);
}

void TWebKitEngine::SiteCookiesChanged(const QString& site, const QByteArray& lines,
                                       const QByteArray& gone) {
    // The "gone" lines are parsed as cookies to delete. Every process, including the one that
    // reported the change, gets the site's new lines.
    cookies_->UpdateSite(site, ParseCookieLines(lines), ParseCookieLines(gone));
    for (TWebKitProcess* process : processes_) {
        process->Send(
            {{"t", M::kSiteCookies}, {"site", site.toStdString()}, {"gone", gone.toStdString()}},
            lines.toStdString());
    }
}

void TWebKitEngine::SetProxy(const std::string& stored) {
    // Stored so that processes started later get it in Start.
    proxy_ = stored;
    for (TWebKitProcess* process : processes_) process->Send({{"t", M::kProxy}, {"proxy", stored}});
}

void TWebKitEngine::ClearBrowsingData(bool cache, bool cookies) {
    if (cookies) cookies_->Clear();
    // The cache folder is emptied but kept, because the processes have it mounted.
    if (cache) EmptyFolder(QString::fromStdString(settings_.cacheDir));
    for (TWebKitProcess* process : processes_) {
        if (cookies) process->Send({{"t", M::kClearCookies}});
        if (cache) process->Send({{"t", M::kClearCache}});
    }
}

void TWebKitEngine::ProcessIdle(TWebKitProcess* process) {
    // Its last page went: a process holds pages of one tab only.
    if (process == spare_) return;
    processes_.erase(process);
    // Deleted later, so the process is not destroyed while its own call is still running.
    process->deleteLater();
}

void TWebKitEngine::ProcessGone(TWebKitProcess* process) {
    if (process == spare_) spare_ = nullptr;
    // erase returns 0 for a process that is not tracked, so such a process is not deleted again.
    if (processes_.erase(process)) process->deleteLater();
}
