/*
 * Lays out the registers of the HLSL stages and prints their structures and main headers. A
 * connector collects members through addElement, which gives texture coordinates consecutive
 * registers from a shared counter, and printStruct later writes them in list order. The parameter
 * classes keep no list of their own: they walk the global element list, number the uniforms found
 * there and print them as arguments of main. Printing must therefore come after the features have
 * created their variables, and numbering must come before the uniforms are printed.
 */
#include "shadergen/hlsl/shaderCompHLSL.h"

#include <cstdio>
#include <cstring>

#include "core/stream/stream.h"
#include "core/util/str.h"
#include "shadergen/langElement.h"

namespace
{
void writeHlsl(Stream& stream, const String& text)
{
    stream.write(text.length(), text.c_str());
}
} // namespace

void ShaderConnectorHLSL::printStruct(Stream& stream, bool)
{
    writeHlsl(stream, String::format("struct %s\r\n{\r\n", mName));
    for (Var* var : mElementList)
    {
        if (var->arraySize > 1)
            writeHlsl(stream, String::format("   %s %s[%d] : %s;\r\n", var->type, var->getName(),
                                             static_cast<int>(var->arraySize), var->connectName));
        else
            writeHlsl(stream,
                      String::format("   %s %-15s : %s;\r\n", var->type, var->getName(), var->connectName));
    }
    writeHlsl(stream, String("};\r\n\r\n\r\n"));
}

// Hands out the next free texture-coordinate register; other kinds leave the counter alone. The
// result is null for a kind that makeElement does not know.
Var* ShaderConnectorHLSL::addElement(RegisterType kind, std::uint32_t elementCount,
                                     std::int32_t registerCount)
{
    Var* var = makeElement(mCurTexElem, kind, elementCount);
    // The registers used may differ from the array size. With the counter at 2, an array of four
    // takes TEXCOORD2 to 5 and moves it to 6, while a float3x3 asked for as one element with a
    // register count of 3 moves it to 5 and is still printed without an array size.
    if (var && kind == RT_TEXCOORD)
        mCurTexElem += registerCount == -1 ? elementCount : static_cast<std::uint32_t>(registerCount);
    return var;
}

Var* ShaderConnectorHLSL::addIndexedElement(std::uint32_t index, RegisterType kind,
                                            std::uint32_t elementCount, std::int32_t registerCount)
{
    Var* var = makeElement(index, kind, elementCount);
    // A register taken by index is never handed out again by addElement,
    // whether or not it was the counter's.
    if (var && kind == RT_TEXCOORD && index >= mCurTexElem)
        mCurTexElem = index + 1;
    return var;
}

// Creates the variable and appends it to the list, so members are printed in the order they were
// requested. An unknown kind returns before anything is created.
Var* ShaderConnectorHLSL::makeElement(std::uint32_t index, RegisterType kind, std::uint32_t elementCount)
{
    const char* semantic = nullptr;
    switch (kind)
    {
    case RT_POSITION:
        semantic = "POSITION";
        break;
    case RT_NORMAL:
        semantic = "NORMAL";
        break;
    case RT_BINORMAL:
        semantic = "BINORMAL";
        break;
    case RT_TANGENT:
        semantic = "TANGENT";
        break;
    case RT_COLOR:
        semantic = "COLOR";
        break;
    case RT_VPOS:
        semantic = "VPOS";
        break;
    // Leaves the semantic null because its name needs the register index, which is added below.
    case RT_TEXCOORD:
        break;
    default:
        return nullptr;
    }
    auto* var = new Var;
    mElementList.push_back(var);
    if (kind != RT_TEXCOORD)
    {
        var->setConnectName(semantic);
        return var;
    }
    char name[LangElement::NameSize];
    std::snprintf(name, sizeof name, "TEXCOORD%u", index);
    var->setConnectName(name);
    // The register number is kept beside the semantic text, so that features can pass it to the
    // instancing vertex format.
    var->constNum = static_cast<std::int32_t>(index);
    var->arraySize = static_cast<std::int32_t>(elementCount);
    return var;
}

void ShaderConnectorHLSL::setName(const char* name)
{
    LangElement::copyField(mName, name);
}

void ShaderConnectorHLSL::reset()
{
    // Drops the pointers without deleting the variables. The counter goes back with the list, so
    // the next request starts at TEXCOORD0 again.
    mElementList.clear();
    mCurTexElem = 0;
}

void ShaderConnectorHLSL::sortElements()
{
    if (ShaderGenTarget::pixelShaderVersion() >= 2.0f)
        return;
    Vector<Var*> sorted;
    // Two passes keep the request order within each group. For a position, then A at TEXCOORD0
    // without a sampler, then B at TEXCOORD1 with one, the sorted list is B, A.
    for (Var* var : mElementList)
        if (var->mapsToSampler)
            sorted.push_back(var);
    for (Var* var : mElementList)
        if (!var->mapsToSampler && std::strstr(var->connectName, "TEX"))
            sorted.push_back(var);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < mElementList.size(); ++i)
    {
        Var* var = mElementList[i];
        // This is the same test that filled the sorted list, so "next" cannot run past its end.
        // Other members, such as the position, keep their place. In the example above B moves to
        // A's slot as TEXCOORD0 and A follows as TEXCOORD1.
        if (!var->mapsToSampler && !std::strstr(var->connectName, "TEX"))
            continue;
        Var* placed = sorted[next];
        char name[LangElement::NameSize];
        std::snprintf(name, sizeof name, "TEXCOORD%u", next);
        placed->setConnectName(name);
        mElementList[i] = placed;
        ++next;
    }
}

void ParamsDefHLSL::assignConstantNumbers()
{
    std::int32_t next = 0;
    for (std::int32_t position = 1; position <= 3; ++position)
        for (LangElement* element : LangElement::getElementList())
        {
            auto* var = dynamic_cast<Var*>(element);
            // Samplers are left out because their number is a texture unit, already set when they
            // were made. A uniform with a sort position outside 1 to 3 keeps the number it had.
            if (!var || !var->uniform || var->sampler || var->constSortPos != position)
                continue;
            var->constNum = next;
            std::int32_t registers = 1;
            if (std::strcmp(var->type, "float4x4") == 0)
                registers = 4;
            else if (std::strcmp(var->type, "float3x3") == 0)
                registers = 3;
            // Registers are counted whole, so a float takes as much room as a float4. A float4x4
            // at position 1 gets C0 and the next uniform gets C4; an array of three float4 values
            // would advance by 3.
            next += registers * var->arraySize;
        }
}

namespace
{
/// The uniforms of the element list, each after ",\r\n" and the indent.
void printUniforms(Stream& stream, const char* indent, bool pixel)
{
    // Prints in list order, not by register. The explicit register clause ties each argument to
    // its number, so the order of the text does not matter.
    for (LangElement* element : LangElement::getElementList())
    {
        auto* var = dynamic_cast<Var*>(element);
        if (!var || !var->uniform)
            continue;
        const String reg = String::format(pixel && var->sampler ? "register(S%d)" : "register(C%d)",
                                          static_cast<int>(var->constNum));
        // The comma leads because the IN argument has already been printed, which also makes an
        // empty uniform list valid.
        writeHlsl(stream, String::format(",\r\n%s", indent));
        const String type = pixel ? String::format("%-9s", var->type) : String::format("%-8s", var->type);
        if (var->arraySize > 1)
            writeHlsl(stream, String::format("uniform %s %s[%d] : %s", type.c_str(), var->getName(),
                                             static_cast<int>(var->arraySize), reg.c_str()));
        else
            writeHlsl(stream,
                      String::format("uniform %s %-15s : %s", type.c_str(), var->getName(), reg.c_str()));
    }
}
} // namespace

void VertexParamsDefHLSL::printStruct(Stream& stream, bool)
{
    // Must run before the uniforms are printed, since their register clauses show the numbers it
    // assigns.
    assignConstantNumbers();
    writeHlsl(stream, String("ConnectData main( VertData IN"));
    printUniforms(stream, "                  ", false);
    writeHlsl(stream, String("\r\n)\r\n{\r\n   ConnectData OUT;\r\n\r\n"));
}

void PixelParamsDefHLSL::printStruct(Stream& stream, bool)
{
    assignConstantNumbers();
    writeHlsl(stream, String("Fragout main( ConnectData IN"));
    printUniforms(stream, "              ", true);
    // Opens the body of main and declares the output the features write to. The closing brace is
    // left to whoever prints the body.
    writeHlsl(stream, String("\r\n)\r\n{\r\n   Fragout OUT;\r\n\r\n"));
}
