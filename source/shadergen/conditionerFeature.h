// Conditioners: the features that know how a render target packs its values
// (normals and depth in the pre-pass buffer, light colours in the light
// buffer). Each gives a condition method that packs a value for writing and
// an uncondition method that unpacks one read back; every conditioner's two
// methods are written into "autogenConditioners.h" in the shader cache,
// which shaders reading such targets include. Subclasses supply the packing.
//
// Contract: main thread only. The include is rewritten before the next
// compile whenever a conditioner came or went since the last write; a write
// that fails is logged and retried before the next compile.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"
#include "shadergen/shaderDependency.h"
#include "shadergen/shaderFeature.h"

class ConditionerFeature;
class MultiLine;
class Stream;
struct ShaderMacro;

/// Prints one method of a conditioner into the shader that depends on it.
class ConditionerMethodDependency : public ShaderDependency
{
public:
    ConditionerMethodDependency(ConditionerFeature* conditioner, std::uint32_t methodType)
        : mConditioner(conditioner), mMethodType(methodType)
    {
    }
    void print(Stream& stream) const override;
    /// Appends a macro of the name whose value is the method name.
    void makeMethodMacro(const String& macroName, Vector<ShaderMacro>& macros) const;

private:
    ConditionerFeature* mConditioner;
    std::uint32_t mMethodType;
};

class ConditionerFeature : public ShaderFeature
{
public:
    enum MethodType : std::uint32_t
    {
        ConditionMethod = 0,
        UnconditionMethod = 1,
    };

    /// Joins the conditioner list and marks the include out of date.
    explicit ConditionerFeature(GFXFormat bufferFormat);
    /// Leaves the list and marks the include out of date.
    ~ConditionerFeature() override;

    Var* findVar(const char* name) override { return nullptr; }
    MultiLine* buildTangentSpaceMatrix(Vector<ShaderComponent*>&, Var**) override { return nullptr; }
    MultiLine* decodeNormalSample(LangElement*, LangElement*, Var*, const MaterialFeatureData&) override
    {
        return nullptr;
    }
    LangElement* blendColor(LangElement*, Blend, LangElement*, std::uint32_t) override { return nullptr; }
    Blend blendOp() override { return None; }

    virtual GFXFormat getBufferFormat() const { return mBufferFormat; }
    /// Stores format; true when it equals the previous one.
    virtual bool setBufferFormat(GFXFormat format);
    /// The packing of value written to target 1 ("col") or another ("col1").
    virtual MultiLine* assignOutput(Var* unconditioned, std::uint32_t outputTarget = DefaultTarget);
    /// "autogenCondition_%08x" / "autogenUncondition_%08x" of the display
    /// name's case-blind hash, fixed after the first request.
    virtual String getShaderMethodName(std::uint32_t methodType);
    /// One object per method type, made on first request.
    virtual ConditionerMethodDependency* getConditionerMethodDependency(std::uint32_t methodType);

    virtual LangElement* conditionOutput(LangElement* input, MultiLine* meta);
    virtual LangElement* unconditionInput(LangElement* input, MultiLine* meta);
    /// Declares the method and its parameter; returns the parameter.
    virtual Var* printMethodHeader(std::uint32_t methodType, const String& methodName, Stream& stream,
                                   MultiLine* meta);
    virtual void printMethodFooter(std::uint32_t methodType, LangElement* returnValue, Stream& stream,
                                   MultiLine* meta);
    /// The header of an uncondition method that takes a sampler
    /// ("prepassSamplerVar") and a screen coordinate and samples it (level 0
    /// from shader model 3.0); returns the sample. The pre-pass buffers'
    /// conditioners share it.
    static Var* printSampledUnconditionHeader(const String& methodName, MultiLine* meta);
    virtual void printHeaderComment(std::uint32_t methodType, const String& methodName, Stream& stream,
                                    MultiLine* meta);
    virtual void printFooterComment(std::uint32_t methodType, const String& methodName, Stream& stream,
                                    MultiLine* meta);
    virtual void printMethod(std::uint32_t methodType, const String& methodName, Stream& stream);

    /// Both methods, the language elements deleted after each.
    void printConditionerMethods(Stream& stream);

    static bool isConditionerFileOutOfDate() { return smDirty; }
    /// Writes "shadergen:/autogenConditioners.h" with every conditioner's
    /// methods in construction order.
    static void updateConditionerFile();
    /// updateConditionerFile when the file is out of date; what every
    /// compile of a shader that may include it does first.
    static void updateConditionerFileIfOutOfDate()
    {
        if (smDirty)
            updateConditionerFile();
    }

private:
    GFXFormat mBufferFormat;
    String mConditionMethodName;
    String mUnconditionMethodName;
    std::unique_ptr<ConditionerMethodDependency> mMethodDependency[2];

    static Vector<ConditionerFeature*> smConditioners;
    static bool smDirty;
};
