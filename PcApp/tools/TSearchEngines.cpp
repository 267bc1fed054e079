/*
 * Builds the address a search opens from a fixed table of engines. Each engine's host comes from
 * the settings, read once in the constructor, while its path and query prefix come from kEngines.
 * ResultUrl joins host, path and encoded text. SearchTarget first trims the text, then returns
 * either the promoted address or ResultUrl's page.
 */
#include "tools/TSearchEngines.h"

#include "common/TAppSettings.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

namespace {

struct TEngine {
    const char* caption;
    const char* path;
    const char* query;
};

// The row order is the engine index used by Caption, ResultUrl and the "SearchEngineHost" setting
// number, so rows must stay in step with those settings.
const TEngine kEngines[TSearchEngines::kEngineCount] = {
    {"360搜索", "s", "ie=utf-8&shb=1&src=360sou_newhome&q="},
    {"Google", "search", "q="},
    {"Bing", "search", "q="},
    {"百度", "s", "ie=utf-8&f=8&rsv_bp=0&rsv_idx=1&tn=baidu&wd="},
};

}  // namespace

TSearchEngines::TSearchEngines(const TAppSettings& settings) {
    for (int i = 0; i < kEngineCount; ++i)
        hosts_[i] = settings.Value("SearchEngineHost" + std::to_string(i));
}

const char* TSearchEngines::Caption(int engine) {
    return engine >= 0 && engine < kEngineCount ? kEngines[engine].caption : "";
}

std::string TSearchEngines::ResultUrl(int engine, const std::string& text) const {
    // An out-of-range engine falls back to the default engine rather than reading past the table.
    if (engine < 0 || engine >= kEngineCount) engine = kDefaultEngine;
    const TEngine& e = kEngines[engine];
    return hosts_[engine] + "/" + e.path + "?" + e.query + EncodeQueryText(text);
}

std::string TSearchEngines::SearchTarget(int engine, const std::string& text,
                                         const std::string& hotWord,
                                         const std::string& hotWordUrl) const {
    const std::string trimmed = Trim(text);
    if (trimmed == hotWord) return hotWordUrl;
    return ResultUrl(engine, trimmed);
}
