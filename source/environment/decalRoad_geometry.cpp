// Turning a decal road's nodes into edges (the spline cut where it bends)
// and the edges into clipped terrain geometry grouped into render batches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "collision/clippedPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "environment/decalRoad.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "math/mBilinear.h"
#include "math/mPlane.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "util/catmullRom.h"

namespace
{
/// The vertex of the road's buffer; the layout is position, normal,
/// tangent, binormal and one texture coordinate.
struct DecalRoadVertex
{
    Point3F point;
    Point3F normal;
    Point3F tangent;
    Point3F binormal;
    Point2F texCoord;
};
// rebuildGeometry passes this size as the buffer's stride and writes through the locked pointer.
// Four 12-byte vectors and one 8-byte pair make 56, so a new field or padding must be matched by
// getVertexLayout.
static_assert(sizeof(DecalRoadVertex) == 56, "the decal road's vertex is 56 bytes");

/// The spline's control value: x, y and the width in place of z.
using RoadSpline = CatmullRom<Point3F>;

// Tests each axis on its own: a component of up to about 0.01 either way counts as zero.
// regenerateEdges uses it to tell that no direction has been set yet.
bool roadIsZero(const Point3F& v)
{
    return v.x * v.x <= 1e-4f && v.y * v.y <= 1e-4f && v.z * v.z <= 1e-4f;
}

Point3F roadNormalised(Point3F v)
{
    v.normalize();
    return v;
}

/// A clip list that counts the polygons offered to it, kept or not.
class CountingClipList : public ClippedPolyList
{
public:
    // Counts before the planes cut, so a polygon that is clipped away entirely still uses up the
    // budget. rebuildGeometry keeps one list for all segments, and the total runs on across them.
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override
    {
        ++offered;
        ClippedPolyList::beginPolygon(material, surfaceKey);
    }
    std::uint64_t offered = 0;
};

/// One segment's clipped polygons, fan-triangulated.
struct KeptSegment
{
    // Index into mEdges of the segment's first edge. Segments without polygons are skipped, so
    // this can differ from the position in the kept list.
    std::uint32_t edge = 0;
    std::vector<Point3F> points;
    std::vector<Point3F> normals;
    // Three per triangle, counted from this segment's own first point; they are shifted when
    // copied into the shared index buffer.
    std::vector<std::uint32_t> indices;
};
} // namespace

GFXVertexLayout* DecalRoad::getVertexLayout()
{
    return GFXVertexLayout::getPosNormalTangentBinormalTexVertex();
}

// Casts a vertical ray from 10000 down to -10000, so terrain outside that range is not found.
// Callers put a fallback into height first and ignore the result, because a miss leaves it as it
// was.
bool DecalRoad::getTerrainHeight(float x, float y, float& height) const
{
    SceneContainer* container = getContainer();
    if (!container)
        return false;
    RayHitInfo hit;
    if (!container->castRay(Point3F(x, y, 10000.0f), Point3F(x, y, -10000.0f), TerrainObjectType, &hit))
        return false;
    height = hit.point.z;
    return true;
}

void DecalRoad::placeWorldBox(const Box3F& box)
{
    // The transform is a pure translation, so the object box is the world box moved back.
    const Point3F origin = getTransform().getPosition();
    // With the origin at x = 100 and a scale of 1, a world range of 90 to 120 becomes -10 to 20; a
    // scale of 2 would halve that to -5 to 10. The lower limit on the scale prevents a division by
    // zero.
    Box3F objectBox(box.minExtents - origin, box.maxExtents - origin);
    objectBox.minExtents.x /= std::max(getScale().x, 1e-4f);
    objectBox.minExtents.y /= std::max(getScale().y, 1e-4f);
    objectBox.minExtents.z /= std::max(getScale().z, 1e-4f);
    objectBox.maxExtents.x /= std::max(getScale().x, 1e-4f);
    objectBox.maxExtents.y /= std::max(getScale().y, 1e-4f);
    objectBox.maxExtents.z /= std::max(getScale().z, 1e-4f);
    // setObjBox places through the virtual setTransform, which a road ignores.
    SceneObject::setObjBox(objectBox);
    // The qualified call is needed: the road's own override does nothing, so a plain call would
    // leave the world box unplaced.
    SceneObject::setTransform(getTransform());
}

void DecalRoad::regenerateEdges()
{
    if (!mNodes.empty())
    {
        // The object sits at the first node without rotation, which is what lets placeWorldBox
        // convert boxes by subtraction alone.
        MatrixF at(true);
        at.setPosition(mNodes[0].point);
        SceneObject::setTransform(at);
        // rebuildGeometry returns early on the server, so no box is ever derived from clipped
        // geometry there.
        if (isServerObject())
            setGlobalBounds();
    }
    const std::uint32_t count = mNodes.size();
    if (count < 2)
        return;

    std::vector<Point3F> controls(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The reference matters: the terrain height is written back into the node itself. Where no
        // terrain is hit the node keeps its own height.
        RoadNode& node = mNodes[i];
        (void)getTerrainHeight(node.point.x, node.point.y, node.point.z);
        // Width rides along as the third component, so one spline smooths path and width together.
        // Its length then includes width change: 3 units of travel while the width grows by 4
        // measures at least 5.
        controls[i] = Point3F(node.point.x, node.point.y, node.width);
    }
    RoadSpline spline;
    spline.initialize(count, controls.data());

    // Built in a standard vector: the engine's grows in steps of 16.
    std::vector<RoadEdge> edges;
    // The centre of the last kept edge, not of the last sample. Measuring from it lets many small
    // bends add up until they pass the break angle.
    Point3F last = mNodes[0].point;
    Point3F direction(0.0f, 0.0f, 0.0f);
    // Every interval keeps one sample of the budget for its node.
    std::uint64_t budget = std::max<std::uint64_t>(kMaxRoadSamples, count);
    bool full = false;
    for (std::uint32_t i = 1; i < count && !full; ++i)
    {
        const float t0 = spline.getTime(i - 1);
        const float t1 = spline.getTime(i);
        const float length = spline.getLength(t0, t1);
        // At least one sample per interval and one per metre, at most the caps.
        std::uint32_t steps = 1;
        // A length of 7.2 gives 8 steps and 0.4 gives 1. Comparing before the conversion keeps a
        // huge or infinite length from overflowing the integer.
        if (length > 1.0f)
            steps =
                length < float(kMaxIntervalSamples) ? std::uint32_t(std::ceil(length)) : kMaxIntervalSamples;
        // Cannot wrap below zero: the budget starts no smaller than the node count, and each
        // interval leaves at least one sample for every later one. The result is therefore at
        // least 1.
        const std::uint64_t spare = budget - (count - i);
        steps = std::uint32_t(std::max<std::uint64_t>(1, std::min<std::uint64_t>(steps, spare)));
        budget -= steps;
        const float step = (t1 - t0) / float(steps);
        const bool lastInterval = i + 1 == count;
        // Only the last interval samples its end point; elsewhere the next interval's first sample
        // covers it, which avoids two edges at one node. Two intervals of 4 steps take 4 + 5 = 9
        // samples.
        const std::uint32_t samples = lastInterval ? steps + 1 : steps;
        for (std::uint32_t j = 0; j < samples; ++j)
        {
            const Point3F value = spline.evaluate(t0 + float(j) * step);
            // Without terrain beneath, the height runs straight between the nodes.
            const float along = float(j) / float(steps);
            float z = mNodes[i - 1].point.z + (mNodes[i].point.z - mNodes[i - 1].point.z) * along;
            (void)getTerrainHeight(value.x, value.y, z);
            const Point3F center(value.x, value.y, z);

            Point3F v = center - last;
            const float vLength = std::sqrt(v.lenSquared());
            if (vLength > 1e-4f)
                v /= vLength;
            if (roadIsZero(direction))
                direction = v;
            // Compares the heading from the last kept edge with the heading that led to it. The
            // clamp matters because rounding can push the dot product just past 1, where the arc
            // cosine is not a number.
            const float angle =
                std::acos(std::clamp(mDot(v, direction), -1.0f, 1.0f)) * (180.0f / 3.1415927f);
            // The first sample of an interval and the very last sample are kept whatever the
            // angle, so every node reached gets an edge. Others need a bend above the break angle;
            // the negated test also skips an angle that is not a number.
            if (j != 0 && !(lastInterval && j == steps) && !(angle > mBreakAngle))
                continue;

            if (edges.size() >= kMaxEdges)
            {
                Con::warnLine(
                    "DecalRoad::regenerateEdges - the road bends into more than %u edges; the rest of "
                    "it from node %u on is left out",
                    kMaxEdges, i - 1);
                full = true;
                break;
            }
            RoadEdge edge;
            edge.center = center;
            edge.up = Point3F(0.0f, 0.0f, 1.0f);
            edge.width = value.z;
            // The edge at the final node belongs to the interval before it: with three nodes it
            // carries 1, not 2.
            edge.parentNode = std::int32_t(i - 1);
            edges.push_back(edge);
            direction = center - last;
            const float dLength = std::sqrt(direction.lenSquared());
            if (dLength > 1e-4f)
                direction /= dLength;
            last = center;
        }
    }

    for (std::uint32_t k = 0; k + 1 < edges.size(); ++k)
    {
        RoadEdge& edge = edges[k];
        edge.forward = roadNormalised(edges[k + 1].center - edge.center);
        // The up vector is vertical, so right comes out level even on a slope. A road heading
        // along +y has its right side towards +x.
        edge.right = roadNormalised(mCross(edge.forward, edge.up));
    }
    if (edges.size() >= 2)
    {
        // The last edge has no successor to aim at, so it takes over the direction of the one
        // before.
        edges.back().forward = edges[edges.size() - 2].forward;
        edges.back().right = edges[edges.size() - 2].right;
    }
    for (RoadEdge& edge : edges)
    {
        // A centre at x = 10 with width 6 and right along +x gives sides at 7 and 13. Both start
        // at the centre's height, which stays where no terrain is found.
        edge.leftPoint = edge.center - edge.right * (edge.width / 2.0f);
        edge.rightPoint = edge.center + edge.right * (edge.width / 2.0f);
        (void)getTerrainHeight(edge.leftPoint.x, edge.leftPoint.y, edge.leftPoint.z);
        (void)getTerrainHeight(edge.rightPoint.x, edge.rightPoint.y, edge.rightPoint.z);
    }
    mEdges.setSize(std::uint32_t(edges.size()));
    std::copy(edges.begin(), edges.end(), mEdges.begin());
}

// The second edge is writable because a collapsed corner must persist: rebuildGeometry passes
// neighbouring entries of mEdges, so the moved corner is where the next segment starts.
bool DecalRoad::addSegmentClipPlanes(const RoadEdge& e, RoadEdge& f, ClippedPolyList& list)
{
    Plane3F start;
    start.setPlaneFromPointNormal(e.leftPoint,
                                  roadNormalised(mCross(roadNormalised(e.rightPoint - e.leftPoint), e.up)));
    Plane3F end;
    end.setPlaneFromPointNormal(f.leftPoint,
                                roadNormalised(mCross(e.up, roadNormalised(f.rightPoint - f.leftPoint))));
    (void)list.addClipPlane(start);

    // Caps that cross inside the road (a bend tighter than half the width)
    // collapse the inner corner onto the earlier edge.
    bool leftSide = true, rightSide = true;
    Point3F point, line;
    // Both caps are vertical planes, so they meet in a vertical line, and any point on it gives
    // the same x and y for the test below.
    if (start.intersectTwoPlanes(end, point, line))
    {
        Point2F d(point.x - e.center.x, point.y - e.center.y);
        const float dLength = std::sqrt(d.x * d.x + d.y * d.y);
        // With a width of 10, caps meeting 3 from the centre collapse a side, while caps meeting 6
        // away do not. The side towards the meeting point is the inner one; a meeting point
        // exactly at the centre counts as left.
        if (dLength < e.width / 2.0f)
        {
            if (dLength > 0.0f)
                d = Point2F(d.x / dLength, d.y / dLength);
            if (d.x * e.right.x + d.y * e.right.y > 0.0f)
                rightSide = false;
            else
                leftSide = false;
        }
    }
    if (leftSide)
    {
        Plane3F left;
        left.setPlaneFromPointNormal(e.leftPoint, mCross(e.up, roadNormalised(f.leftPoint - e.leftPoint)));
        (void)list.addClipPlane(left);
    }
    else
        f.leftPoint = e.leftPoint;
    if (rightSide)
    {
        Plane3F right;
        right.setPlaneFromPointNormal(e.rightPoint,
                                      mCross(roadNormalised(f.rightPoint - e.rightPoint), e.up));
        (void)list.addClipPlane(right);
    }
    else
        f.rightPoint = e.rightPoint;

    // Computed again because a moved corner turns the end cap; the earlier plane served only to
    // find the crossing.
    end.setPlaneFromPointNormal(f.leftPoint,
                                roadNormalised(mCross(e.up, roadNormalised(f.rightPoint - f.leftPoint))));
    (void)list.addClipPlane(end);
    return !(leftSide && rightSide);
}

// Works in two passes: clip every segment into memory first, then create buffers of the exact size
// and fill them. Needs the edges from regenerateEdges, and may move their corners as it goes.
void DecalRoad::rebuildGeometry()
{
    if (isServerObject() || mEdges.empty())
        return;
    SceneContainer* container = getContainer();
    mTriangleCount = 0;
    mVertexCount = 0;

    std::vector<KeptSegment> kept;
    std::uint32_t triangles = 0, vertices = 0;
    bool full = false;
    CountingClipList list;
    for (std::uint32_t k = 0; k + 1 < mEdges.size() && container && !full; ++k)
    {
        // Checked between segments, so the segment that crosses the limit is still finished and
        // the total can run somewhat over.
        if (list.offered >= kMaxClipPolygons)
        {
            Con::warnLine("DecalRoad::rebuildGeometry - the road's segments clip more than %u terrain "
                          "polygons; the segments from node %d on are not drawn",
                          kMaxClipPolygons, mEdges[k].parentNode);
            break;
        }
        RoadEdge& e = mEdges[k];
        RoadEdge& f = mEdges[k + 1];
        Box3F box;
        const Point3F corners[6] = {e.leftPoint, e.center, e.rightPoint, f.leftPoint, f.center, f.rightPoint};
        box.enclosePoints(corners, 6);
        // The slack in height catches terrain that rises or dips between the six sampled points.
        box.minExtents.z -= 5.0f;
        box.maxExtents.z += 5.0f;

        list.clear();
        // Planes left from the previous segment would cut this one as well. The new ones must be
        // in place before buildPolyList, since polygons are clipped as they arrive.
        list.clearClipPlanes();
        list.mNormal = Point3F(0.0f, 0.0f, 0.0f);
        const bool collapsed = addSegmentClipPlanes(e, f, list);
        (void)container->buildPolyList(1, box, TerrainObjectType, &list);
        list.removeUnusedPoints();
        // From here each polygon is one triangle, which is why the polygon count serves as the
        // triangle count and the index buffer takes three entries for each.
        list.fanTriangulate();
        list.averageVertexNormals();

        if (list.mPolyList.empty() || (smDiscardAll && collapsed))
            continue;
        const std::uint32_t points = list.mVertexList.size();
        // Segments are taken whole or not at all: 65000 vertices plus 600 stops here. At the full
        // 65535 the highest index is 65534, which fits 16 bits.
        if (vertices + points > kMaxVertices)
        {
            Con::warnLine(
                "DecalRoad::rebuildGeometry - the clipped road passes %u vertices; the segments from "
                "node %d on are not drawn",
                kMaxVertices, e.parentNode);
            full = true;
            break;
        }
        KeptSegment segment;
        segment.edge = k;
        segment.points.reserve(points);
        segment.normals.reserve(points);
        for (std::uint32_t i = 0; i < points; ++i)
        {
            segment.points.push_back(list.mVertexList[i].point);
            segment.normals.push_back(i < list.mNormalList.size() ? list.mNormalList[i] : Point3F(0, 0, 1));
        }
        for (const ListPolygon& polygon : list.mPolyList)
            for (std::uint32_t i = 0; i < polygon.vertexCount; ++i)
                segment.indices.push_back(list.mIndexList[polygon.vertexStart + i]);
        triangles += list.mPolyList.size();
        vertices += points;
        kept.push_back(std::move(segment));
    }

    // Every edge's sides but the last drop onto the terrain again.
    for (std::uint32_t k = 0; k + 1 < mEdges.size(); ++k)
    {
        (void)getTerrainHeight(mEdges[k].leftPoint.x, mEdges[k].leftPoint.y, mEdges[k].leftPoint.z);
        (void)getTerrainHeight(mEdges[k].rightPoint.x, mEdges[k].rightPoint.y, mEdges[k].rightPoint.z);
    }
    // Nothing kept: the previous geometry stays.
    if (kept.empty())
        return;

    mTriangleCount = triangles;
    mVertexCount = vertices;
    mBatches.clear();
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mVertexBuffer.set(device, vertices, getVertexLayout(), sizeof(DecalRoadVertex), StaticBuffer);
    mPrimitiveBuffer.set(device, triangles * 3, triangles, StaticBuffer);
    auto* vertex = mVertexBuffer ? static_cast<DecalRoadVertex*>(mVertexBuffer->lock(0, vertices)) : nullptr;
    std::uint16_t* index = mPrimitiveBuffer ? mPrimitiveBuffer->lock(0, triangles * 3) : nullptr;
    // Either lock can fail alone, so whichever succeeded is released before both buffers are
    // dropped.
    if (!vertex || !index)
    {
        if (vertex)
            mVertexBuffer->unlock();
        if (index)
            mPrimitiveBuffer->unlock();
        mVertexBuffer = nullptr;
        mPrimitiveBuffer = nullptr;
        return;
    }

    // The lower limits here and on the next line guard a modulo and a division by zero, as both
    // settings are plain fields.
    const std::uint32_t perBatch = std::uint32_t(std::max(mSegmentsPerBatch, 1));
    const float textureLength = std::max(mTextureLength, kMinTextureLength);
    float vStart = 0.0f;
    std::uint32_t written = 0, indexAt = 0, base = 0;
    for (std::uint32_t n = 0; n < kept.size(); ++n)
    {
        const KeptSegment& segment = kept[n];
        const RoadEdge& e = mEdges[segment.edge];
        const RoadEdge& f = mEdges[segment.edge + 1];
        Point3F forward = f.center - e.center;
        // With a texture length of 5, a segment 10 long advances v by 2, two repeats. The next
        // kept segment starts from this end value, so the texture runs on without a jump.
        const float vEnd = vStart + std::sqrt(forward.lenSquared()) / textureLength;
        forward = roadNormalised(forward);

        // The segment's quad in x and y, its fourth corner from the twist.
        const Point2F origin(e.leftPoint.x, e.leftPoint.y);
        const Point2F a(e.rightPoint.x - e.leftPoint.x, e.rightPoint.y - e.leftPoint.y);
        const Point2F b(f.leftPoint.x - e.leftPoint.x, f.leftPoint.y - e.leftPoint.y);
        // How far the fourth corner lies from completing a parallelogram. Corners (0,0), (4,0),
        // (0,10) and (6,10) give (2,0). Tiny values are set to zero so that rounding does not
        // count as a twist.
        Point2F c(e.leftPoint.x + f.rightPoint.x - e.rightPoint.x - f.leftPoint.x,
                  e.leftPoint.y + f.rightPoint.y - e.rightPoint.y - f.leftPoint.y);
        if (std::fabs(c.x) < 1e-4f)
            c.x = 0.0f;
        if (std::fabs(c.y) < 1e-4f)
            c.y = 0.0f;
        BilinearQuad quad;
        quad.set(origin, origin + a, origin + a + b + c, origin + b);

        // Batches count kept segments, not edges: 25 kept at 10 per batch make batches of 10, 10
        // and 5. Bounds start from a real point so that the world origin is not drawn in.
        if (n % perBatch == 0)
        {
            RoadBatch batch;
            batch.startVert = written;
            batch.startIndex = indexAt;
            batch.bounds = Box3F(segment.points[0], segment.points[0]);
            mBatches.push_back(batch);
        }
        RoadBatch& batch = mBatches.back();
        for (std::uint32_t i = 0; i < segment.points.size(); ++i)
        {
            DecalRoadVertex& out = vertex[written++];
            out.point = segment.points[i];
            out.normal = segment.normals[i];
            out.tangent = mCross(forward, out.normal);
            out.binormal = forward;
            const Point2F st = quad.findUV(Point2F(out.point.x, out.point.y));
            // The first coordinate runs across the road from the left side, the second along it,
            // negated. Halfway through a segment running from 2 to 4 it is -3.
            out.texCoord = Point2F(st.x, -(vStart + st.y * (vEnd - vStart)));
            batch.bounds.extend(Box3F(out.point, out.point));
        }
        // Both end values are inclusive: a first batch of 30 vertices has 0 and 29. Each segment
        // added to the batch moves them on.
        batch.endVert = written - 1;
        for (std::uint32_t i : segment.indices)
            index[indexAt++] = std::uint16_t(i + base);
        batch.endIndex = indexAt - 1;
        base += segment.points.size();
        vStart = vEnd;
    }
    mVertexBuffer->unlock();
    mPrimitiveBuffer->unlock();

    // There is at least one batch, since an empty kept list has returned earlier.
    Box3F world = mBatches[0].bounds;
    for (const RoadBatch& batch : mBatches)
        world.extend(batch.bounds);
    placeWorldBox(world);
}
