#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

// How much outside JSON the browser takes. The parser itself keeps its nesting on the heap,
// but copying, comparing and dumping a value recurse once per level: a reply nested 100,000
// deep parses fine and then ends the process on its first copy. Nothing the browser reads
// nests beyond a handful of levels.
struct TJsonBounds {
    size_t maxBytes = 8 * 1024 * 1024;
    int maxDepth = 64;
};

// The value of text, or a discarded value (is_discarded()) when text is not JSON or passes a
// bound. Callers already treat a discarded value as a failed answer.
nlohmann::json ParseBoundedJson(const std::string& text, const TJsonBounds& bounds = {});
