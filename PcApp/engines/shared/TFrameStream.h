#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One message between the browser and an engine's process: a JSON object (names, addresses,
// answers) and, for what is bytes by nature (a picture, a printed file, a back/forward list),
// an attachment that is never parsed.
struct TFrame {
    nlohmann::json message = nlohmann::json::object();
    std::string data;
};

// The messages of a stream, each a frame: its length (4 bytes, big-endian), the length of its
// JSON text (4 bytes), the text, and the attachment. The other side may be a page's process
// taken over by the page: every frame is checked against the bounds before anything is built.
class TFrameStream {
public:
    static constexpr size_t kMaxFrameBytes = 256u * 1024 * 1024;
    static constexpr int kMaxDepth = 16;

    static std::string Encode(const nlohmann::json& message, const std::string& data = {});

    // Adds bytes as they were read; false once the stream broke a bound or sent what is not a
    // message, after which it takes nothing more.
    bool Append(const char* bytes, size_t size);
    // The next whole frame, if one has arrived.
    std::optional<TFrame> Next();
    bool Broken() const { return broken_; }

private:
    std::string buffer_;
    size_t offset_ = 0;
    bool broken_ = false;
};
