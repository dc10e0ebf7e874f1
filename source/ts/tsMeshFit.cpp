// Best-fit boxes, spheres and capsules and their volumes; the fitter that
// gathers a shape's geometry and builds collision meshes around it.
#include "ts/tsMeshFit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "console/console.h"
#include "core/resourceManager.h"
#include "shim/convexkit/convexKit.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
/// Tightly packed points: three floats each.
constexpr std::uint32_t kFitStride = sizeof(Point3F);

// Returns false on a zero count or a null pointer, after logging origin as the prefix. Each fit
// returns on false before it takes &points[0], so that address is formed only when there is a
// point.
bool fitHasPoints(const char* origin, std::uint32_t count, const Point3F* points)
{
    if (count && points)
        return true;
    Con::errorLine("%s - no points to fit", origin);
    return false;
}
} // namespace

void FittedPrimitives::fitBox(std::uint32_t count, const Point3F* points)
{
    if (!fitHasPoints("FittedPrimitives::fitBox", count, points))
        return;
    // The kit writes the three side lengths straight through &boxSize.x, so the three floats of a
    // Point3F have to stay adjacent.
    ConvexKit::computeBestFitOBB(count, &points[0].x, kFitStride, &boxSize.x, &boxTransform[0], true);
    // The kit keeps the centre in the last row, MatrixF in the last column.
    boxTransform.transpose();
}

void FittedPrimitives::fitSphere(std::uint32_t count, const Point3F* points)
{
    if (!fitHasPoints("FittedPrimitives::fitSphere", count, points))
        return;
    sphereRadius = ConvexKit::computeBestFitSphere(count, &points[0].x, kFitStride, &sphereCenter.x);
}

void FittedPrimitives::fitCapsule(std::uint32_t count, const Point3F* points)
{
    if (!fitHasPoints("FittedPrimitives::fitCapsule", count, points))
        return;
    ConvexKit::computeBestFitCapsule(count, &points[0].x, kFitStride, capsuleRadius, capsuleHeight,
                                     &capsuleTransform[0], true);
    // The capsule's matrix arrives in the same layout as the box's and needs the same transpose,
    // or its centre would not be where MatrixF keeps a position.
    capsuleTransform.transpose();
}

float FittedPrimitives::boxVolume() const
{
    // The sides are full edge lengths, not half extents, so no factor of 8 is needed: sides 2, 3
    // and 4 give 24.
    return boxSize.x * boxSize.y * boxSize.z;
}

float FittedPrimitives::sphereVolume() const
{
    const float r = sphereRadius;
    return 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
}

float FittedPrimitives::capsuleVolume() const
{
    const float r = capsuleRadius;
    // The cylinder pi r^2 h and the sphere 4/3 pi r^3 share the factor pi r^2. Radius 1 and height
    // 1 give pi * 2.333, about 7.33.
    return std::numbers::pi_v<float> * r * r * (4.0f / 3.0f * r + capsuleHeight);
}

const String& MeshFit::getCubeShapePath()
{
    return TSShapeConstructor::smCubeShapePath;
}

const String& MeshFit::getSphereShapePath()
{
    return TSShapeConstructor::smSphereShapePath;
}

const String& MeshFit::getCapsuleShapePath()
{
    return TSShapeConstructor::smCapsuleShapePath;
}

void MeshFit::setUnitShapePaths(const String& cube, const String& sphere, const String& capsule)
{
    // Each push function reads its path again when it runs, so new paths affect only later fits;
    // records already made keep their meshes.
    TSShapeConstructor::smCubeShapePath = cube;
    TSShapeConstructor::smSphereShapePath = sphere;
    TSShapeConstructor::smCapsuleShapePath = capsule;
}

// ---- Unit meshes ---------------------------------------------------------------------

TSMesh* TSShape::createMesh(const String& path)
{
    // Declared outside the inner block so that the copy outlives the resource handle, which is
    // released at the closing brace.
    TSMesh* copy = nullptr;
    {
        Resource<TSShape> source = ResourceManager::get().load(Quenor::Path(path.c_str()));
        // A shape that did not load and one without meshes both leave copy null, and so end in the
        // one error line below.
        if (source.getPointer() && !source->meshes.empty())
            copy = copyMesh(source->meshes[0]);
    }
    if (!copy)
        Con::errorLine("TSShape::createMesh: Could not load source mesh from %s", path.c_str());
    return copy;
}

// ---- Plane sets --------------------------------------------------------------------------

namespace
{
// Approximately 1/sqrt(2) and 1/sqrt(3), which make the slanted normals almost unit length. The
// small error does not shift a plane, because fitPlaneSet measures its distance with the same
// normal.
constexpr float kDopEdge = 0.7071f;
constexpr float kDopCorner = 0.5774f;

/// Calls visit with each vertex position of the mesh, writable.
template <class Visit>
void forEachFitPosition(TSMesh& mesh, Visit&& visit)
{
    // Once the interleaved array is ready it alone is visited, and the positions vector is left
    // untouched. A ready array without storage counts as empty, so visit is then not called.
    if (mesh.vertexArray.isReady())
    {
        const std::uint32_t count = mesh.vertexArray.address() ? mesh.vertexArray.size() : 0;
        for (std::uint32_t i = 0; i < count; ++i)
            visit(mesh.vertexArray.position(i));
        return;
    }
    for (Point3F& p : mesh.positions)
        visit(p);
}

Point3F fitPositionOf(const TSMesh& mesh, std::uint32_t i)
{
    // Does no range check: i must be below fitVertexCount, which picks its source by the same
    // isReady test.
    return mesh.vertexArray.isReady() ? mesh.vertexArray.position(i) : mesh.positions[i];
}

std::uint32_t fitVertexCount(const TSMesh& mesh)
{
    // The smaller of the two counts is used, so a reader runs past neither the mesh's own count
    // nor the array's records.
    if (mesh.vertexArray.isReady())
        return mesh.vertexArray.address() ? std::min(mesh.vertexCount, mesh.vertexArray.size()) : 0;
    return std::uint32_t(mesh.positions.size());
}

/// Every element finite, so a degenerate kit answer places nothing at NaN.
bool fitFinite(const MatrixF& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

bool fitFinite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// What a hull is weighed against when a sphere or a capsule may stand in
/// for it. The capsule's measure is twice its cylinder and caps, so a
/// capsule replaces a hull only when the hull fills it well.
float sphereChoiceVolume(float radius)
{
    // The constant is 4/3 pi, so this is the plain sphere volume: radius 2 gives 8 * 4.18879,
    // about 33.5.
    return float(double(std::pow(radius, 3.0f)) * 4.1887903296220665);
}

float capsuleChoiceVolume(float radius, float height)
{
    // The constant is 2 pi. Radius 1 and height 1 give about 14.66 against a true volume of 7.33,
    // so a hull that fills the capsule completely still has an error of 50 percent and needs a
    // limit above that.
    return float(double(std::pow(radius, 2.0f)) * 6.283185307179586 * double(radius * 1.3333334f + height));
}

/// The percentage of the primitive's volume the hull leaves empty; 100 for
/// a primitive without a measurable volume.
float volumeError(float hullVolume, float primitiveVolume)
{
    // Written as a negated comparison so that a NaN volume is caught along with zero and negative
    // ones.
    if (!(primitiveVolume > 0.0f) || !std::isfinite(primitiveVolume))
        return 100.0f;
    // A hull of volume 6 in a box of volume 8 gives (1 - 0.75) * 100 = 25. A hull larger than the
    // primitive's measure gives a negative error, which ranks below any positive one.
    return (1.0f - hullVolume / primitiveVolume) * 100.0f;
}
} // namespace

// Each fitDop set starts with these six. They close the region on every axis with the source's
// bounding box, and the other tables only cut that box's edges and corners.
const Point3F MeshFit::kDopAxisNormals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                             {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
// With x at 0 these planes run parallel to the x axis and bevel the four box edges along it. The Y
// and Z tables do the same for their own axes.
const Point3F MeshFit::kDopXNormals[4] = {
    {0, -kDopEdge, -kDopEdge}, {0, -kDopEdge, kDopEdge}, {0, kDopEdge, -kDopEdge}, {0, kDopEdge, kDopEdge}};
const Point3F MeshFit::kDopYNormals[4] = {
    {-kDopEdge, 0, -kDopEdge}, {-kDopEdge, 0, kDopEdge}, {kDopEdge, 0, -kDopEdge}, {kDopEdge, 0, kDopEdge}};
const Point3F MeshFit::kDopZNormals[4] = {
    {-kDopEdge, -kDopEdge, 0}, {-kDopEdge, kDopEdge, 0}, {kDopEdge, -kDopEdge, 0}, {kDopEdge, kDopEdge, 0}};
// One plane for each sign combination, each cutting off one of the eight box corners.
const Point3F MeshFit::kDopCornerNormals[8] = {
    {-kDopCorner, -kDopCorner, -kDopCorner}, {-kDopCorner, -kDopCorner, kDopCorner},
    {-kDopCorner, kDopCorner, -kDopCorner},  {-kDopCorner, kDopCorner, kDopCorner},
    {kDopCorner, -kDopCorner, -kDopCorner},  {kDopCorner, -kDopCorner, kDopCorner},
    {kDopCorner, kDopCorner, -kDopCorner},   {kDopCorner, kDopCorner, kDopCorner}};

// ---- Source geometry ---------------------------------------------------------------------

void MeshFit::gatherSource(const String& target)
{
    sourceVertices.clear();
    sourceIndices.clear();
    // Drops only the records. The meshes they point to are not deleted here, since a record does
    // not own its mesh.
    fittedMeshes.clear();
    // Cleared before the first early return, so a gather that stops partway leaves the set not
    // ready.
    ready = false;
    if (!shape)
        return;
    if (target.equal("bounds", String::NoCase))
    {
        // A negative subShapeNum cannot index the sub-shape tables read below, so such a detail
        // gathers nothing.
        if (shape->details.empty() || shape->details[0].subShapeNum < 0)
            return;
        const TSShape::Detail& detail = shape->details[0];
        const std::size_t sub = std::size_t(detail.subShapeNum);
        if (sub >= shape->subShapeFirstObject.size() || sub >= shape->subShapeNumObjects.size())
            return;
        // The detail's number within each object's own run of meshes: an object's mesh for this
        // detail sits at startMeshIndex + d.
        const std::int32_t d = detail.objectDetailNum;
        const std::int32_t first = shape->subShapeFirstObject[sub];
        const std::int32_t end = first + shape->subShapeNumObjects[sub];
        // The range is clamped at both ends, so a first or count outside the object table skips
        // the excess instead of reading beyond it.
        for (std::int32_t o = std::max(first, 0); o < end && std::size_t(o) < shape->objects.size(); ++o)
        {
            const TSShape::Object& object = shape->objects[std::size_t(o)];
            const std::int32_t slot = object.startMeshIndex + d;
            // An object with too few meshes for this detail, or with a null slot there, is passed
            // over and the others are still gathered.
            if (d >= 0 && d < object.numMeshes && slot >= 0 && std::size_t(slot) < shape->meshes.size() &&
                shape->meshes[std::size_t(slot)])
                appendSourceMesh(o, *shape->meshes[std::size_t(slot)]);
        }
    }
    else
    {
        const std::int32_t o = shape->findObject(target);
        if (o < 0)
            return;
        const TSShape::Object& object = shape->objects[std::size_t(o)];
        // Null slots are stepped over, so the mesh taken is the first that exists, which need not
        // be the one in slot 0.
        for (std::int32_t k = 0; k < object.numMeshes; ++k)
        {
            const std::int32_t slot = object.startMeshIndex + k;
            if (slot >= 0 && std::size_t(slot) < shape->meshes.size() && shape->meshes[std::size_t(slot)])
            {
                appendSourceMesh(o, *shape->meshes[std::size_t(slot)]);
                break;
            }
        }
    }
    // Both arrays are needed: the box, sphere, capsule and plane fits read the vertices, while
    // fitHulls walks the indices.
    ready = !sourceVertices.empty() && !sourceIndices.empty();
}

void MeshFit::appendSourceMesh(std::int32_t objectIndex, const TSMesh& mesh)
{
    // Both sizes are taken before anything is appended. They mark where this mesh's indices begin
    // and how far those indices must be shifted once the triangles are in.
    const std::uint32_t firstIndex = sourceIndices.size();
    const std::uint32_t base = sourceVertices.size();
    const std::uint32_t vertexCount = fitVertexCount(mesh);
    const auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        // Drops a triangle with a repeated corner, as strips use to join their runs, and one that
        // names a vertex outside the mesh.
        if (a == b || b == c || a == c || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            return;
        sourceIndices.push_back(a);
        sourceIndices.push_back(b);
        sourceIndices.push_back(c);
    };
    for (const MeshPrimitive& primitive : mesh.primitives)
    {
        // The signs are tested first because the casts to size_t would turn a negative start or
        // count into a huge number. A primitive that fails is skipped whole.
        if (primitive.start < 0 || primitive.indexCount < 0 ||
            std::size_t(primitive.start) + std::size_t(primitive.indexCount) > mesh.indices.size())
            continue;
        const std::uint32_t* idx = mesh.indices.data() + primitive.start;
        const std::int32_t count = primitive.indexCount;
        switch (primitive.type())
        {
        case 0:
            // Lists keep even their degenerate triangles' neighbours intact.
            for (std::int32_t k = 0; k + 2 < count; k += 3)
            {
                // A triple with a bad index is left out entirely, so the index array stays a
                // multiple of three long.
                if (idx[k] < vertexCount && idx[k + 1] < vertexCount && idx[k + 2] < vertexCount)
                {
                    sourceIndices.push_back(idx[k]);
                    sourceIndices.push_back(idx[k + 1]);
                    sourceIndices.push_back(idx[k + 2]);
                }
            }
            break;
        case MeshPrimitive::Fan >> 30:
            // Every triangle shares the first index: five indices give (0,1,2), (0,2,3) and
            // (0,3,4).
            for (std::int32_t k = 2; k < count; ++k)
                triangle(idx[0], idx[k - 1], idx[k]);
            break;
        default:
            for (std::int32_t k = 2; k < count; ++k)
            {
                // A strip's winding flips with each step, so odd triangles swap their first two
                // corners to face the same way. Indices 0 1 2 3 give (0,1,2) and (2,1,3).
                if (k % 2 == 0)
                    triangle(idx[k - 2], idx[k - 1], idx[k]);
                else
                    triangle(idx[k - 1], idx[k - 2], idx[k]);
            }
            break;
        }
    }
    // Only the indices added by this call are shifted. With 8 vertices already gathered, this
    // mesh's index 2 becomes 10.
    for (std::uint32_t i = firstIndex; i < sourceIndices.size(); ++i)
        sourceIndices[i] += base;

    // Stays the identity when objectIndex names no object, so the vertices are then taken as
    // already in shape space.
    MatrixF toShape(true);
    if (objectIndex >= 0 && std::size_t(objectIndex) < shape->objects.size())
        shape->composeNodeTransform(shape->objects[std::size_t(objectIndex)].nodeIndex, toShape);
    // Appends every vertex, used by a triangle or not, because the shifted indices count on the
    // mesh's numbering staying unbroken.
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        Point3F p;
        toShape.mulP(fitPositionOf(mesh, i), p);
        sourceVertices.push_back(p);
    }
}

// ---- Fitted meshes -------------------------------------------------------------------------

void MeshFit::pushFitted(std::uint32_t type, const MatrixF& transform, TSMesh* mesh)
{
    // Runs here because the push functions have just moved the vertices. The bounds describe the
    // mesh in its own space; the placement stays in the record and is not applied to the vertices.
    mesh->updateBounds();
    FittedMesh record;
    record.type = type;
    record.transform = transform;
    record.mesh = mesh;
    fittedMeshes.push_back(record);
}

String MeshFit::fittedObjectName(std::uint32_t type, std::uint32_t index)
{
    // Any type other than the first three, not only Hull, gets the convex name.
    String name = type == Box       ? "ColBox"
                  : type == Sphere  ? "ColSphere"
                  : type == Capsule ? "ColCapsule"
                                    : "ColConvex";
    // Base 26 digits with the lowest first. Index 30 gives 30 % 26 = 4, an E, then 30 / 26 = 1, a
    // B, so a box is named ColBoxEB. Index 0 never enters the loop and keeps the bare name.
    for (std::uint32_t j = index; j != 0; j /= 26)
        name += char('A' + j % 26);
    return name;
}

void MeshFit::transformVertices(TSMesh& mesh, const MatrixF& transform)
{
    // Only the positions move; the mesh's normals and bounds stay as they were.
    forEachFitPosition(mesh, [&](Point3F& p) { transform.mulP(p); });
}

void MeshFit::pushBox(const Point3F& sides, const MatrixF& placement)
{
    TSMesh* mesh = shape->createMesh(getCubeShapePath());
    if (!mesh)
        return;
    // The unit cube has edge 1, so multiplying by the sides gives the wanted edge lengths
    // directly.
    forEachFitPosition(mesh[0],
                       [&](Point3F& p) { p = Point3F(p.x * sides.x, p.y * sides.y, p.z * sides.z); });
    pushFitted(Box, placement, mesh);
}

void MeshFit::pushSphere(float radius, const Point3F& center)
{
    TSMesh* mesh = shape->createMesh(getSphereShapePath());
    if (!mesh)
        return;
    forEachFitPosition(mesh[0], [&](Point3F& p) { p *= radius; });
    // A sphere looks the same from every side, so its placement is a pure translation.
    MatrixF placement(true);
    placement.setPosition(center);
    pushFitted(Sphere, placement, mesh);
}

void MeshFit::pushCapsule(float radius, float height, const MatrixF& placement)
{
    TSMesh* mesh = shape->createMesh(getCapsuleShapePath());
    if (!mesh)
        return;
    // The cap centres move from +-0.5 to +-height / 2: (y +- s) r with
    // s = height / 2r - 0.5, written so that a zero radius divides nothing.
    const float shift = std::max(0.0f, height) * 0.5f - radius * 0.5f;
    // With height 0 the shift is -radius / 2, which cancels the scaled cap offset. Both cap
    // centres then meet at the origin and the capsule becomes a sphere.
    forEachFitPosition(mesh[0],
                       [&](Point3F& p)
                       {
                           // Radius 2 and height 6 give a shift of 2. A cap centre at 0.5 goes to
                           // 1 + 2 = 3, half the height, and the tip at 1.5 goes to 3 + 2 = 5, one
                           // radius further. A vertex at exactly y = 0 moves with the lower half.
                           const float y = p.y * radius + (p.y > 0.0f ? shift : -shift);
                           p = Point3F(p.x * radius, y, p.z * radius);
                       });
    pushFitted(Capsule, placement, mesh);
}

// Works on the vertices gatherSource collected, so it belongs after a gather that left the set
// ready.
void MeshFit::fitBox()
{
    FittedPrimitives fit;
    fit.fitBox(sourceVertices.size(), sourceVertices.address());
    // A box with any infinite or NaN element adds no record; the sphere and capsule fits below
    // apply the same test.
    if (fitFinite(fit.boxSize) && fitFinite(fit.boxTransform))
        pushBox(fit.boxSize, fit.boxTransform);
}

void MeshFit::fitBoundingSphere()
{
    FittedPrimitives fit;
    fit.fitSphere(sourceVertices.size(), sourceVertices.address());
    if (std::isfinite(fit.sphereRadius) && fitFinite(fit.sphereCenter))
        pushSphere(fit.sphereRadius, fit.sphereCenter);
}

void MeshFit::fitBestCapsule()
{
    FittedPrimitives fit;
    fit.fitCapsule(sourceVertices.size(), sourceVertices.address());
    if (std::isfinite(fit.capsuleRadius) && std::isfinite(fit.capsuleHeight) &&
        fitFinite(fit.capsuleTransform))
        pushCapsule(fit.capsuleRadius, fit.capsuleHeight, fit.capsuleTransform);
}

namespace
{
// Joins the tables into one array because fitPlaneSet takes a single pointer and count. The array
// only has to live for the duration of that call.
void meshFitPlaneSet(MeshFit& fit, std::initializer_list<std::pair<const Point3F*, std::uint32_t>> tables)
{
    std::vector<Point3F> normals;
    for (const auto& [table, count] : tables)
        normals.insert(normals.end(), table, table + count);
    fit.fitPlaneSet(normals.data(), std::uint32_t(normals.size()));
}
} // namespace

void MeshFit::fitDop10X()
{
    // Six box planes plus four bevels make the ten.
    meshFitPlaneSet(*this, {{kDopAxisNormals, 6}, {kDopXNormals, 4}});
}

void MeshFit::fitDop10Y()
{
    meshFitPlaneSet(*this, {{kDopAxisNormals, 6}, {kDopYNormals, 4}});
}

void MeshFit::fitDop10Z()
{
    meshFitPlaneSet(*this, {{kDopAxisNormals, 6}, {kDopZNormals, 4}});
}

void MeshFit::fitDop18()
{
    meshFitPlaneSet(*this, {{kDopAxisNormals, 6}, {kDopXNormals, 4}, {kDopYNormals, 4}, {kDopZNormals, 4}});
}

void MeshFit::fitDop26()
{
    meshFitPlaneSet(*this, {{kDopAxisNormals, 6},
                            {kDopXNormals, 4},
                            {kDopYNormals, 4},
                            {kDopZNormals, 4},
                            {kDopCornerNormals, 8}});
}

float MeshFit::projectMax(const Point3F& direction) const
{
    float best = -FLT_MAX;
    for (std::uint32_t i = 0; i < sourceVertices.size(); ++i)
        best = std::max(best, mDot(direction, sourceVertices[i]));
    return best;
}

void MeshFit::fitPlaneSet(const Point3F* normals, std::uint32_t count)
{
    // Three planes are the fewest that can meet in a single point.
    if (!normals || count < 3)
        return;
    std::vector<float> d(count);
    // Each plane is moved out to the farthest source vertex along its normal, so every source
    // vertex satisfies dot(normal, p) <= d.
    for (std::uint32_t i = 0; i < count; ++i)
        d[i] = projectMax(normals[i]);

    std::vector<Point3F> corners;
    // Visits each set of three planes once, with i < j < k: 120 sets for 10 planes and 2600 for
    // 26, each corner then being tested against every plane.
    for (std::uint32_t i = 0; i + 2 < count; ++i)
        for (std::uint32_t j = i + 1; j + 1 < count; ++j)
            for (std::uint32_t k = j + 1; k < count; ++k)
            {
                const Point3F jk = mCross(normals[j], normals[k]);
                const Point3F ki = mCross(normals[k], normals[i]);
                const Point3F ij = mCross(normals[i], normals[j]);
                const float denominator = mDot(normals[i], jk);
                // Zero when two of the planes are parallel or all three run along a common line,
                // so they share no single point.
                if (denominator == 0.0f)
                    continue;
                // Cramer's rule for three planes. For x = 2, y = 3 and z = 4 the cross products
                // are the unit axes and the denominator is 1, which gives (2, 3, 4).
                const Point3F p = (jk * d[i] + ki * d[j] + ij * d[k]) / denominator;
                if (!fitFinite(p))
                    continue;
                bool inside = true;
                // A corner lies on its own three planes only up to rounding, so without the 0.005
                // allowance it could be rejected by the very planes that made it.
                for (std::uint32_t m = 0; m < count && inside; ++m)
                    inside = !(mDot(normals[m], p) - d[m] > 0.005f);
                // Where more than three planes meet, the same corner is found by several sets and
                // stored each time; the hull builder receives the duplicates.
                if (inside)
                    corners.push_back(p);
            }
    if (corners.empty())
        return;

    ConvexKit::HullDescription description;
    description.count = std::uint32_t(corners.size());
    description.points = &corners[0].x;
    description.stride = sizeof(Point3F);
    ConvexKit::HullResult hull;
    if (!ConvexKit::createConvexHull(description, hull))
        return;
    TSMesh* mesh =
        buildHullMesh(hull.vertices.data(), hull.vertexCount(), hull.indices.data(), hull.triangleCount());
    // The corners come from vertices in shape space, so the mesh needs no placement of its own.
    pushFitted(Hull, MatrixF(true), mesh);
}

TSMesh* MeshFit::buildHullMesh(const float* vertices, std::uint32_t vertexCount,
                               const std::uint32_t* triangles, std::uint32_t triangleCount)
{
    // Indexed triangles without a material.
    constexpr std::uint32_t kHullPrimitiveWord = 0x30000000u;

    auto* mesh = new TSMesh;
    // Points into the shape instead of holding a copy, so the shape has to outlive the mesh.
    mesh->vertexLayout = &shape->vertexLayout;
    mesh->vertexSize = shape->vertexSize;
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->frameVertexCount = std::int32_t(vertexCount);
    mesh->vertexCount = vertexCount;

    mesh->positions.resize(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        mesh->positions[i] = Point3F(vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]);
    mesh->normals.assign(vertexCount, Point3F(0.0f, 0.0f, 0.0f));
    mesh->indices.reserve(std::size_t(triangleCount) * 3);
    for (std::uint32_t t = 0; t < triangleCount; ++t)
    {
        const std::uint32_t a = triangles[t * 3], b = triangles[t * 3 + 1], c = triangles[t * 3 + 2];
        // A triangle with a bad index is dropped before it reaches the indices or the normals.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // Swapping the last two corners reverses the winding. The normal below still uses the
        // order a, b, c, so it follows the kit's winding.
        mesh->indices.insert(mesh->indices.end(), {a, c, b});
        const std::vector<Point3F>& v = mesh->positions;
        Point3F face = mCross(v[b] - v[a], v[c] - v[a]);
        // Normalized before it is summed, so a large triangle weighs no more than a small one in a
        // corner's normal.
        face.normalize();
        for (std::uint32_t corner : {a, b, c})
            mesh->normals[corner] += face;
    }
    for (Point3F& n : mesh->normals)
        n.normalize();
    mesh->texCoords.assign(vertexCount, Point2F(0.0f, 0.0f));
    MeshPrimitive primitive;
    primitive.start = 0;
    // Read after the loop, so dropped triangles are not counted.
    primitive.indexCount = std::int32_t(mesh->indices.size());
    primitive.materialWord = kHullPrimitiveWord;
    mesh->primitives.push_back(primitive);
    mesh->buildTangents(mesh->positions, mesh->normals);
    mesh->packedNormals.clear();
    return mesh;
}

void MeshFit::fitHulls(std::int32_t depth, float merge, float concavity, std::int32_t maxVerts,
                       float boxMaxError, float sphereMaxError, float capsuleMaxError)
{
    ConvexKit::Decomposition decomposition;
    for (std::uint32_t i = 0; i + 2 < sourceIndices.size(); i += 3)
        (void)decomposition.addTriangle(&sourceVertices[sourceIndices[i]].x,
                                        &sourceVertices[sourceIndices[i + 1]].x,
                                        &sourceVertices[sourceIndices[i + 2]].x);
    ConvexKit::DecompositionSettings settings;
    settings.skinWidth = 0.0f;
    // Negative values become 0 before the cast; -1 would otherwise turn into 4294967295.
    settings.depth = std::uint32_t(std::max(depth, 0));
    settings.maxVertices = std::uint32_t(std::max(maxVerts, 0));
    settings.concavityPercent = concavity;
    settings.mergePercent = merge;
    settings.minVolumePercent = 2.0f;
    settings.initialIslandGeneration = true;
    settings.islandGeneration = false;
    settings.backgroundThread = false;
    decomposition.compute(settings);

    // Without a positive limit the volume and the three fits are skipped, and every hull is kept
    // as it is.
    const bool substitute = boxMaxError > 0.0f || sphereMaxError > 0.0f || capsuleMaxError > 0.0f;
    ConvexKit::HullResult hull;
    for (std::uint32_t i = 0; i < decomposition.hullCount(); ++i)
    {
        // A hull that cannot be read ends the loop; records already made stay.
        if (!decomposition.hullResult(i, hull))
            break;
        if (substitute)
        {
            const float volume =
                ConvexKit::computeMeshVolume(hull.vertices.data(), hull.triangleCount(), hull.indices.data());
            Vector<Point3F> points;
            for (std::uint32_t v = 0; v < hull.vertexCount(); ++v)
                points.push_back(
                    Point3F(hull.vertices[v * 3], hull.vertices[v * 3 + 1], hull.vertices[v * 3 + 2]));
            // New for each hull, so no field carries over from the previous one.
            FittedPrimitives fit;
            // A primitive whose limit is not positive is never fitted and keeps 100, which such a
            // limit cannot exceed, so it is never chosen.
            float boxError = 100.0f, sphereError = 100.0f, capsuleError = 100.0f;
            if (boxMaxError > 0.0f)
            {
                fit.fitBox(points.size(), points.address());
                boxError = volumeError(volume, fit.boxVolume());
            }
            if (sphereMaxError > 0.0f)
            {
                fit.fitSphere(points.size(), points.address());
                sphereError = volumeError(volume, sphereChoiceVolume(fit.sphereRadius));
            }
            if (capsuleMaxError > 0.0f)
            {
                fit.fitCapsule(points.size(), points.address());
                capsuleError = volumeError(volume, capsuleChoiceVolume(fit.capsuleRadius, fit.capsuleHeight));
            }

            std::uint32_t choice = Hull;
            float best = FLT_MAX;
            // The error must be strictly under its limit and strictly under the best so far. With
            // limits of 30, box 20 and sphere 15, the box is taken first and the sphere then
            // replaces it; at 20 each the box stays.
            if (boxMaxError > boxError && boxError < best)
            {
                choice = Box;
                best = boxError;
            }
            if (sphereMaxError > sphereError && sphereError < best)
            {
                choice = Sphere;
                best = sphereError;
            }
            // This is the last comparison, so best needs no update.
            if (capsuleMaxError > capsuleError && capsuleError < best)
                choice = Capsule;
            if (choice == Box)
            {
                pushBox(fit.boxSize, fit.boxTransform);
                // Skips the hull mesh at the end of the loop, so one hull never yields both a
                // primitive and a hull record.
                continue;
            }
            if (choice == Sphere)
            {
                pushSphere(fit.sphereRadius, fit.sphereCenter);
                continue;
            }
            if (choice == Capsule)
            {
                pushCapsule(fit.capsuleRadius, fit.capsuleHeight, fit.capsuleTransform);
                continue;
            }
        }
        // Reached when substitution is off or no primitive came in under its limit.
        TSMesh* mesh = buildHullMesh(hull.vertices.data(), hull.vertexCount(), hull.indices.data(),
                                     hull.triangleCount());
        pushFitted(Hull, MatrixF(true), mesh);
    }
}
