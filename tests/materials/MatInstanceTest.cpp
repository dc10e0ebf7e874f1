// Material instances: the processed material each definition and device
// gets, fallback chains, hooks, parameters across rebuilds and the
// manager's script functions over built instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "materialPassSupport.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialParameters.h"
#include "materials/materialSceneData.h"
#include "materials/processedCustomMaterial.h"
#include "materials/processedFFMaterial.h"
#include "materials/processedShaderMaterial.h"
#include "materials/shaderMaterialParameters.h"
#include "math/lazyMatrixSet.h"
#include "math/mPlane.h"
#include "support/logCapture.h"

namespace
{
// These two names differ only in case and so share one index. HooksByKind counts on this to find a
// hook attached under one kind through the other.
const MatInstanceHookKind gFirstKind("MatInstanceTestFirst");
const MatInstanceHookKind gSecondKind("matinstancetestfirst");
const MatInstanceHookKind gUnusedKind("MatInstanceTestUnused");

// Adds one to the caller's counter when destroyed. The counter is held by reference and the tests
// declare it after the instance, so the hook has to be deleted before the test ends, or its
// destructor would write to a counter that is gone.
class DeletionCountingHook : public MatInstanceHook
{
public:
    explicit DeletionCountingHook(std::uint32_t& deleted) : mDeleted(deleted) {}
    ~DeletionCountingHook() override { ++mDeleted; }
    const MatInstanceHookKind& getHookType() const override { return gFirstKind; }

private:
    std::uint32_t& mDeleted;
};

/// A constant buffer that counts the values set through it.
class SpyBuffer : public GFXShaderConstBuffer
{
public:
    GFXShader* getShader() override { return nullptr; }
    void set(GFXShaderConstHandle*, float) override { ++sets; }
    void set(GFXShaderConstHandle*, const Point2F&) override { ++sets; }
    void set(GFXShaderConstHandle*, const Point3F&) override { ++sets; }
    void set(GFXShaderConstHandle*, const Point4F&) override { ++sets; }
    void set(GFXShaderConstHandle*, const Plane3F&) override { ++sets; }
    void set(GFXShaderConstHandle*, const ColorF&) override { ++sets; }
    void set(GFXShaderConstHandle*, std::int32_t) override { ++sets; }
    void setArray(GFXShaderConstHandle*, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override
    {
        ++sets;
    }
    void set(GFXShaderConstHandle*, const MatrixF&, std::uint32_t) override { ++sets; }
    void set(GFXShaderConstHandle*, const MatrixF*, std::uint32_t, std::uint32_t) override { ++sets; }
    // Total over all overloads. Handle and value are dropped, so a test can tell how often a
    // buffer was written but not what was written; a whole array counts as one.
    std::uint32_t sets = 0;
};

enum class ProcessedKind
{
    None,
    Shader,
    Custom,
    FixedFunction,
};

// Classifies by the dynamic type. Custom is asked for before Shader, so an object that answers to
// both types is reported as Custom; the other order would call it Shader. An instance with nothing
// processed gives None, as does a type outside the three.
ProcessedKind processedKindOf(const MatInstance& instance)
{
    ProcessedMaterial* processed = instance.getProcessedMaterial();
    if (!processed)
        return ProcessedKind::None;
    if (dynamic_cast<ProcessedCustomMaterial*>(processed))
        return ProcessedKind::Custom;
    if (dynamic_cast<ProcessedShaderMaterial*>(processed))
        return ProcessedKind::Shader;
    if (dynamic_cast<ProcessedFFMaterial*>(processed))
        return ProcessedKind::FixedFunction;
    return ProcessedKind::None;
}

class MatInstanceTest : public ::testing::Test
{
protected:
    // Wraps a definition made earlier by script in a new instance that the caller owns. It is not
    // built yet: init still has to be called.
    std::unique_ptr<MatInstance> instanceOf(const char* name)
    {
        return std::make_unique<MatInstance>(test::MaterialPassWorld::find(name));
    }

    // Instances are locals of the test bodies, so they are destroyed before this world and the
    // layout below, which they were built with.
    test::MaterialPassWorld mWorld{"mittest"};
    GFXVertexLayout mLayout = test::meshLayout(2);
};
} // namespace

TEST_F(MatInstanceTest, ProcessedMaterialByClassVersionAndFallback)
{
    // The loops are closed by an assignment once both ends exist: mitLoopB points at mitLoopA when
    // it is made, and mitLoopA gets its fallback afterwards. mitSelf is done the same way.
    mWorld.eval("new Material(mitPlain);"
                "new CustomMaterial(mitVersionZero) { version = 0; };"
                "new CustomMaterial(mitTooNew) { version = 9; fallback = mitPlain; };"
                "new CustomMaterial(mitChainEnd) { version = 9; };"
                "new CustomMaterial(mitChain) { version = 9; fallback = mitChainEnd; };"
                "new CustomMaterial(mitSelf) { version = 9; };"
                "mitSelf.fallback = mitSelf;"
                "new CustomMaterial(mitLoopA) { version = 9; };"
                "new CustomMaterial(mitLoopB) { version = 9; fallback = mitLoopA; };"
                "mitLoopA.fallback = mitLoopB;"
                "new CustomMaterial(mitRuns) { version = 2; };");
    // {material, device version, kind, definition used}
    struct Case
    {
        const char* material;
        float psv;
        ProcessedKind kind;
        const char* used;
    };
    // Version 9 is above the device's 3.0, so mitTooNew moves on to mitPlain and gets a shader
    // material. mitChain moves to mitChainEnd, which is too new as well and has no fallback, so it
    // ends there with fixed function. From mitLoopA the walk reaches mitLoopB, whose fallback was
    // already visited, and stays on mitLoopB.
    const Case cases[] = {
        {"mitPlain", 3.0f, ProcessedKind::Shader, "mitPlain"},
        {"mitPlain", 0.0f, ProcessedKind::FixedFunction, "mitPlain"},
        {"mitVersionZero", 3.0f, ProcessedKind::FixedFunction, "mitVersionZero"},
        {"mitTooNew", 3.0f, ProcessedKind::Shader, "mitPlain"},
        {"mitChain", 3.0f, ProcessedKind::FixedFunction, "mitChainEnd"},
        // Chains that come back end in the fixed-function material.
        {"mitSelf", 3.0f, ProcessedKind::FixedFunction, "mitSelf"},
        {"mitLoopA", 3.0f, ProcessedKind::FixedFunction, "mitLoopB"},
        // No "shader": a custom material that runs draws nothing.
        {"mitRuns", 3.0f, ProcessedKind::Custom, "mitRuns"},
    };
    for (const Case& c : cases)
    {
        // Set before init, because the kind is chosen from the device's version while building:
        // mitPlain gives Shader at 3.0 and FixedFunction at 0.0.
        mWorld.device.setPixelShaderVersion(c.psv);
        std::unique_ptr<MatInstance> instance = instanceOf(c.material);
        // Asked before init, so the answer is about the definition passed in: mitTooNew counts as
        // custom although it ends up using mitPlain.
        EXPECT_EQ(instance->isCustomMaterial(), std::string(c.material) != "mitPlain") << c.material;
        EXPECT_TRUE(instance->init(test::allFeatures(), &mLayout)) << c.material;
        EXPECT_EQ(processedKindOf(*instance), c.kind) << c.material << " at " << c.psv;
        EXPECT_EQ(instance->getMaterial(), test::MaterialPassWorld::find(c.used)) << c.material;
    }
    mWorld.device.setPixelShaderVersion(3.0f);
}

TEST_F(MatInstanceTest, BuildsWithoutLayoutOrDefinitionFail)
{
    MatInstance bare(nullptr);
    EXPECT_FALSE(bare.init(test::allFeatures(), &mLayout));
    EXPECT_FALSE(bare.isValid());
    mWorld.eval("new Material(mitNoLayout);");
    std::unique_ptr<MatInstance> instance = instanceOf("mitNoLayout");
    EXPECT_FALSE(instance->reInit());
    EXPECT_FALSE(instance->init(test::allFeatures(), nullptr));
    EXPECT_EQ(instance->getSortText(), String("Default"));
    EXPECT_FALSE(instance->hasGlow());

    // Forwarding without a processed material does nothing.
    LazyMatrixSet matrices;
    MaterialSceneData data;
    instance->applyTransforms(matrices, nullptr);
    instance->applySceneInfo(nullptr, data);
    instance->applyTextureStages(nullptr, data);
    instance->applyBuffers(nullptr, nullptr);
    EXPECT_FALSE(instance->nextPass(nullptr, data));
    // With nothing built there is no parameter block to allocate, and the result is null; callers
    // have to check it.
    EXPECT_EQ(instance->allocMaterialParameters(), nullptr);
}

TEST_F(MatInstanceTest, HooksByKind)
{
    mWorld.eval("new Material(mitHooks);");
    std::unique_ptr<MatInstance> instance = instanceOf("mitHooks");
    // Names match without regard to case.
    EXPECT_EQ(gFirstKind.getIndex(), gSecondKind.getIndex());
    EXPECT_EQ(instance->getHook(gUnusedKind), nullptr);
    std::uint32_t deleted = 0;
    auto* first = new DeletionCountingHook(deleted);
    instance->attachHook(first);
    EXPECT_EQ(instance->getHook(gFirstKind), first);
    // An instance holds one hook per kind and owns it: attaching a second of the same kind deletes
    // the first, hence the count of 1.
    instance->attachHook(new DeletionCountingHook(deleted));
    EXPECT_EQ(deleted, 1u);
    // Looking up through the other spelling finds the new hook. It was allocated while the first
    // was still alive, so the two addresses cannot be equal by chance.
    EXPECT_NE(instance->getHook(gSecondKind), first);
    EXPECT_EQ(instance->deleteAllHooks(), 1u);
    EXPECT_EQ(deleted, 2u);
    EXPECT_EQ(instance->deleteAllHooks(), 0u);

    // A rebuild deletes the hooks; their owners make them again on demand.
    instance->attachHook(new DeletionCountingHook(deleted));
    ASSERT_TRUE(instance->init(test::allFeatures(), &mLayout));
    EXPECT_TRUE(instance->reInit());
    EXPECT_EQ(deleted, 3u);
    EXPECT_EQ(instance->getHook(gFirstKind), nullptr);
}

TEST_F(MatInstanceTest, ParameterHandlesAndBlocksSurviveRebuilds)
{
    mWorld.eval("new Material(mitParams) { diffuseColor[0] = \"1 0 0 1\"; };");
    std::unique_ptr<MatInstance> instance = instanceOf("mitParams");
    // Asked before init: not valid, no sampler.
    MaterialParameterHandle* handle = instance->getMaterialParameterHandle(String("$diffuseMaterialColor"));
    EXPECT_FALSE(handle->isValid());
    EXPECT_EQ(handle->getSamplerRegister(0), -1);
    // The same name gives the same handle back. Handles are shared, and the test does not delete
    // them.
    EXPECT_EQ(instance->getMaterialParameterHandle(String("$diffuseMaterialColor")), handle);

    ASSERT_TRUE(instance->init(test::allFeatures(), &mLayout));
    // A handle asked before init is reloaded only by a rebuild.
    EXPECT_FALSE(handle->isValid());
    ASSERT_TRUE(instance->reInit());
    EXPECT_TRUE(handle->isValid());
    // Asked after the build, this handle is valid at once although its name is made up. So isValid
    // does not show that a shader has the constant, and the write through it further down has to
    // pass without effect.
    MaterialParameterHandle* later = instance->getMaterialParameterHandle(String("$notInAnyShader"));
    EXPECT_TRUE(later->isValid());

    std::unique_ptr<MatInstParameters> params(instance->allocMaterialParameters());
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->ownsParameters());
    params->set(handle, ColorF(0.0f, 1.0f, 0.0f, 1.0f));
    params->set(later, 1.0f);
    EXPECT_TRUE(instance->reInit());
    // The block was made again for the rebuilt material (the allocator may
    // hand back the old address); writing through it must not reach the old
    // one, which the address sanitizer would catch.
    EXPECT_NE(params->getParameters(), nullptr);
    params->set(handle, ColorF(0.0f, 0.0f, 1.0f, 1.0f));
    // Hands over a plain pointer; params stays the owner, which is why deleting the block below
    // has to detach it from the instance.
    instance->setMaterialParameters(params.get());
    EXPECT_EQ(instance->getMaterialParameters(), params.get());

    // A block deleted by its owner leaves the instance: rebuilds never
    // reach it.
    params.reset();
    // With the block gone the instance answers with a wrapper around the processed material's
    // default block, not with null.
    ASSERT_NE(instance->getMaterialParameters(), nullptr);
    EXPECT_EQ(instance->getMaterialParameters()->getParameters(),
              instance->getProcessedMaterial()->getDefaultMaterialParameters());
    // The processed material draws with its own block again.
    EXPECT_EQ(instance->getProcessedMaterial()->getMaterialParameters(),
              instance->getProcessedMaterial()->getDefaultMaterialParameters());
    EXPECT_TRUE(instance->reInit());
    MaterialSceneData data;
    // Steps through the rebuilt material's passes until nextPass returns false, so the material is
    // used once more after its block was deleted.
    while (instance->nextPass(nullptr, data))
    {
    }
}

TEST_F(MatInstanceTest, BlocksWithoutWrappedParametersAnswerAsTheBase)
{
    // Nothing is wrapped here, so the calls fall back to plain defaults: set does nothing, the
    // alignment is 0 and the constant list is empty.
    MatInstParameters empty;
    MatInstanceParameterHandle handle(String("$x"));
    empty.set(&handle, 1.0f);
    EXPECT_EQ(empty.getAlignmentValue(GFXSCT_Float4), 0u);
    EXPECT_TRUE(empty.getShaderConstDesc().empty());
    ShaderMaterialParameters shaderParams;
    EXPECT_EQ(shaderParams.getAlignmentValue(GFXSCT_Float4), 0u);
    // A null handle sets nothing.
    shaderParams.set(nullptr, 1.0f);
    shaderParams.set(nullptr, MatrixF(true), GFXSCT_Float4x4);
}

TEST_F(MatInstanceTest, AConstantOfOnePassWritesThatPassOnly)
{
    mWorld.eval(
        "new Material(mitTwoPass) { diffuseColor[0] = \"1 0 0 1\"; diffuseColor[1] = \"0 1 0 1\"; };");
    std::unique_ptr<MatInstance> instance = instanceOf("mitTwoPass");
    ASSERT_TRUE(instance->init(test::allFeatures(), &mLayout));
    // The static cast holds because a plain Material on a device with shaders is processed as a
    // shader material, as the first test checks.
    auto* processed = static_cast<ProcessedShaderMaterial*>(instance->getProcessedMaterial());
    ASSERT_EQ(processed->getNumPasses(), 2u);
    // Fog is only in the last stage's pass.
    const Vector<GFXShader*> shaders = processed->getPassShaders();
    // Both preconditions matter: if pass 0 had the constant too, or pass 1 lacked it, the counts
    // below would say nothing about where the write went.
    ASSERT_FALSE(shaders[0]->getShaderConstHandle(String("$fogColor"))->isValid());
    ASSERT_TRUE(shaders[1]->getShaderConstHandle(String("$fogColor"))->isValid());

    MaterialParameterHandle* handle = processed->getMaterialParameterHandle(String("$fogColor"));
    ShaderMaterialParameters params;
    Vector<StrongRef<GFXShaderConstBuffer>> buffers;
    std::vector<SpyBuffer*> spies;
    for (int i = 0; i < 2; ++i)
    {
        spies.push_back(new SpyBuffer);
        buffers.push_back(spies.back());
    }
    params.setBuffers(Vector<GFXShaderConstDesc>(), buffers);
    params.set(handle, ColorF(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(spies[0]->sets, 0u);
    EXPECT_EQ(spies[1]->sets, 1u);

    // A block with fewer buffers than the handle has passes sets nothing
    // beyond them.
    ShaderMaterialParameters shorter;
    Vector<StrongRef<GFXShaderConstBuffer>> one;
    one.push_back(spies[0]);
    // The handle covers two passes but this block has one buffer. Pass 0 has no such constant and
    // pass 1 has no buffer, so the counters keep their values of 0 and 1.
    shorter.setBuffers(Vector<GFXShaderConstDesc>(), one);
    shorter.set(handle, ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(spies[0]->sets, 0u);
    EXPECT_EQ(spies[1]->sets, 1u);
}

TEST_F(MatInstanceTest, DumpAndReinitOverBuiltInstances)
{
    mWorld.eval("new Material(mitDumpA) { mapTo = \"mitA\"; }; new Material(mitDumpB);");
    std::unique_ptr<MatInstance> a = instanceOf("mitDumpA");
    std::unique_ptr<MatInstance> b = instanceOf("mitDumpB");
    // Only mitDumpA is built, so the dump shows both forms: file lines for it and the
    // no-processed-material line for mitDumpB.
    ASSERT_TRUE(a->init(test::allFeatures(), &mLayout));
    // Started after init, so that texts[0] is the dump's first line and not something logged while
    // building.
    test::LogCapture log;
    mWorld.eval("dumpMaterialInstances();");
    std::vector<std::string> texts;
    for (const auto& line : log.lines())
        texts.push_back(line.text);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "--------------------- MatInstances 2 ---------------------");
    EXPECT_EQ(texts[1], "Material Info for object mitDumpA - mitA");
    EXPECT_EQ(texts[2].rfind("  [0] Files: ", 0), 0u) << texts[2];
    EXPECT_EQ(texts.back(), "---------------------- Dump complete ----------------------");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "  [no processed material!]"), texts.end());

    std::uint32_t deleted = 0;
    a->attachHook(new DeletionCountingHook(deleted));
    ProcessedMaterial* old = a->getProcessedMaterial();
    // Rebuilds through the script function: the hook is deleted, yet the instance comes out valid
    // with a processed material and without another init call from the test.
    mWorld.eval("reInitMaterials();");
    EXPECT_EQ(deleted, 1u);
    EXPECT_TRUE(a->isValid());
    EXPECT_NE(a->getProcessedMaterial(), nullptr);
    (void)old;
}
