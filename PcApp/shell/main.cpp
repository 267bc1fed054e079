// Skerrow1: the browser's entry point.
//   Skerrow1 [--profile DIR] [--new-window] [--remote-debugging] [--restore-session] [address...]
//   Skerrow1 --help | --version
#include <QApplication>
#include <QFont>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/ui/TQtTranslations.h"
#include "shell/TBrowserServices.h"
#include "shell/TCommandLine.h"
#include "shell/TFormMain.h"
#include "shell/TRealEngineFactory.h"
#include "shell/TSingleInstance.h"

namespace {

constexpr int kSparePauseMs = 3000;

// Failures inside event handlers go to the log; the program goes on.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            WriteLog(std::string("Exception: ") + e.what());
        } catch (...) {
            WriteLog("Exception: unknown");
        }
        return false;
    }
};

// Removes the option from the arguments; whether it was there.
bool TakeFlag(std::vector<std::string>& args, const char* flag) {
    const auto found = std::find(args.begin(), args.end(), flag);
    if (found == args.end()) return false;
    args.erase(found);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    switch (TCommandLine::Read(args)) {
        case TCommandLine::TAnswer::Usage:
            std::fputs(TCommandLine::UsageText().c_str(), stdout);
            return 0;
        case TCommandLine::TAnswer::Version:
            std::fputs(TCommandLine::VersionText().c_str(), stdout);
            return 0;
        case TCommandLine::TAnswer::Browse:
            break;
    }
    const std::string profileFolder = TProfile::TakeProfileOption(args);
    // The remote-debugging port opens only on request, and only on 127.0.0.1.
    const bool remoteDebugging = TakeFlag(args, "--remote-debugging");
    const bool restoreSession = TakeFlag(args, "--restore-session");
    TSingleInstance::TRequest request;
    request.newWindow = TakeFlag(args, "--new-window");
    for (const std::string& arg : args)
        if (arg.rfind("-", 0) != 0) request.addresses.push_back(arg);

    // A browser already running on this profile takes the request; this launch ends at once.
    const TProfile profile = TProfile::Resolve(GetExecutableDir(), profileFolder);
    ForceDirectories(profile.userDataDir);
    TSingleInstance instance(profile.userDataDir);
    if (instance.HandOver(request)) return 0;

    TRealEngineFactory::PrepareProcess();
    // A panel's colours reach its children whether or not a style sheet styles them.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Skerrow1"));
    TQtTranslations::InstallInto(app);
    switch (instance.Claim(request)) {
        case TSingleInstance::TRole::HandedOver:
            return 0;
        case TSingleInstance::TRole::Unanswered:
            std::fputs("Skerrow1：这个用户数据目录正被另一个没有应答的 Skerrow1 使用。\n", stderr);
            return 1;
        case TSingleInstance::TRole::Owner:
            break;
    }

    TShellContext context;
    context.profile = profile;
    context.settings.LoadFor(context.profile.programDir, context.profile.userDataDir);
    context.restoreSession = restoreSession;
    context.lastRunCrashed = instance.LastRunCrashed();
    TRealEngineFactory::TSettings engineSettings;
    // How much memory one compatibility-engine process may take (MiB, from the settings).
    const uint64_t compatibilityMemory =
        std::strtoull(context.settings.Value("CompatibilityMemoryLimitMB").c_str(), nullptr, 10);
    if (compatibilityMemory > 0)
        engineSettings.compatibilityMemoryBytes = compatibilityMemory << 20;
    engineSettings.remoteDebugging = remoteDebugging;
    engineSettings.chromiumProgram = context.settings.Value("ChromiumProgram");
    TRealEngineFactory engines(context.profile.userDataDir, context.profile.cacheDir,
                               engineSettings);
    context.engines = &engines;
    {
        TBrowserServices services(std::move(context));
        TFormMain::OpenWindowsWith(services);
        instance.OnRequest = [&services](const TSingleInstance::TRequest& handed) {
            auto* window = dynamic_cast<TFormMain*>(services.ActiveWindow());
            if (handed.newWindow || !window) {
                services.OpenWindow(handed.addresses);
            } else {
                window->OpenHandedOver(handed.addresses);
            }
        };
        services.OpenWindow(request.addresses);
        // The process the first compatibility tab takes is started once the first pages are on
        // their way, so that the tab need not wait for one.
        QTimer::singleShot(kSparePauseMs, &app, [&engines] { engines.PrepareCompatibility(); });
        app.exec();
        instance.OnRequest = nullptr;
        // Windows closed last are deleted here, while the services they use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
