#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class FileOperaUtil {
public:
    // Same text as MD5Util::GetByteArrayMD5; its errors pass through.
    static std::string CalculateMd5(std::span<const std::uint8_t> bytes);

    // Moves the file into `newFileName` in the same folder unless something already stands there,
    // and returns the new path either way. nullopt when the old file is missing or on any error.
    static std::optional<std::string> RenameFile(const std::string& oldFilePath,
                                                 const std::string& newFileName);
};
