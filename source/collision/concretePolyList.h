// ConcretePolyList: keeps everything it is given, in list space, for debug
// drawing and for users that walk the polygons themselves.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/util/tVector.h"

class ConcretePolyList : public AbstractPolyList
{
public:
    ConcretePolyList();

    bool isEmpty() const override { return mPolyList.empty(); }
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPlane(const Plane3F& plane) override;
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override;
    void setPolygonPlane(std::uint32_t planeIndex) override;
    void setPolygonPlane(const Plane3F& plane) override;
    void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) override;
    void addVertex(std::uint32_t pointIndex) override;
    void endPolygon() override;
    const Plane3F& getPlane(std::uint32_t planeIndex) const override;

    /// Empties the list; transforms, scale and interest normal stay.
    void clear();
    /// Draws every polygon's outline as a closed magenta line strip on the
    /// active graphics device, without culling or depth test.
    void render() const;
    /// Replaces every polygon of n >= 3 vertices by a fan of n - 2 triangles
    /// around its first vertex; smaller polygons go.
    void triangulate();

    Vector<ListPolygon> mPolyList;
    Vector<Point3F> mVertexList;
    Vector<std::uint32_t> mIndexList;
    Vector<Plane3F> mPlaneList;
};
