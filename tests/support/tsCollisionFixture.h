// Small shapes the collision tests build in memory: named nodes, sub-shapes
// of objects with one mesh each, and details over them; and a physics
// back-end that records the parts of the collision shapes it is asked for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsPlugin.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace test
{
/// A mesh of one frame over the positions, a triangle list of the indices.
inline TSMesh* makeTriangleMesh(const std::vector<Point3F>& positions,
                                const std::vector<std::uint32_t>& indices, std::uint32_t material = 0)
{
    auto* mesh = new TSMesh;
    mesh->positions = positions;
    mesh->normals.assign(positions.size(), Point3F(0, 0, 1));
    mesh->texCoords.assign(positions.size(), Point2F(0, 0));
    mesh->indices = indices;
    mesh->primitives.push_back({0, std::int32_t(indices.size()), material | MeshPrimitive::Triangles});
    mesh->frameVertexCount = std::int32_t(positions.size());
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->updateBounds();
    mesh->buildVertexArray();
    return mesh;
}

/// An axis-aligned box of 8 corners and 12 outward-facing triangles.
inline TSMesh* makeBoxMesh(const Point3F& min, const Point3F& max, std::uint32_t material = 0)
{
    std::vector<Point3F> p;
    for (int i = 0; i < 8; ++i)
        p.push_back(Point3F((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z));
    // Listed so that (b - a) x (c - a) points out of the box, then reversed:
    // shape files wind their faces the other way, (c - a) x (b - a) outwards.
    std::vector<std::uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                          2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    for (std::size_t i = 0; i < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
    return makeTriangleMesh(p, indices, material);
}

struct ShapeBuilder
{
    std::unique_ptr<TSShape> shape = std::make_unique<TSShape>();

    std::int32_t name(const char* text)
    {
        shape->names.push_back(String(text));
        return std::int32_t(shape->names.size()) - 1;
    }
    std::int32_t node(const char* text, const Point3F& translation = Point3F(0, 0, 0))
    {
        shape->nodes.push_back({name(text), -1});
        shape->defaultRotations.push_back(Quat16());
        shape->defaultTranslations.push_back(translation);
        return std::int32_t(shape->nodes.size()) - 1;
    }
    /// A new sub-shape that the following objects belong to.
    std::int32_t subShape()
    {
        shape->subShapeFirstNode.push_back(0);
        shape->subShapeNumNodes.push_back(std::int32_t(shape->nodes.size()));
        shape->subShapeFirstObject.push_back(std::int32_t(shape->objects.size()));
        shape->subShapeNumObjects.push_back(0);
        return std::int32_t(shape->subShapeFirstObject.size()) - 1;
    }
    /// An object of the last sub-shape with one mesh (owned by the shape).
    std::int32_t object(const char* text, std::int32_t nodeIndex, TSMesh* mesh)
    {
        shape->objects.push_back({name(text), 1, std::int32_t(shape->meshes.size()), nodeIndex});
        shape->meshes.push_back(mesh);
        shape->objectStates.push_back(TSShape::ObjectState());
        ++shape->subShapeNumObjects.back();
        return std::int32_t(shape->objects.size()) - 1;
    }
    std::int32_t detail(const char* text, std::int32_t subShapeIndex, float size)
    {
        TSShape::Detail d;
        d.nameIndex = name(text);
        d.subShapeNum = subShapeIndex;
        d.objectDetailNum = 0;
        d.size = size;
        shape->details.push_back(d);
        return std::int32_t(shape->details.size()) - 1;
    }
    TSShape& finish()
    {
        shape->rebuildTables();
        return *shape;
    }
};

/// The bytes of a shape file of one box, shown and used as its collision
/// detail.
inline std::string collisionBoxShapeBytes(const Point3F& min, const Point3F& max)
{
    ShapeBuilder b;
    const std::int32_t root = b.node("root");
    const std::int32_t ss = b.subShape();
    b.object("Col", root, makeBoxMesh(min, max));
    b.detail("detail2", ss, 2);
    b.detail("Collision-1", ss, -1);
    b.shape->bounds = Box3F(min, max);
    const std::vector<std::uint8_t> bytes = writeShapeBytes(b.finish());
    return std::string(bytes.begin(), bytes.end());
}

/// One part a recording collision shape was given.
struct RecordedPart
{
    std::string kind;
    float radius = 0.0f;
    float height = 0.0f;
    Point3F halfExtents{0, 0, 0};
    std::uint32_t count = 0;
    MatrixF transform = MatrixF(true);
};

class RecordingCollision : public PhysicsCollisionShape
{
public:
    void addPlane(const float*) override { parts.push_back({"plane"}); }
    void addBox(const Point3F& halfExtents, const MatrixF& xfm) override
    {
        parts.push_back({"box", 0, 0, halfExtents, 0, xfm});
    }
    void addSphere(float radius, const MatrixF& xfm) override
    {
        parts.push_back({"sphere", radius, 0, {}, 0, xfm});
    }
    void addCapsule(float radius, float height, const MatrixF& xfm) override
    {
        parts.push_back({"capsule", radius, height, {}, 0, xfm});
    }
    bool addConvex(const Point3F* points, std::uint32_t count, const MatrixF& xfm) override
    {
        parts.push_back({"convex", 0, 0, {}, count, xfm});
        hullPoints.assign(points, points + count);
        return true;
    }
    bool addTriangleMesh(const Point3F* vertices, std::uint32_t vertexCount, const std::uint32_t*,
                         std::uint32_t triangleCount, const MatrixF& xfm) override
    {
        parts.push_back({"mesh", 0, 0, {}, triangleCount, xfm});
        meshPoints.assign(vertices, vertices + vertexCount);
        return true;
    }
    void addHeightfield(const std::uint16_t*, const bool*, std::uint32_t, float, const MatrixF&) override
    {
        parts.push_back({"heightfield"});
    }

    std::vector<RecordedPart> parts;
    std::vector<Point3F> hullPoints;
    std::vector<Point3F> meshPoints;
};

class RecordingPhysics : public PhysicsPlugin
{
public:
    PhysicsCollisionShape* createCollision() override { return new RecordingCollision; }
    static PhysicsPlugin* create() { return new RecordingPhysics; }
};

/// Registers and activates the recording back-end for its lifetime; the
/// registry and the active plug-in are as they were afterwards.
class ActiveRecordingPhysics
{
public:
    explicit ActiveRecordingPhysics(const char* name) : mName(name)
    {
        PhysicsPlugin::registerPlugin(String(name), &RecordingPhysics::create);
        mActive = PhysicsPlugin::activate(String(name));
    }
    ~ActiveRecordingPhysics()
    {
        if (PhysicsPlugin::getSingleton())
            PhysicsPlugin::getSingleton()->destroy();
        PhysicsPlugin::getRegistry().erase(String(mName.c_str()).toLower().c_str());
    }
    ActiveRecordingPhysics(const ActiveRecordingPhysics&) = delete;
    ActiveRecordingPhysics& operator=(const ActiveRecordingPhysics&) = delete;
    bool active() const { return mActive; }

private:
    std::string mName;
    bool mActive = false;
};
} // namespace test
