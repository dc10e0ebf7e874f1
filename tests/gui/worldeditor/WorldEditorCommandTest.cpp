// The world editor's numeric transform of the selection, its resets and
// relative mount, its snap settings, and the engine exports of its
// commands before and after start-up.
#include <functional>
#include <iterator>
#include <string>

#include "gui/worldeditor/worldEditorShapes.h"
#include "gui/worldeditor/worldEditorWorld.h"
#include "qnr/level/convexShape.h"
#include "support/exportedFunction.h"

namespace
{
using worldeditor::boxZone;
using worldeditor::WorldEditorTest;
using WorldEditorCommandTest = WorldEditorTest;

// Script callbacks that write the editor's messages to $weLog in the order they arrive, for
// example "centroid;end WcA;". Tests that need them run this text after the editor has been made
// and often empty $weLog once the selection is complete, so that selecting leaves no trace in it.
constexpr const char* kEndDragLog =
    "function EWorldEditor::onEndDrag(%this, %id) { WeLog(\"end \" @ %id.getName()); }"
    "function EWorldEditor::onSelectionCentroidChanged(%this) { WeLog(\"centroid\"); }";

// With nothing selected, a call that asks for a move and a scale adds no undo entry and sends no
// message.
TEST_F(WorldEditorCommandTest, EmptySelectionRecordsNothing)
{
    ASSERT_NE(editor(), nullptr);
    run(kEndDragLog);
    // The arguments come in three groups. Move: flag, point, relative. Turn: flag, angles in
    // radians, relative, in place. Scale: type, where 0 leaves the scale alone, 1 takes factors
    // and 2 takes sizes, then the three values, relative, and whether each member's own scale
    // counts.
    run("EWorldEditor.transformSelection(true, \"1 0 0\", true, false, \"0 0 0\", false, false, 1, \"2 2 2\", "
        "false, false);");
    EXPECT_EQ(value("EUndoManager.getUndoCount()"), "0");
    EXPECT_EQ(value("$weLog"), "");
}

// The members stand at x 0 and 4, so their centre is at 2. Moving that centre to 2 shifts nothing,
// and yet the undo entry and the end of the drag must come as they do for a real move.
TEST_F(WorldEditorCommandTest, AbsoluteMoveToTheCentreStillRecordsAndEndsTheDrag)
{
    ASSERT_NE(editor(), nullptr);
    SceneObject* a = zone("WcA", Point3F(0, 0, 0));
    SceneObject* b = zone("WcB", Point3F(4, 0, 0));
    run(kEndDragLog);
    run("EWorldEditor.selectObject(WcA); EWorldEditor.selectObject(WcB); $weLog = \"\";"
        "EWorldEditor.transformSelection(true, \"2 0 0\", false, false, \"0 0 0\", false, false, 0, \"1 1 1\", "
        "false, false);");
    expectNear(a->getPosition(), Point3F(0, 0, 0));
    expectNear(b->getPosition(), Point3F(4, 0, 0));
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Transform Selection");
    const std::string log = value("$weLog");
    // "end WcA;" is eight characters long. Just the end of the log is compared: the drag's end is
    // the last message and names WcA, the member selected first.
    EXPECT_EQ(log.substr(log.size() - 8), "end WcA;") << log;

    // An absolute move puts the selection centre on the point, and the
    // redirect object gets the end of the drag.
    run("new ScriptObject(WcRedirect); function WcRedirect::onEndDrag(%this, %id) { WeLog(\"redirected\"); }"
        "EWorldEditor.redirectConsole(WcRedirect.getId()); $weLog = \"\";"
        "EWorldEditor.transformSelection(true, \"12 0 0\", false, false, \"0 0 0\", false, false, 0, \"1 1 1\", "
        "false, false);");
    // The redirect object is made by script, so the test hands it to the world like its other
    // objects.
    world.owned.emplace_back(Sim::lookupObject("WcRedirect"));
    // From 2 to 12 is a shift of 10, applied to both members, so their distance of 4 is kept.
    expectNear(a->getPosition(), Point3F(10, 0, 0));
    expectNear(b->getPosition(), Point3F(14, 0, 0));
    // The whole log is compared here. The centroid message comes before the end of the drag, and
    // the redirect object gets that end once, in place of the editor's own callback.
    EXPECT_EQ(value("$weLog"), "centroid;redirected;");

    // Undo puts them back.
    run("EUndoManager.undo();");
    // Two transforms are on the undo list by now, and a single undo takes back the later one, the
    // shift of 10.
    expectNear(a->getPosition(), Point3F(0, 0, 0));
}

// A relative move of 1 from 0.3 leads to 1.3. With grid snap on and a grid of 1 the result is
// rounded to the grid line at 1; with it off the 1.3 stays.
TEST_F(WorldEditorCommandTest, RelativeMovesFollowTheGrid)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* object = zone("WcGrid", Point3F(0.3f, 0, 0));
    run("EWorldEditor.selectObject(WcGrid);");
    struct Case
    {
        bool gridSnap;
        float expectedX;
    };
    for (const Case& c : {Case{true, 1.0f}, Case{false, 1.3f}})
    {
        // Puts the object back to 0.3, since the case before has moved it.
        object->setTransform(MatrixF(Point3F(0, 0, 0), Point3F(0.3f, 0, 0)));
        we->mGridSnap = c.gridSnap;
        run("EWorldEditor.gridSize = 1;");
        run("EWorldEditor.transformSelection(true, \"1 0 0\", true, false, \"0 0 0\", false, false, 0, "
            "\"1 1 1\", false, false);");
        EXPECT_NEAR(object->getPosition().x, c.expectedX, 1e-4f) << "gridSnap " << c.gridSnap;
    }
}

// Three steps build on each other: a turn about the shared centre, a turn in place, and a reset.
// Later checks depend on the positions and angles left by earlier ones.
TEST_F(WorldEditorCommandTest, RotationsTurnAboutTheCentreOrInPlace)
{
    ASSERT_NE(editor(), nullptr);
    SceneObject* a = zone("WcRa", Point3F(0, 0, 0));
    SceneObject* b = zone("WcRb", Point3F(2, 0, 0));
    // Box centres are switched off so that the turn is worked out from the objects' positions,
    // which are the values checked below.
    run("EWorldEditor.selectObject(WcRa); EWorldEditor.selectObject(WcRb); EWorldEditor.objectsUseBoxCenter = false;");
    const char* quarter = "\"0 0 1.5707963\"";
    // About the centre (1, 0, 0), by the engine's turn of a positive angle.
    run(std::string("EWorldEditor.transformSelection(false, \"0 0 0\", false, true, ") + quarter +
        ", true, false, 0, \"1 1 1\", false, false);");
    // WcRa starts one unit towards -x from the centre and ends one unit towards +y; WcRb does the
    // opposite. Seen from above, a positive angle about z therefore turns clockwise.
    expectNear(a->getPosition(), Point3F(1, 1, 0));
    expectNear(b->getPosition(), Point3F(1, -1, 0));
    // In place: positions stay, both turn.
    run(std::string("EWorldEditor.transformSelection(false, \"0 0 0\", false, true, ") + quarter +
        ", true, true, 0, \"1 1 1\", false, false);");
    expectNear(a->getPosition(), Point3F(1, 1, 0));
    // The x axis has made two quarter turns by now, one with each call: from (1, 0, 0) to (0, -1,
    // 0) and on to (-1, 0, 0). That shows that the turn about the centre had turned the object
    // too, besides moving it.
    expectNear(a->getTransform().getColumn3F(0), Point3F(-1, 0, 0));

    run("EWorldEditor.resetSelectedRotation();");
    expectNear(a->getTransform().getColumn3F(0), Point3F(1, 0, 0));
    // The reset takes back the rotation and not the move that came with the first turn.
    expectNear(a->getPosition(), Point3F(1, 1, 0));
}

// The last four arguments of transformSelection decide how the scale is worked out. The move and
// turn flags stay off in these calls, so just the scale can change.
TEST_F(WorldEditorCommandTest, ScalingByFactorsAndBySizes)
{
    ASSERT_NE(editor(), nullptr);
    SceneObject* box = boxZone("WcBox", Point3F(1, 1, 1), Point3F(0, 0, 0)); // 2 wide
    SceneObject* flat = boxZone("WcFlat", Point3F(1, 1, 0), Point3F(0, 0, 0)); // no height
    ASSERT_NE(box, nullptr);
    ASSERT_NE(flat, nullptr);
    run("EWorldEditor.selectObject(WcBox);");

    // The command holds the text of those four arguments, and expected is the scale that follows
    // for a box with a scale of 1.
    struct Case
    {
        const char* command;
        Point3F expected;
    };
    // The wanted size 4 2 6 on a box 2 wide gives 4 / 2, 2 / 2 and 6 / 2. The relative size 1 0 0
    // makes x 3 wide and leaves y and z at 2 / 2 = 1.
    const Case cases[] = {
        // relative size: (2 + 1) / 2 of the scale
        {"2, \"1 0 0\", true, false", Point3F(1.5f, 1, 1)},
        // wanted size: size / box extent
        {"2, \"4 2 6\", false, false", Point3F(2, 1, 3)},
        // factors of each member's own scale
        {"1, \"2 1 1\", true, true", Point3F(2, 1, 1)},
        // other scale types leave the scale alone
        {"0, \"5 5 5\", true, false", Point3F(1, 1, 1)},
        {"3, \"5 5 5\", false, true", Point3F(1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        // Each case starts again from a scale of 1, or the results would build on the ones before.
        box->setScale(Point3F(1, 1, 1));
        run(std::string("EWorldEditor.transformSelection(false, \"0 0 0\", false, false, \"0 0 0\", false, false, ") +
            c.command + ");");
        expectNear(box->getScale(), c.expected);
    }

    // A flat axis keeps its scale where a size would divide by nothing.
    run("EWorldEditor.clearSelection(); EWorldEditor.selectObject(WcFlat);"
        "EWorldEditor.transformSelection(false, \"0 0 0\", false, false, \"0 0 0\", false, false, 2, \"2 0 5\", "
        "true, false);");
    // The relative size 2 0 5 gives (2 + 2) / 2 = 2 on x and (2 + 0) / 2 = 1 on y. On z the box
    // has no height to divide by, so the 5 is passed over and the scale remains 1.
    expectNear(flat->getScale(), Point3F(2, 1, 1));
    run("EWorldEditor.transformSelection(false, \"0 0 0\", false, false, \"0 0 0\", false, false, 2, \"4 2 5\", "
        "false, false);");
    // The wanted size 4 2 5 leads to the same scale by plain division, 4 / 2 and 2 / 2, and z is
    // passed over once more.
    expectNear(flat->getScale(), Point3F(2, 1, 1));

    run("EWorldEditor.resetSelectedScale();");
    expectNear(flat->getScale(), Point3F(1, 1, 1));
}

// A ground plane in the selection has no size to scale from, so scaling by size ends the command
// there. The steps before it have taken effect by then and stay.
TEST_F(WorldEditorCommandTest, SizeScalingStopsForGlobalBounds)
{
    ASSERT_NE(editor(), nullptr);
    SceneObject* box = boxZone("WcSized", Point3F(1, 1, 1), Point3F(0, 0, 0));
    run("MissionGroup.add(new GroundPlane(WcGround));");
    ASSERT_NE(Sim::lookupObject("WcGround"), nullptr);
    run(kEndDragLog);
    run("EWorldEditor.selectObject(WcSized); EWorldEditor.selectObject(WcGround); $weLog = \"\";"
        "EWorldEditor.transformSelection(true, \"1 0 0\", true, false, \"0 0 0\", false, false, 2, \"4 4 4\", "
        "false, false);");
    // The move is done before the scaling, so the box stands at x 1 with its old scale: it isn't
    // scaled either, although it has a size of its own.
    expectNear(box->getPosition(), Point3F(1, 0, 0));
    expectNear(box->getScale(), Point3F(1, 1, 1));
    // The undo entry is there in spite of the early end, so the move can be taken back.
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Transform Selection");
    // The messages would come after the scaling, so neither the centroid change nor the end of the
    // drag is sent.
    EXPECT_EQ(value("$weLog"), "");
}

// The child is 2 1 0 away from the parent. The parent's scale of 2 is divided out, which gives a
// mount offset of 1 0.5 0, and the child's place in the world doesn't change.
TEST_F(WorldEditorCommandTest, MountRelativeKeepsTheChildWhereItStands)
{
    ASSERT_NE(editor(), nullptr);
    SceneObject* parent = zone("WcParent", Point3F(1, 0, 0), Point3F(2, 2, 2));
    SceneObject* child = zone("WcChild", Point3F(3, 1, 0));
    // The second call names an object that doesn't exist. It must leave the first mount as it is.
    run("EWorldEditor.mountRelative(WcParent, WcChild); EWorldEditor.mountRelative(WcParent, WcNobody);");
    EXPECT_EQ(child->getMountObject(), parent);
    expectNear(child->getPosition(), Point3F(3, 1, 0));
    expectNear(child->getMountTransform().getPosition(), Point3F(1, 0.5f, 0));
}

// The start values are read before a setter runs, so these first checks have to stay at the top of
// the test.
TEST_F(WorldEditorCommandTest, SnapSettingsReadBack)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    EXPECT_EQ(value("EWorldEditor.getSoftSnap()"), "0");
    EXPECT_EQ(value("EWorldEditor.getSoftSnapSize()"), "2");
    EXPECT_EQ(value("EWorldEditor.getSoftSnapAlignment()"), "None");
    EXPECT_EQ(value("EWorldEditor.getSoftSnapBackfaceTolerance()"), "0.5");
    EXPECT_EQ(value("EWorldEditor.getTerrainSnapAlignment()"), "None");
    // The render switches take a number and treat 0 as off and other values as on. "-z" is written
    // in lower case on purpose: names are matched without regard to case and read back in their
    // fixed spelling, "-Z".
    run("EWorldEditor.setSoftSnap(true); EWorldEditor.setSoftSnapSize(3.5);"
        "EWorldEditor.setSoftSnapAlignment(\"+X\"); EWorldEditor.setTerrainSnapAlignment(\"-z\");"
        "EWorldEditor.setSoftSnapBackfaceTolerance(0.25); EWorldEditor.softSnapSizeByBounds(true);"
        "EWorldEditor.softSnapRender(0); EWorldEditor.softSnapRenderTriangle(0.5);"
        "EWorldEditor.softSnapDebugRender(2);");
    EXPECT_EQ(value("EWorldEditor.getSoftSnap()"), "1");
    EXPECT_EQ(value("EWorldEditor.getSoftSnapSize()"), "3.5");
    EXPECT_EQ(value("EWorldEditor.getSoftSnapAlignment()"), "+X");
    EXPECT_EQ(value("EWorldEditor.getTerrainSnapAlignment()"), "-Z");
    EXPECT_EQ(value("EWorldEditor.getSoftSnapBackfaceTolerance()"), "0.25");
    // These four switches are read from the editor's members; the script calls used here only set
    // them.
    EXPECT_TRUE(we->mSoftSnapSizeByBounds);
    EXPECT_FALSE(we->mSoftSnapRender);
    EXPECT_TRUE(we->mSoftSnapRenderTriangle);
    EXPECT_TRUE(we->mSoftSnapDebugRender);
    // 0.5 has to count as on, which it wouldn't if the number were cut to a whole one first. An
    // alignment name that isn't known sets None and doesn't keep the earlier "+X".
    run("EWorldEditor.softSnapRender(0.5); EWorldEditor.setSoftSnapAlignment(\"sideways\");");
    EXPECT_TRUE(we->mSoftSnapRender);
    EXPECT_EQ(value("EWorldEditor.getSoftSnapAlignment()"), "None");
}

// Compares the script methods with the functions that the program exports by name. A method added
// to one side needs its entry in one of the two lists here.
TEST_F(WorldEditorCommandTest, EveryScriptMethodButTwoIsExported)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    const char* const exported[] = {
        "clearIgnoreList", "clearSelection", "getActiveSelection", "selectObject", "unselectObject",
        "invalidateSelectionCentroid", "getSelectionSize", "getSelectedObject", "getSelectionRadius",
        "getSelectionCentroid", "getSelectionExtent", "dropSelection", "cutSelection", "copySelection",
        "pasteSelection", "canPasteSelection", "hideObject", "hideSelection", "lockSelection", "alignByBounds",
        "alignByAxis", "resetSelectedRotation", "resetSelectedScale", "redirectConsole", "addUndoState",
        "getSoftSnap", "setSoftSnap", "getSoftSnapSize", "setSoftSnapSize", "getSoftSnapAlignment",
        "setSoftSnapAlignment", "softSnapSizeByBounds", "getSoftSnapBackfaceTolerance",
        "setSoftSnapBackfaceTolerance", "softSnapRender", "softSnapRenderTriangle", "softSnapDebugRender",
        "getTerrainSnapAlignment", "setTerrainSnapAlignment", "transformSelection", "colladaExportSelection",
        "makeSelectionPrefab", "explodeSelectedPrefab", "mountRelative", "createPolyhedralObject",
        "createConvexShapeFrom"};
    // Guards the list itself, so that a name dropped by mistake doesn't go unnoticed.
    EXPECT_EQ(std::size(exported), 46u);
    for (const char* name : exported)
    {
        EXPECT_TRUE(we->isMethod(name)) << name;
        // An export is called fnWorldEditor_ followed by the method's name. The address is
        // compared with null and never called, so the real signature doesn't matter here.
        EXPECT_NE(test::exportedFunction<void (*)()>((std::string("fnWorldEditor_") + name).c_str()), nullptr)
            << name;
    }
    // Both names are known to scripts but must have no exported function.
    for (const char* name : {"ignoreObjClass", "setActiveSelection"})
    {
        EXPECT_TRUE(we->isMethod(name)) << name;
        EXPECT_EQ(test::exportedFunction<void (*)()>((std::string("fnWorldEditor_") + name).c_str()), nullptr)
            << name;
    }
}

// Calls 23 exports while the engine flag is off and expects an error from each and no change to
// the editor or the object. Then it switches the flag on and repeats a part of the calls to see
// them act.
TEST_F(WorldEditorCommandTest, ExportsRefuseBeforeStartUpAndActAfter)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* object = zone("WcExported", Point3F(0.3f, 0, 0));
    // The object is selected up front, so a transform that got past the flag would move it and be
    // noticed.
    we->selectObject(object);

    // The signature in the template argument must match that of the exported function, since the
    // lookup goes by name alone.
    const auto getSoftSnap = test::MethodExport<bool(WorldEditor*)>("fnWorldEditor_getSoftSnap");
    const auto setSoftSnapSize = test::MethodExport<void(WorldEditor*, float)>("fnWorldEditor_setSoftSnapSize");
    const auto getAlignment =
        test::MethodExport<WorldEditor::AlignmentType(WorldEditor*)>("fnWorldEditor_getSoftSnapAlignment");
    const auto setAlignment = test::MethodExport<void(WorldEditor*, WorldEditor::AlignmentType)>(
        "fnWorldEditor_setSoftSnapAlignment");
    const auto getTerrainAlignment =
        test::MethodExport<WorldEditor::AlignmentType(WorldEditor*)>("fnWorldEditor_getTerrainSnapAlignment");
    const auto setTerrainAlignment = test::MethodExport<void(WorldEditor*, WorldEditor::AlignmentType)>(
        "fnWorldEditor_setTerrainSnapAlignment");
    const auto sizeByBounds = test::MethodExport<void(WorldEditor*, bool)>("fnWorldEditor_softSnapSizeByBounds");
    const auto getTolerance = test::MethodExport<float(WorldEditor*)>("fnWorldEditor_getSoftSnapBackfaceTolerance");
    const auto setTolerance =
        test::MethodExport<void(WorldEditor*, float)>("fnWorldEditor_setSoftSnapBackfaceTolerance");
    const auto render = test::MethodExport<void(WorldEditor*, float)>("fnWorldEditor_softSnapRender");
    const auto renderTriangle = test::MethodExport<void(WorldEditor*, float)>("fnWorldEditor_softSnapRenderTriangle");
    const auto debugRender = test::MethodExport<void(WorldEditor*, float)>("fnWorldEditor_softSnapDebugRender");
    const auto setSoftSnap = test::MethodExport<void(WorldEditor*, bool)>("fnWorldEditor_setSoftSnap");
    const auto getSize = test::MethodExport<float(WorldEditor*)>("fnWorldEditor_getSoftSnapSize");
    // Points are handed over by address here, where the script method takes them as text.
    const auto transform = test::MethodExport<void(WorldEditor*, bool, const Point3F*, bool, bool, const Point3F*,
                                                   bool, bool, std::int32_t, const Point3F*, bool, bool)>(
        "fnWorldEditor_transformSelection");
    const auto resetRotation = test::MethodExport<void(WorldEditor*)>("fnWorldEditor_resetSelectedRotation");
    const auto resetScale = test::MethodExport<void(WorldEditor*)>("fnWorldEditor_resetSelectedScale");
    const auto mount =
        test::MethodExport<void(WorldEditor*, SceneObject*, SceneObject*)>("fnWorldEditor_mountRelative");
    // Text arguments of the exports are UTF-16, hence the u"" literals in the calls below.
    const auto exportSelection =
        test::MethodExport<void(WorldEditor*, const char16_t*)>("fnWorldEditor_colladaExportSelection");
    const auto makePrefab = test::MethodExport<void(WorldEditor*, const char16_t*)>("fnWorldEditor_makeSelectionPrefab");
    const auto explode = test::MethodExport<void(WorldEditor*)>("fnWorldEditor_explodeSelectedPrefab");
    const auto createPolyhedral = test::MethodExport<SceneObject*(WorldEditor*, const char16_t*, SceneObject*)>(
        "fnWorldEditor_createPolyhedralObject");
    const auto createConvex =
        test::MethodExport<ConvexShape*(WorldEditor*, SceneObject*)>("fnWorldEditor_createConvexShapeFrom");

    const Point3F one(1, 0, 0);
    const Point3F unit(1, 1, 1);
    // Pairs a method's name, as the error message spells it, with a call that has its arguments
    // filled in. The calls capture locals by reference and so can't outlive this test.
    struct Call
    {
        const char* method;
        std::function<void()> call;
    };
    // The setters get values other than the current ones, true for soft snap for instance, so that
    // a call that wasn't refused would leave a mark. Null objects and empty texts will do for the
    // others, as the refusal comes first.
    const Call calls[] = {
        {"getSoftSnap", [&] { (void)getSoftSnap(we); }},
        {"setSoftSnap", [&] { setSoftSnap(we, true); }},
        {"getSoftSnapSize", [&] { (void)getSize(we); }},
        {"setSoftSnapSize", [&] { setSoftSnapSize(we, 7.0f); }},
        {"getSoftSnapAlignment", [&] { (void)getAlignment(we); }},
        {"setSoftSnapAlignment", [&] { setAlignment(we, WorldEditor::AlignPosY); }},
        {"getTerrainSnapAlignment", [&] { (void)getTerrainAlignment(we); }},
        {"setTerrainSnapAlignment", [&] { setTerrainAlignment(we, WorldEditor::AlignNegX); }},
        {"softSnapSizeByBounds", [&] { sizeByBounds(we, true); }},
        {"getSoftSnapBackfaceTolerance", [&] { (void)getTolerance(we); }},
        {"setSoftSnapBackfaceTolerance", [&] { setTolerance(we, 0.75f); }},
        {"softSnapRender", [&] { render(we, 0.0f); }},
        {"softSnapRenderTriangle", [&] { renderTriangle(we, 1.0f); }},
        {"softSnapDebugRender", [&] { debugRender(we, 1.0f); }},
        {"transformSelection",
         [&] { transform(we, true, &one, true, false, &one, false, false, 0, &unit, false, false); }},
        {"resetSelectedRotation", [&] { resetRotation(we); }},
        {"resetSelectedScale", [&] { resetScale(we); }},
        {"mountRelative", [&] { mount(we, nullptr, object); }},
        {"colladaExportSelection", [&] { exportSelection(we, u""); }},
        {"makeSelectionPrefab", [&] { makePrefab(we, u""); }},
        {"explodeSelectedPrefab", [&] { explode(we); }},
        {"createPolyhedralObject", [&] { (void)createPolyhedral(we, u"Zone", nullptr); }},
        {"createConvexShapeFrom", [&] { (void)createConvex(we, nullptr); }},
    };
    {
        // One capture serves the whole round; the method's name in the message tells the calls
        // apart.
        test::LogCapture log;
        for (const Call& call : calls)
        {
            call.call();
            EXPECT_TRUE(log.contains(std::string("EngineAPI: Engine not initialized when calling WorldEditor::") +
                                     call.method))
                << call.method;
        }
        // Soft snap was to be set to true, the object was to move by 1, and the transform would
        // have left an undo entry. None of this may have happened.
        EXPECT_FALSE(we->mSoftSnap);
        expectNear(object->getPosition(), Point3F(0.3f, 0, 0));
        EXPECT_EQ(value("EUndoManager.getUndoCount()"), "0");
    }

    // Results are kept in locals while the flag is on, so that it can be switched off again before
    // the checks. It is global and would otherwise stay on for later tests.
    EngineAPI::setEngineInitialized(true);
    setSoftSnap(we, true);
    setSoftSnapSize(we, 7.0f);
    setAlignment(we, WorldEditor::AlignPosY);
    setTerrainAlignment(we, WorldEditor::AlignNegX);
    setTolerance(we, 0.75f);
    const bool softSnap = getSoftSnap(we);
    const float size = getSize(we);
    const WorldEditor::AlignmentType alignment = getAlignment(we);
    const WorldEditor::AlignmentType terrainAlignment = getTerrainAlignment(we);
    const float tolerance = getTolerance(we);
    // With grid snap on, the move from 0.3 by 1 ends on the grid line at 1 and not at 1.3.
    we->mGridSnap = true;
    // The same point is passed for the move and for the angles. The turn flag is off, so as angles
    // it has no effect.
    transform(we, true, &one, true, false, &one, false, false, 0, &unit, false, false);
    // Capture starts here to catch the message of the next call, which has no object to take its
    // geometry from and must answer with null.
    test::LogCapture log;
    SceneObject* none = createPolyhedral(we, u"Zone", nullptr);
    EngineAPI::setEngineInitialized(false);

    EXPECT_TRUE(softSnap);
    EXPECT_FLOAT_EQ(size, 7.0f);
    EXPECT_EQ(alignment, WorldEditor::AlignPosY);
    EXPECT_EQ(terrainAlignment, WorldEditor::AlignNegX);
    EXPECT_FLOAT_EQ(tolerance, 0.75f);
    expectNear(object->getPosition(), Point3F(1, 0, 0));
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "Transform Selection");
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(log.contains("WorldEditor::createPolyhedralObject - Invalid geometry provider!"));
}
} // namespace
