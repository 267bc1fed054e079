// Skerrow1WebKit: the compatibility engine's process. The browser starts one per tab (and the
// windows that tab's scripts open), in a sandbox, and speaks to it over the socket it hands
// over as a descriptor:
//   Skerrow1WebKit --fd N --pages DIR [--cache DIR]
#include <QApplication>
#include <QLocale>
#include <QWebSettings>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/ui/TQtTranslations.h"
#include "engines/webkit_child/TChildSession.h"

namespace {

QString Option(int argc, char* argv[], const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

}  // namespace

int main(int argc, char* argv[]) {
    bool numeric = false;
    const int fd = Option(argc, argv, "--fd").toInt(&numeric);
    if (!numeric || fd < 3) {
        std::fputs("Skerrow1WebKit is started by the browser, not by hand.\n", stderr);
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Skerrow1WebKit"));
    // The last page going is no reason to end: the browser says when.
    app.setQuitOnLastWindowClosed(false);
    TQtTranslations::InstallInto(app);
    QWebSettings* settings = QWebSettings::globalSettings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    // A local page shows its own images and styles, but its scripts read no other file.
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    TChildSession session(fd, Option(argc, argv, "--pages"), Option(argc, argv, "--cache"));
    return app.exec();
}
