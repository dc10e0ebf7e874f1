// The editor view's camera: the placement of each display type over the
// connection's control camera, the shared camera state, the rays under the
// cursor, the gizmo the view owns and its script face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/worldeditor/editViewWorld.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace editview
{
namespace
{
constexpr float kPi = 3.1415927f;

// Each axis is checked on its own with an absolute tolerance, so a failure names the axis that is
// off. The default of 1e-3 still suits the largest positions here: near 901 neighbouring floats
// lie about 6e-5 apart.
void expectPoint(const Point3F& actual, const Point3F& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The expression is pasted into a return statement and its result comes back as text, so callers
// compare against the console's own number format: "50", not "50.0".
std::string eval(const char* expression)
{
    return Con::evaluateFormatted("return %s;", expression).getText();
}

/// A child that counts its renders.
class CountingChild : public GuiControl
{
public:
    void onRender(const Point2I&, const RectI&) override { ++renders; }
    int renders = 0;
};
} // namespace

// Holds a connected client and server pair with a control camera and one view, "EvView", which the
// tests reach both through the pointer and by name from script.
class EditTSCtrlCamera : public ::testing::Test
{
protected:
    // These are the preconditions of a camera query. A fatal failure here keeps the test body from
    // running, so a broken connection shows up as itself and not as a wrong camera position.
    void SetUp() override
    {
        ASSERT_TRUE(world.connected);
        ASSERT_NE(world.camera, nullptr);
        ASSERT_EQ(world.pair.server->getControlObject(), world.camera);
        ASSERT_EQ(GameConnection::getConnectionToServer(), world.pair.client.getPointer());
        ASSERT_NE(world.pair.client->getControlObject(), nullptr);
        view = world.view("EvView");
        ASSERT_NE(view, nullptr);
    }
    // Leaves the view in the display type it asked for, so later calls in a test see that type.
    // The check is an EXPECT because gtest's fatal assertions need a function that returns void.
    ViewCameraQuery query(std::int32_t type)
    {
        view->setDisplayType(type);
        ViewCameraQuery made;
        EXPECT_TRUE(view->queryCamera(made)) << type;
        return made;
    }

    EditViewWorld world;
    EditTSCtrl* view = nullptr;
};

TEST_F(EditTSCtrlCamera, ANewViewStartsInPerspectiveWithItsGizmo)
{
    EXPECT_EQ(eval("EvView.getDisplayType()"), "6");
    EXPECT_EQ(eval("EvView.getOrthoFOV()"), "50");
    EXPECT_EQ(eval("$EditTsCtrl::DisplayTypeIsometric"), "7");
    EXPECT_EQ(eval("$pref::WorldEditor::cameraFOV"), "75");
    EXPECT_EQ(eval("EvView.isMiddleMouseDown()"), "0");
    Gizmo* gizmo = view->getGizmo();
    ASSERT_NE(gizmo, nullptr);
    EXPECT_EQ(eval("EvView.getGizmo()"), std::to_string(gizmo->getId()));
    EXPECT_EQ(gizmo->getProfile(), Sim::lookupObject("EvGizmos"));
    EXPECT_TRUE(view->rotateCapable);
}

TEST_F(EditTSCtrlCamera, AViewWithoutAGizmoProfileIsRefused)
{
    test::LogCapture log;
    // No gizmoProfile is given, so registration fails and the name must not be found afterwards.
    Con::evaluateText("new EditTSCtrl(EvBare);");
    EXPECT_EQ(Sim::lookupObject("EvBare"), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EditTSCtrl::onadd - gizmoProfile was not assigned, cannot create control!"));
}

TEST_F(EditTSCtrlCamera, OnlyThePerspectiveViewShowsTheGizmosGrids)
{
    Gizmo* gizmo = view->getGizmo();
    ASSERT_NE(gizmo, nullptr);
    const struct
    {
        const char* type;
        bool grids;
        // The order matters: from the perspective start the view goes to 7 and 0, back to 6, then
        // to 3, so the grid flags are seen to switch off, on again and off once more. Type 7
        // rotates although it shows no grids, which keeps the two properties apart.
        bool rotates;
    } cases[] = {{"7", false, true}, {"0", false, false}, {"6", true, true}, {"3", false, false}};
    for (const auto& c : cases)
    {
        Con::evaluateFormatted("EvView.setDisplayType(%s);", c.type);
        EXPECT_EQ(gizmo->gridPlaneEnabled, c.grids) << c.type;
        EXPECT_EQ(gizmo->moveGridEnabled, c.grids) << c.type;
        EXPECT_EQ(view->rotateCapable, c.rotates) << c.type;
    }
}

TEST_F(EditTSCtrlCamera, TheTopViewLooksDownFromAboveTheSceneAndTheCamera)
{
    world.box(Point3F(-5.0f, -5.0f, 0.0f), Point3F(5.0f, 5.0f, 40.0f));
    ViewCameraQuery top = query(EditTSCtrl::DisplayTypeTop);
    EXPECT_TRUE(top.ortho);
    // The control camera stands at z 10 and the view backs off 500 from it, giving 510. The
    // scene's top at 40 plus 1 is only 41, so the camera decides the height.
    expectPoint(top.cameraMatrix.getPosition(), Point3F(0.0f, 0.0f, 510.0f));
    expectPoint(top.cameraMatrix.getColumn3F(1), Point3F(0.0f, 0.0f, -1.0f));
    // A scene box sets the far plane: its diagonal and 2, at least 1000.
    EXPECT_FLOAT_EQ(top.farDist, 1000.0f);
    EXPECT_FLOAT_EQ(top.nearDist, 0.5f);
    EXPECT_FLOAT_EQ(top.fov, 50.0f);

    // Now the scene decides: its top at 900 plus 1 is 901, which is above the camera's 510.
    world.box(Point3F(-1.0f, -1.0f, 0.0f), Point3F(1.0f, 1.0f, 900.0f));
    top = query(EditTSCtrl::DisplayTypeTop);
    expectPoint(top.cameraMatrix.getPosition(), Point3F(0.0f, 0.0f, 901.0f));
    // No frame has been rendered in this test, so it is the query itself that writes the shared
    // last-camera state.
    EXPECT_TRUE(EditTSCtrl::lastCameraOrtho);
    expectPoint(EditTSCtrl::lastCameraPosition, Point3F(0.0f, 0.0f, 901.0f));
}

TEST_F(EditTSCtrlCamera, AnEmptySceneKeepsThePrefsFarPlane)
{
    Con::setVariable("$pref::WorldEditor::visibleDistanceScale", "0.25");
    const ViewCameraQuery top = query(EditTSCtrl::DisplayTypeTop);
    // The query has already worked out its distances, so the preference can go back to 1 at once.
    // It is a console global and would otherwise affect the box query below.
    Con::setVariable("$pref::WorldEditor::visibleDistanceScale", "1");
    expectPoint(top.cameraMatrix.getPosition(), Point3F(0.0f, 0.0f, 511.0f));
    // 500 lies under the minimum of 1000 that applies once there is a scene box, so this also
    // shows that the minimum is not applied to an empty scene.
    EXPECT_FLOAT_EQ(top.farDist, 500.0f);
    // The box is 2000 by 1 by 1, so its diagonal is a hair over 2000; adding 2 gives 2002 within
    // the tolerance.
    world.box(Point3F(-1000.0f, 0.0f, 0.0f), Point3F(1000.0f, 1.0f, 1.0f));
    EXPECT_NEAR(query(EditTSCtrl::DisplayTypeTop).farDist, 2002.0f, 0.01f);
}

TEST_F(EditTSCtrlCamera, EachViewTakesItsPlaceFromThePlacementTable)
{
    // The box reaches 5 to each side and 40 up: the camera's 500 wins.
    world.box(Point3F(-5.0f, -5.0f, 0.0f), Point3F(5.0f, 5.0f, 40.0f));
    // Right, forward and up are matrix columns 0, 1 and 2, and each row is right-handed: right
    // cross forward gives up. Each position is the camera at (0, 0, 10) moved 500 against the
    // forward axis, so Bottom, looking up, ends at 10 - 500 = -490. A new row has to keep both
    // relations.
    const struct
    {
        std::int32_t type;
        Point3F right;
        Point3F forward;
        Point3F up;
        Point3F position;
    } cases[] = {
        {EditTSCtrl::DisplayTypeTop, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 510}},
        {EditTSCtrl::DisplayTypeBottom, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -490}},
        {EditTSCtrl::DisplayTypeFront, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 500, 10}},
        {EditTSCtrl::DisplayTypeBack, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -500, 10}},
        {EditTSCtrl::DisplayTypeLeft, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-500, 0, 10}},
        {EditTSCtrl::DisplayTypeRight, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {500, 0, 10}},
    };
    for (const auto& c : cases)
    {
        // The expectations inside expectPoint report that helper's own lines, so the trace is what
        // tells which display type failed.
        SCOPED_TRACE(c.type);
        const ViewCameraQuery placed = query(c.type);
        expectPoint(placed.cameraMatrix.getColumn3F(0), c.right);
        expectPoint(placed.cameraMatrix.getColumn3F(1), c.forward);
        expectPoint(placed.cameraMatrix.getColumn3F(2), c.up);
        expectPoint(placed.cameraMatrix.getPosition(), c.position);
        EXPECT_TRUE(placed.ortho);
    }

    // The isometric view rises above the scene by the pitch's share of the
    // viewport and looks down at 45 degrees.
    const ViewCameraQuery iso = query(EditTSCtrl::DisplayTypeIsometric);
    // A viewport 600 high, for example, gives 0.7071 x 600 x 0.25, about 106, on top of the
    // scene's top at 40 plus 1.
    const float lift = std::sin(kPi / 4.0f) * float(world.device.getViewport().extent.y) * 0.25f;
    // With a viewport of no height the lift would be 0 and the position check below would prove
    // nothing about it.
    EXPECT_GT(lift, 0.0f);
    expectPoint(iso.cameraMatrix.getPosition(), Point3F(0.0f, 0.0f, 41.0f + lift));
    expectPoint(iso.cameraMatrix.getColumn3F(1), Point3F(0.0f, std::cos(kPi / 4.0f), -std::sin(kPi / 4.0f)));
    EXPECT_TRUE(iso.ortho);

    const ViewCameraQuery perspective = query(EditTSCtrl::DisplayTypePerspective);
    EXPECT_FALSE(perspective.ortho);
    expectPoint(perspective.cameraMatrix.getPosition(), Point3F(0.0f, 0.0f, 10.0f));
    // The same field has two units: an angle in radians here, 75 degrees being about 1.309, but a
    // width in world units in the orthographic views.
    EXPECT_NEAR(perspective.fov, 75.0f * kPi / 180.0f, 1e-5f);
    EXPECT_FALSE(EditTSCtrl::lastCameraOrtho);
}

TEST_F(EditTSCtrlCamera, TheOrthographicWidthIsAtLeastOne)
{
    const struct
    {
        const char* stored;
        const char* reported;
        float used;
    } cases[] = {{"0", "0", 1.0f}, {"-5", "-5", 1.0f}, {"0.5", "0.5", 1.0f}, {"20", "20", 20.0f}};
    // The setter keeps what it was given and the getter reports it unchanged; the minimum of 1 is
    // applied only when a camera is queried.
    for (const auto& c : cases)
    {
        Con::evaluateFormatted("EvView.setOrthoFOV(\"%s\");", c.stored);
        EXPECT_EQ(eval("EvView.getOrthoFOV()"), c.reported) << c.stored;
        EXPECT_FLOAT_EQ(query(EditTSCtrl::DisplayTypeTop).fov, c.used) << c.stored;
    }
    // Every ordered comparison with NaN is false, so a minimum written as "if less than 1, use 1"
    // would let it through. The query must still come out at 1.
    view->setOrthoFOV(std::nanf(""));
    EXPECT_TRUE(std::isnan(view->getOrthoFOV()));
    EXPECT_FLOAT_EQ(query(EditTSCtrl::DisplayTypeFront).fov, 1.0f);
    Con::evaluateText("EvView.setOrthoFOV(\"nan\");");
    EXPECT_FLOAT_EQ(query(EditTSCtrl::DisplayTypeFront).fov, 1.0f);
}

TEST_F(EditTSCtrlCamera, WithoutAConnectionOnlyTheChildrenDraw)
{
    auto* child = new CountingChild();
    ASSERT_TRUE(child->addToSim());
    view->addObject(child);
    // Deleting the client's connection object leaves no connection to the server, which is the
    // state both the query and the render have to cope with.
    world.pair.client->deleteObject();
    ASSERT_EQ(GameConnection::getConnectionToServer(), nullptr);
    ViewCameraQuery none;
    EXPECT_FALSE(view->queryCamera(none));
    const std::int32_t frames = GuiTSCtrl::getFrameCount();
    view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    EXPECT_EQ(child->renders, 1);
    // An unchanged frame count shows that the scene path was not entered, even though the child
    // was drawn.
    EXPECT_EQ(GuiTSCtrl::getFrameCount(), frames);
}

TEST_F(EditTSCtrlCamera, TheGizmoAnswersZeroOnceItIsGone)
{
    Gizmo* gizmo = view->getGizmo();
    ASSERT_NE(gizmo, nullptr);
    // The gizmo is deleted from outside, not by the view, so the view's reference has to turn null
    // by itself.
    gizmo->deleteObject();
    EXPECT_EQ(view->getGizmo(), nullptr);
    EXPECT_EQ(eval("EvView.getGizmo()"), "0");
    // Changing the display type normally writes the gizmo's grid flags, so this call must also
    // work when there is no gizmo to write to.
    Con::evaluateText("EvView.setDisplayType(7);");
    EXPECT_EQ(view->getDisplayType(), 7);
}

TEST_F(EditTSCtrlCamera, RaysLeaveFromEachViewsOwnCamera)
{
    // The second view covers x 800 to 1600 beside the first, which puts its centre at (1200, 300).
    auto* side = world.view("EvSide", "EditTSCtrl", Point2I(800, 0));
    ASSERT_NE(side, nullptr);
    side->setDisplayType(EditTSCtrl::DisplayTypeTop);
    // The drawing order is the point: the top view goes last and overwrites the shared state, so a
    // ray built from that state would be wrong for the perspective view.
    view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    side->onRender(Point2I(800, 0), RectI(800, 0, 800, 600));
    // The shared state holds the view drawn last.
    EXPECT_TRUE(EditTSCtrl::lastCameraOrtho);

    GuiInputEvent event;
    // Left of and below the first view's centre at (400, 300), which is why the ray's x and z must
    // both be negative.
    event.mousePoint = Point2I(123, 456);
    const Editor3DMouseEvent perspective = view->make3DMouseEvent(event);
    expectPoint(perspective.pos, Point3F(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(perspective.vec.length(), 1.0f, 1e-5f);
    EXPECT_LT(perspective.vec.x, 0.0f);
    EXPECT_LT(perspective.vec.z, 0.0f);

    // 100 pixels right of the side view's centre: a quarter of its half
    // width, 50 x 4/3 world units.
    event.mousePoint = Point2I(1300, 300);
    const Editor3DMouseEvent top = side->make3DMouseEvent(event);
    expectPoint(top.vec, Point3F(0.0f, 0.0f, -1.0f));
    // 100 of the half width's 400 pixels is 0.25, and 0.25 x 66.67 is about 16.67 world units.
    EXPECT_NEAR(top.pos.x, 50.0f * 4.0f / 3.0f * 0.25f, 1e-2f);
    EXPECT_NEAR(top.pos.y, 0.0f, 1e-2f);
    // The extra 0.5 is the near distance: the ray may start at the camera or on the near plane in
    // front of it.
    EXPECT_NEAR(top.pos.z, 510.0f, 0.5f + 1e-2f);
}

TEST_F(EditTSCtrlCamera, ExportsRefuseBeforeTheEngineRuns)
{
    // The function type is only a placeholder for the lookup; none of these pointers is called.
    for (const char* name :
         {"fnEditTSCtrl_create", "fnEditTSCtrl_staticGetType", "fnEditTSCtrl_getDisplayType",
          "fnEditTSCtrl_setDisplayType", "fnEditTSCtrl_getOrthoFOV", "fnEditTSCtrl_setOrthoFOV",
          "fnEditTSCtrl_getGizmo", "fnEditTSCtrl_isMiddleMouseDown", "fnGizmo_create",
          "fnGizmo_staticGetType", "fnGizmoProfile_create", "fnGizmoProfile_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const auto getFov = test::MethodExport<float(EditTSCtrl*)>("fnEditTSCtrl_getOrthoFOV");
    ASSERT_NE(getFov, nullptr);
    test::LogCapture log;
    // The view's real width is 50, so 0 shows that the export returned its default without asking
    // the view.
    EXPECT_EQ(getFov(view), 0.0f);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling EditTSCtrl::getOrthoFOV"));
}
} // namespace editview
