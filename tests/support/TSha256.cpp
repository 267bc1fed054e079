/*
 * Keeps an OpenSSL EVP digest context set up for SHA-256 from construction to destruction. Update
 * feeds bytes, HexDigest finalises the digest, and OfFile streams a file through a local instance
 * in 1 MiB blocks.
 */
#include "support/TSha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

#include "common/TextUtils.h"

TSha256::TSha256() : ctx_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr);
}

TSha256::~TSha256() {
    EVP_MD_CTX_free(ctx_);
}

void TSha256::Update(const char* data, size_t size) {
    EVP_DigestUpdate(ctx_, data, size);
}

std::string TSha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_, digest, &length);
    std::string hex;
    // Each byte becomes two lower-case hex digits, so SHA-256's 32 bytes give 64 characters.
    for (unsigned int i = 0; i < length; ++i) hex += Format("%02x", digest[i]);
    return hex;
}

std::string TSha256::OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    TSha256 sha;
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last short read sets failbit, but gcount still counts its bytes, so the file's tail
        // is hashed before the loop ends; an unopenable file hashes as empty input.
        sha.Update(block.data(), static_cast<size_t>(in.gcount()));
    }
    return sha.HexDigest();
}
