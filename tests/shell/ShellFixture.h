#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "common/TProfile.h"
#include "shell/TFormMain.h"
#include "store/TDb.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

// Answers the next script dialog a page shows, over its tab or (without a tab) in a window of
// its own, as soon as it is up; the page's engine waits inside it meanwhile.
inline void WhenTabDialog(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            QList<QWidget*> boxes = top->findChildren<QWidget*>(QStringLiteral("TabDialog"));
            if (top->objectName() == QLatin1String("TabDialog")) boxes.append(top);
            for (QWidget* box : boxes) {
                if (!box->isVisible()) continue;
                timer->stop();
                timer->deleteLater();
                answer(box);
                return;
            }
        }
    });
    timer->start(20);
}

// A main window in a temporary profile whose service address answers nothing (offline start
// with a short pause between attempts), unless a test points it elsewhere.
class ShellFixture : public ::testing::Test {
protected:
    TShellContext Context(TEngineFactory* engines) {
        TShellContext context;
        context.profile = TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile");
        context.settings.Set("ServiceBaseUrl", serviceUrl);
        context.settings.Set("ServiceRetryPauseMs", "10");
        context.settings.Set("ServiceAllowPlainHttp", "1");
        context.settings.Set("NavigationHomeUrl", "http://nav.test/");
        context.engines = engines;
        return context;
    }
    // The first window of a browser process of its own (the services of a process whose windows
    // are all gone go first, as a program's end would take them).
    std::unique_ptr<TFormMain> Window(TShellContext context,
                                      std::vector<std::string> addresses = {}) {
        services.erase(std::remove_if(services.begin(), services.end(),
                                      [](const auto& s) { return s->WindowCount() == 0; }),
                       services.end());
        services.push_back(std::make_unique<TBrowserServices>(std::move(context)));
        // As the program does: a restored session may open more windows at start.
        TFormMain::OpenWindowsWith(*services.back());
        return std::make_unique<TFormMain>(*services.back(), std::move(addresses));
    }
    std::string DatabasePath() const { return profileDir.Path() + "profile/dat/data.dat"; }
    // The first column of a query on the profile's database.
    std::vector<std::string> Rows(const std::string& sql) {
        TDb db;
        db.Open(DatabasePath());
        std::vector<std::string> rows;
        auto table = db.Query(sql);
        for (; table && !table->Eof(); table->Next()) rows.push_back(table->FieldAsString(0));
        return rows;
    }

    TTempDir profileDir;
    std::vector<std::unique_ptr<TBrowserServices>> services;
    std::string serviceUrl = "http://127.0.0.1:1/";
};
