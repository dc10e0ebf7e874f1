// The decal manager: making, finding and removing decals, the decal file,
// geometry memory, clipping and the script functions.
#include "qnr/decal/decalManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "collision/clippedPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/fileSystemFunctions.h"
#include "core/module.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/stringTable.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mQuat.h"
#include "platform/platformPaths.h"
#include "qnr/decal/decalData.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/zones/sceneZoneSpaceManager.h"

// Owns the client's decals through mData, hands out ids for them, builds their geometry and
// connects them to the scene, the graphics device and script. A new decal goes to the decal file,
// which is made on first need, and gets an id when it is appended to the table. clipDecal later
// cuts scene polygons to the decal's box and fills one pooled block with vertices and indices.
// mDirty follows changes to decals that are saved. The table and the render queue hold plain
// pointers into mData, so clearData empties them together with it.
DecalManager* gDecalManager = nullptr;

bool DecalManager::smDecalsOn = true;
bool DecalManager::smDebugRender = false;
bool DecalManager::smPoolBuffers = true;
float DecalManager::smDecalLifeTimeScale = 1.0f;

namespace
{
constexpr const char* kDecalManagerDoc =
    "@brief The object that owns, draws and saves the decals of the client scene.\n\n@ingroup Decals";

/// The clipped geometry of one decal stays below these counts.
constexpr std::uint32_t kMaxDecalVerts = DecalManager::kMaxBatchVerts;
constexpr std::uint32_t kMaxDecalIndices = DecalManager::kMaxBatchIndices;
constexpr std::size_t kDecalFileNameSize = 1024;

// Both allocGeometry and freeGeometry size a block with this, so the counts must not change in
// between. Four vertices and six indices make 4 * 48 + 6 * 2 = 204 bytes.
std::uint32_t geometryBytes(const DecalInstance& decal)
{
    return decal.vertexCount * std::uint32_t(sizeof(DecalVertex)) +
           decal.indexCount * std::uint32_t(sizeof(std::uint16_t));
}

/// Decal-space x, y of a point and its z, for the outline.
struct HullPoint
{
    float x;
    float y;
    float z;
};

// Positive when o, a, b turn counter-clockwise, zero when they lie on one line: (0,0), (1,0),
// (1,1) gives 1.
float turn(const HullPoint& o, const HullPoint& a, const HullPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// The counter-clockwise hull from the point of least x (then least y),
/// holding at most as many entries as points; the start is repeated at the
/// end when room remains.
std::vector<HullPoint> convexHull(std::vector<HullPoint> points)
{
    const std::size_t count = points.size();
    if (count < 3)
        return points;
    std::sort(points.begin(), points.end(),
              [](const HullPoint& a, const HullPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Both chains are built in one array, and each point is pushed at most once per chain, so
    // twice the count is enough room.
    std::vector<HullPoint> hull(2 * count);
    std::size_t k = 0;
    // The lower chain runs left to right. A middle point that makes no strict left turn is
    // dropped, which also removes points along a straight edge.
    for (std::size_t i = 0; i < count; ++i)
    {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain runs back from the second-last point. The bound in lower stops it from
    // popping points of the finished lower chain.
    for (std::size_t i = count - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the start again; keep that only with room.
    if (k > count)
        k = count;
    // Four corners of a square end with k = 5 and are cut to 4, so the start is not repeated. With
    // a fifth point inside the square, k = 5 fits and the start stays as the last entry.
    hull.resize(k);
    return hull;
}
} // namespace

ConcreteClassRep<DecalManager> DecalManager::sClassRep("DecalManager", "TypeDecalManager",
                                                       &SceneObject::sClassRep, "", "",
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

const EngineTypeInfo* DecalManager::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<DecalManager, _Private::_ConcreteClassBase<DecalManager>>>
        sType("DecalManager", &EngineExportScope::root(), kDecalManagerDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DecalManager::getType() const
{
    return staticGetType();
}

std::int32_t TypeDecalManagerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<DecalManager> gTypeDecalManagerRef(&TypeDecalManagerRef, "TypeDecalManagerRef");
} // namespace

void DecalManager::consoleInit()
{
    Con::addVariable("$pref::Decals::enabled", TypeBool, &smDecalsOn,
                     "Controls whether decals are rendered.\n@ingroup Decals");
    Con::addVariable("$pref::Decals::lifeTimeScale", TypeF32, &smDecalLifeTimeScale,
                     "@brief Lifetime that decals will last after being created in the world.\n"
                     "Deprecated. Use DecalData::lifeSpan instead.\n@ingroup Decals");
    Con::addVariable("$Decals::poolBuffers", TypeBool, &smPoolBuffers,
                     "If true, will merge all PrimitiveBuffers and VertexBuffers into a pair of pools "
                     "before clearing them at the end of a frame.\nIf false, will just clear them at the "
                     "end of a frame.\n@ingroup Decals");
    Con::addVariable("$Decals::debugRender", TypeBool, &smDebugRender,
                     "If true, the decal spheres will be visualized when in the editor.\n@ingroup Decals");
    // The spheres read both tolerances when a decal is added, so a change from script affects
    // later additions and does not regroup existing spheres.
    Con::addVariable("$Decals::sphereDistanceTolerance", TypeF32, &DecalSphere::smDistanceTolerance,
                     "The distance at which the decal system will start breaking up decal spheres when "
                     "adding new decals.\n@ingroup Decals");
    Con::addVariable("$Decals::sphereRadiusTolerance", TypeF32, &DecalSphere::smRadiusTolerance,
                     "The radius beyond which the decal system will start breaking up decal spheres when "
                     "adding new decals.\n@ingroup Decals");
}

// The global is set here, so creating a manager is enough to make it the one that script and the
// decal file's reader use. The destructor must remove this same delegate, or the device would call
// a dead object.
DecalManager::DecalManager() : mClipper(std::make_unique<ClippedPolyList>())
{
    setTypeMask(getTypeMask() | EnvironmentObjectType);
    setGlobalBounds();
    gDecalManager = this;
    GFXDevice::getDeviceEventSignal().subscribe(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&DecalManager::handleGFXEvent>(this), 0.5f);
}

DecalManager::~DecalManager()
{
    GFXDevice::getDeviceEventSignal().removeDelegate(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&DecalManager::handleGFXEvent>(this));
    // clearData returns geometry blocks to the pools, so it has to run before the loop that frees
    // the pools' blocks; the other way round those blocks would leak.
    clearData();
    for (GeometryPool& pool : mGeometryPools)
    {
        for (void* block : pool.free)
            std::free(block);
        pool.free.clear();
    }
    if (gDecalManager == this)
        gDecalManager = nullptr;
}

// The zoning subscription lasts as long as the manager is in a scene; onRemovedFromScene removes
// the same delegate.
bool DecalManager::onAddedToScene()
{
    SceneZoneSpaceManager::zoningChangedSignal().subscribe(
        Signal<void(SceneZoneSpaceManager*)>::DelegateSig::fromMethod<&DecalManager::handleZoningChanged>(
            this),
        0.5f);
    return true;
}

void DecalManager::onRemovedFromScene()
{
    SceneZoneSpaceManager::zoningChangedSignal().removeDelegate(
        Signal<void(SceneZoneSpaceManager*)>::DelegateSig::fromMethod<&DecalManager::handleZoningChanged>(
            this));
}

// ---- Decals -------------------------------------------------------------------------

DecalInstance* DecalManager::addDecal(const Point3F& position, const Point3F& normal, const Point3F& tangent,
                                      DecalData* data, float scale, std::int32_t unused, std::uint32_t flags)
{
    if (!data)
        return nullptr;
    // The decal file is loaded or created with the first decal. When that fails no decal is made,
    // and the next call tries again.
    if (mData.isNull() && !createDataFile())
        return nullptr;
    if (flags & SaveDecal)
        mDirty = true;
    // The new decal has id -1 until appendToTable or placeInTable gives it one. The flags shrink
    // to one byte, which holds the five DecalFlags bits.
    return mData->addDecal(position, normal, tangent, data, scale, unused, std::uint8_t(flags));
}

DecalInstance* DecalManager::addDecalAtAngle(const Point3F& position, const Point3F& normal, float rotation,
                                             DecalData* data, float scale, std::uint32_t flags)
{
    MatrixF basis(true);
    normal.toMatrixAsUp(basis);
    // The rotation is in radians, and a quaternion stores half the angle: a turn of pi gives sine
    // 1 and cosine 0.
    const float half = rotation * 0.5f;
    const float sine = std::sin(half);
    QuaternionF spin(normal.x * sine, normal.y * sine, normal.z * sine, std::cos(half));
    MatrixF turned(true);
    spin.setMatrix(turned);
    const MatrixF frame = basis * turned;
    const Point3F tangent = frame.getColumn3F(1);
    if (!gDecalManager)
        return nullptr;
    return gDecalManager->addDecal(position, normal, tangent, data, scale, 0, flags);
}

// The record's flags, id and geometry must be dealt with before the last step, which may put the
// record on the free list. After the call the pointer must not be used.
void DecalManager::removeDecal(DecalInstance* decal)
{
    if (!decal)
        return;
    if (decal->flags & SaveDecal)
        mDirty = true;
    // The slot is emptied rather than erased, so the ids of later decals stay valid and getDecal
    // returns null for this one.
    if (decal->id >= 0 && std::size_t(decal->id) < mInstanceTable.size())
        mInstanceTable[std::size_t(decal->id)] = nullptr;
    freeGeometry(decal);
    if (!mData.isNull())
        mData->removeDecal(decal);
}

// Regroups the decal after a change of position or size. ClipDecal is not set here, so existing
// geometry stays as it was.
void DecalManager::notifyDecalModified(DecalInstance* decal)
{
    if (!decal)
        return;
    if (decal->flags & SaveDecal)
        mDirty = true;
    if (!mData.isNull())
        mData->notifyDecalModified(decal);
}

DecalInstance* DecalManager::getDecal(std::int32_t id) const
{
    if (id < 0 || std::size_t(id) >= mInstanceTable.size())
        return nullptr;
    return mInstanceTable[std::size_t(id)];
}

// The id is the slot at the end of the table. Slots emptied by removeDecal are not filled again
// here, so an old id does not come to mean a new decal until the table is cleared.
std::int32_t DecalManager::appendToTable(DecalInstance* decal)
{
    decal->id = std::int32_t(mInstanceTable.size());
    mInstanceTable.push_back(decal);
    return decal->id;
}

// Gives a decal a chosen id and refuses a slot that another decal holds. Placing id 7 in a table
// of 3 grows it to 8 and leaves slots 3 to 6 null.
bool DecalManager::placeInTable(DecalInstance* decal, std::int32_t id)
{
    if (!decal || id < 0)
        return false;
    const std::size_t slot = std::size_t(id);
    if (slot < mInstanceTable.size() && mInstanceTable[slot] && mInstanceTable[slot] != decal)
        return false;
    if (slot >= mInstanceTable.size())
        mInstanceTable.resize(slot + 1, nullptr);
    mInstanceTable[slot] = decal;
    decal->id = id;
    return true;
}

DecalInstance* DecalManager::getClosestDecal(const Point3F& position) const
{
    if (mData.isNull())
        return nullptr;
    DecalInstance* best = nullptr;
    float bestDistSq = 0.0f;
    for (const std::unique_ptr<DecalSphere>& sphere : mData->getSpheres())
    {
        // Whole spheres are rejected by squared distance, with half a unit of slack, before their
        // decals are looked at.
        const float reach = sphere->worldSphere.radius + 0.5f;
        if ((sphere->worldSphere.center - position).lenSquared() > reach * reach)
            continue;
        for (DecalInstance* decal : sphere->items)
        {
            if (!decal)
                continue;
            const float distSq = (decal->position - position).lenSquared();
            // A decal counts when the position is no farther from its centre than its full size,
            // not half of it: size 2 reaches 2 units. The squares avoid a root.
            if (decal->size * decal->size < distSq)
                continue;
            // On equal distances the decal found first is kept.
            if (!best || distSq < bestDistSq)
            {
                best = decal;
                bestDistSq = distSq;
            }
        }
    }
    if (best && (bestDistSq < 1.0f || best->size * best->size >= bestDistSq))
        return best;
    return nullptr;
}

// Decals have no collision shape of their own, so the surface the ray strikes stands in for them:
// a decal is hit when the struck point lies within its extent. Decals without SaveDecal are passed
// over.
DecalInstance* DecalManager::raycast(const Point3F& start, const Point3F& end, bool) const
{
    if (mData.isNull())
        return nullptr;
    std::vector<std::pair<float, DecalInstance*>> hits;
    for (const std::unique_ptr<DecalSphere>& sphere : mData->getSpheres())
    {
        if (!sphere->worldSphere.intersectsLine(start, end))
            continue;
        for (DecalInstance* decal : sphere->items)
        {
            if (!decal || !(decal->flags & SaveDecal))
                continue;
            // A cheap test with a sphere of radius size, ahead of the costlier cast into the
            // scene.
            if (!Sphere3F(decal->position, decal->size).intersectsLine(start, end))
                continue;
            RayHitInfo info;
            if (!gServerContainer.castRayRendered(start, end, TerrainObjectType | StaticShapeObjectType,
                                                  &info))
                continue;
            // The extent is tested along world x and y; the height is not compared. Size 4 at x =
            // 10 accepts struck points from x = 8 to 12.
            const float half = decal->size * 0.5f;
            if (info.point.x < decal->position.x - half || info.point.x > decal->position.x + half ||
                info.point.y < decal->position.y - half || info.point.y > decal->position.y + half)
                continue;
            hits.emplace_back((decal->position - start).lenSquared(), decal);
        }
    }
    if (hits.empty())
        return nullptr;
    // Hits are ordered by the distance from the ray's start to the decal's centre, and equal
    // distances keep the order in which they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return hits.front().second;
}

// ---- Geometry -----------------------------------------------------------------------

DecalManager::GeometryPool* DecalManager::poolFor(std::uint32_t bytes)
{
    // The first pool whose blocks are large enough is chosen. The same byte count must be asked
    // for when a block is returned, or it would land in a pool of another block size.
    for (GeometryPool& pool : mGeometryPools)
        if (bytes <= pool.blockSize)
            return &pool;
    return nullptr;
}

// vertexCount and indexCount must be set before the call and any earlier geometry freed. A size
// too large for the pools gets a block of its own.
void DecalManager::allocGeometry(DecalInstance* decal)
{
    const std::uint32_t bytes = geometryBytes(*decal);
    void* block = nullptr;
    if (GeometryPool* pool = poolFor(bytes))
    {
        if (!pool->free.empty())
        {
            block = pool->free.back();
            pool->free.pop_back();
        }
        else
            block = std::malloc(pool->blockSize);
    }
    else
        block = std::malloc(bytes);
    decal->vertices = static_cast<DecalVertex*>(block);
    // The indices start right behind the vertices in the same block: with 4 vertices, at byte 192.
    // They need no release of their own.
    decal->indices = reinterpret_cast<std::uint16_t*>(decal->vertices + decal->vertexCount);
}

// The counts still describe the block here and are zeroed afterwards, since they select its pool.
// A second call finds null vertices and does nothing.
void DecalManager::freeGeometry(DecalInstance* decal)
{
    if (decal->vertices)
    {
        if (GeometryPool* pool = poolFor(geometryBytes(*decal)))
            pool->free.push_back(decal->vertices);
        else
            std::free(decal->vertices);
    }
    decal->vertices = nullptr;
    decal->indices = nullptr;
    decal->vertexCount = 0;
    decal->indexCount = 0;
}

// Projects the decal onto nearby surfaces: six planes form its box, the container fills the
// clipper with polygons, and the result becomes world-space vertices with texture coordinates and
// triangle indices. The old geometry goes first, so a false return for a decal with a datablock
// leaves it with none. clipDepth gives the depth below and above the surface in x and y; without
// it both are half the size.
bool DecalManager::clipDecal(DecalInstance* decal, std::vector<Point3F>* edgePoints, const Point2F* clipDepth)
{
    if (!decal || !decal->dataBlock)
        return false;
    freeGeometry(decal);
    DecalData* data = decal->dataBlock;
    const float a = decal->size * 0.5f;
    const float below = clipDepth ? clipDepth->x : a;
    const float above = clipDepth ? clipDepth->y : a;

    // Starts as the identity because getWorldMatrix leaves the bottom row untouched.
    MatrixF toWorld(true);
    decal->getWorldMatrix(&toWorld);
    MatrixF toDecal = toWorld;
    toDecal.inverse();

    ClippedPolyList& clipper = *mClipper;
    // One clipper serves all calls, so the polygons and planes of the previous decal must be
    // removed first.
    clipper.clear();
    clipper.clearClipPlanes();
    const Point3F tangent = decal->tangent;
    const Point3F binormal = mCross(decal->normal, decal->tangent);
    const Point3F normal = decal->normal;
    // Each plane is given a point on one face of the box and the direction pointing out of it.
    const auto addPlane = [&clipper](const Point3F& through, Point3F outward)
    {
        outward.normalizeSafe();
        Plane3F plane;
        plane.setPlaneFromPointNormal(through, outward);
        (void)clipper.addClipPlane(plane);
    };
    addPlane(decal->position - tangent * a, -tangent);
    addPlane(decal->position - binormal * a, -binormal);
    addPlane(decal->position - normal * below, -normal);
    addPlane(decal->position + tangent * a, tangent);
    addPlane(decal->position + binormal * a, binormal);
    addPlane(decal->position + normal * above, normal);
    clipper.mNormal = normal;
    // The angle is in degrees and becomes a cosine: the default 89 gives about 0.017.
    clipper.mNormalCos = std::cos(data->clippingAngle * 3.1415927f / 180.0f);

    // The box reaches as far as the square and both depths.
    const float reach = std::max({a, std::fabs(below), std::fabs(above)});
    // Size 4 with depths 1 and 5 gives a = 2 and reach = 5, so the query cube runs from -5 to 5 on
    // each axis. It is larger than the decal's box; the planes mark the exact limits.
    Box3F box(-reach, -reach, -reach, reach, reach, reach);
    toWorld.mul(box);
    SceneContainer* container = getContainer() ? getContainer() : &gClientContainer;
    container->buildPolyList(1, box, data->clippingMask, &clipper);

    clipper.removeUnusedPoints();
    clipper.fanTriangulate();
    // The counts are taken after unused points are gone and polygons are triangles, because they
    // size the geometry block that the loops below fill.
    const std::uint32_t pointCount = clipper.mVertexList.size();
    const std::uint32_t indexCount = clipper.mIndexList.size();
    if (pointCount == 0 || indexCount == 0 || pointCount > kMaxDecalVerts || indexCount > kMaxDecalIndices)
        return false;
    if (!data->skipVertexNormals)
        clipper.averageVertexNormals();

    // allocGeometry computes the block size and the start of the indices from these counts, so
    // they come first.
    decal->vertexCount = pointCount;
    decal->indexCount = indexCount;
    allocGeometry(decal);
    // The new block's vertex colours are not written here; -1 records that no alpha is in them
    // yet.
    decal->lastAlpha = -1.0f;

    const RectF& rect = data->textureCoords[std::clamp(decal->textureRectIdx, 0, DecalData::MaxFrames - 1)];
    // Polygons added without normals leave them all zero: then, with the
    // averaging skipped, the vertices get none.
    const bool normals = clipper.mNormalList.size() == pointCount &&
                         std::any_of(clipper.mNormalList.begin(), clipper.mNormalList.end(),
                                     [](const Point3F& n) { return n.lenSquared() > 0.0f; });
    for (std::uint32_t i = 0; i < pointCount; ++i)
    {
        DecalVertex& vertex = decal->vertices[i];
        vertex.point = clipper.mVertexList[i].point;
        Point3F local;
        toDecal.mulP(vertex.point, local);
        // Rounding can leave a clipped point slightly outside the square. Clamping keeps its
        // texture coordinate from reaching into a neighbouring frame.
        const float x = std::clamp(local.x, -a, a);
        const float y = std::clamp(local.y, -a, a);
        // The texture runs against the tangent in s and along the binormal in t. With a = 2 and
        // local (1, 1), s is 0.25 and t is 0.75; a frame at (0.5, 0) of extent (0.5, 0.5) turns
        // that into (0.625, 0.375). A size of zero uses the middle of the frame.
        const float s = a > 0.0f ? (a - x) / (2.0f * a) : 0.5f;
        const float t = a > 0.0f ? (a + y) / (2.0f * a) : 0.5f;
        vertex.texCoord = Point2F(s * rect.extent.x + rect.point.x, t * rect.extent.y + rect.point.y);
        if (!normals)
            continue;
        Point3F n = clipper.mNormalList[i];
        if (n.lenSquared() > 0.0f)
            n.normalize();
        else
            n = Point3F(0.0f, 0.0f, 1.0f);
        // The helper axis must not be parallel to the normal, or the cross products below would
        // vanish. A normal mostly along z takes x, one along x takes y, and one along y takes z.
        Point3F axis;
        if (std::fabs(n.z) > 0.8f)
            axis = Point3F(1.0f, 0.0f, 0.0f);
        else if (std::fabs(n.x) > 0.8f)
            axis = Point3F(0.0f, 1.0f, 0.0f);
        else if (std::fabs(n.y) > 0.8f)
            axis = Point3F(0.0f, 0.0f, 1.0f);
        else
        {
            // No component dominates: the axis of the smallest one.
            const float ax = std::fabs(n.x);
            const float ay = std::fabs(n.y);
            const float az = std::fabs(n.z);
            // A normal of about (0.6, 0.6, 0.53) reaches 0.8 nowhere; z is smallest, so the z axis
            // is used.
            axis = ax <= ay && ax <= az ? Point3F(1.0f, 0.0f, 0.0f)
                   : ay <= az           ? Point3F(0.0f, 1.0f, 0.0f)
                                        : Point3F(0.0f, 0.0f, 1.0f);
        }
        vertex.normal = n;
        // The double product lies in the surface, pointing against the axis's projection onto it:
        // normal (0, 0, 1) with axis x gives (-1, 0, 0).
        vertex.tangent = mCross(n, mCross(n, axis));
    }

    // Polygons are written one after another as a single index run. The cast to 16 bits relies on
    // kMaxDecalVerts keeping vertex numbers within that range.
    std::uint32_t out = 0;
    for (const ListPolygon& polygon : clipper.mPolyList)
        for (std::uint32_t v = 0; v < polygon.vertexCount; ++v)
            decal->indices[out++] = std::uint16_t(clipper.mIndexList[polygon.vertexStart + v]);

    // The outline is found in the decal's own plane by x and y, while z travels along, so the
    // points land back on the surface when turned into world space. On the earlier false returns
    // edgePoints keeps what it held.
    if (edgePoints)
    {
        edgePoints->clear();
        std::vector<HullPoint> points;
        points.reserve(pointCount);
        for (std::uint32_t i = 0; i < pointCount; ++i)
        {
            Point3F local;
            toDecal.mulP(clipper.mVertexList[i].point, local);
            points.push_back({local.x, local.y, local.z});
        }
        for (const HullPoint& p : convexHull(std::move(points)))
        {
            Point3F world;
            toWorld.mulP(Point3F(p.x, p.y, p.z), world);
            edgePoints->push_back(world);
        }
    }
    return true;
}

// ---- Decal file ---------------------------------------------------------------------

void DecalManager::freeBuffers()
{
    mFrameVertexBuffers.clear();
    mFrameIndexBuffers.clear();
    mVertexBufferPool.clear();
    mIndexBufferPool.clear();
}

// Listeners are told first, while the decals still exist. Geometry is returned next because it is
// reached through the records, which may be destroyed when the handle is dropped; the table and
// the queue would then point at nothing.
void DecalManager::clearData()
{
    mClearDataSignal.notify();
    if (!mData.isNull())
        for (const std::unique_ptr<DecalSphere>& sphere : mData->getSpheres())
            for (DecalInstance* decal : sphere->items)
                freeGeometry(decal);
    mData = Resource<DecalDataFile>();
    mInstanceTable.clear();
    mRenderQueue.clear();
    freeBuffers();
}

bool DecalManager::createDataFile()
{
    // The name is cut at ".mis" and the ending added again, so "levels/a.mis" and "levels/a" both
    // lead to "levels/a.mis.decals".
    std::string mission = Con::getVariableText("$Client::MissionFile");
    const std::size_t cut = mission.find(".mis");
    if (cut != std::string::npos)
        mission.resize(cut);
    char name[kDecalFileNameSize];
    const int length = std::snprintf(name, sizeof(name), "%s.mis.decals", mission.c_str());
    // snprintf reports the full length needed, so a name over 1023 characters is refused rather
    // than cut to the name of some other file.
    if (length < 0 || std::size_t(length) >= sizeof(name))
    {
        Con::errorLine(
            "DecalManager::createDataFile - The mission file name is too long for its decal file.");
        return false;
    }
    mDataFileName = StringTable::get().insert(name, true);

    if (!Quenor::FS::isFile(name))
    {
        // Another process may make the same file at this moment: each writes
        // its own and puts it in place whole.
        SafeFileWrite file{String(name)};
        if (file.open())
        {
            // An empty store writes a valid file of 13 bytes: magic, version and two zero counts.
            // The load below then takes the same path as for an existing file, and fails if
            // nothing could be written.
            DecalDataFile empty;
            if (!empty.write(file.stream()) || !file.commit())
                Con::errorLine("DecalManager::createDataFile - could not write %s.", name);
        }
    }
    mData = ResourceManager::get().load(name);
    return !mData.isNull();
}

void DecalManager::saveDecals(const char* fileName)
{
    if (mData.isNull())
        return;
    // The old file stays whole until the new one is on disk.
    SafeFileWrite file{String(fileName)};
    if (!file.open())
    {
        Con::errorLine("DecalManager::saveDecals - Could not open '%s' for writing!", fileName);
        return;
    }
    // The commit is tried after a complete write, and mDirty is cleared when both succeed, so a
    // failed save still shows as unsaved changes.
    if (mData->write(file.stream()) && file.commit())
        mDirty = false;
    else
        Con::errorLine("DecalManager::saveDecals - Failed to write '%s'", fileName);
}

// The old decals go before the load, because reading the file appends its decals to the table, and
// a later clear would wipe them. A failed load leaves the manager without a decal file; the next
// addDecal makes or loads the mission's.
bool DecalManager::loadDecals(const char* fileName)
{
    if (!mData.isNull())
        clearData();
    mData = ResourceManager::get().load(fileName);
    mDirty = false;
    return !mData.isNull();
}

// Buffers handed out during a frame are kept apart until it ends, then join the pools for reuse.
// With pooling off, those already in the pools are dropped too.
bool DecalManager::handleGFXEvent(GFXDevice::GFXDeviceEventType event)
{
    if (event != GFXDevice::deEndOfFrame)
        return true;
    if (!smPoolBuffers)
    {
        freeBuffers();
        return true;
    }
    mVertexBufferPool.insert(mVertexBufferPool.end(), mFrameVertexBuffers.begin(), mFrameVertexBuffers.end());
    mIndexBufferPool.insert(mIndexBufferPool.end(), mFrameIndexBuffers.begin(), mFrameIndexBuffers.end());
    mFrameVertexBuffers.clear();
    mFrameIndexBuffers.clear();
    return true;
}

// Emptied zone lists are worked out again later. Changes from the zone manager of another scene
// are ignored.
void DecalManager::handleZoningChanged(SceneZoneSpaceManager* zoneManager)
{
    if (mData.isNull() || !getSceneManager() || getSceneManager()->getZoneManager() != zoneManager)
        return;
    for (const std::unique_ptr<DecalSphere>& sphere : mData->getSpheres())
        sphere->zones.clear();
}

// ---- Engine module ------------------------------------------------------------------

namespace _DecalManager
{
struct _ModuleInst final : Module
{
    Dependency mAfterScene{this, ModeInitialize, Dependency::DependencyAfter, "Scene"};
    Dependency mBeforeScene{this, ModeShutdown, Dependency::DependencyBefore, "Scene"};
    const char* getName() const override { return "DecalManager"; }
    void initialize() override
    {
        // The pointer is not stored here because the constructor sets gDecalManager, through which
        // shutdown finds it. Without a client scene the manager exists unregistered.
        auto* manager = new DecalManager;
        if (gClientSceneGraph)
            gClientSceneGraph->registerSceneObject(manager);
    }
    void shutdown() override
    {
        DecalManager* manager = gDecalManager;
        if (!manager)
            return;
        // The scene must let go of the manager before it is deleted, which is why this module
        // shuts down before "Scene".
        if (gClientSceneGraph && manager->getSceneManager() == gClientSceneGraph)
            gClientSceneGraph->unregisterSceneObject(manager);
        delete manager;
        gDecalManager = nullptr;
    }
} gModuleInst;
} // namespace _DecalManager

// ---- Script functions ---------------------------------------------------------------

namespace
{
// Numbers that are absent or unreadable stay zero: "1 2" gives (1, 2, 0).
Point3F scriptPoint(const char* text)
{
    Point3F point(0.0f, 0.0f, 0.0f);
    if (text)
        std::sscanf(text, "%f %f %f", &point.x, &point.y, &point.z);
    return point;
}

void scriptDecalManagerSave(const char* decalSaveFile)
{
    if (!gDecalManager)
        return;
    String name = decalSaveFile ? decalSaveFile : "";
    if (name.isEmpty())
    {
        char relative[4096];
        // For "levels/a.mis" this gives "levels/a.mis.decals", the name createDataFile uses. If no
        // full path can be formed, nothing is saved.
        std::snprintf(relative, sizeof(relative), "%s.decals", Con::getVariableText("$Client::MissionFile"));
        char full[4096];
        if (!Platform::makeFullPath(relative, full, sizeof(full)))
            return;
        name = full;
    }
    gDecalManager->saveDecals(name.c_str());
}

bool scriptDecalManagerLoad(const char* fileName)
{
    return gDecalManager && gDecalManager->loadDecals(fileName ? fileName : "");
}

bool scriptDecalManagerDirty()
{
    return gDecalManager && gDecalManager->isDirty();
}

void scriptDecalManagerClear()
{
    if (gDecalManager)
        gDecalManager->clearData();
}

std::int32_t scriptDecalManagerAddDecal(const char* position, const char* normal, float rot, float scale,
                                        const char* decalData, bool isImmortal)
{
    DecalData* data = dynamic_cast<DecalData*>(Sim::lookupObject(decalData ? decalData : ""));
    if (!data)
    {
        Con::errorLine("decalManagerAddDecal - Invalid Decal DataBlock");
        return -1;
    }
    // An immortal decal gets PermanentDecal without SaveDecal, so decals added from script are not
    // written to the decal file and do not make the manager dirty.
    DecalInstance* decal =
        gDecalManager ? gDecalManager->addDecalAtAngle(scriptPoint(position), scriptPoint(normal), rot, data,
                                                       scale, isImmortal ? PermanentDecal : 0)
                      : nullptr;
    if (!decal)
    {
        Con::errorLine("decalManagerAddDecal - Unable to create decal instance.");
        return -1;
    }
    // The id comes from the table, which is how decalManagerRemoveDecal finds the decal again.
    return gDecalManager->appendToTable(decal);
}

// An id that is negative, past the table's end or already removed gives a null decal and therefore
// false.
bool scriptDecalManagerRemoveDecal(std::int32_t decalID)
{
    DecalInstance* decal = gDecalManager ? gDecalManager->getDecal(decalID) : nullptr;
    if (!decal)
        return false;
    gDecalManager->removeDecal(decal);
    return true;
}
} // namespace

ENGINE_SCRIPT_FUNCTION(decalManagerSave, scriptDecalManagerSave,
                       "void decalManagerSave( String decalSaveFile )",
                       "Saves the decals for the active mission in the entered filename.\n"
                       "@param decalSaveFile Filename to save the decals to; empty for the mission's.\n"
                       "@ingroup Decals",
                       "");
ENGINE_SCRIPT_FUNCTION(
    decalManagerLoad, scriptDecalManagerLoad, "bool decalManagerLoad( const char* fileName )",
    "Clears existing decals and replaces them with decals loaded from the specified file.\n"
    "@param fileName Filename to load the decals from.\n"
    "@return True if the decal manager was able to load the requested file.\n@ingroup Decals");
ENGINE_SCRIPT_FUNCTION0(decalManagerDirty, scriptDecalManagerDirty, "bool decalManagerDirty()",
                        "Returns whether the decal manager has unsaved modifications.\n@ingroup Decals");
ENGINE_SCRIPT_FUNCTION0(decalManagerClear, scriptDecalManagerClear, "void decalManagerClear()",
                        "Removes all decals currently loaded in the decal manager.\n@ingroup Decals");
ENGINE_SCRIPT_FUNCTION(decalManagerAddDecal, scriptDecalManagerAddDecal,
                       "S32 decalManagerAddDecal( Point3F position, Point3F normal, F32 rot, F32 scale, "
                       "DecalData* decalData, bool isImmortal)",
                       "Adds a new decal to the decal manager.\n"
                       "@return The id of the new decal, or -1 on failure.\n@ingroup Decals",
                       false);
ENGINE_SCRIPT_FUNCTION(decalManagerRemoveDecal, scriptDecalManagerRemoveDecal,
                       "bool decalManagerRemoveDecal( S32 decalID )",
                       "Removes a decal from the decal manager.\n"
                       "@return True if the decal was removed.\n@ingroup Decals");
