// Value tables of the script-visible graphics enumerations. A value without
// an entry (GFXFormatB8G8R8A8, combined argument bits) has no script name.
#include "gfx/gfxEnumTypes.h"

#include <cstddef>

#include "console/engine/dynamicTypes.h"
#include "gfx/gfxStructs.h"
#include "math/mathTypes.h"

namespace
{
// Each row pairs an enumerator with the name scripts see and a description. The two names need not
// match: Direct3D8 is listed as "D3D8" and Direct3D9_360 as "Xenon", so renaming an enumerator
// leaves scripts alone, while editing the string changes the name they use. Every row carries its
// own value, so a row's position does not have to equal the enumerator's number.
constexpr EnumTable::Value kAdapterTypeValues[] = {
    {OpenGL, "OpenGL", "OpenGL."},
    {Direct3D8, "D3D8", "Direct3D 8."},
    {Direct3D9, "D3D9", "Direct3D 9."},
    {NullDevice, "NullDevice", "Null device for dedicated servers."},
    {Direct3D9_360, "Xenon", "Direct3D 9 on Xbox 360."},
};
// The descriptions give the factor for each colour channel, with s for the source and d for the
// destination. For GFXBlendSrcAlphaSat, As = 0.75 and Ad = 0.5 give f = min(0.75, 1 - 0.5) = 0.5,
// hence the factor (0.5, 0.5, 0.5, 1).
constexpr EnumTable::Value kBlendValues[] = {
    {GFXBlendZero, "GFXBlendZero", "(0, 0, 0, 0)"},
    {GFXBlendOne, "GFXBlendOne", "(1, 1, 1, 1)"},
    {GFXBlendSrcColor, "GFXBlendSrcColor", "(Rs, Gs, Bs, As)"},
    {GFXBlendInvSrcColor, "GFXBlendInvSrcColor", "(1 - Rs, 1 - Gs, 1 - Bs, 1 - As)"},
    {GFXBlendSrcAlpha, "GFXBlendSrcAlpha", "(As, As, As, As)"},
    {GFXBlendInvSrcAlpha, "GFXBlendInvSrcAlpha", "( 1 - As, 1 - As, 1 - As, 1 - As)"},
    {GFXBlendDestAlpha, "GFXBlendDestAlpha", "(Ad Ad Ad Ad)"},
    {GFXBlendInvDestAlpha, "GFXBlendInvDestAlpha", "(1 - Ad 1 - Ad 1 - Ad 1 - Ad)"},
    {GFXBlendDestColor, "GFXBlendDestColor", "(Rd, Gd, Bd, Ad)"},
    {GFXBlendInvDestColor, "GFXBlendInvDestColor", "(1 - Rd, 1 - Gd, 1 - Bd, 1 - Ad)"},
    {GFXBlendSrcAlphaSat, "GFXBlendSrcAlphaSat", "(f, f, f, 1) where f = min(As, 1 - Ad)"},
};
// A null third member means the row has no description. Code that reads these rows has to allow
// for that, since most of the tables here leave it out.
constexpr EnumTable::Value kBlendOpValues[] = {
    {GFXBlendOpAdd, "GFXBlendOpAdd", nullptr},
    {GFXBlendOpSubtract, "GFXBlendOpSubtract", nullptr},
    {GFXBlendOpRevSubtract, "GFXBlendOpRevSubtract", nullptr},
    {GFXBlendOpMin, "GFXBlendOpMin", nullptr},
    {GFXBlendOpMax, "GFXBlendOpMax", nullptr},
};
// Script names repeat the enumerators letter for letter. They are separate string literals,
// though, so renaming an enumerator does not rename the script value with it.
constexpr EnumTable::Value kCmpFuncValues[] = {
    {GFXCmpNever, "GFXCmpNever", nullptr},
    {GFXCmpLess, "GFXCmpLess", nullptr},
    {GFXCmpEqual, "GFXCmpEqual", nullptr},
    {GFXCmpLessEqual, "GFXCmpLessEqual", nullptr},
    {GFXCmpGreater, "GFXCmpGreater", nullptr},
    {GFXCmpNotEqual, "GFXCmpNotEqual", nullptr},
    {GFXCmpGreaterEqual, "GFXCmpGreaterEqual", nullptr},
    {GFXCmpAlways, "GFXCmpAlways", nullptr},
};
constexpr EnumTable::Value kCullModeValues[] = {
    {GFXCullNone, "GFXCullNone", nullptr},
    {GFXCullCW, "GFXCullCW", nullptr},
    {GFXCullCCW, "GFXCullCCW", nullptr},
};
// The saturating and the plain increment and decrement are separate values with separate rows. A
// script has to name the exact one, "GFXStencilOpIncrSat" or "GFXStencilOpIncr".
constexpr EnumTable::Value kStencilOpValues[] = {
    {GFXStencilOpKeep, "GFXStencilOpKeep", nullptr},
    {GFXStencilOpZero, "GFXStencilOpZero", nullptr},
    {GFXStencilOpReplace, "GFXStencilOpReplace", nullptr},
    {GFXStencilOpIncrSat, "GFXStencilOpIncrSat", nullptr},
    {GFXStencilOpDecrSat, "GFXStencilOpDecrSat", nullptr},
    {GFXStencilOpInvert, "GFXStencilOpInvert", nullptr},
    {GFXStencilOpIncr, "GFXStencilOpIncr", nullptr},
    {GFXStencilOpDecr, "GFXStencilOpDecr", nullptr},
};
constexpr EnumTable::Value kAddressValues[] = {
    {GFXAddressWrap, "GFXAddressWrap", nullptr},
    {GFXAddressMirror, "GFXAddressMirror", nullptr},
    {GFXAddressClamp, "GFXAddressClamp", nullptr},
    {GFXAddressBorder, "GFXAddressBorder", nullptr},
    {GFXAddressMirrorOnce, "GFXAddressMirrorOnce", nullptr},
};
constexpr EnumTable::Value kFilterValues[] = {
    {GFXTextureFilterNone, "GFXTextureFilterNone", nullptr},
    {GFXTextureFilterPoint, "GFXTextureFilterPoint", nullptr},
    {GFXTextureFilterLinear, "GFXTextureFilterLinear", nullptr},
    {GFXTextureFilterAnisotropic, "GFXTextureFilterAnisotropic", nullptr},
    {GFXTextureFilterPyramidalQuad, "GFXTextureFilterPyramidalQuad", nullptr},
    {GFXTextureFilterGaussianQuad, "GFXTextureFilterGaussianQuad", nullptr},
};
// Scripts must match the spelling of these strings, including uneven capitals such as
// "GFXTOPBlendCURRENTALPHA" and "GFXTOPLERP". Tidying one would change a name that scripts may
// already use.
constexpr EnumTable::Value kTextureOpValues[] = {
    {GFXTOPDisable, "GFXTOPDisable", nullptr},
    {GFXTOPSelectARG1, "GFXTOPSelectARG1", nullptr},
    {GFXTOPSelectARG2, "GFXTOPSelectARG2", nullptr},
    {GFXTOPModulate, "GFXTOPModulate", nullptr},
    {GFXTOPModulate2X, "GFXTOPModulate2X", nullptr},
    {GFXTOPModulate4X, "GFXTOPModulate4X", nullptr},
    {GFXTOPAdd, "GFXTOPAdd", nullptr},
    {GFXTOPAddSigned, "GFXTOPAddSigned", nullptr},
    {GFXTOPAddSigned2X, "GFXTOPAddSigned2X", nullptr},
    {GFXTOPSubtract, "GFXTOPSubtract", nullptr},
    {GFXTOPAddSmooth, "GFXTOPAddSmooth", nullptr},
    {GFXTOPBlendDiffuseAlpha, "GFXTOPBlendDiffuseAlpha", nullptr},
    {GFXTOPBlendTextureAlpha, "GFXTOPBlendTextureAlpha", nullptr},
    {GFXTOPBlendFactorAlpha, "GFXTOPBlendFactorAlpha", nullptr},
    {GFXTOPBlendTextureAlphaPM, "GFXTOPBlendTextureAlphaPM", nullptr},
    {GFXTOPBlendCURRENTALPHA, "GFXTOPBlendCURRENTALPHA", nullptr},
    {GFXTOPPreModulate, "GFXTOPPreModulate", nullptr},
    {GFXTOPModulateAlphaAddColor, "GFXTOPModulateAlphaAddColor", nullptr},
    {GFXTOPModulateColorAddAlpha, "GFXTOPModulateColorAddAlpha", nullptr},
    {GFXTOPModulateInvAlphaAddColor, "GFXTOPModulateInvAlphaAddColor", nullptr},
    {GFXTOPModulateInvColorAddAlpha, "GFXTOPModulateInvColorAddAlpha", nullptr},
    {GFXTOPBumpEnvMap, "GFXTOPBumpEnvMap", nullptr},
    {GFXTOPBumpEnvMapLuminance, "GFXTOPBumpEnvMapLuminance", nullptr},
    {GFXTOPDotProduct3, "GFXTOPDotProduct3", nullptr},
    {GFXTOPLERP, "GFXTOPLERP", nullptr},
};
// The last two rows are modifiers of an argument rather than sources of one, and their script
// names drop the GFXTA prefix: GFXTAComplement is "OneMinus" and GFXTAAlphaReplicate is
// "AlphaReplicate". Rows hold single values only, so GFXTATexture combined with GFXTAComplement
// equals neither of their two rows.
constexpr EnumTable::Value kArgumentValues[] = {
    {GFXTADiffuse, "GFXTADiffuse", nullptr},
    {GFXTACurrent, "GFXTACurrent", nullptr},
    {GFXTATexture, "GFXTATexture", nullptr},
    {GFXTATFactor, "GFXTATFactor", nullptr},
    {GFXTASpecular, "GFXTASpecular", nullptr},
    {GFXTATemp, "GFXTATemp", nullptr},
    {GFXTAConstant, "GFXTAConstant", nullptr},
    {GFXTAComplement, "OneMinus", "Use one minus the argument."},
    {GFXTAAlphaReplicate, "AlphaReplicate", "Replicate the alpha into all channels."},
};
// Two rows share each line here, which makes six entries in all. The count is taken from the
// array, so the layout has no effect on it.
constexpr EnumTable::Value kTransformValues[] = {
    {GFXTTFDisable, "GFXTTFDisable", nullptr},   {GFXTTFFCoord1D, "GFXTTFFCoord1D", nullptr},
    {GFXTTFFCoord2D, "GFXTTFFCoord2D", nullptr}, {GFXTTFFCoord3D, "GFXTTFFCoord3D", nullptr},
    {GFXTTFFCoord4D, "GFXTTFFCoord4D", nullptr}, {GFXTTFProjected, "GFXTTFProjected", nullptr},
};
// A format added to the enumeration stays nameless in script until it also gets a row here;
// nothing in this file ties the two lists together at compile time.
constexpr EnumTable::Value kFormatValues[] = {
    {GFXFormatR8G8B8, "GFXFormatR8G8B8", nullptr},
    {GFXFormatR8G8B8A8, "GFXFormatR8G8B8A8", nullptr},
    {GFXFormatR8G8B8X8, "GFXFormatR8G8B8X8", nullptr},
    {GFXFormatR32F, "GFXFormatR32F", nullptr},
    {GFXFormatR5G6B5, "GFXFormatR5G6B5", nullptr},
    {GFXFormatR5G5B5A1, "GFXFormatR5G5B5A1", nullptr},
    {GFXFormatR5G5B5X1, "GFXFormatR5G5B5X1", nullptr},
    {GFXFormatA4L4, "GFXFormatA4L4", nullptr},
    {GFXFormatA8L8, "GFXFormatA8L8", nullptr},
    {GFXFormatA8, "GFXFormatA8", nullptr},
    {GFXFormatL8, "GFXFormatL8", nullptr},
    {GFXFormatDXT1, "GFXFormatDXT1", nullptr},
    {GFXFormatDXT2, "GFXFormatDXT2", nullptr},
    {GFXFormatDXT3, "GFXFormatDXT3", nullptr},
    {GFXFormatDXT4, "GFXFormatDXT4", nullptr},
    {GFXFormatDXT5, "GFXFormatDXT5", nullptr},
    {GFXFormatD32, "GFXFormatD32", nullptr},
    {GFXFormatD24X8, "GFXFormatD24X8", nullptr},
    {GFXFormatD24S8, "GFXFormatD24S8", nullptr},
    {GFXFormatD24FS8, "GFXFormatD24FS8", nullptr},
    {GFXFormatD16, "GFXFormatD16", nullptr},
    {GFXFormatR32G32B32A32F, "GFXFormatR32G32B32A32F", nullptr},
    {GFXFormatR16G16B16A16F, "GFXFormatR16G16B16A16F", nullptr},
    {GFXFormatL16, "GFXFormatL16", nullptr},
    {GFXFormatR16G16B16A16, "GFXFormatR16G16B16A16", nullptr},
    {GFXFormatR16G16, "GFXFormatR16G16", nullptr},
    {GFXFormatR16F, "GFXFormatR16F", nullptr},
    {GFXFormatR16G16F, "GFXFormatR16G16F", nullptr},
    {GFXFormatR10G10B10A2, "GFXFormatR10G10B10A2", nullptr},
};

// Takes the array by reference so that N is deduced from its type; with a pointer parameter the
// length would be lost. Adding or removing a row therefore updates the count by itself: the five
// rows of kAdapterTypeValues give N = 5.
template <std::size_t N>
constexpr EnumTable gfxEnumTable(const EnumTable::Value (&values)[N])
{
    // The count goes first and the rows second. The arrays passed in sit at namespace scope and so
    // have static storage, which lets their addresses be used in a constant expression and keeps
    // them valid for the whole run.
    return EnumTable{static_cast<std::uint32_t>(N), values};
}

// The tables are named objects because the record macro below takes their addresses. Being
// constexpr, they are complete before any start-up constructor runs, so the type objects built
// during static initialisation can already read them.
constexpr EnumTable kAdapterTypeTable = gfxEnumTable(kAdapterTypeValues);
constexpr EnumTable kBlendTable = gfxEnumTable(kBlendValues);
constexpr EnumTable kBlendOpTable = gfxEnumTable(kBlendOpValues);
constexpr EnumTable kCmpFuncTable = gfxEnumTable(kCmpFuncValues);
constexpr EnumTable kCullModeTable = gfxEnumTable(kCullModeValues);
constexpr EnumTable kStencilOpTable = gfxEnumTable(kStencilOpValues);
constexpr EnumTable kAddressTable = gfxEnumTable(kAddressValues);
constexpr EnumTable kFilterTable = gfxEnumTable(kFilterValues);
constexpr EnumTable kTextureOpTable = gfxEnumTable(kTextureOpValues);
constexpr EnumTable kArgumentTable = gfxEnumTable(kArgumentValues);
constexpr EnumTable kTransformTable = gfxEnumTable(kTransformValues);
constexpr EnumTable kFormatTable = gfxEnumTable(kFormatValues);
} // namespace

// Defines three things for one enumeration. For GFXBlend they are the overload
// engineEnumType(GFXBlend), the variable TypeGFXBlend, and the file-local object gTypeGFXBlend,
// registered under the strings "TypeGFXBlend" and "GFXBlend". The function's parameter only
// selects the overload; its value is ignored. The type record is a function-local static, so it is
// built on the first call, even when that call comes from another file's start-up code. The id
// starts at -1 by constant initialisation, before the constructor of the gType object receives its
// address. The expansion opens a namespace, so it can only be used at namespace scope.
#define QUENOR_GFX_ENUM_RECORD(Enum, doc, table)                                                             \
    const EngineTypeInfo& engineEnumType(Enum)                                                               \
    {                                                                                                        \
        static EngineAPI::Lasting<EngineSimpleTypeInfo<Enum>> sType(#Enum, &EngineExportScope::root(), doc,  \
                                                                    EngineTypeKindEnum, &table);             \
        return *sType;                                                                                       \
    }                                                                                                        \
    std::int32_t Type##Enum = -1;                                                                            \
    namespace                                                                                                \
    {                                                                                                        \
    EnumConsoleBaseType gType##Enum(&Type##Enum, "Type" #Enum, #Enum, &engineEnumType(Enum{}));              \
    }

// All the tables have the same type, so the compiler accepts any table with any enumeration; the
// pairing in these lines has to be kept right by hand. The gType objects are constructed in the
// order of these lines.
QUENOR_GFX_ENUM_RECORD(GFXAdapterType, "Back-end graphics API used by the GFX subsystem.", kAdapterTypeTable)
QUENOR_GFX_ENUM_RECORD(GFXBlend, "The supported blend modes.", kBlendTable)
QUENOR_GFX_ENUM_RECORD(GFXBlendOp, "The blend operators.", kBlendOpTable)
QUENOR_GFX_ENUM_RECORD(GFXCmpFunc, "The supported comparison functions.", kCmpFuncTable)
QUENOR_GFX_ENUM_RECORD(GFXCullMode, "The render cull modes.", kCullModeTable)
QUENOR_GFX_ENUM_RECORD(GFXStencilOp, "The stencil operators.", kStencilOpTable)
QUENOR_GFX_ENUM_RECORD(GFXTextureAddressMode, "The texture address modes.", kAddressTable)
QUENOR_GFX_ENUM_RECORD(GFXTextureFilterType, "The texture filter types.", kFilterTable)
QUENOR_GFX_ENUM_RECORD(GFXTextureOp, "The texture operators.", kTextureOpTable)
QUENOR_GFX_ENUM_RECORD(GFXTextureArgument, "The texture arguments.", kArgumentTable)
QUENOR_GFX_ENUM_RECORD(GFXTextureTransformFlags, "The texture transform state flags.", kTransformTable)
QUENOR_GFX_ENUM_RECORD(GFXFormat, "The texture formats.\n\nNot all formats are supported on all platforms.",
                       kFormatTable)

#undef QUENOR_GFX_ENUM_RECORD

// ---- The video-mode record -----------------------------------------------------------------

const EngineTypeInfo& engineStructType(GFXVideoMode)
{
    using Field = EngineFieldTable::Field;
    // One row per member, closed by a row of nulls. Offsets come from offsetof, so reordering the
    // struct's members needs no change here, and renaming one stops the build. The type accessor
    // in a row is not checked against the member, so changing a member's type means changing its
    // row too. The array is filled on the first call, because the accessors run at that moment.
    static const Field sFields[] = {
        {"resolution", "Width and height of the mode's resolution in pixels.", 1, &EngineTypes::point2IType(),
         offsetof(GFXVideoMode, resolution)},
        {"bitDepth", "Bits per pixel.", 1, &EngineTypes::uintType(), offsetof(GFXVideoMode, bitDepth)},
        {"refreshRate", "Frequency at which the screen is refreshed (in Hertz).", 1, &EngineTypes::uintType(),
         offsetof(GFXVideoMode, refreshRate)},
        {"fullScreen", "Whether this is a fullscreen or windowed mode.", 1, &EngineTypes::boolType(),
         offsetof(GFXVideoMode, fullScreen)},
        {"wideScreen", "Whether this is a widescreen display mode.", 1, &EngineTypes::boolType(),
         offsetof(GFXVideoMode, wideScreen)},
        {"antialiasLevel", "Maximum or desired antialiasing level.", 1, &EngineTypes::uintType(),
         offsetof(GFXVideoMode, antialiasLevel)},
        {nullptr, nullptr, 0, nullptr, 0},
    };
    // The count is written by hand and leaves out the closing null row: seven rows in the array,
    // six fields. A new field needs both a row above the terminator and a higher number here.
    static const EngineFieldTable sTable = {6, sFields};
    // Keeps a pointer to sTable, which in turn refers to sFields. All three are static so that
    // these addresses stay valid after the function returns, and they are declared in the order in
    // which they depend on each other.
    static EngineAPI::Lasting<EngineStructTypeInfo<GFXVideoMode>> sType(
        "GFXVideoMode", &EngineExportScope::root(), "Descriptor for a specific video mode.", &sTable);
    // Every call returns the same record. The reference at the end of the file makes a call during
    // start-up, after the enumeration objects above it have been constructed, since objects within
    // one file are initialised in order of definition.
    return *sType;
}

namespace
{
// Made at start-up, so the registry lists it beside the enumerations.
const EngineTypeInfo& gVideoModeType = engineStructType(GFXVideoMode{});
} // namespace
