// Projected shadows under basic lighting: which objects get a shadow plug-in,
// the 5 ms budget of shadow renders, and how a shadow places its decal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/module.h"
#include "lighting/basic/basicSceneObjectLightingPlugin.h"
#include "lighting/basic/projectedShadow.h"
#include "lighting/sceneLightingFixture.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "lighting/shadowMap/shadowMatHook.h"
#include "materials/matInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "math/viewFrustum.h"
#include "platform/platformTimer.h"
#include "postFx/postEffect.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "qnr/shapes/shapeBase.h"
#include "renderInstance/renderBinManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testLightManager.h"
#include "ts/tsRenderState.h"

namespace
{
/// A decal manager that counts its clips.
class CountingDecalManager : public DecalManager
{
public:
    // The count goes up before the base class runs, so it tells how often the shadow asked for a
    // clip, whatever that clip found. The depth is read through its pointer, so a caller reaching
    // this override has to pass one.
    bool clipDecal(DecalInstance* decal, std::vector<Point3F>* extra, const Point2F* depth) override
    {
        ++clips;
        lastDepth = *depth;
        return DecalManager::clipDecal(decal, extra, depth);
    }
    int clips = 0;
    Point2F lastDepth{0.0f, 0.0f};
};

/// A box of some type, a ghost on the client or a server object.
class CasterBox : public test::BoxSceneObject
{
public:
    // The default position puts the box's bottom at z = 11, one unit above the ground boxes of
    // these tests, whose top is at z = 10. The box is 2 high, so its centre is at z = 12.
    CasterBox(std::uint32_t mask, bool client, const Point3F& at = Point3F(0, 0, 11))
        : BoxSceneObject(Box3F(-0.5f, -0.5f, 0, 0.5f, 0.5f, 2), at, mask)
    {
        // The flag is set before the box is added to a scene, so whatever looks at the object
        // there already sees a ghost.
        if (client)
            mNetFlags |= ClientGhost;
    }
};

/// A client shape of a datablock without a shape file, over the ground.
class ClientShape : public ShapeBase
{
public:
    explicit ClientShape(ShapeBaseData* data)
    {
        mNetFlags |= ClientGhost;
        setTypeMask(PlayerObjectType);
        (void)setDataBlock(data);
        // The box and the transform come after the datablock, so these values stand whatever
        // setting the datablock did to them.
        setObjBox(Box3F(-0.5f, -0.5f, 0, 0.5f, 0.5f, 2));
        MatrixF at(true);
        at.setPosition(Point3F(0, 0, 11));
        setTransform(at);
    }
};

/// A timer that reads 3 ms more at every reading since its reset.
class ThreeMsTimer : public PlatformTimer
{
public:
    // The reading is taken before the count goes up, so calls after a reset give 0, 3, 6 and so
    // on. Time passes only by being read, which makes the budget test independent of the machine's
    // speed.
    std::uint32_t getElapsedMs() override { return 3 * mReadings++; }
    void reset() override { mReadings = 0; }

private:
    std::uint32_t mReadings = 0;
};

/// A plug-in of a fixed score that records when it draws.
class ScoredPlugin : public BasicSceneObjectLightingPlugin
{
public:
    // The draw list is held by reference and shared between plug-ins, so it must outlive them.
    // Constructing the plug-in is enough to enter it into the plug-in list; no factory is needed.
    ScoredPlugin(SceneObject* parent, float score, std::vector<float>& draws)
        : BasicSceneObjectLightingPlugin(parent), mScoreValue(score), mDraws(draws)
    {
    }
    void refreshShadow(const SceneRenderState*) override { ++refreshes; }
    // Nothing is rendered. The score goes onto the shared list, so the order of the list is the
    // order of drawing.
    void drawShadow(const SceneRenderState*) override { mDraws.push_back(mScoreValue); }
    float getScore() const override { return mScoreValue; }
    float mScoreValue;
    std::vector<float>& mDraws;
    int refreshes = 0;
};

/// A shadow caster that draws one mesh, its material passed through the
/// state's override, and notes what the state it drew for said.
class MeshCaster : public CasterBox
{
public:
    explicit MeshCaster(BaseMatInstance* material) : CasterBox(PlayerObjectType, true), mMaterial(material) {}
    // The state's values are copied here because the shadow's state need not exist any more when
    // the test looks at them. Then one mesh is handed to the state's own render pass, as a real
    // object would do.
    void prepareRender(SceneRenderState* state) override
    {
        ++prepared;
        passType = state->getScenePassType();
        zoneCullingOff = state->getCullingContext().isZoneCullingDisabled();
        worldToScreen = state->getWorldToScreenScale();
        camera = state->getCameraTransform().getPosition();
        BaseMatInstance* material = mMaterial;
        // The delegate is how a shadow render swaps in its own material. If the caster ignored it,
        // the bin would receive the diffuse material and the comparison with the hook's material
        // would fail.
        if (state->getMaterialDelegate())
            material = state->getMaterialDelegate()(material);
        GeometryRenderInst* mesh = state->getRenderPass()->allocMeshInst();
        // The type has to match the one MaterialKeepingBin is constructed with, so that the pass
        // hands the mesh to that bin.
        mesh->setType(RenderPassManager::RIT_Mesh);
        mesh->matInst = material;
        state->getRenderPass()->addInst(mesh);
    }
    BaseMatInstance* mMaterial;
    int prepared = 0;
    // Starts at -1 so that a caster which was never prepared cannot be taken for one drawn in a
    // real pass.
    std::int32_t passType = -1;
    bool zoneCullingOff = false;
    Point2F worldToScreen{0.0f, 0.0f};
    Point3F camera{0.0f, 0.0f, 0.0f};
};

/// Keeps the materials of the meshes it is given and counts its renders.
class MaterialKeepingBin : public RenderBinManager
{
public:
    MaterialKeepingBin() : RenderBinManager(RenderPassManager::RIT_Mesh, 1.0f, 1.0f) {}
    // The pointers pile up until the test clears them, so each case has to start with an empty
    // list.
    void addElement(RenderInst* inst) override { materials.push_back(getRenderInstMaterial(inst)); }
    void render(SceneRenderState*) override { ++renders; }
    std::vector<BaseMatInstance*> materials;
    int renders = 0;
};

/// A filter that notes its runs and hands back a texture of its own of the
/// same size, or, drawing elsewhere, nothing.
class RecordingShadowFilter : public PostEffect
{
public:
    void renderEffect(const SceneRenderState* state, GFXTexHandle& inOutTex, const RectI*) override
    {
        ++runs;
        withState = state != nullptr;
        // The input is noted before the handle is freed. Afterwards the pointer may no longer
        // refer to a living texture, so it serves only to show that there was one; its width is
        // copied for the same reason.
        input = inOutTex.getPointer();
        inputWidth = input ? input->getWidth() : 0;
        // Emptying the handle first gives both outcomes from one path: with handBack set a new
        // texture of the same width is allocated, and without it the caller gets an empty handle
        // and output stays null.
        inOutTex.free();
        if (handBack)
            (void)inOutTex.allocate(std::uint32_t(inputWidth), std::uint32_t(inputWidth), GFXFormatR8G8B8A8,
                                    &PostFxTargetProfile, String("filtered"));
        output = inOutTex.getPointer();
    }
    bool handBack = true;
    int runs = 0;
    // Starts as true, so an expectation that it is false can pass only if the filter really ran
    // without a state.
    bool withState = true;
    GFXTextureObject* input = nullptr;
    std::int32_t inputWidth = 0;
    GFXTextureObject* output = nullptr;
};

/// The materials and the named render pass a shadow texture draws with,
/// for the length of a scope.
struct ShadowRenderSetup
{
    // The members exist before this body runs, so the material manager is already there when the
    // script creates WarningMaterial. The pass is named before it is registered, because the
    // shadow finds it by that name.
    ShadowRenderSetup()
    {
        Con::evaluateText("singleton Material(WarningMaterial) {};");
        rpm->assignName("BL_ProjectedShadowRPM");
        EXPECT_TRUE(rpm->addToSim());
    }
    // The pass goes first; the material manager, being a member, is destroyed only after this
    // body.
    ~ShadowRenderSetup() { rpm->deleteObject(); }
    // A copy would hold the same pass and delete it a second time.
    ShadowRenderSetup(const ShadowRenderSetup&) = delete;
    ShadowRenderSetup& operator=(const ShadowRenderSetup&) = delete;

    MaterialManager materials;
    RenderPassManager* rpm = new RenderPassManager;
};

class ProjectedShadowTest : public test::SceneLightingFixture
{
protected:
    ProjectedShadowTest()
    {
        // A vector light shining straight down keeps the geometry simple: light space is backed
        // off along +z and the shadow falls onto the ground below the box.
        mSun.setType(LightInfo::Vector);
        mSun.setDirection(Point3F(0, 0, -1));
        mSun.setCastShadows(true);
        ShadowMapManager::registerVariables();
        // The shadows' decals live in the mission's decal file.
        Con::setVariable("$Client::MissionFile", mMission.path("m.mis").c_str());
    }
    // The order matters. Casters leave the scene first, then the light manager is unset, and the
    // refresh makes the factory drop its plug-ins while the casters still live. The script
    // variables and the static flag outlast a test, so they are put back for the next one.
    ~ProjectedShadowTest() override
    {
        // A test may have removed a box itself, as the first one does with its vehicle, so only
        // boxes still in the scene's list are removed here.
        for (const auto& box : mCasters)
            if (std::find(mObjects.begin(), mObjects.end(), box.get()) != mObjects.end())
                remove(box.get());
        // Basic lighting is still active: the factory's plug-ins go with it.
        gClientSceneGraph->setLightManager(nullptr);
        mFactory.refresh();
        Con::setVariable("$Client::MissionFile", "");
        Con::setVariable("$Shadows::disable", "");
        Con::setVariable("$pref::Shadows::disable", "");
        // Bound to the shadow maps' scalar: back to its start value.
        Con::setVariable("$pref::Shadows::textureScalar", "1");
        ShadowMapPass::smShadowsDisabled = false;
    }

    CasterBox* caster(std::uint32_t mask, bool client, const Point3F& at = Point3F(0, 0, 11))
    {
        // The fixture owns the box. The returned pointer stays good when the vector grows, since
        // only the owning pointers move.
        mCasters.push_back(std::make_unique<CasterBox>(mask, client, at));
        add(mCasters.back().get());
        return mCasters.back().get();
    }
    /// From behind the casters, at (0, -20, 11), looking along +y.
    static SceneCameraView viewFromBehind()
    {
        ViewFrustum frustum;
        MatrixF eye(true);
        // The eye is 20 units in front of the default caster on the y axis and at its height, so a
        // caster at the origin is in view.
        eye.setPosition(Point3F(0, -20, 11));
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 500.0f, eye);
        return SceneCameraView(RectI(0, 0, 320, 200), frustum, MatrixF(true), MatrixF(true));
    }
    std::size_t pluginCount() const { return BasicSceneObjectLightingPlugin::getPluginList().size(); }

    /// The frame's lights for the light query.
    void lightFrame(LightInfo* light = nullptr)
    {
        // Clearing first leaves exactly one light for the query: the one passed in, or the sun
        // when there is none. The light is registered by address, so it must live until the
        // frame's lights are cleared or the manager is gone.
        mManager->clearFrameLights();
        if (light)
            mManager->addFrameLight(light);
        else
            mManager->setSpecialLight(LightManager::slSunLightType, &mSun);
    }

    test::MountedFolder mMission{"projshadow"};
    CountingDecalManager mDecals;
    BasicShadowPluginFactory mFactory;
    // Declared after the factory and the decal manager, so the boxes are destroyed before both.
    // That is why the destructor has to take the plug-ins off them beforehand.
    std::vector<std::unique_ptr<CasterBox>> mCasters;
    LightInfo mSun;
};
} // namespace

TEST_F(ProjectedShadowTest, EveryClientShadowCasterGetsOnePluginWhileBasicLightingIsActive)
{
    CasterBox* player = caster(PlayerObjectType, true);
    CasterBox* corpse = caster(CorpseObjectType, true);
    // Same type as the player, differing only in the ghost flag; the rock below is a ghost and
    // differs only in its type. Each thus tests one of the two conditions alone.
    CasterBox* serverPlayer = caster(PlayerObjectType, false);
    CasterBox* rock = caster(StaticShapeObjectType, true);
    mFactory.refresh();
    EXPECT_TRUE(mFactory.isEnabled());
    EXPECT_EQ(pluginCount(), 2u);
    EXPECT_NE(player->getLightingPlugin(), nullptr);
    EXPECT_NE(corpse->getLightingPlugin(), nullptr);
    EXPECT_EQ(serverPlayer->getLightingPlugin(), nullptr);
    EXPECT_EQ(rock->getLightingPlugin(), nullptr);

    // Objects added later get theirs from the scene's signal, and lose them
    // when removed.
    CasterBox* vehicle = caster(VehicleObjectType, true);
    // The signal is raised by hand, after the vehicle is in the scene. No refresh follows, so the
    // plug-in can come only from the factory's listener.
    SceneObject::getSceneObjectAddedSignal().notify(vehicle);
    EXPECT_NE(vehicle->getLightingPlugin(), nullptr);
    remove(vehicle);
    // The count falls back to the player's and the corpse's two, which shows that the plug-in
    // itself is gone and not just the vehicle's pointer to it.
    SceneObject::getSceneObjectRemovedSignal().notify(vehicle);
    EXPECT_EQ(vehicle->getLightingPlugin(), nullptr);
    EXPECT_EQ(pluginCount(), 2u);

    // Another manager takes every plug-in away; coming back brings them.
    test::TestLightManager advanced("Advanced Lighting Test", "ADVT");
    // The other manager is a local, so the scene is switched back to the fixture's manager before
    // it goes out of scope.
    ASSERT_TRUE(gClientSceneGraph->setLightManager(&advanced));
    mFactory.refresh();
    EXPECT_EQ(pluginCount(), 0u);
    EXPECT_EQ(player->getLightingPlugin(), nullptr);
    ASSERT_TRUE(gClientSceneGraph->setLightManager(mManager.get()));
    mFactory.refresh();
    EXPECT_EQ(pluginCount(), 2u);

    // So does switching shadows off.
    Con::setVariable("$Shadows::disable", "1");
    mFactory.refresh();
    EXPECT_EQ(pluginCount(), 0u);
    Con::setVariable("$Shadows::disable", "0");
    mFactory.refresh();
    EXPECT_EQ(pluginCount(), 2u);

    // Clearing the decals drops every shadow; the next update makes new ones.
    lightFrame();
    // The cast relies on the factory handing out this class. The shadow is not made with the
    // plug-in but by refreshShadow(), so that call has to come before getShadow().
    auto* plugin = static_cast<BasicSceneObjectLightingPlugin*>(player->getLightingPlugin());
    plugin->refreshShadow(nullptr);
    ASSERT_NE(plugin->getShadow(), nullptr);
    // Only the shadow goes; the plug-in stays on the player and can still be asked.
    mDecals.clearData();
    EXPECT_EQ(plugin->getShadow(), nullptr);
}

TEST_F(ProjectedShadowTest, TheModulesFactoryFollowsTheShadowSwitches)
{
    Module* module = EngineModuleManager::findModule("BasicSceneObjectLightingPlugin");
    ASSERT_NE(module, nullptr);
    // Shuts the module down when an assertion leaves the test early. On the full path shutdown()
    // has already been called below, so it runs twice and has to bear that.
    struct ModuleScope
    {
        Module* module;
        ~ModuleScope() { module->shutdown(); }
    } scope{module};
    module->initialize();
    BasicShadowPluginFactory* factory = BasicShadowPluginFactory::get();
    ASSERT_NE(factory, nullptr);
    caster(PlayerObjectType, true);
    caster(ItemObjectType, true);
    factory->refresh();
    ASSERT_EQ(pluginCount(), 2u);

    // Either switch takes the plug-ins away; they come back once both are
    // clear, with no one asking the factory.
    const struct
    {
        const char* variable;
        const char* value;
        // The plug-ins expected after the step. In the third step one switch is cleared while the
        // other is still set, so the count stays 0; the fourth clears the second one and both
        // objects get theirs back.
        std::size_t plugins;
    } steps[] = {
        {"$pref::Shadows::disable", "1", 0}, {"$Shadows::disable", "1", 0},
        {"$pref::Shadows::disable", "0", 0}, {"$Shadows::disable", "0", 2},
        {"$Shadows::disable", "1", 0},       {"$Shadows::disable", "0", 2},
    };
    for (const auto& step : steps)
    {
        Con::setVariable(step.variable, step.value);
        EXPECT_EQ(pluginCount(), step.plugins) << step.variable << " = " << step.value;
        EXPECT_EQ(factory->isEnabled(), step.plugins != 0) << step.variable << " = " << step.value;
    }

    // Shutting down takes the plug-ins back; the switches reach no factory
    // afterwards.
    module->shutdown();
    EXPECT_EQ(BasicShadowPluginFactory::get(), nullptr);
    EXPECT_EQ(pluginCount(), 0u);
    // Switching off and then on again matters here: the second change is the one that would bring
    // plug-ins back if a listener were still connected.
    Con::setVariable("$Shadows::disable", "1");
    Con::setVariable("$Shadows::disable", "0");
    EXPECT_EQ(pluginCount(), 0u);
}

TEST_F(ProjectedShadowTest, ShadowsRenderBestScoreFirstWithinFiveMilliseconds)
{
    mManager->setTimer(std::make_unique<ThreeMsTimer>());
    // A run without plug-ins must still write its statistics. They are read with a default of -1,
    // so a variable that was never set fails instead of passing for 0.
    mManager->updateShadowsBeforeRender(gClientSceneGraph, nullptr);
    for (const char* name :
         {"$BasicLightManagerStats::activePlugins", "$BasicLightManagerStats::shadowsUpdated",
          "$BasicLightManagerStats::elapsedUpdateMs"})
        EXPECT_EQ(Con::getVariableInt(name, -1), 0) << name;

    CasterBox* a = caster(PlayerObjectType, true);
    CasterBox* b = caster(PlayerObjectType, true);
    CasterBox* c = caster(PlayerObjectType, true);
    std::vector<float> draws;
    // Large but drawn a moment ago, small but drawn 5 s ago, and a third.
    auto first = std::make_unique<ScoredPlugin>(a, 2.3f, draws);
    // The plug-ins are created in the order 2.3, 5.1, 1.0, so drawing them in order of creation
    // would give a different list from drawing by score.
    auto second = std::make_unique<ScoredPlugin>(b, 5.1f, draws);
    auto third = std::make_unique<ScoredPlugin>(c, 1.0f, draws);
    // The timer reads 0 before the 5.1 shadow and 3 before the 2.3 one, both within 5 ms. The next
    // reading, 6, ends the drawing before the 1.0 shadow, and that 6 is the elapsed time reported.
    mManager->updateShadowsBeforeRender(gClientSceneGraph, nullptr);
    EXPECT_EQ(draws, (std::vector<float>{5.1f, 2.3f}));
    EXPECT_EQ(first->refreshes, 1);
    // Refreshing is outside the budget: the third plug-in is refreshed although its shadow is not
    // drawn.
    EXPECT_EQ(third->refreshes, 1);
    EXPECT_EQ(Con::getVariableInt("$BasicLightManagerStats::activePlugins"), 3);
    EXPECT_EQ(Con::getVariableInt("$BasicLightManagerStats::shadowsUpdated"), 2);
    EXPECT_EQ(Con::getVariableInt("$BasicLightManagerStats::elapsedUpdateMs"), 6);
}

TEST_F(ProjectedShadowTest, TheTextureSizeIsAPowerOfTwoWithinTheCardsLimits)
{
    ShapeBaseData data;
    // Sizes below 32 keep their own power of two; no size at all takes 32.
    const std::pair<std::int32_t, std::uint32_t> sizes[] = {{100, 128}, {256, 256}, {32, 32}, {0, 32},
                                                            {-5, 32},   {20, 32},   {16, 16}, {5, 8},
                                                            {1, 1},     {1 << 30, 4096}};
    // Sizes round up to a power of two, so 100 gives 128 and 5 gives 8. The result is then held to
    // the card's limit, so 1 << 30 comes out as 4096.
    for (const auto& [shadowSize, expected] : sizes)
    {
        data.shadowSize = shadowSize;
        EXPECT_EQ(ProjectedShadow::textureSizeFor(&data), expected) << shadowSize;
    }
    // Without a datablock the base is 256 times the scalar, rounded up in the same way: 0.5 gives
    // 128, while 3 gives 768 and so 1024.
    const std::pair<const char*, std::uint32_t> scalars[] = {{"1", 256}, {"0.5", 128}, {"3", 1024}};
    for (const auto& [scalar, expected] : scalars)
    {
        Con::setVariable("$pref::Shadows::textureScalar", scalar);
        EXPECT_EQ(ProjectedShadow::textureSizeFor(nullptr), expected) << scalar;
    }
}

TEST_F(ProjectedShadowTest, WithoutAShapeTheShadowReachesTenTimesTheZScale)
{
    CasterBox* box = caster(PlayerObjectType, true);
    // Only z is scaled, so the expected length is 10 * 2 = 20. The box is no ShapeBase, which
    // leaves the shadow without a shape to measure.
    box->setScale(Point3F(1, 1, 2));
    // Ground under it for the decal.
    addBox(Box3F(-10, -10, 0, 10, 10, 10));
    lightFrame();
    ProjectedShadow shadow(box);
    // A null state means no view to cull against, so only the light and the box decide the
    // outcome.
    shadow.updatePlacement(nullptr);
    EXPECT_TRUE(shadow.getUpdateTexture());
    EXPECT_FLOAT_EQ(shadow.getShadowLength(), 20.0f);
    EXPECT_FLOAT_EQ(mDecals.lastDepth.x, 20.0f);
    // The unscaled box: (1 + 1) * 0.25.
    EXPECT_FLOAT_EQ(mDecals.lastDepth.y, 0.5f);
    ASSERT_NE(shadow.getDecal(), nullptr);
    EXPECT_EQ(shadow.getDecal()->flags, 13u);
    EXPECT_TRUE(shadow.getDecalData()->skipVertexNormals);
}

TEST_F(ProjectedShadowTest, TheFirstUpdateSitsJustBehindTheBoxCentre)
{
    CasterBox* box = caster(PlayerObjectType, true);
    lightFrame();
    ProjectedShadow shadow(box);
    // Light space from the centre of the box at (0, 0, 11) plus its centre.
    const Point3F centre = box->getRenderPosition() + box->getObjBox().getCenter();
    // Recovers the light's eye in world space: the inverse of world-to-light has that eye as its
    // position. It works on a copy, so the shadow keeps its matrix.
    auto eye = [&]
    {
        MatrixF lightToWorld = shadow.getWorldToLight();
        lightToWorld.inverse();
        return lightToWorld.getPosition();
    };
    // The eye is backed off by ten radii plus 0.001. The first update behaves as with a radius of
    // 0, so the eye is at 12.001 for a centre at z = 12. That update also finds the radius, which
    // the second one then uses.
    shadow.updatePlacement(nullptr);
    const Point3F lightDir = shadow.getLastLightDir();
    EXPECT_NEAR(lightDir.z, -1.0f, 1e-6f);
    Point3F first = eye();
    EXPECT_NEAR(first.z, centre.z + 0.001f, 1e-4f);
    EXPECT_NEAR(first.x, centre.x, 1e-4f);
    const float radius = shadow.getRadius();
    EXPECT_GT(radius, 0.0f);
    shadow.updatePlacement(nullptr);
    EXPECT_NEAR(eye().z, centre.z + radius * 10.0f + 0.001f, 1e-3f);
    // The decal is as wide as the shadow's sphere, so its size is the diameter.
    EXPECT_FLOAT_EQ(shadow.getDecal()->size, radius * 2.0f);
}

TEST_F(ProjectedShadowTest, TheFadeComesFromTheLightsThatCastShadows)
{
    CasterBox* box = caster(PlayerObjectType, true);
    const Point3F pos = box->getRenderPosition();
    struct Case
    {
        const char* what;
        LightInfo::Type type;
        bool casts;
        float fade;
        // Only z is compared. For the light that casts no shadows it is 1 although the light
        // itself points down, so the shadow did not take its direction from that light.
        Point3F direction;
    };
    const Case cases[] = {
        {"a vector light", LightInfo::Vector, true, 1.0f, Point3F(0, 0, -1)},
        {"a point light at its range", LightInfo::Point, true, 0.00001f, Point3F(0, 0, -1)},
        {"a light casting no shadows", LightInfo::Point, false, 0.0f, Point3F(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LightInfo light;
        light.setType(c.type);
        light.setCastShadows(c.casts);
        light.setColor(ColorF(1, 1, 1, 1));
        light.setRange(10.0f);
        light.setDirection(Point3F(0, 0, -1));
        // With a range of 10, a light 10 above the box's position is exactly at its range, where
        // the fade is expected to be tiny but not 0.
        light.setPosition(pos + Point3F(0, 0, 10));
        if (c.type == LightInfo::Vector)
            mManager->setSpecialLight(LightManager::slSunLightType, &light);
        else
            lightFrame(&light);
        ProjectedShadow shadow(box);
        shadow.updatePlacement(nullptr);
        EXPECT_FLOAT_EQ(shadow.getLastFade(), c.fade);
        EXPECT_NEAR(shadow.getLastLightDir().z, c.direction.z, 1e-5f);
        // The light is a local of this loop and registered by address, so it is cleared before it
        // dies. This also keeps it out of the next case.
        mManager->clearFrameLights();
    }
}

TEST_F(ProjectedShadowTest, TheDecalIsClippedAgainOnlyAfterAChange)
{
    CasterBox* box = caster(PlayerObjectType, true);
    lightFrame();
    ProjectedShadow shadow(box);
    shadow.updatePlacement(nullptr);
    EXPECT_EQ(mDecals.clips, 1);
    // Two further updates with nothing changed must leave the count at 1.
    shadow.updatePlacement(nullptr);
    shadow.updatePlacement(nullptr);
    EXPECT_EQ(mDecals.clips, 1);
    MatrixF moved(true);
    moved.setPosition(Point3F(3, 0, 11));
    // Both transforms are set so that the object's position and the one it is rendered at agree.
    box->setTransform(moved);
    box->setRenderTransform(moved);
    shadow.updatePlacement(nullptr);
    EXPECT_EQ(mDecals.clips, 2);
    box->setScale(Point3F(2, 2, 2));
    shadow.updatePlacement(nullptr);
    EXPECT_EQ(mDecals.clips, 3);
    // An update after the last change shows that the new scale has been remembered; otherwise each
    // later update would clip again.
    shadow.updatePlacement(nullptr);
    EXPECT_EQ(mDecals.clips, 3);

    // Without any light there is nothing to draw.
    mManager->clearFrameLights();
    shadow.updatePlacement(nullptr);
    EXPECT_FALSE(shadow.getUpdateTexture());
}

TEST_F(ProjectedShadowTest, AFadedShapeIsNotDrawn)
{
    // A plain box will not do here, since the fade value belongs to ShapeBase.
    auto shape = std::make_unique<ShapeBase>();
    shape->setTypeMask(PlayerObjectType);
    shape->setObjBox(Box3F(-0.5f, -0.5f, 0, 0.5f, 0.5f, 2));
    add(shape.get());
    ProjectedShadow shadow(shape.get());
    EXPECT_TRUE(shadow.isDrawable(nullptr));
    // The value is small but above 0, so the check has to use a threshold and not a comparison
    // with 0.
    shape->setFadeVal(0.00005f);
    EXPECT_FALSE(shadow.isDrawable(nullptr));
    remove(shape.get());
}

TEST_F(ProjectedShadowTest, WithoutItsRenderPassTheTextureIsNotDrawn)
{
    // No ShadowRenderSetup is made in this test, so the lookup of the named pass fails. The
    // capture must exist before the draw that logs the error.
    test::LogCapture log;
    CasterBox* box = caster(PlayerObjectType, true);
    addBox(Box3F(-10, -10, 0, 10, 10, 10));
    lightFrame();
    ProjectedShadow shadow(box);
    shadow.updatePlacement(nullptr);
    ASSERT_TRUE(shadow.getUpdateTexture());
    ShapeRenderState shapeState;
    shadow.drawTexture(1.0f, shapeState);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ProjectedShadow::init() - 'BL_ProjectedShadowRPM' not initialized"));
    EXPECT_EQ(shadow.getShadowTexture().getPointer(), nullptr);
    // A draw that failed leaves the time at 0, so the shadow does not pass for one that has been
    // drawn.
    EXPECT_EQ(shadow.lastDrawTime(), 0u);
}

TEST_F(ProjectedShadowTest, TheTextureDrawsTheCasterWithItsShadowMaterialAndIsFiltered)
{
    ShadowRenderSetup setup;
    auto* bin = new MaterialKeepingBin;
    setup.rpm->addManager(bin);

    Material material;
    MatInstance source(&material);
    GFXVertexLayout layout;
    ASSERT_TRUE(source.init(MaterialFeatureSet(), &layout));
    // Built by hand because caster() makes plain boxes only. Keeping it in mCasters lets the
    // fixture remove it like the others.
    mCasters.push_back(std::make_unique<MeshCaster>(&source));
    auto* box = static_cast<MeshCaster*>(mCasters.back().get());
    add(box);
    addBox(Box3F(-10, -10, 0, 10, 10, 10));
    lightFrame();

    SceneRenderState diffuse(gClientSceneGraph, SPT_Diffuse, viewFromBehind(), mPass);
    MatrixF camera(true);
    // Deliberately not the eye of viewFromBehind(), which is at (0, -20, 11). Finding (1, 2, 3) in
    // the caster shows that the shadow's state took over the diffuse state's camera transform.
    camera.setPosition(Point3F(1, 2, 3));
    diffuse.setCameraTransform(camera);
    diffuse.setWorldToScreenScale(Point2F(1230.0f, 4500.0f));
    ShapeRenderState shapeState(&diffuse);
    const ViewFrustum before = mDevice.getFrustum();

    // One shadow serves all the cases, so its texture and target carry over from one to the next.
    ProjectedShadow shadow(box);
    struct Case
    {
        const char* what;
        bool filterExists;
        bool handsBack;
        float distance;
        bool filtered;
    };
    const Case cases[] = {
        {"near, filtered", true, true, 10.0f, true},
        {"beyond the filter distance", true, true, 50.0f, false},
        {"a filter drawing elsewhere", true, false, 10.0f, false},
        {"no filter", false, true, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingShadowFilter* filter = nullptr;
        // Holds a reference to the pointer, so it sees the filter assigned later. It deletes the
        // filter at the end of each turn, even after a failed assertion, which leaves the last
        // case with no filter to find by name.
        struct FilterScope
        {
            RecordingShadowFilter*& filter;
            ~FilterScope()
            {
                if (filter)
                    filter->deleteObject();
            }
        } filterScope{filter};
        if (c.filterExists)
        {
            filter = new RecordingShadowFilter;
            filter->handBack = c.handsBack;
            filter->assignName("BL_ShadowFilterPostFx");
            ASSERT_TRUE(filter->addToSim());
        }
        test::LogCapture log;
        mDevice.clears.clear();
        bin->materials.clear();
        // The bin's render count is never reset, so the case compares against the count before its
        // own draw.
        const int renders = bin->renders;
        box->prepared = 0;
        shadow.updatePlacement(&diffuse);
        ASSERT_TRUE(shadow.getUpdateTexture());
        shadow.drawTexture(c.distance, shapeState);

        // One shadow render of the caster, with the spot kind's shadow
        // material, zone culling off and the diffuse view's scale.
        EXPECT_EQ(box->prepared, 1);
        EXPECT_EQ(box->passType, SPT_Shadow);
        EXPECT_TRUE(box->zoneCullingOff);
        EXPECT_EQ(box->worldToScreen, Point2F(1230.0f, 4500.0f));
        EXPECT_EQ(box->camera, Point3F(1, 2, 3));
        ASSERT_EQ(bin->materials.size(), 1u);
        auto* hook = static_cast<ShadowMaterialHook*>(source.getHook(ShadowMaterialHook::Type));
        ASSERT_NE(hook, nullptr);
        // Checked on its own because two null pointers would satisfy the comparison below.
        EXPECT_NE(bin->materials[0], nullptr);
        EXPECT_EQ(bin->materials[0], hook->materialFor(ShadowType_Spot));
        EXPECT_EQ(bin->renders, renders + 1);
        ASSERT_FALSE(mDevice.clears.empty());
        EXPECT_EQ(mDevice.clears[0].flags, 7u);
        EXPECT_EQ(mDevice.clears[0].color, ColorI(0, 0, 0, 0));
        EXPECT_EQ(mDevice.clears[0].z, 1.0f);
        EXPECT_EQ(mDevice.clears[0].stencil, 0u);

        GFXTextureObject* texture = shadow.getShadowTexture().getPointer();
        ASSERT_NE(texture, nullptr);
        // Holds in each case, because the recording filter allocates its texture with the same
        // profile as the shadow does.
        EXPECT_EQ(texture->getProfile(), &PostFxTargetProfile);
        if (filter)
        {
            // At 50 the filter is registered but must not run; the cases at 10 are nearer than 40
            // and run it once.
            EXPECT_EQ(filter->runs, c.distance < 40.0f ? 1 : 0);
            if (filter->runs)
            {
                // Over the texture just drawn, without a render state.
                EXPECT_FALSE(filter->withState);
                ASSERT_NE(filter->input, nullptr);
                EXPECT_EQ(filter->inputWidth, 256);
            }
        }
        // When the filter hands back nothing, the shadow must still hold a texture: the unfiltered
        // one it drew, 256 wide.
        if (c.filtered)
            EXPECT_EQ(texture, filter->output);
        else
            EXPECT_EQ(texture->getWidth(), 256);
        EXPECT_EQ(log.contains(ConsoleLogEntry::Error,
                               "ProjectedShadow::_renderToTexture() - 'BL_ShadowFilterPostFx' not found!"),
                  !c.filterExists);
        ASSERT_NE(shadow.getDecal(), nullptr);
        // The decal points at the shadow's handle and not at the texture, so a texture swapped in
        // by the filter reaches it without another step.
        EXPECT_EQ(shadow.getDecal()->customTexture, &shadow.getShadowTexture());

        // The device's view is as it was.
        EXPECT_EQ(mDevice.getFrustum().isOrtho(), before.isOrtho());
        EXPECT_FLOAT_EQ(mDevice.getFrustum().getNearDist(), before.getNearDist());
        EXPECT_FLOAT_EQ(mDevice.getFrustum().getFarDist(), before.getFarDist());
    }
}

// The shadow texture is made again only for a datablock whose shadowSize is
// not the width of the one held; the depth buffer takes the held one's size.
TEST_F(ProjectedShadowTest, TheTextureIsRemadeOnlyForADatablockSizeAndTheDepthFollowsIt)
{
    ShadowRenderSetup setup;
    addBox(Box3F(-10, -10, 0, 10, 10, 10));
    lightFrame();
    SceneRenderState diffuse(gClientSceneGraph, SPT_Diffuse, viewFromBehind(), mPass);
    MatrixF eye(true);
    eye.setPosition(Point3F(0, -20, 11));
    diffuse.setCameraTransform(eye);
    diffuse.setWorldToScreenScale(Point2F(1230.0f, 4500.0f));
    ShapeRenderState shapeState(&diffuse);
    struct Drawn
    {
        GFXTextureObject* texture;
        std::int32_t width;
        Point2I depth;
    };
    // Places and draws the shadow once and reports what it then holds. The distance of 100 is
    // beyond the filter's reach, so the texture is the shadow's own.
    const auto draw = [&](ProjectedShadow& shadow)
    {
        shadow.updatePlacement(&diffuse);
        EXPECT_TRUE(shadow.getUpdateTexture());
        shadow.drawTexture(100.0f, shapeState);
        GFXTextureObject* texture = shadow.getShadowTexture().getPointer();
        auto* target = dynamic_cast<test::RecordingTarget*>(shadow.getRenderTarget());
        // Without a recording target the depth becomes (-1, -1), which fails the comparison
        // instead of reading through null.
        const Point2I depth = target ? target->attachedSizes[GFXTextureTarget::DepthStencil] : Point2I(-1, -1);
        return Drawn{texture, texture ? texture->getWidth() : 0, depth};
    };

    // Without a datablock: the texture scalar's size, kept when the scalar
    // changes, with a depth buffer of the kept size.
    {
        CasterBox* box = caster(PlayerObjectType, true);
        ProjectedShadow shadow(box);
        const Drawn first = draw(shadow);
        EXPECT_EQ(first.width, 256);
        EXPECT_EQ(first.depth, Point2I(256, 256));
        // A scalar of 2 would give 512 for a new texture, so a width of 256 and the same pointer
        // show that the old one was kept. The depth buffer must follow that held width and not the
        // scalar.
        Con::setVariable("$pref::Shadows::textureScalar", "2");
        const Drawn second = draw(shadow);
        EXPECT_EQ(second.texture, first.texture);
        EXPECT_EQ(second.width, 256);
        EXPECT_EQ(second.depth, Point2I(256, 256));
        Con::setVariable("$pref::Shadows::textureScalar", "1");
    }

    // With one: a shadowSize equal to the width keeps the texture; another
    // makes it again at its power of two.
    ShapeBaseData data;
    data.shadowSize = 256;
    auto shape = std::make_unique<ClientShape>(&data);
    // The shape's constructor drops the result of setDataBlock(), so this is where a refused
    // datablock would show.
    ASSERT_EQ(shape->getShapeBaseData(), &data);
    add(shape.get());
    {
        ProjectedShadow shadow(shape.get());
        const Drawn first = draw(shadow);
        EXPECT_EQ(first.width, 256);
        const Drawn kept = draw(shadow);
        EXPECT_EQ(kept.texture, first.texture);
        // Changed in place; the shape points at this datablock, so the next draw sees it. Since
        // 100 is not the held width of 256, the texture is made again at 128 and the depth buffer
        // with it.
        data.shadowSize = 100;
        const Drawn remade = draw(shadow);
        EXPECT_EQ(remade.width, 128);
        EXPECT_EQ(remade.depth, Point2I(128, 128));
    }
    // The shadow's scope has ended by now, so it is gone before its shape leaves the scene and is
    // destroyed.
    remove(shape.get());
}

// The shadow's cull sphere has the decal size squared for its radius: a
// decal a little more than its size behind the view keeps its shadow.
TEST_F(ProjectedShadowTest, TheCullSphereIsTheDecalSizeSquared)
{
    CasterBox* box = caster(PlayerObjectType, true);
    lightFrame();
    ProjectedShadow shadow(box);
    // This first update has no view to cull against and serves to learn the decal's size and
    // position.
    shadow.updatePlacement(nullptr);
    ASSERT_NE(shadow.getDecal(), nullptr);
    const float size = shadow.getDecal()->size;
    // Above 2 the square is larger than the size plus 1, so the two cases fall on different sides
    // of it. With a size of 3 the sphere's radius is 9: a decal 4 behind the eye is kept, one 19
    // behind is not.
    ASSERT_GT(size, 2.0f);
    const Point3F decal = shadow.getDecal()->position;

    struct Case
    {
        float behind; // how far the decal lies behind the eye, looking along +y
        bool kept;
    };
    const Case cases[] = {
        {size + 1.0f, true},         // past the size, within its square
        {size * size + 10.0f, false} // past the square too
    };
    for (const Case& c : cases)
    {
        ViewFrustum frustum;
        MatrixF eye(true);
        // The eye looks along +y, so moving it forward by this distance leaves the decal exactly
        // that far behind it.
        eye.setPosition(decal + Point3F(0, c.behind, 0));
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 500.0f, eye);
        SceneRenderState diffuse(gClientSceneGraph, SPT_Diffuse,
                                 SceneCameraView(RectI(0, 0, 320, 200), frustum, MatrixF(true), MatrixF(true)),
                                 mPass);
        diffuse.setCameraTransform(eye);
        diffuse.setWorldToScreenScale(Point2F(1230.0f, 4500.0f));
        // The same shadow is placed again, now with a state, so the view is what decides whether
        // its texture is wanted.
        shadow.updatePlacement(&diffuse);
        EXPECT_EQ(shadow.getUpdateTexture(), c.kept) << c.behind;
    }
}
