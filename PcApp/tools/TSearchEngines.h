#pragma once

#include <string>

class TAppSettings;

// The search box's engines and what a search opens.
class TSearchEngines {
public:
    static constexpr int kEngineCount = 4;
    static constexpr int kDefaultEngine = 3;  // every start begins with this one

    explicit TSearchEngines(const TAppSettings& settings);

    // The menu caption of an engine.
    static const char* Caption(int engine);
    // The engine's result page for a search text (no scheme; opened as http).
    std::string ResultUrl(int engine, const std::string& text) const;
    // What a search opens: the promoted page when the trimmed text is exactly the promoted
    // word, else the engine's result page for the trimmed text.
    std::string SearchTarget(int engine, const std::string& text, const std::string& hotWord,
                             const std::string& hotWordUrl) const;

private:
    std::string hosts_[kEngineCount];
};
