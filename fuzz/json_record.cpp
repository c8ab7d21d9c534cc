// Arbitrary text read as the language-model reply: reading never throws, and whatever was read
// writes back to text that reads again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chat/KivoLLM.h"
#include "engine/Json.h"

namespace {

template <class T>
void RoundTrip(const T& record) {
    const std::string text = engine::json::Write(record);
    auto again = engine::json::Read<T>(text);
    if (!again || engine::json::Write(*again) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto envelope = engine::json::Read<KivoLLM::ResponseData>(text)) {
        RoundTrip(*envelope);
        if (auto reply = engine::json::Read<KivoLLM::ResponseMessageData>(envelope->message)) RoundTrip(*reply);
    }
    if (auto drama = engine::json::Read<KivoLLM::DramaResponseMessageData>(text)) RoundTrip(*drama);
    if (auto body = engine::json::Read<KivoLLM::RequestData>(text)) RoundTrip(*body);
    return 0;
}
