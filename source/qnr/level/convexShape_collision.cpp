// Collision of convex shapes: the collision convex, the convexes a query
// collects, the poly lists for collision and export, and ray casts.
#include <limits>

#include "collision/abstractPolyList.h"
#include "collision/optimizedPolyList.h"
#include "collision/rayHitInfo.h"
#include "qnr/level/convexShape.h"

namespace
{
/// A box no point lies in: what the convex hands to the shape's poly list.
const Box3F kEmptyQueryBox(Point3F(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::max()),
                           Point3F(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                   -std::numeric_limits<float>::max()));

/// The poly-list plane of a face: through its centre, along its normal.
Plane3F facePlane(const ConvexShapeFace& face)
{
    Plane3F plane;
    plane.setPlaneFromPointNormal(face.centre, face.normal);
    return plane;
}
} // namespace

// ---- The collision convex -------------------------------------------------------------

ConvexShapeCollisionConvex::ConvexShapeCollisionConvex(ConvexShape* shape) : mShape(shape)
{
    mType = ConvexShapeConvexType;
    mObject = shape;
}

// A linear scan over the corners in object space. Neither the object transform nor the scale is
// applied, so v has to be in object space too; its length does not matter, since only the dot
// products are compared.
Point3F ConvexShapeCollisionConvex::support(const VectorF& v) const
{
    const Vector<Point3F>& points = mShape->geometry.points;
    if (points.empty())
        return mShape->getObjBox().getCenter();
    std::uint32_t best = 0;
    float bestDot = mDot(points[0], v);
    for (std::uint32_t i = 1; i < points.size(); ++i)
        if (const float dot = mDot(points[i], v); dot > bestDot)
        {
            best = i;
            bestDot = dot;
        }
    return points[best];
}

// Appends to the lists in features and does not clear them, so several calls can share one set.
// Faces contribute their own edges, so an edge shared by two faces is added twice: a cube gives 8
// vertices, 24 edges and 12 triangles.
void ConvexShapeCollisionConvex::getFeatures(const MatrixF& m, const VectorF&, ContactFeatures* features)
{
    features->material = nullptr;
    const ConvexShapeGeometry& geometry = mShape->geometry;
    if (geometry.points.empty())
    {
        features->object = nullptr;
        return;
    }
    features->object = mObject;
    // Vertices already in the list shift the indices of the new ones. With 8 present, geometry
    // point 3 becomes vertex 11.
    const std::uint32_t first = features->mVertexList.size();
    for (const Point3F& p : geometry.points)
    {
        Point3F moved;
        m.mulP(p, moved);
        features->mVertexList.push_back(moved);
    }
    for (const ConvexShapeFace& face : geometry.faces)
    {
        for (const ConvexShapeEdge& edge : face.edges)
        {
            ContactFeatures::FeatureEdge out;
            // Two lookups: the edge holds a face-local index, face.points turns it into a geometry
            // index, and first moves that to its place in the feature list.
            out.vertex[0] = first + face.points[edge.p0];
            out.vertex[1] = first + face.points[edge.p1];
            features->mEdgeList.push_back(out);
        }
        for (const ConvexShapeTriangle& triangle : face.triangles)
        {
            ContactFeatures::FeatureFace out;
            out.normal = face.normal;
            out.vertex[0] = first + face.points[triangle.p0];
            out.vertex[1] = first + face.points[triangle.p1];
            out.vertex[2] = first + face.points[triangle.p2];
            features->mFaceList.push_back(out);
        }
    }
}

// Context 0 selects one polygon per face. The box argument is ignored there, so the empty box
// filters nothing out.
void ConvexShapeCollisionConvex::getPolyList(AbstractPolyList* list)
{
    (void)mShape->addToPolyList(0, list, kEmptyQueryBox, Sphere3F());
}

// ---- Shape queries ------------------------------------------------------------------

void ConvexShape::collectConvexes(const Box3F& box, Convex* convex)
{
    // Without points the object box keeps its former extents, so the overlap test below would
    // compare against a box that no longer describes the shape.
    if (geometry.faces.empty())
        return;
    mConvexList.deleteUnreferenced();

    // The query box is brought into unscaled object space to compare it with the object box: first
    // the inverse transform, then a division by the scale. Local extents -2 to 4 at scale 2 become
    // -1 to 2. A negative scale turns the interval round, hence the swap.
    Box3F local = box;
    getWorldTransform().mul(local);
    const Point3F& scale = getScale();
    for (int axis = 0; axis < 3; ++axis)
    {
        float lo = local.minExtents[axis] / scale[axis];
        float hi = local.maxExtents[axis] / scale[axis];
        if (lo > hi)
            std::swap(lo, hi);
        // Boxes that only touch overlap.
        if (lo > getObjBox().maxExtents[axis] || hi < getObjBox().minExtents[axis])
            return;
    }

    WorkingListEntry& working = convex->getWorkingList();
    // The working list is a ring that ends at its own head. A shape already in it is not added
    // again, and the type test must come first because it is what makes the static_cast valid.
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        if (e->mConvex->getType() == ConvexShapeCollisionConvex::ConvexShapeConvexType &&
            static_cast<ConvexShapeCollisionConvex*>(e->mConvex)->getShape() == this)
            return;
    auto* made = new ConvexShapeCollisionConvex(this);
    // Being linked to the shape's own list lets the deleteUnreferenced call of a later query reach
    // this convex.
    made->linkAfter(&mConvexList);
    convex->linkToWorkingList(made);
}

bool ConvexShape::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F&, const Sphere3F&)
{
    if (geometry.points.empty())
        return false;
    // Context 4 with any other kind of list falls through to the ordinary path and gives one
    // polygon per face.
    if (context == 4)
        if (auto* optimized = dynamic_cast<OptimizedPolyList*>(list))
        {
            exportToPolyList(optimized);
            return true;
        }

    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(this);
    // Only the first index is kept. The polygons below address point k as base + k, which relies
    // on the list numbering consecutive points consecutively.
    const std::uint32_t base = list->addPoint(geometry.points[0]);
    for (std::uint32_t i = 1; i < geometry.points.size(); ++i)
        (void)list->addPoint(geometry.points[i]);

    const auto addTriangle = [&](const ConvexShapeFace& face, const ConvexShapeTriangle& triangle)
    {
        list->addVertex(base + face.points[triangle.p0]);
        list->addVertex(base + face.points[triangle.p1]);
        list->addVertex(base + face.points[triangle.p2]);
    };
    for (std::uint32_t i = 0; i < geometry.faces.size(); ++i)
    {
        const ConvexShapeFace& face = geometry.faces[i];
        const Plane3F plane = facePlane(face);
        if (context == 3)
        {
            // One polygon per triangle for consumers that want triangles.
            for (std::uint32_t j = 0; j < face.triangles.size(); ++j)
            {
                list->beginPolygon(nullptr, i * face.triangles.size() + j);
                list->setPolygonPlane(plane);
                addTriangle(face, face.triangles[j]);
                list->endPolygon();
            }
            continue;
        }
        // One polygon per face, its vertices the face's triangles one after another.
        list->beginPolygon(nullptr, i);
        list->setPolygonPlane(plane);
        // A face of n corners adds 3(n - 2) vertices, so a square adds 6, not 4.
        for (const ConvexShapeTriangle& triangle : face.triangles)
            addTriangle(face, triangle);
        list->endPolygon();
    }
    return true;
}

void ConvexShape::exportToPolyList(OptimizedPolyList* list)
{
    BaseMatInstance* material = mMaterialInstance.get();
    // The server copy holds no material instance, so the client copy's is used when there is one;
    // otherwise the material stays null.
    if (isServerObject())
        if (auto* client = dynamic_cast<ConvexShape*>(getClientObject()))
            material = client->getMaterialInstance();

    // The caller's transform and scale are put back at the end, unlike in addToPolyList, which
    // leaves the shape's own set.
    const MatrixF savedTransform = list->getTransform();
    const Point3F savedScale = list->getScale();
    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(this);
    for (std::uint32_t i = 0; i < geometry.faces.size(); ++i)
    {
        const ConvexShapeFace& face = geometry.faces[i];
        list->beginKindTwoPolygon(material, i);
        list->setPolygonPlane(facePlane(face));
        // The corner index is face-local: texCoords takes it directly, while the position needs
        // the further step through face.points.
        for (const ConvexShapeTriangle& triangle : face.triangles)
            for (std::uint32_t corner : {triangle.p0, triangle.p1, triangle.p2})
                list->addFullVertex(geometry.points[face.points[corner]], face.normal, face.texCoords[corner],
                                    Point2F(0.0f, 0.0f));
        list->endPolygon();
    }
    list->setTransform(&savedTransform, savedScale);
}

// Tests the planes, not the triangles. For a unit cube around the origin and a ray from (0, 0, 2)
// to (0, 0, -2), only the top plane faces the ray; t is 1.5 / 4 = 0.375 and the point (0, 0, 0.5)
// lies behind the other planes. A ray that starts inside the solid hits nothing, as the planes it
// faces lie behind its start.
bool ConvexShape::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    if (planes.empty())
        return false;
    const Point3F direction = end - start;
    float bestT = std::numeric_limits<float>::max();
    std::int32_t bestFace = -1;
    for (std::uint32_t i = 0; i < planes.size(); ++i)
    {
        const Plane3F& plane = planes[i];
        // Only a plane the ray enters through can be hit.
        if (mDot(direction, plane.getNormal()) >= 0.0f)
            continue;
        const float t = planeIntersectSegment(plane, start, end);
        // Written as a negated conjunction so that a NaN t is rejected as well. On equal t the
        // earlier plane stays.
        if (!(t >= 0.0f && t <= 1.0f && t < bestT))
            continue;
        const Point3F p = start + direction * t;
        bool inside = true;
        // The plane being hit is skipped, since rounding may leave p slightly in front of it. The
        // tolerance on the others keeps hits on edges and corners.
        for (std::uint32_t j = 0; j < planes.size() && inside; ++j)
            inside = j == i || planes[j].distToPlane(p) <= 0.0001f;
        if (inside)
        {
            bestT = t;
            bestFace = std::int32_t(i);
        }
    }
    if (bestFace < 0)
        return false;
    // This is an index into planes, and so into surfaces, not into geometry.faces, which has no
    // entry for a plane that makes no face.
    info->face = bestFace;
    info->material = mMaterialInstance.get();
    info->normal = planes[std::uint32_t(bestFace)].getNormal();
    info->t = bestT;
    info->object = this;
    return true;
}
