#pragma once

#include <string>

// User-facing texts shared by several panels.
struct GlobalStringResource {
    static inline const std::string STRING_TIPS_ALREAY_FIRST = "已到最前页";
    static inline const std::string STRING_TIPS_ALREAY_LAST = "已到最后页";
};
