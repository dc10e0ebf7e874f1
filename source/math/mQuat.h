// Rotations as quaternions (x, y, z, w; w last), multiplied with the Hamilton
// product.
#pragma once

#include "math/mAngAxis.h"
#include "math/mPoint3.h"

struct MatrixF;

struct QuaternionF
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr QuaternionF() = default;
    constexpr QuaternionF(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    explicit QuaternionF(const MatrixF& m) { set(m); }
    constexpr bool operator==(const QuaternionF&) const = default;

    QuaternionF& set(float ax, float ay, float az, float aw)
    {
        x = ax;
        y = ay;
        z = az;
        w = aw;
        return *this;
    }
    float dot(const QuaternionF& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }

    /// From Euler angles; its matrix agrees with the Euler matrix only when at
    /// most one angle is non-zero.
    QuaternionF& setFromEuler(const Point3F& angles);
    /// From the rotation part of m; normalised.
    QuaternionF& set(const MatrixF& m);
    /// Writes the rotation into out (translation 0); a near-zero vector part
    /// gives the identity.
    void setMatrix(MatrixF& out) const;
    /// The axis is used as given, not normalised.
    QuaternionF& setFromAngAxis(const AngAxisF& aa) { return setFromAxisAngle(aa.axis, aa.angle); }
    QuaternionF& setFromAxisAngle(const Point3F& axis, float angle);

    /// Unit length; a zero quaternion becomes the identity.
    QuaternionF& normalize();
    QuaternionF& inverse();
    /// this = this (x) q.
    QuaternionF& operator*=(const QuaternionF& q);
    /// this = a (x) b.
    QuaternionF& mul(const QuaternionF& a, const QuaternionF& b);

    /// Spherical interpolation along the shorter arc; not normalised.
    QuaternionF& interpolate(const QuaternionF& q1, const QuaternionF& q2, float t);
    /// With q1 the rotation at time 0 and q2 at time t, the rotation at time 1.
    QuaternionF& extrapolate(const QuaternionF& q1, const QuaternionF& q2, float t);
    /// Rotates p; for unit quaternions the same as the matrix of setMatrix.
    void mulP(const Point3F& p, Point3F& out) const;

    /// Whether this and q turn alike: both normalised (a zero quaternion
    /// stays zero), the turn from this to q has x, y and z below 0.0001
    /// (so q and -q are alike).
    bool isSameRotation(const QuaternionF& q) const;
    /// x, y and z all below 0.0001 in magnitude (w is not looked at).
    bool isIdentityRotation() const;
};
