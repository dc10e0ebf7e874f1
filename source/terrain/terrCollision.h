// TerrainConvex: the collision piece of one terrain grid square, or of one
// of its two triangles when the square is concave along its diagonal.
//
// Contract: main thread only. Every terrain convex sits in one process-wide
// list; a collection pass deletes those no working list holds, and the
// destruction of any terrain block deletes them all. Points and normals are in
// the terrain's object space, the box in world space.
#pragma once

#include <cstdint>

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mPoint3.h"

class TerrainConvex : public Convex
{
public:
    enum : std::int32_t
    {
        TerrainConvexType = 2,
    };

    TerrainConvex();
    /// Copies owner, split, square id, material, points, normals and box.
    explicit TerrainConvex(const TerrainConvex& other);

    Box3F getWorldBox(const MatrixF&, const Point3F&) const override { return box; }
    Box3F getOwnerWorldBox() const override { return box; }
    Point3F support(const VectorF& v) const override;
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    void getPolyList(AbstractPolyList* list) override;

    /// The list every terrain convex of the process is linked into.
    static Convex& getList();

    /// The other half when the square is split into two convexes.
    TerrainConvex* square = nullptr;
    /// The whole square, or the half holding triangle 0.
    bool halfA = true;
    bool split45 = false;
    /// x << 16 | y.
    std::uint32_t squareId = 0;
    std::uint32_t material = 0;
    Point3F point[4];
    Point3F normal[2];
    Box3F box;

private:
    /// The point numbers of this convex, and how many there are.
    std::uint32_t vertices(std::uint32_t out[4]) const;
};
