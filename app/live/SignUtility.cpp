#include "live/SignUtility.h"

#include <openssl/rand.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/Digest.h"
#include "engine/WebRequest.h"

namespace Cantrel::Runtime::Utilities {

std::string SignUtility::Md5(std::string_view source) { return engine::Digest::Md5Hex(source); }

std::string SignUtility::HmacSHA256(std::string_view message, std::optional<std::string_view> secret) {
    return engine::Digest::HmacSha256Hex(message, secret.value_or(std::string_view{}));
}

std::string SignUtility::NewNonce() {
    std::uint8_t b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("random source failed");
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);
    const std::string hex = engine::Digest::ToHex(b);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

SignUtility::Headers SignUtility::OrderAndMd5(std::string_view jsonParam) {
    using namespace std::chrono;
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    Headers headers;
    headers["x-bili-content-md5"] = Md5(jsonParam);
    headers["x-bili-timestamp"] = std::to_string(static_cast<long long>(std::llround(seconds)));
    headers["x-bili-signature-method"] = "HMAC-SHA256";
    headers["x-bili-signature-nonce"] = NewNonce();
    headers["x-bili-accesskeyid"] = accessKeyId;
    headers["x-bili-signature-version"] = "1.0";
    return headers;
}

std::string SignUtility::SigningText(const Headers& orderedHeaders) {
    std::string text;
    for (const auto& [name, value] : orderedHeaders) {
        if (!text.empty()) text += '\n';
        text += name;
        text += ':';
        text += value;
    }
    return text;
}

std::string SignUtility::CalculateSignature(const Headers& orderedHeaders) {
    return HmacSHA256(SigningText(orderedHeaders), accessKeySecret);
}

void SignUtility::SetReqHeader(engine::WebRequest& request, const std::string& jsonParam,
                               const std::optional<std::string>& cookie) {
    const Headers headers = OrderAndMd5(jsonParam);
    const std::string signature = CalculateSignature(headers);
    for (const auto& [name, value] : headers) request.SetRequestHeader(name, value);
    request.SetRequestHeader("Authorization", signature);
    request.SetRequestHeader("Accept", "application/json");
    request.SetRequestHeader("Content-Type", "application/json");
    if (cookie) request.SetRequestHeader("Cookie", *cookie);
    request.SetBody(jsonParam, "application/json");
}

}  // namespace Cantrel::Runtime::Utilities
