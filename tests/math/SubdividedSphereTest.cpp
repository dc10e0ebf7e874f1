/*
 * Checks a sphere mesh whose levels are built on request, each with four times the triangles of
 * the one before, starting from 8.
 */
#include <gtest/gtest.h>

#include "math/mSubdividedSphere.h"
#include "support/logCapture.h"

TEST(SubdividedSphere, LevelsGrowFourfoldOnTheUnitSphere)
{
    SubdividedSphere s;
    EXPECT_EQ(s.getNumLevels(), 1u);
    // Asking for level 2 also builds level 1, so three levels exist. The pointer is used again
    // after further getLevel calls and must stay valid.
    const SubdividedSphere::Mesh* two = s.getLevel(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(s.getNumLevels(), 3u);
    EXPECT_EQ(s.getLevel(1)->count, 32u);
    EXPECT_EQ(two->count, 128u);
    for (std::uint32_t i = 0; i < two->count; ++i)
    {
        const SubdividedSphere::Triangle& t = two->triangles[i];
        for (const Point3F& c : t.corners)
            EXPECT_NEAR(c.lenSquared(), 1.0f, 1e-5f);
        // Normals point towards the centre.
        EXPECT_LT(mDot(t.normal, t.corners[0]), 0.0f);
    }
    const SubdividedSphere::Mesh* zero = s.getLevel(0);
    EXPECT_EQ(zero->count, 8u);
    EXPECT_EQ(zero->triangles[0].corners[1], Point3F(0, 0, 1));
}

TEST(SubdividedSphere, RefusesLevelsPastTheLimit)
{
    test::LogCapture log;
    SubdividedSphere s;
    EXPECT_EQ(s.getLevel(SubdividedSphere::MaxLevel + 1), nullptr);
    // The largest index would wrap to 0 if one were added to it. Neither refusal may build a
    // level.
    EXPECT_EQ(s.getLevel(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(s.getNumLevels(), 1u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SubdividedSphere::getLevel - level 9 exceeds the limit of 8"));
}
