/*
 * Frames and unframes messages on a byte stream: Encode builds one frame, Append gathers bytes as
 * they arrive, and Next cuts whole frames off the front of the buffer. A bad length or a text that
 * is not a JSON object marks the stream broken for good.
 */
#include "engines/shared/TFrameStream.h"

#include "common/BoundedJson.h"

namespace {

// Writes the low 32 bits big-endian: 300 becomes 00 00 01 2C.
void PutLength(std::string& out, size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

size_t GetLength(const std::string& in, size_t at) {
    size_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

}  // namespace

std::string TFrameStream::Encode(const nlohmann::json& message, const std::string& data) {
    // Text that is not valid UTF-8 is replaced rather than throwing.
    const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(8 + text.size() + data.size());
    // The outer length also counts the text-length field: "{}" with no attachment gives 00 00 00
    // 06, then 00 00 00 02, then the text.
    PutLength(out, 4 + text.size() + data.size());
    PutLength(out, text.size());
    out += text;
    out += data;
    return out;
}

bool TFrameStream::Append(const char* bytes, size_t size) {
    if (broken_) return false;
    // What was read already goes before the buffer grows again.
    if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
        // With 100 bytes held and 60 consumed, those 60 are erased here and reading restarts at 0.
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes, size);
    return true;
}

std::optional<TFrame> TFrameStream::Next() {
    if (broken_ || buffer_.size() - offset_ < 4) return std::nullopt;
    const size_t length = GetLength(buffer_, offset_);
    if (length < 4 || length > kMaxFrameBytes) {
        broken_ = true;
        return std::nullopt;
    }
    // A frame still arriving waits for more bytes without breaking the stream.
    if (buffer_.size() - offset_ - 4 < length) return std::nullopt;
    const size_t textLength = GetLength(buffer_, offset_ + 4);
    if (textLength > length - 4) {
        broken_ = true;
        return std::nullopt;
    }
    const size_t start = offset_ + 8;
    TFrame frame;
    frame.message = ParseBoundedJson(buffer_.substr(start, textLength), {length, kMaxDepth});
    if (frame.message.is_discarded() || !frame.message.is_object()) {
        broken_ = true;
        return std::nullopt;
    }
    frame.data = buffer_.substr(start + textLength, length - 4 - textLength);
    offset_ += 4 + length;
    return frame;
}
