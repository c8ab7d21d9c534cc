#include "live/LiveUtilities.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

namespace Cantrel::Runtime::Utilities {

int LivePrefs::GetInt(const std::string& key, int defaultValue) { return engine::PlayerPrefs::GetInt(key, defaultValue); }
void LivePrefs::SetInt(const std::string& key, int value) {
    engine::PlayerPrefs::SetInt(key, value);
    engine::PlayerPrefs::Save();
}
float LivePrefs::GetFloat(const std::string& key, float defaultValue) {
    return engine::PlayerPrefs::GetFloat(key, defaultValue);
}
void LivePrefs::SetFloat(const std::string& key, float value) {
    engine::PlayerPrefs::SetFloat(key, value);
    engine::PlayerPrefs::Save();
}
std::string LivePrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return engine::PlayerPrefs::GetString(key, defaultValue);
}
void LivePrefs::SetString(const std::string& key, const std::string& value) {
    engine::PlayerPrefs::SetString(key, value);
    engine::PlayerPrefs::Save();
}
bool LivePrefs::GetBool(const std::string& key, bool defaultValue) {
    return engine::PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) != 0;
}
void LivePrefs::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

std::string CommandLineTools::GetCodeViaCmdLineArgs() {
    return GetCodeViaCmdLineArgs(engine::Application::GetCommandLineArgs());
}

std::string CommandLineTools::GetCodeViaCmdLineArgs(const std::vector<std::string>& args) {
    static const std::string key = "code=";
    std::string code;
    for (const auto& arg : args) {
        const auto at = arg.find(key);
        if (at != std::string::npos) code = arg.substr(at + key.size());
    }
    return code;
}

void Logger::Log(const std::string& text) { engine::Debug::Log(text); }
void Logger::LogError(const std::string& text) { engine::Debug::LogError(text); }

const EndianBitConverter& EndianBitConverter::LittleEndian() {
    static const LittleEndianBitConverter instance;
    return instance;
}
const EndianBitConverter& EndianBitConverter::BigEndian() {
    static const BigEndianBitConverter instance;
    return instance;
}

void EndianBitConverter::Check(std::span<const std::uint8_t> value, int startIndex, int width) {
    if (value.data() == nullptr) throw std::invalid_argument("value");
    if (startIndex < 0 || static_cast<std::size_t>(startIndex) + width > value.size()) throw std::out_of_range("value");
}

bool EndianBitConverter::ToBoolean(std::span<const std::uint8_t> value, int startIndex) const {
    Check(value, startIndex, 1);
    return value[startIndex] != 0;
}

std::uint64_t EndianBitConverter::Read(std::span<const std::uint8_t> value, int startIndex, int width) const {
    Check(value, startIndex, width);
    std::uint64_t bits = 0;
    for (int i = 0; i < width; ++i) {
        const int at = IsLittleEndian() ? startIndex + width - 1 - i : startIndex + i;
        bits = (bits << 8) | value[at];
    }
    return bits;
}

std::vector<std::uint8_t> EndianBitConverter::Write(std::uint64_t bits, int width) const {
    std::vector<std::uint8_t> out(width);
    for (int i = 0; i < width; ++i) {
        const auto byte = std::uint8_t(bits >> (8 * i));  // least significant first
        out[IsLittleEndian() ? i : width - 1 - i] = byte;
    }
    return out;
}

}  // namespace Cantrel::Runtime::Utilities
