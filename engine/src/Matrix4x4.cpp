/*
 * Builds, multiplies, inverts and takes apart 4x4 float matrices that act on column vectors. Much
 * of the code walks the elements through a pointer to m00, in column-major order, so row r of
 * column c is at r + c * 4. The inverse and the full determinant share one cofactor routine that
 * works in double. Rotation and scale are read back from the three upper-left columns, with a
 * mirroring put on x in both so that they fit together.
 */
#include "engine/Matrix4x4.h"

#include <cmath>
#include <type_traits>

namespace engine {

// The pointer walks need elements without gaps. They also rely on the members being declared
// column by column, which this does not check.
static_assert(std::is_standard_layout_v<Matrix4x4> && sizeof(Matrix4x4) == 16 * sizeof(float),
              "Matrix4x4 elements must be contiguous");

namespace {

// Cofactor expansion in double; out receives the adjugate when given.
double Determinant4(const float* m, double* adj) {
    auto a = [m](int r, int c) { return static_cast<double>(m[r + c * 4]); };
    // s0 to s5 are the 2x2 determinants of the upper two rows, c0 to c5 those of the lower two;
    // the determinant and all cofactors reuse them. For a diagonal of 2, 3, 4, 5 only s0 = 6 and
    // c5 = 20 are nonzero, so det is 120. Adjugate element (0, 0) is 3 * 20 = 60, and 60 / 120
    // gives the expected inverse 0.5.
    double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (adj) {
        // adj(r, c) stored column-major at r + c * 4.
        auto set = [adj](int r, int c, double v) { adj[r + c * 4] = v; };
        set(0, 0, a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3);
        set(0, 1, -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3);
        set(0, 2, a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3);
        set(0, 3, -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3);
        set(1, 0, -a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1);
        set(1, 1, a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1);
        set(1, 2, -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1);
        set(1, 3, a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1);
        set(2, 0, a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0);
        set(2, 1, -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0);
        set(2, 2, a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0);
        set(2, 3, -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0);
        set(3, 0, -a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0);
        set(3, 1, a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0);
        set(3, 2, -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0);
        set(3, 3, a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0);
    }
    return det;
}

double Det3(const Matrix4x4& m) {
    double a = m.m00, b = m.m01, c = m.m02, d = m.m10, e = m.m11, f = m.m12, g = m.m20, h = m.m21, i = m.m22;
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

}  // namespace

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    const float* pa = &a.m00;
    const float* pb = &b.m00;
    float* pr = &r.m00;
    for (int c = 0; c < 4; ++c) {
        const float* bc = pb + c * 4;
        for (int row = 0; row < 4; ++row) {
            // Column c of the result is a applied to column c of b, so a * b acts on a point with
            // b first and then a.
            pr[row + c * 4] = pa[row] * bc[0] + pa[row + 4] * bc[1] + pa[row + 8] * bc[2] + pa[row + 12] * bc[3];
        }
    }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector3 r{m00 * p.x + m01 * p.y + m02 * p.z + m03,
              m10 * p.x + m11 * p.y + m12 * p.z + m13,
              m20 * p.x + m21 * p.y + m22 * p.z + m23};
    // Divides by the fourth component, which projections need. For matrices whose last row is 0,
    // 0, 0, 1 it is 1 and changes nothing.
    float w = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
    return r * w;
}

Matrix4x4 Matrix4x4::inverse() const {
    double adj[16];
    double det = Determinant4(&m00, adj);
    // A singular matrix yields the zero matrix, so callers can test for that instead of getting
    // infinities.
    if (det == 0.0 || !std::isfinite(det)) return zero;
    Matrix4x4 r;
    float* pr = &r.m00;
    for (int i = 0; i < 16; ++i) pr[i] = static_cast<float>(adj[i] / det);
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r(c, row) = (*this)(row, c);
    return r;
}

float Matrix4x4::determinant() const { return static_cast<float>(Determinant4(&m00, nullptr)); }

bool Matrix4x4::isIdentity() const {
    const float* p = &m00;
    const float* id = &identity.m00;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(p[i] - id[i]) > Vector3::kEpsilon) return false;
    return true;
}

Vector3 Matrix4x4::lossyScale() const {
    Vector3 s{Vector3{m00, m10, m20}.magnitude(), Vector3{m01, m11, m21}.magnitude(),
              Vector3{m02, m12, m22}.magnitude()};
    // Column lengths are never negative, and a mirroring cannot be traced to its axis, so x takes
    // the sign: a scale of (1, -2, 1) comes back as (-1, 2, 1).
    if (Det3(*this) < 0.0) s.x = -s.x;
    return s;
}

Quaternion Matrix4x4::rotation() const {
    Vector3 cx{m00, m10, m20}, cy{m01, m11, m21}, cz{m02, m12, m22};
    // Flips the same axis as lossyScale, so that the rotation and scale together still give the
    // original matrix.
    if (Det3(*this) < 0.0) cx = -cx;
    cx.Normalize();
    cy.Normalize();
    cz.Normalize();
    // From the basis; LookRotation keeps the result a proper rotation even for sheared input.
    if (cz == Vector3::zero) return Quaternion::LookRotation(Vector3::Cross(cx, cy), cy);
    // A flattened axis has no direction left, so it is rebuilt as the cross product of the other
    // two.
    if (cy == Vector3::zero) return Quaternion::LookRotation(cz, Vector3::Cross(cz, cx));
    return Quaternion::LookRotation(cz, cy);
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
    // Scaling the columns of the rotation applies the scale first, then the rotation, and the
    // position last.
    Matrix4x4 m = Rotate(q);
    m.m00 *= s.x; m.m10 *= s.x; m.m20 *= s.x;
    m.m01 *= s.y; m.m11 *= s.y; m.m21 *= s.y;
    m.m02 *= s.z; m.m12 *= s.z; m.m22 *= s.z;
    m.m03 = pos.x; m.m13 = pos.y; m.m23 = pos.z;
    return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 m = identity;
    m.m03 = v.x; m.m13 = v.y; m.m23 = v.z;
    return m;
}

// Expects a unit quaternion and does not normalize it. For 90 degrees about z, q.z and q.w are
// about 0.707, so zz and wz are 1: m00 becomes 0 and m10 becomes 1, turning the x axis into y.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    Matrix4x4 m;
    m.m00 = 1.0f - (yy + zz); m.m10 = xy + wz; m.m20 = xz - wy; m.m30 = 0.0f;
    m.m01 = xy - wz; m.m11 = 1.0f - (xx + zz); m.m21 = yz + wx; m.m31 = 0.0f;
    m.m02 = xz + wy; m.m12 = yz - wx; m.m22 = 1.0f - (xx + yy); m.m32 = 0.0f;
    m.m03 = 0.0f; m.m13 = 0.0f; m.m23 = 0.0f; m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 m;
    m.m00 = v.x; m.m11 = v.y; m.m22 = v.z; m.m33 = 1.0f;
    return m;
}

// The fov is the full vertical angle in degrees, and the view looks down negative z. With zNear 1
// and zFar 3, m22 is -2 and m23 is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    float cotangent = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    float deltaZ = zNear - zFar;
    Matrix4x4 m;
    m.m00 = cotangent / aspect;
    m.m11 = cotangent;
    m.m22 = (zFar + zNear) / deltaZ;
    m.m23 = 2.0f * zNear * zFar / deltaZ;
    m.m32 = -1.0f;
    return m;
}

// Maps each range to -1..1. With left 0 and right 10, m00 is 0.2 and m03 is -1, so 0 goes to -1
// and 10 to 1. Equal bounds would divide by zero.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m = identity;
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    return m;
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m;
    m.m00 = 2.0f * zNear / (right - left);
    // Shifts an off-centre view; it is zero when left is -right. Multiplied by z, it grows with
    // depth, so the shift survives the division by -z that m32 sets up.
    m.m02 = (right + left) / (right - left);
    m.m11 = 2.0f * zNear / (top - bottom);
    m.m12 = (top + bottom) / (top - bottom);
    m.m22 = -(zFar + zNear) / (zFar - zNear);
    m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
    m.m32 = -1.0f;
    return m;
}

// Gives the pose of an object standing at from and facing to, which maps local to world space. Its
// inverse maps the other way.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

}  // namespace engine
