/*
 * Turns the service's configuration text into the few values the main window shows, and builds a
 * built-in text of the same shape for use without the service. Parse and Member read through
 * ParseBoundedJson and TextMember, so malformed text or members of the wrong kind come out empty
 * instead of failing.
 */
#include "service/TServiceConfig.h"

#include <nlohmann/json.hpp>

#include "common/BoundedJson.h"
#include "common/TAppSettings.h"

namespace {

// Returns "" unless object is an object whose member name is a string; a number, null or nested
// object there also gives "".
std::string TextMember(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TServiceConfig TServiceConfig::Parse(const std::string& text) {
    TServiceConfig config;
    const nlohmann::json root = ParseBoundedJson(text);
    if (root.is_discarded() || !root.is_object()) return config;
    // "2" is a text that itself holds a JSON object.
    const nlohmann::json ad = ParseBoundedJson(TextMember(root, "2"));
    if (!ad.is_discarded() && ad.is_object()) {
        config.hasAd = true;
        config.adName = TextMember(ad, "name");
        config.adUrl = TextMember(ad, "url");
    }
    config.hotWord = TextMember(root, "4");
    config.hotWordUrl = TextMember(root, "6");
    return config;
}

std::string TServiceConfig::Member(const std::string& text, const char* name) {
    return TextMember(ParseBoundedJson(text), name);
}

std::string TServiceConfig::DefaultText(const TAppSettings& settings) {
    const nlohmann::json ad = {{"name", "今日特卖"}, {"url", settings.Value("DefaultShoppingUrl")}};
    const nlohmann::json config = {
        {"domain", nlohmann::json::array()},
        {"fav_fix", nlohmann::json::array()},
        {"4", "里约奥运会"},
        {"6", settings.Value("DefaultNewsUrl")},
        {"5", settings.Value("DefaultGameUrl")},
        {"3", settings.Value("NavigationHomeUrl")},
        {"2", ad.dump()},
    };
    return config.dump();
}
