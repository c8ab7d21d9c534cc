#pragma once

#include <string>

// String tests and masking shared by the panels. An absent text is the empty string here.
class StringUtil {
public:
    static inline const std::string chinaPhoneNumberPattern = "^1\\d{10}$";

    static bool isEmpty(const std::string& content) { return content.empty(); }
    // Extension of the last path segment, dot included, against `compareExt` ignoring ASCII case.
    static bool isExtension(const std::string& path, const std::string& compareExt);
    static bool isMusicExtension(const std::string& path);
    static bool IsChinaPhoneNumber(const std::string& number);
    static std::string protectPhoneNumber(const std::string& content);
    // Strips the emotion tags of a reply before it is typed out.
    static std::string removeEmoText(const std::string& msg);
};
