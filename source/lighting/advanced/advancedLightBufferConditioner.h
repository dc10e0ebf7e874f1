// The packing of the light buffer: the light materials add each light's
// colour x attenuation and specular into a texel with the condition method,
// and deferred materials read the sum back with the uncondition method.
//
// Contract: main thread only, like every conditioner.
#pragma once

#include "shadergen/conditionerFeature.h"

class AdvancedLightBufferConditioner : public ConditionerFeature
{
    using Parent = ConditionerFeature;

public:
    explicit AdvancedLightBufferConditioner(GFXFormat bufferFormat) : ConditionerFeature(bufferFormat) {}

    /// Always RGB colour encoding.
    String displayName() override { return "Light Buffer Conditioner [RGB]"; }

    /// Adds the light to bufferSample; the 16-bit integer format stores a
    /// quarter of the sum so that its [0, 1] covers light values up to 4.
    LangElement* conditionOutput(LangElement* input, MultiLine* meta) override;
    /// Fills lightColor, NL_att and specular from the sampled texel.
    LangElement* unconditionInput(LangElement* input, MultiLine* meta) override;
    /// (lightColor, NL_att, specular, bufferSample) in for the condition
    /// method; bufferSample in and the three out for the uncondition one.
    /// Returns bufferSample.
    Var* printMethodHeader(std::uint32_t methodType, const String& methodName, Stream& stream,
                           MultiLine* meta) override;
    /// The return statement (condition only) and the closing brace.
    void printMethodFooter(std::uint32_t methodType, LangElement* returnValue, Stream& stream,
                           MultiLine* meta) override;
};
