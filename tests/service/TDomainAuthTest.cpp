#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "service/TBaseApi.h"
#include "service/TDomainAuth.h"
#include "service/TDomainRegistration.h"
#include "support/TReferenceService.h"

TEST(TDomainAuth, ChecksBySiteSafeFirst) {
    TDomainAuth auth;
    auth.Load(nlohmann::json::parse(R"({
        "Safe": [{"domain": "https://www.bank.example.com.cn/login", "name": "示例银行"},
                 {"domain": "bank.example.com.cn", "name": "second entry"},
                 {"domain": "both.example.org", "name": "Both"},
                 {"name": "no domain"}, 7],
        "UnSafe": ["http://Evil.Example.net/x", "both.example.org", 3]})"));
    std::string name;
    EXPECT_EQ(auth.Check("http://news.bank.example.com.cn/a/b?c", &name), TDomainStatus::Safe);
    EXPECT_EQ(name, "示例银行");  // the first entry for a site wins
    EXPECT_EQ(auth.Check("https://both.example.org/", &name), TDomainStatus::Safe);
    EXPECT_EQ(auth.Check("http://www.EVIL.example.net/", &name), TDomainStatus::UnSafe);
    EXPECT_EQ(name, "");
    EXPECT_EQ(auth.Check("about:blank"), TDomainStatus::Unknown);
    EXPECT_EQ(auth.Check("http://other.example/"), TDomainStatus::Unknown);
    EXPECT_EQ(auth.Check("", &name),
              TDomainStatus::Safe);  // an entry without "domain" is the empty key
    EXPECT_EQ(name, "no domain");

    TDomainAuth empty;
    empty.Load(nlohmann::json::parse("[1,2]"));
    empty.Load(nlohmann::json::parse(R"({"Safe":{"a":1},"UnSafe":"x"})"));
    EXPECT_EQ(empty.Check("x"), TDomainStatus::Unknown);
}

TEST(TDomainRegistration, RequiredFieldsInOrderAfterTrimming) {
    TRegistrationForm form;
    form.websiteName = "   ";
    form.domain = " http://www.shop.example.com/x ";
    EXPECT_EQ(TDomainRegistration::Validate(form).message, "请输入显示名！");
    EXPECT_EQ(form.websiteName, "");
    EXPECT_EQ(form.domain, "http://www.shop.example.com/x");
    form.websiteName = "商店";
    form.domain = "";
    EXPECT_EQ(TDomainRegistration::Validate(form).field, TDomainRegistration::TField::Domain);
    form.domain = "http://www.shop.example.com/x";
    EXPECT_EQ(TDomainRegistration::Validate(form).message, "请输入联系人！");
    form.contacts = "张三";
    EXPECT_EQ(TDomainRegistration::Validate(form).message, "请输入手机号！");
    form.mobile = "13800000000";
    EXPECT_EQ(TDomainRegistration::Validate(form).field, TDomainRegistration::TField::None);
    const auto json = nlohmann::json::parse(TDomainRegistration::RequestJson(form));
    EXPECT_EQ(json["domain"], "example.com");
    EXPECT_EQ(json["expire_time"], "1");
    EXPECT_EQ(json["qq"], "");
    EXPECT_EQ(json.size(), 10u);
}

TEST(TDomainRegistration, ResultTruthAndSubmission) {
    for (const char* yes : {"true", "1", "-2.5", "\"ok\"", "{}", "[]"})
        EXPECT_TRUE(TDomainRegistration::IsTrue(nlohmann::json::parse(yes))) << yes;
    for (const char* no : {"false", "0", "0.0", "\"\"", "null"})
        EXPECT_FALSE(TDomainRegistration::IsTrue(nlohmann::json::parse(no))) << no;

    TReferenceService service;
    service.Start();
    TUserApi api;
    api.BaseUrl = service.BaseUrl();
    api.AllowPlainHttp = true;
    TRegistrationForm form{"商店", "shop.example.com", "张三", "138"};
    EXPECT_FALSE(TDomainRegistration::Submit(api, form));  // no login: nothing is sent
    EXPECT_TRUE(service.Requests().empty());
    api.Token = std::make_shared<TToken>(TToken{"tok", "", 0});
    EXPECT_TRUE(TDomainRegistration::Submit(api, form));
    EXPECT_EQ(service.Requests().back().body.rfind("access_token=tok&json=%7B", 0), 0u);
    service.Script("GeneralApi/AddDomain", {{200, TReferenceService::Reply("0")}});
    EXPECT_FALSE(TDomainRegistration::Submit(api, form));
}

#include "service/PanelProtocol.h"

TEST(PanelProtocol, OnlyTheServicesOwnPagesOpenWebAddresses) {
    const std::string service = "http://127.0.0.1:8780/";
    const std::string page = "http://127.0.0.1:8780/home/index.php?s=/Courier/index/category/0";
    const struct {
        std::string message, page;
        std::optional<std::string> opened;
    } cases[] = {
        {"TALVOR:http://127.0.0.1:9000/x", page, "http://127.0.0.1:9000/x"},
        {"TALVOR:https://bank.example/login", page, "https://bank.example/login"},
        {"TALVOR:", page, "about:blank"},
        {"talvor:http://a.example/", page, std::nullopt},    // the prefix is exact
        {"TALVOR:javascript:alert(1)", page, std::nullopt},  // web addresses only
        {"TALVOR:file:///etc/passwd", page, std::nullopt},
        {"TALVOR:http://a.example/", "http://127.0.0.1:8781/", std::nullopt},   // another port
        {"TALVOR:http://a.example/", "https://127.0.0.1:8780/", std::nullopt},  // another scheme
        {"TALVOR:http://a.example/", "http://evil.example/?127.0.0.1:8780", std::nullopt},
        {"TALVOR:http://a.example/", "http://127.0.0.1:8780@evil.example/", std::nullopt},
        {"hello", page, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelProtocol::Command(c.message, c.page, service), c.opened)
            << c.message << " " << c.page;
    EXPECT_EQ(PanelProtocol::OriginOf("HTTP://Example.COM/a"), "http://example.com:80");
    EXPECT_EQ(PanelProtocol::OriginOf("https://example.com:8443/"), "https://example.com:8443");
}

#include "common/TAppSettings.h"
#include "service/ServiceLinks.h"

TEST(ServiceLinks, OfficialWebsiteAndTheBulletinBoardInGbk) {
    TAppSettings settings;
    settings.Set("ServiceBaseUrl", "http://svc.test/");
    settings.Set("BulletinBoardUrl", "http://board.test/");
    settings.Set("BulletinBoardAccount", "浏览器 A");
    EXPECT_EQ(ServiceLinks::OfficialWebsite(settings),
              "http://svc.test/home/index.php?s=/Index/down1");
    // 浏 = E4 AF, 览 = C0 C0, 器 = C6 F7 in GBK.
    EXPECT_EQ(ServiceLinks::BulletinBoard(settings),
              "http://board.test/home/main?un=%E4%AF%C0%C0%C6%F7+A&fr=index");
}
