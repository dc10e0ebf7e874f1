// The tree-based collision queries of a mesh: the triangle tree built over
// its triangles, the triangles a box touches as polygons or as polysoup
// convexes, and the closest front-facing ray hit with its texture
// coordinate.
#include <algorithm>
#include <cmath>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "math/mPlane.h"
#include "qnr/shapes/tsStatic.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMesh_triangles.h"

namespace
{
/// Texture coordinates give up on flat regions with more triangles.
constexpr std::size_t kMaxTexCoordTriangles = 1024;

/// The six projection directions of texture coordinates: normal, u axis, v axis.
struct TexCoordDirection
{
    Point3F normal, u, v;
};
// The order matters: castRayOpcode branches on the index, with 0 and 1 for the z directions, 2 and
// 3 for x, and 4 and 5 for y.
const TexCoordDirection kTexCoordDirections[6] = {
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
};

float opcodeAxis(const Point3F& p, std::uint32_t axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

std::uint32_t firstNonZeroAxis(const Point3F& p)
{
    // Finds the axis a u or v vector of the table lies along; those have exactly one non-zero
    // component.
    return p.x != 0.0f ? 0 : p.y != 0.0f ? 1 : 2;
}

Point3F unitTriangleNormal(const Point3F& c0, const Point3F& c1, const Point3F& c2)
{
    Point3F n = mCross(c1 - c0, c2 - c0);
    n.normalize();
    return n;
}

/// The box query both the polygon and the convex forms run.
bool touchedTriangles(const TSMesh::CollisionTree* tree, const Box3F& box, std::vector<std::uint32_t>& out)
{
    // Cleared even when there is no tree, so a reused buffer never shows the previous query's
    // triangles.
    out.clear();
    if (!tree)
        return false;
    // The model takes a centre and half sizes: a box from 0 to 4 on an axis is passed as centre 2
    // and half size 2.
    return tree->model.collideBox(box.getCenter(), box.getExtents() * 0.5f, out);
}
} // namespace

void TSMesh::prepOpcodeCollision()
{
    // The tree is built once. Vertices changed later are not picked up while it exists, because it
    // holds its own copies.
    if (collisionTree)
        return;
    auto tree = std::make_unique<CollisionTree>();
    forEachTriangle(
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, const MeshPrimitive& p)
        {
            TreeTriangle tri;
            // The corners are stored in reverse, c b a. The queries below that need the mesh's own
            // order read them from 2 down to 0.
            tri.v[0] = c;
            tri.v[1] = b;
            tri.v[2] = a;
            tri.material = p.materialWord & MeshPrimitive::MaterialMask;
            tree->triangles.push_back(tri);
        });
    const bool fromArray = vertexArray.isReady() && vertexArray.address() != nullptr;
    if (fromArray)
    {
        // Takes the smaller count so the copy stays within both the mesh's vertices and the
        // array's records.
        const std::uint32_t count = std::min(vertexCount, vertexArray.size());
        tree->vertices.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            tree->vertices.push_back(vertexArray.position(i));
    }
    else
        tree->vertices = positions;
    // These pointers lead into the tree's own vectors, so neither vector may grow after this
    // point. Moving the unique_ptr below leaves the tree where it is and the pointers valid.
    tree->meshInterface.triangles = tree->triangles.data();
    tree->meshInterface.triangleCount = std::uint32_t(tree->triangles.size());
    tree->meshInterface.vertices = tree->vertices.data();
    tree->meshInterface.vertexCount = std::uint32_t(tree->vertices.size());
    // Cannot fail: the arrays exist for their counts.
    (void)tree->model.build(tree->meshInterface);
    collisionTree = std::move(tree);
}

bool TSMesh::buildPolyListOpcode(AbstractPolyList* list, const Box3F& box)
{
    static std::vector<std::uint32_t> sTouched;
    // Without prepOpcodeCollision there is no tree, and the answer is the same false as for a box
    // that touches nothing.
    if (!list || !touchedTriangles(collisionTree.get(), box, sTouched))
        return false;
    const CollisionTree& tree = *collisionTree;
    for (std::size_t i = 0; i < sTouched.size(); ++i)
    {
        const TreeTriangle& tri = tree.triangles[sTouched[i]];
        list->beginPolygon(nullptr, std::uint32_t(i));
        std::uint32_t corner[3];
        // Counting down undoes the reversed storage, so the polygon gets its points in the mesh's
        // order a, b, c.
        for (int k = 2; k >= 0; --k)
        {
            corner[k] = list->addPoint(tree.vertices[tri.v[k]]);
            list->addVertex(corner[k]);
        }
        // This passes c, a, b, a rotation of a, b, c, so the plane faces the same way as the
        // polygon's winding.
        list->setPolygonPlane(corner[0], corner[2], corner[1]);
        list->endPolygon();
    }
    return true;
}

bool TSMesh::castRayOpcode(const Point3F& start, const Point3F& end, RayHitInfo* info,
                           TSMaterialList* materials)
{
    if (!collisionTree || !info)
        return false;
    const Point3F delta = end - start;
    const float length = std::sqrt(delta.lenSquared());
    // Rejects a ray without length, which has no direction to normalize, and one whose length is
    // NaN or infinite.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    const Point3F direction = delta * (1.0f / length);
    TreeRayHit hit;
    if (!collisionTree->model.closestHit(start, direction, length, true, hit))
        return false;

    const CollisionTree& tree = *collisionTree;
    const TreeTriangle& tri = tree.triangles[hit.triangle];
    const Point3F& c0 = tree.vertices[tri.v[0]];
    const Point3F& c1 = tree.vertices[tri.v[1]];
    const Point3F& c2 = tree.vertices[tri.v[2]];
    // Converts the distance to a fraction of the ray: a hit 5 units along a ray of 20 gives 0.25.
    const float t = hit.distance / length;
    // Still returns true when info already holds a nearer hit, but leaves info alone. The result
    // says the mesh was hit, not that info changed, and info->t must be set before the call.
    if (!(t >= 0.0f && t <= 1.0f && t <= info->t))
        return true;
    info->t = t;
    info->face = std::int32_t(hit.triangle);
    if (materials && tri.material < materials->size())
        info->material = materials->getMaterialInst(tri.material);
    const Point3F normal = unitTriangleNormal(c0, c1, c2);
    info->normal = normal;
    // The scan below visits the mesh's triangles one by one, so it runs only on request.
    if (!info->generateTexCoord)
        return true;

    // Project the flat region around the hit onto the box of its corners.
    const Point3F point = c0 * (1.0f - hit.u - hit.v) + c1 * hit.u + c2 * hit.v;
    Box3F region(c0, c0);
    std::size_t collected = 0;
    const auto take = [&](const TreeTriangle& other)
    {
        for (int k = 0; k < 3; ++k)
            region.extend(Box3F(tree.vertices[other.v[k]], tree.vertices[other.v[k]]));
        ++collected;
    };
    take(tri);
    for (std::size_t i = 0; i < tree.triangles.size() && collected < kMaxTexCoordTriangles; ++i)
    {
        if (i == hit.triangle)
            continue;
        const TreeTriangle& other = tree.triangles[i];
        if (other.v[0] >= tree.vertices.size() || other.v[1] >= tree.vertices.size() ||
            other.v[2] >= tree.vertices.size())
            continue;
        const Point3F n = unitTriangleNormal(tree.vertices[other.v[0]], tree.vertices[other.v[1]],
                                             tree.vertices[other.v[2]]);
        // Only normals are compared, not position or adjacency, so every triangle facing nearly
        // the same way widens the region, wherever it lies in the mesh.
        if (std::fabs(n.x - normal.x) < 0.01f && std::fabs(n.y - normal.y) < 0.01f &&
            std::fabs(n.z - normal.z) < 0.01f)
            take(other);
    }
    // The hit itself stands; only texCoord is left unwritten.
    if (collected >= kMaxTexCoordTriangles)
        return true;

    float r[3];
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const float lo = opcodeAxis(region.minExtents, k), hi = opcodeAxis(region.maxExtents, k);
        // Falls from 1 at the low side to 0 at the high side: with bounds 2 and 6, a point at 3
        // gives 0.75. An axis without extent gives 0 instead of dividing by zero.
        r[k] = hi > lo ? (hi - opcodeAxis(point, k)) / (hi - lo) : 0.0f;
    }
    std::uint32_t direction6 = 0;
    float bestDot = 0.0f;
    for (std::uint32_t d = 0; d < 6; ++d)
    {
        const float dot = mDot(kTexCoordDirections[d].normal, normal);
        // The strict test keeps the earlier entry on a tie, so a normal halfway between +z and +x
        // uses +z.
        if (dot > bestDot)
        {
            bestDot = dot;
            direction6 = d;
        }
    }
    const TexCoordDirection& dir = kTexCoordDirections[direction6];
    std::uint32_t g = firstNonZeroAxis(dir.u), h = firstNonZeroAxis(dir.v);
    if (direction6 == 2 || direction6 == 3)
    {
        if (dir.v.z < 0.0f)
            r[h] = 1.0f - r[h];
        // For the x directions the first coordinate comes from z and the second from y, so the two
        // axes trade places after the flip.
        std::swap(g, h);
    }
    else if (direction6 <= 1)
    {
        if (dir.v.y < 0.0f)
            r[g] = 1.0f - r[g];
    }
    else
    {
        // Turns the falling ratio into one that rises with x, for both y directions; only +y also
        // flips z.
        r[g] = 1.0f - r[g];
        if (dir.v.z > 0.0f)
            r[h] = 1.0f - r[h];
    }
    info->texCoord = Point2F(r[g], r[h]);
    return true;
}

bool TSMesh::buildConvexOpcode(const MatrixF& meshToShape, const Box3F& box, Convex* convex, Convex* list)
{
    static std::vector<std::uint32_t> sTouched;
    if (!convex || !list || !touchedTriangles(collisionTree.get(), box, sTouched))
        return false;
    const CollisionTree& tree = *collisionTree;
    // The owner comes from a static, which has to name the object being queried before this call.
    SceneObject* owner = TSStaticPolysoupConvex::smCurObject;
    WorkingListEntry& working = convex->getWorkingList();
    // The triangles of this mesh the working list already holds, looked up
    // per touched triangle; one walk of the list instead of one per triangle.
    static std::vector<std::int32_t> sHeld;
    sHeld.clear();
    // The list is circular with working as its head, so coming back to it ends the walk.
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
    {
        const Convex* held = e->mConvex;
        if (held && held->getType() == TSStaticPolysoupConvex::TSPolysoupConvexType)
        {
            const auto* soup = static_cast<const TSStaticPolysoupConvex*>(held);
            // A triangle index is unique only within one mesh of one object, so both must match.
            if (soup->getObject() == owner && soup->mesh == this)
                sHeld.push_back(soup->idx);
        }
    }
    // Sorted because the binary search below depends on it.
    std::sort(sHeld.begin(), sHeld.end());
    for (const std::uint32_t index : sTouched)
    {
        if (std::binary_search(sHeld.begin(), sHeld.end(), std::int32_t(index)))
            continue;

        auto* cp = new TSStaticPolysoupConvex;
        cp->linkAfter(list);
        // Joining the working list is what lets the walk above find this convex on the next call,
        // so a triangle still held there does not get a second one.
        convex->linkToWorkingList(cp);
        cp->setObject(owner);
        cp->mesh = this;
        cp->idx = std::int32_t(index);
        const TreeTriangle& tri = tree.triangles[index];
        for (int k = 0; k < 3; ++k)
            meshToShape.mulP(tree.vertices[tri.v[k]], cp->verts[k]);
        // Corners 2, 1, 0 restore the mesh's winding, which decides the side the plane faces.
        planeFromPoints(cp->plane, cp->verts[2], cp->verts[1], cp->verts[0]);
        const Point3F centroid = (cp->verts[0] + cp->verts[1] + cp->verts[2]) * (1.0f / 3.0f);
        // A fourth point 0.15 behind the face gives the flat triangle some depth. For a face at z
        // = 0 pointing up it lies at z = -0.15, and the box below includes it.
        cp->verts[3] = centroid - cp->plane.getNormal() * 0.15f;
        cp->box.enclosePoints(cp->verts, 4);
    }
    // Also true when every touched triangle was already held and nothing new was made.
    return true;
}
