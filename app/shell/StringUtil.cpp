/*
 * Text tests and clean-up without state: file endings are compared by hand-lowered ASCII, phone
 * numbers are checked digit by digit before masking, and emotion tags are cut from replies.
 * Anything that does not fit a test comes back unchanged or as false.
 */
#include "shell/StringUtil.h"

#include <array>

#include "engine/Debug.h"

namespace {

constexpr std::array<const char*, 7> kEmoTags = {"(平和)", "(开心)", "(生气)", "(伤心)",
                                                 "(害羞)", "(爱意)", "(疑惑)"};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Searching only after the last slash keeps a dotted folder out: "a.b/c" gives "", "x/b.tar.gz"
// gives ".gz" and "name." gives "".
std::string Extension(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return "";
    return name.substr(dot);
}

}  // namespace

bool StringUtil::isExtension(const std::string& path, const std::string& compareExt) {
    if (path.empty()) return false;
    std::string ext = Extension(path);
    // Equal sizes are what make indexing both strings in the loop valid.
    if (ext.size() != compareExt.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (Lower(ext[i]) != Lower(compareExt[i])) return false;
    return true;
}

bool StringUtil::isMusicExtension(const std::string& path) {
    return isExtension(path, ".wav") || isExtension(path, ".mp3");
}

bool StringUtil::IsChinaPhoneNumber(const std::string& number) {
    if (number.size() != 11 || number[0] != '1') return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string StringUtil::protectPhoneNumber(const std::string& content) {
    if (content.empty() || !IsChinaPhoneNumber(content)) return content;
    // "13800001234" becomes "138****1234"; the check above guarantees the eleven characters.
    return content.substr(0, 3) + "****" + content.substr(7, 4);
}

std::string StringUtil::removeEmoText(const std::string& msg) {
    engine::Debug::Log("removeEmoText before:" + msg);
    std::string result = msg;
    for (const char* tag : kEmoTags) {
        const std::string t = tag;
        // The search resumes at the cut itself, so a tag that directly followed the removed one is
        // found too.
        for (auto pos = result.find(t); pos != std::string::npos; pos = result.find(t, pos))
            result.erase(pos, t.size());
    }
    engine::Debug::Log("removeEmoText after:" + result);
    return result;
}
