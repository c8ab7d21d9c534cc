/*
 * Lets an address through to the system browser only after checking its scheme and characters.
 */
#include "shell/SafeBrowser.h"

#include <cctype>

#include "engine/Application.h"
#include "engine/Debug.h"

bool SafeBrowser::IsWebAddress(const std::string& url) {
    const auto sep = url.find("://");
    if (sep == std::string::npos || sep + 3 >= url.size()) return false;
    std::string scheme = url.substr(0, sep);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    // Refuses control characters such as tabs and line breaks anywhere in the address; bytes from
    // 0x80 up pass.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool SafeBrowser::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("Not opening an address that is not http or https: " + url);
        return false;
    }
    engine::Application::OpenURL(url);
    return true;
}
