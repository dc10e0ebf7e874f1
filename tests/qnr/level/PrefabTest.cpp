// Prefabs: loading their files from a temporary folder, what they refuse,
// placing the children, reloading on a change, finding a child's prefab,
// exploding and undoing it, valid children and the ghost update.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"
#include "core/stream/bitStream.h"
#include "gui/worldeditor/editManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/levelInfo.h"
#include "qnr/level/prefab.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
/// A group of one scene object placed at (1, 0, 0) in the file: a prefab
/// without a file, which is a plain scene object.
constexpr const char* kOneChild = "$ThisPrefab = new SimGroup() { new Prefab() { position = \"1 0 0\"; }; };";

class PrefabTest : public testing::Test
{
protected:
    // The callback counts each successful load and keeps the children it was given. The counter
    // restarts at 0 for each test, which the tests that compare it with a fixed number rely on.
    void SetUp() override
    {
        Con::setVariableText("$pfLoads", "0");
        Con::evaluateText("function Prefab::onLoad(%this, %children) { $pfLoads++; $pfLast = %children; }");
    }

    // File and transform are set before addToSim, because registration is what loads the file and
    // places the children. The result stays with the caller, who ends it with deleteObject(). A
    // function that returns a value cannot use ASSERT_TRUE, hence the EXPECT.
    Prefab* prefabOf(const std::string& file, const Point3F& at = Point3F(0, 0, 0))
    {
        auto* prefab = new Prefab;
        prefab->setFile(String(file.c_str()));
        MatrixF place(true);
        place.setPosition(at);
        prefab->setTransform(place);
        EXPECT_TRUE(prefab->addToSim());
        return prefab;
    }

    // A prefab without a group and one with an empty group both give 0. Tests that need to tell
    // them apart look at getChildGroup() themselves.
    static std::uint32_t childCount(Prefab* prefab)
    {
        SimGroup* group = prefab->getChildGroup();
        return group ? group->size() : 0u;
    }

    // Null can mean no group, an empty group or a first child that is not a scene object, such as
    // the ScriptObject in plain.prefab.
    static SceneObject* firstChild(Prefab* prefab)
    {
        SimGroup* group = prefab->getChildGroup();
        return group && group->size() ? dynamic_cast<SceneObject*>(group->at(0)) : nullptr;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    // Mounts a folder under this name, so a file written as "ok.prefab" is reached as
    // "pftest:/ok.prefab".
    test::MountedFolder mFolder{"pftest"};
};

// The box a prefab keeps while it has no scene object to enclose.
const Box3F kUnloaded(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

bool near(const Point3F& a, const Point3F& b)
{
    return (a - b).length() < 1e-4f;
}
} // namespace

TEST_F(PrefabTest, LoadsAndRefusalsAsOneTable)
{
    mFolder.write("ok.prefab", kOneChild);
    // Runs without an error but never assigns $ThisPrefab, so running the script alone must not
    // count as a load.
    mFolder.write("unset.prefab", "$pfRan = 1;");
    // Two ways for a file to name itself: relative to its own place here, by its full mounted path
    // in the next one.
    mFolder.write("self.prefab", "$ThisPrefab = new SimGroup() { new Prefab(pfInner) { filename = "
                                 "\"./self.prefab\"; }; };");
    mFolder.write("loop.prefab", "$ThisPrefab = new SimGroup() { new Prefab(pfLoop) { filename = "
                                 "\"pftest:/loop.prefab\"; }; };");
    mFolder.write("plain.prefab", "$ThisPrefab = new SimGroup() { new ScriptObject(); };");
    mFolder.write("it's.prefab", kOneChild);
    // Groups the file did not make: the root holds the prefab, the other
    // stands for the mission.
    mFolder.write("root.prefab", "$ThisPrefab = RootGroup;");
    mFolder.write("mission.prefab", "$ThisPrefab = pfMission;");
    // This group has one child, so the check after the loop can tell whether a refused load
    // emptied or deleted it.
    Con::evaluateText("new SimGroup(pfMission) { new ScriptObject(); };");
    // The file really exists on disk, but no mount covers its folder, so it has to be reported as
    // not found.
    const test::TempFolder outsideMounts("pfOutsideMounts");
    const std::filesystem::path outside = outsideMounts / "pfOutsideMounts.prefab";
    test::writeFile(outside, kOneChild);
    struct Case
    {
        std::string file;
        std::string error;
        std::uint32_t children;
        bool loaded;
    };
    // An empty error text means that the log is not checked for that row. In the two recursive
    // rows the outer prefab still loads with its one child, and it is the inner one that refuses,
    // hence an error together with loaded = true.
    const Case cases[] = {
        {"", "", 0, false},
        {"pftest:/missing.prefab", "Prefab::_loadFile() - file pftest:/missing.prefab was not found.", 0,
         false},
        {"pftest:/unset.prefab",
         "Prefab::_loadFile() - file pftest:/unset.prefab did not create $ThisPrefab.", 0, false},
        {"pftest:/self.prefab",
         "Prefab::_loadFile - failed loading prefab file (pftest:/self.prefab). \nFile was referenced "
         "recursively by "
         "both a Parent and Child prefab.",
         1, true},
        // Named another way from code: still the same file.
        {"pftest:/./loop.prefab",
         "Prefab::_loadFile - failed loading prefab file (pftest:/loop.prefab). \nFile was referenced "
         "recursively by both a Parent and Child prefab.",
         1, true},
        {"pftest:/plain.prefab", "", 1, true},
        {"pftest:/root.prefab", "Prefab::_loadFile() - file pftest:/root.prefab did not create $ThisPrefab.",
         0, false},
        {"pftest:/mission.prefab",
         "Prefab::_loadFile() - file pftest:/mission.prefab did not create $ThisPrefab.", 0, false},
        {"pftest:/ok.prefab", "", 1, true},
        {"pftest:/it\"s.prefab", "Prefab::_loadFile() - file pftest:/it\"s.prefab was not found.", 0, false},
        {outside.string(), "Prefab::_loadFile() - file " + outside.string() + " was not found.", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A group from an earlier file never becomes this prefab's.
        Con::evaluateText("$ThisPrefab = new SimGroup();");
        // The counter keeps running across the rows, so each compares against its own starting
        // value.
        const std::string loadsBefore = Con::getVariableText("$pfLoads");
        test::LogCapture log;
        Prefab* prefab = prefabOf(c.file);
        if (!c.error.empty())
        {
            // Collected just for the failure message, to show what was logged instead of the
            // expected line.
            std::string seen;
            for (const auto& line : log.lines())
                seen += line.text + "\n";
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.error << "\nlogged:\n" << seen;
        }
        EXPECT_EQ(prefab->getChildGroup() != nullptr, c.loaded);
        EXPECT_EQ(childCount(prefab), c.children);
        // onLoad must run for a load and stay silent for a refusal.
        EXPECT_EQ(Con::getVariableText("$pfLoads") != loadsBefore, c.loaded);
        // A prefab inside refused to load its file again.
        if (auto* inner = dynamic_cast<Prefab*>(firstChild(prefab)))
        {
            // This is where the recursion ends: the inner prefab exists as an object but never
            // gets children of its own.
            EXPECT_EQ(inner->getChildGroup(), nullptr);
        }
        // Covers the failed rows and also plain.prefab, which has a child but none with a box.
        if (c.children == 0 || !dynamic_cast<SceneObject*>(firstChild(prefab)))
        {
            EXPECT_EQ(prefab->getObjBox(), kUnloaded);
        }
        prefab->deleteObject();
    }
    auto* mission = dynamic_cast<SimGroup*>(Sim::lookupObject("pfMission"));
    ASSERT_NE(mission, nullptr);
    // The group is still there with its child: a group that the file merely pointed to was neither
    // taken over nor deleted with the prefab.
    EXPECT_EQ(mission->size(), 1u);
    mission->deleteObject();

    // A corrected file loads: nothing of the failed one is left behind.
    mFolder.write("unset.prefab", kOneChild);
    Prefab* fixed = prefabOf("pftest:/unset.prefab");
    EXPECT_EQ(childCount(fixed), 1u);
    fixed->deleteObject();
}

TEST_F(PrefabTest, ChildrenArePlacedByThePrefabsScaleAndTurn)
{
    mFolder.write("one.prefab", kOneChild);
    // The child lies at (1,0,0) in the file, so it is expected at (11,20,30) in the world.
    const Point3F p(10, 20, 30);
    Prefab* prefab = prefabOf("pftest:/one.prefab", p);
    SceneObject* child = firstChild(prefab);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(near(child->getPosition(), p + Point3F(1, 0, 0)));
    EXPECT_EQ(Prefab::getPrefabByChild(child), prefab);
    // The object box is in the prefab's own space, so its centre is the child's offset and not the
    // world position.
    EXPECT_TRUE(near(prefab->getObjBox().getCenter(), Point3F(1, 0, 0)));

    // Scaling works on the offset as well as on the child: (1,0,0) becomes (2,0,0), which puts the
    // child at (12,20,30).
    prefab->setScale(Point3F(2, 2, 2));
    EXPECT_TRUE(near(child->getPosition(), p + Point3F(2, 0, 0)));
    EXPECT_EQ(child->getScale(), Point3F(2, 2, 2));
    EXPECT_NE(prefab->getDirtyMask() & Prefab::TransformMask, 0u);

    // Back to scale 1, so that the turn is tested alone. The child must return to an offset of
    // length 1, which fails if scales pile up on the child instead of being applied to its place
    // in the file.
    prefab->setScale(Point3F(1, 1, 1));
    MatrixF turn(true);
    // The columns are the images of the axes: X goes to +Y and Y to -X, a quarter turn about Z.
    // The offset (1,0,0) becomes (0,1,0) and the child lands at (10,21,30).
    turn.setColumn(0, Point3F(0, 1, 0));
    turn.setColumn(1, Point3F(-1, 0, 0));
    turn.setColumn(2, Point3F(0, 0, 1));
    turn.setPosition(p);
    prefab->setTransform(turn);
    EXPECT_TRUE(near(child->getPosition(), p + Point3F(0, 1, 0)));
    EXPECT_TRUE(near(child->getTransform().getColumn3F(0), Point3F(0, 1, 0)));

    // Objects no loaded prefab owns belong to none.
    auto* stranger = new ScriptObject;
    ASSERT_TRUE(stranger->addToSim());
    EXPECT_EQ(Prefab::getPrefabByChild(stranger), nullptr);
    stranger->deleteObject();
    // Taken before the delete, because the child goes with its prefab and the pointer may not be
    // used afterwards. An id can still be looked up.
    const SimObjectId childId = child->getId();
    prefab->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(childId), nullptr);
}

TEST_F(PrefabTest, AnEditOnDiskReplacesTheChildren)
{
    mFolder.write("live.prefab", kOneChild);
    Prefab* prefab = prefabOf("pftest:/live.prefab");
    SceneObject* before = firstChild(prefab);
    ASSERT_NE(before, nullptr);
    // Kept as an id, since the reload deletes the object behind the pointer.
    const SimObjectId oldId = before->getId();
    ASSERT_EQ(Con::getVariableText("$pfLoads"), std::string("1"));

    Quenor::FS::FileSystemRef fs =
        Quenor::FS::getMountSystem().getFileSystemFor(Quenor::Path("pftest:/live.prefab"));
    ASSERT_FALSE(fs.isNull());
    ASSERT_NE(fs->getChangeNotifier(), nullptr);
    fs->getChangeNotifier()->startNotification();
    mFolder.write("live.prefab", "$ThisPrefab = new SimGroup() { new Prefab() { position = \"1 0 0\"; }; "
                                 "new Prefab() { position = \"0 2 0\"; }; };");
    // The two writes can be so close together that the file time does not differ. Moving it 5
    // seconds ahead makes the change certain to be seen.
    std::filesystem::last_write_time(mFolder.native("live.prefab"),
                                     std::filesystem::last_write_time(mFolder.native("live.prefab")) +
                                         std::chrono::seconds(5));
    // Cleared after setup, so that the full mask checked below must come from the reload.
    prefab->clearDirtyBits(0xFFFFFFFFu);
    // Reports the change directly instead of waiting for the operating system to deliver it. The
    // key names the folder, not the file, and finding out which file changed is left to the
    // notifier.
    fs->getChangeNotifier()->internalNotifyDirChanged(
        Quenor::FS::FileSystemChangeNotifier::getDirectoryKey(Quenor::Path("pftest:/live.prefab")));
    fs->getChangeNotifier()->stopNotification();

    EXPECT_EQ(childCount(prefab), 2u);
    EXPECT_EQ(Sim::lookupObjectById(oldId), nullptr);
    EXPECT_EQ(Con::getVariableText("$pfLoads"), std::string("2"));
    // A reload marks everything, not just the file.
    EXPECT_EQ(prefab->getDirtyMask(), 0xFFFFFFFFu);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        auto* child = dynamic_cast<SceneObject*>(prefab->getChildGroup()->at(i));
        ASSERT_NE(child, nullptr);
        // New ids show that the children were created again rather than kept and moved.
        EXPECT_NE(child->getId(), oldId);
        EXPECT_EQ(Prefab::getPrefabByChild(child), prefab);
    }
    prefab->deleteObject();
}

TEST_F(PrefabTest, ExplodingNamesTheGroupAndUndoDeletesIt)
{
    mFolder.write("bridge.prefab", kOneChild);
    Prefab* unnamed = prefabOf("pftest:/bridge.prefab", Point3F(5, 0, 0));
    {
        // The mission group does not exist yet, so the explosion has nowhere to put the children.
        // The action is left without a group, undo() reports that, and the prefab still has its
        // child.
        test::LogCapture log;
        ExplodePrefabUndoAction without(unnamed);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Prefab::explode, MissionGroup was not found."));
        without.undo();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ExplodePrefabUndoAction::undo - NULL Group"));
        EXPECT_EQ(childCount(unnamed), 1u);
    }

    auto* missionGroup = new SimGroup;
    ASSERT_TRUE(missionGroup->addToSim("MissionGroup"));
    // Occupies the name the exploded group would get, which forces the action to find another one.
    auto* taken = new SimGroup;
    ASSERT_TRUE(taken->addToSim("Bridge_exploded"));
    Prefab* bridge = prefabOf("pftest:/bridge.prefab", Point3F(0, 7, 0));
    ASSERT_TRUE(bridge->assignName("Bridge"));
    SceneObject* child = firstChild(bridge);
    ASSERT_NE(child, nullptr);

    // Created with new because it is deleted by hand below, after its undo has been checked.
    auto* named = new ExplodePrefabUndoAction(bridge);
    SimGroup* group = named->getGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getGroup(), missionGroup);
    EXPECT_STRNE(group->getName(), "Bridge_exploded");
    // rfind with position 0 looks at the start alone, so this says that the name begins with
    // "Bridge_exploded"; the line above makes sure something was added to it.
    EXPECT_EQ(std::string(group->getName()).rfind("Bridge_exploded", 0), 0u);
    // The child keeps its place in the world, (0,7,0) plus its offset (1,0,0), although it has
    // left the prefab.
    EXPECT_TRUE(near(child->getPosition(), Point3F(1, 7, 0)));
    EXPECT_EQ(Prefab::getPrefabByChild(child), nullptr);
    EXPECT_EQ(bridge->getChildGroup(), nullptr);
    // The prefab loses its children but not the name of its file.
    EXPECT_EQ(bridge->getFile(), String("pftest:/bridge.prefab"));

    ExplodePrefabUndoAction plain(unnamed);
    ASSERT_NE(plain.getGroup(), nullptr);
    // A prefab without a name falls back to this fixed text.
    EXPECT_STREQ(plain.getGroup()->getName(), "prefab_exploded");

    const SimObjectId childId = child->getId();
    // Undo deletes the group together with the children in it, so the child's id no longer leads
    // anywhere.
    named->undo();
    EXPECT_EQ(named->getGroup(), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(childId), nullptr);
    delete named;

    // Redo of a prefab that is gone.
    ExplodePrefabUndoAction late(unnamed);
    // The message carries the id, which has to be read while the prefab still exists. The redo
    // must report the missing prefab rather than use a pointer to it.
    const SimObjectId goneId = unnamed->getId();
    unnamed->deleteObject();
    test::LogCapture log;
    late.redo();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ExplodePrefabUndoAction::redo - Prefab (" +
                                                         std::to_string(goneId) + ") not found."));
    bridge->deleteObject();
    taken->deleteObject();
    missionGroup->deleteObject();
}

TEST_F(PrefabTest, ValidChildrenAndTheirRefusals)
{
    test::LogCapture log;
    auto* group = new SimGroup;
    // Registered in lower case on purpose: the group has to be recognised whatever the case of its
    // name.
    ASSERT_TRUE(group->addToSim("missiongroup"));
    EXPECT_FALSE(Prefab::isValidChild(group));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "MissionGroup is not valid within a Prefab."));

    auto* plain = new ScriptObject;
    ASSERT_TRUE(plain->addToSim());
    // This refusal is a silent one, so the line count must not move. The check is separate from
    // loading: the file with a ScriptObject in it loads without complaint.
    const std::size_t lines = log.lines().size();
    EXPECT_FALSE(Prefab::isValidChild(plain));
    EXPECT_EQ(log.lines().size(), lines);

    LevelInfo info;
    EXPECT_FALSE(Prefab::isValidChild(&info));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "LevelInfo objects are not valid within a Prefab"));

    Prefab scene;
    EXPECT_TRUE(Prefab::isValidChild(&scene));
    // The same object was accepted a line earlier, so its global bounds are the only reason for
    // the refusal.
    scene.setGlobalBounds();
    EXPECT_FALSE(Prefab::isValidChild(&scene));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "SceneObject's with global bounds are not valid within a Prefab."));
    plain->deleteObject();
    group->deleteObject();
}

TEST_F(PrefabTest, EveryUpdateCarriesTheBox)
{
    mFolder.write("box.prefab", kOneChild);
    Prefab* prefab = prefabOf("pftest:/box.prefab");
    // Gives the transform a value that differs from a new prefab's, so that its arrival, or its
    // absence, can be seen.
    prefab->setScale(Point3F(3, 3, 3));
    struct Case
    {
        std::uint32_t mask;
        bool file;
        bool transform;
    };
    // With mask 0 neither file nor transform may arrive, but the box must. The last row sets both
    // bits and expects both parts.
    for (const Case c : {Case{0u, false, false}, Case{Prefab::FileMask, true, false},
                         Case{Prefab::TransformMask | Prefab::FileMask, true, true}})
    {
        std::vector<std::uint8_t> bytes(2048, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)prefab->packUpdate(nullptr, c.mask, &out);
        Prefab copy;
        // The reader gets the written length in bytes and not the whole buffer of 2048.
        BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
        copy.unpackUpdate(nullptr, &in);
        EXPECT_EQ(copy.getObjBox(), prefab->getObjBox()) << c.mask;
        EXPECT_EQ(copy.getFile() == prefab->getFile(), c.file) << c.mask;
        EXPECT_EQ(copy.getScale() == Point3F(3, 3, 3), c.transform) << c.mask;
        // An update never makes the receiver load the file: children belong to the server's
        // prefab.
        EXPECT_EQ(copy.getChildGroup(), nullptr);

        // Cut short, nothing breaks.
        for (std::uint32_t length = 0; length < out.getPosition(); length += 5)
        {
            // A new prefab for each length, from 0 in steps of 5 bytes, so one broken read cannot
            // influence the next. Nothing is expected of the values; the test fails here by
            // crashing.
            Prefab cut;
            BitStream part(bytes.data(), static_cast<std::int32_t>(length));
            cut.unpackUpdate(nullptr, &part);
        }
    }
    prefab->deleteObject();
}

TEST_F(PrefabTest, ThePrefabIsGhostedOnlyWhileTheEditorIsOpen)
{
    mFolder.write("seen.prefab", kOneChild);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Prefab* prefab = prefabOf("pftest:/seen.prefab", Point3F(3, 0, 0));
    Sim::getRootGroup()->addObject(prefab);
    // Ghosting is running from here on, so the missing ghost below is due to the closed editor and
    // not to the connection.
    pair.server->activateGhosting();
    EXPECT_EQ(pair.ghostOf<Prefab>(prefab), nullptr);
    EXPECT_EQ(prefab->getContainer(), nullptr);

    // Opening the editor puts the prefab into the scene container, and from then on the client
    // gets a ghost of it.
    EditManager::editorEnabled();
    EXPECT_NE(prefab->getContainer(), nullptr);
    auto* ghost = pair.ghostOf<Prefab>(prefab);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getFile(), prefab->getFile());
    EXPECT_EQ(ghost->getObjBox(), prefab->getObjBox());
    EXPECT_TRUE(near(ghost->getPosition(), Point3F(3, 0, 0)));
    EXPECT_EQ(ghost->getChildGroup(), nullptr);
    test::LogCapture log;
    // The server decides the file. On a ghost the call is logged as an error and leaves the old
    // name in place.
    ghost->setFile(String("pftest:/other.prefab"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Prefab::setFile( pftest:/other.prefab ) - Should not be "
                             "called on a client-side Prefab."));
    EXPECT_EQ(ghost->getFile(), prefab->getFile());

    // Closing the editor undoes both effects: the prefab leaves the container and the client loses
    // its ghost.
    EditManager::editorDisabled();
    EXPECT_EQ(prefab->getContainer(), nullptr);
    EXPECT_EQ(pair.ghostOf<Prefab>(prefab), nullptr);
    prefab->deleteObject();
    pair.step(2);
}

// The filename field keeps its text relative to the main script's folder,
// where the game's files lie, and not to the folder the program was started
// from.
TEST_F(PrefabTest, TheFileFieldIsRelativeToTheMainScriptFolder)
{
    // A setting of the whole program, so the test has to put it back itself.
    Con::setMainScriptFolder("/pfmain/game");
    test::LogCapture log;
    Con::evaluateText("new Prefab(pfRelative) { filename = \"/pfmain/game/levels/bridge.prefab\"; };"
                      "new Prefab(pfBeside) { filename = \"/pfmain/other/bridge.prefab\"; };");
    auto* inside = dynamic_cast<Prefab*>(Sim::lookupObject("pfRelative"));
    auto* beside = dynamic_cast<Prefab*>(Sim::lookupObject("pfBeside"));
    // Reset before the first ASSERT, because a failing one leaves the test at once and the folder
    // would stay set for the tests after it.
    Con::setMainScriptFolder(nullptr);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(beside, nullptr);
    // The part shared with the main folder, "/pfmain/game/", is cut off.
    EXPECT_EQ(inside->getFile(), String("levels/bridge.prefab"));
    // This file lies beside the folder and not in it, so the path climbs one level first instead
    // of staying absolute.
    EXPECT_EQ(beside->getFile(), String("../other/bridge.prefab"));
    inside->deleteObject();
    beside->deleteObject();
}
