// VertexPolyList: collects only the distinct points offered (within 0.0001
// on every axis), for example to fit collision hulls.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/util/tVector.h"

class VertexPolyList : public AbstractPolyList
{
public:
    VertexPolyList();

    bool isEmpty() const override { return mVertexList.empty(); }
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPlane(const Plane3F&) override { return 0; }
    void beginPolygon(BaseMatInstance*, std::uint32_t) override {}
    void setPolygonPlane(std::uint32_t) override {}
    void setPolygonPlane(const Plane3F&) override {}
    void setPolygonPlane(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void addVertex(std::uint32_t) override {}
    void endPolygon() override {}
    /// A fixed plane with normal (0, 0, 0) and distance -1.
    const Plane3F& getPlane(std::uint32_t) const override;

    void clear() { mVertexList.setSize(0); }

    Vector<Point3F> mVertexList;
};
