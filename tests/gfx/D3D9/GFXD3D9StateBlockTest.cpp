/*
 * Activates state blocks on a recorded Direct3D 9 device and checks which state calls are sent. A
 * block gets its device and spec at construction, and activate receives the block that was active
 * before, or null, and sends the differences. The tests clear the call log between activations, so
 * each count belongs to one step.
 */
#include <gtest/gtest.h>

#include <limits>

#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9StateBlock.h"
#include "support/recordedD3D9Device.h"

namespace
{
// Calls a full activation makes: 30 render states, ten states for each of eight texture stages,
// and eight states per sampler.
constexpr std::size_t StateBlockRenderStates = 30;
constexpr std::size_t StateBlockStageStates = 8 * 10;
constexpr std::size_t StateBlockSamplerStates = 8;
} // namespace

TEST(GFXD3D9StateBlock, FirstActivationSendsEveryStateForTheSamplerCount)
{
    // Render and stage counts stay the same while sampler calls grow with the device: 0, then 4 *
    // 8 = 32, then 16 * 8 = 128.
    for (std::uint32_t samplers : {0u, 4u, 16u})
    {
        test::RecordedD3D9Device device;
        device.setSamplerCount(samplers);
        GFXStateBlockSpec spec;
        GFXD3D9StateBlock block(spec, &device.api, &device);
        block.activate(nullptr);
        EXPECT_EQ(device.api.countCalls("SetRenderState"), StateBlockRenderStates);
        EXPECT_EQ(device.api.countCalls("SetTextureStageState"), StateBlockStageStates);
        EXPECT_EQ(device.api.countCalls("SetSamplerState"), StateBlockSamplerStates * samplers) << samplers;

        // The same block again sends nothing.
        device.api.clearCalls();
        block.activate(&block);
        EXPECT_TRUE(device.api.calls().empty());
    }
}

TEST(GFXD3D9StateBlock, OnlyDifferingStatesAreSent)
{
    test::RecordedD3D9Device device;
    GFXStateBlockSpec spec;
    GFXD3D9StateBlock before(spec, &device.api, &device);

    GFXStateBlockSpec noBlue = spec;
    noBlue.colorWriteBlue = false;
    GFXD3D9StateBlock after(noBlue, &device.api, &device);
    // Blue is bit value 4 in the write mask, so the full mask 15 drops to the 11 sent below.
    EXPECT_EQ(before.colorWriteMask() - after.colorWriteMask(), 4u);
    after.activate(&before);
    ASSERT_EQ(device.api.calls().size(), 1u);
    EXPECT_EQ(device.api.calls()[0].args, (std::vector<std::uint32_t>{D3DRS_COLORWRITEENABLE, 11}));

    // A defined flag changes the hash but nothing that is sent.
    device.api.clearCalls();
    GFXStateBlockSpec defined = spec;
    defined.zDefined = true;
    GFXD3D9StateBlock definedBlock(defined, &device.api, &device);
    EXPECT_NE(definedBlock.hashValue(), before.hashValue());
    definedBlock.activate(&before);
    EXPECT_TRUE(device.api.calls().empty());

    // -0.0 is another bit pattern than 0.0.
    GFXStateBlockSpec negativeZero = spec;
    // The two zeros compare equal as floats, so the bias is sent only if its bits are compared.
    negativeZero.zBias = -0.0f;
    GFXD3D9StateBlock biased(negativeZero, &device.api, &device);
    biased.activate(&before);
    ASSERT_EQ(device.api.calls().size(), 1u);
    EXPECT_EQ(device.api.calls()[0].args,
              (std::vector<std::uint32_t>{D3DRS_DEPTHBIAS, D3D9RecordingDevice::bits(-0.0f)}));
}

TEST(GFXD3D9StateBlock, TranslatedValuesAndSamplersPastTheStages)
{
    test::RecordedD3D9Device device;
    // The count must exceed 9, or sampler 9 changed below would lie outside what is sent.
    device.setSamplerCount(16);
    GFXStateBlockSpec spec;
    GFXD3D9StateBlock plain(spec, &device.api, &device);

    GFXStateBlockSpec changed = spec;
    changed.cullMode = GFXCullNone;
    // The red, green, blue, alpha bytes are packed with alpha on top, giving 0x44112233.
    changed.textureFactor = ColorI(0x11, 0x22, 0x33, 0x44);
    changed.samplers[9].minFilter = GFXTextureFilterPoint;
    // Stage states exist for 0 to 7, so this change produces no call.
    changed.samplers[9].textureColorOp = GFXTOPModulate;
    changed.samplers[2].mipLODBias = std::numeric_limits<float>::quiet_NaN();
    GFXD3D9StateBlock block(changed, &device.api, &device);
    block.activate(&plain);

    EXPECT_EQ(device.api.argsOf("SetRenderState"),
              (std::vector<std::vector<std::uint32_t>>{{D3DRS_CULLMODE, GFXD3D9CullMode[GFXCullNone]},
                                                       {D3DRS_TEXTUREFACTOR, 0x44112233u}}));
    // Stage records stop at 7; sampler 9 still gets its filter.
    EXPECT_EQ(device.api.countCalls("SetTextureStageState"), 0u);
    EXPECT_EQ(device.api.argsOf("SetSamplerState"),
              (std::vector<std::vector<std::uint32_t>>{
                  {2, D3DSAMP_MIPMAPLODBIAS, D3D9RecordingDevice::bits(changed.samplers[2].mipLODBias)},
                  {9, D3DSAMP_MINFILTER, GFXD3D9TextureFilter[GFXTextureFilterPoint]}}));

    // A NaN bias never equals itself, so it is sent again.
    device.api.clearCalls();
    // Compared with itself, the block repeats just the bias of sampler 2.
    block.activate(&block);
    EXPECT_EQ(device.api.countCalls("SetSamplerState"), 1u);
}
