// The name and formatter tables are filled at start-up rather than written as
// initialisers so that a missing entry is reported by name instead of being
// a silent null in a listing.
#include "gfx/gfxStringEnumTranslate.h"

#include <cstddef>
#include <cstdint>

#include "console/console.h"

namespace GFXStringEnumTranslate
{
// Translates graphics enum values into readable text for listings of device state. One set of
// tables maps an enum value to its name; a second set maps a render, sampler or texture-stage
// state to the function that formats that state's value. A caller runs init once, looks up the
// state's name by its number, then calls the formatter stored under the same number in the
// matching table. The formatters read the name tables when they are called and fall back to plain
// decimal for a value outside the table. Before init runs, the name tables hold only null
// pointers.
const char* GFXStringIndexFormat[GFXIndexFormat_COUNT];
const char* GFXStringSamplerState[GFXSAMP_COUNT];
// The size comes from the enum's own COUNT value, so adding an enumerator ahead of it enlarges the
// table. The new slot then needs a name in fillNameTables, or checkTable warns about it.
const char* GFXStringTextureFormat[GFXFormat_COUNT];
const char* GFXStringRenderState[GFXRenderState_COUNT];
const char* GFXStringTextureFilter[GFXTextureFilter_COUNT];
const char* GFXStringBlend[GFXBlend_COUNT];
const char* GFXStringBlendOp[GFXBlendOp_COUNT];
const char* GFXStringStencilOp[GFXStencilOp_COUNT];
const char* GFXStringCmpFunc[GFXCmp_COUNT];
const char* GFXStringCullMode[GFXCull_COUNT];
const char* GFXStringPrimType[GFXPT_COUNT];
const char* GFXStringTextureStageState[GFXTSS_COUNT];
const char* GFXStringTextureAddress[GFXAddress_COUNT];
const char* GFXStringTextureOp[GFXTOP_COUNT];
const char* GFXStringFillMode[GFXFill_COUNT];

// Indexed by GFXRenderState, exactly like GFXStringRenderState, so one number finds both the name
// of a state and the way to print its value. The entry for GFXRSCullMode, for example, turns a
// cull mode into its name.
ValueFormatter renderStateValueText[GFXRenderState_COUNT];
// Parallel to GFXStringSamplerState. Address modes and filters print as names, the remaining
// sampler states as numbers.
ValueFormatter samplerStateValueText[GFXSAMP_COUNT];
// Parallel to GFXStringTextureStageState. Only the colour and alpha operations have a name
// formatter.
ValueFormatter textureStageStateValueText[GFXTSS_COUNT];

namespace
{
// A marker that no string literal is expected to have as its address. It is only compared as a
// pointer and must never be read as text. Unlike null, it shows that a slot was cleared by
// clearTable and then not assigned.
const char* const kUnassigned = reinterpret_cast<const char*>(std::uintptr_t{0xDECAFBAD});
// Set by init on its first run; later calls see it and leave the tables alone.
bool gStringTablesFilled = false;

// Puts the marker into each slot of a table. Taking the array by reference lets the compiler
// deduce N, so the loop cannot disagree with the table's size. It has to run before the names are
// assigned: run afterwards it would erase them, and without it checkTable would find null instead
// of the marker and stay silent.
template <std::size_t N>
void clearTable(const char* (&table)[N])
{
    // The entry is a reference to the pointer itself, so the assignment changes the table and not
    // a local copy.
    for (const char*& entry : table)
        entry = kUnassigned;
}

// Reports the slots that still hold the marker, one warning for each, with the table's name and
// the index. It changes nothing and returns nothing, so start-up goes on after a gap. If slot 7 of
// GFXStringBlend had been missed, the warning would end in "GFXStringBlend: 7". The parameter
// first lets a caller leave out low indexes that no enumerator uses.
template <std::size_t N>
void checkTable(const char* (&table)[N], std::size_t first, const char* tableName)
{
    // Compares addresses only, so no text is read through the marker. The index is cast to int
    // because the variadic %i expects one, and std::size_t is wider than int on 64-bit platforms.
    for (std::size_t i = first; i < N; ++i)
        if (table[i] == kUnassigned)
            Con::warnLine("GFXStringEnumTranslate: Unassigned value in %s: %i", tableName,
                          static_cast<int>(i));
}

// A value outside its table reads as its number, so a corrupt state shows up
// in a listing instead of reading past the table.
template <std::size_t N>
String nameOrNumber(const char* (&table)[N], std::int32_t value, std::int32_t first = 0)
{
    // The lower bound is tested first, so with first at 0 a negative value never reaches the cast
    // to an unsigned type. For a table of 3 entries, 0 to 2 are looked up, while 3 gives "3" and
    // -1 gives "-1". The callers in this file all leave first at 0.
    if (value < first || static_cast<std::size_t>(value) >= N)
        return formatEnumValueAsNumber(value);
    // Builds a String from the literal in the table. The range test above covers only the index;
    // that the slot has a name depends on fillNameTables having run.
    return String(table[value]);
}

// This wrapper and the ones that follow exist because a formatter table needs a function taking
// just the value, while nameOrNumber also needs to know which table to read. Each wrapper fixes
// that choice. This one serves the source and destination factors, for colour and for separate
// alpha alike.
String blendText(std::int32_t value)
{
    return nameOrNumber(GFXStringBlend, value);
}
// Serves both GFXRSBlendOp and GFXRSBlendOpAlpha, since the two states take values from the same
// enum.
String blendOpText(std::int32_t value)
{
    return nameOrNumber(GFXStringBlendOp, value);
}
// Used for GFXRSCullMode alone.
String cullModeText(std::int32_t value)
{
    return nameOrNumber(GFXStringCullMode, value);
}
// Shared by the depth, alpha and stencil comparisons, which all take a GFXCmpFunc value.
String cmpFuncText(std::int32_t value)
{
    return nameOrNumber(GFXStringCmpFunc, value);
}
// Covers the three outcomes of the stencil test: fail, depth fail and pass.
String stencilOpText(std::int32_t value)
{
    return nameOrNumber(GFXStringStencilOp, value);
}
// One function for the u, v and w address modes; the coordinate is already clear from the state's
// own name.
String textureAddressText(std::int32_t value)
{
    return nameOrNumber(GFXStringTextureAddress, value);
}
// Handles the magnification, minification and mipmap filters, which draw on one enum.
String textureFilterText(std::int32_t value)
{
    return nameOrNumber(GFXStringTextureFilter, value);
}
// Names the operation of a texture stage, for colour and for alpha.
String textureOpText(std::int32_t value)
{
    return nameOrNumber(GFXStringTextureOp, value);
}

// Handles each table in three steps: clear, assign, check. The order is essential, because the
// check can only recognise a gap if the marker was put there first and the names came after. Slots
// are chosen by enumerator and not by position, so reordering an enum does not shift any names. If
// two enumerators shared a value, the later assignment would replace the earlier one without a
// warning. The strings are literals: the tables do not own them, and nobody may free them.
void fillNameTables()
{
    // GFXIndexFormat
    clearTable(GFXStringIndexFormat);
    // The enumerator picks the slot, while the string is separate text. Renaming an enumerator
    // stops this line from compiling until the index is updated, but nothing forces the string to
    // follow.
    GFXStringIndexFormat[GFXIndexFormat16] = "GFXIndexFormat16";
    GFXStringIndexFormat[GFXIndexFormat32] = "GFXIndexFormat32";
    // Starts at 0, so the whole table is inspected. The table name is passed as text because the
    // function sees only an array and could not name it in the warning.
    checkTable(GFXStringIndexFormat, 0, "GFXStringIndexFormat");
    // GFXSamplerState
    clearTable(GFXStringSamplerState);
    // These slots line up with samplerStateValueText: the number that yields this name also yields
    // the formatter for the address mode.
    GFXStringSamplerState[GFXSAMPAddressU] = "GFXSAMPAddressU";
    GFXStringSamplerState[GFXSAMPAddressV] = "GFXSAMPAddressV";
    GFXStringSamplerState[GFXSAMPAddressW] = "GFXSAMPAddressW";
    GFXStringSamplerState[GFXSAMPBorderColor] = "GFXSAMPBorderColor";
    GFXStringSamplerState[GFXSAMPMagFilter] = "GFXSAMPMagFilter";
    GFXStringSamplerState[GFXSAMPMinFilter] = "GFXSAMPMinFilter";
    GFXStringSamplerState[GFXSAMPMipFilter] = "GFXSAMPMipFilter";
    GFXStringSamplerState[GFXSAMPMipMapLODBias] = "GFXSAMPMipMapLODBias";
    GFXStringSamplerState[GFXSAMPMaxMipLevel] = "GFXSAMPMaxMipLevel";
    GFXStringSamplerState[GFXSAMPMaxAnisotropy] = "GFXSAMPMaxAnisotropy";
    GFXStringSamplerState[GFXSAMPSRGBTexture] = "GFXSAMPSRGBTexture";
    GFXStringSamplerState[GFXSAMPElementIndex] = "GFXSAMPElementIndex";
    GFXStringSamplerState[GFXSAMPDMapOffset] = "GFXSAMPDMapOffset";
    checkTable(GFXStringSamplerState, 0, "GFXStringSamplerState");
    // GFXFormat
    clearTable(GFXStringTextureFormat);
    // No formatter here reads the format names; code that wants one indexes the table itself and
    // must keep the value below GFXFormat_COUNT, because only nameOrNumber tests the range.
    GFXStringTextureFormat[GFXFormatA8] = "GFXFormatA8";
    GFXStringTextureFormat[GFXFormatL8] = "GFXFormatL8";
    GFXStringTextureFormat[GFXFormatA4L4] = "GFXFormatA4L4";
    GFXStringTextureFormat[GFXFormatR5G6B5] = "GFXFormatR5G6B5";
    GFXStringTextureFormat[GFXFormatR5G5B5A1] = "GFXFormatR5G5B5A1";
    GFXStringTextureFormat[GFXFormatR5G5B5X1] = "GFXFormatR5G5B5X1";
    GFXStringTextureFormat[GFXFormatA8L8] = "GFXFormatA8L8";
    GFXStringTextureFormat[GFXFormatL16] = "GFXFormatL16";
    GFXStringTextureFormat[GFXFormatR16F] = "GFXFormatR16F";
    GFXStringTextureFormat[GFXFormatD16] = "GFXFormatD16";
    GFXStringTextureFormat[GFXFormatR8G8B8] = "GFXFormatR8G8B8";
    GFXStringTextureFormat[GFXFormatR8G8B8A8] = "GFXFormatR8G8B8A8";
    GFXStringTextureFormat[GFXFormatR8G8B8X8] = "GFXFormatR8G8B8X8";
    GFXStringTextureFormat[GFXFormatB8G8R8A8] = "GFXFormatB8G8R8A8";
    GFXStringTextureFormat[GFXFormatR32F] = "GFXFormatR32F";
    GFXStringTextureFormat[GFXFormatR16G16] = "GFXFormatR16G16";
    GFXStringTextureFormat[GFXFormatR16G16F] = "GFXFormatR16G16F";
    GFXStringTextureFormat[GFXFormatR10G10B10A2] = "GFXFormatR10G10B10A2";
    GFXStringTextureFormat[GFXFormatD32] = "GFXFormatD32";
    GFXStringTextureFormat[GFXFormatD24X8] = "GFXFormatD24X8";
    GFXStringTextureFormat[GFXFormatD24S8] = "GFXFormatD24S8";
    GFXStringTextureFormat[GFXFormatD24FS8] = "GFXFormatD24FS8";
    GFXStringTextureFormat[GFXFormatR16G16B16A16] = "GFXFormatR16G16B16A16";
    GFXStringTextureFormat[GFXFormatR16G16B16A16F] = "GFXFormatR16G16B16A16F";
    GFXStringTextureFormat[GFXFormatR32G32B32A32F] = "GFXFormatR32G32B32A32F";
    GFXStringTextureFormat[GFXFormatDXT1] = "GFXFormatDXT1";
    GFXStringTextureFormat[GFXFormatDXT2] = "GFXFormatDXT2";
    GFXStringTextureFormat[GFXFormatDXT3] = "GFXFormatDXT3";
    GFXStringTextureFormat[GFXFormatDXT4] = "GFXFormatDXT4";
    GFXStringTextureFormat[GFXFormatDXT5] = "GFXFormatDXT5";
    checkTable(GFXStringTextureFormat, 0, "GFXStringTextureFormat");
    // GFXRenderState
    clearTable(GFXStringRenderState);
    // The largest table, and the names of the states themselves, not of their values. What a value
    // means is decided by the entry with the same index in renderStateValueText.
    GFXStringRenderState[GFXRSZEnable] = "GFXRSZEnable";
    GFXStringRenderState[GFXRSFillMode] = "GFXRSFillMode";
    GFXStringRenderState[GFXRSShadeMode] = "GFXRSShadeMode";
    GFXStringRenderState[GFXRSZWriteEnable] = "GFXRSZWriteEnable";
    GFXStringRenderState[GFXRSAlphaTestEnable] = "GFXRSAlphaTestEnable";
    GFXStringRenderState[GFXRSLastPixel] = "GFXRSLastPixel";
    GFXStringRenderState[GFXRSSrcBlend] = "GFXRSSrcBlend";
    GFXStringRenderState[GFXRSDestBlend] = "GFXRSDestBlend";
    GFXStringRenderState[GFXRSCullMode] = "GFXRSCullMode";
    GFXStringRenderState[GFXRSZFunc] = "GFXRSZFunc";
    GFXStringRenderState[GFXRSAlphaRef] = "GFXRSAlphaRef";
    GFXStringRenderState[GFXRSAlphaFunc] = "GFXRSAlphaFunc";
    GFXStringRenderState[GFXRSDitherEnable] = "GFXRSDitherEnable";
    GFXStringRenderState[GFXRSAlphaBlendEnable] = "GFXRSAlphaBlendEnable";
    GFXStringRenderState[GFXRSFogEnable] = "GFXRSFogEnable";
    GFXStringRenderState[GFXRSSpecularEnable] = "GFXRSSpecularEnable";
    GFXStringRenderState[GFXRSFogColor] = "GFXRSFogColor";
    GFXStringRenderState[GFXRSFogTableMode] = "GFXRSFogTableMode";
    GFXStringRenderState[GFXRSFogStart] = "GFXRSFogStart";
    GFXStringRenderState[GFXRSFogEnd] = "GFXRSFogEnd";
    GFXStringRenderState[GFXRSFogDensity] = "GFXRSFogDensity";
    GFXStringRenderState[GFXRSRangeFogEnable] = "GFXRSRangeFogEnable";
    GFXStringRenderState[GFXRSStencilEnable] = "GFXRSStencilEnable";
    GFXStringRenderState[GFXRSStencilFail] = "GFXRSStencilFail";
    GFXStringRenderState[GFXRSStencilZFail] = "GFXRSStencilZFail";
    GFXStringRenderState[GFXRSStencilPass] = "GFXRSStencilPass";
    GFXStringRenderState[GFXRSStencilFunc] = "GFXRSStencilFunc";
    GFXStringRenderState[GFXRSStencilRef] = "GFXRSStencilRef";
    GFXStringRenderState[GFXRSStencilMask] = "GFXRSStencilMask";
    GFXStringRenderState[GFXRSStencilWriteMask] = "GFXRSStencilWriteMask";
    GFXStringRenderState[GFXRSTextureFactor] = "GFXRSTextureFactor";
    GFXStringRenderState[GFXRSWrap0] = "GFXRSWrap0";
    GFXStringRenderState[GFXRSWrap1] = "GFXRSWrap1";
    GFXStringRenderState[GFXRSWrap2] = "GFXRSWrap2";
    GFXStringRenderState[GFXRSWrap3] = "GFXRSWrap3";
    GFXStringRenderState[GFXRSWrap4] = "GFXRSWrap4";
    GFXStringRenderState[GFXRSWrap5] = "GFXRSWrap5";
    GFXStringRenderState[GFXRSWrap6] = "GFXRSWrap6";
    GFXStringRenderState[GFXRSWrap7] = "GFXRSWrap7";
    GFXStringRenderState[GFXRSClipping] = "GFXRSClipping";
    GFXStringRenderState[GFXRSLighting] = "GFXRSLighting";
    GFXStringRenderState[GFXRSAmbient] = "GFXRSAmbient";
    GFXStringRenderState[GFXRSFogVertexMode] = "GFXRSFogVertexMode";
    GFXStringRenderState[GFXRSColorVertex] = "GFXRSColorVertex";
    GFXStringRenderState[GFXRSLocalViewer] = "GFXRSLocalViewer";
    GFXStringRenderState[GFXRSNormalizeNormals] = "GFXRSNormalizeNormals";
    GFXStringRenderState[GFXRSDiffuseMaterialSource] = "GFXRSDiffuseMaterialSource";
    GFXStringRenderState[GFXRSSpecularMaterialSource] = "GFXRSSpecularMaterialSource";
    GFXStringRenderState[GFXRSAmbientMaterialSource] = "GFXRSAmbientMaterialSource";
    GFXStringRenderState[GFXRSEmissiveMaterialSource] = "GFXRSEmissiveMaterialSource";
    GFXStringRenderState[GFXRSVertexBlend] = "GFXRSVertexBlend";
    GFXStringRenderState[GFXRSClipPlaneEnable] = "GFXRSClipPlaneEnable";
    GFXStringRenderState[GFXRSPointSize] = "GFXRSPointSize";
    GFXStringRenderState[GFXRSPointSizeMin] = "GFXRSPointSizeMin";
    GFXStringRenderState[GFXRSPointSpriteEnable] = "GFXRSPointSpriteEnable";
    GFXStringRenderState[GFXRSPointScaleEnable] = "GFXRSPointScaleEnable";
    GFXStringRenderState[GFXRSPointScale_A] = "GFXRSPointScale_A";
    GFXStringRenderState[GFXRSPointScale_B] = "GFXRSPointScale_B";
    GFXStringRenderState[GFXRSPointScale_C] = "GFXRSPointScale_C";
    GFXStringRenderState[GFXRSMultiSampleantiAlias] = "GFXRSMultiSampleantiAlias";
    GFXStringRenderState[GFXRSMultiSampleMask] = "GFXRSMultiSampleMask";
    GFXStringRenderState[GFXRSPatchEdgeStyle] = "GFXRSPatchEdgeStyle";
    GFXStringRenderState[GFXRSDebugMonitorToken] = "GFXRSDebugMonitorToken";
    GFXStringRenderState[GFXRSPointSize_Max] = "GFXRSPointSize_Max";
    GFXStringRenderState[GFXRSIndexedVertexBlendEnable] = "GFXRSIndexedVertexBlendEnable";
    GFXStringRenderState[GFXRSColorWriteEnable] = "GFXRSColorWriteEnable";
    GFXStringRenderState[GFXRSTweenFactor] = "GFXRSTweenFactor";
    GFXStringRenderState[GFXRSBlendOp] = "GFXRSBlendOp";
    GFXStringRenderState[GFXRSPositionDegree] = "GFXRSPositionDegree";
    GFXStringRenderState[GFXRSNormalDegree] = "GFXRSNormalDegree";
    GFXStringRenderState[GFXRSScissorTestEnable] = "GFXRSScissorTestEnable";
    GFXStringRenderState[GFXRSSlopeScaleDepthBias] = "GFXRSSlopeScaleDepthBias";
    GFXStringRenderState[GFXRSAntiAliasedLineEnable] = "GFXRSAntiAliasedLineEnable";
    GFXStringRenderState[GFXRSMinTessellationLevel] = "GFXRSMinTessellationLevel";
    GFXStringRenderState[GFXRSMaxTessellationLevel] = "GFXRSMaxTessellationLevel";
    GFXStringRenderState[GFXRSAdaptiveTess_X] = "GFXRSAdaptiveTess_X";
    GFXStringRenderState[GFXRSAdaptiveTess_Y] = "GFXRSAdaptiveTess_Y";
    GFXStringRenderState[GFXRSAdaptiveTess_Z] = "GFXRSdaptiveTess_Z";
    GFXStringRenderState[GFXRSAdaptiveTess_W] = "GFXRSAdaptiveTess_W";
    GFXStringRenderState[GFXRSEnableAdaptiveTesselation] = "GFXRSEnableAdaptiveTesselation";
    GFXStringRenderState[GFXRSTwoSidedStencilMode] = "GFXRSTwoSidedStencilMode";
    GFXStringRenderState[GFXRSCCWStencilFail] = "GFXRSCCWStencilFail";
    GFXStringRenderState[GFXRSCCWStencilZFail] = "GFXRSCCWStencilZFail";
    GFXStringRenderState[GFXRSCCWStencilPass] = "GFXRSCCWStencilPass";
    GFXStringRenderState[GFXRSCCWStencilFunc] = "GFXRSCCWStencilFunc";
    GFXStringRenderState[GFXRSColorWriteEnable1] = "GFXRSColorWriteEnable1";
    GFXStringRenderState[GFXRSColorWriteEnable2] = "GFXRSColorWriteEnable2";
    GFXStringRenderState[GFXRSColorWriteEnable3] = "GFXRSolorWriteEnable3";
    GFXStringRenderState[GFXRSBlendFactor] = "GFXRSBlendFactor";
    GFXStringRenderState[GFXRSSRGBWriteEnable] = "GFXRSSRGBWriteEnable";
    GFXStringRenderState[GFXRSDepthBias] = "GFXRSDepthBias";
    GFXStringRenderState[GFXRSWrap8] = "GFXRSWrap8";
    GFXStringRenderState[GFXRSWrap9] = "GFXRSWrap9";
    GFXStringRenderState[GFXRSWrap10] = "GFXRSWrap10";
    GFXStringRenderState[GFXRSWrap11] = "GFXRSWrap11";
    GFXStringRenderState[GFXRSWrap12] = "GFXRSWrap12";
    GFXStringRenderState[GFXRSWrap13] = "GFXRSWrap13";
    GFXStringRenderState[GFXRSWrap14] = "GFXRSWrap14";
    GFXStringRenderState[GFXRSWrap15] = "GFXRSWrap15";
    GFXStringRenderState[GFXRSSeparateAlphaBlendEnable] = "GFXRSSeparateAlphaBlendEnable";
    GFXStringRenderState[GFXRSSrcBlendAlpha] = "GFXRSSrcBlendAlpha";
    GFXStringRenderState[GFXRSDestBlendAlpha] = "GFXRSDestBlendAlpha";
    GFXStringRenderState[GFXRSBlendOpAlpha] = "GFXRSBlendOpAlpha";
    checkTable(GFXStringRenderState, 0, "GFXStringRenderState");
    // GFXTextureFilterType
    clearTable(GFXStringTextureFilter);
    // Read by textureFilterText for the three filter states of a sampler.
    GFXStringTextureFilter[GFXTextureFilterNone] = "GFXTextureFilterNone";
    GFXStringTextureFilter[GFXTextureFilterPoint] = "GFXTextureFilterPoint";
    GFXStringTextureFilter[GFXTextureFilterLinear] = "GFXTextureFilterLinear";
    GFXStringTextureFilter[GFXTextureFilterAnisotropic] = "GFXTextureFilterAnisotropic";
    GFXStringTextureFilter[GFXTextureFilterPyramidalQuad] = "GFXTextureFilterPyramidalQuad";
    GFXStringTextureFilter[GFXTextureFilterGaussianQuad] = "GFXTextureFilterGaussianQuad";
    checkTable(GFXStringTextureFilter, 0, "GFXStringTextureFilter");
    // GFXBlend
    clearTable(GFXStringBlend);
    // Read by blendText, which four render states share, so a wrong name here would show up in all
    // four.
    GFXStringBlend[GFXBlendZero] = "GFXBlendZero";
    GFXStringBlend[GFXBlendOne] = "GFXBlendOne";
    GFXStringBlend[GFXBlendSrcColor] = "GFXBlendSrcColor";
    GFXStringBlend[GFXBlendInvSrcColor] = "GFXBlendInvSrcColor";
    GFXStringBlend[GFXBlendSrcAlpha] = "GFXBlendSrcAlpha";
    GFXStringBlend[GFXBlendInvSrcAlpha] = "GFXBlendInvSrcAlpha";
    GFXStringBlend[GFXBlendDestAlpha] = "GFXBlendDestAlpha";
    GFXStringBlend[GFXBlendInvDestAlpha] = "GFXBlendInvDestAlpha";
    GFXStringBlend[GFXBlendDestColor] = "GFXBlendDestColor";
    GFXStringBlend[GFXBlendInvDestColor] = "GFXBlendInvDestColor";
    GFXStringBlend[GFXBlendSrcAlphaSat] = "GFXBlendSrcAlphaSat";
    checkTable(GFXStringBlend, 0, "GFXStringBlend");
    // GFXBlendOp
    clearTable(GFXStringBlendOp);
    // Read by blendOpText for the colour and the separate alpha operation.
    GFXStringBlendOp[GFXBlendOpAdd] = "GFXBlendOpAdd";
    GFXStringBlendOp[GFXBlendOpSubtract] = "GFXBlendOpSubtract";
    GFXStringBlendOp[GFXBlendOpRevSubtract] = "GFXBlendOpRevSubtract";
    GFXStringBlendOp[GFXBlendOpMin] = "GFXBlendOpMin";
    GFXStringBlendOp[GFXBlendOpMax] = "GFXBlendOpMax";
    checkTable(GFXStringBlendOp, 0, "GFXStringBlendOp");
    // GFXStencilOp
    clearTable(GFXStringStencilOp);
    // Read by stencilOpText. The names keep the saturating operations (IncrSat, DecrSat) apart
    // from the plain ones (Incr, Decr), which stand for different enumerators.
    GFXStringStencilOp[GFXStencilOpKeep] = "GFXStencilOpKeep";
    GFXStringStencilOp[GFXStencilOpZero] = "GFXStencilOpZero";
    GFXStringStencilOp[GFXStencilOpReplace] = "GFXStencilOpReplace";
    GFXStringStencilOp[GFXStencilOpIncrSat] = "GFXStencilOpIncrSat";
    GFXStringStencilOp[GFXStencilOpDecrSat] = "GFXStencilOpDecrSat";
    GFXStringStencilOp[GFXStencilOpInvert] = "GFXStencilOpInvert";
    GFXStringStencilOp[GFXStencilOpIncr] = "GFXStencilOpIncr";
    GFXStringStencilOp[GFXStencilOpDecr] = "GFXStencilOpDecr";
    checkTable(GFXStringStencilOp, 0, "GFXStringStencilOp");
    // GFXCmpFunc
    clearTable(GFXStringCmpFunc);
    // Read by cmpFuncText. GFXCmpNever and GFXCmpAlways are ordinary entries like the rest;
    // neither stands for an unset function.
    GFXStringCmpFunc[GFXCmpNever] = "GFXCmpNever";
    GFXStringCmpFunc[GFXCmpLess] = "GFXCmpLess";
    GFXStringCmpFunc[GFXCmpEqual] = "GFXCmpEqual";
    GFXStringCmpFunc[GFXCmpLessEqual] = "GFXCmpLessEqual";
    GFXStringCmpFunc[GFXCmpGreater] = "GFXCmpGreater";
    GFXStringCmpFunc[GFXCmpNotEqual] = "GFXCmpNotEqual";
    GFXStringCmpFunc[GFXCmpGreaterEqual] = "GFXCmpGreaterEqual";
    GFXStringCmpFunc[GFXCmpAlways] = "GFXCmpAlways";
    checkTable(GFXStringCmpFunc, 0, "GFXStringCmpFunc");
    // GFXCullMode
    clearTable(GFXStringCullMode);
    // Read by cullModeText. GFXCullNone is a real value with its own name, so disabled culling
    // prints as a name and not as a number.
    GFXStringCullMode[GFXCullNone] = "GFXCullNone";
    GFXStringCullMode[GFXCullCW] = "GFXCullCW";
    GFXStringCullMode[GFXCullCCW] = "GFXCullCCW";
    checkTable(GFXStringCullMode, 0, "GFXStringCullMode");
    // GFXPrimType
    clearTable(GFXStringPrimType);
    // Primitive types are not the value of any state handled below, so this table has no wrapper
    // function and is there for direct lookup.
    GFXStringPrimType[GFXPointList] = "GFXPointList";
    GFXStringPrimType[GFXLineList] = "GFXLineList";
    GFXStringPrimType[GFXLineStrip] = "GFXLineStrip";
    GFXStringPrimType[GFXTriangleList] = "GFXTriangleList";
    GFXStringPrimType[GFXTriangleStrip] = "GFXTriangleStrip";
    GFXStringPrimType[GFXTriangleFan] = "GFXTriangleFan";
    checkTable(GFXStringPrimType, 0, "GFXStringPrimType");
    // GFXTextureStageState
    clearTable(GFXStringTextureStageState);
    // Names of the stage states, in step with textureStageStateValueText. The argument states are
    // named here, but their values print as numbers.
    GFXStringTextureStageState[GFXTSSColorOp] = "GFXTSSColorOp";
    GFXStringTextureStageState[GFXTSSColorArg1] = "GFXTSSColorArg1";
    GFXStringTextureStageState[GFXTSSColorArg2] = "GFXTSSColorArg2";
    GFXStringTextureStageState[GFXTSSAlphaOp] = "GFXTSSAlphaOp";
    GFXStringTextureStageState[GFXTSSAlphaArg1] = "GFXTSSAlphaArg1";
    GFXStringTextureStageState[GFXTSSAlphaArg2] = "GFXTSSAlphaArg2";
    GFXStringTextureStageState[GFXTSSBumpEnvMat00] = "GFXTSSBumpEnvMat00";
    GFXStringTextureStageState[GFXTSSBumpEnvMat01] = "GFXTSSBumpEnvMat01";
    GFXStringTextureStageState[GFXTSSBumpEnvMat10] = "GFXTSSBumpEnvMat10";
    GFXStringTextureStageState[GFXTSSBumpEnvMat11] = "GFXTSSBumpEnvMat11";
    GFXStringTextureStageState[GFXTSSTexCoordIndex] = "GFXTSSTexCoordIndex";
    GFXStringTextureStageState[GFXTSSBumpEnvlScale] = "GFXTSSBumpEnvlScale";
    GFXStringTextureStageState[GFXTSSBumpEnvlOffset] = "GFXTSSBumpEnvlOffset";
    GFXStringTextureStageState[GFXTSSTextureTransformFlags] = "GFXTSSTextureTransformFlags";
    GFXStringTextureStageState[GFXTSSColorArg0] = "GFXTSSColorArg0";
    GFXStringTextureStageState[GFXTSSAlphaArg0] = "GFXTSSAlphaArg0";
    GFXStringTextureStageState[GFXTSSResultArg] = "GFXTSSResultArg";
    GFXStringTextureStageState[GFXTSSConstant] = "GFXTSSConstant";
    checkTable(GFXStringTextureStageState, 0, "GFXStringTextureStageState");
    // GFXTextureAddressMode
    clearTable(GFXStringTextureAddress);
    // Read by textureAddressText for all three coordinates.
    GFXStringTextureAddress[GFXAddressWrap] = "GFXAddressWrap";
    GFXStringTextureAddress[GFXAddressMirror] = "GFXAddressMirror";
    GFXStringTextureAddress[GFXAddressClamp] = "GFXAddressClamp";
    GFXStringTextureAddress[GFXAddressBorder] = "GFXAddressBorder";
    GFXStringTextureAddress[GFXAddressMirrorOnce] = "GFXAddressMirrorOnce";
    checkTable(GFXStringTextureAddress, 0, "GFXStringTextureAddress");
    // GFXTextureOp
    clearTable(GFXStringTextureOp);
    // Read by textureOpText for GFXTSSColorOp and GFXTSSAlphaOp.
    GFXStringTextureOp[GFXTOPDisable] = "GFXTOPDisable";
    GFXStringTextureOp[GFXTOPSelectARG1] = "GFXTOPSelectARG1";
    GFXStringTextureOp[GFXTOPSelectARG2] = "GFXTOPSelectARG2";
    GFXStringTextureOp[GFXTOPModulate] = "GFXTOPModulate";
    GFXStringTextureOp[GFXTOPModulate2X] = "GFXTOPModulate2X";
    GFXStringTextureOp[GFXTOPModulate4X] = "GFXTOPModulate4X";
    GFXStringTextureOp[GFXTOPAdd] = "GFXTOPAdd";
    GFXStringTextureOp[GFXTOPAddSigned] = "GFXTOPAddSigned";
    GFXStringTextureOp[GFXTOPAddSigned2X] = "GFXTOPAddSigned2X";
    GFXStringTextureOp[GFXTOPSubtract] = "GFXTOPSubtract";
    GFXStringTextureOp[GFXTOPAddSmooth] = "GFXTOPAddSmooth";
    GFXStringTextureOp[GFXTOPBlendDiffuseAlpha] = "GFXTOPBlendDiffuseAlpha";
    GFXStringTextureOp[GFXTOPBlendTextureAlpha] = "GFXTOPBlendTextureAlpha";
    GFXStringTextureOp[GFXTOPBlendFactorAlpha] = "GFXTOPBlendFactorAlpha";
    GFXStringTextureOp[GFXTOPBlendTextureAlphaPM] = "GFXTOPBlendTextureAlphaPM";
    GFXStringTextureOp[GFXTOPBlendCURRENTALPHA] = "GFXTOPBlendCURRENTALPHA";
    GFXStringTextureOp[GFXTOPPreModulate] = "GFXTOPPreModulate";
    GFXStringTextureOp[GFXTOPModulateAlphaAddColor] = "GFXTOPModulateAlphaAddColor";
    GFXStringTextureOp[GFXTOPModulateColorAddAlpha] = "GFXTOPModulateColorAddAlpha";
    GFXStringTextureOp[GFXTOPModulateInvAlphaAddColor] = "GFXTOPModulateInvAlphaAddColor";
    GFXStringTextureOp[GFXTOPModulateInvColorAddAlpha] = "GFXTOPModulateInvColorAddAlpha";
    GFXStringTextureOp[GFXTOPBumpEnvMap] = "GFXTOPBumpEnvMap";
    GFXStringTextureOp[GFXTOPBumpEnvMapLuminance] = "GFXTOPBumpEnvMapLuminance";
    GFXStringTextureOp[GFXTOPDotProduct3] = "GFXTOPDotProduct3";
    GFXStringTextureOp[GFXTOPLERP] = "GFXTOPLERP";
    checkTable(GFXStringTextureOp, 0, "GFXStringTextureOp");
    // GFXFillMode
    clearTable(GFXStringFillMode);
    GFXStringFillMode[GFXFillPoint] = "GFXFillPoint";
    GFXStringFillMode[GFXFillWireframe] = "GFXFillWireframe";
    GFXStringFillMode[GFXFillSolid] = "GFXFillSolid";
    // The one check that begins at 1. Slot 0 is cleared like the others, but a marker left in it
    // is not reported.
    checkTable(GFXStringFillMode, 1, "GFXStringFillMode");
}

// Chooses a formatter for each state in two passes over each table: first the decimal formatter
// everywhere, then a name formatter where the value is itself an enum. The defaults have to come
// first, or they would overwrite the specific entries. After this no slot is empty, so a caller
// can use the entry of any state below the table's COUNT without testing it.
void fillFormatterTables()
{
    // The loop variable is a reference, so the table's own entries are set. States that get no
    // line below, such as GFXRSAlphaRef or GFXRSStencilMask, keep this formatter and print a
    // number like 128 as "128".
    for (ValueFormatter& f : renderStateValueText)
        f = formatEnumValueAsNumber;
    // Source and destination factors take values from the same enum, so colour and separate alpha
    // share blendText. A further state with a blend factor as its value would only need adding to
    // this list.
    for (GFXRenderState state : {GFXRSSrcBlend, GFXRSDestBlend, GFXRSSrcBlendAlpha, GFXRSDestBlendAlpha})
        renderStateValueText[state] = blendText;
    renderStateValueText[GFXRSCullMode] = cullModeText;
    // Three different tests, one kind of value: depth, alpha and stencil all store a comparison
    // function.
    for (GFXRenderState state : {GFXRSZFunc, GFXRSAlphaFunc, GFXRSStencilFunc})
        renderStateValueText[state] = cmpFuncText;
    // These states say what happens to the stencil buffer, unlike GFXRSStencilFunc above, which
    // says how to compare. Mixing up the two lists would print valid-looking names from the wrong
    // enum.
    for (GFXRenderState state : {GFXRSStencilFail, GFXRSStencilZFail, GFXRSStencilPass})
        renderStateValueText[state] = stencilOpText;
    // The operation that combines the two factors has its own enum, so blendText would give the
    // wrong names here.
    renderStateValueText[GFXRSBlendOp] = blendOpText;
    renderStateValueText[GFXRSBlendOpAlpha] = blendOpText;

    // The sampler table needs its own default pass, because the first loop covered the render
    // states only. Border colour, bias, mip level and anisotropy stay with it.
    for (ValueFormatter& f : samplerStateValueText)
        f = formatEnumValueAsNumber;
    // An address mode stored for any of the three coordinates prints as a name such as
    // GFXAddressClamp.
    for (GFXSamplerState state : {GFXSAMPAddressU, GFXSAMPAddressV, GFXSAMPAddressW})
        samplerStateValueText[state] = textureAddressText;
    // All three filters use textureFilterText, although the mipmap filter selects between levels
    // and the other two work within one.
    for (GFXSamplerState state : {GFXSAMPMagFilter, GFXSAMPMinFilter, GFXSAMPMipFilter})
        samplerStateValueText[state] = textureFilterText;

    // Same default pass for the stage states; the two lines after it replace the entries for the
    // operations.
    for (ValueFormatter& f : textureStageStateValueText)
        f = formatEnumValueAsNumber;
    // Colour and alpha operations share one enum and therefore one function.
    textureStageStateValueText[GFXTSSColorOp] = textureOpText;
    textureStageStateValueText[GFXTSSAlphaOp] = textureOpText;
}
} // namespace

// Defined outside the unnamed namespace because the header makes it available to other code as
// well. It has two jobs here: the default entry in the formatter tables and the fallback of
// nameOrNumber for values outside a table.
String formatEnumValueAsNumber(std::int32_t value)
{
    // Signed decimal, so a negative value keeps its sign and is easy to tell from a valid enum
    // value: -1 gives "-1".
    return String::format("%d", value);
}

// Has to run before any table is used. Calling it again is harmless, so each user of the tables
// can call it without knowing whether another already did.
void init()
{
    // Leaving early also keeps the warnings from checkTable from being printed a second time.
    if (gStringTablesFilled)
        return;
    // Set before the tables are filled, so a true flag means that filling has begun, not that it
    // has finished.
    gStringTablesFilled = true;
    // The order of this call and the next is free: filling the formatter tables only stores
    // functions, and those read the names later, when a value is printed.
    fillNameTables();
    fillFormatterTables();
}
} // namespace GFXStringEnumTranslate
