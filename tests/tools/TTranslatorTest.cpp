/*
 * Runs the translator against a local HTTP server that records each query string and replies by
 * the word asked. The translator splits its input into lines and asks for each non-empty one in
 * turn. Failed replies are skipped, and Cancel stops further requests and reports.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/TAppSettings.h"
#include "support/TTestHttpServer.h"
#include "tools/TTranslator.h"

namespace {

class TTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Routes().Get(
            "/openapi.do", [this](const httplib::Request& req, httplib::Response& res) {
                // Counted as soon as a request arrives, so a "slow" request already counts while
                // its handler sleeps.
                ++requests;
                queries.push_back(req.target.substr(req.target.find('?') + 1));
                const std::string q = req.get_param_value("q");
                // "broken" gets JSON that cannot be parsed and "missing" gets JSON with no
                // translation: the two kinds of failure.
                if (q == "broken") return res.set_content("{not json", "application/json");
                if (q == "missing")
                    return res.set_content(R"({"errorCode":0})", "application/json");
                if (q == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(800));
                res.set_content(nlohmann_like("译:" + q), "application/json; charset=utf-8");
            });
        server.Start();
        settings.Set("TranslateApiUrl", server.Url("/"));
        settings.Set("TranslateKey", "4270315586");
    }
    static std::string nlohmann_like(const std::string& text) {
        return "{\"translation\":[\"" + text + "\"]}";
    }

    TTestHttpServer server;
    TAppSettings settings;
    std::atomic<int> requests{0};
    std::vector<std::string> queries;
};

}  // namespace

TEST_F(TTranslatorTest, EachNonEmptyLineInOrderFailuresSkipped) {
    TTranslator translator(settings);
    std::vector<std::string> lines;
    // Six lines with one blank make five requests; surrounding spaces and the "\r" are not sent.
    translator.Run("  hello world \n\n broken\n你好\nmissing\r\nlast",
                   [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"译:hello world", "译:你好", "译:last"}));
    EXPECT_EQ(requests, 5);
    EXPECT_EQ(queries[0],
              "keyfrom=Skerrow&key=4270315586&type=data&doctype=json&version=1.1&q=hello+world");
    EXPECT_EQ(
        queries[2],
        "keyfrom=Skerrow&key=4270315586&type=data&doctype=json&version=1.1&q=%E4%BD%A0%E5%A5%BD");
}

TEST_F(TTranslatorTest, CancelledRunReportsNothingMore) {
    TTranslator translator(settings);
    std::atomic<int> reported{0};
    std::thread run(
        [&] { translator.Run("one\nslow\nthree", [&](const std::string&) { ++reported; }); });
    while (requests < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    translator.Cancel();
    const int atCancel = reported;
    run.join();
    EXPECT_EQ(reported, atCancel);
    EXPECT_EQ(requests, 2);
}

TEST(TTranslatorReply, OnlyTheFirstTranslationText) {
    EXPECT_EQ(TTranslator::ParseReply(R"({"translation":["a","b"]})"), "a");
    // A reply counts only if "translation" is an array whose first element is a string; anything
    // else yields an empty text.
    for (const char* bad :
         {"", "[]", R"({"translation":[]})", R"({"translation":"a"})", R"({"translation":[1]})"})
        EXPECT_EQ(TTranslator::ParseReply(bad), "") << bad;
}
