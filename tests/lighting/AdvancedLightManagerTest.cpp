// The advanced light manager: the device it needs, what activation makes
// and deactivation removes (or leaves), the frame's lights and their
// metrics, the light records, the two light volumes and its script
// functions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxShader.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/advanced/advancedLightManager.h"
#include "lighting/basic/basicLightManager.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/lightShadowMap.h"
#include "lighting/sceneLightingFixture.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/namedTexTarget.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderPrePassMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "shadergen/featureMgr.h"
#include "support/consoleFunctionCall.h"

namespace
{
/// Answers the render-target format query as the test sets it.
class FormatProfiler : public GFXCardProfiler
{
public:
    // Keeps the address of the test's flag and not its value, so a change to the flag shows in the
    // next query without a new profiler. The flag must outlive this object.
    explicit FormatProfiler(bool* r16f) : mR16F(r16f) {}
    const String& getRendererString() const override { return mRenderer; }
    void setupCardCapabilities() override {}
    bool queryCardCap(const String&, std::uint32_t&) override { return false; }
    bool queryFormat(GFXFormat format, const GFXTexProfile*, bool&) override
    {
        // Every format but R16F is reported as available. That leaves R16F as the one format a
        // test can take away, and lets the light buffer get its first choice in the activation
        // test.
        return format != GFXFormatR16F || *mR16F;
    }
    void init() override {}

private:
    String mRenderer{"TEST"};
    bool* mR16F;
};

// A lighting device whose capabilities are plain members, so that a test can change them between
// two calls and see the manager's answer follow.
class AdvancedDevice : public test::LightingDevice
{
public:
    AdvancedDevice()
    {
        // Whatever profiler the base class left has to be freed before its pointer is overwritten.
        // The replacement reads r16fTargets through its address, so the flag can be flipped at any
        // time while this device lives.
        delete mCardProfiler;
        mCardProfiler = new FormatProfiler(&r16fTargets);
    }
    std::uint32_t renderTargetCount() const override { return renderTargets; }
    void dropProfiler()
    {
        // The pointer is cleared after the delete so that the next support check finds no profiler
        // at all, where it would otherwise follow a dangling pointer.
        delete mCardProfiler;
        mCardProfiler = nullptr;
    }

    bool r16fTargets = true;
    std::uint32_t renderTargets = 4;
};

// Sets up a simulation with one render pass, the feature manager and a shadow manager, and records
// activation signals. Member order matters: the engine, kernel, scene managers, device and
// material manager are declared before mManager, so they are built first and are still there when
// it is destroyed.
class AdvancedLightManagerTest : public ::testing::Test
{
protected:
    AdvancedLightManagerTest()
    {
        // Activation adds its bins to this pass, where passHolds looks for them. The pass is
        // therefore named and registered before any test can activate the manager.
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        EXPECT_TRUE(mPass->addToSim());
        ShaderGenFeatureMgr::create();
        // A shadow manager is made only if none is installed. Otherwise mShadows stays null, which
        // tells the destructor to leave the existing one alone.
        if (!ShadowMapManager::get())
        {
            mShadows = std::make_unique<ShadowMapManager>();
            ShadowMapManager::setInstance(mShadows.get());
        }
        LightManager::activationSignal().subscribe(
            LightManager::ActivationSignal::DelegateSig::fromMethod<&AdvancedLightManagerTest::onActivation>(
                this));
    }
    ~AdvancedLightManagerTest() override
    {
        // The delegate goes first, so the deactivation below is not recorded. mSignals is declared
        // after mManager and destroyed before it, so a delegate left in place could write to a
        // vector that no longer exists. Removal needs the same method and object that were
        // subscribed.
        LightManager::activationSignal().removeDelegate(
            LightManager::ActivationSignal::DelegateSig::fromMethod<&AdvancedLightManagerTest::onActivation>(
                this));
        (void)gClientSceneGraph->setLightManager(nullptr);
        // Runs after the light manager was deactivated, since deactivation also switches the
        // shadow manager off. The global instance is cleared before the object is freed, so it
        // does not point at freed memory in between.
        if (mShadows)
        {
            ShadowMapManager::setInstance(nullptr);
            mShadows.reset();
        }
        ShaderGenFeatureMgr::destroy();
        mPass->deleteObject();
    }
    void onActivation(const char* id, bool activate)
    {
        // Folds each signal into one string: activating the manager with the id ADVLM gives
        // "ADVLM+" and deactivating it gives "ADVLM-". Comparing the vector then checks number,
        // order and direction together.
        mSignals.push_back(std::string(id) + (activate ? "+" : "-"));
    }
    bool passHolds(RenderBinManager* bin) const
    {
        // Compares addresses, so another bin of the same type in the pass does not count as a
        // match.
        for (std::int32_t i = 0; i < mPass->getManagerCount(); ++i)
            if (mPass->getManager(i) == bin)
                return true;
        return false;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    AdvancedDevice mDevice;
    MaterialManager mMaterials;
    RenderPassManager* mPass = nullptr;
    std::unique_ptr<ShadowMapManager> mShadows;
    AdvancedLightManager mManager;
    std::vector<std::string> mSignals;
};
} // namespace

TEST_F(AdvancedLightManagerTest, TheDeviceNeedsPixelShader3AndR16FTargets)
{
    struct Case
    {
        float pixelShaderVersion;
        bool r16f;
        bool supported;
    };
    // Each requirement is dropped once while the other is met: 2.0 with R16F fails, and so does
    // 3.0 without it. The 4.0 row shows that the version is a minimum and not an exact match.
    const Case cases[] = {{3.0f, true, true}, {2.0f, true, false}, {3.0f, false, false}, {4.0f, true, true}};
    for (const Case& c : cases)
    {
        mDevice.pixelShaderVersion = c.pixelShaderVersion;
        mDevice.r16fTargets = c.r16f;
        EXPECT_EQ(mManager.checkDeviceSupport(), c.supported) << c.pixelShaderVersion << " " << c.r16f;
    }

    // Refused, the current manager stays active.
    BasicLightManager basic;
    ASSERT_TRUE(gClientSceneGraph->setLightManager(&basic));
    // The loop left the shader version at 4.0, so the missing R16F target is the one reason for
    // the refusal here. The basic manager is active at this point, which shows that a failed
    // switch does not first deactivate the old one.
    mDevice.r16fTargets = false;
    EXPECT_FALSE(test::callBool("setLightManager", {"Advanced Lighting"}));
    EXPECT_EQ(LightManager::findActive(), &basic);
    EXPECT_EQ(AdvancedLightBinManager::find(), nullptr);
    // With no profiler to ask, the check has to answer false and not crash.
    mDevice.dropProfiler();
    EXPECT_FALSE(mManager.checkDeviceSupport());
    // The basic manager is a local and is destroyed before the fixture's destructor runs, so it
    // must be taken out of the scene graph here.
    ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
}

TEST_F(AdvancedLightManagerTest, ActivationMakesTheBinsAndDeactivationRemovesThem)
{
    ShadowMapManager* shadows = ShadowMapManager::get();
    // The second round repeats everything after a full deactivation. It would fail if the first
    // round left a bin, a registered name or a macro behind that got in the way of a new
    // activation.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Without this the second round would still hold the first round's two signals and the
        // exact comparisons below would fail.
        mSignals.clear();
        ASSERT_TRUE(test::callBool("setLightManager", {"Advanced Lighting"}));
        EXPECT_STREQ(test::callText("getActiveLightManager", {}).c_str(), "Advanced Lighting");
        EXPECT_TRUE(test::hasGlobalMacro("QUENOR_ADVANCED_LIGHTING"));
        EXPECT_TRUE(gClientSceneGraph->usePostEffectFog());
        EXPECT_TRUE(mMaterials.isPrePassActive());
        EXPECT_TRUE(shadows->isActive());

        AdvancedLightBinManager* lightBin = AdvancedLightBinManager::find();
        ASSERT_NE(lightBin, nullptr);
        EXPECT_EQ(lightBin, mManager.getLightBin());
        EXPECT_EQ(lightBin->getLightManager(), &mManager);
        // No pre-pass bin was in the pass, so the manager makes its own under this name and
        // reports it through getCreatedPrePassBin.
        auto* prePass = dynamic_cast<RenderPrePassMgr*>(Sim::lookupObject("AL_PrePassBin"));
        ASSERT_NE(prePass, nullptr);
        EXPECT_EQ(mManager.getCreatedPrePassBin(), prePass);
        EXPECT_TRUE(passHolds(lightBin));
        EXPECT_TRUE(passHolds(prePass));
        // The light bin is placed just behind the pre-pass bin, by an offset of 0.01 from whatever
        // order that bin has.
        EXPECT_FLOAT_EQ(lightBin->getRenderOrder(), prePass->getRenderOrder() + 0.01f);
        // The light buffer takes the first format the device offers.
        EXPECT_EQ(lightBin->getTargetFormat(), GFXFormatR8G8B8A8);
        ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
        EXPECT_NE(features->getByType(MFT_PrePassConditioner), nullptr);
        EXPECT_NE(NamedTexTarget::lookup("prepass")->getConditioner(), nullptr);
        EXPECT_EQ(mSignals, (std::vector<std::string>{"ADVLM+"}));

        // A null manager deactivates the current one without putting another in its place. The
        // bins are deleted with it, so lightBin and prePass must not be dereferenced from here on.
        ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
        EXPECT_FALSE(test::hasGlobalMacro("QUENOR_ADVANCED_LIGHTING"));
        EXPECT_EQ(AdvancedLightBinManager::find(), nullptr);
        EXPECT_EQ(Sim::lookupObject("AL_PrePassBin"), nullptr);
        EXPECT_EQ(mManager.getLightBin(), nullptr);
        EXPECT_EQ(mManager.getCreatedPrePassBin(), nullptr);
        EXPECT_FALSE(shadows->isActive());
        for (const MaterialFeatureType* kind : {&MFT_PrePassConditioner, &MFT_RTLighting, &MFT_NormalMap,
                                                &MFT_PixSpecular, &MFT_MinnaertShading, &MFT_SubSurface})
            EXPECT_EQ(features->getByType(*kind), nullptr) << kind->getName().c_str();
        EXPECT_EQ(mSignals, (std::vector<std::string>{"ADVLM+", "ADVLM-"}));
    }
}

TEST_F(AdvancedLightManagerTest, AnExistingPrePassBinIsUsedAndLeftInItsPass)
{
    // The manager uses this bin but does not take it over, so the test has to delete it itself at
    // the end.
    auto* prePass = new RenderPrePassMgr;
    prePass->setRenderOrder(0.25f);
    ASSERT_TRUE(prePass->addToSim());
    mPass->addManager(prePass);

    ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
    // Null means that the bin in use was not made by the manager, and deactivation must then leave
    // it alone. The light bin still takes its order from it: 0.25 + 0.01 gives 0.26.
    EXPECT_EQ(mManager.getCreatedPrePassBin(), nullptr);
    EXPECT_EQ(Sim::lookupObject("AL_PrePassBin"), nullptr);
    ASSERT_NE(mManager.getLightBin(), nullptr);
    EXPECT_FLOAT_EQ(mManager.getLightBin()->getRenderOrder(), 0.26f);

    ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
    EXPECT_TRUE(prePass->isProperlyAdded());
    EXPECT_TRUE(passHolds(prePass));
    prePass->deleteObject();
}

TEST_F(AdvancedLightManagerTest, FrameLightsFillTheBinAndTheMetricsAreKept)
{
    ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
    LightInfo point, spot, sun;
    point.setType(LightInfo::Point);
    spot.setType(LightInfo::Spot);
    sun.setType(LightInfo::Vector);
    for (LightInfo* light : {&point, &spot, &sun})
        mManager.addFrameLight(light);
    // All three lights are in the frame list, but the bin counts two: the vector light is not
    // among its lights.
    EXPECT_EQ(mManager.getFrameLights().size(), 3u);
    AdvancedLightBinManager* lightBin = mManager.getLightBin();
    ASSERT_NE(lightBin, nullptr);
    EXPECT_EQ(lightBin->getNumLights(), 2u);

    // The counts have to be published before the bin is emptied, or activeLights would read 0
    // here. The default of -1 in the reads tells a variable that was not set from one that holds
    // 0.
    mManager.clearFrameLights();
    EXPECT_EQ(Con::getVariableInt("lightMetrics::activeLights", -1), 2);
    EXPECT_EQ(Con::getVariableInt("lightMetrics::culledLights", -1), 0);
    EXPECT_EQ(lightBin->getNumLights(), 0u);
    EXPECT_TRUE(mManager.getFrameLights().empty());
    // A second clear with no lights overwrites the 2 with 0, so the metrics describe the latest
    // frame and do not add up over frames.
    mManager.clearFrameLights();
    EXPECT_EQ(Con::getVariableInt("lightMetrics::activeLights", -1), 0);
    EXPECT_EQ(Con::getVariableInt("lightMetrics::culledLights", -1), 0);
}

TEST_F(AdvancedLightManagerTest, LightmapsInThePrePassStayOffWithOneRenderTarget)
{
    ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
    AdvancedLightBinManager* lightBin = mManager.getLightBin();
    ASSERT_NE(lightBin, nullptr);
    // With a single target the request is ignored without an error and the flag stays false. Two
    // targets are enough for the same call to take effect, and the count is read at the time of
    // the call.
    mDevice.renderTargets = 1;
    lightBin->setLightmapsInPrePass(true);
    EXPECT_FALSE(lightBin->lightmapsInLightBuffer);
    mDevice.renderTargets = 2;
    lightBin->setLightmapsInPrePass(true);
    EXPECT_TRUE(lightBin->lightmapsInLightBuffer);
    // Deactivation switches it off with the bin.
    ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
}

TEST_F(AdvancedLightManagerTest, NewLightsGetBothRecordsWithTheirDefaults)
{
    // Registered, not active.
    LightInfo light;
    // The type is set before the records are attached, and the shadow record is then checked for
    // the matching spot shadow type.
    light.setType(LightInfo::Spot);
    mManager.attachLightExtensions(&light);
    // The extension is looked up by the kind of the same class it is cast to, which is what makes
    // the unchecked static_cast valid. A record that was not attached gives null.
    auto* shadow = static_cast<ShadowMapParams*>(light.getExtension(ShadowMapParams::getKindStatic()));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->attenuationRatio, Point3F(0, 1, 1));
    EXPECT_EQ(shadow->shadowType, ShadowType_Spot);
    EXPECT_EQ(shadow->texSize, 512u);
    EXPECT_FLOAT_EQ(shadow->logWeight, 0.91f);
    EXPECT_FLOAT_EQ(shadow->shadowDistance, 400.0f);
    auto* lightMap = static_cast<LightMapParams*>(light.getExtension(LightMapParams::getKindStatic()));
    ASSERT_NE(lightMap, nullptr);
    EXPECT_FALSE(lightMap->representedInLightmap);
    EXPECT_FLOAT_EQ(lightMap->shadowDarkenColor.alpha, -1.0f);
    EXPECT_FALSE(lightMap->includeLightmappedGeometryInShadow);
}

TEST_F(AdvancedLightManagerTest, TheLightVolumes)
{
    GFXPrimitiveBuffer* indices = nullptr;
    std::uint32_t prims = 0;
    GFXVertexBuffer* cone = mManager.getSpotLightVolume(indices, prims);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->mNumVerts, 17u);
    EXPECT_EQ(cone->mVertexSize, 16u);
    EXPECT_EQ(prims, 30u);
    ASSERT_NE(indices, nullptr);
    // The second request must return the very same buffers. The cone is built once and then
    // reused, so callers get shared buffers and not copies of their own.
    GFXPrimitiveBuffer* again = nullptr;
    EXPECT_EQ(mManager.getSpotLightVolume(again, prims), cone);
    EXPECT_EQ(again, indices);

    GFXVertexBuffer* sphere = mManager.getPointLightVolume(prims);
    ASSERT_NE(sphere, nullptr);
    // Level 3: the octahedron's 8 triangles split three times.
    EXPECT_EQ(prims, 512u);
    // The sphere has no index buffer, so each triangle brings its own three vertices. Three splits
    // into four give 8 * 4 * 4 * 4 = 512 triangles, hence 1536 vertices.
    EXPECT_EQ(sphere->mNumVerts, 3 * prims);
}

TEST_F(AdvancedLightManagerTest, ShadowScriptFunctions)
{
    // The function reports success for an arbitrary name and for no argument at all, and does so
    // with no light manager active.
    EXPECT_TRUE(test::callBool("setShadowManager", {"anything"}));
    EXPECT_TRUE(test::callBool("setShadowManager", {}));

    ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
    // Takes the texture name beforehand, so that the loop can show the call releasing it even when
    // no light is found.
    NamedTexTarget previous;
    ASSERT_TRUE(previous.registerName("AL_ShadowVizTexture"));
    auto* notALight = new SimObject;
    ASSERT_TRUE(notALight->addToSim("almNotALight"));
    // Covers an object that exists but is not a light and a name that no object has. The first
    // pass through the loop takes the name away from the earlier target, and the later ones show
    // that the call also works when nothing is registered.
    for (const char* name : {"", "almNotALight", "almNoSuchObject"})
    {
        EXPECT_EQ(test::callText("setShadowVizLight", {name}), "") << name;
        EXPECT_EQ(NamedTexTarget::lookup("AL_ShadowVizTexture"), nullptr) << name;
    }
    EXPECT_FALSE(previous.isRegistered());
    notALight->deleteObject();
}
