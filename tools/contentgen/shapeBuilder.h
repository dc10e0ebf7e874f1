// Putting a shape together object by object for the shape writer: names,
// a node tree, objects with one mesh slot per detail (a visible detail and,
// where asked, a collision detail), materials, sequences with triggers.
// Rigid meshes lie in their node's space; skin meshes in the shape's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contentOutput.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "ts/tsShape.h"

class TSMesh;
class TSSkinMesh;

namespace contentgen
{
/// Boxes, quads and triangle lists gathered into one mesh, finished with
/// one primitive.
class MeshGeometry
{
public:
    /// A box standing on base (its bottom centre) with half extents.
    void box(const Point3F& base, const Point3F& half);
    /// A box around centre along three half axes, a right-handed frame
    /// (x cross y points along z).
    void orientedBox(const Point3F& centre, const Point3F& x, const Point3F& y, const Point3F& z);
    /// What follows is drawn with the material and bound to the bone, an
    /// index into the bones a skin is made with (by default 0 and 0).
    void part(std::uint32_t material, std::uint32_t bone);
    /// A quad facing up at height z from (x0, y0) to (x1, y1).
    void floor(float x0, float y0, float x1, float y1, float z);
    /// Triangles over the points (three indices each, counted from the
    /// first point), each point's normal pointing away from the origin.
    void triangles(const std::vector<Point3F>& points, const std::vector<std::uint32_t>& indices);
    TSMesh* rigid(std::uint32_t material) const;
    /// Every vertex bound wholly to the node; bindAt is the node's
    /// position in the shape when bound.
    TSSkinMesh* skin(std::uint32_t material, std::int32_t node, const Point3F& bindAt) const;
    struct Bone
    {
        std::int32_t node;
        /// The node's position in the shape when bound.
        Point3F bindAt;
    };
    /// Every vertex bound wholly to the bone of its part; one primitive per
    /// material, in the order the parts first name them.
    TSSkinMesh* skin(const std::vector<Bone>& bones) const;
    bool empty() const { return mPositions.empty(); }

private:
    void face(const Point3F& centre, const Point3F& normal, const Point3F& right, const Point3F& up);
    void addVertex(const Point3F& position, const Point3F& normal, const Point2F& texCoord);
    std::vector<Point3F> mPositions, mNormals;
    std::vector<Point2F> mTexCoords;
    std::vector<std::uint32_t> mIndices;
    /// Per vertex, the bone of its part; per triangle, its material.
    std::vector<std::uint32_t> mVertexBones, mTriangleMaterials;
    std::uint32_t mMaterial = 0, mBone = 0;
};

class ShapeBuilder
{
public:
    /// With collision the shape gets the detail "Collision-1" beside its
    /// visible one, and every object a slot for it.
    explicit ShapeBuilder(bool collision);

    std::int32_t name(const std::string& text);
    std::int32_t node(const std::string& nodeName, std::int32_t parent, const Point3F& translation);
    /// The node's position in the shape at rest.
    Point3F nodePosition(std::int32_t node) const;
    /// Takes the meshes, one per detail (null for none).
    void object(const std::string& objectName, std::int32_t node, TSMesh* visible,
                TSMesh* collision = nullptr);
    std::uint32_t material(const std::string& materialName);
    /// A slot of its own for the material, even when another slot names it:
    /// a shape instance re-textures one slot for every mesh drawn with it.
    std::uint32_t separateMaterial(const std::string& materialName);
    /// Widens the shape's bounds to the box between the corners (in the
    /// shape's space), beside its meshes at rest.
    void includeInBounds(const Point3F& corner, const Point3F& otherCorner);

    struct Key
    {
        float pos;
        std::int32_t trigger;
    };
    /// A sequence of two keyframes turning the node about z from fromAngle
    /// to angle radians, with triggers at positions 0..1.
    void sequence(const std::string& sequenceName, float duration, bool cyclic, std::int32_t node,
                  float angle, const std::vector<Key>& triggers, float fromAngle = 0.0f);

    /// An imposter detail: pictures of the visible detail taken when the
    /// game first loads the shape, drawn in its place below its size.
    struct Billboard
    {
        float size;
        std::int32_t dim;
        std::int32_t equatorSteps;
        std::int32_t polarSteps;
        float polarAngle;
        bool includePoles;
    };
    /// The visible detail's size in pixels (by default 2, so it stays) and
    /// an imposter detail after it.
    void details(float visibleSize, const Billboard& billboard);

    /// Finishes the shape (bounds, tables) and adds its file.
    void write(ContentOutput& out, const std::string& relative);

private:
    TSShape mShape;
    bool mCollision;
    float mVisibleSize = 2.0f;
    bool mHasBillboard = false;
    Billboard mBillboard{};
    std::vector<TSMesh*> mVisible, mCollisionMeshes;
    std::vector<std::int32_t> mObjectNodes;
    Box3F mExtraBounds{Point3F(1e9f, 1e9f, 1e9f), Point3F(-1e9f, -1e9f, -1e9f)};
};
} // namespace contentgen
