/*
 * Small file helpers: one passes bytes on to MD5Util, the other renames within a folder and
 * reports failure as nullopt.
 */
#include "shell/FileOperaUtil.h"

#include <filesystem>

#include "shell/MD5Util.h"

namespace fs = std::filesystem;

std::string FileOperaUtil::CalculateMd5(std::span<const std::uint8_t> bytes) {
    return MD5Util::GetByteArrayMD5(bytes);
}

std::optional<std::string> FileOperaUtil::RenameFile(const std::string& oldFilePath,
                                                     const std::string& newFileName) {
    try {
        fs::path oldPath(oldFilePath);
        fs::path newPath = oldPath.parent_path() / newFileName;
        std::error_code ec;
        if (!fs::is_regular_file(oldPath, ec)) return std::nullopt;
        // When the target exists, the old file stays in place. A rename that fails throws and ends
        // in the catch below.
        if (!fs::exists(newPath, ec)) {
            fs::rename(oldPath, newPath);
        }
        return newPath.string();
    } catch (...) {
        return std::nullopt;
    }
}
