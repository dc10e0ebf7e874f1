// Primitive buffers: 16-bit vertex indices plus a table of records that say
// how to draw ranges of them. The device back end supplies the storage.
//
// Contract: main thread only. A lock the back end cannot serve hands out
// null; callers test it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"
#include "gfx/gfxVertexBuffer.h"

/// One drawable range of a primitive buffer.
struct GFXPrimitiveRecord
{
    GFXPrimType type = static_cast<GFXPrimType>(0);
    std::uint32_t startVertex = 0;
    std::uint32_t minIndex = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t numPrims = 0;
    std::uint32_t numVertices = 0;
};

class GFXPrimitiveBuffer : public StrongRefBase, public GFXResource
{
public:
    GFXPrimitiveBuffer(GFXDevice* device, std::uint32_t indexCount, std::uint32_t primitiveCount,
                       GFXBufferUsage usage);

    /// The indices [first, last); null when it cannot lock.
    virtual std::uint16_t* lock(std::uint32_t firstIndex, std::uint32_t lastIndex) = 0;
    virtual void unlock() = 0;
    /// Makes the buffer the device's current index buffer.
    virtual void bindIndices() = 0;

    /// "indexCount: %6d primCount: %6d refCount: %d path: %s".
    String describeResource() override;

    std::uint32_t mIndexCount;
    std::uint32_t mPrimitiveCount;
    GFXBufferUsage mBufferType;
    /// mPrimitiveCount zeroed records; null when the count is 0.
    std::unique_ptr<GFXPrimitiveRecord[]> mPrimitiveArray;
    GFXDevice* mDevice;
};

class GFXPrimitiveBufferRef : public StrongRef<GFXPrimitiveBuffer>
{
public:
    using StrongRef<GFXPrimitiveBuffer>::StrongRef;
    using StrongRef<GFXPrimitiveBuffer>::operator=;

    /// Holds a new buffer of the device (nothing when it makes none). The
    /// description is for debugging only and is not kept.
    void set(GFXDevice* device, std::uint32_t indexCount, std::uint32_t primitiveCount, GFXBufferUsage usage,
             const char* description = nullptr);
};
