/*
 * Generates the shader functions that convert values on their way into and out of a render buffer,
 * as GLSL or HLSL text. Conditioners enter a static list when constructed, and
 * updateConditionerFile walks that list to write a condition and an uncondition method for each.
 * printMethod builds one method as a tree of language elements, with header, body and footer in
 * that order, and then prints it. The generated file, the dependencies and the macros all take the
 * method's name from getShaderMethodName, which keeps calls and definitions in step.
 */
#include "shadergen/conditionerFeature.h"

#include <memory>

#include "console/console.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStringEnumTranslate.h"
#include "shadergen/langElement.h"

Vector<ConditionerFeature*> ConditionerFeature::smConditioners;
// Set when a conditioner is created or destroyed, and cleared after a successful commit in
// updateConditionerFile.
bool ConditionerFeature::smDirty = false;

void ConditionerMethodDependency::print(Stream& stream) const
{
    mConditioner->printMethod(mMethodType, mConditioner->getShaderMethodName(mMethodType), stream);
}

void ConditionerMethodDependency::makeMethodMacro(const String& macroName, Vector<ShaderMacro>& macros) const
{
    // The macro stands for the same name that print gives the method, so shader code can call it
    // without knowing the hash.
    macros.push_back(ShaderMacro{macroName, mConditioner->getShaderMethodName(mMethodType)});
}

ConditionerFeature::ConditionerFeature(GFXFormat bufferFormat) : mBufferFormat(bufferFormat)
{
    smConditioners.push_back(this);
    smDirty = true;
}

ConditionerFeature::~ConditionerFeature()
{
    // updateConditionerFile calls through every pointer in the list, so a dying conditioner must
    // leave it.
    for (std::uint32_t i = 0; i < smConditioners.size(); ++i)
        if (smConditioners[i] == this)
        {
            smConditioners.erase(i);
            break;
        }
    smDirty = true;
}

// True means the format was already the one asked for; a change stores the new format and returns
// false.
bool ConditionerFeature::setBufferFormat(GFXFormat format)
{
    const bool same = format == mBufferFormat;
    mBufferFormat = format;
    return same;
}

MultiLine* ConditionerFeature::assignOutput(Var* unconditioned, std::uint32_t outputTarget)
{
    auto* meta = new MultiLine;
    // Keeps the table lookup within bounds; a format outside it, or one without a name, prints as
    // an empty name.
    const bool validFormat = mBufferFormat >= 0 && mBufferFormat < GFXFormat_COUNT;
    const char* formatName = validFormat && GFXStringEnumTranslate::GFXStringTextureFormat[mBufferFormat]
                                 ? GFXStringEnumTranslate::GFXStringTextureFormat[mBufferFormat]
                                 : "";
    meta->appendStatement(
        new EchoOp(String::format("\r\n\r\n   // output buffer format: %s\r\n", formatName).c_str()));
    // Called before the assignment is appended, because it may add statements to meta that have to
    // come first in the shader.
    LangElement* conditioned = conditionOutput(unconditioned, meta);

    const char* targetName = outputTarget == DefaultTarget ? "col" : "col1";
    const bool openGL = ShaderGenTarget::isOpenGL();
    // An output variable that already exists under this name is reused; a target other than
    // DefaultTarget goes to col1.
    auto* output = dynamic_cast<Var*>(LangElement::findByName(targetName));
    if (!output)
    {
        output = new Var;
        output->setName(targetName);
        output->setType(openGL ? "vec4" : "fragout");
        output->setStructName("OUT");
    }
    auto* assign = new GenOp(openGL ? "@ = vec4(@)" : "@ = @", output, conditioned);
    meta->appendStatement(new GenOp("   @;\r\n", assign));
    return meta;
}

String ConditionerFeature::getShaderMethodName(std::uint32_t methodType)
{
    // Both names are made together, so testing one is enough. The hash is padded to eight hex
    // digits: 0x1a2b gives autogenCondition_00001a2b. Display names that differ just in case get
    // the same method name.
    if (mConditionMethodName.isEmpty())
    {
        const std::uint32_t hash = displayName().getHashCaseInsensitive();
        mUnconditionMethodName = String::format("autogen%s_%08x", "Uncondition", hash);
        mConditionMethodName = String::format("autogen%s_%08x", "Condition", hash);
    }
    return methodType == UnconditionMethod ? mUnconditionMethodName : mConditionMethodName;
}

ConditionerMethodDependency* ConditionerFeature::getConditionerMethodDependency(std::uint32_t methodType)
{
    // The conditioner owns the dependency and returns the same pointer on later calls; it is valid
    // as long as the conditioner lives.
    const std::uint32_t slot = methodType == UnconditionMethod ? 1 : 0;
    if (!mMethodDependency[slot])
        mMethodDependency[slot] = std::make_unique<ConditionerMethodDependency>(this, methodType);
    return mMethodDependency[slot].get();
}

LangElement* ConditionerFeature::conditionOutput(LangElement* input, MultiLine* meta)
{
    meta->appendStatement(new EchoOp("   // generic conditioner: no conditioning performed\r\n"));
    return input;
}

LangElement* ConditionerFeature::unconditionInput(LangElement* input, MultiLine* meta)
{
    meta->appendStatement(new EchoOp("   // generic conditioner: no conditioning performed\r\n"));
    return input;
}

// Opens the method, down to its brace, and returns the parameter for the body to work on;
// printMethodFooter must close it. In HLSL a condition method takes "in float4
// unconditionedOutput" and returns an inline float4.
Var* ConditionerFeature::printMethodHeader(std::uint32_t methodType, const String& methodName, Stream& stream,
                                           MultiLine* meta)
{
    const bool openGL = ShaderGenTarget::isOpenGL();
    auto* method = new Var;
    method->setName(methodName.c_str());
    method->setType(openGL ? "vec4" : "inline float4");
    auto* parameter = new Var;
    parameter->setName(methodType == UnconditionMethod ? "conditionedInput" : "unconditionedOutput");
    parameter->setType(openGL ? "vec4" : "in float4");
    meta->appendStatement(new GenOp("@(@)\r\n", new DecOp(method), new DecOp(parameter)));
    meta->appendStatement(new EchoOp("{\r\n"));
    return parameter;
}

// Opens a method that samples the buffer itself, so the body works on the returned bufferSample
// instead of a parameter.
Var* ConditionerFeature::printSampledUnconditionHeader(const String& methodName, MultiLine* meta)
{
    const bool openGL = ShaderGenTarget::isOpenGL();
    auto* method = new Var(methodName.c_str(), openGL ? "vec4" : "inline float4");
    auto* sampler = new Var("prepassSamplerVar", "sampler2D");
    auto* uv = new Var("screenUVVar", openGL ? "vec2" : "float2");
    auto* sample = new Var("bufferSample", openGL ? "vec4" : "float4");

    meta->appendStatement(new GenOp("@(@, @)\r\n", new DecOp(method), new DecOp(sampler), new DecOp(uv)));
    meta->appendStatement(new EchoOp("{\r\n"));
    meta->appendStatement(new EchoOp("   // Sampler g-buffer\r\n"));
    meta->appendStatement(new EchoOp("   #if QUENOR_SM >= 30\r\n"));
    // Reads mip level 0 explicitly, which needs no screen-space derivatives; in tex2Dlod the
    // fourth coordinate is the level.
    meta->appendStatement(
        new GenOp(openGL ? "    @ = textureLod(@, @, 0); \r\n" : "      @ = tex2Dlod(@, float4(@,0,0));\r\n",
                  new DecOp(sample), sampler, uv));
    meta->appendStatement(new EchoOp("   #else\r\n"));
    // Declared in this branch too: only one of the two is compiled.
    meta->appendStatement(new GenOp(openGL ? "    @ = texture(@, @);\r\n" : "      @ = tex2D(@, @);\r\n",
                                    new DecOp(sample), sampler, uv));
    meta->appendStatement(new EchoOp("   #endif\r\n\r\n"));
    return sample;
}

void ConditionerFeature::printMethodFooter(std::uint32_t methodType, LangElement* returnValue, Stream& stream,
                                           MultiLine* meta)
{
    meta->appendStatement(new GenOp("\r\n   return @;\r\n", returnValue));
    meta->appendStatement(new EchoOp("}\r\n"));
}

void ConditionerFeature::printHeaderComment(std::uint32_t methodType, const String& methodName,
                                            Stream& stream, MultiLine* meta)
{
    static const char kDashes[] =
        "//------------------------------------------------------------------------------\r\n";
    meta->appendStatement(new EchoOp(kDashes));
    meta->appendStatement(
        new EchoOp(String::format("// Autogenerated '%s' %s Method\r\n", displayName().c_str(),
                                  methodType == UnconditionMethod ? "Uncondition" : "Condition")
                       .c_str()));
    meta->appendStatement(new EchoOp(kDashes));
}

void ConditionerFeature::printFooterComment(std::uint32_t methodType, const String& methodName,
                                            Stream& stream, MultiLine* meta)
{
    meta->appendStatement(new EchoOp("\r\n\r\n"));
}

void ConditionerFeature::printMethod(std::uint32_t methodType, const String& methodName, Stream& stream)
{
    // Nothing reaches the stream until the whole tree is built. With the generic conversions
    // above, the printed body simply returns its parameter.
    auto* meta = new MultiLine;
    printHeaderComment(methodType, methodName, stream, meta);
    Var* parameter = printMethodHeader(methodType, methodName, stream, meta);
    LangElement* result = methodType == UnconditionMethod ? unconditionInput(parameter, meta)
                                                          : conditionOutput(parameter, meta);
    printMethodFooter(methodType, result, stream, meta);
    printFooterComment(methodType, methodName, stream, meta);
    meta->print(stream);
}

void ConditionerFeature::printConditionerMethods(Stream& stream)
{
    printMethod(ConditionMethod, getShaderMethodName(ConditionMethod), stream);
    // printMethod leaves its elements in place; they are dropped here so that the second method
    // starts with no variables of the first.
    LangElement::deleteAllElements();
    printMethod(UnconditionMethod, getShaderMethodName(UnconditionMethod), stream);
    LangElement::deleteAllElements();
}

void ConditionerFeature::updateConditionerFile()
{
    const char* const path = "shadergen:/autogenConditioners.h";
    SafeFileWrite file{String(path)};
    if (!file.open())
    {
        // Left out of date: the next compile tries again.
        Con::errorLine("ConditionerFeature::updateConditionerFile - cannot open \"%s\" for writing.", path);
        return;
    }
    // The whole list is written anew, so the methods of destroyed conditioners disappear from the
    // file.
    for (ConditionerFeature* conditioner : smConditioners)
        conditioner->printConditionerMethods(file.stream());
    // smDirty stays set when this fails, as it does when the file cannot be opened.
    if (!file.commit())
    {
        Con::errorLine("ConditionerFeature::updateConditionerFile - cannot write \"%s\".", path);
        return;
    }
    smDirty = false;
}
