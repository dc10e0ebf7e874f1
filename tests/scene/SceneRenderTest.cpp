// Rendering a scene: render states, the steps of a scene render in order,
// the ambient target, the render area, debug boxes and the light manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "lighting/lightManager.h"
#include "platform/platformAssert.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/player.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "support/gfxRecordingDevice.h"
#include "support/testLightManager.h"

namespace
{
// Points at the event list of the running test, so that free callbacks and scene objects can log
// without knowing the fixture. It is null between tests, and logEvent() then drops the event.
std::vector<std::string>* gEvents = nullptr;

void logEvent(const std::string& event)
{
    if (gEvents)
        gEvents->push_back(event);
}

/// A camera at a point looking along +y with a 90-degree view.
SceneCameraView cameraAt(const Point3F& position, float far = 100.0f)
{
    MatrixF transform(true);
    transform.setPosition(position);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, far, transform);
    // The view matrix is the inverse of the camera's transform: a camera at x = 5 gives a view
    // translation of x = -5.
    MatrixF view = transform;
    view.inverse();
    MatrixF projection(true);
    // The projection is an identity matrix with the far distance as its z translation. That number
    // marks whose matrix is in use: a view made with far = 50 shows z = 50.
    projection.setPosition(Point3F(0.0f, 0.0f, far));
    return SceneCameraView(RectI(0, 0, 200, 100), frustum, view, projection);
}

/// A box that records its render submissions and draws through the pass.
class RenderedBox : public test::BoxSceneObject
{
public:
    // The name is kept as a pointer and not copied, so it must outlive the box. The tests pass
    // string literals.
    RenderedBox(const char* name, const Point3F& at)
        : test::BoxSceneObject(Box3F(-1, -1, -1, 1, 1, 1), at, StaticShapeObjectType), mName(name)
    {
    }
    // Runs while visible objects are gathered and only queues an instance. The drawing happens
    // later, when the bin calls render() through the delegate, so "prepare" and "draw" are logged
    // at different steps.
    void prepareRender(SceneRenderState* state) override
    {
        logEvent(std::string("prepare ") + mName);
        DelegateRenderInst* inst = state->getRenderPass()->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Object);
        inst->renderDelegate = RenderDelegate::fromMethod<&RenderedBox::render>(this);
        state->getRenderPass()->addInst(inst);
    }
    void render(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
    {
        logEvent(std::string("draw ") + mName);
    }

private:
    const char* mName;
};

/// The local player: a box that records its submissions.
class RenderedPlayer : public Player
{
public:
    explicit RenderedPlayer(const Point3F& at)
    {
        setTypeMask(PlayerObjectType);
        setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
        MatrixF transform(true);
        transform.setPosition(at);
        setTransform(transform);
    }
    // Submits no instance, so a prepared player shows up in the log but never as a draw.
    void prepareRender(SceneRenderState*) override { logEvent("prepare player"); }
};

// Only the two stereo frame events are logged; other device events would clutter the expected
// sequence.
bool onDeviceEvent(GFXDevice::GFXDeviceEventType type)
{
    if (type == GFXDevice::deLeftStereoFrameRendered || type == GFXDevice::deRightStereoFrameRendered)
        logEvent("event " + std::to_string(type));
    return true;
}

/// Each eye's render field and viewport width, as the objects see them.
class EyeBox : public RenderedBox
{
public:
    using RenderedBox::RenderedBox;
    // Replaces the version in RenderedBox without calling it, so nothing is queued and no
    // "prepare" or "draw" entry appears for this box.
    void prepareRender(SceneRenderState* state) override
    {
        logEvent("eye " + std::to_string(state->getSceneRenderField()) + " style " +
                 std::to_string(state->getSceneRenderStyle()) + " width " +
                 std::to_string(GFX()->getViewport().extent.x));
    }
};

// Collecting lights adds none here; it only logs the step. The sun the tests rely on comes from
// getSpecialLight() instead.
class TestLightManager : public test::TestLightManager
{
public:
    TestLightManager() : test::TestLightManager("TestLM", "TLM") {}
    void collectSceneLights(const ViewFrustum*, bool staticLighting) override
    {
        logEvent(staticLighting ? "lights static" : "lights");
    }
    void clearFrameLights() override { logEvent("release"); }
};

/// A zone that lights its inside with its own ambient colour.
class AmbientZone : public SceneSimpleZone
{
public:
    // The zone number is ignored, so each zone this object manages reports the same blue.
    bool getZoneAmbientLightColor(std::uint32_t, ColorF& out) const override
    {
        out = ColorF(0.0f, 0.0f, 1.0f, 1.0f);
        return true;
    }
};

// Also checks that the state passed in is the scene's current one while the signal runs. If it is
// not, the different text makes the comparison of the whole sequence fail.
void onBefore(SceneManager* scene, const SceneRenderState* state)
{
    logEvent(scene->getSceneRenderState() == state ? "before" : "before without state");
}
void onAfter(SceneManager* scene, const SceneRenderState* state)
{
    logEvent(scene->getSceneRenderState() == state ? "after" : "after without state");
}
void onBins(RenderBinManager*, const SceneRenderState*, bool begin)
{
    logEvent(begin ? "bins" : "bins done");
}

// Sets up one scene with a diffuse pass, a light manager and handlers that log each step. The
// members are destroyed in reverse order, so the scene goes before the light manager it uses, and
// the device and kernel go last.
class SceneRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEvents = &mEvents;
        mPass = new RenderPassManager;
        // A render state finds its default pass by this name, so the pass must be named and
        // registered before a test builds a state.
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
        // One bin: the bin signal comes once before and once after it.
        mPass->addManager(new RenderObjectMgr);
        // These signals are static and outlive the fixture. Each subscription here needs its
        // removal in TearDown().
        SceneManager::getPreRenderSignal().subscribe(&onBefore);
        SceneManager::getPostRenderSignal().subscribe(&onAfter);
        RenderPassManager::binSignal().subscribe(&onBins);
        // With no fade time the ambient colour jumps to its target in a single draw, so the colour
        // checks do not depend on elapsed time.
        mScene.getAmbientFade().setDuration(0);
        ASSERT_TRUE(mScene.setLightManager(&mLights));
    }
    void TearDown() override
    {
        SceneManager::getPreRenderSignal().removeDelegate(&onBefore);
        SceneManager::getPostRenderSignal().removeDelegate(&onAfter);
        RenderPassManager::binSignal().removeDelegate(&onBins);
        // Tests switch these static flags on, and a failed assertion can leave a test early.
        // Resetting them here keeps them from changing the tests that follow.
        SceneManager::smRenderBoundingBoxes = false;
        SceneManager::smDisableZoneCulling = false;
        SceneManager::smLockCull = false;
        // The pass must be deleted while the kernel member still exists, which holds until
        // TearDown() returns.
        mPass->deleteObject();
        gEvents = nullptr;
    }

    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    std::vector<std::string> mEvents;
    TestLightManager mLights;
    RenderPassManager* mPass = nullptr;
    SceneManager mScene{true};
};
} // namespace

TEST_F(SceneRenderTest, AStateTakesItsCameraAndWritesThePassMatrices)
{
    const SceneCameraView first = cameraAt(Point3F(0, 0, 0), 100.0f);
    const SceneCameraView second = cameraAt(Point3F(5, 0, 0), 50.0f);
    SceneRenderState a(&mScene, SPT_Diffuse, first);
    EXPECT_EQ(a.getRenderPass(), mPass);
    EXPECT_EQ(a.getProjectionMatrix().getPosition().z, 100.0f);
    // Both states share one pass, and building a state writes its matrices there. The first state
    // therefore now reports the second's projection, z = 50, and its camera at x = 5.
    SceneRenderState b(&mScene, SPT_Reflect, second);
    EXPECT_EQ(a.getProjectionMatrix().getPosition().z, 50.0f);
    EXPECT_EQ(a.getWorldToCameraMatrix().getPosition(), Point3F(-5, 0, 0));

    // 90 degrees at near 0.5: the near plane is 1 wide and 1 high.
    EXPECT_FLOAT_EQ(a.getWorldToScreenScale().x, 200.0f * 0.5f / 1.0f);
    // The viewport is 100 high, so the scale is 100 * 0.5 / 1 = 50 pixels, half of the 100 found
    // for the width.
    EXPECT_FLOAT_EQ(a.getWorldToScreenScale().y, 100.0f * 0.5f / 1.0f);
    // The state keeps its own frustum even though the pass has moved on: the value comes from its
    // far distance of 100, not the 50 of the second view.
    EXPECT_NEAR(a.getVectorEye().y, 1.0f / 100.0f, 1e-6f);
    ViewFrustum frustum = first.getFrustum();
    // Without a call to setRenderArea(), the area is the bounding box of the view's frustum.
    EXPECT_EQ(a.getRenderArea(), frustum.getBounds());
    EXPECT_TRUE(b.isReflectPass());
    EXPECT_EQ(b.getSceneRenderStyle(), SRS_Standard);
    EXPECT_TRUE(a.renderLightmappedMeshes() && a.renderNonLightmappedMeshes());
    EXPECT_FALSE(a.getMaterialDelegate());
}

TEST_F(SceneRenderTest, AViewFromTheDeviceTakesItsWorldMatrixAsTheCamera)
{
    mDevice.setViewport(RectI(3, 4, 160, 120));
    mDevice.setFrustum(-1.0f, 1.0f, -0.5f, 0.5f, 0.5f, 80.0f);
    const struct
    {
        const char* name;
        MatrixF world;
    } cases[] = {{"identity", MatrixF(true)},
                 {"translation", []
                  {
                      MatrixF m(true);
                      m.setPosition(Point3F(-4.0f, 2.0f, -1.0f));
                      return m;
                  }()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDevice.setWorldMatrix(c.world);
        const SceneCameraView view = SceneCameraView::fromDeviceState();
        // A translation moves the camera but does not turn it.
        EXPECT_EQ(view.getViewDirection(), Point3F(0, 1, 0));
        EXPECT_EQ(view.getViewport(), RectI(3, 4, 160, 120));
        EXPECT_EQ(view.getWorldToCamera(), c.world);
        EXPECT_EQ(view.getProjection(), mDevice.getProjectionMatrix());
        // The world matrix turns world space into camera space, so the camera sits at its inverse:
        // a translation of (-4, 2, -1) puts it at (4, -2, 1).
        MatrixF camera = c.world;
        camera.inverse();
        EXPECT_EQ(view.getFrustum().getPosition(), camera.getPosition());
        EXPECT_FLOAT_EQ(view.getFrustum().getFarDist(), 80.0f);
    }
    // A viewport passed in takes the place of the device's own, which is still 160 by 120.
    const SceneCameraView given = SceneCameraView::fromDeviceState(RectI(0, 0, 32, 16));
    EXPECT_EQ(given.getViewport(), RectI(0, 0, 32, 16));
}

TEST_F(SceneRenderTest, DrawSceneRunsItsStepsInOrder)
{
    RenderedBox seen("seen", Point3F(0, 10, 0));
    // The camera looks along +y from the origin, so this box is culled. Its name must not appear
    // in the expected events.
    RenderedBox behind("behind", Point3F(0, -10, 0));
    mScene.registerSceneObject(&seen);
    mScene.registerSceneObject(&behind);
    mLights.getSpecialLight(LightManager::slSunLightType, true)->setAmbient(ColorF(1.0f, 0.5f, 0.0f, 1.0f));

    SceneRenderState state(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    mScene.drawScene(&state);

    // Lights are collected before the first signal and released after the last one. Objects are
    // prepared before the bins start, and the queued draw falls between the two bin events.
    const std::vector<std::string> expected{"lights",    "before",    "prepare seen", "bins",
                                            "draw seen", "bins done", "after",        "release"};
    EXPECT_EQ(mEvents, expected);
    // The scene has a current state only while it draws; afterwards the pointer is cleared.
    EXPECT_EQ(mScene.getSceneRenderState(), nullptr);
    // A fade of no duration reaches the sun's ambient at once.
    EXPECT_EQ(state.getAmbientLightColor(), ColorF(1.0f, 0.5f, 0.0f, 1.0f));
    // The boxes are locals and die before the scene member does, so they have to be unregistered
    // by hand.
    mScene.unregisterSceneObject(&seen);
    mScene.unregisterSceneObject(&behind);
}

TEST_F(SceneRenderTest, AZoneWithItsOwnAmbientOverridesTheSun)
{
    AmbientZone zone;
    zone.setScale(Point3F(10, 10, 10));
    mScene.registerSceneObject(&zone);
    // Brings the zoning up to date with the zone just registered, before the first camera is
    // placed inside it.
    mScene.getZoneManager()->updateZoningState();

    SceneRenderState inside(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    mScene.drawScene(&inside);
    EXPECT_EQ(inside.getAmbientLightColor(), ColorF(0.0f, 0.0f, 1.0f, 1.0f));

    // At y = 50 the camera is outside the zone, so the ambient falls back to the sun's. The second
    // draw also shows that the blue of the first does not linger.
    SceneRenderState outside(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 50, 0)));
    mScene.drawScene(&outside);
    EXPECT_EQ(outside.getAmbientLightColor(),
              mLights.getSpecialLight(LightManager::slSunLightType, true)->getAmbient());
    mScene.unregisterSceneObject(&zone);
}

TEST_F(SceneRenderTest, ARenderAreaOutsideTheFrustumSubmitsNothing)
{
    RenderedBox seen("seen", Point3F(0, 10, 0));
    mScene.registerSceneObject(&seen);
    SceneManager::smDisableZoneCulling = true;
    SceneRenderState state(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    // The area starts at 500 on each axis, far beyond the view's far distance of 100, so no object
    // can lie in both.
    state.setRenderArea(Box3F(500, 500, 500, 510, 510, 510));
    mScene.renderSceneObjectsAsCurrent(&state, SceneManager::kRenderObjectMask);
    // Even the bin events are missing: with no object to prepare, the pass is not run at all.
    EXPECT_TRUE(mEvents.empty());

    // With zone culling off the area stays the frustum's box.
    SceneRenderState plain(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    const Box3F area = plain.getRenderArea();
    mScene.renderSceneObjects(&plain, SceneManager::kRenderObjectMask);
    EXPECT_EQ(plain.getRenderArea(), area);
    // Calling the object step directly leaves out lights and signals, so the preparation is the
    // first entry here, unlike in a full drawScene().
    EXPECT_EQ(mEvents.front(), "prepare seen");
    mScene.unregisterSceneObject(&seen);
}

TEST_F(SceneRenderTest, BoundingBoxesMarkTheCornersOfVisibleObjects)
{
    RenderedBox one("one", Point3F(0, 10, 0));
    RenderedBox two("two", Point3F(3, 10, 0));
    // At a distance of 10 the view reaches 10 to either side, so this box at x = -3 would be
    // visible. Only setHidden() keeps it from being marked.
    RenderedBox hidden("hidden", Point3F(-3, 10, 0));
    for (RenderedBox* box : {&one, &two, &hidden})
        mScene.registerSceneObject(box);
    hidden.setHidden(true);
    SceneManager::smRenderBoundingBoxes = true;

    SceneRenderState state(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    mScene.drawScene(&state);

    std::uint32_t lineDraws = 0;
    for (const auto& draw : mDevice.draws)
    {
        if (draw.type != GFXLineList)
            continue;
        ++lineDraws;
        // Each line has two vertices: 8 corners with 3 stubs each make 24 lines, or 48 vertices.
        EXPECT_EQ(draw.primitiveCount * 2, 48u);
        ASSERT_GE(draw.vertices.size(), 2u);
        // The first stub runs a tenth of the box's 2-unit edge along x.
        EXPECT_NEAR(draw.vertices[1].x - draw.vertices[0].x, 0.2f, 1e-5f);
        EXPECT_EQ(draw.vertices[0].color[0], 255);
    }
    // One line draw for each visible box, and none for the hidden one.
    EXPECT_EQ(lineDraws, 2u);
    ASSERT_FALSE(mDevice.specs.empty());
    // The marking comes late in the frame, so the last state created belongs to it: wireframe,
    // without writing depth.
    EXPECT_EQ(mDevice.specs.back().fillMode, GFXFillWireframe);
    EXPECT_FALSE(mDevice.specs.back().zWriteEnable);
    for (RenderedBox* box : {&one, &two, &hidden})
        mScene.unregisterSceneObject(box);
}

TEST_F(SceneRenderTest, TheLocalPlayerAlwaysRendersAndGetsNoBox)
{
    RenderedBox seen("seen", Point3F(0, 10, 0));
    RenderedPlayer player(Point3F(0, -10, 0)); // behind the camera
    mScene.registerSceneObject(&seen);
    mScene.registerSceneObject(&player);
    GameConnection connection;
    // The scene finds the local player through the server connection and its control object.
    // Without both calls the player would be an ordinary object and be culled behind the camera.
    GameConnection::setConnectionToServer(&connection);
    connection.setControlObject(&player);
    SceneManager::smRenderBoundingBoxes = true;

    SceneRenderState state(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    mScene.drawScene(&state);
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "prepare player"), mEvents.end());
    std::uint32_t lineDraws = 0;
    for (const auto& draw : mDevice.draws)
        lineDraws += draw.type == GFXLineList ? 1u : 0u;
    // The single line draw belongs to the ordinary box.
    EXPECT_EQ(lineDraws, 1u);

    // In view it is drawn once, and still without its box.
    mEvents.clear();
    mDevice.draws.clear();
    MatrixF ahead(true);
    ahead.setPosition(Point3F(3, 10, 0));
    player.setTransform(ahead);
    mScene.notifyObjectChanged(&player);
    SceneRenderState again(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    mScene.drawScene(&again);
    // In view, the player qualifies twice, as a visible object and as the local player, but must
    // be submitted just once.
    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "prepare player"), 1);
    lineDraws = 0;
    for (const auto& draw : mDevice.draws)
        lineDraws += draw.type == GFXLineList ? 1u : 0u;
    EXPECT_EQ(lineDraws, 1u);

    // The connection is a local, so the static pointer to it is cleared before it goes out of
    // scope.
    GameConnection::setConnectionToServer(nullptr);
    mScene.unregisterSceneObject(&seen);
    mScene.unregisterSceneObject(&player);
}

TEST_F(SceneRenderTest, StereoRendersEachEyeBetweenItsDeviceEvents)
{
    EyeBox seen("seen", Point3F(0, 10, 0));
    mScene.registerSceneObject(&seen);
    GFXDevice::getDeviceEventSignal().subscribe(&onDeviceEvent);
    // The widths differ, 320 and 300, so the logged width shows which viewport was active for each
    // eye.
    const RectI viewports[2] = {RectI(0, 0, 320, 480), RectI(320, 0, 300, 480)};
    const GFXDevice::EyeFovPort ports[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    MatrixF eyes[2] = {MatrixF(true), MatrixF(true)};
    eyes[0].setPosition(Point3F(-0.1f, 0, 0));
    eyes[1].setPosition(Point3F(0.1f, 0, 0));
    mDevice.setStereoViewports(viewports);
    mDevice.setStereoFovPorts(ports);
    mDevice.setStereoEyeTransforms(eyes);
    mDevice.setRenderStyle(GFXDevice::RS_StereoSideBySide);
    mDevice.setViewport(RectI(0, 0, 640, 480));
    // The eyes keep the near and far distances of the view's frustum.
    mDevice.setFrustum(ViewFrustum(false, -0.1f, 0.1f, 0.1f, -0.1f, 0.1f, 100.0f, MatrixF(true)));
    const MatrixF world = mDevice.getWorldMatrix();

    SceneRenderState state(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
    mScene.drawScene(&state);
    // Lights, signals and release happen once for the frame, while preparation and bins run once
    // for each eye. The same pair of events, 6 then 7, surrounds both eyes, so the eye is told by
    // the render field, 0 or 1, and not by the event number.
    const std::vector<std::string> expected{"lights",
                                            "before",
                                            "event 6",
                                            "eye 0 style 1 width 320",
                                            "bins",
                                            "bins done",
                                            "event 7",
                                            "event 6",
                                            "eye 1 style 1 width 300",
                                            "bins",
                                            "bins done",
                                            "event 7",
                                            "after",
                                            "release"};
    EXPECT_EQ(mEvents, expected);
    // Rendering the eyes changes the viewport and the world matrix, and both must be back at their
    // earlier values when the frame ends.
    EXPECT_EQ(mDevice.getViewport(), RectI(0, 0, 640, 480));
    EXPECT_EQ(mDevice.getWorldMatrix(), world);

    mDevice.setRenderStyle(GFXDevice::RS_Standard);
    // The signal is static, so the handler would otherwise remain subscribed for later tests.
    GFXDevice::getDeviceEventSignal().removeDelegate(&onDeviceEvent);
    mScene.unregisterSceneObject(&seen);
}

TEST_F(SceneRenderTest, ALockedCullKeepsTheOldViewWhileRenderingFollowsTheCamera)
{
    RenderedBox seen("seen", Point3F(0, 10, 0));
    mScene.registerSceneObject(&seen);
    // renderClientSceneFromDevice() is static and draws the global client scene. The old pointer
    // is saved here and put back at the end.
    SceneManager* previous = gClientSceneGraph;
    gClientSceneGraph = &mScene;
    mDevice.setFrustum(ViewFrustum(false, -0.1f, 0.1f, 0.1f, -0.1f, 0.1f, 100.0f, MatrixF(true)));
    mDevice.setWorldMatrix(MatrixF(true));
    // This unlocked frame also records the view that the locked frame further down goes on culling
    // with.
    SceneManager::renderClientSceneFromDevice();
    EXPECT_EQ(mEvents.front(), "lights");
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "prepare seen"), mEvents.end());

    // The camera moves past the box: a locked cull still sees it.
    MatrixF moved(true);
    // The matrix is world to camera, so -50 on y means the camera stands at y = 50. It looks along
    // +y and has the box at y = 10 behind it.
    moved.setPosition(Point3F(0, -50, 0));
    mDevice.setWorldMatrix(moved);
    SceneManager::smLockCull = true;
    mEvents.clear();
    SceneManager::renderClientSceneFromDevice();
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "prepare seen"), mEvents.end());
    // Only the culling is frozen: the pass already has the matrix of the moved camera.
    EXPECT_EQ(mPass->getWorldToCamera().getPosition(), Point3F(0, -50, 0));

    // The camera stays where it is, so the box now disappearing shows that the lock alone kept it
    // in the previous frame.
    SceneManager::smLockCull = false;
    mEvents.clear();
    SceneManager::renderClientSceneFromDevice();
    EXPECT_EQ(std::find(mEvents.begin(), mEvents.end(), "prepare seen"), mEvents.end());
    gClientSceneGraph = previous;
    mScene.unregisterSceneObject(&seen);
}

TEST_F(SceneRenderTest, LightManagersActivateOnlyWhenCompatible)
{
    TestLightManager other;
    other.supported = false;
    // This manager is already active from SetUp(); setting it again succeeds.
    EXPECT_TRUE(mScene.setLightManager(&mLights));
    // A refused manager must not disturb the active one, so a failed switch never leaves the scene
    // without lights.
    EXPECT_FALSE(mScene.setLightManager(&other));
    EXPECT_EQ(mScene.getLightManager(), &mLights);
    // Both managers carry this name, and the lookup still returns the one from the fixture.
    EXPECT_EQ(LightManager::findByName("TestLM"), &mLights);
    EXPECT_EQ(LightManager::findByName("nothing"), nullptr);
    EXPECT_FALSE(SceneManager::setClientLightManagerByName("nothing"));
    // Null is a valid argument: it deactivates the current manager and counts as success.
    EXPECT_TRUE(mScene.setLightManager(nullptr));
    EXPECT_FALSE(mLights.isActive());
}

// Uses no fixture, because SetUp() would register the very pass that has to be absent here.
TEST(SceneRenderPass, WithoutTheDiffusePassTheMessageShowsAndNothingRenders)
{
    test::SimKernel kernel;
    PlatformAssert::create();
    const PlatformAssert::Answer previous = PlatformAssert::getHeadlessAnswer();
    // With no one to answer a dialog, the reply to a failed check is fixed in advance. Ignoring it
    // lets the run continue, so the behaviour after the message can be tested. The earlier answer
    // is restored at the end.
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    testing::internal::CaptureStderr();
    {
        SceneManager scene(true);
        RenderedBox box("box", Point3F(0, 10, 0));
        scene.registerSceneObject(&box);
        std::vector<std::string> events;
        // The list is a local of this block, so the global pointer must be cleared again before
        // the block ends.
        gEvents = &events;
        SceneRenderState state(&scene, SPT_Diffuse, cameraAt(Point3F(0, 0, 0)));
        EXPECT_EQ(state.getRenderPass(), nullptr);
        scene.drawScene(&state);
        // The fixture's handlers are not subscribed, so only the box could log here. An empty list
        // means prepareRender() was not called, which matters because it uses the pass without
        // checking for null.
        EXPECT_TRUE(events.empty());
        gEvents = nullptr;
        scene.unregisterSceneObject(&box);
    }
    // Read after the block, so output from destroying the state and the scene is captured too.
    const std::string err = testing::internal::GetCapturedStderr();
    PlatformAssert::setHeadlessAnswer(previous);
    PlatformAssert::destroy();
#ifdef QUENOR_DEBUG
    EXPECT_NE(err.find("SceneManager::_setDefaultRenderPass - No DiffuseRenderPassManager defined!  "
                       "Must be set up in script!"),
              std::string::npos);
#else
    // Fatal checks are left out of optimised builds; nothing renders all the same.
    EXPECT_EQ(err.find("No DiffuseRenderPassManager"), std::string::npos);
#endif
}
