// How shapes take part in collision: the convex of one collision detail of a
// shape, the list of convexes a shape made, and the list of objects a moving
// shape touched recently (so that each contact reaches scripts once).
#pragma once

#include <algorithm>
#include <cstdint>

#include "collision/convex.h"
#include "console/sim/simObject.h"
#include "math/mBox.h"
#include "math/mMatrix.h"

class SceneObject;
class ShapeBase;
class TSShapeInstance;
struct RayHitInfo;
struct PolyhedronImpl;
struct Plane3F;

/// One collision detail of a shape as a convex: its support points and
/// features come from the detail's hull accelerator.
class ShapeBaseConvex : public Convex
{
public:
    enum : std::int32_t
    {
        ShapeBaseConvexType = 3,
    };

    ShapeBaseConvex() { mType = ShapeBaseConvexType; }

    /// The fixed transform (or the owner's) times the node of the detail.
    const MatrixF& getTransform() const override;
    Box3F getWorldBox(const MatrixF& m, const Point3F& scale) const override;
    Box3F getOwnerWorldBox() const override;
    Point3F support(const VectorF& v) const override;
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    void getPolyList(AbstractPolyList* list) override;

    /// Finds the node of the detail's first mesh object with a mesh at the
    /// detail's level; none leaves the owner's transform alone.
    void findNodeTransform();

    ShapeBase* shapeBase = nullptr;
    std::int32_t hullId = 0;
    /// The detail's bounds in object space, unscaled.
    Box3F box;
    const MatrixF* nodeTransform = nullptr;
    /// Used instead of the owner's transform when set.
    const MatrixF* transform = nullptr;

private:
    /// The nearest vertex along v of the detail's hull, -1 without a hull.
    std::int32_t supportVertex(const VectorF& v) const;
    /// Each convex keeps its own product, so that two of them can be used
    /// side by side.
    mutable MatrixF mTransform;
};

/// The head of the circular list of convexes one shape made; deletes them
/// with the shape.
class ShapeBaseConvexList : public Convex
{
public:
    ShapeBaseConvexList() = default;
    ~ShapeBaseConvexList() override { deleteAll(); }

    /// Deletes the convexes no working list holds any more once as many
    /// were made since the last sweep as it kept (at least 16). A sweep at
    /// every query walked a list as long as the number of shapes touching
    /// this one, for each of them: a ground under many shapes cost the
    /// square of their number. Unreferenced convexes lie in no working
    /// list, so waiting changes no collision.
    void sweepUnreferenced()
    {
        if (mMadeSinceSweep < std::max<std::uint32_t>(16, mKeptBySweep))
            return;
        deleteUnreferenced();
        mKeptBySweep = 0;
        for (Convex* c = getNext(); c != this; c = c->getNext())
            ++mKeptBySweep;
        mMadeSinceSweep = 0;
    }
    /// Counts a convex linked into the list.
    void noteMade() { ++mMadeSinceSweep; }

private:
    std::uint32_t mMadeSinceSweep = 0;
    std::uint32_t mKeptBySweep = 0;
};

/// An object a shape touched, with the time until which it is not reported
/// again.
struct CollisionTimeoutEntry
{
    CollisionTimeoutEntry* next = nullptr;
    SimObjectPtr<SceneObject> object;
    std::uint32_t objectNumber = 0;
    std::uint32_t expireTime = 0;
    VectorF vector{0.0f, 0.0f, 0.0f};

    /// An entry from the shared free list or, when it is empty, the shared
    /// allocator.
    static CollisionTimeoutEntry* alloc();
    /// Puts the entry on the shared free list.
    static void free(CollisionTimeoutEntry* entry);
};

/// The recent contacts of one shape; gives its entries back to the free list
/// with the shape.
struct CollisionTimeoutList
{
    CollisionTimeoutEntry* head = nullptr;

    CollisionTimeoutList() = default;
    CollisionTimeoutList(const CollisionTimeoutList&) = delete;
    CollisionTimeoutList& operator=(const CollisionTimeoutList&) = delete;
    ~CollisionTimeoutList();
};

// ---- Helpers of the moving shapes' collision code ----

/// A world box in the object's unscaled object space (an axis-aligned box
/// around the transformed one).
Box3F worldBoxToObjectSpace(const SceneObject& object, const Box3F& box);
/// The ray against the instance's current (last drawn) detail; a hit names
/// object.
bool castRayRenderedDetail(SceneObject& object, TSShapeInstance& instance, const Point3F& start,
                           const Point3F& end, RayHitInfo* info);
/// Adds a box convex of the object box to convex's working list, once, when
/// the query box meets the object; head is the owner's convex list.
void collectObjectBoxConvex(SceneObject& owner, Convex& head, const Box3F& queryBox, Convex* convex);
/// The box as a polyhedron of outward planes, corners (bit 0 x, bit 1 y,
/// bit 2 z) and wound edges, for extrusion.
void buildBoxPolyhedron(const Box3F& box, PolyhedronImpl& out);
/// The six outward planes of a box, in the order -x, +y, +x, -y, -z, +z.
void getBoxFacePlanes(const Box3F& box, Plane3F out[6]);
/// Ticks over which a client copy catches up with an error of distance at
/// the mean of its new and old speeds: 0 (snap) up to minTicks of a tick's
/// travel, else the rounded count, at least 1 and at most maxTicks
/// (a limit of 0 or less always snaps).
std::int32_t computeWarpTicks(float distance, float speed, float oldSpeed, float minTicks,
                              std::int32_t maxTicks);
