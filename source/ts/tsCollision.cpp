// A shape's collision details: finding the "Collision" and "LOS" details,
// turning their meshes into physics collision shapes, and the per-detail
// hull accelerator of convex collision.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/vertexPolyList.h"
#include "console/console.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsPlugin.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace
{
/// The kinds of collision mesh, by the start of the object's name.
enum class ColMeshKind
{
    Box,
    Sphere,
    Capsule,
    Mesh,
    Hull,
};

// No prefix tested here begins another, so the order of the tests does not matter. A name that
// matches none of them falls through to Hull, so "Colbox-1" gives Box while "Col-1" gives Hull.
ColMeshKind colMeshKindOf(const String& name)
{
    if (name.startsWith("Colbox"))
        return ColMeshKind::Box;
    if (name.startsWith("Colsphere"))
        return ColMeshKind::Sphere;
    if (name.startsWith("Colcapsule"))
        return ColMeshKind::Capsule;
    if (name.startsWith("Colmesh"))
        return ColMeshKind::Mesh;
    return ColMeshKind::Hull;
}

bool isCollisionDetailName(const String& name)
{
    // Only the start of the name is compared, so both "Collision" and "Collision-2" qualify.
    return name.startsWith("Collision");
}

bool isLOSDetailName(const String& name)
{
    return name.startsWith("LOS");
}

/// The trailing number of a detail name (0 without one).
std::int32_t detailNumber(const String& name)
{
    // The zero stays in place when the name has no trailing number. The part of the name before
    // the number is not needed, so the call's result is dropped.
    std::int32_t number = 0;
    String::splitTrailingNumber(name, number);
    return number;
}

/// The mesh in an object's slot for the object detail, or null.
TSMesh* colMeshOf(const TSShape& shape, const TSShape::Object& object, std::int32_t objectDetail)
{
    // objectDetail counts from the object's first mesh and has to lie in [0, numMeshes). With
    // startMeshIndex 12 and objectDetail 2, the slot is 14. The slot is then checked against the
    // shape's mesh list and may itself hold null, so callers test the result.
    if (objectDetail < 0 || objectDetail >= object.numMeshes || object.startMeshIndex < 0)
        return nullptr;
    const std::size_t slot = std::size_t(object.startMeshIndex) + std::size_t(objectDetail);
    return slot < shape.meshes.size() ? shape.meshes[slot] : nullptr;
}

std::uint32_t colVertexCount(const TSMesh& mesh)
{
    // A mesh keeps its vertices either in the packed vertex array or in the separate positions
    // list. The count comes from the array only when that is ready and has storage.
    return mesh.vertexArray.isReady() && mesh.vertexArray.address() ? mesh.vertexCount
                                                                    : std::uint32_t(mesh.positions.size());
}

/// m with its translation multiplied component by component by scale: the
/// placement of geometry that was itself scaled.
MatrixF scaledPlacement(MatrixF m, const Point3F& scale)
{
    // Only the translation changes; the rotation part passes through, because the callers put the
    // scale into the vertices or sizes instead. A translation of (1, 2, 3) with scale (2, 1, 1)
    // becomes (2, 2, 3). The matrix is a by-value copy, so the caller's own is untouched.
    const Point3F p = m.getPosition();
    m.setPosition(Point3F(p.x * scale.x, p.y * scale.y, p.z * scale.z));
    return m;
}

/// Rotations that turn a capsule's local y axis onto shape x or shape z.
MatrixF capsuleAxisRotation(std::uint32_t axis)
{
    // Column 1 is where local y ends up. Axis 1 needs no turn and keeps the identity.
    MatrixF m(true);
    if (axis == 0)
    {
        // The three axes are permuted cyclically (x to z, y to x, z to y). That keeps the matrix a
        // pure rotation, where swapping just two axes would mirror it.
        m.setColumn(0, Point3F(0, 0, 1));
        m.setColumn(1, Point3F(1, 0, 0));
        m.setColumn(2, Point3F(0, 1, 0));
    }
    else if (axis == 2)
    {
        m.setColumn(0, Point3F(0, 1, 0));
        m.setColumn(1, Point3F(0, 0, 1));
        m.setColumn(2, Point3F(1, 0, 0));
    }
    return m;
}
} // namespace

// ---- Collision details ------------------------------------------------------------

void TSShape::findColDetails(bool useVisibleMesh, std::vector<std::int32_t>& outDetails,
                             std::vector<std::int32_t>* outLOSDetails) const
{
    // With the visible mesh, the answer is the single detail of the largest size. Details of
    // negative size are passed over, and the strict comparison lets the first of two equal sizes
    // win. Results are appended, and neither list is cleared here.
    if (useVisibleMesh)
    {
        std::int32_t best = -1;
        for (std::size_t i = 0; i < details.size(); ++i)
            if (details[i].size >= 0.0f && (best < 0 || details[i].size > details[std::size_t(best)].size))
                best = std::int32_t(i);
        if (best >= 0)
        {
            outDetails.push_back(best);
            if (outLOSDetails)
                outLOSDetails->push_back(best);
        }
        return;
    }

    // Each collision detail adds one entry to both lists, so entry i of one belongs to entry i of
    // the other as long as the caller passes lists of equal length.
    for (std::size_t i = 0; i < details.size(); ++i)
    {
        const String& name = getName(details[i].nameIndex);
        if (!isCollisionDetailName(name))
            continue;
        outDetails.push_back(std::int32_t(i));
        if (!outLOSDetails)
            continue;
        // Collision-n pairs with LOS-(|n| + 9).
        const std::int64_t number = std::llabs(std::int64_t(detailNumber(name)));
        // Collision-1 looks for LOS-10, and a plain Collision, whose number is 0, for LOS-9. The
        // absolute value is taken in 64 bits because the most negative 32-bit number has no 32-bit
        // counterpart.
        const std::int32_t los = findDetail(String::format("LOS-%lld", static_cast<long long>(number + 9)));
        // Without a matching LOS detail, the collision detail serves for line of sight too. A push
        // happens in either case, which is what keeps the lists in step.
        outLOSDetails->push_back(los >= 0 ? los : std::int32_t(i));
    }
    if (!outLOSDetails)
        return;
    // LOS details that no collision detail claimed go at the end, behind the paired entries, so
    // the LOS list can be longer than the collision list. The search stops a paired detail from
    // being listed twice.
    for (std::size_t i = 0; i < details.size(); ++i)
    {
        if (!isLOSDetailName(getName(details[i].nameIndex)))
            continue;
        if (std::find(outLOSDetails->begin(), outLOSDetails->end(), std::int32_t(i)) == outLOSDetails->end())
            outLOSDetails->push_back(std::int32_t(i));
    }
}

// Builds either one compound shape from all meshes, which is returned, or with perMesh one shape
// per mesh, which goes into list while the return value is null. The visible mesh yields triangle
// meshes; otherwise the object name of each collision mesh selects the primitive. Null also comes
// back when there is no physics plugin or no mesh gave any geometry.
PhysicsCollisionShape* TSShape::buildPhysicsCollisionShape(bool useVisibleMesh, const Point3F& scale,
                                                           std::vector<CollisionShapeInfo>* list,
                                                           bool perMesh)
{
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin)
        return nullptr;
    // One shape per mesh needs somewhere to put them, so without a list the call falls back to a
    // single compound shape.
    perMesh = perMesh && list;

    PhysicsCollisionShape* current = nullptr;
    PhysicsCollisionShape* last = nullptr;
    // The shape is created on first use. A mesh that turns out to have no geometry therefore
    // leaves no empty shape behind, provided each branch calls target only once it has something
    // to add.
    const auto target = [&]()
    {
        if (!current)
            current = last = plugin->createCollision();
        return current;
    };
    // With one shape per mesh, the mesh's shape goes into the list and the
    // next mesh starts a new one.
    const auto meshDone = [&](std::int32_t node)
    {
        // Outside per-mesh mode current is kept, so the next mesh adds to the same compound shape.
        if (!perMesh || !current)
            return;
        // From here on the list holds the only pointer to this shape; clearing current makes
        // target create a new one for the next mesh.
        list->push_back({node, current});
        current = nullptr;
    };
    const auto nodeTransform = [&](const Object& object)
    {
        MatrixF m;
        composeNodeTransform(object.nodeIndex, m);
        return m;
    };

    if (useVisibleMesh)
    {
        // The visible mesh is taken from detail 0, which has to name a sub-shape that exists.
        if (details.empty() || details[0].subShapeNum < 0 ||
            std::size_t(details[0].subShapeNum) >= subShapeFirstObject.size())
            return perMesh ? nullptr : last;
        const Detail& detail = details[0];
        ConcretePolyList polys;
        const MatrixF identity(true);
        // The poly list scales the vertices but leaves them in the mesh's own space. The node
        // transform is handed to the physics shape separately, with its translation scaled to
        // match.
        polys.setTransform(&identity, scale);
        const std::int32_t first = subShapeFirstObject[std::size_t(detail.subShapeNum)];
        const std::int32_t end = first + subShapeNumObjects[std::size_t(detail.subShapeNum)];
        // The range comes from shape data, so it is clamped at both ends: a negative start begins
        // at 0, and the loop stops at the end of the object list.
        for (std::int32_t o = std::max(first, 0); o < end && std::size_t(o) < objects.size(); ++o)
        {
            TSMesh* mesh = colMeshOf(*this, objects[std::size_t(o)], detail.objectDetailNum);
            if (!mesh || !colVertexCount(*mesh))
                continue;
            // One poly list is reused for all meshes; without clearing it, each mesh would bring
            // along the triangles of those before it.
            polys.clear();
            std::uint32_t surfaceKey = 0;
            mesh->buildPolyList(0, &polys, surfaceKey, nullptr);
            if (polys.mIndexList.empty())
                continue;
            target()->addTriangleMesh(polys.mVertexList.address(), polys.mVertexList.size(),
                                      polys.mIndexList.address(), polys.mIndexList.size() / 3,
                                      scaledPlacement(nodeTransform(objects[std::size_t(o)]), scale));
            // Shapes made from visible meshes are listed with node -1, that is, tied to no node.
            meshDone(-1);
        }
        return perMesh ? nullptr : last;
    }

    for (const Detail& detail : details)
    {
        const String& detailName = getName(detail.nameIndex);
        // Skips details of other names and collision details without a valid sub-shape or without
        // objects.
        if (!isCollisionDetailName(detailName) || detail.subShapeNum < 0 ||
            std::size_t(detail.subShapeNum) >= subShapeFirstObject.size() ||
            subShapeNumObjects[std::size_t(detail.subShapeNum)] <= 0)
            continue;
        // The detail's number is kept for the node lookup further down, which appends it to each
        // object's name.
        const std::int32_t number = detailNumber(detailName);
        const std::int32_t first = subShapeFirstObject[std::size_t(detail.subShapeNum)];
        const std::int32_t end = first + subShapeNumObjects[std::size_t(detail.subShapeNum)];
        for (std::int32_t o = std::max(first, 0); o < end && std::size_t(o) < objects.size(); ++o)
        {
            const Object& object = objects[std::size_t(o)];
            TSMesh* mesh = colMeshOf(*this, object, detail.objectDetailNum);
            if (!mesh || !colVertexCount(*mesh))
                continue;
            // Scaled bounds: a scaled shape collides at its drawn size.
            const Point3F extent = mesh->bounds.getExtents();
            // Bounds that are flat on any axis add nothing, whatever kind the name selects.
            // Written as a negated test, it also rejects NaN extents, which compare false with
            // everything.
            if (!(extent.x > 0.0f && extent.y > 0.0f && extent.z > 0.0f))
                continue;
            const Point3F size(extent.x * scale.x, extent.y * scale.y, extent.z * scale.z);
            const Point3F boundsCenter = mesh->bounds.getCenter();
            const Point3F centre(boundsCenter.x * scale.x, boundsCenter.y * scale.y,
                                 boundsCenter.z * scale.z);
            // Primitives are built around their own origin. atCentre first moves them to the
            // scaled centre of the bounds, then local carries them to the node, so the product has
            // to be local * atCentre in that order.
            const MatrixF local = scaledPlacement(nodeTransform(object), scale);
            MatrixF atCentre(true);
            atCentre.setPosition(centre);

            const String& objectName = getName(object.nameIndex);
            switch (colMeshKindOf(objectName))
            {
            case ColMeshKind::Box:
                // The box takes half extents: a scaled size of (2, 4, 6) gives (1, 2, 3).
                target()->addBox(size * 0.5f, local * atCentre);
                break;
            case ColMeshKind::Sphere:
                // The shortest side sets the diameter, so the sphere stays inside the bounds: (2,
                // 4, 6) gives radius 1.
                target()->addSphere(0.5f * std::min({size.x, size.y, size.z}), local * atCentre);
                break;
            case ColMeshKind::Capsule:
            {
                // Absolute sizes keep the capsule's radius and length meaningful when the scale
                // mirrors an axis.
                const Point3F a(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
                const float radius = 0.5f * std::min({a.x, a.y, a.z});
                // The capsule runs along y unless x or z is strictly longer than both other sides.
                std::uint32_t axis = 1;
                if (a.x > a.y && a.x > a.z)
                    axis = 0;
                else if (a.z > a.x && a.z > a.y)
                    axis = 2;
                MatrixF placement = capsuleAxisRotation(axis);
                placement.setPosition(centre);
                const float longest = axis == 0 ? a.x : axis == 2 ? a.z : a.y;
                // The length is the straight part between the two caps. A size of (1, 1, 4) picks
                // z with radius 0.5, and 4 - 2 * 0.5 leaves 3. A cube leaves 0, and a sphere of
                // the same radius stands in for it.
                const float length = longest - 2.0f * radius;
                if (length > 0.0f)
                    target()->addCapsule(radius, length, local * placement);
                else
                    target()->addSphere(radius, local * placement);
                break;
            }
            case ColMeshKind::Mesh:
            {
                ConcretePolyList polys;
                const MatrixF identity(true);
                polys.setTransform(&identity, scale);
                std::uint32_t surfaceKey = 0;
                mesh->buildPolyList(0, &polys, surfaceKey, nullptr);
                // This continue belongs to the object loop, not to the switch, so the per-mesh
                // step below is skipped as well. Nothing is pending then, since target has not
                // been called.
                if (polys.mIndexList.empty())
                    continue;
                target()->addTriangleMesh(polys.mVertexList.address(), polys.mVertexList.size(),
                                          polys.mIndexList.address(), polys.mIndexList.size() / 3, local);
                break;
            }
            case ColMeshKind::Hull:
            {
                // A hull needs only points, so the mesh is gathered into a vertex list without
                // triangles, and addConvex receives the scaled points with the node's placement.
                VertexPolyList points;
                points.mVertexList.reserve(100);
                const MatrixF identity(true);
                points.setTransform(&identity, scale);
                std::uint32_t surfaceKey = 0;
                mesh->buildPolyList(0, &points, surfaceKey, nullptr);
                if (points.mVertexList.empty())
                    continue;
                target()->addConvex(points.mVertexList.address(), points.mVertexList.size(), local);
                break;
            }
            }

            // In per-mesh mode each shape is recorded with a node found by name. For object
            // "Colbox" and number -1 that is "Colbox-1", then "Colbox_1".
            if (perMesh)
            {
                // The object's own node: "<object><n>", else with '_' for '-'.
                String nodeName = String::format("%s%i", objectName.c_str(), number);
                std::int32_t node = findNode(nodeName);
                if (node < 0)
                {
                    std::string underscored(nodeName.c_str());
                    // Every '-' is replaced, including those within the object's own name. If this
                    // lookup fails too, the shape is still listed, with the negative index as its
                    // node.
                    std::replace(underscored.begin(), underscored.end(), '-', '_');
                    node = findNode(String(underscored.c_str()));
                }
                meshDone(node);
            }
        }
    }
    return perMesh ? nullptr : last;
}

// ---- Hull accelerators ------------------------------------------------------------

TSShape::ConvexHullAccelerator* TSShape::getConvexHullAccelerator(std::int32_t dl)
{
    if (dl < 0 || std::size_t(dl) >= details.size())
        return nullptr;
    // The list is sized on demand, one slot per detail, and a slot stays null until its detail is
    // first asked for.
    if (convexHullAccelerators.size() < details.size())
        convexHullAccelerators.resize(details.size());
    if (!convexHullAccelerators[std::size_t(dl)])
        computeConvexHullAccelerator(dl);
    ConvexHullAccelerator* accel = convexHullAccelerators[std::size_t(dl)].get();
    // A refused hull stays in its slot, marked, and is reported as null. Later calls thus neither
    // repeat the work nor print the warning again.
    return accel && !accel->refused ? accel : nullptr;
}

// Fills the detail's slot once. It merges the hull's vertices, then writes for each vertex a byte
// string with the vertices, edges and faces around it. Each exit after the features are gathered
// stores an accelerator, refused or complete.
void TSShape::computeConvexHullAccelerator(std::int32_t dl)
{
    if (dl < 0 || std::size_t(dl) >= details.size())
        return;
    if (convexHullAccelerators.size() < details.size())
        convexHullAccelerators.resize(details.size());
    if (convexHullAccelerators[std::size_t(dl)])
        return;

    // The convex features of every mesh of the detail, at frame 0.
    ContactFeatures features;
    const Detail& detail = details[std::size_t(dl)];
    if (detail.subShapeNum >= 0 && std::size_t(detail.subShapeNum) < subShapeFirstObject.size())
    {
        const std::int32_t first = subShapeFirstObject[std::size_t(detail.subShapeNum)];
        const std::int32_t end = first + subShapeNumObjects[std::size_t(detail.subShapeNum)];
        const MatrixF identity(true);
        for (std::int32_t o = std::max(first, 0); o < end && std::size_t(o) < objects.size(); ++o)
            if (TSMesh* mesh = colMeshOf(*this, objects[std::size_t(o)], detail.objectDetailNum))
            {
                std::uint32_t surfaceKey = 0;
                mesh->getFeatures(0, identity, Point3F(0, 0, 1), &features, surfaceKey);
            }
    }

    // Merge vertices: only those a face uses, exact duplicates folded into
    // the first, in order of first use.
    auto accel = std::make_unique<ConvexHullAccelerator>();
    // Maps a raw feature vertex to its merged index, with -1 for one not met yet. Raw vertices
    // that no face uses stay at -1 and never enter the hull.
    std::vector<std::int32_t> hullIndexOf(features.mVertexList.size(), -1);
    std::vector<std::array<std::uint32_t, 3>> faces;
    faces.reserve(features.mFaceList.size());
    for (const ContactFeatures::FeatureFace& face : features.mFaceList)
    {
        std::array<std::uint32_t, 3> corners{};
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t v = face.vertex[k];
            if (hullIndexOf[v] < 0)
            {
                const Point3F& p = features.mVertexList[v];
                const auto same = std::find(accel->vertexList.begin(), accel->vertexList.end(), p);
                // The index is taken before the push: when no equal point exists, the distance to
                // the end is exactly the position the new point will get. The push invalidates the
                // iterator, so it comes last. A cube given as 24 separate corners folds into 8
                // vertices this way.
                hullIndexOf[v] = std::int32_t(same - accel->vertexList.begin());
                if (same == accel->vertexList.end())
                    accel->vertexList.push_back(p);
            }
            corners[std::size_t(k)] = std::uint32_t(hullIndexOf[v]);
        }
        faces.push_back(corners);
        // normalList runs parallel to faces: entry f is the normal of face f, and the emit strings
        // refer to faces by that index.
        accel->normalList.push_back(face.normal);
    }
    accel->numVerts = std::int32_t(accel->vertexList.size());
    // Counts and indices are stored in single bytes below. 255 is the largest count a byte can
    // hold, so 256 vertices are already too many.
    if (accel->vertexList.size() > 255 || faces.size() > 255)
    {
        Con::warnLine(
            "TSShape::computeConvexHullAccelerator - detail %d has %d vertices and %d faces; hulls of "
            "more than 255 get no accelerator",
            dl, accel->numVerts, std::int32_t(faces.size()));
        accel->refused = true;
        convexHullAccelerators[std::size_t(dl)] = std::move(accel);
        return;
    }

    for (std::uint32_t v = 0; v < accel->vertexList.size(); ++v)
    {
        // The faces on v, then every other face agreeing with one of them.
        std::vector<std::uint32_t> faceList;
        for (std::uint32_t f = 0; f < faces.size(); ++f)
            if (std::find(faces[f].begin(), faces[f].end(), v) != faces[f].end())
                faceList.push_back(f);
        // A dot product above 0.999 means normals within about 2.6 degrees, which joins the
        // triangles of one flat side. On a cube of 12 triangles, a corner gets both triangles of
        // each of its three sides, 6 in all.
        for (std::uint32_t f = 0; f < faces.size(); ++f)
        {
            if (std::find(faceList.begin(), faceList.end(), f) != faceList.end())
                continue;
            for (const std::uint32_t g : faceList)
                if (mDot(accel->normalList[f], accel->normalList[g]) > 0.999f)
                {
                    // The push may reallocate the list being walked, so the break has to follow it
                    // at once.
                    faceList.push_back(f);
                    break;
                }
        }
        std::vector<std::uint32_t> verts;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (const std::uint32_t f : faceList)
            for (int k = 0; k < 3; ++k)
            {
                // Over k = 0 to 2, a visits each corner once, so collecting a alone covers all
                // vertices of the face.
                const std::uint32_t a = faces[f][std::size_t(k)], b = faces[f][std::size_t((k + 1) % 3)];
                if (std::find(verts.begin(), verts.end(), a) == verts.end())
                    verts.push_back(a);
                // Neighbouring triangles usually walk a shared edge in opposite directions.
                // Sorting the ends turns both (3, 7) and (7, 3) into (3, 7), so the edge is stored
                // once.
                const std::pair<std::uint32_t, std::uint32_t> edge(std::min(a, b), std::max(a, b));
                if (std::find(edges.begin(), edges.end(), edge) == edges.end())
                    edges.push_back(edge);
            }
        // The vertex and face counts are already bounded by 255, but the edges around one vertex
        // can still exceed it.
        if (edges.size() > 255)
        {
            Con::warnLine(
                "TSShape::computeConvexHullAccelerator - detail %d has a vertex on %d edges; hulls of "
                "more than 255 get no accelerator",
                dl, std::int32_t(edges.size()));
            accel->refused = true;
            // Strings of earlier vertices are dropped, so a refused accelerator holds no partial
            // set.
            accel->emitStrings.clear();
            convexHullAccelerators[std::size_t(dl)] = std::move(accel);
            return;
        }
        // Edges and faces name their corners by position in verts, not by hull index. The search
        // succeeds for each of them, since verts was collected from these same faces.
        const auto positionOf = [&](std::uint32_t hullIndex)
        { return std::uint8_t(std::find(verts.begin(), verts.end(), hullIndex) - verts.begin()); };

        std::vector<std::uint8_t> emit;
        // This is the exact length: 4 bytes per face, 2 per edge, 1 per vertex and 3 counts. For
        // the cube corner with 6 faces, 12 edges and 7 vertices, that is 24 + 24 + 7 + 3 = 58.
        emit.reserve(4 * faceList.size() + 2 * edges.size() + verts.size() + 3);
        // The layout is three blocks, each led by its count: hull indices of the vertices, then
        // position pairs of the edges, then for each face its index and three positions. A reader
        // has to walk them in this order, because the blocks have no fixed offsets.
        emit.push_back(std::uint8_t(verts.size()));
        for (const std::uint32_t h : verts)
            emit.push_back(std::uint8_t(h));
        emit.push_back(std::uint8_t(edges.size()));
        for (const auto& [a, b] : edges)
        {
            emit.push_back(positionOf(a));
            emit.push_back(positionOf(b));
        }
        emit.push_back(std::uint8_t(faceList.size()));
        for (const std::uint32_t f : faceList)
        {
            emit.push_back(std::uint8_t(f));
            for (int k = 0; k < 3; ++k)
                emit.push_back(positionOf(faces[f][std::size_t(k)]));
        }
        // String v belongs to vertex v of vertexList, so exactly one is added per pass.
        accel->emitStrings.push_back(std::move(emit));
    }
    // A detail without faces ends here with an empty accelerator that is not refused, so callers
    // can receive one with numVerts 0.
    convexHullAccelerators[std::size_t(dl)] = std::move(accel);
}
