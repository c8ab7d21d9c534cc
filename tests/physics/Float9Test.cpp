/*
 * Checks the nine-component float vector and the 9x9 matrix made of nine such columns, from
 * construction and arithmetic to hashing, text and inversion. The matrix operators work element by
 * element, so the inverse tests multiply back through a separate row-by-column product and compare
 * the result with the identity. Failed inversions are told apart by their exception text, which a
 * helper turns into a string. Exact comparison is used where the values are exact in binary, a
 * tolerance where rounding enters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "physics/float9x9.h"

using namespace Mathematics::Extensions;

namespace {

// The first index picks the column and the second the row, so a[k][row] walks along a row of a.
// Sums run in double, so that the rounding seen by the callers comes mainly from inverse().
float9x9 Product(const float9x9& a, const float9x9& b) {  // ordinary a * b, column-major reading
    float9x9 r = float9x9::zero;
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 9; ++col) {
            double s = 0;
            for (int k = 0; k < 9; ++k) s += double(a[k][row]) * double(b[col][k]);
            r[col][row] = float(s);
        }
    return r;
}

// An empty result means that inverse() returned normally. Only ArithmeticException is caught;
// another exception type would escape and fail the test.
std::string MessageOf(const float9x9& m) {
    try {
        m.inverse();
    } catch (const ArithmeticException& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Float9, ConversionsAndComponentArithmetic) {
    float9 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    float9 r = a * 2.0f + 1.0f;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r[i], 2.0f * (i + 1) + 1.0f);
    EXPECT_TRUE((10.0f - a).Equals(float9(9, 8, 7, 6, 5, 4, 3, 2, 1)));
    EXPECT_TRUE((a / a).Equals(float9(1.0f)));
    EXPECT_TRUE((-a + a).Equals(float9::zero));
    float9 b = a;
    // Postfix ++ hands back the value from before the step, while prefix -- hands back the changed
    // one.
    EXPECT_TRUE((b++).Equals(a));
    EXPECT_TRUE(b.Equals(a + 1.0f));
    EXPECT_TRUE((--b).Equals(a));

    EXPECT_TRUE(float9(true).Equals(float9(1.0f)));
    EXPECT_TRUE(float9(false).Equals(float9::zero));
    EXPECT_TRUE(float9(half(0x7C00)).Equals(float9(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(float9(half(0x0001)).Equals(float9(std::ldexp(1.0f, -24))));
    EXPECT_EQ(float9(half(0xC000))[0], -2.0f);
    // 16777217 is 2^24 + 1, which a float cannot hold; the tie rounds to the even neighbour
    // 16777216.
    EXPECT_EQ(float9(16777217)[8], 16777216.0f);  // int rounds to nearest float
    // The remainder takes the sign of the dividend, as fmod does: -7 % 3 is -1 and 7 % -3 is 1.
    EXPECT_TRUE((float9(-7) % 3.0f).Equals(float9(-1.0f)));
    EXPECT_TRUE((7.0f % float9(-3)).Equals(float9(1.0f)));

    float9 v(engine::Vector3(1, 2, 3), engine::Vector3(4, 5, 6), engine::Vector3(7, 8, 9));
    EXPECT_TRUE(v.Equals(a));
    v[4] = 50;
    EXPECT_EQ(v.r4, 50);
    EXPECT_THROW(v[9], std::out_of_range);
}

TEST(Float9, EqualityHashAndText) {
    EXPECT_EQ(float9::zero.hash(), 0x625C45BDu);
    // Equality compares values but the hash reads bits, so 0 and -0 are equal and still hash
    // differently.
    EXPECT_TRUE(float9(0.0f).Equals(float9(-0.0f)));
    EXPECT_NE(float9(0.0f).hash(), float9(-0.0f).hash());
    // The hash is a wrapping 32-bit sum of each component's bits times its own constant, plus an
    // addend. All-zero bits therefore leave just the addend, and -0 in the first place adds only
    // 0x80000000 times the first constant.
    EXPECT_EQ(float9(-0.0f, 0, 0, 0, 0, 0, 0, 0, 0).hash(), 0x80000000u * 0x6E624EB7u + 0x625C45BDu);
    // bits(1.0) * K8 + addend
    EXPECT_EQ(float9(0, 0, 0, 0, 0, 0, 0, 0, 1).hash(), 0x3F800000u * 0xFAAF07DDu + 0x625C45BDu);
    EXPECT_EQ(float9(1.0f).GetHashCode(), static_cast<int32_t>(float9(1.0f).hash()));
    float9 nan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(nan.Equals(nan));
    // An empty any compares unequal, but one holding another type throws instead of returning
    // false.
    EXPECT_FALSE(float9::zero.Equals(std::any()));
    EXPECT_TRUE(float9::zero.Equals(std::any(float9(0.0f))));
    EXPECT_THROW(float9::zero.Equals(std::any(3)), std::bad_any_cast);

    EXPECT_EQ(float9(1, 2.5f, -3, 0, 0, 0, 0, 0, 1e-3f).ToString(),
              "float9(1f, 2.5f, -3f, 0f, 0f, 0f, 0f, 0f, 0.001f)");
    EXPECT_EQ(float9(0.5f).ToString("%.2f"),
              "float9(0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f)");

    EXPECT_EQ(float9x9::zero.GetHashCode(), static_cast<int32_t>(0x7ECD299Cu));
    std::string text = float9x9::identity.ToString();
    // The opening "float9x9(" with its newline takes 10 characters, and a row of nine
    // two-character numbers with commas, spaces and newline takes 36.
    EXPECT_EQ(text.substr(0, 10 + 36), "float9x9(\n1f, 0f, 0f, 0f, 0f, 0f, 0f, 0f, 0f,\n");
    EXPECT_EQ(text.substr(text.size() - 36), "\n0f, 0f, 0f, 0f, 0f, 0f, 0f, 0f, 1f)");
    // With a format the matrix is written on one line, its rows separated by two spaces.
    std::string line = float9x9::identity.ToString("%g");
    EXPECT_EQ(line.substr(0, 55), "float9x9(1f, 0f, 0f, 0f, 0f, 0f, 0f, 0f, 0f,  0f, 1f, 0");
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(Float9x9, RowConstructorTransposeAndElementWiseOperators) {
    // Arguments are read row by row but stored in columns, so the second one, 5, is row 0 of
    // column 1 and lands in c1.r0.
    float9x9 m(0, 5, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 0,  //
               0, 0, 0, 0, 0, 0, 0, 0, 7);
    EXPECT_EQ(m.c1.r0, 5);
    EXPECT_EQ(m.c8.r8, 7);
    float9x9 t = m.transpose();
    EXPECT_EQ(t.c0.r1, 5);
    EXPECT_EQ(t.c1.r0, 0);
    float9x9 p = (m + 1.0f) * float9x9::identity;  // element-wise: keeps only the diagonal
    EXPECT_EQ(p.c0.r0, 1);
    // Element-wise this is (5 + 1) * 0 = 0; a true matrix product with the identity would leave 6
    // here.
    EXPECT_EQ(p.c1.r0, 0);
    EXPECT_EQ(p.c8.r8, 8);
    EXPECT_TRUE((-float9x9(2.0f) + 2).Equals(float9x9::zero));
    EXPECT_TRUE((float9x9(-7) % 3.0f).Equals(float9x9(-1.0f)));
    EXPECT_THROW(m[-1], std::out_of_range);
}

TEST(Float9x9, InverseMatchesHandComputedAndRandomMatrices) {
    EXPECT_TRUE(float9x9::identity.inverse().Equals(float9x9::identity));

    float9x9 diag = float9x9::identity;
    // Powers of two have exact reciprocals, which allows the exact comparison below.
    for (int i = 0; i < 9; ++i) diag[i][i] = float(1 << (i % 4));  // 1, 2, 4, 8, ...
    float9x9 dinv = diag.inverse();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dinv[i][i], 1.0f / float(1 << (i % 4)));

    float9x9 shear = float9x9::identity;
    shear.c1.r0 = 3;  // row 0, column 1
    float9x9 sinv = shear.inverse();
    float9x9 want = float9x9::identity;
    want.c1.r0 = -3;
    EXPECT_TRUE(sinv.Equals(want));

    // Column 0 holds 2 in rows 3 and 5 only; row 0 gets its 1 from column 3.
    float9x9 perm = float9x9::identity;
    // The zero at row 0, column 0 forces a row exchange in elimination. The entries are small
    // powers of two, so the product can be required to equal the identity exactly.
    perm.c0 = float9(0, 0, 0, 2, 0, 2, 0, 0, 0);
    perm.c3 = float9(1, 0, 0, 0, 0, 0, 0, 0, 0);
    float9x9 back = Product(perm, perm.inverse());
    EXPECT_TRUE(back.Equals(float9x9::identity)) << back.ToString();

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int round = 0; round < 20; ++round) {
        float9x9 r;
        // The added 4 puts the diagonal between 3 and 5 while the other entries stay within 1,
        // which makes a nearly singular matrix unlikely. The fixed seed repeats the same numbers
        // on each run.
        for (int c = 0; c < 9; ++c)
            for (int k = 0; k < 9; ++k) r[c][k] = u(rng) + (c == k ? 4.0f : 0.0f);
        float9x9 id = Product(r, r.inverse());
        for (int c = 0; c < 9; ++c)
            for (int k = 0; k < 9; ++k) ASSERT_NEAR(id[c][k], c == k ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST(Float9x9, InverseFailures) {
    float9x9 zeroColumn = float9x9::identity;
    zeroColumn.c4 = float9::zero;
    EXPECT_EQ(MessageOf(zeroColumn), "Un-invertible Matrix");

    float9x9 infinite = float9x9::identity;
    infinite.c2.r2 = std::numeric_limits<float>::infinity();
    EXPECT_EQ(MessageOf(infinite), "Un-available Matrix");

    // A NaN on the diagonal never wins the pivot search: the finite row below does, the NaN
    // row then poisons column 1, which has no usable entry left.
    float9x9 nanDiag = float9x9::identity;
    nanDiag.c0.r0 = std::numeric_limits<float>::quiet_NaN();
    nanDiag.c0.r1 = 1;
    EXPECT_EQ(MessageOf(nanDiag), "Un-invertible Matrix");

    // The reciprocal 1e30 still fits in a float, whereas the determinant, 1e-270, would underflow
    // to zero.
    float9x9 tiny = float9x9::identity * 1e-30f;  // no tolerance: any non-zero pivot is used
    EXPECT_EQ(MessageOf(tiny), "");
    float9x9 before = infinite;
    MessageOf(infinite);
    EXPECT_TRUE(infinite.c0.Equals(before.c0));
}
