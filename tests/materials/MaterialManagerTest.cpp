/*
 * Drives a material manager through script and direct calls and checks its texture map, dump,
 * preferences, clock, flushes and warning material. A preference change just marks the manager;
 * the start-of-frame event or a direct flushAndReinitAll then does the work, deletes the
 * instances' hooks and raises the signal the fixture counts. Two hook classes exercise those
 * deletions, one by counting them and one by owning a further instance. The shader generator is
 * process-wide, so the one test that needs it creates and destroys it, on a device whose shaders
 * build without compiling.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/process.h"
#include "core/util/refBase.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "support/testLightManager.h"
#include "materialTestSupport.h"
#include "materials/matInstance.h"
#include "materials/matInstanceHook.h"
#include "materials/material.h"
#include "materials/materialFeatureData.h"
#include "qnr/module3DProcessHandler.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

namespace
{
class MaterialManagerTest : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return test::MaterialWorld::eval(text); }
    Material* material(const char* name) { return test::MaterialWorld::find<Material>(name); }

    /// Counts the flushes the manager announces.
    void countFlushes()
    {
        mWorld.manager.flushSignal().subscribe(
            MaterialManager::FlushSignal::DelegateSig::fromMethod<&MaterialManagerTest::onFlush>(this));
    }
    void onFlush() { ++mFlushes; }

    test::MaterialWorld mWorld;
    std::uint32_t mFlushes = 0;
};

// Both hook classes below report this kind, so an instance can hold one or the other, not both at
// once.
const MatInstanceHookKind gCountedHookType("MaterialManagerTestHook");

/// A hook that counts its deletions.
class CountedHook : public MatInstanceHook
{
public:
    explicit CountedHook(std::uint32_t& deleted) : mDeleted(deleted) {}
    ~CountedHook() override { ++mDeleted; }
    const MatInstanceHookKind& getHookType() const override { return gCountedHookType; }

private:
    std::uint32_t& mDeleted;
};

/// A hook that owns another instance, which leaves the list with it.
class OwningHook : public MatInstanceHook
{
public:
    // Takes ownership: deleting the hook deletes the instance, which changes the manager's list
    // while a flush is walking it.
    explicit OwningHook(BaseMatInstance* owned) : mOwned(owned) {}
    const MatInstanceHookKind& getHookType() const override { return gCountedHookType; }

private:
    std::unique_ptr<BaseMatInstance> mOwned;
};

/// A shader that builds without compiling anything.
class AcceptingShader : public GFXShader
{
public:
    bool init(const Quenor::Path&, const Quenor::Path&, float, const Vector<ShaderMacro>&,
              const Vector<String>&) override
    {
        return true;
    }
    void releaseForReset() override {}
    void resurrect() override {}
};

class AcceptingDevice : public test::RecordedD3D9Device
{
public:
    // Each call gives a new object, which lets a test tell a rebuilt shader from a cached one by
    // its address.
    GFXShader* createShader() override { return new AcceptingShader; }
};

/// The process's shader generator, with the HLSL back end, for one test.
struct ProcessShaderGen
{
    // The feature manager and the generator are created first, then the HLSL back end is
    // registered. initShaderGen comes last, once the back end and the cache path are in place.
    ProcessShaderGen()
    {
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        ShaderGenFeatureMgr::create();
        ShaderGen::create();
        ShaderGenHLSL::registerWith(ShaderGen::get());
        ShaderGen::get()->initShaderGen();
    }
    // The generator goes before the feature manager, the reverse of their creation. The language
    // elements are deleted after both, and the cache path is emptied for the tests that follow.
    ~ProcessShaderGen()
    {
        ShaderGen::destroy();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
        Con::setVariableText("$shaderGen::cachePath", "");
    }
    // A copy's destructor would tear down the process-wide generator a second time.
    ProcessShaderGen(const ProcessShaderGen&) = delete;
    ProcessShaderGen& operator=(const ProcessShaderGen&) = delete;
};
} // namespace

TEST_F(MaterialManagerTest, TextureMapIgnoresCaseAndWarnsBeforeReplacing)
{
    test::LogCapture log;
    // {script, expected result, warning expected}
    struct Case
    {
        const char* script;
        const char* result;
        const char* warning;
    };
    // The rows run in order against one map. The second warns because the first mapped Grass, and
    // the lookups then find mmGrassB whatever the case. unmapped_mat is exempt: it is mapped twice
    // without a warning. An unknown or empty name gives an empty result, as does a script with no
    // return.
    const Case cases[] = {
        {"addMaterialMapping(\"Grass\", \"mmGrassA\");", "", nullptr},
        {"addMaterialMapping(\"GRASS\", \"mmGrassB\");", "", "Warning, overwriting material for: GRASS"},
        {"return getMaterialMapping(\"grass\");", "mmGrassB", nullptr},
        {"return getMapEntry(\"gRaSs\");", "mmGrassB", nullptr},
        {"addMaterialMapping(\"unmapped_mat\", \"mmA\");", "", nullptr},
        {"addMaterialMapping(\"UNMAPPED_MAT\", \"mmB\");", "", nullptr},
        {"return getMaterialMapping(\"mmNeverMapped\");", "", nullptr},
        {"return getMaterialMapping(\"\");", "", nullptr},
    };
    for (const Case& c : cases)
    {
        log.clear();
        EXPECT_EQ(eval(c.script), c.result) << c.script;
        std::uint32_t warnings = 0;
        for (const auto& line : log.lines())
            warnings += line.text.rfind("Warning, overwriting material for:", 0) == 0;
        EXPECT_EQ(warnings, c.warning ? 1u : 0u) << c.script;
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.warning));
        }
    }
    // Wrong argument counts are refused by the script engine, not run.
    EXPECT_EQ(eval("return getMaterialMapping();"), "");
    EXPECT_EQ(eval("addMaterialMapping(\"mmOnlyOne\"); return getMaterialMapping(\"mmOnlyOne\");"), "");
}

TEST_F(MaterialManagerTest, DumpPrintsNothingWithoutInstances)
{
    test::LogCapture log;
    // With no instances the dump leaves out even its header and footer lines.
    eval("dumpMaterialInstances();");
    EXPECT_TRUE(log.lines().empty());

    eval("new Material(mmDumpA); new Material(mmDumpB);");
    std::unique_ptr<BaseMatInstance> a(material("mmDumpA")->createMatInstance());
    std::unique_ptr<BaseMatInstance> b(material("mmDumpB")->createMatInstance());
    log.clear();
    eval("dumpMaterialInstances();");
    std::vector<std::string> texts;
    for (const auto& line : log.lines())
        texts.push_back(line.text);
    // Compared as a whole, so order, blank lines and trailing spaces count. The part after the
    // dash is the mapTo name, empty here, and neither instance was built.
    const std::vector<std::string> expected = {
        "--------------------- MatInstances 2 ---------------------",
        "Material Info for object mmDumpA - ",
        "  [no processed material!]",
        "",
        "Material Info for object mmDumpB - ",
        "  [no processed material!]",
        "",
        "---------------------- Dump complete ----------------------",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(MaterialManagerTest, PreferenceChangesFlushOnceAtTheNextFrame)
{
    countFlushes();
    EXPECT_EQ(eval("return $pref::Video::disableNormalMapping;"), "false");
    EXPECT_FALSE(mWorld.manager.isReinitPending());

    // Two assignments before the frame lead to one flush between them, and nothing is flushed
    // until the event arrives.
    eval("$pref::Video::disableNormalMapping = 1;");
    eval("$pref::Video::disableNormalMapping = 1;");
    EXPECT_TRUE(mWorld.manager.isReinitPending());
    EXPECT_EQ(mFlushes, 0u);
    EXPECT_TRUE(GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame));
    EXPECT_EQ(mFlushes, 1u);
    EXPECT_TRUE(mWorld.manager.exclusionFeatures().hasFeature(MFT_NormalMap));
    EXPECT_TRUE(GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame));
    EXPECT_EQ(mFlushes, 1u);

    eval("$pref::Video::disableNormalMapping = 0;");
    // The exclusion list changes with the flush and not with the assignment, so the feature
    // remains excluded until the next frame starts.
    EXPECT_TRUE(mWorld.manager.exclusionFeatures().hasFeature(MFT_NormalMap));
    EXPECT_TRUE(GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame));
    EXPECT_EQ(mFlushes, 2u);
    EXPECT_FALSE(mWorld.manager.exclusionFeatures().hasFeature(MFT_NormalMap));

    // The other video preferences, each with the kinds it drops.
    struct Case
    {
        const char* preference;
        std::vector<const MaterialFeatureType*> dropped;
    };
    const Case cases[] = {
        {"disablePixSpecular", {&MFT_SpecularMap, &MFT_PixSpecular}},
        {"disableCubemapping", {&MFT_CubeMap}},
        {"disableParallaxMapping", {&MFT_Parallax}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(eval(std::string("return $pref::Video::") + c.preference + ";"), "false") << c.preference;
        eval(std::string("$pref::Video::") + c.preference + " = true;");
        EXPECT_TRUE(mWorld.manager.isReinitPending()) << c.preference;
        // Flushes at once, without waiting for a frame; this also brings the exclusion list up to
        // date.
        mWorld.manager.flushAndReinitAll();
        for (const MaterialFeatureType* kind : c.dropped)
            EXPECT_TRUE(mWorld.manager.exclusionFeatures().hasFeature(*kind)) << c.preference;
        eval(std::string("$pref::Video::") + c.preference + " = \"FALSE\";");
        mWorld.manager.flushAndReinitAll();
        for (const MaterialFeatureType* kind : c.dropped)
            EXPECT_FALSE(mWorld.manager.exclusionFeatures().hasFeature(*kind)) << c.preference;
    }
    // A light manager coming up flushes too.
    test::TestLightManager lighting("MaterialManagerTestLM", "MMTLM");
    lighting.activate(nullptr);
    EXPECT_TRUE(mWorld.manager.isReinitPending());
    mWorld.manager.flushAndReinitAll();
    lighting.deactivate();
    EXPECT_FALSE(mWorld.manager.isReinitPending());
    eval("reInitMaterials();");
    // Two flushes came from frames, six from three preferences switched on and off, one after the
    // light manager came up and one from the script call: 2 + 6 + 1 + 1 = 10.
    EXPECT_EQ(mFlushes, 10u);
}

TEST_F(MaterialManagerTest, ClockTakesOnlyLaterTimes)
{
    // {reading in ms, frame delta, total}
    struct Case
    {
        std::uint32_t now;
        float delta;
        float total;
    };
    // Rows build on each other. 250 after 0 gives 0.25 s. The reading 100 lies before 250 and is
    // ignored, so the next one, 1250, is measured from 250 and gives 1.0 s, not 1.15 s; the total
    // reaches 1.25 s.
    const Case cases[] = {{0, 0.0f, 0.0f},    {250, 0.25f, 0.25f}, {250, 0.0f, 0.25f},
                          {100, 0.0f, 0.25f}, {1250, 1.0f, 1.25f}, {1251, 0.001f, 1.251f}};
    for (const Case& c : cases)
    {
        mWorld.manager.updateTime(c.now);
        EXPECT_FLOAT_EQ(mWorld.manager.getDeltaTime(), c.delta) << c.now;
        EXPECT_FLOAT_EQ(mWorld.manager.getTotalTime(), c.total) << c.now;
    }
    EXPECT_EQ(mWorld.manager.getLastUpdateTime(), 1251u);
}

TEST_F(MaterialManagerTest, TheProcessStepAdvancesTheClockOncePerIteration)
{
    // Connects the manager's clock to the process signal; the test makes no updateTime call of its
    // own.
    Module3DProcessHandler handler;
    Sim::advanceToTime(Sim::getCurrentTime() + 500);
    const std::uint32_t start = Sim::getCurrentTime();
    Process::processSignal().notify();
    EXPECT_EQ(mWorld.manager.getLastUpdateTime(), start);
    // Taken after the first step, whose delta depends on how far the simulation had run before;
    // from here on the growth is known: 0, then 40 ms.
    const float total = mWorld.manager.getTotalTime();
    Process::processSignal().notify();
    EXPECT_FLOAT_EQ(mWorld.manager.getDeltaTime(), 0.0f);
    Sim::advanceToTime(start + 40);
    Process::processSignal().notify();
    EXPECT_FLOAT_EQ(mWorld.manager.getDeltaTime(), 0.04f);
    EXPECT_FLOAT_EQ(mWorld.manager.getTotalTime(), total + 0.04f);
}

TEST_F(MaterialManagerTest, FlushesDeleteHooks)
{
    eval("new Material(mmHooked); new Material(mmOther);");
    std::vector<std::unique_ptr<BaseMatInstance>> instances;
    std::uint32_t deleted = 0;
    for (int i = 0; i < 3; ++i)
    {
        instances.emplace_back(material("mmHooked")->createMatInstance());
        instances.back()->attachHook(new CountedHook(deleted));
    }
    // "flush" deletes the first instance's hooks only.
    eval("mmHooked.flush();");
    EXPECT_EQ(deleted, 1u);
    EXPECT_EQ(instances[0]->getHook(gCountedHookType), nullptr);
    EXPECT_NE(instances[1]->getHook(gCountedHookType), nullptr);
    eval("mmOther.flush(); mmOther.reload();");
    EXPECT_EQ(deleted, 1u);

    // A hook owning an instance: the walk starts over and still ends.
    instances[0]->attachHook(new OwningHook(material("mmOther")->createMatInstance()));
    EXPECT_EQ(mWorld.manager.getInstances().size(), 4u);
    mWorld.manager.flushAndReinitAll();
    // The two counted hooks left are deleted, taking the counter from 1 to 3. The owning hook goes
    // too and takes its instance along, so the list shrinks from 4 to 3 in the middle of the
    // flush.
    EXPECT_EQ(deleted, 3u);
    EXPECT_EQ(mWorld.manager.getInstances().size(), 3u);
    for (const auto& instance : instances)
        EXPECT_EQ(instance->getHook(gCountedHookType), nullptr);
}

TEST_F(MaterialManagerTest, AFlushDropsTheGeneratedShaders)
{
    AcceptingDevice device;
    ProcessShaderGen generator;
    MaterialFeatureData data;
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    const Vector<String> samplers;
    // The strong reference keeps the first shader alive through the flush. Were it freed, the
    // allocator could give the second shader the same address and the comparison below would mean
    // nothing.
    const StrongRef<GFXShader> first = ShaderGen::get()->getShader(data, &layout, nullptr, samplers);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(ShaderGen::get()->getShader(data, &layout, nullptr, samplers), first.getPointer());

    // Both ways of flushing make the generator build the shader again.
    mWorld.manager.flushAndReinitAll();
    const StrongRef<GFXShader> second = ShaderGen::get()->getShader(data, &layout, nullptr, samplers);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(second.getPointer(), first.getPointer());
    eval("reInitMaterials();");
    GFXShader* third = ShaderGen::get()->getShader(data, &layout, nullptr, samplers);
    EXPECT_NE(third, nullptr);
    EXPECT_NE(third, second.getPointer());
}

TEST_F(MaterialManagerTest, InstancesByNameAndTheWarningMaterial)
{
    test::LogCapture log;
    // No WarningMaterial has been defined yet, so both ways of asking for it give null.
    EXPECT_EQ(mWorld.manager.makeWarningMatInstance(), nullptr);
    EXPECT_EQ(mWorld.manager.warningInstance(), nullptr);
    EXPECT_EQ(mWorld.manager.createMatInstance("mmNoSuchMaterial"), nullptr);
    EXPECT_EQ(mWorld.manager.findMaterialByName("mmNoSuchMaterial"), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "MaterialManager: Unable to find material 'mmNoSuchMaterial'"));
    eval("new SimObject(mmPlainObject);");
    // The name exists but belongs to an object that is not a material; the result is null, as for
    // an unknown name.
    EXPECT_EQ(mWorld.manager.createMatInstance("mmPlainObject"), nullptr);

    eval("new Material(WarningMaterial);");
    // Made on the first request and kept by the manager, which returns the same pointer again; the
    // caller must not delete it.
    BaseMatInstance* warning = mWorld.manager.warningInstance();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(mWorld.manager.warningInstance(), warning);
    auto* matInstance = static_cast<MatInstance*>(warning);
    ASSERT_NE(matInstance->getUserStateBlock(), nullptr);
    EXPECT_TRUE(matInstance->getUserStateBlock()->cullDefined);
    EXPECT_EQ(matInstance->getUserStateBlock()->cullMode, GFXCullNone);
    EXPECT_NE(warning->getVertexLayout(), nullptr);
    // The device going away drops it; the next request makes another.
    EXPECT_TRUE(GFXDevice::raiseDeviceEvent(GFXDevice::deDestroy));
    // The warning instance was the only one in the list. The pointer in warning is dead from here
    // on and must not be used.
    EXPECT_EQ(mWorld.manager.getInstances().size(), 0u);
    EXPECT_NE(mWorld.manager.warningInstance(), nullptr);

    // The first argument becomes the object's name and the second its mapTo, which is entered in
    // the texture map at the same time.
    Material* made = mWorld.manager.createMaterial("mmMade", "mmMadeTex");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mMapTo, String("mmMadeTex"));
    EXPECT_EQ(mWorld.manager.getMapEntry("mmMadeTex"), String("mmMade"));
    EXPECT_EQ(mWorld.manager.findMaterialByName("mmMade"), made);
    std::unique_ptr<BaseMatInstance> byName(mWorld.manager.instantiateMaterial("mmMade", nullptr));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getMaterial(), made);
}

TEST_F(MaterialManagerTest, AnisotropyIsBoundToTheManager)
{
    EXPECT_EQ(eval("return $pref::Video::defaultAnisotropy;"), "1");
    // The variable writes through to the manager: the getter shows 4 with no flush or frame in
    // between.
    eval("$pref::Video::defaultAnisotropy = 4;");
    EXPECT_EQ(mWorld.manager.getDefaultAnisotropy(), 4);
}
