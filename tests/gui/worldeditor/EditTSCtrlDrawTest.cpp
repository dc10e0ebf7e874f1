// The editor view's overlay on the recording device: the axis-view grid and
// its spacing, the mission-area box, the camera axes, the drawing methods
// the objects call from "onEditorRender", and the tactical grid object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/simGroup.h"
#include "core/resourceManager.h"
#include "core/strings/stringTable.h"
#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "gui/worldeditor/editViewWorld.h"
#include "qnr/level/missionArea.h"
#include "qv/gridObject.h"
#include "renderInstance/renderPassManager.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace editview
{
using namespace drawn;

namespace
{
/// A view whose frame values a test sets instead of a camera query.
class ProbeView : public EditTSCtrl
{
public:
    // Fills the scale and the orthographic size that the grid reads, so its spacing can be tested
    // with chosen numbers and without a connection or a rendered frame.
    void setFrame(Point2F pixelsPerUnit, float orthoWidth, float orthoHeight)
    {
        mSavedWorldToScreenScale = pixelsPerUnit;
        mOrthoWidth = orthoWidth;
        mOrthoHeight = orthoHeight;
    }
    void setQueryCamera(const MatrixF& cameraToWorld) { mLastCameraQuery.cameraMatrix = cameraToWorld; }
    // Null unless a test sets it, and null is what makes the mission box flat. The pointer is
    // borrowed, so a test that points it at a local terrain must reset it before that terrain is
    // destroyed.
    TerrainBlock* getActiveTerrain() override { return terrain; }

    TerrainBlock* terrain = nullptr;
};

/// The low and high z of a draw's vertices.
std::pair<float, float> heightRange(const test::GFXRecordingDevice::Draw& draw)
{
    // Starts inverted so that the first vertex replaces both ends. A draw without vertices would
    // come back as (1e9, -1e9).
    std::pair<float, float> range(1e9f, -1e9f);
    for (std::uint32_t i = 0; i < vertexCount(draw); ++i)
    {
        range.first = std::min(range.first, vertexOf(draw, i).p.z);
        range.second = std::max(range.second, vertexOf(draw, i).p.z);
    }
    return range;
}

/// The client scene's fog as the overlay's callbacks see it.
FogData gFogSeen;
// The script callback runs in the middle of the overlay and has no way to pass a result to the
// test, so the fog it finds is left in the global for the test to read after the frame.
void recordFogSeen(SimObject*, std::int32_t, ScriptValueRef*)
{
    gFogSeen = gClientSceneGraph->getFogData();
}

void expectFog(const FogData& actual, const FogData& expected)
{
    EXPECT_FLOAT_EQ(actual.density, expected.density);
    EXPECT_FLOAT_EQ(actual.densityOffset, expected.densityOffset);
    EXPECT_FLOAT_EQ(actual.atmosphereHeight, expected.atmosphereHeight);
    EXPECT_FLOAT_EQ(actual.color.red, expected.color.red);
    EXPECT_FLOAT_EQ(actual.color.green, expected.color.green);
    EXPECT_FLOAT_EQ(actual.color.blue, expected.color.blue);
    EXPECT_FLOAT_EQ(actual.color.alpha, expected.color.alpha);
}

} // namespace

class EditTSCtrlDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = new ProbeView();
        // The fields are set before registration because a view without a gizmo profile refuses to
        // register.
        view->setDataField(StringTable::get().insert("gizmoProfile"), nullptr, "EvGizmos");
        view->setDataField(StringTable::get().insert("profile"), nullptr, "EvFocusProfile");
        view->setDataField(StringTable::get().insert("extent"), nullptr, "800 600");
        ASSERT_TRUE(view->addToSim("EvDrawView"));
        world.owned.emplace_back(view);
        // Anything drawn while the view was being set up is dropped, so a test's first draw has
        // index 0.
        world.device.draws.clear();
    }
    // These objects were made by script or by drawer and are known only by name. Deleting the
    // group also deletes its members, so the drawers go with it; the mission area stands outside
    // the group and is removed separately.
    void TearDown() override
    {
        if (SimObject* area = Sim::lookupObject("EvArea"))
            area->deleteObject();
        if (SimObject* mission = Sim::lookupObject("MissionGroup"))
            mission->deleteObject();
    }

    /// A scene object in "MissionGroup" whose name's namespace draws with the
    /// script body given (%editor is the view).
    SceneObject* drawer(const char* name, const char* body)
    {
        if (!Sim::lookupObject("MissionGroup"))
            Con::evaluateText("new SimGroup(MissionGroup);");
        // The doubled percent signs survive the formatting as single ones for the script's
        // parameters. The body is inserted as an argument, so its own percent signs stay as
        // written. The function outlives the object, which is why each test picks its own names.
        Con::evaluateFormatted("function %s::onEditorRender(%%this, %%editor, %%selected, %%expanded) { %s }",
                               name, body);
        auto* object = new test::BoxSceneObject(Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)),
                                                Point3F(0, 0, 0), StaticShapeObjectType);
        if (!object->addToSim(name))
        {
            // An object that failed to register is in no group, so nothing else would free it.
            delete object;
            return nullptr;
        }
        // From here on the group owns the object and the returned pointer is only borrowed.
        dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"))->addObject(object);
        return object;
    }

    // Clears the record first, so indices and counts refer to this one overlay. The overlay is
    // called directly with null arguments, without a render pass around it.
    void overlay()
    {
        world.device.draws.clear();
        view->renderEditorOverlay(nullptr, nullptr, nullptr);
    }

    EditViewWorld world;
    ProbeView* view = nullptr;
};

TEST_F(EditTSCtrlDraw, TheGridSpacingGrowsTenfoldUntilACellReachesTheBias)
{
    struct Case
    {
        float gridSize;
        float pixelsPerUnit;
        float bias;
        float spacing;
    };
    // Once the grid size itself is too fine, the candidates are multiples of ten grid sizes: 10,
    // 20, 30 and so on, not powers of ten. At 0.003 pixels per unit 333 tens make 9.99 pixels and
    // 334 make 10.02, hence 3340. With no scale nothing reaches the bias and the search ends at
    // 1000 tens.
    const Case cases[] = {
        {1.0f, 2.0f, 10.0f, 10.0f},     // 2 px is below the bias: 10 units make 20 px
        {1.0f, 0.003f, 10.0f, 3340.0f}, // 334 tens first reach 10 px
        {1.0f, 20.0f, 10.0f, 1.0f},     // wide enough already
        {0.5f, 10.0f, 5.0f, 0.5f},      // exactly at the bias
        {1.0f, 0.0f, 10.0f, 10000.0f},  // no scale: the coarsest spacing tried
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EditTSCtrl::gridDrawSpacing(c.gridSize, c.pixelsPerUnit, c.bias), c.spacing)
            << c.gridSize << " at " << c.pixelsPerUnit;
}

TEST_F(EditTSCtrlDraw, TheTopViewDrawsMinorLinesThenMajorLinesTenTimesApart)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    // At 2 pixels per world unit the minor lines come out 10 units apart and the major ones 100.
    view->setFrame(Point2F(2.0f, 2.0f), 400.0f, 300.0f);
    view->renderGrid();
    ASSERT_EQ(world.device.draws.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& draw = world.device.draws[i];
        ASSERT_EQ(draw.type, GFXLineList);
        // The minor lines come first so that the major ones are drawn over them where the two
        // coincide.
        const float step = i == 0 ? 10.0f : 100.0f;
        // The first lines run along y at successive x, in the XY plane.
        EXPECT_NEAR(vertexOf(draw, 2).p.x - vertexOf(draw, 0).p.x, step, 1e-3f);
        EXPECT_FLOAT_EQ(vertexOf(draw, 0).p.z, vertexOf(draw, 1).p.z);
    }
    // The alpha is the same for both; only the brighter grey sets the major lines apart.
    EXPECT_TRUE(sameColor(vertexOf(world.device.draws[0], 0).color, ColorI(51, 51, 51, 100)));
    EXPECT_TRUE(sameColor(vertexOf(world.device.draws[1], 0).color, ColorI(102, 102, 102, 100)));
}

TEST_F(EditTSCtrlDraw, NoGridIsDrawnInPerspectiveOrIsometricViews)
{
    view->setFrame(Point2F(2.0f, 2.0f), 400.0f, 300.0f);
    for (std::int32_t type : {EditTSCtrl::DisplayTypePerspective, EditTSCtrl::DisplayTypeIsometric})
    {
        view->setDisplayType(type);
        // Cleared for each type so that a grid drawn for the first could not be blamed on the
        // second.
        world.device.draws.clear();
        view->renderGrid();
        EXPECT_TRUE(world.device.draws.empty()) << type;
    }
    // The overlay skips the grid when the view's switch is off.
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    Con::evaluateText("EvDrawView.renderOrthoGrid = false;");
    overlay();
    // A drawn grid would add two more draws, minor and major, so a count of one also proves that
    // both are missing.
    EXPECT_EQ(world.device.draws.size(), 1u) << "only the camera axes";
}

TEST_F(EditTSCtrlDraw, TheMissionBoxIsDrawnWhileShownOrSelectedFlatWithoutTerrain)
{
    Con::evaluateText("new MissionArea(EvArea) { area = \"-10 -20 64 32\"; };");
    auto* area = dynamic_cast<MissionArea*>(Sim::lookupObject("EvArea"));
    ASSERT_NE(area, nullptr);
    // The view is not told which area to draw; it finds the server's mission area, so registering
    // this one has to have made it that object.
    ASSERT_EQ(MissionArea::getServerObject(), area);

    view->renderMissionArea();
    ASSERT_GE(world.device.draws.size(), 2u);
    // The fill is drawn first and the frame last, which is why the colour checks below use the
    // first and the last draw.
    const auto& fill = world.device.draws[0];
    float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
    for (std::uint32_t i = 0; i < vertexCount(fill); ++i)
    {
        const Vertex v = vertexOf(fill, i);
        lowX = std::min(lowX, v.p.x);
        highX = std::max(highX, v.p.x);
        lowY = std::min(lowY, v.p.y);
        highY = std::max(highY, v.p.y);
        EXPECT_FLOAT_EQ(v.p.z, 0.0f);
    }
    // The area field holds a corner and a size, not two corners: x runs from -10 to -10 + 64 = 54
    // and y from -20 to -20 + 32 = 12.
    EXPECT_FLOAT_EQ(lowX, -10.0f);
    EXPECT_FLOAT_EQ(highX, 54.0f);
    EXPECT_FLOAT_EQ(lowY, -20.0f);
    EXPECT_FLOAT_EQ(highY, 12.0f);
    EXPECT_TRUE(sameColor(vertexOf(fill, 0).color, ColorI(255, 0, 0, 20)));
    EXPECT_TRUE(sameColor(vertexOf(world.device.draws.back(), 0).color, ColorI(255, 0, 0, 128)));

    Con::evaluateText("EvDrawView.renderMissionArea = false;");
    world.device.draws.clear();
    view->renderMissionArea();
    EXPECT_TRUE(world.device.draws.empty());
    // The switch stays off; selecting the area alone brings the box back.
    area->setSelected(true);
    view->renderMissionArea();
    EXPECT_GE(world.device.draws.size(), 2u) << "a selected area is drawn with the switch off";
}

TEST_F(EditTSCtrlDraw, OverTerrainTheMissionBoxSpansItsHeightsWithTheMargin)
{
    Con::evaluateText("new MissionArea(EvArea) { area = \"0 0 16 16\"; };");
    ASSERT_NE(MissionArea::getServerObject(), nullptr);
    test::MountedFolder folder("evdraw");
    folder.write("box.ter", "terrain box.ter");
    auto* file = new TerrainFile;
    file->setSize(16);
    // All heights are 10 metres except one sample of 30 inside the area, so the lowest and the
    // highest value differ and each end of the box can be checked.
    std::fill(file->mHeightMap.begin(), file->mHeightMap.end(), TerrainFile::metresToHeight(10.0f));
    file->mHeightMap[5] = TerrainFile::metresToHeight(30.0f);
    // The grid map is derived from the heights, so it is built after the last of them has been
    // written by hand.
    file->_buildGridMap();
    Resource<TerrainFile> handle;
    // The hand-built terrain is attached to the resource of a file that exists in the mounted
    // folder, because the terrain block takes its data through such a handle.
    handle.assignAndCreate(ResourceManager::get().load(String(folder.path("box.ter").c_str())), file);
    TerrainBlock terrain;
    terrain.setFile(handle);
    terrain.setPosition(Point3F(0.0f, 0.0f, 100.0f));
    view->terrain = &terrain;

    view->renderMissionArea();
    ASSERT_GE(world.device.draws.size(), 1u);
    const auto [low, high] = heightRange(world.device.draws[0]);
    // The heights in the file are relative to the block, which stands at z 100. With a margin of 5
    // on both ends the box runs from 105 to 135.
    EXPECT_FLOAT_EQ(low, 100.0f + 10.0f - 5.0f);
    EXPECT_FLOAT_EQ(high, 100.0f + 30.0f + 5.0f);
    // The terrain is a local and dies with this test body, while the view lives on until the
    // fixture is torn down.
    view->terrain = nullptr;
}

TEST_F(EditTSCtrlDraw, TheCameraAxesStartAtTheLowerLeftDeepestFirst)
{
    Con::evaluateText("EvDrawView.position = \"30 40\";");
    // The axis views' Top camera: looking down -Z, X to the right, Y up.
    MatrixF top(true);
    top.setColumn(0, Point3F(1, 0, 0));
    top.setColumn(1, Point3F(0, 0, -1));
    top.setColumn(2, Point3F(0, 1, 0));
    view->setQueryCamera(top);
    view->renderCameraAxes();
    ASSERT_EQ(world.device.draws.size(), 1u);
    const auto& axes = world.device.draws[0];
    ASSERT_EQ(axes.type, GFXLineList);
    ASSERT_EQ(vertexCount(axes), 6u);
    // In a line list each pair of vertices is one axis, and all three start from the same point.
    for (std::uint32_t i = 0; i < 6; i += 2)
    {
        // The drawing uses canvas coordinates, so the view's own position counts: x is 30 + 20 =
        // 50 and y is 40 + 600 - 42 = 598, near the lower left corner.
        EXPECT_FLOAT_EQ(vertexOf(axes, i).p.x, 50.0f);
        EXPECT_FLOAT_EQ(vertexOf(axes, i).p.y, 40.0f + 600.0f - 42.0f);
    }
    // Seen from above, Z points at the viewer: it is drawn last, and its
    // line has no length on screen; X runs right and Y up the screen.
    EXPECT_TRUE(sameColor(vertexOf(axes, 4).color, ColorI(0, 0, 255, 255)));
    bool sawX = false;
    // X and Y lie at the same depth in this view, so their order is left open and the lines are
    // told apart by colour.
    for (std::uint32_t i = 0; i < 4; i += 2)
    {
        const Vertex from = vertexOf(axes, i);
        const Vertex to = vertexOf(axes, i + 1);
        if (sameColor(from.color, ColorI(255, 0, 0, 255)))
        {
            sawX = true;
            EXPECT_NEAR(to.p.x - from.p.x, 15.0f, 1e-3f);
            EXPECT_NEAR(to.p.y - from.p.y, 0.0f, 1e-3f);
        }
        else
        {
            EXPECT_TRUE(sameColor(from.color, ColorI(0, 255, 0, 255)));
            EXPECT_NEAR(to.p.x - from.p.x, 0.0f, 1e-3f);
            // Screen y grows downwards, so an axis pointing up the screen has a negative length in
            // y.
            EXPECT_NEAR(to.p.y - from.p.y, -15.0f, 1e-3f);
        }
    }
    // Without this, two green lines would satisfy the loop.
    EXPECT_TRUE(sawX);
}

TEST_F(EditTSCtrlDraw, CirclesUseTheirSegmentsOrTheViewsCount)
{
    // The script reads the variable each time it runs, so the cases below can change the segment
    // count without defining the function again.
    ASSERT_NE(drawer("EvCircle", "%editor.renderCircle(\"1 2 3\", \"0 0 1\", 2, $evSegments);"), nullptr);
    struct Case
    {
        const char* segments;
        std::uint32_t corners;
    };
    // Zero and negative counts fall back to the view's own 32, and a huge one is cut to 1000, so a
    // script cannot ask for an unbounded number of vertices.
    const Case cases[] = {{"4", 4}, {"0", 32}, {"-3", 32}, {"100000000", 1000}};
    for (const Case& c : cases)
    {
        Con::setVariable("$evSegments", c.segments);
        overlay();
        // Outline, fill, then the camera axes.
        ASSERT_EQ(world.device.draws.size(), 3u) << c.segments;
        const auto& outline = world.device.draws[0];
        const auto& fill = world.device.draws[1];
        EXPECT_EQ(outline.type, GFXLineStrip);
        // The strip repeats its first corner to close the loop. The fan needs that repeat and a
        // centre vertex as well, hence one more: 5 and 6 vertices for a square.
        EXPECT_EQ(vertexCount(outline), c.corners + 1) << c.segments;
        EXPECT_EQ(fill.type, GFXTriangleFan);
        EXPECT_EQ(vertexCount(fill), c.corners + 2) << c.segments;
    }
    Con::setVariable("$evSegments", "4");
    overlay();
    const auto& square = world.device.draws[0];
    // Centre (1, 2, 3) and radius 2 about Z: the corners start at +x and follow at quarter turns
    // through +y, -x and -y, then the first one again.
    const Point3F expected[5] = {{3, 2, 3}, {1, 4, 3}, {-1, 2, 3}, {1, 0, 3}, {3, 2, 3}};
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(vertexOf(square, i).p.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(vertexOf(square, i).p.y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(vertexOf(square, i).p.z, expected[i].z, 1e-4f) << i;
    }
    Con::removeVariable("$evSegments");
}

TEST_F(EditTSCtrlDraw, BadDrawingArgumentsDrawSafely)
{
    ASSERT_NE(drawer("EvOdd", "%editor.renderCircle(\"0 0 0\", \"0 0 0\", -1, 4);"
                              "%editor.renderSphere(\"0 0 0\", -1);"
                              "%editor.renderCircle(\"0 0 0\", \"0 1 0\", 1, 4);"),
              nullptr);
    overlay();
    ASSERT_GE(world.device.draws.size(), 5u);
    // A zero normal lies in the XY plane; a negative radius mirrors it.
    const auto& flat = world.device.draws[0];
    EXPECT_NEAR(vertexOf(flat, 0).p.x, -1.0f, 1e-4f);
    EXPECT_NEAR(vertexOf(flat, 0).p.z, 0.0f, 1e-4f);
    // A circle about Y stands in the XZ plane.
    const auto& upright = world.device.draws[world.device.draws.size() - 3];
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(vertexOf(upright, i).p.y, 0.0f, 1e-4f) << i;
}

TEST_F(EditTSCtrlDraw, TransparentColoursDrawNothing)
{
    ASSERT_NE(drawer("EvClear",
                     "%editor.renderBox(\"0 0 0\", \"1 1 1\"); %editor.renderLine(\"0 0 0\", \"1 1 1\");"
                     "%editor.renderSphere(\"0 0 0\", 1);"),
              nullptr);
    overlay();
    EXPECT_GE(world.device.draws.size(), 4u) << "box, line, sphere and axes";
    // Red stays at full strength in both colours, so it is the zero alpha alone that suppresses
    // the drawing.
    Con::evaluateText(
        "EvDrawView.consoleFillColor = \"255 0 0 0\"; EvDrawView.consoleFrameColor = \"255 0 0 0\";");
    overlay();
    EXPECT_EQ(world.device.draws.size(), 1u) << "only the camera axes";
}

TEST_F(EditTSCtrlDraw, DrawingOutsideOnEditorRenderDoesNothingSilently)
{
    test::LogCapture log;
    for (const char* call :
         {"EvDrawView.renderLine(\"0 0 0\", \"1 1 1\");", "EvDrawView.renderBox(\"0 0 0\", \"1 1 1\");",
          "EvDrawView.renderSphere(\"0 0 0\", 1);",
          "EvDrawView.renderTriangle(\"0 0 0\", \"1 0 0\", \"0 1 0\");",
          "EvDrawView.renderCircle(\"0 0 0\", \"0 0 1\", 1);"})
        Con::evaluateText(call);
    // The script calls above and this exported function are two separate ways into the same
    // method, and both have to stay silent.
    const test::MethodExport<void(EditTSCtrl*, const Point3F*, const Point3F*, float)> renderLine(
        "fnEditTSCtrl_renderLine");
    const Point3F start(0, 0, 0);
    const Point3F end(1, 1, 1);
    ASSERT_TRUE(renderLine);
    // An export called before the engine is marked as running logs an error, which would spoil the
    // silent log checked below. The flag is global, so it is reset right after the call.
    EngineAPI::setEngineInitialized(true);
    renderLine(view, &start, &end, 1.0f);
    EngineAPI::setEngineInitialized(false);
    EXPECT_TRUE(world.device.draws.empty());
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_FALSE(view->isConsoleRendering());
}

TEST_F(EditTSCtrlDraw, OnEditorRenderHearsTheViewAndTheObjectsState)
{
    SceneObject* object = drawer("EvHears", "$evHeard = %editor SPC %selected SPC %expanded;");
    ASSERT_NE(object, nullptr);
    SceneObject* hidden = drawer("EvHidden", "$evHidden = 1;");
    ASSERT_NE(hidden, nullptr);
    // Hidden but still in the group, so it is the hidden state and not a missing visit that keeps
    // its callback from running.
    hidden->setHidden(true);
    // Nested groups are visited too.
    Con::evaluateText("MissionGroup.add(new SimGroup(EvInner));");
    // A SimGroup member belongs to one group at a time, so this moves the object out of
    // "MissionGroup" and it can be reached only through the nested group.
    dynamic_cast<SimGroup*>(Sim::lookupObject("EvInner"))->addObject(object);
    object->setSelected(true);
    overlay();
    EXPECT_EQ(Con::getVariableText("$evHeard"), std::string(view->getIdString()) + " true false");
    // The hidden object's function would have set the variable to 1; an empty text means that it
    // did not run.
    EXPECT_STREQ(Con::getVariableText("$evHidden"), "");
    Con::removeVariable("$evHeard");
}

TEST_F(EditTSCtrlDraw, AFrameSubmitsOneEditorInstanceToTheDiffusePass)
{
    Con::evaluateText(
        "new RenderPassManager(DiffuseRenderPassManager);"
        "DiffuseRenderPassManager.addManager(new RenderObjectMgr(EvEditorBin) { binType = \"Editor\"; });");
    // The manager was made by script and would outlast the test, so the world's owned list takes
    // it over.
    world.owned.emplace_back(Sim::lookupObject("DiffuseRenderPassManager"));
    ASSERT_NE(drawer("EvFrame", "$evFrames++;"), nullptr);
    Con::setVariable("$evFrames", "0");
    view->renderWorldScene(RectI(0, 0, 800, 600));
    // The callback counts overlays, so 1 means that the frame queued the editor's instance once
    // and the diffuse pass rendered it once.
    EXPECT_STREQ(Con::getVariableText("$evFrames"), "1");
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    view->renderWorldScene(RectI(0, 0, 800, 600));
    EXPECT_STREQ(Con::getVariableText("$evFrames"), "2");
    // The gizmo's flags start every frame at their defaults.
    Con::evaluateText("EvGizmos.flags = 0;");
    view->renderWorldScene(RectI(0, 0, 800, 600));
    EXPECT_EQ(view->getGizmoProfile()->flags, GizmoProfile::DefaultFlags);
    Con::removeVariable("$evFrames");
}

TEST_F(EditTSCtrlDraw, AxisViewsDrawWithoutTheLevelsFogAndPutItBack)
{
    Con::evaluateText(
        "new RenderPassManager(DiffuseRenderPassManager);"
        "DiffuseRenderPassManager.addManager(new RenderObjectMgr(EvEditorBin) { binType = \"Editor\"; });");
    world.owned.emplace_back(Sim::lookupObject("DiffuseRenderPassManager"));
    Con::addCommand(nullptr, "evRecordFogSeen", recordFogSeen, "()", 1, 1);
    ASSERT_NE(drawer("EvFogged", "evRecordFogSeen();"), nullptr);
    ASSERT_NE(gClientSceneGraph, nullptr);
    // The scene graph is shared by the whole process, so its fog is saved here and put back at the
    // end.
    const FogData before = gClientSceneGraph->getFogData();
    FogData level;
    level.density = 0.25f;
    level.densityOffset = 3.0f;
    level.atmosphereHeight = 50.0f;
    level.color = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    // The fog is returned by reference, so this assignment changes the scene itself.
    gClientSceneGraph->getFogData() = level;
    // The fog expected in the axis views. Besides the three zeros the colour is compared too, so
    // the grey is part of what the callback has to see.
    FogData none;
    none.density = 0.0f;
    none.densityOffset = 0.0f;
    none.atmosphereHeight = 0.0f;
    none.color = ColorF(0.5f, 0.5f, 0.5f, 1.0f);

    // The perspective view draws through the level's fog.
    view->renderWorldScene(RectI(0, 0, 800, 600));
    expectFog(gFogSeen, level);
    // The axis views and the isometric one look from far outside the level:
    // they draw without fog and leave the level's as it was.
    for (const std::int32_t type :
         {std::int32_t(EditTSCtrl::DisplayTypeTop), std::int32_t(EditTSCtrl::DisplayTypeIsometric)})
    {
        SCOPED_TRACE(type);
        view->setDisplayType(type);
        // The recorded fog is set to a value that the check must reject. If the callback did not
        // run for this type, the result of the round before could otherwise pass for this one.
        gFogSeen = level;
        view->renderWorldScene(RectI(0, 0, 800, 600));
        expectFog(gFogSeen, none);
        // The fog is taken away for the frame only; by the time the render returns the level's own
        // must be in place again.
        expectFog(gClientSceneGraph->getFogData(), level);
    }
    gClientSceneGraph->getFogData() = before;
}

TEST_F(EditTSCtrlDraw, TheGridObjectIsMadeOnceAndToggledOnlyWhenPresent)
{
    test::LogCapture log;
    // Nothing is registered yet, and toggling neither creates the object nor reports that it is
    // missing.
    Con::evaluateText("EvDrawView.toggleGrid();");
    EXPECT_EQ(Sim::lookupObject(GridObject::ObjectName), nullptr);
    EXPECT_TRUE(log.lines().empty());

    EditTSCtrl::registerGridObject();
    auto* grid = dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName));
    ASSERT_NE(grid, nullptr);
    // The second call only logs. The same pointer found below shows that the first object was
    // neither replaced nor renamed.
    EditTSCtrl::registerGridObject();
    EXPECT_TRUE(log.contains("EditTSCtrl::registerGridObject - grid object already registered!"));
    EXPECT_EQ(Sim::lookupObject(GridObject::ObjectName), grid);

    Con::evaluateText("EvDrawView.toggleGrid();");
    EXPECT_TRUE(grid->isHidden());
    // A second toggle reverses the first, so the object ends up visible again.
    Con::evaluateText("EvDrawView.toggleGrid();");
    EXPECT_FALSE(grid->isHidden());
    EditTSCtrl::unregisterGridObject();
    EXPECT_EQ(Sim::lookupObject(GridObject::ObjectName), nullptr);
    // Emptied so that the message checked below can come only from the second removal, the one
    // with nothing left to remove.
    log.clear();
    EditTSCtrl::unregisterGridObject();
    EXPECT_TRUE(log.contains("EditTSCtrl::unregisterGridObject - grid object doesn't exist!"));
}
} // namespace editview
