// The geometric questions asked of one frame of a mesh: hull planes and the
// segment test against them, support points, bounds and polygon counts.
#include <algorithm>
#include <cmath>

#include "collision/convex.h"
#include "collision/optimizedPolyList.h"
#include "collision/rayHitInfo.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMesh_triangles.h"
#include "util/triRayCheck.h"

namespace
{
/// Positions as the queries read them: the interleaved array once built,
/// else the separate positions.
struct MeshVertices
{
    // The mesh is held by reference and its source is chosen once, so this view must not outlive
    // the mesh or be kept across a build of the vertex array.
    const TSMesh& mesh;
    bool fromArray;

    // The array can be ready and still have no block, as for a mesh without vertices; reads then
    // go to the separate positions.
    explicit MeshVertices(const TSMesh& m)
        : mesh(m), fromArray(m.vertexArray.isReady() && m.vertexArray.address() != nullptr)
    {
    }
    std::uint32_t count() const
    {
        return fromArray ? std::min(mesh.vertexCount, mesh.vertexArray.size())
                         : static_cast<std::uint32_t>(mesh.positions.size());
    }
    // There is no range check here. Callers compare the index with count() or take it from a range
    // that frameRange has accepted.
    Point3F operator[](std::uint32_t i) const
    {
        return fromArray ? mesh.vertexArray.position(i) : mesh.positions[i];
    }
};

/// Fractions compared by cross-multiplication; denominators are not negative.
struct Fraction
{
    float num;
    float den;
    // Cross-multiplying avoids a division: 1/4 is greater than 1/5 because 1 * 5 > 1 * 4. A 0/0
    // fraction is neither greater nor less than another, so castRay passes over a segment that
    // lies in a plane.
    bool greater(const Fraction& other) const { return num * other.den > other.num * den; }
    bool less(const Fraction& other) const { return num * other.den < other.num * den; }
};
} // namespace

// Vertices are stored frame after frame, frameVertexCount at a time. The range is accepted if it
// fits whole; on failure the caller's first is left untouched.
bool TSMesh::frameRange(std::int32_t frame, std::uint32_t& first) const
{
    const MeshVertices vertices(*this);
    if (frame < 0 || frameVertexCount <= 0)
        return false;
    // The product is taken in 64 bits so that large counts cannot wrap and pass the test. Frame 2
    // of 100 vertices starts at 200 and needs at least 300 vertices.
    const std::uint64_t start = std::uint64_t(frame) * std::uint64_t(frameVertexCount);
    if (start + std::uint64_t(frameVertexCount) > vertices.count())
        return false;
    first = static_cast<std::uint32_t>(start);
    return true;
}

// bestDot is both input and output: it carries the best value found so far, so a caller can run
// several meshes through the same pair. If no vertex beats it, neither output changes.
void TSMesh::support(std::int32_t frame, const Point3F& direction, float& bestDot, Point3F& bestPoint)
{
    std::uint32_t first = 0;
    if (!frameRange(frame, first))
        return;
    const MeshVertices vertices(*this);
    std::int32_t best = -1;
    float bestValue = bestDot;
    for (std::int32_t i = 0; i < frameVertexCount; ++i)
    {
        const float dot = mDot(direction, vertices[first + i]);
        // The comparison is strict, so of several equally distant vertices the first one is kept.
        if (dot > bestValue)
        {
            bestValue = dot;
            best = i;
        }
    }
    if (best >= 0)
    {
        bestDot = bestValue;
        bestPoint = vertices[first + best];
    }
}

// Clips the segment against the planes of one frame, treating them as a convex hull whose outside
// has a positive distance. The entry fraction rises and the exit fraction falls until they cross
// or the planes run out.
bool TSMesh::castRay(std::int32_t frame, const Point3F& start, const Point3F& end, RayHitInfo* info,
                     TSMaterialList* materials)
{
    // Planes are built on first use, and an empty normal list is the sign that this has not
    // happened. hullPlanesPerFrame is valid only after this call.
    if (hullNormals.empty())
        buildHullPlanes();
    if (frame < 0 || hullPlanesPerFrame <= 0)
        return false;
    const std::size_t firstPlane = std::size_t(frame) * std::size_t(hullPlanesPerFrame);
    if (firstPlane + std::size_t(hullPlanesPerFrame) > hullNormals.size())
        return false;
    // The limits lie slightly outside 0 to 1, so a plane met exactly at the start (t = 0) still
    // counts as an entry.
    Fraction entry{-0.01f, 1.0f};
    Fraction exit{1.01f, 1.0f};
    std::int64_t hit = -1;
    bool entrySide = true;
    for (std::size_t i = firstPlane; i < firstPlane + std::size_t(hullPlanesPerFrame); ++i)
    {
        const float d1 = mDot(hullNormals[i], start) - hullConstants[i];
        const float d2 = mDot(hullNormals[i], end) - hullConstants[i];
        // Both ends lie on the same side. Outside one plane means outside the whole hull, while
        // inside means that this plane does not limit the segment.
        if (d1 * d2 > 0.0f)
        {
            if (d1 > 0.0f)
                return false;
            continue;
        }
        // Distances of 3 at the start and -1 at the end give 3/4, so the plane is crossed at 0.75.
        // A start exactly on the plane keeps the side chosen for the previous plane.
        const Fraction t{std::fabs(d1), std::fabs(d1 - d2)};
        if (d1 > 0.0f)
            entrySide = true;
        else if (d1 < 0.0f)
            entrySide = false;
        // Entering planes can only raise the entry and leaving planes can only lower the exit. An
        // entry at 0.75 with an exit at 0.5 leaves no part of the segment inside, which is a miss.
        if (entrySide)
        {
            if (t.greater(entry) && t.greater(exit))
                return false;
            if (t.greater(entry))
            {
                entry = t;
                hit = std::int64_t(i);
            }
        }
        else
        {
            if (t.less(exit) && t.less(entry))
                return false;
            if (t.less(exit))
                exit = t;
        }
    }
    // A segment that starts inside all the planes enters through none of them and is reported as a
    // miss.
    if (hit < 0)
        return false;
    if (info)
    {
        info->t = entry.den != 0.0f ? entry.num / entry.den : 0.0f;
        info->normal = hullNormals[hit];
        info->material = nullptr;
        // Materials are kept for the planes of frame 0 alone, so a plane is looked up by its
        // position within its own frame.
        const std::size_t planeOfFrame0 = std::size_t(hit) - firstPlane;
        if (materials && materials->size() && planeOfFrame0 < hullMaterials.size())
            info->material = materials->getMaterialInst(hullMaterials[planeOfFrame0]);
        info->point = start + (end - start) * info->t;
    }
    return true;
}

// Tests the triangles themselves rather than the hull planes and keeps the nearest hit. It needs
// the interleaved array and returns false until that is built.
bool TSMesh::castRayTriangles(std::int32_t frame, const Point3F& start, const Point3F& end, RayHitInfo* info,
                              TSMaterialList* materials)
{
    if (frameVertexCount <= 0 || vertexCount == 0 || !vertexArray.address())
        return false;
    std::uint32_t first = 0;
    if (!frameRange(frame, first))
        return false;
    const MeshVertices vertices(*this);
    const Point3F direction = end - start;
    bool hit = false;
    float bestT = 0.0f;
    Point3F a, b, c;
    std::uint32_t material = MeshPrimitive::NoMaterial;
    forEachTriangle(
        [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, const MeshPrimitive& p)
        {
            // Indices count from the start of the frame. One beyond frameVertexCount would read
            // another frame or run past the data, so its triangle is dropped.
            if (i0 >= std::uint32_t(frameVertexCount) || i1 >= std::uint32_t(frameVertexCount) ||
                i2 >= std::uint32_t(frameVertexCount))
                return;
            const Point3F v0 = vertices[first + i0], v1 = vertices[first + i1], v2 = vertices[first + i2];
            float t = 0.0f;
            Point2F barycentric;
            // At equal distances the triangle found first is kept.
            if (!intersectRayTriangle(start, direction, v0, v1, v2, t, barycentric) || (hit && !(t < bestT)))
                return;
            hit = true;
            bestT = t;
            a = v0;
            b = v1;
            c = v2;
            material = p.materialWord & MeshPrimitive::MaterialMask;
        });
    if (!hit)
        return false;
    if (!info)
        return true;
    info->t = bestT;
    // The three products point the same way for a given winding. Another corner is tried when the
    // first product is too short to normalize well.
    Point3F normal = mCross(c - a, b - a);
    if (normal.lenSquared() < 0.001f)
    {
        normal = mCross(a - b, c - b);
        if (normal.lenSquared() < 0.001f)
            normal = mCross(b - c, a - c);
    }
    normal.normalize();
    info->normal = normal;
    info->material = materials ? materials->getMaterialInst(material) : nullptr;
    info->point = start + direction * bestT;
    return true;
}

// Appends the triangles of one frame to the list. The frame is checked before anything is added,
// so a bad frame leaves the list as it was; with frameVertexCount zero the result is true and no
// polygon is added.
bool TSMesh::buildPolyList(std::int32_t frame, AbstractPolyList* list, std::uint32_t& surfaceKey,
                           TSMaterialList* materials)
{
    if (!list)
        return false;
    std::uint32_t base = 0;
    std::uint32_t count = 0;
    if (frameVertexCount != 0)
    {
        std::uint32_t first = 0;
        if (!frameRange(frame, first))
            return false;
        count = std::uint32_t(frameVertexCount);
        const bool fromArray = vertexArray.isReady() && vertexArray.address() != nullptr;
        // Missing normals read as straight up and missing texture coordinates as zero, so short
        // source arrays are never read past their end.
        const auto normalOf = [&](std::uint32_t v) {
            return fromArray ? vertexArray.normal(v) : v < normals.size() ? normals[v] : Point3F(0, 0, 1);
        };
        const auto coordOf = [&](std::uint32_t v, bool second)
        {
            if (fromArray)
                return *reinterpret_cast<const Point2F*>(vertexArray.address() +
                                                         std::size_t(v) * vertexArray.stride() +
                                                         (second ? OffsetTexCoord2 : OffsetTexCoord));
            const std::vector<Point2F>& source = second ? texCoords2 : texCoords;
            return v < source.size() ? source[v] : Point2F(0, 0);
        };
        const MeshVertices vertices(*this);
        auto* optimized = dynamic_cast<OptimizedPolyList*>(list);
        // Interleaved records shorter than 64 bytes have no room for second coordinates; uv1Idx is
        // then -1.
        const bool second = hasTexCoords2 && (!fromArray || vertexArray.stride() >= 64);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint32_t v = first + i;
            std::uint32_t index = 0;
            if (optimized)
            {
                OptimizedPolyList::VertexKey key;
                key.vertIdx = std::int32_t(optimized->insertPoint(vertices[v]));
                key.normalIdx = std::int32_t(optimized->insertNormal(normalOf(v)));
                key.uv0Idx = std::int32_t(optimized->insertUV0(coordOf(v, false)));
                key.uv1Idx = second ? std::int32_t(optimized->insertUV1(coordOf(v, true))) : -1;
                // Each vertex gets its own slot in mVertexList, even where its attributes equal
                // those of another. This keeps the slots consecutive, so that base + a finds
                // vertex a below.
                index = optimized->mVertexList.size();
                optimized->mVertexList.push_back(key);
            }
            else
                index = list->addPointAndNormal(vertices[v], normalOf(v));
            if (i == 0)
                base = index;
        }
    }
    forEachTriangle(
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, const MeshPrimitive& p)
        {
            if (a >= count || b >= count || c >= count)
                return;
            BaseMatInstance* material =
                materials ? materials->getMaterialInst(p.materialWord & MeshPrimitive::MaterialMask)
                          : nullptr;
            // The key is the caller's counter. It advances once per polygon added, so numbering
            // continues across calls that share it; skipped triangles use no key.
            list->beginPolygon(material, surfaceKey++);
            list->addVertex(base + a);
            list->addVertex(base + b);
            list->addVertex(base + c);
            list->setPolygonPlane(base + a, base + b, base + c);
            list->endPolygon();
        });
    return true;
}

// Appends vertices, edges and faces to whatever the feature set already holds, so stored indices
// are offset by base. Vertices are transformed first, and face normals are computed from the
// transformed points.
bool TSMesh::getFeatures(std::int32_t frame, const MatrixF& transform, const Point3F&,
                         ContactFeatures* features, std::uint32_t&)
{
    std::uint32_t first = 0;
    if (!features || !frameRange(frame, first))
        return false;
    const MeshVertices vertices(*this);
    const std::uint32_t base = features->mVertexList.size();
    for (std::int32_t i = 0; i < frameVertexCount; ++i)
    {
        Point3F p;
        transform.mulP(vertices[first + std::uint32_t(i)], p);
        features->mVertexList.push_back(p);
    }
    // The smaller index goes first, so two triangles that share an edge in opposite directions, 2
    // to 5 and 5 to 2, yield a single entry. The search is linear over the edges collected so far.
    const auto addEdge = [&](std::uint32_t a, std::uint32_t b)
    {
        ContactFeatures::FeatureEdge edge{{base + std::min(a, b), base + std::max(a, b)}};
        for (const ContactFeatures::FeatureEdge& e : features->mEdgeList)
            if (e.vertex[0] == edge.vertex[0] && e.vertex[1] == edge.vertex[1])
                return;
        features->mEdgeList.push_back(edge);
    };
    forEachTriangle(
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, const MeshPrimitive&)
        {
            if (a >= std::uint32_t(frameVertexCount) || b >= std::uint32_t(frameVertexCount) ||
                c >= std::uint32_t(frameVertexCount))
                return;
            // These references stay valid because the vertex list no longer grows once the
            // triangle loop has begun.
            const Point3F& p1 = features->mVertexList[base + a];
            const Point3F& p2 = features->mVertexList[base + b];
            const Point3F& p3 = features->mVertexList[base + c];
            ContactFeatures::FeatureFace face;
            face.normal = mCross(p1 - p2, p3 - p2);
            face.normal.normalize();
            face.vertex[0] = base + a;
            face.vertex[1] = base + b;
            face.vertex[2] = base + c;
            features->mFaceList.push_back(face);
            addEdge(a, b);
            addEdge(b, c);
            addEdge(c, a);
        });
    return false;
}

// Takes indices into the whole vertex store, with the frame offset already added. It returns true
// only when a plane was appended, which the caller relies on to pair planes with materials.
bool TSMesh::addHullPlane(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const MeshVertices vertices(*this);
    if (a >= vertices.count() || b >= vertices.count() || c >= vertices.count())
        return false;
    const Point3F va = vertices[a], vb = vertices[b], vc = vertices[c];
    // The same normal is computed from each corner and the longest result is used, as it suffers
    // least from rounding in a thin triangle.
    const Point3F candidates[3] = {mCross(vc - va, vb - va), mCross(va - vb, vc - vb),
                                   mCross(vb - vc, va - vc)};
    Point3F normal = candidates[0];
    float bestLength = candidates[0].lenSquared();
    for (std::int32_t k = 1; k < 3; ++k)
        if (candidates[k].lenSquared() > bestLength)
        {
            bestLength = candidates[k].lenSquared();
            normal = candidates[k];
        }
    if (bestLength < 1e-8f)
        return false;
    normal.normalize();
    const float k = mDot(normal, va);
    // Nearly equal planes are merged: normals 5 degrees apart have a dot product of about 0.996,
    // and with constants 2.000 and 2.005 they count as one plane.
    for (std::size_t j = 0; j < hullNormals.size(); ++j)
        if (mDot(normal, hullNormals[j]) > 0.99f && std::fabs(k - hullConstants[j]) < 0.01f)
            return false;
    hullNormals.push_back(normal);
    hullConstants.push_back(k);
    return true;
}

// Stores planes in equal blocks, one per frame, so castRay can find a frame by multiplication.
// After each frame the list is brought back to (f + 1) * hullPlanesPerFrame entries; repeating a
// plane fills a block without changing its shape.
void TSMesh::buildHullPlanes()
{
    if (!hullNormals.empty())
        return;
    hullPlanesPerFrame = 0;
    // Only frames whose vertices exist get planes: a frame count from a file
    // must not make planes for frames that are not there.
    const MeshVertices vertices(*this);
    // Integer division drops an incomplete last frame: 250 vertices at 100 per frame give 2
    // frames.
    const std::int64_t framesPresent =
        frameVertexCount > 0 ? vertices.count() / std::uint32_t(frameVertexCount) : 0;
    const std::int32_t frames = std::int32_t(std::min<std::int64_t>(frameCount, framesPresent));
    for (std::int32_t f = 0; f < frames; ++f)
    {
        const std::size_t first = hullNormals.size();
        std::uint32_t offset = 0;
        if (frameRange(f, offset))
        {
            forEachTriangle(
                [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, const MeshPrimitive& p)
                {
                    if (addHullPlane(a + offset, b + offset, c + offset) && f == 0)
                        hullMaterials.push_back(p.materialWord & MeshPrimitive::MaterialMask);
                });
        }
        if (f == 0)
            hullPlanesPerFrame = static_cast<std::int32_t>(hullNormals.size());
        const std::size_t target = std::size_t(f + 1) * std::size_t(hullPlanesPerFrame);
        if (hullNormals.size() < target)
        {
            if (hullNormals.empty())
                break;
            // This frame has fewer planes than a block holds, so its last plane is repeated up to
            // the block size.
            while (hullNormals.size() < target)
            {
                hullNormals.push_back(hullNormals.back());
                hullConstants.push_back(hullConstants.back());
            }
        }
        else if (hullNormals.size() > target && hullPlanesPerFrame == 0)
        {
            // Nothing in frame 0 to pad the earlier frames with.
            hullNormals.resize(first);
            hullConstants.resize(first);
        }
        else
        {
            // This frame has more planes, so the earlier blocks grow by one per pass. With 4
            // planes in frame 0 and 6 in frame 1, two passes take the list from 10 to 12 entries
            // and the block size from 4 to 6.
            while (std::size_t(f + 1) * std::size_t(hullPlanesPerFrame) < hullNormals.size())
            {
                // Going from the latest frame down to 0 matters: an insertion shifts only what
                // follows it, so the positions computed for lower frames still hold.
                for (std::int32_t g = f - 1; g >= 0; --g)
                {
                    const std::size_t last = std::size_t(g + 1) * std::size_t(hullPlanesPerFrame) - 1;
                    hullNormals.insert(hullNormals.begin() + std::ptrdiff_t(last) + 1, hullNormals[last]);
                    hullConstants.insert(hullConstants.begin() + std::ptrdiff_t(last) + 1,
                                         hullConstants[last]);
                    // Frame 0 gained a plane, so its material is repeated as well to keep the two
                    // lists in step.
                    if (g == 0 && !hullMaterials.empty())
                        hullMaterials.push_back(hullMaterials.back());
                }
                ++hullPlanesPerFrame;
            }
        }
    }
}

// A negative frame covers the vertices of the whole mesh. A frame that does not exist gives a zero
// box, center and radius.
void TSMesh::calcBounds(const MatrixF& transform, Box3F& box, std::int32_t frame, Point3F* centerOut,
                        float* radiusOut)
{
    const MeshVertices vertices(*this);
    std::uint32_t first = 0, count = vertices.count();
    if (frame >= 0)
    {
        if (!frameRange(frame, first))
            count = 0;
        else
            count = static_cast<std::uint32_t>(frameVertexCount);
    }
    if (!count)
    {
        box = Box3F(0, 0, 0, 0, 0, 0);
        if (centerOut)
            *centerOut = Point3F(0.0f, 0.0f, 0.0f);
        if (radiusOut)
            *radiusOut = 0.0f;
        return;
    }
    std::vector<Point3F> transformed(count);
    for (std::uint32_t i = 0; i < count; ++i)
        transform.mulP(vertices[first + i], transformed[i]);
    // Starting from the first point rather than from zero keeps the origin out of the box unless
    // the mesh reaches it.
    box = Box3F(transformed[0], transformed[0]);
    for (const Point3F& p : transformed)
    {
        box.minExtents = Point3F(std::min(box.minExtents.x, p.x), std::min(box.minExtents.y, p.y),
                                 std::min(box.minExtents.z, p.z));
        box.maxExtents = Point3F(std::max(box.maxExtents.x, p.x), std::max(box.maxExtents.y, p.y),
                                 std::max(box.maxExtents.z, p.z));
    }
    const Point3F mid = (box.minExtents + box.maxExtents) * 0.5f;
    if (centerOut)
        *centerOut = mid;
    // The radius is the distance from the box center to the farthest vertex, which can be well
    // below half the box diagonal: for points one unit out along each axis it is 1, not 1.73.
    if (radiusOut)
    {
        float largest = 0.0f;
        for (const Point3F& p : transformed)
            largest = std::max(largest, (p - mid).lenSquared());
        *radiusOut = std::sqrt(largest);
    }
}

// Frame -1 with an identity matrix gives object-space bounds that enclose all the frames, so they
// need no update when the shown frame changes.
void TSMesh::updateBounds()
{
    calcBounds(MatrixF(true), bounds, -1, &center, &radius);
}

std::int32_t TSMesh::countPolys()
{
    std::int32_t count = 0;
    for (const MeshPrimitive& p : primitives)
    {
        switch (p.type())
        {
        case 0:
            count += p.indexCount / 3;
            break;
        case 1:
        {
            // Only strips read the index array here, so only they need the range check; a strip
            // outside it counts as nothing.
            if (p.start < 0 || std::size_t(p.start) + std::size_t(std::max(p.indexCount, 0)) > indices.size())
                break;
            const std::uint32_t* idx = indices.data() + p.start;
            // Repeated indices that join strips form triangles without area and are left out: 0 1
            // 2 2 3 3 4 5 counts as 2, not 6.
            for (std::int32_t k = 2; k < p.indexCount; ++k)
                if (idx[k - 2] != idx[k - 1] && idx[k - 1] != idx[k] && idx[k - 2] != idx[k])
                    ++count;
            break;
        }
        case 2:
            count += std::max(p.indexCount - 2, 0);
            break;
        default:
            break;
        }
    }
    return count;
}
