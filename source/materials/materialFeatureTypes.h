// The feature kinds of materials and generated shaders, in registration
// order (which the default set follows). Kinds of other systems (terrain)
// are declared beside those systems the same way.
#pragma once

#include "shadergen/featureType.h"

// A new kind needs a line here and one in materialFeatureTypes.cpp at the same place. The address
// of a kind is a constant and can be stored in a constexpr table at any time, but its contents
// exist only once that file's static initialisation has run, so static initialisers elsewhere must
// not read them.
extern const MaterialFeatureType MFT_UseInstancing;
extern const MaterialFeatureType MFT_VertTransform;
extern const MaterialFeatureType MFT_TexAnim;
extern const MaterialFeatureType MFT_Parallax;
extern const MaterialFeatureType MFT_DiffuseVertColor;
extern const MaterialFeatureType MFT_AccuScale;
extern const MaterialFeatureType MFT_AccuDirection;
extern const MaterialFeatureType MFT_AccuStrength;
extern const MaterialFeatureType MFT_AccuCoverage;
extern const MaterialFeatureType MFT_AccuSpecular;
extern const MaterialFeatureType MFT_DiffuseMap;
extern const MaterialFeatureType MFT_OverlayMap;
extern const MaterialFeatureType MFT_DetailMap;
extern const MaterialFeatureType MFT_DiffuseColor;
extern const MaterialFeatureType MFT_AlphaTest;
// Excluded together with MFT_PixSpecular by one video preference,
// $pref::Video::disablePixSpecular; the manager's exclusion table has a row for each.
extern const MaterialFeatureType MFT_SpecularMap;
extern const MaterialFeatureType MFT_NormalMap;
extern const MaterialFeatureType MFT_DetailNormalMap;
extern const MaterialFeatureType MFT_AccuMap;
extern const MaterialFeatureType MFT_RTLighting;
extern const MaterialFeatureType MFT_SubSurface;
extern const MaterialFeatureType MFT_LightMap;
extern const MaterialFeatureType MFT_ToneMap;
// The one kind of group 6 that is not a default, so a feature set has to name it explicitly.
extern const MaterialFeatureType MFT_VertLitTone;
extern const MaterialFeatureType MFT_VertLit;
extern const MaterialFeatureType MFT_EnvMap;
extern const MaterialFeatureType MFT_CubeMap;
extern const MaterialFeatureType MFT_PixSpecular;
extern const MaterialFeatureType MFT_MinnaertShading;
extern const MaterialFeatureType MFT_GlowMask;
extern const MaterialFeatureType MFT_Visibility;
extern const MaterialFeatureType MFT_Fog;
extern const MaterialFeatureType MFT_HDROut;
// From here to MFT_InterlacedPrePass the kinds have NoGroup and order -1.0, yet they are defaults:
// a set made by addDefaults contains them unless the caller takes them out.
extern const MaterialFeatureType MFT_IsDXTnm;
extern const MaterialFeatureType MFT_IsTranslucent;
extern const MaterialFeatureType MFT_IsTranslucentZWrite;
extern const MaterialFeatureType MFT_IsEmissive;
extern const MaterialFeatureType MFT_GlossMap;
extern const MaterialFeatureType MFT_DiffuseMapAtlas;
extern const MaterialFeatureType MFT_NormalMapAtlas;
extern const MaterialFeatureType MFT_InterlacedPrePass;
// From here on the kinds are not defaults, except MFT_ForwardShading.
extern const MaterialFeatureType MFT_ParaboloidVertTransform;
extern const MaterialFeatureType MFT_IsSinglePassParaboloid;
extern const MaterialFeatureType MFT_EyeSpaceDepthOut;
extern const MaterialFeatureType MFT_DepthOut;
extern const MaterialFeatureType MFT_PrePassConditioner;
extern const MaterialFeatureType MFT_NormalsOut;
extern const MaterialFeatureType MFT_LightbufferMRT;
extern const MaterialFeatureType MFT_RenderTarget1_Zero;
extern const MaterialFeatureType MFT_Foliage;
extern const MaterialFeatureType MFT_ParticleNormal;
extern const MaterialFeatureType MFT_ForwardShading;
extern const MaterialFeatureType MFT_ImposterVert;
