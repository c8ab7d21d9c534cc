#include "shell/MD5Util.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct Hasher {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};

    Hasher() {
        if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5 is not available");
    }
    void Update(const void* data, std::size_t size) {
        if (size > 0 && EVP_DigestUpdate(ctx.get(), data, size) != 1)
            throw std::runtime_error("MD5 update failed");
    }
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) throw std::runtime_error("MD5 final failed");
        static const char* kHex = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < len; ++i) {
            out += kHex[digest[i] >> 4];
            out += kHex[digest[i] & 15];
        }
        return out;
    }
};

}  // namespace

std::string MD5Util::GetFileMD5(const std::string& filePath) {
    try {
        std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(filePath.c_str(), "rb"), &std::fclose);
        if (!file) throw std::runtime_error(std::strerror(errno));
        Hasher hasher;
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
            hasher.Update(buffer.data(), n);
            if (n < buffer.size()) {
                if (std::ferror(file.get())) throw std::runtime_error(std::strerror(errno));
                break;
            }
        }
        return hasher.Hex();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Get File MD5 Fail, error:") + e.what());
    }
}

std::string MD5Util::GetByteArrayMD5(std::span<const std::uint8_t> data) {
    try {
        Hasher hasher;
        hasher.Update(data.data(), data.size());
        return hasher.Hex();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Get Byte Array MD5 Fail, error:") + e.what());
    }
}
