#pragma once

#include <zlib.h>

#include <cstddef>
#include <functional>
#include <string>

// Undoes the content coding a server put on a file it sends whole (gzip or deflate, as
// browsers undo it), so that what is saved is the file and not its compressed form.
class TContentDecoder {
public:
    // Whether this coding can be undone ("gzip", "x-gzip", "deflate").
    static bool Supports(const std::string& coding);

    TContentDecoder();
    ~TContentDecoder();
    TContentDecoder(const TContentDecoder&) = delete;
    TContentDecoder& operator=(const TContentDecoder&) = delete;

    // Decodes one chunk and hands the plain bytes to write; false when the data is not of
    // the coding, or write refused.
    bool Decode(const char* data, size_t size,
                const std::function<bool(const char*, size_t)>& write);
    // The coded stream came to its own end: the file is whole.
    bool Ended() const { return ended_; }

private:
    z_stream stream_{};
    bool ended_ = false;
    bool broken_ = false;
    bool started_ = false;
    bool triedRaw_ = false;
};
