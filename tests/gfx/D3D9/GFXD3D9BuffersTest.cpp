/*
 * Checks which part of a Direct3D 9 buffer a lock hands out, using a recording device instead of a
 * real one. Volatile locks take successive ranges of a shared buffer, and the tests read the start
 * of the latest range after each unlock. A static lock is compared with the address in the
 * buffer's own storage.
 */
#include <gtest/gtest.h>

#include "gfx/D3D9/gfxD3D9Buffers.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

namespace
{
/// Where the buffer's last volatile range starts in the shared buffer.
std::uint32_t volatileStartOf(GFXVertexBuffer* buffer)
{
    return static_cast<GFXD3D9VertexBuffer*>(buffer)->mVolatileStart;
}
} // namespace

TEST(GFXD3D9Buffers, VolatileVertexRangesFollowEachOtherWithAGap)
{
    test::RecordedD3D9Device device;
    struct Lock
    {
        std::uint32_t first;
        std::uint32_t end;
        std::uint32_t sharedStart;
    };
    // 0 + 100, then 101 + 100; a start argument does not move the range;
    // a lock that would pass 16,384 starts over at 0.
    const Lock locks[] = {{0, 100, 0}, {0, 100, 101}, {10, 20, 202}, {0, 16384, 0}, {0, 1, 0}, {0, 16000, 2}};
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(&device, 16384, VolatileBuffer);
    // The third lock holds 10 vertices from 202, so the next could start at 213; 16,384 more do
    // not fit and it begins at 0. That fills the buffer, so the lock of 1 starts at 0 again and
    // the last one at 0 + 1 + 1 = 2.
    for (const Lock& lock : locks)
    {
        ASSERT_NE(buffer->lock(lock.first, lock.end), nullptr) << lock.end;
        buffer->unlock();
        EXPECT_EQ(volatileStartOf(buffer), lock.sharedStart) << lock.first << " " << lock.end;
    }
}

TEST(GFXD3D9Buffers, VolatileLocksPastTheSharedBuffersAreRefused)
{
    test::RecordedD3D9Device device;
    test::LogCapture log;
    GFXVertexBufferRef vertices;
    vertices.allocPositionColor(&device, 20000, VolatileBuffer);
    // 16385 lies within the 20000 vertices asked for, so it is the shared buffer's size that
    // refuses the lock.
    EXPECT_EQ(vertices->lock(0, 16385), nullptr);
    EXPECT_TRUE(log.contains("GFXD3D9VertexBuffer::lock - 16385 volatile vertices exceed the pool's 16384"));

    GFXPrimitiveBufferRef indices;
    indices.set(&device, 40000, 1, VolatileBuffer);
    EXPECT_EQ(indices->lock(0, 32769), nullptr);
    ASSERT_NE(indices->lock(0, 32768), nullptr);
    indices->unlock();
    EXPECT_EQ(static_cast<GFXD3D9PrimitiveBuffer*>(indices.getPointer())->mVolatileStart, 0u);
    // Full: the next lock starts over.
    ASSERT_NE(indices->lock(0, 6), nullptr);
    indices->unlock();
    EXPECT_EQ(static_cast<GFXD3D9PrimitiveBuffer*>(indices.getPointer())->mVolatileStart, 0u);
    ASSERT_NE(indices->lock(0, 6), nullptr);
    indices->unlock();
    // The six indices before this lock began at 0; with the gap of one the next range starts at 7.
    EXPECT_EQ(static_cast<GFXD3D9PrimitiveBuffer*>(indices.getPointer())->mVolatileStart, 7u);
}

TEST(GFXD3D9Buffers, StaticLockIsTheGivenRange)
{
    test::RecordedD3D9Device device;
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(&device, 10, StaticBuffer);
    auto* storage =
        static_cast<D3D9RecordingDevice::Buffer*>(static_cast<GFXD3D9VertexBuffer*>(buffer.getPointer())->vb);
    ASSERT_NE(storage, nullptr);
    auto* data = static_cast<std::uint8_t*>(buffer->lock(5, 8));
    ASSERT_NE(data, nullptr);
    // No shared buffer is involved: the pointer is vertex 5 of the buffer's own bytes.
    EXPECT_EQ(data, storage->bytes.data() + 5 * buffer->mVertexSize);
    buffer->unlock();
}
