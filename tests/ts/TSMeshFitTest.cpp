#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/module.h"
#include "shim/convexkit/convexKit.h"
#include "support/logCapture.h"
#include "ts/tsMeshFit.h"
#include "ts/tsShapeConstruct.h"

namespace
{
std::vector<Point3F> boxCorners(const Point3F& center, const Point3F& half)
{
    std::vector<Point3F> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(center + Point3F((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                       (i & 4) ? half.z : -half.z));
    return out;
}

void expectIdentity(const MatrixF& m)
{
    EXPECT_TRUE(m.isIdentity());
}
} // namespace

TEST(FittedPrimitives, VolumesOfFreshAndGivenRecords)
{
    FittedPrimitives fresh;
    EXPECT_FLOAT_EQ(fresh.boxVolume(), 1.0f);
    EXPECT_NEAR(fresh.sphereVolume(), 4.18879f, 1e-4f);
    EXPECT_NEAR(fresh.capsuleVolume(), 7.33038f, 1e-4f);
    const struct
    {
        float radius, height, volume;
    } capsules[] = {{2, 0, 33.5103f}, {1, 3, 13.6136f}, {0, 5, 0}};
    for (const auto& c : capsules)
    {
        FittedPrimitives p;
        p.capsuleRadius = c.radius;
        p.capsuleHeight = c.height;
        EXPECT_NEAR(p.capsuleVolume(), c.volume, 1e-3f) << c.radius << " " << c.height;
    }
}

TEST(FittedPrimitives, TheKitsBoxMatrixIsTransposedIntoATransform)
{
    ConvexKit::FakeAnswers answers;
    answers.boxSides[0] = 2;
    answers.boxSides[1] = 4;
    answers.boxSides[2] = 8;
    answers.boxMatrix[12] = 2;
    answers.boxMatrix[13] = 4;
    answers.boxMatrix[14] = 7;
    answers.boxMatrix[1] = 0.6f;
    ConvexKit::FakeAnswerScope scope(answers);
    FittedPrimitives p;
    const Point3F one(0, 0, 0);
    p.fitBox(1, &one);
    EXPECT_FLOAT_EQ(p.boxTransform[3], 2.0f);
    EXPECT_FLOAT_EQ(p.boxTransform[7], 4.0f);
    EXPECT_FLOAT_EQ(p.boxTransform[11], 7.0f);
    EXPECT_FLOAT_EQ(p.boxTransform[4], 0.6f);
    EXPECT_FLOAT_EQ(p.boxTransform[1], 0.0f);
    EXPECT_FLOAT_EQ(p.boxVolume(), 64.0f);
    // Only the box changed.
    expectIdentity(p.capsuleTransform);
    EXPECT_FLOAT_EQ(p.sphereRadius, 1.0f);
}

TEST(FittedPrimitives, FitsThroughTheKitHoldTheirPoints)
{
    FittedPrimitives box;
    const std::vector<Point3F> corners = boxCorners(Point3F(2, 4, 7), Point3F(1, 2, 4));
    box.fitBox(8, corners.data());
    EXPECT_NEAR(box.boxSize.x, 2.0f, 1e-4f);
    EXPECT_NEAR(box.boxSize.y, 4.0f, 1e-4f);
    EXPECT_NEAR(box.boxSize.z, 8.0f, 1e-4f);
    EXPECT_NEAR(box.boxTransform[3], 2.0f, 1e-4f);
    EXPECT_NEAR(box.boxTransform[7], 4.0f, 1e-4f);
    EXPECT_NEAR(box.boxTransform[11], 7.0f, 1e-4f);

    FittedPrimitives sphere;
    const std::vector<Point3F> cube = boxCorners(Point3F(0, 0, 0), Point3F(1, 1, 1));
    sphere.fitSphere(8, cube.data());
    EXPECT_NEAR(sphere.sphereRadius, std::sqrt(3.0f), 1e-4f);
    // A sphere fit leaves the box and capsule as they were.
    expectIdentity(sphere.boxTransform);
    EXPECT_EQ(sphere.boxSize, Point3F(1, 1, 1));
    expectIdentity(sphere.capsuleTransform);
    EXPECT_FLOAT_EQ(sphere.capsuleRadius, 1.0f);
    EXPECT_FLOAT_EQ(sphere.capsuleHeight, 1.0f);

    std::mt19937 random(9);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<Point3F> points;
    for (int i = 0; i < 200; ++i)
        points.push_back(Point3F(n(random) * 0.5f, n(random) * 0.5f, n(random) * 3.0f + 2.0f));
    FittedPrimitives capsule;
    capsule.fitCapsule(std::uint32_t(points.size()), points.data());
    FittedPrimitives round;
    round.fitSphere(std::uint32_t(points.size()), points.data());
    const Point3F axis = capsule.capsuleTransform.getColumn3F(1);
    const Point3F centre = capsule.capsuleTransform.getPosition();
    EXPECT_GT(std::fabs(axis.z), 0.9f) << "along the long spread";
    for (const Point3F& p : points)
    {
        EXPECT_LE(std::sqrt((p - round.sphereCenter).lenSquared()), round.sphereRadius);
        const float along =
            std::max(-capsule.capsuleHeight / 2, std::min(capsule.capsuleHeight / 2, mDot(p - centre, axis)));
        EXPECT_LE(std::sqrt((p - (centre + axis * along)).lenSquared()), capsule.capsuleRadius * 1.00001f);
    }
    EXPECT_LT(capsule.capsuleVolume(), round.sphereVolume());
}

TEST(FittedPrimitives, AFitOfNoPointsIsRefusedAndChangesNothing)
{
    test::LogCapture log;
    FittedPrimitives p;
    p.fitBox(0, nullptr);
    p.fitSphere(0, nullptr);
    p.fitCapsule(0, nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "FittedPrimitives::fitBox - no points to fit"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "FittedPrimitives::fitSphere - no points to fit"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "FittedPrimitives::fitCapsule - no points to fit"));
    EXPECT_EQ(p.boxSize, Point3F(1, 1, 1));
    EXPECT_FLOAT_EQ(p.sphereRadius, 1.0f);
    EXPECT_FLOAT_EQ(p.capsuleHeight, 1.0f);
}

TEST(MeshFit, ReadyFlagAndFittedMeshRecords)
{
    MeshFit fit(nullptr);
    EXPECT_FALSE(fit.isReady());
    EXPECT_EQ(fit.fittedMeshCount(), 0u);
    EXPECT_EQ(fit.fittedMesh(0), nullptr);
    fit.markReady();
    EXPECT_TRUE(fit.isReady());
    for (std::uint32_t type : {0u, 2u, 3u})
    {
        MeshFit::FittedMesh record;
        record.type = type;
        fit.fittedMeshes.push_back(record);
    }
    ASSERT_EQ(fit.fittedMeshCount(), 3u);
    EXPECT_EQ(fit.fittedMesh(fit.fittedMeshCount() - 1)->type, 3u);
    fit.fittedMesh(1)->type = 1;
    EXPECT_EQ(fit.fittedMeshes[1].type, 1u);
    EXPECT_EQ(fit.fittedMesh(3), nullptr);
}

TEST(MeshFit, TheUnitShapePathsFollowTheScriptSettings)
{
    test::ScriptEngine engine;
    Module* module = EngineModuleManager::findModule("TSShapeConstructor");
    ASSERT_NE(module, nullptr);
    module->initialize();
    EXPECT_STREQ(MeshFit::getCubeShapePath().c_str(), "core/art/shapes/unit_cube.dts");
    EXPECT_STREQ(Con::getVariableText("$pref::TSShapeConstructor::SphereShapePath"),
                 "core/art/shapes/unit_sphere.dts");
    EXPECT_STREQ(Con::getVariableText("$pref::TSShapeConstructor::CapsuleShapePath"),
                 "core/art/shapes/unit_capsule.dts");
    Con::evaluateText("$pref::TSShapeConstructor::CubeShapePath = \"art/shapes/crate.dts\";");
    EXPECT_STREQ(MeshFit::getCubeShapePath().c_str(), "art/shapes/crate.dts");
    TSShapeConstructor::smCubeShapePath = "core/art/shapes/unit_cube.dts";
    EXPECT_STREQ(MeshFit::getSphereShapePath().c_str(), "core/art/shapes/unit_sphere.dts");
    EXPECT_STREQ(MeshFit::getCapsuleShapePath().c_str(), "core/art/shapes/unit_capsule.dts");
}
