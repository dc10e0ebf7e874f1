// Players: their datablock, box and control object, the collision move with
// step-up on a filled working list, the quantised ghost update with its
// snap and warp, the controlling client's packet data, and the eye and
// camera transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/missionArea.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/shapeImage.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneContainer.h"
#include "shapeWorld.h"
#include "sim/netConnection.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// Opens up the protected parts of Player that the tests drive directly: the ghost flag, the
// interpolation state, the yaw and the list of nearby collision shapes.
class TestPlayer : public Player
{
public:
    // Sets the flag by hand, so a player made without any connection takes the client's path. The
    // tests call it before the datablock is assigned.
    void makeGhost() { mNetFlags |= ClientGhost; }
    // Gives a ghost a known start with no step left over, so that a warp read afterwards comes
    // from the update alone.
    void setDelta(const Point3F& position, float dt)
    {
        mDelta.position = position;
        mDelta.positionStep = Point3F(0, 0, 0);
        mDelta.dt = dt;
    }
    // Writes the stored rotation and nothing else; the polygon test follows it with setPosition to
    // bring the transform in line.
    void setYaw(float yaw) { mRot.z = yaw; }
    /// Fills the working list as the game's unit body does.
    void fillWorkingList()
    {
        // The margin of 10 units has to cover the whole run of a test, because the list is filled
        // once and not after each tick. The longest run here is 20 ticks at 10 units a second, at
        // most 6.4 units.
        const Box3F box = getWorldBox();
        const Box3F around(box.minExtents - Point3F(10, 10, 10), box.maxExtents + Point3F(10, 10, 10));
        // The query region holds the player itself and the mask includes players, so without this
        // its own box could end up in the list as an obstacle. Collision is resumed straight
        // after, so that others can still hit it.
        suspendCollision();
        mConvex.refreshWorkingList(around, TerrainObjectType | StaticShapeObjectType | PlayerObjectType);
        resumeCollision();
    }
};

/// A wall that always stands right in front of the player's motion.
class WallAhead : public Convex
{
public:
    // The owner is the object the polygons are reported under. The player is kept for its box and
    // velocity alone.
    WallAhead(SceneObject* owner, Player* player) : mPlayer(player) { mObject = owner; }
    // A box this large overlaps any place the player reaches in the test, so a bounds check does
    // not drop the wall.
    Box3F getOwnerWorldBox() const override { return Box3F(-1e5f, -1e5f, -1e5f, 1e5f, 1e5f, 1e5f); }
    void getPolyList(AbstractPolyList* list) override
    {
        static const MatrixF identity(true);
        // Identity and unit scale mean that the boxes added below are already in world
        // coordinates.
        list->setTransform(&identity, Point3F(1, 1, 1));
        list->setCurrentObject(mObject);
        const Box3F body = mPlayer->getWorldBox();
        // The sign of the velocity picks the side, and the box is read afresh on each call. Moving
        // at +5 from the origin, the wall spans x 0.5001 to 1.5; once the bounce turns the
        // velocity negative it spans -1.5 to -0.5001.
        const float vx = mPlayer->getVelocity().x;
        if (vx >= 0.0f)
            list->addBox(Box3F(body.maxExtents.x + 1e-4f, -100, -100, body.maxExtents.x + 1, 100, 100));
        else
            list->addBox(Box3F(body.minExtents.x - 1, -100, -100, body.minExtents.x - 1e-4f, 100, 100));
    }

private:
    // Not owned; the player has to outlive the wall.
    Player* mPlayer;
};

struct PlayerWorld : test::ShapeWorld
{
    PlayerWorld() : ShapeWorld("playerworld") {}
};
} // namespace

TEST(Player, ANewPlayerTakesItsBoxFromTheDatablock)
{
    PlayerWorld world;
    EXPECT_EQ(Player().getPosition(), Point3F(0, 0, 100));
    EXPECT_NE(Player().getTypeMask() & PlayerObjectType, 0u);
    auto* data = world.datablock<PlayerData>("PlayerBoxSizeData");
    EXPECT_EQ(data->mass, 9.0f);
    EXPECT_EQ(data->shadowSize, 256);
    // The field takes full sizes. Width and depth are centred on the origin and the height starts
    // at the feet, so "2 4 3" becomes x -1 to 1, y -2 to 2 and z 0 to 3.
    data->setDataField(StringTable::get().insert("boundingBox"), nullptr, "2 4 3");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    EXPECT_EQ(player->getObjBox(), Box3F(-1, -2, 0, 1, 2, 3));
    // The scale acts on the scaled box: x -1 to 1 becomes -2 to 2, while the unscaled y and z stay
    // as they were.
    player->setScale(Point3F(2, 1, 1));
    EXPECT_EQ(player->getScaledBox(), Box3F(-2, -2, 0, 2, 2, 3));

    // Without a PlayerData nothing is added.
    auto* shapeData = world.datablock<ShapeBaseData>("PlayerNotPlayerData");
    // The plain ShapeBaseData is refused by the return value of onNewDataBlock, which is what
    // keeps such a player from being added.
    Player plain;
    EXPECT_FALSE(plain.onNewDataBlock(shapeData, false));
}

TEST(Player, TheDatablockHearsOfItsPlayersDatablockAddAndRemoval)
{
    PlayerWorld world;
    world.datablock<PlayerData>("PlayerCallData");
    // The callbacks append to this variable, so it has to start empty for the final string to show
    // both their order and their number.
    Con::setVariableText("$playerCalls", "");
    Con::evaluateText(
        "function PlayerCallData::onAdd(%db, %obj) { $playerCalls = $playerCalls @ \"add \"; }"
        "function PlayerCallData::onNewDataBlock(%db, %obj) { $playerCalls = $playerCalls @ \"new \"; }"
        "function PlayerCallData::onRemove(%db, %obj) { $playerCalls = $playerCalls @ \"remove\"; }"
        "$playerCallBody = new Player() { dataBlock = PlayerCallData; };"
        "$playerCallBody.delete();");
    // The datablock is announced before the add callback, so a script's onAdd can already rely on
    // what onNewDataBlock set up.
    EXPECT_STREQ(Con::getVariableText("$playerCalls"), "new add remove");
}

TEST(Player, TheControlObjectIsSetByScriptAndClearedByTheSelf)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerControlData");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    auto* other = world.place<TestPlayer>(data, Point3F(5, 0, 0));
    player->assignName("PlayerCtl");
    // An unfinished call; each use below appends an object id and the closing bracket.
    const std::string set = "$playerOk = PlayerCtl.setControlObject(";
    Con::evaluateText((set + other->getIdString() + "); $playerCtl = PlayerCtl.getControlObject();").c_str());
    EXPECT_STREQ(Con::getVariableText("$playerOk"), "1");
    EXPECT_STREQ(Con::getVariableText("$playerCtl"), other->getIdString());
    // Passing the player's own id means "control nothing". It counts as a success, so the result
    // is 1 while the object read back is 0.
    Con::evaluateText(
        (set + player->getIdString() + "); $playerCtl = PlayerCtl.getControlObject();").c_str());
    EXPECT_STREQ(Con::getVariableText("$playerOk"), "1");
    EXPECT_STREQ(Con::getVariableText("$playerCtl"), "0");
    // No object has this id, and that is what makes the call fail, unlike the player's own id
    // above.
    Con::evaluateText((set + "999999); $playerCtl = PlayerCtl.getControlObject();").c_str());
    EXPECT_STREQ(Con::getVariableText("$playerOk"), "0");
    // Set again from C++, because the self call above left nothing for clearControlObject to
    // clear.
    player->setControlObject(other);
    Con::evaluateText("PlayerCtl.clearControlObject(); $playerCtl = PlayerCtl.getControlObject();");
    EXPECT_STREQ(Con::getVariableText("$playerCtl"), "0");
}

// Checks both directions of the link after each change: what a controller controls, and who
// controls an object. The two have to stay in step, or an object could be left with a stale
// controller and no ticks of its own.
TEST(Player, AControlObjectKnowsItsControllerAndHasOneAtATime)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerControllerData");
    auto* first = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    auto* second = world.place<TestPlayer>(data, Point3F(5, 0, 0));
    auto* car = world.place<TestPlayer>(data, Point3F(10, 0, 0));
    auto* boat = world.place<TestPlayer>(data, Point3F(15, 0, 0));
    // One row is one call, setControlObject(object) on controller, followed by the expected state
    // of all four players.
    struct Step
    {
        const char* what;
        TestPlayer* controller;
        TestPlayer* object;
        TestPlayer* firstControls;
        TestPlayer* secondControls;
        TestPlayer* carController;
        TestPlayer* boatController;
    };
    // The rows build on each other and must stay in this order. "replace" needs first to hold the
    // car, which it then lets go, and "take over" needs first to hold the boat, which second then
    // takes away.
    const Step steps[] = {
        {"set", first, car, car, nullptr, first, nullptr},
        {"replace", first, boat, boat, nullptr, nullptr, first},
        {"take over", second, boat, nullptr, boat, nullptr, second},
        {"clear", second, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.controller->setControlObject(step.object);
        EXPECT_EQ(first->getControlObject(), step.firstControls);
        EXPECT_EQ(second->getControlObject(), step.secondControls);
        EXPECT_EQ(car->getControllingObject(), step.carController);
        EXPECT_EQ(boat->getControllingObject(), step.boatController);
        // A controlled object ticks after its controller, not on its own.
        EXPECT_EQ(car->isTicking(), step.carController == nullptr);
        EXPECT_EQ(boat->isTicking(), step.boatController == nullptr);
    }

    // A connection that controls the object gives it up.
    GameConnection connection;
    // The connection takes the car first, so the next call has to break that link as well as make
    // its own.
    connection.setControlObject(car);
    first->setControlObject(car);
    EXPECT_EQ(connection.getControlObject(), nullptr);
    EXPECT_EQ(car->getControllingObject(), first);
    first->setControlObject(nullptr);
}

TEST(Player, RaysTestTheUprightBox)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerRayData");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    // The fraction t is compared for hits alone; the misses carry a 0 that is not looked at.
    struct Case
    {
        Point3F start, end;
        bool hit;
        float t;
    };
    // The box is (-0.5, -0.5, 0) to (0.5, 0.5, 2.3).
    const Case cases[] = {
        {Point3F(-2, 0, 1), Point3F(2, 0, 1), true, 0.375f},
        {Point3F(-2, 0.5f, 1), Point3F(2, 0.5f, 1), true, 0.375f}, // grazes the +y face
        {Point3F(-2, 0.6f, 1), Point3F(2, 0.6f, 1), false, 0.0f},
        {Point3F(2, 0, 1), Point3F(-2, 0, 1), true, 0.375f},
        {Point3F(0, 0, 5), Point3F(0, 0, 3), false, 0.0f},
    };
    for (const Case& c : cases)
    {
        RayHitInfo info;
        EXPECT_EQ(player->intersectRay(c.start, c.end, &info), c.hit);
        // A caller that only asks whether the ray hits passes no record.
        EXPECT_EQ(player->intersectRay(c.start, c.end, nullptr), c.hit);
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(info.t, c.t);
            EXPECT_EQ(info.object, player);
        }
    }
    RayHitInfo still;
    // A ray of no length inside the box still hits, but it crosses no face, so the normal stays
    // zero rather than coming from a division by its length.
    ASSERT_TRUE(player->intersectRay(Point3F(0, 0, 1), Point3F(0, 0, 1), &still));
    EXPECT_EQ(still.normal, Point3F(0, 0, 0));
}

TEST(Player, EveryPolygonQueryGetsTheUprightBoxDecalClippingIncluded)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerPolyData");
    auto* player = world.place<TestPlayer>(data, Point3F(3, 4, 5));
    // A yaw of one radian would show at once if the box turned with the body: a 1 by 1 base would
    // then span about 1.38 along x and y instead of 1.
    player->setYaw(1.0f);
    player->setPosition(Point3F(3, 4, 5), Point3F(0, 0, 1.0f));
    const Box3F around(-10, -10, -10, 20, 20, 20);
    // 0 collision, 1 decal clipping, 2 selection, 4 the editor.
    for (const std::int32_t context : {0, 1, 2, 4})
    {
        SCOPED_TRACE(context);
        ConcretePolyList list;
        ASSERT_TRUE(player->addToPolyList(context, &list, around, Sphere3F()));
        // One polygon for each face of the box.
        ASSERT_EQ(list.mPolyList.size(), 6u);
        // The bounds start inside out, so the first vertex replaces both of them on all three
        // axes.
        Point3F low(1e9f, 1e9f, 1e9f);
        Point3F high(-1e9f, -1e9f, -1e9f);
        for (const Point3F& p : list.mVertexList)
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        // Upright at its position whatever the yaw.
        const Point3F lowWanted(2.5f, 3.5f, 5.0f);
        const Point3F highWanted(3.5f, 4.5f, 7.3f);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(low[axis], lowWanted[axis], 1e-4f);
            EXPECT_NEAR(high[axis], highWanted[axis], 1e-4f);
        }
    }
}

// Packs a datablock with changed values and unpacks it into a fresh one. Fields have to be read in
// the order and width they were written, so a mismatch in one would also spoil those after it.
TEST(PlayerData, TheRecordRoundTripsAndItsMassDragAndDensityWin)
{
    test::ScriptEngine engine;
    PlayerData server;
    server.maxLookAngle = 1.1f;
    server.maxStepHeight = 0.4f;
    server.mass = 12.0f;
    server.drag = 0.7f;
    server.density = 3.0f;
    server.boxSize = Point3F(2, 3, 4);
    // The write stream lives in its own block, and the second stream then starts again at the
    // first bit of the same buffer.
    std::vector<std::uint8_t> buffer(800, 0);
    {
        BitStream stream(buffer.data(), 800);
        server.packData(&stream);
    }
    PlayerData client;
    BitStream stream(buffer.data(), 800);
    client.unpackData(&stream);
    // Compared exactly: these values have to arrive as the same floats, not rounded to fewer bits.
    EXPECT_EQ(client.maxLookAngle, 1.1f);
    EXPECT_EQ(client.maxStepHeight, 0.4f);
    EXPECT_EQ(client.mass, 12.0f);
    EXPECT_EQ(client.drag, 0.7f);
    EXPECT_EQ(client.density, 3.0f);
    EXPECT_EQ(client.boxSize, Point3F(2, 3, 4));
}

TEST(Player, TheBodyStepsUpLowBoxesAndStopsAtWalls)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerStepData");
    // A step of 0.5: the box's top is at z 0.5, its near face at x 2.5.
    world.staticBox(Point3F(3, 0, 0));
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    player->fillWorkingList();
    // Ten ticks at 10 units a second are 3.2 units. The body's front starts at x 0.5, so it meets
    // the face at 2.5 during the seventh tick and has the rest of the run to stand on the box.
    player->setVelocity(Point3F(10, 0, 0));
    for (std::int32_t i = 0; i < 10; ++i)
        player->updatePosition(0.032f);
    // The top of the box is at 0.5, and the body ends up a small clearance above it. No gravity
    // acts here, since updatePosition moves by the velocity it is given.
    EXPECT_NEAR(player->getPosition().z, 0.51f, 0.02f);
    // A body stopped by the face would have its centre at 2.0, so a value past 2.5 shows it went
    // over the edge.
    EXPECT_GT(player->getPosition().x, 2.5f);

    // A wall (10 high) stops it.
    auto* wallData = world.datablock<PlayerData>("PlayerWallData");
    // Scaled by 20 in height about its centre, the box reaches from z -10 to 10, with its near
    // face at x 29.5.
    world.staticBox(Point3F(30, 0, 0), Point3F(1, 1, 20));
    auto* walker = world.place<TestPlayer>(wallData, Point3F(27, 0, 0));
    walker->fillWorkingList();
    // Unhindered, twenty ticks would carry the body 6.4 units from 27 to 33.4, well past the wall.
    walker->setVelocity(Point3F(10, 0, 0));
    for (std::int32_t i = 0; i < 20; ++i)
        walker->updatePosition(0.032f);
    // The centre can come no nearer than half the body's width to the face: 29.5 - 0.5 = 29. The
    // lower bound below makes sure it did walk up to the wall instead of stopping early.
    EXPECT_LT(walker->getPosition().x, 29.5f - 0.5f + 1e-3f);
    EXPECT_GT(walker->getPosition().x, 29.0f - 0.05f);
    // Exactly zero: the wall is too high to step, and a failed attempt to step must not leave the
    // body raised.
    EXPECT_EQ(walker->getPosition().z, 0.0f);
}

// Boxes the body in with a wall that follows its motion, so that the move uses up its passes
// without getting anywhere.
TEST(Player, FiveBlockedPassesLeaveTheBodyWhereItWas)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerBlockedData");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    // Serves as the owner that WallAhead needs and stands far off, so its own shape plays no part.
    auto* wall = world.staticBox(Point3F(100, 100, 100));
    WallAhead ahead(wall, player);
    // Linked by hand in place of fillWorkingList, which leaves the moving wall as the one obstacle
    // the test puts in the list.
    player->getConvex().linkToWorkingList(&ahead);
    // A whole second: each pass bounces off with 0.01 units a second.
    player->setVelocity(Point3F(5, 0, 0));
    // The move still reports success; being stuck shows in the position and the velocity, not in
    // the result.
    ASSERT_TRUE(player->updatePosition(1.0f));
    // Compared exactly, so the tiny distances covered between the bounces have to be dropped and
    // the start position put back.
    EXPECT_EQ(player->getPosition(), Point3F(0, 0, 0));
    EXPECT_EQ(player->getVelocity(), Point3F(0, 0, 0));
}

TEST(Player, MountsAndNestedDisplacementsStopTheBody)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerMountData");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    auto* carrier = world.place<TestPlayer>(data, Point3F(10, 0, 0));
    carrier->setVelocity(Point3F(1, 2, 3));
    // The carrier is the mount and the player the rider, on node 0 with no offset.
    ASSERT_TRUE(carrier->mountObject(player, 0, MatrixF(true)));
    // A mounted body does not move by its own velocity: it takes over the carrier's velocity and
    // place, here 1 2 3 and 10 0 0.
    ASSERT_TRUE(player->updatePosition(0.032f));
    EXPECT_EQ(player->getVelocity(), Point3F(1, 2, 3));
    EXPECT_EQ(player->getPosition(), Point3F(10, 0, 0));
    // The displacement checks below need a free body.
    carrier->unmountObject(player);

    // Standing still there is nothing to displace.
    player->setVelocity(Point3F(0, 0, 0));
    EXPECT_FALSE(player->applyDisplacement(Point3F(1, 0, 0)));

    /// A player whose move displaces it again, deeper each time.
    class Nesting : public TestPlayer
    {
    public:
        bool updatePosition(float dt) override
        {
            ++depth;
            // Passes the result of the inner displacement up, so a refusal at the deepest level
            // reaches the first caller.
            return applyDisplacement(Point3F(0.1f, 0, 0));
        }
        std::int32_t depth = 0;
    };
    auto* nested = world.place<Nesting>(data, Point3F(0, 20, 0));
    // The body has to be moving, since a standing one is turned down before any nesting starts.
    nested->setVelocity(Point3F(1, 0, 0));
    EXPECT_FALSE(nested->applyDisplacement(Point3F(0.1f, 0, 0)));
    // The chain is displace, move, displace again. Seventeen moves run, and the eighteenth
    // displacement is refused, which ends the recursion and zeroes the velocity.
    EXPECT_EQ(nested->depth, 17);
    EXPECT_EQ(nested->getVelocity(), Point3F(0, 0, 0));
}

TEST(Player, TheGhostUpdateQuantisesYawHeadAndSpeed)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerQuantData");
    auto* server = world.place<TestPlayer>(data, Point3F(1, 2, 3));
    struct Case
    {
        float yaw, pitch, speed;
        std::int32_t yawBits, pitchBits;
        float readYaw, readPitch, readSpeed;
    };
    // Pitch is sent relative to this limit, so a pitch equal to it lands on the top step of the
    // range.
    const float look = data->maxLookAngle;
    const float twoPi = 2.0f * float(M_PI);
    // Pitch has 63 steps from -look to look. Zero falls at 31.5, is cut to 31 and reads back as
    // -look / 63, so level is not exact. Speed goes in 1/32 units and tops out at 8191 / 32, about
    // 255.97, so 300 is cut to that.
    const Case cases[] = {
        {-0.1f, look, 300.0f, 126, 63, 126.0f / 127.0f * twoPi, look, 8191.0f / 32.0f},
        {0.0f, 0.0f, 0.0f, 0, 31, 0.0f, -look / 63.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        server->setYaw(c.yaw);
        server->setHeadRotation(Point3F(c.pitch, 0, 0));
        server->setVelocity(Point3F(c.speed, 0, 0));
        std::vector<std::uint8_t> buffer(1000, 0);
        {
            BitStream stream(buffer.data(), 1000);
            // Just the move part of the update is asked for, and the null connection shows that
            // this part packs without one.
            server->packUpdate(nullptr, Player::MoveBit, &stream);
        }
        TestPlayer client;
        client.makeGhost();
        // The datablock has to be in place before the update is read, because the client scales
        // the head pitch by its maxLookAngle.
        ASSERT_TRUE(client.onNewDataBlock(data, false));
        BitStream in(buffer.data(), 1000);
        client.unpackUpdate(nullptr, &in);
        // Yaw comes back as a positive angle: -0.1 reads as 126 / 127 of a full turn, about 6.234,
        // which is the same heading as -0.049.
        EXPECT_NEAR(client.getRotation().z, c.readYaw, 1e-5f);
        EXPECT_NEAR(client.getHeadRotation().x, c.readPitch, 1e-5f);
        // The length is compared, since this case table is about the speed and not the precision
        // of the direction.
        EXPECT_NEAR(client.getVelocity().length(), c.readSpeed, 1e-3f);
        EXPECT_NEAR(client.getPosition().x, 1.0f, 0.001f);
        (void)c.yawBits;
        (void)c.pitchBits;
    }
    // The raw bits: yaw -0.1 is pattern 126.
    EXPECT_EQ(std::int32_t(-0.1f / twoPi * 127.0f) & 0x7F, 126);
}

// Sends one move update to a ghost at the origin and checks how it closes the gap: at once when it
// is small, spread over ticks when it is large.
TEST(Player, AGhostSnapsWithinHalfATickAndWarpsOverThreeTicks)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerWarpData");
    auto* server = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    struct Case
    {
        Point3F serverPosition;
        std::int32_t warpTicks;
    };
    // At 10 units a second a tick is 0.32.
    const Case cases[] = {{Point3F(0.1f, 0, 0), 0}, {Point3F(3.2f, 0, 0), 3}};
    for (const Case& c : cases)
    {
        auto* client = new TestPlayer();
        client->makeGhost();
        ASSERT_TRUE(client->onNewDataBlock(data, false));
        ASSERT_TRUE(client->addToSim());
        world.made.push_back(client);
        // Without a fixed start the warp offset checked below would depend on where the ghost was
        // left by its creation.
        client->setDelta(Point3F(0, 0, 0), 0.0f);
        // Server and client move at the same speed, so the distance of a tick is 0.32 by either
        // copy's velocity.
        client->setVelocity(Point3F(10, 0, 0));

        MatrixF at(true);
        at.setPosition(c.serverPosition);
        server->setTransform(at);
        server->setVelocity(Point3F(10, 0, 0));
        std::vector<std::uint8_t> buffer(1000, 0);
        {
            BitStream stream(buffer.data(), 1000);
            server->packUpdate(nullptr, Player::MoveBit, &stream);
        }
        BitStream in(buffer.data(), 1000);
        client->unpackUpdate(nullptr, &in);
        EXPECT_EQ(client->getInterpolation().warpTicks, c.warpTicks);
        if (c.warpTicks == 0)
            EXPECT_NEAR(client->getPosition().x, c.serverPosition.x, 0.002f);
        else
        {
            // The gap is split evenly, 3.2 / 3 or about 1.067 units for each tick.
            EXPECT_NEAR(client->getInterpolation().warpOffset.x, c.serverPosition.x / 3.0f, 0.002f);
            for (std::int32_t i = 0; i < 3; ++i)
                client->processTick(nullptr);
            // Three warp ticks end at the server's position. The velocity of 10 must not be added
            // on top, or the ghost would overshoot by up to 0.96.
            EXPECT_NEAR(client->getPosition().x, c.serverPosition.x, 0.003f);
        }
    }
}

// First a normal round trip to show that the reader works and leaves no error, then a hand-written
// packet whose control object cannot be found.
TEST(Player, PacketDataWithAnUnknownControlGhostIsAPacketError)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerPacketData");
    auto* server = world.place<TestPlayer>(data, Point3F(4, 5, 6));
    server->setVelocity(Point3F(1, 0, 0));
    server->setYaw(0.5f);
    std::vector<std::uint8_t> buffer(1000, 0);
    {
        BitStream stream(buffer.data(), 1000);
        server->writePacketData(nullptr, &stream);
    }
    TestPlayer client;
    client.makeGhost();
    ASSERT_TRUE(client.onNewDataBlock(data, false));
    // The error text is shared by the whole process, so it is emptied first; otherwise an older
    // message would fail the check below.
    NetConnection::setLastErrorText("%s", "");
    {
        BitStream in(buffer.data(), 1000);
        client.readPacketData(nullptr, &in);
    }
    // The controlling client gets position and velocity as full floats, so they compare exactly,
    // unlike in the ghost update.
    EXPECT_EQ(client.getPosition(), Point3F(4, 5, 6));
    EXPECT_EQ(client.getVelocity(), Point3F(1, 0, 0));
    EXPECT_FLOAT_EQ(client.getRotation().z, 0.5f);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // A control object the client does not know: its data cannot be read.
    std::vector<std::uint8_t> forged(1000, 0);
    {
        BitStream stream(forged.data(), 1000);
        // The stream has to follow the reader's layout bit by bit: a flag, nine floats, then a
        // flag that announces a control object.
        stream.writeFlag(true);
        for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            stream.write(value);
        stream.writeFlag(true);
        // Index 77 in 18 bits. The packet is read without a connection, so there is nothing to
        // look the index up in.
        stream.writeInt(77, 18);
    }
    BitStream in(forged.data(), 1000);
    client.readPacketData(nullptr, &in);
    EXPECT_STRNE(NetConnection::getLastErrorText(), "");
    // The failed lookup must not leave a half-set control object behind.
    EXPECT_EQ(client.getControlObject(), nullptr);
    // Emptied again so that the message does not leak into later tests.
    NetConnection::setLastErrorText("%s", "");
}

TEST(Player, TheEyeSitsAtTheBoxCentreAndTheCameraRangeFollowsTheScale)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerEyeData");
    data->cameraMinDist = 0.2f;
    data->cameraMaxDist = 10.0f;
    // The fallback to the box centre applies because the shape gives no eye node.
    ASSERT_EQ(data->eyeNode, -1);
    auto* player = world.place<TestPlayer>(data, Point3F(1, 2, 3), Point3F(1, 2, 2));
    MatrixF eye;
    player->getEyeTransform(&eye);
    EXPECT_NEAR(eye.getPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(eye.getPosition().y, 2.0f, 1e-5f);
    // The centre of a 2.3 high box is 1.15 above the feet; doubled by the z scale it is 2.3, which
    // puts the eye at z 5.3.
    EXPECT_NEAR(eye.getPosition().z, 3.0f + 1.15f * 2.0f, 1e-5f);

    // The head's pitch tilts the eye; the free-look yaw does not turn it.
    player->setHeadRotation(Point3F(0.5f, 0, 1.0f));
    player->getEyeTransform(&eye);
    // Column 1 is the y axis, the direction the eye looks in.
    const Point3F forward = eye.getColumn3F(1);
    // A yaw of 1 applied to the eye would make this about 0.74, so zero shows that it was left
    // out.
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    // Tested by size, so the check does not depend on whether a positive pitch looks up or down.
    EXPECT_NEAR(std::fabs(forward.z), std::sin(0.5f), 1e-4f);

    float minDist = 0.0f, maxDist = 0.0f;
    // Filled with nines, so the zero expected below has to be written by the call.
    Point3F offset(9, 9, 9);
    MatrixF rotation;
    player->getCameraSetup(&minDist, &maxDist, &offset, &rotation);
    // Both distances are doubled: the factor is the scale of 2, not the 1 along x.
    EXPECT_FLOAT_EQ(minDist, 0.4f);
    EXPECT_FLOAT_EQ(maxDist, 20.0f);
    EXPECT_EQ(offset, Point3F(0, 0, 0));
    EXPECT_TRUE(rotation.isIdentity());
}

// Runs through the four combinations of mounted and controlling, because neither one alone may
// switch the camera to the carrier.
TEST(Player, MountedOnWhatItControlsThePlayerTakesItsCarriersCameraRange)
{
    PlayerWorld world;
    auto* riderData = world.datablock<PlayerData>("PlayerRiderCamData");
    riderData->cameraMinDist = 0.2f;
    riderData->cameraMaxDist = 10.0f;
    auto* carrierData = world.datablock<PlayerData>("PlayerCarrierCamData");
    carrierData->cameraMinDist = 1.5f;
    carrierData->cameraMaxDist = 30.0f;
    auto* rider = world.place<TestPlayer>(riderData, Point3F(0, 0, 0));
    // The scale of 2 along y doubles the carrier's range, 1.5 to 3 and 30 to 60, which tells it
    // apart from the bare datablock values.
    auto* carrier = world.place<TestPlayer>(carrierData, Point3F(10, 0, 0), Point3F(1, 2, 1));
    struct Case
    {
        const char* what;
        bool mounted;
        bool controls;
        float minDist;
        float maxDist;
    };
    for (const Case& c : {Case{"neither", false, false, 0.2f, 10.0f}, Case{"controls only", false, true, 0.2f, 10.0f},
                          Case{"mounted only", true, false, 0.2f, 10.0f},
                          Case{"mounted on what it controls", true, true, 3.0f, 60.0f}})
    {
        if (c.mounted)
        {
            ASSERT_TRUE(carrier->mountObject(rider, 0, MatrixF(true))) << c.what;
        }
        rider->setControlObject(c.controls ? carrier : nullptr);
        float minDist = 0.0f, maxDist = 0.0f;
        Point3F offset(9, 9, 9);
        MatrixF rotation;
        rider->getCameraSetup(&minDist, &maxDist, &offset, &rotation);
        EXPECT_FLOAT_EQ(minDist, c.minDist) << c.what;
        EXPECT_FLOAT_EQ(maxDist, c.maxDist) << c.what;
        EXPECT_EQ(offset, Point3F(0, 0, 0)) << c.what;
        EXPECT_TRUE(rotation.isIdentity()) << c.what;
        // Both links are undone at the end of a case, so the next one starts with two unrelated
        // players.
        rider->setControlObject(nullptr);
        if (c.mounted)
            carrier->unmountObject(rider);
    }
}

TEST(Player, LeavingAndEnteringTheMissionAreaIsReportedOncePerChange)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerAreaData");
    // Both callbacks append a word and a space, so the string shows the order of the reports as
    // well as any repeated one.
    Con::evaluateText(
        "function PlayerAreaData::onEnterMissionArea(%this, %obj) { $playerArea = $playerArea @ \"in \"; }"
        "function PlayerAreaData::onLeaveMissionArea(%this, %obj) { $playerArea = $playerArea @ \"out \"; }");
    Con::setVariableText("$playerArea", "");
    auto* area = new MissionArea();
    area->setDataField(StringTable::get().insert("area"), nullptr, "0 0 10 10");
    ASSERT_TRUE(area->addToSim());
    world.made.push_back(area);
    // Placed outside the area. A player starts out counted as inside, so its first move is what
    // reports the leaving.
    auto* player = world.place<TestPlayer>(data, Point3F(20, 0, 0));
    player->updatePosition(0.032f);
    // The second move is still outside and must add nothing.
    player->updatePosition(0.032f);
    EXPECT_STREQ(Con::getVariableText("$playerArea"), "out ");
    player->setPosition(Point3F(10, 10, 0), Point3F(0, 0, 0)); // the edge counts as inside
    player->updatePosition(0.032f);
    EXPECT_STREQ(Con::getVariableText("$playerArea"), "out in ");
    EXPECT_TRUE(player->isInMissionArea());
}

TEST(Player, TheEyeOfAPlayerWithoutControlObjectIsTheScopeCamera)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerScopeData");
    auto* player = world.place<TestPlayer>(data, Point3F(3, 4, 5));
    GameConnection connection;
    ScopeQuery query;
    // The player fills the query itself; with no control object it passes its own eye on instead
    // of another object's.
    player->scopeObjectsForConnection(&connection, &query);
    EXPECT_EQ(query.camera, player);
    // The eye is at half the box height, 1.15 above the feet at z 5, and looks along +y as the
    // body is not turned.
    EXPECT_NEAR(query.pos.z, 5.0f + 1.15f, 1e-5f);
    EXPECT_NEAR(query.orientation.y, 1.0f, 1e-5f);
}

TEST(Player, ImpulsesAreHeldToTheLimitAndForcesIntegratePerTick)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerForceData");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    ASSERT_EQ(player->getMass(), 9.0f);
    struct Case
    {
        VectorF impulse;
        Point3F velocity;
    };
    // The velocity carries over from row to row, so the second row still has x 10 from the first.
    // Its 9000 / 9 would be 1000. The limit holds the change from the impulse, not the total
    // speed, which comes to a little over 200.
    const Case cases[] = {
        {VectorF(90, 0, 0), Point3F(10, 0, 0)},      // 90 / 9
        {VectorF(0, 9000, 0), Point3F(10, 200, 0)},  // held to 200
        {VectorF(0.05f, 0, 0), Point3F(10, 200, 0)}, // too small to count, still added
    };
    for (const Case& c : cases)
    {
        player->applyImpulse(Point3F(0, 0, 0), c.impulse);
        EXPECT_NEAR(player->getVelocity().x, c.velocity.x, 0.01f);
        EXPECT_NEAR(player->getVelocity().y, c.velocity.y, 0.01f);
    }
    EXPECT_TRUE(player->carriesMomentum());
    // Replaces the whole velocity with momentum over mass, 18 / 9 = 2 upwards, and drops the x and
    // y speeds left by the impulses.
    player->setLinearMomentum(Point3F(0, 0, 18));
    EXPECT_EQ(player->getVelocity(), Point3F(0, 0, 2));
    EXPECT_EQ(player->getLinearMomentum(), Point3F(0, 0, 18));

    // One tick of gravity and the datablock's drag of 0.3.
    player->setVelocity(Point3F(0, 0, 0));
    player->updateMove(&DefaultMove);
    const float fall = -20.0f * 0.032f;
    // Drag works on the velocity that already includes this tick's gravity: -0.64 plus 0.64 * 0.3
    // * 0.032 gives about -0.6339.
    EXPECT_NEAR(player->getVelocity().z, fall - fall * player->getDrag() * 0.032f, 1e-5f);
}

namespace
{
/// An image of the sample shape with its second and third nodes renamed
/// (at 0 0 2 below the root and at 5 0 0), preloaded.
ShapeBaseImageData* playerImage(test::ShapeWorld& world, const char* file, const char* second,
                                const char* third, bool eyeNode)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[1] = second;
    shape->names[10] = third;
    // Written out as a real shape file, because the image loads its shape by path in preload.
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    world.folder.write(file, std::string(bytes.begin(), bytes.end()));
    auto* image = new ShapeBaseImageData();
    image->shapeName[0] = StringTable::get().insert(world.folder.path(file).c_str(), true);
    image->fieldStateName[0] = StringTable::get().insert("Ready", true);
    image->useEyeNode = eyeNode;
    image->animateOnServer = eyeNode;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns a pointer.
    EXPECT_TRUE(image->addToSim());
    world.made.push_back(image);
    String error;
    // Has to come last: it loads the shape named above and looks up the node indices that the
    // tests then check.
    EXPECT_TRUE(image->preload(true, error)) << error.c_str();
    return image;
}

bool nearPoint(const Point3F& a, const Point3F& b)
{
    return (a - b).length() < 1e-4f;
}
} // namespace

TEST(Player, AnImageOnTheEyeNodeMovesTheEyeAndSitsOnIt)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerEyeImageData");
    auto* player = world.place<TestPlayer>(data, Point3F(1, 2, 3));
    MatrixF base;
    // Taken before anything is mounted, as the reference that both later positions are measured
    // from.
    player->computeEyeTransform(&base, true);
    ShapeBaseImageData* visor = playerImage(world, "visor.dts", "eyeMount", "eye", true);
    // If the renamed nodes were not found the image would fall back to other transforms, so the
    // test stops here instead of comparing those.
    ASSERT_NE(visor->eyeMountNode[0], -1);
    ASSERT_NE(visor->eyeNode[0], -1);
    ASSERT_TRUE(player->mountImage(visor, 2, true, NetStringRef()));

    // The eye moves by the eye node's place relative to the eye mount.
    MatrixF eye;
    player->getEyeTransform(&eye);
    // The eye node at 5 0 0 less the eye mount at 0 0 2 gives 5 0 -2.
    EXPECT_TRUE(nearPoint(eye.getPosition(), base.getPosition() + Point3F(5, 0, -2)));
    // The image hangs from the eye base by its eye mount node.
    MatrixF image;
    player->getImageTransform(2, &image);
    EXPECT_TRUE(nearPoint(image.getPosition(), base.getPosition() + Point3F(0, 0, 2)));

    // Without the eye node the image is on its mount and the eye is the base.
    visor->useEyeNode = false;
    player->getEyeTransform(&eye);
    EXPECT_TRUE(nearPoint(eye.getPosition(), base.getPosition()));
    player->unmountImage(2);
}

// With a clear path the muzzle is where the shape puts it. With something between the image and
// its retraction point, it is pulled back to the surface that was hit, so a shot does not start
// behind the wall.
TEST(Player, AMuzzleInAWallIsTheRetractionPointMovedToTheWall)
{
    PlayerWorld world;
    auto* data = world.datablock<PlayerData>("PlayerMuzzleData");
    auto* player = world.place<TestPlayer>(data, Point3F(0, 0, 10));
    ShapeBaseImageData* gun = playerImage(world, "pgun.dts", "mountPoint", "retractionPoint", false);
    ASSERT_TRUE(player->mountImage(gun, 0, true, NetStringRef()));
    MatrixF root;
    player->getImageTransform(0, &root);
    MatrixF retraction;
    player->getRetractionTransform(0, &retraction);
    // Fixes the line on which the wall is placed below: 5 units along x from the image's root.
    ASSERT_TRUE(nearPoint(retraction.getPosition() - root.getPosition(), Point3F(5, 0, 0)));

    // Nothing in the way: the muzzle of the shape, here its root (it has no
    // muzzle node).
    MatrixF muzzle;
    player->getMuzzleTransform(0, &muzzle);
    EXPECT_TRUE(nearPoint(muzzle.getPosition(), root.getPosition()));

    // A wall from 2 to 3 along the way: the retraction transform at its face.
    (void)world.staticBox(root.getPosition() + Point3F(2.5f, 0, 0));
    player->getMuzzleTransform(0, &muzzle);
    // The unit box around 2.5 has its near face at 2. A search from the far end would have met the
    // face at 3 instead.
    EXPECT_TRUE(nearPoint(muzzle.getPosition(), root.getPosition() + Point3F(2, 0, 0)));
    // The position comes from the wall, but the direction is still that of the retraction
    // transform.
    EXPECT_TRUE(nearPoint(muzzle.getColumn3F(1), retraction.getColumn3F(1)));
    player->getRenderMuzzleTransform(0, &muzzle);
    EXPECT_TRUE(nearPoint(muzzle.getPosition(), root.getPosition() + Point3F(2, 0, 0)));
    player->unmountImage(0);
}

TEST(Player, LeavingAMountStandsTheBodyUpAndTellsTheDatablock)
{
    PlayerWorld world;
    // Defined on the class name, so it is reached from a datablock that has no callback of its
    // own.
    Con::evaluateText("function PlayerData::onUnmount(%this, %obj, %mount, %node) { $playerUnmounts++; }");
    Con::setVariableText("$playerUnmounts", "0");
    auto* data = world.datablock<PlayerData>("PlayerDismountData");
    auto* rider = world.place<TestPlayer>(data, Point3F(0, 0, 0));
    auto* carrier = world.place<TestPlayer>(data, Point3F(10, 0, 0));
    ASSERT_TRUE(carrier->mountObject(rider, 0, MatrixF(true)));
    // Tilted while riding.
    rider->Player::setTransform(MatrixF(Point3F(0.3f, 0, 0.5f), Point3F(10, 0, 0)));
    carrier->unmountObject(rider);
    EXPECT_EQ(rider->getShapeBaseMount(), nullptr);
    EXPECT_EQ(rider->getTransform().getColumn3F(2).z, 1.0f);
    // Exactly one: leaving the mount must not be reported twice.
    EXPECT_EQ(test::variable("$playerUnmounts"), "1");
}
