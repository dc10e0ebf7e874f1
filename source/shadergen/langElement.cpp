/*
 * Turns small text elements into shader source: a composite statement calls print on its parts,
 * and each part writes its own piece to the stream. Construction alone registers an element, which
 * is what lets one feature look up by name what another made. After deleteAllElements every
 * pointer to an element is dead, including those held inside statements, so printing has to come
 * first.
 */
#include "shadergen/langElement.h"

#include <cstdio>
#include <cstring>

#include "core/stream/stream.h"
#include "gfx/gfxDevice.h"

Vector<LangElement*> LangElement::smElementList;
std::uint32_t LangElement::smTempNameCount = 0;
std::uint32_t Var::smTextureUnit = 0;
std::uint32_t GenOp::smBrokenCount = 0;

namespace
{
void writeText(Stream& stream, const char* text)
{
    stream.write(static_cast<std::uint32_t>(std::strlen(text)), text);
}

} // namespace

bool ShaderGenTarget::isOpenGL()
{
    GFXDevice* device = GFXDevice::get();
    return device && device->adapterType() == OpenGL;
}

float ShaderGenTarget::pixelShaderVersion()
{
    GFXDevice* device = GFXDevice::get();
    return device ? device->getPixelShaderVersion() : 3.0f;
}

LangElement::LangElement()
{
    smElementList.push_back(this);
    std::snprintf(mName, sizeof mName, "tempName%u", smTempNameCount++);
}

void LangElement::copyField(char (&field)[NameSize], const char* text)
{
    // Longer text is cut without notice and null becomes an empty string. findByName compares
    // whole strings, so a name that was cut is not found under its full spelling.
    std::snprintf(field, NameSize, "%s", text ? text : "");
}

void LangElement::setName(const char* name)
{
    copyField(mName, name);
}

LangElement* LangElement::findByName(const char* name)
{
    for (LangElement* element : smElementList)
        if (std::strcmp(element->mName, name) == 0)
            return element;
    return nullptr;
}

void LangElement::deleteAllElements()
{
    for (LangElement* element : smElementList)
        delete element;
    smElementList.clear();
}

Var::Var()
{
    copyField(type, "float4");
    structName[0] = '\0';
    connectName[0] = '\0';
}

Var::Var(const char* name, const char* typeText) : Var()
{
    setName(name);
    setType(typeText);
}

void Var::print(Stream& stream)
{
    if (structName[0] != '\0')
    {
        writeText(stream, structName);
        writeText(stream, ShaderGenTarget::isOpenGL() ? "_" : ".");
    }
    writeText(stream, mName);
}

void MultiLine::print(Stream& stream)
{
    for (LangElement* statement : mStatements)
        statement->print(stream);
}

DecOp::DecOp(Var* var)
{
    mInput[0] = var;
}

void DecOp::print(Stream& stream)
{
    auto* var = static_cast<Var*>(mInput[0]);
    writeText(stream, var->type);
    writeText(stream, " ");
    var->print(stream);
}

void EchoOp::print(Stream& stream)
{
    stream.write(static_cast<std::uint32_t>(mText.size()), mText.data());
}

GenOp::GenOp(const std::string& pattern, std::initializer_list<LangElement*> operands)
{
    const LangElement* const* next = operands.begin();
    std::size_t start = 0;
    // Splits the pattern into literal pieces and operands. For "@ = @ * 2;" with a and b the list
    // becomes a, " = ", b, " * 2;": the first mark has no text before it, so no empty piece is
    // added.
    for (std::size_t at = pattern.find('@'); at != std::string::npos; at = pattern.find('@', start))
    {
        if (at > start)
            mElements.push_back(new EchoOp(pattern.substr(start, at - start)));
        if (next == operands.end() || *next == nullptr)
            mBroken = true;
        else
            mElements.push_back(const_cast<LangElement*>(*next));
        if (next != operands.end())
            ++next;
        start = at + 1;
    }
    if (start < pattern.size())
        mElements.push_back(new EchoOp(pattern.substr(start)));
    if (next != operands.end())
        mBroken = true;
    // Counted once per statement, however many marks lacked an operand or operands were left over.
    if (mBroken)
        ++smBrokenCount;
}

void GenOp::print(Stream& stream)
{
    if (mBroken)
        return;
    for (LangElement* element : mElements)
        element->print(stream);
}
