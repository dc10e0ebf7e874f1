// The reflection variant of a material instance.
#include <gtest/gtest.h>

#include "materials/material.h"
#include "materials/reflectionMatInstance.h"

TEST(ReflectionMatInstance, InitAddsForwardShadingAndFogAndKeepsTheUserStates)
{
    Material material;
    GFXStateBlockSpec user;
    user.blendDefined = true;
    user.blendEnable = true;
    ReflectionMatInstance instance(&material, &user);
    EXPECT_EQ(instance.getMaterial(), &material);
    ASSERT_NE(instance.getUserStateBlock(), nullptr);
    EXPECT_TRUE(instance.getUserStateBlock()->blendEnable);
    // With a null state block the instance still hands out a readable block, one with blendDefined
    // false.
    EXPECT_FALSE(ReflectionMatInstance(&material, nullptr).getUserStateBlock()->blendDefined);

    MaterialFeatureSet features;
    features.setFeature(MFT_DiffuseMap, true);
    // No layout object stands behind this pointer. It is just a non-null address that
    // getVertexLayout must hand back unchanged, so nothing run here may read through it.
    const auto* layout = reinterpret_cast<const GFXVertexLayout*>(&features);
    // Without a device the instance builds the fixed-function form.
    EXPECT_TRUE(instance.init(features, layout));
    const MaterialFeatureSet& asked = instance.getRequestedFeatures();
    EXPECT_TRUE(asked.hasFeature(MFT_DiffuseMap));
    EXPECT_TRUE(asked.hasFeature(MFT_ForwardShading));
    EXPECT_TRUE(asked.hasFeature(MFT_Fog));
    // Three is the one feature asked for plus the two that init adds, so this also shows that init
    // adds nothing else.
    EXPECT_EQ(asked.getCount(), 3u);
    EXPECT_EQ(instance.getVertexLayout(), layout);
}

TEST(ReflectionMatInstance, TranslucencyNeedsABlendOperation)
{
    struct Case
    {
        bool translucent;
        std::int32_t blendOp;
        bool expected;
    };
    // Both parts are needed: operation 1 without the flag gives false, the flag with operation 0
    // gives false, and the flag with operation 3 gives true.
    for (const Case& c :
         {Case{false, 0, false}, Case{false, 1, false}, Case{true, 0, false}, Case{true, 3, true}})
    {
        Material material;
        material.mTranslucent = c.translucent;
        material.mTranslucentBlendOp = c.blendOp;
        EXPECT_EQ(material.isTranslucent(), c.expected) << c.translucent << " " << c.blendOp;
    }
}
