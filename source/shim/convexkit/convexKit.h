// The convex decomposition kit: best-fit operations (an oriented box from
// Bullet's convex decomposition extras, a minimal sphere and a capsule
// around a point set), the volume of a closed mesh, the convex hull builder
// and the approximate convex decomposition of a triangle soup (both from
// Bullet's extras). Matrices are in the kit's layout: sixteen floats whose
// rows 0 to 2 are the primitive's axes and whose row 3 (elements 12 to 14)
// is its centre.
//
// Tests install fixed answers (FakeAnswers) instead of fitting and of
// measuring volumes; hulls and decompositions are always computed.
//
// Contract: points are count positions of three floats, stride bytes apart;
// count 0 answers a zero-sized primitive at the origin. Points that are not
// finite are left out of hulls and decompositions. Main thread only (the
// decomposition keeps its settings in the library's globals).
#pragma once

#include <cstdint>
#include <vector>

namespace ConvexKit
{
/// Full edge lengths along the matrix's three axes; the brute-force flag
/// asks for the thorough search (the only one the kit has).
void computeBestFitOBB(std::uint32_t count, const float* points, std::uint32_t stride, float* sides,
                       float* matrix, bool bruteForce);
/// The smallest sphere holding every point: its radius (returned) and centre.
float computeBestFitSphere(std::uint32_t count, const float* points, std::uint32_t stride, float* center);
/// A capsule holding every point: the radius of its cylinder and caps, the
/// cylinder's length between the cap centres and the matrix, whose second
/// axis is the capsule's.
void computeBestFitCapsule(std::uint32_t count, const float* points, std::uint32_t stride, float& radius,
                           float& height, float* matrix, bool bruteForce);

/// The volume enclosed by a closed triangle mesh (three indices per
/// triangle into vertices of three floats each), whichever way its
/// triangles wind; 0 without triangles.
float computeMeshVolume(const float* vertices, std::uint32_t triangleCount, const std::uint32_t* indices);

/// A convex hull: vertices of three floats each and triangles of three
/// indices each.
struct HullResult
{
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;

    std::uint32_t vertexCount() const { return std::uint32_t(vertices.size() / 3); }
    std::uint32_t triangleCount() const { return std::uint32_t(indices.size() / 3); }
};

/// What the hull builder is asked: its flags, the points and the limits.
struct HullDescription
{
    enum : std::uint32_t
    {
        TriangleOutput = 1u << 0,
        ReverseOrder = 1u << 1,
        SkinWidthProcessing = 1u << 2,
    };

    std::uint32_t flags = TriangleOutput | SkinWidthProcessing;
    std::uint32_t count = 0;
    const float* points = nullptr;
    std::uint32_t stride = 12;
    /// Points closer than this (relative to the cloud's size) are merged.
    float normalTolerance = 0.001f;
    float skinWidth = 0.0f;
    std::uint32_t maxVertices = 64;
};

/// The hull of the description's points; false (result emptied) when no
/// hull could be built, as for no finite points. Fewer than four points, or
/// points in a line or a plane, give Bullet's box around them, which is
/// wider than the points.
bool createConvexHull(const HullDescription& description, HullResult& result);

/// How a decomposition splits its triangles into convex pieces.
struct DecompositionSettings
{
    float skinWidth = 0.0f;
    /// Levels of splitting, at most 10.
    std::uint32_t depth = 4;
    /// Vertices of each hull, at least 4.
    std::uint32_t maxVertices = 32;
    /// Percentages: the concavity left unsplit and the volume growth
    /// allowed when two hulls merge.
    float concavityPercent = 30.0f;
    float mergePercent = 30.0f;
    /// Bullet's splitting goes by depth and concavity alone: a smallest
    /// piece's volume, island generation and a background thread are
    /// accepted and change nothing (the work is always done in compute).
    float minVolumePercent = 2.0f;
    bool initialIslandGeneration = true;
    bool islandGeneration = false;
    bool backgroundThread = false;
};

/// The approximate convex decomposition of a triangle soup: triangles are
/// added, compute splits them, and the hulls are read back by index.
class Decomposition
{
public:
    Decomposition();
    ~Decomposition();
    Decomposition(const Decomposition&) = delete;
    Decomposition& operator=(const Decomposition&) = delete;

    /// Corners of three floats each; false for a corner that is not finite
    /// (the triangle is left out).
    bool addTriangle(const float* p1, const float* p2, const float* p3);
    /// Replaces the hulls of an earlier compute; gives the hull count.
    std::uint32_t compute(const DecompositionSettings& settings);
    std::uint32_t hullCount() const { return std::uint32_t(mHulls.size()); }
    /// False past the hull count.
    bool hullResult(std::uint32_t index, HullResult& out) const;

private:
    struct Source;
    Source* mSource;
    std::vector<HullResult> mHulls;
};

/// Answers the operations give, while installed, whatever the points.
struct FakeAnswers
{
    float boxSides[3] = {1.0f, 1.0f, 1.0f};
    float boxMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float sphereCenter[3] = {0.0f, 0.0f, 0.0f};
    float sphereRadius = 1.0f;
    float capsuleRadius = 1.0f;
    float capsuleHeight = 1.0f;
    float capsuleMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float meshVolume = 1.0f;
};

/// Installs answers for its lifetime (the previous ones come back after).
class FakeAnswerScope
{
public:
    explicit FakeAnswerScope(const FakeAnswers& answers);
    ~FakeAnswerScope();
    FakeAnswerScope(const FakeAnswerScope&) = delete;
    FakeAnswerScope& operator=(const FakeAnswerScope&) = delete;

private:
    const FakeAnswers* mPrevious;
};
} // namespace ConvexKit
