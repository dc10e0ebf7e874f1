// Three-component points and vectors: integer, single and double precision.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/mMathFn.h"

struct MatrixF;

struct Point3I
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    constexpr Point3I() = default;
    constexpr Point3I(std::int32_t ax, std::int32_t ay, std::int32_t az) : x(ax), y(ay), z(az) {}
    constexpr bool operator==(const Point3I&) const = default;
};

struct Point3F
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Point3F() = default;
    constexpr Point3F(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    void set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    constexpr bool operator==(const Point3F&) const = default;
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    constexpr Point3F operator+(const Point3F& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Point3F operator-(const Point3F& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Point3F operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Point3F operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Point3F operator-() const { return {-x, -y, -z}; }
    Point3F& operator+=(const Point3F& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Point3F& operator-=(const Point3F& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Point3F& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Point3F& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    float lenSquared() const { return x * x + y * y + z * z; }
    /// The Euclidean length, except that a vector whose components all lie
    /// within 0.01 of zero counts as the zero vector and measures 0.
    float length() const
    {
        const double xx = double(x) * x, yy = double(y) * y, zz = double(z) * z;
        if (xx <= 1e-4 && yy <= 1e-4 && zz <= 1e-4)
            return 0.0f;
        return std::sqrt(x * x + y * y + z * z);
    }
    /// Unit length; the zero vector becomes (0, 0, 1).
    void normalize() { gMathFunctions.normalizePoint3F(*this); }
    /// Scales to the given length; no zero test.
    void normalize(float len) { gMathFunctions.normalizePoint3FTo(*this, len); }
    /// Unit length when length() exceeds 1e-4; otherwise unchanged.
    void normalizeSafe()
    {
        const float l = length();
        if (l > 1e-4f)
        {
            const double inv = 1.0 / l;
            x = float(x * inv);
            y = float(y * inv);
            z = float(z * inv);
        }
    }

    /// Writes an orthonormal basis with this vector as the up axis (column 2)
    /// into the 3x3 part of out; the other elements are not touched.
    void toMatrixAsUp(MatrixF& out) const;
    /// The same with this vector as the forward axis (column 1).
    void toMatrixAsForward(MatrixF& out) const;

    /// (0, 0, 0).
    static const Point3F Zero;
};

inline constexpr Point3F Point3F::Zero{};

/// Directions are Point3F values.
using VectorF = Point3F;

struct Point3D
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Point3D() = default;
    constexpr Point3D(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    void set(double ax, double ay, double az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    constexpr bool operator==(const Point3D&) const = default;
    double len() const { return std::sqrt(x * x + y * y + z * z); }
    /// No zero test: a zero vector gives NaN.
    void normalize()
    {
        const double l = len();
        x /= l;
        y /= l;
        z /= l;
    }
    void normalize(double length)
    {
        const double f = length / len();
        x *= f;
        y *= f;
        z *= f;
    }
    /// this = (1 - t) a + t b.
    void interpolate(const Point3D& a, const Point3D& b, double t)
    {
        x = (1.0 - t) * a.x + t * b.x;
        y = (1.0 - t) * a.y + t * b.y;
        z = (1.0 - t) * a.z + t * b.z;
    }
};

inline float mDot(const Point3F& a, const Point3F& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Point3F mCross(const Point3F& a, const Point3F& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Point3F operator*(float s, const Point3F& p)
{
    return p * s;
}
