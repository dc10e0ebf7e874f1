// Drawing decals on the recording device: batches by size, material and
// saving, fading by screen size and age, the switch that stops it all,
// growth with its clips, and the end-of-frame buffer pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "materials/materialManager.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalDataFile.h"
#include "qnr/decal/decalFixture.h"
#include "qnr/decal/decalManager.h"
#include "qnr/level/zone.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "support/testLightManager.h"
#include "support/testMaterial.h"

namespace
{
// Draws decals through a DecalManager on a recording graphics device and checks the batches it
// submits. A collecting bin in the fixture's render pass copies what it needs from a batch as it
// arrives, so a test can look at the values after the frame is cleared. Tests add decals with
// hand-made geometry, move simulated time forward, call render() and compare the returned batches
// and the decals that remain. Console variables and a zone culling switch are process-wide state:
// the fixture sets some of them up and puts them back at the end.
const Point3F kRenderUp(0.0f, 0.0f, 1.0f);
const Point3F kRenderEast(1.0f, 0.0f, 0.0f);

/// What a decal batch was submitted with.
struct Submitted
{
    std::uint32_t vertices;
    std::uint32_t primitives;
    // Equals the decal data's renderPriority for a batch of saved decals and 0xFFFFFFFF for a
    // batch that holds an unsaved one.
    std::uint32_t primaryKey;
    /// The alpha byte of the batch's first vertex.
    std::uint8_t alpha;
    BaseMatInstance* material;
    std::vector<LightInfo*> lights;
};

// Takes the place of the normal decal bin in the pass. Its render() is empty, so a submission is
// recorded but never drawn.
class DecalBatchBin : public RenderBinManager
{
public:
    DecalBatchBin() : RenderBinManager(RenderPassManager::RIT_Decal, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override
    {
        // The cast is unchecked: it relies on the decal type this bin was registered for being
        // submitted as geometry instances.
        auto* mesh = static_cast<GeometryRenderInst*>(inst);
        // Locking a single vertex is enough to read the alpha byte, which is color[3]. If the lock
        // yields null, the recorded alpha is 0.
        const auto* first = static_cast<const DecalVertex*>((*mesh->vertBuff)->lock(0, 1));
        // Values and light pointers are copied out here, because render() clears the pass before
        // its caller looks at them.
        batches.push_back({mesh->prim->numVertices, mesh->prim->numPrims, mesh->primaryKey,
                           first ? first->color[3] : std::uint8_t(0), mesh->matInst,
                           std::vector<LightInfo*>(std::begin(mesh->lights), std::end(mesh->lights))});
        (*mesh->vertBuff)->unlock();
    }
    void render(SceneRenderState*) override {}
    std::vector<Submitted> batches;
};

/// A manager in a client scene, seen by a camera at the origin looking
/// along y; decals are given their geometry by hand.
class DecalRenderTest : public ::testing::Test
{
protected:
    DecalRenderTest()
    {
        Con::setVariable("$Client::MissionFile", "m.mis");
        // With zone culling off, no decal is left out on account of its zone, so the batches
        // depend on size, age and flags.
        SceneManager::smDisableZoneCulling = true;
        mPass = new RenderPassManager;
        EXPECT_TRUE(mPass->addToSim());
        mPass->addManager(mBin = new DecalBatchBin);
        mData = test::registeredDecalData("drRock");
        // A size of 1 keeps the arithmetic in distanceFor() and in the growth test simple.
        mData->size = 1.0f;
    }
    ~DecalRenderTest() override
    {
        // The body runs before the members are destroyed, so the decals are dropped while the
        // datablocks, the device and the script engine still exist.
        mManager.clearData();
        mPass->deleteObject();
        SceneManager::smDisableZoneCulling = false;
        Con::setVariable("$Client::MissionFile", "");
        // The tests change these two variables, one to stop decals and one to stop pooling.
        // Resetting them here covers a test that ends early on a failed ASSERT.
        Con::setVariable("$pref::Decals::enabled", "1");
        Con::setVariable("$Decals::poolBuffers", "1");
    }

    SceneCameraView camera() const
    {
        ViewFrustum frustum;
        // A 90 degree perspective view with planes at 0.1 and 500. A decal at (0, 10, 0) is
        // straight ahead, and a light 2000 units away lies beyond the far plane.
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 500.0f, MatrixF(true));
        return SceneCameraView(RectI(0, 0, 300, 300), frustum, MatrixF(true), MatrixF(true));
    }
    /// A decal with vertices of geometry and no clip pending.
    DecalInstance* decal(std::uint32_t vertices, std::uint8_t flags, const Point3F& at = Point3F(0, 10, 0),
                         DecalData* data = nullptr)
    {
        DecalInstance* made =
            mManager.addDecal(at, kRenderUp, kRenderEast, data ? data : mData, 1.0f, 0, flags);
        EXPECT_NE(made, nullptr);
        // With the flag left on, prepareRender() would clip the decal and replace the geometry
        // made below.
        made->flags &= std::uint8_t(~ClipDecal);
        // Both counts have to be set before allocGeometry(), which makes the storage the indices
        // are then written to.
        made->vertexCount = vertices;
        // Three indices make one triangle whatever the vertex count, so a batch's primitive count
        // equals the number of its decals.
        made->indexCount = 3;
        mManager.allocGeometry(made);
        for (std::uint16_t i = 0; i < 3; ++i)
            made->indices[i] = i;
        return made;
    }
    std::vector<Submitted> render()
    {
        // Emptying the bin first makes the result hold this frame alone, even when a test renders
        // several times.
        mBin->batches.clear();
        SceneRenderState state(&mScene, SPT_Diffuse, camera(), mPass);
        mManager.prepareRender(&state);
        // Copied before clearFrame(). The end-of-frame event is not raised here, so the frame's
        // buffers stay with the manager until a test raises it.
        std::vector<Submitted> batches = mBin->batches;
        mPass->clearFrame();
        return batches;
    }
    /// The distance at which a decal of the test's size is that many pixels tall.
    float distanceFor(float pixels)
    {
        SceneRenderState state(&mScene, SPT_Diffuse, camera(), mPass);
        const float scale = state.getWorldToScreenScale().y;
        // Solves pixels = size * scale / (distance - size / 2) for the distance. With size 1 and a
        // scale of 150, 20 pixels give 150 / 20 + 0.5 = 8 units.
        return mData->size * scale / pixels + mData->size * 0.5f;
    }

    // Members are destroyed in reverse order: the manager goes first, then the scene, the device,
    // the kernel and last the script engine. Keep this order, since the later ones work on top of
    // the earlier ones.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    test::MountedFolder mFolder{"decalrender"};
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    DecalBatchBin* mBin = nullptr;
    DecalData* mData = nullptr;
    DecalManager mManager;
};
} // namespace

TEST_F(DecalRenderTest, BatchesStayBelowTheBufferSizes)
{
    const struct
    {
        std::uint32_t first;
        std::uint32_t second;
        // 3000 + 3000 = 6000 vertices need two batches, while 2999 + 3000 = 5999 fit in one. A
        // batch therefore has to stay below 6000 and may not reach it.
        std::size_t batches;
    } cases[] = {{3000, 3000, 2}, {2999, 3000, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // Without this the decals of the first case would be drawn again and counted in the
        // second.
        mManager.clearData();
        decal(c.first, SaveDecal | PermanentDecal);
        decal(c.second, SaveDecal | PermanentDecal);
        const std::vector<Submitted> batches = render();
        ASSERT_EQ(batches.size(), c.batches);
        EXPECT_EQ(batches[0].primaryKey, mData->renderPriority);
        if (c.batches == 1)
        {
            EXPECT_EQ(batches[0].vertices, c.first + c.second);
        }
    }
}

TEST_F(DecalRenderTest, TheLastUnsavedAndFirstSavedDecalShareADynamicBatch)
{
    // The two differ in SaveDecal and in vertex count, and the saved one is added first. Sharing a
    // batch gives 10 + 20 = 30 vertices and two triangles, and the key is the unsaved kind even
    // though a saved decal is in it.
    decal(10, SaveDecal | PermanentDecal);
    decal(20, PermanentDecal);
    const std::vector<Submitted> batches = render();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].vertices, 30u);
    EXPECT_EQ(batches[0].primitives, 2u);
    EXPECT_EQ(batches[0].primaryKey, 0xFFFFFFFFu);
}

TEST_F(DecalRenderTest, SmallDecalsFadeAndTheSmallestAreSkipped)
{
    mData->fadeStartPixelSize = 30.0f;
    mData->fadeEndPixelSize = 10.0f;
    // Halfway between the two limits: (20 - 10) / (30 - 10) = 0.5, and 0.5 * 255 = 127.5 is cut to
    // an alpha of 127. Flags of 0 leave the decal free to age, which the second half needs.
    DecalInstance* half = decal(3, 0, Point3F(0, distanceFor(20.0f), 0));
    std::vector<Submitted> batches = render();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].alpha, 127);

    // Too small: not drawn, and not aged either.
    half->position.y = distanceFor(9.0f);
    // The position was written directly, so the manager has to be told before it can file the
    // decal under its new place.
    mManager.notifyDecalModified(half);
    // This is past the whole life and fade. Had the decal been aged before the size test, it would
    // be gone and its visibility would not still be 1.
    Sim::advanceTime(std::uint32_t(mData->lifeSpan + mData->fadeTime + 10));
    EXPECT_TRUE(render().empty());
    EXPECT_EQ(half->visibility, 1.0f);
    EXPECT_NE(mManager.getDataFile()->getSpheres().size(), 0u);
}

TEST_F(DecalRenderTest, ExpiredDecalsFadeThenGo)
{
    mData->lifeSpan = 1000;
    mData->fadeTime = 1000;
    DecalInstance* aging = decal(3, 0);
    // 1500 ms is 500 ms into a fade of 1000 ms, so visibility is 1 - 500 / 1000 = 0.5 and the
    // alpha byte is 127.
    Sim::advanceTime(1500);
    std::vector<Submitted> batches = render();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_FLOAT_EQ(aging->visibility, 0.5f);
    EXPECT_EQ(batches[0].alpha, 127);
    // The age is now exactly lifeSpan + fadeTime = 2000 ms, and at that limit the decal is already
    // removed. The pointer aging must not be used from here on.
    Sim::advanceTime(500);
    EXPECT_TRUE(render().empty());
    EXPECT_TRUE(mManager.getDataFile()->getSpheres().empty());

    // Without a fade time it goes as soon as it expires.
    mData->fadeTime = 0;
    decal(3, 0);
    // One millisecond past the life of 1000 ms. With a fade time of 0 there is no fade to divide
    // by, so the decal has to go straight away.
    Sim::advanceTime(1001);
    EXPECT_TRUE(render().empty());
    EXPECT_TRUE(mManager.getDataFile()->getSpheres().empty());
}

TEST_F(DecalRenderTest, SwitchedOffDecalsNeitherDrawNorAge)
{
    mData->lifeSpan = 1000;
    decal(3, 0);
    Con::setVariable("$pref::Decals::enabled", "0");
    // Five times the life span. The sphere that is still there shows that the switch stops the
    // ageing and removal as well as the drawing.
    Sim::advanceTime(5000);
    EXPECT_TRUE(render().empty());
    EXPECT_EQ(mManager.getDataFile()->getSpheres().size(), 1u);
    Con::setVariable("$pref::Decals::enabled", "1");
}

/// Counts clips and gives every clip one triangle.
class ClipCountingManager : public DecalManager
{
public:
    // Replaces clipping against the scene, which is empty here, and reports success so the decal
    // keeps its geometry.
    bool clipDecal(DecalInstance* decal, std::vector<Point3F>*, const Point2F*) override
    {
        ++clips;
        // The old geometry is freed before the counts change, and the new one is allocated after,
        // so both calls see the counts that belong to their geometry.
        freeGeometry(decal);
        decal->vertexCount = 3;
        decal->indexCount = 3;
        allocGeometry(decal);
        for (std::uint16_t i = 0; i < 3; ++i)
            decal->indices[i] = i;
        return true;
    }
    int clips = 0;
};

TEST_F(DecalRenderTest, AGrowingDecalClipsEachFrameUntilGrown)
{
    // A local manager is used so that clips are counted; the fixture's own manager stays empty.
    ClipCountingManager manager;
    mData->growSize = 3.0f;
    mData->growTime = 1000;
    DecalInstance* pool = manager.addDecal(Point3F(0, 10, 0), kRenderUp, kRenderEast, mData, 1.0f, 0,
                                           PermanentDecal | GrowingDecal);
    ASSERT_NE(pool, nullptr);
    SceneRenderState state(&mScene, SPT_Diffuse, camera(), mPass);
    // Growth is linear from 1 to 3 over 1000 ms. At 250, 500 and 1000 ms the size is 1 + 2 * 0.25
    // = 1.5, then 2 and 3, and at 1500 ms it stays at 3.
    const float sizes[] = {1.5f, 2.0f, 3.0f, 3.0f};
    for (int frame = 0; frame < 4; ++frame)
    {
        Sim::advanceTime(frame < 2 ? 250 : 500);
        manager.prepareRender(&state);
        EXPECT_FLOAT_EQ(pool->size, sizes[frame]) << frame;
    }
    // Three growing frames and the one that reached the full size.
    EXPECT_EQ(manager.clips, 3);
    EXPECT_FALSE(pool->flags & GrowingDecal);
    // The pass gives up the submitted instances before the local manager drops the decals they
    // were made from.
    mPass->clearFrame();
    manager.clearData();
}

TEST_F(DecalRenderTest, TheEndOfTheFramePoolsOrFreesTheBuffers)
{
    decal(3, SaveDecal | PermanentDecal);
    ASSERT_EQ(render().size(), 1u);
    EXPECT_EQ(mManager.getFrameBufferCount(), 1u);
    // The manager listens for this device event. It moves the buffers used in the frame into the
    // pool, so the frame count falls to 0 and the pool count rises to 1.
    GFXDevice::raiseDeviceEvent(GFXDevice::deEndOfFrame);
    EXPECT_EQ(mManager.getFrameBufferCount(), 0u);
    EXPECT_EQ(mManager.getPooledBufferCount(), 1u);
    // The next frame takes the pooled pair again.
    ASSERT_EQ(render().size(), 1u);
    EXPECT_EQ(mManager.getPooledBufferCount(), 0u);
    // The variable is read when the event arrives, so the pair taken for the second frame is freed
    // instead of being pooled again.
    Con::setVariable("$Decals::poolBuffers", "0");
    GFXDevice::raiseDeviceEvent(GFXDevice::deEndOfFrame);
    EXPECT_EQ(mManager.getFrameBufferCount(), 0u);
    EXPECT_EQ(mManager.getPooledBufferCount(), 0u);
}

TEST_F(DecalRenderTest, TheSpheresShowOnlyInTheEditorWhenAskedFor)
{
    // The spheres are submitted as editor objects and not as decal batches, so the fixture's bin
    // would not see them.
    auto* editorBin = new RenderObjectMgr(RenderPassManager::RIT_Editor, 1.0f, 1.0f);
    mPass->addManager(editorBin);
    decal(3, SaveDecal | PermanentDecal);
    const struct
    {
        bool editing;
        const char* debugRender;
        // Both the editor flag and the console variable are needed: switching off either one
        // brings the count to 0.
        std::uint32_t submitted;
    } cases[] = {{true, "1", 1}, {false, "1", 0}, {true, "0", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.submitted);
        gEditingMission = c.editing;
        Con::setVariable("$Decals::debugRender", c.debugRender);
        SceneRenderState state(&mScene, SPT_Diffuse, camera(), mPass);
        mManager.prepareRender(&state);
        EXPECT_EQ(editorBin->getElementCount(), c.submitted);
        // Drawing them goes through without a fault.
        mPass->renderBins(&state);
    }
    // The fixture's destructor does not reset these two, so the test has to do it.
    gEditingMission = false;
    Con::setVariable("$Decals::debugRender", "0");
}

TEST_F(DecalRenderTest, InAZonedSceneASphereTakesTheZonesOfTheCubeAroundIt)
{
    ASSERT_NE(decal(3, 0), nullptr);
    ASSERT_NE(mManager.getDataFile(), nullptr);
    ASSERT_EQ(mManager.getDataFile()->getSpheres().size(), 1u);
    // The reference stays valid until the end because no decal is added or removed after this.
    DecalSphere& sphere = *mManager.getDataFile()->getSpheres()[0];
    const Point3F c = sphere.worldSphere.center;
    const float r = sphere.worldSphere.radius;
    ASSERT_GT(r, 0.0f);
    // One zone reaches into the cube of the sphere's diameter only between
    // half the radius and the radius; the other stays clear of the cube.
    Zone near;
    Zone far;
    near.setScale(Point3F(r, r, r));
    far.setScale(Point3F(r, r, r));
    MatrixF at(true);
    // A unit box scaled by r reaches r / 2 either way, so this zone spans 0.75r to 1.75r from the
    // centre and overlaps a cube that ends at r. A cube of half that size would end at 0.5r and
    // miss it.
    at.setPosition(c + Point3F(1.25f * r, 0, 0));
    near.setTransform(at);
    // This zone spans 2.5r to 3.5r and so stays outside the cube.
    at.setPosition(c + Point3F(3.0f * r, 0, 0));
    far.setTransform(at);
    ASSERT_TRUE(mScene.registerSceneObject(&near));
    ASSERT_TRUE(mScene.registerSceneObject(&far));
    // The new zones get their ids here. It has to come before render(), which fills in the
    // sphere's zone list.
    mScene.getZoneManager()->updateZoningState();
    ASSERT_GT(mScene.getZoneManager()->getNumZones(), 1u);

    (void)render();
    const auto has = [&](const Zone& zone)
    {
        return std::find(sphere.zones.begin(), sphere.zones.end(), std::uint32_t(zone.getFirstZoneId())) !=
               sphere.zones.end();
    };
    EXPECT_TRUE(has(near));
    EXPECT_FALSE(has(far));
    // The zones are locals while the scene is a member, so they have to leave the scene before
    // they are destroyed.
    mScene.unregisterSceneObject(&far);
    mScene.unregisterSceneObject(&near);
}

TEST_F(DecalRenderTest, ForwardLitBatchesShareTheLightsAroundTheCamera)
{
    test::TestLightManager lights("DecalRenderTestLM", "DRTLM");
    lights.activate(nullptr);
    LightInfo sun;
    lights.setSpecialLight(LightManager::slSunLightType, &sun);
    // Four lights within the camera's far distance, one beyond it.
    LightInfo near[4];
    LightInfo far;
    const auto point = [](LightInfo& light, const Point3F& at)
    {
        // Colour, range and priority are the same for all the point lights, so distance is what
        // separates them.
        light.setType(LightInfo::Point);
        light.setColor(ColorF(1, 1, 1, 1));
        light.setRange(10.0f);
        light.setPosition(at);
        light.setPriority(1.0f);
    };
    for (int i = 0; i < 4; ++i)
        point(near[i], Point3F(float(i), 50.0f + float(i), 0));
    point(far, Point3F(0, 2000, 0));
    // The far light is registered too, so its absence later comes from the query and not from the
    // setup.
    for (LightInfo* light : {&near[0], &near[1], &near[2], &near[3], &far})
        lights.addFrameLight(light);

    // Saved batches go in the order their materials were made.
    MaterialManager materials;
    std::vector<test::TestMaterial*> made;
    std::vector<DecalData*> data;
    // The lit material sits in the middle, which gives one flat batch before the lights are
    // gathered and one after.
    for (const char* name : {"drFlatFirst", "drLit", "drFlatAfter"})
    {
        auto* material = new test::TestMaterial;
        material->assignName(name);
        material->forwardLit = std::string(name) == "drLit";
        ASSERT_TRUE(material->addToSim());
        made.push_back(material);
        DecalData* datablock = test::registeredDecalData(nullptr);
        // The name is set after the helper has preloaded the datablock, so the material is looked
        // up by name after that point.
        datablock->material = name;
        data.push_back(datablock);
    }
    for (DecalData* datablock : data)
        decal(3, SaveDecal | PermanentDecal, Point3F(0, 10, 0), datablock);

    const std::vector<Submitted> batches = render();
    ASSERT_EQ(batches.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(batches[i].material, nullptr) << i;
        EXPECT_EQ(batches[i].material->getMaterial(), made[i]) << i;
    }
    // Before a forward-lit batch no light is gathered.
    EXPECT_EQ(std::count(batches[0].lights.begin(), batches[0].lights.end(), nullptr), 8);
    // The query keeps four: the sun first, then the nearest lights; never the far one.
    const std::vector<LightInfo*>& lit = batches[1].lights;
    EXPECT_EQ(lit[0], &sun);
    // The array is contiguous, so a range check accepts any of its four lights without fixing
    // their order. Three of them fit beside the sun.
    for (std::uint32_t i = 1; i < 4; ++i)
        EXPECT_TRUE(lit[i] >= &near[0] && lit[i] <= &near[3]) << i;
    // The instance has eight light slots; four are filled and the rest stay null.
    EXPECT_EQ(std::count(lit.begin(), lit.end(), nullptr), 4);
    EXPECT_EQ(std::find(lit.begin(), lit.end(), &far), lit.end());
    // Every later batch takes the same lights.
    EXPECT_EQ(batches[2].lights, lit);

    // The decals go before the materials they are drawn with, and the light manager is deactivated
    // while the sun and the point lights still exist.
    mManager.clearData();
    for (test::TestMaterial* material : made)
        material->deleteObject();
    lights.deactivate();
}

// A projected shadow's decal data names no material: it draws with the
// instance its owner gave it, not with the warning material that stands in
// for the missing name.
TEST_F(DecalRenderTest, DataWithoutAMaterialNameDrawsWithTheInstanceItWasGiven)
{
    MaterialManager materials;
    // The warning material is really registered, so a wrong fallback would find it and show up as
    // a different instance.
    auto* warning = new test::TestMaterial;
    warning->assignName("WarningMaterial");
    ASSERT_TRUE(warning->addToSim());
    test::TestMaterial given;
    DecalData* datablock = test::registeredDecalData(nullptr);
    datablock->materialInstance.reset(given.createMatInstance());
    // The datablock owns the instance; this plain pointer is kept for comparing.
    BaseMatInstance* instance = datablock->materialInstance.get();
    decal(3, PermanentDecal, Point3F(0, 10, 0), datablock);

    // The second frame checks that the given instance is still in place after it has been drawn
    // once.
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::vector<Submitted> batches = render();
        ASSERT_EQ(batches.size(), 1u) << frame;
        EXPECT_EQ(batches[0].material, instance) << frame;
    }
    mManager.clearData();
    // The datablock's instance was made from a material on the stack, so the datablock is deleted
    // before that material goes out of scope.
    datablock->deleteObject();
    warning->deleteObject();
}
