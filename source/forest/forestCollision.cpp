// Collision against single forest items: convex hulls for moving objects,
// polygon lists for clipping, and ray casts against line-of-sight or
// rendered geometry, each narrowed by the cell tree to the items near the
// query.
#include "forest/forestCollision.h"

#include <limits>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "forest/forest.h"
#include "forest/render/tsForestItemData.h"
#include "scene/sceneContainer.h"
#include "ts/tsShapeInstance.h"

namespace
{
// The largest finite float. Hits are compared with a strict less-than, so a record still holding
// this value counts as no hit and can never displace a kept one.
constexpr float kNoHit = std::numeric_limits<float>::max();
/// The polygon context of decal clipping: forests give it nothing.
constexpr std::int32_t kDecalContext = 1;

MatrixF forestScaled(const MatrixF& transform, float scale)
{
    MatrixF scaled = transform;
    scaled.scale(Point3F(scale, scale, scale));
    return scaled;
}

/// The nearest of several casts; of equal hits the first. Each cast copies
/// its item into a scratch record, so the caller's record receives the
/// item of the hit kept, not of the last cast that hit.
class ForestRayBest
{
public:
    // The userData of info must be null or point to a ForestItem, because it is cast here without
    // a check. Null means the caller wants the hit but no copy of the item.
    explicit ForestRayBest(const RayHitInfo& info) : mWanted(static_cast<ForestItem*>(info.userData))
    {
        mBest.t = kNoHit;
    }
    template <class Cast>
    void offer(Cast&& cast)
    {
        RayHitInfo hit;
        hit.t = kNoHit;
        // Item casts and nested cell casts write the item they hit through userData. Pointing it
        // at mCandidate keeps a later but farther hit from overwriting the item already kept.
        hit.userData = mWanted ? &mCandidate : nullptr;
        // Casts that answer t = 0.6, 0.3 and 0.3 keep the second one: 0.3 beats 0.6, and the third
        // is not less than 0.3.
        if (cast(&hit) && hit.t < mBest.t)
        {
            mBest = hit;
            if (mWanted)
                mBestItem = mCandidate;
        }
    }
    /// Writes the kept hit (or the empty record) with the caller's userData.
    bool finish(RayHitInfo* info)
    {
        // The kept record was copied from a cast whose userData pointed into this object, which
        // ends with the query, so the caller's own pointer goes back in before the copy.
        mBest.userData = mWanted;
        *info = mBest;
        const bool hit = mBest.t < kNoHit;
        if (hit && mWanted)
            *mWanted = mBestItem;
        return hit;
    }

private:
    ForestItem* mWanted;
    RayHitInfo mBest;
    ForestItem mCandidate;
    ForestItem mBestItem;
};
} // namespace

// ---- Convexes ------------------------------------------------------------------------

ForestConvex::ForestConvex()
{
    mType = ForestConvexType;
}

// Both corners are scaled about the shape's origin before m rotates and moves the box. With x from
// -1 to 1, a scale of 2 and a move of 10 along x, the result spans 8 to 12.
Box3F ForestConvex::getWorldBox(const MatrixF& m, const Point3F& s) const
{
    Box3F world(Point3F(box.minExtents.x * s.x, box.minExtents.y * s.y, box.minExtents.z * s.z),
                Point3F(box.maxExtents.x * s.x, box.maxExtents.y * s.y, box.maxExtents.z * s.z));
    m.mul(world);
    return world;
}

Box3F ForestConvex::getOwnerWorldBox() const
{
    return getWorldBox(transform, Point3F(scale, scale, scale));
}

// The index goes through two steps: hullIndex picks an entry of the type's collision detail list,
// and that entry is the detail number the shape knows. With details {5, 7}, hullIndex 1 asks for
// the hull of detail 7. Callers must handle null, which covers a missing type, a missing shape
// instance and an index out of range.
const TSShape::ConvexHullAccelerator* ForestConvex::getHull() const
{
    if (!itemData || !itemData->getShapeInstance())
        return nullptr;
    const std::vector<std::int32_t>& details = itemData->getCollisionDetails();
    if (hullIndex < 0 || std::size_t(hullIndex) >= details.size())
        return nullptr;
    return itemData->getShape()->getConvexHullAccelerator(details[std::size_t(hullIndex)]);
}

// Returns an index into the hull's vertexList, or -1 when there is no hull or it has no vertices.
// The vertices are unscaled and v is taken in the shape's own space.
std::int32_t ForestConvex::supportVertex(const VectorF& v) const
{
    const TSShape::ConvexHullAccelerator* hull = getHull();
    if (!hull || hull->vertexList.empty())
        return -1;
    std::int32_t best = 0;
    float bestDot = mDot(hull->vertexList[0], v);
    for (std::size_t i = 1; i < hull->vertexList.size(); ++i)
    {
        const float dot = mDot(hull->vertexList[i], v);
        // The strict comparison gives ties to the lowest index, so a direction square to a flat
        // face picks the same corner each time.
        if (dot > bestDot)
        {
            bestDot = dot;
            best = std::int32_t(i);
        }
    }
    return best;
}

Point3F ForestConvex::support(const VectorF& v) const
{
    // The scale is uniform and positive, so the farthest vertex does not
    // change with it; scaling the answer makes a large tree collide as drawn.
    const std::int32_t vertex = supportVertex(v);
    // Without a hull the answer is a point, the scaled centre of the type's box, so callers still
    // get a usable position.
    if (vertex < 0)
        return box.getCenter() * scale;
    return getHull()->vertexList[std::size_t(vertex)] * scale;
}

// Reads the byte string stored for the support vertex: a vertex count and that many vertex
// indices, an edge count and two indices per edge, then a face count and a plane plus three
// indices per face. The bytes {1, 4, 0, 0} would add vertex 4 and no edges or faces.
void ForestConvex::getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features)
{
    features->material = nullptr;
    features->object = mObject;
    const std::int32_t vertex = supportVertex(n);
    if (vertex < 0)
        return;
    const TSShape::ConvexHullAccelerator* hull = getHull();
    if (std::size_t(vertex) >= hull->emitStrings.size())
        return;
    const std::vector<std::uint8_t>& emit = hull->emitStrings[std::size_t(vertex)];
    // Indices of the record count from the first vertex it adds.
    const std::uint32_t first = features->mVertexList.size();
    std::size_t at = 0;
    // Past the end of the string each read gives 0, so a string cut short yields zero counts for
    // the sections that follow rather than reading beyond the vector.
    auto next = [&]() -> std::uint32_t { return at < emit.size() ? emit[at++] : 0u; };

    const std::uint32_t vertexCount = next();
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        // An index outside the hull still adds a placeholder point. Skipping it would shift the
        // later vertices and break the edge and face indices, which count positions in this list.
        const std::uint32_t index = next();
        Point3F p =
            index < hull->vertexList.size() ? hull->vertexList[index] * scale : Point3F(0.0f, 0.0f, 0.0f);
        m.mulP(p);
        features->mVertexList.push_back(p);
    }
    const std::uint32_t edgeCount = next();
    for (std::uint32_t i = 0; i < edgeCount; ++i)
    {
        const std::uint32_t a = next();
        const std::uint32_t b = next();
        features->mEdgeList.push_back(ContactFeatures::FeatureEdge{{first + a, first + b}});
    }
    const std::uint32_t faceCount = next();
    for (std::uint32_t i = 0; i < faceCount; ++i)
    {
        // Normals take no scale: a uniform positive scale leaves their direction alone, and mulV
        // applies only the rotation.
        const std::uint32_t plane = next();
        VectorF normal =
            plane < hull->normalList.size() ? hull->normalList[plane] : VectorF(0.0f, 0.0f, 1.0f);
        m.mulV(normal);
        const std::uint32_t a = next();
        const std::uint32_t b = next();
        const std::uint32_t c = next();
        features->mFaceList.push_back(
            ContactFeatures::FeatureFace{normal, {first + a, first + b, first + c}});
    }
}

void ForestConvex::getPolyList(AbstractPolyList* list)
{
    // The transform and object are set before the checks, so the list carries this convex's state
    // even when no polygons follow.
    list->setTransform(&transform, Point3F(scale, scale, scale));
    list->setCurrentObject(mObject);
    TSShapeInstance* instance = itemData ? itemData->getShapeInstance() : nullptr;
    const std::vector<std::int32_t>* details = itemData ? &itemData->getCollisionDetails() : nullptr;
    // details is null only when itemData is, and then instance is null too, so the first test
    // shields the call to size().
    if (!instance || hullIndex < 0 || std::size_t(hullIndex) >= details->size())
        return;
    const std::int32_t detail = (*details)[std::size_t(hullIndex)];
    instance->updateAnimation(detail);
    (void)instance->addDetailToPolyList(list, detail);
}

// ---- Items and cells -----------------------------------------------------------------

bool ForestItem::addToPolyList(AbstractPolyList* list) const
{
    auto* data = dynamic_cast<TSForestItemData*>(dataBlock);
    TSShapeInstance* instance = data ? data->getShapeInstance() : nullptr;
    if (!instance)
        return false;
    list->setTransform(&transform, Point3F(scale, scale, scale));
    bool added = false;
    // The |= evaluates the call for each detail, whereas a short-circuiting || would stop adding
    // after the first detail that gave polygons.
    for (std::int32_t detail : data->getCollisionDetails())
        if (detail != -1)
            added |= instance->addDetailToPolyList(list, detail);
    return added;
}

bool ForestItem::findRayHit(const Point3F& start, const Point3F& end, RayHitInfo* info, bool rendered) const
{
    if (!worldBox.collideLine(start, end))
        return false;
    auto* data = dynamic_cast<TSForestItemData*>(dataBlock);
    TSShapeInstance* instance = data ? data->getShapeInstance() : nullptr;
    // A scale of zero has no inverse matrix to bring the ray into the shape's space. The negated
    // comparison turns away NaN as well as negative values.
    if (!instance || !(scale > 0.0f))
        return false;
    // Both ends of the ray go through the inverse, so a fraction along the segment is the same in
    // either space and t can be compared between items of different scale. For scale 2 at x = 10,
    // a ray from 0 to 20 becomes -5 to 5; a local hit at -1 has t = 0.4, which is world x = 8.
    const MatrixF shapeToWorld = forestScaled(transform, scale);
    MatrixF worldToShape = shapeToWorld;
    worldToShape.inverse();
    Point3F localStart = start;
    Point3F localEnd = end;
    worldToShape.mulP(localStart);
    worldToShape.mulP(localEnd);

    RayHitInfo hit;
    if (rendered)
    {
        if (!instance->castRayRendered(localStart, localEnd, &hit, 0))
            return false;
    }
    else
    {
        hit.t = 1e8f;
        bool any = false;
        for (std::int32_t detail : data->getLOSDetails())
        {
            if (detail == -1)
                continue;
            RayHitInfo candidate;
            // Among equal hits the detail listed first wins.
            if (instance->castRay(localStart, localEnd, &candidate, detail) && candidate.t < hit.t)
            {
                hit = candidate;
                any = true;
            }
        }
        if (!any)
            return false;
    }
    // The caller works in world space, whatever space the shape answered in.
    shapeToWorld.mulP(hit.point);
    // The normal uses the unscaled transform, since uniform scale does not turn a direction; the
    // normalising that follows removes any leftover length.
    transform.mulV(hit.normal);
    hit.normal.normalizeSafe();
    hit.distance = (hit.point - start).length();
    // hit is a fresh record, so the caller's userData must be carried over before info is
    // overwritten; the test below reads it again.
    hit.userData = info->userData;
    *info = hit;
    if (info->userData)
        *static_cast<ForestItem*>(info->userData) = *this;
    return true;
}

bool ForestCell::findRayHit(const Point3F& start, const Point3F& end, RayHitInfo* info, bool rendered)
{
    // Fresh bounds: an item planted since the last draw must still be hit.
    if (!getBounds().collideLine(start, end))
        return false;
    // Each level of the tree runs its own ForestRayBest, and its finish writes the item into the
    // candidate of the level above. The quadrants are not sorted by distance, so all four are
    // tried and t decides.
    ForestRayBest best(*info);
    if (!isLeaf())
    {
        for (std::unique_ptr<ForestCell>& cell : mSubCells)
            best.offer([&](RayHitInfo* hit) { return cell->findRayHit(start, end, hit, rendered); });
    }
    else
    {
        for (const ForestItem& item : mItems)
            best.offer([&](RayHitInfo* hit) { return item.findRayHit(start, end, hit, rendered); });
    }
    return best.finish(info);
}

// ---- The forest ----------------------------------------------------------------------

void Forest::collectConvexes(const Box3F& box, Convex* convex)
{
    // Pieces that no working list names any more are dropped first, which keeps the forest's list
    // from growing with each query.
    mConvexList->deleteUnreferenced();
    if (mData.isNull())
        return;
    std::vector<ForestItem> items;
    (void)mData->getItems(box, &items);

    // The overlap test needs the box in object space. An object is scaled first and then rotated
    // and moved, so the inverse undoes the move and rotation before dividing by the scale. For an
    // unrotated object at the origin with scale 2, a box from 10 to 14 becomes 5 to 7.
    Box3F local = box;
    MatrixF worldToObject = getTransform();
    worldToObject.affineInverse();
    worldToObject.mul(local);
    const Point3F& objectScale = getScale();
    for (Point3F* corner : {&local.minExtents, &local.maxExtents})
    {
        corner->x /= objectScale.x;
        corner->y /= objectScale.y;
        corner->z /= objectScale.z;
    }
    if (!SceneContainer::boxesOverlap(local, getObjBox()))
        return;

    WorkingListEntry& working = convex->getWorkingList();
    for (const ForestItem& item : items)
    {
        auto* data = dynamic_cast<TSForestItemData*>(item.dataBlock);
        if (!data)
            continue;
        const std::vector<std::int32_t>& details = data->getCollisionDetails();
        for (std::size_t i = 0; i < details.size(); ++i)
        {
            // Entries of -1 get no convex but keep their place in the list, so details {3, -1, 5}
            // give pieces with hullIndex 0 and 2.
            if (details[i] == -1)
                continue;
            bool held = false;
            // A piece is known by forest, item key and hull index together. The type test must
            // come before the casts, since the list may hold convexes of other classes.
            for (WorkingListEntry* e = working.wLink.mNext; e != &working && !held; e = e->wLink.mNext)
                held = e->mConvex->getType() == ForestConvex::ForestConvexType &&
                       e->mConvex->getObject() == this &&
                       static_cast<ForestConvex*>(e->mConvex)->itemKey == item.key &&
                       static_cast<ForestConvex*>(e->mConvex)->hullIndex == std::int32_t(i);
            if (held)
                continue;
            // The forest's list keeps the piece alive and the working list only refers to it, so
            // both links are made at once.
            auto* piece = new ForestConvex;
            piece->linkAfter(mConvexList.get());
            convex->linkToWorkingList(piece);
            piece->setObject(this);
            piece->itemKey = item.key;
            piece->itemData = data;
            piece->scale = item.scale;
            piece->hullIndex = std::int32_t(i);
            // The box stays unscaled here, because getWorldBox applies the scale itself.
            piece->box = data->getObjectBox();
            piece->transform = item.transform;
        }
    }
}

bool Forest::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    if (context == kDecalContext || mData.isNull())
        return false;
    std::vector<ForestItem> items;
    if (!mData->getItems(box, &items))
        return false;
    // Set once for the whole batch: ForestItem::addToPolyList sets only the transform.
    list->setCurrentObject(this);
    bool added = false;
    for (const ForestItem& item : items)
        added |= item.addToPolyList(list);
    return added;
}

bool Forest::castForestRay(const Point3F& start, const Point3F& end, RayHitInfo* info, bool rendered)
{
    if (mData.isNull() || !info)
        return false;
    if (!getObjBox().collideLine(start, end))
        return false;
    ForestRayBest best(*info);
    std::vector<ForestCell*> roots;
    mData->getCells(&roots);
    for (ForestCell* cell : roots)
        best.offer([&](RayHitInfo* hit) { return cell->findRayHit(start, end, hit, rendered); });
    // finish overwrites info on a miss too, while the early returns above leave it untouched.
    if (!best.finish(info))
        return false;
    info->object = this;
    return true;
}

bool Forest::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    return castForestRay(start, end, info, false);
}

bool Forest::intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    return castForestRay(start, end, info, true);
}

void Forest::updateCollision()
{
    if (mData.isNull())
        return;
    mData->buildPhysicsRep(this);
    // Only a client forest marks its zoning for renewal.
    if (isClientObject())
        mZoningDirty = true;
}
