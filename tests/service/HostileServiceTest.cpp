// A broken or hostile service costs the browser only the service's extras: every answer of the
// hostile table, and answers that never end or trickle, end the start-up talk with the failure
// its callers already handle, and what the shell then reads of the result stays bounded.
#include <gtest/gtest.h>

#include "service/TBaseApi.h"
#include "service/TDomainAuth.h"
#include "service/TServiceConfig.h"
#include "service/TStartupConfig.h"
#include "support/HostileReplies.h"
#include "support/TRawHttpServer.h"
#include "support/TReferenceService.h"

namespace {

TAppSettings ServiceSettings(const std::string& baseUrl) {
    TAppSettings settings;
    settings.Set("ServiceBaseUrl", baseUrl);
    settings.Set("ServiceAllowPlainHttp", "1");
    settings.Set("NavigationHomeUrl", "http://nav.test/");
    return settings;
}

TStartupResult RunStartup(const TAppSettings& settings) {
    TStartupConfig startup(settings);
    startup.retryPauseMs = 1;
    return startup.Run();
}

}  // namespace

TEST(HostileService, EachHostileAnswerEndsInTheFailureItsCallerHandles) {
    using E = THostileReply::TEffect;
    using O = TStartupResult::TOutcome;
    for (const THostileReply& reply : HostileReplies()) {
        SCOPED_TRACE(reply.name);
        TReferenceService service;
        service.Script(reply.action, {{200, reply.body}});
        service.Start();
        const TStartupResult result = RunStartup(ServiceSettings(service.BaseUrl()));
        switch (reply.effect) {
            case E::NoLogin:
                EXPECT_EQ(result.outcome, O::Offline);
                EXPECT_EQ(result.startPageUrl, "http://nav.test/");
                EXPECT_EQ(service.CountOf("GeneralApi/GetDomain"), 0u);
                break;
            case E::NoLists:
                EXPECT_EQ(result.outcome, O::Online);
                EXPECT_FALSE(result.haveDomainLists);
                EXPECT_EQ(service.CountOf(reply.action), 3u);
                break;
            case E::NoConfig:
                EXPECT_EQ(result.outcome, O::OnlineWithoutConfig);
                EXPECT_TRUE(result.haveDomainLists);
                EXPECT_EQ(service.CountOf(reply.action), 3u);
                break;
            case E::Ignored:
                EXPECT_EQ(result.outcome, O::Online);
                EXPECT_TRUE(result.haveDomainLists);
                break;
        }
        // What the window does with the result next: the site lists, the configuration text.
        TDomainAuth auth;
        auth.Load(result.domainLists);
        std::string owner;
        const TDomainStatus status = auth.Check("http://a.example/", &owner);
        if (reply.name == "HugeListName") {
            EXPECT_EQ(status, TDomainStatus::Safe);
            EXPECT_EQ(owner.size(), 7u * 1024 * 1024);
        }
        if (reply.name == "WrongTypeLists") EXPECT_EQ(status, TDomainStatus::Unknown);
        const TServiceConfig config = TServiceConfig::Parse(result.configText);
        if (reply.name == "AdTextHoldingDeepJson") EXPECT_FALSE(config.hasAd);
        if (reply.name == "WrongTypeConfig") {
            EXPECT_EQ(result.startPageUrl, "about:blank");
            EXPECT_TRUE(result.fixedFavorites.empty());
            EXPECT_TRUE(result.engineDomains.empty());
            EXPECT_FALSE(config.hasAd);
            EXPECT_EQ(config.hotWord, "");
        }
    }
}

TEST(HostileService, AnEndlessOrTricklingAnswerFailsWithinItsBounds) {
    TRawHttpServer server;
    server.Route("/endless/api/index.php", [](const TRawRequest&, TRawConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n");
        const std::string chunk(64 * 1024, '[');
        while (c.Send(chunk)) {
        }
    });
    server.Route("/trickle/api/index.php", [](const TRawRequest&, TRawConnection& c) {
        // A complete, valid token, one byte at a time.
        const std::string body = R"({"access_token":"slow-token"})";
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        for (char byte : body) {
            if (!c.Send(&byte, 1)) return;
            c.Sleep(200);
        }
    });
    server.Start();
    TBaseApi api;
    api.BaseUrl = server.Url("/endless/");
    api.AllowPlainHttp = true;
    api.TotalTimeoutMs = 1000;
    try {
        api.RequestToken("id", "secret", "u", "p", "T");
        ADD_FAILURE() << "an endless answer was taken";
    } catch (const ServiceError& error) {
        EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }
    // Each byte comes well within the read time-out; only the whole exchange's limit ends it.
    api.BaseUrl = server.Url("/trickle/");
    api.ReadTimeoutMs = 5000;
    try {
        api.RequestToken("id", "secret", "u", "p", "T");
        ADD_FAILURE() << "a trickled answer was waited for to its end";
    } catch (const ServiceError& error) {
        EXPECT_NE(std::string(error.what()).find("within 1 s"), std::string::npos) << error.what();
    }
}

TEST(HostileService, APlainHttpServiceIsUsedOnlyWhenTheSettingsSaySo) {
    TReferenceService service;
    service.Start();
    TAppSettings settings = ServiceSettings(service.BaseUrl());
    settings.Set("ServiceAllowPlainHttp", "0");
    const TStartupResult refused = RunStartup(settings);
    EXPECT_EQ(refused.outcome, TStartupResult::TOutcome::Offline);
    EXPECT_EQ(refused.startPageUrl, "http://nav.test/");
    EXPECT_TRUE(service.Requests().empty());

    TUserApi api;
    api.Configure(settings);
    api.Token = std::make_shared<TToken>();
    EXPECT_THROW(api.Call("GeneralApi", "AddDomain", {}), ServiceError);
    EXPECT_TRUE(service.Requests().empty());

    settings.Set("ServiceAllowPlainHttp", "1");
    EXPECT_EQ(RunStartup(settings).outcome, TStartupResult::TOutcome::Online);
}
