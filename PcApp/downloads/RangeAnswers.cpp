/*
 * Strict parsers for the response headers a resumed download relies on: byte counts,
 * Content-Range, a validator fit for If-Range, and the content coding.
 */
#include "downloads/RangeAnswers.h"

#include "common/THttpClient.h"
#include "common/TextUtils.h"

int64_t ByteCount(const std::string& text) {
    const std::string digits = Trim(text);
    // At most 18 digits keep the value below 10^18, inside int64_t; signs, inner spaces and empty
    // text give -1.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return LeadingDigits(digits);
}

bool ParseContentRange(const std::string& value, int64_t& first, int64_t& last, int64_t& total) {
    first = last = total = -1;
    const std::string text = Trim(value);
    if (!StartsWithNoCase(text, "bytes")) return false;
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    const std::string range = Trim(text.substr(5, slash - 5));
    const size_t dash = range.find('-');
    if (dash == std::string::npos) return false;
    first = ByteCount(range.substr(0, dash));
    last = ByteCount(range.substr(dash + 1));
    const std::string t = Trim(text.substr(slash + 1));
    if (t != "*") {
        total = ByteCount(t);
        if (total < 0) return false;
    }
    return first >= 0 && last >= first && (total < 0 || last < total);
}

std::string ValidatorOf(const THttpResponse& response) {
    const std::string etag = response.Header("etag");
    // Weak ETags, marked by the W/ prefix, are skipped because If-Range accepts only strong ones.
    if (!etag.empty() && !StartsWith(etag, "W/")) return etag;
    return response.Header("last-modified");
}

std::string ContentCoding(const THttpResponse& response) {
    const std::string coding = LowerAscii(Trim(response.Header("content-encoding")));
    return coding == "identity" ? std::string() : coding;
}
