// OptimizedPolyList: welds what it is given. Equal points, normals, texture
// coordinates, planes and materials are stored once (values within 0.0001 on
// every component count as equal) and polygons refer to them by index. The
// linear searches make filling quadratic: meant for editor operations, not
// per-step collision.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/util/tVector.h"
#include "math/mPoint2.h"
#include "scene/polyhedron.h"

class OptimizedPolyList : public AbstractPolyList
{
public:
    /// Indices of one welded vertex's components; -1 when unset.
    struct VertexKey
    {
        std::int32_t vertIdx = -1;
        std::int32_t normalIdx = -1;
        std::int32_t uv0Idx = -1;
        std::int32_t uv1Idx = -1;
        bool operator==(const VertexKey&) const = default;
    };

    struct IndexedPolygon
    {
        std::int32_t plane = -1;
        std::int32_t material = -1;
        std::uint32_t vertexStart = 0;
        std::uint32_t vertexCount = 0;
        std::uint32_t surfaceKey = 0;
        SceneObject* object = nullptr;
        /// 0 from beginPolygon, 2 from beginKindTwoPolygon.
        std::uint32_t kind = 0;
    };

    OptimizedPolyList();

    std::uint32_t insertPoint(const Point3F& point);
    std::uint32_t insertNormal(const Point3F& normal);
    std::uint32_t insertUV0(const Point2F& uv);
    std::uint32_t insertUV1(const Point2F& uv);
    std::uint32_t insertPlane(const Plane3F& plane);
    /// -1 for null; instances of one Material share an index.
    std::int32_t insertMaterial(BaseMatInstance* material);
    std::uint32_t insertVertex(const Point3F& point, const Point3F& normal, const Point2F& uv0,
                               const Point2F& uv1);
    void addFullVertex(const Point3F& point, const Point3F& normal, const Point2F& uv0, const Point2F& uv1);

    bool isEmpty() const override { return mPolyList.empty(); }
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPlane(const Plane3F& plane) override;
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override;
    void beginKindTwoPolygon(BaseMatInstance* material, std::uint32_t surfaceKey);
    void setPolygonPlane(std::uint32_t planeIndex) override;
    void setPolygonPlane(const Plane3F& plane) override;
    void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) override;
    void addVertex(std::uint32_t vertexIndex) override;
    void endPolygon() override;
    const Plane3F& getPlane(std::uint32_t planeIndex) const override;

    /// The polygons as a convex polyhedron: one plane per polygon, facing out
    /// as the polygons' planes do, and the outline edges, each running
    /// clockwise around its first face seen from outside (as the extruded
    /// list sweeps them), shared edges merged with both faces. Polygons
    /// without a plane or with a partial triangle are skipped with a warning.
    void toPolyhedron(PolyhedronImpl& out) const;

    Vector<Point3F> mPoints;
    Vector<Point3F> mNormals;
    Vector<Point2F> mUV0s;
    Vector<Point2F> mUV1s;
    Vector<VertexKey> mVertexList;
    Vector<std::uint32_t> mIndexList;
    Vector<Plane3F> mPlaneList;
    Vector<BaseMatInstance*> mMaterialList;
    Vector<IndexedPolygon> mPolyList;

private:
    std::uint32_t weldPlane(const Plane3F& listPlane);
};
