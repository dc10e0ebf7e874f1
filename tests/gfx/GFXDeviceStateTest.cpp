#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/util/crc.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxDevice.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

using StateLogDevice = test::GFXRecordingDevice;

TEST(GFXDeviceState, EqualDescriptionsShareOneBlock)
{
    StateLogDevice device;
    GFXStateBlockSpec spec;
    spec.setCulling(GFXCullNone);
    const GFXStateBlockRef a = device.acquireStateBlock(spec);
    const GFXStateBlockRef b = device.acquireStateBlock(spec);
    EXPECT_EQ(a.getPointer(), b.getPointer());
    EXPECT_EQ(device.builds, 1u);
    EXPECT_EQ(device.getStateBlockCacheSize(), 1u);

    GFXStateBlockSpec other;
    other.setCulling(GFXCullCW);
    EXPECT_NE(device.acquireStateBlock(other).getPointer(), a.getPointer());
    EXPECT_EQ(device.getStateBlockCacheSize(), 2u);
}

TEST(GFXDeviceState, BlocksAreCachedByTheRequestedDescription)
{
    // The null device builds blocks that all describe the default state;
    // the cache still tells requests apart by what was asked for.
    GFXNullDevice device;
    GFXStateBlockSpec a;
    GFXStateBlockSpec b;
    b.setBlending(true);
    const GFXStateBlockRef first = device.acquireStateBlock(a);
    const GFXStateBlockRef second = device.acquireStateBlock(b);
    EXPECT_NE(first.getPointer(), second.getPointer());
    EXPECT_EQ(device.acquireStateBlock(b).getPointer(), second.getPointer());
    EXPECT_EQ(device.getStateBlockCacheSize(), 2u);
}

namespace
{
// The zero-started CRC register after the four little-endian bytes of value
// and then zeros bytes of zero: linear in value.
std::uint32_t crcOfWord(std::uint32_t value, std::size_t zeros)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, &value, 4);
    return calculateCrc32(bytes, 4 + zeros, 0);
}

// A change of stencilMask and a matching change of the stencil write mask
// (the next field of the hashed image) that leave the CRC-32 as it was:
// solves crcOfWord(v, 0) == crcOfWord(u, 4) for v by elimination.
std::uint32_t collidingWriteMaskChange(std::uint32_t maskChange)
{
    const std::uint32_t target = crcOfWord(maskChange, 4);
    std::uint32_t rows[32];
    std::uint32_t picks[32];
    for (int bit = 0; bit < 32; ++bit)
    {
        rows[bit] = crcOfWord(1u << bit, 0);
        picks[bit] = 1u << bit;
    }
    // Reduce to an echelon basis, remembering which inputs make each row.
    std::uint32_t basis[32] = {};
    std::uint32_t basisPicks[32] = {};
    for (int i = 0; i < 32; ++i)
    {
        std::uint32_t row = rows[i];
        std::uint32_t pick = picks[i];
        for (int b = 31; b >= 0 && row; --b)
        {
            if (!(row >> b & 1u))
                continue;
            if (!basis[b])
            {
                basis[b] = row;
                basisPicks[b] = pick;
                row = 0;
                break;
            }
            row ^= basis[b];
            pick ^= basisPicks[b];
        }
    }
    std::uint32_t rest = target;
    std::uint32_t answer = 0;
    for (int b = 31; b >= 0; --b)
        if (rest >> b & 1u)
        {
            rest ^= basis[b];
            answer ^= basisPicks[b];
        }
    EXPECT_EQ(rest, 0u);
    return answer;
}
} // namespace

TEST(GFXDeviceState, EqualHashesStillGiveTwoBlocks)
{
    GFXStateBlockSpec a;
    GFXStateBlockSpec b;
    b.stencilMask ^= 1u;
    b.stencilWriteMask ^= collidingWriteMaskChange(1u);
    ASSERT_FALSE(a == b);
    ASSERT_EQ(a.computeHash(), b.computeHash());

    StateLogDevice device;
    const GFXStateBlockRef first = device.acquireStateBlock(a);
    const GFXStateBlockRef second = device.acquireStateBlock(b);
    EXPECT_NE(first.getPointer(), second.getPointer());
    EXPECT_TRUE(second->description() == b);
    EXPECT_EQ(device.acquireStateBlock(a).getPointer(), first.getPointer());
    EXPECT_EQ(device.getStateBlockCacheSize(), 2u);
}

TEST(GFXDeviceState, SettingTheCurrentBlockCancelsAPendingChange)
{
    StateLogDevice device;
    GFXStateBlockSpec a;
    GFXStateBlockSpec b;
    b.setDepth(false);
    const GFXStateBlockRef blockA = device.acquireStateBlock(a);
    const GFXStateBlockRef blockB = device.acquireStateBlock(b);

    device.setStateBlock(blockA);
    device.applyPendingState(false);
    EXPECT_EQ(device.log, (std::vector<std::string>{"block"}));
    EXPECT_EQ(device.getStateBlock(), blockA.getPointer());

    device.log.clear();
    device.setStateBlock(blockB);
    device.setStateBlock(blockA);
    device.applyPendingState(false);
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(device.getStateBlock(), blockA.getPointer());

    device.setStateBlockBySpec(b);
    device.applyPendingState(false);
    EXPECT_EQ(device.getStateBlock(), blockB.getPointer());
}

TEST(GFXDeviceState, ApplicationOrderAndForcedResend)
{
    StateLogDevice device;
    DeviceLight light;
    device.setLight(2, &light);
    device.setLightMaterial(DeviceLightMaterial());
    device.setStateBlockBySpec(GFXStateBlockSpec());
    device.setViewMatrix(MatrixF(true));
    device.setWorldMatrix(MatrixF(true));
    device.setProjectionMatrix(MatrixF(true));
    device.applyPendingState(false);
    EXPECT_EQ(device.log,
              (std::vector<std::string>{"matrix3", "matrix256", "matrix2", "block", "material", "light2+"}));

    // Nothing changed: nothing applied.
    device.log.clear();
    device.applyPendingState(false);
    EXPECT_TRUE(device.log.empty());

    // Forced: matrices, declaration, four streams with frequencies, the
    // block, sixteen samplers, material and eight lights.
    device.applyPendingState(true);
    ASSERT_EQ(device.log.size(), 3u + 1u + 8u + 1u + 16u + 1u + 8u);
    EXPECT_EQ(device.log[3], "decl");
    EXPECT_EQ(device.log[4], "stream0-");
    EXPECT_EQ(device.log[5], "frequency0=0");
    EXPECT_EQ(device.log[12], "block!");
    EXPECT_EQ(device.log[13], "texture0-");
    EXPECT_EQ(device.log[29], "material");
    EXPECT_EQ(device.log[32], "light2+");
    EXPECT_EQ(device.log[33], "light3-");
}

TEST(GFXDeviceState, NullLightDisablesAndKeepsRecord)
{
    StateLogDevice device;
    DeviceLight light;
    light.range = 7.0f;
    device.setLight(0, &light);
    device.applyPendingState(false);
    device.log.clear();
    device.setLight(0, nullptr);
    device.applyPendingState(false);
    EXPECT_EQ(device.log, (std::vector<std::string>{"light0-"}));
}

TEST(GFXDeviceState, AmbientColourDoesNotDirtyTheState)
{
    StateLogDevice device;
    device.setGlobalAmbientColor(ColorF(1.0f, 0.5f, 0.25f));
    EXPECT_FALSE(device.isStateDirty());
    EXPECT_EQ(device.getGlobalAmbientColor(), ColorF(1.0f, 0.5f, 0.25f));
}

TEST(GFXDeviceState, WorldStackRefusesOverflowAndUnderflow)
{
    StateLogDevice device;
    test::LogCapture log;
    device.popWorldMatrix();
    EXPECT_TRUE(log.contains("GFXDevice::popWorldMatrix - world matrix stack underflow"));
    EXPECT_EQ(device.getWorldStackDepth(), 0);

    MatrixF scaled(true);
    scaled.scale(Point3F(2.0f, 2.0f, 2.0f));
    device.setWorldMatrix(scaled);
    for (int i = 0; i < GFXDevice::WorldStackSize - 1; ++i)
        device.pushWorldMatrix();
    EXPECT_EQ(device.getWorldStackDepth(), GFXDevice::WorldStackSize - 1);
    EXPECT_EQ(device.getWorldMatrix(), scaled);
    log.clear();
    device.pushWorldMatrix();
    EXPECT_TRUE(log.contains("GFXDevice::pushWorldMatrix - world matrix stack overflow"));
    EXPECT_EQ(device.getWorldStackDepth(), GFXDevice::WorldStackSize - 1);

    device.multiplyWorldMatrix(scaled);
    MatrixF expected = scaled;
    expected.mul(scaled);
    EXPECT_EQ(device.getWorldMatrix(), expected);
    device.popWorldMatrix();
    EXPECT_EQ(device.getWorldMatrix(), scaled);
}

TEST(GFXDeviceState, LightStageOutOfRangeIsRefused)
{
    StateLogDevice device;
    test::LogCapture log;
    DeviceLight light;
    device.setLight(8, &light);
    EXPECT_TRUE(log.contains("GFXDevice::setLight - light stage 8 out of range"));
    EXPECT_FALSE(device.isStateDirty());
}
