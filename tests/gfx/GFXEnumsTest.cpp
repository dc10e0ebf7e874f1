/*
 * Checks how graphics enum values turn into text and back, along two separate routes. The first
 * group of tests goes through console types looked up by name: script text is stored into an
 * integer and read out again, and the enum and structure records behind such types are inspected.
 * The second group calls init() and then indexes plain name tables by enum value, or picks a
 * formatter by state and hands it a value. The two helpers in the unnamed namespace do the
 * conversions of the first group.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "console/engine/dynamicTypes.h"
#include "gfx/gfxEnumTypes.h"
#include "gfx/gfxStringEnumTranslate.h"
#include "gfx/gfxStructs.h"
#include "support/logCapture.h"

namespace
{
std::int32_t storeThroughType(const char* typeName, const char* text)
{
    ConsoleBaseType* type = ConsoleBaseType::getTypeByName(typeName);
    // ASSERT_NE needs a function that returns void, so a missing type is only recorded here and
    // the null check below keeps setData from being called on it.
    EXPECT_NE(type, nullptr) << typeName;
    // Starting at -1 and not 0 lets the cases that expect 0 prove that setData really wrote
    // something.
    std::int32_t value = -1;
    if (type)
        type->setData(&value, 1, &text, nullptr, 0);
    return value;
}

// A missing type gives a placeholder that no case expects, so the string comparison fails instead
// of a null pointer being followed.
const char* readThroughType(const char* typeName, std::int32_t value)
{
    ConsoleBaseType* type = ConsoleBaseType::getTypeByName(typeName);
    return type ? type->getData(&value, nullptr, 0) : "(no type)";
}
} // namespace

TEST(GFXEnumTypes, ScriptTextStoresAndReadsValues)
{
    struct Case
    {
        const char* type;
        const char* text;
        std::int32_t stored;
        const char* readBack;
    };
    // Names match without regard to case, yet read back in the table's own spelling:
    // "gfxblendsrcalpha" returns as "GFXBlendSrcAlpha". Text the table lacks stores 0, so "no such
    // name" reads back as GFXCmpNever, the name of value 0, and GFXFormatB8G8R8A8 as GFXFormatA8.
    const Case cases[] = {
        {"TypeGFXBlend", "gfxblendsrcalpha", GFXBlendSrcAlpha, "GFXBlendSrcAlpha"},
        {"TypeGFXFormat", "GFXFormatB8G8R8A8", 0, "GFXFormatA8"},
        {"TypeGFXFormat", "GFXFormatDXT5", GFXFormatDXT5, "GFXFormatDXT5"},
        {"TypeGFXAdapterType", "d3d9", Direct3D9, "D3D9"},
        {"TypeGFXAdapterType", "NullDevice", NullDevice, "NullDevice"},
        {"TypeGFXCullMode", "GFXCullCCW", GFXCullCCW, "GFXCullCCW"},
        {"TypeGFXTextureOp", "GFXTOPLERP", GFXTOPLERP, "GFXTOPLERP"},
        {"TypeGFXTextureTransformFlags", "GFXTTFProjected", GFXTTFProjected, "GFXTTFProjected"},
        {"TypeGFXCmpFunc", "no such name", 0, "GFXCmpNever"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(storeThroughType(c.type, c.text), c.stored) << c.type << " " << c.text;
        // Reads from the expected value and not from the one just stored, so a failure in one
        // direction does not cause another in the other.
        EXPECT_STREQ(readThroughType(c.type, c.stored), c.readBack) << c.type << " " << c.text;
    }
}

TEST(GFXEnumTypes, ValuesWithoutScriptNameReadEmpty)
{
    // The enumerator exists in C++ but has no entry in the script table, which is also why storing
    // its name gave 0 in the test above.
    EXPECT_STREQ(readThroughType("TypeGFXFormat", GFXFormatB8G8R8A8), "");
    // Two flags combined make a value that no single entry holds; the result is empty text, not
    // the name of one part.
    EXPECT_STREQ(readThroughType("TypeGFXTextureArgument", GFXTATexture | GFXTAComplement), "");
    EXPECT_STREQ(readThroughType("TypeGFXBlend", 99), "");
}

TEST(GFXEnumTypes, RecordsCarryTablesAndDocumentation)
{
    const EnumTable* formats = engineEnumType(GFXFormatA8).getEnumTable();
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->getNumValues(), 29u);
    EXPECT_STREQ((*formats)[0].getName(), "GFXFormatR8G8B8");
    EXPECT_STREQ((*formats)[28].getName(), "GFXFormatR10G10B10A2");

    const EnumTable* adapters = engineEnumType(OpenGL).getEnumTable();
    ASSERT_NE(adapters, nullptr);
    EXPECT_STREQ((*adapters)[1].getName(), "D3D8");
    EXPECT_STREQ((*adapters)[3].getDocString(), "Null device for dedicated servers.");
    EXPECT_STREQ((*engineEnumType(GFXBlendZero).getEnumTable())[10].getDocString(),
                 "(f, f, f, 1) where f = min(As, 1 - Ad)");
}

TEST(GFXEnumTypes, TheVideoModeIsAStructureOfTheEngineInterface)
{
    const EngineTypeInfo* found = nullptr;
    // The walk does not stop at a match, so of two records with this name the later one would be
    // kept.
    for (const EngineTypeInfo* type = EngineTypeInfo::getFirstType(); type; type = type->getNextType())
        if (std::strcmp(type->getExportName(), "GFXVideoMode") == 0)
            found = type;
    ASSERT_NE(found, nullptr) << "registered at start-up";
    // Compares addresses: the global list and the lookup by C++ type must lead to one and the same
    // record.
    EXPECT_EQ(found, &engineStructType(GFXVideoMode{}));
    EXPECT_EQ(found->getTypeKind(), EngineTypeKindStruct);
    EXPECT_STREQ(found->getDocString(), "Descriptor for a specific video mode.");
    const EngineFieldTable* fields = found->getFieldTable();
    ASSERT_NE(fields, nullptr);
    const char* const names[] = {"resolution", "bitDepth",   "refreshRate",
                                 "fullScreen", "wideScreen", "antialiasLevel"};
    // An ASSERT, because the loop below indexes mFields up to this count.
    ASSERT_EQ(fields->mNumFields, std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_STREQ(fields->mFields[i].mName, names[i]) << i;
    EXPECT_STREQ(fields->mFields[1].mDocString, "Bits per pixel.");

    GFXVideoMode mode;
    // Changed first, so that the 800 600 seen below can only come from constructValue and not from
    // the declaration above.
    mode.resolution = Point2I(1, 1);
    ASSERT_TRUE(found->constructValue(&mode));
    EXPECT_EQ(mode.toString(), String("800 600 false 32 60 0"));
    // The text above shows one flag while the structure has two, so wideScreen is checked by
    // itself.
    EXPECT_FALSE(mode.wideScreen);
}

TEST(GFXStringEnumTranslate, TablesNameEveryValue)
{
    using namespace GFXStringEnumTranslate;
    test::LogCapture log;
    init();
    // A repeated init() has to be harmless and silent, since each user of the tables calls it
    // without knowing whether another did.
    init();
    EXPECT_TRUE(log.lines().empty());

    EXPECT_STREQ(GFXStringTextureFormat[GFXFormatB8G8R8A8], "GFXFormatB8G8R8A8");
    EXPECT_STREQ(GFXStringRenderState[0], "GFXRSZEnable");
    EXPECT_STREQ(GFXStringRenderState[GFXRSWrap0], "GFXRSWrap0");
    // The wrap states are not one run of values: GFXRSWrap0 + 8 is 39, while GFXRSWrap8 is 91.
    EXPECT_EQ(GFXRSWrap0, 31);
    EXPECT_EQ(GFXRSWrap8, 91);
    EXPECT_STREQ(GFXStringRenderState[GFXRSAdaptiveTess_Z], "GFXRSdaptiveTess_Z");
    EXPECT_STREQ(GFXStringRenderState[GFXRSColorWriteEnable3], "GFXRSolorWriteEnable3");
    EXPECT_STREQ(GFXStringRenderState[102], "GFXRSBlendOpAlpha");
    EXPECT_STREQ(GFXStringFillMode[GFXFillSolid], "GFXFillSolid");
    EXPECT_STREQ(GFXStringTextureStageState[17], "GFXTSSConstant");
    EXPECT_STREQ(GFXStringSamplerState[12], "GFXSAMPDMapOffset");
    EXPECT_STREQ(GFXStringPrimType[GFXTriangleFan], "GFXTriangleFan");
    EXPECT_STREQ(GFXStringIndexFormat[1], "GFXIndexFormat32");
}

TEST(GFXStringEnumTranslate, FormattersNameOrNumberValues)
{
    using namespace GFXStringEnumTranslate;
    init();
    struct Case
    {
        // Taken from a table indexed by state; the state decides how its value is worded.
        ValueFormatter formatter;
        std::int32_t value;
        const char* text;
    };
    // States that hold an enum use its names, while plain numbers such as GFXRSAlphaRef come out
    // as digits. A value outside the enum also falls back to digits: 11 for a blend factor, and -1
    // for a cull mode, which must therefore never be used as a table index.
    const Case cases[] = {
        {renderStateValueText[GFXRSSrcBlend], GFXBlendSrcAlpha, "GFXBlendSrcAlpha"},
        {renderStateValueText[GFXRSDestBlendAlpha], GFXBlendOne, "GFXBlendOne"},
        {renderStateValueText[GFXRSCullMode], GFXCullNone, "GFXCullNone"},
        {renderStateValueText[GFXRSZFunc], GFXCmpLessEqual, "GFXCmpLessEqual"},
        {renderStateValueText[GFXRSStencilPass], GFXStencilOpIncr, "GFXStencilOpIncr"},
        {renderStateValueText[GFXRSBlendOpAlpha], GFXBlendOpMax, "GFXBlendOpMax"},
        {renderStateValueText[GFXRSAlphaRef], 128, "128"},
        {renderStateValueText[GFXRSSrcBlend], 11, "11"},
        {renderStateValueText[GFXRSCullMode], -1, "-1"},
        {samplerStateValueText[GFXSAMPAddressV], GFXAddressClamp, "GFXAddressClamp"},
        {samplerStateValueText[GFXSAMPMipFilter], GFXTextureFilterLinear, "GFXTextureFilterLinear"},
        {samplerStateValueText[GFXSAMPMaxAnisotropy], 16, "16"},
        {textureStageStateValueText[GFXTSSAlphaOp], GFXTOPLERP, "GFXTOPLERP"},
        {textureStageStateValueText[GFXTSSColorArg1], GFXTATexture, "2"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.formatter(c.value).c_str(), c.text) << c.text;

    // Two numbers held at once stay distinct.
    const String a = formatEnumValueAsNumber(1);
    // Each result has to own its text; with one shared buffer, a would read "2" after this call.
    const String b = formatEnumValueAsNumber(2);
    EXPECT_STREQ(a.c_str(), "1");
    EXPECT_STREQ(b.c_str(), "2");
}
