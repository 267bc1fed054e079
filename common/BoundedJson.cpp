/*
 * Rejects text over the byte bound, then runs a SAX pass that builds nothing and only counts
 * nesting, then parses for real. The real parse runs only when that pass accepts, so no deep value
 * is ever built.
 */
#include "common/BoundedJson.h"

namespace {

// A first pass that only counts nesting, so that a value too deep is never built and the
// parse stops at the first level too many.
class TDepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TDepthCheck(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    // Returning false makes sax_parse return false, so malformed text also yields the discarded
    // value.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Depth counts after the increment: with maxDepth 64, the 65th nested opening returns false
    // and stops the pass there.
    bool Enter() { return ++depth_ <= maxDepth_; }
    bool Leave() {
        --depth_;
        return true;
    }

    const int maxDepth_;
    int depth_ = 0;
};

}  // namespace

nlohmann::json ParseBoundedJson(const std::string& text, const TJsonBounds& bounds) {
    const nlohmann::json discarded(nlohmann::json::value_t::discarded);
    if (text.size() > bounds.maxBytes) return discarded;
    TDepthCheck check(bounds.maxDepth);
    // The final true is strict mode, so trailing text after the value also fails.
    if (!nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, true)) {
        return discarded;
    }
    // With exceptions off, a failed parse returns a discarded value instead of throwing.
    return nlohmann::json::parse(text, nullptr, false);
}
