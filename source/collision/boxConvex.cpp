// Support points, features and polygons of box convexes.
#include "collision/boxConvex.h"

#include <bit>

#include "collision/abstractPolyList.h"
#include "scene/sceneObject.h"

namespace
{
// Turns a box, held as a centre and half extents, into support points, contact features and
// polygons. Corners are numbered 0 to 7 by their sign bits, and the face, neighbour and pair
// tables are written in those numbers, so getCorner and the tables must change together.
// getFeatures picks the corner furthest along a direction, finds which neighbours lie level with
// it, and stores the lone corner or hands over to emitEdge or emitFace. getPolyList walks the same
// face table, and OrthoBoxConvex moves those polygons by overriding getTransform.
struct BoxFace
{
    std::uint32_t corner[4];
    /// The column of the matrix that is the outward normal, and its sign.
    int column;
    float sign;
};

// Winding is clockwise seen from outside, which the feature tests expect.
constexpr BoxFace kFaces[6] = {
    {{0, 4, 5, 1}, 1, -1.0f}, {{0, 2, 6, 4}, 0, -1.0f}, {{3, 7, 6, 2}, 1, 1.0f},
    {{3, 1, 5, 7}, 0, 1.0f},  {{0, 1, 3, 2}, 2, -1.0f}, {{4, 6, 7, 5}, 2, 1.0f},
};

// Per corner: its three neighbours, and the face that holds the corner with
// the neighbour pairs (0,1), (0,2) and (1,2).
constexpr std::uint32_t kNeighbours[8][3] = {
    {1, 2, 4}, {0, 3, 5}, {0, 3, 6}, {1, 2, 7}, {0, 5, 6}, {1, 4, 7}, {2, 4, 7}, {3, 5, 6},
};
constexpr std::uint32_t kPairFace[8][3] = {
    {4, 0, 1}, {4, 0, 3}, {4, 1, 2}, {4, 3, 2}, {0, 1, 5}, {0, 3, 5}, {1, 2, 5}, {3, 2, 5},
};
} // namespace

// A zero component takes the + side, the same tie rule by which getFeatures picks its corner, so
// both agree on the corner for a given direction.
Point3F BoxConvex::support(const VectorF& v) const
{
    return Point3F(mCenter.x + (v.x >= 0.0f ? mSize.x : -mSize.x),
                   mCenter.y + (v.y >= 0.0f ? mSize.y : -mSize.y),
                   mCenter.z + (v.z >= 0.0f ? mSize.z : -mSize.z));
}

Point3F BoxConvex::getCorner(std::uint32_t bits) const
{
    return Point3F(mCenter.x + ((bits & 1) ? mSize.x : -mSize.x),
                   mCenter.y + ((bits & 2) ? mSize.y : -mSize.y),
                   mCenter.z + ((bits & 4) ? mSize.z : -mSize.z));
}

void BoxConvex::emitEdge(std::uint32_t a, std::uint32_t b, const MatrixF& m, ContactFeatures* features) const
{
    // The lists may already hold entries, so indices count from the current vertex total, not from
    // 0.
    const std::uint32_t k = features->mVertexList.size();
    Point3F pa = getCorner(a);
    Point3F pb = getCorner(b);
    m.mulP(pa);
    m.mulP(pb);
    features->mVertexList.push_back(pa);
    features->mVertexList.push_back(pb);
    features->mEdgeList.push_back(ContactFeatures::FeatureEdge{{k, k + 1}});
}

void BoxConvex::emitFace(std::uint32_t faceIndex, const MatrixF& m, ContactFeatures* features) const
{
    const BoxFace& face = kFaces[faceIndex];
    const std::uint32_t k = features->mVertexList.size();
    for (std::uint32_t corner : face.corner)
    {
        Point3F p = getCorner(corner);
        m.mulP(p);
        features->mVertexList.push_back(p);
    }
    for (std::uint32_t i = 0; i < 4; ++i)
        features->mEdgeList.push_back(ContactFeatures::FeatureEdge{{k + i, k + (i + 1) % 4}});
    const VectorF normal = m.getColumn3F(face.column) * face.sign;
    // The quad is split along the diagonal from k to k + 2, and both triangles keep the table's
    // winding, on which isInsideEdge depends.
    features->mFaceList.push_back(ContactFeatures::FeatureFace{normal, {k, k + 1, k + 2}});
    features->mFaceList.push_back(ContactFeatures::FeatureFace{normal, {k, k + 2, k + 3}});
}

void BoxConvex::getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features)
{
    features->material = nullptr;
    features->object = mObject;

    const std::uint32_t c = (n.x >= 0.0f ? 1u : 0u) + (n.y >= 0.0f ? 2u : 0u) + (n.z >= 0.0f ? 4u : 0u);
    const Point3F corner = getCorner(c);
    Point3F normal = n;
    normal.normalize();
    // Plane through the corner at right angles to the direction. With the normal at unit length,
    // the 0.1 band below is a distance in the box's own space.
    const float d = -mDot(corner, normal);

    std::uint32_t near = 0;
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const float distance = mDot(getCorner(kNeighbours[c][k]), normal) + d;
        if (distance < 0.1f && distance > -0.1f)
            near |= 1u << k;
    }

    // With half extents of 1 and n = (0, 0, 1), c is 7; its neighbours 3, 5 and 6 measure -2, 0
    // and 0, so near is 6 and kPairFace[7][2] gives face 5, the +z side.
    switch (std::popcount(near))
    {
    case 0:
    {
        Point3F p = corner;
        m.mulP(p);
        features->mVertexList.push_back(p);
        break;
    }
    case 1:
        emitEdge(c, kNeighbours[c][std::countr_zero(near)], m, features);
        break;
    case 2:
        emitFace(kPairFace[c][near == 3 ? 0 : (near == 5 ? 1 : 2)], m, features);
        break;
    default:
        break;
    }
}

void BoxConvex::getPolyList(AbstractPolyList* list)
{
    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(mObject);
    // Corners go in by number, so base + c[k] below finds the right point as long as the list
    // numbers its points consecutively.
    const std::uint32_t base = list->addPoint(getCorner(0));
    for (std::uint32_t i = 1; i < 8; ++i)
        list->addPoint(getCorner(i));
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        const std::uint32_t* c = kFaces[i].corner;
        list->beginPolygon(nullptr, i);
        for (int k = 0; k < 4; ++k)
            list->addVertex(base + c[k]);
        list->setPolygonPlane(base + c[0], base + c[1], base + c[2]);
        list->endPolygon();
    }
}

const MatrixF& OrthoBoxConvex::getTransform() const
{
    // Rewrites the one cached matrix, so a reference from an earlier call shows the new position
    // too.
    mOrthoMatrix.setPosition(mObject ? mObject->getTransform().getPosition() : Point3F(0.0f, 0.0f, 0.0f));
    return mOrthoMatrix;
}
