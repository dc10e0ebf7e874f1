// Locking and reset handling of the Direct3D 9 buffers, and the carving of
// volatile data out of the shared pools.
#include "gfx/D3D9/gfxD3D9Buffers.h"

#include "console/console.h"
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"

GFXD3D9VertexBuffer::GFXD3D9VertexBuffer(GFXD3D9Device* device, std::uint32_t numVerts,
                                         const GFXVertexLayout& layout, std::uint32_t vertexSize,
                                         GFXBufferUsage usage)
    : GFXVertexBuffer(device, numVerts, layout, vertexSize, usage), mD3DDevice(device)
{
}

GFXD3D9VertexBuffer::~GFXD3D9VertexBuffer()
{
    if (vb)
        vb->Release();
}

IDirect3DVertexBuffer9* GFXD3D9VertexBuffer::getStorage() const
{
    return mVolatileBuffer ? mVolatileBuffer->vb : vb;
}

void* GFXD3D9VertexBuffer::lock(std::uint32_t firstVertex, std::uint32_t lastVertex)
{
    if (lastVertex < firstVertex || lastVertex > mNumVerts)
    {
        Con::errorLine("GFXD3D9VertexBuffer::lock - vertices %u to %u outside a buffer of %u", firstVertex,
                       lastVertex, mNumVerts);
        return nullptr;
    }
    void* data = nullptr;
    if (mBufferType == VolatileBuffer)
    {
        const std::uint32_t count = lastVertex - firstVertex;
        if (count > GFXD3D9Device::MaxDynamicVerts)
        {
            Con::errorLine("GFXD3D9VertexBuffer::lock - %u volatile vertices exceed the pool's %u", count,
                           GFXD3D9Device::MaxDynamicVerts);
            return nullptr;
        }
        GFXD3D9VertexBuffer* pool = mD3DDevice->findVertexBufferPool(&mVertexFormat);
        if (!pool)
            pool = mD3DDevice->createVertexBufferPool(&mVertexFormat, mVertexSize);
        if (!pool || !pool->vb)
            return nullptr;
        mVolatileBuffer = pool;
        DWORD flags = D3DLOCK_NOOVERWRITE;
        if (pool->mPoolUsed + count > GFXD3D9Device::MaxDynamicVerts)
        {
            // Start over: the draws that used the old data are queued already.
            pool->mPoolUsed = 0;
            flags = D3DLOCK_DISCARD;
        }
        mVolatileStart = pool->mPoolUsed;
        pool->mPoolUsed += count;
        if (!D3D9Assert(pool->vb->Lock(mVolatileStart * mVertexSize, count * mVertexSize, &data, flags),
                        "Failed to lock vertex buffer."))
            return nullptr;
        mLocked = pool->vb;
        return data;
    }
    if (!vb)
        return nullptr;
    const DWORD flags = mBufferType == DynamicBuffer ? D3DLOCK_DISCARD : 0;
    if (!D3D9Assert(
            vb->Lock(firstVertex * mVertexSize, (lastVertex - firstVertex) * mVertexSize, &data, flags),
            "Failed to lock vertex buffer."))
        return nullptr;
    mLocked = vb;
    return data;
}

void GFXD3D9VertexBuffer::unlock()
{
    if (!mLocked)
        return;
    D3D9Assert(mLocked->Unlock(), "Failed to unlock vertex buffer.");
    mLocked = nullptr;
}

void GFXD3D9VertexBuffer::releaseForReset()
{
    if (mBufferType != DynamicBuffer || !vb)
        return;
    vb->Release();
    vb = nullptr;
}

void GFXD3D9VertexBuffer::resurrect()
{
    if (mBufferType != DynamicBuffer || vb || !mD3DDevice->getDevice())
        return;
    D3D9Assert(mD3DDevice->getDevice()->CreateVertexBuffer(mNumVerts * mVertexSize,
                                                           D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                           D3DPOOL_DEFAULT, &vb, nullptr),
               "GFXD3D9VertexBuffer::resurrect - Failed to allocate VB");
}

GFXD3D9PrimitiveBuffer::GFXD3D9PrimitiveBuffer(GFXD3D9Device* device, std::uint32_t indexCount,
                                               std::uint32_t primitiveCount, GFXBufferUsage usage)
    : GFXPrimitiveBuffer(device, indexCount, primitiveCount, usage), mD3DDevice(device)
{
}

GFXD3D9PrimitiveBuffer::~GFXD3D9PrimitiveBuffer()
{
    if (ib && !mShared)
        ib->Release();
}

IDirect3DIndexBuffer9* GFXD3D9PrimitiveBuffer::getStorage() const
{
    return mShared ? mShared->ib : ib;
}

std::uint16_t* GFXD3D9PrimitiveBuffer::lock(std::uint32_t firstIndex, std::uint32_t lastIndex)
{
    if (lastIndex < firstIndex || lastIndex > mIndexCount)
    {
        Con::errorLine("GFXD3D9PrimitiveBuffer::lock - indices %u to %u outside a buffer of %u", firstIndex,
                       lastIndex, mIndexCount);
        return nullptr;
    }
    void* data = nullptr;
    const std::uint32_t count = lastIndex - firstIndex;
    if (mBufferType == VolatileBuffer)
    {
        GFXD3D9PrimitiveBuffer* shared = mD3DDevice->getDynamicIndexBuffer();
        if (!shared || !shared->ib || count > GFXD3D9Device::MaxDynamicIndices)
        {
            Con::errorLine("GFXD3D9PrimitiveBuffer::lock - %u volatile indices do not fit the shared buffer",
                           count);
            return nullptr;
        }
        mShared = shared;
        DWORD flags = D3DLOCK_NOOVERWRITE;
        if (shared->mSharedUsed + count > GFXD3D9Device::MaxDynamicIndices)
        {
            shared->mSharedUsed = 0;
            flags = D3DLOCK_DISCARD;
        }
        mVolatileStart = shared->mSharedUsed;
        shared->mSharedUsed += count;
        if (!D3D9Assert(shared->ib->Lock(mVolatileStart * 2, count * 2, &data, flags),
                        "Failed to lock index buffer."))
            return nullptr;
        mLocked = shared->ib;
        return static_cast<std::uint16_t*>(data);
    }
    if (!ib)
        return nullptr;
    if (!D3D9Assert(
            ib->Lock(firstIndex * 2, count * 2, &data, mBufferType == DynamicBuffer ? D3DLOCK_DISCARD : 0),
            "Failed to lock index buffer."))
        return nullptr;
    mLocked = ib;
    return static_cast<std::uint16_t*>(data);
}

void GFXD3D9PrimitiveBuffer::unlock()
{
    if (!mLocked)
        return;
    D3D9Assert(mLocked->Unlock(), "Failed to unlock index buffer.");
    mLocked = nullptr;
}

void GFXD3D9PrimitiveBuffer::bindIndices()
{
    mD3DDevice->setIndexBuffer(this);
}

void GFXD3D9PrimitiveBuffer::releaseForReset()
{
    if (mBufferType != DynamicBuffer || !ib || mShared)
        return;
    ib->Release();
    ib = nullptr;
}

void GFXD3D9PrimitiveBuffer::resurrect()
{
    if (mBufferType != DynamicBuffer || ib || mIndexCount == 0 || !mD3DDevice->getDevice())
        return;
    D3D9Assert(mD3DDevice->getDevice()->CreateIndexBuffer(
                   mIndexCount * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                   GFXD3D9IndexFormat[GFXIndexFormat16], D3DPOOL_DEFAULT, &ib, nullptr),
               "GFXD3D9PrimitiveBuffer::resurrect - Failed to allocate an index buffer.");
}
