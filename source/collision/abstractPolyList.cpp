// Transforms into list space, the interest tests and the box helper shared by
// every polygon list.
#include "collision/abstractPolyList.h"

#include "platform/platformAssert.h"

// With identity matrices and the unit scale from the header, points pass through unchanged until
// setTransform is called.
AbstractPolyList::AbstractPolyList()
{
    mBaseMatrix.identity();
    mTransformMatrix.identity();
    mMatrix.identity();
    PlaneTransformer::getIdentity(mPlaneTransformer);
}

AbstractPolyList::~AbstractPolyList()
{
    mInterestNormalRegistered = false;
}

void AbstractPolyList::setTransform(const MatrixF* transform, const Point3F& scale)
{
    mTransformMatrix = *transform;
    // Points go through the object transform first, then the base. The product is formed only
    // here, so a new base matrix takes effect at the next setTransform.
    mMatrix.mul(mBaseMatrix, mTransformMatrix);
    mScale = scale;
    mPlaneTransformer.set(mMatrix, scale);
}

void AbstractPolyList::setInterestNormal(const Point3F& normal)
{
    mInterestNormal = normal;
    mInterestNormalRegistered = true;
}

Point3F AbstractPolyList::toListSpace(const Point3F& p) const
{
    // Scale comes before the matrix, so it acts along the object's own axes: x = 2 with scale 3
    // enters the matrix as 6.
    Point3F out(p.x * mScale.x, p.y * mScale.y, p.z * mScale.z);
    mMatrix.mulP(out);
    return out;
}

Plane3F AbstractPolyList::toListSpace(const Plane3F& plane) const
{
    Plane3F out;
    mPlaneTransformer.transform(plane, out);
    return out;
}

Point3F AbstractPolyList::rotateNormal(const Point3F& normal) const
{
    Point3F out = normal;
    mMatrix.mulV(out);
    return out;
}

bool AbstractPolyList::isNormalOfInterest(const Point3F& listNormal) const
{
    // The test is strict: against interest normal (0,0,1), a normal of (0,0,-1) gives -1 and
    // passes, while (1,0,0) gives 0 and fails.
    return !mInterestNormalRegistered || mDot(listNormal, mInterestNormal) < 0.0f;
}

bool AbstractPolyList::isPlaneIndexOfInterest(std::uint32_t planeIndex) const
{
    if (!mInterestNormalRegistered)
        return true;
    // Stored planes are compared as they are, without the conversion isPlaneOfInterest makes.
    return isNormalOfInterest(getPlane(planeIndex).getNormal());
}

bool AbstractPolyList::isPlaneOfInterest(const Plane3F& plane) const
{
    if (!mInterestNormalRegistered)
        return true;
    return isNormalOfInterest(toListSpace(plane).getNormal());
}

const Plane3F& AbstractPolyList::noPlane()
{
    // Static because callers receive a reference that must outlive the call.
    static const Plane3F none;
    return none;
}

bool AbstractPolyList::checkIndex(std::uint32_t index, std::uint32_t count, const char* where)
{
    if (index < count)
        return true;
    QUENOR_ASSERT_FATAL(false, where);
    return false;
}

void AbstractPolyList::addBox(const Box3F& box, BaseMatInstance* material)
{
    // Corners are reached by stepping one axis at a time, so shared
    // coordinates come out bit-identical.
    const Point3F extent = box.maxExtents - box.minExtents;
    // For a box from (0,0,0) to (1,2,3) the corners are 0 (0,0,0), 1 (0,2,0), 2 (1,2,0), 3
    // (1,0,0), 4 (1,0,3), 5 (0,0,3), 6 (0,2,3) and 7 (1,2,3).
    Point3F p = box.minExtents;
    // Only the first index is kept, so the faces rely on the list numbering the eight points
    // consecutively.
    const std::uint32_t base = addPoint(p);
    p.y += extent.y;
    addPoint(p);
    p.x += extent.x;
    addPoint(p);
    p.y -= extent.y;
    addPoint(p);
    p.z += extent.z;
    addPoint(p);
    p.x -= extent.x;
    addPoint(p);
    p.y += extent.y;
    addPoint(p);
    p.x += extent.x;
    addPoint(p);

    // Faces: z min, z max, y min, x min, y max, x max.
    static constexpr std::uint32_t kFaces[6][4] = {
        {3, 2, 1, 0}, {7, 4, 5, 6}, {0, 5, 4, 3}, {6, 5, 0, 1}, {7, 6, 1, 2}, {4, 7, 2, 3},
    };
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        const std::uint32_t* c = kFaces[face];
        beginPolygon(material, face);
        for (int k = 0; k < 4; ++k)
            addVertex(base + c[k]);
        // Three corners fix the plane; the fourth lies in it because each face is flat.
        setPolygonPlane(base + c[0], base + c[1], base + c[2]);
        endPolygon();
    }
}
