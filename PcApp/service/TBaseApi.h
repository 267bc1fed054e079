#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "service/ServiceTypes.h"

// The client of the vendor's web service: a token by the password grant, then calls whose
// replies are JSON objects with "code" and "result". Each request is one POST on a fresh
// connection; it blocks the calling thread (never the UI thread).
class TBaseApi {
public:
    virtual ~TBaseApi() = default;

    std::string BaseUrl;            // scheme and host with a trailing "/"
    std::shared_ptr<TToken> Token;  // shared, never owned alone by a client
    long ConnectTimeoutMs = 5000;
    long ReadTimeoutMs = 15000;
    // A service that trickles its answer would hold the start-up's extras for ever.
    long TotalTimeoutMs = 30000;
    std::string CaFile;  // a certificate to trust instead of the system store (tests)
    // Anyone on the path of a plain-http address could answer for the service, so such an
    // address is used only when the deployment says so (ServiceAllowPlainHttp = 1).
    bool AllowPlainHttp = false;

    // BaseUrl, CaFile and AllowPlainHttp from the deployment settings.
    void Configure(const class TAppSettings& settings);
    // False when BaseUrl is refused (plain http without the setting): no request is sent.
    bool AddressAllowed() const;

    // Logs in and fills Token (created on first use, refilled after).
    std::shared_ptr<TToken> RequestToken(const std::string& clientId,
                                         const std::string& clientSecret,
                                         const std::string& userName, const std::string& password,
                                         const std::string& userType);
    // The "result" of an authenticated call (null when absent). Raises ServiceError.
    nlohmann::json Call(const std::string& module, const std::string& action,
                        const TParamList& params);

    // The reply parsers, apart so that they can be tested and fuzzed on their own.
    static void ParseTokenReply(const std::string& body, TToken& token);
    static nlohmann::json ParseCallReply(const std::string& body);
    // name=value pairs joined by "&", values percent-encoded as UTF-8.
    static std::string FormBody(const TParamList& params);

    // Ends a request in flight from another thread (closing the window during start-up).
    void Abort();

protected:
    std::string Post(const std::string& module, const std::string& action,
                     const TParamList& params);

private:
    std::mutex lock_;
    class THttpClient* client_ = nullptr;
    bool aborted_ = false;
};

// A client for authenticated calls only; Token comes from ServiceToken.
class TUserApi : public TBaseApi {};
