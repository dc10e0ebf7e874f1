// Fixture geometry for tests that draw on a real device: a vertex-coloured
// material of one fixed-function pass, the occlusion bin drawing with it,
// and a coloured unit cube.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "materials/baseMatInstance.h"
#include "math/lazyMatrixSet.h"
#include "renderInstance/renderOcclusionMgr.h"

namespace test
{
/// Draws vertex-coloured geometry through the fixed-function path with
/// depth test and writes, no culling: one pass.
class VertexColourMaterial : public BaseMatInstance
{
public:
    explicit VertexColourMaterial(const char* sortText) : mSortText(sortText) {}
    BaseMaterialDefinition* getMaterial() override { return nullptr; }
    bool nextPass(SceneRenderState*, const MaterialSceneData&) override
    {
        if (mInPass)
        {
            mInPass = false;
            return false;
        }
        GFXStateBlockSpec spec;
        spec.setCulling(GFXCullNone);
        spec.setDepth(true, true);
        spec.setBlending(false);
        GFXDevice::get()->setStateBlockBySpec(spec);
        mInPass = true;
        return true;
    }
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState*) override
    {
        GFXDevice* device = GFXDevice::get();
        device->setWorldMatrix(matrices.get(LazyMatrixSet::ObjectToWorld));
        device->setViewMatrix(matrices.get(LazyMatrixSet::WorldToCamera));
        device->setProjectionMatrix(matrices.get(LazyMatrixSet::CameraToScreen));
    }
    void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) override
    {
        GFXDevice::get()->bindVertexBuffer(vertexBuffer ? vertexBuffer->getPointer() : nullptr);
        GFXDevice::get()->bindPrimitiveBuffer(primitiveBuffer ? primitiveBuffer->getPointer() : nullptr);
    }
    const String& getSortText() const override { return mSortText; }

private:
    String mSortText;
    bool mInPass = false;
};

/// The occlusion bin drawing its proxies with the fixture material.
class VertexColourOcclusionBin : public RenderOcclusionMgr
{
public:
    void initResources() override
    {
        RenderOcclusionMgr::initResources();
        mMatInstance = std::make_unique<VertexColourMaterial>("occluder");
    }
};

struct ColouredVertex
{
    float x, y, z;
    std::uint8_t colour[4];
};

/// A unit cube around the origin in one colour as 36 triangle-list vertices
/// and an index buffer drawing them.
struct CubeGeometry
{
    CubeGeometry(GFXDevice* device, ColorI colour)
    {
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&colour, 4);
        static const std::uint8_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        static const std::uint8_t kOrder[6] = {0, 1, 2, 0, 2, 3};
        vertices.allocPositionColor(device, 36, StaticBuffer);
        auto* out = static_cast<ColouredVertex*>(vertices->lock(0, 36));
        for (std::uint32_t face = 0; face < 6; ++face)
            for (std::uint32_t k = 0; k < 6; ++k)
            {
                const std::uint32_t corner = kFaces[face][kOrder[k]];
                ColouredVertex& v = out[face * 6 + k];
                v.x = (corner & 4) ? 0.5f : -0.5f;
                v.y = (corner & 2) ? 0.5f : -0.5f;
                v.z = (corner & 1) ? 0.5f : -0.5f;
                v.colour[0] = colour.red;
                v.colour[1] = colour.green;
                v.colour[2] = colour.blue;
                v.colour[3] = colour.alpha;
            }
        vertices->unlock();
        indices.set(device, 36, 1, StaticBuffer);
        std::uint16_t* index = indices->lock(0, 36);
        for (std::uint16_t i = 0; i < 36; ++i)
            index[i] = i;
        indices->unlock();
        record = GFXPrimitiveRecord{GFXTriangleList, 0, 0, 0, 12, 36};
    }

    GFXVertexBufferRef vertices;
    GFXPrimitiveBufferRef indices;
    GFXPrimitiveRecord record;
};

} // namespace test
