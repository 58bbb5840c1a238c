/*
 * Hashes text, added pieces and whole files through OpenSSL's EVP interface. The routes share one
 * algorithm object, fetched on first use and never freed, and one hex conversion. Files go block
 * by block through the incremental class, so memory use does not grow with their size.
 */
#include "framework/Md5.h"

#include <openssl/evp.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace rarov {

namespace {
std::string hexOf(const unsigned char* digest, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3c becomes '3' then 'c', so a 16-byte digest gives 32
        // characters.
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return out;
}

// Fetched once: EVP_md5() makes OpenSSL look the algorithm up again on every digest begun, which
// costs as much as hashing a table's fingerprint text.
const EVP_MD* md5Algorithm() {
    static const EVP_MD* const md = [] {
        EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        if (!fetched) throw std::runtime_error("MD5 is not available");
        return fetched;
    }();
    return md;
}
}  // namespace

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, md5Algorithm(), nullptr);
    return hexOf(digest, length);
}

struct Md5::Context {
    Context() : ctx(EVP_MD_CTX_new()) {
        if (!ctx || EVP_DigestInit_ex(ctx, md5Algorithm(), nullptr) != 1)
            throw std::runtime_error("MD5 is not available");
    }
    ~Context() { EVP_MD_CTX_free(ctx); }
    EVP_MD_CTX* ctx;
};

Md5::Md5() : _ctx(std::make_unique<Context>()) {}

Md5::~Md5() = default;

Md5& Md5::add(std::string_view bytes) {
    EVP_DigestUpdate(_ctx->ctx, bytes.data(), bytes.size());
    return *this;
}

std::string Md5::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(_ctx->ctx, digest, &length);
    // A finalised context takes no more data until it is initialised again; without this the next
    // add() would fail.
    EVP_DigestInit_ex(_ctx->ctx, md5Algorithm(), nullptr);
    return hexOf(digest, length);
}

std::optional<std::string> md5HexOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Md5 digest;
    std::vector<char> buf(64 * 1024);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last read may come up short and set the fail state, yet its bytes still belong to
        // the digest.
        if (in.gcount() > 0) digest.add(std::string_view(buf.data(), static_cast<std::size_t>(in.gcount())));
    }
    // Reaching the end sets eof and fail but not bad, so an empty file still gets a digest.
    if (in.bad()) return std::nullopt;
    return digest.hex();
}

}  // namespace rarov
