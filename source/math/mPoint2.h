// Two-component points: integer, single and double precision.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/mMathFn.h"

// Sums and differences are plain signed 32-bit arithmetic, so callers must keep them in range;
// overflow is undefined.
struct Point2I
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr Point2I() = default;
    constexpr Point2I(std::int32_t ax, std::int32_t ay) : x(ax), y(ay) {}
    void set(std::int32_t ax, std::int32_t ay)
    {
        x = ax;
        y = ay;
    }
    constexpr bool operator==(const Point2I&) const = default;
    constexpr Point2I operator+(const Point2I& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2I operator-(const Point2I& o) const { return {x - o.x, y - o.y}; }
};

struct Point2F
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2F() = default;
    constexpr Point2F(float ax, float ay) : x(ax), y(ay) {}
    void set(float ax, float ay)
    {
        x = ax;
        y = ay;
    }
    // Compares exactly, without a tolerance: -0 equals 0, and a NaN component makes a point
    // unequal even to itself.
    constexpr bool operator==(const Point2F&) const = default;
    constexpr Point2F operator+(const Point2F& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2F operator-(const Point2F& o) const { return {x - o.x, y - o.y}; }
    constexpr Point2F operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not tested; zero gives infinities, or NaN where the component is zero too.
    constexpr Point2F operator/(float s) const { return {x / s, y / s}; }
    constexpr Point2F operator-() const { return {-x, -y}; }
    Point2F& operator+=(const Point2F& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Point2F& operator-=(const Point2F& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    // The squares are summed in single precision, so components beyond about 1.8e19 overflow to an
    // infinite length.
    float len() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared; the other side must then be squared
    // too, so (3, 4) against a limit of 5 compares 25 with 25.
    float lenSquared() const { return x * x + y * y; }
    /// Divides by the length; a zero vector gives infinities or NaN (no test).
    void normalize() { gMathFunctions.normalizePoint2F(*this); }
    /// Scales to the given length; no zero test.
    void normalize(float length) { gMathFunctions.normalizePoint2FTo(*this, length); }
};

struct Point2D
{
    double x = 0.0;
    double y = 0.0;

    constexpr Point2D() = default;
    constexpr Point2D(double ax, double ay) : x(ax), y(ay) {}
    void set(double ax, double ay)
    {
        x = ax;
        y = ay;
    }
    constexpr bool operator==(const Point2D&) const = default;
    double len() const { return std::sqrt(x * x + y * y); }
    /// No zero test: a zero vector gives NaN.
    void normalize()
    {
        // The length is taken once, before x changes; measuring again for y would use a
        // half-scaled vector.
        const double l = len();
        x /= l;
        y /= l;
    }
    void normalize(double length)
    {
        // One factor serves both components: (3, 4) scaled to 10 has factor 2 and gives (6, 8). A
        // zero vector makes the division fail and ends as NaN.
        const double f = length / len();
        x *= f;
        y *= f;
    }
    /// this = (1 - t) a + t b.
    void interpolate(const Point2D& a, const Point2D& b, double t)
    {
        // t is not clamped, so values outside 0 to 1 extrapolate: from 2 to 6 with t = 1.5 gives
        // 8. Each component reads only its own counterpart, so a or b may be this point.
        x = (1.0 - t) * a.x + t * b.x;
        y = (1.0 - t) * a.y + t * b.y;
    }
};

inline float mDot(const Point2F& a, const Point2F& b)
{
    return a.x * b.x + a.y * b.y;
}
