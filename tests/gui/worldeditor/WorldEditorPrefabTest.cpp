// The world editor's prefab commands (making a prefab file from the
// selection, exploding prefabs as one undo step) and its polyhedral object
// and ConvexShape makers, with their refusals.
#include <filesystem>
#include <string>

#include "console/sim/simGroup.h"
#include "gui/worldeditor/worldEditorShapes.h"
#include "gui/worldeditor/worldEditorWorld.h"
#include "qnr/level/convexShape.h"
#include "qnr/level/prefab.h"
#include "scene/scenePolyhedralObject.h"
#include "support/testPaths.h"

namespace
{
using worldeditor::boxZone;
using worldeditor::cube;

// The tests call editor() first, then drive commands through script text with run() and read the
// result back with value(), Sim lookups or the files in the test's folder. Where messages are
// checked, the LogCapture is created before the command that logs them. Objects a test makes
// itself go into world.owned.
class WorldEditorPrefabTest : public worldeditor::WorldEditorTest
{
protected:
    /// The number of objects of the class directly in MissionGroup.
    static int countInMissionGroup(const char* className)
    {
        auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
        int count = 0;
        // Only direct members count, and the class name must match exactly. A zone inside a group
        // in MissionGroup is not seen, and an object of a derived class is not counted under its
        // base's name. MissionGroup must exist by now, since the cast result is used directly.
        for (SimObject* member : *group)
            if (std::string(member->getClassName()) == className)
                ++count;
        return count;
    }

    /// A registered object the test deletes.
    template <class T>
    T* keep(T* object)
    {
        // A null is handed back but not put into the owned list, so a caller can wrap a lookup
        // that may fail and assert on the result afterwards.
        if (object)
            world.owned.emplace_back(object);
        return object;
    }
};

TEST_F(WorldEditorPrefabTest, RefusedSelectionsWriteNoFile)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) / "terrain" / "hills.ter",
                               folder.native("hills.ter"));
    // The terrain is a real, loadable one, so the later refusal is about its class and not about a
    // broken object.
    run("MissionGroup.add(new TerrainBlock(WpTerrain) { terrainFile = \"" + folder.path("hills.ter") + "\"; });");
    ASSERT_NE(Sim::lookupObject("WpTerrain"), nullptr);

    test::LogCapture log;
    // First refusal: the selection is empty, which is an error. The second run below has a
    // selection whose only member is refused, which gives two warnings instead.
    run("EWorldEditor.makeSelectionPrefab(\"" + folder.path("none.prefab") + "\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "WorldEditor::makeSelectionPrefab - Nothing selected."));

    run("EWorldEditor.selectObject(WpTerrain); EWorldEditor.makeSelectionPrefab(\"" + folder.path("none.prefab") +
        "\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "TerrainBlock objects are not valid within a Prefab"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "WorldEditor::makeSelectionPrefab - No valid objects selected."));
    // Both runs name the same file, so this one check covers both refusals.
    EXPECT_FALSE(std::filesystem::exists(folder.native("none.prefab")));
    // A refusal also leaves the editor as it was: the terrain is still selected and the level is
    // not marked as changed.
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "1");
    EXPECT_FALSE(we->isDirty());
}

TEST_F(WorldEditorPrefabTest, SelectionBecomesOnePrefabAroundItsCentroid)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    // The two unit zones at x = 0 and x = 2 have their common centroid at x = 1. The file
    // therefore has to store them at 0 - 1 = -1 and 2 - 1 = 1.
    zone("WpA", Point3F(0, 0, 0));
    zone("WpB", Point3F(2, 0, 0));
    run("EWorldEditor.selectObject(WpA); EWorldEditor.selectObject(WpB);"
        "EWorldEditor.makeSelectionPrefab(\"" +
        folder.path("pair.prefab") + "\");");

    const std::string text = folder.read("pair.prefab");
    const std::size_t block = text.find("//--- OBJECT WRITE BEGIN ---");
    ASSERT_NE(block, std::string::npos) << text;
    // The marker is 28 characters long, so offset 30 leaves exactly two characters for the line
    // break before the 14 characters compared here. Changing the marker or the line ending shifts
    // this offset.
    EXPECT_EQ(text.compare(block + 30, 14, "$ThisPrefab = "), 0) << text;
    EXPECT_NE(text.find("position = \"-1 0 0\";"), std::string::npos) << text;
    EXPECT_NE(text.find("position = \"1 0 0\";"), std::string::npos) << text;
    // The children are saved without their original names, so the file can be loaded more than
    // once without two objects claiming WpA.
    EXPECT_EQ(text.find("WpA"), std::string::npos) << text;

    EXPECT_EQ(Sim::lookupObject("WpA"), nullptr);
    EXPECT_EQ(Sim::lookupObject("WpB"), nullptr);
    ASSERT_EQ(we->getSelectionSize(), 1);
    auto* prefab = dynamic_cast<Prefab*>(Sim::lookupObjectById(we->getSelectedObject(0)));
    ASSERT_NE(prefab, nullptr);
    // The prefab stands at the centroid, so the stored offsets lead back to the old places: 1 - 1
    // = 0 and 1 + 1 = 2.
    expectNear(prefab->getPosition(), Point3F(1, 0, 0));
    EXPECT_EQ(prefab->getGroup(), Sim::lookupObject("MissionGroup"));
    EXPECT_TRUE(we->isDirty());
    ASSERT_NE(prefab->getChildGroup(), nullptr);
    EXPECT_EQ(prefab->getChildGroup()->size(), 2u);

    // Another prefab of the same file holds the same children.
    auto* again = keep(new Prefab());
    // File and transform are set before addToSim, and the children are expected straight after it,
    // without a further call to load or move them.
    again->setFile(String(folder.path("pair.prefab").c_str()));
    MatrixF place(true);
    place.setPosition(Point3F(10, 0, 0));
    again->setTransform(place);
    ASSERT_TRUE(again->addToSim());
    ASSERT_NE(again->getChildGroup(), nullptr);
    ASSERT_EQ(again->getChildGroup()->size(), 2u);
    float xs[2] = {0, 0};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        auto* child = dynamic_cast<SceneObject*>(again->getChildGroup()->at(i));
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->getClassName(), "Zone");
        xs[i] = child->getPosition().x;
    }
    // Taking the minimum and maximum keeps the check independent of the children's order. With the
    // prefab at x = 10, the offsets -1 and 1 give 9 and 11.
    EXPECT_NEAR(std::min(xs[0], xs[1]), 9.0f, 1e-4f);
    EXPECT_NEAR(std::max(xs[0], xs[1]), 11.0f, 1e-4f);
}

TEST_F(WorldEditorPrefabTest, RefusedMembersOfASelectedGroupMoveToItsParent)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    // The nesting is MissionGroup, WpOuter, WpInner, with the note, the zone and the ground plane
    // all in WpInner. Two levels are needed to show how far up refused members move.
    run("new SimGroup(WpOuter); MissionGroup.add(WpOuter); new SimGroup(WpInner); WpOuter.add(WpInner);"
        "new ScriptObject(WpNote); WpInner.add(WpNote);");
    zone("WpZone", Point3F(4, 0, 0), Point3F(1, 1, 1), "WpInner");
    // The plane is first added to MissionGroup and then moved into WpInner, so finding it in
    // MissionGroup at the end means the command put it back there.
    run("MissionGroup.add(new GroundPlane(WpGround)); WpInner.add(WpGround);");
    // The zone is selected itself and through its group: it is taken once
    // and stays where it stood.
    run("EWorldEditor.selectObject(WpOuter); EWorldEditor.selectObject(WpZone);"
        "EWorldEditor.makeSelectionPrefab(\"" +
        folder.path("group.prefab") + "\");");
    auto* prefab = dynamic_cast<Prefab*>(Sim::lookupObjectById(we->getSelectedObject(0)));
    ASSERT_NE(prefab, nullptr);
    ASSERT_NE(prefab->getChildGroup(), nullptr);
    // One child proves two things: the zone selected in both ways is not doubled, and neither the
    // note nor the ground plane got into the prefab.
    ASSERT_EQ(prefab->getChildGroup()->size(), 1u);
    expectNear(dynamic_cast<SceneObject*>(prefab->getChildGroup()->at(0))->getPosition(), Point3F(4, 0, 0));

    EXPECT_EQ(Sim::lookupObject("WpZone"), nullptr);
    EXPECT_EQ(Sim::lookupObject("WpOuter"), nullptr);
    EXPECT_EQ(Sim::lookupObject("WpInner"), nullptr);
    // What the prefab refused stays in the level.
    SimObject* note = Sim::lookupObject("WpNote");
    // Both are looked up again after the command, so a non-null result shows that they outlived
    // the groups that held them.
    SimObject* ground = Sim::lookupObject("WpGround");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(ground, nullptr);
    // WpInner's own parent, WpOuter, is gone as well, so the refused members end up in the parent
    // of the outermost selected group.
    EXPECT_EQ(note->getGroup(), Sim::lookupObject("MissionGroup"));
    EXPECT_EQ(ground->getGroup(), Sim::lookupObject("MissionGroup"));
    world.owned.emplace_back(note);
    EXPECT_EQ(countInMissionGroup("Prefab"), 1);
}

TEST_F(WorldEditorPrefabTest, AFailedWriteChangesNothing)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    folder.write("plain.txt", "not a folder");
    run("new SimGroup(WpKeep); MissionGroup.add(WpKeep);");
    SceneObject* first = zone("WpFirst", Point3F(0, 0, 0), Point3F(1, 1, 1), "WpKeep");
    SceneObject* second = zone("WpSecond", Point3F(2, 0, 0), Point3F(1, 1, 1), "WpKeep");
    // The third zone stays unselected and serves as an order marker. If the first two were taken
    // out of WpKeep and added again, they would come after it and the index checks below would
    // fail.
    zone("WpThird", Point3F(5, 0, 0), Point3F(1, 1, 1), "WpKeep");
    run("EWorldEditor.selectObject(WpFirst); EWorldEditor.selectObject(WpSecond);");

    test::LogCapture log;
    const std::string file = folder.path("plain.txt/made.prefab");
    run("EWorldEditor.makeSelectionPrefab(\"" + file + "\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "WorldEditor::makeSelectionPrefab - Could not write the prefab "
                                                     "file " +
                                                         file + "; nothing changed."));
    // Comparing with the earlier pointers shows that these are the same objects, not copies made
    // again under the same names.
    EXPECT_EQ(Sim::lookupObject("WpFirst"), first);
    EXPECT_EQ(Sim::lookupObject("WpSecond"), second);
    expectNear(first->getPosition(), Point3F(0, 0, 0));
    expectNear(second->getPosition(), Point3F(2, 0, 0));
    EXPECT_EQ(value("WpKeep.getObject(0).getName()"), "WpFirst");
    EXPECT_EQ(value("WpKeep.getObject(1).getName()"), "WpSecond");
    EXPECT_EQ(value("WpKeep.getObject(2).getName()"), "WpThird");
    EXPECT_EQ(countInMissionGroup("Prefab"), 0);
    EXPECT_EQ(we->getSelectionSize(), 2);
    EXPECT_FALSE(we->isDirty());
}

TEST_F(WorldEditorPrefabTest, ExplodingTwoPrefabsIsOneUndoStep)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    // The file is written by hand in the form the editor saves: a group assigned to $ThisPrefab,
    // here with a single unnamed zone.
    folder.write("one.prefab", "$ThisPrefab = new SimGroup() { new Zone() { position = \"1 0 0\"; }; };");
    for (const char* name : {"WpP1", "WpP2"})
        run(std::string("MissionGroup.add(new Prefab(") + name + ") { filename = \"" + folder.path("one.prefab") +
            "\"; });");
    ASSERT_EQ(countInMissionGroup("Prefab"), 2);

    // Without prefabs selected: nothing.
    zone("WpLone", Point3F(0, 0, 0));
    // A selection holding only a zone must not leave an empty action on the undo stack, or the
    // count of 1 further down would be wrong.
    run("EWorldEditor.selectObject(WpLone); EWorldEditor.explodeSelectedPrefab();");
    EXPECT_EQ(value("EUndoManager.getUndoCount()"), "0");

    run("EWorldEditor.clearSelection(); EWorldEditor.selectObject(WpP1); EWorldEditor.selectObject(WpP2);"
        "EWorldEditor.explodeSelectedPrefab();");
    EXPECT_EQ(value("EUndoManager.getUndoCount()"), "1");
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Explode Prefab");
    EXPECT_EQ(countInMissionGroup("Prefab"), 0);
    // Each prefab is replaced by one group directly in MissionGroup, named after it with
    // "_exploded" added, and the new groups are selected in the order the prefabs were.
    EXPECT_EQ(countInMissionGroup("SimGroup"), 2);
    ASSERT_EQ(we->getSelectionSize(), 2);
    EXPECT_EQ(value("EWorldEditor.getSelectedObject(0).getName()"), "WpP1_exploded");
    EXPECT_EQ(value("EWorldEditor.getSelectedObject(1).getName()"), "WpP2_exploded");
    EXPECT_TRUE(we->isDirty());

    run("EUndoManager.undo();");
    // A single undo restores both prefabs and removes both groups, which shows that the one action
    // covers the whole selection.
    EXPECT_EQ(countInMissionGroup("Prefab"), 2);
    EXPECT_EQ(countInMissionGroup("SimGroup"), 0);
}

TEST_F(WorldEditorPrefabTest, ExplodingWithoutTheUndoManagerChangesNothing)
{
    ASSERT_NE(editor(), nullptr);
    folder.write("one.prefab", "$ThisPrefab = new SimGroup() { new Zone(); };");
    run("MissionGroup.add(new Prefab(WpAlone) { filename = \"" + folder.path("one.prefab") + "\"; });"
        "EWorldEditor.selectObject(WpAlone);");
    SimObject* manager = Sim::lookupObject("EUndoManager");
    ASSERT_NE(manager, nullptr);
    // Renaming the manager makes the lookup by name fail while the object stays alive, so it can
    // get its name back right after the command, before the results are checked.
    ASSERT_TRUE(manager->assignName(""));
    test::LogCapture log;
    run("EWorldEditor.explodeSelectedPrefab();");
    ASSERT_TRUE(manager->assignName("EUndoManager"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "WorldEditor::explodeSelectedPrefab() - EUndoManager not found!"));
    EXPECT_NE(Sim::lookupObject("WpAlone"), nullptr);
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "1");
}

TEST_F(WorldEditorPrefabTest, PolyhedraFromGeometryAndShapesFromPolyhedra)
{
    ASSERT_NE(editor(), nullptr);
    // At x = 3 with scale 2 the cube spans x from 2 to 4, and y and z from -1 to 1. The point
    // tests below rely on this: 3.9 lies inside and 4.2 outside.
    ConvexShape* provider = cube("WpCube", Point3F(3, 0, 0), 0.0f, Point3F(2, 2, 2));
    ASSERT_NE(provider, nullptr);
    const std::string id = value("EWorldEditor.createPolyhedralObject(\"Zone\", WpCube)");
    auto* made = keep(dynamic_cast<SceneObject*>(Sim::lookupObject(id.c_str())));
    ASSERT_NE(made, nullptr) << id;
    EXPECT_STREQ(made->getClassName(), "Zone");
    // The maker leaves the new object in no group, so nothing in the level owns it and the test
    // keeps it for deletion.
    EXPECT_EQ(made->getGroup(), nullptr);
    expectNear(made->getPosition(), Point3F(3, 0, 0));
    expectNear(made->getScale(), Point3F(2, 2, 2));
    // The provider must come through unchanged; position and scale are copied to the new zone, not
    // moved.
    expectNear(provider->getPosition(), Point3F(3, 0, 0));
    expectNear(provider->getScale(), Point3F(2, 2, 2));
    const PolyhedronView view = dynamic_cast<IScenePolyhedralObject*>(made)->getPolyhedronView();
    EXPECT_EQ(view.numPlanes, 6u);
    EXPECT_EQ(view.numPoints, 8u);
    EXPECT_EQ(view.numEdges, 12u);
    // The cube's corner is inside, a point past a face is not.
    EXPECT_TRUE(made->isPointInside(Point3F(3.9f, 0.9f, 0.9f)));
    EXPECT_FALSE(made->isPointInside(Point3F(4.2f, 0, 0)));

    // A box of planes at distance 1 gives six outward surfaces at distance 1.
    SceneObject* box = boxZone("WpBoxZone", Point3F(1, 1, 1), Point3F(0, 0, 5));
    const std::string shapeId = value("EWorldEditor.createConvexShapeFrom(WpBoxZone)");
    auto* shape = keep(dynamic_cast<ConvexShape*>(Sim::lookupObject(shapeId.c_str())));
    ASSERT_NE(shape, nullptr) << shapeId;
    ASSERT_EQ(shape->surfaces.size(), 6u);
    for (const MatrixF& surface : shape->surfaces)
    {
        const Point3F at = surface.getPosition();
        EXPECT_NEAR(at.length(), 1.0f, 1e-4f);
        // The position is relative to the shape, hence length 1 although the zone stands at z = 5.
        // Column 2 is the surface normal: for the top face, (0, 0, 1) with (0, 0, 1) gives 1,
        // while a normal pointing inward would give -1.
        EXPECT_NEAR(mDot(surface.getColumn3F(2), at), 1.0f, 1e-4f);
    }
    expectNear(shape->getPosition(), box->getPosition());
}

TEST_F(WorldEditorPrefabTest, MakersRefuseBadArguments)
{
    ASSERT_NE(editor(), nullptr);
    cube("WpSource", Point3F(0, 0, 0));
    // Position and scale differ from the defaults on purpose: if a failed extraction reset the
    // transform and did not restore it, the last two checks would show it.
    SceneObject* empty = zone("WpEmpty", Point3F(7, 0, 0), Point3F(3, 3, 3));
    struct Case
    {
        // The command is an expression without "EWorldEditor." and without a semicolon, because
        // the loop adds the prefix and value() evaluates it.
        const char* command;
        const char* error;
    };
    // Each row has one bad argument and is otherwise valid, so the message can only come from that
    // argument. ScriptObject is an existing class but no SceneObject, and WpSource supplies
    // geometry without being a polyhedral object.
    const Case cases[] = {
        {"createPolyhedralObject(\"Zone\", WpNobody)", "WorldEditor::createPolyhedralObject - Invalid geometry provider!"},
        {"createPolyhedralObject(\"\", WpSource)", "WorldEditor::createPolyhedralObject - Invalid class name"},
        {"createPolyhedralObject(\"Nope\", WpSource)", "WorldEditor::createPolyhedralObject - No such class: Nope"},
        {"createPolyhedralObject(\"Zone\", WpEmpty)", "WorldEditor::createPolyhedralObject - Failed to extract geometry!"},
        {"createPolyhedralObject(\"ScriptObject\", WpSource)",
         "WorldEditor::createPolyhedralObject - Could not create SceneObject with class 'ScriptObject'"},
        {"createConvexShapeFrom(WpNobody)", "WorldEditor::createConvexShapeFrom - Invalid object"},
        {"createConvexShapeFrom(WpSource)", "WorldEditor::createConvexShapeFrom - Not a polyhedral object!"},
    };
    // Counted after the sources exist, so an object created and then left behind in the root group
    // by a refused call would change the total.
    const std::uint32_t rootCount = Sim::getRootGroup()->size();
    for (const Case& c : cases)
    {
        // A new capture for each row keeps a message from an earlier row from satisfying a later
        // one.
        test::LogCapture log;
        EXPECT_EQ(value(std::string("EWorldEditor.") + c.command), "") << c.command;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.command;
    }
    EXPECT_EQ(Sim::getRootGroup()->size(), rootCount);
    expectNear(empty->getPosition(), Point3F(7, 0, 0));
    expectNear(empty->getScale(), Point3F(3, 3, 3));
}
} // namespace
