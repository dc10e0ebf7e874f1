// The shadow settings of shape datablocks, and shapes: their datablock,
// their ticking and their move triggers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "lighting/common/sceneObjectLightingPlugin.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/shapes/shapeBase.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

TEST(ShapeBaseData, ShadowSettingsHaveTheirDefaultsAndTravelWithTheDatablock)
{
    test::ScriptEngine engine;
    ShapeBaseData server;
    EXPECT_EQ(server.shadowSize, 128);
    EXPECT_EQ(server.shadowProjectionDistance, 10.0f);
    EXPECT_EQ(server.shadowSphereAdjust, 1.0f);
    server.shadowSize = 512;
    server.shadowProjectionDistance = 4.5f;
    server.shadowSphereAdjust = 0.75f;
    // Filled with zeros and larger than the record; the reader is given the same size as the
    // writer.
    std::vector<std::uint8_t> buffer(600, 0);
    {
        BitStream stream(buffer.data(), 600);
        server.packData(&stream);
    }
    ShapeBaseData client;
    {
        // A new stream starts at bit 0, whereas the writing one stands at the end of the record.
        BitStream stream(buffer.data(), 600);
        client.unpackData(&stream);
    }
    // The client began with the defaults 128, 10 and 1, so these values can only have come from
    // the stream.
    EXPECT_EQ(client.shadowSize, 512);
    EXPECT_EQ(client.shadowProjectionDistance, 4.5f);
    EXPECT_EQ(client.shadowSphereAdjust, 0.75f);
}

TEST(ShapeBase, TheFadeStartsFullyShown)
{
    test::ScriptEngine engine;
    ShapeBase shape;
    EXPECT_EQ(shape.getFadeVal(), 1.0f);
    EXPECT_EQ(shape.getShapeBaseData(), nullptr);
    shape.setFadeVal(0.25f);
    EXPECT_EQ(shape.getFadeVal(), 0.25f);
}

namespace
{
/// A shape that can be made the client's copy.
class ClientShape : public ShapeBase
{
public:
    // Sets the flag alone, without a connection or a server object. Call it before whatever is to
    // run the client's path.
    void makeGhost() { mNetFlags |= ClientGhost; }
};

// Registers a datablock under a fixed id and preloads it. The caller must delete it, after the
// shapes that use it, and must pick an id that is free at that moment. Without a shape file,
// preload still succeeds.
ShapeBaseData* shapeDataAt(SimObjectId id, const std::string& name, const std::string& shapeFile = "")
{
    auto* data = new ShapeBaseData();
    data->assignName(name.c_str());
    if (!shapeFile.empty())
        data->shapeName = StringTable::get().insert(shapeFile.c_str());
    // Goes through the field's setter so that the mass guard runs and turns -3 into 0.01;
    // assigning the member would bypass it.
    data->setDataField(StringTable::get().insert("mass"), nullptr, "-3");
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a pointer.
    EXPECT_TRUE(data->addToSim(id));
    String error;
    EXPECT_TRUE(data->preload(true, error)) << error.c_str();
    return data;
}
} // namespace

TEST(ShapeBase, WithoutADatablockTheShapeIsNotAdded)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    auto* shape = new ShapeBase();
    shape->assignName("SbNoDataShape");
    EXPECT_FALSE(shape->addToSim());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ShapeBase::onAdd - no datablock on shape " +
                                                         std::to_string(shape->getId()) +
                                                         ":ShapeBase (SbNoDataShape)"));
    // The shape was refused by the simulation, so it is deleted directly instead of through
    // deleteObject.
    delete shape;
    // Both bits must be in the mask; comparing with the pair, not with zero, catches the loss of
    // either.
    EXPECT_EQ(ShapeBase().getTypeMask() & (ShapeBaseObjectType | LightObjectType),
              ShapeBaseObjectType | LightObjectType);
}

TEST(ShapeBase, ANewDatablockBringsItsShapeAndMass)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbobject");
    // The file is written through its native path, while the datablock names it by its path in the
    // mounted folder.
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    ShapeBaseData* data = shapeDataAt(50, "SbShapeData", folder.path("s.dts"));
    auto* shape = new ShapeBase();
    // The datablock comes before addToSim, since adding a shape without one fails.
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    ASSERT_NE(shape->getShapeInstance(), nullptr);
    EXPECT_EQ(shape->getObjBox(), data->shapeResource->bounds);
    // The datablock was given -3, so this is the guarded mass, passed on to the shape.
    EXPECT_EQ(shape->getMass(), 0.01f);
    EXPECT_EQ(shape->getShapeBaseData(), data);
    EXPECT_TRUE(shape->isTicking());

    // Hidden shapes do not tick; shown again they do.
    shape->setHidden(true);
    EXPECT_FALSE(shape->isTicking());
    // Hiding twice is no different from hiding once: no count is kept, and the single
    // setHidden(false) below starts the ticking again.
    shape->setHidden(true);
    EXPECT_FALSE(shape->isTicking());
    shape->setHidden(false);
    EXPECT_TRUE(shape->isTicking());

    // A datablock replacing another resets what the lighting built.
    struct CountingLighting : SceneObjectLightingPlugin
    {
        void resetLighting() override { ++resets; }
        std::uint32_t packUpdate() override { return 0; }
        void unpackUpdate() override {}
        int resets = 0;
    } lighting;
    // Attached after the first datablock is in place, so the one reset counted below belongs to
    // the replacement.
    shape->setLightingPlugin(&lighting);
    ShapeBaseData* second = shapeDataAt(52, "SbShapeData2", folder.path("s.dts"));
    ASSERT_TRUE(shape->setDataBlock(second));
    EXPECT_EQ(lighting.resets, 1);
    // The plugin is a local object, so the shape must let go of it before the plugin's life ends.
    shape->setLightingPlugin(nullptr);

    // A datablock of another kind is refused.
    auto* other = new GameBaseData();
    ASSERT_TRUE(other->addToSim(51));
    // Called directly to see the answer itself: a plain GameBaseData is not a ShapeBaseData, so
    // false comes back.
    EXPECT_FALSE(shape->onNewDataBlock(other, false));
    // The shape goes first, then the datablocks it was given.
    shape->deleteObject();
    other->deleteObject();
    second->deleteObject();
    data->deleteObject();
}

TEST(ShapeBase, TriggerChangesRaiseOnTriggerInOrderOnTheServerOnly)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseData* data = shapeDataAt(52, "SbTriggerData");
    // The function is in the namespace of the datablock's name. It appends to the variable, so the
    // text records the order of calls as well as their number.
    Con::evaluateText("function SbTriggerData::onTrigger(%this, %obj, %index, %state)"
                      "{ $sbTriggers = $sbTriggers @ %index @ \":\" @ %state @ \" \"; }");
    Con::setVariableText("$sbTriggers", "");
    auto* server = new ShapeBase();
    ASSERT_TRUE(server->setDataBlock(data));
    ASSERT_TRUE(server->addToSim());

    Move move;
    // Set in the order 5, 0, 2, but the callbacks below come as 0, 2, 5: triggers are compared by
    // rising index.
    move.trigger[5] = true;
    move.trigger[0] = true;
    move.trigger[2] = true;
    server->processTick(&move);
    // The same move again adds nothing to the text, because only a change from the stored state
    // raises the callback.
    server->processTick(&move);
    EXPECT_STREQ(Con::getVariableText("$sbTriggers"), "0:1 2:1 5:1 ");
    // Held triggers alone do not count as motion; the y of 0.5 set below does.
    EXPECT_FALSE(server->isMoveMotion());
    move.trigger[2] = false;
    move.y = 0.5f;
    server->processTick(&move);
    // Triggers 0 and 5 are still held, so only the release of 2 is added.
    EXPECT_STREQ(Con::getVariableText("$sbTriggers"), "0:1 2:1 5:1 2:0 ");
    EXPECT_TRUE(server->isMoveMotion());
    EXPECT_TRUE(server->getTriggerState(5));
    EXPECT_FALSE(server->getTriggerState(2));
    EXPECT_FALSE(server->getTriggerState(6));

    ClientShape client;
    client.makeGhost();
    // This copy is never added to the simulation, so it is handed its datablock directly.
    ASSERT_TRUE(client.onNewDataBlock(data, false));
    Con::setVariableText("$sbTriggers", "");
    client.processTick(&move);
    EXPECT_STREQ(Con::getVariableText("$sbTriggers"), "");
    // The move still holds trigger 0, yet the client's copy neither raises the callback nor stores
    // the state.
    EXPECT_FALSE(client.getTriggerState(0));
    server->deleteObject();
    data->deleteObject();
}

namespace
{
/// A shape that counts its finished fades and the times it marks its cloak
/// bit.
class FadingShape : public ClientShape
{
public:
    void onFadeComplete() override { ++completed; }
    void markDirtyBits(std::uint32_t bits) override
    {
        if (bits & CloakBit)
            ++cloakMarks;
        // Passed on after counting, so the shape's network bits are still marked as usual.
        ClientShape::markDirtyBits(bits);
    }
    std::int32_t completed = 0;
    std::int32_t cloakMarks = 0;
};
} // namespace

TEST(ShapeBase, TheCloakLevelFollowsTheRequestAtTheCloakSpeed)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    struct Case
    {
        // The value is a time, not a rate: 0.5 s at 60 frames a second takes 30 frames. With 0 the
        // level is full after one frame.
        const char* speed;
        std::int32_t frames;
    } cases[] = {{"0.5", 30}, {"0", 1}};
    ShapeBaseData* data = shapeDataAt(60, "SbCloakData");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        Con::setVariableText("$SB::CloakSpeed", c.speed);
        FadingShape shape;
        ASSERT_TRUE(shape.setDataBlock(data));
        ASSERT_TRUE(shape.addToSim());
        shape.setCloakedState(true);
        // The request alone moves nothing on a shape that has been added; the level changes only
        // as time advances.
        EXPECT_EQ(shape.getCloakLevel(), 0.0f);
        std::int32_t frames = 0;
        // The cap of 100 frames ends the loop if the level never gets to 1, and the frame check
        // then fails.
        while (shape.getCloakLevel() < 1.0f && frames < 100)
        {
            shape.advanceTime(1.0f / 60.0f);
            ++frames;
        }
        // One frame of slack, because repeated sums of 1/60 in floats may reach 1 a frame early or
        // late.
        EXPECT_NEAR(frames, c.frames, 1);
        shape.setCloakedState(false);
        // A step far longer than the fade must stop at exactly 0 and not run below it.
        shape.advanceTime(100.0f);
        EXPECT_EQ(shape.getCloakLevel(), 0.0f);
        // The shape lives on the stack, so it leaves the simulation before the end of the loop
        // body destroys it.
        shape.removeFromSim();
    }
    // The variable is global, so 0.5 is put back for the code that runs after.
    Con::setVariableText("$SB::CloakSpeed", "0.5");
    data->deleteObject();

    // A ghost not yet added takes the level at once.
    FadingShape ghost;
    ghost.makeGhost();
    ghost.setCloakedState(true);
    EXPECT_EQ(ghost.getCloakLevel(), 1.0f);
}

TEST(ShapeBase, TheShapeGlobalsCarryTheirHelpTexts)
{
    test::ScriptEngine engine;
    const std::pair<const char*, const char*> globals[] = {
        {"$SB::DFDec", "Speed to reduce the damage flash effect per tick."},
        {"$SB::WODec", "Speed to reduce the whiteout effect per tick."},
        {"$SB::FullCorrectionDistance", "Distance at which a weapon's muzzle vector is fully corrected to "
                                        "match where the player is looking."},
        {"$SB::CloakSpeed", "Time to cloak, in seconds."},
    };
    for (const auto& [name, help] : globals)
    {
        const VariableEntry* entry = Con::findGlobalVariable(name);
        // ASSERT, since the next line would otherwise go through a null entry.
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_STREQ(entry->getUsage() ? entry->getUsage() : "", help) << name;
    }
}

TEST(ShapeBase, AServerFadeWaitsItsDelayAndEndsOnce)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    FadingShape shape;
    // The fade lasts 1 s after a delay of 2 s, and true fades out. Starting marks the cloak bit
    // once.
    shape.startFade(1.0f, 2.0f, true);
    EXPECT_EQ(shape.cloakMarks, 1);
    std::int32_t ticks = 0;
    while (shape.isFading() && ticks < 200)
    {
        // The server does not step the value: it stays at 1 through the delay and the fade, and
        // drops to 0 only at the end.
        EXPECT_EQ(shape.getFadeVal(), 1.0f);
        const std::int32_t marks = shape.cloakMarks;
        shape.processTick(nullptr);
        ++ticks;
        // Marked again in the tick in which 2 s pass.
        if (shape.cloakMarks != marks)
        {
            // A tick is 32 ms: 62 ticks make 1.984 s and 63 make 2.016 s, so the delay is over in
            // tick 63.
            EXPECT_EQ(ticks, 63);
        }
    }
    EXPECT_EQ(shape.cloakMarks, 2);
    // 93 ticks make 2.976 s and 94 make 3.008 s.
    EXPECT_EQ(ticks, 94); // the first tick past 3 s
    EXPECT_EQ(shape.getFadeVal(), 0.0f);
    EXPECT_EQ(shape.completed, 1);

    // Negative times count as 0: the next tick ends the fade.
    shape.startFade(-1.0f, -5.0f, false);
    // A fade in shows 0 from the moment it starts, even when it has no length.
    EXPECT_EQ(shape.getFadeVal(), 0.0f);
    shape.processTick(nullptr);
    EXPECT_FALSE(shape.isFading());
    EXPECT_EQ(shape.getFadeVal(), 1.0f);
    EXPECT_EQ(shape.completed, 2);
}

TEST(ShapeBase, AClientFadeRunsPerFrame)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    FadingShape shape;
    shape.makeGhost();
    shape.startFade(1.0f, 0.0f, true);
    shape.advanceTime(0.25f);
    // The client takes the value from the time passed: a quarter of a 1 s fade out leaves 0.75.
    EXPECT_FLOAT_EQ(shape.getFadeVal(), 0.75f);
    shape.startFade(1.0f, 0.0f, false);
    shape.advanceTime(0.25f);
    // The new fade starts over from 0 and does not carry on from 0.75, which would have given 1.
    EXPECT_FLOAT_EQ(shape.getFadeVal(), 0.25f);
    shape.advanceTime(1.0f);
    EXPECT_FALSE(shape.isFading());
    EXPECT_EQ(shape.getFadeVal(), 1.0f);
    // The fade out was replaced before its end, so only the fade in counts as finished.
    EXPECT_EQ(shape.completed, 1);
}

TEST(ShapeBase, WhiteOutIsClampedAndDecaysEachTick)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    FadingShape shape;
    struct Case
    {
        float level;
        float stored;
    } cases[] = {{2.0f, 1.5f}, {-1.0f, 0.0f}, {0.7f, 0.7f}};
    for (const Case& c : cases)
    {
        shape.setWhiteOut(c.level);
        EXPECT_EQ(shape.getWhiteOut(), c.stored);
    }
    shape.setWhiteOut(0.1f);
    // From 0.1 the level must outlast 14 ticks and be gone at the 15th, so a steady loss per tick
    // has to lie between about 0.0067 and 0.0071.
    for (std::int32_t i = 0; i < 14; ++i)
        shape.processTick(nullptr);
    EXPECT_GT(shape.getWhiteOut(), 0.0f);
    shape.processTick(nullptr);
    // The last step takes off more than is left, so exactly 0 shows that the level stops there and
    // does not turn negative.
    EXPECT_EQ(shape.getWhiteOut(), 0.0f);
}
