// ScenePolyhedralObject: a scene object (a space, most often) whose shape is
// a convex polyhedron in object space rather than its box. Until it is given
// another polyhedron the shape is its object box, -0.5..0.5 on every axis
// unless the class sets another.
//
// Contract: main thread only. isPointInside counts the polyhedron's faces
// as inside.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "scene/polyhedron.h"

template <class Base, class PolyhedronType = PolyhedronImpl>
class ScenePolyhedralObject : public Base
{
    using Parent = Base;

public:
    ScenePolyhedralObject()
    {
        this->setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        buildFromObjectBox();
    }

    const PolyhedronType& getPolyhedron() const { return mPolyhedron; }

    bool onAdd() override
    {
        if (mIsBox)
            buildFromObjectBox();
        return Parent::onAdd();
    }

    /// The point in the object's scaled, oriented polyhedron.
    bool isPointInside(const Point3F& point) const override
    {
        Point3F local;
        this->getWorldTransform().mulP(point, local);
        const Point3F& scale = this->getScale();
        for (std::uint32_t i = 0; i < 3; ++i)
            local[i] = scale[i] != 0.0f ? local[i] / scale[i] : local[i];
        if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z))
            return false;
        for (const Plane3F& plane : mPolyhedron.getPlanes())
            if (plane.distToPlane(local) > 0.0f)
                return false;
        return !mPolyhedron.getPlanes().empty();
    }

protected:
    /// The polyhedron becomes the object box: its corners and six faces
    /// (-x, +x, -y, +y, -z, +z), facing outward.
    void buildFromObjectBox()
    {
        mIsBox = true;
        const Box3F& box = this->getObjBox();
        mPolyhedron.clear();
        for (std::uint32_t corner = 0; corner < 8; ++corner)
            mPolyhedron.mPointList.push_back(Point3F((corner & 1) ? box.maxExtents.x : box.minExtents.x,
                                                     (corner & 2) ? box.maxExtents.y : box.minExtents.y,
                                                     (corner & 4) ? box.maxExtents.z : box.minExtents.z));
        mPolyhedron.mPlaneList.push_back(Plane3F(-1, 0, 0, box.minExtents.x));
        mPolyhedron.mPlaneList.push_back(Plane3F(1, 0, 0, -box.maxExtents.x));
        mPolyhedron.mPlaneList.push_back(Plane3F(0, -1, 0, box.minExtents.y));
        mPolyhedron.mPlaneList.push_back(Plane3F(0, 1, 0, -box.maxExtents.y));
        mPolyhedron.mPlaneList.push_back(Plane3F(0, 0, -1, box.minExtents.z));
        mPolyhedron.mPlaneList.push_back(Plane3F(0, 0, 1, -box.maxExtents.z));
    }

    PolyhedronType mPolyhedron;
    bool mIsBox = true;
};
