/*
 * Stores a colour as four bytes and converts it to and from Color. Conversion clamps and rounds,
 * while blending works on the bytes and drops the fraction, so the two can differ by one.
 */
#pragma once

#include <cstdint>

#include "engine/Color.h"
#include "engine/Mathf.h"

namespace engine {

// RGBA bytes. Default (0, 0, 0, 0).
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel clamped to [0, 1], times 255, rounded half to even.
    Color32(const Color& c)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    static Color32 LerpUnclamped(const Color32& x, const Color32& y, float t) {
        return {Channel(x.r, y.r, t), Channel(x.g, y.g, t), Channel(x.b, y.b, t), Channel(x.a, y.a, t)};
    }
    static Color32 Lerp(const Color32& x, const Color32& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

    friend bool operator==(const Color32& x, const Color32& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }

private:
    static std::uint8_t ToByte(float v) {
        return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(v) * 255.0f));
    }
    // The difference is taken as int, so falling channels work: 200 to 100 at 0.5 gives 150. 0 to
    // 255 at 0.5 gives 127, where ToByte(0.5f) gives 128. The step through int makes an unclamped
    // result wrap modulo 256: 510 becomes 254.
    static std::uint8_t Channel(std::uint8_t from, std::uint8_t to, float t) {
        float v = static_cast<float>(from) + static_cast<float>(to - from) * t;
        return static_cast<std::uint8_t>(static_cast<int>(v));
    }
};

// Defined here because it needs Color32 complete. A byte converted to Color and back is unchanged.
inline Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

}  // namespace engine
