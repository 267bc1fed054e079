/*
 * Sends each service request as one blocking POST through a local THttpClient. RequestToken and
 * Call both go through Post and then through the static parsers. Call puts the shared token's
 * access_token ahead of the caller's fields. Abort reaches a request in flight through client_,
 * which is guarded by lock_. Every failure becomes a ServiceError.
 */
#include "service/TBaseApi.h"

#include "common/BoundedJson.h"
#include "common/TAppSettings.h"
#include "common/THttpClient.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

namespace {

// Reply members are read as text whatever their JSON type ("code": 0 reads as "0").
std::string MemberText(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

nlohmann::json ParseObject(const std::string& body, const std::string& failure) {
    nlohmann::json value = ParseBoundedJson(body);
    // A reply that fails to parse and a reply that is not a JSON object both raise the given text.
    if (value.is_discarded() || !value.is_object()) throw ServiceError(failure);
    return value;
}

}  // namespace

std::string TBaseApi::FormBody(const TParamList& params) {
    std::string body;
    for (const auto& p : params) {
        // Names are sent as they are, and only values go through EncodeQueryText; an empty list
        // gives an empty body.
        if (!body.empty()) body += "&";
        body += p.Name + "=" + EncodeQueryText(p.Value);
    }
    return body;
}

void TBaseApi::Configure(const TAppSettings& settings) {
    BaseUrl = settings.Value("ServiceBaseUrl");
    CaFile = settings.Value("ServiceCaFile");
    // Only the exact text "1" turns on plain http; any other value leaves it off.
    AllowPlainHttp = settings.Value("ServiceAllowPlainHttp") == "1";
}

bool TBaseApi::AddressAllowed() const {
    return AllowPlainHttp || StartsWithNoCase(BaseUrl, "https://");
}

void TBaseApi::Abort() {
    std::lock_guard<std::mutex> guard(lock_);
    // Nothing shown clears aborted_, so every later Post on this object fails at once, not only
    // the request now in flight.
    aborted_ = true;
    if (client_) client_->Abort();
}

std::string TBaseApi::Post(const std::string& module, const std::string& action,
                           const TParamList& params) {
    // The address is checked before any client exists, so a refused address sends nothing.
    if (!AddressAllowed()) {
        throw ServiceError("Data request failed\r\nthe service address is not https");
    }
    THttpClient client;
    THttpRequest request;
    request.url = BaseUrl + "api/index.php?s=/" + module + "/" + action;
    request.method = "POST";
    request.body = FormBody(params);
    request.connectTimeoutMs = ConnectTimeoutMs;
    request.readTimeoutMs = ReadTimeoutMs;
    request.totalTimeoutMs = TotalTimeoutMs;
    request.caFile = CaFile;
    request.maxBodyBytes = 8 * 1024 * 1024;
    {
        // Checking aborted_ and registering the client in one locked step means an Abort that came
        // first stops the request before it starts, and an Abort that comes later finds the
        // client.
        std::lock_guard<std::mutex> guard(lock_);
        if (aborted_) throw ServiceError("Data request failed\r\naborted");
        client_ = &client;
    }
    const THttpResponse response = client.Perform(request);
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The client is a local that dies on return, so the pointer is cleared before any of the
        // throws below.
        client_ = nullptr;
    }
    if (!response.completed) throw ServiceError("Data request failed\r\n" + response.error);
    // Any status below 400 counts as success; its body then goes through DecodeLegacyText.
    if (response.status >= 400) {
        throw ServiceError("Data request failed\r\nHTTP status " + std::to_string(response.status));
    }
    return DecodeLegacyText(response.body);
}

void TBaseApi::ParseTokenReply(const std::string& body, TToken& token) {
    const nlohmann::json reply = ParseObject(body, "Invalid token reply");
    token.AccessToken = MemberText(reply, "access_token");
    token.RefreshToken = MemberText(reply, "refresh_token");
    int64_t expiresIn = 0;
    auto it = reply.find("expires_in");
    if (it != reply.end()) {
        if (it->is_number_integer()) {
            expiresIn = it->get<int64_t>();
        } else if (it->is_string()) {
            expiresIn = LeadingDigits(it->get<std::string>());
        }
    }
    // ExpiresAt counts in days, so the seconds are divided by 86400: an expires_in of 7200 adds
    // about 0.083 day. When expires_in is missing, the expiry is now.
    token.ExpiresAt = NowLocal() + static_cast<double>(expiresIn) / 86400.0;
}

nlohmann::json TBaseApi::ParseCallReply(const std::string& body) {
    // The raw body is the error text both when the reply cannot be parsed and when its code is not
    // "00000".
    const nlohmann::json reply = ParseObject(body, body);
    if (MemberText(reply, "code") != "00000") throw ServiceError(body);
    auto it = reply.find("result");
    return it == reply.end() ? nlohmann::json() : *it;
}

std::shared_ptr<TToken> TBaseApi::RequestToken(const std::string& clientId,
                                               const std::string& clientSecret,
                                               const std::string& userName,
                                               const std::string& password,
                                               const std::string& userType) {
    const std::string body = Post("Oauth2", "access_token",
                                  {{"client_id", clientId},
                                   {"client_secret", clientSecret},
                                   {"grant_type", "password"},
                                   {"username", userName},
                                   {"password", password},
                                   {"usertype", userType}});
    TToken parsed;
    ParseTokenReply(body, parsed);
    // The existing TToken is overwritten in place, not replaced, so anyone holding the same shared
    // pointer sees the new values.
    if (!Token) Token = std::make_shared<TToken>();
    *Token = parsed;
    return Token;
}

nlohmann::json TBaseApi::Call(const std::string& module, const std::string& action,
                              const TParamList& params) {
    // With no token, no request is sent at all.
    if (!Token) throw ServiceError("No authentication");
    TParamList fields;
    fields.reserve(params.size() + 1);
    // access_token always goes first, ahead of the caller's fields, because the list's order is
    // the order on the wire.
    fields.push_back({"access_token", Token->AccessToken});
    fields.insert(fields.end(), params.begin(), params.end());
    return ParseCallReply(Post(module, action, fields));
}
