/*
 * Joins and splits paths purely as strings, without touching the file system; splitting accepts
 * both slash kinds, while joining inserts "/".
 */
#include "engine/Path.h"

namespace engine {

std::string Path::Combine(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    // A rooted second part replaces the first: "data" and "/tmp" give "/tmp".
    if (b.front() == '/') return b;
    if (a.back() == '/' || a.back() == '\\') return a + b;
    return a + "/" + b;
}

std::string Path::Combine(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) out = Combine(out, p);
    return out;
}

static size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string Path::GetFileName(const std::string& path) {
    const auto sep = LastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string Path::GetExtension(const std::string& path) {
    const std::string name = GetFileName(path);
    const auto dot = name.rfind('.');
    // The dot is kept in the result, and a trailing dot counts as no extension: "a.tar.gz" gives
    // ".gz", "a." gives "". Searching the file name alone avoids dots in directory names.
    if (dot == std::string::npos || dot + 1 == name.size()) return "";
    return name.substr(dot);
}

std::string Path::GetFileNameWithoutExtension(const std::string& path) {
    const std::string name = GetFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Path::GetDirectoryName(const std::string& path) {
    const auto sep = LastSeparator(path);
    if (sep == std::string::npos) return "";
    // Keeps the root: "/a" gives "/", not an empty string.
    if (sep == 0) return "/";
    return path.substr(0, sep);
}

std::string Path::ChangeExtension(const std::string& path, const std::string& extension) {
    const std::string name = GetFileName(path);
    const auto dot = name.rfind('.');
    // Cuts at the dot's position in the full path: for "dir/a.txt" that is 9 - (5 - 1) = 5,
    // leaving "dir/a".
    std::string base = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
    if (extension.empty()) return base;
    return base + (extension.front() == '.' ? extension : "." + extension);
}

}  // namespace engine
