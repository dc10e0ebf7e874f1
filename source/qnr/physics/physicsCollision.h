// PhysicsCollisionShape: the collision geometry a physics back-end builds
// for one body, assembled from parts that each sit at a local transform
// relative to the body.
//
// Contract: reference counted; a caller that never hands a shape to a body
// deletes it directly. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class PhysicsCollisionShape : public StrongRefBase
{
public:
    ~PhysicsCollisionShape() override = default;

    /// An infinite plane: unit normal x, y, z and distance.
    virtual void addPlane(const float plane[4]) = 0;
    virtual void addBox(const Point3F& halfExtents, const MatrixF& localXfm) = 0;
    virtual void addSphere(float radius, const MatrixF& localXfm) = 0;
    /// A capsule whose cylinder of the given length runs along its local y axis.
    virtual void addCapsule(float radius, float height, const MatrixF& localXfm) = 0;
    /// The convex hull of the points; false when no hull can be made.
    virtual bool addConvex(const Point3F* points, std::uint32_t count, const MatrixF& localXfm) = 0;
    /// Three indices per triangle; false when the back-end refuses the mesh.
    virtual bool addTriangleMesh(const Point3F* vertices, std::uint32_t vertexCount,
                                 const std::uint32_t* indices, std::uint32_t triangleCount,
                                 const MatrixF& localXfm) = 0;
    /// blockSize x blockSize heights in rows (x fastest), squareSize metres
    /// apart; a true hole leaves its square empty.
    virtual void addHeightfield(const std::uint16_t* heights, const bool* holes, std::uint32_t blockSize,
                                float squareSize, const MatrixF& localXfm) = 0;
};
