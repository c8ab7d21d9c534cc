#pragma once
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace Cantrel::Runtime::Utilities {

// The engine's preference store; every write is flushed at once.
class LivePrefs {
public:
    static int GetInt(const std::string& key, int defaultValue);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetString(const std::string& key, const std::string& value);
    // Stored as 1 or 0; any stored value but 0 reads as true.
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool value);
};

class CommandLineTools {
public:
    // The text after the first "code=" of the last program argument that holds one; "" when none.
    static std::string GetCodeViaCmdLineArgs();
    static std::string GetCodeViaCmdLineArgs(const std::vector<std::string>& args);
};

class Logger {
public:
    static void Log(const std::string& text);
    static void LogError(const std::string& text);
};

// Byte-order conversions. Readers throw std::invalid_argument("value") for absent bytes and
// std::out_of_range("value") when fewer than the width remain after startIndex.
class EndianBitConverter {
public:
    virtual ~EndianBitConverter() = default;

    virtual bool IsLittleEndian() const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::int16_t value) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::int32_t value) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::int64_t value) const = 0;
    virtual std::int16_t ToInt16(std::span<const std::uint8_t> value, int startIndex) const = 0;
    virtual std::int32_t ToInt32(std::span<const std::uint8_t> value, int startIndex) const = 0;
    virtual std::int64_t ToInt64(std::span<const std::uint8_t> value, int startIndex) const = 0;

    std::vector<std::uint8_t> GetBytes(bool value) const { return {std::uint8_t(value ? 1 : 0)}; }
    std::vector<std::uint8_t> GetBytes(char16_t value) const { return GetBytes(std::int16_t(value)); }
    std::vector<std::uint8_t> GetBytes(float value) const { return GetBytes(std::bit_cast<std::int32_t>(value)); }
    std::vector<std::uint8_t> GetBytes(double value) const { return GetBytes(std::bit_cast<std::int64_t>(value)); }
    std::vector<std::uint8_t> GetBytes(std::uint16_t value) const { return GetBytes(std::int16_t(value)); }
    std::vector<std::uint8_t> GetBytes(std::uint32_t value) const { return GetBytes(std::int32_t(value)); }
    std::vector<std::uint8_t> GetBytes(std::uint64_t value) const { return GetBytes(std::int64_t(value)); }

    bool ToBoolean(std::span<const std::uint8_t> value, int startIndex) const;
    char16_t ToChar(std::span<const std::uint8_t> value, int startIndex) const {
        return char16_t(ToInt16(value, startIndex));
    }
    float ToSingle(std::span<const std::uint8_t> value, int startIndex) const {
        return std::bit_cast<float>(ToInt32(value, startIndex));
    }
    double ToDouble(std::span<const std::uint8_t> value, int startIndex) const {
        return std::bit_cast<double>(ToInt64(value, startIndex));
    }
    std::uint16_t ToUInt16(std::span<const std::uint8_t> value, int startIndex) const {
        return std::uint16_t(ToInt16(value, startIndex));
    }
    std::uint32_t ToUInt32(std::span<const std::uint8_t> value, int startIndex) const {
        return std::uint32_t(ToInt32(value, startIndex));
    }
    std::uint64_t ToUInt64(std::span<const std::uint8_t> value, int startIndex) const {
        return std::uint64_t(ToInt64(value, startIndex));
    }

    static const EndianBitConverter& LittleEndian();
    static const EndianBitConverter& BigEndian();

protected:
    static void Check(std::span<const std::uint8_t> value, int startIndex, int width);
    std::uint64_t Read(std::span<const std::uint8_t> value, int startIndex, int width) const;
    std::vector<std::uint8_t> Write(std::uint64_t bits, int width) const;
};

class BigEndianBitConverter : public EndianBitConverter {
public:
    using EndianBitConverter::GetBytes;
    bool IsLittleEndian() const override { return false; }
    std::vector<std::uint8_t> GetBytes(std::int16_t value) const override { return Write(std::uint16_t(value), 2); }
    std::vector<std::uint8_t> GetBytes(std::int32_t value) const override { return Write(std::uint32_t(value), 4); }
    std::vector<std::uint8_t> GetBytes(std::int64_t value) const override { return Write(std::uint64_t(value), 8); }
    std::int16_t ToInt16(std::span<const std::uint8_t> v, int i) const override { return std::int16_t(Read(v, i, 2)); }
    std::int32_t ToInt32(std::span<const std::uint8_t> v, int i) const override { return std::int32_t(Read(v, i, 4)); }
    std::int64_t ToInt64(std::span<const std::uint8_t> v, int i) const override { return std::int64_t(Read(v, i, 8)); }
};

class LittleEndianBitConverter : public EndianBitConverter {
public:
    using EndianBitConverter::GetBytes;
    bool IsLittleEndian() const override { return true; }
    std::vector<std::uint8_t> GetBytes(std::int16_t value) const override { return Write(std::uint16_t(value), 2); }
    std::vector<std::uint8_t> GetBytes(std::int32_t value) const override { return Write(std::uint32_t(value), 4); }
    std::vector<std::uint8_t> GetBytes(std::int64_t value) const override { return Write(std::uint64_t(value), 8); }
    std::int16_t ToInt16(std::span<const std::uint8_t> v, int i) const override { return std::int16_t(Read(v, i, 2)); }
    std::int32_t ToInt32(std::span<const std::uint8_t> v, int i) const override { return std::int32_t(Read(v, i, 4)); }
    std::int64_t ToInt64(std::span<const std::uint8_t> v, int i) const override { return std::int64_t(Read(v, i, 8)); }
};

// Four bytes seen as an int32 or a float32.
class SingleConverter {
public:
    explicit SingleConverter(float value) : intValue(std::bit_cast<std::int32_t>(value)) {}
    explicit SingleConverter(std::int32_t value) : intValue(value) {}
    std::int32_t GetIntValue() const { return intValue; }
    float GetFloatValue() const { return std::bit_cast<float>(intValue); }

private:
    std::int32_t intValue;
};

// Records of the platform's login flow; nothing fills or reads them.
struct LoginUrlData {
    std::string oauthKey;
    std::string url;
};
struct LoginUrl {
    LoginUrlData data;
    bool status = false;
};
struct LoginStatusData {
    std::string url;
    const std::string& Url() const { return url; }
    void SetUrl(std::string value) { url = std::move(value); }
};
struct LoginStatusReady {
    int code = 0;
    bool status = false;
    LoginStatusData data;
};
struct LoginStatusScanning {
    bool status = false;
    std::int32_t data = 0;
    std::string message;
};
struct LiveToken {
    int code = 0;
    std::string userId;
    std::string userIdMd5;
    std::string sessData;
    std::string csrfToken;
};
struct WebsocketInfoData {
    std::string ip;
    std::string host;
    std::string auth_body;
    std::int32_t tcp_port = 0;
    std::int32_t ws_port = 0;
    std::int32_t wss_port = 0;
};
struct WebsocketInfo {
    int code = 0;
    std::string message;
    WebsocketInfoData data;
};
JSON_RECORD(LoginUrlData, oauthKey, url)
JSON_RECORD(LoginUrl, data, status)
JSON_RECORD(LoginStatusData, url)
JSON_RECORD(LoginStatusReady, code, status, data)
JSON_RECORD(LoginStatusScanning, status, data, message)
JSON_RECORD(LiveToken, code, userId, userIdMd5, sessData, csrfToken)
JSON_RECORD(WebsocketInfoData, ip, host, auth_body, tcp_port, ws_port, wss_port)
JSON_RECORD(WebsocketInfo, code, message, data)

}  // namespace Cantrel::Runtime::Utilities
