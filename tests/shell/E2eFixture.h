#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "shell/TRealEngineFactory.h"
#include "support/TTestHttpServer.h"

inline std::string Page(const std::string& title, const std::string& body = "") {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body style=\"font-family:sans-serif\"><h1>" + title + "</h1>" + body +
           "</body></html>";
}

// The real main window with both real engines in a temporary profile, and a server on
// 127.0.0.1 with the pages the tests open (a test adds its own through AddRoutes).
class ShellE2eTest : public ShellFixture {
protected:
    virtual void AddRoutes(httplib::Server&) {}
    void SetUp() override {
        auto& r = server.Routes();
        r.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            if (IconFetcher(req)) return;
            std::lock_guard<std::mutex> guard(servedLock);
            served.push_back(req.path);
        });
        AddRoutes(r);
        r.Get("/a", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("页面甲", "<p>第一个测试页面。</p>"), "text/html; charset=utf-8");
        });
        r.Get("/b", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("Page B"), "text/html; charset=utf-8");
        });
        r.Get("/lang", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page("lang=" + req.get_header_value("Accept-Language")),
                            "text/html; charset=utf-8");
        });
        r.Get("/redir",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/b"); });
        r.Get("/go-to", [](const httplib::Request& req, httplib::Response& res) {
            const std::string target = req.get_param_value("u");
            res.set_content(Page("Leaving", "<script>setTimeout(function(){location.href='" +
                                                target + "';},50);</script>"),
                            "text/html; charset=utf-8");
        });
        r.Get(R"(/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Page("中文标题：" + req.matches[1].str()), "text/html; charset=utf-8");
        });
        server.Start();
        base = server.Url("");
        other = "http://localhost:" + std::to_string(server.Port());
    }
    std::unique_ptr<TFormMain> Start(std::vector<std::string> arguments = {}) {
        auto window = Window(Context(&engines), std::move(arguments));
        window->show();
        EXPECT_TRUE(
            WaitUntil([&] { return window->StartupDone() && window->ServiceConfigApplied(); }));
        return window;
    }
    static bool TitleIs(TFormMain& w, const QString& title) {
        return WaitUntil([&] { return w.windowTitle() == title + " - Quillmere 1.0"; }, 30000);
    }

    // The browser's site-icon fetcher reads the pages the engines show, on its own.
    static bool IconFetcher(const httplib::Request& req) {
        return req.get_header_value("User-Agent") == "WyfGetIP";
    }
    // The paths the server answered the engines, in order.
    std::vector<std::string> Served() {
        std::lock_guard<std::mutex> guard(servedLock);
        return served;
    }

    // Declared before the server, so that they outlive its threads.
    std::mutex servedLock;
    std::vector<std::string> served;
    TTestHttpServer server;
    std::string base;
    std::string other;  // the same server under another host name
    TRealEngineFactory engines{profileDir.Path() + "profile/",
                               profileDir.Path() + "profile/cache/"};
};

// The name of an engine parameter in a test's name.
inline std::string EngineName(const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Chromium" : "Compatibility";
}
