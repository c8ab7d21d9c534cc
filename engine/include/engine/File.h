#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whole-file reads and writes; failures throw IOException.
class File {
public:
    static bool Exists(const std::string& path);
    static std::vector<uint8_t> ReadAllBytes(const std::string& path);
    static std::string ReadAllText(const std::string& path);
    // Writes through a temporary file and a rename, so a reader never sees half a file.
    static void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes);
    static void WriteAllBytes(const std::string& path, const void* data, size_t size);
    static void WriteAllText(const std::string& path, const std::string& text);
    static void AppendAllText(const std::string& path, const std::string& text);
    // No error when absent.
    static void Delete(const std::string& path);
    static void Copy(const std::string& from, const std::string& to, bool overwrite = false);
    static void Move(const std::string& from, const std::string& to);
    static int64_t Length(const std::string& path);
};

class Directory {
public:
    static bool Exists(const std::string& path);
    // Creates the folder and any missing parents; no error when it exists.
    static void CreateDirectory(const std::string& path);
    static void Delete(const std::string& path, bool recursive = false);
    // Full paths, sorted by name. `extension` (".vmd") filters when not empty.
    static std::vector<std::string> GetFiles(const std::string& path, const std::string& extension = "");
    static std::vector<std::string> GetDirectories(const std::string& path);
};

}  // namespace engine
