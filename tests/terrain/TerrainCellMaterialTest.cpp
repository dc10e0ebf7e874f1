// Terrain cell materials on the recorded Direct3D 9 device with the shader
// generator and the terrain features: how layers split into passes, what a
// device without enough samplers or shader model 3 gets, the pass states and
// the constants a bound pass sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "lighting/advanced/gBufferConditionerHLSL.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialPassSupport.h"
#include "materials/materialSceneData.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/terrFeatureHLSL.h"
#include "support/logCapture.h"
#include "support/testPaths.h"
#include "terrain/terrCellMaterial.h"
#include "terrain/terrData.h"
#include "terrain/terrFeatureTypes.h"
#include "terrain/terrMaterial.h"

namespace
{
/// The recorded device's sampler count, and the upload of the constants a
/// draw makes.
struct CellSamplerAccess : test::RecordedD3D9Device
{
    // Naming the member through CellSamplerAccess satisfies protected access, and the resulting
    // pointer to member then works on a plain RecordedD3D9Device, so the device need not be
    // created as this type.
    static void set(test::RecordedD3D9Device& device, std::uint32_t count)
    {
        device.*(&CellSamplerAccess::mNumSamplers) = count;
    }
    static void prepare(test::RecordedD3D9Device& device) { (device.*(&CellSamplerAccess::prepareDraw))(); }
};

class TerrainCellMaterialTest : public ::testing::Test
{
protected:
    TerrainCellMaterialTest()
    {
        // The shader include has to be in the folder before a material is built, since init
        // generates and compiles the pass shaders.
        mWorld.folder.write("shaders/common/terrain/terrain.hlsl",
                            test::ShaderGenScope::readFile(std::string(test::dataFolder()) +
                                                           "/terrain/shaders/common/terrain/terrain.hlsl"));
        registerTerrainFeatures(Direct3D9);
        ShaderGenFeatureMgr::get()->addFeature(MFT_PrePassConditioner,
                                               new GBufferConditionerHLSL(GFXFormatR8G8B8A8));
        EXPECT_TRUE(test::writePng(mWorld.folder.path("detail112.png"), 4, 4, ColorI(128, 128, 128)));
    }
    ~TerrainCellMaterialTest() override
    {
        // The material was given the raw block pointer, so it is released before the block. The
        // preference is global console state and is put back for the tests that run next.
        mMaterial.reset();
        mBlock.reset();
        Con::setVariableText("$pref::Video::defaultAnisotropy", "1");
    }

    /// A block over a 256 x 256 file of count materials, each with a detail
    /// map (the first macro too).
    TerrainBlock* makeBlock(std::uint32_t count, bool firstHasMacro = true)
    {
        TerrainFile file;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::string name = "cellMat112_" + std::to_string(i);
            test::MaterialWorld::eval(
                "new TerrainMaterial() { internalName = \"" + name + "\"; detailMap = \"" +
                mWorld.folder.path("detail112.png") + "\"; detailSize = 2; macroMap = \"" +
                (i == 0 && firstHasMacro ? mWorld.folder.path("detail112.png") : std::string()) + "\"; };");
            // The position in mMaterials is the layer number, so bit i of a mask passed to
            // material() selects cellMat112_i.
            file.mMaterials.push_back(TerrainMaterial::lookupOrCreate(name.c_str()));
        }
        file.setSize(256);
        const std::string path = mWorld.folder.path("cells112.ter");
        EXPECT_TRUE(file.save(path.c_str()));
        mBlock = std::make_unique<TerrainBlock>();
        // Squares of 2 m make the 256 samples span 512 m, the width the constants test computes
        // with.
        mBlock->setDataField(StringTable::get().insert("squareSize"), nullptr, "2");
        EXPECT_TRUE(mBlock->setFile(String(path.c_str())));
        return mBlock.get();
    }

    // Each call replaces mMaterial and destroys the one before it, so references to an earlier
    // material or its passes must not be used after the next call.
    TerrainCellMaterial& material(std::uint64_t mask, bool prePass = false, bool baseOnly = false)
    {
        mMaterial = std::make_unique<TerrainCellMaterial>();
        mMaterial->init(mBlock.get(), mask, prePass, false, baseOnly);
        return *mMaterial;
    }

    static std::vector<std::uint32_t> layerCounts(const TerrainCellMaterial& m)
    {
        std::vector<std::uint32_t> counts;
        for (std::uint32_t i = 0; i < m.getPassCount(); ++i)
            counts.push_back(m.getPass(i).layers.size());
        return counts;
    }

    /// The sampler state of the named sampler of a pass.
    static const GFXSamplerStateSpec* samplerOf(const TerrainCellMaterial::Pass& pass, const char* name)
    {
        // Sampler states are stored by register, so the name is resolved through the pass's own
        // shader. Null comes back when that shader has no such sampler; otherwise the pointer
        // leads into the pass and lives no longer than it.
        GFXShaderConstHandle* handle = pass.shader->getShaderConstHandle(String(name));
        if (!handle || !handle->isValid() || handle->getSamplerRegister() < 0)
            return nullptr;
        return &pass.stateDesc.samplers[handle->getSamplerRegister()];
    }

    // Declared first and so destroyed last: the block and the material are built on this world's
    // device.
    test::MaterialPassWorld mWorld{"terrcellmat112"};
    std::unique_ptr<TerrainBlock> mBlock;
    std::unique_ptr<TerrainCellMaterial> mMaterial;
};
} // namespace

TEST_F(TerrainCellMaterialTest, FourLayersMakeAPassOfThreeAndAnAdditiveOne)
{
    makeBlock(4);
    TerrainCellMaterial& m = material(0xF);
    ASSERT_EQ(layerCounts(m), (std::vector<std::uint32_t>{3, 1}));
    const TerrainCellMaterial::Pass& first = m.getPass(0);
    const TerrainCellMaterial::Pass& second = m.getPass(1);
    EXPECT_FALSE(first.features.features.hasFeature(MFT_TerrainAdditive));
    EXPECT_FALSE(first.stateDesc.blendEnable);
    EXPECT_TRUE(second.features.features.hasFeature(MFT_TerrainAdditive));
    EXPECT_TRUE(second.stateDesc.blendEnable);
    // These factors interpolate, src * a + dst * (1 - a), so the second pass is laid over the
    // first by its alpha and does not simply brighten it.
    EXPECT_EQ(second.stateDesc.blendSrc, GFXBlendSrcAlpha);
    EXPECT_EQ(second.stateDesc.blendDest, GFXBlendInvSrcAlpha);
    // Layers 0..2 at indexes 0..2, the macro map only for material 0.
    for (std::int32_t n = 0; n < 3; ++n)
        EXPECT_TRUE(first.features.features.hasFeature(MFT_TerrainDetailMap, n)) << n;
    EXPECT_TRUE(first.features.features.hasFeature(MFT_TerrainMacroMap, 0));
    EXPECT_FALSE(first.features.features.hasFeature(MFT_TerrainMacroMap, 1));
    // layerId keeps the terrain's layer number, 3, while feature indexes start again at 0 in the
    // new pass, so detail map 0 here belongs to layer 3.
    EXPECT_EQ(second.layers[0]->layerId, 3u);
    EXPECT_TRUE(second.features.features.hasFeature(MFT_TerrainDetailMap, 0));

    // Nothing to draw without layers; a base material still has its pass.
    EXPECT_EQ(material(0).getPassCount(), 0u);
    EXPECT_EQ(layerCounts(material(0, false, true)), (std::vector<std::uint32_t>{0}));
}

TEST_F(TerrainCellMaterialTest, TooFewSamplersHalveThePasses)
{
    makeBlock(3, false);
    // The base, the layer texture and one detail map fit below four.
    CellSamplerAccess::set(mWorld.device, 4);
    EXPECT_EQ(layerCounts(material(0x7)), (std::vector<std::uint32_t>{1, 1, 1}));

    // Two samplers cannot hold even a single layer, so init ends with no pass and logs the error.
    // The capture has to exist before material() runs to see it.
    CellSamplerAccess::set(mWorld.device, 2);
    test::LogCapture log;
    EXPECT_EQ(material(0x7).getPassCount(), 0u);
    EXPECT_TRUE(log.contains("TerrainCellMaterial::init - Failed to create pass!"));
    CellSamplerAccess::set(mWorld.device, 16);
}

TEST_F(TerrainCellMaterialTest, LayerValuesPastTheMaterialsAreSkipped)
{
    makeBlock(2);
    // Layers 2 and 40 have no material: they take slots but draw nothing.
    TerrainCellMaterial& m = material((std::uint64_t(1) << 40) | 0x7);
    // The mask holds layers 0, 1, 2 and 40. Slots are dealt out before the missing materials are
    // dropped: the first pass takes 0, 1 and 2 and keeps two, the second takes 40 and keeps none,
    // yet still counts as a pass.
    ASSERT_EQ(m.getPassCount(), 2u);
    EXPECT_EQ(m.getPass(0).layers.size(), 2u);
    EXPECT_EQ(m.getPass(1).layers.size(), 0u);
    EXPECT_FALSE(m.getPass(1).features.features.hasFeature(MFT_TerrainDetailMap));
}

TEST_F(TerrainCellMaterialTest, PrePassOfALaterPassWritesRedAndGreen)
{
    makeBlock(4);
    TerrainCellMaterial& m = material(0xF);
    TerrainCellMaterial* prePass = m.obtainPrePassVariant();
    ASSERT_NE(prePass, nullptr);
    // The second call returns the same object, so the variant is made once and stays with m; the
    // test does not delete it.
    EXPECT_EQ(prePass, m.obtainPrePassVariant());
    ASSERT_EQ(layerCounts(*prePass), (std::vector<std::uint32_t>{3, 1}));
    EXPECT_TRUE(prePass->getPass(0).features.features.hasFeature(MFT_PrePassConditioner));
    const GFXStateBlockSpec& first = prePass->getPass(0).stateDesc;
    // The first pass sets no colour mask. The later one masks out blue and alpha, which therefore
    // keep what the first pass wrote.
    EXPECT_FALSE(first.colorWriteDefined);
    const GFXStateBlockSpec& later = prePass->getPass(1).stateDesc;
    EXPECT_TRUE(later.colorWriteDefined);
    EXPECT_TRUE(later.colorWriteRed);
    EXPECT_TRUE(later.colorWriteGreen);
    EXPECT_FALSE(later.colorWriteBlue);
    EXPECT_FALSE(later.colorWriteAlpha);
    EXPECT_TRUE(later.stencilDefined);
}

TEST_F(TerrainCellMaterialTest, PixelShader20PassesAreBaseOnly)
{
    makeBlock(4);
    // The version matters while init builds the passes, so it is lowered just around material().
    // The four layers still lead to two passes, but neither takes a layer.
    mWorld.device.setPixelShaderVersion(2.0f);
    TerrainCellMaterial& m = material(0xF);
    mWorld.device.setPixelShaderVersion(3.0f);
    ASSERT_EQ(m.getPassCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(m.getPass(i).layers.size(), 0u) << i;
        EXPECT_FALSE(m.getPass(i).features.features.hasFeature(MFT_TerrainDetailMap)) << i;
        EXPECT_TRUE(m.getPass(i).features.features.hasFeature(MFT_TerrainBaseMap)) << i;
    }
}

TEST_F(TerrainCellMaterialTest, AnisotropyFollowsThePreference)
{
    makeBlock(1);
    Con::setVariableText("$pref::Video::defaultAnisotropy", "4");
    TerrainCellMaterial& m = material(0x1);
    ASSERT_EQ(m.getPassCount(), 1u);
    const GFXSamplerStateSpec* detail = samplerOf(m.getPass(0), "$detailMap0");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->minFilter, GFXTextureFilterAnisotropic);
    EXPECT_EQ(detail->maxAnisotropy, 4u);
    const GFXSamplerStateSpec* layer = samplerOf(m.getPass(0), "$layerTex");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->minFilter, GFXTextureFilterPoint);
    EXPECT_EQ(layer->addressModeU, GFXAddressClamp);

    // The material is not rebuilt here: a change of the preference must reach the sampler states
    // of passes that already exist.
    Con::setVariableText("$pref::Video::defaultAnisotropy", "1");
    detail = samplerOf(m.getPass(0), "$detailMap0");
    EXPECT_EQ(detail->minFilter, GFXTextureFilterLinear);
    EXPECT_EQ(detail->maxAnisotropy, 1u);
    EXPECT_EQ(samplerOf(m.getPass(0), "$macroMap0")->minFilter, GFXTextureFilterLinear);
}

TEST_F(TerrainCellMaterialTest, BindingAPassSetsTheLayerConstants)
{
    makeBlock(1);
    TerrainCellMaterial& m = material(0x1);
    ASSERT_EQ(m.getPassCount(), 1u);
    m.setViewTransforms(MatrixF(true), MatrixF(true), MatrixF(true), 100.0f);
    MaterialSceneData sceneData;
    ASSERT_TRUE(m.bindNextPass(nullptr, sceneData));
    // The registers are filled when a draw is prepared, not by bindNextPass, so this must run
    // before vertexConstants() is read. The second bind returns false because the one pass is used
    // up.
    CellSamplerAccess::prepare(mWorld.device);
    EXPECT_FALSE(m.bindNextPass(nullptr, sceneData));

    // W = 256 squares x 2 m, detail size 2, fade 50 m.
    const float expected[4] = {256.0f, -256.0f, 50.0f, 0.02f};
    // The scale is 512 / 2 = 256, negated in the second value, and the last value is 1 / 50 =
    // 0.02.
    const std::vector<float>& registers = mWorld.device.api.vertexConstants();
    bool found = false;
    // The test does not know which register the shader gives the constant, so it looks for the
    // four values at each register, four floats at a time.
    for (std::size_t r = 0; r + 4 <= registers.size() && !found; r += 4)
        found = std::equal(expected, expected + 4, registers.begin() + std::ptrdiff_t(r),
                           [](float a, float b) { return std::fabs(a - b) < 1e-5f; });
    std::string all;
    for (float value : registers)
        all += std::to_string(value) + " ";
    EXPECT_TRUE(found) << "no register holds the detail scale and fade: " << all;
}

TEST_F(TerrainCellMaterialTest, OnlyASingleLayersCompileReportsErrors)
{
    makeBlock(3, false);
    // Nothing fails here, so a pass of three is compiled with the errors
    // off and a pass of one with them on; warnings are always reported.
    // Each case starts from switches another maker left off.
    // {mask, errors switch at each compile}
    const std::pair<std::uint64_t, std::vector<bool>> cases[] = {{0x7, {false}}, {0x1, {true}}};
    for (const auto& [mask, errors] : cases)
    {
        test::CompileReportRecorder recorder;
        // Starting from false makes both checks below meaningful: warnings seen as true must have
        // been switched on during init, and false afterwards shows that the earlier values came
        // back.
        GFXShader::compileReportFlags() = {false, false};
        material(mask);
        std::vector<bool> seenErrors;
        for (const GFXShader::CompileReportFlags& flags : test::CompileReportRecorder::seen())
        {
            seenErrors.push_back(flags.errors);
            EXPECT_TRUE(flags.warnings) << mask;
        }
        // Comparing whole lists also fixes the number of compiles: one for 0x7, since its three
        // layers share a pass, and one for 0x1.
        EXPECT_EQ(seenErrors, errors) << mask;
        // The next maker finds the switches as they were.
        EXPECT_FALSE(GFXShader::compileReportFlags().errors);
        EXPECT_FALSE(GFXShader::compileReportFlags().warnings);
    }
}
