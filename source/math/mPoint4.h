// Four-component single-precision point (homogeneous coordinates, rows).
#pragma once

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
    constexpr bool operator==(const Point4F&) const = default;
};
