// Swept-volume tests. Only one polygon's indices are held at a time, and each
// face test restores the vertex and index counts instead of allocating.
#include "collision/extrudedPolyList.h"

#include <algorithm>

#include "core/log/log.h"

// Sweeps a polyhedron along a vector and collects the earliest contacts with the polygons fed in.
// extrude gives each face that moves forward a set of bounding planes, addPoint marks which of
// them a vertex is outside of, and endPolygon lets testPoly try the polygon against each such
// face. Times are fractions of the sweep, and only contacts tied for the smallest one are kept.
// extrude must therefore run before the points are added, and setVelocity and setContactList
// before polygons are closed.
ExtrudedPolyList::ExtrudedPolyList()
{
    mVertexList.reserve(64);
    mIndexList.reserve(128);
    mPlaneList.reserve(64);
    mPolyPlaneList.reserve(64);
}

bool ExtrudedPolyList::extrude(const PolyhedronImpl& polyhedron, const VectorF& vector)
{
    mVertexList.setSize(0);
    mIndexList.setSize(0);
    mPlaneList.setSize(0);
    mPolyPlaneList.setSize(0);
    mExtrudedList.setSize(0);

    const std::uint32_t planeCount = polyhedron.mPlaneList.size();
    const std::uint32_t pointCount = polyhedron.mPointList.size();
    mExtrudedList.setSize(planeCount);

    // Edges that name missing faces or points come from bad data: skip them.
    auto edgeIsValid = [&](const PolyhedronEdge& edge)
    {
        return edge.face[0] < planeCount && edge.face[1] < planeCount && edge.vertex[0] < pointCount &&
               edge.vertex[1] < pointCount;
    };

    // Counts the planes first: two per advancing face and two per edge that borders one. A cube
    // moved straight along one axis has one such face with four edges, so 2 + 8 = 10; moved
    // diagonally it has three faces and nine edges, so 6 + 18 = 24.
    std::uint32_t needed = 0;
    for (std::uint32_t i = 0; i < planeCount; ++i)
    {
        SweptFace& face = mExtrudedList[i];
        const Plane3F& plane = polyhedron.mPlaneList[i];
        // With a unit normal this is how far the face advances along its own normal over the whole
        // sweep: normal (1,0,0) and vector (2,0,5) give 2. Faces that slide sideways or retreat
        // stay inactive and are never tested.
        face.speed = mDot(plane.getNormal(), vector);
        face.active = face.speed > 0.0001f;
        if (face.active)
            needed += 2;
    }
    std::uint32_t badEdges = 0;
    for (const PolyhedronEdge& edge : polyhedron.mEdgeList)
    {
        if (!edgeIsValid(edge))
            ++badEdges;
        else if (mExtrudedList[edge.face[0]].active || mExtrudedList[edge.face[1]].active)
            needed += 2;
    }
    if (badEdges)
        Log::errorLine("ExtrudedPolyList::extrude - %u edges name missing faces or points; skipped",
                       badEdges);
    // Each plane takes one bit of a PlaneMask, so the total is checked before any plane is built.
    // A refusal leaves both lists empty, and later polygons then find no face to hit.
    if (needed > MaxSweptPlanes)
    {
        Log::errorLine("ExtrudedPolyList::extrude - the polyhedron needs %u swept planes, at most %u are "
                       "supported; refused",
                       needed, MaxSweptPlanes);
        mExtrudedList.setSize(0);
        return false;
    }

    for (std::uint32_t i = 0; i < planeCount; ++i)
    {
        SweptFace& face = mExtrudedList[i];
        if (!face.active)
            continue;
        face.plane = polyhedron.mPlaneList[i];
        // The bit names the negated plane pushed first, so whatever lies behind the face's
        // starting position counts as outside. The far end of the sweep is not clipped; testPoly
        // compares the depth with the speed instead.
        face.planeMask = PlaneMask(1) << mPlaneList.size();
        Plane3F back = face.plane;
        back.neg();
        mPlaneList.push_back(back);
        mPlaneList.push_back(face.plane);
    }
    for (const PolyhedronEdge& edge : polyhedron.mEdgeList)
    {
        if (!edgeIsValid(edge))
            continue;
        if (!mExtrudedList[edge.face[0]].active && !mExtrudedList[edge.face[1]].active)
            continue;
        // The side plane holds the edge and the sweep direction. The two faces sharing the edge
        // lie on opposite sides of it, so face[0] gets the plane and face[1] its negation. An edge
        // parallel to the vector would give no plane, but both its faces then have zero speed and
        // the check above skips it.
        const Point3F& a = polyhedron.mPointList[edge.vertex[0]];
        const Point3F& b = polyhedron.mPointList[edge.vertex[1]];
        Plane3F plane;
        planeFromPoints(plane, a + vector, a, b);
        mExtrudedList[edge.face[0]].planeMask |= PlaneMask(1) << mPlaneList.size();
        mPlaneList.push_back(plane);
        plane.neg();
        mExtrudedList[edge.face[1]].planeMask |= PlaneMask(1) << mPlaneList.size();
        mPlaneList.push_back(plane);
    }
    return true;
}

void ExtrudedPolyList::setVelocity(const VectorF& velocity)
{
    mVelocity = velocity;
    // Each component must be within 0.01 of zero. The normal velocity then becomes zero instead of
    // being normalized, and the facing test in endPolygon rejects nothing.
    if (velocity.x * velocity.x <= 0.0001f && velocity.y * velocity.y <= 0.0001f &&
        velocity.z * velocity.z <= 0.0001f)
    {
        mNormalVelocity.set(0.0f, 0.0f, 0.0f);
        clearInterestNormal();
        return;
    }
    mNormalVelocity = velocity;
    mNormalVelocity.normalize();
    setInterestNormal(mNormalVelocity);
}

void ExtrudedPolyList::setContactList(ContactList* list)
{
    mCollisionList = list;
    if (!list)
        return;
    list->count = 0;
    // Accepted times are below 1, so 2 guarantees that the first contact takes the earlier-hit
    // branch of endPolygon, which also sets topZ.
    list->time = 2.0f;
}

bool ExtrudedPolyList::isEmpty() const
{
    return !mCollisionList || mCollisionList->count == 0;
}

std::uint32_t ExtrudedPolyList::addPoint(const Point3F& p)
{
    MaskedVertex v;
    v.point = toListSpace(p);
    // A point exactly on a plane counts as outside here, so a polygon lying flat in a side plane
    // of the sweep is rejected and not reported as touched.
    for (std::uint32_t i = 0; i < mPlaneList.size(); ++i)
        if (mPlaneList[i].distToPlane(v.point) >= 0.0f)
            v.mask |= PlaneMask(1) << i;
    mVertexList.push_back(v);
    return mVertexList.size() - 1;
}

std::uint32_t ExtrudedPolyList::addPlane(const Plane3F& plane)
{
    mPolyPlaneList.push_back(toListSpace(plane));
    return mPolyPlaneList.size() - 1;
}

void ExtrudedPolyList::beginPolygon(BaseMatInstance* material, std::uint32_t)
{
    mPolyObject = mCurrObject;
    mPolyMaterial = material;
    mIndexList.setSize(0);
}

void ExtrudedPolyList::setPolygonPlane(std::uint32_t planeIndex)
{
    if (checkIndex(planeIndex, mPolyPlaneList.size(), "ExtrudedPolyList::setPolygonPlane - bad plane"))
        mPolyPlane = mPolyPlaneList[planeIndex];
}

void ExtrudedPolyList::setPolygonPlane(const Plane3F& plane)
{
    mPolyPlane = toListSpace(plane);
}

void ExtrudedPolyList::setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    const std::uint32_t n = mVertexList.size();
    if (!checkIndex(i1, n, "ExtrudedPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i2, n, "ExtrudedPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i3, n, "ExtrudedPolyList::setPolygonPlane - bad vertex"))
        return;
    planeFromPoints(mPolyPlane, mVertexList[i1].point, mVertexList[i2].point, mVertexList[i3].point);
    // testPoly steps a set distance along this normal and endPolygon copies it into the contact,
    // so its length has to be 1.
    Point3F normal = mPolyPlane.getNormal();
    normal.normalizeSafe();
    mPolyPlane.setNormal(normal);
}

void ExtrudedPolyList::addVertex(std::uint32_t vertexIndex)
{
    if (checkIndex(vertexIndex, mVertexList.size(), "ExtrudedPolyList::addVertex - bad vertex"))
        mIndexList.push_back(vertexIndex);
}

const Plane3F& ExtrudedPolyList::getPlane(std::uint32_t planeIndex) const
{
    if (!checkIndex(planeIndex, mPolyPlaneList.size(), "ExtrudedPolyList::getPlane - bad plane"))
        return noPlane();
    return mPolyPlaneList[planeIndex];
}

void ExtrudedPolyList::endPolygon()
{
    if (!mCollisionList)
        return;
    const Point3F polyNormal = mPolyPlane.getNormal();
    // A normal pointing along the motion means the polygon is seen from behind. One exactly
    // parallel to the motion gives 0 and is still tested.
    if (mDot(polyNormal, mNormalVelocity) > 0.0f || mCollisionList->isFull())
        return;

    // The polygon touches when the first face reaches it: a face turned
    // towards it can arrive later than one at a slant, so the earliest time
    // over every face decides and facing only breaks ties.
    SweptFace* best = nullptr;
    std::int32_t bestIndex = -1;
    for (std::uint32_t i = 0; i < mExtrudedList.size(); ++i)
    {
        SweptFace& face = mExtrudedList[i];
        if (!face.active)
            continue;
        // Reaches 1 when the face and the polygon look straight at each other and turns negative
        // when they face the same way.
        face.faceDot = -mDot(face.plane.getNormal(), polyNormal);
        if (!testPoly(face))
            continue;
        // Reaches within 0.0001 are a tie: 0.3 against 0.30005 is decided by the larger faceDot,
        // 0.2 against 0.3 by the time alone.
        if (!best || face.reach < best->reach - 0.0001f ||
            (face.reach <= best->reach + 0.0001f && face.faceDot > best->faceDot))
        {
            best = &face;
            bestIndex = std::int32_t(i);
        }
    }
    if (!best)
        return;

    const float t = best->time;
    ContactList& list = *mCollisionList;
    // With 0.5 on record, a time of 0.6 is ignored, 0.50005 joins the list, and 0.3 empties it and
    // starts again. A tie leaves list.time as it is, so a run of near-equal times cannot shift it.
    if (t > list.time + 0.0001f || t >= 1.0f)
        return;
    if (t < list.time - 0.0001f)
    {
        list.count = 0;
        list.time = t;
        list.topZ = best->height;
    }
    else if (best->height > list.topZ)
        list.topZ = best->height;

    Contact* contact = list.increment();
    contact->object = mPolyObject;
    contact->point = best->point;
    contact->normal = polyNormal;
    contact->material = mPolyMaterial;
    contact->faceIndex = bestIndex;
    contact->faceDot = best->faceDot;
}

bool ExtrudedPolyList::testPoly(SweptFace& face)
{
    // Clipping appends vertices and indices. Cutting both lists back lets the next face start from
    // the unclipped polygon.
    const std::uint32_t savedVertices = mVertexList.size();
    const std::uint32_t savedIndices = mIndexList.size();
    auto restore = [&]
    {
        mVertexList.setSize(savedVertices);
        mIndexList.setSize(savedIndices);
    };

    PlaneMask outside = 0;
    PlaneMask inside = 0;
    for (std::uint32_t i = 0; i < savedIndices; ++i)
    {
        // A vertex carries bits for the planes of every face, so the mask is narrowed to this
        // face's own planes before the reject test.
        const PlaneMask mask = mVertexList[mIndexList[i]].mask & face.planeMask;
        outside |= mask;
        inside |= ~mask;
    }
    if (outside & ~inside)
        return false;

    std::uint32_t start = 0;
    std::uint32_t end = savedIndices;
    if (outside)
    {
        if (!clipByStraddledPlanes(mPlaneList, mVertexList, mIndexList, outside & inside & face.planeMask,
                                   LaterPlanes::All, start, end, [](std::uint32_t, std::uint32_t, float) {}))
        {
            restore();
            return false;
        }
    }

    // The start value also covers a polygon without vertices: depth stays at 1e30, beyond any real
    // speed, and no hit is reported.
    float depth = 1e30f;
    float height = -1e30f;
    Point3F point;
    for (std::uint32_t j = start; j < end; ++j)
    {
        const Point3F& p = mVertexList[mIndexList[j]].point;
        const float d = face.plane.distToPlane(p);
        if (depth >= d)
        {
            // Clipped points can land slightly behind the face through rounding; clamping keeps
            // the depth, and so the time, from going negative.
            depth = std::max(d, 0.0f);
            point = p;
        }
        // Only points the face passes during the sweep count towards the height.
        if (d < face.speed && p.z > height)
            height = p.z;
    }
    // A small step along the polygon normal tells a polygon lying against the
    // face from one that reaches into the volume at a slant.
    const Point3F shift = mPolyPlane.getNormal() * std::min(0.01f, 0.2f * face.speed);
    // Starting from depth, this can only shrink. The contact point moves to a shifted vertex only
    // when that one is at least as close.
    float grazing = depth;
    for (std::uint32_t j = start; j < end; ++j)
    {
        const Point3F& p = mVertexList[mIndexList[j]].point;
        const float d = face.plane.distToPlane(p + shift);
        if (grazing >= d)
        {
            grazing = std::max(d, 0.0f);
            point = p;
        }
    }
    restore();

    // depth is the gap along the face normal and speed the distance covered in it, so a gap of 0.5
    // at speed 2 is closed at 0.25, and a gap equal to the speed is no hit.
    if (depth >= face.speed)
        return false;
    const float t1 = depth / face.speed;
    const float t2 = grazing / face.speed;
    face.reach = t1;
    // The time is normally taken slightly early: depth 0.5 at speed 1 against a head-on polygon
    // gives 0.49. On a short sweep the same step weighs more: depth 0.025 at speed 0.05 gives 0.5
    // and 0.3, so the time backs off by just 0.01, to 0.49. endPolygon picks the face by reach but
    // records this time.
    face.time = (t1 - t2 > 0.1f) ? t1 - 0.01f : t2;
    face.point = point;
    face.height = height;
    return true;
}
