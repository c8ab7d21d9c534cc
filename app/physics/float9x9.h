/*
 * Declares a nine-float vector and a 9x9 matrix of nine such columns, with a half-precision input
 * type and the exception thrown by the inverse. Operators work element by element, and a single
 * number is first spread over a whole vector or matrix so that one set of operators serves both
 * forms. The matrix passes most of its work down to its columns, including equality and hashing.
 * Checked indexing, text and inversion are defined in the .cpp file.
 */
#pragma once

#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Vector3.h"

namespace Mathematics::Extensions {

// IEEE binary16 bits, widened exactly to float.
struct half {
    uint16_t value = 0;
    // Takes raw bits, not a number: half(0x3C00) is 1.0. Being explicit, it keeps an integer from
    // turning into a half unnoticed.
    explicit constexpr half(uint16_t bits) : value(bits) {}
    float ToFloat() const;
};

// The failure of a matrix inverse.
class ArithmeticException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nine floats, laid out contiguously.
struct float9 {
    // The order of declaration matters, because the .cpp file reaches the components by stepping
    // on from r0.
    float r0 = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0, r8 = 0;

    // Declared here and defined below the struct, since an object of the type needs the complete
    // type.
    static const float9 zero;

    constexpr float9() = default;
    constexpr float9(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8)
        : r0(a0), r1(a1), r2(a2), r3(a3), r4(a4), r5(a5), r6(a6), r7(a7), r8(a8) {}
    // The vectors fill r0 .. r2, r3 .. r5 and r6 .. r8 in that order.
    constexpr float9(const engine::Vector3& r0r1r2, const engine::Vector3& r3r4r5, const engine::Vector3& r6r7r8)
        : float9(r0r1r2.x, r0r1r2.y, r0r1r2.z, r3r4r5.x, r3r4r5.y, r3r4r5.z, r6r7r8.x, r6r7r8.y, r6r7r8.z) {}
    // Implicit, so a float can stand wherever a float9 is expected, with the same value in all
    // nine components.
    constexpr float9(float v) : float9(v, v, v, v, v, v, v, v, v) {}
    // True gives nine ones, false nine zeros.
    explicit constexpr float9(bool v) : float9(v ? 1.0f : 0.0f) {}
    // Integers beyond 2^24 in size may be rounded by the cast: 16777217 becomes 16777216.
    constexpr float9(int32_t v) : float9(static_cast<float>(v)) {}
    constexpr float9(uint32_t v) : float9(static_cast<float>(v)) {}
    // Not constexpr, because half::ToFloat is an ordinary function.
    float9(half v) : float9(v.ToFloat()) {}
    // Explicit because a double can lose precision on its way to float.
    explicit constexpr float9(double v) : float9(static_cast<float>(v)) {}

    // Component `index` (0 .. 8); throws std::out_of_range outside that.
    float& operator[](int index);
    // Borrows the range check of the other overload. The cast does no harm to a const object, as
    // the component is read and returned by value.
    float operator[](int index) const { return const_cast<float9&>(*this)[index]; }

    bool Equals(const float9& o) const;
    // False for an empty value; std::bad_any_cast when it holds another type.
    bool Equals(const std::any& o) const;
    uint32_t hash() const;
    // The same 32 bits as hash(), read as signed, so large values come out negative.
    int32_t GetHashCode() const { return static_cast<int32_t>(hash()); }
    std::string ToString() const;
    // Each component through the printf-style `format` (for example "%.2f").
    std::string ToString(std::string_view format) const;

    // Component-wise arithmetic; a float operand pairs with every component.
    friend float9 operator*(const float9& a, const float9& b);
    friend float9 operator+(const float9& a, const float9& b);
    friend float9 operator-(const float9& a, const float9& b);
    friend float9 operator/(const float9& a, const float9& b);
    friend float9 operator%(const float9& a, const float9& b);  // fmod
    // The float forms widen the number and call the vector form above, so a change to the
    // arithmetic belongs there.
    friend float9 operator*(const float9& a, float b) { return a * float9(b); }
    friend float9 operator+(const float9& a, float b) { return a + float9(b); }
    friend float9 operator-(const float9& a, float b) { return a - float9(b); }
    friend float9 operator/(const float9& a, float b) { return a / float9(b); }
    friend float9 operator%(const float9& a, float b) { return a % float9(b); }
    friend float9 operator*(float a, const float9& b) { return float9(a) * b; }
    friend float9 operator+(float a, const float9& b) { return float9(a) + b; }
    // The operand order is kept: 1 - v takes each component from 1, which differs from v - 1.
    friend float9 operator-(float a, const float9& b) { return float9(a) - b; }
    friend float9 operator/(float a, const float9& b) { return float9(a) / b; }
    friend float9 operator%(float a, const float9& b) { return float9(a) % b; }
    float9& operator++() { return *this = *this + 1.0f; }
    float9& operator--() { return *this = *this - 1.0f; }
    // Copies first and returns that copy, so the caller sees the values from before the step.
    float9 operator++(int) { float9 old = *this; ++*this; return old; }
    float9 operator--(int) { float9 old = *this; --*this; return old; }
    // Flips signs instead of subtracting from zero, so a 0 component becomes -0.
    friend float9 operator-(const float9& a) { return float9(-a.r0, -a.r1, -a.r2, -a.r3, -a.r4, -a.r5, -a.r6, -a.r7, -a.r8); }
    friend float9 operator+(const float9& a) { return a; }
};

// Inline allows this definition in each source file that includes the header, while the program
// still has one object.
inline constexpr float9 float9::zero{};

// A 9x9 matrix of nine columns; element (row r, column c) is component r of column c.
struct float9x9 {
    // The columns must stay in index order with nothing between them, because the .cpp file steps
    // from c0 to the others.
    float9 c0, c1, c2, c3, c4, c5, c6, c7, c8;

    static const float9x9 identity;
    static const float9x9 zero;

    constexpr float9x9() = default;
    // Takes whole columns; the constructor with 81 floats below takes rows, so the two read in
    // different directions.
    constexpr float9x9(const float9& a0, const float9& a1, const float9& a2, const float9& a3, const float9& a4,
                       const float9& a5, const float9& a6, const float9& a7, const float9& a8)
        : c0(a0), c1(a1), c2(a2), c3(a3), c4(a4), c5(a5), c6(a6), c7(a7), c8(a8) {}
    // Parameters row by row: mRC is row R, column C.
    float9x9(float m00, float m01, float m02, float m03, float m04, float m05, float m06, float m07, float m08,
              float m10, float m11, float m12, float m13, float m14, float m15, float m16, float m17, float m18,
              float m20, float m21, float m22, float m23, float m24, float m25, float m26, float m27, float m28,
              float m30, float m31, float m32, float m33, float m34, float m35, float m36, float m37, float m38,
              float m40, float m41, float m42, float m43, float m44, float m45, float m46, float m47, float m48,
              float m50, float m51, float m52, float m53, float m54, float m55, float m56, float m57, float m58,
              float m60, float m61, float m62, float m63, float m64, float m65, float m66, float m67, float m68,
              float m70, float m71, float m72, float m73, float m74, float m75, float m76, float m77, float m78,
              float m80, float m81, float m82, float m83, float m84, float m85, float m86, float m87, float m88);
    // Fills all 81 elements, not the diagonal: float9x9(1.0f) is a matrix of ones and differs from
    // identity. The bare v arguments convert through float9(float).
    constexpr float9x9(float v) : float9x9(float9(v), v, v, v, v, v, v, v, v) {}
    constexpr float9x9(int32_t v) : float9x9(static_cast<float>(v)) {}
    constexpr float9x9(uint32_t v) : float9x9(static_cast<float>(v)) {}
    explicit constexpr float9x9(double v) : float9x9(static_cast<float>(v)) {}

    // Column `index` (0 .. 8); throws std::out_of_range outside that.
    float9& operator[](int index);
    // Indexing gives the column first, so m[2][0] is row 0 of column 2. The reference points into
    // this matrix and lives no longer than it does.
    const float9& operator[](int index) const { return const_cast<float9x9&>(*this)[index]; }

    // Compares column by column with float9::Equals, so one NaN element makes two matrices
    // unequal.
    bool Equals(const float9x9& o) const;
    // An empty value gives false; a value of another type throws std::bad_any_cast.
    bool Equals(const std::any& o) const;
    int32_t GetHashCode() const;
    // Writes one row per line, each number in its shortest exact form.
    std::string ToString() const;
    // Writes all rows on one line, each number through the printf-style format.
    std::string ToString(std::string_view format) const;

    // Returns a new matrix and leaves this one unchanged.
    float9x9 transpose() const;
    // Gauss-Jordan with partial pivoting; throws ArithmeticException "Un-invertible Matrix" or
    // "Un-available Matrix".
    float9x9 inverse() const;

    friend float9x9 operator*(const float9x9& a, const float9x9& b);  // element-wise
    friend float9x9 operator+(const float9x9& a, const float9x9& b);
    friend float9x9 operator-(const float9x9& a, const float9x9& b);
    friend float9x9 operator/(const float9x9& a, const float9x9& b);
    friend float9x9 operator%(const float9x9& a, const float9x9& b);
    // The number is widened to a full matrix first: m + 1 adds 1 to all 81 elements, not just
    // along the diagonal.
    friend float9x9 operator*(const float9x9& a, float b) { return a * float9x9(b); }
    friend float9x9 operator+(const float9x9& a, float b) { return a + float9x9(b); }
    friend float9x9 operator-(const float9x9& a, float b) { return a - float9x9(b); }
    friend float9x9 operator/(const float9x9& a, float b) { return a / float9x9(b); }
    friend float9x9 operator%(const float9x9& a, float b) { return a % float9x9(b); }
    friend float9x9 operator*(float a, const float9x9& b) { return float9x9(a) * b; }
    friend float9x9 operator+(float a, const float9x9& b) { return float9x9(a) + b; }
    friend float9x9 operator-(float a, const float9x9& b) { return float9x9(a) - b; }
    friend float9x9 operator/(float a, const float9x9& b) { return float9x9(a) / b; }
    friend float9x9 operator%(float a, const float9x9& b) { return float9x9(a) % b; }
    // Adds one to every element through the matrix-and-float operator above.
    float9x9& operator++() { return *this = *this + 1.0f; }
    float9x9& operator--() { return *this = *this - 1.0f; }
    float9x9 operator++(int) { float9x9 old = *this; ++*this; return old; }
    float9x9 operator--(int) { float9x9 old = *this; --*this; return old; }
    friend float9x9 operator-(const float9x9& a);
    friend float9x9 operator+(const float9x9& a) { return a; }
};

inline constexpr float9x9 float9x9::zero{};
// Listed by columns, which for this symmetric matrix reads the same as by rows.
inline constexpr float9x9 float9x9::identity{
    float9(1, 0, 0, 0, 0, 0, 0, 0, 0), float9(0, 1, 0, 0, 0, 0, 0, 0, 0), float9(0, 0, 1, 0, 0, 0, 0, 0, 0),
    float9(0, 0, 0, 1, 0, 0, 0, 0, 0), float9(0, 0, 0, 0, 1, 0, 0, 0, 0), float9(0, 0, 0, 0, 0, 1, 0, 0, 0),
    float9(0, 0, 0, 0, 0, 0, 1, 0, 0), float9(0, 0, 0, 0, 0, 0, 0, 1, 0), float9(0, 0, 0, 0, 0, 0, 0, 0, 1)};

}  // namespace Mathematics::Extensions
