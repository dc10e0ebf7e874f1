/*
 * Checks the tables that turn engine enum values into Direct3D 9 ones, the default states written
 * through them, and the text built for failed calls. GFXD3D9EnumTranslate fills the tables, so it
 * runs first in the tests that read them or apply states. What reaches the API is read back from a
 * recording device as a flat list of calls, where the position of a call shows its stage or
 * sampler.
 */
#include <gtest/gtest.h>

#include "gfx/D3D9/gfxD3D9DefaultStates.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "shim/d3d9/d3d9RecordingDevice.h"
#include "shim/d3d9/dxerr.h"
#include "support/logCapture.h"

TEST(GFXD3D9EnumTranslate, TablesTranslateEngineValues)
{
    test::LogCapture log;
    // Filling the tables must not log anything; the capture is set up beforehand to see it.
    GFXD3D9EnumTranslate();
    EXPECT_TRUE(log.lines().empty());

    struct Case
    {
        const char* what;
        std::uint32_t actual;
        std::uint32_t expected;
    };
    // Both 8-bit orders with alpha map to D3DFMT_A8R8G8B8, so the format table has no unique
    // inverse. The DXT5 value is the four characters of the name, with the first in the lowest
    // byte.
    const Case cases[] = {
        {"B8G8R8A8", GFXD3D9TextureFormat[GFXFormatB8G8R8A8], D3DFMT_A8R8G8B8},
        {"R8G8B8A8", GFXD3D9TextureFormat[GFXFormatR8G8B8A8], D3DFMT_A8R8G8B8},
        {"R16G16B16A16", GFXD3D9TextureFormat[GFXFormatR16G16B16A16], 36},
        {"R32G32B32A32F", GFXD3D9TextureFormat[GFXFormatR32G32B32A32F], 116},
        {"DXT5", GFXD3D9TextureFormat[GFXFormatDXT5], 0x35545844},
        {"LERP", GFXD3D9TextureOp[GFXTOPLERP], 26},
        {"DotProduct3", GFXD3D9TextureOp[GFXTOPDotProduct3], 24},
        {"Disable", GFXD3D9TextureOp[GFXTOPDisable], 1},
        {"ZEnable", GFXD3D9RenderState[GFXRSZEnable], 7},
        {"Ambient", GFXD3D9RenderState[GFXRSAmbient], 139},
        {"AdaptiveTess_Z", GFXD3D9RenderState[GFXRSAdaptiveTess_Z], 182},
        {"Wrap8", GFXD3D9RenderState[GFXRSWrap8], 198},
        {"BlendOpAlpha", GFXD3D9RenderState[GFXRSBlendOpAlpha], 209},
        {"GaussianQuad", GFXD3D9TextureFilter[GFXTextureFilterGaussianQuad], 7},
        {"BumpEnvlScale", GFXD3D9TextureStageState[GFXTSSBumpEnvlScale], 22},
        {"TSSConstant", GFXD3D9TextureStageState[GFXTSSConstant], 32},
        {"DMapOffset", GFXD3D9SamplerState[GFXSAMPDMapOffset], 13},
        {"FillSolid", GFXD3D9FillMode[GFXFillSolid], 3},
        {"FillPoint", GFXD3D9FillMode[GFXFillPoint], 1},
        {"CullCCW", GFXD3D9CullMode[GFXCullCCW], 3},
        {"TriangleFan", GFXD3D9PrimType[GFXTriangleFan], 6},
        {"Index32", GFXD3D9IndexFormat[GFXIndexFormat32], D3DFMT_INDEX32},
        {"BlendSrcAlphaSat", GFXD3D9Blend[GFXBlendSrcAlphaSat], 11},
        {"CmpAlways", GFXD3D9CmpFunc[GFXCmpAlways], 8},
        {"DeclColor", GFXD3D9DeclType[GFXDeclType_Color], 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(GFXD3D9EnumTranslate, ReverseFormatTakesFirstMatch)
{
    GFXD3D9EnumTranslate();
    // B8G8R8A8 maps to the same API format, but the search stops at the first entry that fits, so
    // R8G8B8A8 comes back.
    EXPECT_EQ(GFXD3D9ReverseTextureFormat(D3DFMT_A8R8G8B8), GFXFormatR8G8B8A8);
    EXPECT_EQ(GFXD3D9ReverseTextureFormat(D3DFMT_DXT1), GFXFormatDXT1);
    EXPECT_EQ(GFXD3D9ReverseTextureFormat(D3DFMT_X8R8G8B8), GFXFormatR8G8B8X8);
    // An unknown format is handed back as its own number. The result may therefore lie outside the
    // enum, and a caller must check it before using it as a table index.
    EXPECT_EQ(static_cast<std::int32_t>(GFXD3D9ReverseTextureFormat(999)), 999);
}

TEST(GFXD3D9DefaultStates, WritesEveryStateOfEightStagesAndSamplers)
{
    GFXD3D9EnumTranslate();
    D3D9RecordingDevice device;
    applyD3D9DefaultStates(&device);
    // 103 render states, 8 stages of 18 states each and 8 samplers of 13 states each: 351 calls.
    ASSERT_EQ(device.calls().size(), 103u + 144u + 104u);
    EXPECT_EQ(device.countCalls("SetRenderState"), 103u);
    EXPECT_EQ(device.countCalls("SetTextureStageState"), 144u);
    EXPECT_EQ(device.countCalls("SetSamplerState"), 104u);

    const auto& states = device.renderStates();
    EXPECT_EQ(states.at(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(states.at(D3DRS_CULLMODE), 3u);
    EXPECT_EQ(states.at(D3DRS_AMBIENT), 0u);
    EXPECT_EQ(states.at(166), 0x42800000u); // point size max 64.0
    EXPECT_EQ(states.at(58), 0xFFFFFFFFu);  // stencil mask

    // First render state, then stage 0's colour operation, then stage 3's
    // texture-coordinate index, then sampler 7's anisotropy.
    const auto& calls = device.calls();
    EXPECT_EQ(calls[0].args, (std::vector<std::uint32_t>{7, 1}));
    // Calls are grouped by stage, 18 apiece, so stage s begins at 103 + s * 18. Stage 0 gets
    // operation 4, modulate.
    EXPECT_EQ(calls[103].args, (std::vector<std::uint32_t>{0, 1, 4}));
    // Stage 1 starts with its colour operation at 1, disable.
    EXPECT_EQ(calls[103 + 18].args, (std::vector<std::uint32_t>{1, 1, 1}));
    // Index 103 + 54 + 10 = 167 is the eleventh state of stage 3. The coordinate index defaults to
    // the stage's own number, here 3.
    EXPECT_EQ(calls[103 + 3 * 18 + 10].args, (std::vector<std::uint32_t>{3, 11, 3}));
    EXPECT_EQ(calls.back().name, "SetSamplerState");
    EXPECT_EQ(calls.back().args, (std::vector<std::uint32_t>{7, 13, 0}));
    // The last call sets state 13 of sampler 7, so the one three places earlier sets state 10.
    EXPECT_EQ(calls[calls.size() - 4].args, (std::vector<std::uint32_t>{7, 10, 1}));
}

TEST(GFXD3D9DefaultStates, ResetRestoresChangedStates)
{
    GFXD3D9EnumTranslate();
    D3D9RecordingDevice device;
    // Both values differ from the defaults 1 and 3, so the checks pass only if the defaults are
    // written over them.
    device.SetRenderState(D3DRS_ZENABLE, 0);
    device.SetRenderState(D3DRS_CULLMODE, 1);
    applyD3D9DefaultStates(&device);
    EXPECT_EQ(device.renderStates().at(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(device.renderStates().at(D3DRS_CULLMODE), 3u);
}

TEST(GFXD3D9DefaultStates, StageSetterTranslatesOperationsOnly)
{
    GFXD3D9EnumTranslate();
    D3D9RecordingDevice device;
    // The value 2 of an argument state passes through unchanged. Only the colour and alpha
    // operations below go through the operation table, where LERP becomes 26.
    EXPECT_EQ(setD3D9TextureStageState(&device, 0, GFXTSSColorArg1, 2), S_OK);
    EXPECT_EQ(setD3D9TextureStageState(&device, 1, GFXTSSColorOp, GFXTOPModulate), S_OK);
    EXPECT_EQ(setD3D9TextureStageState(&device, 2, GFXTSSAlphaOp, GFXTOPLERP), S_OK);
    EXPECT_EQ(setD3D9TextureStageState(&device, 2, GFXTSSTexCoordIndex, 3), S_OK);
    // State 40 is not in the table: it is refused before the API is reached, which is why just
    // four calls are recorded.
    EXPECT_EQ(setD3D9TextureStageState(&device, 2, static_cast<GFXTextureStageState>(40), 3), E_INVALIDARG);
    ASSERT_EQ(device.calls().size(), 4u);
    EXPECT_EQ(device.calls()[0].args, (std::vector<std::uint32_t>{0, 2, 2}));
    EXPECT_EQ(device.calls()[1].args, (std::vector<std::uint32_t>{1, 1, 4}));
    EXPECT_EQ(device.calls()[2].args, (std::vector<std::uint32_t>{2, 4, 26}));
    EXPECT_EQ(device.calls()[3].args, (std::vector<std::uint32_t>{2, 11, 3}));
}

TEST(D3D9RecordingDevice, ScriptedResultsAnswerInOrderPerCall)
{
    D3D9RecordingDevice device;
    // The result waits for a call of this name. The sampler call in between does not use it up,
    // the first SetRenderState does, and the second is back to S_OK. A failed call is recorded
    // like the others.
    device.scriptResult("SetRenderState", D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetSamplerState(0, 1, 1), S_OK);
    EXPECT_EQ(device.SetRenderState(D3DRS_ZENABLE, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.SetRenderState(D3DRS_ZENABLE, 0), S_OK);
    EXPECT_EQ(device.calls().size(), 3u);
}

TEST(GFXD3D9Failure, TextHasNameDescriptionAndMessage)
{
    struct Case
    {
        HRESULT hr;
        const char* message;
        const char* text;
    };
    // A null message leaves the third line empty but keeps the line break before it. A code
    // without a known name is printed in hexadecimal.
    const Case cases[] = {
        {D3DERR_INVALIDCALL, "Failed to set indices",
         "D3DERR_INVALIDCALL\nInvalid call.\nFailed to set indices"},
        {E_OUTOFMEMORY, nullptr, "E_OUTOFMEMORY\nRan out of memory.\n"},
        {static_cast<HRESULT>(0x80001234u), "x", "0x80001234\nUnknown error.\nx"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(d3d9FailureText(c.hr, c.message).c_str(), c.text);
    EXPECT_TRUE(D3D9Assert(S_OK, "never reported"));
    // S_FALSE is a success code in COM, so D3D9Assert accepts it just like S_OK.
    EXPECT_TRUE(D3D9Assert(S_FALSE, "never reported"));
}
