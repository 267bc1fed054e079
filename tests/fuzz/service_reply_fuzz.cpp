// libFuzzer target for everything that reads replies from outside: the token and call
// replies of the service, the start-up configuration, the site lists, the translator's
// reply. A reply may be anything; the parsers must answer with a ServiceError or an empty
// value, never crash.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "common/BoundedJson.h"
#include "service/TBaseApi.h"
#include "service/TDomainAuth.h"
#include "service/TServiceConfig.h"
#include "tools/TTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    TToken token;
    try {
        TBaseApi::ParseTokenReply(body, token);
    } catch (const ServiceError&) {
    }
    nlohmann::json result;
    try {
        result = TBaseApi::ParseCallReply(body);
    } catch (const ServiceError&) {
    }
    TDomainAuth auth;
    auth.Load(result);
    auth.Load(ParseBoundedJson(body));
    auth.Check(body);
    TServiceConfig::Parse(body);
    TServiceConfig::Parse(result.is_string() ? result.get<std::string>() : result.dump());
    TTranslator::ParseReply(body);
    return 0;
}
