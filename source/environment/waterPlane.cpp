// The endless water plane: its grid fields, its camera-following mesh, its
// queries, its surface draw and its part of the ghost update.
#include "environment/waterPlane.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/materialParameters.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "renderInstance/renderPassManager.h"
#include "scene/reflectionManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kWaterPlaneDoc =
    "@brief Represents a large body of water stretching to the horizon in all directions.\n\n"
    "WaterPlane's position is defined only height, the z element of position, it is infinite in xy and "
    "depth. %WaterPlane is designed to represent the ocean on an island scene and viewed from ground level; "
    "other uses may not be appropriate and a WaterBlock may be used.\n\n"
    "Due to the nature of the rendering technique the plane cannot be projected exactly to the far-clip "
    "distance, so large objects near that distance can show artefacts. Keep the terrain inside the far-clip "
    "distance; viewing from high altitude with a tight far clip accentuates this.\n\n"
    "@ingroup Water";

std::int32_t gTypeWaterPlaneRefId = -1;
SimObjectRefConsoleBaseType<WaterPlane> gTypeWaterPlaneRef(&gTypeWaterPlaneRefId, "TypeWaterPlaneRef");

/// A base-10 integer; out of range saturates, text that is no number reads 0.
std::int32_t parseGridSize(const char* text)
{
    // Reading stops at the first character that isn't part of the number, so "12abc" gives 12.
    // Null and "abc" give 0, which setGridSize then raises to 1.
    if (!text)
        return 0;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
} // namespace

ConcreteClassRep<WaterPlane> WaterPlane::sClassRep("WaterPlane", "TypeWaterPlane", &WaterObject::sClassRep,
                                                   "", kWaterPlaneDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* WaterPlane::staticGetType()
{
    // The type is built on the first call. The parent's type is an argument here, so it exists
    // before this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<WaterPlane, _Private::_ConcreteClassBase<WaterPlane>>>
        sType("WaterPlane", &EngineExportScope::root(), kWaterPlaneDoc, WaterObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* WaterPlane::getType() const
{
    return staticGetType();
}

// These frustum values are just a start: with no index buffer yet, the first diffuse prepareRender
// builds the mesh and stores the real frustum.
WaterPlane::WaterPlane() : mFrustum(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, MatrixF(true))
{
    // The plane has no edge to be near to or far from, so it is always in scope for clients and
    // its bounds are global.
    mNetFlags |= Ghostable | ScopeAlways;
    setGlobalBounds();
}

WaterPlane::~WaterPlane() = default;

void WaterPlane::initPersistFields()
{
    beginFieldGroup("WaterPlane");
    // Both grid fields go through setters, because a new value must be clamped, must cause a
    // rebuild of the mesh and must be marked for the network; a plain write to the member would do
    // none of this.
    addGuardedField("gridSize", TypeS32, fieldOffset(&WaterPlane::mGridSize), &setGridSizeField, nullptr,
                    "Spacing between vertices in the WaterBlock mesh");
    addGuardedField("gridElementSize", TypeF32, fieldOffset(&WaterPlane::mGridElementSize),
                    &setGridElementSizeField, nullptr,
                    "Duplicate of gridElementSize for backwards compatility");
    endFieldGroup("WaterPlane");
    // The parent's fields have to be registered before rotation and scale can be removed. The
    // plane stays level, and setTransform would ignore a rotation anyway.
    Parent::initPersistFields();
    (void)removeField("rotation");
    (void)removeField("scale");
}

bool WaterPlane::setGridSizeField(void* object, const char*, const char* data)
{
    // The pointer goes through SimObject before the downcast, so that the compiler can adjust it
    // if that base doesn't sit at the start of a WaterPlane. Casting straight from void would skip
    // the adjustment.
    static_cast<WaterPlane*>(static_cast<SimObject*>(object))->setGridSize(parseGridSize(data));
    // The setter has already stored the clamped value; returning false keeps the raw text from
    // being written over it.
    return false;
}

bool WaterPlane::setGridElementSizeField(void* object, const char*, const char* data)
{
    // Missing text counts as 0, which setGridElementSize raises to its minimum.
    static_cast<WaterPlane*>(static_cast<SimObject*>(object))
        ->setGridElementSize(data ? static_cast<float>(std::atof(data)) : 0.0f);
    return false;
}

void WaterPlane::setGridSize(std::int32_t size)
{
    // unpackUpdate and the field setter both end up here, and an unchanged size must not cost a
    // rebuild.
    if (size == mGridSize)
        return;
    if (size > MaxGridSize)
    {
        logWarning("gridSize %d is above %d, the most 16-bit indices reach; clamping to %d", size,
                   MaxGridSize, MaxGridSize);
        size = MaxGridSize;
    }
    // The mesh isn't built here; the flag makes the next diffuse prepareRender do it, so several
    // changes in one frame cost one rebuild.
    mGenerateVB = true;
    // Zero and negative sizes become 1, the smallest grid with a cell to draw.
    mGridSize = std::max(size, 1);
    mGridSizeMinusOne = mGridSize - 1;
    markDirtyBits(WaterShapeMask);
}

void WaterPlane::setGridElementSize(float size)
{
    if (size == mGridElementSize)
        return;
    // Infinity and NaN would spoil each vertex position, and a zero spacing would collapse the
    // grid to a point; they all become 0.0001, as does a negative size.
    mGridElementSize = std::isfinite(size) ? std::max(size, 0.0001f) : 0.0001f;
    mGenerateVB = true;
    markDirtyBits(WaterShapeMask);
}

// ---- Life --------------------------------------------------------------------------

bool WaterPlane::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Bounds and world box must be right before the object enters the scene, which files it by
    // them.
    setGlobalBounds();
    updateWorldBox();
    addToScene();
    // Height is stored negated in the plane: at z = 10 it is (0, 0, 1, -10), so a point at z = 12
    // evaluates to 2 above the surface.
    mWaterFogData.plane = Plane3F(0.0f, 0.0f, 1.0f, -getPosition().z);
    return true;
}

void WaterPlane::onRemove()
{
    // Leaves the scene before the parent takes the object down, the reverse of onAdd.
    removeFromScene();
    Parent::onRemove();
}

void WaterPlane::inspectPostApply()
{
    Parent::inspectPostApply();
    markDirtyBits(WaterShapeMask);
}

void WaterPlane::onStaticModified(const char* slotName, const char*)
{
    // A change of surfMaterial by script doesn't pass through a setter, so its network bit is
    // marked here.
    if (slotName && strcasecmp(slotName, "surfMaterial") == 0)
        markDirtyBits(WaterMaterialsMask);
}

void WaterPlane::setTransform(const MatrixF& transform)
{
    // Takes only the height from the given transform. Rotation is dropped and x and y stay as they
    // are: a plane at (3, 4, 0) moved to (9, 9, 5) ends at (3, 4, 5).
    const Point3F current = getPosition();
    MatrixF placed(true);
    placed.setPosition(Point3F(current.x, current.y, transform.getPosition().z));
    Parent::setTransform(placed);
    // Bounds are made global again after the parent has placed the object, and the fog plane is
    // renewed because it holds the height.
    setGlobalBounds();
    mWaterFogData.plane = Plane3F(0.0f, 0.0f, 1.0f, -getPosition().z);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t WaterPlane::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Grid size and spacing go out with each update, whatever the mask says; the height goes only
    // with WaterShapeMask. unpackUpdate must read the same fields in the same order and widths, or
    // what follows in the stream is misread.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    stream->writeInt(mGridSize, 32);
    stream->write(mGridElementSize);
    if (stream->writeFlag((mask & WaterShapeMask) != 0))
        stream->write(getPosition().z);
    return left;
}

void WaterPlane::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    const std::int32_t size = stream->readInt(32);
    float spacing = mGridElementSize;
    const bool haveSpacing = stream->read(&spacing);
    // Nothing of the plane's own data is applied once the stream has failed, since the values read
    // may be garbage.
    if (stream->hasError())
        return;
    // Both values arrive with each update, so they are compared first; otherwise an unrelated
    // update could rebuild the mesh.
    if (size != mGridSize)
        setGridSize(size);
    if (haveSpacing && spacing != mGridElementSize)
        setGridElementSize(spacing);
    // A copy sends nothing back: the marks the setters made are dropped.
    clearDirtyBits(WaterShapeMask);
    if (!stream->readFlag())
        return;
    float height = 0.0f;
    // A height that is NaN or infinite is refused, as it would spread into the transform, the fog
    // plane and the submersion tests.
    if (!stream->read(&height) || !std::isfinite(height))
        return;
    MatrixF transform(true);
    // The zeros for x and y don't matter, because setTransform keeps the current ones.
    transform.setPosition(Point3F(0.0f, 0.0f, height));
    setTransform(transform);
}

// ---- Mesh --------------------------------------------------------------------------

bool WaterPlane::frustumChanged(const ViewFrustum& f) const
{
    // The outer ring is sized from the far distance and the view's width, so a zoom or a new far
    // distance calls for a new mesh. The comparison is exact, as the stored frustum is a plain
    // copy of the one last built for.
    return f.getNearLeft() != mFrustum.getNearLeft() || f.getNearTop() != mFrustum.getNearTop() ||
           f.getNearBottom() != mFrustum.getNearBottom() || f.getNearDist() != mFrustum.getNearDist() ||
           f.getFarDist() != mFrustum.getFarDist() ||
           f.getProjectionOffset().x != mFrustum.getProjectionOffset().x ||
           f.getProjectionOffset().y != mFrustum.getProjectionOffset().y;
}

// Builds three joined parts in local space, with y pointing where the camera looks: a fine square
// grid around the viewer, a ring from its edge out to the far distance, and a raised strip along
// the far side that covers the horizon. renderSurface moves and turns the whole with the camera.
void WaterPlane::buildMesh(const ViewFrustum& frustum, float screenScaleX, float viewportWidth)
{
    ++mRebuilds;
    const std::uint32_t n = static_cast<std::uint32_t>(std::clamp(mGridSize, 1, MaxGridSize));
    const float g = mGridElementSize;
    // Grid points, then 4n ring points, then n + 1 strip points. For n = 2 that is 9 + 8 + 3 = 20
    // vertices, and 8 + 16 + 4 = 28 triangles, or 84 indices. The loops below must fill exactly
    // these counts.
    mVertCount = (n + 1) * (n + 1) + 4 * n + (n + 1);
    mPrimCount = 2 * n * n + 10 * n;
    mIndxCount = 3 * mPrimCount;
    // Both buffers are let go first. If the vertex part fails, the index buffer is still null, and
    // prepareRender tries again on the next frame.
    mVertBuff = nullptr;
    mPrimBuff = nullptr;

    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mVertBuff.set(device, mVertCount, WaterVertex::getLayout(), sizeof(WaterVertex), StaticBuffer);
    auto* v = mVertBuff ? static_cast<WaterVertex*>(mVertBuff->lock(0, mVertCount)) : nullptr;
    if (!v)
        return;
    const auto put = [](WaterVertex& out, float x, float y, float z, float horizon)
    {
        out = WaterVertex{
            Point3F(x, y, z), Point3F(0.0f, 0.0f, 1.0f), Point2F(x, y), {horizon, 0.0f, 0.0f, 0.0f}};
    };

    std::uint32_t at = 0;
    // Half the width is subtracted so that the grid is centred on the camera: with n = 4 and a
    // spacing of 10, x and y run from -20 to 20. Point (i, j) gets index i * (n + 1) + j, which
    // the index loops rely on.
    const float half = static_cast<float>(n) * g * 0.5f;
    for (std::uint32_t i = 0; i <= n; ++i)
        for (std::uint32_t j = 0; j <= n; ++j)
            put(v[at++], static_cast<float>(j) * g - half, static_cast<float>(i) * g - half, 0.0f, 0.0f);

    // Staying 1% short of the far distance keeps the ring from being cut off by the far plane.
    // With far 1000, a viewport 1920 wide and a scale of 960, h is 990 and w is 1980.
    const float h = 0.99f * frustum.getFarDist();
    const float w = screenScaleX > 0.0f ? viewportWidth * h / screenScaleX : h;
    struct Side
    {
        float sx, sy, dx, dy;
    };
    // The sides run clockwise seen from above, starting at the far left corner. Each leaves out
    // its end corner, which the next side supplies, so the ring has 4n points without duplicates.
    const Side sides[4] = {
        {-w, h, 2 * w, 0.0f}, {w, h, 0.0f, -2 * h}, {w, -h, -2 * w, 0.0f}, {-w, -h, 0.0f, 2 * h}};
    for (const Side& side : sides)
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const float f = static_cast<float>(k) / static_cast<float>(n);
            put(v[at++], side.sx + f * side.dx, side.sy + f * side.dy, 0.0f, 0.0f);
        }
    for (std::uint32_t k = 0; k <= n; ++k)
    {
        const float f = static_cast<float>(k) / static_cast<float>(n);
        // The strip repeats the far side's x and y at height 50. The mark of 1 lets the shader
        // tell these vertices from the flat ones, which carry 0.
        put(v[at++], -w + f * 2 * w, h, 50.0f, 1.0f);
    }
    mVertBuff->unlock();

    mPrimBuff.set(device, mIndxCount, 0, StaticBuffer);
    std::uint16_t* idx = mPrimBuff ? mPrimBuff->lock(0, mIndxCount) : nullptr;
    if (!idx)
        return;
    std::uint32_t c = 0;
    const auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t d)
    {
        idx[c++] = static_cast<std::uint16_t>(a);
        idx[c++] = static_cast<std::uint16_t>(b);
        idx[c++] = static_cast<std::uint16_t>(d);
    };
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 0; j < n; ++j)
        {
            const std::uint32_t l = i * (n + 1) + j;
            // Two clockwise triangles, seen from above, for each cell; the ring and the strip keep
            // the same facing, so that one culling mode suits the whole mesh.
            tri(l, l + n + 1, l + n + 2);
            tri(l, l + n + 2, l + 1);
        }
    const std::uint32_t ringStart = (n + 1) * (n + 1);
    const std::uint32_t ringEnd = ringStart + 4 * n;
    // Start points and steps walk the grid's rim in the same order as the ring. For n = 2 the walk
    // is 6, 7, 8, then 8, 5, 2, then 2, 1, 0, then 0, 3, 6. The steps are signed because two sides
    // count downwards.
    const std::uint32_t starts[4] = {(n + 1) * n, n * (n + 2), n, 0};
    const std::int64_t steps[4] = {1, -static_cast<std::int64_t>(n + 1), -1,
                                   static_cast<std::int64_t>(n + 1)};
    std::uint32_t r = ringStart;
    for (std::uint32_t s = 0; s < 4; ++s)
    {
        std::uint32_t a = starts[s];
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const std::uint32_t a2 = static_cast<std::uint32_t>(static_cast<std::int64_t>(a) + steps[s]);
            // The last ring point joins back to the first, which closes the ring.
            const std::uint32_t r2 = r + 1 == ringEnd ? ringStart : r + 1;
            tri(a, r, r2);
            tri(a, r2, a2);
            a = a2;
            ++r;
        }
    }
    for (std::uint32_t k = 0; k < n; ++k)
    {
        // The first n + 1 ring points are the far side with its right corner, so they pair one to
        // one with the strip's points.
        const std::uint32_t q = ringStart + k;
        const std::uint32_t s = ringEnd + k;
        tri(q, s, s + 1);
        tri(q, s + 1, q + 1);
    }
    mPrimBuff->unlock();
}

// ---- Drawing -----------------------------------------------------------------------

void WaterPlane::prepareRender(SceneRenderState* state)
{
    // Replaces WaterObject::prepareRender instead of calling it, as the plane also has a mesh to
    // keep up to date and a projection of its own.
    if (!state || !state->isDiffusePass())
        return;
    LightManager* lights = LightManager::findActive();
    mBasicLighting = lights && strcasecmp(lights->getId(), "BLM") == 0;
    mUnderwater = isPointSubmerged(state->getCameraTransform().getPosition());
    GFXDevice* device = GFXDevice::get();
    if (device)
        mMatrixSet->setSceneWorldToCamera(device->getWorldMatrix());

    const ViewFrustum& frustum = state->getCameraFrustum();
    if (!mPrimBuff || mGenerateVB || frustumChanged(frustum))
    {
        // The frustum is stored before the projection below is made from it, and so that the next
        // frame compares against the one this mesh was built for.
        mFrustum = frustum;
        const float viewportWidth = static_cast<float>(state->getCameraState().getViewport().extent.x);
        buildMesh(frustum, state->getWorldToScreenScale().x, viewportWidth);
        mGenerateVB = false;
        MatrixF projection(true);
        // The near plane is pulled in to 0.0001 so that water close to the eye isn't clipped. The
        // matrix set keeps this projection between frames; it is renewed along with the mesh.
        ViewFrustum::copyAndMoveNear(0.0001f, mFrustum, projection);
        mMatrixSet->setSceneCameraToScreen(projection);
    }

    // The fog data needs this frame's plane before updateUnderwaterFog copies it to the scene.
    computeWaterPlane(state->getCameraTransform().getPosition(), mWaterPlane, mWaterPos);
    mWaterFogData.plane = mWaterPlane;
    mPlaneReflector.refPlane = mWaterPlane;
    updateUnderwaterFog(state);

    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->renderDelegate = RenderDelegate::fromMethod<&WaterObject::renderWaterInstance>(this);
    inst->objectIndex = -1;
    inst->setType(RenderPassManager::RIT_Water);
    inst->primaryKey = 0;
    pass->addInst(inst);
}

void WaterPlane::renderSurface(SceneRenderState* state)
{
    if (!state)
        return;
    Point3F f = state->getCameraTransform().getColumn3F(1);
    // A right vector is formed from the camera's forward direction flattened to the horizontal:
    // forward (0, 1, 0) gives right (1, 0, 0). Looking straight up or down leaves almost no length
    // to normalise, so a fixed axis is used.
    Point3F right(f.y, -f.x, 0.0f);
    if (right.lenSquared() < 1e-12f)
        right = Point3F(1.0f, 0.0f, 0.0f);
    right.normalizeSafe();
    const Point3F camera = state->getCameraTransform().getPosition();
    MatrixF follow(true);
    follow.setColumn(0, right);
    follow.setColumn(1, Point3F(-right.y, right.x, 0.0f));
    follow.setColumn(2, Point3F(0.0f, 0.0f, 1.0f));
    // The mesh follows the camera in x and y but stays at the water's height. It turns with the
    // view too, because the horizon strip exists on its far side alone.
    follow.setPosition(Point3F(camera.x, camera.y, getPosition().z));
    // This must come before the scene data, the matrix set and the shader constants, all of which
    // read the render transform.
    setRenderTransform(follow);

    MaterialSceneData sceneData;
    fillWaterSceneData(sceneData, state);

    const std::int32_t index = currentMaterialIndex();
    if (!prepareMaterial(index))
        return;
    BaseMatInstance* material = mMatInstances[index].get();
    const WaterShaderHandles handles = mHandles[index];
    mMatrixSet->setObjectToWorld(getRenderTransform());
    applyShaderConstants(state, material, handles);

    GFXDevice* device = GFXDevice::get();
    if (!device || !mVertBuff || !mPrimBuff)
        return;
    // Constants are set once for the material, but textures are bound in each pass, after the
    // material's own set-up, so that the water's bindings are the ones in force for the draw.
    while (material->nextPass(state, sceneData))
    {
        material->applySceneInfo(state, sceneData);
        material->applyTransforms(*mMatrixSet, state);
        bindWaterTextures(index, material->getCurrentPass(), handles);
        device->bindVertexBuffer(mVertBuff);
        device->bindPrimitiveBuffer(mPrimBuff);
        device->drawIndexedPrimitive(GFXTriangleList, 0, 0, mVertCount, 0, mPrimCount);
    }
}

void WaterPlane::applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                                      const WaterShaderHandles& handles)
{
    // Set before the parent call, which sends it. A size of 101 with a spacing of 2 gives 100,
    // while the grid reaches 101 from its centre, so the limit lies half a cell inside the edge
    // where the flat ring begins.
    mUndulateMaxDist = static_cast<float>(mGridSize - 1) * mGridElementSize * 0.5f;
    Parent::applyShaderConstants(state, material, handles);
    MaterialParameters* p = material ? material->getMaterialParameters() : nullptr;
    if (!p)
        return;
    const auto valid = [](MaterialParameterHandle* h) { return h && h->isValid(); };
    if (valid(handles.gridElementSize))
        p->set(handles.gridElementSize, mGridElementSize);
    if (valid(handles.modelMat))
        p->set(handles.modelMat, getRenderTransform(), GFXSCT_Float4x4);
    if (valid(handles.baseColor))
    {
        const ColorI& c = mWaterFogData.color;
        // Colour bytes become fractions: 51 is sent as 0.2.
        p->set(handles.baseColor,
               ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    }
    if (valid(handles.reflectParams))
        p->set(handles.reflectParams,
               Point4F(getRenderTransform().getPosition().z, 0.0f, 0.0f, cubemapSelector()));
    if (valid(handles.reflectNormal))
        p->set(handles.reflectNormal, Point3F(0.0f, 0.0f, 1.0f));
}

void WaterPlane::computeWaterPlane(const Point3F&, Plane3F& plane, Point3F& point)
{
    // The surface is level everywhere, so the camera position plays no part.
    point = getPosition();
    plane = Plane3F(0.0f, 0.0f, 1.0f, -point.z);
}

// ---- Queries -----------------------------------------------------------------------

bool WaterPlane::isPointSubmerged(const Point3F& pos) const
{
    // Points up to just under 0.1 above the surface count as submerged: with water at 10, a point
    // at 10.05 is in and one at 10.2 is out.
    return pos.z - getPosition().z < 0.1f;
}

float WaterPlane::surfaceHeightAt(const Point2F&) const
{
    return getPosition().z;
}

float WaterPlane::submergedFraction(const Box3F& box) const
{
    const float h = getPosition().z;
    // These two tests leave only heights strictly inside the box, so the division below can't be
    // by zero. A flat box lying exactly at the surface gives 0. For a box from 8 to 12 and water
    // at 9 the result is 0.25.
    if (h <= box.minExtents.z)
        return 0.0f;
    if (h >= box.maxExtents.z)
        return 1.0f;
    return (h - box.minExtents.z) / (box.maxExtents.z - box.minExtents.z);
}

float WaterPlane::distanceToPoint(const Point3F& point) const
{
    // Because of the submersion margin, the result is 0 or at least about 0.1, never a smaller
    // distance in between.
    return isPointSubmerged(point) ? 0.0f : point.z - getPosition().z;
}

bool WaterPlane::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    const Point3F d = end - start;
    // A ray that is almost level would give a huge or undefined t, so it counts as a miss.
    if (d.z > -1e-6f && d.z < 1e-6f)
        return false;
    // Solved against z = 0 in the coordinates the ray is given in. From z = 5 to z = -15 the step
    // is -20 and t is 0.25. Rays from below hit as well, and the normal still points up.
    const float t = -start.z / d.z;
    if (t < 0.0f || t > 1.0f)
        return false;
    // Callers that need just a yes or no may pass null.
    if (info)
    {
        info->t = t;
        info->object = this;
        info->point = start + d * t;
        info->normal = Point3F(0.0f, 0.0f, 1.0f);
        // Null until prepareMaterial has filled the slot, so users of the hit must allow for that.
        info->material = mMatInstances[WaterMat].get();
    }
    return true;
}

bool WaterPlane::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    // Geometry is given for context 3 alone; other contexts get false and an untouched list.
    if (context != 3 || !list)
        return false;
    list->setCurrentObject(this);
    const MatrixF identity(true);
    // The corners below are already in world coordinates, so the list must not transform them.
    list->setTransform(&identity, Point3F(1.0f, 1.0f, 1.0f));
    const float h = getPosition().z;
    // The endless surface is cut to the box's x and y extent, at the water's height. The box's own
    // z range isn't tested, so the caller gets the rectangle even if the surface lies above or
    // below the box.
    const std::uint32_t p1 = list->addPoint(Point3F(box.minExtents.x, box.maxExtents.y, h));
    const std::uint32_t p2 = list->addPoint(Point3F(box.maxExtents.x, box.maxExtents.y, h));
    const std::uint32_t p3 = list->addPoint(Point3F(box.maxExtents.x, box.minExtents.y, h));
    const std::uint32_t p4 = list->addPoint(Point3F(box.minExtents.x, box.minExtents.y, h));
    // The rectangle is two triangles sharing the diagonal from p1 to p3, both wound the same way
    // so that their planes face alike.
    list->beginPolygon(nullptr, 0);
    list->addVertex(p1);
    list->addVertex(p2);
    list->addVertex(p3);
    list->setPolygonPlane(p1, p2, p3);
    list->endPolygon();
    list->beginPolygon(nullptr, 1);
    list->addVertex(p3);
    list->addVertex(p4);
    list->addVertex(p1);
    list->setPolygonPlane(p3, p4, p1);
    list->endPolygon();
    return true;
}

ENGINE_EXPORT_CREATE(WaterPlane);
ENGINE_EXPORT_STATIC_GET_TYPE(WaterPlane);
