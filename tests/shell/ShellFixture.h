#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/TProfile.h"
#include "shell/TFormMain.h"
#include "store/TDb.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

// A main window in a temporary profile whose service address answers nothing (offline start
// with a short pause between attempts), unless a test points it elsewhere.
class ShellFixture : public ::testing::Test {
protected:
    TShellContext Context(TEngineFactory* engines, std::vector<std::string> arguments = {}) {
        TShellContext context;
        context.profile = TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile");
        context.settings.Set("ServiceBaseUrl", serviceUrl);
        context.settings.Set("ServiceRetryPauseMs", "10");
        context.settings.Set("NavigationHomeUrl", "http://nav.test/");
        context.engines = engines;
        context.arguments = std::move(arguments);
        return context;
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
    std::string serviceUrl = "http://127.0.0.1:1/";
};
