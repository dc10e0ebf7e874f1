/*
 * Turns a state description into Direct3D 9 calls, sending just the differences from the block
 * passed as the previous one. The constructor derives a colour write mask and the bit patterns of
 * the two depth biases, and activate compares these together with the raw fields of both
 * descriptions. It goes through the render states first, then eight texture stages, then the
 * device's samplers. Nothing is read back from Direct3D, so previous has to be the block whose
 * states the device really holds; with any other block, a state that happens to match is left
 * unsent and keeps a foreign value.
 */
#include "gfx/D3D9/gfxD3D9StateBlock.h"

#include <cstring>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"

namespace
{
// SetRenderState and SetSamplerState take a 32-bit integer even for float states, so the bit
// pattern is passed and not the converted number: 1.0f becomes 0x3F800000, where a cast would give
// 1. Copying with memcpy avoids the undefined behaviour of reading a float through an integer
// pointer.
std::uint32_t stateBlockBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

/// The stage states sampler records 0 to 7 carry.
constexpr std::uint32_t StateBlockStages = 8;
} // namespace

GFXD3D9StateBlock::GFXD3D9StateBlock(const GFXStateBlockSpec& spec, IDirect3DDevice9* d3dDevice,
                                     GFXD3D9Device* device)
    : GFXStateBlock(spec), mD3DDevice(d3dDevice), mDevice(device)
{
    // Direct3D takes the four channel switches as one value, so they are folded here once. Red and
    // alpha alone give 1 | 8 = 9, and all four give 15.
    mColorWriteMask = (spec.colorWriteRed ? D3DCOLORWRITEENABLE_RED : 0) |
                      (spec.colorWriteGreen ? D3DCOLORWRITEENABLE_GREEN : 0) |
                      (spec.colorWriteBlue ? D3DCOLORWRITEENABLE_BLUE : 0) |
                      (spec.colorWriteAlpha ? D3DCOLORWRITEENABLE_ALPHA : 0);
    // Kept as bits so that activate compares exactly what it sends: 0.0f and -0.0f count as
    // different, and a NaN equals itself when its bits are the same.
    mZBiasBits = stateBlockBits(spec.zBias);
    mZSlopeBiasBits = stateBlockBits(spec.zSlopeBias);
}

// Lays the channels out in memory as red, green, blue, alpha and lets the device's swizzle reorder
// them in place before they are read as one integer. On a little-endian machine the bytes 0x11,
// 0x22, 0x33, 0x44 pack to 0x44332211 unswizzled, and to 0x44112233 once red and blue are
// exchanged. Without a device or a swizzle the order stays as it was.
std::uint32_t GFXD3D9StateBlock::packedTextureFactor() const
{
    const ColorI& color = description().textureFactor;
    std::uint8_t bytes[4] = {color.red, color.green, color.blue, color.alpha};
    if (const auto* swizzle = mDevice ? mDevice->getDeviceSwizzle32() : nullptr)
        swizzle->applyInPlace(bytes, sizeof(bytes));
    std::uint32_t packed;
    std::memcpy(&packed, bytes, sizeof(packed));
    return packed;
}

void GFXD3D9StateBlock::activate(const GFXD3D9StateBlock* previous)
{
    const GFXStateBlockSpec& now = description();
    // Null here makes the lambdas below send everything, which is what the first block on a device
    // needs.
    const GFXStateBlockSpec* before = previous ? &previous->description() : nullptr;

    // Sends a render state when there is nothing to compare with or the
    // compared values differ.
    const auto renderState = [&](D3DRENDERSTATETYPE state, bool differs, std::uint32_t value)
    {
        if (!before || differs)
            mD3DDevice->SetRenderState(state, value);
    };
// The null test keeps the macro from reading through before when there is no previous block. It
// yields false then, and renderState sends the value anyway because of its own test.
#define QUENOR_D3D9_DIFFERS(field) (before && before->field != now.field)

    renderState(D3DRS_ALPHABLENDENABLE, QUENOR_D3D9_DIFFERS(blendEnable), now.blendEnable);
    // Blend factors, operations, compare functions and the like index translation tables, so the
    // description must hold valid enumerators. The comparison is made on the untranslated values.
    renderState(D3DRS_SRCBLEND, QUENOR_D3D9_DIFFERS(blendSrc), GFXD3D9Blend[now.blendSrc]);
    renderState(D3DRS_DESTBLEND, QUENOR_D3D9_DIFFERS(blendDest), GFXD3D9Blend[now.blendDest]);
    renderState(D3DRS_BLENDOP, QUENOR_D3D9_DIFFERS(blendOp), GFXD3D9BlendOp[now.blendOp]);
    renderState(D3DRS_SEPARATEALPHABLENDENABLE, QUENOR_D3D9_DIFFERS(separateAlphaBlendEnable),
                now.separateAlphaBlendEnable);
    renderState(D3DRS_SRCBLENDALPHA, QUENOR_D3D9_DIFFERS(separateAlphaBlendSrc),
                GFXD3D9Blend[now.separateAlphaBlendSrc]);
    renderState(D3DRS_DESTBLENDALPHA, QUENOR_D3D9_DIFFERS(separateAlphaBlendDest),
                GFXD3D9Blend[now.separateAlphaBlendDest]);
    renderState(D3DRS_BLENDOPALPHA, QUENOR_D3D9_DIFFERS(separateAlphaBlendOp),
                GFXD3D9BlendOp[now.separateAlphaBlendOp]);
    renderState(D3DRS_ALPHATESTENABLE, QUENOR_D3D9_DIFFERS(alphaTestEnable), now.alphaTestEnable);
    renderState(D3DRS_ALPHAFUNC, QUENOR_D3D9_DIFFERS(alphaTestFunc), GFXD3D9CmpFunc[now.alphaTestFunc]);
    renderState(D3DRS_ALPHAREF, QUENOR_D3D9_DIFFERS(alphaTestRef),
                static_cast<std::uint32_t>(now.alphaTestRef));
    // The folded masks are compared, so one test covers four switches and a change in any of them
    // resends the whole mask.
    renderState(D3DRS_COLORWRITEENABLE, previous && previous->mColorWriteMask != mColorWriteMask,
                mColorWriteMask);
    renderState(D3DRS_CULLMODE, QUENOR_D3D9_DIFFERS(cullMode), GFXD3D9CullMode[now.cullMode]);
    renderState(D3DRS_ZENABLE, QUENOR_D3D9_DIFFERS(zEnable), now.zEnable);
    renderState(D3DRS_ZWRITEENABLE, QUENOR_D3D9_DIFFERS(zWriteEnable), now.zWriteEnable);
    renderState(D3DRS_ZFUNC, QUENOR_D3D9_DIFFERS(zFunc), GFXD3D9CmpFunc[now.zFunc]);
    renderState(D3DRS_DEPTHBIAS, previous && previous->mZBiasBits != mZBiasBits, mZBiasBits);
    renderState(D3DRS_SLOPESCALEDEPTHBIAS, previous && previous->mZSlopeBiasBits != mZSlopeBiasBits,
                mZSlopeBiasBits);
    renderState(D3DRS_STENCILENABLE, QUENOR_D3D9_DIFFERS(stencilEnable), now.stencilEnable);
    renderState(D3DRS_STENCILFAIL, QUENOR_D3D9_DIFFERS(stencilFailOp), GFXD3D9StencilOp[now.stencilFailOp]);
    renderState(D3DRS_STENCILZFAIL, QUENOR_D3D9_DIFFERS(stencilZFailOp),
                GFXD3D9StencilOp[now.stencilZFailOp]);
    renderState(D3DRS_STENCILPASS, QUENOR_D3D9_DIFFERS(stencilPassOp), GFXD3D9StencilOp[now.stencilPassOp]);
    renderState(D3DRS_STENCILFUNC, QUENOR_D3D9_DIFFERS(stencilFunc), GFXD3D9CmpFunc[now.stencilFunc]);
    renderState(D3DRS_STENCILREF, QUENOR_D3D9_DIFFERS(stencilRef), now.stencilRef);
    renderState(D3DRS_STENCILMASK, QUENOR_D3D9_DIFFERS(stencilMask), now.stencilMask);
    renderState(D3DRS_STENCILWRITEMASK, QUENOR_D3D9_DIFFERS(stencilWriteMask), now.stencilWriteMask);
    renderState(D3DRS_FILLMODE, QUENOR_D3D9_DIFFERS(fillMode), GFXD3D9FillMode[now.fillMode]);
    renderState(D3DRS_LIGHTING, QUENOR_D3D9_DIFFERS(ffLighting), now.ffLighting);
    renderState(D3DRS_COLORVERTEX, QUENOR_D3D9_DIFFERS(vertexColorEnable), now.vertexColorEnable);
    // The comparison uses the colour as described, before the swizzle. The packed value is worked
    // out on each activation, even when it turns out not to be sent.
    renderState(D3DRS_TEXTUREFACTOR, QUENOR_D3D9_DIFFERS(textureFactor), packedTextureFactor());

    for (std::uint32_t stage = 0; stage < StateBlockStages; ++stage)
    {
        const GFXSamplerStateSpec& sampler = now.samplers[stage];
        // Stage records are compared position by position: stage 3 is measured against stage 3 of
        // the previous block, never against another stage.
        const GFXSamplerStateSpec* old = before ? &before->samplers[stage] : nullptr;
        const auto stageState = [&](D3DTEXTURESTAGESTATETYPE state, bool differs, std::uint32_t value)
        {
            if (!old || differs)
                mD3DDevice->SetTextureStageState(stage, state, value);
        };
#define QUENOR_D3D9_STAGE_DIFFERS(field) (old && old->field != sampler.field)
        stageState(D3DTSS_COLOROP, QUENOR_D3D9_STAGE_DIFFERS(textureColorOp),
                   GFXD3D9TextureOp[sampler.textureColorOp]);
        // Arguments, transform flags and the result argument go to Direct3D as stored, unlike the
        // two operations, which pass through a table. The description must therefore already hold
        // Direct3D values for them.
        stageState(D3DTSS_COLORARG1, QUENOR_D3D9_STAGE_DIFFERS(colorArg1), sampler.colorArg1);
        stageState(D3DTSS_COLORARG2, QUENOR_D3D9_STAGE_DIFFERS(colorArg2), sampler.colorArg2);
        // The third argument of the description is Direct3D's argument 0, the extra operand that
        // three-operand operations such as multiply-add use. The alpha side below follows the same
        // mapping.
        stageState(D3DTSS_COLORARG0, QUENOR_D3D9_STAGE_DIFFERS(colorArg3), sampler.colorArg3);
        stageState(D3DTSS_ALPHAOP, QUENOR_D3D9_STAGE_DIFFERS(alphaOp), GFXD3D9TextureOp[sampler.alphaOp]);
        stageState(D3DTSS_ALPHAARG1, QUENOR_D3D9_STAGE_DIFFERS(alphaArg1), sampler.alphaArg1);
        stageState(D3DTSS_ALPHAARG2, QUENOR_D3D9_STAGE_DIFFERS(alphaArg2), sampler.alphaArg2);
        stageState(D3DTSS_ALPHAARG0, QUENOR_D3D9_STAGE_DIFFERS(alphaArg3), sampler.alphaArg3);
        stageState(D3DTSS_TEXTURETRANSFORMFLAGS, QUENOR_D3D9_STAGE_DIFFERS(textureTransform),
                   sampler.textureTransform);
        stageState(D3DTSS_RESULTARG, QUENOR_D3D9_STAGE_DIFFERS(resultArg), sampler.resultArg);
#undef QUENOR_D3D9_STAGE_DIFFERS
    }

    // The sampler count is asked again for every sampler: it is the device's
    // to change, and records past it never reach Direct3D.
    for (std::uint32_t index = 0;
         index < GFXStateBlockSpec::SamplerCount && mDevice && index < mDevice->samplerCount(); ++index)
    {
        // The same records served the stage loop above, but there the count is fixed at eight,
        // while here the device's sampler count can end the loop sooner. Without a graphics device
        // no sampler state is sent at all.
        const GFXSamplerStateSpec& sampler = now.samplers[index];
        const GFXSamplerStateSpec* old = before ? &before->samplers[index] : nullptr;
        const auto samplerState = [&](D3DSAMPLERSTATETYPE state, bool differs, std::uint32_t value)
        {
            if (!old || differs)
                mD3DDevice->SetSamplerState(index, state, value);
        };
#define QUENOR_D3D9_SAMPLER_DIFFERS(field) (old && old->field != sampler.field)
        samplerState(D3DSAMP_MINFILTER, QUENOR_D3D9_SAMPLER_DIFFERS(minFilter),
                     GFXD3D9TextureFilter[sampler.minFilter]);
        samplerState(D3DSAMP_MAGFILTER, QUENOR_D3D9_SAMPLER_DIFFERS(magFilter),
                     GFXD3D9TextureFilter[sampler.magFilter]);
        samplerState(D3DSAMP_MIPFILTER, QUENOR_D3D9_SAMPLER_DIFFERS(mipFilter),
                     GFXD3D9TextureFilter[sampler.mipFilter]);
        // Compared as floats, so a NaN bias is always sent.
        samplerState(D3DSAMP_MIPMAPLODBIAS, old && !(old->mipLODBias == sampler.mipLODBias),
                     stateBlockBits(sampler.mipLODBias));
        samplerState(D3DSAMP_MAXANISOTROPY, QUENOR_D3D9_SAMPLER_DIFFERS(maxAnisotropy),
                     sampler.maxAnisotropy);
        samplerState(D3DSAMP_ADDRESSU, QUENOR_D3D9_SAMPLER_DIFFERS(addressModeU),
                     GFXD3D9TextureAddress[sampler.addressModeU]);
        samplerState(D3DSAMP_ADDRESSV, QUENOR_D3D9_SAMPLER_DIFFERS(addressModeV),
                     GFXD3D9TextureAddress[sampler.addressModeV]);
        samplerState(D3DSAMP_ADDRESSW, QUENOR_D3D9_SAMPLER_DIFFERS(addressModeW),
                     GFXD3D9TextureAddress[sampler.addressModeW]);
#undef QUENOR_D3D9_SAMPLER_DIFFERS
    }
#undef QUENOR_D3D9_DIFFERS
}
