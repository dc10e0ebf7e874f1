// Culling volumes made from polygons, zone culling states and object culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "math/mOrientedBox.h"
#include "math/mSphere.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "scene/simPath.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"

namespace
{
/// A camera at the origin looking along +y with a 90-degree view.
SceneCameraView cameraView()
{
    // The near plane lies at 0.1, so with a 90-degree view and an aspect of 1 it measures 0.2 by
    // 0.2 units. The occluder size checks below depend on that width.
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true));
}

/// A square facing the camera at distance y, half size h, wound either way.
std::vector<Point3F> square(float y, float h, bool reversed = false)
{
    // The corners run bottom left, bottom right, top right, top left in x and z, at one shared y.
    // Reversing the list keeps the outline and flips only the winding.
    std::vector<Point3F> points{{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}};
    if (reversed)
        std::reverse(points.begin(), points.end());
    return points;
}

/// Which of a set of probe boxes the volume admits (includer) or hides (occluder).
std::vector<bool> probe(const CullingVolume& volume)
{
    // Five x positions at two depths give ten answers in a fixed order, so two volumes can be
    // compared with one vector equality. The boxes are unit cubes centred on z 0, so nothing is
    // probed above or below the view axis.
    std::vector<bool> answers;
    for (float x : {-30.0f, -3.0f, 0.0f, 3.0f, 30.0f})
        for (float y : {5.0f, 20.0f})
            answers.push_back(volume.test(Box3F(x - 0.5f, y - 0.5f, -0.5f, x + 0.5f, y + 0.5f, 0.5f)));
    return answers;
}

// The context starts with no includer in zone 0, so a test that wants zone tests to admit
// something adds the root volume itself. mScene must stay declared before mContext, which is built
// with its address and destroyed first.
class SceneCullingTest : public ::testing::Test
{
protected:
    SceneManager mScene{true};
    SceneCullingContext mContext{&mScene, cameraView()};
};
} // namespace

TEST_F(SceneCullingTest, PolygonsMakeTheSameVolumeEitherWayRound)
{
    CullingVolume forward, backward;
    const auto points = square(10.0f, 4.0f);
    const auto reversed = square(10.0f, 4.0f, true);
    ASSERT_TRUE(mContext.createCullingVolume(points.data(), 4, CullingVolume::Includer, forward));
    ASSERT_TRUE(mContext.createCullingVolume(reversed.data(), 4, CullingVolume::Includer, backward));
    // One plane for each edge and none for the square's own face, so an includer also admits boxes
    // in line between the camera and the square.
    EXPECT_EQ(forward.getPlanes().getNumPlanes(), 4u);
    EXPECT_EQ(probe(forward), probe(backward));
    // The view through the square admits what lies behind it in line, not beside it.
    EXPECT_TRUE(forward.test(Box3F(-0.5f, 19.5f, -0.5f, 0.5f, 20.5f, 0.5f)));
    // The opening reaches 4 units each side at y 10, hence 8 units each side at y 20. A box from x
    // 29.5 to 30.5 is well past it.
    EXPECT_FALSE(forward.test(Box3F(29.5f, 19.5f, -0.5f, 30.5f, 20.5f, 0.5f)));
    // The sort point ranks volumes by size, so it must not depend on the winding either.
    EXPECT_FLOAT_EQ(forward.getSortPoint(), backward.getSortPoint());

    // An occluder adds a back plane and hides what lies wholly behind it.
    CullingVolume occluder;
    ASSERT_TRUE(mContext.createCullingVolume(points.data(), 4, CullingVolume::Occluder, occluder));
    EXPECT_EQ(occluder.getPlanes().getNumPlanes(), 5u);
    EXPECT_TRUE(occluder.test(Box3F(-0.5f, 19.5f, -0.5f, 0.5f, 20.5f, 0.5f)));
    // This box is in line with the square but at y 4.5 to 5.5, in front of it. It passes the four
    // edge planes, so the fifth plane alone rejects it.
    EXPECT_FALSE(occluder.test(Box3F(-0.5f, 4.5f, -0.5f, 0.5f, 5.5f, 0.5f)));
}

TEST_F(SceneCullingTest, DegenerateAndTinyPolygonsAreRefused)
{
    CullingVolume volume;
    // A near-duplicate point adds no plane: still a square.
    auto points = square(10.0f, 4.0f);
    // The new point is (-3.9, 10, -4), 0.1 from the first corner. That short edge gives no plane,
    // and the edge from it to the next corner still runs along the square's lower side, so five
    // points yield four planes.
    points.insert(points.begin() + 1, points[0] + Point3F(0.1f, 0.0f, 0.0f));
    ASSERT_TRUE(mContext.createCullingVolume(points.data(), 5, CullingVolume::Includer, volume));
    EXPECT_EQ(volume.getPlanes().getNumPlanes(), 4u);
    // A triangle with such an edge has only two planes left.
    const Point3F triangle[] = {{0, 10, 0}, {0.1f, 10, 0}, {0, 10, 3}};
    // The edge from x 0 to x 0.1 is skipped. Two planes cannot close a volume, so the call returns
    // false, as it does for a polygon of no points.
    EXPECT_FALSE(mContext.createCullingVolume(triangle, 3, CullingVolume::Includer, volume));
    EXPECT_FALSE(mContext.createCullingVolume(triangle, 0, CullingVolume::Includer, volume));
    // An occluder under a tenth of the near plane on screen is refused.
    const auto tiny = square(10.0f, 0.5f);
    // The square is 1 unit wide at distance 10, which projects to 1 * 0.1 / 10 = 0.01 on the near
    // plane. That is 0.05 of the 0.2 width, under the 0.1 minimum. The minimum does not apply to
    // includers, so the same square passes as one.
    EXPECT_FALSE(mContext.createCullingVolume(tiny.data(), 4, CullingVolume::Occluder, volume));
    EXPECT_TRUE(mContext.createCullingVolume(tiny.data(), 4, CullingVolume::Includer, volume));
}

TEST_F(SceneCullingTest, AnOrthographicViewMakesParallelVolumesSizedInWorldUnits)
{
    // 40 by 40 world units seen along +y.
    const ViewFrustum frustum(true, -20.0f, 20.0f, 20.0f, -20.0f, 0.1f, 100.0f, MatrixF(true));
    SceneCullingContext context(
        &mScene, SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)));
    const auto points = square(10.0f, 4.0f);
    CullingVolume volume;
    ASSERT_TRUE(context.createCullingVolume(points.data(), 4, CullingVolume::Includer, volume));
    ASSERT_EQ(volume.getPlanes().getNumPlanes(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // The view runs along y, so a side plane parallel to it has no y in its normal. Planes
        // drawn through a single eye point would lean and fail this check.
        EXPECT_NEAR(volume.getPlanes().getPlanes()[i].y, 0.0f, 1e-6f) << "plane " << i;
    }
    // Not divided by a distance: the square's own 8 by 8.
    EXPECT_FLOAT_EQ(volume.getSortPoint(), 64.0f);
    // The view through the square does not widen with depth.
    EXPECT_TRUE(volume.test(Box3F(-0.5f, 79.5f, -0.5f, 0.5f, 80.5f, 0.5f)));
    // The opening stays at 4 units each side, so a box from x 5.5 to 6.5 is outside at y 20. In
    // the perspective volume below, the same opening has grown to about 8 there and admits the
    // box.
    EXPECT_FALSE(volume.test(Box3F(5.5f, 19.5f, -0.5f, 6.5f, 20.5f, 0.5f)));
    CullingVolume perspective;
    ASSERT_TRUE(mContext.createCullingVolume(points.data(), 4, CullingVolume::Includer, perspective));
    EXPECT_TRUE(perspective.test(Box3F(5.5f, 19.5f, -0.5f, 6.5f, 20.5f, 0.5f)));

    // Occluders are measured against the near plane's 40 units: 8 is a fifth, 2 a twentieth.
    EXPECT_TRUE(context.createCullingVolume(points.data(), 4, CullingVolume::Occluder, volume));
    const auto small = square(10.0f, 1.0f);
    EXPECT_FALSE(context.createCullingVolume(small.data(), 4, CullingVolume::Occluder, volume));
}

// Builds a zone's volume list by hand and checks what a test call makes of it. The limit is four
// occluders, so of the five given here the one with the lowest sort point is dropped before it can
// hide the box.
TEST_F(SceneCullingTest, AZoneKeepsItsLargestOccludersFirst)
{
    ZoneCullingState state;
    // At the box, z - 1000 is negative, so this plane keeps its occluder from hiding anything near
    // the origin. The next plane has a zero normal and distance 1, which gives 1 at any point, so
    // its occluder hides everything.
    const Plane3F nothingHidden[] = {{0, 0, 1, -1000}};
    const Plane3F everything[] = {{0, 0, 0, 1}};
    CullingVolume small(CullingVolume::Occluder, PlaneSet(nothingHidden, 1));
    // The nodes are linked by address, so the vector needs its final size before the list is
    // built.
    std::vector<ZoneCullingState::Node> nodes(6);
    for (int i = 0; i < 5; ++i)
    {
        nodes[static_cast<std::size_t>(i)].volume = small;
        nodes[static_cast<std::size_t>(i)].volume.setSortPoint(static_cast<float>(i + 1));
    }
    // The smallest occluder would hide everything; it is cut.
    nodes[0].volume = CullingVolume(CullingVolume::Occluder, PlaneSet(everything, 1));
    nodes[0].volume.setSortPoint(0.5f);
    nodes[5].volume = CullingVolume(CullingVolume::Includer, PlaneSet());
    for (auto& node : nodes)
    {
        // Pushing on the front leaves the includer first, followed by the occluders 5, 4, 3, 2 and
        // 0.5.
        node.next = state.volumes;
        state.volumes = &node;
    }
    // The list is built without addCullingVolumeToZone, so the flags that say what it holds are
    // set here.
    state.hasOccluders = state.hasIncluders = true;

    EXPECT_EQ(state.test(Box3F(0, 0, 0, 1, 1, 1), false), ZoneCullingState::Visible);
    // Read only after the test call above, because that call rearranges the list: the includer has
    // moved behind the occluders and the 0.5 node is gone. An includer is shown as -1.
    std::vector<float> order;
    for (auto* node = state.volumes; node; node = node->next)
        order.push_back(node->volume.isOccluder() ? node->volume.getSortPoint() : -1.0f);
    EXPECT_EQ(order, (std::vector<float>{5, 4, 3, 2, -1}));
    // The second argument limits the test to occluders. None of the four kept ones hides the box,
    // and with the includer left out the answer is Outside, not Visible.
    EXPECT_EQ(state.test(Box3F(0, 0, 0, 1, 1, 1), true), ZoneCullingState::Outside);

    ZoneCullingState none;
    EXPECT_EQ(none.test(Box3F(0, 0, 0, 1, 1, 1), true), ZoneCullingState::Outside);
    EXPECT_EQ(none.test(Box3F(0, 0, 0, 1, 1, 1), false), ZoneCullingState::Outside);
}

TEST_F(SceneCullingTest, ZoneTestsAnswerVisibleOccludedOrOutside)
{
    const std::uint32_t zoneZero = 0;
    const Box3F ahead(-1, 19, -1, 1, 21, 1);
    // No includer yet: nothing admits the box.
    EXPECT_EQ(mContext.testBox(ahead, &zoneZero, 1), ZoneCullingState::Outside);
    mContext.addCullingVolumeToZone(0, mContext.getRootVolume());
    EXPECT_TRUE(mContext.isZoneVisible(0));
    EXPECT_EQ(mContext.testBox(ahead, &zoneZero, 1), ZoneCullingState::Visible);
    // Past the far plane at 100, so the root volume does not admit it. That counts as Outside;
    // Occluded needs an occluder that covers the box.
    EXPECT_EQ(mContext.testBox(Box3F(-1, 200, -1, 1, 201, 1), &zoneZero, 1), ZoneCullingState::Outside);
    EXPECT_EQ(mContext.testSphere(Sphere3F(Point3F(0, 20, 0), 1), &zoneZero, 1), ZoneCullingState::Visible);
    OrientedBox behind;
    MatrixF at(true);
    at.setPosition(Point3F(0, -20, 0));
    behind.set(at, Point3F(2, 2, 2));
    EXPECT_EQ(mContext.testOrientedBox(behind, &zoneZero, 1), ZoneCullingState::Outside);

    // An occluder with no planes hides everything in its zone.
    mContext.addCullingVolumeToZone(0, CullingVolume(CullingVolume::Occluder, PlaneSet()));
    // The root volume still admits this box, so the result shows that an occluder wins over an
    // includer in the same zone.
    EXPECT_EQ(mContext.testBox(ahead, &zoneZero, 1), ZoneCullingState::Occluded);
    EXPECT_EQ(mContext.isOccluded(ahead, &zoneZero, 1), ZoneCullingState::Occluded);
}

TEST_F(SceneCullingTest, WithZoneCullingOffTestsArePlainFrustumTests)
{
    // The switch takes effect while the context is built: it is false again before the first test
    // call, yet this context still ignores zones. Putting it back at once also keeps the static
    // from affecting other tests.
    SceneManager::smDisableZoneCulling = true;
    SceneCullingContext context(&mScene, cameraView());
    SceneManager::smDisableZoneCulling = false;
    const std::uint32_t zoneZero = 0;
    // Zone 0 has no includer in this context, which would mean Outside with zone culling on.
    EXPECT_EQ(context.testBox(Box3F(-1, 19, -1, 1, 21, 1), &zoneZero, 1), ZoneCullingState::Visible);
    EXPECT_EQ(context.testBox(Box3F(-1, -21, -1, 1, -19, 1), &zoneZero, 1), ZoneCullingState::Outside);
    test::BoxSceneObject object(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 20, 0), StaticShapeObjectType);
    EXPECT_FALSE(context.isOccluded(&object));
}

TEST_F(SceneCullingTest, CullObjectsKeepsSurvivorsInOrderByPass)
{
    SceneZoneSpaceManager& zones = *mScene.getZoneManager();
    using Box = test::BoxSceneObject;
    const Box3F unit(-1, -1, -1, 1, 1, 1);
    Box visible(unit, Point3F(0, 20, 0), StaticShapeObjectType);
    Box hidden(unit, Point3F(0, -20, 0), StaticShapeObjectType);
    Box notRendered(unit, Point3F(2, 20, 0), StaticShapeObjectType);
    notRendered.setRenderEnabled(false);
    Box noShadow(unit, Point3F(-2, 20, 0), StaticShapeObjectType);
    noShadow.setRenderShadowEnabled(false);
    Box environment(unit, Point3F(0, -20, 0), EnvironmentObjectType);
    for (Box* box : {&visible, &hidden, &notRendered, &noShadow, &environment})
        mScene.registerSceneObject(box);
    // Zones are brought up to date after registration and before culling, because the zone walk
    // depends on which zones an object is in.
    zones.updateZoningState();

    SceneCullingContext context(&mScene, cameraView());
    context.addCullingVolumeToZone(0, context.getRootVolume());
    // cullObjects packs the survivors at the front of the array it is given and returns their
    // count, so each run starts from a fresh list and cuts off the tail.
    const auto survivors = [&](std::uint32_t flags)
    {
        std::vector<SceneObject*> objects{&visible, &hidden, &notRendered, &noShadow, &environment};
        objects.resize(
            context.cullObjects(objects.data(), static_cast<std::uint32_t>(objects.size()), flags));
        return objects;
    };
    // The two boxes at y -20 fail in all four runs. Bit 1 changes nothing here, bit 4 (in 5) drops
    // the box with shadows off, and bit 2 lets the box with rendering off through.
    EXPECT_EQ(survivors(0), (std::vector<SceneObject*>{&visible, &noShadow}));
    EXPECT_EQ(survivors(1), (std::vector<SceneObject*>{&visible, &noShadow}));
    EXPECT_EQ(survivors(5), std::vector<SceneObject*>{&visible});
    EXPECT_EQ(survivors(2), (std::vector<SceneObject*>{&visible, &notRendered, &noShadow}));

    // Without any includer in its zones an object is culled by the zone walk.
    SceneCullingContext empty(&mScene, cameraView());
    std::vector<SceneObject*> objects{&visible};
    EXPECT_EQ(empty.cullObjects(objects.data(), 1, 0), 0u);
    // The boxes are locals that die before the fixture's scene, so they are taken out of it first.
    for (Box* box : {&visible, &hidden, &notRendered, &noShadow, &environment})
        mScene.unregisterSceneObject(box);
}

TEST_F(SceneCullingTest, TheEditorTheNeverCulledTypeAndExtraPlanesDecideBeforeTheFrustum)
{
    struct EditorBox : test::BoxSceneObject
    {
        using BoxSceneObject::BoxSceneObject;
        using SceneObject::setSceneFlag;
    };
    const Box3F unit(-1, -1, -1, 1, 1, 1);
    // All behind the camera and in no zone: only the rules before the zone
    // walk can keep them.
    EditorBox editorVisible(unit, Point3F(0, -20, 0), StaticShapeObjectType);
    editorVisible.setSceneFlag(8, true);
    EditorBox editorVisibleHidden(unit, Point3F(0, -20, 0), StaticShapeObjectType);
    editorVisibleHidden.setSceneFlag(8, true);
    editorVisibleHidden.setRenderEnabled(false);
    EditorBox selected(unit, Point3F(0, -20, 0), StaticShapeObjectType);
    selected.setSelected(true);
    // The extra type bit keeps this box in all three cases below, whether or not a mission is
    // being edited.
    EditorBox neverCulled(unit, Point3F(0, -20, 0), StaticShapeObjectType | 0x1000000u);
    EditorBox plain(unit, Point3F(0, -20, 0), StaticShapeObjectType);
    // Survivors keep this order, so the expected lists follow it. editorVisibleHidden shows that
    // flag 8 does not outweigh rendering being off, and plain shows that editing alone keeps
    // nothing.
    const std::vector<SceneObject*> all{&editorVisible, &editorVisibleHidden, &selected, &neverCulled,
                                        &plain};
    const auto survivors = [&](std::uint32_t flags, bool editing)
    {
        // The editing switch is a global, so it is set for this one call and cleared before the
        // result is compared.
        gEditingMission = editing;
        std::vector<SceneObject*> objects = all;
        objects.resize(
            mContext.cullObjects(objects.data(), static_cast<std::uint32_t>(objects.size()), flags));
        gEditingMission = false;
        return objects;
    };
    // Flag 1 turns the editor's exemptions off, so the second case ends like the third, where
    // nothing is being edited.
    const struct
    {
        std::uint32_t flags;
        bool editing;
        std::vector<SceneObject*> kept;
    } cases[] = {
        {0, true, {&editorVisible, &selected, &neverCulled}},
        {1, true, {&neverCulled}},
        {0, false, {&neverCulled}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " editing " << c.editing);
        EXPECT_EQ(survivors(c.flags, c.editing), c.kept);
    }

    // Environment objects take the frustum test; an extra plane drops what
    // lies wholly behind it even when the frustum admits it.
    EditorBox ahead(unit, Point3F(0, 20, 0), EnvironmentObjectType);
    EditorBox nearer(unit, Point3F(0, 5, 0), EnvironmentObjectType);
    // The plane gives y - 10. The nearer box spans y 4 to 6 and stays negative, so it is dropped;
    // the other spans 19 to 21 and stays positive.
    const Plane3F beyondTen[] = {{0, 1, 0, -10}};
    mContext.setExtraPlanes(PlaneSet(beyondTen, 1));
    std::vector<SceneObject*> objects{&nearer, &ahead};
    objects.resize(mContext.cullObjects(objects.data(), 2, 0));
    EXPECT_EQ(objects, std::vector<SceneObject*>{&ahead});
    mContext.setExtraPlanes(PlaneSet());
}

TEST_F(SceneCullingTest, SceneSettingsAreScriptGlobals)
{
    test::ScriptEngine engine;
    SceneManager::initPersistFields();
    // initPersistFields ties the script variable to the static, so text written through the
    // console arrives there as an integer.
    Con::setVariableText("$Scene::maxOccludersPerZone", "-5");
    EXPECT_EQ(SceneManager::smMaxOccludersPerZone, -5);
    EXPECT_FLOAT_EQ(Con::getVariableFloat("$Scene::occluderMinWidthPercentage"), 0.1f);
    // Below 0 no occluder is kept.
    ZoneCullingState state;
    const Plane3F everything[] = {{0, 0, 0, 1}};
    ZoneCullingState::Node node{CullingVolume(CullingVolume::Occluder, PlaneSet(everything, 1)), nullptr};
    state.volumes = &node;
    state.hasOccluders = true;
    // The occluder would hide everything, but with a limit of -5 it is discarded. No includer is
    // left to admit the box either, so the answer is Outside and not Occluded.
    EXPECT_EQ(state.test(Box3F(0, 0, 0, 1, 1, 1), false), ZoneCullingState::Outside);
    SceneManager::consoleShutdown();
    // The static outlives this test, and AZoneKeepsItsLargestOccludersFirst relies on a limit of
    // four.
    SceneManager::smMaxOccludersPerZone = 4;
}
