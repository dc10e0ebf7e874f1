// The ballistic arc search: straight shots, the first clear angle, reach,
// the casts along an arc and the numbers that give no trajectory.
#include "krn_common/ballisticTrajectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "scene/sceneTestSupport.h"
#include "testCharacter.h"

namespace ballistic_trajectory_test
{
// Builds ballistic arcs against simple box scenes and checks the angle, speed, landing point and
// validity that come out. The fixture hooks a scene into the map as its ray caster, and build()
// then sends its blocking tests to that scene. Tests change the walls between builds and reuse the
// same arc object, so each build must start its search afresh. Short shots and degenerate input
// take the straight path, the others a search over whole degrees.
constexpr float kSpeed = 20.0f;
constexpr float kGravity = 9.81f;
// Angles come back in radians, so expected degrees are multiplied by this; 15 degrees is about
// 0.2618.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

/// The client's scene: boxes that block, every cast counted.
class WallScene : public SceneRayCaster
{
public:
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask, RayHitInfo& hit) override
    {
        // Every call is counted, even one whose mask leaves out the walls, because the tests
        // measure how many rays the arc sends.
        ++mCasts;
        bool any = false;
        for (const Box3F& box : mWalls)
        {
            float t = 0.0f;
            Point3F normal;
            // Keeps the nearest hit: after one at t 0.6, a box at 0.4 replaces it and one at 0.5
            // is then skipped. The any test must come before the comparison, since hit.t holds
            // nothing useful until a first box is hit.
            if (!(typeMask & StaticShapeObjectType) || !box.collideLine(start, end, &t, &normal) ||
                (any && t >= hit.t))
                continue;
            hit.object = &mObject;
            hit.t = t;
            hit.point = start + (end - start) * t;
            any = true;
        }
        // On a miss hit is left as the caller passed it, so its fields count only when this
        // returns true.
        return any;
    }

    std::vector<Box3F> mWalls;
    // Nothing here resets the counter; a test that wants the casts of one call sets it to zero
    // first.
    std::int32_t mCasts = 0;
    test::BoxSceneObject mObject;
};

class BallisticTrajectoryTest : public ::testing::Test
{
protected:
    BallisticTrajectoryTest() { mMap.mMap.setRayCaster(false, &mScene); }

    test::TestMap mMap;
    WallScene mScene;
    BallisticTrajectory mArc;
};

TEST_F(BallisticTrajectoryTest, AShortShotFliesStraightAtTheNominalSpeed)
{
    ASSERT_TRUE(mArc.build({0, 0, 1}, {2, 0, 1}, kSpeed, kGravity, StaticShapeObjectType, false));
    EXPECT_TRUE(mArc.isStraight());
    EXPECT_EQ(mArc.getSpeed(), 20.0);
    EXPECT_EQ(mScene.mCasts, 1) << "one ray, no search";
    const Point3F landing = mArc.positionAt(mArc.flightTime());
    EXPECT_NEAR(landing.x, 2.0f, 1e-5f);
    // At speed 20 the two units take 0.1 seconds. Gravity would pull the shot down by about 0.05
    // in that time, far more than the tolerance allows.
    EXPECT_NEAR(landing.z, 1.0f, 1e-5f) << "no gravity on a straight shot";

    // Something on the line blocks it.
    mScene.mWalls = {Box3F(0.9f, -1, 0, 1.1f, 1, 3)};
    EXPECT_FALSE(mArc.build({0, 0, 1}, {2, 0, 1}, kSpeed, kGravity, StaticShapeObjectType, false));
}

/// A building's collision boxes as the scene reports them: each box hit
/// names its part, whether it is a floor and its storey.
class StoreyScene : public SceneRayCaster
{
public:
    // The type mask is ignored and the part fields are copied from the members, so a test decides
    // what kind of surface the one box is.
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t, RayHitInfo& hit) override
    {
        float t = 0.0f;
        Point3F normal;
        if (!mBox.collideLine(start, end, &t, &normal))
            return false;
        hit.object = &mObject;
        hit.t = t;
        hit.point = start + (end - start) * t;
        hit.partIndex = mPartIndex;
        hit.partIsFloor = mIsFloor;
        hit.partFloor = mFloor;
        return true;
    }

    Box3F mBox;
    std::int32_t mPartIndex = 0;
    bool mIsFloor = true;
    std::int32_t mFloor = 0;
    test::BoxSceneObject mObject;
};

TEST_F(BallisticTrajectoryTest, AStraightShotSkimsTheFloorOfTheShootersOwnStorey)
{
    // The upper storey stands 3 high; the shot leaves it at 3.5.
    mMap.mMap.setHeightToAll(1, 3.0f);
    StoreyScene storey;
    // The slab reaches from z 3.4 to 3.6 and encloses the whole shot at 3.5. The geometry is the
    // same in every case, so the part fields alone decide the outcome.
    storey.mBox = Box3F(-5, -5, 3.4f, 5, 5, 3.6f);
    mMap.mMap.setRayCaster(false, &storey);
    struct Case
    {
        const char* what;
        std::int32_t part;
        bool isFloor;
        std::int32_t floor;
        bool valid;
    };
    // Only the first case lets the shot through: the hit must be part of a building, be a floor
    // and lie on storey 1, where the shooter stands. Each other case breaks exactly one of these
    // conditions.
    const Case cases[] = {
        {"the floor of the shooter's storey", 2, true, 1, true},
        {"the floor of another storey", 2, true, 0, false},
        {"a wall of the shooter's storey", 2, false, 1, false},
        {"something that is no part of a building", -1, true, 1, false},
    };
    for (const Case& c : cases)
    {
        storey.mPartIndex = c.part;
        storey.mIsFloor = c.isFloor;
        storey.mFloor = c.floor;
        EXPECT_EQ(mArc.build({0, 0, 3.5f}, {2, 0, 3.5f}, kSpeed, kGravity, StaticShapeObjectType, false),
                  c.valid)
            << c.what;
        // A blocked shot still reports itself as straight, so isStraight() says nothing about
        // whether the trajectory is valid.
        EXPECT_TRUE(mArc.isStraight());
    }
    // storey is local to this test, so the map is pointed back at the fixture's scene before
    // storey goes away.
    mMap.mMap.setRayCaster(false, &mScene);
}

TEST_F(BallisticTrajectoryTest, ALowWallYieldsTheFirstClearWholeDegree)
{
    // Open ground first: the flattest reachable angle, the speed in the window.
    ASSERT_TRUE(mArc.build({0, 0, 0}, {30, 0, 0}, kSpeed, kGravity, StaticShapeObjectType, false));
    EXPECT_FALSE(mArc.isStraight());
    // A range of 30 at 15 degrees needs a speed of sqrt(9.81 * 30 / sin 30) = 24.3, inside the
    // window. At 14 degrees it would need just over 25, so 15 is the first whole degree that
    // works.
    EXPECT_NEAR(mArc.getAngle(), 15 * kDegree, 1e-9);
    EXPECT_GE(mArc.getSpeed(), 15.0);
    EXPECT_LE(mArc.getSpeed(), 25.0);
    const Point3F landing = mArc.positionAt(mArc.flightTime());
    EXPECT_NEAR(landing.x, 30.0f, 1e-3f);
    EXPECT_NEAR(landing.z, 0.0f, 1e-3f);

    // The arcs meet the wall in the segment from x 14 to x 16, whose chord
    // lies at 7.467 tan(a): clear from 19 degrees on.
    mScene.mWalls = {Box3F(14.5f, -1, 0, 15.5f, 1, 2.5f)};
    ASSERT_TRUE(mArc.build({0, 0, 0}, {30, 0, 0}, kSpeed, kGravity, StaticShapeObjectType, false));
    // The wall is 2.5 high. The chord passes at 7.467 * tan 18 = 2.43, which hits it, and at 7.467
    // * tan 19 = 2.57, which clears it.
    EXPECT_NEAR(mArc.getAngle(), 19 * kDegree, 1e-9);

    // The wall does not block what the mask leaves out.
    ASSERT_TRUE(mArc.build({0, 0, 0}, {30, 0, 0}, kSpeed, kGravity, 0, false));
    EXPECT_NEAR(mArc.getAngle(), 15 * kDegree, 1e-9);
}

TEST_F(BallisticTrajectoryTest, ATargetOutOfReachBelow85DegreesIsInvalid)
{
    // The widest range at speed 25 is 625 / 9.81 = 63.7.
    EXPECT_FALSE(mArc.build({0, 0, 0}, {100, 0, 0}, kSpeed, kGravity, StaticShapeObjectType, false));
    EXPECT_FALSE(mArc.isValid());
    // A failed search leaves the last angle it tried in place, which shows here that it ran up to
    // 85 degrees and no further.
    EXPECT_LT(mArc.getAngle(), 86 * kDegree);
    EXPECT_GE(mArc.getAngle(), 85 * kDegree - 1e-9) << "every angle was tried";
}

TEST_F(BallisticTrajectoryTest, CastingAlongTheWholeArcCastsFifteenSegments)
{
    ASSERT_TRUE(mArc.build({0, 0, 0}, {-20, -10, 2}, kSpeed, kGravity, StaticShapeObjectType, false));
    // build() has already cast rays during its own search; they must not count towards the walk
    // measured here.
    mScene.mCasts = 0;
    RayCastRequest request;
    request.typeMask = StaticShapeObjectType;
    RayHitInfo hit;
    float distance = -1.0f;
    EXPECT_FALSE(mArc.castAlong(0.0, mArc.flightTime(), request, hit, &distance));
    EXPECT_GE(mScene.mCasts, 15);
    EXPECT_LE(mScene.mCasts, 16) << "one more only when float steps fall just short";
    // On a miss the distance is the length of the whole walk. The chord on the ground is hypot(20,
    // 10) = 22.4, and the arc has to exceed it.
    EXPECT_GT(distance, std::hypot(20.0f, 10.0f)) << "an arc is longer than its chord";

    // A hit stops the walk and the distance ends at the hit point.
    const Point3F middle = mArc.positionAt(mArc.flightTime() / 2);
    // A thin, tall wall stands across the middle of the flight, about x -10.2 to -9.8.
    mScene.mWalls = {Box3F(middle.x - 0.2f, middle.y - 5, -10, middle.x + 0.2f, middle.y + 5, 50)};
    ASSERT_TRUE(mArc.castAlong(0.0, mArc.flightTime(), request, hit, &distance));
    // The shot flies towards negative x and so meets the wall on its higher x face, at middle.x +
    // 0.2.
    EXPECT_NEAR(hit.point.x, middle.x + 0.2f, 0.05f);
    EXPECT_LT(distance, std::hypot(20.0f, 10.0f));
    // An empty time span finds nothing, yet still writes the distance, replacing the value from
    // the call before with 0.
    EXPECT_FALSE(mArc.castAlong(1.0, 1.0, request, hit, &distance));
    EXPECT_EQ(distance, 0.0f);
}

TEST_F(BallisticTrajectoryTest, DegenerateNumbersNeverGiveANaNTrajectory)
{
    // NaN compares false with everything, so a plain range check may let it pass; each of the
    // three inputs is tried with it in turn.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        Point3F end;
        float speed;
        float gravity;
        bool valid;
    } cases[] = {
        {"on the start", {0, 0, 0}, kSpeed, kGravity, true},
        {"straight above", {0, 0, 30}, kSpeed, kGravity, true},
        {"no gravity", {40, 0, 0}, kSpeed, 0.0f, true},
        {"upward gravity: no arc, the caller shoots straight", {40, 0, 0}, kSpeed, -9.81f, false},
        {"speed no number", {40, 0, 0}, nan, kGravity, false},
        {"target no number", {nan, 0, 0}, kSpeed, kGravity, false},
        {"gravity no number", {40, 0, 0}, kSpeed, nan, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same arc object serves all cases, so a valid build followed by an invalid one also
        // shows that no earlier result is kept.
        EXPECT_EQ(mArc.build({0, 0, 0}, c.end, c.speed, c.gravity, StaticShapeObjectType, false), c.valid);
        if (!c.valid)
            continue;
        // Every valid case here is a straight shot, including the one of 40 units without gravity,
        // so distance alone does not force an arc.
        EXPECT_TRUE(mArc.isStraight());
        const Point3F landing = mArc.positionAt(mArc.flightTime());
        EXPECT_TRUE(std::isfinite(landing.x) && std::isfinite(landing.y) && std::isfinite(landing.z));
        // Straight above, the shot must end at 30 in full, so gravity takes nothing off its
        // height.
        EXPECT_NEAR(landing.z, c.end.z, 1e-3f);
        RayCastRequest request;
        RayHitInfo hit;
        // A target on the start gives a flight with no length, so the walk must not rely on
        // progress to come to an end.
        EXPECT_FALSE(mArc.castAlong(0.0, 5.0, request, hit)) << "ends even without a step";
    }
}
} // namespace ballistic_trajectory_test
