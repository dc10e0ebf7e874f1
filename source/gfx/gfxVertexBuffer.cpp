// The device-independent part of vertex buffers and their handle.
#include "gfx/gfxVertexBuffer.h"

#include "gfx/gfxDevice.h"

// Takes a plain integer, so a value outside the enum is possible and is named "Unknown".
const char* getBufferUsageName(std::int32_t usage)
{
    switch (usage)
    {
    case StaticBuffer:
        return "Static";
    case DynamicBuffer:
        return "Dynamic";
    case VolatileBuffer:
        return "Volatile";
    default:
        return "Unknown";
    }
}

String GFXVertexBuffer::describeResource()
{
    return String::format("numVerts: %i vertSize: %i bufferType: %s", static_cast<int>(mNumVerts),
                          static_cast<int>(mVertexSize), getBufferUsageName(mBufferType));
}

// With no device the handle is assigned null, so callers must test it before use.
void GFXVertexBufferRef::set(GFXDevice* device, std::uint32_t numVerts, GFXVertexLayout* layout,
                             std::uint32_t vertexSize, GFXBufferUsage usage)
{
    GFXVertexBuffer* buffer =
        device ? device->allocVertexBuffer(numVerts, layout, vertexSize, usage) : nullptr;
    *this = buffer;
}

// The vertex size is passed apart from the layout and not derived from it, so the 16 must change
// whenever that layout does.
void GFXVertexBufferRef::allocPositionColor(GFXDevice* device, std::uint32_t numVerts, GFXBufferUsage usage)
{
    set(device, numVerts, GFXVertexLayout::getPositionColor(), 16, usage);
}

// As with allocPositionColor, the 24 has to stay in step with the layout given beside it.
void GFXVertexBufferRef::allocPosColorTexVertexBuffer(GFXDevice* device, std::uint32_t numVerts,
                                                      GFXBufferUsage usage)
{
    set(device, numVerts, GFXVertexLayout::getPosColorTexVertexFormat(), 24, usage);
}
