// The decal manager: ids handed to scripts, the mission's decal file made on
// first use, saving and loading, finding the decal at a spot, geometry
// memory and the end-of-frame buffer recycling.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/module.h"
#include "gfx/gfxDevice.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalDataFile.h"
#include "qnr/decal/decalFixture.h"
#include "qnr/decal/decalManager.h"
#include "scene/sceneManager.h"
#include "support/fullDisk.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
const Point3F kManagerUp(0.0f, 0.0f, 1.0f);
const Point3F kManagerEast(1.0f, 0.0f, 0.0f);

/// A manager whose mission lies in a scratch folder.
class DecalManagerTest : public ::testing::Test
{
protected:
    /// The mission is named as the game names it, relative to the current
    /// folder (the scratch one).
    DecalManagerTest() { Con::setVariable("$Client::MissionFile", "m.mis"); }
    // Clears the mission name so that it does not reach later tests. The body runs before the
    // members are destroyed, so the script engine is still there to take the call.
    ~DecalManagerTest() override { Con::setVariable("$Client::MissionFile", ""); }

    // Adds a decal through the script function and returns its id, or -1 on failure. The
    // datablock's name goes into the script text unquoted, so it must be a plain identifier.
    std::int32_t scriptAdd(const char* data, const char* at = "0 0 0")
    {
        return Con::evaluateText((std::string("return decalManagerAddDecal(\"") + at +
                                  "\", \"0 0 1\", 0, 1, " + data + ");")
                                     .c_str())
            .getInt();
    }
    // Returns what the script function reports: true if a decal with this id existed and was
    // removed.
    bool scriptRemove(std::int32_t id)
    {
        return Con::evaluateText(("return decalManagerRemoveDecal(" + std::to_string(id) + ");").c_str())
            .getBool();
    }

    // The order matters: members are destroyed from last to first, so the manager goes while the
    // folder, the kernel and the engine still exist.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"decalmgr"};
    DecalManager mManager;
};
} // namespace

TEST_F(DecalManagerTest, ScriptIdsGrowAndAreNeverReused)
{
    test::LogCapture log;
    test::registeredDecalData("dmIdRock");
    // Setting up the manager alone must not touch the disk.
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("m.mis.decals")));
    EXPECT_EQ(scriptAdd("dmIdRock"), 0);
    // The first decal made the mission's empty decal file and loaded it.
    EXPECT_EQ(mFolder.read("m.mis.decals").size(), 13u);
    // The name is the mission's name with ".decals" added, still relative to the current folder.
    EXPECT_EQ(std::string(mManager.getDataFileName().c_str()), "m.mis.decals");
    EXPECT_EQ(scriptAdd("dmIdRock"), 1);
    EXPECT_EQ(scriptAdd("dmIdRock"), 2);
    EXPECT_TRUE(scriptRemove(1));
    EXPECT_FALSE(scriptRemove(1));
    // Id 1 is free by now, yet the next decal gets 3. A script that kept the old id therefore
    // cannot reach a newer decal by accident.
    EXPECT_EQ(scriptAdd("dmIdRock"), 3);
    EXPECT_FALSE(scriptRemove(-1));
    // Ids 0 to 3 have been handed out, so 4 is the first one past the end.
    EXPECT_FALSE(scriptRemove(4));
    EXPECT_EQ(mManager.getDecal(3)->id, 3);
    // The slot of a removed decal stays in the table and holds null.
    EXPECT_EQ(mManager.getDecal(1), nullptr);
    // Unsaved decals leave the manager clean.
    EXPECT_FALSE(Con::evaluateText("return decalManagerDirty();").getBool());

    EXPECT_EQ(scriptAdd("dmNoSuchData"), -1);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "decalManagerAddDecal - Invalid Decal DataBlock"));
}

TEST_F(DecalManagerTest, WithoutADecalFileNoDecalIsMade)
{
    test::LogCapture log;
    DecalData* rock = test::registeredDecalData("dmNoFileRock");
    // A plain file of this name makes it impossible to create a folder "blocker", which the second
    // case needs.
    mFolder.write("blocker", "a file, not a folder");
    const struct
    {
        const char* what;
        std::string mission;
    } cases[] = {
        {"a mission name too long for the decal file's name", mFolder.path(std::string(1100, 'm') + ".mis")},
        {"a folder that cannot be made", mFolder.path("blocker/m.mis")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts each case without a data file, so that adding a decal has to try to make one for
        // the new mission name.
        mManager.clearData();
        Con::setVariable("$Client::MissionFile", c.mission.c_str());
        EXPECT_EQ(mManager.addDecal(Point3F(0, 0, 0), kManagerUp, kManagerEast, rock), nullptr);
        // The same failure seen from a script, where the null instance becomes -1.
        EXPECT_EQ(scriptAdd("dmNoFileRock"), -1);
        EXPECT_EQ(mManager.getDataFile(), nullptr);
    }
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "decalManagerAddDecal - Unable to create decal instance."));
}

TEST_F(DecalManagerTest, SavingClearingAndLoadingKeepTheSavedDecals)
{
    test::LogCapture log;
    DecalData* rock = test::registeredDecalData("dmSaveRock");
    DecalInstance* saved =
        mManager.addDecal(Point3F(1, 2, 3), kManagerUp, kManagerEast, rock, 1.0f, 0, SaveDecal);
    ASSERT_NE(saved, nullptr);
    // Added without SaveDecal. It must be missing from the saved file, whose size below counts one
    // record.
    mManager.addDecal(Point3F(4, 5, 6), kManagerUp, kManagerEast, rock);
    EXPECT_TRUE(mManager.isDirty());

    mManager.saveDecals(mFolder.path("m.mis.decals").c_str());
    EXPECT_FALSE(mManager.isDirty());
    // An empty file's 13 bytes, the name "dmSaveRock" with its length byte (11) and one record of
    // 46 give 70.
    EXPECT_EQ(mFolder.read("m.mis.decals").size(), 13u + 11u + 46u);

    int cleared = 0;
    // Counts how often the clear signal fires. It lives on this test's stack while the manager
    // belongs to the fixture and outlives it, so the delegate has to be removed before the test
    // returns.
    struct Counter
    {
        int* count;
        void bump() { ++*count; }
    } counter{&cleared};
    mManager.getClearDataSignal().subscribe(
        Signal<void()>::DelegateSig::fromMethod<&Counter::bump>(&counter));
    Con::evaluateText("decalManagerClear();");
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(mManager.getDataFile(), nullptr);

    // The reader hands every read decal the next id.
    EXPECT_TRUE(
        Con::evaluateText(("return decalManagerLoad(\"" + mFolder.path("m.mis.decals") + "\");").c_str())
            .getBool());
    ASSERT_NE(mManager.getDataFile(), nullptr);
    // One record was read, so the table has one entry, and that decal can be reached from scripts
    // as id 0.
    ASSERT_EQ(mManager.getInstanceTable().size(), 1u);
    DecalInstance* read = mManager.getDecal(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id, 0);
    EXPECT_EQ(read->position, Point3F(1, 2, 3));
    EXPECT_EQ(read->dataBlock, rock);
    // Loading is not a change, although decals were added on the way.
    EXPECT_FALSE(mManager.isDirty());

    // A script removal of a saved decal makes the manager dirty.
    EXPECT_TRUE(scriptRemove(0));
    EXPECT_TRUE(Con::evaluateText("return decalManagerDirty();").getBool());

    // A file that cannot be written is reported; the manager stays dirty.
    mFolder.write("blocker", "a file, not a folder");
    mManager.saveDecals(mFolder.path("blocker/x.decals").c_str());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "DecalManager::saveDecals - Could not open '" +
                                                         mFolder.path("blocker/x.decals") +
                                                         "' for writing!"));
    // Keeping the flag set means a later save can still store the removal.
    EXPECT_TRUE(mManager.isDirty());

    // A file that fails to read leaves the manager empty.
    mFolder.write("bad.decals", "QDDX");
    // The load fails and also drops the data that was loaded before, so the manager does not go on
    // with the old decals under a new name.
    EXPECT_FALSE(mManager.loadDecals(mFolder.path("bad.decals").c_str()));
    EXPECT_EQ(mManager.getDataFile(), nullptr);
    // Builds an equal delegate from the same method and object, which is how the signal finds the
    // one to remove.
    mManager.getClearDataSignal().removeDelegate(
        Signal<void()>::DelegateSig::fromMethod<&Counter::bump>(&counter));
}

// Saves once with room and once on a full disk, and expects the second attempt to leave the first
// file byte for byte as it was. It is skipped where the small disk cannot be mounted.
TEST_F(DecalManagerTest, ASaveOnAFullDiskKeepsTheOldFileAndTheDirtyFlag)
{
    test::FullDisk disk("decalfull");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String(disk.folder().c_str()));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("dmdisk"), volume));
    DecalData* rock = test::registeredDecalData("dmFullDiskRock");
    ASSERT_NE(mManager.addDecal(Point3F(1, 2, 3), kManagerUp, kManagerEast, rock, 1.0f, 0, SaveDecal), nullptr);
    mManager.saveDecals("dmdisk:/m.mis.decals");
    ASSERT_FALSE(mManager.isDirty());
    // Reads the file straight from the disk folder, past the mount system, so the comparison sees
    // what is really stored.
    const std::string old = [&]
    {
        std::ifstream in(disk.folder() / "m.mis.decals", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // 13 bytes, the 14-letter name with its length byte, and one record: 74 bytes.
    ASSERT_EQ(old.size(), 13u + 15u + 46u);

    // Enough decals that the new file cannot fit in what is left.
    for (int i = 0; i < 600; ++i)
        mManager.addDecal(Point3F(float(i), 0, 0), kManagerUp, kManagerEast, rock, 1.0f, 0, SaveDecal);
    // The disk is filled after the first save and before the second. The new file would need 13 +
    // 15 + 601 * 46 = 27674 bytes.
    ASSERT_TRUE(disk.fill());
    test::LogCapture log;
    mManager.saveDecals("dmdisk:/m.mis.decals");
    EXPECT_TRUE(mManager.isDirty());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "DecalManager::saveDecals - Failed to write 'dmdisk:/m.mis.decals'"));
    std::ifstream in(disk.folder() / "m.mis.decals", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), old);
    // The unfinished file must not stay behind next to the good one, where it would go on taking
    // up space.
    EXPECT_FALSE(std::filesystem::exists(disk.folder() / "m.mis.decals.saving"));

    // Room again: the next save succeeds.
    disk.empty();
    // Nothing is added in between: the decals and the dirty flag survived the failed save, so
    // repeating the call is enough.
    mManager.saveDecals("dmdisk:/m.mis.decals");
    EXPECT_FALSE(mManager.isDirty());
    // The manager lets go of its data before the volume is unmounted, and the volume is unmounted
    // before the disk itself is destroyed at the end of the scope.
    mManager.clearData();
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}

TEST_F(DecalManagerTest, TheClosestDecalIsTheOneAtOrUnderTheSpot)
{
    DecalData* rock = test::registeredDecalData("dmClosestRock");
    // Must come before the decal is added, since the instance takes its size then. A size of 2
    // reaches 1 unit from the centre.
    rock->size = 2.0f;
    DecalInstance* decal = mManager.addDecal(Point3F(10, 10, 0), kManagerUp, kManagerEast, rock);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(mManager.getClosestDecal(Point3F(10.5f, 10, 0)), decal);
    // 3 units away from the centre and so outside the decal. A spot that no decal covers gives
    // null, not the nearest one.
    EXPECT_EQ(mManager.getClosestDecal(Point3F(13, 10, 0)), nullptr);
    DecalInstance* nearer = mManager.addDecal(Point3F(11, 10, 0), kManagerUp, kManagerEast, rock);
    // The spot is 0.9 from the first decal and 0.1 from the second. Both cover it, and the smaller
    // distance decides.
    EXPECT_EQ(mManager.getClosestDecal(Point3F(10.9f, 10, 0)), nearer);
}

TEST_F(DecalManagerTest, AddingAtAnAngleTurnsTheTangentAboutTheNormal)
{
    DecalData* rock = test::registeredDecalData("dmAngleRock");
    // A blood pool placed off screen keeps its start size until drawn.
    DecalInstance* pool = mManager.addDecalAtAngle(Point3F(0, 0, 0), kManagerUp, 0.0f, rock, 0.5f,
                                                   PermanentDecal | GrowingDecal);
    ASSERT_NE(pool, nullptr);
    EXPECT_FLOAT_EQ(pool->size, 0.5f * rock->size);
    // startSize is the base from which a growing decal grows, and it equals the scaled size at
    // creation.
    EXPECT_FLOAT_EQ(pool->startSize, pool->size);
    EXPECT_EQ(pool->flags, PermanentDecal | GrowingDecal | ClipDecal);
    // A decal added from C++ this way gets no script id.
    EXPECT_EQ(pool->id, -1);

    // A quarter turn in radians, about the same normal as the pool's turn of 0.
    DecalInstance* turned = mManager.addDecalAtAngle(Point3F(0, 0, 0), kManagerUp, 1.5707964f, rock);
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(mDot(turned->tangent, kManagerUp), 0.0f, 1e-5f);
    EXPECT_NEAR(turned->tangent.length(), 1.0f, 1e-5f);
    // After a quarter turn the two tangents are at right angles. The absolute value makes the
    // check independent of the turn's direction.
    EXPECT_NEAR(std::fabs(mDot(turned->tangent, pool->tangent)), 0.0f, 1e-5f);
}

// Checks the block sizes by comparing addresses: a freed block must come back for another request
// of its size class.
TEST_F(DecalManagerTest, GeometryBlocksComeFromTheirSizeClass)
{
    DecalData* rock = test::registeredDecalData("dmGeometryRock");
    DecalInstance* decal = mManager.addDecal(Point3F(0, 0, 0), kManagerUp, kManagerEast, rock);
    ASSERT_NE(decal, nullptr);
    // Four vertices and six indices: 204 bytes, a 256-byte block reused.
    decal->vertexCount = 4;
    decal->indexCount = 6;
    mManager.allocGeometry(decal);
    DecalVertex* first = decal->vertices;
    ASSERT_NE(first, nullptr);
    // One block holds both arrays, with the indices directly behind the last vertex.
    EXPECT_EQ(static_cast<void*>(decal->indices), static_cast<void*>(first + 4));
    mManager.freeGeometry(decal);
    EXPECT_EQ(decal->vertices, nullptr);
    // Freeing also zeroes the counts, so they have to be set again before the next allocation.
    EXPECT_EQ(decal->vertexCount, 0u);
    decal->vertexCount = 5;
    decal->indexCount = 0;
    mManager.allocGeometry(decal);
    // 5 * 48 = 240 bytes also fit the 256-byte class, so the block just freed is handed out again.
    EXPECT_EQ(decal->vertices, first);
    // A block beyond the pools comes from the heap.
    mManager.freeGeometry(decal);
    decal->vertexCount = 100;
    decal->indexCount = 300;
    mManager.allocGeometry(decal);
    EXPECT_NE(decal->vertices, nullptr);
    // Writes the last index, at the far end of a block of 100 * 48 + 300 * 2 = 5400 bytes.
    decal->indices[299] = 7;
    mManager.removeDecal(decal);
}

TEST_F(DecalManagerTest, TheGlobalsReachTheManager)
{
    // Each entry pairs a console variable with the value to set and a check that is true once the
    // manager's static has taken that value.
    const struct
    {
        const char* variable;
        const char* value;
        bool (*read)();
    } flags[] = {
        {"$pref::Decals::enabled", "0", [] { return !DecalManager::smDecalsOn; }},
        {"$Decals::poolBuffers", "0", [] { return !DecalManager::smPoolBuffers; }},
        {"$Decals::debugRender", "1", [] { return DecalManager::smDebugRender; }},
    };
    for (const auto& f : flags)
    {
        SCOPED_TRACE(f.variable);
        const std::string before = Con::getVariableText(f.variable);
        Con::setVariable(f.variable, f.value);
        EXPECT_TRUE(f.read());
        // Restores the old text, as these statics outlive the test. The check must then turn
        // false, which shows that the static follows the variable in both directions.
        Con::setVariable(f.variable, before.c_str());
        EXPECT_FALSE(f.read());
    }
    Con::setVariable("$Decals::sphereDistanceTolerance", "12");
    EXPECT_EQ(DecalSphere::smDistanceTolerance, 12.0f);
    // Puts the tolerance back to 30, because the sphere grouping in other tests depends on this
    // shared value.
    Con::setVariable("$Decals::sphereDistanceTolerance", "30");
    EXPECT_EQ(Con::getVariableText("$Decals::sphereRadiusTolerance"), std::string("40"));
}

TEST_F(DecalManagerTest, TheEndOfAFrameNeitherBreaksNorLeaks)
{
    // Every device event is accepted; with pooling off the frame's buffers go.
    EXPECT_TRUE(mManager.handleGFXEvent(GFXDevice::deEndOfFrame));
    Con::setVariable("$Decals::poolBuffers", "0");
    EXPECT_TRUE(mManager.handleGFXEvent(GFXDevice::deEndOfFrame));
    // Pooling is switched on again for the tests that follow, since the setting is shared by all
    // managers.
    Con::setVariable("$Decals::poolBuffers", "1");
    EXPECT_TRUE(mManager.handleGFXEvent(GFXDevice::GFXDeviceEventType(0)));
}

// Uses no fixture, because gDecalManager has to be null before initialize() runs. Shutdown must
// set it back to null, so that nothing reaches a destroyed manager through it.
TEST(DecalManagerModule, MakesTheGlobalManagerInTheClientScene)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Module* module = EngineModuleManager::findModule("DecalManager");
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(gDecalManager, nullptr);
    module->initialize();
    ASSERT_NE(gDecalManager, nullptr);
    // The module also has to place the manager in the client's scene, with global bounds so that
    // its position does not limit it.
    EXPECT_EQ(gDecalManager->getSceneManager(), gClientSceneGraph);
    EXPECT_TRUE(gDecalManager->isGlobalBounds());
    EXPECT_TRUE(gDecalManager->getTypeMask() & EnvironmentObjectType);
    module->shutdown();
    EXPECT_EQ(gDecalManager, nullptr);
}
