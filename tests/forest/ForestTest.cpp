// The forest object: the planting file it makes, saves and loads, its
// script methods, what its ghost receives and refuses, and the trees it
// hands to the wind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "forest/forest.h"
#include "forest/forestFixture.h"
#include "forest/forestWindMgr.h"
#include "gui/core/guiCanvas.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "sim/netConnection.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Adds to the shared type fixture a mounted folder for planting files and the two console
// variables from which a new forest derives its file name. Tests change those variables freely, as
// they are saved and put back around each test.
class ForestTest : public test::ForestTypeTest
{
protected:
    ForestTest() : ForestTypeTest("forestObjTree") {}
    void SetUp() override
    {
        mSavedMission = Con::getVariableText("$Client::MissionFile");
        mSavedLevel = Con::getVariableText("$pref::Directories::Level");
        ForestTypeTest::SetUp();
    }
    void TearDown() override
    {
        // Restored before the base class tears down, in the reverse order of SetUp.
        Con::setVariable("$Client::MissionFile", mSavedMission.c_str());
        Con::setVariable("$pref::Directories::Level", mSavedLevel.c_str());
        ForestTypeTest::TearDown();
    }

    /// A registered server forest on that planting file (none for "").
    static Forest* serverForest(const char* dataFile, float lodReflectScalar = 2.0f)
    {
        auto* forest = new Forest;
        forest->setLodReflectScalar(lodReflectScalar);
        // The name has to be set before addToSim, since a server forest loads or creates its file
        // while it registers.
        EXPECT_TRUE(forest->setDataFile(dataFile));
        // Callers check for null, which stands for a registration that failed.
        if (!forest->addToSim())
            return nullptr;
        return forest;
    }
    /// A planting file of count items of the test type in the folder.
    void plant(const char* name, std::uint32_t count)
    {
        // Builds the data apart from any forest and only writes it to disk. The trees stand 3
        // units apart along x: a count of 4 puts them at 0, 3, 6 and 9.
        ForestData data;
        for (std::uint32_t i = 0; i < count; ++i)
            (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(float(i) * 3, 0), 1.0f);
        ASSERT_TRUE(ForestDataFile::write(data, mFolder.path(name).c_str()));
    }
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    test::SceneManagers mScenes;
    test::MountedFolder mFolder{"forestobj"};
    std::string mSavedMission;
    std::string mSavedLevel;
};
} // namespace

TEST_F(ForestTest, AServerForestWithoutAFileMakesOneAfterTheMission)
{
    struct Case
    {
        const char* mission;
        const char* levelFolder;
        const char* first;
    };
    // The mission's base name is kept and its ending becomes .forest. tools/levels/other.mis gives
    // levels/other.forest, and when the level variable names maps, the third file goes there
    // instead.
    const Case cases[] = {
        {"levels/test.mis", "", "levels/test.forest"},
        {"tools/levels/other.mis", "", "levels/other.forest"},
        {"tools/levels/third.mis", "maps", "maps/third.forest"},
    };
    for (const Case& c : cases)
    {
        Con::setVariable("$Client::MissionFile", c.mission);
        Con::setVariable("$pref::Directories::Level", c.levelFolder);
        Forest* first = serverForest("");
        ASSERT_NE(first, nullptr) << c.mission;
        EXPECT_EQ(std::string(first->getDataFile().c_str()), c.first);
        // The length of 13 is passed because the expected text contains zero bytes. Without it the
        // string would end after the first five characters.
        EXPECT_EQ(mFolder.read(c.first), std::string("FKDF\x01\0\0\0\0\0\0\0\0", 13));
        ASSERT_FALSE(first->getData().isNull());
        EXPECT_TRUE(first->isZoningDirty());

        // The name is taken now: the next forest numbers its own.
        Forest* second = serverForest("");
        ASSERT_NE(second, nullptr);
        const std::string numbered = second->getDataFile().c_str();
        EXPECT_NE(numbered, c.first);
        // Seven is the length of ".forest". For levels/test.forest the stem is levels/test, 11
        // characters, so the character at index 11 of the second name must be a digit. Which
        // number it is stays open.
        const std::string stem = std::string(c.first).substr(0, std::string(c.first).size() - 7);
        EXPECT_EQ(numbered.rfind(stem, 0), 0u) << numbered;
        EXPECT_EQ(numbered.substr(numbered.size() - 7), ".forest");
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(numbered[stem.size()]))) << numbered;
        second->deleteObject();
        first->deleteObject();
    }
}

TEST_F(ForestTest, SavingWritesTheDataFileAndScriptChangesMakeItDirty)
{
    plant("saved.forest", 3);
    Forest* forest = serverForest("saved.forest");
    ASSERT_NE(forest, nullptr);
    const std::string id = std::to_string(forest->getId());
    // The exports answer only while the engine runs.
    struct EngineRunning
    {
        // A guard object rather than two plain calls: a failing ASSERT returns from the test
        // early, and the destructor still switches the engine flag off again.
        EngineRunning() { EngineAPI::setEngineInitialized(true); }
        ~EngineRunning() { EngineAPI::setEngineInitialized(false); }
    } running;
    const test::MethodExport<bool(Forest*)> isDirty("fnForest_isDirty");
    ASSERT_TRUE(isDirty);
    EXPECT_FALSE(isDirty(forest));
    // The forest has no dirty flag of its own here. Setting the one in its data is enough to
    // change what the export answers.
    forest->getData()->isDirty = true;
    EXPECT_TRUE(isDirty(forest));

    for (const char* method : {"regenCells", "clear"})
    {
        // Reset before each method, so that the answer shows this method alone set the flag.
        forest->getData()->isDirty = false;
        eval(id + "." + method + "();");
        EXPECT_EQ(eval("return " + id + ".isDirty();"), "1") << method;
    }
    // Cleared: saving without a path rewrites dataFile as an empty forest.
    eval(id + ".saveDataFile();");
    // Thirteen bytes is the size of a file without trees, the same as a newly made one. A
    // successful save also takes the dirty flag down.
    EXPECT_EQ(mFolder.read("saved.forest").size(), 13u);
    EXPECT_FALSE(isDirty(forest));

    (void)forest->getData()->addItem(ForestItem::takeNextKey(), mType, test::transformAt(4, 4), 1.0f);
    const test::MethodExport<void(Forest*, const char16_t*)> save("fnForest_saveDataFile");
    ASSERT_TRUE(save);
    // Saving under a path does two things: it writes there and makes that path the forest's
    // dataFile, so later saves without a path follow it.
    save(forest, u"moved.forest");
    EXPECT_EQ(std::string(forest->getDataFile().c_str()), "moved.forest");
    // One tree and its one type add 14 + 33 bytes to the 13 of an empty file, 60 in all.
    EXPECT_EQ(mFolder.read("moved.forest").size(), 13u + 14 + 33);
    // Empty text counts as no path, so the file just adopted is written again with the same
    // contents.
    save(forest, u"");
    EXPECT_EQ(mFolder.read("moved.forest").size(), 13u + 14 + 33);
    forest->deleteObject();
}

TEST_F(ForestTest, ADataFileNameLongerThan255IsRefusedAtAssignment)
{
    plant("named.forest", 1);
    Forest* forest = serverForest("named.forest");
    ASSERT_NE(forest, nullptr);
    const std::string id = std::to_string(forest->getId());
    test::LogCapture log;
    // Assigned from script so that the field's own check runs. A refused value leaves the old name
    // in place, and 255 characters, the longest allowed, still pass.
    eval(id + ".dataFile = \"" + std::string(300, 'x') + "\";");
    EXPECT_EQ(std::string(forest->getDataFile().c_str()), "named.forest");
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Error,
        "Forest::dataFile - a planting file name of 300 characters is longer than 255; it is refused."));
    eval(id + ".dataFile = \"" + std::string(255, 'y') + "\";");
    EXPECT_EQ(std::string(forest->getDataFile().c_str()), std::string(255, 'y'));
    // The items stay those of the file loaded at registration.
    EXPECT_EQ(forest->getData()->getItems(nullptr), 1u);
    forest->deleteObject();
}

TEST_F(ForestTest, AServerThatCannotLoadItsFileFailsToRegister)
{
    // Starts with the right four letters but goes on with 7 where a valid file has 1, and it ends
    // after five bytes.
    mFolder.write("broken.forest", "FKDF\x07");
    test::LogCapture log;
    auto* forest = new Forest;
    ASSERT_TRUE(forest->setDataFile("broken.forest"));
    EXPECT_FALSE(forest->addToSim());
    // The object never got registered, so it is freed with plain delete and not with deleteObject.
    delete forest;
    // A planting file that fails on the server is not reported as a network error.
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(ForestTest, TheGhostSharesTheServersItemsAndFields)
{
    plant("ghost.forest", 4);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Forest* forest = serverForest("ghost.forest", 3.5f);
    ASSERT_NE(forest, nullptr);
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<Forest>(forest);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isClientObject());
    EXPECT_EQ(std::string(ghost->getDataFile().c_str()), "ghost.forest");
    EXPECT_EQ(ghost->getLodReflectScalar(), 3.5f);
    // Server and ghost run in one process here and hold the very same ForestData, not two equal
    // copies. A change to the trees through one is at once visible through the other.
    EXPECT_EQ(ghost->getData().getPointer(), forest->getData().getPointer());
    EXPECT_TRUE(ghost->isZoningDirty());

    // A new scalar travels after inspectPostApply; a new file name is only stored.
    forest->setLodReflectScalar(1.25f);
    forest->inspectPostApply();
    // The update needs a few rounds between the two ends before the ghost shows it.
    pair.step(4);
    EXPECT_EQ(ghost->getLodReflectScalar(), 1.25f);
    forest->deleteObject();
    // Gives the deletion time to reach the client before the pair itself goes away.
    pair.step(2);
}

/// Whether a captured line holds the text.
bool forestSaid(const test::LogCapture& log, const std::string& text)
{
    // Looks for a fragment in lines of any level, so a test can check the telling part of a longer
    // message.
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The ghost that cannot find its file is not added; it names the file, and
// the rest of the level still reaches the client.
TEST_F(ForestTest, AGhostMissingItsFileNamesItAndIsNotAdded)
{
    plant("present.forest", 1);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Forest* forest = serverForest("present.forest");
    ASSERT_NE(forest, nullptr);
    // Renamed after registration: the server keeps its items, the client
    // asks for a file that is not there.
    ASSERT_TRUE(forest->setDataFile("absent.forest"));
    test::LogCapture log;
    pair.server->activateGhosting();
    pair.step(4);
    // The absent file is only logged. The last network error stays empty, and the client's
    // connection is still there at the end.
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_TRUE(forestSaid(log, "(You are missing a file needed to play this mission: absent.forest); the level "
                                "goes on without it"));
    const Forest* ghost = pair.ghostOf<Forest>(forest);
    // Both outcomes are accepted: no ghost at all, or one that exists but was never registered.
    EXPECT_TRUE(!ghost || !ghost->isProperlyAdded());
    ASSERT_NE(pair.client.getPointer(), nullptr);
    forest->deleteObject();
}

TEST_F(ForestTest, AGhostRefusesFileNamesOutsideItsMountsWithoutOpeningThem)
{
    plant("plain.forest", 1);
    // Opening a FIFO for reading blocks until someone writes to it. If the check opened the file
    // to look at it, this test would hang.
    ASSERT_EQ(::mkfifo(mFolder.native("pipe.forest").c_str(), 0600), 0);
    struct Case
    {
        std::string name;
        bool safe;
    };
    // A name must be relative to a mount and lead to an existing regular file. Climbing out with
    // .. is refused even from inside a folder, and so is the native path of a file that passes
    // under its mounted name.
    const Case cases[] = {
        {"plain.forest", true},
        {mFolder.path("plain.forest"), true},
        {"../../x.forest", false},
        {"levels/../../x.forest", false},
        {mFolder.native("plain.forest").string(), false},
        {"/etc/passwd", false},
        {"c:/etc/passwd", false},
        {"pipe.forest", false},
        {"missing.forest", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Forest::isSafeGhostDataFile(c.name.c_str()), c.safe) << c.name;

    // The whole path: a FIFO named by the server never blocks the client.
    for (const char* name : {"pipe.forest", "../../x.forest"})
    {
        test::GamePair pair;
        ASSERT_TRUE(pair.connect());
        Forest* forest = serverForest("plain.forest");
        ASSERT_NE(forest, nullptr);
        // Renamed only after registration, so the server keeps the trees it loaded while the
        // client receives the bad name.
        ASSERT_TRUE(forest->setDataFile(name));
        test::LogCapture log;
        pair.server->activateGhosting();
        EXPECT_TRUE(forestSaid(log, std::string("(You are missing a file needed to play this mission: ") + name +
                                        "); the level goes on without it"));
        // Both names give the general message about the file, but the separate error is expected
        // just for the climbing path. Its first character, a dot, tells the two names apart.
        EXPECT_EQ(
            log.contains(ConsoleLogEntry::Error,
                         std::string("Forest::onAdd - the server's planting file ") + name + " is refused."),
            name[0] == '.');
        const Forest* ghost = pair.ghostOf<Forest>(forest);
        EXPECT_TRUE(!ghost || !ghost->isProperlyAdded());
        forest->deleteObject();
    }
}

TEST_F(ForestTest, OnlySwayingTreesReachTheWindAndImpulsesPushOnlyClientTrees)
{
    test::BoxForestItemData* rock = test::registeredBoxType("forestObjRock");
    mType->windScale = 1.0f;
    mType->mass = 2.0f;
    // Small but not zero, which shows that a type needs more than a trace of windScale before its
    // trees are handed to the wind.
    rock->windScale = 0.0009f;
    ForestData data;
    const std::uint32_t tree = ForestItem::takeNextKey();
    (void)data.addItem(tree, mType, test::transformAt(3, 0), 2.0f);
    (void)data.addItem(ForestItem::takeNextKey(), rock, test::transformAt(0, 3), 1.0f);
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("wind.forest").c_str()));

    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Forest* forest = serverForest("wind.forest");
    ASSERT_NE(forest, nullptr);
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<Forest>(forest);
    ASSERT_NE(ghost, nullptr);

    std::vector<TreePlacementInfo> trees;
    // The server forest and its ghost hold the same trees, yet the swaying one arrives once. If
    // both forests answered, the size would be 2.
    ForestWindMgr::treeCollectionSignal().notify(Point3F(0, 0, 0), 10.0f, &trees);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0].itemData, mType);
    EXPECT_EQ(trees[0].scale, 2.0f);
    EXPECT_EQ(trees[0].position, Point3F(3, 0, 0));
    const std::uint32_t key = trees[0].key;

    // The tree's state is put in by hand and no wind tick runs, so whatever moves afterwards comes
    // from the impulse alone.
    ForestWindMgr wind;
    TreeWindState state;
    state.itemData = mType;
    state.scale = 2.0f;
    (void)wind.currentStates.insertUnique(key, state);
    // The server's forest leaves the tree still. The same call on the ghost bends it.
    forest->applyRadialImpulse(Point3F(0, 0, 0), 10.0f, 8.0f);
    EXPECT_EQ(wind.findTreeState(key)->displacement.x, 0.0f);
    ghost->applyRadialImpulse(Point3F(0, 0, 0), 10.0f, 8.0f);
    const TreeWindState* pushed = wind.findTreeState(key);
    // The impulse is divided by mass times scale: 8 / (2 x 2) = 2, pointing away from the centre
    // along x. The tree's distance of 3 does not lessen it. The strength grows by 0.032 x 8 =
    // 0.256.
    EXPECT_FLOAT_EQ(pushed->displacement.x, 8.0f / (2.0f * 2.0f));
    EXPECT_FLOAT_EQ(pushed->displacement.y, 0.0f);
    EXPECT_FLOAT_EQ(pushed->strength, 0.032f * 8.0f);
    forest->deleteObject();
    pair.step(2);
    // Emptied first, so the check sees only what this second request adds now that both forests
    // are gone.
    trees.clear();
    ForestWindMgr::treeCollectionSignal().notify(Point3F(0, 0, 0), 10.0f, &trees);
    EXPECT_TRUE(trees.empty());
    rock->deleteObject();
}

TEST_F(ForestTest, TheFrameSignalResetsTheCounters)
{
    Forest::smTotalCells = 5;
    Forest::smAverageCellItems = 2.0f;
    // The counters survive a signal of false and are zeroed on true. The script variable read at
    // the end shows the same counter.
    GuiCanvas::frameSignal().notify(false);
    EXPECT_EQ(Forest::smTotalCells, 5);
    GuiCanvas::frameSignal().notify(true);
    EXPECT_EQ(Forest::smTotalCells, 0);
    EXPECT_EQ(Forest::smAverageCellItems, 0.0f);
    EXPECT_EQ(eval("return $Forest::totalCells;"), "0");
}
