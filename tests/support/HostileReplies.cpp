/*
 * Builds a catalogue of malformed service replies for the three start-up actions. Two generators
 * nest JSON arrays or objects to a chosen depth. HostileReplies pairs each action with deep, huge,
 * truncated, non-JSON or wrong-typed bodies, and with the effect each body must have. Call wraps a
 * result in the service's envelope. Quoted turns text into a JSON string literal, so a deep
 * document can sit inside a string value.
 */
#include "support/HostileReplies.h"

namespace {

// Deeper than a thread's stack takes when a value is copied or dumped recursively.
constexpr int kDeep = 100000;

// The code is inserted as raw JSON, so the default carries its own quotes; Call("[1]") gives
// {"code":"00000","msg":"ok","result":[1]}.
std::string Call(const std::string& result, const std::string& code = "\"00000\"") {
    return "{\"code\":" + code + ",\"msg\":\"ok\",\"result\":" + result + "}";
}

// Only quotes and backslashes are escaped, which covers DeepObject output: {"a":1} becomes
// "{\"a\":1}".
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// The text is 2 × depth bytes long; depth 3 gives "[[[]]]".
std::string DeepArray(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

std::string DeepObject(int depth) {
    std::string text;
    // Each level adds the five bytes {"a": and one closing brace, hence six per level plus the
    // final "1"; depth 2 gives {"a":{"a":1}}.
    text.reserve(static_cast<size_t>(depth) * 6 + 1);
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text.append(static_cast<size_t>(depth), '}');
    return text;
}

std::vector<THostileReply> HostileReplies() {
    using E = THostileReply::TEffect;
    const std::string token = "Oauth2/access_token";
    const std::string lists = "GeneralApi/GetDomain";
    const std::string config = "GeneralApi/GetConfig";
    // These are built once and reused by every entry that needs them: the deep array is 200,000
    // bytes, the deep object 600,001 and the huge string 7 MiB.
    const std::string deep = DeepArray(kDeep);
    const std::string deepObject = DeepObject(kDeep);
    const std::string huge(7 * 1024 * 1024, 'x');
    // Token bodies that cannot yield a token all end in NoLogin. Bodies that parse but hold wrong
    // types or oversized strings are Ignored. TruncatedConfig keeps the first 40 bytes of the
    // enveloped text: the 36-byte envelope prefix and then {"3", so the body breaks off right
    // after the first key.
    return {
        {"DeepToken", token, "{\"access_token\":" + deep + "}", E::NoLogin},
        {"DeepTokenObject", token, "{\"access_token\":" + deepObject + "}", E::NoLogin},
        {"DeepExpiry", token, "{\"access_token\":\"t\",\"expires_in\":" + deep + "}", E::NoLogin},
        {"DeepRefresh", token, "{\"access_token\":\"t\",\"refresh_token\":" + deepObject + "}",
         E::NoLogin},
        {"DeepTokenReply", token, deep, E::NoLogin},
        {"TruncatedToken", token, "{\"access_token\":\"t", E::NoLogin},
        {"GarbageToken", token, "\xff\xfe<html>502 Bad Gateway</html>", E::NoLogin},
        {"TokenOverEightMegabytes", token,
         "{\"access_token\":\"" + std::string(9 * 1024 * 1024, 'x') + "\"}", E::NoLogin},
        {"DeepCode", lists, "{\"code\":" + deep + ",\"result\":{}}", E::NoLists},
        {"DeepCodeObject", lists, "{\"code\":" + deepObject + ",\"result\":{}}", E::NoLists},
        {"DeepSafeList", lists, Call("{\"Safe\":" + deep + ",\"UnSafe\":[]}"), E::NoLists},
        {"DeepListsResult", lists, Call(deepObject), E::NoLists},
        {"TruncatedLists", lists, Call("{\"Safe\":[{\"domain\":\"http://a/\""), E::NoLists},
        {"WrongTypeLists", lists, Call("{\"Safe\":\"x\",\"UnSafe\":{\"a\":[1]}}"), E::Ignored},
        {"HugeListName", lists,
         Call("{\"Safe\":[{\"domain\":\"http://a.example/\",\"name\":\"" + huge + "\"}]}"),
         E::Ignored},
        {"DeepStartPage", config, Call("{\"3\":" + deep + "}"), E::NoConfig},
        {"DeepFixedFavorites", config, Call("{\"fav_fix\":" + deepObject + "}"), E::NoConfig},
        {"DeepEngineDomains", config, Call("{\"domain\":[" + deep + "]}"), E::NoConfig},
        {"DeepConfigCode", config, "{\"code\":" + deep + ",\"result\":{}}", E::NoConfig},
        {"AdTextHoldingDeepJson", config, Call("{\"2\":" + Quoted(deepObject) + "}"), E::Ignored},
        {"WrongTypeConfig", config,
         Call("{\"3\":5,\"5\":[],\"2\":7,\"4\":{},\"domain\":\"x\",\"fav_fix\":{\"a\":1}}"),
         E::Ignored},
        {"ConfigIsAnArray", config, Call("[1,2,3]"), E::Ignored},
        {"HugeHotWord", config, Call("{\"4\":\"" + huge + "\"}"), E::Ignored},
        {"TruncatedConfig", config, Call("{\"3\":\"http://a/").substr(0, 40), E::NoConfig},
    };
}
