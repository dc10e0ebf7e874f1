// TriangleTree: a bounding-box tree over the triangles of one mesh, the
// engine's triangle collision library. It answers two questions: which
// triangles touch an axis-aligned box (an exact triangle-box test, boxes
// that only touch count), and which front-facing triangle a ray hits first,
// with the hit distance and the barycentric u, v of the hit.
//
// Contract: a built tree keeps its own copy of the triangles' corners, so the
// arrays it was built from may go. Triangles with a corner that is not a
// finite number are never reported; degenerate and zero-area triangles are
// never hit by a ray. A tree is read-only after build and may be queried
// from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mPoint3.h"

/// One triangle of a mesh interface: three vertex indices and the material
/// index the caller keeps with it.
struct TreeTriangle
{
    std::uint32_t v[3] = {0, 0, 0};
    std::uint32_t material = 0;
};

/// What a tree is built over: the caller's triangle and vertex arrays.
struct TreeMeshInterface
{
    const TreeTriangle* triangles = nullptr;
    std::uint32_t triangleCount = 0;
    const Point3F* vertices = nullptr;
    std::uint32_t vertexCount = 0;
};

/// The closest hit of a ray: the triangle's index in the mesh interface,
/// the distance along the unit direction, and the weights of corners 1
/// and 2 at the hit point.
struct TreeRayHit
{
    std::uint32_t triangle = 0;
    float distance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

class TriangleTree
{
public:
    /// Builds the tree; a triangle naming a vertex beyond the vertex count,
    /// or with a corner that is not finite, is left out. An empty mesh gives
    /// an empty tree that reports nothing. Returns false only for a mesh
    /// interface without arrays for its counts.
    [[nodiscard]] bool build(const TreeMeshInterface& mesh);
    bool isBuilt() const { return mBuilt; }
    std::uint32_t triangleCount() const { return mTriangleCount; }

    /// Appends to out the indices of the triangles touching the box given by
    /// its centre and half extents (each triangle once, in tree order).
    /// Returns whether any was appended.
    bool collideBox(const Point3F& center, const Point3F& halfExtents, std::vector<std::uint32_t>& out) const;

    /// The closest triangle the ray from origin along the unit direction
    /// hits within maxDistance (inclusive). With cull set, a triangle is hit
    /// only from its front, where (c1 - c0) x (c2 - c0) faces the origin.
    /// Equal distances go to the lower triangle index.
    bool closestHit(const Point3F& origin, const Point3F& unitDirection, float maxDistance, bool cull,
                    TreeRayHit& hit) const;

    /// The exact tests the tree runs on its candidates; brute-force scans
    /// that must agree with the tree use them too. The box is given by its
    /// corners min = centre - half and max = centre + half.
    static bool triangleTouchesBox(const Point3F& a, const Point3F& b, const Point3F& c,
                                   const Point3F& boxMin, const Point3F& boxMax);
    /// A ray hit also needs its computed point near the triangle's box, which
    /// refuses the distances rounding gives rays nearly in its plane.
    static bool rayHitsTriangle(const Point3F& origin, const Point3F& direction, const Point3F& a,
                                const Point3F& b, const Point3F& c, bool cull, float& t, float& u, float& v);

private:
    struct Node
    {
        float min[3];
        float max[3];
        /// A leaf's first triangle slot, or an inner node's first child
        /// (the second follows it).
        std::uint32_t first;
        /// Triangles of a leaf; 0 for an inner node.
        std::uint32_t count;
    };
    /// A triangle's corners in leaf order, with its index in the mesh.
    struct Corners
    {
        Point3F p[3];
        std::uint32_t index;
    };

    std::vector<Node> mNodes;
    std::vector<Corners> mTriangles;
    std::uint32_t mTriangleCount = 0;
    bool mBuilt = false;
};
