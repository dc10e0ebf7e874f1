// The HLSL features put their stage textures into a pass's units (the
// processed material's side of pass building).
#include <gtest/gtest.h>

#include <string>

#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/processedMaterial.h"
#include "shadergen/hlsl/bumpFeaturesHLSL.h"
#include "shadergen/hlsl/colorFeaturesHLSL.h"
#include "shadergen/hlsl/lightingFeaturesHLSL.h"
#include "support/recordedD3D9Device.h"

// Every row starts with a new pass and index 0, so unit 0 shows what the feature wrote and the
// final index shows how many units it took. The rows also fix when a unit is taken without a
// texture: a missing base texture still takes one, a missing tone map takes none.
TEST(ShaderFeatureBindTextures, FeaturesFillUnitsAtTheRunningIndex)
{
    test::RecordedD3D9Device device;
    // The manager has to be in place before the next statement, which asks the device for it to
    // create the texture.
    device.adoptTextureManager(new GFXD3D9TextureManager(&device, &device.api));
    GFXTexHandle texture(device.getTextureManager()->createSized(2, 2, GFXFormatR8G8B8A8,
                                                                 &GFXDefaultStaticDiffuseProfile, 0, 0));
    // With a null texture here, the rows that expect a filled slot would fail for a reason
    // unrelated to the features.
    ASSERT_FALSE(texture.isNull());
    StageTextures withMaps;
    withMaps.setTex(MFT_DiffuseMap, texture.getPointer());
    withMaps.setTex(MFT_NormalMap, texture.getPointer());
    // Both maps above share one texture, so the table can tell a filled slot from an empty one but
    // not which map filled it; the sampler name and kind show that.
    const StageTextures empty;

    DiffuseMapFeatHLSL diffuse;
    LightmapFeatHLSL lightMap;
    BumpFeatHLSL bump;
    ReflectCubeFeatHLSL cube;
    TonemapFeatHLSL toneMap;
    // {feature, stage textures, stage kinds, sampler name, texture kind, advanced, has texture}
    struct Case
    {
        const char* what;
        ShaderFeature* feature;
        const StageTextures* stage;
        std::initializer_list<const MaterialFeatureType*> kinds;
        const char* sampler;
        std::int32_t kind;
        // How far the feature moves the index: 0 when it claims no unit, 2 when gloss and cube map
        // each take one.
        std::uint32_t advanced;
        // False does not mean that no unit was taken: the light map row advances by 1 and sets its
        // kind, yet leaves the slot's texture null.
        bool textured;
    };
    const Case cases[] = {
        {"base texture", &diffuse, &withMaps, {&MFT_DiffuseMap}, "diffuseMap", StageTexKind::Plain, 1, true},
        {"base texture without one",
         &diffuse,
         &empty,
         {&MFT_DiffuseMap},
         "diffuseMap",
         StageTexKind::Plain,
         1,
         false},
        {"light map of the draw",
         &lightMap,
         &empty,
         {&MFT_LightMap},
         "lightMap",
         StageTexKind::Lightmap,
         1,
         false},
        {"normal map", &bump, &withMaps, {&MFT_NormalMap}, "bumpMap", StageTexKind::Bump, 1, true},
        {"normal map under parallax",
         &bump,
         &withMaps,
         {&MFT_NormalMap, &MFT_Parallax},
         "",
         StageTexKind::Plain,
         0,
         false},
        {"detail normal map under parallax",
         &bump,
         &withMaps,
         {&MFT_NormalMap, &MFT_Parallax, &MFT_DetailNormalMap},
         "detailBumpMap",
         StageTexKind::DetailBump,
         1,
         false},
        {"gloss and dynamic cube",
         &cube,
         &withMaps,
         {&MFT_DiffuseMap, &MFT_CubeMap},
         "diffuseMap",
         StageTexKind::Plain,
         2,
         true},
        {"tone map without one", &toneMap, &empty, {&MFT_ToneMap}, "", StageTexKind::Plain, 0, false},
    };
    for (const Case& c : cases)
    {
        MaterialFeatureData data;
        for (const MaterialFeatureType* kind : c.kinds)
            data.features.insert(*kind);
        // A pass shared between rows could meet an expectation with an earlier row's values. Rows
        // that advance by 0 rely on the new pass having an empty sampler name, kind Plain and a
        // null texture in unit 0.
        RenderPassData pass;
        std::uint32_t index = 0;
        c.feature->bindTextures(*c.stage, data, &pass, index);
        EXPECT_EQ(index, c.advanced) << c.what;
        EXPECT_EQ(std::string(pass.samplerNames[0].c_str()), c.sampler) << c.what;
        EXPECT_EQ(pass.texKinds[0], c.kind) << c.what;
        EXPECT_EQ(!pass.texSlots[0].texObject.isNull(), c.textured) << c.what;
    }
    // The cube reflection's second unit takes the draw's cube map.
    MaterialFeatureData data;
    // The table looks at unit 0 alone. With both kinds in the set the base texture takes unit 0
    // and moves the index to 1, which is where the cube map must then be.
    data.features.insert(MFT_DiffuseMap);
    data.features.insert(MFT_CubeMap);
    RenderPassData pass;
    std::uint32_t index = 0;
    cube.bindTextures(withMaps, data, &pass, index);
    EXPECT_EQ(pass.samplerNames[1], String("cubeMap"));
    EXPECT_EQ(pass.texKinds[1], StageTexKind::DynamicCube);
}
