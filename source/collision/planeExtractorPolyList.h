// PlaneExtractorPolyList: collects one plane per offered polygon into a
// caller's vector, skipping planes within about 20 degrees (and a distance
// of 100) of one already collected.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/util/tVector.h"

class PlaneExtractorPolyList : public AbstractPolyList
{
public:
    PlaneExtractorPolyList() = default;

    /// Where the planes go; set before the first polygon.
    void setOutput(Vector<Plane3F>* output) { mPlaneList = output; }

    bool isEmpty() const override { return true; }
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPlane(const Plane3F& plane) override;
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override;
    void setPolygonPlane(std::uint32_t planeIndex) override;
    void setPolygonPlane(const Plane3F& plane) override;
    void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) override;
    void addVertex(std::uint32_t) override {}
    void endPolygon() override;
    const Plane3F& getPlane(std::uint32_t planeIndex) const override;

    Vector<Point3F> mVertexList;
    Vector<Plane3F> mPolyPlaneList;

private:
    Vector<Plane3F>* mPlaneList = nullptr;
};
