#pragma once

#include <string_view>

#include "engine/Debug.h"

// A log that can be switched off as a whole.
class KivoDebug {
public:
    static inline bool enable = true;
    static void Log(std::string_view msg) {
        if (enable) engine::Debug::Log(msg);
    }
};
