// Collision and picking against one detail level of a shape instance in its
// current pose: the object instances' collision slots, polygon lists and ray
// casts through each object's node space, and the tree-based queries.
#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace
{
/// Boxes that only touch count as overlapping.
bool boxesOverlap(const Box3F& a, const Box3F& b)
{
    // One separated axis is enough to reject the pair. With a spanning 0 to 1 in x, a b spanning 1
    // to 2 still passes on that axis, while one spanning 1.1 to 2 fails whatever y and z say.
    return a.minExtents.x <= b.maxExtents.x && a.maxExtents.x >= b.minExtents.x &&
           a.minExtents.y <= b.maxExtents.y && a.maxExtents.y >= b.minExtents.y &&
           a.minExtents.z <= b.maxExtents.z && a.maxExtents.z >= b.minExtents.z;
}

/// The full inverse: the matrices here may carry a scale.
MatrixF inverseOf(const MatrixF& m)
{
    // inverse() works in place, so it runs on a copy and the caller's matrix stays as it was.
    MatrixF out = m;
    out.inverse();
    return out;
}

MatrixF diagonalScale(const Point3F& s)
{
    // Starts from the identity, so only the three diagonal cells differ and no translation comes
    // in. The box queries invert products of this matrix, so they need every component of the
    // scale to be nonzero.
    MatrixF m(true);
    m(0, 0) = s.x;
    m(1, 1) = s.y;
    m(2, 2) = s.z;
    return m;
}

/// True for the first object of a walk and for each whose node differs from
/// the previous one's: the moments a query moves into a new node's space.
class NodeChange
{
public:
    // Compares with the previous object only. Nodes 4, 4, 7, 4 give true, false, true, true, so a
    // walk stays correct in any object order, and runs of one node merely save matrix work. The
    // call records the node as it answers, so it must be made once per visited object.
    bool operator()(const TSShapeInstance::MeshObjectInstance& object)
    {
        if (mStarted && object.nodeIndex == mNode)
            return false;
        mStarted = true;
        mNode = object.nodeIndex;
        return true;
    }

private:
    // Needed beside mNode because objects without a node carry a negative index: a first object
    // with node -1 would otherwise equal the initial value and be taken for no change.
    bool mStarted = false;
    std::int32_t mNode = -1;
};

/// The query segment moved into the node space of each object of a walk.
struct NodeSpaceRay
{
    NodeSpaceRay(const Point3F& s, const Point3F& e) : start(s), end(e) {}
    // Recomputes the matrix and both end points only on a change of node; otherwise transform, a
    // and b still hold for this object. Calls have to follow the order of the walk, since the
    // result depends on the object passed before.
    void follow(const TSShapeInstance::MeshObjectInstance& object)
    {
        if (!nodeChange(object))
            return;
        transform = object.getTransform();
        const MatrixF inverse = inverseOf(transform);
        // Moving both ends by one affine matrix keeps the fraction along the segment: a hit
        // halfway in node space is halfway in shape space too. That is why t values found in
        // different nodes can be compared directly.
        inverse.mulP(start, a);
        inverse.mulP(end, b);
    }

    Point3F start, end;
    NodeChange nodeChange;
    MatrixF transform = MatrixF(true);
    // Initialised from start and end, which works because those two members are declared earlier
    // and so are set first.
    Point3F a = start, b = end;
};

/// Whether the object has a mesh slot for the object detail.
bool reachesDetail(const TSShapeInstance::MeshObjectInstance& object, std::int32_t objectDetail)
{
    // numMeshes is a count, so an object with 2 mesh slots reaches object details 0 and 1 but not
    // 2.
    return object.object && object.object->numMeshes > objectDetail;
}

/// The box around the corners of box moved by m.
Box3F transformedBox(const MatrixF& m, const Box3F& box)
{
    // The result is aligned to the axes again, so it can be larger than the volume it stands for:
    // a box reaching 1 each way, turned 45 degrees about z, comes to reach about 1.41 in x and y.
    // Queries using it may visit more than needed but do not lose geometry inside the box.
    Box3F out = box;
    m.mul(out);
    return out;
}
} // namespace

// ---- Object instance slots ----------------------------------------------------------

bool TSShapeInstance::ObjectInstance::buildPolyList(std::int32_t, AbstractPolyList*, std::uint32_t&,
                                                    TSMaterialList*)
{
    // The base slots are neutral answers: an object without geometry adds no polygons, features or
    // convexes and is never hit.
    return false;
}

void TSShapeInstance::ObjectInstance::getFeatures(std::int32_t, const MatrixF&, const Point3F&,
                                                  ContactFeatures*, std::uint32_t&)
{
}

// Leaves the best dot and point untouched, so a caller's running best survives an object that has
// nothing to offer.
void TSShapeInstance::ObjectInstance::support(std::int32_t, const Point3F&, float&, Point3F&) {}

bool TSShapeInstance::ObjectInstance::buildPolyListOpcode(std::int32_t, AbstractPolyList*, const Box3F&,
                                                          TSMaterialList*)
{
    return false;
}

bool TSShapeInstance::ObjectInstance::castRayOpcode(std::int32_t, const Point3F&, const Point3F&, RayHitInfo*,
                                                    TSMaterialList*)
{
    return false;
}

bool TSShapeInstance::ObjectInstance::buildConvexOpcode(const MatrixF&, std::int32_t, const Box3F&, Convex*,
                                                        Convex*)
{
    return false;
}

TSMesh* TSShapeInstance::MeshObjectInstance::getCollidableMesh(std::int32_t objectDetail) const
{
    // A nearly faded object stops colliding along with a hidden one; a visible value of exactly
    // 0.01 is already out. The slots below get their mesh through here, so a null result has to
    // mean "no contact" in each of them.
    if (forceHidden || visible <= 0.01f)
        return nullptr;
    return getMesh(objectDetail);
}

void TSShapeInstance::MeshObjectInstance::skinToPose(TSMesh* mesh) const
{
    // A skinned mesh's vertices hold the last pose any instance drew; this
    // instance's own pose goes in before its geometry is read.
    if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType && mTransforms)
        static_cast<TSSkinMesh*>(mesh)->applySkin(*mTransforms);
}

bool TSShapeInstance::MeshObjectInstance::buildPolyList(std::int32_t objectDetail, AbstractPolyList* list,
                                                        std::uint32_t& surfaceKey, TSMaterialList* materials)
{
    TSMesh* mesh = getCollidableMesh(objectDetail);
    // surfaceKey is handed on by reference, so the mesh can advance it for the objects that come
    // after.
    return mesh && mesh->buildPolyList(frame, list, surfaceKey, materials);
}

void TSShapeInstance::MeshObjectInstance::getFeatures(std::int32_t objectDetail, const MatrixF& matrix,
                                                      const Point3F& normal, ContactFeatures* features,
                                                      std::uint32_t& surfaceKey)
{
    if (TSMesh* mesh = getCollidableMesh(objectDetail))
    {
        // The pose has to go in before the features are read, because the vertices are shared with
        // the other instances using this mesh.
        skinToPose(mesh);
        mesh->getFeatures(frame, matrix, normal, features, surfaceKey);
    }
}

void TSShapeInstance::MeshObjectInstance::support(std::int32_t objectDetail, const Point3F& direction,
                                                  float& bestDot, Point3F& bestPoint)
{
    if (TSMesh* mesh = getCollidableMesh(objectDetail))
    {
        skinToPose(mesh);
        // bestDot and bestPoint go in and out, so one pair can be carried across several objects
        // to find the farthest point of them all.
        mesh->support(frame, direction, bestDot, bestPoint);
    }
}

bool TSShapeInstance::MeshObjectInstance::castRayOpcode(std::int32_t objectDetail, const Point3F& start,
                                                        const Point3F& end, RayHitInfo* info,
                                                        TSMaterialList* materials)
{
    TSMesh* mesh = getCollidableMesh(objectDetail);
    // The tree cast is not given the instance's frame, unlike castRay below.
    return mesh && mesh->castRayOpcode(start, end, info, materials);
}

bool TSShapeInstance::MeshObjectInstance::buildConvexOpcode(const MatrixF& meshToShape,
                                                            std::int32_t objectDetail, const Box3F& box,
                                                            Convex* convex, Convex* list)
{
    TSMesh* mesh = getCollidableMesh(objectDetail);
    // box must already be in the mesh's own space, since it is compared with the mesh's
    // untransformed bounds. The caller moves it there; this test then spares the tree walk for
    // meshes out of reach.
    if (!mesh || !boxesOverlap(box, mesh->bounds))
        return false;
    return mesh->buildConvexOpcode(meshToShape, box, convex, list);
}

bool TSShapeInstance::MeshObjectInstance::castRay(std::int32_t objectDetail, const Point3F& start,
                                                  const Point3F& end, RayHitInfo* info,
                                                  TSMaterialList* materials)
{
    TSMesh* mesh = getCollidableMesh(objectDetail);
    return mesh && mesh->castRay(frame, start, end, info, materials);
}

// ---- Polygon lists and ray casts ----------------------------------------------------

namespace
{
/// The objects of a detail's sub-shape, or false for -1, a billboard
/// detail or one without objects.
bool detailObjects(const TSShape* shape, std::int32_t dl, std::int32_t& first, std::int32_t& end,
                   std::int32_t& objectDetail)
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (!shape || dl < 0 || std::size_t(dl) >= shape->details.size())
        return false;
    const TSShape::Detail& detail = shape->details[std::size_t(dl)];
    if (detail.subShapeNum < 0 || std::size_t(detail.subShapeNum) >= shape->subShapeFirstObject.size())
        return false;
    first = shape->subShapeFirstObject[std::size_t(detail.subShapeNum)];
    // The end is worked out from the stored first index before that is clamped. A first of -2 with
    // 5 objects gives an end of 3 and then a first of 0, so objects 0 to 2 are walked; clamping
    // first would stretch the range to 5.
    end = first + shape->subShapeNumObjects[std::size_t(detail.subShapeNum)];
    // Callers use this range to index mMeshObjects, so the instance must hold at least as many
    // entries as the shape has objects.
    end = std::min<std::int32_t>(end, std::int32_t(shape->objects.size()));
    first = std::max(first, 0);
    objectDetail = detail.objectDetailNum;
    return first < end;
}
} // namespace

bool TSShapeInstance::addDetailToPolyList(AbstractPolyList* list, std::int32_t dl)
{
    std::int32_t first = 0, end = 0, od = 0;
    if (!list || !detailObjects(mShape, dl, first, end, od))
        return false;
    // Copies of the list's own placement: the loop overwrites it for each new node, and it has to
    // be put back afterwards.
    const MatrixF m0 = list->getTransform();
    const Point3F s0 = list->getScale();
    // The list's scale is folded into the matrix, applied after the node's transform and before
    // m0. With m0 the identity and a scale of 2, a point that the node puts at x 3 lands at x 6.
    const MatrixF scaled = m0 * diagonalScale(s0);
    const Point3F unit(1.0f, 1.0f, 1.0f);

    NodeChange nodeChange;
    bool any = false;
    // Declared outside the loop so the key runs on from one object to the next instead of starting
    // again at 0.
    std::uint32_t surfaceKey = 0;
    for (std::int32_t i = first; i < end; ++i)
    {
        MeshObjectInstance& object = mMeshObjects[std::size_t(i)];
        if (!reachesDetail(object, od))
            continue;
        if (nodeChange(object))
        {
            const MatrixF placed = scaled * object.getTransform();
            // Passes a unit scale because placed already contains s0; giving s0 again would apply
            // it twice.
            list->setTransform(&placed, unit);
        }
        // The call sits on the right of |=, which does not short-circuit, so later objects still
        // add their polygons once one has succeeded.
        any |= object.buildPolyList(od, list, surfaceKey, mMaterialList);
    }
    // Reached on every path out of the loop, so the caller gets the list back with the placement
    // it came with, even if nothing was added.
    list->setTransform(&m0, s0);
    return any;
}

namespace
{
/// The walk of the ray casts: each object of the detail gets the ray in its
/// node's space; the nearest hit (ties to the later object) comes back in
/// shape space. Without info the first hit ends the walk.
template <class Cast>
bool castThroughObjects(std::vector<TSShapeInstance::MeshObjectInstance>& objects, std::int32_t first,
                        std::int32_t last, std::int32_t od, const Point3F& start, const Point3F& end,
                        RayHitInfo* info, Cast&& cast)
{
    // Starting at 1 limits hits to the segment: t runs from 0 at start to 1 at end. Hits at 0.6,
    // 0.4 and 1.2 leave 0.4 as the best.
    float bestT = 1.0f;
    RayHitInfo best;
    MatrixF bestTransform(true);
    bool hit = false;

    NodeSpaceRay ray(start, end);
    for (std::int32_t i = first; i < last; ++i)
    {
        TSShapeInstance::MeshObjectInstance& object = objects[std::size_t(i)];
        if (!reachesDetail(object, od))
            continue;
        // Comes after the detail test, so skipped objects do not disturb the record of the last
        // node. The ray's cached transform therefore stays in step with it.
        ray.follow(object);
        // cast must write its result into the same info that was passed to this function, because
        // t is read from there right after.
        if (!cast(object, ray.a, ray.b))
            continue;
        if (!info)
            return true;
        // Only hits within the segment and no farther than the best count.
        if (info->t <= bestT)
        {
            bestT = info->t;
            // The record is copied since the next cast may overwrite info, and the matrix is saved
            // with it since the ray moves on to other nodes. At the end both must belong to the
            // same hit.
            best = *info;
            bestTransform = ray.transform;
            hit = true;
        }
    }
    if (!hit)
        return false;
    *info = best;
    // The normal is still in the space of the node that was hit, so it needs that node's matrix
    // and not the last one walked.
    bestTransform.mulV(info->normal);
    // Taken from the original segment, so the point needs no matrix. From (0,0,0) to (0,0,10), a t
    // of 0.25 gives (0,0,2.5).
    info->point = start + (end - start) * info->t;
    return true;
}
} // namespace

bool TSShapeInstance::castRay(const Point3F& start, const Point3F& end, RayHitInfo* info, std::int32_t dl)
{
    std::int32_t first = 0, last = 0, od = 0;
    if (!detailObjects(mShape, dl, first, last, od))
        return false;
    return castThroughObjects(mMeshObjects, first, last, od, start, end, info,
                              [&](MeshObjectInstance& object, const Point3F& a, const Point3F& b)
                              { return object.castRay(od, a, b, info, mMaterialList); });
}

bool TSShapeInstance::castRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info,
                                      std::int32_t dl)
{
    std::int32_t first = 0, last = 0, od = 0;
    if (!detailObjects(mShape, dl, first, last, od))
        return false;
    return castThroughObjects(mMeshObjects, first, last, od, start, end, info,
                              [&](MeshObjectInstance& object, const Point3F& a, const Point3F& b)
                              {
                                  // Goes to the mesh directly instead of through an object slot,
                                  // so the hidden and faded test has to be made here.
                                  TSMesh* mesh = object.getCollidableMesh(od);
                                  if (!mesh)
                                      return false;
                                  object.skinToPose(mesh);
                                  return mesh->castRayTriangles(object.frame, a, b, info, mMaterialList);
                              });
}

bool TSShapeInstance::castRayOnObject(const Point3F& start, const Point3F& end, RayHitInfo* info,
                                      std::int32_t dl, std::int32_t objectIndex)
{
    std::int32_t first = 0, last = 0, od = 0;
    // Only the size of mMeshObjects limits objectIndex; it need not lie in the detail's own range.
    // The detail serves to supply the object detail number in od.
    if (objectIndex < 0 || std::size_t(objectIndex) >= mMeshObjects.size() ||
        !detailObjects(mShape, dl, first, last, od))
        return false;
    MeshObjectInstance& object = mMeshObjects[std::size_t(objectIndex)];
    const MatrixF transform = object.getTransform();
    const MatrixF inverse = inverseOf(transform);
    Point3F a, b;
    inverse.mulP(start, a);
    inverse.mulP(end, b);
    // Uses getMesh rather than getCollidableMesh, so an object that is hidden or faded out can
    // still be picked by its index.
    TSMesh* mesh = object.getMesh(od);
    if (!mesh)
        return false;
    object.skinToPose(mesh);
    if (!mesh->castRayTriangles(object.frame, a, b, info, mMaterialList))
        return false;
    if (!info)
        return true;
    transform.mulV(info->normal);
    info->point = start + (end - start) * info->t;
    return true;
}

// ---- Tree queries -------------------------------------------------------------------

void TSShapeInstance::prepCollision()
{
    // Prepares the meshes of all details at once. The tree queries below prepare those of their
    // own detail anyway, so calling this first moves the cost forward but is not a condition for
    // them.
    if (!mShape)
        return;
    for (TSMesh* mesh : mShape->meshes)
        if (mesh)
            mesh->prepOpcodeCollision();
}

namespace
{
/// Trees are built before the first tree query of the detail's meshes.
void prepDetailTrees(std::vector<TSShapeInstance::MeshObjectInstance>& objects, std::int32_t first,
                     std::int32_t end, std::int32_t od)
{
    // Runs at the start of each tree query, so prepOpcodeCollision is called again and again on
    // the same mesh. Meshes of hidden objects are prepared as well.
    for (std::int32_t i = first; i < end; ++i)
        if (TSMesh* mesh = objects[std::size_t(i)].getMesh(od))
            mesh->prepOpcodeCollision();
}
} // namespace

bool TSShapeInstance::buildPolyListOpcode(std::int32_t dl, AbstractPolyList* list, const Box3F& box)
{
    std::int32_t first = 0, end = 0, od = 0;
    if (!list || !detailObjects(mShape, dl, first, end, od))
        return false;
    prepDetailTrees(mMeshObjects, first, end, od);
    const MatrixF m0 = list->getTransform();
    const Point3F s0 = list->getScale();
    const MatrixF scaled = m0 * diagonalScale(s0);
    const Point3F unit(1.0f, 1.0f, 1.0f);

    bool any = false;
    NodeChange nodeChange;
    Box3F localBox = box;
    for (std::int32_t i = first; i < end; ++i)
    {
        MeshObjectInstance& object = mMeshObjects[std::size_t(i)];
        if (nodeChange(object))
        {
            const MatrixF placed = scaled * object.getTransform();
            list->setTransform(&placed, unit);
            // box comes in the space the list delivers to, so undoing the whole placement, scale
            // included, brings it to the node's space where mesh bounds and trees live.
            localBox = transformedBox(inverseOf(placed), box);
        }
        TSMesh* mesh = object.getCollidableMesh(od);
        // localBox belongs to the node last entered, which is why nodeChange is asked for every
        // object, even one that yields no mesh.
        if (mesh && boxesOverlap(mesh->bounds, localBox))
            any |= mesh->buildPolyListOpcode(list, localBox);
    }
    list->setTransform(&m0, s0);
    return any;
}

bool TSShapeInstance::castRayOpcode(std::int32_t dl, const Point3F& start, const Point3F& end,
                                    RayHitInfo* info)
{
    std::int32_t first = 0, last = 0, od = 0;
    if (!info || !detailObjects(mShape, dl, first, last, od))
        return false;
    prepDetailTrees(mMeshObjects, first, last, od);
    // Starts beyond the segment's end, so a hit within it is always nearer. This overwrites the
    // caller's record even when the query ends in false.
    info->t = 100.0f;
    bool hit = false;
    NodeSpaceRay ray(start, end);
    MatrixF hitTransform(true);
    for (std::int32_t i = first; i < last; ++i)
    {
        MeshObjectInstance& object = mMeshObjects[std::size_t(i)];
        if (!reachesDetail(object, od))
            continue;
        ray.follow(object);
        // The mesh marks the record with its triangle when it takes a hit;
        // only then does this object's node turn the normal.
        const std::int32_t heldFace = info->face;
        // A marker to tell whether this cast wrote the record. If one object hits with face 7 and
        // the next leaves the record alone, the -2 is still there, so 7 is restored and
        // hitTransform stays with the first object.
        info->face = -2;
        if (object.castRayOpcode(od, ray.a, ray.b, info, mMaterialList))
            hit = true;
        if (info->face != -2)
            hitTransform = ray.transform;
        else
            info->face = heldFace;
    }
    // The test is written so that a t that is not a number fails too.
    if (!hit || !(info->t <= 1.0f))
        return false;
    hitTransform.mulV(info->normal);
    info->point = start + (end - start) * info->t;
    return true;
}

bool TSShapeInstance::buildConvexOpcode(const MatrixF& shapeToWorld, const Point3F& scale, std::int32_t dl,
                                        const Box3F& box, Convex* convex, Convex* list)
{
    std::int32_t first = 0, end = 0, od = 0;
    if (!detailObjects(mShape, dl, first, end, od))
        return false;
    prepDetailTrees(mMeshObjects, first, end, od);
    const MatrixF scaled = shapeToWorld * diagonalScale(scale);
    bool any = false;
    NodeChange nodeChange;
    MatrixF node(true);
    Box3F localBox = box;
    for (std::int32_t i = first; i < end; ++i)
    {
        MeshObjectInstance& object = mMeshObjects[std::size_t(i)];
        if (nodeChange(object))
        {
            node = object.getTransform();
            // box is in world space here. Inverting scale and node together takes it to node
            // space, while the node's matrix alone is handed on, as the mesh's placement within
            // the unscaled shape.
            localBox = transformedBox(inverseOf(scaled * node), box);
        }
        any |= object.buildConvexOpcode(node, od, localBox, convex, list);
    }
    return any;
}
