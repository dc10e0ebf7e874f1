// What the debris and physics shape tests share: a shape file with three
// collision boxes written into a mounted folder, the test physics back-end
// with both worlds, a client scene and an in-process client and server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneManager.h"
#include "support/mountedFolder.h"
#include "support/testPhysics.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"

namespace test
{
/// Nodes: root; armA with visA and the collision node ColA-1 below it;
/// visB with its collision node ColB-1 below it. A third collision mesh,
/// ColC, has no node of its own; a visible detail shows the same boxes.
/// With collision clear it has one visible box and no collision detail.
inline std::string physicsShapeBytes(bool collision)
{
    ShapeBuilder b;
    const std::int32_t root = b.node("root");
    const std::int32_t armA = b.node("armA", Point3F(1, 0, 0));
    const std::int32_t visA = b.node("visA");
    const std::int32_t colA = b.node("ColA-1");
    const std::int32_t visB = b.node("visB", Point3F(-1, 0, 0));
    const std::int32_t colB = b.node("ColB-1");
    b.shape->nodes[std::size_t(armA)].parentIndex = root;
    b.shape->nodes[std::size_t(visA)].parentIndex = armA;
    b.shape->nodes[std::size_t(colA)].parentIndex = armA;
    b.shape->nodes[std::size_t(visB)].parentIndex = root;
    b.shape->nodes[std::size_t(colB)].parentIndex = visB;
    const std::int32_t ss = b.subShape();
    if (collision)
    {
        b.object("ColA", colA, makeBoxMesh(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        b.object("ColB", colB, makeBoxMesh(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        b.object("ColC", root, makeBoxMesh(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        b.detail("detail2", ss, 2);
        b.detail("Collision-1", ss, -1);
    }
    else
    {
        b.object("visible", root, makeBoxMesh(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        b.detail("detail2", ss, 2);
    }
    b.shape->bounds = Box3F(Point3F(-2, -1, -1), Point3F(2, 1, 1));
    TSShape& shape = b.finish();
    const std::vector<std::uint8_t> bytes = writeShapeBytes(shape);
    return std::string(bytes.begin(), bytes.end());
}

class PhysicsObjectWorld
{
public:
    explicit PhysicsObjectWorld(const char* name) : folder(name), physics(name)
    {
        folder.write("pieces.dts", physicsShapeBytes(true));
        folder.write("solid.dts", physicsShapeBytes(false));
        mSavedScene = gClientSceneGraph;
        mSavedServerScene = gServerSceneGraph;
        gClientSceneGraph = &clientScene;
        gServerSceneGraph = &serverScene;
    }
    ~PhysicsObjectWorld()
    {
        gClientSceneGraph = mSavedScene;
        gServerSceneGraph = mSavedServerScene;
    }
    PhysicsObjectWorld(const PhysicsObjectWorld&) = delete;
    PhysicsObjectWorld& operator=(const PhysicsObjectWorld&) = delete;

    std::string shapePath(const char* file = "pieces.dts") const { return folder.path(file); }

    MountedFolder folder;
    ActiveTestPhysics physics;
    SceneManager clientScene{true};
    SceneManager serverScene{false};

private:
    SceneManager* mSavedScene = nullptr;
    SceneManager* mSavedServerScene = nullptr;
};
} // namespace test
