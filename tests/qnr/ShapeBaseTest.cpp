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
#include "qnr/gamebase/moveManager.h"
#include "qnr/shapeBase.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

// Checks shape datablocks and shapes from construction through ticking, mostly without a network
// connection. Datablock settings are packed into a memory buffer and read back by a second object,
// while the shape tests follow a datablock from its script fields into the shape that adopts it.
// Registration depends on that datablock, so it is set before addToSim, and shapes are deleted
// before the datablock they use. Trigger tests feed moves straight into processTick and read the
// result from a script variable. Each test builds its own script engine, and a sim kernel where
// objects are registered.
TEST(ShapeBaseData, ShadowSettingsHaveTheirDefaultsAndTravelWithTheDatablock)
{
    test::ScriptEngine engine;
    ShapeBaseData server;
    EXPECT_EQ(server.shadowSize, 128);
    EXPECT_EQ(server.shadowProjectionDistance, 10.0f);
    EXPECT_EQ(server.shadowSphereAdjust, 1.0f);
    // The new values differ from the defaults checked above, so a match on the client can only
    // come from the stream. Both fractions are exact in binary, which allows exact comparison.
    server.shadowSize = 512;
    server.shadowProjectionDistance = 4.5f;
    server.shadowSphereAdjust = 0.75f;
    std::vector<std::uint8_t> buffer(600, 0);
    {
        BitStream stream(buffer.data(), 600);
        server.packData(&stream);
    }
    ShapeBaseData client;
    {
        // A second stream over the same buffer starts reading at its beginning, where the packed
        // data starts.
        BitStream stream(buffer.data(), 600);
        client.unpackData(&stream);
    }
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
    // The flags are not reachable from outside the class, so a subclass sets the ghost flag
    // directly. That gives client behaviour without a connection.
    void makeGhost() { mNetFlags |= ClientGhost; }
};

// Registers and preloads a datablock under the given id and name; the caller deletes it. An empty
// shapeFile leaves the shape name unset. The mass is deliberately out of range at -3, which the
// datablock test relies on.
ShapeBaseData* shapeDataAt(SimObjectId id, const std::string& name, const std::string& shapeFile = "")
{
    auto* data = new ShapeBaseData();
    data->assignName(name.c_str());
    if (!shapeFile.empty())
        data->shapeName = StringTable::get().insert(shapeFile.c_str());
    data->setDataField(StringTable::get().insert("mass"), nullptr, "-3");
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
    // Registration failed, so the object is released with plain delete instead of deleteObject.
    delete shape;
    EXPECT_EQ(ShapeBase().getTypeMask() & (ShapeBaseObjectType | LightObjectType),
              ShapeBaseObjectType | LightObjectType);
}

TEST(ShapeBase, ANewDatablockBringsItsShapeAndMass)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbobject");
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    ShapeBaseData* data = shapeDataAt(50, "SbShapeData", folder.path("s.dts"));
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    ASSERT_NE(shape->getShapeInstance(), nullptr);
    EXPECT_EQ(shape->getObjBox(), data->shapeResource->bounds);
    // The helper asked for a mass of -3; the shape ends up with the lower limit of 0.01.
    EXPECT_EQ(shape->getMass(), 0.01f);
    EXPECT_EQ(shape->getShapeBaseData(), data);
    EXPECT_TRUE(shape->isTicking());

    // Hidden shapes do not tick; shown again they do.
    shape->setHidden(true);
    EXPECT_FALSE(shape->isTicking());
    // Hiding twice needs only one showing to undo: the state is a flag, not a count, and ticking
    // must resume after the single call below.
    shape->setHidden(true);
    EXPECT_FALSE(shape->isTicking());
    shape->setHidden(false);
    EXPECT_TRUE(shape->isTicking());

    // A datablock of another kind is refused.
    auto* other = new GameBaseData();
    ASSERT_TRUE(other->addToSim(51));
    EXPECT_FALSE(shape->onNewDataBlock(other, false));
    shape->deleteObject();
    other->deleteObject();
    data->deleteObject();
}

TEST(ShapeBase, TriggerChangesRaiseOnTriggerInOrderOnTheServerOnly)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseData* data = shapeDataAt(52, "SbTriggerData");
    // Each call appends index:state, so the variable records both which triggers changed and in
    // what order.
    Con::evaluateText("function SbTriggerData::onTrigger(%this, %obj, %index, %state)"
                      "{ $sbTriggers = $sbTriggers @ %index @ \":\" @ %state @ \" \"; }");
    Con::setVariableText("$sbTriggers", "");
    auto* server = new ShapeBase();
    ASSERT_TRUE(server->setDataBlock(data));
    ASSERT_TRUE(server->addToSim());

    Move move;
    // Set in the order 5, 0, 2 but expected as 0, 2, 5: changes are reported by rising index.
    move.trigger[5] = true;
    move.trigger[0] = true;
    move.trigger[2] = true;
    server->processTick(&move);
    // The same move again changes no trigger, so it must add nothing to the record.
    server->processTick(&move);
    EXPECT_STREQ(Con::getVariableText("$sbTriggers"), "0:1 2:1 5:1 ");
    EXPECT_FALSE(server->isMoveMotion());
    // Only trigger 2 changes now, giving the single entry 2:0, while y makes the move count as
    // motion, which triggers alone did not.
    move.trigger[2] = false;
    move.y = 0.5f;
    server->processTick(&move);
    EXPECT_STREQ(Con::getVariableText("$sbTriggers"), "0:1 2:1 5:1 2:0 ");
    EXPECT_TRUE(server->isMoveMotion());
    EXPECT_TRUE(server->getTriggerState(5));
    EXPECT_FALSE(server->getTriggerState(2));
    EXPECT_FALSE(server->getTriggerState(6));

    // This copy lives on the stack and is never registered, so the datablock is handed to it
    // directly. The move still holds triggers 0 and 5, yet the client neither calls the script nor
    // records their state.
    ClientShape client;
    client.makeGhost();
    ASSERT_TRUE(client.onNewDataBlock(data, false));
    Con::setVariableText("$sbTriggers", "");
    client.processTick(&move);
    EXPECT_STREQ(Con::getVariableText("$sbTriggers"), "");
    EXPECT_FALSE(client.getTriggerState(0));
    server->deleteObject();
    data->deleteObject();
}
