// Locking and reset handling of the Direct3D 9 buffers, and the carving of
// volatile data out of the shared pools.
#include "gfx/D3D9/gfxD3D9Buffers.h"

#include "console/console.h"
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"

// No Direct3D storage is made here: vb stays null until it is assigned from outside or, for a
// dynamic buffer, until resurrect() creates it.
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

// The range is half open: lastVertex is one past the end, so it may equal mNumVerts. On a static
// or dynamic buffer with 32-byte vertices, lock(10, 14) maps 128 bytes from byte 320. A volatile
// buffer passes the same range check but then takes 14 vertices from the pool.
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
        // A volatile lock takes `lastVertex` vertices from the pool's fill
        // position; the first argument does not move it. More than the pool
        // holds would be written past its end, so it is refused.
        const std::uint32_t count = lastVertex;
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
        // Holding the pool keeps it alive and makes getStorage() return it, so draws bind the
        // buffer the data went into.
        mVolatileBuffer = pool;
        // NOOVERWRITE promises Direct3D that no vertex a queued draw may still read is touched, so
        // the lock need not wait. Each range therefore has to start past those handed out since
        // the last discard.
        DWORD flags = D3DLOCK_NOOVERWRITE;
        std::uint32_t start = pool->mPoolUsed;
        // With a pool of 1000 vertices and a fill position of 901, a request for 99 still fits,
        // while 100 would reach 1001 and restarts at 0.
        if (start + count > GFXD3D9Device::MaxDynamicVerts)
        {
            // Start over: the draws that used the old data are queued already.
            start = 0;
            flags = D3DLOCK_DISCARD;
        }
        mVolatileStart = start;
        // One vertex stays free between ranges.
        pool->mPoolUsed = start + count + 1;
        if (!D3D9Assert(pool->vb->Lock(start * mVertexSize, count * mVertexSize, &data, flags),
                        "Unable to lock vertex buffer."))
            return nullptr;
        // unlock() must reach the very buffer that was mapped, the pool's here and vb further
        // down. There is room for one pending lock, so unlock() has to come before the next
        // lock().
        mLocked = pool->vb;
        return data;
    }
    if (!vb)
        return nullptr;
    // Discarding avoids a wait for the GPU but gives up the old contents, so a partial lock of a
    // dynamic buffer does not preserve the vertices outside its range.
    const DWORD flags = mBufferType == DynamicBuffer ? D3DLOCK_DISCARD : 0;
    if (!D3D9Assert(
            vb->Lock(firstVertex * mVertexSize, (lastVertex - firstVertex) * mVertexSize, &data, flags),
            "Unable to lock vertex buffer."))
        return nullptr;
    mLocked = vb;
    return data;
}

// mLocked is set only once a lock has succeeded, so calling this after a failed lock does nothing.
void GFXD3D9VertexBuffer::unlock()
{
    if (!mLocked)
        return;
    D3D9Assert(mLocked->Unlock(), "Unable to unlock vertex buffer.");
    mLocked = nullptr;
}

// Direct3D 9 cannot reset a device while default-pool resources exist, so dynamic storage has to
// go first. The null left in vb is what tells resurrect() to create it again.
void GFXD3D9VertexBuffer::releaseForReset()
{
    if (mBufferType != DynamicBuffer || !vb)
        return;
    vb->Release();
    vb = nullptr;
}

// The new storage has the old size but undefined contents, so the vertices must be written again.
// A vb that still exists is left alone, which keeps a repeated call from leaking it.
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

// With mShared set, the indices live in the shared buffer, whose reference the StrongRef drops by
// itself.
GFXD3D9PrimitiveBuffer::~GFXD3D9PrimitiveBuffer()
{
    if (ib && !mShared)
        ib->Release();
}

IDirect3DIndexBuffer9* GFXD3D9PrimitiveBuffer::getStorage() const
{
    return mShared ? mShared->ib : ib;
}

// Indices are 16 bits wide, hence the factor 2 in the byte offsets and sizes. lock(6, 12) maps 12
// bytes from byte 12 of a static or dynamic buffer, but 12 indices, or 24 bytes, at the fill
// position for a volatile one.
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
        // As with vertices: `lastIndex` indices from the fill position, and
        // never more than the shared buffer holds.
        GFXD3D9PrimitiveBuffer* shared = mD3DDevice->getDynamicIndexBuffer();
        if (!shared || !shared->ib || lastIndex > GFXD3D9Device::MaxDynamicIndices)
        {
            Con::errorLine("GFXD3D9PrimitiveBuffer::lock - %u volatile indices do not fit the shared buffer",
                           lastIndex);
            return nullptr;
        }
        mShared = shared;
        DWORD flags = D3DLOCK_NOOVERWRITE;
        std::uint32_t start = shared->mSharedUsed;
        if (start + lastIndex > GFXD3D9Device::MaxDynamicIndices)
        {
            start = 0;
            flags = D3DLOCK_DISCARD;
        }
        mVolatileStart = start;
        // When a range ends exactly at the limit, this leaves the fill position one past it, so
        // the next lock is certain to start over with a discard.
        shared->mSharedUsed = start + lastIndex + 1;
        if (!D3D9Assert(shared->ib->Lock(start * 2, lastIndex * 2, &data, flags),
                        "GFXD3D9PrimitiveBuffer::lock - Could not lock primitive buffer."))
            return nullptr;
        mLocked = shared->ib;
        return static_cast<std::uint16_t*>(data);
    }
    if (!ib)
        return nullptr;
    if (!D3D9Assert(
            ib->Lock(firstIndex * 2, count * 2, &data, mBufferType == DynamicBuffer ? D3DLOCK_DISCARD : 0),
            "GFXD3D9PrimitiveBuffer::lock - Could not lock primitive buffer."))
        return nullptr;
    mLocked = ib;
    return static_cast<std::uint16_t*>(data);
}

void GFXD3D9PrimitiveBuffer::unlock()
{
    if (!mLocked)
        return;
    // A failed index unlock changes nothing the next lock depends on.
    mLocked->Unlock();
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
    // An empty buffer is skipped because Direct3D cannot create an index buffer of length 0.
    if (mBufferType != DynamicBuffer || ib || mIndexCount == 0 || !mD3DDevice->getDevice())
        return;
    D3D9Assert(mD3DDevice->getDevice()->CreateIndexBuffer(
                   mIndexCount * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                   GFXD3D9IndexFormat[GFXIndexFormat16], D3DPOOL_DEFAULT, &ib, nullptr),
               "GFXD3D9PrimitiveBuffer::resurrect - Failed to allocate an index buffer.");
}
