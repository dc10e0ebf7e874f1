// The world editor's operations on the selection: paste targets, drop
// rules, alignment, hiding, and cut with its undo.
#include "gui/worldeditor/worldEditorWorld.h"

#include "gui/worldeditor/WorldEditorMouseWorld.h"
#include "support/exportedFunction.h"

namespace
{
using worldeditor::WorldEditorTest;
using WorldEditorOperationsTest = WorldEditorTest;

/// The editor's shapes with a drop of the red cube from a point.
class WorldEditorDropTest : public worldeditor::WorldEditorMouseTest
{
protected:
    /// Puts the red cube at the point and drops the selection with the
    /// settings given first; returns where the cube ends.
    Point3F dropRedFrom(const Point3F& point, const std::string& settings = "")
    {
        red->setTransform(MatrixF(Point3F(0, 0, 0), point));
        we->invalidateSelectionCentroid();
        run(settings + "EWorldEditor.dropSelection(true);");
        return red->getPosition();
    }
};

TEST_F(WorldEditorOperationsTest, PasteLandsInTheNewObjectGroupMissionGroupOrTheCommonGroup)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    run("new SimGroup(WoG); MissionGroup.add(WoG); new SimGroup(WoNew); MissionGroup.add(WoNew);"
        "EWorldEditor.dropType = atCentroid;");
    zone("WoA", Point3F(0, 0, 0), Point3F(1, 1, 1), "WoG");
    zone("WoB", Point3F(3, 0, 0), Point3F(1, 1, 1), "WoG");

    // Copies of objects that all sit in WoG go to WoG.
    run("EWorldEditor.selectObject(WoA); EWorldEditor.selectObject(WoB); EWorldEditor.copySelection();"
        "EWorldEditor.pasteSelection();");
    EXPECT_EQ(value("WoG.getCount()"), "4");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "2");
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Paste");

    // Nothing selected: MissionGroup, or the group getNewObjectGroup names.
    run("EWorldEditor.clearSelection(); WeSel.clear(); EWorldEditor.pasteSelection();");
    EXPECT_EQ(value("MissionGroup.getCount()"), "4");
    run("function EWorldEditor::getNewObjectGroup(%this) { return \"WoNew\"; }"
        "EWorldEditor.clearSelection(); WeSel.clear(); EWorldEditor.pasteSelection();");
    EXPECT_EQ(value("WoNew.getCount()"), "2");
    EXPECT_TRUE(we->canPasteSelection());
}

TEST_F(WorldEditorOperationsTest, DropRules)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* box = zone("WoBox", Point3F(5, 5, 5), Point3F(2, 2, 2));
    run("EWorldEditor.selectObject(WoBox);");
    WorldEditorSelection* sel = we->getActiveSelection();

    run("EWorldEditor.dropAtBounds = true; EWorldEditor.dropType = atOrigin; EWorldEditor.dropSelection();");
    expectNear(sel->getBoxCentroid(), Point3F(0, 0, 1));
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "World Editor Action");

    EditTSCtrl::lastCameraPosition.set(10, 20, 30);
    run("EWorldEditor.dropAtBounds = false; EWorldEditor.dropType = belowCamera; "
        "EWorldEditor.dropSelection(1);");
    expectNear(sel->getBoxCentroid(), Point3F(10, 20, 15));

    run("EWorldEditor.dropType = screenCenter; EWorldEditor.dropSelection(true);");
    EXPECT_LE((sel->getBoxCentroid() - EditTSCtrl::lastCameraPosition).length(), 100.0f + 1e-3f);

    const Point3F before = box->getPosition();
    run("EWorldEditor.dropType = atCentroid; EWorldEditor.dropSelection(true);");
    expectNear(box->getPosition(), before);
}

// The drop below the selection casts straight down from its reference
// point onto static shapes and terrain, never onto the selection itself.
TEST_F(WorldEditorDropTest, BelowSelectionLandsOnTheShapeUnderIt)
{
    // A floor whose top lies at z = 0.5 under the red cube at z = 10.
    ASSERT_NE(shape("WoFloor", Point3F(0, 10, 0), Point3F(20, 20, 1)), nullptr);
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.dropType = belowSelection;");
    expectNear(dropRedFrom(Point3F(0, 10, 10)), Point3F(0, 10, 0.5f));
    // With the bounds' bottom as the reference the cube comes to stand on the floor.
    expectNear(dropRedFrom(Point3F(0, 10, 10), "EWorldEditor.dropAtBounds = true;"), Point3F(0, 10, 1.0f));
    // Nothing under it: it stays.
    expectNear(dropRedFrom(Point3F(100, 10, 10)), Point3F(100, 10, 10));
}

// The drop onto the terrain casts up through the reference point, by the
// terrain's box or by its surface, and turns the selection by the terrain
// snap alignment.
TEST_F(WorldEditorDropTest, ToTerrainLandsOnTheGroundAndTakesTheAlignment)
{
    ASSERT_NE(flatGround("WoGround", 3.0f), nullptr);
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.dropType = toTerrain;");
    for (const char* byBox : {"true", "false"})
        expectNear(dropRedFrom(Point3F(5, 10, 40),
                               std::string("EWorldEditor.boundingBoxCollision = ") + byBox + ";"),
                   Point3F(5, 10, 3));
    // "+Y" adds no turn: the object's forward axis becomes the ground's normal.
    expectNear(dropRedFrom(Point3F(5, 10, 40), "EWorldEditor.setTerrainSnapAlignment(\"+Y\");"),
               Point3F(5, 10, 3));
    expectNear(red->getTransform().getColumn3F(1), Point3F(0, 0, 1));
    // Off the terrain nothing is hit and nothing moves.
    expectNear(dropRedFrom(Point3F(-50, 10, 40)), Point3F(-50, 10, 40));
}

TEST_F(WorldEditorOperationsTest, AlignByBoundsMovesTheOthersToTheExtreme)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* first = zone("WoA", Point3F(2, 0, 0), Point3F(2, 2, 2));  // max x 3
    SceneObject* second = zone("WoB", Point3F(6, 0, 0), Point3F(2, 2, 2)); // max x 7
    run("EWorldEditor.selectObject(WoA); EWorldEditor.selectObject(WoB); EWorldEditor.alignByBounds(0);");
    expectNear(first->getPosition(), Point3F(6, 0, 0));
    expectNear(second->getPosition(), Point3F(6, 0, 0));
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Align By Bounds");

    test::LogCapture log;
    run("EWorldEditor.alignByBounds(6); EWorldEditor.alignByAxis(3);");
    EXPECT_TRUE(log.contains("worldEditor.alignByBounds: invalid bounds axis '6'"));
    EXPECT_TRUE(log.contains("worldEditor.alignByAxis: invalid axis '3'"));

    const auto alignByAxis =
        test::MethodExport<void(WorldEditor*, std::int32_t)>("fnWorldEditor_alignByAxis");
    first->setTransform(MatrixF(Point3F(0, 0, 0), Point3F(1, 4, 0)));
    alignByAxis(we, 1);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling WorldEditor::alignByAxis"));
    expectNear(second->getPosition(), Point3F(6, 0, 0));
    EngineAPI::setEngineInitialized(true);
    alignByAxis(we, 1);
    EngineAPI::setEngineInitialized(false);
    expectNear(second->getPosition(), Point3F(6, 4, 0));
}

TEST_F(WorldEditorOperationsTest, HideSelectionSkipsObjectsOutsideMissionGroup)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* inside = zone("WoIn", Point3F(0, 0, 0));
    SceneObject* outside = zone("WoOut", Point3F(0, 0, 0), Point3F(1, 1, 1), nullptr);
    run("EWorldEditor.selectObject(WoIn); EWorldEditor.selectObject(WoOut); EWorldEditor.hideSelection(true);"
        "EWorldEditor.lockSelection(true);");
    EXPECT_TRUE(inside->isHidden());
    EXPECT_FALSE(outside->isHidden());
    EXPECT_TRUE(inside->isLocked());
    EXPECT_TRUE(outside->isLocked());
}

TEST_F(WorldEditorOperationsTest, CutAndItsUndo)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    const SimObjectId ids[3] = {zone("WoA", Point3F(0, 0, 0))->getId(),
                                zone("WoB", Point3F(1, 0, 0))->getId(),
                                zone("WoC", Point3F(2, 0, 0))->getId()};
    run("EWorldEditor.selectObject(WoA); EWorldEditor.copySelection(); EWorldEditor.clearSelection();");
    EXPECT_FALSE(we->cutSelection(we->getActiveSelection()));
    EXPECT_EQ(we->getCopyBufferSize(), 1u);

    run("EWorldEditor.selectObject(WoA); EWorldEditor.selectObject(WoB); EWorldEditor.selectObject(WoC);"
        "EWorldEditor.cutSelection();");
    for (SimObjectId id : ids)
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(we->getCopyBufferSize(), 3u);
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Delete Object");
    run("EUndoManager.undo();");
    for (SimObjectId id : ids)
        EXPECT_NE(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(value("WoB.getGroup().getName()"), "MissionGroup");
}

// Copying with no active selection copies nothing, as an empty selection
// does: the buffer empties and nothing is left to paste.
TEST_F(WorldEditorOperationsTest, CopyingWithoutASelectionEmptiesTheCopyBuffer)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    zone("WoA", Point3F(0, 0, 0));
    run("EWorldEditor.selectObject(WoA); EWorldEditor.copySelection();");
    ASSERT_EQ(we->getCopyBufferSize(), 1u);
    WorldEditorSelection* active = we->getActiveSelection();
    we->setActiveSelection(nullptr);
    run("EWorldEditor.copySelection();");
    EXPECT_EQ(we->getCopyBufferSize(), 0u);
    EXPECT_EQ(value("EWorldEditor.canPasteSelection()"), "0");
    we->setActiveSelection(active);
}

TEST_F(WorldEditorOperationsTest, CuttingALockedSelectionEndsAndWithoutUndoManagerDeletesNothing)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    zone("WoA", Point3F(0, 0, 0));
    zone("WoB", Point3F(1, 0, 0));
    run("EWorldEditor.selectObject(WoA); EWorldEditor.selectObject(WoB); WeSel.setLocked(true);"
        "EWorldEditor.cutSelection();");
    EXPECT_EQ(Sim::lookupObject("WoA"), nullptr);
    EXPECT_EQ(Sim::lookupObject("WoB"), nullptr);
    EXPECT_EQ(we->getSelectionSize(), 0);

    run("WeSel.setLocked(false); EUndoManager.undo(); EWorldEditor.selectObject(WoA); "
        "EUndoManager.delete();");
    test::LogCapture log;
    run("EWorldEditor.cutSelection();");
    EXPECT_TRUE(log.contains("WorldEditor::cutSelection() - EUndoManager not found!"));
    EXPECT_NE(Sim::lookupObject("WoA"), nullptr);
}

TEST_F(WorldEditorOperationsTest, HostileNamesAndFieldsAreCopiedAsData)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    zone("WoA", Point3F(0, 0, 0));
    run("EWorldEditor.selectObject(WoA); $weRan = 0; WoA.note = \"\\\"; $weRan = 1; \\\"\";"
        "WoA.setName(\"\\\"; quit(); \\\"\");");
    run("EWorldEditor.dropType = atCentroid; EWorldEditor.copySelection();"
        "EWorldEditor.pasteSelection();");
    EXPECT_EQ(value("MissionGroup.getCount()"), "2");
    run("EUndoManager.undo();");
    EXPECT_EQ(value("MissionGroup.getCount()"), "1");
    run("EUndoManager.redo();");
    EXPECT_EQ(value("$weRan"), "0");
    ASSERT_EQ(we->getSelectionSize(), 0) << "redo does not select";
    EXPECT_EQ(value("MissionGroup.getCount()"), "2");
    EXPECT_EQ(value("MissionGroup.getObject(1).note"), "\"; $weRan = 1; \"");
}
} // namespace

namespace
{
TEST_F(WorldEditorOperationsTest, AccessorsAndTheRedirectObject)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    zone("WoA", Point3F(0, 0, 0), Point3F(2, 2, 2));
    run("EWorldEditor.selectObject(WoA); new ScriptObject(WoRedirect);"
        "function WoRedirect::onClick(%this, %id) { WeLog(\"click \" @ (%id == "
        "EWorldEditor.getSelectedObject(0))); }"
        "EWorldEditor.redirectConsole(WoRedirect.getId());");
    world.owned.emplace_back(Sim::lookupObject("WoRedirect"));
    EXPECT_EQ(value("EWorldEditor.getSelectionExtent()"), "2 2 2");
    EXPECT_NEAR(std::stof(value("EWorldEditor.getSelectionRadius()")), 1.7320508f, 1e-4f);
    EXPECT_EQ(value("EWorldEditor.canPasteSelection()"), "0");

    test::LogCapture log;
    EXPECT_EQ(value("EWorldEditor.getSelectedObject(-1)"), "-1");
    EXPECT_EQ(value("EWorldEditor.getSelectedObject(1)"), "-1");
    EXPECT_TRUE(log.contains("WorldEditor::getSelectedObject: invalid object index"));

    run("$weLog = \"\"; EWorldEditor.dropType = atCentroid; EWorldEditor.copySelection();"
        "EWorldEditor.pasteSelection();");
    // The copy takes a unique name made from the original one.
    EXPECT_EQ(value("$weLog"), "unselect WoA;clear;select WoA2;click 1;");
    run("EWorldEditor.hideObject(WoA, true);");
    EXPECT_TRUE(Sim::lookupObject("WoA")->isHidden());
}
} // namespace
