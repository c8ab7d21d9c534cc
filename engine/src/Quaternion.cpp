/*
 * Builds, converts and blends rotations stored as x, y, z, w floats, with public angles in
 * degrees. Constructions from angles, vectors and bases work in double and narrow to float at the
 * end, to limit rounding error. Degenerate input, such as a zero axis, gets a fixed fallback,
 * mostly identity, rather than a division by zero. The blends treat q and -q as the same rotation
 * and take the shorter way, and RotateTowards builds on Angle and SlerpUnclamped.
 */
#include "engine/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Basis {
    double m00, m01, m02, m10, m11, m12, m20, m21, m22;
};

// Unit quaternion from an orthonormal basis (rows/cols as m(row, col)).
Quaternion FromBasis(const Basis& m) {
    double trace = m.m00 + m.m11 + m.m22;
    double x, y, z, w;
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (m.m21 - m.m12) / s;
        y = (m.m02 - m.m20) / s;
        z = (m.m10 - m.m01) / s;
    } else if (m.m00 > m.m11 && m.m00 > m.m22) {
        double s = std::sqrt(1.0 + m.m00 - m.m11 - m.m22) * 2.0;
        w = (m.m21 - m.m12) / s;
        x = 0.25 * s;
        y = (m.m01 + m.m10) / s;
        z = (m.m02 + m.m20) / s;
    } else if (m.m11 > m.m22) {
        double s = std::sqrt(1.0 + m.m11 - m.m00 - m.m22) * 2.0;
        w = (m.m02 - m.m20) / s;
        x = (m.m01 + m.m10) / s;
        y = 0.25 * s;
        z = (m.m12 + m.m21) / s;
    } else {
        double s = std::sqrt(1.0 + m.m22 - m.m00 - m.m11) * 2.0;
        w = (m.m10 - m.m01) / s;
        x = (m.m02 + m.m20) / s;
        y = (m.m12 + m.m21) / s;
        z = 0.25 * s;
    }
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negated test so that NaN also ends in identity.
    if (!(n > 0.0)) return Quaternion::identity;
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
            static_cast<float>(w / n)};
}

// Both vectors must be unit length. The cross product with 1 + dot as w, once normalized, is the
// half-angle quaternion, so no trigonometry is needed. From x to y gives (0, 0, 1, 1), which
// becomes (0, 0, 0.707, 0.707), a quarter turn about z.
Quaternion FromToUnit(double fx, double fy, double fz, double tx, double ty, double tz) {
    double d = fx * tx + fy * ty + fz * tz;
    double cx = fy * tz - fz * ty, cy = fz * tx - fx * tz, cz = fx * ty - fy * tx;
    double w = 1.0 + d;
    // For opposite vectors both the cross product and w vanish, leaving no axis to normalize.
    if (w < 1e-12) {
        // Opposite: half turn about an axis perpendicular to "from", built with the coordinate
        // axis along which "from" is smallest.
        double ax = 0, ay = 0, az = 0;
        double afx = std::fabs(fx), afy = std::fabs(fy), afz = std::fabs(fz);
        if (afx < afy) {
            if (afx < afz) ax = 1; else az = 1;
        } else {
            if (afy < afz) ay = 1; else az = 1;
        }
        double px = fy * az - fz * ay, py = fz * ax - fx * az, pz = fx * ay - fy * ax;
        double n = std::sqrt(px * px + py * py + pz * pz);
        return {static_cast<float>(px / n), static_cast<float>(py / n), static_cast<float>(pz / n), 0.0f};
    }
    double n = std::sqrt(cx * cx + cy * cy + cz * cz + w * w);
    return {static_cast<float>(cx / n), static_cast<float>(cy / n), static_cast<float>(cz / n),
            static_cast<float>(w / n)};
}

// Wraps by at most one turn, which is enough for the atan2 results it receives. Angles within
// about 0.0057 degrees below zero are left alone, so rounding noise does not jump to almost 360:
// -0.001 stays, -90 becomes 270, and 359.999 becomes about -0.001.
float MakePositive(float deg) {
    constexpr float negativeFlip = -0.0001f * Mathf::Rad2Deg;
    constexpr float positiveFlip = 360.0f + negativeFlip;
    if (deg < negativeFlip) deg += 360.0f;
    else if (deg > positiveFlip) deg -= 360.0f;
    return deg;
}

}  // namespace

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon) return identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

// Dividing by the squared length gives a true inverse for quaternions that are not unit length as
// well. A zero quaternion is only conjugated.
Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (!(n > 0.0f)) return {-q.x, -q.y, -q.z, q.w};
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    double ax = axis.x, ay = axis.y, az = axis.z;
    double mag = std::sqrt(ax * ax + ay * ay + az * az);
    if (!(mag > 0.000001)) return identity;
    double half = static_cast<double>(angle) * (kPi / 180.0) * 0.5;
    // Dividing by the axis length here normalizes the axis in the same step. For 90 degrees about
    // (0, 2, 0), s is 0.707 / 2 and y comes out as 0.707.
    double s = std::sin(half) / mag;
    return {static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
            static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // Rounding can push w slightly past 1, where acos would return NaN.
    double qw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    double sq = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z;
    angle = static_cast<float>(2.0 * std::acos(qw) * (180.0 / kPi));
    // With almost no vector part there is no direction to recover, so x stands in as the axis. The
    // angle is then near 0, or near 360 when w is negative.
    if (sq < 1e-16) {
        axis = Vector3::right;
        return;
    }
    double inv = 1.0 / std::sqrt(sq);
    axis = {static_cast<float>(q.x * inv), static_cast<float>(q.y * inv), static_cast<float>(q.z * inv)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    double hx = ex * (kPi / 180.0) * 0.5, hy = ey * (kPi / 180.0) * 0.5, hz = ez * (kPi / 180.0) * 0.5;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // Ry * Rx * Rz: Z applied first, then X, then Y.
    return {static_cast<float>(cy * sx * cz + sy * cx * sz),
            static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz),
            static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

// Rebuilds only the matrix entries it needs; scaling by 2 / n makes that work for quaternions of
// any nonzero length. cosX is never negative, so x lies within 90 degrees of zero before wrapping,
// and other inputs return as an equal rotation: Euler(100, 0, 0) reads back as about (80, 180,
// 180).
Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    double n = qx * qx + qy * qy + qz * qz + qw * qw;
    if (!(n > 0.0)) return Vector3::zero;
    double s = 2.0 / n;
    double m00 = 1.0 - s * (qy * qy + qz * qz), m01 = s * (qx * qy - qw * qz), m02 = s * (qx * qz + qw * qy);
    double m10 = s * (qx * qy + qw * qz), m11 = 1.0 - s * (qx * qx + qz * qz), m12 = s * (qy * qz - qw * qx);
    double m22 = 1.0 - s * (qx * qx + qy * qy);
    // m = Ry Rx Rz: m12 = -sin(x), row 1 = (cos x sin z, cos x cos z, -sin x).
    double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double rx = std::atan2(-m12, cosX), ry, rz;
    if (cosX > 1e-9) {
        ry = std::atan2(m02, m22);
        rz = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: only y - z (or y + z) is defined; put it all in y.
        rz = 0.0;
        // With x at +90 the matrix holds only y - z, and at -90 only y + z. In this branch, angles
        // (90, 30, 10) come back as (90, 20, 0).
        ry = -m12 > 0.0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    constexpr double k = 180.0 / kPi;
    return {MakePositive(static_cast<float>(rx * k)), MakePositive(static_cast<float>(ry * k)),
            MakePositive(static_cast<float>(rz * k))};
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    double fm = std::sqrt(static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y +
                          static_cast<double>(from.z) * from.z);
    double tm = std::sqrt(static_cast<double>(to.x) * to.x + static_cast<double>(to.y) * to.y +
                          static_cast<double>(to.z) * to.z);
    // Vectors that are too short or not finite have no usable direction.
    if (!(fm > 0.000001) || !(tm > 0.000001) || !std::isfinite(fm) || !std::isfinite(tm)) return identity;
    return FromToUnit(from.x / fm, from.y / fm, from.z / fm, to.x / tm, to.y / tm, to.z / tm);
}

// Builds a right-handed basis with z along forward. upwards need not be unit length or
// perpendicular, because y is derived again from z and x.
Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    double fx = forward.x, fy = forward.y, fz = forward.z;
    double fm = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (!(fm >= Vector3::kEpsilon) || !std::isfinite(fm)) return identity;
    fx /= fm; fy /= fm; fz /= fm;
    double ux = upwards.x, uy = upwards.y, uz = upwards.z;
    // x = up x z
    double xx = uy * fz - uz * fy, xy = uz * fx - ux * fz, xz = ux * fy - uy * fx;
    double xm = std::sqrt(xx * xx + xy * xy + xz * xz);
    // upwards is zero or parallel to forward, so the roll is undefined; use the direct turn from
    // +z to forward.
    if (!(xm >= Vector3::kEpsilon) || !std::isfinite(xm)) return FromToUnit(0, 0, 1, fx, fy, fz);
    xx /= xm; xy /= xm; xz /= xm;
    // y = z x x
    double yx = fy * xz - fz * xy, yy = fz * xx - fx * xz, yz = fx * xy - fy * xx;
    // The axes go in as columns, so each row lists the x, y and z axes' components in turn.
    return FromBasis({xx, yx, fx, xy, yy, fy, xz, yz, fz});
}

// t is not clamped, so values outside 0 to 1 continue the turn beyond either end.
Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                 static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w;
    double sign = 1.0;
    // A negative dot means the long way round; negating b's weight blends towards the same
    // rotation along the shorter arc.
    if (dot < 0.0) { dot = -dot; sign = -1.0; }
    double wa, wb;
    // Here the rotations are less than about 3.6 degrees apart and sin(theta) is close to zero, so
    // plain linear weights avoid a poorly conditioned division.
    if (dot > 0.9995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(dot < 1.0 ? dot : 1.0);
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    wb *= sign;
    Quaternion r{static_cast<float>(a.x * wa + b.x * wb), static_cast<float>(a.y * wa + b.y * wb),
                 static_cast<float>(a.z * wa + b.z * wb), static_cast<float>(a.w * wa + b.w * wb)};
    return Normalize(r);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Blends the components and normalizes. It is cheaper than SlerpUnclamped, but the turning speed
// is not constant over t.
Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float wa = 1.0f - t;
    float wb = Dot(a, b) < 0.0f ? -t : t;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

// The absolute value makes q and -q count as equal, so the result lies between 0 and 180. Nearly
// equal rotations give exactly 0, which RotateTowards relies on.
float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. The cap at 1 prevents overshoot, while a
    // negative limit turns away from the target.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
