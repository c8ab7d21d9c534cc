/*
 * Carries out the arithmetic, comparison, hashing, text output and inversion of the nine-float
 * vector and the 9x9 matrix built from nine of them. The small helpers at the top view a vector as
 * an array of floats and a matrix as an array of columns, and nearly everything else loops through
 * those views. Storage is by column, while text, the long constructor and the inverse work by row,
 * so the index order swaps at those borders.
 */
#include "physics/float9x9.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Mathematics::Extensions {

namespace {

// One multiplier per position, used for the components of a vector and again for the columns of a
// matrix.
constexpr uint32_t K[9] = {0x6E624EB7u, 0x7383ED49u, 0xDD49C23Bu, 0xEBD0D005u, 0x91475DF7u,
                           0x55E84827u, 0x90A285BBu, 0x5D19E1D5u, 0xFAAF07DDu};

// These four views rely on r0 .. r8 and c0 .. c8 being declared in index order with no other field
// between them.
const float* Data(const float9& v) { return &v.r0; }
float* Data(float9& v) { return &v.r0; }
const float9* Cols(const float9x9& m) { return &m.c0; }
float9* Cols(float9x9& m) { return &m.c0; }

// Weights the raw bits of each component by its position; the unsigned sum wraps modulo 2^32 by
// design of the type.
uint32_t Sum(const float9& v) {
    uint32_t s = 0;
    for (int i = 0; i < 9; ++i) s += std::bit_cast<uint32_t>(Data(v)[i]) * K[i];
    return s;
}

std::string Text(float f) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // whatever the locale: 0.1f gives "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

std::string Text(float f, std::string_view format) {
    char buf[128];
    // A string_view need not end in a null character, which snprintf needs, hence the copy.
    std::string fmt(format);
    int n = std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<double>(f));
    if (n < 0) return {};
    // snprintf returns the length it wanted to write, so a result longer than 127 characters is
    // cut to what the buffer holds.
    return std::string(buf, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buf) - 1)));
}

template <class Op>
float9 Map(const float9& a, const float9& b, Op op) {
    float9 r;
    for (int i = 0; i < 9; ++i) Data(r)[i] = op(Data(a)[i], Data(b)[i]);
    return r;
}

template <class Op>
float9x9 Map(const float9x9& a, const float9x9& b, Op op) {
    float9x9 r;
    for (int i = 0; i < 9; ++i) Cols(r)[i] = Map(Cols(a)[i], Cols(b)[i], op);
    return r;
}

// Placeholder 9r + c holds row r, column c.
template <class Fmt>
std::string MatrixText(const float9x9& m, bool multiline, Fmt fmt) {
    const char* rowJoin = multiline ? ",\n" : ",  ";
    std::string s = "float9x9(";
    if (multiline) s += "\n";
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            // Column first, then component: the text runs along rows while the storage runs down
            // columns.
            s += fmt(Data(Cols(m)[c])[r]);
            s += "f";
            if (c < 8) s += ", ";
        }
        s += r < 8 ? rowJoin : ")";
    }
    return s;
}

}  // namespace

// Moves the sign from bit 15 to bit 31, then treats the exponent in three cases: all ones, zero
// and normal.
float half::ToFloat() const {
    uint32_t sign = static_cast<uint32_t>(value & 0x8000u) << 16;
    uint32_t exp = (value >> 10) & 0x1Fu;
    uint32_t mant = value & 0x3FFu;
    // Infinity and NaN keep an all-ones exponent; the shift by 13 lines up the 10-bit mantissa
    // with the 23-bit one.
    if (exp == 0x1F) return std::bit_cast<float>(sign | 0x7F800000u | (mant << 13));
    if (exp == 0) {
        // Zero and subnormals have no implied leading one, so the value is mant * 2^-24. Negating
        // afterwards keeps negative zero.
        float f = std::ldexp(static_cast<float>(mant), -24);
        return sign ? -f : f;
    }
    // 112 is the difference of the exponent biases, 127 - 15. For 0x3C00 the exponent 15 becomes
    // 127, which is 1.0.
    return std::bit_cast<float>(sign | ((exp + 112u) << 23) | (mant << 13));
}

float& float9::operator[](int index) {
    if (index < 0 || index > 8) throw std::out_of_range("float9 index out of range");
    return Data(*this)[index];
}

// Exact comparison: a NaN component makes the vectors unequal, even a vector and itself, and 0
// equals -0.
bool float9::Equals(const float9& o) const {
    for (int i = 0; i < 9; ++i)
        if (!(Data(*this)[i] == Data(o)[i])) return false;
    return true;
}

bool float9::Equals(const std::any& o) const {
    if (!o.has_value()) return false;
    return Equals(std::any_cast<const float9&>(o));
}

uint32_t float9::hash() const { return Sum(*this) + 0x625C45BDu; }

std::string float9::ToString() const {
    std::string s = "float9(";
    for (int i = 0; i < 9; ++i) s += Text(Data(*this)[i]) + (i < 8 ? "f, " : "f)");
    return s;
}

std::string float9::ToString(std::string_view format) const {
    std::string s = "float9(";
    for (int i = 0; i < 9; ++i) s += Text(Data(*this)[i], format) + (i < 8 ? "f, " : "f)");
    return s;
}

float9 operator*(const float9& a, const float9& b) { return Map(a, b, [](float x, float y) { return x * y; }); }
float9 operator+(const float9& a, const float9& b) { return Map(a, b, [](float x, float y) { return x + y; }); }
float9 operator-(const float9& a, const float9& b) { return Map(a, b, [](float x, float y) { return x - y; }); }
float9 operator/(const float9& a, const float9& b) { return Map(a, b, [](float x, float y) { return x / y; }); }
// fmod keeps the sign of the left operand: -5.5 % 2 is -1.5.
float9 operator%(const float9& a, const float9& b) {
    return Map(a, b, [](float x, float y) { return std::fmod(x, y); });
}

float9x9::float9x9(float m00, float m01, float m02, float m03, float m04, float m05, float m06, float m07, float m08,
                   float m10, float m11, float m12, float m13, float m14, float m15, float m16, float m17, float m18,
                   float m20, float m21, float m22, float m23, float m24, float m25, float m26, float m27, float m28,
                   float m30, float m31, float m32, float m33, float m34, float m35, float m36, float m37, float m38,
                   float m40, float m41, float m42, float m43, float m44, float m45, float m46, float m47, float m48,
                   float m50, float m51, float m52, float m53, float m54, float m55, float m56, float m57, float m58,
                   float m60, float m61, float m62, float m63, float m64, float m65, float m66, float m67, float m68,
                   float m70, float m71, float m72, float m73, float m74, float m75, float m76, float m77, float m78,
                   float m80, float m81, float m82, float m83, float m84, float m85, float m86, float m87, float m88) {
    // The arguments arrive row by row, so each column gathers every ninth one.
    c0 = float9(m00, m10, m20, m30, m40, m50, m60, m70, m80);
    c1 = float9(m01, m11, m21, m31, m41, m51, m61, m71, m81);
    c2 = float9(m02, m12, m22, m32, m42, m52, m62, m72, m82);
    c3 = float9(m03, m13, m23, m33, m43, m53, m63, m73, m83);
    c4 = float9(m04, m14, m24, m34, m44, m54, m64, m74, m84);
    c5 = float9(m05, m15, m25, m35, m45, m55, m65, m75, m85);
    c6 = float9(m06, m16, m26, m36, m46, m56, m66, m76, m86);
    c7 = float9(m07, m17, m27, m37, m47, m57, m67, m77, m87);
    c8 = float9(m08, m18, m28, m38, m48, m58, m68, m78, m88);
}

float9& float9x9::operator[](int index) {
    if (index < 0 || index > 8) throw std::out_of_range("float9x9 index out of range");
    return Cols(*this)[index];
}

bool float9x9::Equals(const float9x9& o) const {
    for (int i = 0; i < 9; ++i)
        if (!Cols(*this)[i].Equals(Cols(o)[i])) return false;
    return true;
}

bool float9x9::Equals(const std::any& o) const {
    if (!o.has_value()) return false;
    return Equals(std::any_cast<const float9x9&>(o));
}

int32_t float9x9::GetHashCode() const {
    uint32_t h = 0;
    // Weighting each column sum by K[j] makes the position of a column count, not just its
    // content.
    for (int j = 0; j < 9; ++j) h += Sum(Cols(*this)[j]) * K[j];
    return static_cast<int32_t>(h + 0x7ECD299Cu);
}

std::string float9x9::ToString() const {
    return MatrixText(*this, true, [](float f) { return Text(f); });
}

std::string float9x9::ToString(std::string_view format) const {
    return MatrixText(*this, false, [&](float f) { return Text(f, format); });
}

float9x9 float9x9::transpose() const {
    // Built in a separate matrix, because writing in place would overwrite elements still to be
    // read.
    float9x9 r;
    for (int c = 0; c < 9; ++c)
        for (int k = 0; k < 9; ++k) Data(Cols(r)[c])[k] = Data(Cols(*this)[k])[c];
    return r;
}

float9x9 float9x9::inverse() const {
    // Both arrays are indexed [row][column]. Each row operation on a is repeated on b, so when a
    // has become the identity, b holds the inverse.
    float a[9][9], b[9][9];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            a[r][c] = Data(Cols(*this)[c])[r];
            b[r][c] = r == c ? 1.0f : 0.0f;
        }
    for (int i = 0; i < 9; ++i) {
        // Picks the largest absolute value at or below the diagonal. The strict comparison keeps
        // the first of equal candidates and passes over NaN.
        float best = 0.0f;
        int p = i;
        for (int j = i; j < 9; ++j) {
            float v = std::fabs(a[j][i]);
            if (best < v) {
                best = v;
                p = j;
            }
        }
        // Reached when no usable pivot is left in the column. The test is against exact zero,
        // without a tolerance.
        if (best <= 0.0f) throw ArithmeticException("Un-invertible Matrix");
        if (p != i) {
            float row[9];
            for (int c = 0; c < 9; ++c) { row[c] = a[i][c]; a[i][c] = a[p][c]; a[p][c] = row[c]; }
            for (int c = 0; c < 9; ++c) { row[c] = b[i][c]; b[i][c] = b[p][c]; b[p][c] = row[c]; }
        }
        // Kept in a local because the loop overwrites a[i][i] when c reaches i.
        float d = a[i][i];
        for (int c = 0; c < 9; ++c) a[i][c] /= d;
        for (int c = 0; c < 9; ++c) b[i][c] /= d;
        // Clears the column above the pivot as well as below it, so no back substitution follows.
        for (int k = 0; k < 9; ++k) {
            float f = a[k][i];
            if (k == i) {
                // A finite pivot divided by itself is 1; an infinite one gives NaN, which ends
                // here.
                if (f != 1.0f) throw ArithmeticException("Un-available Matrix");
                continue;
            }
            if (f == 0.0f) continue;
            for (int c = 0; c < 9; ++c) {
                float prod = a[i][c] * f;
                a[k][c] = a[k][c] - prod;
            }
            for (int c = 0; c < 9; ++c) {
                float prod = b[i][c] * f;
                b[k][c] = b[k][c] - prod;
            }
        }
    }
    float9x9 r;
    for (int row = 0; row < 9; ++row)
        for (int c = 0; c < 9; ++c) Data(Cols(r)[c])[row] = b[row][c];
    return r;
}

// Multiplies matching elements, not rows by columns: identity * m keeps the diagonal of m and
// clears the rest.
float9x9 operator*(const float9x9& a, const float9x9& b) { return Map(a, b, [](float x, float y) { return x * y; }); }
float9x9 operator+(const float9x9& a, const float9x9& b) { return Map(a, b, [](float x, float y) { return x + y; }); }
float9x9 operator-(const float9x9& a, const float9x9& b) { return Map(a, b, [](float x, float y) { return x - y; }); }
float9x9 operator/(const float9x9& a, const float9x9& b) { return Map(a, b, [](float x, float y) { return x / y; }); }
float9x9 operator%(const float9x9& a, const float9x9& b) {
    return Map(a, b, [](float x, float y) { return std::fmod(x, y); });
}
float9x9 operator-(const float9x9& a) {
    float9x9 r;
    for (int i = 0; i < 9; ++i) Cols(r)[i] = -Cols(a)[i];
    return r;
}

}  // namespace Mathematics::Extensions
