// Drumlin, the installer of the Quillmere browser.
//   Drumlin [s] [folder]   s (any case) installs silently; a folder longer than 3 characters
//                          is the install folder.
#include <QApplication>
#include <string>
#include <vector>

#include "InstallCommandLine.h"
#include "common/ui/TQtTranslations.h"
#include "ui/TFormInstall.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TQtTranslations::InstallInto(app);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const TInstallOptions options = ParseInstallCommandLine(args);
    // Its own file, whatever it is called now: the payload travels in it.
    TFormInstall window(options, QCoreApplication::applicationFilePath().toStdString());
    // A silent install has no window to close: it ends when the install does.
    window.OnClosed = [&app] { app.quit(); };
    if (!options.silent) window.show();
    app.exec();
    return window.ExitCode();
}
