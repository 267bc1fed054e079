// Entry point of Skerrow1. The full main window arrives with the browser shell; until then
// this start-up prepares the profile, opens the database, loads the settings and shows the
// main window frame so that the set-up can be checked end to end.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <string>
#include <vector>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/TAppSettings.h"
#include "common/TProfile.h"
#include "store/TConfig.h"
#include "store/TDb.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<std::string> args;
    for (const QString& a : app.arguments().mid(1)) args.push_back(a.toStdString());
    const std::string profileFolder = TProfile::TakeProfileOption(args);
    const TProfile profile = TProfile::Resolve(GetExecutableDir(), profileFolder);
    if (!profile.Prepare()) WriteLog("the shipped database is missing: " + profile.ShippedDatabasePath());

    TAppSettings settings;
    settings.LoadFor(profile.programDir, profile.userDataDir);
    TDb db;
    db.Open(profile.DatabasePath());
    TConfig config(db);
    config.Load();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmere 1.0"));
    window.setMinimumSize(640, 480);
    auto* label = new QLabel(QStringLiteral("Quillmere 1.0"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
