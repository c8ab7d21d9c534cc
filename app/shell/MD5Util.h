#pragma once

#include <cstdint>
#include <span>
#include <string>

// Lower-case hexadecimal MD5 digests. Failures throw std::runtime_error.
class MD5Util {
public:
    static std::string GetFileMD5(const std::string& filePath);
    static std::string GetByteArrayMD5(std::span<const std::uint8_t> data);
};
