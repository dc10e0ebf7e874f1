// Buildings for the building and map tests: a shape made in memory from
// named box meshes and named nodes, written into a mounted folder, and a
// world (script engine, kernel, scenes, game systems, a map) that makes
// GameBuildingData datablocks of such shapes and places buildings of them.
// Everything made is deleted with the world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/sim/dataBlock.h"
#include "console/simTestSupport.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace test
{
struct BuildingMesh
{
    std::string name;
    Box3F box;
};

struct BuildingNode
{
    std::string name;
    Point3F position;
};

/// A triangle box mesh filling box.
inline TSMesh* makeBuildingBoxMesh(const Box3F& box)
{
    auto* mesh = new TSMesh;
    for (std::int32_t i = 0; i < 8; ++i)
    {
        const Point3F p((i & 1) ? box.maxExtents.x : box.minExtents.x,
                        (i & 2) ? box.maxExtents.y : box.minExtents.y,
                        (i & 4) ? box.maxExtents.z : box.minExtents.z);
        mesh->positions.push_back(p);
        mesh->normals.push_back(Point3F(0, 0, 1));
        mesh->texCoords.push_back(Point2F(0, 0));
    }
    const std::uint32_t faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& face : faces)
        for (std::uint32_t v : face)
            mesh->indices.push_back(v);
    mesh->primitives.push_back({0, 36, 0 | MeshPrimitive::Triangles});
    mesh->frameVertexCount = 8;
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->buildTangents(mesh->positions, mesh->normals);
    mesh->updateBounds();
    return mesh;
}

/// One sub-shape, one detail; every mesh object hangs on the root node,
/// the named nodes are its children at their rest positions.
inline std::unique_ptr<TSShape> makeBuildingShape(const std::vector<BuildingMesh>& meshes,
                                                  const std::vector<BuildingNode>& nodes)
{
    auto shape = std::make_unique<TSShape>();
    shape->names.push_back(String("Root"));
    shape->names.push_back(String("detail1"));
    shape->nodes.push_back({0, -1});
    shape->defaultTranslations.push_back(Point3F(0, 0, 0));
    for (const BuildingNode& node : nodes)
    {
        shape->names.push_back(String(node.name.c_str()));
        shape->nodes.push_back({std::int32_t(shape->names.size() - 1), 0});
        shape->defaultTranslations.push_back(node.position);
    }
    shape->defaultRotations.assign(shape->nodes.size(), Quat16());
    Box3F bounds(-1, -1, -1, 1, 1, 1);
    for (const BuildingMesh& mesh : meshes)
    {
        std::int32_t nameIndex = shape->findNameIndex(String(mesh.name.c_str()));
        if (nameIndex < 0)
        {
            shape->names.push_back(String(mesh.name.c_str()));
            nameIndex = std::int32_t(shape->names.size() - 1);
        }
        shape->objects.push_back({nameIndex, 1, std::int32_t(shape->meshes.size()), 0});
        shape->meshes.push_back(makeBuildingBoxMesh(mesh.box));
        bounds.extend(mesh.box);
    }
    shape->objectStates.assign(shape->objects.size(), TSShape::ObjectState());
    shape->subShapeFirstNode = {0};
    shape->subShapeNumNodes = {std::int32_t(shape->nodes.size())};
    shape->subShapeFirstObject = {0};
    shape->subShapeNumObjects = {std::int32_t(shape->objects.size())};
    TSShape::Detail detail;
    detail.nameIndex = 1;
    detail.size = 1.0f;
    shape->details.push_back(detail);
    shape->radius = 100.0f;
    shape->tubeRadius = 100.0f;
    shape->center = Point3F(0, 0, 0);
    shape->bounds = bounds;
    shape->updateDetailLookup();
    shape->rebuildTables();
    return shape;
}

/// Mesh names of a building of floors 1..count (base marker, interior,
/// exterior each) and a roof, each a thin slab at its floor's height.
inline std::vector<BuildingMesh> floorDisplayMeshes(std::int32_t count)
{
    std::vector<BuildingMesh> meshes = {{"ROOF", Box3F(-4, -4, 12, 4, 4, 12.5f)}};
    for (std::int32_t n = 1; n <= count; ++n)
    {
        const float z = float(n - 1) * 3.0f;
        const std::string prefix = "FLOOR" + std::to_string(n) + "_";
        meshes.push_back({prefix + "BASE1_", Box3F(-4, -4, z, 4, 4, z + 0.2f)});
        meshes.push_back({prefix + "INTERIOR_TABLE", Box3F(-1, -1, z, 1, 1, z + 1.0f)});
        meshes.push_back({prefix + "EXTERIOR_SIGN", Box3F(4, -1, z, 4.2f, 1, z + 1.0f)});
    }
    return meshes;
}

class BuildingWorld
{
public:
    BuildingWorld() : mFolder("bldworld") { gGameMap->setGridSize(64, 64, 5); }
    ~BuildingWorld()
    {
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        CGameMap::objectRenderStates().clear();
    }
    BuildingWorld(const BuildingWorld&) = delete;
    BuildingWorld& operator=(const BuildingWorld&) = delete;

    /// A preloaded, registered datablock of a shape of those meshes and
    /// nodes; null (after a test failure) when it does not load.
    GameBuildingData* datablock(const std::vector<BuildingMesh>& meshes,
                                const std::vector<BuildingNode>& nodes)
    {
        const std::string file = "b" + std::to_string(mMade.size()) + ".dts";
        std::unique_ptr<TSShape> shape = makeBuildingShape(meshes, nodes);
        const std::vector<std::uint8_t> bytes = writeShapeBytes(*shape);
        mFolder.write(file, std::string(bytes.begin(), bytes.end()));
        auto* data = new GameBuildingData();
        data->shapeName = StringTable::get().insert(mFolder.path(file).c_str());
        // An id of the datablock range, as the ghost updates carry it.
        EXPECT_TRUE(data->addToSim(SimObjectId(SimDataBlock::FirstId + 1000 + mDatablocks++)));
        mMade.emplace_back(data);
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        return data;
    }

    /// A building added to the server scene at the position.
    GameBuilding* place(GameBuildingData* data, const Point3F& position, const char* name = nullptr)
    {
        auto* building = new GameBuilding();
        EXPECT_TRUE(building->setDataBlock(data));
        if (name)
            building->assignName(name);
        EXPECT_TRUE(building->addToSim());
        mMade.emplace_back(building);
        MatrixF transform(true);
        transform.setPosition(position);
        building->setTransform(transform);
        return building;
    }

    template <class T>
    T* keep(T* object)
    {
        mMade.emplace_back(object);
        return object;
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    SceneManagers mScenes;
    CGameSystems mSystems;
    MountedFolder mFolder;

private:
    std::vector<SimObjectPtr<SimObject>> mMade;
    std::uint32_t mDatablocks = 0;
};
} // namespace test
