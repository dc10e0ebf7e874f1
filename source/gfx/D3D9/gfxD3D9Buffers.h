// Vertex and index buffers of the Direct3D 9 device. Volatile buffers have
// no storage of their own: each lock carves its vertices out of a pool
// buffer per layout (indices out of one shared index buffer), and draws add
// the carved start to their start vertex or index.
//
// Contract: main thread only. A lock that fails or asks for more than a
// buffer holds hands out null with an error line.
#pragma once

#include <cstdint>

#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "shim/d3d9/d3d9.h"

class GFXD3D9Device;

class GFXD3D9VertexBuffer : public GFXVertexBuffer
{
public:
    GFXD3D9VertexBuffer(GFXD3D9Device* device, std::uint32_t numVerts, const GFXVertexLayout& layout,
                        std::uint32_t vertexSize, GFXBufferUsage usage);
    ~GFXD3D9VertexBuffer() override;

    void* lock(std::uint32_t firstVertex, std::uint32_t lastVertex) override;
    void unlock() override;
    void prepare() override {}
    /// Dynamic buffers give their storage back before a reset.
    void releaseForReset() override;
    void resurrect() override;

    /// The storage draws bind: the pool's for a volatile buffer.
    IDirect3DVertexBuffer9* getStorage() const;

    IDirect3DVertexBuffer9* vb = nullptr;
    /// Vertices handed out since the pool was last discarded (pools only).
    std::uint32_t mPoolUsed = 0;

private:
    GFXD3D9Device* mD3DDevice;
    StrongRef<GFXD3D9VertexBuffer> mVolatileBuffer;
    IDirect3DVertexBuffer9* mLocked = nullptr;
};

class GFXD3D9PrimitiveBuffer : public GFXPrimitiveBuffer
{
public:
    GFXD3D9PrimitiveBuffer(GFXD3D9Device* device, std::uint32_t indexCount, std::uint32_t primitiveCount,
                           GFXBufferUsage usage);
    ~GFXD3D9PrimitiveBuffer() override;

    std::uint16_t* lock(std::uint32_t firstIndex, std::uint32_t lastIndex) override;
    void unlock() override;
    void bindIndices() override;
    void releaseForReset() override;
    void resurrect() override;

    IDirect3DIndexBuffer9* getStorage() const;
    /// A volatile buffer keeps the shared index buffer alive and uses its
    /// storage.
    void useSharedStorage(GFXD3D9PrimitiveBuffer* shared) { mShared = shared; }

    IDirect3DIndexBuffer9* ib = nullptr;
    /// Where a volatile buffer's indices start in the shared buffer.
    std::uint32_t mVolatileStart = 0;
    /// Indices handed out since the shared buffer was last discarded.
    std::uint32_t mSharedUsed = 0;

private:
    GFXD3D9Device* mD3DDevice;
    StrongRef<GFXD3D9PrimitiveBuffer> mShared;
    IDirect3DIndexBuffer9* mLocked = nullptr;
};
