// The glow bin: its glow variants of materials, and what it takes and
// draws by the state of the "GlowPostFx" effect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/runtime/consoleEval.h"
#include "materials/materialFeatureData.h"
#include "materials/materialPassSupport.h"
#include "materials/processedShaderMaterial.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderGlowMgr.h"
#include "support/logCapture.h"

namespace
{
/// A logging material that glows (or not).
class GlowingLoggingMat : public test::LoggingMatInstance
{
public:
    // The log is shared by reference with the test and must outlive the material.
    GlowingLoggingMat(std::vector<std::string>& log, std::string name, bool glow)
        : LoggingMatInstance(log, std::move(name)), mGlow(glow)
    {
    }
    bool hasGlow() const override { return mGlow; }

private:
    bool mGlow;
};

class RenderGlowTest : public ::testing::Test
{
protected:
    // The pass takes the bin over, so tests use mBin but don't delete it. The script callback must
    // be defined before an effect is created with isEnabled set.
    RenderGlowTest()
    {
        mBin = new RenderGlowMgr();
        mWorld.pass->addManager(mBin);
        // A post effect turns on only when its script agrees.
        eval("function GlowPostFx::onEnabled(%this) { return true; }");
    }

    static void eval(const std::string& text) { (void)Con::evaluateText(text.c_str()); }
    // Gives an empty string when the object has no skip value, which tells "never written" apart
    // from the "0" and "1" of an effect.
    static std::string skipField() { return Con::evaluateText("return GlowPostFx.skip;").getText(); }

    // The type is set before addInst, because the bin decides during that call whether to take the
    // instance. The tests can therefore check the element count with nothing rendered yet.
    GeometryRenderInst* submitMesh(BaseMatInstance* mat, const RenderInstType& type)
    {
        GeometryRenderInst* inst = mWorld.mesh(mat);
        inst->setType(type);
        mWorld.pass->addInst(inst);
        return inst;
    }
    // A particle has no material here to ask, so the glow flag on the instance itself decides.
    void submitParticle(bool glow)
    {
        auto* inst = mWorld.pass->allocInst<ParticleRenderInst>();
        inst->setType(RenderPassManager::RIT_Particle);
        inst->glow = glow;
        mWorld.pass->addInst(inst);
    }

    test::RenderBinWorld mWorld;
    RenderGlowMgr* mBin = nullptr;
};
} // namespace

TEST_F(RenderGlowTest, Construction)
{
    EXPECT_STREQ(mBin->getClassName(), "RenderGlowMgr");
    EXPECT_STREQ(mBin->getBinType(), "Mesh");
    EXPECT_EQ(mBin->getTargetSizeType(), RenderTexTargetBinManager::WindowSize);
    // The bin's own target is registered under its name as soon as the bin exists, before anything
    // has been drawn.
    EXPECT_EQ(NamedTexTarget::lookup("glowbuffer"), &mBin->getNamedTarget());
}

TEST_F(RenderGlowTest, WithoutAGlowEffectNothingIsTaken)
{
    GlowingLoggingMat glowing(mWorld.log, "glowing", true);
    submitMesh(&glowing, RenderPassManager::RIT_Mesh);
    submitParticle(true);
    EXPECT_EQ(mBin->getElementCount(), 0u);

    // An object of another class under the name does not count.
    eval("new ScriptObject(GlowPostFx) { isEnabled = true; };");
    EXPECT_EQ(mBin->getGlowEffect(), nullptr);
    submitMesh(&glowing, RenderPassManager::RIT_Mesh);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "");
    eval("GlowPostFx.delete();");
}

TEST_F(RenderGlowTest, TheEffectDecidesWhatIsTakenAndSkipped)
{
    GlowingLoggingMat glowing(mWorld.log, "glowing", true);
    GlowingLoggingMat plain(mWorld.log, "plain", false);

    // Disabled: nothing taken, skip left alone.
    eval("new PostEffect(GlowPostFx) { isEnabled = false; skip = false; };");
    submitMesh(&glowing, RenderPassManager::RIT_Mesh);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "0");

    // Enabled with nothing glowing: the frame is skipped.
    eval("GlowPostFx.isEnabled = true;");
    submitMesh(&plain, RenderPassManager::RIT_Mesh);
    submitParticle(false);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    // The bin is empty but still runs, and sets skip on the enabled effect.
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "1");

    // A glowing mesh and a glowing decal are taken.
    submitMesh(&glowing, RenderPassManager::RIT_Mesh);
    submitMesh(&glowing, RenderPassManager::RIT_Decal);
    EXPECT_EQ(mBin->getElementCount(), 2u);
    // Drawing them clears skip again.
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "0");

    // Outside the diffuse pass the frame is skipped too.
    submitMesh(&glowing, RenderPassManager::RIT_Mesh);
    // The glowing mesh is taken as before; it is the state handed to renderBins that rules out
    // glow for this frame.
    test::RenderState reflect(SPT_Reflect, mWorld.pass);
    // Cleared by hand first, so the "1" below can only come from the reflect pass.
    eval("GlowPostFx.skip = false;");
    mWorld.pass->renderBins(&reflect.state);
    EXPECT_EQ(skipField(), "1");
    eval("GlowPostFx.delete();");
}

TEST_F(RenderGlowTest, ARunKeepsItsFirstMeshsSceneDataAndSetsTransformsFirst)
{
    eval("new PostEffect(GlowPostFx) { isEnabled = true; };");
    GlowingLoggingMat glowing(mWorld.log, "glowing", true);
    auto variant = std::make_unique<test::LoggingMatInstance>(mWorld.log, "glow");
    // The hook takes ownership of the variant. This plain pointer is for reading its results and
    // is good for as long as the material keeps the hook.
    test::LoggingMatInstance* glow = variant.get();
    // With a hook already attached, the bin draws with this logging variant and does not build one
    // from the material.
    glowing.attachHook(new RenderGlowMgr::GlowMaterialHook(std::move(variant)));
    GeometryRenderInst* first = submitMesh(&glowing, RenderPassManager::RIT_Mesh);
    // The two visibilities differ, so the scene data seen at the end tells which mesh it came
    // from.
    first->visibility = 0.75f;
    // The 5 turns up in the log as "glow transforms 5", while the first mesh logs 0.
    GeometryRenderInst* second = mWorld.mesh(&glowing, 5.0f);
    second->setType(RenderPassManager::RIT_Mesh);
    second->visibility = 0.25f;
    mWorld.pass->addInst(second);
    ASSERT_EQ(mBin->getElementCount(), 2u);

    mWorld.log.clear();
    EXPECT_EQ(mWorld.renderPass(), 2u);
    // One pass for both meshes; each mesh's transforms come before the
    // scene info, which stays the first mesh's.
    const std::vector<std::string> expected = {"glow pass",        "glow transforms 0", "glow scene",
                                               "glow buffers",     "glow transforms 5", "glow scene",
                                               "glow buffers"};
    EXPECT_EQ(mWorld.log, expected);
    // Checked after both meshes were drawn: had the second one refreshed the scene data, this
    // would be 0.25.
    EXPECT_EQ(glow->lastSceneData.visibility, 0.75f);
    EXPECT_EQ(glow->lastSceneData.binKind, MaterialSceneData::Glow);
    eval("GlowPostFx.delete();");
}

TEST_F(RenderGlowTest, GlowingParticlesGoThroughTheParticleBin)
{
    eval("new PostEffect(GlowPostFx) { isEnabled = true; };");
    auto* particles = new RenderParticleMgr();
    mWorld.pass->addManager(particles);
    submitParticle(true);
    // The glow bin takes the particle when it is added and hands it on to the particle bin only
    // while drawing.
    ASSERT_EQ(mBin->getElementCount(), 1u);
    // The particle bin takes them, and without its shader draws none of
    // them rather than draw with the last shader bound.
    test::LogCapture log;
    EXPECT_EQ(mWorld.renderPass(), 0u);
    EXPECT_TRUE(
        log.contains("RenderParticleMgr::_initShader - failed to locate shader ParticlesShaderData!"));

    // The particle bin deleted after the glow bin found it: looked up again,
    // and glowing particles without one are skipped.
    particles->deleteObject();
    submitParticle(true);
    EXPECT_EQ(mWorld.renderPass(), 0u);
    // The frame still counts as having glow, because the bin held an element, although no particle
    // was drawn.
    EXPECT_EQ(skipField(), "0");
    eval("GlowPostFx.delete();");
}

TEST(RenderGlowMgr, OverrideFeaturesMasksStagesThatDoNotGlow)
{
    test::MaterialWorld world;
    Material material;
    // Stage 0 glows and stage 1 does not, so one material shows both outcomes.
    material.mGlow[0] = true;
    material.mGlow[1] = false;
    ProcessedShaderMaterial processed(material);
    for (std::uint32_t stage = 0; stage < 2; ++stage)
    {
        MaterialFeatureData data;
        data.features.insert(MFT_DiffuseMap);
        data.features.insert(MFT_Fog);
        data.features.insert(MFT_HDROut);
        RenderGlowMgr::GlowMaterialHook::overrideFeatures(&processed, stage, data, MaterialFeatureSet());
        // The mask is expected on stage 1 alone. Fog and HDR output are removed from both stages,
        // and features that have nothing to do with glow, such as the diffuse map, pass through.
        EXPECT_EQ(data.features.hasFeature(MFT_GlowMask), stage == 1) << stage;
        EXPECT_FALSE(data.features.hasFeature(MFT_Fog)) << stage;
        EXPECT_FALSE(data.features.hasFeature(MFT_HDROut)) << stage;
        EXPECT_TRUE(data.features.hasFeature(MFT_DiffuseMap)) << stage;
    }
}

TEST(RenderGlowMgr, GlowVariantOfARealMaterial)
{
    test::MaterialPassWorld world("glowvariant");
    GFXVertexLayout layout = test::meshLayout(2);
    // Only the first of the two stages is marked as glowing; the second is there to bring in the
    // glow mask.
    world.eval("new Material(glvTwoStages) { diffuseColor[0] = \"1 0 0 1\"; glow[0] = true;"
               " diffuseColor[1] = \"0 1 0 1\"; };");
    MatInstance shadowed(test::MaterialPassWorld::find("glvTwoStages"));
    // The instance is initialised before the hook is made, as the hook builds its variant from it.
    ASSERT_TRUE(shadowed.init(test::allFeatures(), &layout));
    EXPECT_TRUE(shadowed.hasGlow());
    RenderGlowMgr::GlowMaterialHook hook(&shadowed);
    BaseMatInstance* glow = hook.getMatInstance();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isValid());
    // The mask shows up in the features of the variant as a whole even though only the second
    // stage calls for it.
    EXPECT_TRUE(glow->getFeatures().hasFeature(MFT_GlowMask));
    EXPECT_FALSE(glow->getFeatures().hasFeature(MFT_Fog));
    EXPECT_FALSE(glow->getFeatures().hasFeature(MFT_HDROut));
}

TEST(RenderGlowMgr, AMaterialWithoutADefinitionHasNoVariant)
{
    std::vector<std::string> log;
    test::LoggingMatInstance mat(log, "none");
    // The logging instance has no material behind it to build from. The hook then holds null, so
    // code that asks it for the variant has to allow for that.
    RenderGlowMgr::GlowMaterialHook hook(&mat);
    EXPECT_EQ(hook.getMatInstance(), nullptr);
}
