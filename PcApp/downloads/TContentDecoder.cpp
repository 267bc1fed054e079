#include "downloads/TContentDecoder.h"

#include <vector>

bool TContentDecoder::Supports(const std::string& coding) {
    return coding == "gzip" || coding == "x-gzip" || coding == "deflate";
}

TContentDecoder::TContentDecoder() {
    // 15 + 32: the zlib or the gzip wrapper, whichever the stream starts with. A bare deflate
    // stream, which some servers send as "deflate", is retried below without a wrapper.
    broken_ = inflateInit2(&stream_, 15 + 32) != Z_OK;
}

TContentDecoder::~TContentDecoder() {
    inflateEnd(&stream_);
}

bool TContentDecoder::Decode(const char* data, size_t size,
                             const std::function<bool(const char*, size_t)>& write) {
    if (broken_) return false;
    // Bytes after the end of the stream are not the file's; browsers drop them too.
    if (ended_) return true;
    const bool firstChunk = !started_;
    started_ = true;
    std::vector<char> out(256 * 1024);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    while (stream_.avail_in > 0 && !ended_) {
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        int result = inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_DATA_ERROR && firstChunk && !triedRaw_ && stream_.total_out == 0) {
            // Not wrapped: raw deflate from the first byte.
            triedRaw_ = true;
            inflateEnd(&stream_);
            stream_ = z_stream{};
            if (inflateInit2(&stream_, -15) != Z_OK) return !(broken_ = true);
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            stream_.avail_in = static_cast<uInt>(size);
            continue;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            broken_ = true;
            return false;
        }
        const size_t produced = out.size() - stream_.avail_out;
        if (produced > 0 && !write(out.data(), produced)) return false;
        if (result == Z_STREAM_END) ended_ = true;
        if (result == Z_BUF_ERROR && produced == 0) break;
    }
    return true;
}
