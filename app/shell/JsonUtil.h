#pragma once
// Reading a JSON array that arrives bare: the reader takes only objects, so the text is wrapped.

#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Json.h"

class JsonUtil {
public:
    template <class T>
    struct Wrapper {
        std::vector<T> array;
        JSON_RECORD_INLINE(Wrapper, array)
    };

    // Wraps the text as {"array": ...}, logs it and reads it; nullopt when it is no JSON.
    template <class T>
    static std::optional<std::vector<T>> FromJsonArray(const std::string& json) {
        const std::string newJson = "{\"array\":" + json + "}";
        engine::Debug::Log("FromJsonArray newJson=" + newJson);
        auto wrapper = engine::json::Read<Wrapper<T>>(newJson);
        if (!wrapper) return std::nullopt;
        return std::move(wrapper->array);
    }
};
