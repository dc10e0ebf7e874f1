// The mission-area map and editor views and the terrain preview on a small
// world with a terrain block, a MissionArea and "ETerrainEditor".
#include <gtest/gtest.h>

#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/guiMissionAreaCtrl.h"
#include "gui/worldeditor/guiMissionAreaEditorCtrl.h"
#include "gui/worldeditor/guiTerrPreviewCtrl.h"
#include "gui/worldeditor/terraineditor/terrainEditorWorld.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"

namespace
{
// Builds a MissionArea in a terrain editor world and lets script callbacks report what the
// controls do. The callbacks write to three script globals, which the tests read back through
// eval. Controls made by a test go into world.owned next to the area, and most tests follow one
// order: terrain block first, then the control, then updateTerrain, then a render, since the map's
// scale and hits are read after it has been drawn.
class MissionAreaTools : public ::testing::Test
{
protected:
    MissionAreaTools()
    {
        // The callbacks are bound by object name, so a test has to call its controls MaMap226 and
        // MaEditor226 to be heard. The globals are set here again, which starts the counts of each
        // test at zero.
        Con::evaluateText("new MissionArea(MaArea226) { area = \"0 0 100 100\"; };"
                          "$maSelected226 = \"none\"; $maUndo226 = 0; $maModified226 = 0;"
                          "function MaEditor226::onMissionAreaSelected(%this, %a) { $maSelected226 = %a; }"
                          "function MaMap226::onUndo(%this) { $maUndo226++; }"
                          "function MaMap226::onMissionAreaModified(%this) { $maModified226++; }");
        world.owned.emplace_back(Sim::lookupObject("MaArea226"));
    }
    // Wraps an expression in a return statement so that the script hands its value back. The
    // result is text, which is why the tests compare with "1" or "5 6" and not with numbers.
    static std::string eval(const std::string& script)
    {
        return Con::evaluateText(("return " + script + ";").c_str()).getText();
    }
    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }
    // Looks the area up by name at each call, so it gives null once a script has deleted the
    // object.
    MissionArea* area() { return dynamic_cast<MissionArea*>(Sim::lookupObject("MaArea226")); }
    // Makes the map under the name the callbacks expect. The text goes into the script through %s,
    // so neither argument may hold a double quote.
    GuiMissionAreaCtrl* map(const char* extent, const std::string& handle = "")
    {
        Con::evaluateFormatted(
            "new GuiMissionAreaCtrl(MaMap226) { profile = GuiDefaultProfile; extent = \"%s\"; "
            "handleBitmap = \"%s\"; };",
            extent, handle.c_str());
        // A failure is recorded with EXPECT because ASSERT can't be used in a function that
        // returns a value. Callers stop on the null themselves.
        auto* made = dynamic_cast<GuiMissionAreaCtrl*>(Sim::lookupObject("MaMap226"));
        EXPECT_NE(made, nullptr);
        if (made)
            world.owned.emplace_back(made);
        return made;
    }
    // Draws the control directly, with no canvas. The update rectangle starts at 0 0 and has the
    // control's extent.
    void render(GuiControl* control)
    {
        control->onRender(control->getPosition(), RectI(Point2I(0, 0), control->getExtent()));
    }
    // As a member it is built before the constructor's body runs, so the script there finds the
    // world ready.
    terred::TerrainEditorWorld world;
};

// The terrain is 32 squares of 8 units, 256 in all, and is fitted to the shorter side of the 400
// by 300 control: 300 / 256 is about 1.17 pixels a unit on both axes. The y scale is negative
// because screen y grows downwards, and the offset of 300 puts world y 0 on the bottom edge.
TEST_F(MissionAreaTools, MapPlacesTheTerrainSquareAndHitsCornersFirst)
{
    TerrainBlock* block = world.block("MaHills226", 32, 8.0f); // 256 units
    ASSERT_NE(block, nullptr);
    // The image has to be on disk before the map is created with its path.
    test::writeFile(world.folder.native("handle226.png"), test::solidPngBytes(6, 6, ColorI(0, 0, 255)));
    GuiMissionAreaCtrl* ctrl = map("400 300", world.folder.path("handle226.png"));
    ASSERT_NE(ctrl, nullptr);
    Con::evaluateText("MaMap226.setMissionArea(MaArea226); MaMap226.updateTerrain();");
    ASSERT_EQ(ctrl->getTerrainBlock(), block);
    // Drops what was drawn so far, so the count below belongs to this one render.
    world.device.draws.clear();
    render(ctrl);
    // The image, the axis marker, the outline and eight handles.
    EXPECT_GE(world.device.draws.size(), 11u);
    EXPECT_FLOAT_EQ(ctrl->getMapScale().x, 300.0f / 256.0f);
    EXPECT_FLOAT_EQ(ctrl->getMapScale().y, -300.0f / 256.0f);
    EXPECT_FLOAT_EQ(ctrl->getMapOffset().y, 300.0f);

    // The area 0 0 100 100 spans x 0..117 and y 300..183 on the screen.
    EXPECT_EQ(ctrl->hitTest(Point2I(1, 185)), 5);
    // The corner point (1, 185) also lies inside the area but reports its edges, where the west
    // edge alone reports 1. The point here is far from the edges and gives 16 for the inside;
    // (300, 20) is right of 117 and above 183, so it hits nothing.
    EXPECT_EQ(ctrl->hitTest(Point2I(50, 250)), 16);
    EXPECT_EQ(ctrl->hitTest(Point2I(300, 20)), 0);
}

// One drag has a refused step and an accepted one, and the result is then undone and redone. At
// 300 / 256 pixels a unit the area's 100 units cover about 117 pixels, from y 300 up to 183, which
// puts the middle of the west edge at y 241.
TEST_F(MissionAreaTools, DragsStopAtZeroWidthAndUndoSwaps)
{
    ASSERT_NE(world.block("MaFlat226", 32, 8.0f), nullptr);
    GuiMissionAreaCtrl* ctrl = map("300 300");
    ASSERT_NE(ctrl, nullptr);
    Con::evaluateText("MaMap226.setMissionArea(MaArea226); MaMap226.updateTerrain();");
    render(ctrl);
    const RectI before = area()->getArea();

    // The west edge (screen x 0, middle y) dragged far past the east edge.
    ctrl->onMouseDown(at(0, 241));
    ASSERT_EQ(ctrl->getHitFlags(), 1);
    // 400 pixels are about 341 units, far more than the width of 100, so the step is refused as a
    // whole and isn't cut down to fit. The pointer position is still taken over as the start of
    // the next step.
    ctrl->onMouseDragged(at(400, 241));
    EXPECT_EQ(area()->getArea(), before);
    // Each event counts from the last one: 58 pixels are 49 whole units.
    ctrl->onMouseDragged(at(458, 241));
    // The west edge moves from 0 to 49 and the east edge stays at 100, which leaves a width of 51.
    EXPECT_EQ(area()->getArea(), RectI(49, 0, 51, 100));
    ctrl->onMouseUp(at(458, 241));
    // Two drag events and the release lead to a single notification.
    EXPECT_EQ(eval("$maModified226"), "1");
    const RectI dragged = area()->getArea();

    Con::evaluateText("EUndoManager.undo();");
    EXPECT_EQ(area()->getArea(), before);
    Con::evaluateText("EUndoManager.redo();");
    EXPECT_EQ(area()->getArea(), dragged);
    // The callback runs for the undo and again for the redo, which makes two.
    EXPECT_EQ(eval("$maUndo226"), "2");
    // After the redo the action is back on the undo list, so it can be found at index 0.
    EXPECT_EQ(eval("EUndoManager.getUndoName(0)"), "Modify Node");
}

// Covers two things the map may lack. With no terrain the map has no scale and a drag leaves the
// area as it was; with terrain but no undo manager the drag goes through, a message is logged and
// the modified callback still runs.
TEST_F(MissionAreaTools, MapWithoutUndoManagerOrTerrain)
{
    GuiMissionAreaCtrl* ctrl = map("300 300");
    ASSERT_NE(ctrl, nullptr);
    Con::evaluateText("MaMap226.setMissionArea(MaArea226); MaMap226.updateTerrain();");
    const std::size_t drawsBefore = world.device.draws.size();
    render(ctrl); // no terrain: the black cross, and the map stays unplaced
    EXPECT_GT(world.device.draws.size(), drawsBefore);
    const RectI before = area()->getArea();
    ctrl->onMouseDown(at(0, 150));
    ctrl->onMouseDragged(at(100, 150));
    EXPECT_EQ(area()->getArea(), before);

    ASSERT_NE(world.block("MaFlat226b", 32, 8.0f), nullptr);
    // The map learns of the new terrain through updateTerrain, and the render that follows places
    // it. Without both, the mouse events below would meet the same unplaced map as above.
    Con::evaluateText("MaMap226.updateTerrain(); EUndoManager.delete();");
    render(ctrl);
    // Capture starts after the render, so the lines found below come from the mouse events.
    test::LogCapture log;
    ctrl->onMouseDown(at(0, 241));
    ctrl->onMouseDragged(at(30, 241));
    EXPECT_NE(area()->getArea(), before);
    ASSERT_FALSE(log.lines().empty());
    ctrl->onMouseUp(at(30, 241));
    EXPECT_EQ(eval("$maModified226"), "1");
}

// Runs the same two exports twice, with the engine flag off and then on. Off, they log an error
// and leave the map without area and terrain; on, they set both.
TEST_F(MissionAreaTools, MapExportsWaitForTheEngine)
{
    // These two are looked up and never called, so a plain function type is enough for the cast.
    for (const char* name : {"fnGuiMissionAreaCtrl_create", "fnGuiMissionAreaCtrl_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const test::MethodExport<void(GuiMissionAreaCtrl*, MissionArea*)> setArea(
        "fnGuiMissionAreaCtrl_setMissionArea");
    const test::MethodExport<void(GuiMissionAreaCtrl*)> updateTerrain("fnGuiMissionAreaCtrl_updateTerrain");
    ASSERT_TRUE(setArea);
    ASSERT_TRUE(updateTerrain);
    TerrainBlock* block = world.block("MaExported226", 32, 8.0f);
    GuiMissionAreaCtrl* ctrl = map("300 300");
    ASSERT_TRUE(block && ctrl);
    {
        // The block ends the capture before the engine flag is switched on.
        test::LogCapture log;
        setArea(ctrl, area());
        updateTerrain(ctrl);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling GuiMissionAreaCtrl::setMissionArea"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling GuiMissionAreaCtrl::updateTerrain"));
        EXPECT_EQ(ctrl->getMissionArea(), nullptr);
        EXPECT_EQ(ctrl->getTerrainBlock(), nullptr);
    }
    // The flag is global, so it goes back to off right after the calls and before the checks, and
    // later tests again start with it off.
    EngineAPI::setEngineInitialized(true);
    setArea(ctrl, area());
    updateTerrain(ctrl);
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(ctrl->getMissionArea(), area());
    EXPECT_EQ(ctrl->getTerrainBlock(), block);
}

// Three kinds of argument behave differently: an area is selected, a name that finds nothing
// leaves the selection alone and calls no callback, and an empty or absent argument clears the
// selection and does call the callback, with empty text.
TEST_F(MissionAreaTools, EditorSelection)
{
    Con::evaluateText("new GuiMissionAreaEditorCtrl(MaEditor226) { profile = GuiDefaultProfile; gizmoProfile "
                      "= TeGizmos223; };");
    auto* editor = dynamic_cast<GuiMissionAreaEditorCtrl*>(Sim::lookupObject("MaEditor226"));
    ASSERT_NE(editor, nullptr);
    world.owned.emplace_back(editor);
    // The callback and the getter both give the object's id and not its name.
    const std::string id = area()->getIdString();

    Con::evaluateText("MaEditor226.setSelectedMissionArea(MaArea226);");
    EXPECT_EQ(eval("$maSelected226"), id);
    EXPECT_EQ(eval("MaEditor226.getSelectedMissionArea()"), id);
    // Writing "none" first tells a callback that never ran from one that ran with empty text.
    Con::evaluateText("$maSelected226 = \"none\"; MaEditor226.setSelectedMissionArea(NoSuchArea226);");
    EXPECT_EQ(eval("$maSelected226"), "none");
    EXPECT_EQ(eval("MaEditor226.getSelectedMissionArea()"), id);
    for (const char* call :
         {"MaEditor226.setSelectedMissionArea(\"\");", "MaEditor226.setSelectedMissionArea();"})
    {
        // Selects the area again so that both ways of clearing start from a set selection.
        Con::evaluateText("$maSelected226 = \"none\"; MaEditor226.setSelectedMissionArea(MaArea226);");
        Con::evaluateText(call);
        EXPECT_EQ(eval("$maSelected226"), "") << call;
        EXPECT_EQ(eval("MaEditor226.getSelectedMissionArea()"), "") << call;
    }
    Con::evaluateText("MaEditor226.setSelectedMissionArea(MaArea226); MaArea226.delete();");
    // Deleting the selected area empties the selection, so the getter doesn't return the id of a
    // dead object.
    EXPECT_EQ(eval("MaEditor226.getSelectedMissionArea()"), "");
}

// The preview can't be registered while there is no "ETerrainEditor", so the first attempt must
// leave no object and a log line. With the editor in place its script points are read back.
TEST_F(MissionAreaTools, PreviewPointsAndRegistration)
{
    {
        test::LogCapture log;
        Con::evaluateText("new GuiTerrPreviewCtrl(MaPreviewLost226);");
        EXPECT_EQ(Sim::lookupObject("MaPreviewLost226"), nullptr);
        EXPECT_FALSE(log.lines().empty());
    }
    ASSERT_NE(world.editor("ETerrainEditor"), nullptr);
    Con::evaluateText("new GuiTerrPreviewCtrl(MaPreview226) { profile = GuiDefaultProfile; };");
    auto* preview = dynamic_cast<GuiTerrPreviewCtrl*>(Sim::lookupObject("MaPreview226"));
    ASSERT_NE(preview, nullptr);
    world.owned.emplace_back(preview);
    Con::evaluateText("MaPreview226.setValue(\"1 2 3 4\");");
    EXPECT_EQ(eval("MaPreview226.getValue()"), "1 2 3 4");
    // The value's first pair is the root with y turned round: "1 2" in the value reads as "1 -2"
    // here.
    EXPECT_EQ(eval("MaPreview226.getRoot()"), "1 -2");
    Con::evaluateText("MaPreview226.reset(); MaPreview226.setOrigin(\"5 6\"); MaPreview226.setRoot();");
    // After the reset, setRoot takes the origin 5 6 over as the root and sets the origin back to 0
    // 0.
    EXPECT_EQ(eval("MaPreview226.getRoot()"), "5 6");
    EXPECT_EQ(eval("MaPreview226.getOrigin()"), "0 0");
    Con::evaluateText("MaPreview226.setValue(\"1 2\");");
    // Numbers left out of the value count as 0.
    EXPECT_EQ(eval("MaPreview226.getValue()"), "1 2 0 0");
}

// The terrain is 256 squares of 8 units, 2048 in all, and starts at -1024 so that its middle is
// the world origin. In a view of 256 pixels that middle falls on pixel 128.
TEST_F(MissionAreaTools, PreviewDrawsTheCentreCrossAtTheCentre)
{
    // A 2048-unit terrain centred on the world origin, where the camera is.
    TerrainBlock* block = world.block("MaBig226", 256, 8.0f, Point3F(-1024.0f, -1024.0f, 0.0f));
    ASSERT_NE(block, nullptr);
    TerrainEditor* editor = world.editor("ETerrainEditor");
    ASSERT_NE(editor, nullptr);
    Con::evaluateText(
        "ETerrainEditor.attachTerrain(MaBig226);"
        "new GuiTerrPreviewCtrl(MaPreview226) { profile = GuiDefaultProfile; extent = \"256 256\"; };");
    auto* preview = dynamic_cast<GuiTerrPreviewCtrl*>(Sim::lookupObject("MaPreview226"));
    ASSERT_NE(preview, nullptr);
    world.owned.emplace_back(preview);
    // The preview draws the editor's active terrain, so the attach above has to have worked.
    ASSERT_NE(editor->getActiveTerrain(), nullptr);
    world.device.draws.clear();
    preview->onRender(Point2I(0, 0), RectI(0, 0, 256, 256));
    bool found = false;
    // The cross is searched for among all the draws, so its place in the order doesn't matter. Its
    // upright line runs at x 128 from 123 to 134, 5 pixels above the centre to 6 below. The vertex
    // count is tested before the vertices are read.
    for (const test::GFXRecordingDevice::Draw& draw : world.device.draws)
        if (draw.type == GFXLineList && draw.vertices.size() >= 4 && draw.vertices[0].color[0] == 255 &&
            draw.vertices[0].x == 128.0f && draw.vertices[0].y == 123.0f && draw.vertices[1].y == 134.0f)
            found = true;
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(preview->getWorldSize(), 2048.0f);
}
} // namespace

namespace
{
// A step is turned into whole units and the rest is dropped. At 300 / 32 = 9.375 pixels a unit, a
// step of 4 pixels is 0.43 units and counts as 0; the ten steps from 80 to 120 add up to 40 pixels
// and still move nothing.
TEST_F(MissionAreaTools, SlowDragsOnAZoomedMapChangeNothing)
{
    // 32 units over 300 pixels: about 9 pixels a unit.
    ASSERT_NE(world.block("MaSmall226", 32, 1.0f), nullptr);
    Con::evaluateText("MaArea226.area = \"4 4 10 10\"; MaArea226.inspectPostApply();");
    GuiMissionAreaCtrl* ctrl = map("300 300");
    ASSERT_NE(ctrl, nullptr);
    Con::evaluateText("MaMap226.setMissionArea(MaArea226); MaMap226.updateTerrain();");
    render(ctrl);
    const RectI before = area()->getArea();
    ctrl->onMouseDown(at(80, 200)); // inside
    ASSERT_EQ(ctrl->getHitFlags(), 16);
    for (std::int32_t x = 84; x <= 120; x += 4)
        ctrl->onMouseDragged(at(x, 200));
    EXPECT_EQ(area()->getArea(), before);
    // 20 pixels from the last event at 120 are 2.13 units, so the area moves by 2.
    ctrl->onMouseDragged(at(140, 200));
    EXPECT_EQ(area()->getArea().point.x, before.point.x + 2);
}

// The image has one pixel per terrain square and spreads its greys between the lowest and the
// highest point. A flat terrain has no such range and comes out as 128. With one point raised to
// 20 over a ground of 10, the top becomes 255 and the ground 0.
TEST_F(MissionAreaTools, TerrainImageGreyLevels)
{
    TerrainBlock* flat = world.block("MaLevel226", 8, 1.0f, Point3F(0, 0, 0), 10.0f);
    ASSERT_NE(flat, nullptr);
    GBitmap* image = GuiMissionAreaCtrl::makeTerrainBitmap(*flat);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 8u);
    EXPECT_EQ(image->getAddress(3, 3)[0], 128);
    // The bitmap belongs to the caller, which deletes it before asking for the next one.
    delete image;

    flat->getFile()->setHeight(0, 0, TerrainFile::metresToHeight(20.0f));
    // The grid is updated over all 8 by 8 squares after the height is written and before the new
    // image is made.
    flat->getFile()->updateGrid(Point2I(0, 0), Point2I(7, 7));
    image = GuiMissionAreaCtrl::makeTerrainBitmap(*flat);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getAddress(0, 0)[0], 255);
    EXPECT_EQ(image->getAddress(5, 5)[0], 0);
    delete image;
}
} // namespace

namespace
{
// At a billion a float moves in steps of 64, so taking 32 off gives the same number again and a
// loop that subtracts the size would never end. The wrap has to reach the range 0 to 32 by other
// means.
TEST_F(MissionAreaTools, PreviewOfAFarTerrainWrapsIntoTheView)
{
    // A billion units away: the wrap steps back into the terrain's size at once.
    TerrainBlock* block = world.block("MaFar226", 32, 1.0f, Point3F(1.0e9f, -1.0e9f, 0.0f));
    ASSERT_NE(block, nullptr);
    TerrainEditor* editor = world.editor("ETerrainEditor");
    ASSERT_NE(editor, nullptr);
    Con::evaluateText(
        "ETerrainEditor.attachTerrain(MaFar226);"
        "new GuiTerrPreviewCtrl(MaPreview226) { profile = GuiDefaultProfile; extent = \"256 256\"; };");
    auto* preview = dynamic_cast<GuiTerrPreviewCtrl*>(Sim::lookupObject("MaPreview226"));
    ASSERT_NE(preview, nullptr);
    world.owned.emplace_back(preview);
    preview->onRender(Point2I(0, 0), RectI(0, 0, 256, 256));
    EXPECT_EQ(preview->getWorldSize(), 32.0f);
    const Point2F wrapped = preview->wrap(Point2F(-1.0e9f, 3.0e9f));
    EXPECT_GE(wrapped.x, 0.0f);
    EXPECT_LE(wrapped.x, 32.0f);
    EXPECT_GE(wrapped.y, 0.0f);
    EXPECT_LE(wrapped.y, 32.0f);
    // The upper end belongs to the range: 32 stays 32 and doesn't become 0.
    EXPECT_EQ(preview->wrap(Point2F(32.0f, 0.0f)), Point2F(32.0f, 0.0f));
    // Whole multiples land where stepping by the size would.
    EXPECT_EQ(preview->wrap(Point2F(96.0f, 160.0f)), Point2F(32.0f, 32.0f));
    // From below, 32 is added until the value is no longer negative, so -96 ends at 0; from above,
    // 112 goes through 80 and 48 to 16.
    EXPECT_EQ(preview->wrap(Point2F(-96.0f, 112.0f)), Point2F(0.0f, 16.0f));
}
} // namespace

namespace
{
// Both controls sit on a real canvas here, because the request for a redraw is collected in the
// canvas's update region.
TEST_F(MissionAreaTools, MapAndPreviewAskForARedrawBeforeEveryFrame)
{
    GuiMissionAreaCtrl* ctrl = map("300 200");
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(world.editor("ETerrainEditor"), nullptr);
    Con::evaluateText(
        "new GuiTerrPreviewCtrl(MaPreview226) { profile = GuiDefaultProfile; extent = \"120 90\"; };");
    auto* preview = dynamic_cast<GuiTerrPreviewCtrl*>(Sim::lookupObject("MaPreview226"));
    ASSERT_NE(preview, nullptr);
    world.owned.emplace_back(preview);
    auto* canvas = new GuiCanvas;
    ASSERT_TRUE(canvas->addToSim());
    world.owned.emplace_back(canvas);
    canvas->setExtent(Point2I(640, 480));
    auto* root = new GuiControl;
    ASSERT_TRUE(root->addToSim());
    root->setExtent(Point2I(640, 480));
    root->addObject(ctrl);
    root->addObject(preview);
    ctrl->setPosition(Point2I(10, 20));
    preview->setPosition(Point2I(400, 300));
    canvas->setContent(root);
    // The casts give both pointers one type, which the braced list needs.
    for (GuiControl* control : {static_cast<GuiControl*>(ctrl), static_cast<GuiControl*>(preview)})
    {
        SCOPED_TRACE(control->getClassName());
        // Two frames clear what the content change asked for.
        for (int frame = 0; frame < 3; ++frame)
        {
            RectI area;
            canvas->takeUpdateUnion(area);
        }
        // The region has to be empty first, so that the rectangle found after runBeforeRender
        // comes from that call. In the second pass this also means the map's request is gone.
        ASSERT_EQ(canvas->getUpdateRegion(), RectI(0, 0, 0, 0));
        control->runBeforeRender();
        EXPECT_EQ(canvas->getUpdateRegion(), RectI(control->getPosition(), control->getExtent()));
    }
    // The canvas lets go of the root before the root is deleted. Unlike the controls, the root was
    // not put into world.owned, so the test deletes it.
    canvas->setContent(nullptr);
    root->deleteObject();
}
} // namespace
