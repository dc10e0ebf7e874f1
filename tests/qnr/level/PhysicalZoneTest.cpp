// Physical zones: the limits checked at registration, switching on and off,
// the ghost update and what the container query takes from a real zone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/level/containerQuery.h"
#include "qnr/level/physicalZone.h"
#include "qnr/level/triggerPolyhedron.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Opens up the protected members the tests need: the net flag that makes an object count as a
// client ghost without any connection, and the three raw values, written past whatever the public
// side would check.
class CopyZone : public PhysicalZone
{
public:
    void makeClientCopy() { mNetFlags |= ClientGhost; }
    // Writes the fields directly, without clamping or marking anything dirty. Called before
    // addToSim, it leaves out-of-range values in place for registration to deal with.
    void setValues(float velocity, float gravity, const Point3F& force)
    {
        mVelocityMod = velocity;
        mGravityMod = gravity;
        mAppliedForce = force;
    }
};

// Members are built in the order written and destroyed in reverse, so the script engine is there
// before the sim kernel starts and is still there when the kernel goes down.
class PhysicalZoneTest : public testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
};
} // namespace

TEST_F(PhysicalZoneTest, OutOfRangeValuesAreClampedWithOneLineEach)
{
    // Each row holds the values set, the values expected after registration and the exact error
    // lines in their order. The last row mixes both outcomes: velocity -41 becomes -40 and force x
    // -40001 becomes -40000, while gravity 40 and force y 40000 lie exactly on a limit and pass
    // without a line, so the limits are inclusive.
    const struct
    {
        float velocity, gravity;
        Point3F force;
        float wantVelocity, wantGravity;
        Point3F wantForce;
        std::vector<std::string> lines;
    } cases[] = {
        {100, 1, {0, 0, 0}, 40, 1, {0, 0, 0}, {"PhysicalZone: velocity mod out of range.  [-40, 40]"}},
        {1, -50, {0, 0, 0}, 1, -40, {0, 0, 0}, {"PhysicalZone: GravityMod out of range.  [-40, 40]"}},
        {1,
         1,
         {0, 0, 50000},
         1,
         1,
         {0, 0, 40000},
         {"PhysicalZone: applied force: z out of range.  [-40000, 40000]"}},
        {-41,
         40,
         {-40001, 40000, 0},
         -40,
         40,
         {-40000, 40000, 0},
         {"PhysicalZone: velocity mod out of range.  [-40, 40]",
          "PhysicalZone: applied force: x out of range.  [-40000, 40000]"}},
    };
    for (const auto& c : cases)
    {
        auto* zone = new CopyZone();
        zone->setValues(c.velocity, c.gravity, c.force);
        // Capturing starts after the values are written and before addToSim, so the lines compared
        // below come from registration.
        test::LogCapture log;
        ASSERT_TRUE(zone->addToSim());
        EXPECT_FLOAT_EQ(zone->getVelocityMod(), c.wantVelocity);
        EXPECT_FLOAT_EQ(zone->getGravityMod(), c.wantGravity);
        EXPECT_EQ(zone->getAppliedForce(), c.wantForce);
        std::vector<std::string> errors;
        // Lines of other levels are left out. Comparing whole vectors then fails on a missing
        // line, an extra one or a changed order.
        for (const auto& line : log.lines())
            if (line.level == ConsoleLogEntry::Error)
                errors.push_back(line.text);
        EXPECT_EQ(errors, c.lines);
        // Without a polyhedron the object box is the unit box.
        EXPECT_EQ(zone->getObjBox().maxExtents, Point3F(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(zone->getPolyhedron().getNumPoints(), 0u);
        zone->deleteObject();
    }
}

TEST_F(PhysicalZoneTest, OnlyTheServerObjectSwitchesAndOnlyAChangeIsMarked)
{
    auto* zone = new PhysicalZone();
    ASSERT_TRUE(zone->addToSim());
    // Clears whatever registration marked, so that a bit found later must come from the calls that
    // follow. The zone starts active, which makes this activate() a call without effect.
    zone->clearDirtyBits(0xFFFFFFFFu);
    zone->activate();
    EXPECT_EQ(zone->getDirtyMask() & PhysicalZone::ActiveMask, 0u);
    // The switches go through script by object id, so the console methods are covered along with
    // the C++ ones.
    const std::string id = zone->getIdString();
    Con::evaluateText((id + ".deactivate();").c_str());
    EXPECT_FALSE(zone->isActive());
    EXPECT_NE(zone->getDirtyMask() & PhysicalZone::ActiveMask, 0u);
    Con::evaluateText((id + ".activate();").c_str());
    EXPECT_TRUE(zone->isActive());
    zone->deleteObject();

    // Never registered: the ghost flag alone is enough for deactivate() to be ignored.
    CopyZone copy;
    copy.makeClientCopy();
    copy.deactivate();
    EXPECT_TRUE(copy.isActive());
}

TEST_F(PhysicalZoneTest, EveryUpdateEndsWithTheActiveFlag)
{
    auto* zone = new CopyZone();
    zone->setValues(2, 0.5f, Point3F(1, 2, 3));
    // The text is an origin followed by three edge vectors, here (1,0,0), (0,-1,0) and (0,0,1): a
    // unit box that reaches towards -Y.
    ASSERT_TRUE(TriggerPolyhedron::parseText("0 0 0 1 0 0 0 -1 0 0 0 1", zone->mPolyhedron));
    ASSERT_TRUE(zone->addToSim());
    MatrixF transform(true);
    transform.setPosition(Point3F(5, 6, 7));
    zone->setScale(Point3F(2, 3, 4));
    zone->setTransform(transform);
    zone->deactivate();

    std::vector<std::uint8_t> buffer(4096);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    (void)zone->packUpdate(nullptr, PhysicalZone::ZoneMask, &out);
    CopyZone copy;
    copy.makeClientCopy();
    // Rounds the written bits up to whole bytes, so 17 bits give 3. With the reader cut to that
    // size, reading clearly more than was written shows up in hasError().
    BitStream in(buffer.data(), (out.getBitPosition() + 7) / 8);
    copy.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_FALSE(copy.isActive());
    EXPECT_FLOAT_EQ(copy.getVelocityMod(), 2);
    EXPECT_FLOAT_EQ(copy.getGravityMod(), 0.5f);
    EXPECT_EQ(copy.getAppliedForce(), Point3F(1, 2, 3));
    EXPECT_EQ(copy.getScale(), Point3F(2, 3, 4));
    EXPECT_EQ(copy.getTransform().getPosition(), Point3F(5, 6, 7));
    // The box is not compared with fixed numbers, but it can be worked out: the local minimum
    // (0,-1,0) scaled by (2,3,4) is (0,-3,0), and moved by (5,6,7) it is (5,3,7). It matches only
    // if polyhedron, scale and position all arrived.
    EXPECT_EQ(copy.getWorldBox().minExtents, zone->getWorldBox().minExtents);
    EXPECT_EQ(copy.getPolyhedron().getNumPlanes(), 6u);

    // An update of nothing else still carries the flag.
    zone->activate();
    // The copy is inactive at this point and the zone active again, so the flag has to change on
    // arrival, while the values from the first update must stay as they were.
    std::vector<std::uint8_t> small(256);
    BitStream flagOut(small.data(), static_cast<std::int32_t>(small.size()));
    (void)zone->packUpdate(nullptr, 0, &flagOut);
    BitStream flagIn(small.data(), (flagOut.getBitPosition() + 7) / 8);
    copy.unpackUpdate(nullptr, &flagIn);
    EXPECT_TRUE(copy.isActive());
    EXPECT_FLOAT_EQ(copy.getGravityMod(), 0.5f);
    zone->deleteObject();
}

TEST_F(PhysicalZoneTest, TheQueryReadsTheBoxNotThePolyhedron)
{
    // A slanted shape: its box reaches x = 2 at y = 0, the volume does not.
    auto* zone = new CopyZone();
    zone->setValues(1, 2, Point3F(0, 0, 5));
    ASSERT_TRUE(TriggerPolyhedron::parseText("0 0 0 1 0 0 1 1 0 0 0 1", zone->mPolyhedron));
    ASSERT_TRUE(zone->addToSim());
    EXPECT_EQ(zone->getWorldBox().maxExtents, Point3F(2, 1, 1));

    ContainerQueryInfo info;
    // At y = 0 the slanted volume covers x from 0 to 1 and at y = 0.1 from 0.1 to 1.1, so a box at
    // x 1.8 to 1.9 misses it but lies inside the world box.
    info.box = Box3F(1.8f, 0.0f, 0.2f, 1.9f, 0.1f, 0.3f);
    findWaterAndPhysicalZones(zone, &info);
    EXPECT_FLOAT_EQ(info.gravityScale, 2.0f);
    EXPECT_EQ(info.appliedForce, Point3F(0, 0, 5));

    zone->deactivate();
    // A fresh record still holds its starting values, scale 1 and no force, which is what a
    // switched-off zone must leave untouched.
    ContainerQueryInfo off;
    off.box = info.box;
    findWaterAndPhysicalZones(zone, &off);
    EXPECT_FLOAT_EQ(off.gravityScale, 1.0f);
    EXPECT_EQ(off.appliedForce, Point3F(0, 0, 0));
    zone->deleteObject();
}
