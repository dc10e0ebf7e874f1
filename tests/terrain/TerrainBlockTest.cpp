// Terrain blocks: fields and their setters, registration and the file a
// mission without one gets, saving, materials, the ghost update, heights,
// edits on a local connection pair and the script functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/processList.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneTestSupport.h"
#include "sim/netConnection.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"
#include "support/testPhysics.h"
#include "terrain/terrCell.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

namespace
{
/// Every signal the terrains raised, as (type, block).
std::vector<std::pair<std::uint32_t, TerrainBlock*>> gTerrainSignals;
// Drops the two grid points a signal carries, so tests can check the kind, the sender and the
// order of signals but not the range that changed.
void recordTerrainSignal(std::uint32_t type, TerrainBlock* block, const Point2I&, const Point2I&)
{
    gTerrainSignals.emplace_back(type, block);
}

/// The boxes shown, answered OK.
std::vector<std::string> gTerrainBoxes;
// Stands in for a user who accepts. Title and text are joined with ": " so that one comparison
// covers both, and answering at once keeps a test from waiting on a real box.
Platform::NativeAnswer answerTerrainBox(const Platform::MessageBoxRequest& request)
{
    gTerrainBoxes.push_back(std::string(request.title) + ": " + request.text);
    return Platform::NativeAnswer::Ok;
}

// Packs an update without a connection and gives it back as text, first written bit first, so a
// test can compare the wire layout bit by bit. The buffer holds 256 * 8 = 2048 bits, which a
// larger update would overrun.
std::string blockPackedBits(TerrainBlock& block, std::uint32_t mask)
{
    std::vector<std::uint8_t> buffer(256, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    block.packUpdate(nullptr, mask, &stream);
    // The bit count has to come from the writing stream; the second stream starts again at bit 0
    // of the same bytes and has no end mark to stop at.
    const std::int32_t count = stream.getBitPosition();
    BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    std::string bits;
    for (std::int32_t i = 0; i < count; ++i)
        bits += reader.readFlag() ? '1' : '0';
    return bits;
}

class TerrainBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last error text is static and outlives a test, so it is emptied here and again in
        // TearDown. It takes a format string, hence "%s" with an empty argument.
        NetConnection::setLastErrorText("%s", "");
        gTerrainSignals.clear();
        TerrainBlock::smUpdateSignal.subscribe(TerrainBlock::UpdateSignal::DelegateSig(&recordTerrainSignal));
    }
    void TearDown() override
    {
        // An equal delegate, built from the same function, finds the subscription again. Left in
        // place, it would be added a second time by the next SetUp and each signal would be
        // recorded twice.
        TerrainBlock::smUpdateSignal.removeDelegate(
            TerrainBlock::UpdateSignal::DelegateSig(&recordTerrainSignal));
        // The client goes first and takes its server end along, which clears the mServer pointer.
        // The second check matters when a test stopped halfway and the server end is still there.
        if (mClient)
            mClient->deleteObject();
        if (mServer)
            mServer->deleteObject();
        NetConnection::setLastErrorText("%s", "");
        // Some tests name a mission here, and a block without a file derives its file name from
        // it, so the name must not reach the next test.
        Con::setVariableText("$Client::MissionFile", "");
    }

    /// A terrain file of size samples per side with two materials.
    std::string writeTerrain(const std::string& name, std::uint32_t size)
    {
        // A lookup that answers with a material of another name means this one is not registered
        // yet. The check also lets one test call writeTerrain twice without making the materials
        // again.
        for (const char* material : {"blockMatA111", "blockMatB111"})
            if (TerrainMaterial::lookupOrCreate(material)->getInternalName() !=
                StringTable::get().insert(material))
            {
                auto* made = new TerrainMaterial;
                made->setInternalName(material);
                EXPECT_TRUE(made->addToSim());
                Sim::getRootGroup()->addObject(made);
            }
        TerrainFile file;
        // The order gives the layer indices: blockMatA111 is layer 0 and blockMatB111 is layer 1.
        file.mMaterials.push_back(TerrainMaterial::lookupOrCreate("blockMatA111"));
        file.mMaterials.push_back(TerrainMaterial::lookupOrCreate("blockMatB111"));
        file.setSize(size);
        // Heights are stored in steps of 1/32, so each row climbs from 320 / 32 = 10 by one unit
        // per sample: x = 5 holds 480, which is 15. At 1024 samples the last value still fits 16
        // bits (33056); at 2048 it would be 65824 and wrap.
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
                file.setHeight(x, y, std::uint16_t(320 + x * 32));
        EXPECT_TRUE(file.save(mFolder.path(name).c_str()));
        return mFolder.path(name);
    }

    // Makes the block through a script, so that fields are set and registration runs as they do
    // for a block in a mission. The spacing is text because it is pasted into the script. Returns
    // null when registration was refused; otherwise the caller deletes the block.
    TerrainBlock* makeBlock(const std::string& file, const char* squareSize = "2")
    {
        Con::evaluateFormatted(
            "$terrainTest111 = new TerrainBlock() { terrainFile = \"%s\"; squareSize = %s; };", file.c_str(),
            squareSize);
        // The script variable holds the new object's id. A refused block leaves no object to look
        // up, which turns into the null result.
        auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObject(Con::getVariableText("$terrainTest111")));
        if (block)
            Sim::getRootGroup()->addObject(block);
        return block;
    }

    // Runs the connection pair for some rounds of 8 ticks each, so pump(10) moves both clocks on
    // by 80. Both mClient and mServer must be set before the call.
    void pump(std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            // Dirty masks have to be handed to the connections before the packets are built, or a
            // change made just before this round would miss it.
            NetObject::flushDirtyList();
            mClient->trySendPacket();
            mServer->trySendPacket();
        }
    }

    // The kernel goes first, so the objects it deletes still find their scenes.
    test::MountedFolder mFolder{"terrblock111"};
    test::ScriptEngine mEngine;
    test::SceneManagers mScenes;
    test::SimKernel mKernel;
    // Stays null in tests without a connection. Once set, TearDown deletes it, so a test must not
    // do so itself.
    GameConnection* mClient = nullptr;
    // The client end takes the server end with it when it goes.
    SimObjectPtr<NetConnection> mServer;
};
} // namespace

// The block is never registered here: the setters have to hold their rules on their own, before
// any file is loaded.
TEST_F(TerrainBlockTest, SettersStoreTheirOwnValues)
{
    TerrainBlock block;
    auto set = [&block](const char* field, const char* value)
    { block.setDataField(StringTable::get().insert(field), nullptr, value); };
    // The rows run in order on one block, so each row's expected values include what earlier rows
    // left. The light map size is still 256 in the first two rows because nothing has set it, and
    // the last row still sees the 1024 from the row before.
    const struct
    {
        const char* field;
        const char* value;
        std::int32_t baseTexSize;
        std::uint32_t lightMapSize;
    } cases[] = {
        {"baseTexSize", "5000", 2048, 256}, {"baseTexSize", "-3", 0, 256},
        {"lightMapSize", "255", 0, 128},    {"lightMapSize", "300", 0, 512},
        {"lightMapSize", "5000", 0, 1024},  {"baseTexSize", "words", 0, 1024},
    };
    for (const auto& c : cases)
    {
        set(c.field, c.value);
        // Both sizes are checked after each set, which shows that neither setter touches the
        // other's value. The base texture size is held between 0 and 2048, and text that is no
        // number reads as 0.
        EXPECT_EQ(block.getBaseTexSize(), c.baseTexSize) << c.field << " " << c.value;
        EXPECT_EQ(block.getLightMapSize(), c.lightMapSize) << c.field << " " << c.value;
    }
    set("baseTexFormat", "png");
    EXPECT_EQ(block.getBaseTexFormat(), TerrainBlock::PNG);
    set("baseTexFormat", "GIF");
    // An unknown format name leaves the earlier choice alone instead of falling back to a default.
    EXPECT_EQ(block.getBaseTexFormat(), TerrainBlock::PNG);
    set("squareSize", "1.0000005");
    EXPECT_FLOAT_EQ(block.getSquareSize(), 1.0f);
    set("squareSize", "-4");
    // A negative spacing is refused and the old one stays. A scale is not taken up either: the
    // spacing is what sizes a terrain.
    EXPECT_FLOAT_EQ(block.getSquareSize(), 1.0f);
    set("scale", "5 5 5");
    EXPECT_EQ(block.getScale(), Point3F(1, 1, 1));
}

TEST_F(TerrainBlockTest, RegistrationLoadsTheFileAndSquareSizeScalesTheBox)
{
    const std::string path = writeTerrain("blocks/reg.ter", 64);
    TerrainBlock* block = makeBlock(path, "1");
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isProperlyAdded());
    EXPECT_EQ(block->getBlockSize(), 64u);
    EXPECT_NE(block->getCRC(), 0u);
    // 64 samples at a spacing of 1 give 64. The heights below come from writeTerrain: the lowest
    // is 320 / 32 = 10, the highest (320 + 63 * 32) / 32 = 73.
    EXPECT_EQ(block->getObjBox().maxExtents.x, 64.0f);
    EXPECT_FLOAT_EQ(block->getObjBox().minExtents.z, 10.0f);
    EXPECT_FLOAT_EQ(block->getObjBox().maxExtents.z, 10.0f + 63.0f);
    // Two blocks of one file share it.
    TerrainBlock* twin = makeBlock(path, "1");
    ASSERT_NE(twin, nullptr);
    // The same pointer, not an equal copy, so heights written through one block are the other's
    // heights too.
    EXPECT_EQ(twin->getFile(), block->getFile());

    // Registration and the field setters may have left bits set, which would hide whether the next
    // calls set them.
    block->clearDirtyBits(0xFFFFFFFFu);
    block->setSquareSize(1.0000005f);
    EXPECT_EQ(block->getDirtyMask() & (TerrainBlock::SizeMask | TerrainBlock::HeightMapChangeMask), 0u);
    // The box follows at once, 64 * 2 = 128 per side, with no registration or file load in
    // between.
    block->setSquareSize(2.0f);
    EXPECT_EQ(block->getObjBox().maxExtents.x, 128.0f);
    EXPECT_EQ(block->getObjBox().maxExtents.y, 128.0f);
    // The mask is compared with both bits together; a plain test for non-zero would pass with just
    // one of them set.
    EXPECT_EQ(block->getDirtyMask() & (TerrainBlock::SizeMask | TerrainBlock::HeightMapChangeMask),
              TerrainBlock::SizeMask | TerrainBlock::HeightMapChangeMask);
    block->deleteObject();
    twin->deleteObject();
}

// The file name is built from the mission's: levels/test.mis leads to art/terrains/test.ter. The
// file is really written to the mounted folder and then loaded as the block's own.
TEST_F(TerrainBlockTest, AMissionWithoutATerrainFileGetsAFlatOne)
{
    Con::setVariableText("$Client::MissionFile", "levels/test.mis");
    Con::evaluateText("$terrainTest111 = new TerrainBlock() { squareSize = 2; };");
    auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObject(Con::getVariableText("$terrainTest111")));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("art/terrains/test.ter")));
    EXPECT_EQ(block->getTerrainFileName(), String("art/terrains/test.ter"));
    ASSERT_NE(block->getFile(), nullptr);
    EXPECT_EQ(block->getBlockSize(), 256u);
    // Any sample would do, since the new terrain has the same height everywhere.
    EXPECT_FLOAT_EQ(block->getHeight(Point2I(17, 40)), 512.0f);
    EXPECT_STREQ(block->getMaterialName(0), "warning_material");
    // A second such mission gets the next free name.
    Con::evaluateText("$terrainTest111 = new TerrainBlock();");
    auto* second = dynamic_cast<TerrainBlock*>(Sim::lookupObject(Con::getVariableText("$terrainTest111")));
    ASSERT_NE(second, nullptr);
    // The mission name has not changed and test.ter now exists, so the number 2 is put before the
    // extension and the first block's file is not overwritten.
    EXPECT_EQ(second->getTerrainFileName(), String("art/terrains/test2.ter"));
    // Layer edits are told as their own kind.
    gTerrainSignals.clear();
    block->updateGridMaterials(Point2I(0, 0), Point2I(3, 3));
    // Exactly one signal: the layer edit must not raise a height map signal as well, and there is
    // no ghost that could add a second.
    ASSERT_EQ(gTerrainSignals.size(), 1u);
    EXPECT_EQ(gTerrainSignals[0], std::make_pair(std::uint32_t(TerrainBlock::LayersUpdate), block));
    EXPECT_TRUE(block->isLayerTexDirty());
    second->deleteObject();
    block->deleteObject();
}

// A mission name is set on purpose. With it a block could make itself a flat file, so the missing
// art/terrains folder proves that a bad file is not quietly replaced.
TEST_F(TerrainBlockTest, AFileThatFailsToLoadRefusesRegistrationAndMakesNoNewFile)
{
    Con::setVariableText("$Client::MissionFile", "levels/broken.mis");
    // The explicit length of 5 keeps the zero bytes; without it the string would end at the first
    // of them.
    mFolder.write("newer.ter", std::string("\x08\x04\x00\x00\x00", 5));
    // The leading 7 is the current version, so loading gets past the version check and fails on
    // the size instead, which is 3.
    mFolder.write("damaged.ter", std::string("\x07\x03\x00\x00\x00", 5));
    const struct
    {
        const char* file;
        std::string error;
    } cases[] = {
        {"newer.ter", "Resource<TerrainFile>::create - file version '8' is newer than engine version '7'"},
        {"damaged.ter", "Resource<TerrainFile>::create - '" + mFolder.path("damaged.ter") +
                            "' is damaged: the size is not a power of two"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        test::LogCapture log;
        EXPECT_EQ(makeBlock(mFolder.path(c.file)), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error));
        std::size_t terrainLines = 0;
        for (const test::LoggedLine& line : log.lines())
            terrainLines += line.text.find("TerrainFile") != std::string::npos;
        // One line in all means the failure is told once and not repeated by the callers further
        // up.
        EXPECT_EQ(terrainLines, 1u);
        EXPECT_FALSE(std::filesystem::exists(mFolder.native("art/terrains")));
    }
}

// Sets the ghost flag by hand, so registration takes the client's path without a connection.
TEST_F(TerrainBlockTest, ClientsRefuseMissingAndDifferentFiles)
{
    const std::string path = writeTerrain("blocks/crc.ter", 16);
    auto* ghost = new TerrainBlock;
    ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(ghost->setFile(String(path.c_str())));
    // The file itself loads, but no server update gave this ghost a checksum to match, so
    // registration refuses it.
    EXPECT_FALSE(ghost->addToSim());
    EXPECT_STREQ(NetConnection::getLastErrorText(),
                 "Your terrain file doesn't match the version that is running on the server.");
    // Registration failed, so the simulation does not own the object and it is deleted directly,
    // not through deleteObject.
    delete ghost;

    // A client never makes a file: without a name it is missing one.
    auto* nameless = new TerrainBlock;
    nameless->setNetFlags(nameless->getNetFlags() | NetObject::ClientGhost);
    EXPECT_FALSE(nameless->addToSim());
    // The file name follows the colon and the space, and here it is empty.
    EXPECT_STREQ(NetConnection::getLastErrorText(), "You are missing a file needed to play this mission: ");
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("art/terrains")));
    delete nameless;
}

TEST_F(TerrainBlockTest, SaveAddsTheExtensionAndRefusesLongNames)
{
    TerrainBlock* block = makeBlock(writeTerrain("save.ter", 8));
    ASSERT_NE(block, nullptr);
    // The three names cover the extension rule: none gets ".ter", one in capitals counts as
    // present, and a dot in a folder name is not an extension.
    for (const auto& [name, written] :
         {std::pair{"a/b", "a/b.ter"}, std::pair{"c/b.TER", "c/b.TER"}, std::pair{"a.b/c", "a.b/c.ter"}})
    {
        EXPECT_TRUE(block->save(name)) << name;
        EXPECT_TRUE(std::filesystem::exists(mFolder.native(written))) << written;
    }
    EXPECT_EQ(mFolder.read("a/b.ter"), mFolder.read("save.ter"));
    test::LogCapture log;
    EXPECT_FALSE(block->save(std::string(300, 'x').c_str()));
    // The count is taken before the next save, so only the refusal of the 300-character name can
    // be in it.
    EXPECT_EQ(log.lines().size(), 1u);
    // A block that never got a file has nothing to write and reports failure.
    TerrainBlock empty;
    EXPECT_FALSE(empty.save("nothing"));
    block->deleteObject();
}

TEST_F(TerrainBlockTest, RemovingAMaterialMovesLayersDownAndKeepsHoles)
{
    TerrainBlock* block = makeBlock(writeTerrain("layers.ter", 8));
    ASSERT_NE(block, nullptr);
    TerrainFile* file = block->getFile();
    file->setLayerIndex(0, 0, 0);
    file->setLayerIndex(1, 0, 1);
    // The file has just two materials, so index 2 names none; it is there to show that the shift
    // works on the number alone. 255 marks a hole.
    file->setLayerIndex(2, 0, 2);
    file->setLayerIndex(3, 0, 255);
    block->removeMaterial(0);
    ASSERT_EQ(block->getMaterialCount(), 1u);
    EXPECT_STREQ(block->getMaterialName(0), "blockMatB111");
    // Samples of the removed material keep index 0 and so pass to the next one, blockMatB111.
    // Indices above the removed one drop by one, 1 to 0 and 2 to 1, while 255 must not, or the
    // hole would turn solid.
    EXPECT_EQ(file->getLayerIndex(0, 0), 0);
    EXPECT_EQ(file->getLayerIndex(1, 0), 0);
    EXPECT_EQ(file->getLayerIndex(2, 0), 1);
    EXPECT_EQ(file->getLayerIndex(3, 0), 255);
    EXPECT_TRUE(block->areDetailsDirty());
    // The last material stays.
    block->removeMaterial(0);
    EXPECT_EQ(block->getMaterialCount(), 1u);
    block->addMaterial(String("blockMatA111"));
    // The material comes back at the end, as index 1. It does not return to its old place.
    EXPECT_EQ(block->getMaterial(1)->getInternalName(), StringTable::get().insert("blockMatA111"));
    EXPECT_EQ(block->getMaterial(7), nullptr);
    EXPECT_EQ(block->getMaterialName(7), nullptr);
    block->deleteObject();
}

// Even with nothing to send, an update takes 2 + 7 + 32 = 41 bits. Writer and reader have to agree
// on this layout, and the update built by hand in AGhostNamingAFileOutsideTheMountsIsRefused
// follows it too.
TEST_F(TerrainBlockTest, AnEmptyMaskWritesSevenFlagsAndTheFormat)
{
    TerrainBlock block;
    // Two bits of the scene object, the seven flags (castShadows fourth),
    // then the format 3 lowest bit first.
    EXPECT_EQ(blockPackedBits(block, 0), "00"
                                         "0001000"
                                         "11000000000000000000000000000000");
}

TEST_F(TerrainBlockTest, HeightsFollowTheSquaresTriangles)
{
    TerrainBlock* block = makeBlock(writeTerrain("heights.ter", 4), "2");
    ASSERT_NE(block, nullptr);
    TerrainFile* file = block->getFile();
    // Read as [y][x]. The four corners lie in one plane, as 4 + 8 = 12, so both ways of splitting
    // the square must give the same height and normal.
    const float corners[2][2] = {{0.0f, 4.0f}, {8.0f, 12.0f}};
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 2; ++x)
            block->setHeight(Point2I(x, y), corners[y][x]);
    // Setting a height changes just the sample; this call brings the squares' flags and bounds up
    // to date.
    block->updateGrid(Point2I(0, 0), Point2I(1, 1));
    TerrainSquare* square = file->findSquare(0, 0, 0);
    ASSERT_TRUE(square->flags & TerrainSquare::Split45);
    for (int split = 0; split < 2; ++split)
    {
        float height = -1.0f;
        ASSERT_TRUE(block->sampleHeight(Point2F(0.5f, 0.5f), height)) << split;
        // With a spacing of 2 the point lies a quarter of the way along each side: 0 + 0.25 * 4 +
        // 0.25 * 8 = 3.
        EXPECT_FLOAT_EQ(height, 3.0f) << split;
        Point3F normal;
        ASSERT_TRUE(block->getNormal(Point2F(0.5f, 0.5f), normal));
        // The plane rises by 4 / 2 = 2 along x and 8 / 2 = 4 along y, so its normal is (-2, -4,
        // 1), or (-4, -8, 2) with length sqrt(16 + 64 + 4).
        EXPECT_NEAR(normal.x, -4.0f / std::sqrt(84.0f), 1e-5f);
        EXPECT_NEAR(normal.y, -8.0f / std::sqrt(84.0f), 1e-5f);
        // Flips the diagonal for the second round. The flip after that round puts the flag back as
        // it was.
        square->flags ^= TerrainSquare::Split45;
    }
    // Holes refuse heights but normals only when asked to.
    file->setLayerIndex(0, 0, 255);
    // The hole is known to the square only after this update; the layer index alone does not reach
    // its flags.
    file->updateGrid(Point2I(0, 0), Point2I(0, 0));
    float height = 0.0f;
    Point3F normal;
    EXPECT_FALSE(block->sampleHeight(Point2F(0.5f, 0.5f), height));
    EXPECT_FALSE(block->getNormal(Point2F(0.5f, 0.5f), normal));
    EXPECT_TRUE(block->getNormal(Point2F(0.5f, 0.5f), normal, false));
    InternedString material;
    EXPECT_FALSE(block->getNormalHeightMaterial(Point2F(0.5f, 0.5f), normal, height, material));
    // 3.9 / 2 = 1.95 lies in square 1, next to the hole, so a hole closes its own square and no
    // other.
    EXPECT_TRUE(block->getNormalHeightMaterial(Point2F(3.9f, 0.5f), normal, height, material));
    EXPECT_STREQ(material.c_str(), "blockMatA111");
    // Just before the first sample still counts as square 0; beyond it not.
    EXPECT_TRUE(block->getSmoothNormal(Point2F(-1.0f, 0.5f), normal));
    // -1 / 2 = -0.5 is cut to 0, while -2.5 / 2 = -1.25 is cut to -1 and refused. At the far side
    // 4 samples * 2 = 8 is the first position outside.
    EXPECT_FALSE(block->sampleHeight(Point2F(-2.5f, 0.5f), height));
    EXPECT_FALSE(block->sampleHeight(Point2F(8.0f, 0.5f), height));
    // A NaN compares false with every bound, so it has to be refused explicitly and must not be
    // turned into an index.
    EXPECT_FALSE(block->sampleHeight(Point2F(std::nanf(""), 0.5f), height));
    block->deleteObject();
}

TEST_F(TerrainBlockTest, AServerEditReachesItsLocalGhostAtOnce)
{
    TerrainBlock* block = makeBlock(writeTerrain("pair.ter", 32), "2");
    ASSERT_NE(block, nullptr);
    mClient = new GameConnection();
    ASSERT_TRUE(mClient->addToSim());
    // An empty string means success; otherwise the text is the reason.
    ASSERT_STREQ(mClient->connectLocal(), "");
    mServer = mClient->getRemoteConnection();
    mServer->activateGhosting();
    pump(10);
    // The client end writes here when it lacks the file or its checksum differs, so an empty text
    // tells that the ghost was accepted.
    ASSERT_STREQ(NetConnection::getLastErrorText(), "");
    auto* ghost = dynamic_cast<TerrainBlock*>(block->getClientObject());
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isClientObject());
    EXPECT_TRUE(ghost->isProperlyAdded());
    // Both ends live in one process and load the same path, so they share a single file object.
    EXPECT_EQ(ghost->getFile(), block->getFile());
    EXPECT_FLOAT_EQ(ghost->getSquareSize(), 2.0f);
    EXPECT_EQ(ghost->getCRC(), block->getCRC());

    gTerrainSignals.clear();
    block->setHeight(Point2I(3, 3), 700.0f);
    // No pump follows: with the last argument true, the edit is handed straight to the ghost and
    // not through a packet.
    block->updateGrid(Point2I(3, 3), Point2I(3, 3), true);
    EXPECT_FLOAT_EQ(ghost->getHeight(Point2I(3, 3)), 700.0f);
    float low = 0.0f, high = 0.0f;
    // The shared file alone would explain the new height above. The new maximum shows that the
    // ghost has also refreshed its own bounds, which ended at 10 + 31 = 41 before.
    ghost->getMinMaxHeight(low, high);
    EXPECT_FLOAT_EQ(high, 700.0f);
    ASSERT_EQ(gTerrainSignals.size(), 2u);
    // The server's block signals first, its ghost second.
    EXPECT_EQ(gTerrainSignals[0], std::make_pair(std::uint32_t(TerrainBlock::HeightmapUpdate), block));
    EXPECT_EQ(gTerrainSignals[1], std::make_pair(std::uint32_t(TerrainBlock::HeightmapUpdate), ghost));

    // A new spacing travels with the next update.
    block->setSquareSize(4.0f);
    // Unlike the height edit, the spacing needs packets to get across. The ghost then works out
    // its own box, 32 * 4 = 128.
    pump(5);
    EXPECT_FLOAT_EQ(ghost->getSquareSize(), 4.0f);
    EXPECT_EQ(ghost->getObjBox().maxExtents.x, 128.0f);
    block->deleteObject();
    // Lets the removal reach the client, so the ghost is gone before TearDown ends the connection.
    pump(3);
}

TEST_F(TerrainBlockTest, AnOldFileWithMovedTexturesIsOfferedAnUpdate)
{
    // A version-2 file names "oldgame/textures/grass", which now lives under
    // the default game's folder.
    std::string bytes(1, char(2));
    // This version has a fixed size, 256 * 256 = 65536 samples, and so no size after the version
    // byte.
    bytes.append(2 * 65536, char(0));
    bytes.append(65536, char(0));
    const std::string slot = "oldgame/textures/grass";
    // The name has its length, 22, in the byte before it and no closing zero.
    bytes.push_back(char(slot.size()));
    bytes += slot;
    bytes.append(7, char(0));
    bytes.append(65536, char(200));
    bytes.append(8, char(0));
    mFolder.write("old.ter", bytes);
    std::filesystem::create_directories(mFolder.native("newgame/textures"));
    // Any readable picture will do; what counts is that it is found under the new folder with the
    // old base name.
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) /
                                   "gfx/codecs/transparent.expected.png",
                               mFolder.native("newgame/textures/grass.png"));
    // Has to be set before the block loads, since the old texture path is looked up again while
    // the file is read.
    Con::setVariableText("$defaultGame", "newgame");

    gTerrainBoxes.clear();
    Platform::setMessageBoxResponder(&answerTerrainBox);
    test::LogCapture log;
    TerrainBlock* block = makeBlock(mFolder.path("old.ter"));
    // Responder and variable are reset before the first ASSERT: a failing one leaves the test at
    // once and would hand them on to later tests.
    Platform::setMessageBoxResponder(nullptr);
    Con::setVariableText("$defaultGame", "");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(gTerrainBoxes.size(), 1u);
    EXPECT_EQ(gTerrainBoxes[0],
              "Update Terrain File: You appear to have a Terrain file in an older format. Do you "
              "want Quenor to update it?");
    // The accepted update rewrote the file on disk, whose first byte is its version, now 7 instead
    // of 2.
    EXPECT_EQ(mFolder.read("old.ter")[0], char(7));
    EXPECT_FALSE(block->getFile()->needsResaving());
    EXPECT_TRUE(log.contains(" PLEASE RESAVE THE TERRAIN FILE FOR THIS MISSION!  THANKS!"));
    EXPECT_STREQ(block->getMaterialName(0), "newgame/textures/grass");
    block->deleteObject();
}

TEST_F(TerrainBlockTest, AGhostNamingAFileOutsideTheMountsIsRefused)
{
    // One name has an unknown mount and the other is an absolute path commonly present on Linux,
    // so being on the disk is not enough for a file to be accepted.
    for (const char* name : {"nowhere:/x.ter", "/etc/hostname"})
    {
        auto* ghost = new TerrainBlock;
        ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
        // What an update before registration leaves: only the name.
        std::vector<std::uint8_t> buffer(512, 0);
        BitStream out(buffer.data(), std::int32_t(buffer.size()));
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(true);
        out.writeString(String(name));
        out.write(std::uint32_t(0));
        // Size, castShadows, material, height map and misc.
        for (int i = 0; i < 5; ++i)
            out.writeFlag(false);
        // The base texture format, which is sent in every update, with the same value 3 a fresh
        // block writes.
        out.write(std::int32_t(3));
        BitStream in(buffer.data(), std::int32_t(buffer.size()));
        ghost->unpackUpdate(nullptr, &in);
        // Unpacking just keeps the name. The file is looked for, and refused, when the ghost
        // registers.
        EXPECT_EQ(ghost->getTerrainFileName(), String(name));
        EXPECT_FALSE(ghost->addToSim()) << name;
        EXPECT_EQ(std::string(NetConnection::getLastErrorText()),
                  std::string("You are missing a file needed to play this mission: ") + name);
        delete ghost;
    }
}

TEST_F(TerrainBlockTest, TheExportedSaveRefusesBeforeTheEngineRuns)
{
    const test::MethodExport<bool(TerrainBlock*, const char16_t*)> save("fnTerrainBlock_save");
    ASSERT_NE(save, nullptr);
    TerrainBlock* block = makeBlock(writeTerrain("exported111.ter", 64));
    ASSERT_NE(block, nullptr);
    test::LogCapture log;
    const std::string copy = mFolder.path("exportedCopy111.ter");
    // Widens the path character by character, which holds for ASCII only. The temporary string
    // lives until the call has returned.
    EXPECT_FALSE(save(block, std::u16string(copy.begin(), copy.end()).c_str()));
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling TerrainBlock::save"));
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("exportedCopy111.ter")));
    block->deleteObject();
}

TEST_F(TerrainBlockTest, AnActivePhysicsBackEndGetsAHeightField)
{
    {
        // Without a back-end there is no body.
        TerrainBlock* plain = makeBlock(writeTerrain("plainPhysics112.ter", 64));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getPhysicsRep(), nullptr);
        plain->deleteObject();
    }
    test::ActiveTestPhysics physics("terrainPhysics112");
    TerrainBlock* block = makeBlock(writeTerrain("physics112.ter", 64));
    ASSERT_NE(block, nullptr);
    PhysicsBody* body = block->getPhysicsRep();
    ASSERT_NE(body, nullptr);
    // A mass of 0 marks a body that does not move.
    EXPECT_FLOAT_EQ(body->getMass(), 0.0f);
    auto* shape = dynamic_cast<test::RecordingCollision*>(body->getCollision());
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->parts.size(), 1u);
    EXPECT_EQ(shape->parts[0].kind, std::string("heightfield"));
    EXPECT_EQ(physics.world("server").bodies.size(), 1u);
    // A height edit makes the body again.
    block->setHeight(Point2I(3, 3), 40.0f);
    block->updateGrid(Point2I(3, 3), Point2I(4, 4));
    ASSERT_NE(block->getPhysicsRep(), nullptr);
    // Still one body: the old one has to leave the world when the new one is made, or each edit
    // would add another.
    EXPECT_EQ(physics.world("server").bodies.size(), 1u);
    block->deleteObject();
    EXPECT_TRUE(physics.world("server").bodies.empty());
}

TEST_F(TerrainBlockTest, ACellsDebugBoxSpansItsBounds)
{
    // Made before the block, so that a device is there when the block and its cells need one. No
    // pointer here deletes it; the last line of the test does.
    auto* device = new test::GFXRecordingDevice;
    TerrainBlock* block = makeBlock(writeTerrain("bounds.ter", 256));
    ASSERT_NE(block, nullptr);
    // Builds the cells directly, since nothing in this test renders a frame that would.
    block->_rebuildQuadtree();
    ASSERT_NE(block->getRootCell(), nullptr);
    for (const TerrCell* cell : {block->getRootCell(), block->getRootCell()->getChild(3)})
    {
        ASSERT_NE(cell, nullptr);
        // Drops what earlier cells drew, so the box below is measured from this cell alone.
        device->draws.clear();
        cell->renderBounds();
        ASSERT_FALSE(device->draws.empty());
        // Starts inside out, so the first point sets both corners and no starting value can pass
        // for a drawn one.
        Box3F drawn(Point3F(1e9f, 1e9f, 1e9f), Point3F(-1e9f, -1e9f, -1e9f));
        // Each point of every drawn strip, read as the position at the
        // front of the device's vertex.
        for (const auto& draw : device->draws)
            for (std::size_t offset = 0; draw.vertexSize >= 12 && offset + 12 <= draw.bytes.size();
                 offset += draw.vertexSize)
            {
                // Copied because the recorded bytes need not be aligned for floats. The loop's
                // check for 12 bytes, three floats, also keeps out a vertex size of 0, with which
                // the offset would never advance.
                float point[3];
                std::memcpy(point, draw.bytes.data() + offset, sizeof point);
                for (int axis = 0; axis < 3; ++axis)
                {
                    drawn.minExtents[axis] = std::min(drawn.minExtents[axis], point[axis]);
                    drawn.maxExtents[axis] = std::max(drawn.maxExtents[axis], point[axis]);
                }
            }
        const Box3F& bounds = cell->getBounds();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(drawn.minExtents[axis], bounds.minExtents[axis], 1e-3f) << axis;
            EXPECT_NEAR(drawn.maxExtents[axis], bounds.maxExtents[axis], 1e-3f) << axis;
        }
    }
    // The block goes before the device, so anything it holds on the device is released while that
    // still exists.
    block->deleteObject();
    GFXDevice::destroyDevice();
}
