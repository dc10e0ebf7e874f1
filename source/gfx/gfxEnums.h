// The enumerations the graphics interface speaks in. Every value is stored as
// a 32-bit signed number; device back ends translate them by table, so the
// numbers are fixed and must not be reordered.
#pragma once

#include <cstdint>

// Defines the numbers by which graphics settings, formats and states are named. Most lists run
// from 0 and close with a count that equals the number of real values, so a translation table can
// be sized by the count and indexed by the value. The exceptions matter to such tables:
// GFXFillMode starts at 1, while GFXTextureArgument and GFXTextureTransformFlags carry modifier
// bits and have no count. The enumerations are unscoped, so their names share the enclosing scope
// and must not clash.
enum GFXAdapterType : std::int32_t
{
    OpenGL = 0,
    Direct3D9 = 1,
    Direct3D8 = 2,
    NullDevice = 3,
    Direct3D9_360 = 4,
    GFXAdapterType_Count = 5,
};

// Factors for source and destination alike. From GFXBlendZero at 0 to GFXBlendSrcAlphaSat at 10
// there are eleven, which is the value of GFXBlend_COUNT.
enum GFXBlend : std::int32_t
{
    GFXBlendZero = 0,
    GFXBlendOne,
    GFXBlendSrcColor,
    GFXBlendInvSrcColor,
    GFXBlendSrcAlpha,
    GFXBlendInvSrcAlpha,
    GFXBlendDestAlpha,
    GFXBlendInvDestAlpha,
    GFXBlendDestColor,
    GFXBlendInvDestColor,
    GFXBlendSrcAlphaSat,
    GFXBlend_COUNT,
};

// Subtract takes the destination from the source and RevSubtract the source from the destination,
// so swapping the two changes the picture.
enum GFXBlendOp : std::int32_t
{
    GFXBlendOpAdd = 0,
    GFXBlendOpSubtract,
    GFXBlendOpRevSubtract,
    GFXBlendOpMin,
    GFXBlendOpMax,
    GFXBlendOp_COUNT,
};

// The order makes each value a set of accepted outcomes: 1 is less, 2 equal, 4 greater.
// GFXCmpLessEqual is 1 + 2 = 3, GFXCmpNotEqual 1 + 4 = 5, and GFXCmpAlways holds all three bits,
// 7.
enum GFXCmpFunc : std::int32_t
{
    GFXCmpNever = 0,
    GFXCmpLess,
    GFXCmpEqual,
    GFXCmpLessEqual,
    GFXCmpGreater,
    GFXCmpNotEqual,
    GFXCmpGreaterEqual,
    GFXCmpAlways,
    GFXCmp_COUNT,
};

// The winding named is the one thrown away, not the one kept.
enum GFXCullMode : std::int32_t
{
    GFXCullNone = 0,
    GFXCullCW,
    GFXCullCCW,
    GFXCull_COUNT,
};

// The Sat forms stop at the ends of the stencil range; GFXStencilOpIncr and GFXStencilOpDecr wrap
// round instead.
enum GFXStencilOp : std::int32_t
{
    GFXStencilOpKeep = 0,
    GFXStencilOpZero,
    GFXStencilOpReplace,
    GFXStencilOpIncrSat,
    GFXStencilOpDecrSat,
    GFXStencilOpInvert,
    GFXStencilOpIncr,
    GFXStencilOpDecr,
    GFXStencilOp_COUNT,
};

enum GFXTextureAddressMode : std::int32_t
{
    GFXAddressWrap = 0,
    GFXAddressMirror,
    GFXAddressClamp,
    GFXAddressBorder,
    GFXAddressMirrorOnce,
    GFXAddress_COUNT,
};

// The numbers run 0 to 5 without a gap, unlike Direct3D 9's own filter values, so a cast cannot
// replace the table.
enum GFXTextureFilterType : std::int32_t
{
    GFXTextureFilterNone = 0,
    GFXTextureFilterPoint,
    GFXTextureFilterLinear,
    GFXTextureFilterAnisotropic,
    GFXTextureFilterPyramidalQuad,
    GFXTextureFilterGaussianQuad,
    GFXTextureFilter_COUNT,
};

// GFXTOPDisable is 0, so a zeroed setting means a stage that is off. GFXTOPLERP is 24 and the
// count 25.
enum GFXTextureOp : std::int32_t
{
    GFXTOPDisable = 0,
    GFXTOPSelectARG1,
    GFXTOPSelectARG2,
    GFXTOPModulate,
    GFXTOPModulate2X,
    GFXTOPModulate4X,
    GFXTOPAdd,
    GFXTOPAddSigned,
    GFXTOPAddSigned2X,
    GFXTOPSubtract,
    GFXTOPAddSmooth,
    GFXTOPBlendDiffuseAlpha,
    GFXTOPBlendTextureAlpha,
    GFXTOPBlendFactorAlpha,
    GFXTOPBlendTextureAlphaPM,
    GFXTOPBlendCURRENTALPHA,
    GFXTOPPreModulate,
    GFXTOPModulateAlphaAddColor,
    GFXTOPModulateColorAddAlpha,
    GFXTOPModulateInvAlphaAddColor,
    GFXTOPModulateInvColorAddAlpha,
    GFXTOPBumpEnvMap,
    GFXTOPBumpEnvMapLuminance,
    GFXTOPDotProduct3,
    GFXTOPLERP,
    GFXTOP_COUNT,
};

// The low four bits hold the argument and the higher bits change how it is read. GFXTATexture with
// GFXTAComplement is 2 + 16 = 18, and masking with 15 gives 2 back. Or-ing two of these yields an
// integer, which needs a cast to be stored as this type again.
enum GFXTextureArgument : std::int32_t
{
    GFXTADiffuse = 0,
    GFXTACurrent,
    GFXTATexture,
    GFXTATFactor,
    GFXTASpecular,
    GFXTATemp,
    GFXTAConstant,
    // Modifier bits or-ed onto an argument.
    GFXTAComplement = 16,
    GFXTAAlphaReplicate = 32,
};

// A projected three-coordinate transform is 3 + 256 = 259, so code must separate the bit before it
// compares the count.
enum GFXTextureTransformFlags : std::int32_t
{
    GFXTTFDisable = 0,
    GFXTTFFCoord1D = 1,
    GFXTTFFCoord2D = 2,
    GFXTTFFCoord3D = 3,
    GFXTTFFCoord4D = 4,
    // A bit or-ed onto the coordinate count.
    GFXTTFProjected = 256,
};

// Uncompressed formats stand in order of size: 0 to 2 take 8 bits a texel, 3 to 9 take 16, 10
// takes 24, 11 to 21 take 32, 22 and 23 take 64, and 24 takes 128. The block-compressed ones
// follow from 25. Depth formats are scattered (9 and 18 to 21), so no single range test finds
// them.
enum GFXFormat : std::int32_t
{
    GFXFormatA8 = 0,
    GFXFormatL8,
    GFXFormatA4L4,
    GFXFormatR5G6B5,
    GFXFormatR5G5B5A1,
    GFXFormatR5G5B5X1,
    GFXFormatA8L8,
    GFXFormatL16,
    GFXFormatR16F,
    GFXFormatD16,
    GFXFormatR8G8B8,
    GFXFormatR8G8B8A8,
    GFXFormatR8G8B8X8,
    GFXFormatB8G8R8A8,
    GFXFormatR32F,
    GFXFormatR16G16,
    GFXFormatR16G16F,
    GFXFormatR10G10B10A2,
    GFXFormatD32,
    GFXFormatD24X8,
    GFXFormatD24S8,
    GFXFormatD24FS8,
    GFXFormatR16G16B16A16,
    GFXFormatR16G16B16A16F,
    GFXFormatR32G32B32A32F,
    GFXFormatDXT1,
    GFXFormatDXT2,
    GFXFormatDXT3,
    GFXFormatDXT4,
    GFXFormatDXT5,
    GFXFormat_COUNT,
};

// A list spends three vertices on each triangle, while a strip or fan needs only two more than it
// has triangles: four triangles take 12 or 6.
enum GFXPrimType : std::int32_t
{
    GFXPointList = 0,
    GFXLineList,
    GFXLineStrip,
    GFXTriangleList,
    GFXTriangleStrip,
    GFXTriangleFan,
    GFXPT_COUNT,
};

// The first mode is 1, so GFXFill_COUNT is 4 for three modes. A table of that size has an unused
// slot 0, and a zeroed field names no mode.
enum GFXFillMode : std::int32_t
{
    GFXFillPoint = 1,
    GFXFillWireframe,
    GFXFillSolid,
    GFXFill_COUNT,
};

enum GFXIndexFormat : std::int32_t
{
    GFXIndexFormat16 = 0,
    GFXIndexFormat32,
    GFXIndexFormat_COUNT,
};

// Each value names a sampler setting, not what it is set to.
enum GFXSamplerState : std::int32_t
{
    GFXSAMPAddressU = 0,
    GFXSAMPAddressV,
    GFXSAMPAddressW,
    GFXSAMPBorderColor,
    GFXSAMPMagFilter,
    GFXSAMPMinFilter,
    GFXSAMPMipFilter,
    GFXSAMPMipMapLODBias,
    GFXSAMPMaxMipLevel,
    GFXSAMPMaxAnisotropy,
    GFXSAMPSRGBTexture,
    GFXSAMPElementIndex,
    GFXSAMPDMapOffset,
    GFXSAMP_COUNT,
};

// GFXTSSColorArg0 (14) and GFXTSSAlphaArg0 (15) stand apart from arguments 1 and 2, so stepping
// back from GFXTSSColorArg1 lands on GFXTSSColorOp.
enum GFXTextureStageState : std::int32_t
{
    GFXTSSColorOp = 0,
    GFXTSSColorArg1,
    GFXTSSColorArg2,
    GFXTSSAlphaOp,
    GFXTSSAlphaArg1,
    GFXTSSAlphaArg2,
    GFXTSSBumpEnvMat00,
    GFXTSSBumpEnvMat01,
    GFXTSSBumpEnvMat10,
    GFXTSSBumpEnvMat11,
    GFXTSSTexCoordIndex,
    GFXTSSBumpEnvlScale,
    GFXTSSBumpEnvlOffset,
    GFXTSSTextureTransformFlags,
    GFXTSSColorArg0,
    GFXTSSAlphaArg0,
    GFXTSSResultArg,
    GFXTSSConstant,
    GFXTSS_COUNT,
};

// Numbered families are split here and cannot be reached by adding an index throughout. GFXRSWrap0
// to GFXRSWrap7 are 31 to 38, but GFXRSWrap8 is 91; GFXRSWrap0 + 8 is 39, GFXRSClipping.
// GFXRSColorWriteEnable (65) is likewise apart from GFXRSColorWriteEnable1 (85).
enum GFXRenderState : std::int32_t
{
    GFXRSZEnable = 0,
    GFXRSFillMode,
    GFXRSShadeMode,
    GFXRSZWriteEnable,
    GFXRSAlphaTestEnable,
    GFXRSLastPixel,
    GFXRSSrcBlend,
    GFXRSDestBlend,
    GFXRSCullMode,
    GFXRSZFunc,
    GFXRSAlphaRef,
    GFXRSAlphaFunc,
    GFXRSDitherEnable,
    GFXRSAlphaBlendEnable,
    GFXRSFogEnable,
    GFXRSSpecularEnable,
    GFXRSFogColor,
    GFXRSFogTableMode,
    GFXRSFogStart,
    GFXRSFogEnd,
    GFXRSFogDensity,
    GFXRSRangeFogEnable,
    GFXRSStencilEnable,
    GFXRSStencilFail,
    GFXRSStencilZFail,
    GFXRSStencilPass,
    GFXRSStencilFunc,
    GFXRSStencilRef,
    GFXRSStencilMask,
    GFXRSStencilWriteMask,
    GFXRSTextureFactor,
    GFXRSWrap0,
    GFXRSWrap1,
    GFXRSWrap2,
    GFXRSWrap3,
    GFXRSWrap4,
    GFXRSWrap5,
    GFXRSWrap6,
    GFXRSWrap7,
    GFXRSClipping,
    GFXRSLighting,
    GFXRSAmbient,
    GFXRSFogVertexMode,
    GFXRSColorVertex,
    GFXRSLocalViewer,
    GFXRSNormalizeNormals,
    GFXRSDiffuseMaterialSource,
    GFXRSSpecularMaterialSource,
    GFXRSAmbientMaterialSource,
    GFXRSEmissiveMaterialSource,
    GFXRSVertexBlend,
    GFXRSClipPlaneEnable,
    GFXRSPointSize,
    GFXRSPointSizeMin,
    GFXRSPointSpriteEnable,
    GFXRSPointScaleEnable,
    GFXRSPointScale_A,
    GFXRSPointScale_B,
    GFXRSPointScale_C,
    GFXRSMultiSampleantiAlias,
    GFXRSMultiSampleMask,
    GFXRSPatchEdgeStyle,
    GFXRSDebugMonitorToken,
    GFXRSPointSize_Max,
    GFXRSIndexedVertexBlendEnable,
    GFXRSColorWriteEnable,
    GFXRSTweenFactor,
    GFXRSBlendOp,
    GFXRSPositionDegree,
    GFXRSNormalDegree,
    GFXRSScissorTestEnable,
    GFXRSSlopeScaleDepthBias,
    GFXRSAntiAliasedLineEnable,
    GFXRSMinTessellationLevel,
    GFXRSMaxTessellationLevel,
    GFXRSAdaptiveTess_X,
    GFXRSAdaptiveTess_Y,
    GFXRSAdaptiveTess_Z,
    GFXRSAdaptiveTess_W,
    GFXRSEnableAdaptiveTesselation,
    GFXRSTwoSidedStencilMode,
    GFXRSCCWStencilFail,
    GFXRSCCWStencilZFail,
    GFXRSCCWStencilPass,
    GFXRSCCWStencilFunc,
    GFXRSColorWriteEnable1,
    GFXRSColorWriteEnable2,
    GFXRSColorWriteEnable3,
    GFXRSBlendFactor,
    GFXRSSRGBWriteEnable,
    GFXRSDepthBias,
    GFXRSWrap8,
    GFXRSWrap9,
    GFXRSWrap10,
    GFXRSWrap11,
    GFXRSWrap12,
    GFXRSWrap13,
    GFXRSWrap14,
    GFXRSWrap15,
    GFXRSSeparateAlphaBlendEnable,
    GFXRSSrcBlendAlpha,
    GFXRSDestBlendAlpha,
    GFXRSBlendOpAlpha,
    GFXRenderState_COUNT,
};

/// The data type of one vertex element.
enum GFXDeclType : std::int32_t
{
    // For the float types the value plus one is the number of components; GFXDeclType_Color at 4
    // ends that pattern.
    GFXDeclType_Float = 0,
    GFXDeclType_Float2,
    GFXDeclType_Float3,
    GFXDeclType_Float4,
    GFXDeclType_Color,
    GFXDeclType_COUNT,
};
