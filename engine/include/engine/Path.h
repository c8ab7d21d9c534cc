/*
 * Declares static helpers that join path strings and take them apart, leaving their arguments
 * unchanged and returning new strings.
 */
#pragma once
#include <initializer_list>
#include <string>

namespace engine {

// Path strings with '/' separators.
class Path {
public:
    static std::string Combine(const std::string& a, const std::string& b);
    static std::string Combine(std::initializer_list<std::string> parts);
    static std::string GetFileName(const std::string& path);
    static std::string GetFileNameWithoutExtension(const std::string& path);
    // With the dot (".pmx"); "" when none.
    static std::string GetExtension(const std::string& path);
    static std::string GetDirectoryName(const std::string& path);
    static std::string ChangeExtension(const std::string& path, const std::string& extension);
    // Follows GetExtension, so a path that yields ".pmx" there gives true and one that yields ""
    // gives false.
    static bool HasExtension(const std::string& path) { return !GetExtension(path).empty(); }
};

}  // namespace engine
