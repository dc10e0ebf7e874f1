// Render state blocks: a flat description of every fixed state the device
// sets at once, and the device-made block compiled from it. Each group of
// fields has a defined flag so that one description can be laid over
// another, copying only the groups the upper one sets.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"
#include "math/mColor.h"

/// The states of one sampler stage.
struct GFXSamplerStateSpec
{
    GFXTextureAddressMode addressModeU = GFXAddressWrap;
    GFXTextureAddressMode addressModeV = GFXAddressWrap;
    GFXTextureAddressMode addressModeW = GFXAddressWrap;
    GFXTextureFilterType magFilter = GFXTextureFilterLinear;
    GFXTextureFilterType minFilter = GFXTextureFilterLinear;
    GFXTextureFilterType mipFilter = GFXTextureFilterLinear;
    std::uint32_t maxAnisotropy = 1;
    float mipLODBias = 0.0f;
    GFXTextureOp textureColorOp = GFXTOPDisable;
    GFXTextureOp alphaOp = GFXTOPModulate;
    GFXTextureArgument alphaArg1 = GFXTATexture;
    GFXTextureArgument alphaArg2 = GFXTADiffuse;
    GFXTextureArgument alphaArg3 = GFXTACurrent;
    GFXTextureArgument colorArg1 = GFXTACurrent;
    GFXTextureArgument colorArg2 = GFXTATexture;
    GFXTextureArgument colorArg3 = GFXTACurrent;
    GFXTextureArgument resultArg = GFXTACurrent;
    GFXTextureTransformFlags textureTransform = GFXTTFDisable;

    static GFXSamplerStateSpec wrapLinearModulate();
    static GFXSamplerStateSpec clampLinearModulate();
    static GFXSamplerStateSpec clampPointModulate();

    /// Equal when the bytes the hash reads are: a NaN bias equals itself,
    /// and 0 and -0 differ as their hashes do.
    bool operator==(const GFXSamplerStateSpec& other) const;
};

/// Every fixed state the device can set at once. A group's values apply
/// only when its defined flag is set.
struct GFXStateBlockSpec
{
    static constexpr std::uint32_t SamplerCount = 16;

    bool blendDefined = false;
    bool blendEnable = false;
    GFXBlend blendSrc = GFXBlendOne;
    GFXBlend blendDest = GFXBlendZero;
    GFXBlendOp blendOp = GFXBlendOpAdd;

    bool separateAlphaBlendDefined = false;
    bool separateAlphaBlendEnable = false;
    GFXBlend separateAlphaBlendSrc = GFXBlendOne;
    GFXBlend separateAlphaBlendDest = GFXBlendZero;
    GFXBlendOp separateAlphaBlendOp = GFXBlendOpAdd;

    bool alphaDefined = false;
    bool alphaTestEnable = false;
    std::int32_t alphaTestRef = 0;
    GFXCmpFunc alphaTestFunc = GFXCmpGreaterEqual;

    bool colorWriteDefined = false;
    bool colorWriteRed = true;
    bool colorWriteBlue = true;
    bool colorWriteGreen = true;
    bool colorWriteAlpha = true;

    bool cullDefined = false;
    GFXCullMode cullMode = GFXCullCCW;

    bool zDefined = false;
    bool zEnable = true;
    bool zWriteEnable = true;
    GFXCmpFunc zFunc = GFXCmpLessEqual;
    float zBias = 0.0f;
    float zSlopeBias = 0.0f;

    bool stencilDefined = false;
    bool stencilEnable = false;
    GFXStencilOp stencilFailOp = GFXStencilOpKeep;
    GFXStencilOp stencilZFailOp = GFXStencilOpKeep;
    GFXStencilOp stencilPassOp = GFXStencilOpKeep;
    GFXCmpFunc stencilFunc = GFXCmpNever;
    std::uint32_t stencilRef = 0;
    std::uint32_t stencilMask = 0xFFFFFFFF;
    std::uint32_t stencilWriteMask = 0xFFFFFFFF;

    bool ffLighting = false;
    bool vertexColorEnable = false;

    GFXFillMode fillMode = GFXFillSolid;

    bool samplersDefined = false;
    GFXSamplerStateSpec samplers[SamplerCount];
    ColorI textureFactor{255, 255, 255, 255};

    void setBlending(bool enable, GFXBlend src = GFXBlendOne, GFXBlend dest = GFXBlendZero);
    void setAlphaTesting(bool enable, GFXCmpFunc func = GFXCmpGreaterEqual, std::int32_t ref = 0);
    void setCulling(GFXCullMode mode);
    void setDepth(bool enable, bool writeEnable = true);
    void setChannelWrites(bool red, bool green, bool blue, bool alpha);

    /// Copies the groups other defines; the vertex-colour switch and the
    /// fill mode always, fixed-function lighting never.
    void overlay(const GFXStateBlockSpec& other);

    /// CRC-32 over the fields in declaration order, bools as one byte and
    /// every other value as four, so padding never reaches the hash.
    std::uint32_t computeHash() const;

    /// The states as text for listings; defined flags and samplers are left out.
    String describe() const;

    /// Equal when the bytes the hash reads are (see the sampler's).
    bool operator==(const GFXStateBlockSpec& other) const;
};

/// A device-made state block; released when the last reference goes.
class GFXStateBlock : public StrongRefBase, public GFXResource
{
public:
    explicit GFXStateBlock(const GFXStateBlockSpec& spec) : mDescription(spec), mHash(spec.computeHash()) {}

    /// The hash the device cached the block under.
    virtual std::uint32_t hashValue() const { return mHash; }
    /// The description the block was built from.
    virtual const GFXStateBlockSpec& description() const { return mDescription; }
    /// "hashvalue: 0x..." with the description's hash computed anew.
    String describeResource() override;
    // A block holds nothing a device reset loses unless its device says so.
    void releaseForReset() override {}
    void resurrect() override {}

private:
    GFXStateBlockSpec mDescription;
    std::uint32_t mHash;
};

using GFXStateBlockRef = StrongRef<GFXStateBlock>;
