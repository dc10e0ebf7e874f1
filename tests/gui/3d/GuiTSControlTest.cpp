/*
 * Tests the 3D view control in process, with a recording graphics device standing in for the
 * screen. A small subclass supplies a known camera and notes what the device holds while the world
 * is drawn; a counting child shows whether the gui on top was drawn. A typical test makes an awake
 * view, renders it once so that its matrices, viewport and frustum are saved, and then checks
 * projections, distances or lines against that saved state. Draws, clears and vertex bytes are
 * read back from the device. The script engine, the simulation and the list of awake views are
 * global, so each test starts them afresh and shuts them down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/3d/guiTSControl.h"
#include "postFx/postEffectManager.h"
#include "scene/reflectionManager.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
constexpr float kPi = 3.1415927f;

// A view from the origin along +Y with a 90 degree field of view.
class FixedCameraCtrl : public GuiTSCtrl
{
public:
    // The camera is handed over by value on each query, so a test may change the fields between
    // two renders. Returning false stands for a view that has nothing to look through.
    bool queryCamera(ViewCameraQuery& query) override
    {
        if (!hasCamera)
            return false;
        query.cameraMatrix = camera;
        query.nearDist = 0.1f;
        query.farDist = 100.0f;
        query.fov = fov;
        query.ortho = false;
        return true;
    }
    void drawWorld(const RectI&) override
    {
        // The frustum is copied during the world draw, so the tests read the one in force at that
        // moment and not whatever a later step leaves on the device.
        ++worlds;
        frustumTop = GFXDevice::get()->getFrustum().getNearTop();
        frustumNear = GFXDevice::get()->getFrustum().getNearDist();
    }

    bool hasCamera = true;
    // In radians, while setForceFOV takes degrees. At pi / 2 the half angle has a tangent of 1, so
    // the view is as wide as it is deep to either side, which keeps the expected numbers simple.
    float fov = kPi / 2.0f;
    MatrixF camera{true};
    int worlds = 0;
    float frustumTop = 0.0f;
    float frustumNear = 0.0f;
};

// Counts its renders and draws nothing itself, so it adds no entries to the device's list of
// draws.
class TSCountingCtrl : public GuiControl
{
public:
    void onRender(const Point2I&, const RectI&) override { ++renders; }
    int renders = 0;
};

// Mirrors the bytes of a line vertex: three floats and four colour bytes, 16 in all. The buffer is
// copied over it raw, so the order and sizes of the fields must match what the line drawing
// writes.
struct QuadVertex
{
    float x, y, z;
    std::uint8_t color[4];
};

// The device is a member, so it exists before the constructor body starts the engine and is
// destroyed only after the destructor body has shut everything down.
class GuiTSControlTest : public ::testing::Test
{
protected:
    GuiTSControlTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The profiles are created by script, so both the script engine and the simulation must be
        // running by now.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    }
    ~GuiTSControlTest() override
    {
        // Shutdown runs in the reverse order of startup: the simulation's objects go while the
        // script engine is still there.
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // An awake 100 x 100 view at the canvas origin with one counting child.
    FixedCameraCtrl* makeView(Point2I extent = Point2I(100, 100))
    {
        auto* view = new FixedCameraCtrl();
        // EXPECT is used because gtest's ASSERT macros return without a value and can't be used in
        // a function that returns a pointer.
        EXPECT_TRUE(view->addToSim());
        (void)view->resize(Point2I(0, 0), extent);
        // Each call overwrites this pointer, so after several views it names only the newest
        // view's child.
        child = new TSCountingCtrl();
        EXPECT_TRUE(child->addToSim());
        view->addObject(child);
        // Waking comes last, once the view has its size and its child; it is also what puts the
        // view on the list of active views.
        view->awaken();
        return view;
    }

    // Draws at the canvas origin with the whole extent as the update rectangle. Tests that need an
    // offset or another rectangle call onRender themselves.
    void render(GuiTSCtrl* view) { view->onRender(Point2I(0, 0), RectI(Point2I(0, 0), view->getExtent())); }

    // Copies the first four vertices of the device's buffer 0, which the tests take to be the
    // corners of the latest line. If that buffer is absent or too short the four vertices stay
    // zero, so callers may index 0 to 3 either way.
    std::vector<QuadVertex> lastQuad() const
    {
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(device.getVertexBuffer(0));
        std::vector<QuadVertex> out(4);
        if (buffer && buffer->bytes.size() >= sizeof(QuadVertex) * 4)
            std::memcpy(out.data(), buffer->bytes.data(), sizeof(QuadVertex) * 4);
        return out;
    }

    test::GFXRecordingDevice device;
    TSCountingCtrl* child = nullptr;
};

TEST_F(GuiTSControlTest, WithoutCameraOnlyTheChildrenDraw)
{
    FixedCameraCtrl* view = makeView();
    view->hasCamera = false;
    // The device state and frame counter are noted first, since the test is about what the render
    // leaves unchanged.
    const RectI viewport = device.getViewport();
    const MatrixF projection = device.getProjectionMatrix();
    const std::int32_t frames = Con::getVariableInt("$TSControl::frameCount");
    render(view);
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(view->worlds, 0);
    EXPECT_TRUE(device.clears.empty());
    EXPECT_EQ(device.getViewport(), viewport);
    EXPECT_EQ(device.getProjectionMatrix(), projection);
    EXPECT_EQ(device.getWorldStackDepth(), 0);
    // A render without a camera isn't counted as a frame.
    EXPECT_EQ(Con::getVariableInt("$TSControl::frameCount"), frames);
}

TEST_F(GuiTSControlTest, ACameraFrameCountsAndDrawsChildrenAfterTheWorldUnlessAsked)
{
    FixedCameraCtrl* view = makeView();
    const std::int32_t frames = Con::getVariableInt("$TSControl::frameCount");
    render(view);
    EXPECT_EQ(view->worlds, 1);
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(Con::getVariableInt("$TSControl::frameCount"), frames + 1);
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0].flags, 2u);
    EXPECT_EQ(device.getWorldStackDepth(), 0);

    // With the flag off the world is drawn a second time and the frame is counted, but the child's
    // count stays at 1.
    view->setDrawChildrenAfterWorld(false);
    render(view);
    EXPECT_EQ(view->worlds, 2);
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(Con::getVariableInt("$TSControl::frameCount"), frames + 2);
}

TEST_F(GuiTSControlTest, StereoSplitsTheUpdateRectangleIntoTwoEyes)
{
    // The odd width shows the rounding: 101 / 2 is 50, so the eyes cover x = 10 to 59 and 60 to
    // 109, and the last column at 110 belongs to neither.
    FixedCameraCtrl* view = makeView(Point2I(101, 60));
    view->setRenderStyle(GuiTSCtrl::RenderStyleStereoSideBySide);
    view->onRender(Point2I(0, 0), RectI(10, 5, 101, 60));
    const RectI* eyes = device.getStereoViewports();
    EXPECT_EQ(eyes[0], RectI(10, 5, 50, 60));
    EXPECT_EQ(eyes[1], RectI(60, 5, 50, 60));
    // In side by side stereo the child isn't drawn by this render, unlike in the standard style.
    EXPECT_EQ(child->renders, 0);
    // The device's own style comes back after the frame.
    EXPECT_EQ(device.getRenderStyle(), GFXDevice::RS_Standard);
}

TEST_F(GuiTSControlTest, ForcedFieldOfViewReplacesTheQueriedOne)
{
    FixedCameraCtrl* view = makeView();
    render(view);
    // The top of the near plane is the near distance times the tangent of half the field of view:
    // 0.1 * tan(45 degrees) = 0.1.
    EXPECT_NEAR(view->frustumTop, 0.1f * std::tan(kPi / 4.0f), 1e-6f);
    view->setForceFOV(60.0f);
    render(view);
    // Forced to 60 degrees, the half angle is 30 and the top drops to about 0.0577.
    EXPECT_NEAR(view->frustumTop, 0.1f * std::tan(60.0f * kPi / 180.0f / 2.0f), 1e-6f);
}

TEST_F(GuiTSControlTest, UnusableCamerasDrawOnlyTheChildren)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row spoils one input and leaves the other two at zero, so a failure points at a single
    // cause. A field of view of 180 degrees is refused because the tangent of its half angle has
    // no finite value.
    struct Case
    {
        float forceFov;
        float zRot;
        float cameraEntry;
    } cases[] = {{180.0f, 0.0f, 0.0f},
                 {-10.0f, 0.0f, 0.0f},
                 {0.0f, nan, 0.0f},
                 {0.0f, 0.0f, nan},
                 {0.0f, 0.0f, std::numeric_limits<float>::infinity()}};
    for (const Case& c : cases)
    {
        FixedCameraCtrl* view = makeView();
        view->setForceFOV(c.forceFov);
        view->setCameraZRot(c.zRot);
        // The camera matrix is spoiled after the view is awake, so the bad entry reaches the view
        // through queryCamera alone.
        view->camera.m[3] = c.cameraEntry;
        render(view);
        EXPECT_EQ(view->worlds, 0) << c.forceFov << " " << c.zRot << " " << c.cameraEntry;
        EXPECT_EQ(child->renders, 1);
        // Removing the view keeps awake views from piling up between the rows.
        view->deleteObject();
    }
    // Checked once for all rows: none of the refused cameras got as far as clearing the target.
    EXPECT_TRUE(device.clears.empty());
}

TEST_F(GuiTSControlTest, ProjectAndUnprojectRoundTrip)
{
    FixedCameraCtrl* view = makeView(Point2I(120, 80));
    view->camera.setPosition(Point3F(1.0f, -2.0f, 0.5f));
    // Both conversions use the matrices saved by the last render, so the camera has to be placed
    // before it and not after.
    render(view);
    // All four points lie ahead of the camera at (1, -2, 0.5). The last is 2.5 units straight
    // ahead of it and so falls on the middle of the view.
    const Point3F points[] = {
        {0.0f, 10.0f, 0.0f}, {2.0f, 5.0f, 1.0f}, {-1.0f, 12.0f, -3.0f}, {1.0f, 0.5f, 0.5f}};
    for (const Point3F& p : points)
    {
        // The projected point keeps its depth in z; without it unproject could recover only a
        // direction and not the point.
        Point3F screen;
        EXPECT_TRUE(view->project(p, &screen));
        Point3F back;
        EXPECT_TRUE(view->unproject(screen, &back));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
}

TEST_F(GuiTSControlTest, CameraZRotationTurnsTheViewAndUnprojectFollows)
{
    FixedCameraCtrl* view = makeView();
    view->setCameraZRot(90.0f);
    render(view);
    // Turned a quarter about Z, the camera looks along +X.
    Point3F screen;
    // Ten units along the new viewing direction, the point falls on the centre of the 100 x 100
    // view.
    EXPECT_TRUE(view->project(Point3F(10.0f, 0.0f, 0.0f), &screen));
    EXPECT_NEAR(screen.x, 50.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 50.0f, 1e-3f);
    // This point was straight ahead before the turn. It now lies directly to the side, at no depth
    // along the view, so project reports failure.
    EXPECT_FALSE(view->project(Point3F(0.0f, 10.0f, 0.0f), &screen));
    Point3F world;
    (void)view->unproject(Point3F(50.0f, 50.0f, 0.5f), &world);
    // The centre of the screen must unproject onto the +X axis, which shows that the inverse path
    // includes the extra rotation too.
    EXPECT_GT(world.x, 0.0f);
    EXPECT_NEAR(world.y, 0.0f, 1e-3f);
    EXPECT_NEAR(world.z, 0.0f, 1e-3f);
}

TEST_F(GuiTSControlTest, ViewDistanceAndProjectedRadius)
{
    FixedCameraCtrl* tall = makeView(Point2I(100, 200));
    render(tall);
    // Half as wide as tall: the horizontal half angle is atan(0.5).
    EXPECT_NEAR(tall->calculateViewDistance(1.0f), 2.0f, 1e-4f);
    FixedCameraCtrl* wide = makeView(Point2I(200, 100));
    render(wide);
    // Here the height is the narrower side, with a half angle of 45 degrees, so a radius of 1 fits
    // at 1 / tan(45 degrees) = 1. The narrower side decides the distance in both views.
    EXPECT_NEAR(wide->calculateViewDistance(1.0f), 1.0f, 1e-4f);

    const float scale = wide->getWorldToScreenScale().y;
    EXPECT_GT(scale, 0.0f);
    // The result is radius / distance * scale, with the distance held at 0.001 or more. Zero and
    // the negative distance below therefore give the same large finite value. The tolerance grows
    // with the scale because the values are so large.
    EXPECT_NEAR(wide->projectRadius(0.0f, 1.0f), scale / 0.001f, scale * 1e-3f);
    EXPECT_NEAR(wide->projectRadius(-5.0f, 1.0f), scale / 0.001f, scale * 1e-3f);
    // 2 / 4 * scale, a distance well above that lower limit.
    EXPECT_NEAR(wide->projectRadius(4.0f, 2.0f), scale / 2.0f, 1e-4f);
}

TEST_F(GuiTSControlTest, ReflectionSharesFollowThePrioritiesOfVisibleViews)
{
    FixedCameraCtrl* one = makeView();
    FixedCameraCtrl* three = makeView();
    FixedCameraCtrl* hidden = makeView();
    one->setReflectPriority(1.0f);
    three->setReflectPriority(3.0f);
    hidden->setReflectPriority(5.0f);
    // The hidden view is awake and has the highest priority, but it must not count: the shares are
    // 1 / 4 and 3 / 4, where counting it would give 1 / 9 and 3 / 9.
    hidden->setVisible(false);
    // Records the share each update is given instead of updating reflectors.
    struct RecordingReflections : ReflectionManager
    {
        float lastTimeSlice = -1.0f;
        Point2I lastExtent{0, 0};
        void update(float timeSlice, const Point2I& extent, const ReflectionCameraQuery&) override
        {
            lastTimeSlice = timeSlice;
            lastExtent = extent;
        }
    } reflections;
    // Constructing a manager makes it the current one. If that failed, the renders below would
    // report elsewhere and the recorded values would stay at their initial ones.
    ASSERT_EQ(ReflectionManager::get(), &reflections);
    render(one);
    EXPECT_NEAR(reflections.lastTimeSlice, 0.25f, 1e-6f);
    EXPECT_EQ(reflections.lastExtent, Point2I(100, 100));
    render(three);
    EXPECT_NEAR(reflections.lastTimeSlice, 0.75f, 1e-6f);
}

TEST_F(GuiTSControlTest, StereoReflectionUpdatesCarryTheEyeTransforms)
{
    FixedCameraCtrl* view = makeView();
    view->setReflectPriority(1.0f);
    view->camera.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    struct RecordingReflections : ReflectionManager
    {
        MatrixF eyes[2];
        void update(float, const Point2I&, const ReflectionCameraQuery& query) override
        {
            eyes[0] = query.eyeTransforms[0];
            eyes[1] = query.eyeTransforms[1];
        }
    } reflections;
    render(view);
    // In the standard style the query carries identity for both eyes, even though the camera has
    // been moved.
    EXPECT_EQ(reflections.eyes[0], MatrixF(true));
    // The eyes the view derives from the camera, not the display's.
    Con::setVariableBool("$TSControl::useLatestDisplayTransform", false);
    view->setRenderStyle(GuiTSCtrl::RenderStyleStereoSideBySide);
    render(view);
    // The variable is global, so it is set back to true straight after the one render that needs
    // it off.
    Con::setVariableBool("$TSControl::useLatestDisplayTransform", true);
    for (std::uint32_t eye = 0; eye < 2; ++eye)
    {
        EXPECT_EQ(reflections.eyes[eye], device.getStereoEyeTransforms()[eye]);
        // Both eyes sit exactly at the camera's position here, with no separation between them.
        EXPECT_EQ(reflections.eyes[eye].getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    }
}

TEST_F(GuiTSControlTest, AwakeViewsAreListedOnceInWakeOrder)
{
    FixedCameraCtrl* a = makeView();
    FixedCameraCtrl* b = makeView();
    // The list is shared by all views, so this count also relies on no awake view being left over
    // from an earlier test.
    ASSERT_EQ(GuiTSCtrl::getActiveViews().size(), 2u);
    EXPECT_EQ(GuiTSCtrl::getActiveViews()[0], a);
    EXPECT_EQ(GuiTSCtrl::getActiveViews()[1], b);
    a->putToSleep();
    ASSERT_EQ(GuiTSCtrl::getActiveViews().size(), 1u);
    EXPECT_EQ(GuiTSCtrl::getActiveViews()[0], b);
    // This view is deleted while awake, so deletion has to take it off the list without an
    // explicit call to putToSleep.
    b->deleteObject();
    EXPECT_EQ(GuiTSCtrl::getActiveViews().size(), 0u);
}

// ---- Lines -------------------------------------------------------------------------

TEST_F(GuiTSControlTest, SegmentsAreClippedToTheViewFrustum)
{
    FixedCameraCtrl* view = makeView();
    render(view);
    ViewFrustum frustum = view->getSavedFrustum();
    // The planes are derived from the frustum's settings, so they have to be brought up to date
    // before they are copied out.
    frustum.update();
    Plane3F planes[ViewFrustum::PlaneCount];
    for (std::uint32_t i = 0; i < ViewFrustum::PlaneCount; ++i)
        planes[i] = frustum.getPlane(i);
    // The frustum's own clip brings its planes up to date first.
    ViewFrustum stale = view->getSavedFrustum();

    // A rejected segment must keep its end points as given. With a 90 degree field the view
    // reaches 10 to either side at y = 10, so the crossing segment is cut from -100 and 100 to -10
    // and 10; the leaving one is cut at the far distance of 100.
    struct Case
    {
        const char* what;
        Point3F a, b;
        bool kept;
        Point3F wantA, wantB;
    } cases[] = {
        {"outside", {-100, -10, 0}, {100, -10, 0}, false, {-100, -10, 0}, {100, -10, 0}},
        {"inside", {0, 10, 0}, {1, 10, 0}, true, {0, 10, 0}, {1, 10, 0}},
        {"leaving", {0, 10, 0}, {0, 200, 0}, true, {0, 10, 0}, {0, 100, 0}},
        {"entering", {0, 200, 0}, {0, 10, 0}, true, {0, 100, 0}, {0, 10, 0}},
        {"crossing", {-100, 10, 0}, {100, 10, 0}, true, {-10, 10, 0}, {10, 10, 0}},
    };
    for (const Case& c : cases)
    {
        Point3F a = c.a;
        Point3F b = c.b;
        EXPECT_EQ(clipSegmentToPlanes(ViewFrustum::PlaneCount, planes, a, b), c.kept) << c.what;
        EXPECT_NEAR((a - c.wantA).length(), 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR((b - c.wantB).length(), 0.0f, 1e-3f) << c.what;
        // Setting the same transform again marks the planes out of date without changing the
        // shape. It is repeated for each case because the clip before it has refreshed them.
        stale.setTransform(stale.getTransform());
        ASSERT_TRUE(stale.isDirty());
        Point3F fa = c.a;
        Point3F fb = c.b;
        EXPECT_EQ(stale.clipSegment(fa, fb), c.kept) << c.what;
        EXPECT_NEAR((fa - c.wantA).length(), 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR((fb - c.wantB).length(), 0.0f, 1e-3f) << c.what;
    }

    const std::size_t before = device.draws.size();
    // The whole segment lies behind the camera, so nothing may be submitted.
    view->drawLine(Point3F(-100, -10, 0), Point3F(100, -10, 0), ColorI(255, 0, 0, 255), 2.0f);
    EXPECT_EQ(device.draws.size(), before);
    view->drawLine(Point3F(-100, 10, 0), Point3F(100, 10, 0), ColorI(255, 0, 0, 255), 2.0f);
    ASSERT_EQ(device.draws.size(), before + 1);
    EXPECT_EQ(device.draws.back().type, GFXTriangleStrip);
    EXPECT_EQ(device.draws.back().primitiveCount, 2u);
    // The exit end lands on the right edge, the line reaching 0.1 past it.
    const std::vector<QuadVertex> quad = lastQuad();
    EXPECT_NEAR(quad[1].x, 100.1f, 1e-3f);
    EXPECT_NEAR(quad[0].x, -0.1f, 1e-3f);
    // The corners at 0 and 2 share one end of the line and lie on opposite sides of it, so they
    // are the line's width apart.
    EXPECT_NEAR(quad[0].y - quad[2].y, 2.0f, 1e-3f);
}

TEST_F(GuiTSControlTest, LineEndsAreKeptInsideAViewAwayFromTheCanvasOrigin)
{
    // A view to the right of a panel and below a menu bar, as the editors'
    // views are.
    FixedCameraCtrl* view = makeView();
    // The view covers x from 200 to 300 and y from 50 to 150 on the canvas, so ends clipped or
    // placed without the offset would land in the wrong spot.
    view->onRender(Point2I(200, 50), RectI(Point2I(200, 50), view->getExtent()));
    const std::size_t before = device.draws.size();
    view->drawLine(Point3F(-100, 10, 0), Point3F(100, 10, 0), ColorI(255, 0, 0, 255), 2.0f);
    ASSERT_EQ(device.draws.size(), before + 1);
    std::vector<QuadVertex> quad = lastQuad();
    EXPECT_NEAR(quad[0].x, 199.9f, 1e-3f);
    EXPECT_NEAR(quad[1].x, 300.1f, 1e-3f) << "the right end at the view's right edge, not at its width";
    view->drawLine(Point3F(0, 10, -100), Point3F(0, 10, 100), ColorI(255, 0, 0, 255), 2.0f);
    ASSERT_EQ(device.draws.size(), before + 2);
    quad = lastQuad();
    // Which end comes first depends on the line's direction on screen, so the test compares the
    // smaller and larger y.
    EXPECT_NEAR(std::min(quad[0].y, quad[1].y), 49.9f, 1e-3f);
    EXPECT_NEAR(std::max(quad[0].y, quad[1].y), 150.1f, 1e-3f);
}

TEST_F(GuiTSControlTest, LinesOnOnePixelDrawAShortStub)
{
    // Two equal ends give no direction to extend along. The expected quad takes the x axis
    // instead: 0.1 to each side of x = 10, and half the width, 2, above and below y = 20.
    drawScreenLine(Point3F(10, 20, 0.5f), Point3F(10, 20, 0.5f), ColorI(0, 255, 0, 255), 4.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    const std::vector<QuadVertex> quad = lastQuad();
    const float want[4][3] = {{9.9f, 22, 0.5f}, {10.1f, 22, 0.5f}, {9.9f, 18, 0.5f}, {10.1f, 18, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(quad[i].x, want[i][0], 1e-4f) << i;
        EXPECT_NEAR(quad[i].y, want[i][1], 1e-4f) << i;
        EXPECT_NEAR(quad[i].z, want[i][2], 1e-4f) << i;
    }
    ASSERT_FALSE(device.specs.empty());
    // Lines ignore depth, blend with what is behind them and are drawn whichever way their quad
    // winds.
    EXPECT_FALSE(device.specs.back().zEnable);
    EXPECT_TRUE(device.specs.back().blendEnable);
    EXPECT_EQ(device.specs.back().cullMode, GFXCullNone);
}

TEST_F(GuiTSControlTest, LineListsDrawOneSegmentPerPairAndSkipBadPoints)
{
    FixedCameraCtrl* view = makeView();
    render(view);
    const std::size_t before = device.draws.size();
    Vector<Point3F> points;
    points.push_back(Point3F(0, 10, 0));
    // A single point makes no segment and draws nothing.
    view->drawLineList(points, ColorI(255, 255, 255, 255), 1.0f);
    EXPECT_EQ(device.draws.size(), before);
    points.push_back(Point3F(1, 10, 0));
    points.push_back(Point3F(1, 12, 1));
    view->drawLineList(points, ColorI(255, 255, 255, 255), 1.0f);
    // Neighbouring points are joined, so three points give two segments.
    EXPECT_EQ(device.draws.size(), before + 2);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    view->drawLine(Point3F(nan, 10, 0), Point3F(0, 10, 0), ColorI(255, 255, 255, 255), 1.0f);
    // Only the far end is extreme here, so the line may be cut short and still be drawn. The test
    // allows at most one draw from the two bad calls and demands finite corners for whatever was
    // drawn.
    view->drawLine(Point3F(0, 10, 0), Point3F(0, 1e30f, 0), ColorI(255, 255, 255, 255), 1.0f);
    EXPECT_LE(device.draws.size(), before + 3);
    for (std::size_t i = before + 2; i < device.draws.size(); ++i)
        for (const QuadVertex& v : lastQuad())
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}
} // namespace

namespace
{
TEST_F(GuiTSControlTest, ScriptFieldsAndMethods)
{
    Con::evaluateText("new GuiTSCtrl(tsScript) { extent = \"100 100\"; renderStyle = \"stereo side by side\";"
                      " forceFOV = 60; cameraZRot = 1e30; reflectPriority = 2; };"
                      "$style = tsScript.renderStyle;"
                      "$proj = tsScript.project(\"1 2 0.5\");"
                      "$unproj = tsScript.unproject(\"5 5 0.5\");"
                      "$nan = tsScript.project(\"nan 1 1\");"
                      "$scale = tsScript.getWorldToScreenScale();"
                      "$dist = tsScript.calculateViewDistance(1);");
    // The style reads back as the text it was set with.
    EXPECT_STREQ(Con::getVariableText("style"), "stereo side by side");
    // Before any render the saved view is the identity over a 10 x 10 viewport.
    EXPECT_STREQ(Con::getVariableText("proj"), "10 -5 0.5");
    EXPECT_STREQ(Con::getVariableText("scale"), "0 0");
    EXPECT_NE(std::string(Con::getVariableText("unproj")), "");
    // For the unprojected point and the NaN input only a non-empty answer is asked for, not
    // particular numbers.
    EXPECT_NE(std::string(Con::getVariableText("nan")), "");

    // A base control has no camera: rendering draws only its children.
    auto* view = dynamic_cast<GuiTSCtrl*>(Sim::lookupObject("tsScript"));
    ASSERT_NE(view, nullptr);
    const std::int32_t frames = GuiTSCtrl::getFrameCount();
    view->onRender(Point2I(0, 0), RectI(0, 0, 100, 100));
    // The control is awake or not as the script left it; without a camera the render adds no frame
    // either way.
    EXPECT_EQ(GuiTSCtrl::getFrameCount(), frames);
}

TEST_F(GuiTSControlTest, ExportsRefuseBeforeTheEngineRuns)
{
    using Create = GuiTSCtrl* (*)();
    const auto create = test::exportedFunction<Create>("fnGuiTSCtrl_create");
    ASSERT_NE(create, nullptr);
    // These functions are only looked up, not called, so one plain function type serves for all of
    // them despite their differing signatures.
    for (const char* name : {"fnGuiTSCtrl_staticGetType", "fnGuiTSCtrl_unproject", "fnGuiTSCtrl_project",
                             "fnGuiTSCtrl_getWorldToScreenScale", "fnGuiTSCtrl_calculateViewDistance",
                             "fnGuiTSCtrl_setStereoGui"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    using Distance = test::MethodExport<float(GuiTSCtrl*, float)>;
    const auto distance = Distance("fnGuiTSCtrl_calculateViewDistance");
    ASSERT_NE(distance, nullptr);
    GuiTSCtrl* view = create();
    ASSERT_NE(view, nullptr);
    {
        test::LogCapture log;
        // The call is refused with a zero result and a log message, although create has just
        // worked and the fixture's script engine is running.
        EXPECT_EQ(distance(view, 1.0f), 0.0f);
        EXPECT_TRUE(
            log.contains("EngineAPI: Engine not initialized when calling GuiTSCtrl::calculateViewDistance"));
    }
    view->deleteObject();
}
} // namespace

namespace
{
TEST_F(GuiTSControlTest, StereoTargetsActivateByEye)
{
    // The array below holds plain pointers, so this reference keeps the target alive for the
    // length of the test.
    StrongRef<test::RecordingTarget> left(new test::RecordingTarget(Point2I(64, 32)));
    GFXTextureTarget* targets[2] = {left, nullptr};
    const RectI viewports[2] = {RectI(0, 0, 32, 32), RectI(32, 0, 32, 32)};
    GFXTarget* screen = device.getActiveRenderTarget();

    // Without stereo targets -1 changes nothing.
    GFXTextureTarget* none[2] = {nullptr, nullptr};
    device.setStereoTargets(none);
    // The index -1 means both eyes at once and not one of them.
    device.activateStereoTarget(-1);
    EXPECT_EQ(device.getActiveRenderTarget(), screen);

    device.setStereoTargets(targets);
    device.setStereoViewports(viewports);
    device.activateStereoTarget(-1);
    EXPECT_EQ(device.getActiveRenderTarget(), left.getPointer());
    // For both eyes the viewport is the whole target, 64 x 32, not either eye's half.
    EXPECT_EQ(device.getViewport(), RectI(0, 0, 64, 32));
    device.activateStereoTarget(1);
    // The second eye has no target of its own, so the left one stays active and only the viewport
    // moves to the right half.
    EXPECT_EQ(device.getActiveRenderTarget(), left.getPointer());
    EXPECT_EQ(device.getViewport(), RectI(32, 0, 32, 32));

    MatrixF eyes[2] = {MatrixF(true), MatrixF(true)};
    eyes[1].setPosition(Point3F(1.0f, 2.0f, 3.0f));
    device.setStereoEyeTransforms(eyes);
    // Setting the eye transforms also updates their inverses; for a pure translation the inverse
    // is the negated offset.
    EXPECT_EQ(device.getInverseStereoEyeTransforms()[1].getPosition(), Point3F(-1.0f, -2.0f, -3.0f));
    // The screen is made active again before the local target goes out of scope.
    device.setActiveRenderTarget(screen);
}
} // namespace

TEST_F(GuiTSControlTest, EachSceneRenderWritesThePostEffectFramePair)
{
    // The manager must exist before the render, which writes its matrices there.
    PostEffectManager::create();
    FixedCameraCtrl* view = makeView();
    view->camera.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    render(view);
    PostEffectManager* effects = PostEffectManager::get();
    // The expected matrix is the inverse of the camera's placement, as the camera maps from its
    // own space to the world.
    MatrixF worldToCamera = view->camera;
    worldToCamera.inverse();
    EXPECT_EQ(effects->getFrameMatrices().worldToCamera, worldToCamera);
    EXPECT_NE(effects->getFrameMatrices().cameraToScreen, MatrixF(true));

    // The next frame writes the other pair; the last one stays as it was.
    (void)GFXDevice::raiseDeviceEvent(GFXDevice::deEndOfFrame);
    EXPECT_EQ(effects->getPrevFrameMatrices().worldToCamera, worldToCamera);
    EXPECT_EQ(effects->getFrameMatrices().worldToCamera, MatrixF(true));
    PostEffectManager::destroy();
}
