#pragma once
#include "engine/TextEncoding.h"

namespace Figura::Util {

class Tools {
public:
    // Shift-JIS, code page 932.
    static const engine::TextEncoding& JapaneseEncoding() { return engine::TextEncoding::GetEncoding(932); }
};

}  // namespace Figura::Util
