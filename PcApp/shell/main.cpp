// Skerrow1: the browser's entry point.
//   Skerrow1 [--profile DIR] [--remote-debugging] [--restore-session] [address...]
//   Skerrow1 --help | --version
#include <QApplication>
#include <QFont>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "shell/TCommandLine.h"
#include "shell/TFormMain.h"
#include "shell/TRealEngineFactory.h"

namespace {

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
    const auto debugging = std::find(args.begin(), args.end(), "--remote-debugging");
    const bool remoteDebugging = debugging != args.end();
    if (remoteDebugging) args.erase(debugging);
    const bool restoreSession =
        std::find(args.begin(), args.end(), "--restore-session") != args.end();
    TRealEngineFactory::PrepareProcess(remoteDebugging);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Skerrow1"));

    TShellContext context;
    context.profile = TProfile::Resolve(GetExecutableDir(), profileFolder);
    context.settings.LoadFor(context.profile.programDir, context.profile.userDataDir);
    args.erase(std::remove_if(args.begin(), args.end(),
                              [](const std::string& a) { return a.rfind("-", 0) == 0; }),
               args.end());
    context.arguments = args;
    context.restoreSession = restoreSession;
    TRealEngineFactory engines(context.profile.userDataDir, context.profile.cacheDir);
    context.engines = &engines;

    int result;
    {
        TFormMain window(std::move(context));
        window.showMaximized();  // the browser opens maximised
        result = app.exec();
    }
    return result;
}
