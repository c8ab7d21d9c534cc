/*
 * Computes MD5 and HMAC-SHA256 through OpenSSL's EVP functions and returns them as lowercase hex.
 * Each hash fills a raw buffer and passes the bytes written to ToHex. The OpenSSL objects sit in
 * unique_ptrs with the deleters below, so they are freed on the throwing paths too.
 */
#include "engine/Digest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace engine {

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct MacFree {
    void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

}  // namespace

std::string Digest::ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string Digest::Md5Hex(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The steps run in this order and stop at the first failure, so a null context never reaches
    // OpenSSL.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    // The buffer fits the largest digest, so only len bytes count: 16 for MD5, which makes 32
    // characters.
    return ToHex({out, len});
}

std::string Digest::Md5Hex(std::string_view text) {
    return Md5Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string Digest::HmacSha256Hex(std::string_view message, std::string_view key) {
    std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) throw std::runtime_error("HMAC is not available");
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(mac.get()));
    if (!ctx) throw std::runtime_error("HMAC context failed");
    // The parameter takes a non-const pointer and refers to this array without copying it, so the
    // array has to live until EVP_MAC_init has run. The length 0 below tells OpenSSL to measure
    // the string itself.
    char digestName[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                           OSSL_PARAM_construct_end()};
    // A null key pointer means "keep the previous key" to EVP_MAC_init, so an empty key is
    // passed as a valid pointer with length 0.
    static const unsigned char kEmpty = 0;
    const auto* keyBytes = key.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.data());
    unsigned char out[EVP_MAX_MD_SIZE];
    std::size_t len = 0;
    if (EVP_MAC_init(ctx.get(), keyBytes, key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
        EVP_MAC_final(ctx.get(), out, &len, sizeof out) != 1) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    // SHA-256 yields 32 bytes, so the result has 64 characters.
    return ToHex({out, len});
}

}  // namespace engine
