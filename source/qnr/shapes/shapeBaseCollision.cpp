// Shapes in collision and ray queries: convexes of the collision details,
// polygon lists, line-of-sight casts and the once-per-timeout report of
// contacts to the datablock's scripts.
#include "qnr/shapes/shapeBaseCollision.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "collision/abstractPolyList.h"
#include "collision/boxConvex.h"
#include "collision/rayHitInfo.h"
#include "console/sim/simEvents.h"
#include "core/util/chunkAllocator.h"
#include "math/mPlane.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/polyhedron.h"
#include "scene/sceneContainer.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Milliseconds during which a contact with the same object is not reported
/// again.
constexpr std::uint32_t kCollisionTimeout = 250;

/// Poly list contexts that take the rendered geometry.
constexpr std::int32_t kRenderContext = 2;
constexpr std::int32_t kSelectionContext = 4;

// Backs CollisionTimeoutEntry::alloc and free. Memory comes from the chunk allocator, and released
// entries are chained through their own next field, so an entry is either in one shape's timeout
// list or on this free list, not both.
struct TimeoutStore
{
    ChunkAllocator memory{64 * sizeof(CollisionTimeoutEntry)};
    CollisionTimeoutEntry* freeList = nullptr;
};

TimeoutStore& timeoutStore()
{
    // Outlives every shape: entries are never handed back to the system.
    static TimeoutStore* store = new TimeoutStore;
    return *store;
}

// Scales both corners about the origin, not about the box's centre: an extent of 1 to 2 with a
// factor of 3 becomes 3 to 6.
Box3F scaledBox(const Box3F& box, const Point3F& scale)
{
    return Box3F(Point3F(box.minExtents.x * scale.x, box.minExtents.y * scale.y, box.minExtents.z * scale.z),
                 Point3F(box.maxExtents.x * scale.x, box.maxExtents.y * scale.y, box.maxExtents.z * scale.z));
}

// hullId is a position in the datablock's collisionDetails, not a detail number; the lookup below
// translates it. The result is null when the shape has no datablock or instance or the index is
// out of range, so callers test it before use.
TSShape::ConvexHullAccelerator* hullOf(const ShapeBase& shape, std::int32_t hullId)
{
    const ShapeBaseData* data = shape.getShapeBaseData();
    TSShapeInstance* instance = shape.getShapeInstance();
    if (!data || !instance || hullId < 0 || std::size_t(hullId) >= data->collisionDetails.size())
        return nullptr;
    return instance->getShape()->getConvexHullAccelerator(data->collisionDetails[std::size_t(hullId)]);
}
} // namespace

// ---- Timeout entries ----------------------------------------------------------

CollisionTimeoutEntry* CollisionTimeoutEntry::alloc()
{
    TimeoutStore& store = timeoutStore();
    if (CollisionTimeoutEntry* entry = store.freeList)
    {
        // A recycled entry still holds its former objectNumber, vector and expireTime. The caller
        // has to set every field, as queueCollision does.
        store.freeList = entry->next;
        entry->next = nullptr;
        return entry;
    }
    return new (store.memory.alloc(sizeof(CollisionTimeoutEntry))) CollisionTimeoutEntry;
}

// Overwrites entry->next to chain the entry into the free list, so the caller must unlink it, or
// read its next, before calling. Clearing object keeps a parked entry from referring to a scene
// object. No destructor runs, because the entry will be handed out again.
void CollisionTimeoutEntry::free(CollisionTimeoutEntry* entry)
{
    TimeoutStore& store = timeoutStore();
    entry->object = nullptr;
    entry->next = store.freeList;
    store.freeList = entry;
}

CollisionTimeoutList::~CollisionTimeoutList()
{
    while (CollisionTimeoutEntry* entry = head)
    {
        // The head moves on before the entry is released, since free redirects next into the
        // shared free list and the rest of this list would be lost.
        head = entry->next;
        CollisionTimeoutEntry::free(entry);
    }
}

// ---- ShapeBaseConvex ----------------------------------------------------------

const MatrixF& ShapeBaseConvex::getTransform() const
{
    // An explicitly set transform takes precedence over the object's own.
    const MatrixF& base = transform ? *transform : mObject->getTransform();
    if (!nodeTransform)
        return base;
    // The node's matrix applies first and the base second, taking hull points from node space
    // through object space to the world. The result is a reference to a member that the next call
    // on this convex overwrites, so copy it if it must last.
    mTransform.mul(base, *nodeTransform);
    return mTransform;
}

Box3F ShapeBaseConvex::getWorldBox(const MatrixF& m, const Point3F& scale) const
{
    // The scale goes on before the matrix because the bounds are stored unscaled in the hull's own
    // space. The result is axis-aligned again, so a rotated hull can get a box larger than itself.
    Box3F result = scaledBox(box, scale);
    m.mul(result);
    return result;
}

Box3F ShapeBaseConvex::getOwnerWorldBox() const
{
    return getWorldBox(getTransform(), mObject->getScale());
}

// Returns the index of the hull vertex farthest along v, or -1 when there is no hull or it has no
// vertices. v must be in the same space as the hull's vertices. On a tie the lowest index stays:
// dots of 1, 3 and 3 give index 1.
std::int32_t ShapeBaseConvex::supportVertex(const VectorF& v) const
{
    const TSShape::ConvexHullAccelerator* hull = hullOf(*shapeBase, hullId);
    if (!hull || hull->vertexList.empty())
        return -1;
    std::int32_t best = 0;
    float bestDot = mDot(hull->vertexList[0], v);
    for (std::size_t i = 1; i < hull->vertexList.size(); ++i)
    {
        const float dot = mDot(hull->vertexList[i], v);
        if (dot > bestDot)
        {
            bestDot = dot;
            best = std::int32_t(i);
        }
    }
    return best;
}

Point3F ShapeBaseConvex::support(const VectorF& v) const
{
    const std::int32_t vertex = supportVertex(v);
    // Without a usable hull the centre of the unscaled bounds stands in, so callers always get a
    // point.
    if (vertex < 0)
        return box.getCenter();
    return hullOf(*shapeBase, hullId)->vertexList[std::size_t(vertex)];
}

// Appends the contact features around the support vertex for n, decoded from that vertex's byte
// record. The record reads: vertex count and vertex indices, edge count and index pairs, face
// count and, per face, a normal index and three vertex indices. The lists are not cleared, so
// features already in them stay. With no hull or record only material and object are set.
void ShapeBaseConvex::getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features)
{
    features->material = nullptr;
    features->object = mObject;
    const std::int32_t vertex = supportVertex(n);
    if (vertex < 0)
        return;
    const TSShape::ConvexHullAccelerator* hull = hullOf(*shapeBase, hullId);
    if (std::size_t(vertex) >= hull->emitStrings.size())
        return;
    const std::vector<std::uint8_t>& emit = hull->emitStrings[std::size_t(vertex)];
    // Indices of the record count from the first vertex it adds.
    const std::uint32_t first = features->mVertexList.size();
    std::size_t at = 0;
    // Reading past the end yields 0, so a record that stops early gives zero counts for the
    // missing sections and the loops end without touching memory outside it.
    auto next = [&]() -> std::uint32_t { return at < emit.size() ? emit[at++] : 0u; };

    const std::uint32_t vertexCount = next();
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        const std::uint32_t index = next();
        // An index outside the hull still adds a point, the origin. Skipping it would shift the
        // later vertices and make the edge and face indices refer to the wrong ones.
        Point3F p = index < hull->vertexList.size() ? hull->vertexList[index] : Point3F(0.0f, 0.0f, 0.0f);
        m.mulP(p);
        features->mVertexList.push_back(p);
    }
    const std::uint32_t edgeCount = next();
    for (std::uint32_t i = 0; i < edgeCount; ++i)
    {
        const std::uint32_t a = next();
        const std::uint32_t b = next();
        // With four vertices already in the list, first is 4 and a stored pair of 0 and 2 becomes
        // the edge 4 to 6.
        features->mEdgeList.push_back(ContactFeatures::FeatureEdge{{first + a, first + b}});
    }
    const std::uint32_t faceCount = next();
    for (std::uint32_t i = 0; i < faceCount; ++i)
    {
        const std::uint32_t plane = next();
        VectorF normal =
            plane < hull->normalList.size() ? hull->normalList[plane] : VectorF(0.0f, 0.0f, 1.0f);
        // A normal is a direction, so it goes through mulV, without the translation that mulP
        // gives the points.
        m.mulV(normal);
        const std::uint32_t a = next();
        const std::uint32_t b = next();
        const std::uint32_t c = next();
        features->mFaceList.push_back(
            ContactFeatures::FeatureFace{normal, {first + a, first + b, first + c}});
    }
}

void ShapeBaseConvex::getPolyList(AbstractPolyList* list)
{
    // The transform and current object are set before any polygons are added, so that they are in
    // force for those polygons.
    list->setTransform(&mObject->getTransform(), mObject->getScale());
    list->setCurrentObject(mObject);
    TSShapeInstance* instance = shapeBase->getShapeInstance();
    const ShapeBaseData* data = shapeBase->getShapeBaseData();
    // A negative hullId turns into a huge unsigned value here and fails the same range test.
    if (!instance || !data || std::size_t(hullId) >= data->collisionDetails.size())
        return;
    const std::int32_t detail = data->collisionDetails[std::size_t(hullId)];
    instance->updateAnimation(detail);
    instance->addDetailToPolyList(list, detail);
}

// Finds the node that carries this hull and caches a pointer to its matrix for getTransform.
// shapeBase and hullId must be set first. The pointer leads into the instance's node array, so it
// is valid only as long as that array keeps its storage. If nothing is found it stays null and
// getTransform uses the base transform alone.
void ShapeBaseConvex::findNodeTransform()
{
    nodeTransform = nullptr;
    TSShapeInstance* instance = shapeBase->getShapeInstance();
    const ShapeBaseData* data = shapeBase->getShapeBaseData();
    if (!instance || !data || std::size_t(hullId) >= data->collisionDetails.size())
        return;
    const TSShape& shape = *instance->getShape();
    const std::int32_t dl = data->collisionDetails[std::size_t(hullId)];
    if (dl < 0 || std::size_t(dl) >= shape.details.size())
        return;
    const TSShape::Detail& detail = shape.details[std::size_t(dl)];
    const std::size_t sub = std::size_t(detail.subShapeNum);
    if (detail.subShapeNum < 0 || sub >= shape.subShapeFirstObject.size())
        return;
    const std::int32_t start = shape.subShapeFirstObject[sub];
    const std::int32_t end = start + shape.subShapeNumObjects[sub];
    const std::vector<MatrixF>& nodes = instance->getNodeTransforms();
    for (std::int32_t i = start; i < end && std::size_t(i) < shape.objects.size(); ++i)
    {
        const TSShape::Object& object = shape.objects[std::size_t(i)];
        // The object needs a mesh at this detail's index: with objectDetailNum 1, an object with
        // one mesh is passed over and one with two is taken.
        if (object.numMeshes > 0 && object.numMeshes > detail.objectDetailNum)
        {
            if (object.nodeIndex >= 0 && std::size_t(object.nodeIndex) < nodes.size())
                nodeTransform = &nodes[std::size_t(object.nodeIndex)];
            // The first object with a mesh decides, even if it has no valid node. Later objects of
            // the subshape are not considered, so one hull follows at most one node.
            return;
        }
    }
}

// ---- Helpers ----------------------------------------------------------------------

Box3F worldBoxToObjectSpace(const SceneObject& object, const Box3F& box)
{
    Box3F local = box;
    // Undoes the object's placement in reverse order: first rotation and position, then scale.
    // With a scale of 2, an extent of -4 to 4 after the matrix becomes -2 to 2, which can be
    // compared with the unscaled object box. No scale component may be zero.
    object.getWorldTransform().mul(local);
    const Point3F& scale = object.getScale();
    local.minExtents.x /= scale.x;
    local.minExtents.y /= scale.y;
    local.minExtents.z /= scale.z;
    local.maxExtents.x /= scale.x;
    local.maxExtents.y /= scale.y;
    local.maxExtents.z /= scale.z;
    return local;
}

// Casts against the detail currently on display. The ray fills a local record, so a miss leaves
// info as it was; only generateTexCoord is passed in from the caller.
bool castRayRenderedDetail(SceneObject& object, TSShapeInstance& instance, const Point3F& start,
                           const Point3F& end, RayHitInfo* info)
{
    const std::int32_t detail = instance.getCurrentDetail();
    instance.updateAnimation(detail);
    RayHitInfo local;
    local.generateTexCoord = info->generateTexCoord;
    if (!instance.castRayRendered(start, end, &local, detail))
        return false;
    *info = local;
    info->object = &object;
    return true;
}

// Gives the query at most one box piece for owner. Pieces hang from head, and those no longer
// referenced are dropped at the start of each call, even when the boxes then turn out not to
// overlap.
void collectObjectBoxConvex(SceneObject& owner, Convex& head, const Box3F& queryBox, Convex* convex)
{
    head.deleteUnreferenced();
    if (!SceneContainer::boxesOverlap(queryBox, owner.getWorldBox()))
        return;
    WorkingListEntry& working = convex->getWorkingList();
    // The working list is a ring with the convex's own entry as sentinel, so the walk ends on
    // returning to it. A box already held for this owner is kept and no second one is made.
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        if (e->mConvex->getType() == Convex::BoxConvexType && e->mConvex->getObject() == &owner)
            return;
    auto* piece = new BoxConvex;
    piece->setObject(&owner);
    piece->mCenter = owner.getObjBox().getCenter();
    // mSize holds half extents: a side from -1 to 3 gives centre 1 and size 2.
    piece->mSize = owner.getObjBox().getExtents() * 0.5f;
    piece->linkAfter(&head);
    convex->linkToWorkingList(piece);
}

// Converts a position error into a number of ticks to spread it over, using the mean of both
// speeds. For distance 1 and both speeds 10, a tick covers 0.32, so 3.125 ticks round to 3, or to
// 2 if maxTicks is 2.
std::int32_t computeWarpTicks(float distance, float speed, float oldSpeed, float minTicks,
                              std::int32_t maxTicks)
{
    // One tick is 32 ms.
    const float dt = (speed + oldSpeed) * 0.5f * 0.032f;
    // When nearly at rest the division would blow up, so the full allowance is taken instead.
    float ticks = dt > 0.00001f ? distance / dt : float(maxTicks);
    // At or below minTicks the result is 0, meaning no warp. Above it at least one tick is used,
    // even where rounding would give 0, as for 0.3 ticks with a minTicks of 0.2.
    ticks = ticks > minTicks ? std::max(std::floor(ticks + 0.5f), 1.0f) : 0.0f;
    // A huge error still warps over the limit; without a limit it snaps.
    if (ticks > float(maxTicks))
        return std::max(maxTicks, 0);
    return std::int32_t(ticks);
}

// Writes outward-facing planes in the order -x, +y, +x, -y, -z, +z. This differs from the plane
// order in buildBoxPolyhedron, so face indices can't be exchanged between the two.
void getBoxFacePlanes(const Box3F& box, Plane3F out[6])
{
    const Point3F& mn = box.minExtents;
    const Point3F& mx = box.maxExtents;
    const Point3F points[6] = {mn, mx, mx, mn, mn, mx};
    const Point3F normals[6] = {Point3F(-1, 0, 0), Point3F(0, 1, 0),  Point3F(1, 0, 0),
                                Point3F(0, -1, 0), Point3F(0, 0, -1), Point3F(0, 0, 1)};
    // The constant makes points inside the box negative: with x from 2 to 5, the -x plane gets 2,
    // and a point at x = 3 yields -3 + 2 = -1.
    for (std::size_t i = 0; i < 6; ++i)
        out[i] = Plane3F(normals[i].x, normals[i].y, normals[i].z, -mDot(normals[i], points[i]));
}

// Replaces the contents of out with 6 planes, 8 corners and 12 edges. The plane order is part of
// the scheme: the edge loop computes face numbers as axis times 2, plus 1 for the maximum side.
void buildBoxPolyhedron(const Box3F& box, PolyhedronImpl& out)
{
    const Point3F& mn = box.minExtents;
    const Point3F& mx = box.maxExtents;
    out.clear();
    out.mPlaneList.push_back(Plane3F(-1, 0, 0, mn.x));
    out.mPlaneList.push_back(Plane3F(1, 0, 0, -mx.x));
    out.mPlaneList.push_back(Plane3F(0, -1, 0, mn.y));
    out.mPlaneList.push_back(Plane3F(0, 1, 0, -mx.y));
    out.mPlaneList.push_back(Plane3F(0, 0, -1, mn.z));
    out.mPlaneList.push_back(Plane3F(0, 0, 1, -mx.z));
    // Bits 0, 1 and 2 of the corner number choose the maximum on x, y and z, so corner 5 is
    // maximum x, minimum y, maximum z.
    for (std::uint32_t i = 0; i < 8; ++i)
        out.mPointList.push_back(Point3F(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z));
    const Point3F centre = box.getCenter();
    const Point3F size = box.getExtents();
    // Each edge joins corner a to the corner one step up an axis; it is wound
    // counter-clockwise as its first face sees it.
    for (std::uint32_t a = 0; a < 8; ++a)
        for (std::uint32_t axis = 0; axis < 3; ++axis)
        {
            // Only corners at the minimum of this axis start an edge; for the others the bit is
            // already set and b equals a. That leaves four edges per axis, each built once.
            const std::uint32_t b = a | (1u << axis);
            if (b == a)
                continue;
            std::uint32_t faces[2];
            std::uint32_t n = 0;
            // The two faces meeting at the edge lie on the other two axes, on the side the
            // corner's bits select. For corner 6 along x these are y maximum and z maximum, faces
            // 3 and 5.
            for (std::uint32_t other = 0; other < 3; ++other)
                if (other != axis)
                    faces[n++] = other * 2 + ((a >> other) & 1u);
            PolyhedronEdge edge;
            edge.face[0] = faces[0];
            edge.face[1] = faces[1];
            edge.vertex[0] = a;
            edge.vertex[1] = b;
            const Point3F n0 = out.mPlaneList[faces[0]].getNormal();
            const Point3F pa = out.mPointList[a];
            const Point3F pb = out.mPointList[b];
            const Point3F faceCentre = centre + Point3F(n0.x * size.x, n0.y * size.y, n0.z * size.z) * 0.5f;
            if (mDot(mCross(pb - pa, faceCentre - pa), n0) > 0.0f)
                std::swap(edge.vertex[0], edge.vertex[1]);
            out.mEdgeList.push_back(edge);
        }
}

// ---- ShapeBase ------------------------------------------------------------------

void ShapeBase::collectConvexes(const Box3F& queryBox, Convex* convex)
{
    if (!mShapeInstance || !mShapeData)
        return;
    mConvexList.sweepUnreferenced();

    // One test in object space rejects the whole shape before each hull's bounds are transformed
    // and tested in world space.
    const Box3F local = worldBoxToObjectSpace(*this, queryBox);
    if (!SceneContainer::boxesOverlap(local, getObjBox()))
        return;

    // Details and bounds are read with the same index, so the shorter list sets the limit.
    const std::size_t count =
        std::min(mShapeData->collisionDetails.size(), mShapeData->collisionBounds.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        Box3F bounds = scaledBox(mShapeData->collisionBounds[i], getScale());
        getTransform().mul(bounds);
        if (!SceneContainer::boxesOverlap(bounds, queryBox))
            continue;
        bool held = false;
        WorkingListEntry& working = convex->getWorkingList();
        // A hull already in the convex's working list is kept. Unlike the box case, the match
        // includes hullId, since one shape can contribute several pieces.
        for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
            if (e->mConvex->getType() == ShapeBaseConvex::ShapeBaseConvexType &&
                e->mConvex->getObject() == this &&
                static_cast<ShapeBaseConvex*>(e->mConvex)->hullId == std::int32_t(i))
            {
                held = true;
                break;
            }
        if (held)
            continue;
        auto* piece = new ShapeBaseConvex;
        piece->setObject(this);
        piece->shapeBase = this;
        piece->hullId = std::int32_t(i);
        // The bounds are stored unscaled; getWorldBox applies the object's scale when asked.
        piece->box = mShapeData->collisionBounds[i];
        piece->linkAfter(&mConvexList);
        mConvexList.noteMade();
        convex->linkToWorkingList(piece);
        // Comes after shapeBase and hullId are set, because the search depends on both.
        piece->findNodeTransform();
    }
}

// Context picks the geometry: the current detail for rendering, detail 0 for selection, and the
// collision details for all other values. The box and sphere are not used to cull anything.
bool ShapeBase::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    if (!mShapeInstance)
        return false;
    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(this);
    if (context == kRenderContext)
    {
        const std::int32_t detail = mShapeInstance->getCurrentDetail();
        mShapeInstance->updateAnimation(detail);
        mShapeInstance->addDetailToPolyList(list, detail);
        return true;
    }
    if (context == kSelectionContext)
    {
        ShapeBase* source = this;
        if (isServerObject())
            if (auto* client = dynamic_cast<ShapeBase*>(getClientObject()); client && client->mShapeInstance)
                source = client;
        source->mShapeInstance->updateAnimation(0);
        source->mShapeInstance->addDetailToPolyList(list, 0);
        return true;
    }
    if (!mShapeData)
        return false;
    for (std::int32_t detail : mShapeData->collisionDetails)
        mShapeInstance->addDetailToPolyList(list, detail);
    // Tells whether there are collision details at all, not whether they produced polygons.
    return !mShapeData->collisionDetails.empty();
}

// Tests all line-of-sight details and keeps the nearest hit: hits at t 0.6 and 0.4 report 0.4. On
// a miss info->object is null, provided the shape has an instance and datablock; without them info
// is left untouched.
bool ShapeBase::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    if (!mShapeInstance || !mShapeData)
        return false;
    RayHitInfo best;
    best.t = 100000000.0f;
    bool hit = false;
    info->object = nullptr;
    for (std::int32_t detail : mShapeData->losDetails)
    {
        mShapeInstance->updateAnimation(detail);
        // Each cast starts from a copy of info, which carries the caller's settings in and keeps a
        // farther hit from overwriting a nearer one.
        RayHitInfo local = *info;
        if (mShapeInstance->castRay(start, end, &local, detail))
        {
            info->object = this;
            if (local.t < best.t)
                best = local;
            hit = true;
        }
    }
    if (!hit)
        return false;
    *info = best;
    // The copied record may have been taken while info->object was still null, so the owner is
    // written again.
    info->object = this;
    return true;
}

bool ShapeBase::intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    return mShapeInstance && castRayRenderedDetail(*this, *mShapeInstance, start, end, info);
}

void ShapeBase::onRemovedFromScene()
{
    // The pieces point back at this shape, so they are deleted before it leaves the scene.
    mConvexList.deleteAll();
    Parent::onRemovedFromScene();
}

// Records a contact for notifyCollision, with one entry per object id, and frees expired entries
// it passes. Repeats are ignored until the expiry has passed: a contact at 1000 expires at 1250,
// one at 1250 is still dropped, and one at 1251 counts again.
void ShapeBase::queueCollision(SceneObject* object, const VectorF& vec)
{
    const std::uint32_t now = Sim::getCurrentTime();
    const std::uint32_t number = object->getId();
    // link addresses the pointer that leads to the current entry, so the head and later entries
    // are unlinked the same way.
    CollisionTimeoutEntry** link = &mTimeoutList.head;
    while (CollisionTimeoutEntry* entry = *link)
    {
        if (entry->objectNumber == number)
        {
            if (entry->expireTime < now)
            {
                entry->expireTime = now + kCollisionTimeout;
                entry->object = object;
                entry->vector = vec;
            }
            // The search ends at the match, so expired entries behind it wait for a later call.
            return;
        }
        if (entry->expireTime < now)
        {
            *link = entry->next;
            CollisionTimeoutEntry::free(entry);
            continue;
        }
        link = &entry->next;
    }
    CollisionTimeoutEntry* entry = CollisionTimeoutEntry::alloc();
    entry->object = object;
    entry->objectNumber = number;
    entry->vector = vec;
    entry->expireTime = now + kCollisionTimeout;
    entry->next = mTimeoutList.head;
    mTimeoutList.head = entry;
}

void ShapeBase::notifyCollision()
{
    // queueCollision stamps entries with the same sum, so equality picks those queued or renewed
    // at this very simulation time. An entry made at 1000 holds 1250; a call at 1032 looks for
    // 1282 and skips it. Both calls must therefore happen at the same simulation time.
    const std::uint32_t expire = Sim::getCurrentTime() + kCollisionTimeout;
    // Both sides are held for their callbacks: a script may delete either.
    const SimObjectCallHold holdSelf(this);
    SimObjectPtr<ShapeBase> self(this);
    for (CollisionTimeoutEntry* entry = mTimeoutList.head; entry; entry = entry->next)
    {
        if (entry->expireTime != expire || !entry->object)
            continue;
        SimObjectPtr<SceneObject> other(entry->object.getPointer());
        const SimObjectCallHold holdOther(other.getPointer());
        // Copied because the entry may be gone after the first callback, while the second still
        // needs the vector.
        const VectorF vec = entry->vector;
        onCollision(other.getPointer(), vec);
        // The callback may have deleted this shape and with it the list.
        if (!self)
            return;
        // Marks the contact as reported, so another call at the same time skips it. The entry
        // itself stays in the list to hold off repeats until it expires.
        entry->object = nullptr;
        // The cast gives null if the other object is gone or is not a ShapeBase, and then only
        // this side is told.
        if (auto* shape = dynamic_cast<ShapeBase*>(other.getPointer()))
            shape->onCollision(this, vec);
        // The other side's callback can delete this shape too, and the loop would then read next
        // from a released entry.
        if (!self)
            return;
    }
}

void ShapeBase::onCollision(SceneObject* object, const VectorF& vec)
{
    // Scripts are called on the server only; the vector's length is passed along as a separate
    // argument.
    if (isServerObject() && mShapeData)
        mShapeData->onCollision(this, object, vec, vec.length());
}

void ShapeBase::onImpact(SceneObject* object, const VectorF& vec)
{
    if (isServerObject() && mShapeData)
        mShapeData->onImpact(this, object, vec, vec.length());
}

void ShapeBase::onImpact(const VectorF& vec)
{
    // An impact without a partner reaches the datablock with a null object, so its handler must
    // accept that.
    onImpact(nullptr, vec);
}
