#pragma once

#include <stdexcept>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

// A 4x4 float matrix acting on column vectors; fields mRC (row R, column C) stored column by
// column. Default-constructed as all zeros; use Matrix4x4::identity. a * b applies b first.
struct Matrix4x4 {
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m00(c0.x), m10(c0.y), m20(c0.z), m30(c0.w),
          m01(c1.x), m11(c1.y), m21(c1.z), m31(c1.w),
          m02(c2.x), m12(c2.y), m22(c2.z), m32(c2.w),
          m03(c3.x), m13(c3.y), m23(c3.z), m33(c3.w) {}

    static const Matrix4x4 zero, identity;

    // Element by column-major index 0..15.
    float& operator[](int index) {
        if (index < 0 || index > 15) throw std::out_of_range("Invalid matrix index!");
        return (&m00)[index];
    }
    float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }
    float& operator()(int row, int column) {
        if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("Invalid matrix index!");
        return (&m00)[row + column * 4];
    }
    float operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }

    Vector4 GetColumn(int index) const {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid column index!");
        const float* c = &m00 + index * 4;
        return {c[0], c[1], c[2], c[3]};
    }
    Vector4 GetRow(int index) const {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid row index!");
        const float* m = &m00;
        return {m[index], m[index + 4], m[index + 8], m[index + 12]};
    }
    void SetColumn(int index, const Vector4& c) {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid column index!");
        float* p = &m00 + index * 4;
        p[0] = c.x; p[1] = c.y; p[2] = c.z; p[3] = c.w;
    }
    void SetRow(int index, const Vector4& r) {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid row index!");
        float* m = &m00;
        m[index] = r.x; m[index + 4] = r.y; m[index + 8] = r.z; m[index + 12] = r.w;
    }
    Vector3 GetPosition() const { return {m03, m13, m23}; }

    // Full transform with the perspective divide.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform: rotation, scale and translation, no divide.
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m00 * p.x + m01 * p.y + m02 * p.z + m03,
                m10 * p.x + m11 * p.y + m12 * p.z + m13,
                m20 * p.x + m21 * p.y + m22 * p.z + m23};
    }
    // Upper 3x3 only.
    Vector3 MultiplyVector(const Vector3& v) const {
        return {m00 * v.x + m01 * v.y + m02 * v.z,
                m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z};
    }

    // Inverse; the zero matrix when singular.
    Matrix4x4 inverse() const;
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    Matrix4x4 transpose() const;
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
    float determinant() const;
    static float Determinant(const Matrix4x4& m) { return m.determinant(); }
    bool isIdentity() const;
    // Rotation of the upper 3x3 with the scale divided out.
    Quaternion rotation() const;
    // Column lengths, x negated when the upper 3x3 mirrors.
    Vector3 lossyScale() const;

    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
    void SetTRS(const Vector3& pos, const Quaternion& q, const Vector3& s) { *this = TRS(pos, q, s); }
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    // Projection to clip space, depth in [-1, 1]; fov in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Object-to-world matrix at "from" whose +Z looks at "to".
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
        return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
    }
    // Column by column within the vector tolerance.
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        for (int i = 0; i < 4; ++i)
            if (a.GetColumn(i) != b.GetColumn(i)) return false;
        return true;
    }
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

constexpr Matrix4x4 Matrix4x4::zero{};
constexpr Matrix4x4 Matrix4x4::identity{Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                                        Vector4{0, 0, 0, 1}};

}  // namespace engine
