// CullingVolume: a convex region given by planes. Includers admit what lies
// inside them (the view frustum, the view through a portal); occluders hide
// what lies wholly inside them (the region an opaque polygon covers as seen
// from the camera). The planes belong to a culling context's allocator and
// may be shared by several volumes.
#pragma once

#include <cstdint>

#include "math/mPlaneSet.h"

struct Box3F;
class OrientedBox;
struct Sphere3F;

class CullingVolume
{
public:
    enum Type : std::int32_t
    {
        Includer = 0,
        Occluder = 1,
    };

    CullingVolume() = default;
    CullingVolume(Type type, const PlaneSet& planes) : mType(type), mPlanes(planes) {}

    Type getType() const { return mType; }
    bool isIncluder() const { return mType == Includer; }
    bool isOccluder() const { return mType == Occluder; }
    /// The ordering key within a zone's list, larger first.
    float getSortPoint() const { return mSortPoint; }
    void setSortPoint(float sortPoint) { mSortPoint = sortPoint; }
    const PlaneSet& getPlanes() const { return mPlanes; }

    /// An occluder hides a shape wholly in front of every plane; an includer
    /// admits it unless some plane has it wholly behind. An empty volume
    /// answers true.
    bool test(const Box3F& box) const;
    bool test(const OrientedBox& box) const;
    bool test(const Sphere3F& sphere) const;

private:
    template <class Shape>
    bool testShape(const Shape& shape) const;

    Type mType = Includer;
    float mSortPoint = 1.0f;
    PlaneSet mPlanes;
};
