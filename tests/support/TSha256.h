#pragma once

#include <cstddef>
#include <string>

// SHA-256 over data given in pieces, as lower-case hex; and of a whole file.
class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(const char* data, size_t size);
    std::string HexDigest();

    static std::string OfFile(const std::string& path);

private:
    struct evp_md_ctx_st* ctx_;
};
