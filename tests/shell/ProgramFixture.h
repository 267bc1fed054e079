#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "E2eFixture.h"
#include "support/TTempHome.h"

// The real program, started as a user starts it, in a temporary home and profile, with a server
// on 127.0.0.1 whose pages (any one-word path) it opens. The profile's settings name a service
// that is not there, given up on at once, unless a test writes its own.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server.Routes();
        r.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            if (req.get_header_value("User-Agent") == "WyfGetIP") return;  // the icon fetcher
            std::lock_guard<std::mutex> guard(lock);
            served.push_back(req.path);
        });
        r.Get(R"(/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page(req.matches[1].str()), "text/html; charset=utf-8");
        });
        server.Start();
        WriteSettings("ServiceBaseUrl=http://127.0.0.1:1/\nServiceRetryPauseMs=10\n");
    }
    void TearDown() override {
        for (auto& p : launched) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(10000);
        }
    }
    void WriteSettings(const std::string& lines) {
        std::filesystem::create_directories(profile);
        std::ofstream(profile + "skerrow1.conf") << lines;
    }
    QProcess* Launch(const QStringList& arguments) {
        launched.push_back(std::make_unique<QProcess>());
        QProcess* program = launched.back().get();
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(
            QStringLiteral(SKR_PROGRAM_DIR "Skerrow1"),
            QStringList{QStringLiteral("--profile"), QString::fromStdString(profile)} + arguments);
        EXPECT_TRUE(program->waitForStarted(10000));
        return program;
    }
    bool Served(const std::string& path) {
        return WaitUntil([&] { return ServedCount(path) > 0; }, 30000);
    }
    size_t ServedCount(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<size_t>(std::count(served.begin(), served.end(), path));
    }

    TTempHome home;
    TTempDir dir;
    std::string profile = dir.Path() + "profile/";
    std::mutex lock;
    std::vector<std::string> served;
    TTestHttpServer server;
    std::vector<std::unique_ptr<QProcess>> launched;
};
