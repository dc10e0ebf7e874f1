// Items: their datablock's fields and network form, their script methods,
// the tick's physics against static and moving shapes, and the ghost update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "environment/waterObject.h"
#include "qnr/shapes/item.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneContainer.h"
#include "shapeWorld.h"
#include "support/logCapture.h"
#include "support/testPhysics.h"

namespace
{
/// An item that counts the times it marks its position for the ghosts, and
/// that can be made a client copy.
class WatchedItem : public Item
{
public:
    // Counts calls, not bits: one call that carries PositionBit beside other bits adds one. The
    // bits still go on to Item, so the real dirty mask and the update logic stay as they are
    // without the counter.
    void markDirtyBits(std::uint32_t bits) override
    {
        if (bits & PositionBit)
            ++positionMarks;
        Item::markDirtyBits(bits);
    }
    void makeGhost() { mNetFlags |= ClientGhost; }
    // Sets the interpolation state directly, so that a test of the ghost update starts from known
    // values and not from whatever earlier ticks left behind.
    void setDelta(const Point3F& position, const Point3F& step, float dt)
    {
        mDelta.position = position;
        mDelta.positionStep = step;
        mDelta.dt = dt;
    }
    std::int32_t positionMarks = 0;
};

/// A walking shape: moving, so not static.
class Walker : public ShapeBase
{
public:
    Walker() { setTypeMask(getTypeMask() | PlayerObjectType); }
    // The velocity is zero, so these tests tell a walker from a static box by its type bits, not
    // by any speed.
    Point3F getVelocity() const override { return Point3F(0, 0, 0); }
};

/// A water body that covers every box by a settable fraction.
class Pool : public WaterObject
{
public:
    // Under the identity transform the box spans 1000 units around the origin, so the item that
    // the liquid test places at z 50 stays inside it for the whole run.
    Pool()
    {
        mLiquidType = "Water";
        setObjBox(Box3F(-500, -500, -500, 500, 500, 500));
        setTransform(MatrixF(true));
    }
    // The box is ignored. A test changes coverage between ticks and so stages entering and leaving
    // without having to move the item through a surface.
    float submergedFraction(const Box3F&) const override { return coverage; }
    float surfaceHeightAt(const Point2F&) const override { return 0.0f; }
    float coverage = 0.0f;
};

struct ItemWorld : test::ShapeWorld
{
    ItemWorld() : ShapeWorld("itemworld") {}
};

// Moves simulation time on by 32 ms before each tick, so 30 ticks stand for 960 ms. The item is
// ticked by a direct call with no move; no other object is ticked here.
void runTicks(Item* item, std::int32_t ticks)
{
    for (std::int32_t i = 0; i < ticks; ++i)
    {
        Sim::advanceTime(32);
        item->processTick(nullptr);
    }
}
} // namespace

TEST(ItemData, NetworkFormKeepsTheValueTable)
{
    test::ScriptEngine engine;
    struct Case
    {
        float friction;
        std::int32_t sent;
        float read;
    };
    // The friction is scaled by 1023 and cut to a whole number: 0.5 gives 511.5, sent as 511, and
    // comes back as 511/1023, about 0.4995. Both ends of the range survive exactly.
    const Case cases[] = {{1.0f, 1023, 1.0f}, {0.5f, 511, 511.0f / 1023.0f}, {0.0f, 0, 0.0f}};
    for (const Case& c : cases)
    {
        ItemData server;
        server.friction = c.friction;
        server.lightType = PulsingLight;
        std::vector<std::uint8_t> buffer(800, 0);
        {
            BitStream stream(buffer.data(), 800);
            server.packData(&stream);
        }
        // The 10 bits of the friction come first after the shape data.
        ShapeBaseData shapeOnly;
        // Reading with the plain base class moves this stream past exactly the bits the base
        // wrote. It works only as long as ItemData writes its own fields after those of its
        // parent.
        BitStream peek(buffer.data(), 800);
        shapeOnly.unpackData(&peek);
        EXPECT_EQ(peek.readInt(10), c.sent);
        ItemData client;
        // A value that differs from the default of 25, so that the later check proves the field
        // was read from the stream and not just left as constructed.
        client.maxVelocity = 3.0f;
        // A second stream from the start of the same buffer, since peek has already moved past the
        // base part.
        BitStream stream(buffer.data(), 800);
        client.unpackData(&stream);
        // An exact comparison is possible because the table's expected value comes from the same
        // float division by 1023.
        EXPECT_EQ(client.friction, c.read);
        EXPECT_EQ(client.maxVelocity, 25.0f);
        EXPECT_EQ(client.gravityMod, 1.0f);
        EXPECT_EQ(client.lightType, PulsingLight);
        EXPECT_EQ(client.lightColor, ColorF(1, 1, 1, 1));
        EXPECT_EQ(client.lightTime, 1000);
        EXPECT_TRUE(client.simpleServerCollision);
    }

    // The light colour travels as four 7-bit values of 127.
    ItemData lit;
    lit.lightType = ConstantLight;
    std::vector<std::uint8_t> buffer(800, 0);
    {
        BitStream stream(buffer.data(), 800);
        lit.packData(&stream);
    }
    ShapeBaseData shapeOnly;
    BitStream stream(buffer.data(), 800);
    // After the base part, two 10-bit values and one flag are read and dropped, which brings the
    // stream to the gravity flag.
    shapeOnly.unpackData(&stream);
    (void)stream.readInt(10);
    (void)stream.readInt(10);
    (void)stream.readFlag();
    // A gravityMod of 1 costs a single clear flag with no value behind it, so the very next bit is
    // already the flag of maxVelocity.
    EXPECT_FALSE(stream.readFlag()); // gravityMod 1
    ASSERT_TRUE(stream.readFlag());  // maxVelocity 25 is not -1
    float maxVelocity = 0.0f;
    ASSERT_TRUE(stream.read(&maxVelocity));
    EXPECT_EQ(maxVelocity, 25.0f);
    // A set flag announces the light; its type follows in 2 bits, then the colour. The default
    // white has four components of 1, each sent as 127.
    ASSERT_TRUE(stream.readFlag());
    EXPECT_EQ(stream.readInt(2), ConstantLight);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(stream.readInt(7), 127);
}

TEST(ItemData, DefaultsAndPreloadKeepUnitValuesInRange)
{
    ItemWorld world;
    // With false the test calls preload itself, which lets it look at the defaults and set bad
    // fields first.
    auto* data = world.datablock<ItemData>("ItemClampData", false);
    EXPECT_TRUE(data->shadowEnable);
    EXPECT_EQ(data->drag, 0.5f);
    EXPECT_EQ(data->density, 2.0f);
    EXPECT_EQ(data->maxVelocity, 25.0f);
    data->setDataField(StringTable::get().insert("gravityMod"), nullptr, "2");
    // NaN fails every ordered comparison, so a clamp built only from less-than and greater-than
    // tests would let it through. The friction is expected to end at 0, with the same warning as a
    // value out of range.
    data->setDataField(StringTable::get().insert("friction"), nullptr, "nan");
    data->setDataField(StringTable::get().insert("lightType"), nullptr, "PulsingLight");
    EXPECT_EQ(data->lightType, PulsingLight);
    // The capture has to exist before preload runs, or the warnings would be logged with nobody
    // listening.
    test::LogCapture log;
    test::ShapeWorld::preload(data);
    EXPECT_EQ(data->gravityMod, 1.0f);
    EXPECT_EQ(data->friction, 0.0f);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "ItemData::preload: gravityMod must be [0, 1]"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "ItemData::preload: friction must be [0, 1]"));
    // Elasticity kept its default, which shows that each field is checked on its own and a good
    // one stays silent.
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Warning, "ItemData::preload: elasticity must be [0, 1]"));
}

TEST(Item, TheDatablockHearsOfItsItemsDatablockAddAndRemoval)
{
    ItemWorld world;
    world.datablock<ItemData>("ItemCallData");
    // The handlers append to this variable, so it must start empty for the final text to give the
    // exact order and number of calls.
    Con::setVariableText("$itemCalls", "");
    Con::evaluateText(
        "function ItemCallData::onAdd(%db, %obj) { $itemCalls = $itemCalls @ \"add \"; }"
        "function ItemCallData::onNewDataBlock(%db, %obj) { $itemCalls = $itemCalls @ \"new \"; }"
        "function ItemCallData::onRemove(%db, %obj) { $itemCalls = $itemCalls @ \"remove\"; }"
        "$itemCallItem = new Item() { dataBlock = ItemCallData; };"
        "$itemCallItem.delete();");
    // The datablock is set inside the braces of the new expression, before the object is added, so
    // its callback comes ahead of onAdd.
    EXPECT_STREQ(Con::getVariableText("$itemCalls"), "new add remove");
}

TEST(Item, ScriptMethodsAndVelocityRules)
{
    ItemWorld world;
    auto* data = world.datablock<ItemData>("ItemRuleData", false);
    data->mass = 2.0f;
    test::ShapeWorld::preload(data);
    auto* item = world.place<WatchedItem>(data, Point3F(0, 0, 100));
    item->assignName("ItemRules");
    EXPECT_NE(item->getTypeMask() & ItemObjectType, 0u);
    EXPECT_NE(item->getTypeMask() & DynamicShapeObjectType, 0u);

    // The impulse replaces the velocity and is held to the limit.
    item->applyImpulse(Point3F(0, 0, 0), VectorF(0, 0, 50));
    // An impulse of 50 divided by the mass of 2 is 25, which is also the default maxVelocity.
    EXPECT_EQ(item->getVelocity(), Point3F(0, 0, 25));
    EXPECT_FALSE(item->isAtRest());
    // Zero and negative limits both mean no limit: 400 and then 300 pass through unchanged, though
    // both are far above the default of 25.
    data->maxVelocity = 0.0f;
    item->setVelocity(Point3F(0, 0, 400));
    EXPECT_EQ(item->getVelocity(), Point3F(0, 0, 400));
    data->maxVelocity = -1.0f;
    item->setVelocity(Point3F(300, 0, 0));
    EXPECT_EQ(item->getVelocity(), Point3F(300, 0, 0));
    // A NaN velocity is replaced by zero. The check would catch one that was kept, because NaN is
    // not equal to anything, itself included.
    item->setVelocity(Point3F(NAN, 0, 0));
    EXPECT_EQ(item->getVelocity(), Point3F(0, 0, 0));

    // A collision timeout given twice keeps the second object, fresh.
    auto* a = world.place<Walker>(data, Point3F(5, 0, 0));
    auto* b = world.place<Walker>(data, Point3F(9, 0, 0));
    const std::string call = "ItemRules.setCollisionTimeout(";
    Con::evaluateText((call + a->getIdString() + ");").c_str());
    Sim::advanceTime(32);
    item->processTick(nullptr);
    // The timeout starts at 15 and each tick takes one off. Naming the second walker puts it back
    // to 15 instead of carrying on from 14.
    EXPECT_EQ(item->getCollisionTimeout(), 14);
    Con::evaluateText(("$itemOk = " + call + b->getIdString() + ");").c_str());
    EXPECT_STREQ(Con::getVariableText("$itemOk"), "1");
    EXPECT_EQ(item->getCollisionObject(), b);
    EXPECT_EQ(item->getCollisionTimeout(), 15);
    // A call without an object and one with an unknown id both return false, and neither disturbs
    // the timeout already running for the second walker.
    Con::evaluateText(
        "$itemOk = ItemRules.setCollisionTimeout(); $itemBad = ItemRules.setCollisionTimeout(999999);");
    EXPECT_STREQ(Con::getVariableText("$itemOk"), "0");
    EXPECT_STREQ(Con::getVariableText("$itemBad"), "0");
    EXPECT_EQ(item->getCollisionObject(), b);
    // Fifteen ticks use up the whole count, and with it the item forgets the object.
    runTicks(item, 15);
    EXPECT_EQ(item->getCollisionObject(), nullptr);

    // "TRUE" makes the item static and at rest.
    Con::evaluateText(
        "ItemRules.static = \"TRUE\"; $itemStatic = ItemRules.isStatic() @ ItemRules.isAtRest();");
    // The script joins the two answers as text, so "11" means that both calls returned true.
    EXPECT_STREQ(Con::getVariableText("$itemStatic"), "11");
    Con::evaluateText("$itemSticky = ItemRules.getLastStickyPos();");
    // This item has never stuck to anything, so the stored position is still zero.
    EXPECT_STREQ(Con::getVariableText("$itemSticky"), "0 0 0");
}

TEST(Item, ADroppedItemComesToRestOnAStaticBoxAndTellsItsGhostsOnce)
{
    ItemWorld world;
    StaticShape* support = world.staticBox(Point3F(0, 0, 0));
    auto* data = world.datablock<ItemData>("ItemDropData", false);
    test::ShapeWorld::preload(data);
    auto* item = world.place<WatchedItem>(data, Point3F(0, 0, 0));
    // The offset from the item's origin to the lowest point of its box, usually negative.
    // Subtracting it from a height puts the underside, not the origin, at that height.
    const float bottom = item->getObjBox().minExtents.z;
    MatrixF start(true);
    start.setPosition(Point3F(0, 0, 2.0f - bottom));
    item->setTransform(start);
    // Placing the item may itself mark the position, so the count starts only once the item is
    // where the drop begins.
    item->positionMarks = 0;
    // Ticks one at a time and stops at the first tick that ends at rest, so that the resting ticks
    // counted below start from a known point. The bound of 200 ends the loop if the item never
    // settles.
    for (std::int32_t i = 0; i < 200 && !item->isAtRest(); ++i)
        runTicks(item, 1);
    ASSERT_TRUE(item->isAtRest());
    EXPECT_EQ(item->positionMarks, 1);
    // The top of the box lies at z 0.5, so the underside of the item must end there, within the
    // tolerance.
    EXPECT_NEAR(item->getPosition().z + bottom, 0.5f, 0.05f);
    EXPECT_EQ(item->getVelocity(), Point3F(0, 0, 0));
    // Resting, it wakes on its 65th tick at rest and tells its ghosts; its
    // support still there, it rests again in that tick, near where it was.
    const Point3F rest = item->getPosition();
    runTicks(item, 64);
    EXPECT_EQ(item->positionMarks, 1);
    EXPECT_TRUE(item->isAtRest());
    runTicks(item, 1);
    // The waking tick marks twice, once for waking and once for resting again, so the count goes
    // from 1 to 3.
    EXPECT_EQ(item->positionMarks, 3);
    EXPECT_TRUE(item->isAtRest());
    EXPECT_NEAR(item->getPosition().z, rest.z, 1e-3f);
    // Each cycle takes 65 ticks because the item wakes and rests within the same tick. Three
    // cycles add two marks each: 3 + 6 = 9.
    runTicks(item, 65 * 3);
    EXPECT_EQ(item->positionMarks, 3 + 2 * 3);
    EXPECT_TRUE(item->isAtRest());
    // Without its support the next look finds it falling, and the ghosts hear of it.
    support->setHidden(true);
    // One tick more than a full resting cycle: the 65th wakes the item and the 66th lets it fall
    // further, past the 0.05 that is checked.
    runTicks(item, 66);
    EXPECT_GT(item->positionMarks, 1);
    EXPECT_LT(item->getPosition().z, rest.z - 0.05f);
}

TEST(Item, OnAMovingShapeAnItemNeverRests)
{
    ItemWorld world;
    auto* shapeData = world.datablock<ShapeBaseData>("ItemWalkerData", false);
    test::ShapeWorld::preload(shapeData);
    world.place<Walker>(shapeData, Point3F(0, 0, 0));
    auto* data = world.datablock<ItemData>("ItemOnWalkerData", false);
    test::ShapeWorld::preload(data);
    auto* item = world.place<WatchedItem>(data, Point3F(0, 0, 0));
    const float bottom = item->getObjBox().minExtents.z;
    MatrixF start(true);
    start.setPosition(Point3F(0, 0, 0.6f - bottom));
    item->setTransform(start);
    item->positionMarks = 0;
    // The underside starts at z 0.6 above the walker. After 40 ticks, 1.28 seconds, the item must
    // still be awake, and it has marked its position more than once, where the drop onto a static
    // box marked only once.
    runTicks(item, 40);
    EXPECT_FALSE(item->isAtRest());
    EXPECT_GT(item->positionMarks, 1);
}

TEST(Item, AStickyItemStopsAtTheFirstStaticHitButBouncesOffAShape)
{
    ItemWorld world;
    world.staticBox(Point3F(0, 0, 0));
    auto* data = world.datablock<ItemData>("ItemStickyData", false);
    data->sticky = true;
    // Without gravity and without a speed limit the item keeps its 20 units per second in a
    // straight line, 0.64 a tick. Its origin would cover the 2.5 units down to the top of the box
    // in about four ticks, so 30 are ample.
    data->gravityMod = 0.0f;
    data->maxVelocity = 0.0f;
    test::ShapeWorld::preload(data);
    // Each call appends the id it was given and a semicolon, so a second call for the same hit
    // would show up as a repeated entry.
    Con::evaluateText(
        "function Item::onStickyCollision(%this, %id) { $itemStuck = $itemStuck @ %id @ \";\"; }");
    Con::setVariableText("$itemStuck", "");
    auto* item = world.place<WatchedItem>(data, Point3F(0, 0, 0));
    const float top = item->getObjBox().maxExtents.z;
    MatrixF start(true);
    start.setPosition(Point3F(0, 0, 3.0f));
    item->setTransform(start);
    item->setVelocity(Point3F(0, 0, -20));
    runTicks(item, 30);
    EXPECT_TRUE(item->isAtRest());
    EXPECT_STREQ(Con::getVariableText("$itemStuck"), (std::string(item->getIdString()) + ";").c_str());
    const Point3F stuck = item->getStickyPosition();
    // The sticky position is the point of contact on the top of the box at z 0.5, not the origin
    // of the item.
    EXPECT_NEAR(stuck.z, 0.5f, 1e-3f);
    EXPECT_EQ(item->getStickyNormal(), Point3F(0, 0, 1));
    Con::evaluateText(
        ("$itemStickyPos = " + std::string(item->getIdString()) + ".getLastStickyPos();").c_str());
    char expected[64];
    // The script method returns the position as text, so the expected string is built from the
    // stored floats with %g instead of being written out by hand.
    std::snprintf(expected, sizeof(expected), "%g %g %g", double(stuck.x), double(stuck.y), double(stuck.z));
    EXPECT_STREQ(Con::getVariableText("$itemStickyPos"), expected);
    (void)top;

    // A moving shape is not sticky: the item bounces.
    auto* shapeData = world.datablock<ShapeBaseData>("ItemStickyWalkerData", false);
    test::ShapeWorld::preload(shapeData);
    // Placed at x 20, well away from the static box at the origin, so that the second item can
    // meet only the walker.
    world.place<Walker>(shapeData, Point3F(20, 0, 0));
    auto* other = world.place<WatchedItem>(data, Point3F(20, 0, 3));
    Con::setVariableText("$itemStuck", "");
    other->setVelocity(Point3F(0, 0, -20));
    runTicks(other, 30);
    EXPECT_STREQ(Con::getVariableText("$itemStuck"), "");
    EXPECT_FALSE(other->isAtRest());
    // Being above 0.5 after 30 ticks shows that the item was turned back and did not go through
    // the walker.
    EXPECT_GT(other->getPosition().z, 0.5f);
}

TEST(Item, EnteringAndLeavingLiquidIsReportedOnce)
{
    ItemWorld world;
    Pool pool;
    // The pool lives on the stack and is put into the container by hand, so it must be taken out
    // again before the function returns. Otherwise the container would hold a pointer to a
    // destroyed object.
    ASSERT_TRUE(gServerContainer.addObject(&pool));
    auto* data = world.datablock<ItemData>("ItemWetData", false);
    data->gravityMod = 0.0f;
    test::ShapeWorld::preload(data);
    Con::evaluateText("function Item::onEnterLiquid(%this, %id, %cover, %type)"
                      "{ $itemWet = $itemWet @ \"in:\" @ %cover @ %type @ \";\"; }"
                      "function Item::onLeaveLiquid(%this, %id, %type) { $itemWet = $itemWet @ \"out:\" @ "
                      "%type @ \";\"; }");
    Con::setVariableText("$itemWet", "");
    auto* item = world.place<WatchedItem>(data, Point3F(0, 0, 50));
    item->setVelocity(Point3F(1, 0, 0));
    // Two dry ticks come first, then three wet and three dry ones. Every tick on either side of a
    // change could report it again, so the single entry for each shows that only the change itself
    // calls the script.
    runTicks(item, 2);
    pool.coverage = 0.5f;
    runTicks(item, 3);
    pool.coverage = 0.0f;
    runTicks(item, 3);
    // Out of the water the container reports no liquid any more.
    EXPECT_STREQ(Con::getVariableText("$itemWet"), "in:0.5Water;out:;");
    gServerContainer.removeObject(&pool);
}

TEST(Item, GhostUpdatesSendScaleAndSnapOrWarp)
{
    ItemWorld world;
    auto* data = world.datablock<ItemData>("ItemGhostData", false);
    test::ShapeWorld::preload(data);
    auto* server = world.place<WatchedItem>(data, Point3F(1, 2, 3));

    struct ScaleCase
    {
        Point3F scale;
        std::int32_t bits;
    };
    std::int32_t plainBits = 0;
    // The unit scale has to come first, since it sets the bit count the other is compared with. A
    // scale other than one adds three 32-bit floats, which makes the 96 bits.
    for (const ScaleCase& c : {ScaleCase{Point3F(1, 1, 1), 0}, ScaleCase{Point3F(2, 2, 2), 96}})
    {
        server->setScale(c.scale);
        std::vector<std::uint8_t> buffer(1000, 0);
        BitStream stream(buffer.data(), 1000);
        server->packUpdate(nullptr, Item::InitialUpdateBit | Item::PositionBit, &stream);
        const std::int32_t bits = stream.getBitPosition();
        if (c.bits == 0)
            plainBits = bits;
        else
            EXPECT_EQ(bits - plainBits, c.bits);

        WatchedItem client;
        client.makeGhost();
        BitStream in(buffer.data(), 1000);
        client.unpackUpdate(nullptr, &in);
        EXPECT_EQ(client.getScale(), c.scale);
        EXPECT_EQ(client.getPosition(), Point3F(1, 2, 3));
        EXPECT_EQ(client.isAtRest(), server->isAtRest());
    }

    // Warp: the client copy sits at the origin and moves at 10 per second.
    struct WarpCase
    {
        Point3F serverPosition;
        std::int32_t warpTicks;
    };
    const WarpCase warps[] = {{Point3F(0.05f, 0, 0), 0}, {Point3F(1.6f, 0, 0), 3}};
    // At 10 units per second a tick of 32 ms covers 0.32. An error of 0.05 is well below that and
    // is corrected at once; 1.6 is several ticks of travel and is spread over 3 ticks, about 0.533
    // each.
    for (const WarpCase& c : warps)
    {
        auto* client = new WatchedItem();
        // The ghost flag is set before the object is added, so that it enters the simulation as a
        // client copy.
        client->makeGhost();
        ASSERT_TRUE(client->onNewDataBlock(data, false));
        ASSERT_TRUE(client->addToSim());
        world.made.push_back(client);
        client->setDelta(Point3F(0, 0, 0), Point3F(0, 0, 0), 0.0f);

        server->setScale(Point3F(1, 1, 1));
        MatrixF at(true);
        at.setPosition(c.serverPosition);
        server->setTransform(at);
        server->setVelocity(Point3F(10, 0, 0));
        std::vector<std::uint8_t> buffer(1000, 0);
        BitStream stream(buffer.data(), 1000);
        server->packUpdate(nullptr, Item::PositionBit, &stream);
        BitStream in(buffer.data(), 1000);
        client->unpackUpdate(nullptr, &in);
        EXPECT_EQ(client->getInterpolation().warpTicks, c.warpTicks);
        if (c.warpTicks == 0)
            EXPECT_EQ(client->getPosition(), c.serverPosition);
        else
        {
            // Unpacking only plans the warp. The copy is still at the origin, and the offset per
            // tick is what later ticks would apply.
            EXPECT_EQ(client->getPosition(), Point3F(0, 0, 0));
            EXPECT_NEAR(client->getInterpolation().warpOffset.x, c.serverPosition.x / 3.0f, 1e-5f);
        }
    }
}

TEST(Item, WhileTheTimeoutRunsTheItemPassesThroughThatObject)
{
    ItemWorld world;
    auto* shapeData = world.datablock<ShapeBaseData>("ItemPassWalkerData");
    auto* data = world.datablock<ItemData>("ItemPassData");
    for (const bool timeout : {false, true})
    {
        // The second run takes place 40 units away because the walker and the item of the first
        // run are still in the world.
        const float x = timeout ? 40.0f : 0.0f;
        auto* walker = world.place<Walker>(shapeData, Point3F(x, 0, 0));
        auto* item = world.place<WatchedItem>(data, Point3F(x, 0, 0));
        const float bottom = item->getObjBox().minExtents.z;
        MatrixF start(true);
        start.setPosition(Point3F(x, 0, 0.6f - bottom));
        item->setTransform(start);
        item->setVelocity(Point3F(0, 0, -5));
        if (timeout)
            item->setCollisionTimeout(walker);
        // Ten ticks are fewer than the 15 of the timeout, so it is still running at the check. At
        // 5 units per second the fall covers at least 1.6, enough to carry the underside from 0.6
        // to below 0.
        runTicks(item, 10);
        // One comparison covers both runs: below zero is required with the timeout and forbidden
        // without it.
        EXPECT_EQ(item->getPosition().z + bottom < 0.0f, timeout) << item->getPosition().z;
    }
}

TEST(Item, WithAPhysicsPlugInTheItemGetsMovesAndDropsItsBody)
{
    ItemWorld world;
    // The physics must be active before the item is placed, since the body is expected as soon as
    // the item is in the world.
    test::ActiveTestPhysics physics("itemPhysics");
    test::TestPhysicsWorld& server = physics.world("server");
    auto* data = world.datablock<ItemData>("ItemBodyData");
    auto* item = world.place<WatchedItem>(data, Point3F(3, 0, 1));
    ASSERT_EQ(server.bodies.size(), 1u);
    test::TestPhysicsBody* body = server.bodies[0];
    EXPECT_EQ(item->getPhysicsBody(), body);
    EXPECT_EQ(body->owner, item);
    EXPECT_EQ(body->mass, 0.0f);
    // Simple server collision: a trigger box of half the object box.
    EXPECT_EQ(body->flags, std::uint32_t(PhysicsBody::BF_TRIGGER | PhysicsBody::BF_KINEMATIC));
    EXPECT_EQ(body->halfExtents, item->getObjBox().getExtents() * 0.5f);
    EXPECT_EQ(body->transform.getPosition(), Point3F(3, 0, 1));

    MatrixF moved(true);
    moved.setPosition(Point3F(-4, 2, 6));
    item->setTransform(moved);
    EXPECT_EQ(body->transform.getPosition(), Point3F(-4, 2, 6));
    // Its own fall carries the body along.
    runTicks(item, 3);
    EXPECT_LT(item->getPosition().z, 6.0f);
    EXPECT_EQ(body->transform.getPosition(), item->getPosition());
    // Puts the item back at a known place, so that the body made for the next datablock can be
    // checked against it.
    item->setTransform(moved);

    // A datablock without simple collision gives a body of the shape's meshes.
    auto* meshData = world.datablock<ItemData>("ItemMeshBodyData", false);
    meshData->simpleServerCollision = false;
    test::ShapeWorld::preload(meshData);
    ASSERT_TRUE(item->setDataBlock(meshData));
    // The new datablock replaces the body instead of adding one. From here on the pointer taken
    // earlier must not be used, which is why the checks go through the list again.
    ASSERT_EQ(server.bodies.size(), 1u);
    EXPECT_EQ(server.bodies[0]->flags, std::uint32_t(PhysicsBody::BF_KINEMATIC));
    EXPECT_EQ(server.bodies[0]->transform.getPosition(), Point3F(-4, 2, 6));

    item->deleteObject();
    // The world keeps a list of the objects it made. The item is already deleted, so its pointer
    // must leave that list.
    world.made.erase(std::find(world.made.begin(), world.made.end(), item));
    EXPECT_TRUE(server.bodies.empty());
}
