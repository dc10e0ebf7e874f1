// Four-component single-precision point (homogeneous coordinates, rows).
#pragma once

#include <cstdint>

/// Four integers, as integer shader constants take them.
struct Point4I
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t w = 0;

    constexpr Point4I() = default;
    constexpr Point4I(std::int32_t ax, std::int32_t ay, std::int32_t az, std::int32_t aw)
        : x(ax), y(ay), z(az), w(aw)
    {
    }
    constexpr bool operator==(const Point4I&) const = default;
};

// Plain storage with no arithmetic. w starts at 0, not 1, so a default value is not the
// homogeneous origin; code that needs a position must set w itself.
struct Point4F
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Point4F() = default;
    constexpr Point4F(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    void set(float ax, float ay, float az, float aw)
    {
        x = ax;
        y = ay;
        z = az;
        w = aw;
    }
    // Exact comparison of the four components, w included, so two scalings of one homogeneous
    // point are unequal.
    constexpr bool operator==(const Point4F&) const = default;
};
