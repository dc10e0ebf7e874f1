/*
 * Builds the constant feature kind objects that material and shader code refer to, one macro line
 * for each. The macro turns the identifier into the registered name text, so the two cannot drift
 * apart, and passes on the group, the order and whether the kind is a default one. The objects are
 * constructed from top to bottom, so moving a line changes the registration order. The header has
 * to be included before the definitions: a const object at namespace scope is private to its file
 * unless an earlier extern declaration gives it external linkage.
 */
#include "materials/materialFeatureTypes.h"

// One file defines them all, so that their registration order is fixed.
#define QUENOR_FEATURE_KIND(name, group, order, isDefault)                                                   \
    const MaterialFeatureType name(#name, group, order, isDefault)

QUENOR_FEATURE_KIND(MFT_UseInstancing, MaterialFeatureType::NoGroup, -1.0f, false);
QUENOR_FEATURE_KIND(MFT_VertTransform, 1, 0.0f, true);
QUENOR_FEATURE_KIND(MFT_TexAnim, 3, 1.0f, true);
QUENOR_FEATURE_KIND(MFT_Parallax, 3, 2.0f, true);
QUENOR_FEATURE_KIND(MFT_DiffuseVertColor, 3, 3.0f, true);
// The five kinds from here to MFT_AccuSpecular share group 3 and order 4.0, so those two values
// cannot rank them; only their line order differs.
QUENOR_FEATURE_KIND(MFT_AccuScale, 3, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_AccuDirection, 3, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_AccuStrength, 3, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_AccuCoverage, 3, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_AccuSpecular, 3, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_DiffuseMap, 4, 2.0f, true);
QUENOR_FEATURE_KIND(MFT_OverlayMap, 4, 3.0f, true);
QUENOR_FEATURE_KIND(MFT_DetailMap, 4, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_DiffuseColor, 4, 5.0f, true);
QUENOR_FEATURE_KIND(MFT_AlphaTest, 4, 7.0f, true);
QUENOR_FEATURE_KIND(MFT_SpecularMap, 4, 8.0f, true);
QUENOR_FEATURE_KIND(MFT_NormalMap, 4, 9.0f, true);
QUENOR_FEATURE_KIND(MFT_DetailNormalMap, 4, 10.0f, true);
QUENOR_FEATURE_KIND(MFT_AccuMap, 5, 2.0f, true);
QUENOR_FEATURE_KIND(MFT_RTLighting, 6, 2.0f, true);
QUENOR_FEATURE_KIND(MFT_SubSurface, 6, 3.0f, true);
QUENOR_FEATURE_KIND(MFT_LightMap, 6, 4.0f, true);
QUENOR_FEATURE_KIND(MFT_ToneMap, 6, 5.0f, true);
QUENOR_FEATURE_KIND(MFT_VertLitTone, 6, 6.0f, false);
QUENOR_FEATURE_KIND(MFT_VertLit, 6, 7.0f, true);
QUENOR_FEATURE_KIND(MFT_EnvMap, 6, 8.0f, true);
QUENOR_FEATURE_KIND(MFT_CubeMap, 6, 9.0f, true);
QUENOR_FEATURE_KIND(MFT_PixSpecular, 6, 10.0f, true);
QUENOR_FEATURE_KIND(MFT_MinnaertShading, 6, 12.0f, true);
QUENOR_FEATURE_KIND(MFT_GlowMask, 7, 1.0f, true);
QUENOR_FEATURE_KIND(MFT_Visibility, 7, 2.0f, true);
QUENOR_FEATURE_KIND(MFT_Fog, 8, 3.0f, true);
// 999.0 lies far above the 1.0 and 3.0 of the other kinds in group 8.
QUENOR_FEATURE_KIND(MFT_HDROut, 8, 999.0f, true);
QUENOR_FEATURE_KIND(MFT_IsDXTnm, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_IsTranslucent, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_IsTranslucentZWrite, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_IsEmissive, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_GlossMap, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_DiffuseMapAtlas, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_NormalMapAtlas, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_InterlacedPrePass, MaterialFeatureType::NoGroup, -1.0f, true);
// Order -1.0 lies below the 0.0 of MFT_VertTransform in the same group 1; unlike that kind, this
// one is not a default.
QUENOR_FEATURE_KIND(MFT_ParaboloidVertTransform, 1, -1.0f, false);
QUENOR_FEATURE_KIND(MFT_IsSinglePassParaboloid, MaterialFeatureType::NoGroup, -1.0f, false);
QUENOR_FEATURE_KIND(MFT_EyeSpaceDepthOut, 7, 2.0f, false);
QUENOR_FEATURE_KIND(MFT_DepthOut, 7, 3.0f, false);
QUENOR_FEATURE_KIND(MFT_PrePassConditioner, 8, 1.0f, false);
QUENOR_FEATURE_KIND(MFT_NormalsOut, 5, 1.0f, false);
QUENOR_FEATURE_KIND(MFT_LightbufferMRT, 5, 1.0f, false);
QUENOR_FEATURE_KIND(MFT_RenderTarget1_Zero, 3, 1.0f, false);
QUENOR_FEATURE_KIND(MFT_Foliage, 0, 1.0f, false);
QUENOR_FEATURE_KIND(MFT_ParticleNormal, 0, 2.0f, false);
// A default kind among neighbours that are not, so it arrives with the default set without being
// asked for.
QUENOR_FEATURE_KIND(MFT_ForwardShading, MaterialFeatureType::NoGroup, -1.0f, true);
QUENOR_FEATURE_KIND(MFT_ImposterVert, 0, 1.0f, false);
