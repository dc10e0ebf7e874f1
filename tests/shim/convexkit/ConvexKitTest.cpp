#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shim/convexkit/convexKit.h"

namespace
{
struct KitPoint
{
    float x, y, z;
};

std::vector<KitPoint> boxCorners(const KitPoint& center, const KitPoint& half)
{
    std::vector<KitPoint> out;
    for (int i = 0; i < 8; ++i)
        out.push_back({center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                       center.z + ((i & 4) ? half.z : -half.z)});
    return out;
}

float distance(const KitPoint& a, const float* b)
{
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}

std::vector<KitPoint> cloud(std::uint32_t seed, std::size_t count)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<KitPoint> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({n(random) * 3.0f + 1.0f, n(random) * 0.7f - 2.0f, n(random) * 1.2f});
    return out;
}
} // namespace

TEST(ConvexKit, TheBestFitBoxOfABoxsCornersIsThatBox)
{
    const std::vector<KitPoint> corners = boxCorners({2, 4, 7}, {1, 2, 4});
    float sides[3], matrix[16];
    ConvexKit::computeBestFitOBB(8, &corners[0].x, sizeof(KitPoint), sides, matrix, true);
    EXPECT_NEAR(sides[0], 2.0f, 1e-4f);
    EXPECT_NEAR(sides[1], 4.0f, 1e-4f);
    EXPECT_NEAR(sides[2], 8.0f, 1e-4f);
    EXPECT_NEAR(matrix[12], 2.0f, 1e-4f);
    EXPECT_NEAR(matrix[13], 4.0f, 1e-4f);
    EXPECT_NEAR(matrix[14], 7.0f, 1e-4f);
}

TEST(ConvexKit, TheSphereIsMinimalAndHoldsEveryPoint)
{
    const std::vector<KitPoint> cube = boxCorners({1, -1, 3}, {1, 1, 1});
    float center[3];
    const float radius = ConvexKit::computeBestFitSphere(8, &cube[0].x, sizeof(KitPoint), center);
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-4f);
    EXPECT_NEAR(center[0], 1.0f, 1e-4f);
    EXPECT_NEAR(center[1], -1.0f, 1e-4f);
    EXPECT_NEAR(center[2], 3.0f, 1e-4f);

    for (std::uint32_t seed : {1u, 2u, 3u})
    {
        const std::vector<KitPoint> points = cloud(seed, 501);
        const float r = ConvexKit::computeBestFitSphere(std::uint32_t(points.size()), &points[0].x,
                                                        sizeof(KitPoint), center);
        float farthest = 0.0f;
        for (const KitPoint& p : points)
        {
            EXPECT_LE(distance(p, center), r);
            farthest = std::max(farthest, distance(p, center));
        }
        // Minimal: some point lies on the sphere.
        EXPECT_NEAR(farthest, r, 1e-4f * r);
    }
    // A single point, and points in a plane or a line.
    const KitPoint one{5, 5, 5};
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(1, &one.x, sizeof(KitPoint), center), 0.0f, 1e-5f);
    const std::vector<KitPoint> flat = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {1, 0, 0}};
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(5, &flat[0].x, sizeof(KitPoint), center), std::sqrt(2.0f),
                1e-4f);
    const std::vector<KitPoint> line = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}};
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(4, &line[0].x, sizeof(KitPoint), center),
                std::sqrt(27.0f) / 2, 1e-4f);
}

TEST(ConvexKit, TheCapsuleLiesAlongTheLongestSpreadAndHoldsEveryPoint)
{
    for (std::uint32_t seed : {4u, 5u})
    {
        const std::vector<KitPoint> points = cloud(seed, 300);
        float radius = 0.0f, height = 0.0f, m[16];
        ConvexKit::computeBestFitCapsule(std::uint32_t(points.size()), &points[0].x, sizeof(KitPoint), radius,
                                         height, m, true);
        ASSERT_GT(radius, 0.0f);
        // The axis (row 1) follows the x spread of the cloud.
        EXPECT_GT(std::fabs(m[4]), 0.8f);
        const float axis[3] = {m[4], m[5], m[6]};
        for (const KitPoint& p : points)
        {
            const float d[3] = {p.x - m[12], p.y - m[13], p.z - m[14]};
            float a = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
            a = std::max(-height / 2, std::min(height / 2, a));
            const float onAxis[3] = {m[12] + axis[0] * a, m[13] + axis[1] * a, m[14] + axis[2] * a};
            EXPECT_LE(distance(p, onAxis), radius * (1.0f + 1e-5f));
        }
    }
}

TEST(ConvexKit, InstalledFakeAnswersReplaceTheFitsUntilTheScopeEnds)
{
    ConvexKit::FakeAnswers answers;
    answers.boxSides[2] = 9.0f;
    answers.sphereRadius = 4.0f;
    answers.capsuleHeight = 6.0f;
    const KitPoint p{1, 2, 3};
    float sides[3], m[16], center[3], r = 0, h = 0;
    {
        ConvexKit::FakeAnswerScope scope(answers);
        ConvexKit::computeBestFitOBB(1, &p.x, 12, sides, m, true);
        EXPECT_EQ(sides[2], 9.0f);
        EXPECT_EQ(ConvexKit::computeBestFitSphere(1, &p.x, 12, center), 4.0f);
        ConvexKit::computeBestFitCapsule(1, &p.x, 12, r, h, m, true);
        EXPECT_EQ(h, 6.0f);
    }
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(1, &p.x, 12, center), 0.0f, 1e-5f);
}
