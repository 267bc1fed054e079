#pragma once

#include <string>

class TAppSettings;

// What the main window takes from the configuration text of WM_SERVICE_CONFIG.
struct TServiceConfig {
    bool hasAd = false;      // "2" held an object with the advertising link
    std::string adName;      // LabelAd's caption
    std::string adUrl;       // LabelAd's hint and target
    std::string hotWord;     // "4"
    std::string hotWordUrl;  // "6"

    // Never throws: text that is not JSON, or members of the wrong kind, read as absent.
    static TServiceConfig Parse(const std::string& text);
    // The built-in configuration used when the service cannot be reached.
    static std::string DefaultText(const TAppSettings& settings);
    // A member of a configuration object as text ("" when absent or not a text).
    static std::string Member(const std::string& text, const char* name);
};
