/*
 * Holds a float RGBA colour with componentwise arithmetic, blending and named constants. Color and
 * Color32 convert into each other, so Color32 is only forward declared here and its header is
 * included at the bottom, once Color is complete; either header can then be included first. The
 * arithmetic does not clamp, so channels outside 0 to 1 survive until they are converted to bytes.
 */
#pragma once

#include <stdexcept>

#include "engine/Mathf.h"
#include "engine/Vector4.h"

namespace engine {

struct Color32;

// Linear RGBA floats. Default (0, 0, 0, 0).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Opaque: alpha is 1 here, while the default constructor leaves it 0.
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    // Bytes / 255.
    Color(const Color32& c);
    explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }

    static const Color red, green, blue, white, black, yellow, cyan, magenta, gray, grey, clear;

    float& operator[](int i) {
        switch (i) {
            case 0: return r;
            case 1: return g;
            case 2: return b;
            case 3: return a;
            default: throw std::out_of_range("Invalid Color index!");
        }
    }
    // Shares the switch above, including its throw for an index outside 0 to 3; nothing is written
    // through the cast, and the result is a copy.
    float operator[](int i) const { return const_cast<Color&>(*this)[i]; }

    // The weights add up to 1, so white gives 1; alpha is ignored.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    // A t outside 0 to 1 extrapolates: from 0.2 to 0.6 at 1.5 gives 0.8.
    static Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    friend Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    // Alpha scales too: white * 0.5f is (0.5, 0.5, 0.5, 0.5).
    friend Color operator*(const Color& x, float f) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
    friend Color operator*(float f, const Color& x) { return x * f; }
    friend Color operator/(const Color& x, float f) { return {x.r / f, x.g / f, x.b / f, x.a / f}; }
    // Within the vector tolerance.
    friend bool operator==(const Color& x, const Color& y) { return Vector4(x) == Vector4(y); }
    friend bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

constexpr Color Color::red{1, 0, 0, 1};
constexpr Color Color::green{0, 1, 0, 1};
constexpr Color Color::blue{0, 0, 1, 1};
constexpr Color Color::white{1, 1, 1, 1};
constexpr Color Color::black{0, 0, 0, 1};
// Not pure (1, 1, 0): green is 235/255 and blue 4/255.
constexpr Color Color::yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
constexpr Color Color::cyan{0, 1, 1, 1};
constexpr Color Color::magenta{1, 0, 1, 1};
constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
constexpr Color Color::clear{0, 0, 0, 0};

}  // namespace engine

#include "engine/Color32.h"
