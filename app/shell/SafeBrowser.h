#pragma once

#include <string>

// Opens addresses that came from the server in the system browser, but only http and https ones;
// any other address is logged and not opened.
class SafeBrowser {
public:
    static bool IsWebAddress(const std::string& url);
    // True when the address was handed to the browser.
    static bool OpenURL(const std::string& url);
};
