/*
 * Converts bytes to padded Base64 text and back. Encoding takes three bytes at a time and pads the
 * remainder; decoding first validates the whole text, then regroups its 6-bit values into bytes.
 */
#include "engine/Base64.h"

namespace engine {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: returns the index of a character, or -1 if it is not in the table. The
// two must stay in step.
int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The bytes of "Hi!" split into 18, 6, 36 and 33, giving "SGkh".
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Skips spaces, tabs and line breaks anywhere. Empty text gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    std::vector<int> values;
    values.reserve(text.size());
    std::size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) return std::nullopt;  // data after padding
        int v = Value(c);
        if (v < 0) return std::nullopt;
        values.push_back(v);
    }
    // Padding is required: "SGk=" passes with three values and one pad, while "SGk" is rejected.
    if (padding > 2 || (values.size() + padding) % 4 != 0 || values.size() % 4 == 1)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(values.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (int v : values) {
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // A byte is ready once 8 bits are held. For "SGk=" the 18 bits give two bytes, and the
        // last 2 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
        }
    }
    return out;
}

}  // namespace engine
