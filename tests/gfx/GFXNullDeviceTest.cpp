/*
 * Checks a device that has no graphics API behind it: it lists one adapter, hands out writable
 * memory for buffer locks and gives fixed or null answers to most other requests. A test builds
 * the device on the stack before the references to its buffers, targets and blocks, so those are
 * released while it still exists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxCardProfiler.h"
#include "support/logCapture.h"

TEST(GFXNullDevice, AdapterHasOneWindowedMode)
{
    Vector<GFXAdapter*> adapters;
    GFXNullDevice::enumerateAdapters(adapters);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_STREQ(adapters[0]->getName(), "GFX Null Device");
    EXPECT_EQ(adapters[0]->mType, NullDevice);
    ASSERT_EQ(adapters[0]->mAvailableModes.size(), 1u);
    EXPECT_STREQ(adapters[0]->mAvailableModes[0].toString().c_str(), "800 600 false 32 60 0");
    // The vector holds raw pointers, so the adapter is the caller's to free.
    delete adapters[0];
}

TEST(GFXNullDevice, LocksHandOutScratchMemory)
{
    GFXNullDevice device;
    GFXVertexBufferRef vertices;
    vertices.set(&device, 64, GFXVertexLayout::getPosVertex(), 32, DynamicBuffer);
    // The range runs from the first vertex to one past the last: 10 to 20 is ten vertices of 32
    // bytes, the 320 bytes filled below.
    auto* bytes = static_cast<std::uint8_t*>(vertices->lock(10, 20));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0xAB, 320); // the sanitizer checks the size
    vertices->unlock();

    test::LogCapture log;
    // A start after the end gives null, and so does an end of 65, one past the 64 vertices.
    EXPECT_EQ(vertices->lock(20, 10), nullptr);
    EXPECT_EQ(vertices->lock(0, 65), nullptr);
    EXPECT_TRUE(log.contains("GFXNullVertexBuffer::lock - vertices 0 to 65 outside a buffer of 64"));

    GFXPrimitiveBufferRef indices;
    indices.set(&device, 6, 1, StaticBuffer);
    std::uint16_t* index = indices->lock(0, 6);
    ASSERT_NE(index, nullptr);
    index[5] = 7;
    indices->unlock();
    EXPECT_EQ(indices->lock(0, 7), nullptr);
}

TEST(GFXNullDevice, AnswersWithoutAnAPI)
{
    GFXNullDevice device;
    EXPECT_EQ(GFXDevice::get(), &device);
    EXPECT_FALSE(GFXDevice::devicePresent());
    EXPECT_EQ(device.allocTextureTarget(), nullptr);
    EXPECT_EQ(device.createShader(), nullptr);
    EXPECT_EQ(device.createOcclusionQuery(), nullptr);
    EXPECT_EQ(device.allocVertexDecl(GFXVertexLayout::getPosVertex()), nullptr);
    EXPECT_EQ(device.getClipRect(), RectI(0, 0, 800, 800));
    EXPECT_TRUE(device.currentFrameTexture().isNull());
    EXPECT_STREQ(device.getCardProfiler()->getCardString().c_str(), "GFX Null Device Card");

    StrongRef<GFXWindowTarget> window(device.allocWindowTarget(nullptr));
    EXPECT_EQ(window->getSize(), Point2I(1, 1));

    // Drawing and clearing change no statistics.
    device.clear(7, ColorI(0, 0, 0, 0), 1.0f, 0);
    device.drawPrimitive(GFXTriangleList, 0, 10);
    EXPECT_EQ(device.getDeviceStatistics().drawCalls, 0u);
    EXPECT_EQ(device.getDeviceStatistics().polyCount, 0u);

    GFXStateBlockSpec spec;
    spec.setBlending(true);
    const GFXStateBlockRef block = device.acquireStateBlock(spec);
    // The block ignores the requested description: blending was asked for, yet it holds a default
    // description and a hash of zero.
    EXPECT_EQ(block->hashValue(), 0u);
    EXPECT_TRUE(block->description() == GFXStateBlockSpec());
}
