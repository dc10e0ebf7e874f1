/*
 * Checks GameBase and its datablock mostly on objects built by hand: how an update is laid out bit
 * by bit, how datablocks bind and re-apply, floor lookup, the packet checksum, update priority,
 * persistent ids, and the script, exported and host callback entry points. The layout tests pack
 * into a zeroed buffer and compare the bits as text. The fixture gives each test its own script
 * engine and sim kernel. Other state outlives a test, such as the last error text, gGameMap, the
 * persistent id table and the hook log, so whoever changes it must put it back.
 */
#include "qnr/gamebase/gameBase.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameMap.h"
#include "qnr/camera/camera.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/gameSystems.h"
#include "qv/mapObjPersistentIds.h"
#include "sim/netConnection.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

// The single definition of this static member for the whole test program. The control object tests
// of GameConnection use the same type and need it in their link too.
ConcreteClassRep<test::TestControlObject>
    test::TestControlObject::sClassRep("TestControlObject", "TypeTestControlObject", &GameBase::sClassRep, "",
                                       nullptr, AbstractClassRep::GameGroupMask,
                                       AbstractClassRep::NetObjectKind);

namespace
{
/// The bits a stream holds up to its position, as '0' and '1'.
std::string bitsOf(std::vector<std::uint8_t>& buffer, std::int32_t count)
{
    // Reading restarts at bit 0, so the writer must have begun at the start of the buffer. The
    // count is the writer's bit position, which keeps the unused zeros behind it out of the text.
    BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    std::string bits;
    for (std::int32_t i = 0; i < count; ++i)
        bits += reader.readFlag() ? '1' : '0';
    return bits;
}

// Packs with a null connection and returns just the bits written, so a test can spell an expected
// layout as a string of sections.
std::string packedBits(GameBase& object, std::uint32_t mask)
{
    std::vector<std::uint8_t> buffer(256, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    (void)object.packUpdate(nullptr, mask, &stream);
    return bitsOf(buffer, stream.getBitPosition());
}

/// Packet data of a fixed run of bytes, for the checksum.
class BytesObject : public GameBase
{
public:
    // Ignores the connection, which lets the checksum test pass null for it.
    void writePacketData(GameConnection*, BitStream* stream) override
    {
        for (std::uint8_t byte : bytes)
            stream->write(byte);
        // With extraBits 3 the value 5 goes out as the bits 101 and the stream ends in the middle
        // of a byte.
        if (extraBits)
            stream->writeInt(0x5, extraBits);
    }
    std::vector<std::uint8_t> bytes;
    std::int32_t extraBits = 0;
};

class GameBases : public ::testing::Test
{
protected:
    // The last error text belongs to the class and not to one connection, so a message left by one
    // test would still be there in the next.
    void SetUp() override { NetConnection::setLastErrorText("%s", ""); }
    void TearDown() override { NetConnection::setLastErrorText("%s", ""); }

    // Registers a datablock under an id the test picks, so that the id can be predicted in packed
    // bits and return values. A failed registration is reported but the pointer still comes back.
    // The caller ends it with deleteObject.
    static GameBaseData* dataBlockAt(SimObjectId id, const char* name)
    {
        auto* data = new GameBaseData();
        data->assignName(name);
        EXPECT_TRUE(data->addToSim(id));
        return data;
    }

    // Members are built in this order and destroyed in reverse, so the script engine is there
    // before the sim kernel and outlives it.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

// Fixes the order of the sections: two scene bits, scale, datablock, game type. With a datablock
// that is 2 + 1 + 1 + 14 + 1 + 32 = 51 bits. A change on the packing side alone would shift
// everything a client reads after it.
TEST_F(GameBases, UpdateBitsOfScaleDatablockAndGameType)
{
    GameBase object;
    const std::string sceneBits = "00"; // SceneObject's part with nothing of it dirty
    // A fresh object has game type 0, so its 32 bits are all zero in whatever order they are
    // written.
    const std::string gameType(32, '0');
    // Unit scale: the section and its "not unit" flag, no floats.
    EXPECT_EQ(packedBits(object, SceneObject::ScaleMask), sceneBits + "10" + "0" + gameType);
    // Nothing dirty costs SceneObject's bits plus 34.
    EXPECT_EQ(packedBits(object, 0).size(), sceneBits.size() + 34);
    // The datablock section needs a datablock.
    EXPECT_EQ(packedBits(object, GameBase::DataBlockMask), sceneBits + "0" + "0" + gameType);

    struct Case
    {
        SimObjectId id;
        std::string idBits;
    };
    // The two ends of the id range: 16386 - 3 = 16383 = 2^14 - 1, so the offset just fills 14
    // bits. All zeros and all ones also read the same in either bit order.
    const Case cases[] = {{3, std::string(14, '0')}, {16386, std::string(14, '1')}};
    for (const Case& c : cases)
    {
        GameBaseData* data = dataBlockAt(c.id, ("UpdateBitsData" + std::to_string(c.id)).c_str());
        ASSERT_TRUE(object.setDataBlock(data));
        EXPECT_EQ(packedBits(object, GameBase::DataBlockMask),
                  sceneBits + "0" + "1" + c.idBits + "0" + gameType)
            << c.id;
        data->deleteObject();
    }
}

// First a round trip through packUpdate and unpackUpdate, then a stream written by hand, because
// packUpdate would not produce an id that names nothing.
TEST_F(GameBases, GhostUpdateAppliesScaleDatablockAndReportsUnknownIds)
{
    GameBaseData* data = dataBlockAt(40, "GhostUpdateData");
    test::TestControlObject server;
    ASSERT_TRUE(server.setDataBlock(data));
    // Three different factors, none of them 1, so the floats are really sent and a swapped axis
    // would show.
    server.setScale(Point3F(2.0f, 3.0f, 4.0f));

    std::vector<std::uint8_t> buffer(256, 0);
    {
        BitStream stream(buffer.data(), 256);
        (void)server.packUpdate(
            nullptr, std::uint32_t(SceneObject::ScaleMask) | std::uint32_t(GameBase::DataBlockMask), &stream);
    }
    test::TestControlObject ghost;
    // No connection creates this ghost, so the flag that marks it as the client's copy is set by
    // hand.
    ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
    {
        BitStream stream(buffer.data(), 256);
        ghost.unpackUpdate(nullptr, &stream);
    }
    EXPECT_EQ(ghost.getDataBlock(), data);
    EXPECT_EQ(ghost.getScale(), Point3F(2.0f, 3.0f, 4.0f));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // An id naming no GameBaseData: the error is recorded and the game type
    // after it still read.
    data->deleteObject();
    test::TestControlObject other;
    other.setNetFlags(other.getNetFlags() | NetObject::ClientGhost);
    std::vector<std::uint8_t> bytes(64, 0);
    {
        BitStream stream(bytes.data(), 64);
        stream.writeFlag(false); // scene flags
        stream.writeFlag(false); // mount
        stream.writeFlag(false); // scale
        stream.writeFlag(true);
        // 41 lies inside the datablock range but nothing is registered under it. It is the lookup
        // that fails here, not the range of the number.
        stream.writeRangedValue(41, SimDataBlock::FirstId, SimDataBlock::LastId);
        stream.writeFlag(false);
        stream.write(std::int32_t(4));
    }
    BitStream reader(bytes.data(), 64);
    static_cast<GameBase&>(other).unpackUpdate(nullptr, &reader);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet GameBase::unpackUpdate()");
    EXPECT_EQ(other.getGameType(), 4);
    // The refused id must leave the object without a datablock.
    EXPECT_EQ(other.getDataBlock(), nullptr);
}

// Follows the DataBlockMask bit through binding, adding, re-applying and switching. The dirty bits
// are cleared between steps so that each check sees just what the last call raised.
TEST_F(GameBases, DatablockBindingAndReload)
{
    GameBaseData* first = dataBlockAt(50, "BindingFirstData");
    GameBaseData* second = dataBlockAt(51, "BindingSecondData");
    auto* object = new GameBase();
    EXPECT_FALSE(object->setDataBlock(nullptr));
    // Not yet added: stored without any notice.
    EXPECT_TRUE(object->setDataBlock(first));
    EXPECT_EQ(object->getDirtyMask() & GameBase::DataBlockMask, 0u);
    ASSERT_TRUE(object->addToSim());
    // Adding the object raises the bit for the datablock stored earlier, so its first update
    // carries it.
    EXPECT_NE(object->getDirtyMask() & GameBase::DataBlockMask, 0u);
    object->clearDirtyBits(0xFFFFFFFFu);
    // Binding the datablock it already has succeeds but marks nothing dirty, so it costs no
    // update.
    EXPECT_TRUE(object->setDataBlock(first));
    EXPECT_EQ(object->getDirtyMask(), 0u);

    // Editing a datablock re-applies it to its users, and only to them.
    first->inspectPostApply();
    EXPECT_NE(object->getDirtyMask() & GameBase::DataBlockMask, 0u);
    object->clearDirtyBits(0xFFFFFFFFu);
    EXPECT_TRUE(object->setDataBlock(second));
    // Clears what the switch to the second datablock raised. The zero expected below then speaks
    // for first->inspectPostApply() alone and shows that the old link was dropped.
    object->clearDirtyBits(0xFFFFFFFFu);
    first->inspectPostApply();
    EXPECT_EQ(object->getDirtyMask(), 0u);
    second->inspectPostApply();
    EXPECT_NE(object->getDirtyMask() & GameBase::DataBlockMask, 0u);
    object->deleteObject();
    second->inspectPostApply(); // nobody listens any more
    first->deleteObject();
    second->deleteObject();
}

// Sends the two names through packData and unpackData, then follows mPacked: unpackData sets it
// and a client preload clears it.
TEST_F(GameBases, DatablockNetworkForm)
{
    GameBaseData server;
    server.mGameName = "Unit";
    server.mGameDesc = "A unit";
    std::vector<std::uint8_t> buffer(600, 0);
    {
        BitStream stream(buffer.data(), 600);
        server.packData(&stream);
    }
    GameBaseData client;
    // A new datablock starts with texts unlike the ones sent, so finding "Unit" later proves that
    // it came from the stream.
    EXPECT_STREQ(client.mGameName, "QelObj");
    EXPECT_STREQ(client.mGameDesc, "NoDesc");
    BitStream stream(buffer.data(), 600);
    client.unpackData(&stream);
    EXPECT_TRUE(client.mPacked);
    EXPECT_STREQ(client.mGameName, "Unit");
    EXPECT_STREQ(client.mGameDesc, "A unit");
    String error;
    EXPECT_TRUE(client.preload(false, error));
    EXPECT_FALSE(client.mPacked);
}

// A negative x is cut toward zero and then moved one column left. With a width of 10, -0.5 gives 5
// + 0 - 1 = 4 and -1.0 gives 5 - 1 - 1 = 3.
TEST_F(GameBases, ComputeFloorTakesTheColumnLeftOfNegativeCentres)
{
    CGameMap map;
    CGameMap* saved = gGameMap;
    // The global points at a local map until the end of the test. The checks in between are
    // EXPECT, which carry on after a failure; an ASSERT would return early and leave the pointer
    // to a dead map.
    gGameMap = &map;
    map.setGridSize(10, 10, 3);
    // Floor 1 is low only in column 3 (mapWidth/2 - 2), floor 2 only in column 4.
    for (std::int32_t x = 0; x < 10; ++x)
        for (std::int32_t y = 0; y < 10; ++y)
        {
            // Each floor is low in one column of its own, so the floor found tells which column
            // was read.
            map.setFloorHeightAt(x, y, 1, x == 3 ? 1.0f : 50.0f);
            map.setFloorHeightAt(x, y, 2, x == 4 ? 1.5f : 60.0f);
        }
    struct Case
    {
        float x;
        std::int32_t floor;
    };
    // -0.5 is column 4 (mapWidth/2 - 1): floor 1 is too high there, so the scan stops at 0.
    const Case cases[] = {{-0.5f, 0}, {-1.0f, 1}, {0.5f, 0}};
    for (const Case& c : cases)
    {
        GameBase object;
        // The box is symmetric about the origin, so its centre is the object's position.
        object.setObjBox(Box3F(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
        // A centre at 2.0 is above the low heights 1.0 and 1.5 but below 50 and 60. At x = -1.0,
        // floor 1 at 1.0 fits and floor 2 at 60 does not, so the answer is 1. At x = -0.5, floor 2
        // at 1.5 would fit, but the scan has already stopped at floor 1.
        object.setPosition(Point3F(c.x, 0.5f, 2.0f));
        EXPECT_EQ(object.computeFloor(), c.floor) << c.x;
    }
    {
        // High enough, both floors of column 4 lie below the centre.
        GameBase object;
        object.setObjBox(Box3F(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
        object.setPosition(Point3F(-0.5f, 0.5f, 100.0f));
        EXPECT_EQ(object.computeFloor(), 2);
    }
    // Must run before map goes out of scope.
    gGameMap = saved;
}

// Compares the checksum with zlib's for no data, for whole bytes and for data that ends inside a
// byte.
TEST_F(GameBases, PacketDataCrcIsTheUninvertedZipCrc)
{
    BytesObject object;
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        std::int32_t extraBits;
    };
    const Case cases[] = {{{}, 0}, {{1, 2, 3, 250}, 0}, {{9, 8, 7}, 3}};
    for (const Case& c : cases)
    {
        object.bytes = c.bytes;
        object.extraBits = c.extraBits;
        std::vector<std::uint8_t> written(c.bytes);
        // The three bits 101 land at the low end of a byte whose other bits are zero, so the
        // checksum has to take that last byte as 0x05.
        if (c.extraBits)
            written.push_back(0x5);
        // zlib inverts its register at the end, and the ~ undoes that. For no bytes crc32 gives 0,
        // so 0xFFFFFFFF is expected. The mask is needed where uLong has 64 bits.
        const uLong zip = crc32(0L, written.data(), static_cast<uInt>(written.size()));
        EXPECT_EQ(object.computePacketDataCrc(nullptr), static_cast<std::uint32_t>(~zip & 0xFFFFFFFFu));
    }
}

// A NaN compares false with every number, so nothing that orders objects by priority could place
// it.
TEST_F(GameBases, UpdatePriorityHasNoNaN)
{
    GameBase object;
    object.setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    object.setPosition(Point3F(0, 10, 0));
    struct Case
    {
        float visibleDistance;
        float fov;
        Point3F camera;
    };
    // The cases put a zero where a formula might divide: no visible distance, no field of view, a
    // camera right at the object's centre with both zero, and last an object exactly at the
    // visible distance.
    const Case cases[] = {{0.0f, 0.785f, Point3F(0, 0, 0)},
                          {100.0f, 0.0f, Point3F(0, 0, 0)},
                          {0.0f, 0.0f, Point3F(0, 10, 0)},
                          {10.0f, 0.785f, Point3F(0, 0, 0)}};
    for (const Case& c : cases)
    {
        ScopeQuery query;
        query.visibleDistance = c.visibleDistance;
        query.fov = c.fov;
        query.pos = c.camera;
        const float priority = object.updatePriority(&query, 0, 2);
        EXPECT_FALSE(std::isnan(priority)) << c.visibleDistance << " " << c.fov;
    }
    // At exactly the visible distance the distance weight is 0: in view,
    // 1 + skips 2 x 0.5 x 0.2.
    ScopeQuery query;
    // Only the distance and cosFov are set here; the other inputs keep the defaults of ScopeQuery.
    query.visibleDistance = 10.0f;
    query.cosFov = 0.5f;
    EXPECT_FLOAT_EQ(object.updatePriority(&query, 0, 2), 1.0f + 0.2f);
}

// Drives the fields from script. Unknown and empty datablock names are refused and the earlier
// binding stays.
TEST_F(GameBases, ScriptDatablockAndFloorFields)
{
    test::LogCapture log;
    // The script deletes its own objects, so every result is kept in a global that can be read
    // afterwards. Text that is no number, such as "abc", reads back from gameFloor as 0.
    Con::evaluateText("datablock GameBaseData(FieldsData) { gameName = \"Archer\"; };\n"
                      "$gb = new GameBase() { dataBlock = FieldsData; };\n"
                      "$id = $gb.getDataBlock() == FieldsData.getId();\n"
                      "$bad = $gb.setDataBlock(\"\");\n"
                      "$gb.dataBlock = \"nope\";\n"
                      "$gb.dataBlock = \"\";\n"
                      "$still = $gb.getDataBlock() == FieldsData.getId();\n"
                      "$gb.gameFloor = \"abc\";\n"
                      "$floor = $gb.gameFloor;\n"
                      "$gb.delete();\n"
                      "FieldsData.delete();\n");
    EXPECT_EQ(std::string(Con::getVariableText("$id")), "1");
    EXPECT_EQ(std::string(Con::getVariableText("$bad")), "0");
    EXPECT_EQ(std::string(Con::getVariableText("$still")), "1");
    EXPECT_EQ(std::string(Con::getVariableText("$floor")), "0");
    // The two messages spell the method differently, Datablock here and DataBlock below. Both are
    // matched as they are written.
    EXPECT_TRUE(log.contains("GameBase::setDatablockProperty - Could not find data block \"nope\""));
    EXPECT_TRUE(log.contains("GameBase::setDataBlockProperty - Can't unset datablock on GameBase objects"));
}

// Two different UUIDs can yield the same int id. The object that registers first keeps it, and the
// second gets a warning instead of replacing it.
TEST_F(GameBases, PersistentIntIdsRefuseAClashWithAnotherUuid)
{
    // The id table is static and outlasts the fixture, so it is emptied at both ends of the test.
    MapObjPersistentIds::clear();
    test::LogCapture log;
    // The 1 sits in a different group of each UUID, yet both objects end up with int id 1.
    Con::evaluateText(
        "$first = new GameBase() { persistentId = \"00000001-0000-0000-0000-000000000000\"; };\n"
        "$second = new GameBase() { persistentId = \"00000000-0001-0000-0000-000000000000\"; };\n"
        "$plain = new GameBase();\n");
    auto* first = dynamic_cast<GameBase*>(Sim::lookupObject(Con::getVariableText("$first")));
    auto* second = dynamic_cast<GameBase*>(Sim::lookupObject(Con::getVariableText("$second")));
    auto* plain = dynamic_cast<GameBase*>(Sim::lookupObject(Con::getVariableText("$plain")));
    ASSERT_TRUE(first && second && plain);
    EXPECT_EQ(first->getPersistentIntId(), 1);
    EXPECT_EQ(second->getPersistentIntId(), 1);
    EXPECT_TRUE(first->hasPersistentId());
    EXPECT_FALSE(plain->hasPersistentId());
    // 0 means that the object has no persistent id, and asking for it is logged.
    EXPECT_EQ(plain->getPersistentIntId(), 0);
    EXPECT_TRUE(log.contains("GameBase::getPersistentIntId - no persistent int ID assigned for object."));

    first->addToMapObjPersistentIdControl();
    // Registering the same object again is no clash, so no warning may appear yet.
    first->addToMapObjPersistentIdControl();
    const std::string clash =
        "Warning: GameBase::addToMapObjPersistentIdControl - couldn't assign persistent int id to object.";
    EXPECT_FALSE(log.contains(clash));
    second->addToMapObjPersistentIdControl();
    EXPECT_TRUE(log.contains(clash));
    EXPECT_EQ(MapObjPersistentIds::findUnit(1), first);

    first->deleteObject();
    second->deleteObject();
    plain->deleteObject();
    MapObjPersistentIds::clear();
    EXPECT_EQ(MapObjPersistentIds::findUnit(1), nullptr);
}

namespace
{
/// Remembers the impulses it is given.
class ImpulseObject : public GameBase
{
public:
    // Stores the arguments and does not call the base, so a test sees exactly what the script
    // binding parsed.
    void applyImpulse(const Point3F& position, const VectorF& impulse) override
    {
        lastPosition = position;
        lastImpulse = impulse;
    }
    // Shares lastPosition with applyImpulse, so check the result of one call before making the
    // other.
    void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) override
    {
        lastPosition = origin;
        lastRadius = radius;
        lastMagnitude = magnitude;
    }
    Point3F lastPosition{0.0f, 0.0f, 0.0f};
    VectorF lastImpulse{0.0f, 0.0f, 0.0f};
    float lastRadius = 0.0f;
    float lastMagnitude = 0.0f;
};
} // namespace

// Calls the same object by two routes, as script methods with text arguments and as an exported C
// function found by name.
TEST_F(GameBases, ScriptImpulsesAndExports)
{
    auto* object = new ImpulseObject();
    ASSERT_TRUE(object->addToSim());
    // The bool result reaches script as "1", while the void applyRadialImpulse below gives empty
    // text.
    EXPECT_EQ(test::callMethod(object, {"applyImpulse", "1 2 3", "0 0 5"}), "1");
    EXPECT_EQ(object->lastPosition, Point3F(1, 2, 3));
    EXPECT_EQ(object->lastImpulse, VectorF(0, 0, 5));
    EXPECT_EQ(test::callMethod(object, {"applyRadialImpulse", "4 5 6", "2.5", "7"}), "");
    EXPECT_EQ(object->lastPosition, Point3F(4, 5, 6));
    EXPECT_EQ(object->lastRadius, 2.5f);
    EXPECT_EQ(object->lastMagnitude, 7.0f);

    using GetFn = std::int32_t (*)(GameBase*);
    auto exported = test::exportedFunction<GetFn>("fnGameBase_getDataBlock");
    ASSERT_NE(exported, nullptr);
    test::LogCapture log;
    // The object has no datablock yet, so 0 alone would prove little. The log line is what shows
    // that the call was turned away before it reached the object.
    EXPECT_EQ(exported(object), 0);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling GameBase::getDataBlock"));
    GameBaseData* data = dataBlockAt(60, "ExportedData");
    ASSERT_TRUE(object->setDataBlock(data));
    // The flag is shared by the whole engine, so it is on for this one call only.
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(exported(object), 60);
    EngineAPI::setEngineInitialized(false);
    object->deleteObject();
    data->deleteObject();
}

// The answer must follow the current state: false with no control object, false with an undamped
// camera, true once it is damped.
TEST_F(GameBases, RotationDampedCameraAsControlObject)
{
    auto* connection = new GameConnection();
    ASSERT_TRUE(connection->addToSim());
    EXPECT_FALSE(connection->isControlObjectRotDampedCamera());
    auto* cameraData = new CameraData();
    ASSERT_TRUE(cameraData->addToSim(41));
    auto* camera = new Camera();
    ASSERT_TRUE(camera->setDataBlock(cameraData));
    ASSERT_TRUE(camera->addToSim());
    connection->setControlObject(camera);
    EXPECT_FALSE(connection->isControlObjectRotDampedCamera());
    camera->setRotationDamped(true);
    EXPECT_TRUE(connection->isControlObjectRotDampedCamera());
    camera->deleteObject();
    // The connection has to let go of a deleted control object; otherwise this question would read
    // freed memory.
    EXPECT_FALSE(connection->isControlObjectRotDampedCamera());
    connection->deleteObject();
    cameraData->deleteObject();
}

// Declared by hand to match the exports. With C linkage the parameter types are not part of the
// symbol, so a wrong signature here would still link.
extern "C" void set_cbGameBaseData_onAdd(void (*)(GameBaseData*, GameBase*));
extern "C" void set_cbGameBaseData_onMount(void (*)(GameBaseData*, GameBase*, SceneObject*, std::int32_t));
extern "C" void set_cbGameBase_setControl(void (*)(GameBase*, bool));

namespace
{
// The hooks are plain function pointers and carry no state, so they reach the test's log through
// this. Set it before installing a hook and clear it only after the hooks are removed.
std::vector<std::string>* gHookLog = nullptr;
void hookAdd(GameBaseData* data, GameBase* object)
{
    gHookLog->push_back(std::string("add ") + data->getName().c_str() + " " + object->getIdString());
}
void hookMount(GameBaseData*, GameBase*, SceneObject* mount, std::int32_t node)
{
    gHookLog->push_back("mount " + std::string(mount->getIdString()) + " " + std::to_string(node));
}
void hookControl(GameBase*, bool controlled)
{
    gHookLog->push_back(controlled ? "control 1" : "control 0");
}
} // namespace

// A callback goes to the host's handler when one is set and otherwise to the script function in
// the namespace named after the datablock.
TEST_F(GameBases, DatablockCallbacksGoToAHostHandlerOrTheScript)
{
    auto* setAdd = &set_cbGameBaseData_onAdd;
    auto* setMount = &set_cbGameBaseData_onMount;
    auto* setControl = &set_cbGameBase_setControl;
    // These setters are only looked up by name, never called.
    for (const char* name :
         {"set_cbGameBaseData_onRemove", "set_cbGameBaseData_onNewDataBlock", "set_cbGameBaseData_onUnmount"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;

    Con::evaluateText(
        "function HookedData::onAdd(%this, %obj) { $hookSeen = $hookSeen @ \"script \" @ %obj; }");
    GameBaseData* data = dataBlockAt(60, "HookedData");
    auto* object = new GameBase();
    ASSERT_TRUE(object->setDataBlock(data));
    ASSERT_TRUE(object->addToSim());
    data->onAdd(object);
    // The script function appends, so a single entry shows that it ran once over both addToSim and
    // the direct onAdd.
    EXPECT_EQ(std::string(Con::getVariableText("$hookSeen")), std::string("script ") + object->getIdString());

    std::vector<std::string> log;
    gHookLog = &log;
    setAdd(&hookAdd);
    setMount(&hookMount);
    setControl(&hookControl);
    data->onAdd(object);
    // The object stands in as its own mount, as the hook records no more than the mount's id and
    // the node.
    data->onMount(object, object, 3);
    object->setControl(true);
    // Null hands the callbacks back to the script. The hooks must be gone before gHookLog is
    // cleared, since they use it unchecked.
    setAdd(nullptr);
    setMount(nullptr);
    setControl(nullptr);
    gHookLog = nullptr;
    EXPECT_EQ(log,
              (std::vector<std::string>{std::string("add HookedData ") + object->getIdString(),
                                        std::string("mount ") + object->getIdString() + " 3", "control 1"}));
    // The script saw nothing while the host handled them.
    EXPECT_EQ(std::string(Con::getVariableText("$hookSeen")), std::string("script ") + object->getIdString());
    object->deleteObject();
    data->deleteObject();
    Con::setVariableText("$hookSeen", "");
}

// Reads the registered function descriptions, which takes no script engine or sim kernel, so it
// does without the fixture.
TEST(GameBaseExports, PrototypesReadAsDeclared)
{
    struct Case
    {
        const char* name;
        const char* prototype;
    };
    // The text is compared whole, spacing included: an empty argument list prints as (), a filled
    // one has a space inside each bracket.
    const Case methods[] = {
        {"getDataBlock", "virtual S32 getDataBlock()"},
        {"setDataBlock", "virtual bool setDataBlock( GameBaseData* data )"},
        {"applyImpulse", "virtual bool applyImpulse( Point3F pos, VectorF vel )"},
        {"applyRadialImpulse", "virtual void applyRadialImpulse( Point3F origin, F32 radius, F32 magnitude )"},
    };
    for (const Case& c : methods)
    {
        const std::string symbol = std::string("fnGameBase_") + c.name;
        const EngineFunctionInfo* function = EngineFunctionInfo::findFunction(symbol.c_str());
        ASSERT_NE(function, nullptr) << symbol;
        EXPECT_STREQ(function->getPrototypeString(), c.prototype) << symbol;
    }
}
