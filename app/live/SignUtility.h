#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class WebRequest;
}

namespace Cantrel::Runtime::Utilities {

// Signs request bodies in the live platform's header scheme.
class SignUtility {
public:
    // Signing headers by name; std::map keeps them in ordinal order.
    using Headers = std::map<std::string, std::string>;

    static inline std::string accessKeySecret;  // the HMAC key
    static inline std::string accessKeyId;      // sent as x-bili-accesskeyid
    static inline std::string clientId;
    static inline std::string secret;

    // Signs `jsonParam` and sets the signing headers, "Authorization" (the signature), "Accept",
    // "Content-Type", "Cookie" (when given) and the body's UTF-8 bytes on the request.
    static void SetReqHeader(engine::WebRequest& request, const std::string& jsonParam,
                             const std::optional<std::string>& cookie);
    // The six signing headers for a body, ordered by name.
    static Headers OrderAndMd5(std::string_view jsonParam);
    static std::string Md5(std::string_view source);
    // "name:value" lines joined by "\n", HMAC-SHA256 keyed with accessKeySecret.
    static std::string CalculateSignature(const Headers& orderedHeaders);
    // The signing text that CalculateSignature signs.
    static std::string SigningText(const Headers& orderedHeaders);
    static std::string HmacSHA256(std::string_view message, std::optional<std::string_view> secret);
    // A random version-4 GUID, 36 lower-case characters with hyphens.
    static std::string NewNonce();
};

}  // namespace Cantrel::Runtime::Utilities
