// The basic light manager: its name and globals, activation and
// deactivation, and the forward-lighting constants of material passes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "gfx/gfxShader.h"
#include "lighting/basic/basicLightManager.h"
#include "lighting/basic/blTerrainSystem.h"
#include "lighting/common/sceneLighting.h"
#include "lighting/sceneLightingFixture.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/bumpFeaturesHLSL.h"
#include "shadergen/hlsl/lightingFeaturesHLSL.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"

namespace
{
// Builds the pass and the feature manager that activation works on, and records the activation
// signals. Each test decides for itself when to activate mManager, so setup can still be changed
// before that.
class BasicLightManagerTest : public ::testing::Test
{
protected:
    BasicLightManagerTest()
    {
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        EXPECT_TRUE(mPass->addToSim());
        ShaderGenFeatureMgr::create();
        LightManager::activationSignal().subscribe(
            LightManager::ActivationSignal::DelegateSig::fromMethod<&BasicLightManagerTest::onActivation>(
                this));
    }
    ~BasicLightManagerTest() override
    {
        // Unsubscribing comes first so that the deactivation below is not recorded and no delegate
        // is left pointing at a destroyed fixture.
        LightManager::activationSignal().removeDelegate(
            LightManager::ActivationSignal::DelegateSig::fromMethod<&BasicLightManagerTest::onActivation>(
                this));
        // A test that stopped early at a failed assertion can leave the manager active. It has to
        // be deactivated while the feature manager and the pass still exist, because deactivation
        // works on both.
        if (mManager.isActive())
            mManager.deactivate();
        ShaderGenFeatureMgr::destroy();
        mPass->deleteObject();
    }
    void onActivation(const char* id, bool activate)
    {
        mSignals.push_back(std::string(id) + (activate ? "+" : "-"));
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::LightingDevice mDevice;
    MaterialManager mMaterials;
    RenderPassManager* mPass = nullptr;
    BasicLightManager mManager;
    std::vector<std::string> mSignals;
};

/// A shader that hands out a new set of handles after every reload and
/// counts the lookups.
class CountingShader : public GFXShader
{
public:
    bool init(const Quenor::Path&, const Quenor::Path&, float, const Vector<ShaderMacro>&,
              const Vector<String>&) override
    {
        return true;
    }
    void releaseForReset() override {}
    void resurrect() override {}

    class Handle : public GFXShaderConstHandle
    {
    public:
        // The name is kept so that a test can tell from a handle which constant was asked for.
        explicit Handle(const String& name) : mName(name) {}
        const String& getName() const override { return mName; }
        std::uint32_t getType() const override { return GFXSCT_Float4; }
        std::uint32_t getArraySize() const override { return 1; }
        bool isValid() const override { return true; }
        std::int32_t getSamplerRegister() const override { return -1; }

    private:
        String mName;
    };

    GFXShaderConstHandle* getShaderConstHandle(const String& name) override
    {
        // Nothing is cached by name: asking twice for one name counts twice and gives two handles,
        // so repeated lookups by the caller show up in the count. The handles are held through
        // unique_ptr, which keeps their addresses fixed while the vector grows.
        ++lookups;
        mHandles.push_back(std::make_unique<Handle>(name));
        return mHandles.back().get();
    }
    void recompile()
    {
        // Frees every handle given out so far, then tells the subscribers, which must fetch new
        // ones during the signal. In the opposite order the clear would also destroy the handles
        // they had just fetched.
        mHandles.clear();
        getReloadSignal().notify();
    }

    std::uint32_t lookups = 0;

private:
    std::vector<std::unique_ptr<Handle>> mHandles;
};

/// Keeps the names set through handles, for one shader.
class PassConstantBuffer : public GFXShaderConstBuffer
{
public:
    // Holds a plain pointer and does not keep the shader alive, so the shader must outlive the
    // buffer. getShader hands it back, which ties the constants set here to that shader.
    explicit PassConstantBuffer(GFXShader* shader) : mShader(shader) {}
    GFXShader* getShader() override { return mShader; }
    void set(GFXShaderConstHandle* h, float) override { note(h); }
    void set(GFXShaderConstHandle* h, const Point2F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const Point3F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const Point4F&) override { note(h); }
    void set(GFXShaderConstHandle* h, const Plane3F&) override { note(h); }
    // The one overload that also keeps its value, so a test can compare the colour that was set
    // last.
    void set(GFXShaderConstHandle* h, const ColorF& v) override
    {
        note(h);
        lastColor = v;
    }
    void set(GFXShaderConstHandle* h, std::int32_t) override { note(h); }
    void setArray(GFXShaderConstHandle* h, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override
    {
        note(h);
    }
    void set(GFXShaderConstHandle* h, const MatrixF&, std::uint32_t) override { note(h); }
    void set(GFXShaderConstHandle* h, const MatrixF*, std::uint32_t, std::uint32_t) override { note(h); }

    std::vector<std::string> names;
    std::vector<GFXShaderConstHandle*> handles;
    ColorF lastColor;

private:
    void note(GFXShaderConstHandle* h)
    {
        // Both vectors grow together, so the same index means the same call. The names are copies
        // and stay readable, while the stored handles dangle once their shader is recompiled.
        names.push_back(h->getName().c_str());
        handles.push_back(h);
    }
    GFXShader* mShader;
};
} // namespace

TEST_F(BasicLightManagerTest, ItIsKnownByNameAndBindsItsGlobals)
{
    // The lookup ignores case, and it works without activation because the manager is already
    // registered.
    EXPECT_EQ(LightManager::findByName("basic LIGHTING"), &mManager);
    EXPECT_STREQ(mManager.getId(), "BLM");
    EXPECT_EQ(Con::getVariableFloat("$pref::ProjectedShadow::fadeStartPixelSize"), 200.0f);
    EXPECT_EQ(Con::getVariableFloat("$pref::ProjectedShadow::fadeEndPixelSize"), 35.0f);
    EXPECT_EQ(Con::getVariableFloat("$BasicLightManager::shadowFilterDistance"), 40.0f);
    // The default of -1 shows that these statistics really exist and start at 0, and are not just
    // missing.
    for (const char* name :
         {"$BasicLightManagerStats::activePlugins", "$BasicLightManagerStats::shadowsUpdated",
          "$BasicLightManagerStats::elapsedUpdateMs"})
        EXPECT_EQ(Con::getVariableInt(name, -1), 0) << name;

    SceneLightingInterfaceSet* set = mManager.getLightingInterfaces();
    ASSERT_EQ(set->systems().size(), 1u);
    EXPECT_EQ(set->systems()[0], mManager.getTerrainSystem());
    // The set starts out dirty. The object types are read only after init, and with the terrain
    // system as its single member the result is exactly the terrain type.
    EXPECT_TRUE(set->isDirty());
    set->init();
    EXPECT_EQ(set->availableObjectTypes(), std::uint32_t(TerrainObjectType));
    EXPECT_FALSE(mManager.bindLightTexture(MaterialSceneData(), 0, 0, nullptr, nullptr));
}

TEST_F(BasicLightManagerTest, DevicesWithPixelShadersAbove1Point0AreSupported)
{
    // The bound is exclusive: 1.0 is refused and 1.1 is accepted.
    const std::pair<float, bool> cases[] = {{0.0f, false}, {1.0f, false}, {1.1f, true}, {3.0f, true}};
    for (const auto& [version, supported] : cases)
    {
        mDevice.pixelShaderVersion = version;
        EXPECT_EQ(mManager.checkDeviceSupport(), supported) << version;
    }
}

TEST_F(BasicLightManagerTest, ActivationRegistersTheForwardFeaturesAndTheMacroUntilDeactivation)
{
    const MaterialFeatureType* const forward[] = {&MFT_LightMap, &MFT_ToneMap, &MFT_NormalMap,
                                                  &MFT_RTLighting, &MFT_PixSpecular};
    // On Direct3D 9 activation installs the HLSL features, and on OpenGL it installs none of
    // these. The macro, the signals and the removal of the two features below are the same for
    // both.
    const std::pair<GFXAdapterType, bool> cases[] = {{Direct3D9, true}, {OpenGL, false}};
    for (const auto& [adapter, registers] : cases)
    {
        SCOPED_TRACE(int(adapter));
        mDevice.adapter = adapter;
        mSignals.clear();
        ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
        // Placeholders fill the slots first, so a feature of the expected class can only come from
        // activation. On OpenGL the casts below give null, since none of the HLSL lighting classes
        // was installed.
        for (const MaterialFeatureType* type : forward)
            features->addFeature(*type, new NamedFeatureHLSL(String("placeholder")));
        // These two kinds have no place in basic lighting. They are put in beforehand so that the
        // null checks after activation prove a removal and do not pass on empty slots.
        features->addFeature(MFT_MinnaertShading, new NamedFeatureHLSL(String("Minnaert")));
        features->addFeature(MFT_SubSurface, new NamedFeatureHLSL(String("Sub-surface")));

        ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
        EXPECT_EQ(dynamic_cast<LightmapFeatHLSL*>(features->getByType(MFT_LightMap)) != nullptr, registers);
        EXPECT_EQ(dynamic_cast<TonemapFeatHLSL*>(features->getByType(MFT_ToneMap)) != nullptr, registers);
        EXPECT_EQ(dynamic_cast<BumpFeatHLSL*>(features->getByType(MFT_NormalMap)) != nullptr, registers);
        EXPECT_EQ(dynamic_cast<RTLightingFeatHLSL*>(features->getByType(MFT_RTLighting)) != nullptr,
                  registers);
        EXPECT_EQ(dynamic_cast<PixelSpecularHLSL*>(features->getByType(MFT_PixSpecular)) != nullptr,
                  registers);
        EXPECT_EQ(features->getByType(MFT_MinnaertShading), nullptr);
        EXPECT_EQ(features->getByType(MFT_SubSurface), nullptr);
        if (registers)
        {
            EXPECT_EQ(features->getByType(MFT_LightMap)->blendOp(), ShaderFeature::LerpAlpha);
        }
        EXPECT_TRUE(test::hasGlobalMacro("QUENOR_BASIC_LIGHTING"));
        EXPECT_EQ(LightManager::findActive(), &mManager);

        ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
        EXPECT_FALSE(test::hasGlobalMacro("QUENOR_BASIC_LIGHTING"));
        // The signals are cleared at the start of each case, so this covers one activation and one
        // deactivation, in that order.
        EXPECT_EQ(mSignals, (std::vector<std::string>{"BLM+", "BLM-"}));
    }
}

TEST_F(BasicLightManagerTest, ThePrePassBinIsFoundAndGoesWithBasicLighting)
{
    // An ordinary object bin that carries the PrePass type is enough: the manager does not need a
    // RenderPrePassMgr to recognise it.
    auto* prePass = new RenderObjectMgr(RenderInstType("PrePass"), 0.5f, 0.5f);
    ASSERT_TRUE(prePass->addToSim());
    // The pointer clears itself when the object is deleted. The raw pointer cannot be used to
    // detect that and must not be dereferenced after deactivation.
    const SimObjectPtr<RenderBinManager> watch(prePass);
    mPass->addManager(prePass);
    // Counted with the new bin already in the pass, so its removal has to show as one less.
    const std::int32_t bins = mPass->getManagerCount();
    // Both switches are turned on first, so the false values after activation show that the
    // manager turned them off.
    mMaterials.setPrePassActive(true);
    gClientSceneGraph->setPostEffectFog(true);

    ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
    EXPECT_EQ(mManager.getPrePassBin(), prePass);
    EXPECT_FALSE(mMaterials.isPrePassActive());
    // Not a bin with its own targets: no post-effect fog.
    EXPECT_FALSE(gClientSceneGraph->usePostEffectFog());

    // Deactivated, the manager deletes the bin, which leaves its pass.
    ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
    EXPECT_EQ(mManager.getPrePassBin(), nullptr);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(mPass->getManagerCount(), bins - 1);
}

TEST_F(BasicLightManagerTest, PassConstantsBindOncePerShaderAndAgainAfterARecompile)
{
    // The strong references keep both shaders alive to the end of the test, beyond the manager's
    // constant sets and the buffers that hold plain pointers to them.
    StrongRef<CountingShader> shader(new CountingShader);
    StrongRef<CountingShader> other(new CountingShader);
    ASSERT_TRUE(gClientSceneGraph->setLightManager(&mManager));
    MaterialSceneData data;
    data.ambientColor = ColorF(0.25f, 0.5f, 0.75f, 1.0f);

    PassConstantBuffer first(shader);
    // The first call looks up the seven names of the set and the second, for another pass index,
    // adds no lookup. The count would be 14 if the handles were fetched for each pass.
    mManager.applyPassLightConstants(nullptr, nullptr, data, nullptr, 0, &first);
    mManager.applyPassLightConstants(nullptr, nullptr, data, nullptr, 1, &first);
    EXPECT_EQ(shader->lookups, 7u);
    BasicLightConstSet* set = mManager.findConstSet(shader);
    ASSERT_NE(set, nullptr);
    // Handle numbers and the name table must stay in step. An entry moved in just one of them
    // would send a value to the wrong constant.
    for (std::uint32_t i = 0; i < BasicLightConstSet::HandleCount; ++i)
        EXPECT_EQ(set->handle(BasicLightConstSet::Handle(i))->getName(),
                  *BasicLightConstSet::smHandleNames[i]);
    EXPECT_EQ(first.lastColor, data.ambientColor);
    EXPECT_EQ(first.names.back(), "$ambient");

    // Another shader gets its own set; coming back needs no new lookups.
    PassConstantBuffer second(other);
    // Switching to the second shader and back shows that a set is kept for each shader. If only
    // the latest one were remembered, the return to the first would raise its count to 14.
    mManager.applyPassLightConstants(nullptr, nullptr, data, nullptr, 0, &second);
    mManager.applyPassLightConstants(nullptr, nullptr, data, nullptr, 0, &first);
    EXPECT_EQ(shader->lookups, 7u);
    EXPECT_EQ(other->lookups, 7u);

    // A recompiled shader has new handles: they are looked up again.
    shader->recompile();
    // The seven new lookups have already happened inside the reload signal: 7 + 7 = 14. The next
    // pass finds the handles ready and adds nothing.
    EXPECT_EQ(shader->lookups, 14u);
    // Uses a fresh buffer because the handles stored in the first one were freed by the recompile.
    // The constant set is still the same object, with its handles replaced in place.
    PassConstantBuffer third(shader);
    mManager.applyPassLightConstants(nullptr, nullptr, data, nullptr, 0, &third);
    EXPECT_EQ(shader->lookups, 14u);
    EXPECT_EQ(third.handles.back(), set->handle(BasicLightConstSet::Ambient));

    // Deactivation lets the sets go and with them the shaders' subscriptions.
    ASSERT_TRUE(gClientSceneGraph->setLightManager(nullptr));
    EXPECT_EQ(mManager.findConstSet(shader), nullptr);
    shader->recompile();
    // A set that still listened would look up its names again and bring the count to 21.
    EXPECT_EQ(shader->lookups, 14u);
}
