/*
 * Does the root and trigonometry work of vectors and quaternions, with degrees at the interface
 * and radians inside. Vector3::Normalized returns an exact zero for a vector too short to use, and
 * the rotation builders compare against that zero to fall back to the identity or another axis.
 * Euler and the half turn of FromToRotation are built on AngleAxis, while LookRotation goes
 * through a matrix.
 */
#include "platform/engine/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Engine {

namespace {
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;
// Below this squared length a vector has no usable direction.
constexpr float DirectionEpsilonSqr = 1e-12f;

// fmod keeps the sign of its input, so -90 stays -90 and becomes 270. A tiny negative remainder
// plus 360 can round to 360 itself, which the last line turns into 0.
float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    return r >= 360.0f ? 0.0f : r;
}
}  // namespace

float Vector3::Magnitude() const { return std::sqrt(SqrMagnitude()); }

Vector3 Vector3::Normalized() const {
    float sq = SqrMagnitude();
    if (sq < DirectionEpsilonSqr) {
        return Zero();
    }
    return *this / std::sqrt(sq);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    if (n == Vector3::Zero()) {
        return Identity();
    }
    // Quaternions hold half the angle: 90 degrees about up gives about {0, 0.707, 0, 0.707}.
    float half = degrees * DegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    // The rightmost factor turns a vector first. EulerAngles inverts exactly this order, so the
    // two must change together.
    return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
           AngleAxis(zDegrees, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): rotation matrix entries of y * x * z.
    Quaternion q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey = 0;
    float ez = 0;
    // Near +-90 degrees of pitch yaw and roll share an axis; all of it goes to yaw.
    if (std::fabs(sinX) < 0.99999f) {
        // Both atan2 arguments carry the same factor, the cosine of the pitch, which cancels.
        // Pitch comes from asin, so Euler(100, 0, 0) reads back as about (80, 180, 180), the same
        // rotation.
        ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // Roll stays 0 here: Euler(90, 30, 10) reads back as about (90, 20, 0).
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    }
    return {Wrap360(ex * RadToDeg), Wrap360(ey * RadToDeg), Wrap360(ez * RadToDeg)};
}

Quaternion Quaternion::Normalized() const {
    float n = std::sqrt(Dot(*this, *this));
    if (n < 1e-12f) {
        return Identity();
    }
    return {x / n, y / n, z / n, w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped and the result
    // stays within 0 to 180.
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return 2.0f * std::acos(d) * RadToDeg;
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w (q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // Holds only for a unit quaternion; nothing is normalised here.
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) {
        return Identity();
    }
    Vector3 r = Vector3::Cross(up, f).Normalized();
    if (r == Vector3::Zero()) {
        // Up parallel to forward: any perpendicular right axis will do.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::Up() : Vector3::Right(), f).Normalized();
    }
    // Already unit length, since f and r are perpendicular unit vectors.
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is well away from zero: w for a positive
    // trace, otherwise the one with the largest diagonal entry. Looking along -z has trace -1 and
    // takes the m11 branch with s = 4, giving {0, 1, 0, 0}.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a == Vector3::Zero() || b == Vector3::Zero()) {
        return Identity();
    }
    float d = Vector3::Dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any perpendicular axis.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        // The cross product with right vanishes when a lies along x, so up takes over.
        if (axis.SqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(Vector3::Up(), a);
        }
        return AngleAxis(180.0f, axis);
    }
    // The cross product has length sin and w is 1 + cos, whose ratio is the tangent of the half
    // angle; normalising therefore needs no trigonometry. Right to up gives {0, 0, 1, 1}, a
    // quarter turn about z.
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

}  // namespace Platform::Engine
