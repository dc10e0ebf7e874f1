// Collision primitive fitting for the shape constructor.
//
// FittedPrimitives: a box, a sphere and a capsule fitted around one point
// set through the convex decomposition kit, and their volumes. Each fit
// changes only its own primitive's fields; a fit of no points is refused
// (an error line) and changes nothing.
//
// MeshFit: the working set of one fitting run over a shape: the gathered
// source geometry, a ready flag and the fitted meshes made so far. Boxes,
// spheres and capsules are copies of the first mesh of the unit shapes
// (edge 1, radius 1, and radius 1 with cap centres at y = +-0.5), scaled
// and placed; plane sets and hulls are meshes of their own. The meshes its
// records name are handed to the shape and not destroyed with it.
//
// Contract: main thread only. Degenerate sources (one or two points, points
// in a line or a plane) give defined fits without NaN vertices; a fit whose
// unit shape does not load or whose hull cannot be built adds no record.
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

    /// Plane normals of the plane-set fits; 0.7071 and 0.5774 as written,
    /// not the exact roots.
    static const Point3F kDopAxisNormals[6];
    static const Point3F kDopXNormals[4];
    static const Point3F kDopYNormals[4];
    static const Point3F kDopZNormals[4];
    static const Point3F kDopCornerNormals[8];

    // ---- Source geometry ---------------------------------------------------------
    /// Clears everything, then gathers "bounds" (any case: every object's
    /// mesh of the first detail level) or the first mesh of the named
    /// object; ready when that gave vertices and triangles.
    void gatherSource(const String& target);
    /// Appends the mesh's triangles (strips and fans unrolled, degenerate
    /// ones skipped) and its vertices in shape space (the object's node
    /// transform).
    void appendSourceMesh(std::int32_t objectIndex, const TSMesh& mesh);

    // ---- Fitted meshes ---------------------------------------------------------------
    /// Scaled copies of the unit shapes; nothing when the shape does not load.
    void pushBox(const Point3F& sides, const MatrixF& placement);
    void pushSphere(float radius, const Point3F& center);
    /// The cylinder's length between the cap centres; a negative one counts as 0.
    void pushCapsule(float radius, float height, const MatrixF& placement);

    void fitBox();
    void fitBoundingSphere();
    void fitBestCapsule();
    void fitDop10X();
    void fitDop10Y();
    void fitDop10Z();
    void fitDop18();
    void fitDop26();
    /// The hull of the corners where three of the planes, each pushed out
    /// until it touches the source, meet inside all the others.
    void fitPlaneSet(const Point3F* normals, std::uint32_t count);
    /// The largest dot product of direction with a source vertex; -FLT_MAX without one.
    float projectMax(const Point3F& direction) const;
    /// A mesh of the hull (triangles turned to the shape's winding) with
    /// smoothed normals, bound to the shape's vertex format.
    TSMesh* buildHullMesh(const float* vertices, std::uint32_t vertexCount, const std::uint32_t* triangles,
                          std::uint32_t triangleCount);
    /// Convex decomposition of the source; a hull becomes the box, sphere or
    /// capsule whose volume error (percent) is lowest and under its limit
    /// (a limit of 0 leaves that primitive out; on equal errors box before
    /// sphere before capsule).
    void fitHulls(std::int32_t depth, float merge, float concavity, std::int32_t maxVerts, float boxMaxError,
                  float sphereMaxError, float capsuleMaxError);

    /// The object name of the index-th fitted mesh of a type: "ColBox",
    /// "ColSphere", "ColCapsule" or "ColConvex", then letters for the index,
    /// least significant first (none for 0, B to Z for 1 to 25, AB for 26).
    static String fittedObjectName(std::uint32_t type, std::uint32_t index);
    /// Moves every vertex of mesh (its interleaved records when ready, else
    /// its positions) through transform.
    static void transformVertices(TSMesh& mesh, const MatrixF& transform);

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
    /// Points the shape constructor's settings at other unit shapes.
    static void setUnitShapePaths(const String& cube, const String& sphere, const String& capsule);

    TSShape* shape;
    Vector<Point3F> sourceVertices;
    /// Three indices per triangle over sourceVertices.
    Vector<std::uint32_t> sourceIndices;
    bool ready = false;
    Vector<FittedMesh> fittedMeshes;

private:
    void pushFitted(std::uint32_t type, const MatrixF& transform, TSMesh* mesh);
};
