// Collision primitive fitting for the shape constructor.
//
// FittedPrimitives: a box, a sphere and a capsule fitted around one point
// set through the convex decomposition kit, and their volumes. Each fit
// changes only its own primitive's fields; a fit of no points is refused
// (an error line) and changes nothing.
//
// MeshFit: the working set of one fitting run over a shape: the gathered
// source geometry, a ready flag and the fitted meshes made so far. The
// meshes its records name are handed to the shape and not destroyed with it.
//
// Contract: main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class TSMesh;
class TSShape;

struct FittedPrimitives
{
    MatrixF boxTransform = MatrixF(true);
    Point3F boxSize = Point3F(1.0f, 1.0f, 1.0f);
    Point3F sphereCenter = Point3F(0.0f, 0.0f, 0.0f);
    float sphereRadius = 1.0f;
    /// The capsule's axis is the transform's y axis.
    MatrixF capsuleTransform = MatrixF(true);
    float capsuleRadius = 1.0f;
    /// The cylinder's length between the cap centres.
    float capsuleHeight = 1.0f;

    /// Each takes count tightly packed points.
    void fitBox(std::uint32_t count, const Point3F* points);
    void fitSphere(std::uint32_t count, const Point3F* points);
    void fitCapsule(std::uint32_t count, const Point3F* points);

    float boxVolume() const;
    float sphereVolume() const;
    /// The cylinder and the two caps, which make one sphere.
    float capsuleVolume() const;
};

class MeshFit
{
public:
    enum MeshType : std::uint32_t
    {
        Box = 0,
        Sphere = 1,
        Capsule = 2,
        Hull = 3,
    };

    struct FittedMesh
    {
        std::uint32_t type = Box;
        MatrixF transform = MatrixF(true);
        TSMesh* mesh = nullptr;
    };

    explicit MeshFit(TSShape* shape) : shape(shape) {}

    void markReady() { ready = true; }
    bool isReady() const { return ready; }
    std::uint32_t fittedMeshCount() const { return fittedMeshes.size(); }
    /// The record at index, valid until the next is appended; null past the count.
    FittedMesh* fittedMesh(std::uint32_t index)
    {
        return index < fittedMeshes.size() ? &fittedMeshes[index] : nullptr;
    }

    /// The unit shapes' paths as the shape constructor's settings hold them now.
    static const String& getCubeShapePath();
    static const String& getSphereShapePath();
    static const String& getCapsuleShapePath();

    TSShape* shape;
    Vector<Point3F> sourceVertices;
    /// Three indices per triangle over sourceVertices.
    Vector<std::uint32_t> sourceIndices;
    bool ready = false;
    Vector<FittedMesh> fittedMeshes;
};
