// The interleaved vertex array of a mesh, its device buffers and its render
// instances.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gfx/gfxDevice.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialFeatureTypes.h"
#include "math/mathUtils.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

void TSMesh::buildVertexArray()
{
    buildVertexArrayFrom(positions, normals);
}

// Fills one record per source position and then frees the separate arrays. It does nothing once
// the array is ready, so new source data needs that state cleared first.
void TSMesh::buildVertexArrayFrom(const std::vector<Point3F>& positionSource,
                                  const std::vector<Point3F>& normalSource)
{
    if (vertexArray.isReady())
        return;
    vertexCount = static_cast<std::uint32_t>(positionSource.size());
    vertexArray.set(nullptr, 0, 0);
    // Ready is set even for a mesh without vertices, so an empty mesh is not built again; readers
    // must test the address as well.
    vertexArray.setReady(true);
    if (vertexCount)
    {
        // These flags are taken now because the arrays they describe are emptied below.
        hasColors = !colors.empty();
        hasTexCoords2 = !texCoords2.empty();
        std::uint8_t* block = TSMeshVertexArray::allocate(std::size_t(vertexCount) * vertexSize);
        vertexArray.set(block, vertexSize, vertexCount);
        const auto* swizzle = GFXDevice::smGFXVertexColorSwizzle;
        for (std::uint32_t i = 0; i < vertexCount; ++i)
        {
            std::uint8_t* record = block + std::size_t(i) * vertexSize;
            std::memcpy(static_cast<void*>(record + OffsetPosition), &positionSource[i], 12);
            // Attribute arrays may be shorter than the positions. A missing entry is skipped and
            // leaves that field as allocate returned it.
            if (i < normalSource.size())
                std::memcpy(static_cast<void*>(record + OffsetNormal), &normalSource[i], 12);
            if (i < tangents.size())
            {
                std::memcpy(static_cast<void*>(record + OffsetTangent), &tangents[i], 12);
                std::memcpy(static_cast<void*>(record + OffsetTangentW), &tangents[i].w, 4);
            }
            if (i < texCoords.size())
                std::memcpy(static_cast<void*>(record + OffsetTexCoord), &texCoords[i], 8);
            // Second texture coordinates and color are written only to records of at least 64
            // bytes; in a smaller record they would run into the next vertex.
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
    // Swapping with a temporary releases the memory, which clear() would not. It has to follow the
    // copy loop, since buildVertexArray passes these same arrays as the sources.
    std::vector<Point3F>().swap(normals);
    std::vector<Point4F>().swap(tangents);
    std::vector<Point2F>().swap(texCoords);
    std::vector<Point2F>().swap(texCoords2);
    std::vector<ColorI>().swap(colors);
}

// Needs a built vertex array and a real device. Vertices are copied again on each call, while an
// index buffer whose index count still matches is kept.
void TSMesh::createBuffers(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb)
{
    GFXDevice* device = GFXDevice::get();
    if (!vertexCount || !device || device->adapterType() == NullDevice || !vertexArray.address())
        return;
    // A buffer that is already large enough is reused, so it may hold more vertices than the mesh
    // has.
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
            // A strip or fan of n indices makes n - 2 triangles. The test keeps counts below 2
            // from wrapping around in unsigned arithmetic.
            record.numPrims = p.indexCount >= 2 ? std::uint32_t(p.indexCount) - 2 : 0;
            break;
        default:
            record.type = GFXTriangleFan;
            record.numPrims = p.indexCount >= 2 ? std::uint32_t(p.indexCount) - 2 : 0;
            break;
        }
        // Device indices are 16 bits wide, so the first index selects a block of 65536 vertices as
        // the base. Index 70000 gives startVertex 65536 and is stored as 4464; the other indices
        // of the primitive must lie in the same block.
        const std::uint32_t first =
            p.indexCount > 0 && std::size_t(p.start) < indices.size() ? indices[p.start] : 0u;
        record.startVertex = first & ~0xffffu;
        record.minIndex = 0;
        record.startIndex = std::uint32_t(p.start);
        // The inner minimum keeps the subtraction from wrapping. With 80000 vertices and a base of
        // 65536, 14464 remain.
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

// The buffers passed in are ignored here, as they are in render; both use the mesh's own.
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
    // Both counts limit the loop, because the buffer may have been built for a different number of
    // primitives.
    for (std::uint32_t i = 0; i < primitives.size() && i < pb->mPrimitiveCount; ++i)
        device->drawBufferPrimitive(i);
}

void TSMesh::render(TSMaterialList* materials, const ShapeRenderState& state, bool,
                    const std::vector<MatrixF>&, GFXVertexBufferRef&, GFXPrimitiveBufferRef&)
{
    submitRenderInstances(materials, state, vertexBuffer, primitiveBuffer);
}

// Fills one template instance with what the primitives share, then copies it for each primitive
// that has a usable material. The template itself is never added to the pass.
void TSMesh::submitRenderInstances(TSMaterialList* materials, const ShapeRenderState& state,
                                   GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb)
{
    if (frameVertexCount <= 0 || vb.isNull() || pb.isNull())
        return;
    const float visibility = state.fade * fade;
    if (visibility < 0.0001f)
        return;
    SceneRenderState* sceneState = state.sceneState;
    RenderPassManager* pass = sceneState ? sceneState->getRenderPass() : nullptr;
    GFXDevice* device = GFXDevice::get();
    if (!pass || !device)
        return;

    GeometryRenderInst* core = pass->allocMeshInst();
    core->setType(RenderPassManager::RIT_Mesh);
    core->cubemap = state.cubemap;

    const MatrixF& world = device->getWorldMatrix();
    const Point3F origin = world.getPosition();
    const Point3F camera = sceneState->getCameraTransform().getPosition();
    // Sorting uses the distance to the object's origin or to its world-space box. The box is a
    // copy because world.mul changes it in place, and bounds must stay in object space.
    if (state.useOriginSort)
        core->sortDistSquared = (origin - camera).lenSquared();
    else
    {
        Box3F box = bounds;
        world.mul(box);
        core->sortDistSquared = box.squaredDistanceTo(camera);
    }

    if (typeAndFlags & Billboard)
    {
        Point3F facing = camera - origin;
        // Dropping the vertical part lets the billboard turn about the z axis only.
        if (typeAndFlags & BillboardZAxis)
            facing.z = 0.0f;
        // Seen from straight above (or from its origin) there is no
        // direction to the camera: the billboard keeps the object's own
        // horizontal facing rather than collapsing to a line.
        if (facing.lenSquared() <= 1e-8f)
        {
            facing = world.getColumn3F(1);
            facing.z = 0.0f;
            if (facing.lenSquared() <= 1e-8f)
                facing.set(0.0f, 1.0f, 0.0f);
        }
        facing.normalize();
        MatrixF billboard(true);
        MathUtils::orientationFromDirection(billboard, facing);
        billboard.setPosition(origin);
        // The new orientation replaces the object's rotation, so its scale is recovered from the
        // lengths of the world matrix columns.
        billboard.scale(Point3F(world.getColumn3F(0).length(), world.getColumn3F(1).length(),
                                world.getColumn3F(2).length()));
        core->objectToWorld = pass->allocMatrix(billboard);
    }
    else
        core->objectToWorld = pass->allocMatrix(world);

    core->worldToCamera = pass->getMatrix(RenderPassManager::View);
    core->projection = pass->getMatrix(RenderPassManager::Projection);
    // The instance stores the addresses of the buffer references, so these must stay alive until
    // the pass has finished with its instances.
    core->vertBuff = &vb;
    core->primBuff = &pb;
    // Instances of one buffer sort together.
    core->secondaryKey = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vb.getPointer()));
    core->userData = reinterpret_cast<std::uintptr_t>(state.materialHint);
    core->visibility = visibility;
    core->accuTex = state.accumulationTexture;

    const bool instancing = getMeshType() != SkinMeshType;
    bool lightsCopied = false;
    for (std::uint32_t i = 0; i < primitives.size(); ++i)
    {
        const MeshPrimitive& primitive = primitives[i];
        // The flag is tested on the whole word, before masking reduces it to a material index.
        if (primitive.materialWord & MeshPrimitive::NoMaterial)
            continue;
        BaseMatInstance* material =
            materials ? materials->getMaterialInst(primitive.materialWord & MeshPrimitive::MaterialMask)
                      : nullptr;
        // The index is checked against the buffer before its record is read. Skinned meshes and
        // primitives with too many vertices keep the plain material.
        if (material && instancing && i < pb->mPrimitiveCount &&
            std::int64_t(pb->mPrimitiveArray[i].numVertices) < TSShapeInstance::smMaxInstancingVerts)
        {
            // A variant that failed to build leaves the plain material.
            if (BaseMatInstance* instanced = getInstancingMaterial(material))
                material = instanced;
        }
        // The delegate comes after the instancing choice and so has the last word. It may return
        // null, which the next test catches.
        if (material && sceneState->getMaterialDelegate())
            material = sceneState->getMaterialDelegate()(material);
        if (!material || !material->isValid())
            continue;

        // Lights are copied into the template at most once, when the first forward-lit material
        // turns up; copies made from then on carry them.
        if (!lightsCopied && state.lightQuery && material->isForwardLit())
        {
            state.lightQuery->copyLights(core->lights, GeometryRenderInst::MaxLights);
            lightsCopied = true;
        }

        GeometryRenderInst* inst = pass->allocMeshInst();
        *inst = *core;
        // Fields specific to the primitive must be set after the copy, which would overwrite them.
        // The primary key comes from the material, so primitives sharing one can sort together.
        inst->matInst = material;
        inst->primaryKey = material->getSortText().getHashCaseSensitive();
        inst->primBuffIndex = i;
        if (BaseMaterialDefinition* definition = material->getMaterial();
            definition && definition->isTranslucent())
        {
            // This replaces the mesh type inherited from the template, so one mesh can submit both
            // opaque and translucent primitives.
            inst->setType(RenderPassManager::RIT_Translucent);
            inst->isTranslucent = true;
        }
        pass->addInst(inst);
    }
}
