/*
 * Checks what a character sees from where it stands: the side on which a point or tile lies, and
 * whether another character is within sight distance and view cone. The fixture puts the viewer on
 * tile (32, 32) and its client unit at the matching world point (0.5, 0.5), so one tile is one
 * world unit. Angles are measured from the client unit's facing, which is why the tests also try
 * characters without one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"
#include "testCharacter.h"

namespace
{
using test::TestCharacter;

/// A character standing at the map's centre tile, its client unit there
/// facing +y.
class CharacterSight : public ::testing::Test
{
protected:
    CharacterSight()
    {
        mViewer.setHP(1);
        mViewer.setPos({32, 32, 0}, false);
        MatrixF transform(true);
        transform.setPosition(Point3F(0.5f, 0.5f, 0.0f));
        mUnit.setTransform(transform);
        mViewer.setClientUnit(&mUnit);
    }

    // Zero degrees is straight ahead and angles grow towards +x, so at(90) is (4.5, 0.5).
    Point3F at(double degrees, double distance = 4.0) const
    {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        return Point3F(float(0.5 + std::sin(radians) * distance), float(0.5 + std::cos(radians) * distance),
                       0.0f);
    }

    test::TestMap mMap;
    TestCharacter mViewer;
    RTSUnit mUnit;
};

TEST_F(CharacterSight, DirectionsByAngle)
{
    struct Case
    {
        double degrees;
        std::int32_t direction;
    };
    // Directions run 0 front, 2 right, 4 back, 6 left. The cases sit close to the borders: 44 is
    // still front and 46 is right, while 135 belongs to the side and 135.5 to the back.
    for (const Case& c : {Case{0, 0}, Case{44, 0}, Case{46, 2}, Case{-46, 6}, Case{135, 2}, Case{-135, 6},
                          Case{135.5, 4}, Case{180, 4}})
        EXPECT_EQ(mViewer.getDirToPoint(at(c.degrees)), c.direction) << c.degrees;
    // With false the sign tells left from right; with true only the size is returned, so 270
    // degrees, the same point as -90, gives 90.
    EXPECT_NEAR(mViewer.getAngleDiffToPoint(at(-90), false), -90.0f, 0.01f);
    EXPECT_NEAR(mViewer.getAngleDiffToPoint(at(270), true), 90.0f, 0.01f);
    EXPECT_TRUE(mViewer.isTileBehind({32, 28, 0}));
    EXPECT_FALSE(mViewer.isTileBehind({32, 36, 0}));
    EXPECT_EQ(mViewer.getDirToTile({35, 32, 0}), 2);
    EXPECT_NEAR(angleBetweenDirections(Point3F(0, 1, 0), Point3F(-1, 0, 0)), 90.0f, 0.01f);
}

TEST_F(CharacterSight, OnlyAServerUnitGivesFront)
{
    test::LogCapture log;
    TestCharacter other;
    RTSUnit server;
    // Keeps setServerUnit from creating a script object, as this fixture starts no script engine.
    other.setID(CCharacterCommon::NoProxyId);
    other.setServerUnit(&server);
    // The point lies straight behind, yet the answer is 0: without a client unit the angle falls
    // back to front, with a warning.
    EXPECT_EQ(other.getDirToPoint(at(180)), 0);
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::getAngleDiffToPoint - can't get client unit!"));
    // The local unit is destroyed before the character, so the character must let go of it first.
    other.clearUnits();
}

TEST_F(CharacterSight, ViewDistanceAndCone)
{
    TestCharacter other;
    other.setHP(1);
    RTSUnit otherUnit;
    CCharacterCommon::viewQuery query;
    query.checkDistance = true;
    query.checkViewCone = true;

    other.setPos({35, 34, 0}, false);
    test::LogCapture log;
    // The tile is the same as in the passing query below; only the missing client unit makes both
    // answers false.
    CCharacterCommon::viewResult result = mViewer.charInView(&other, query);
    EXPECT_FALSE(result.inSightDistance);
    EXPECT_FALSE(result.inViewCone);
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::charInView - can't get client unit!"));

    MatrixF transform(true);
    transform.setPosition(Point3F(3.5f, 2.5f, 0.0f));
    otherUnit.setTransform(transform);
    other.setClientUnit(&otherUnit);
    result = mViewer.charInView(&other, query);
    EXPECT_TRUE(result.inSightDistance);
    // About 56 degrees off the facing: inside a 120-degree cone.
    EXPECT_TRUE(result.inViewCone);
    // Five tiles across and six ahead is about 7.8 away, against about 3.6 before.
    other.setPos({37, 38, 0}, false);
    result = mViewer.charInView(&other, query);
    EXPECT_FALSE(result.inSightDistance);
    other.clearUnits();
}
} // namespace
