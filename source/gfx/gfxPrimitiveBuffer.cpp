// The device-independent part of primitive buffers and their handle.
#include "gfx/gfxPrimitiveBuffer.h"

#include "gfx/gfxDevice.h"

// Stores the counts and makes the record table only; the storage for the indices is left to the
// derived class. With a primitiveCount of 0, mPrimitiveArray stays null.
GFXPrimitiveBuffer::GFXPrimitiveBuffer(GFXDevice* device, std::uint32_t indexCount,
                                       std::uint32_t primitiveCount, GFXBufferUsage usage)
    : mIndexCount(indexCount), mPrimitiveCount(primitiveCount), mBufferType(usage), mDevice(device)
{
    if (primitiveCount > 0)
        mPrimitiveArray.reset(new GFXPrimitiveRecord[primitiveCount]());
}

// The counts are padded to six places, so 36 prints with four spaces before it. The path is left
// empty.
String GFXPrimitiveBuffer::describeResource()
{
    return String::format("indexCount: %6d primCount: %6d refCount: %d path: %s",
                          static_cast<int>(mIndexCount), static_cast<int>(mPrimitiveCount),
                          static_cast<int>(getRefCount()), "");
}

void GFXPrimitiveBufferRef::set(GFXDevice* device, std::uint32_t indexCount, std::uint32_t primitiveCount,
                                GFXBufferUsage usage, const char*)
{
    // A null device gives a null buffer, so the assignment below then just releases the one held
    // before.
    GFXPrimitiveBuffer* buffer =
        device ? device->allocPrimitiveBuffer(indexCount, primitiveCount, usage) : nullptr;
    *this = buffer;
}
