// The pre-pass buffer's packing: the feature that writes each pixel's
// view-space normal and linear depth from the pre-pass shaders, and the
// conditioner whose uncondition method lets light shaders and deferred
// materials read them back. 8- and 16-bit and half-float buffers store the
// normal in two Lambert azimuthal components and the depth in the other
// two; a 32-bit float buffer stores x, y, z and the depth.
//
// Contract: main thread only, like every conditioner.
#pragma once

#include "shadergen/conditionerFeature.h"

class GBufferConditionerHLSL : public ConditionerFeature
{
    using Parent = ConditionerFeature;

public:
    enum NormalStorage
    {
        CartesianXYZ,
        LambertAzimuthal,
    };

    explicit GBufferConditionerHLSL(GFXFormat bufferFormat);

    /// Passes the view-space normal as "gbNormal", unless the material has
    /// a normal map (whose deferred feature passes it).
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    /// Packs the normal and the eye-space depth feature's output into the
    /// default target; nothing without that depth output.
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override { return {0, 1}; }
    String displayName() override { return "GBuffer Conditioner"; }

    LangElement* conditionOutput(LangElement* input, MultiLine* meta) override;
    LangElement* unconditionInput(LangElement* input, MultiLine* meta) override;
    /// The uncondition method takes the pre-pass sampler and a screen
    /// coordinate and samples it (level 0 from shader model 3.0); returns
    /// the sample. The condition method keeps the generic header.
    Var* printMethodHeader(std::uint32_t methodType, const String& methodName, Stream& stream,
                           MultiLine* meta) override;

    /// The expression mapped from its signed range into [0, 1], or itself
    /// when the format stores negative values.
    virtual LangElement* encodeSigned(LangElement* value);
    virtual LangElement* decodeSigned(LangElement* value);

    NormalStorage getNormalStorage() const { return mNormalStorage; }
    std::uint32_t getBitsPerChannel() const { return mBitsPerChannel; }
    bool canWriteNegativeValues() const { return mCanWriteNegativeValues; }

private:
    NormalStorage mNormalStorage = CartesianXYZ;
    std::uint32_t mBitsPerChannel = 0;
    bool mCanWriteNegativeValues = false;
};
