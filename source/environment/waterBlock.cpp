// The box of water: its spacing field, its grid strips, its queries, its
// surface draw and its part of the ghost update.
#include "environment/waterBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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
#include "scene/reflectionManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kWaterBlockDoc =
    "@brief A block shaped water volume defined by a 3D scale and orientation.\n\n"
    "@see WaterObject for inherited functionality.\n\n@ingroup Water";

std::int32_t gTypeWaterBlockRefId = -1;
SimObjectRefConsoleBaseType<WaterBlock> gTypeWaterBlockRef(&gTypeWaterBlockRefId, "TypeWaterBlockRef");

// The isfinite test is needed besides the sign test: infinity is above zero and would pass it,
// while NaN fails both. Zero and negative extents also count as unusable.
bool isUsableExtent(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

/// Columns (or rows) of a grid over extent at that spacing, saturated far
/// above any budget so a vanishing spacing cannot overflow.
std::uint64_t gridCount(float extent, float spacing)
{
    // Cells are rounded up so the last one reaches the far edge, and one more is added because n
    // cells need n + 1 lines of vertices. Extent 100 at spacing 30 gives 4 cells and 5 columns.
    // The division is done in double, and a result that is infinite or not a number becomes the
    // saturated count before the integer cast, which would otherwise be undefined.
    const double cells = std::ceil(static_cast<double>(extent) / spacing);
    constexpr double kSaturated = 1e15;
    return static_cast<std::uint64_t>(std::isfinite(cells) ? std::min(cells, kSaturated) : kSaturated) + 1;
}
} // namespace

ConcreteClassRep<WaterBlock> WaterBlock::sClassRep("WaterBlock", "TypeWaterBlock", &WaterObject::sClassRep,
                                                   "", kWaterBlockDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* WaterBlock::staticGetType()
{
    // A function-local static is built on the first call, and it asks the parent class for its
    // type the same way, so the parent type exists first whatever the order of static
    // initialisation across source files.
    static EngineAPI::Lasting<EngineClassTypeInfo<WaterBlock, _Private::_ConcreteClassBase<WaterBlock>>>
        sType("WaterBlock", &EngineExportScope::root(), kWaterBlockDoc, WaterObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* WaterBlock::getType() const
{
    return staticGetType();
}

WaterBlock::WaterBlock()
{
    mNetFlags |= Ghostable | ScopeAlways;
    // The object box is a unit cube about the origin and the size lives in the scale, so the
    // default block spans 100 by 100 by 10. The drawn surface lies at local z = 0, halfway up the
    // box.
    setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    SceneObject::setScale(Point3F(100.0f, 100.0f, 10.0f));
    // Drops whatever dirty bits the setup calls above may have raised, so construction by itself
    // leaves no pending change.
    clearDirtyBits(getDirtyMask());
}

WaterBlock::~WaterBlock() = default;

void WaterBlock::initPersistFields()
{
    beginFieldGroup("WaterBlock");
    // Both field names share one member and one setter, so the value set last through either name
    // wins.
    addGuardedField("gridElementSize", TypeF32, fieldOffset(&WaterBlock::mGridElementSize), &setGridSizeField,
                    nullptr, "Spacing between vertices in the WaterBlock mesh");
    addGuardedField("gridSize", TypeF32, fieldOffset(&WaterBlock::mGridElementSize), &setGridSizeField,
                    nullptr, "Duplicate of gridElementSize for backwards compatility");
    endFieldGroup("WaterBlock");
    Parent::initPersistFields();
}

bool WaterBlock::setGridSizeField(void* object, const char*, const char* data)
{
    // The void pointer is taken as a SimObject first and only then cast down, so the compiler can
    // adjust the address if the base does not sit at the start of the object. The setter stores
    // the clamped number itself; the false result signals that the raw text need not be stored
    // again.
    static_cast<WaterBlock*>(static_cast<SimObject*>(object))->setGridElementSizeText(data);
    return false;
}

// Turns text into a spacing between 0.001 and the smaller horizontal side of the block, falling
// back to that side when out of range. With scale 100 by 40, "60" exceeds y and becomes 40, and
// "0" or text with no number also becomes 40. The result depends on the scale at the time of the
// call.
void WaterBlock::setGridElementSizeText(const char* text)
{
    float v = text ? static_cast<float>(std::atof(text)) : 0.0f;
    const float smallest = std::min(getScale().x, getScale().y);
    // Written as a negated comparison so that NaN, for which every comparison is false, is also
    // replaced.
    if (!(v >= 0.001f))
    {
        logWarning("gridSize cannot be <= 0, clamping to scale");
        v = smallest;
    }
    if (v > getScale().x || v > getScale().y)
    {
        logWarning("gridSize cannot be > scale.  Your scale is (%g, %g) and your gridsize is %g",
                   static_cast<double>(getScale().x), static_cast<double>(getScale().y),
                   static_cast<double>(v));
        v = smallest;
    }
    mGridElementSize = v;
}

// ---- Life --------------------------------------------------------------------------

bool WaterBlock::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Runs before the block joins the scene, so its world bounds already match its transform and
    // scale when it is added.
    updateWorldBox();
    addToScene();
    return true;
}

void WaterBlock::onRemove()
{
    releaseBuffers();
    removeFromScene();
    Parent::onRemove();
}

// Settles an edit that left the block narrower than one grid cell by growing the block, the
// opposite of the field setter, which shrinks the spacing. Scale x of 3 with spacing 5 becomes 5.
// The shape bit is raised even if nothing was grown, since the edit may have changed the transform
// or scale.
void WaterBlock::inspectPostApply()
{
    Parent::inspectPostApply();
    Point3F scale = getScale();
    scale.x = std::max(scale.x, mGridElementSize);
    scale.y = std::max(scale.y, mGridElementSize);
    if (!(scale == getScale()))
        setScale(scale);
    markDirtyBits(WaterShapeMask);
}

void WaterBlock::onStaticModified(const char* slotName, const char*)
{
    if (!slotName)
        return;
    if (strcasecmp(slotName, "surfMaterial") == 0)
        markDirtyBits(WaterMaterialsMask);
    else if (strcasecmp(slotName, "gridElementSize") == 0)
    {
        // The vertices are laid out from the spacing, so a new value makes the existing buffers
        // stale. The rebuild itself waits for the next renderSurface.
        mGenerateVB = true;
        markDirtyBits(WaterShapeMask);
    }
}

void WaterBlock::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // The fog plane stays horizontal even for a tilted block and passes through its position: at
    // height 12 the plane is (0, 0, 1, -12), which is zero for points at z = 12.
    mWaterFogData.plane = Plane3F(0.0f, 0.0f, 1.0f, -getPosition().z);
}

void WaterBlock::setScale(const Point3F& scale)
{
    // The comparison must come before the parent call, which would overwrite the old scale. The
    // extents are baked into the vertices, so a real change requires a rebuild, while setting the
    // same scale again costs nothing.
    const bool changed = !(scale == getScale());
    Parent::setScale(scale);
    if (changed)
        mGenerateVB = true;
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t WaterBlock::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // The spacing goes out in every update, outside the mask test, and the flag follows it.
    // unpackUpdate reads in exactly this order, so a change here must be mirrored there or all
    // later reads go out of step.
    stream->write(mGridElementSize);
    if (stream->writeFlag((mask & WaterShapeMask) != 0))
    {
        stream->write(getScale().x);
        stream->write(getScale().y);
        stream->write(getScale().z);
        stream->writeTransform(getTransform());
    }
    return left;
}

void WaterBlock::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // Read into a local so a failed read leaves the member alone, and compared so that the
    // spacing, which arrives with every update, triggers a rebuild only when it differs.
    float spacing = mGridElementSize;
    if (stream->read(&spacing) && spacing != mGridElementSize)
    {
        mGridElementSize = spacing;
        mGenerateVB = true;
    }
    if (!stream->readFlag())
        return;
    // Scale and transform are gathered in locals and applied together at the end. A short stream
    // or a matrix with a non-finite element therefore leaves the old placement whole, though a
    // spacing read earlier stays applied.
    Point3F scale = getScale();
    MatrixF transform(true);
    if (!stream->read(&scale.x) || !stream->read(&scale.y) || !stream->read(&scale.z))
        return;
    stream->readTransform(&transform);
    if (stream->hasError())
        return;
    for (const float value : transform.m)
        if (!std::isfinite(value))
            return;
    setScale(scale);
    setTransform(transform);
}

// ---- Geometry ----------------------------------------------------------------------

void WaterBlock::releaseBuffers()
{
    mVertBuffList.clear();
    mPrimBuffList.clear();
}

// Picks a spacing that fits the limits, then cuts the grid into strips small enough for 16-bit
// indices. The old buffers go first, so every early return leaves the block with no surface to
// draw rather than a stale one. Only the local g is adjusted; mGridElementSize keeps the value
// that was set.
void WaterBlock::rebuildGeometry()
{
    releaseBuffers();
    mWidth = mHeight = 0;
    const float sx = getScale().x;
    const float sy = getScale().y;
    if (!isUsableExtent(sx) || !isUsableExtent(sy))
        return;

    float g = mGridElementSize;
    if (!std::isfinite(g) || g <= 0.0f)
        g = std::min(sx, sy);
    if (g > sx || g > sy)
    {
        const float clamped = std::min(sx, sy);
        logWarning("gridElementSize %g is larger than scale (%g, %g), clamping gridElementSize to %g",
                   static_cast<double>(g), static_cast<double>(sx), static_cast<double>(sy),
                   static_cast<double>(clamped));
        g = clamped;
    }
    // Widen the spacing (never cut the grid short) until the grid fits the
    // column cap and the vertex budget.
    for (int guard = 0; guard < 64; ++guard)
    {
        const std::uint64_t w = gridCount(sx, g);
        const std::uint64_t h = gridCount(sy, g);
        // The product is taken in double because two saturated counts of about 1e15 would overflow
        // 64 bits.
        if (w <= MaxGridWidth && static_cast<double>(w) * static_cast<double>(h) <= MaxTotalVertices)
            break;
        const double needed = std::sqrt(static_cast<double>(w) * static_cast<double>(h) / MaxTotalVertices);
        const double widthFactor = static_cast<double>(w) / MaxGridWidth;
        // Vertex count falls with the square of the spacing, hence the square root: a grid four
        // times over budget gets its spacing doubled. The 1.0 keeps the spacing from shrinking,
        // and the extra one percent helps the loop move on when rounding up cells keeps the count
        // just above a limit.
        g = static_cast<float>(g * std::max({needed, widthFactor, 1.0}) * 1.01);
    }

    const std::uint64_t w = gridCount(sx, g);
    const std::uint64_t h = gridCount(sy, g);
    // Checked again because the loop can also end by running out of passes. In that case no grid
    // is built, so the narrowing casts below never see an oversized count.
    if (w > MaxGridWidth || static_cast<double>(w) * static_cast<double>(h) > MaxTotalVertices)
        return;
    mWidth = static_cast<std::uint32_t>(w);
    mHeight = static_cast<std::uint32_t>(h);
    if (mHeight < 2 || mWidth < 2)
        return;

    // A 16-bit index reaches 65536 vertices, so this is the number of full rows one strip may
    // hold. A width of 201 allows 326 rows, or 65526 vertices. At least two rows must fit, because
    // the loop below advances by one row less than it builds.
    const std::uint32_t rowsPerStrip = 65536u / mWidth;
    std::uint32_t s = 0;
    for (;;)
    {
        const std::uint32_t r = std::min(mHeight - s, rowsPerStrip);
        buildStrip(s, r, g);
        if (s + r >= mHeight)
            break;
        // The next strip starts on the last row of the previous one, so the cells between them are
        // covered and no gap shows. With 326 rows per strip and 401 rows in all, the strips hold
        // rows 0 to 325 and 325 to 400.
        s = s + r - 1;
    }
}

// Builds one vertex buffer and one index buffer for a run of rows. Failure to get or lock either
// buffer drops the strip and leaves both lists untouched.
void WaterBlock::buildStrip(std::uint32_t firstRow, std::uint32_t rows, float g)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || rows < 2)
        return;
    const float halfX = getScale().x * 0.5f;
    const float halfY = getScale().y * 0.5f;
    const std::uint32_t count = mWidth * rows;

    GFXVertexBufferRef vb;
    vb.set(device, count, WaterVertex::getLayout(), sizeof(WaterVertex), StaticBuffer);
    auto* out = vb ? static_cast<WaterVertex*>(vb->lock(0, count)) : nullptr;
    if (!out)
        return;
    for (std::uint32_t j = 0; j < rows; ++j)
    {
        // The row is counted from the start of the whole grid, so the shared row of two strips
        // gets identical positions. The min pulls the last line back to the edge: extent 100 at
        // spacing 30 gives -50, -20, 10, 40 and then 50 instead of 70.
        const float y = std::min(static_cast<float>(firstRow + j) * g - halfY, halfY);
        for (std::uint32_t k = 0; k < mWidth; ++k)
        {
            const float x = std::min(static_cast<float>(k) * g - halfX, halfX);
            out[j * mWidth + k] = WaterVertex{
                Point3F(x, y, 0.0f), Point3F(0.0f, 0.0f, 1.0f), Point2F(x, y), {0.0f, 0.0f, 0.0f, 0.0f}};
        }
    }
    vb->unlock();

    const std::uint32_t indexCount = 6 * (mWidth - 1) * (rows - 1);
    GFXPrimitiveBufferRef pb;
    pb.set(device, indexCount, 1, StaticBuffer);
    std::uint16_t* idx = pb ? pb->lock(0, indexCount) : nullptr;
    if (!idx)
        return;
    std::uint32_t n = 0;
    for (std::uint32_t j = 0; j + 1 < rows; ++j)
        for (std::uint32_t k = 0; k + 1 < mWidth; ++k)
        {
            // Indices are relative to the strip's own first vertex, not to the whole grid, which
            // is what lets them fit in 16 bits.
            const auto at = [&](std::uint32_t row, std::uint32_t col)
            { return static_cast<std::uint16_t>(row * mWidth + col); };
            idx[n++] = at(j, k);
            idx[n++] = at(j + 1, k);
            idx[n++] = at(j, k + 1);
            idx[n++] = at(j + 1, k);
            idx[n++] = at(j + 1, k + 1);
            idx[n++] = at(j, k + 1);
        }
    pb->unlock();
    GFXPrimitiveRecord& record = pb->mPrimitiveArray[0];
    record.type = GFXTriangleList;
    record.startIndex = 0;
    record.minIndex = 0;
    record.numPrims = (mWidth - 1) * (rows - 1) * 2;
    record.numVertices = count;
    // Both buffers are stored together and only once complete, because renderSurface walks the two
    // lists with a single index.
    mVertBuffList.push_back(vb);
    mPrimBuffList.push_back(pb);
}

// ---- Drawing -----------------------------------------------------------------------

void WaterBlock::fillSceneData(MaterialSceneData& data, SceneRenderState* state)
{
    fillWaterSceneData(data, state);
}

void WaterBlock::renderSurface(SceneRenderState* state)
{
    // The grid is built lazily here, so several changes between frames cost one rebuild. The flag
    // is cleared even if no geometry resulted, so a failed build is not tried again until
    // something sets the flag.
    if (mGenerateVB)
    {
        rebuildGeometry();
        mGenerateVB = false;
    }
    MaterialSceneData sceneData;
    fillSceneData(sceneData, state);
    const std::int32_t index = currentMaterialIndex();
    // Must succeed before the instance and handle arrays are indexed below.
    if (!prepareMaterial(index))
        return;
    BaseMatInstance* material = mMatInstances[index].get();
    const WaterShaderHandles handles = mHandles[index];
    mMatrixSet->setObjectToWorld(getRenderTransform());
    applyShaderConstants(state, material, handles);

    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Each material pass draws all strips again, with scene info, transforms and textures bound
    // for that pass before the buffers.
    while (material->nextPass(state, sceneData))
    {
        material->applySceneInfo(state, sceneData);
        material->applyTransforms(*mMatrixSet, state);
        bindWaterTextures(index, material->getCurrentPass(), handles);
        for (std::size_t i = 0; i < mVertBuffList.size(); ++i)
        {
            device->bindVertexBuffer(mVertBuffList[i]);
            device->bindPrimitiveBuffer(mPrimBuffList[i]);
            for (std::uint32_t p = 0; p < mPrimBuffList[i]->mPrimitiveCount; ++p)
                device->drawBufferPrimitive(p);
        }
    }
}

void WaterBlock::applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                                      const WaterShaderHandles& handles)
{
    // Set before the parent call so that the parent's work already sees this value, the largest
    // float.
    mUndulateMaxDist = std::numeric_limits<float>::max();
    Parent::applyShaderConstants(state, material, handles);
    MaterialParameters* p = material ? material->getMaterialParameters() : nullptr;
    if (!p)
        return;
    // A shader need not declare every parameter, so each handle is tested for null and validity
    // before it is written.
    const auto valid = [](MaterialParameterHandle* h) { return h && h->isValid(); };
    if (valid(handles.modelMat))
        p->set(handles.modelMat, getRenderTransform(), GFXSCT_Float4x4);
    if (valid(handles.gridElementSize))
        p->set(handles.gridElementSize, mGridElementSize);
    if (valid(handles.baseColor))
    {
        const ColorI& c = mWaterFogData.color;
        // Maps channels from 0 .. 255 to 0 .. 1; 51 becomes 0.2.
        p->set(handles.baseColor,
               ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    }
    if (valid(handles.reflectParams))
        p->set(handles.reflectParams, Point4F(mWaterPos.z, 0.0f, 1000.0f, cubemapSelector()));
    if (valid(handles.reflectNormal))
        p->set(handles.reflectNormal, mReflectNormalUp
                                          ? Point3F(0.0f, 0.0f, 1.0f)
                                          : Point3F(mPlaneReflector.refPlane.x, mPlaneReflector.refPlane.y,
                                                    mPlaneReflector.refPlane.z));
}

// Ignores the first argument: the plane passes through the block's position, facing straight up or
// along the block's own z axis, depending on mReflectNormalUp. The last plane term is minus the
// dot product of normal and point, so the point itself evaluates to zero.
void WaterBlock::computeWaterPlane(const Point3F&, Plane3F& plane, Point3F& point)
{
    point = getPosition();
    Point3F normal(0.0f, 0.0f, 1.0f);
    if (!mReflectNormalUp)
    {
        normal = getRenderTransform().getColumn3F(2);
        normal.normalizeSafe();
    }
    plane = Plane3F(normal.x, normal.y, normal.z,
                    -(normal.x * point.x + normal.y * point.y + normal.z * point.z));
}

// ---- Queries -----------------------------------------------------------------------

bool WaterBlock::isPointSubmerged(const Point3F& pos) const
{
    Point3F p = pos;
    getWorldTransform().mulP(p);
    const Point3F& s = getScale();
    const Box3F& b = getObjBox();
    // The middle of the scaled box, which is 0 for the symmetric unit box. The 0.1 taken off the
    // height below shifts the test, so with a z scale of 10 a local z from -4.9 up to just under
    // 0.1 counts as submerged. Lower bounds are inclusive and upper ones exclusive.
    const float top = (s.z * b.maxExtents.z + s.z * b.minExtents.z) / 2.0f;
    return s.x * b.minExtents.x <= p.x && p.x < s.x * b.maxExtents.x && s.y * b.minExtents.y <= p.y &&
           p.y < s.y * b.maxExtents.y && s.z * b.minExtents.z <= p.z - 0.1f && p.z - 0.1f < top;
}

float WaterBlock::surfaceHeightAt(const Point2F& pos) const
{
    const Box3F& w = getWorldBox();
    if (w.minExtents.x <= pos.x && pos.x < w.maxExtents.x && w.minExtents.y <= pos.y &&
        pos.y < w.maxExtents.y)
        return getPosition().z;
    // Stands for a position outside the block's horizontal world bounds, so callers must not take
    // it for a real height.
    return -1.0f;
}

float WaterBlock::submergedFraction(const Box3F& box) const
{
    const Box3F& w = getWorldBox();
    const float h = (w.minExtents.z + w.maxExtents.z) * 0.5f;
    if (box.minExtents.x > w.maxExtents.x || box.minExtents.y > w.maxExtents.y)
        return 0.0f;
    if (h < box.minExtents.z || w.minExtents.x > box.maxExtents.x || w.minExtents.y > box.maxExtents.y)
        return 0.0f;
    if (w.minExtents.z > box.maxExtents.z)
        return 0.0f;
    // The earlier tests ensure h is not below the bottom of the box, and here it is below the top,
    // so the divisor is above zero even for thin boxes. A box from 8 to 12 with the surface at 9
    // gives 0.25. A flat box lying exactly at h falls through to 1.
    if (h < box.maxExtents.z)
        return (h - box.minExtents.z) / (box.maxExtents.z - box.minExtents.z);
    return 1.0f;
}

float WaterBlock::distanceToPoint(const Point3F& point) const
{
    Box3F water = getWorldBox();
    // Works on a copy of the world box with its top lowered to the surface, so a point above the
    // water is measured from the surface and not from the upper half of the box. With the surface
    // at 5, a point straight above at 8 is 3 away.
    water.maxExtents.z = getPosition().z;
    return std::sqrt(water.squaredDistanceTo(point));
}

// Takes the ray in the block's local space, where the surface is z = 0 and the hit is held against
// the unit object box. A ray from z 0.25 to -0.25 hits at t = 0.5. Rays from below hit too, and
// the reported normal still points up. A null info asks only whether there is a hit.
bool WaterBlock::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    const Point3F d = end - start;
    const float dn = d.z;
    // Rays almost parallel to the surface count as misses, which also keeps the division below
    // away from zero.
    if (dn > -1e-6f && dn < 1e-6f)
        return false;
    const float t = -start.z / dn;
    if (t < 0.0f || t > 1.0f)
        return false;
    const Point3F hit = start + d * t;
    const Box3F& b = getObjBox();
    for (int i = 0; i < 3; ++i)
        if (hit[i] < b.minExtents[i] || hit[i] >= b.maxExtents[i])
            return false;
    if (info)
    {
        info->t = t;
        info->object = this;
        info->point = hit;
        info->normal = Point3F(0.0f, 0.0f, 1.0f);
        info->material = mMatInstances[WaterMat].get();
    }
    return true;
}

bool WaterBlock::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    const Box3F& w = getWorldBox();
    // Boxes that merely touch the world bounds are still accepted, since only strict separation is
    // rejected. The test covers the full height of the block, not just the surface.
    if (context != 3 || !list || box.minExtents.x > w.maxExtents.x || box.maxExtents.x < w.minExtents.x ||
        box.minExtents.y > w.maxExtents.y || box.maxExtents.y < w.minExtents.y ||
        box.minExtents.z > w.maxExtents.z || box.maxExtents.z < w.minExtents.z)
        return false;
    list->setCurrentObject(this);
    MatrixF lifted(true);
    // The points below are given in world x and y at z = 0, so the transform only has to lift them
    // to the surface height. It carries no rotation or scale, and is set before any point is
    // added.
    lifted.setPosition(Point3F(0.0f, 0.0f, getPosition().z));
    list->setTransform(&lifted, Point3F(1.0f, 1.0f, 1.0f));
    const float x0 = std::max(box.minExtents.x, w.minExtents.x);
    const float x1 = std::min(box.maxExtents.x, w.maxExtents.x);
    const float y0 = std::max(box.minExtents.y, w.minExtents.y);
    const float y1 = std::min(box.maxExtents.y, w.maxExtents.y);
    const std::uint32_t p1 = list->addPoint(Point3F(x0, y1, 0.0f));
    const std::uint32_t p2 = list->addPoint(Point3F(x1, y1, 0.0f));
    const std::uint32_t p3 = list->addPoint(Point3F(x1, y0, 0.0f));
    const std::uint32_t p4 = list->addPoint(Point3F(x0, y0, 0.0f));
    // The clipped rectangle is split along the diagonal from p1 to p3 into two triangles that wind
    // the same way, so their planes face the same side.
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

ENGINE_EXPORT_CREATE(WaterBlock);
ENGINE_EXPORT_STATIC_GET_TYPE(WaterBlock);
