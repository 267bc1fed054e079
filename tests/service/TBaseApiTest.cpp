#include <gtest/gtest.h>

#include "common/TimeUtils.h"
#include "service/TBaseApi.h"
#include "support/TReferenceService.h"

namespace {

class TBaseApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.Start();
        api.BaseUrl = service.BaseUrl();
        api.AllowPlainHttp = true;
    }
    std::shared_ptr<TToken> Login() { return api.RequestToken("id", "secret", "user", "pw", "T"); }
    std::string CallError(const std::string& action) {
        try {
            api.Call("GeneralApi", action, {});
        } catch (const ServiceError& e) {
            return e.what();
        }
        return "(no error)";
    }

    TReferenceService service;
    TUserApi api;
};

}  // namespace

TEST_F(TBaseApiTest, TokenRequestSendsThePasswordGrantInOrder) {
    auto token = Login();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->AccessToken, TReferenceService::kToken);
    EXPECT_EQ(token->RefreshToken, "ref-refresh");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].action, "Oauth2/access_token");
    EXPECT_EQ(requests[0].body,
              "client_id=id&client_secret=secret&grant_type=password&username=user&password=pw&"
              "usertype=T");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
}

TEST_F(TBaseApiTest, SecondTokenRequestRefillsTheSameToken) {
    auto first = Login();
    service.Script("Oauth2/access_token", {{200, R"({"access_token":"second"})"}});
    const TDateTime before = NowLocal();
    auto second = Login();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->AccessToken, "second");
    EXPECT_EQ(first->RefreshToken, "");
    // No "expires_in": the token expires at the time of the reply.
    EXPECT_NEAR(first->ExpiresAt, before, 2.0 / 86400);
}

TEST_F(TBaseApiTest, CallSendsTheTokenFirstAndTheFieldsInOrder) {
    api.Token = Login();
    const TParamList fields = {{"json", "{\"a\":\"中 文&=\"}"}, {"z", "1"}};
    const TParamList copy = fields;
    service.Script("GeneralApi/AddDomain", {{200, TReferenceService::Reply("true")}});
    EXPECT_EQ(api.Call("GeneralApi", "AddDomain", fields), nlohmann::json(true));
    EXPECT_EQ(service.Requests().back().body,
              std::string("access_token=") + TReferenceService::kToken +
                  "&json=%7B%22a%22%3A%22%E4%B8%AD+%E6%96%87%26%3D%22%7D&z=1");
    EXPECT_EQ(fields.size(), copy.size());
    EXPECT_EQ(fields[0].Name, "json");
}

TEST_F(TBaseApiTest, CallWithoutATokenSendsNothing) {
    EXPECT_EQ(CallError("GetConfig"), "No authentication");
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(TBaseApiTest, ReplyCodesAndResults) {
    api.Token = Login();
    const struct {
        std::string body;
        std::string error;  // "" when the call succeeds
        std::string result;
    } cases[] = {
        {R"({"code":"00000"})", "", "null"},
        {R"({"code":"00000","result":[1,2]})", "", "[1,2]"},
        {R"({"code":"10001","result":1})", R"({"code":"10001","result":1})", ""},
        {R"({"code":0,"result":1})", R"({"code":0,"result":1})", ""},
        {R"({"code":00000})", R"({"code":00000})", ""},  // not JSON
        {R"({"result":1})", R"({"result":1})", ""},
        {R"([{"code":"00000"}])", R"([{"code":"00000"}])", ""},
        {"<html>error page</html>", "<html>error page</html>", ""},
    };
    for (const auto& c : cases) {
        service.Script("GeneralApi/GetConfig", {{200, c.body}});
        try {
            const nlohmann::json result = api.Call("GeneralApi", "GetConfig", {});
            EXPECT_TRUE(c.error.empty()) << c.body;
            EXPECT_EQ(result.dump(), c.result) << c.body;
        } catch (const ServiceError& e) {
            EXPECT_EQ(e.what(), c.error) << c.body;
        }
    }
}

TEST_F(TBaseApiTest, TransportFailuresAreServiceErrors) {
    api.Token = Login();
    service.Script("GeneralApi/GetConfig", {{500, "boom"}});
    EXPECT_EQ(CallError("GetConfig"), "Data request failed\r\nHTTP status 500");
    service.Script("GeneralApi/GetConfig", {{200, std::string(9 * 1024 * 1024, 'x')}});
    EXPECT_EQ(CallError("GetConfig").rfind("Data request failed\r\n", 0), 0u);
    service.Stop();
    EXPECT_EQ(CallError("GetConfig").rfind("Data request failed\r\n", 0), 0u);
}

TEST(TBaseApiParsers, TokenReplyMembersOfAnyKind) {
    TToken token;
    TBaseApi::ParseTokenReply(R"({"access_token":12345,"expires_in":"3600"})", token);
    EXPECT_EQ(token.AccessToken, "12345");
    EXPECT_NEAR(token.ExpiresAt, NowLocal() + 3600.0 / 86400, 2.0 / 86400);
    EXPECT_THROW(TBaseApi::ParseTokenReply("[]", token), ServiceError);
    EXPECT_THROW(TBaseApi::ParseTokenReply("", token), ServiceError);
    EXPECT_EQ(TBaseApi::FormBody({{"a", "x y"}, {"b", ""}}), "a=x+y&b=");
}
