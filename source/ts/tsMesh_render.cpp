// The interleaved vertex array of a mesh and its device buffers.
#include <algorithm>
#include <cstring>

#include "gfx/gfxDevice.h"
#include "ts/tsMesh.h"

void TSMesh::buildVertexArray()
{
    buildVertexArrayFrom(positions, normals);
}

void TSMesh::buildVertexArrayFrom(const std::vector<Point3F>& positionSource,
                                  const std::vector<Point3F>& normalSource)
{
    if (vertexArray.isReady())
        return;
    vertexCount = static_cast<std::uint32_t>(positionSource.size());
    vertexArray.set(nullptr, 0, 0);
    vertexArray.setReady(true);
    if (vertexCount)
    {
        hasColors = !colors.empty();
        hasTexCoords2 = !texCoords2.empty();
        std::uint8_t* block = TSMeshVertexArray::allocate(std::size_t(vertexCount) * vertexSize);
        vertexArray.set(block, vertexSize, vertexCount);
        const auto* swizzle = GFXDevice::smGFXVertexColorSwizzle;
        for (std::uint32_t i = 0; i < vertexCount; ++i)
        {
            std::uint8_t* record = block + std::size_t(i) * vertexSize;
            std::memcpy(static_cast<void*>(record + OffsetPosition), &positionSource[i], 12);
            if (i < normalSource.size())
                std::memcpy(static_cast<void*>(record + OffsetNormal), &normalSource[i], 12);
            if (i < tangents.size())
            {
                std::memcpy(static_cast<void*>(record + OffsetTangent), &tangents[i], 12);
                std::memcpy(static_cast<void*>(record + OffsetTangentW), &tangents[i].w, 4);
            }
            if (i < texCoords.size())
                std::memcpy(static_cast<void*>(record + OffsetTexCoord), &texCoords[i], 8);
            if (vertexSize >= 64)
            {
                if (hasTexCoords2 && i < texCoords2.size())
                    std::memcpy(static_cast<void*>(record + OffsetTexCoord2), &texCoords2[i], 8);
                if (hasColors && i < colors.size())
                    swizzle->copyTo(record + OffsetColor, &colors[i], 4);
            }
        }
    }
    // The sources of a skinned mesh are its own initial arrays, which stay.
    std::vector<Point3F>().swap(positions);
    std::vector<Point3F>().swap(normals);
    std::vector<Point4F>().swap(tangents);
    std::vector<Point2F>().swap(texCoords);
    std::vector<Point2F>().swap(texCoords2);
    std::vector<ColorI>().swap(colors);
}

void TSMesh::createBuffers(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb)
{
    GFXDevice* device = GFXDevice::get();
    if (!vertexCount || !device || device->adapterType() == NullDevice || !vertexArray.address())
        return;
    if (vb.isNull() || vb->mNumVerts < vertexCount)
        vb.set(device, vertexCount, vertexLayout, vertexSize, dynamicBuffers ? DynamicBuffer : StaticBuffer);
    if (vb.isNull())
        return;
    if (void* locked = vb->lock(0, vb->mNumVerts))
    {
        std::memcpy(static_cast<void*>(locked), vertexArray.address(),
                    std::size_t(vertexCount) * vertexArray.stride());
        vb->unlock();
    }
    if (!pb.isNull() && pb->mIndexCount == indices.size())
        return;
    pb.set(device, std::uint32_t(indices.size()), std::uint32_t(primitives.size()), StaticBuffer);
    if (pb.isNull())
        return;
    for (std::size_t i = 0; i < primitives.size(); ++i)
    {
        const MeshPrimitive& p = primitives[i];
        GFXPrimitiveRecord& record = pb->mPrimitiveArray[i];
        switch (p.type())
        {
        case 0:
            record.type = GFXTriangleList;
            record.numPrims = std::uint32_t(p.indexCount) / 3;
            break;
        case 1:
            record.type = GFXTriangleStrip;
            record.numPrims = p.indexCount >= 2 ? std::uint32_t(p.indexCount) - 2 : 0;
            break;
        default:
            record.type = GFXTriangleFan;
            record.numPrims = p.indexCount >= 2 ? std::uint32_t(p.indexCount) - 2 : 0;
            break;
        }
        const std::uint32_t first =
            p.indexCount > 0 && std::size_t(p.start) < indices.size() ? indices[p.start] : 0u;
        record.startVertex = first & ~0xffffu;
        record.minIndex = 0;
        record.startIndex = std::uint32_t(p.start);
        record.numVertices =
            std::min<std::uint32_t>(vertexCount - std::min(record.startVertex, vertexCount), 65536u);
    }
    if (std::uint16_t* out = pb->lock(0, std::uint32_t(indices.size())))
    {
        for (std::size_t i = 0; i < indices.size(); ++i)
            out[i] = static_cast<std::uint16_t>(indices[i] & 0xffffu);
        pb->unlock();
    }
}

void TSMesh::drawPrimitives(GFXVertexBufferRef&, GFXPrimitiveBufferRef&)
{
    drawBuffers(vertexBuffer, primitiveBuffer);
}

void TSMesh::drawBuffers(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || vb.isNull() || pb.isNull())
        return;
    device->bindVertexBuffer(vb);
    device->bindPrimitiveBuffer(pb);
    for (std::uint32_t i = 0; i < primitives.size() && i < pb->mPrimitiveCount; ++i)
        device->drawBufferPrimitive(i);
}
