// Processed shader materials on the recorded Direct3D 9 device: feature
// decisions, pass packing, state blocks, texture animation and instancing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "materialPassSupport.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "materials/processedShaderMaterial.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "support/logCapture.h"
#include "support/testLightManager.h"

namespace
{
/// Exposes the feature decision with the stage count init would use.
class FeatureProbe : public ProcessedShaderMaterial
{
public:
    // Does by hand the steps that determineFeatures relies on, namely the vertex format, the stage
    // textures and the stage count, without going on to build passes or shaders. The layout comes
    // in by pointer; the tests keep it alive longer than the probe.
    explicit FeatureProbe(Material& material, const GFXVertexLayout* layout)
        : ProcessedShaderMaterial(material)
    {
        mVertexFormat = layout;
        loadStageTextures();
        mMaxStages = getNumStages();
    }
    // Asks with every feature requested, so a missing one was left out because of the material,
    // the layout or the device and not because of the caller.
    MaterialFeatureSet decide(std::uint32_t stage = 0)
    {
        MaterialFeatureData data;
        determineFeatures(stage, data, test::allFeatures());
        return data.features;
    }
};

/// Exposes the texture matrix of a stage's animation.
class AnimProbe : public ProcessedShaderMaterial
{
public:
    explicit AnimProbe(Material& material) : ProcessedShaderMaterial(material) {}
    // Makes the matrix callable from a test; no init is needed, as the tests write the animation
    // fields into the material directly.
    MatrixF matrix(std::uint32_t stage) { return computeTextureMatrix(stage); }
};

/// A pixel feature of one register and a chosen blend operation that
/// writes a constant colour.
class RegisterFeature : public ShaderFeatureHLSL
{
public:
    explicit RegisterFeature(Blend blend) : mBlend(blend) {}
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override
    {
        // The colour is written with the operation None whatever mBlend is. mBlend is reported
        // through blendOp alone, so in these tests it steers how passes are split and not the code
        // in the shader.
        mOutput = new GenOp("   @;\r\n", blendColor(new EchoOp("float4( 1.0, 0.5, 0.25, 1.0 )"), None));
    }
    Blend blendOp() override { return mBlend; }
    // One texture register for each feature: a device with 2 samplers therefore has room for two
    // such features in a pass.
    Resources resourceCounts(const MaterialFeatureData& data) override { return {0, 1}; }
    String displayName() override { return String("Test Register"); }

private:
    Blend mBlend;
};

// Shares the script world, three small images and a vertex layout with two sets of texture
// coordinates between the tests. declare makes a material from script fields and build turns it
// into an initialised instance.
class ProcessedShaderMaterialTest : public ::testing::Test
{
protected:
    ProcessedShaderMaterialTest()
    {
        EXPECT_TRUE(test::writePng(mWorld.folder.path("psmDiffuse.png"), 4, 4, ColorI(200, 100, 50, 255)));
        EXPECT_TRUE(test::writePng(mWorld.folder.path("psmNormal.png"), 4, 4, ColorI(128, 128, 255, 255)));
        EXPECT_TRUE(test::writePng(mWorld.folder.path("psmSpec.png"), 4, 4, ColorI(255, 255, 255, 128)));
    }

    // The object is found again by its name, so tests that declare materials in a loop add an
    // index to keep the names apart.
    Material* declare(const std::string& name, const std::string& fields)
    {
        mWorld.eval("new Material(" + name + ") { " + fields + " };");
        return test::MaterialPassWorld::find(name.c_str());
    }

    /// An instance built for every feature on the mesh layout.
    std::unique_ptr<MatInstance> build(Material* material,
                                       const MaterialFeatureSet& features = test::allFeatures())
    {
        // init makes the passes and state blocks, so device settings, manager flags and the
        // lighting system have to be in place before this helper is called.
        auto instance = std::make_unique<MatInstance>(material);
        EXPECT_TRUE(instance->init(features, &mLayout));
        return instance;
    }

    test::MaterialPassWorld mWorld{"psmtest"};
    GFXVertexLayout mLayout = test::meshLayout(2);
};
} // namespace

TEST_F(ProcessedShaderMaterialTest, FeatureDecisionTable)
{
    // psv is the pixel shader version and texCoords the number of texture coordinate sets in the
    // layout. Features in neither list are not checked, so a row states only what it is about.
    struct Case
    {
        const char* fields;
        float psv;
        std::uint32_t texCoords;
        std::vector<const MaterialFeatureType*> present;
        std::vector<const MaterialFeatureType*> absent;
    };
    // Some rows work as pairs. The same translucent flag gives IsTranslucentZWrite with depth
    // writes on, but IsTranslucent and ForwardShading without them. Accumulation needs both a
    // normal map and version 3.0: one row lacks the map, the next has it at 2.0, and only the
    // third gets AccuMap. With one set of texture coordinates the overlay and light maps drop out,
    // and at version 2.0 specular and parallax do while the normal map stays. Empty fields give
    // DiffuseColor in place of a diffuse map.
    const Case cases[] = {
        {"diffuseMap[0] = \"psmDiffuse.png\";",
         3.0f,
         2,
         {&MFT_DiffuseMap, &MFT_RTLighting, &MFT_Visibility, &MFT_HDROut, &MFT_Fog},
         {&MFT_DiffuseColor, &MFT_IsTranslucent}},
        {"diffuseMap[0] = \"psmDiffuse.png\"; translucent = true; translucentBlendOp = LerpAlpha; "
         "translucentZWrite = true;",
         3.0f,
         2,
         {&MFT_IsTranslucentZWrite},
         {&MFT_ForwardShading, &MFT_IsTranslucent}},
        {"translucent = true; translucentBlendOp = Add;",
         3.0f,
         2,
         {&MFT_IsTranslucent, &MFT_ForwardShading},
         {}},
        {"diffuseMap[0] = \"psmDiffuse.png\"; overlayMap[0] = \"psmDiffuse.png\"; lightMap[0] = "
         "\"psmDiffuse.png\";",
         3.0f,
         1,
         {&MFT_DiffuseMap},
         {&MFT_OverlayMap, &MFT_LightMap, &MFT_ToneMap}},
        {"specularMap[0] = \"psmSpec.png\"; normalMap[0] = \"psmNormal.png\"; parallaxScale[0] = 0.5; "
         "pixelSpecular[0] = true;",
         2.0f,
         2,
         {&MFT_NormalMap},
         {&MFT_SpecularMap, &MFT_Parallax, &MFT_PixSpecular}},
        {"specularMap[0] = \"psmSpec.png\";",
         3.0f,
         2,
         {&MFT_SpecularMap, &MFT_PixSpecular, &MFT_GlossMap},
         {}},
        {"diffuseMap[0] = \"psmDiffuse.png\"; accuEnabled[0] = true;", 3.0f, 2, {}, {&MFT_AccuMap}},
        {"diffuseMap[0] = \"psmDiffuse.png\"; normalMap[0] = \"psmNormal.png\"; accuEnabled[0] = true;",
         2.0f,
         2,
         {},
         {&MFT_AccuMap}},
        {"diffuseMap[0] = \"psmDiffuse.png\"; normalMap[0] = \"psmNormal.png\"; accuEnabled[0] = true;",
         3.0f,
         2,
         {&MFT_AccuMap, &MFT_AccuScale, &MFT_AccuSpecular},
         {&MFT_UseInstancing}},
        {"", 3.0f, 2, {&MFT_DiffuseColor, &MFT_UseInstancing}, {&MFT_DiffuseMap}},
        {"emissive[0] = true; diffuseColor[0] = \"1 0 0 1\";",
         3.0f,
         2,
         {&MFT_IsEmissive, &MFT_DiffuseColor},
         {&MFT_RTLighting}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Set before the probe decides, because the outcome depends on the device's version.
        mWorld.device.setPixelShaderVersion(c.psv);
        Material* material = declare("psmDecide" + std::to_string(index), c.fields);
        ASSERT_NE(material, nullptr);
        GFXVertexLayout layout = test::meshLayout(c.texCoords);
        FeatureProbe probe(*material, &layout);
        const MaterialFeatureSet features = probe.decide();
        for (const MaterialFeatureType* kind : c.present)
            EXPECT_TRUE(features.hasFeature(*kind)) << index << " lacks " << kind->getName().c_str();
        for (const MaterialFeatureType* kind : c.absent)
            EXPECT_FALSE(features.hasFeature(*kind)) << index << " has " << kind->getName().c_str();
        // Counts rows, both for distinct material names and to tell in a failure message which row
        // was meant.
        ++index;
    }
}

// Under basic lighting (told by its id, not its display name) every
// material is shaded forward with the lights of its instances; under
// another lighting system an opaque one is not.
TEST_F(ProcessedShaderMaterialTest, BasicLightingShadesForward)
{
    Material* material = declare("psmForward", "diffuseColor[0] = \"1 1 1 1\";");
    ASSERT_NE(material, nullptr);
    struct Case
    {
        const char* name;
        const char* id;
        bool forward;
    };
    // The second row has the text "BLM" as its display name and another id, so a check that looked
    // at the name would wrongly shade it forward.
    const Case cases[] = {{"Basic Lighting", "BLM", true}, {"BLM", "psmOther", false}};
    for (const Case& c : cases)
    {
        SceneManager scene(true);
        test::TestLightManager manager(c.name, c.id);
        // Activated before the probe and the build, since both depend on the lighting system that
        // is active at that time.
        manager.activate(&scene);
        FeatureProbe probe(*material, &mLayout);
        EXPECT_EQ(probe.decide().hasFeature(MFT_ForwardShading), c.forward) << c.id;
        // The built instance has to agree with the bare decision.
        EXPECT_EQ(build(material)->isForwardLit(), c.forward) << c.id;
        // Taken out of use while the scene and the manager still exist; both go away at the end of
        // the loop body.
        manager.deactivate();
    }
}

TEST_F(ProcessedShaderMaterialTest, ExclusionsAndUnrequestedKindsNeverReachTheShader)
{
    Material* material = declare("psmExcluded", "diffuseMap[0] = \"psmDiffuse.png\";");
    MaterialFeatureSet asked = test::allFeatures();
    // Fog is asked for explicitly, and excluded by the manager.
    const_cast<MaterialFeatureSet&>(mWorld.world.manager.exclusionFeatures()).setFeature(MFT_Fog, true);
    std::unique_ptr<MatInstance> instance = build(material, asked);
    EXPECT_FALSE(instance->getFeatures().hasFeature(MFT_Fog));
    EXPECT_TRUE(instance->getFeatures().hasFeature(MFT_DiffuseMap));
    // Lifts the exclusion again, so the second half depends only on what the caller asks for.
    const_cast<MaterialFeatureSet&>(mWorld.world.manager.exclusionFeatures()).setFeature(MFT_Fog, false);

    // What the caller leaves out is dropped after the decision.
    MaterialFeatureSet narrow;
    narrow.setFeature(MFT_DiffuseMap, true);
    narrow.setFeature(MFT_VertTransform, true);
    // The same material with a narrower request. The decision table has RTLighting for these very
    // fields, so its absence here comes from the request.
    std::unique_ptr<MatInstance> plain = build(material, narrow);
    EXPECT_FALSE(plain->getFeatures().hasFeature(MFT_RTLighting));
    EXPECT_TRUE(plain->getFeatures().hasFeature(MFT_DiffuseMap));
}

TEST_F(ProcessedShaderMaterialTest, PassesSplitBySamplersAndBlendOperations)
{
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    const MaterialFeatureType* kinds[] = {&MFT_DiffuseColor, &MFT_Visibility, &MFT_Fog, &MFT_HDROut};
    MaterialFeatureSet asked;
    for (const MaterialFeatureType* kind : kinds)
        asked.setFeature(*kind, true);
    // Blend operations in the features' sorted order.
    std::vector<const MaterialFeatureType*> sorted;
    // Passes are packed in the feature manager's order, not in the order of kinds. Sorting the
    // four kinds the same way lets blends[i] belong to the i-th feature that the packing meets.
    for (std::uint32_t i = 0; i < features->getCount(); ++i)
        if (asked.hasFeature(*features->getAt(i).type))
            sorted.push_back(features->getAt(i).type);
    ASSERT_EQ(sorted.size(), 4u);

    struct Case
    {
        std::uint32_t samplers;
        ShaderFeature::Blend blends[4];
        std::vector<std::int32_t> passBlends;
    };
    // The numbers in passBlends are blend values: 0 for the opaque first pass, 2 for Add and 1 for
    // Mul. With 16 samplers all four features fit into the first pass, even though the last one is
    // Mul. With 2, the first two fill it and the rest go on: two Adds share the second pass, but
    // in the last row Mul may not join Add there although a register is free, so it opens a third.
    const Case cases[] = {
        {16, {ShaderFeature::Add, ShaderFeature::Add, ShaderFeature::Add, ShaderFeature::Mul}, {0}},
        {2, {ShaderFeature::Add, ShaderFeature::Add, ShaderFeature::Add, ShaderFeature::Add}, {0, 2}},
        // A change of blend op after the first pass closes the pass.
        {2, {ShaderFeature::Add, ShaderFeature::Add, ShaderFeature::Add, ShaderFeature::Mul}, {0, 2, 1}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Replaces the generators of the four kinds with ones of known size and blend operation,
        // so the split depends on the table alone.
        for (std::uint32_t i = 0; i < 4; ++i)
            features->addFeature(*sorted[i], new RegisterFeature(c.blends[i]));
        // The packing depends on the sampler count, so it is set before the build. It goes back to
        // 16 after the loop.
        mWorld.device.setSamplerCount(c.samplers);
        Material* material = declare("psmSplit" + std::to_string(index), "");
        // Only the four replaced kinds are requested; any other feature could take registers of
        // its own and shift the split.
        std::unique_ptr<MatInstance> instance = build(material, asked);
        ProcessedMaterial* processed = instance->getProcessedMaterial();
        ASSERT_NE(processed, nullptr);
        ASSERT_EQ(processed->getNumPasses(), c.passBlends.size()) << index;
        for (std::uint32_t p = 0; p < c.passBlends.size(); ++p)
        {
            RenderPassData* pass = processed->getPass(p);
            EXPECT_EQ(pass->blendOp, c.passBlends[p]) << index << " pass " << p;
            EXPECT_LE(pass->numTexReg, c.samplers);
            // A blending pass enables blending in every state block.
            EXPECT_EQ(pass->renderStates[0]->description().blendEnable, c.passBlends[p] != 0);
        }
        ++index;
    }
    mWorld.device.setSamplerCount(16);
}

TEST_F(ProcessedShaderMaterialTest, StateBlocksByRenderStateIndex)
{
    Material* material =
        declare("psmStates", "translucent = true; translucentBlendOp = Sub; alphaTest = true; "
                             "alphaRef = 77;");
    std::unique_ptr<MatInstance> instance = build(material);
    ProcessedMaterial* processed = instance->getProcessedMaterial();
    ASSERT_NE(processed, nullptr);
    RenderPassData* pass = processed->getPass(0);
    ASSERT_NE(pass, nullptr);

    // {bin kind, wireframe, expected index}
    struct Case
    {
        MaterialSceneData::BinKind bin;
        bool wireframe;
        std::uint32_t index;
    };
    // The index is a sum: 1 for a reflection, 2 for a translucent material, 4 for the glow bin and
    // 8 for wireframe. Glow with wireframe is 2 + 4 + 8 = 14. The pre-pass bin leaves out the 2
    // even though this material is translucent, so it gives 0, or 8 with wireframe.
    for (const Case& c : {Case{MaterialSceneData::Regular, false, 2}, Case{MaterialSceneData::Glow, true, 14},
                          Case{MaterialSceneData::PrePass, false, 0},
                          Case{MaterialSceneData::PrePass, true, 8}, Case{MaterialSceneData::Glow, false, 6}})
    {
        MaterialSceneData data;
        data.binKind = c.bin;
        data.wireframe = c.wireframe;
        EXPECT_EQ(processed->getRenderStateIndex(nullptr, data), c.index) << c.bin << " " << c.wireframe;
    }

    // Block 2 is the plain translucent one. For the operation Sub it is expected to blend by
    // source alpha and its inverse, with the alpha test and the reference value 77 taken over from
    // the material.
    const GFXStateBlockSpec& translucent = pass->renderStates[2]->description();
    EXPECT_TRUE(translucent.blendEnable);
    EXPECT_EQ(translucent.blendSrc, GFXBlendSrcAlpha);
    EXPECT_EQ(translucent.blendDest, GFXBlendInvSrcAlpha);
    EXPECT_TRUE(translucent.alphaTestEnable);
    EXPECT_EQ(translucent.alphaTestRef, 77);
    // Block 0 lacks the translucent part, so it does not blend, whatever the material says.
    EXPECT_FALSE(pass->renderStates[0]->description().blendEnable);
    EXPECT_EQ(pass->renderStates[8]->description().fillMode, GFXFillWireframe);
    // Block 4 is for glow, which must leave the depth buffer as it is.
    EXPECT_FALSE(pass->renderStates[4]->description().zWriteEnable);
    // Reflections draw mirrored geometry: single-sided materials cull
    // clockwise faces.
    EXPECT_EQ(pass->renderStates[1]->description().cullMode, GFXCullCW);
    // With doubleSided the mirrored winding does not matter: the reflection block culls nothing at
    // all.
    Material* doubleSided = declare("psmTwoSided", "doubleSided = true;");
    std::unique_ptr<MatInstance> twoSided = build(doubleSided);
    EXPECT_EQ(twoSided->getProcessedMaterial()->getPass(0)->renderStates[1]->description().cullMode,
              GFXCullNone);

    // The reflection pass adds 1.
    SceneManager scene(true);
    MatrixF camera(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 100.0f, camera);
    SceneRenderState reflect(&scene, SPT_Reflect,
                             SceneCameraView(RectI(0, 0, 64, 64), frustum, camera, camera));
    MaterialSceneData data;
    // Translucent 2 plus reflection 1 gives 3. In the earlier cases the state was null, which
    // counts as no reflection.
    EXPECT_EQ(processed->getRenderStateIndex(&reflect, data), 3u);
}

TEST_F(ProcessedShaderMaterialTest, PrePassDepthWritesAndUserStatesOnTop)
{
    Material* material = declare("psmPrePass", "diffuseMap[0] = \"psmDiffuse.png\";");
    // Has to be on before the builds below, as the state blocks are made in init and keep the
    // depth setting of that time.
    mWorld.world.manager.setPrePassActive(true);
    std::unique_ptr<MatInstance> deferred = build(material);
    EXPECT_FALSE(deferred->getProcessedMaterial()->getPass(0)->renderStates[0]->description().zWriteEnable);

    // A user state block that defines depth still overrides it.
    auto overridden = std::make_unique<MatInstance>(material);
    GFXStateBlockSpec user;
    user.setDepth(true, true);
    // The user's block has to be added before init, which merges it into the state blocks. That is
    // why build, which calls init at once, is not used here.
    overridden->addStateBlockDesc(user);
    ASSERT_TRUE(overridden->init(test::allFeatures(), &mLayout));
    EXPECT_TRUE(overridden->getProcessedMaterial()->getPass(0)->renderStates[0]->description().zWriteEnable);

    // Forward-shaded materials keep their depth writes.
    Material* forward = declare("psmForward", "translucent = true; translucentBlendOp = Add;");
    std::unique_ptr<MatInstance> lit = build(forward);
    EXPECT_TRUE(lit->getFeatures().hasFeature(MFT_ForwardShading));
    // The material is lit forward and not from the pre-pass, so block 0 still writes depth
    // although the pre-pass is active.
    EXPECT_TRUE(lit->getProcessedMaterial()->getPass(0)->renderStates[0]->description().zWriteEnable);
    // Set back once the last instance that depends on it has been built and checked.
    mWorld.world.manager.setPrePassActive(false);
}

TEST_F(ProcessedShaderMaterialTest, StagesAreDrawnByIndex)
{
    // Stages 1 and 3 active, 2 empty: stages 0, 1 and 3 draw.
    Material* material =
        declare("psmStages", "diffuseMap[1] = \"psmDiffuse.png\"; diffuseMap[3] = \"psmDiffuse.png\";");
    std::unique_ptr<MatInstance> instance = build(material);
    ProcessedMaterial* processed = instance->getProcessedMaterial();
    std::vector<std::uint32_t> stages;
    // Passes are numbered without gaps while stageNum keeps the material's own index, so pass 2
    // belongs to stage 3. Stage 0 draws even without a texture; the empty stage 2 is skipped.
    for (std::uint32_t p = 0; p < processed->getNumPasses(); ++p)
        stages.push_back(processed->getPass(p)->stageNum);
    EXPECT_EQ(stages, (std::vector<std::uint32_t>{0, 1, 3}));
    // The diffuse map is in the pass's first unit.
    EXPECT_EQ(processed->getPass(1)->samplerNames[0], String("diffuseMap"));
    EXPECT_FALSE(processed->getPass(1)->texSlots[0].texObject.isNull());
}

TEST_F(ProcessedShaderMaterialTest, RotationReplacesScroll)
{
    Material* material = declare("psmAnim", "diffuseMap[0] = \"psmDiffuse.png\";");
    // The offset and the angle are written directly, so the matrix does not depend on elapsed
    // time.
    material->mScrollOffset[0] = Point2F(0.3f, 0.7f);
    material->mRotPos[0] = 0.0f;
    AnimProbe probe(*material);
    // {flags, expected translation}
    struct Case
    {
        std::uint32_t flags;
        Point3F translation;
    };
    // The angle is 0, so the translation alone tells which animation was used: scrolling gives its
    // offset with a z of 1, rotation gives (0.5, 0.5) with a z of 0. With both flags set the
    // result equals that of rotation alone, so the two are not added together.
    for (const Case& c : {Case{Material::Scroll, Point3F(0.3f, 0.7f, 1.0f)},
                          Case{Material::Scroll | Material::Rotate, Point3F(0.5f, 0.5f, 0.0f)},
                          Case{Material::Rotate, Point3F(0.5f, 0.5f, 0.0f)}})
    {
        material->mAnimFlags[0] = c.flags;
        const MatrixF t = probe.matrix(0);
        EXPECT_FLOAT_EQ(t(0, 3), c.translation.x) << c.flags;
        EXPECT_FLOAT_EQ(t(1, 3), c.translation.y) << c.flags;
        EXPECT_FLOAT_EQ(t(2, 3), c.translation.z) << c.flags;
    }
}

TEST_F(ProcessedShaderMaterialTest, TextureRotationTurnsAsTheEngineRotatesAboutZ)
{
    Material* material = declare("psmTurn", "diffuseMap[0] = \"psmDiffuse.png\";");
    material->mAnimFlags[0] = Material::Rotate;
    // Used directly as an angle in radians: the same 0.5 goes into the matrix built from Euler
    // angles below.
    material->mRotPos[0] = 0.5f;
    AnimProbe probe(*material);
    const MatrixF t = probe.matrix(0);
    const MatrixF expected(Point3F(0.0f, 0.0f, 0.5f));
    // Compares the rotation part only. A turn the other way would swap the signs of the two sine
    // terms, about 0.479 each, and fail by far more than the tolerance.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(t(row, col), expected(row, col), 1e-6f) << row << "," << col;
    EXPECT_FLOAT_EQ(t(0, 3), 0.5f);
    EXPECT_FLOAT_EQ(t(1, 3), 0.5f);
}

TEST_F(ProcessedShaderMaterialTest, PassLoopEndsWithCurrentPassReset)
{
    Material* material = declare("psmLoop", "diffuseMap[0] = \"psmDiffuse.png\";");
    std::unique_ptr<MatInstance> instance = build(material);
    MaterialSceneData data;
    data.visibility = 1.0f;
    std::uint32_t passes = 0;
    // nextPass is the whole protocol: true for each pass to draw, then false once, which also
    // resets the instance for its next use.
    while (instance->nextPass(nullptr, data))
        ++passes;
    EXPECT_EQ(passes, instance->getProcessedMaterial()->getNumPasses());
    EXPECT_EQ(instance->getCurrentPassIndex(), -1);
    // Two views of the same state: the index is -1 when no pass is open, while getCurrentPass,
    // which is unsigned, gives 0.
    EXPECT_EQ(instance->getCurrentPass(), 0u);
}

TEST_F(ProcessedShaderMaterialTest, TheTwoHundredAndFirstInstanceOpensABatch)
{
    Material* material = declare("psmInstanced", "diffuseMap[0] = \"psmDiffuse.png\";");
    MaterialFeatureSet asked = test::allFeatures();
    std::unique_ptr<MatInstance> instance = build(material, asked);
    // The rest means nothing without instancing, so a failure stops here and prints the features
    // that were chosen.
    ASSERT_TRUE(instance->isInstanced()) << instance->getFeatures().getDescription().c_str();
    auto* processed = static_cast<ProcessedShaderMaterial*>(instance->getProcessedMaterial());

    GFXVertexBufferRef vertices;
    // A real vertex buffer to bind; the index buffer is left as an empty reference.
    vertices.set(&mWorld.device, 4, &mLayout, mLayout.getSizeInBytes(), StaticBuffer);
    GFXPrimitiveBufferRef indices;
    MaterialSceneData data;
    data.visibility = 1.0f;
    ASSERT_TRUE(instance->nextPass(nullptr, data));
    // nextPass opened the batch with the first instance.
    EXPECT_EQ(processed->getInstanceCount(), 0);
    std::uint32_t draws = 0;
    // The first instance is already in the batch, so i = 1 to 199 bring it to 200. At i = 200 the
    // batch refuses the next one: it has to be drawn first, and only then does advanceInstance
    // succeed and open a new batch with the instance that was refused.
    for (int i = 1; i < 201; ++i)
    {
        if (!instance->advanceInstance())
        {
            instance->applyBuffers(&vertices, &indices);
            ++draws;
            EXPECT_EQ(i, 200);
            ASSERT_TRUE(instance->advanceInstance());
        }
    }
    EXPECT_EQ(draws, 1u);
    // The count is the index of the last instance filled in, so 0 means that the new batch holds
    // one.
    EXPECT_EQ(processed->getInstanceCount(), 0);
    mWorld.device.api.clearCalls();
    instance->applyBuffers(&vertices, &indices);
    // The buffers and stream frequencies reach the device only when pending state is applied, so
    // this has to come before the recorded calls are read.
    mWorld.device.applyPendingState(false);
    // The mesh on stream 0 repeats once per instance; the instance data on
    // stream 1 steps per instance.
    const auto freqs = mWorld.device.argsOf("SetStreamSourceFreq");
    ASSERT_FALSE(freqs.empty());
    // applyBuffers closes the batch: -1 stands for no instance at all.
    EXPECT_EQ(processed->getInstanceCount(), -1);
    while (instance->nextPass(nullptr, data))
    {
    }
}

TEST_F(ProcessedShaderMaterialTest, MissingTexturesAreLoggedAndTheDiffuseMapReplaced)
{
    ASSERT_TRUE(test::writePng(mWorld.folder.path("psmMissing.png"), 2, 2, ColorI(255, 0, 255, 255)));
    // Read while textures load, so it has to point to the image written above before the probe is
    // made. The path has no extension.
    Con::setVariableText("$pref::Video::missingTexturePath", "psmMissing");
    Material* material = declare("psmAbsent", "diffuseMap[0] = \"psmNoSuch.png\"; "
                                              "detailNormalMap[0] = \"psmNoDetail.png\"; "
                                              "specularMap[0] = \"folder/psmNoSpec.png\";");
    test::LogCapture log;
    // The constructor loads the stage textures, so the three messages arise here, with the log
    // already open.
    FeatureProbe probe(*material, &mLayout);
    // Console variables are global, so the path is changed back as soon as the loading is done.
    Con::setVariableText("$pref::Video::missingTexturePath", "core/art/missingTexture");
    bool diffuse = false, detail = false, specular = false;
    for (const auto& line : log.lines())
    {
        diffuse |=
            line.text.find("Failed to load diffuse map psmNoSuch.png for stage 0") != std::string::npos;
        detail |=
            line.text.find("Failed to load normal map psmNoDetail.png for stage 0") != std::string::npos;
        // A name with a folder is used as it is.
        specular |= line.text.find("Failed to load specular map folder/psmNoSpec.png for stage 0") !=
                    std::string::npos;
    }
    // The whole log, used only as the text of a failure.
    std::string all;
    for (const auto& line : log.lines())
        all += "\n" + line.text;
    EXPECT_TRUE(diffuse && detail && specular) << all;
    // The diffuse map takes the missing-texture image; the others stay empty.
    EXPECT_TRUE(probe.getStageTextures(0).hasTex(MFT_DiffuseMap));
    EXPECT_FALSE(probe.getStageTextures(0).hasTex(MFT_DetailNormalMap));
    EXPECT_FALSE(probe.getStageTextures(0).hasTex(MFT_SpecularMap));
}

TEST_F(ProcessedShaderMaterialTest, PassesAreCompiledWithTheCompilersReportsOn)
{
    test::CompileReportRecorder recorder;
    // Both switches start as off, so seeing them on in the recorder proves that the build itself
    // turned them on for its compiles. The flags are shared by all shaders.
    GFXShader::compileReportFlags() = {false, false};
    std::unique_ptr<MatInstance> instance = build(declare("psmReports", "diffuseColor[0] = \"1 0 0 1\";"));
    // Without at least one recorded compile the loop below would check nothing and still pass.
    ASSERT_FALSE(test::CompileReportRecorder::seen().empty());
    for (const GFXShader::CompileReportFlags& flags : test::CompileReportRecorder::seen())
        EXPECT_TRUE(flags.errors && flags.warnings);
}
