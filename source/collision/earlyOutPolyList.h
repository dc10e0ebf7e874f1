// EarlyOutPolyList: answers whether any offered point or polygon part lies
// inside a convex region of at most 32 clip planes, and stops collecting as
// soon as the answer is yes.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/clippedPolyList.h"
#include "core/util/tVector.h"

class EarlyOutPolyList : public AbstractPolyList
{
public:
    static constexpr std::uint32_t MaxClipPlanes = 32;

    EarlyOutPolyList();

    /// True until something was found inside the region.
    bool isEmpty() const override { return !mEarlyOut; }
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPlane(const Plane3F& plane) override;
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override;
    void setPolygonPlane(std::uint32_t planeIndex) override;
    void setPolygonPlane(const Plane3F& plane) override;
    void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) override;
    void addVertex(std::uint32_t vertexIndex) override;
    void endPolygon() override;
    const Plane3F& getPlane(std::uint32_t planeIndex) const override;

    /// Appends a clip plane in list space; the 33rd and later are refused
    /// with an error (false).
    [[nodiscard]] bool addClipPlane(const Plane3F& plane);
    void clearClipPlanes() { mPlaneList.setSize(0); }
    const Vector<Plane3F>& getClipPlanes() const { return mPlaneList; }

    /// Empties everything and clears the answer; the clip planes stay.
    void clear();

    Vector<ListPolygon> mPolyList;
    Vector<MaskedVertex> mVertexList;
    Vector<std::uint32_t> mIndexList;
    Vector<Plane3F> mPolyPlaneList;
    /// Polygons whose plane normal has a positive dot with it are dropped.
    Point3F mNormal;

private:
    void dropOpenPolygon();

    bool mEarlyOut = false;
    Vector<Plane3F> mPlaneList;
};
