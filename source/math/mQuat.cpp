// Quaternion algorithms.
#include "math/mQuat.h"

#include <cmath>

#include "math/mMatrix.h"

// Angles are in radians and are halved because a quaternion holds the sine and cosine of half the
// turn. A quarter turn about x alone gives about (0.707, 0, 0, 0.707).
QuaternionF& QuaternionF::setFromEuler(const Point3F& angles)
{
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    w = cz * cy * cx - sz * sy * sx;
    x = cz * cy * sx + sz * sy * cx;
    y = cz * sy * cx + sz * cy * sx;
    z = sz * cy * cx - cz * sy * sx;
    return *this;
}

QuaternionF& QuaternionF::set(const MatrixF& mat)
{
    const float trace = mat(0, 0) + mat(1, 1) + mat(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation matrix the trace is 4w² - 1, so this root is 2w and the second s is 1 /
        // (4w). The identity has trace 3, which gives w = 1 and a zero vector part.
        float s = std::sqrt(trace + 1.0f);
        w = s * 0.5f;
        s = 0.5f / s;
        x = (mat(1, 2) - mat(2, 1)) * s;
        y = (mat(2, 0) - mat(0, 2)) * s;
        z = (mat(0, 1) - mat(1, 0)) * s;
    }
    else
    {
        // With no positive trace w may be near zero and unfit as a divisor, so the largest
        // diagonal element picks the component to solve first. A half turn about x has diagonal
        // (1, -1, -1): i is 0, the root is 2 and x becomes 1.
        int i = mat(0, 0) < mat(1, 1) ? 1 : 0;
        if (mat(2, 2) > mat(i, i))
            i = 2;
        // j and k follow i in cyclic order, which keeps the sign of w the same whichever axis was
        // picked.
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        float q[3];
        float s = std::sqrt(mat(i, i) - (mat(k, k) + mat(j, j)) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q[j] = (mat(j, i) + mat(i, j)) * s;
        q[k] = (mat(k, i) + mat(i, k)) * s;
        w = (mat(j, k) - mat(k, j)) * s;
        x = q[0];
        y = q[1];
        z = q[2];
    }
    return normalize();
}

void QuaternionF::setMatrix(MatrixF& out) const
{
    // w is not looked at, so a zero quaternion also ends here instead of reaching the conversion.
    if (x * x + y * y + z * z < 1e-19f)
    {
        out.identity();
        return;
    }
    gMathFunctions.quaternionToMatrix(x, y, z, w, out);
}

QuaternionF& QuaternionF::setFromAxisAngle(const Point3F& axis, float angle)
{
    // The length of the axis carries over into x, y and z, so only a unit axis gives a unit
    // quaternion.
    float s, c;
    gMathFunctions.sinCos(angle * 0.5f, s, c);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = c;
    return *this;
}

QuaternionF& QuaternionF::normalize()
{
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l == 0.0f)
        return set(0.0f, 0.0f, 0.0f, 1.0f);
    const float inv = 1.0f / l;
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
    return *this;
}

QuaternionF& QuaternionF::inverse()
{
    const float n = x * x + y * y + z * z + w * w;
    if (n != 1.0f)
    {
        // Dividing by the squared length makes this a true inverse for any non-zero length: (0, 0,
        // 0, 2) becomes (0, 0, 0, 0.5). Zero keeps factor 1 and stays zero instead of turning into
        // NaN.
        const float f = n == 0.0f ? 1.0f : 1.0f / n;
        x *= f;
        y *= f;
        z *= f;
        w *= f;
    }
    x = -x;
    y = -y;
    z = -z;
    return *this;
}

QuaternionF& QuaternionF::mul(const QuaternionF& a, const QuaternionF& b)
{
    // The product is finished in a temporary before anything is stored, so a or b may be this
    // object. Operand order matters, as the product does not commute.
    const QuaternionF r(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    *this = r;
    return *this;
}

QuaternionF& QuaternionF::operator*=(const QuaternionF& q)
{
    return mul(QuaternionF(*this), q);
}

QuaternionF& QuaternionF::interpolate(const QuaternionF& q1, const QuaternionF& q2, float t)
{
    double c = double(q1.x) * q2.x + double(q1.y) * q2.y + double(q1.z) * q2.z + double(q1.w) * q2.w;
    double flip = 1.0;
    if (c < 0.0)
    {
        // q and -q are the same rotation, so negating q2's weight takes the shorter arc.
        c = -c;
        flip = -1.0;
    }
    double s1, s2;
    // Near-equal inputs would divide by a sine close to zero, so they are blended linearly. A
    // cosine rounded above 1 also goes that way, which keeps it out of acos.
    if (1.0 - c > 1e-5)
    {
        const double omega = std::acos(c);
        const double sinOmega = std::sin(omega);
        s1 = std::sin((1.0 - t) * omega) / sinOmega;
        s2 = flip * std::sin(t * omega) / sinOmega;
    }
    else
    {
        s1 = 1.0 - t;
        s2 = flip * t;
    }
    return set(float(s1 * q1.x + s2 * q2.x), float(s1 * q1.y + s2 * q2.y), float(s1 * q1.z + s2 * q2.z),
               float(s1 * q1.w + s2 * q2.w));
}

QuaternionF& QuaternionF::extrapolate(const QuaternionF& q1, const QuaternionF& q2, float t)
{
    double c = double(q1.x) * q2.x + double(q1.y) * q2.y + double(q1.z) * q2.z + double(q1.w) * q2.w;
    double flip = 1.0;
    if (c < 0.0)
    {
        c = -c;
        flip = -1.0;
    }
    double s1, s2;
    if (1.0 - c > 1e-5)
    {
        // The angle between the inputs covers only time t, so dividing by t gives the angle for
        // time 1. t must not be 0, since both branches divide by it. In the linear branch t = 0.5
        // gives 2 q2 - q1.
        const double omega = std::acos(c) / t;
        const double d = std::sin(t * omega);
        s2 = flip * std::sin(omega) / d;
        s1 = std::sin((1.0 - t) * omega) / d;
    }
    else
    {
        s2 = flip / t;
        s1 = (1.0 - t) / t;
    }
    return set(float(s2 * q2.x - s1 * q1.x), float(s2 * q2.y - s1 * q1.y), float(s2 * q2.z - s1 * q1.z),
               float(s2 * q2.w - s1 * q1.w));
}

void QuaternionF::mulP(const Point3F& p, Point3F& out) const
{
    QuaternionF qi = *this;
    qi.inverse();
    QuaternionF r;
    // p travels as a quaternion with w = 0, in the order inverse, p, this; swapping the outer two
    // would turn it the opposite way. out is written last, so it may be p itself.
    r.mul(qi, QuaternionF(p.x, p.y, p.z, 0.0f));
    r *= *this;
    out.set(r.x, r.y, r.z);
}

namespace
{
// The vector part holds the sine of half the angle, so for unit quaternions this allows a turn of
// about 0.0002 radians per axis.
constexpr float kSameRotationTolerance = 0.0001f;

/// Unit length, but zero stays zero: a turn compared with a zero quaternion
/// must not pass for the identity.
QuaternionF unitOrZero(const QuaternionF& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (l == 0.0f)
        return QuaternionF(0.0f, 0.0f, 0.0f, 0.0f);
    return QuaternionF(q.x / l, q.y / l, q.z / l, q.w / l);
}
} // namespace

bool QuaternionF::isSameRotation(const QuaternionF& q) const
{
    QuaternionF a = unitOrZero(*this);
    const QuaternionF b = unitOrZero(q);
    // For unit quaternions the conjugate is the inverse.
    a.x = -a.x;
    a.y = -a.y;
    a.z = -a.z;
    QuaternionF relative;
    relative.mul(a, b);
    return relative.isIdentityRotation();
}

bool QuaternionF::isIdentityRotation() const
{
    return std::fabs(x) < kSameRotationTolerance && std::fabs(y) < kSameRotationTolerance &&
           std::fabs(z) < kSameRotationTolerance;
}
