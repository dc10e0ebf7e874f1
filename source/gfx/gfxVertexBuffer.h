// Vertex buffers: a block of vertices in the device, filled by locking and
// bound to the device's vertex streams. The device back end supplies the
// storage.
//
// Contract: main thread only. A lock the back end cannot serve hands out
// null; callers test it.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "gfx/gfxResource.h"
#include "gfx/gfxVertexLayout.h"

class GFXDevice;

/// How a buffer is filled and how long its content lives.
enum GFXBufferUsage : std::int32_t
{
    /// Filled once; survives device resets.
    StaticBuffer = 0,
    /// Refilled as a whole; released before a reset and recreated empty.
    DynamicBuffer = 1,
    /// Filled for immediate use; valid until later volatile writes.
    VolatileBuffer = 2,
};

/// "Static", "Dynamic", "Volatile" or "Unknown".
const char* getBufferUsageName(std::int32_t usage);

class GFXVertexBuffer : public StrongRefBase, public GFXResource
{
public:
    GFXVertexBuffer(GFXDevice* device, std::uint32_t numVerts, const GFXVertexLayout& layout,
                    std::uint32_t vertexSize, GFXBufferUsage usage)
        : mNumVerts(numVerts), mVertexFormat(layout), mVertexSize(vertexSize), mBufferType(usage),
          mDevice(device)
    {
    }

    /// The bytes of vertices [first, last); null when it cannot lock.
    virtual void* lock(std::uint32_t firstVertex, std::uint32_t lastVertex) = 0;
    virtual void unlock() = 0;
    virtual void prepare() = 0;

    /// "numVerts: %i vertSize: %i bufferType: %s".
    String describeResource() override;

    std::uint32_t mNumVerts;
    GFXVertexLayout mVertexFormat;
    std::uint32_t mVertexSize;
    GFXBufferUsage mBufferType;
    GFXDevice* mDevice;
    /// Where a volatile buffer starts inside shared dynamic storage; 0 else.
    std::uint32_t mVolatileStart = 0;
};

class GFXVertexBufferRef : public StrongRef<GFXVertexBuffer>
{
public:
    using StrongRef<GFXVertexBuffer>::StrongRef;
    using StrongRef<GFXVertexBuffer>::operator=;

    /// Holds a new buffer of the device (or nothing when it makes none).
    void set(GFXDevice* device, std::uint32_t numVerts, GFXVertexLayout* layout, std::uint32_t vertexSize,
             GFXBufferUsage usage);
    void allocPositionColor(GFXDevice* device, std::uint32_t numVerts, GFXBufferUsage usage);
    void allocPosColorTexVertexBuffer(GFXDevice* device, std::uint32_t numVerts, GFXBufferUsage usage);
};
