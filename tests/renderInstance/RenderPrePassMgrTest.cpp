// The pre-pass bin on the recorded Direct3D 9 device: which instances it
// takes and in what order, the feature rewrite of its material variants,
// the linear depth macro and conditioner it installs, and one frame drawn
// into its target between the two render signals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/gfxShader.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialPassSupport.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderPrePassMgr.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneRenderState.h"
#include "shadergen/featureMgr.h"
#include "shadergen/langElement.h"

namespace
{
/// A logging instance that counts as built; its pre-pass variant is
/// attached beforehand so that no material needs compiling.
class ValidLoggingMat : public test::LoggingMatInstance
{
public:
    ValidLoggingMat(std::vector<std::string>& log, std::string name, bool normalMap = false)
        : LoggingMatInstance(log, std::move(name))
    {
        mIsValid = true;
        // Decides whether a decal is taken: in ListsAndOrder "bumpy" passes true and gets in,
        // while "decal" keeps the default and stays out.
        mHasNormalMaps = normalMap;
    }
};

// The macro list is static to GFXShader, so the answer depends on which bins are alive in the
// process and not on a particular bin or shader.
bool hasMacro(const char* name)
{
    for (const ShaderMacro& macro : GFXShader::getGlobalMacros())
        if (macro.name == name)
            return true;
    return false;
}

// Member order matters here. The script engine, kernel, device and material manager are built
// before the constructor body and outlive the destructor body, so the pass and bin come and go
// while they exist. mMaterials is declared after mLog and so is destroyed first, because the
// logging materials keep writing to that log.
class PrePassBinTest : public ::testing::Test
{
protected:
    PrePassBinTest()
    {
        // The feature manager has to exist before the bin, which registers its conditioner there.
        // The destructor mirrors this: the pass is deleted first and the feature manager last,
        // since a bin that goes takes its conditioner out of the manager.
        ShaderGenFeatureMgr::create();
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mBin = new RenderPrePassMgr();
        mPass->addManager(mBin);
        // The target follows the window size; OneFrameBetweenTheSignals expects the same 320 by
        // 240 back from getTargetSize().
        mDevice.screen->mSize.set(320, 240);
    }
    ~PrePassBinTest() override
    {
        mPass->deleteObject();
        ShaderGenFeatureMgr::destroy();
    }

    /// A material whose pre-pass variant logs as "pp-name".
    ValidLoggingMat* material(const std::string& name, bool normalMap = false)
    {
        auto* mat = new ValidLoggingMat(mLog, name, normalMap);
        // The variant is handed to the hook and the hook to the material. mMaterials holds just
        // the outer material, so neither of the other two may be deleted by a test.
        mat->attachHook(new PrePassMatInstanceHook(new ValidLoggingMat(mLog, "pp-" + name)));
        mMaterials.emplace_back(mat);
        return mat;
    }
    // Builds an instance out of the pass's own allocators, so callers do not free it. The distance
    // is squared: 25 stands for a mesh 5 units away. mat may be null, which ListsAndOrder uses to
    // check that such an instance is refused.
    GeometryRenderInst* mesh(BaseMatInstance* mat, float distSquared, const RenderInstType& type)
    {
        GeometryRenderInst* inst = mPass->allocMeshInst();
        inst->setType(type);
        inst->matInst = mat;
        inst->sortDistSquared = distSquared;
        // The instance stores a pointer to the matrix, so it is allocated from the pass; the
        // address of a local would dangle once this helper returns.
        inst->objectToWorld = mPass->allocMatrix(MatrixF(true));
        // Instances from this helper share the same buffers and primitive record, so two of them
        // with one material differ in distance and type alone.
        inst->vertBuff = &mVertices;
        inst->primBuff = &mPrimitives;
        inst->prim = &mRecord;
        return inst;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::TargetMakingDevice mDevice;
    MaterialManager mManager;
    RenderPassManager* mPass = nullptr;
    RenderPrePassMgr* mBin = nullptr;
    std::vector<std::string> mLog;
    std::vector<std::unique_ptr<BaseMatInstance>> mMaterials;
    GFXVertexBufferRef mVertices;
    GFXPrimitiveBufferRef mPrimitives;
    GFXPrimitiveRecord mRecord{GFXTriangleList, 0, 0, 0, 2, 4};
};
} // namespace

TEST_F(PrePassBinTest, MacroAndConditionerLastAsLongAsTheBin)
{
    EXPECT_TRUE(hasMacro("QUENOR_LINEAR_DEPTH"));
    ShaderFeature* registered = ShaderGenFeatureMgr::get()->getByType(MFT_PrePassConditioner);
    // The assertion keeps the next comparison meaningful: if nothing were registered and the bin
    // had no conditioner either, two null pointers would compare equal and pass.
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered, mBin->getConditioner());
    EXPECT_EQ(mBin->getNamedTarget().getConditioner(), mBin->getConditioner());

    // Switching lighting systems removes and installs them again.
    mBin->removePrePassFeatures();
    EXPECT_EQ(ShaderGenFeatureMgr::get()->getByType(MFT_PrePassConditioner), nullptr);
    // The named target has to forget the conditioner together with the feature manager, otherwise
    // it would keep a pointer to a feature that is no longer registered.
    EXPECT_EQ(mBin->getNamedTarget().getConditioner(), nullptr);
    mBin->installPrePassFeatures();
    EXPECT_NE(ShaderGenFeatureMgr::get()->getByType(MFT_PrePassConditioner), nullptr);

    // The bin is taken out of the pass before it is deleted, so that the fixture's destructor does
    // not delete a pass that still refers to a dead bin.
    mPass->removeManager(mBin);
    mBin->deleteObject();
    mBin = nullptr;
    EXPECT_FALSE(hasMacro("QUENOR_LINEAR_DEPTH"));
    EXPECT_EQ(ShaderGenFeatureMgr::get()->getByType(MFT_PrePassConditioner), nullptr);
}

// Advanced lighting registers its own G-buffer conditioner over the bin's,
// which the feature manager then deletes: the bin lets it go, resizes its
// target without it and leaves the newcomer registered when it goes.
TEST_F(PrePassBinTest, AConditionerThatReplacedTheBinsOneIsLeftAlone)
{
    auto* replacement = new LinearEyeDepthConditioner(GFXFormatR16G16B16A16);
    // Ownership of the replacement moves to the feature manager here, which is why the test never
    // deletes it.
    ShaderGenFeatureMgr::get()->addFeature(MFT_PrePassConditioner, replacement);
    EXPECT_EQ(mBin->getConditioner(), nullptr);
    EXPECT_TRUE(mBin->setTargetSize(Point2I(64, 32)));
    // The resize must not write to the newcomer: its buffer format is still the one it was
    // constructed with.
    EXPECT_EQ(replacement->getBufferFormat(), GFXFormatR16G16B16A16);

    mPass->removeManager(mBin);
    mBin->deleteObject();
    mBin = nullptr;
    EXPECT_EQ(ShaderGenFeatureMgr::get()->getByType(MFT_PrePassConditioner), replacement);
}

// No device is needed: the conditioner builds language elements, which are printed to a memory
// stream and compared as text. Spaces and the \r\n line ends are therefore part of what is
// checked.
TEST(LinearEyeDepthConditioner, PacksRgbaAndLeavesOtherFormats)
{
    struct Case
    {
        GFXFormat format;
        const char* text;
    };
    // The factor 255/256 keeps the far end from wrapping: depth 1 becomes 0.99609375, whereas
    // frac(1) would be 0. Depth 0.5 becomes 0.498046875 in the first channel; times 255 that is
    // 127.001953125, so the second channel holds 0.001953125. Each further channel carries the
    // fraction at a scale 255 times finer.
    const Case cases[] = {
        {GFXFormatR8G8B8A8,
         "   // depth conditioner: packing to rgba\r\n"
         "   float4 _ppDepth = frac(depth * (255.0/256) * float4(1, 255, 255 * 255, 255 * 255 * 255));\r\n"},
        {GFXFormatR16F, "   // depth conditioner: no conditioning\r\n"},
        {GFXFormatR16G16B16A16, "   // depth conditioner: no conditioning\r\n"},
    };
    for (const Case& c : cases)
    {
        LinearEyeDepthConditioner conditioner(c.format);
        auto* depth = new Var("depth", "float");
        auto* meta = new MultiLine;
        LangElement* out = conditioner.conditionOutput(depth, meta);
        MemStream stream(1024);
        meta->print(stream);
        // The write position gives the text's length. The buffer is larger than the text, so it
        // must not be read as a terminated string.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition()),
                  c.text)
            << c.format;
        // Packing has to return a new element, since the result is a float4 and no longer the
        // incoming float. The other two formats hand back the very same variable.
        EXPECT_EQ(out == depth, c.format != GFXFormatR8G8B8A8);
        // Frees the variables and statements of this case together, so it has to follow the last
        // use of out, depth and meta.
        LangElement::deleteAllElements();
    }
}

// rewriteFeatures needs no material or device: it reads one feature set, fills another and returns
// whether the surface counts as lit. The light buffer flag is passed in, so both of its values can
// be tried without a light bin.
TEST(ProcessedPrePassMaterial, FeatureRewrite)
{
    // The two lists are partial. A feature of the input that appears in neither, such as
    // MFT_VertTransform in the light map cases, is not checked.
    struct Case
    {
        const char* name;
        std::vector<const MaterialFeatureType*> in;
        bool lightBuffer;
        std::vector<const MaterialFeatureType*> present;
        std::vector<const MaterialFeatureType*> absent;
        bool lit;
    };
    // A light map is lit with either flag value; the flag decides whether MFT_LightMap survives
    // and MFT_LightbufferMRT joins it. In the three cases with the flag set, exactly one of
    // MFT_LightbufferMRT and MFT_RenderTarget1_Zero appears: the first for light maps and vertex
    // light, the second for a plain surface that has nothing to write. MFT_RTLighting alone does
    // not make a surface lit, as the alpha test case returns false.
    const Case cases[] = {
        {"alpha test adds the diffuse map",
         {&MFT_VertTransform, &MFT_AlphaTest, &MFT_RTLighting},
         false,
         {&MFT_EyeSpaceDepthOut, &MFT_PrePassConditioner, &MFT_VertTransform, &MFT_AlphaTest,
          &MFT_DiffuseMap},
         {&MFT_RTLighting},
         false},
        {"normal maps and visibility stay, colour goes",
         {&MFT_VertTransform, &MFT_NormalMap, &MFT_Visibility, &MFT_DiffuseMap, &MFT_Fog},
         false,
         {&MFT_NormalMap, &MFT_Visibility},
         {&MFT_DiffuseMap, &MFT_Fog},
         false},
        {"light map without the light bin's flag",
         {&MFT_VertTransform, &MFT_LightMap},
         false,
         {&MFT_EyeSpaceDepthOut},
         {&MFT_LightMap, &MFT_LightbufferMRT, &MFT_RenderTarget1_Zero},
         true},
        {"light map into the light buffer",
         {&MFT_VertTransform, &MFT_LightMap},
         true,
         {&MFT_LightMap, &MFT_LightbufferMRT},
         {&MFT_RenderTarget1_Zero},
         true},
        {"vertex light with a diffuse map",
         {&MFT_VertTransform, &MFT_VertLit, &MFT_DiffuseMap},
         true,
         {&MFT_VertLitTone, &MFT_VertLit, &MFT_LightbufferMRT},
         {&MFT_RenderTarget1_Zero},
         true},
        {"plain surface into the light buffer",
         {&MFT_VertTransform, &MFT_DiffuseMap},
         true,
         {&MFT_RenderTarget1_Zero},
         {&MFT_LightbufferMRT},
         false},
        {"translucency lights only with the flag",
         {&MFT_VertTransform, &MFT_IsTranslucent},
         false,
         {},
         {&MFT_IsTranslucent},
         false},
        {"forward shading writes the lit reference",
         {&MFT_VertTransform, &MFT_ForwardShading},
         false,
         {},
         {&MFT_ForwardShading},
         true},
    };
    for (const Case& c : cases)
    {
        MaterialFeatureSet in;
        for (const MaterialFeatureType* kind : c.in)
            in.insert(*kind);
        MaterialFeatureSet out;
        EXPECT_EQ(ProcessedPrePassMaterial::rewriteFeatures(in, c.lightBuffer, out), c.lit) << c.name;
        for (const MaterialFeatureType* kind : c.present)
            EXPECT_TRUE(out.hasFeature(*kind)) << c.name << " lacks " << kind->getName().c_str();
        for (const MaterialFeatureType* kind : c.absent)
            EXPECT_FALSE(out.hasFeature(*kind)) << c.name << " has " << kind->getName().c_str();
    }
    // Reference 1 marks a plain surface and 2 a lit one, while the cleared 0 is left where nothing
    // was drawn. Write mask 3 covers both bits, so a replace swaps the whole mark: 1 written over
    // 2 gives 1, where a mask of 1 would leave 3.
    EXPECT_EQ(ProcessedPrePassMaterial::stencilLit().stencilRef, 2u);
    EXPECT_EQ(ProcessedPrePassMaterial::stencilPlain().stencilRef, 1u);
    EXPECT_EQ(ProcessedPrePassMaterial::stencilPlain().stencilPassOp, GFXStencilOpReplace);
    EXPECT_EQ(ProcessedPrePassMaterial::stencilPlain().stencilWriteMask, 3u);
}

TEST_F(PrePassBinTest, LightBinFlagIsReadByName)
{
    // With no object of that name the answer is false, so materials can be processed without
    // advanced lighting.
    EXPECT_FALSE(ProcessedPrePassMaterial::lightBufferAsSecondTarget());
    auto* lightBin = new AdvancedLightBinManager;
    ASSERT_TRUE(lightBin->addToSim("AL_LightBinMgr"));
    EXPECT_FALSE(ProcessedPrePassMaterial::lightBufferAsSecondTarget());
    // The flag is looked up on each call and not cached: the answer changes at once, without
    // registering the light bin again.
    lightBin->lightmapsInLightBuffer = true;
    EXPECT_TRUE(ProcessedPrePassMaterial::lightBufferAsSecondTarget());
    lightBin->deleteObject();
}

TEST_F(PrePassBinTest, ListsAndOrder)
{
    BaseMatInstance* a = material("a");
    BaseMatInstance* b = material("b");
    BaseMatInstance* decal = material("decal");
    BaseMatInstance* bumpyDecal = material("bumpy", true);

    mPass->addInst(mesh(a, 25.0f, RenderPassManager::RIT_Mesh));
    mPass->addInst(mesh(a, 4.0f, RenderPassManager::RIT_Mesh));
    mPass->addInst(mesh(b, 4.0f, RenderPassManager::RIT_Mesh));
    // Decals take part only with normal maps.
    mPass->addInst(mesh(decal, 1.0f, RenderPassManager::RIT_Decal));
    mPass->addInst(mesh(bumpyDecal, 1.0f, RenderPassManager::RIT_Decal));
    // No material, or a variant that is not built: left out.
    mPass->addInst(mesh(nullptr, 1.0f, RenderPassManager::RIT_Mesh));
    auto* unbuilt = new test::LoggingMatInstance(mLog, "unbuilt");
    mMaterials.emplace_back(unbuilt);
    auto* unbuiltVariant = new test::LoggingMatInstance(mLog, "pp-unbuilt");
    unbuiltVariant->setValid(false);
    // With the hook already attached the bin finds this unbuilt variant, so the instance is
    // refused because of the variant's state.
    unbuilt->attachHook(new PrePassMatInstanceHook(unbuiltVariant));
    mPass->addInst(mesh(unbuilt, 1.0f, RenderPassManager::RIT_Mesh));

    // Terrain cells and objects carry no material here and go to lists of their own, so they do
    // not raise getElementCount().
    auto* cell = mPass->allocInst<TerrainCellRenderInst>();
    cell->setType(RenderPassManager::RIT_Terrain);
    mPass->addInst(cell);
    DelegateRenderInst* object = mPass->allocObjectInst();
    object->setType(RenderPassManager::RIT_Object);
    mPass->addInst(object);

    // Seven meshes were offered and four remain: "a" at 25, "a" and "b" at 4, and the bumpy decal
    // at 1. The plain decal, the null material and the unbuilt variant are gone.
    ASSERT_EQ(mBin->getElementCount(), 4u);
    EXPECT_EQ(mBin->getTerrainElementCount(), 1u);
    EXPECT_EQ(mBin->getObjectElementCount(), 1u);
    mBin->sort();
    // Nearest first; at equal distance by the hash of the variant's sort
    // text; decals have no second key.
    EXPECT_EQ(mBin->getElement(0).key2, 0u);
    EXPECT_EQ(static_cast<GeometryRenderInst*>(mBin->getElement(0).inst)->matInst, bumpyDecal);
    // The text hashed is the variant's "pp-a" and not the material's "a". Which hash is smaller is
    // not known here, so min and max express the ascending order of the second key.
    const std::uint32_t hashA = String("pp-a").getHashCaseSensitive();
    const std::uint32_t hashB = String("pp-b").getHashCaseSensitive();
    EXPECT_EQ(mBin->getElement(1).key2, std::min(hashA, hashB));
    EXPECT_EQ(mBin->getElement(2).key2, std::max(hashA, hashB));
    EXPECT_EQ(mBin->getElement(3).inst->sortDistSquared, 25.0f);
    // The distance key falls as distance grows, so the nearest mesh has the largest key. The
    // second check, with tiny distances, makes sure that meshes very close to the camera still get
    // different keys and do not saturate at one value.
    EXPECT_GT(RenderPrePassMgr::distanceKey(4.0f), RenderPrePassMgr::distanceKey(25.0f));
    EXPECT_GT(RenderPrePassMgr::distanceKey(1.0e-6f), RenderPrePassMgr::distanceKey(1.0e-5f));

    mPass->clearFrame();
    EXPECT_EQ(mBin->getElementCount(), 0u);
    EXPECT_EQ(mBin->getTerrainElementCount(), 0u);
    EXPECT_EQ(mBin->getObjectElementCount(), 0u);
}

TEST_F(PrePassBinTest, SkipFlagKeepsTheBinEmpty)
{
    BaseMatInstance* a = material("a");
    test::RenderState render(SPT_Diffuse, mPass);
    SceneRenderState& state = render.state;
    state.setDisableAdvancedLightingBins(true);
    mPass->addInst(mesh(a, 1.0f, RenderPassManager::RIT_Mesh));
    // Dropping the calls recorded during setup leaves those of render() alone to be counted.
    mDevice.api.clearCalls();
    // The flag travels in the scene state, so it reaches the bin through this argument. The bin
    // has to return before its target is cleared and before a material is touched.
    mBin->render(&state);
    EXPECT_EQ(mDevice.api.countCalls("Clear"), 0u);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(PrePassBinTest, OneFrameBetweenTheSignals)
{
    // The listener writes to the same log as the materials, so one list shows where the two
    // signals fall relative to the draws.
    struct Listener
    {
        void onRender(const SceneRenderState*, RenderPrePassMgr* bin, bool begin)
        {
            log->push_back(begin ? "begin" : "end");
            EXPECT_EQ(bin, expected);
        }
        std::vector<std::string>* log;
        RenderPrePassMgr* expected;
    } listener{&mLog, mBin};
    // The signal is static and outlives this test, while the listener is a local. It has to be
    // removed below with an equal delegate, or a later frame would call into a dead object.
    RenderPrePassMgr::getRenderSignal().subscribe(
        RenderPrePassMgr::RenderSignal::DelegateSig::fromMethod<&Listener::onRender>(&listener));

    BaseMatInstance* a = material("a");
    mPass->addInst(mesh(a, 1.0f, RenderPassManager::RIT_Mesh));
    mPass->addInst(mesh(a, 1.0f, RenderPassManager::RIT_Mesh));
    std::vector<BaseMatInstance*> overrides;
    struct ObjectDrawer
    {
        void draw(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* mat) { seen->push_back(mat); }
        std::vector<BaseMatInstance*>* seen;
    } drawer{&overrides};
    DelegateRenderInst* object = mPass->allocObjectInst();
    object->setType(RenderPassManager::RIT_Object);
    object->renderDelegate = RenderDelegate::fromMethod<&ObjectDrawer::draw>(&drawer);
    mPass->addInst(object);

    mDevice.api.clearCalls();
    // A null scene state is allowed: the frame is drawn as usual.
    mPass->renderBins(nullptr);
    RenderPrePassMgr::getRenderSignal().removeDelegate(
        RenderPrePassMgr::RenderSignal::DelegateSig::fromMethod<&Listener::onRender>(&listener));

    // Cleared white with depth 1 and stencil 0, then the two meshes in one
    // pass of the variant.
    const auto clears = mDevice.api.argsOf("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // In the recorded arguments index 1 holds the flags, 2 the colour and 3 the depth. The depth
    // is logged as the raw bits of the float, hence the conversion of 1.0f.
    EXPECT_EQ(clears[0][1],
              static_cast<std::uint32_t>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
    EXPECT_EQ(clears[0][2], 0xFFFFFFFFu);
    EXPECT_EQ(clears[0][3], D3D9CallLog::bits(1.0f));
    // The pass is set up once for both meshes, while scene data, transforms and buffers are set
    // again for the second one. Nothing is logged under plain "a", because the bin draws with the
    // variant.
    const std::vector<std::string> expected = {
        "begin",        "pp-a pass",  "pp-a scene",        "pp-a transforms 0",
        "pp-a buffers", "pp-a scene", "pp-a transforms 0", "pp-a buffers",
        "end"};
    EXPECT_EQ(mLog, expected);
    EXPECT_EQ(mDevice.api.countCalls("DrawIndexedPrimitive"), 2u);
    // Without "AL_DefaultPrePassMaterial" objects get no override.
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0], nullptr);
    // The device draws into the window again; the target is published.
    EXPECT_EQ(mDevice.getActiveRenderTarget(), mDevice.screen.getPointer());
    EXPECT_NE(mBin->getNamedTarget().getTexture(0), nullptr);
    EXPECT_EQ(mBin->getTargetSize(), Point2I(320, 240));
}

// Direct3D clears whatever target is bound. If the bin went on without a texture of its own, the
// clear and the draws would land in the window.
TEST_F(PrePassBinTest, AnUnpreparedTargetIsNeitherClearedNorDrawn)
{
    BaseMatInstance* a = material("a");
    // A minimised window: no texture can be made.
    mDevice.screen->mSize.set(0, 0);
    mPass->addInst(mesh(a, 1.0f, RenderPassManager::RIT_Mesh));
    mDevice.api.clearCalls();
    mPass->renderBins(nullptr);
    EXPECT_EQ(mDevice.api.countCalls("Clear"), 0u);
    EXPECT_EQ(mDevice.api.countCalls("DrawIndexedPrimitive"), 0u);
    EXPECT_TRUE(mLog.empty());
}

// Real materials through the shader generator on the recorded device.
TEST(PrePassMatInstance, VariantsOfRealMaterials)
{
    test::MaterialPassWorld world("ppvariants");
    GFXVertexLayout layout = test::meshLayout(2);
    // The bin is registered without a render pass, as prePassVariantOf() works from the material
    // instance alone.
    auto* bin = new RenderPrePassMgr();
    ASSERT_TRUE(bin->addToSim());
    world.eval("new Material(ppvPlain) { diffuseColor[0] = \"1 0 0 1\"; };"
               "new Material(ppvLit) { diffuseColor[0] = \"1 0 0 1\"; vertLit[0] = true; };"
               "new Material(ppvCutout) { diffuseColor[0] = \"1 0 0 1\"; alphaTest = true; };");
    // {material, lit stencil reference, extra feature}
    struct Case
    {
        const char* material;
        std::uint32_t stencilRef;
        const MaterialFeatureType* extra;
    };
    // The vertex lit material is the one that gets the lit mark. The cutout has no texture set,
    // yet its variant must have MFT_DiffuseMap, because alpha testing brings it in.
    const Case cases[] = {
        {"ppvPlain", 1, nullptr}, {"ppvLit", 2, nullptr}, {"ppvCutout", 1, &MFT_DiffuseMap}};
    for (const Case& c : cases)
    {
        // The variant hangs on a hook of this instance, so the pointers taken below are used
        // within this iteration only.
        MatInstance shadowed(test::MaterialPassWorld::find(c.material));
        ASSERT_TRUE(shadowed.init(test::allFeatures(), &layout)) << c.material;
        BaseMatInstance* variant = bin->prePassVariantOf(&shadowed);
        ASSERT_NE(variant, nullptr) << c.material;
        EXPECT_TRUE(variant->isValid()) << c.material;
        // The same variant on every request: the hook keeps it.
        EXPECT_EQ(bin->prePassVariantOf(&shadowed), variant);
        // The dynamic cast checks that the variant was processed by the pre-pass class and not as
        // an ordinary material. The inner static cast is unchecked and relies on the variant being
        // a MatInstance.
        auto* processed = dynamic_cast<ProcessedPrePassMaterial*>(
            static_cast<MatInstance*>(variant)->getProcessedMaterial());
        ASSERT_NE(processed, nullptr) << c.material;
        EXPECT_EQ(processed->writesLitStencil(), c.stencilRef == 2) << c.material;
        const MaterialFeatureSet& features = variant->getFeatures();
        EXPECT_TRUE(features.hasFeature(MFT_EyeSpaceDepthOut)) << c.material;
        EXPECT_TRUE(features.hasFeature(MFT_PrePassConditioner)) << c.material;
        EXPECT_FALSE(features.hasFeature(MFT_Fog)) << c.material;
        if (c.extra)
        {
            EXPECT_TRUE(features.hasFeature(*c.extra)) << c.material;
        }
        EXPECT_EQ(processed->getNumStages(), 1u);
        const GFXStateBlockSpec* user = variant->getUserStateBlock();
        ASSERT_NE(user, nullptr);
    }
    bin->deleteObject();
}
