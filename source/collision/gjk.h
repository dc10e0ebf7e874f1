// Collision states: a pair of nearby convexes with their separating vector
// and distance. GjkCollisionState finds the distance with the
// Gilbert-Johnson-Keerthi algorithm on the Minkowski difference a - b, using
// only support points and Johnson's sub-distance algorithm; dot products and
// sub-simplex determinants are cached across iterations and nothing is
// allocated during a distance call.
//
// Contract: main thread only. A state's two links are linked into the
// convexes' state lists by the caller (Convex::refreshCollisionStates); the
// destructor unlinks and frees them.
#pragma once

#include <cstdint>

#include "math/mMatrix.h"
#include "math/mPoint3.h"

class Convex;
struct StateLink;

/// Iterations of the running distance call (diagnostic).
extern std::uint32_t gGjkIterations;
/// Distance calls ended by the iteration limit, a repeated point or no valid
/// sub-simplex (diagnostic, never reset).
extern std::uint32_t gGjkFailures;

class CollisionState
{
public:
    CollisionState() = default;
    virtual ~CollisionState();
    CollisionState(const CollisionState&) = delete;
    CollisionState& operator=(const CollisionState&) = delete;

    virtual void swap() {}
    virtual void set(Convex* a, Convex* b, const MatrixF& aToWorld, const MatrixF& bToWorld) {}
    /// The distance between a and b placed by the matrices; the base says 0.
    virtual float distance(const MatrixF& aToWorld, const MatrixF& bToWorld, float limit,
                           const MatrixF* worldToA = nullptr, const MatrixF* worldToB = nullptr)
    {
        return 0.0f;
    }

    /// [0] in a's state list, [1] in b's.
    StateLink* mLink[2] = {nullptr, nullptr};
    Convex* mA = nullptr;
    Convex* mB = nullptr;
    float mDist = 0.0f;
    /// Closest point of a - b to the origin (world space): from b towards a.
    VectorF mDistvec{0.0f, 0.0f, 0.0f};
};

class GjkCollisionState : public CollisionState
{
public:
    GjkCollisionState();

    /// Exchanges a and b and the links, and negates the separating vector.
    void swap() override;
    /// Stores the pair, computes a first separation and takes two links.
    void set(Convex* a, Convex* b, const MatrixF& aToWorld, const MatrixF& bToWorld) override;
    /// Restarts the simplex and iterates. Returns early with a lower bound
    /// above limit once the pair is known to be farther apart than that
    /// (the stored distance is then not updated). Never NaN.
    float distance(const MatrixF& aToWorld, const MatrixF& bToWorld, float limit,
                   const MatrixF* worldToA = nullptr, const MatrixF* worldToB = nullptr) override;

    std::int32_t getUsedSlots() const { return mBits; }

private:
    void reset(const MatrixF& aToWorld, const MatrixF& bToWorld);
    void findFreeSlot();
    void computeDeterminants();
    bool isValidSubset(std::int32_t s) const;
    void computeClosestVector(std::int32_t s, VectorF& v) const;
    bool findClosestSubset(VectorF& v);
    bool isDegenerate(const Point3F& w) const;

    Point3F mP[4];
    Point3F mQ[4];
    Point3F mY[4];
    std::int32_t mBits = 0;
    std::int32_t mAllBits = 0;
    float mDet[16][4];
    float mDP[4][4];
    std::int32_t mLast = 0;
    std::int32_t mLastBit = 0;
};
