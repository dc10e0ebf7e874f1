// Static models in collision and ray queries: the object box, the collision
// and line-of-sight details or the most detailed visible one, chosen by the
// collision type (the decal type for decal clipping), and the per-triangle
// convexes of mesh collision.
#include <cstdint>

#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "math/mPlane.h"
#include "platform/platformAssert.h"
#include "qnr/shapes/shapeBaseCollision.h"
#include "qnr/shapes/tsStatic.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Poly list contexts with a fixed choice of meshes, and the decal one.
constexpr std::int32_t kDecalContext = 1;
// Handled ahead of the type switch, as the editor context is, so both give polygons even when the
// collision type is TSMeshNone.
constexpr std::int32_t kSelectionContext = 2;
constexpr std::int32_t kEditorContext = 4;

/// The best hit starts beyond any segment.
constexpr float kNoHit = 100000000.0f;

/// The current owner of new polysoup convexes for the length of one
/// collection.
struct CurrentConvexOwner
{
    // The owner is a static shared by all collections, and the destructor sets it to null instead
    // of restoring an earlier value, so two collections must not nest.
    explicit CurrentConvexOwner(SceneObject* owner) { TSStaticPolysoupConvex::smCurObject = owner; }
    ~CurrentConvexOwner() { TSStaticPolysoupConvex::smCurObject = nullptr; }
    CurrentConvexOwner(const CurrentConvexOwner&) = delete;
    CurrentConvexOwner& operator=(const CurrentConvexOwner&) = delete;
};
} // namespace

bool TSStatic::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    if (mCollisionType == TSMeshNone || !mShapeInstance)
        return false;
    if (mCollisionType == TSMeshBounds)
    {
        // In object space, t is the fraction of the way from start to end: from x = 0 to x = 10, t
        // = 0.25 puts the point at x = 2.5. The caller's record is written only once the box is
        // hit.
        float t = 0.0f;
        Point3F normal(0.0f, 0.0f, 0.0f);
        if (!getObjBox().collideLine(start, end, &t, &normal))
            return false;
        info->t = t;
        info->object = this;
        info->point = start + (end - start) * t;
        info->normal = normal;
        info->material = nullptr;
        return true;
    }

    // The search works on a copy, so a miss leaves the caller's record as it was.
    RayHitInfo best = *info;
    best.t = kNoHit;
    // A record that named this object before is not a hit of this query.
    best.object = nullptr;
    // Both mesh types, collision and visible, come through here and differ only in what
    // mLOSDetails holds. An empty list is a miss.
    for (std::int32_t detail : mLOSDetails)
    {
        // Posed before the cast, so that the ray meets the detail as it is animated now.
        mShapeInstance->updateAnimation(detail);
        // A fresh record for each detail keeps results of an earlier cast out of this one; the
        // texture coordinate request must therefore be copied in by hand.
        RayHitInfo local;
        local.generateTexCoord = info->generateTexCoord;
        // The earlier detail keeps an equal hit.
        if (mShapeInstance->castRayOpcode(detail, start, end, &local) && local.t < best.t)
        {
            // With hits at 0.6, 0.4 and 0.4 the second detail wins: it beats 0.6, and the third is
            // not strictly nearer.
            best = local;
            best.object = this;
        }
    }
    if (best.object != this)
        return false;
    *info = best;
    return true;
}

bool TSStatic::intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    return mShapeInstance && castRayRenderedDetail(*this, *mShapeInstance, start, end, info);
}

bool TSStatic::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    if (!mShapeInstance)
        return false;
    // Set before any branch, because all of them add geometry in the object's own space.
    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(this);
    if (context == kEditorContext)
    {
        // The local client's copy has its materials loaded.
        TSShapeInstance* source = mShapeInstance.get();
        // Only the meshes come from the client's copy; the transform and the current object stay
        // those of this one. Without such a copy, or while it has no shape instance, the server's
        // own instance serves.
        if (isServerObject())
            if (auto* client = dynamic_cast<TSStatic*>(getClientObject()); client && client->mShapeInstance)
                source = client->mShapeInstance.get();
        source->addDetailToPolyList(list, 0);
        return true;
    }
    if (context == kSelectionContext)
    {
        mShapeInstance->buildPolyListOpcode(mShapeInstance->getCurrentDetail(), list, box);
        return true;
    }
    // With collision type TSMeshNone and decal type TSMeshVisible, a decal query gets detail 0
    // while an ordinary collision query gets false.
    switch (context == kDecalContext ? mDecalType : mCollisionType)
    {
    case TSMeshBounds:
        list->addBox(getObjBox());
        return true;
    case TSMeshVisible:
        // The box is not passed on, so the whole detail is added, not just the part near the
        // query.
        mShapeInstance->addDetailToPolyList(list, 0);
        return true;
    case TSMeshCollision:
        // True is returned even if the list of details is empty, so it does not promise that
        // polygons were added.
        for (std::int32_t detail : mCollisionDetails)
            mShapeInstance->buildPolyListOpcode(detail, list, box);
        return true;
    default:
        return false;
    }
}

void TSStatic::collectConvexes(const Box3F& box, Convex* convex)
{
    if (mCollisionType == TSMeshNone || !mShapeInstance)
        return;
    if (mCollisionType == TSMeshBounds)
    {
        collectObjectBoxConvex(*this, *mConvexList, box, convex);
        return;
    }
    // Convexes of earlier collections that nothing refers to any more go first, so the list does
    // not grow with each query.
    mConvexList->deleteUnreferenced();
    // Must be a named local: a temporary would clear the owner before the loop below makes its
    // convexes.
    CurrentConvexOwner owner(this);
    for (std::int32_t detail : mCollisionDetails)
        mShapeInstance->buildConvexOpcode(getTransform(), getScale(), detail, box, convex, mConvexList.get());
}

// ---- Polysoup convexes --------------------------------------------------------------

SceneObject* TSStaticPolysoupConvex::smCurObject = nullptr;

TSStaticPolysoupConvex::TSStaticPolysoupConvex()
{
    mType = TSPolysoupConvexType;
    for (Point3F& vert : verts)
        vert = Point3F(0.0f, 0.0f, 0.0f);
    box = Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    plane = Plane3F();
}

Box3F TSStaticPolysoupConvex::getWorldBox(const MatrixF&, const Point3F&) const
{
    QUENOR_ASSERT_FATAL(false, "TSStaticPolysoupConvex::getBoundingBox(m,p) - Not implemented. "
                               "The owner's transform and scale place this convex.");
    return box;
}

Box3F TSStaticPolysoupConvex::getOwnerWorldBox() const
{
    // Scale is applied per axis in shape space, before the transform; after a rotation it would
    // stretch the wrong axes. The corners stay ordered as minimum and maximum only while no scale
    // component is negative.
    const Point3F& scale = getScale();
    Box3F world(Point3F(box.minExtents.x * scale.x, box.minExtents.y * scale.y, box.minExtents.z * scale.z),
                Point3F(box.maxExtents.x * scale.x, box.maxExtents.y * scale.y, box.maxExtents.z * scale.z));
    getTransform().mul(world);
    return world;
}

Point3F TSStaticPolysoupConvex::support(const VectorF& v) const
{
    // Dots of 1, 3, 3 and 2 give verts[1], since a later point must be strictly further to replace
    // it.
    std::int32_t best = 0;
    float bestDot = mDot(verts[0], v);
    for (std::int32_t i = 1; i < 4; ++i)
    {
        const float dot = mDot(verts[i], v);
        if (dot > bestDot)
        {
            bestDot = dot;
            best = i;
        }
    }
    return verts[best];
}

void TSStaticPolysoupConvex::getFeatures(const MatrixF& m, const VectorF&, ContactFeatures* features)
{
    features->material = nullptr;
    features->object = mObject;
    // The list may already hold vertices of other convexes, so indices are offset: with four
    // present, edge {3, 0} is stored as {7, 4}.
    const auto base = static_cast<std::uint32_t>(features->mVertexList.size());
    for (const Point3F& vert : verts)
    {
        Point3F p = vert;
        m.mulP(p);
        features->mVertexList.push_back(p);
    }
    // Order fixed: collision code walks them as listed.
    static constexpr std::uint32_t kEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
    // The first face is the triangle itself; each of the others joins one of its sides to
    // verts[3].
    static constexpr std::uint32_t kFaces[4][3] = {{2, 1, 0}, {1, 0, 3}, {2, 1, 3}, {0, 2, 3}};
    for (const auto& edge : kEdges)
        features->mEdgeList.push_back({{base + edge[0], base + edge[1]}});
    for (const auto& face : kFaces)
    {
        ContactFeatures::FeatureFace out;
        out.vertex[0] = base + face[0];
        out.vertex[1] = base + face[1];
        out.vertex[2] = base + face[2];
        Plane3F facePlane;
        // Reads the vertices back from the list, already moved by m, so the normal is in the same
        // space as they are. The vertex loop has to run first.
        planeFromPoints(facePlane, features->mVertexList[out.vertex[0]], features->mVertexList[out.vertex[1]],
                        features->mVertexList[out.vertex[2]]);
        out.normal = facePlane.getNormal();
        features->mFaceList.push_back(out);
    }
}

void TSStaticPolysoupConvex::getPolyList(AbstractPolyList* list)
{
    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(mObject);
    // The indices below rely on the three points getting consecutive numbers. They go in as verts
    // 0, 2, 1 and the polygon walks them backwards, giving corners 1, 2, 0, which is the winding
    // of 0, 1, 2.
    const std::uint32_t base = list->addPoint(verts[0]);
    list->addPoint(verts[2]);
    list->addPoint(verts[1]);
    // Mixing the mesh address into the key helps tell apart triangles with the same idx in
    // different meshes. Only its low 32 bits are used and addresses vary between runs, so the key
    // must not be stored or sent.
    const auto meshKey = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mesh));
    list->beginPolygon(nullptr, static_cast<std::uint32_t>(idx) ^ meshKey);
    list->addVertex(base + 2);
    list->addVertex(base + 1);
    list->addVertex(base);
    list->setPolygonPlane(base, base + 1, base + 2);
    list->endPolygon();
}
