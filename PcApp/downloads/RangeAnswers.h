#pragma once

#include <cstdint>
#include <string>

struct THttpResponse;

// Reading what a server says about the bytes it sends, strictly: a download trusts an answer
// only as far as these prove it.

// A byte count as a header writes it: digits only, small enough never to wrap; -1 otherwise.
int64_t ByteCount(const std::string& text);

// "bytes a-b/total" or "bytes a-b/*"; false when it is not such a range. total is -1 for "*".
bool ParseContentRange(const std::string& value, int64_t& first, int64_t& last, int64_t& total);

// If-Range needs a strong validator: a strong ETag, else Last-Modified.
std::string ValidatorOf(const THttpResponse& response);

// The content coding the answer names when it is not the plain bytes of the file, "" else.
std::string ContentCoding(const THttpResponse& response);
