#include <gtest/gtest.h>

#include <chrono>

#include "common/Messages.h"
#include "common/TMessageQueue.h"
#include "service/TServiceConfig.h"
#include "service/TStartupConfig.h"
#include "support/TReferenceService.h"

namespace {

class TStartupConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.Start();
        settings.Set("ServiceBaseUrl", service.BaseUrl());
        settings.Set("ServiceAllowPlainHttp", "1");
        settings.Set("ServiceClientId", "cid");
        settings.Set("ServiceClientSecret", "csecret");
        settings.Set("ServiceUserName", "u");
        settings.Set("ServicePassword", "p");
        settings.Set("NavigationHomeUrl", "http://nav.test/");
        settings.Set("DefaultNewsUrl", "http://news.test/");
        settings.Set("DefaultShoppingUrl", "http://shop.test/");
    }
    TStartupResult Run() {
        TStartupConfig startup(settings);
        startup.retryPauseMs = 10;
        return startup.Run();
    }

    TReferenceService service;
    TAppSettings settings;
};

}  // namespace

TEST_F(TStartupConfigTest, OnlineWithConfiguration) {
    const TStartupResult result = Run();
    EXPECT_EQ(result.outcome, TStartupResult::TOutcome::Online);
    ASSERT_TRUE(result.token);
    EXPECT_EQ(result.token->AccessToken, TReferenceService::kToken);
    EXPECT_TRUE(result.haveDomainLists);
    EXPECT_TRUE(result.domainLists.contains("Safe"));
    EXPECT_EQ(result.startPageUrl, service.BaseUrl() + "start");
    EXPECT_EQ(result.gamePageUrl, service.BaseUrl() + "game");
    EXPECT_EQ(result.fixedFavorites.size(), 1u);
    EXPECT_EQ(result.engineDomains[0]["domain"], "http://ie-only.example.org/path");
    EXPECT_TRUE(result.refreshFavBar);
    const TServiceConfig config = TServiceConfig::Parse(result.configText);
    EXPECT_EQ(config.adName, "今日特卖");
    EXPECT_EQ(config.adUrl, service.BaseUrl() + "sale");
    EXPECT_EQ(config.hotWord, "示例热词");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(
        requests[0].body,
        "client_id=cid&client_secret=csecret&grant_type=password&username=u&password=p&usertype=T");
    EXPECT_EQ(requests[2].body, std::string("access_token=") + TReferenceService::kToken);
}

TEST_F(TStartupConfigTest, EmptyTokensAreRetriedThenTheOfflineDefaultsApply) {
    service.Script("Oauth2/access_token", {{200, R"({"access_token":""})"}});
    const TStartupResult result = Run();
    EXPECT_EQ(service.CountOf("Oauth2/access_token"), 3u);
    EXPECT_EQ(service.Requests().size(), 3u);
    EXPECT_EQ(result.outcome, TStartupResult::TOutcome::Offline);
    EXPECT_EQ(result.startPageUrl, "http://nav.test/");
    EXPECT_EQ(result.gamePageUrl, "about:blank");
    EXPECT_FALSE(result.refreshFavBar);
    const TServiceConfig config = TServiceConfig::Parse(result.configText);
    EXPECT_EQ(config.adName, "今日特卖");
    EXPECT_EQ(config.adUrl, "http://shop.test/");
    EXPECT_EQ(config.hotWord, "里约奥运会");
    EXPECT_EQ(config.hotWordUrl, "http://news.test/");
}

TEST_F(TStartupConfigTest, LoginSucceedsOnTheThirdAttempt) {
    service.Script("Oauth2/access_token",
                   {{500, "down"}, {200, "not json"}, {200, R"({"access_token":"t3"})"}});
    const TStartupResult result = Run();
    EXPECT_EQ(result.outcome, TStartupResult::TOutcome::Online);
    EXPECT_EQ(result.token->AccessToken, "t3");
}

TEST_F(TStartupConfigTest, GetConfigFailingAfterAGoodLoginPostsNoConfiguration) {
    service.Script("GeneralApi/GetConfig", {{200, R"({"code":"50000"})"}});
    service.Script("GeneralApi/GetDomain", {{500, ""}});
    const TStartupResult result = Run();
    EXPECT_EQ(result.outcome, TStartupResult::TOutcome::OnlineWithoutConfig);
    EXPECT_EQ(service.CountOf("GeneralApi/GetConfig"), 3u);
    EXPECT_EQ(service.CountOf("GeneralApi/GetDomain"), 3u);
    EXPECT_FALSE(result.haveDomainLists);
    EXPECT_TRUE(result.configText.empty());
    EXPECT_FALSE(result.refreshFavBar);
    EXPECT_TRUE(result.startPageUrl.empty());
    EXPECT_EQ(result.token->AccessToken,
              TReferenceService::kToken);  // registration can still use it
}

TEST_F(TStartupConfigTest, EmptyStartPageBecomesBlankAndWrongKindsAreEmpty) {
    service.Script(
        "GeneralApi/GetConfig",
        {{200, TReferenceService::Reply(
                   R"({"3":"","fav_fix":"nope","domain":{"domain":"x"},"2":"not json"})")}});
    const TStartupResult result = Run();
    EXPECT_EQ(result.startPageUrl, "about:blank");
    EXPECT_TRUE(result.fixedFavorites.is_array() && result.fixedFavorites.empty());
    EXPECT_TRUE(result.engineDomains.is_array() && result.engineDomains.empty());
    EXPECT_FALSE(TServiceConfig::Parse(result.configText).hasAd);
}

TEST_F(TStartupConfigTest, ResultsArriveInOrderAndNothingAfterClose) {
    TMessageQueue target;
    {
        TStartupConfig startup(settings);
        std::vector<std::string> hooks;
        startup.Begin({[&] { hooks.push_back("db"); }, [&] { hooks.push_back("folder"); },
                       [&] { hooks.push_back("config"); }, [&] { target.Post(WM_STARTUP_PHASE2); }},
                      target);
        EXPECT_EQ(hooks, (std::vector<std::string>{"db", "folder", "config"}));
        std::vector<int> ids;
        TMessage m;
        while (ids.size() < 4 && target.WaitFor(m, std::chrono::seconds(10))) {
            ids.push_back(m.id);
            if (m.id == WM_SERVICE_CONFIG)
                EXPECT_NE(m.PayloadAs<std::string>()->find("示例热词"), std::string::npos);
            if (m.id == WM_SERVICE_RESULT) EXPECT_TRUE(m.PayloadAs<TStartupResult>()->token);
        }
        EXPECT_EQ(ids, (std::vector<int>{WM_STARTUP_PHASE2, WM_SERVICE_RESULT, WM_REFRESH_FAV_BAR,
                                         WM_SERVICE_CONFIG}));
    }

    // Closing while the login waits for a slow service ends it before any further request.
    service.Script("Oauth2/access_token", {{200, R"({"access_token":""})", 300}});
    const size_t before = service.Requests().size();
    {
        TStartupConfig startup(settings);
        startup.Begin({}, target);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        startup.Close();
    }
    TMessage m;
    EXPECT_FALSE(target.WaitFor(m, std::chrono::milliseconds(1500)));
    EXPECT_EQ(service.Requests().size() - before, 1u);
}

TEST(TServiceConfig, ParseNeverThrows) {
    for (const char* text : {"", "[]", "null", "{\"2\":5,\"4\":[1]}", "{\"2\":\"[1,2]\"}",
                             "{\"2\":\"{\\\"name\\\":1}\"}"}) {
        const TServiceConfig config = TServiceConfig::Parse(text);
        EXPECT_TRUE(config.adName.empty()) << text;
        EXPECT_TRUE(config.hotWord.empty()) << text;
    }
    EXPECT_TRUE(TServiceConfig::Parse("{\"2\":\"{\\\"name\\\":1}\"}").hasAd);
}
