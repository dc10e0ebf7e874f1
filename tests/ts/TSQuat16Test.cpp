#include <gtest/gtest.h>

#include <cstdint>

#include "ts/tsShape.h"

namespace
{
struct Quat16Case
{
    float component;
    std::int16_t unit;
};

// Components a rounding error past the unit range come from normalised or
// interpolated rotations; they must land on the end of the 16-bit range.
constexpr Quat16Case quat16Cases[] = {
    {0.0f, 0},        {0.5f, 16383},      {-0.5f, -16383}, {1.0f, 32767},   {-1.0f, -32767},
    {1.0001f, 32767}, {-1.0001f, -32767}, {1.5f, 32767},   {-3.0f, -32767}, {0.999999f, 32766},
};
} // namespace

TEST(TSQuat16, ComponentsScaleToTheUnitRangeAndClampPastIt)
{
    for (const Quat16Case& c : quat16Cases)
    {
        Quat16 q;
        q.set(QuaternionF(c.component, -c.component, c.component, -c.component));
        EXPECT_EQ(q.x, c.unit) << c.component;
        EXPECT_EQ(q.y, static_cast<std::int16_t>(-c.unit)) << c.component;
        EXPECT_EQ(q.z, c.unit) << c.component;
        EXPECT_EQ(q.w, static_cast<std::int16_t>(-c.unit)) << c.component;
    }
}
