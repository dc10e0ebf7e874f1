// ForestConvex: one collision hull of one forest item, handed to the
// physics of moving objects. It copies the item's key, transform, scale and
// type when it is made; the forest's list keeps it while a working list
// names it.
//
// Contract: main thread only; the item type outlives the convex (a removed
// type takes its items, and so the forest's convexes, with it first).
#pragma once

#include <cstdint>

#include "collision/convex.h"
#include "ts/tsShape.h"

class TSForestItemData;

class ForestConvex : public Convex
{
public:
    enum : std::int32_t
    {
        ForestConvexType = 10,
    };

    ForestConvex();

    const MatrixF& getTransform() const override { return transform; }
    /// The type's box scaled by scale, then moved by m.
    Box3F getWorldBox(const MatrixF& m, const Point3F& scale) const override;
    /// The item's world box.
    Box3F getOwnerWorldBox() const override;
    /// The hull vertex farthest along v, scaled as the item is drawn.
    Point3F support(const VectorF& v) const override;
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    void getPolyList(AbstractPolyList* list) override;

    /// Index into the type's collision detail list.
    std::int32_t hullIndex = 0;
    Box3F box;
    std::uint32_t itemKey = 0;
    MatrixF transform{true};
    TSForestItemData* itemData = nullptr;
    float scale = 1.0f;

private:
    /// The hull of hullIndex, or null.
    const TSShape::ConvexHullAccelerator* getHull() const;
    std::int32_t supportVertex(const VectorF& v) const;
};
