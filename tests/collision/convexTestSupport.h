// Owners and convexes for the convex and GJK tests.
#pragma once

#include "collision/boxConvex.h"
#include "scene/sceneObject.h"

namespace test
{
/// A box-shaped scene object that hands out one BoxConvex per querying
/// convex, as box owners do.
class BoxOwner : public SceneObject
{
public:
    BoxOwner(const Point3F& position, const Point3F& half) : mHalf(half)
    {
        setObjBox(Box3F(-half, half));
        MatrixF m(true);
        m.setPosition(position);
        setTransform(m);
        setTypeMask(1);
        mConvex.setObject(this);
        mConvex.mSize = half;
    }
    ~BoxOwner() override { mConvexList.deleteAll(); }

    void moveTo(const Point3F& position)
    {
        MatrixF m(true);
        m.setPosition(position);
        setTransform(m);
    }

    void collectConvexes(const Box3F&, Convex* convex) override
    {
        mConvexList.deleteUnreferenced();
        WorkingListEntry& head = convex->getWorkingList();
        for (WorkingListEntry* e = head.wLink.mNext; e != &head; e = e->wLink.mNext)
            if (e->mConvex->getType() == Convex::BoxConvexType && e->mConvex->getObject() == this)
                return;
        auto* box = new BoxConvex;
        box->linkAfter(&mConvexList);
        box->setObject(this);
        box->mSize = mHalf;
        convex->linkToWorkingList(box);
    }

    Point3F mHalf;
    /// Head of the convexes this owner made for others.
    Convex mConvexList;
    /// The owner's own convex, for its own queries.
    BoxConvex mConvex;
};

/// A convex whose support is one fixed point.
class PointConvex : public Convex
{
public:
    explicit PointConvex(const Point3F& p) : mPoint(p) {}
    Point3F support(const VectorF&) const override { return mPoint; }
    Point3F mPoint;
};
} // namespace test
