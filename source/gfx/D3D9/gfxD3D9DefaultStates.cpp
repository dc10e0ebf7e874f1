// Writing every state, not only the ones the engine changes, makes a reset
// device indistinguishable from a new one whatever the driver kept.
#include "gfx/D3D9/gfxD3D9DefaultStates.h"

#include <bit>

#include "gfx/D3D9/gfxD3D9EnumTranslate.h"

namespace
{
// SetRenderState takes integers only, so float states travel as their bit pattern: 1.0f becomes
// 0x3F800000, not 1. Being constexpr, it can be used in the table below.
constexpr std::uint32_t floatBits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

constexpr std::uint32_t kAllBits = 0xFFFFFFFF;
constexpr std::uint32_t kD3D9DefaultStages = 8;
constexpr std::uint32_t kD3D9DefaultSamplers = 8;

// Render-state values that differ from 0, in engine order of the state.
struct D3D9DefaultState
{
    GFXRenderState state;
    std::uint32_t value;
};

// States not listed here are written as 0. Values are already in Direct3D's numbering and reach
// the device untranslated; only the state name is translated.
constexpr D3D9DefaultState kNonZeroRenderStates[] = {
    {GFXRSZEnable, 1},
    {GFXRSFillMode, 3},
    {GFXRSShadeMode, 2},
    {GFXRSZWriteEnable, 1},
    {GFXRSLastPixel, 1},
    {GFXRSSrcBlend, 2},
    {GFXRSDestBlend, 1},
    {GFXRSCullMode, 3},
    {GFXRSZFunc, 4},
    {GFXRSAlphaFunc, 8},
    {GFXRSFogEnd, floatBits(1.0f)},
    {GFXRSFogDensity, floatBits(1.0f)},
    {GFXRSStencilFail, 1},
    {GFXRSStencilZFail, 1},
    {GFXRSStencilPass, 1},
    {GFXRSStencilFunc, 8},
    {GFXRSStencilMask, kAllBits},
    {GFXRSStencilWriteMask, kAllBits},
    {GFXRSTextureFactor, kAllBits},
    {GFXRSClipping, 1},
    {GFXRSLighting, 1},
    {GFXRSColorVertex, 1},
    {GFXRSLocalViewer, 1},
    {GFXRSDiffuseMaterialSource, 1},
    {GFXRSSpecularMaterialSource, 2},
    {GFXRSPointSize, floatBits(1.0f)},
    {GFXRSPointSizeMin, floatBits(1.0f)},
    {GFXRSPointScale_A, floatBits(1.0f)},
    {GFXRSMultiSampleantiAlias, 1},
    {GFXRSMultiSampleMask, kAllBits},
    {GFXRSPointSize_Max, floatBits(64.0f)},
    {GFXRSColorWriteEnable, 15},
    {GFXRSBlendOp, 1},
    {GFXRSPositionDegree, 3},
    {GFXRSNormalDegree, 1},
    {GFXRSMinTessellationLevel, floatBits(1.0f)},
    {GFXRSMaxTessellationLevel, floatBits(1.0f)},
    {GFXRSAdaptiveTess_Z, floatBits(1.0f)},
    {GFXRSCCWStencilFail, 1},
    {GFXRSCCWStencilZFail, 1},
    {GFXRSCCWStencilPass, 1},
    {GFXRSCCWStencilFunc, 8},
    {GFXRSColorWriteEnable1, 15},
    {GFXRSColorWriteEnable2, 15},
    {GFXRSColorWriteEnable3, 15},
    {GFXRSBlendFactor, kAllBits},
    {GFXRSSrcBlendAlpha, 2},
    {GFXRSDestBlendAlpha, 1},
    {GFXRSBlendOpAlpha, 1},
};

// Direct3D 9 texture operations and arguments used as stage defaults.
constexpr std::uint32_t kD3DTopDisable = 1;
constexpr std::uint32_t kD3DTopSelectArg1 = 2;
constexpr std::uint32_t kD3DTopModulate = 4;
constexpr std::uint32_t kD3DTaCurrent = 1;
constexpr std::uint32_t kD3DTaTexture = 2;
} // namespace

// Writes the render states first, then the texture stages, then the samplers. Results of the
// single calls are ignored, so one refused state does not stop the rest.
void applyD3D9DefaultStates(IDirect3DDevice9* device)
{
    if (!device)
        return;

    // Starting from zeros and laying the table over them gives each state a value. Entries are
    // placed by their state, so the table's order does not matter, though of two entries for one
    // state the later would win.
    std::uint32_t renderValues[GFXRenderState_COUNT] = {};
    for (const D3D9DefaultState& entry : kNonZeroRenderStates)
        renderValues[entry.state] = entry.value;
    for (std::int32_t state = 0; state < GFXRenderState_COUNT; ++state)
        device->SetRenderState(GFXD3D9RenderState[state], renderValues[state]);

    for (std::uint32_t stage = 0; stage < kD3D9DefaultStages; ++stage)
    {
        std::uint32_t values[GFXTSS_COUNT] = {};
        // Stage 0 alone is active: it multiplies texture and current colour and takes alpha from
        // the texture. A disabled colour operation ends the chain, so stages 1 to 7 contribute
        // nothing.
        values[GFXTSSColorOp] = stage == 0 ? kD3DTopModulate : kD3DTopDisable;
        values[GFXTSSAlphaOp] = stage == 0 ? kD3DTopSelectArg1 : kD3DTopDisable;
        values[GFXTSSColorArg1] = kD3DTaTexture;
        values[GFXTSSAlphaArg1] = kD3DTaTexture;
        values[GFXTSSColorArg2] = kD3DTaCurrent;
        values[GFXTSSAlphaArg2] = kD3DTaCurrent;
        values[GFXTSSColorArg0] = kD3DTaCurrent;
        values[GFXTSSAlphaArg0] = kD3DTaCurrent;
        values[GFXTSSResultArg] = kD3DTaCurrent;
        // Each stage reads the texture coordinate set of its own number, so stage 3 starts with
        // set 3. This is the one argument here that differs on every stage.
        values[GFXTSSTexCoordIndex] = stage;
        for (std::int32_t state = 0; state < GFXTSS_COUNT; ++state)
            device->SetTextureStageState(stage, GFXD3D9TextureStageState[state], values[state]);
    }

    // Covers samplers 0 to 7 only; samplers beyond these are not touched.
    for (std::uint32_t sampler = 0; sampler < kD3D9DefaultSamplers; ++sampler)
    {
        // Sampler states not assigned below, the mip filter among them, go out as 0.
        std::uint32_t values[GFXSAMP_COUNT] = {};
        values[GFXSAMPAddressU] = 1;
        values[GFXSAMPAddressV] = 1;
        values[GFXSAMPAddressW] = 1;
        values[GFXSAMPMagFilter] = 1;
        values[GFXSAMPMinFilter] = 1;
        values[GFXSAMPMaxAnisotropy] = 1;
        for (std::int32_t state = 0; state < GFXSAMP_COUNT; ++state)
            device->SetSamplerState(sampler, GFXD3D9SamplerState[state], values[state]);
    }
}

// Takes engine numbering for the state and for the two operation values, unlike the defaults
// above, which write Direct3D operation values directly. The stage is passed on unchecked, and the
// device's result is returned to the caller.
HRESULT setD3D9TextureStageState(IDirect3DDevice9* device, std::uint32_t stage, GFXTextureStageState state,
                                 std::uint32_t value)
{
    // The state indexes a translation table below, so values outside it are refused before the
    // lookup.
    if (!device || state < 0 || state >= GFXTSS_COUNT)
        return E_INVALIDARG;
    // Only the colour and alpha operations have values to translate; arguments, coordinate indices
    // and the like pass through unchanged. An operation at or above GFXTOP_COUNT also passes
    // unchanged, as the table has no entry for it.
    if ((state == GFXTSSColorOp || state == GFXTSSAlphaOp) && value < GFXTOP_COUNT)
        value = GFXD3D9TextureOp[value];
    return device->SetTextureStageState(stage, GFXD3D9TextureStageState[state], value);
}
