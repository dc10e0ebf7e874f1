/*
 * Writes the fixed text that surrounds generated HLSL code and builds the connectors and parameter
 * definitions of a generation. The printer sends its text straight to the stream, and its literals
 * carry their own CR LF endings. The factory turns a vertex layout into the vertex input struct.
 * The member names it gives there ("normal", "T", "diffuse", "texCoord") are the ones shader
 * features pass to findVar, so a name changed here must change in those features too.
 */
#include "shadergen/hlsl/shaderGenHLSL.h"

#include <cstring>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/gfxVertexLayout.h"
#include "shadergen/featureMgr.h"
#include "shadergen/featureType.h"
#include "shadergen/hlsl/shaderCompHLSL.h"
#include "shadergen/shaderFeature.h"

namespace
{
// The length comes from strlen, so text must be non-null and zero-terminated; the zero itself is
// not written.
void writePrinted(Stream& stream, const char* text)
{
    stream.write(static_cast<std::uint32_t>(std::strlen(text)), text);
}

// A packed colour reaches the shader as four floats and so shares the float4 case. A type without
// a case of its own is declared as a single float.
const char* typeOfDecl(GFXDeclType type)
{
    switch (type)
    {
    case GFXDeclType_Float2:
        return "float2";
    case GFXDeclType_Float3:
        return "float3";
    case GFXDeclType_Float4:
    case GFXDeclType_Color:
        return "float4";
    default:
        return "float";
    }
}
} // namespace

void ShaderGenPrinterHLSL::printHeader(Stream& stream)
{
    static const char kStars[] =
        "//*****************************************************************************\r\n";
    writePrinted(stream, kStars);
    writePrinted(stream, "// Quenor -- HLSL procedural shader\r\n");
    writePrinted(stream, kStars);
    writePrinted(stream, "\r\n");
}

void ShaderGenPrinterHLSL::printMainComment(Stream& stream)
{
    static const char kDashes[] =
        "//-----------------------------------------------------------------------------\r\n";
    writePrinted(stream, kDashes);
    writePrinted(stream, "// Main\r\n");
    writePrinted(stream, kDashes);
}

void ShaderGenPrinterHLSL::printVertexShaderCloser(Stream& stream)
{
    writePrinted(stream, "   return OUT;\r\n}\r\n");
}

// Ors together the target masks of the registered features that the material's set contains. Bit n
// of the mask asks for "coln": masks 2 and 8 give 10, which prints col, col1 and col3 but not
// col2. Bit 0 is not tested because col is printed in every case, even when there is no feature
// manager.
void ShaderGenPrinterHLSL::printPixelShaderOutputStruct(Stream& stream, const MaterialFeatureData& data)
{
    std::uint32_t targets = 0;
    if (ShaderGenFeatureMgr* manager = ShaderGenFeatureMgr::get())
        for (std::uint32_t i = 0; i < manager->getCount(); ++i)
        {
            const ShaderGenFeatureMgr::Entry& entry = manager->getAt(i);
            if (data.features.hasFeature(*entry.type))
                targets |= entry.feature->outputTargets(data);
        }
    writePrinted(stream, "struct Fragout\r\n{\r\n   float4 col : COLOR0;\r\n");
    for (int n = 1; n <= 3; ++n)
        if (targets & (1u << n))
            writePrinted(stream, String::format("   float4 col%d : COLOR%d;\r\n", n, n).c_str());
    writePrinted(stream, "};\r\n\r\n\r\n");
}

void ShaderGenPrinterHLSL::printPixelShaderCloser(Stream& stream)
{
    writePrinted(stream, "\r\n   return OUT;\r\n}\r\n");
}

void ShaderGenPrinterHLSL::printLine(Stream& stream, const String& text)
{
    stream.write(text.length(), text.c_str());
    writePrinted(stream, "\r\n");
}

ShaderComponent* ShaderGenComponentFactoryHLSL::createVertexInputConnector(const GFXVertexLayout& layout)
{
    auto* connector = new ShaderConnectorHLSL;
    connector->setName("VertData");
    for (std::uint32_t i = 0; i < layout.getElementCount(); ++i)
    {
        const GFXVertexElement& element = layout.getElement(i);
        const String& semantic = element.semantic;
        Var* var = nullptr;
        if (semantic == GFXSemantic::POSITION)
        {
            var = connector->addElement(RT_POSITION);
            var->setName("position");
        }
        else if (semantic == GFXSemantic::NORMAL)
        {
            var = connector->addElement(RT_NORMAL);
            var->setName("normal");
        }
        else if (semantic == GFXSemantic::TANGENT)
        {
            var = connector->addElement(RT_TANGENT);
            var->setName("T");
        }
        else if (semantic == GFXSemantic::TANGENTW)
        {
            // Shares the TEXCOORD registers with real texture coordinates, so the element's
            // semantic index picks the register.
            var = connector->addIndexedElement(element.semanticIndex, RT_TEXCOORD);
            var->setName("tangentW");
        }
        else if (semantic == GFXSemantic::BINORMAL)
        {
            var = connector->addElement(RT_BINORMAL);
            var->setName("B");
        }
        else if (semantic == GFXSemantic::COLOR)
        {
            var = connector->addElement(RT_COLOR);
            var->setName("diffuse");
        }
        else
        {
            // TEXCOORD index 0 becomes "texCoord" and index 1 becomes "texCoord2", so the number
            // in the name is one above the register index. Another semantic keeps its own text
            // behind "tc": "ImposterParams" becomes "tcImposterParams", which is what the imposter
            // feature looks up.
            var = connector->addIndexedElement(element.semanticIndex, RT_TEXCOORD);
            String name;
            if (semantic == GFXSemantic::TEXCOORD)
                name = element.semanticIndex == 0 ? String("texCoord")
                                                  : String::format("texCoord%u", element.semanticIndex + 1);
            else
                name = String::format("tc%s", semantic.c_str());
            // NameSize includes the terminating zero, so a name of NameSize - 1 characters still
            // fits without a warning.
            if (name.length() >= LangElement::NameSize)
                Con::warnLine(
                    "ShaderGenComponentFactoryHLSL::createVertexInputConnector - the vertex element "
                    "name \"%s\" is cut to %u characters.",
                    name.c_str(), LangElement::NameSize - 1);
            var->setName(name.c_str());
        }
        // Set after the branches because the struct and the declared type do not depend on the
        // semantic.
        var->setStructName("IN");
        var->setType(typeOfDecl(element.type));
    }
    return connector;
}

ShaderComponent* ShaderGenComponentFactoryHLSL::createVertexPixelConnector()
{
    // Starts with a name and no elements, as the interpolants depend on the features and not on
    // the vertex layout.
    auto* connector = new ShaderConnectorHLSL;
    connector->setName("ConnectData");
    return connector;
}

ShaderComponent* ShaderGenComponentFactoryHLSL::createVertexParamsDef()
{
    return new VertexParamsDefHLSL;
}

ShaderComponent* ShaderGenComponentFactoryHLSL::createPixelParamsDef()
{
    return new PixelParamsDefHLSL;
}
