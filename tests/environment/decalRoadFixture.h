// A world for the decal road tests: script engine, kernel, scene managers,
// a recording device, a material manager, the node-list managers, flat
// terrain blocks standing in the server and the client scene, and roads
// made on either side. Everything made is deleted with the world.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "environment/decalRoad.h"
#include "environment/nodeListManager.h"
#include "materials/materialManager.h"
#include "math/mMatrix.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/testMaterial.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace test
{
/// The two node-list managers of a running module, for one test.
struct NodeListManagers
{
    NodeListManagers() : mClient(gClientNodeListManager), mServer(gServerNodeListManager)
    {
        gClientNodeListManager = new NodeListManager(false);
        gServerNodeListManager = new NodeListManager(true);
    }
    ~NodeListManagers()
    {
        delete gClientNodeListManager;
        delete gServerNodeListManager;
        gClientNodeListManager = mClient;
        gServerNodeListManager = mServer;
    }
    NodeListManagers(const NodeListManagers&) = delete;
    NodeListManagers& operator=(const NodeListManagers&) = delete;

private:
    NodeListManager* mClient;
    NodeListManager* mServer;
};

/// The road globals as they were, restored at the end of a test.
struct RoadGlobals
{
    ~RoadGlobals()
    {
        DecalRoad::smEditorOpen = editorOpen;
        DecalRoad::smShowRoad = showRoad;
        DecalRoad::smDiscardAll = discardAll;
        DecalRoad::smShowBatches = showBatches;
        DecalRoad::smUpdateDelay = updateDelay;
    }
    bool editorOpen = DecalRoad::smEditorOpen;
    bool showRoad = DecalRoad::smShowRoad;
    bool discardAll = DecalRoad::smDiscardAll;
    bool showBatches = DecalRoad::smShowBatches;
    std::int32_t updateDelay = DecalRoad::smUpdateDelay;
};

struct RoadWorld
{
    ScriptEngine engine;
    SimKernel kernel;
    SceneManagers scenes;
    GFXRecordingDevice device;
    MaterialManager materials;
    NodeListManagers lists;
    RoadGlobals globals;
    std::vector<std::unique_ptr<TerrainBlock>> terrains;
    std::vector<SceneManager*> terrainScenes;
    std::vector<SimObjectPtr<SimObject>> made;

    ~RoadWorld()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        for (std::size_t i = 0; i < terrains.size(); ++i)
            terrainScenes[i]->unregisterSceneObject(terrains[i].get());
    }

    /// A flat terrain at height of size x size samples, squares squareSize
    /// apart, its corner at origin; one block in each scene (the client's a
    /// ghost), both of one name.
    void flatTerrain(const std::string& name, float height, const Point3F& origin = Point3F(0, 0, 0),
                     std::uint32_t size = 64, float squareSize = 2.0f)
    {
        for (SceneManager* scene : {gServerSceneGraph, gClientSceneGraph})
        {
            auto* file = new TerrainFile;
            file->setSize(size);
            for (std::uint32_t y = 0; y < size; ++y)
                for (std::uint32_t x = 0; x < size; ++x)
                    file->setHeight(x, y, TerrainFile::metresToHeight(height));
            file->_buildGridMap();
            Resource<TerrainFile> handle;
            const std::string path = "memory/" + name + (scene == gServerSceneGraph ? "S" : "C") + ".ter";
            handle.assignAndCreate(ResourceManager::get().load(path.c_str()), file);
            auto block = std::make_unique<TerrainBlock>();
            if (scene == gClientSceneGraph)
                block->setNetFlags(block->getNetFlags() | NetObject::ClientGhost);
            block->setFile(handle);
            block->setSquareSize(squareSize);
            block->_updateBounds();
            MatrixF at(true);
            at.setPosition(origin);
            block->setTransform(at);
            block->setTypeMask(TerrainObjectType);
            scene->registerSceneObject(block.get());
            terrains.push_back(std::move(block));
            terrainScenes.push_back(scene);
        }
    }
    TerrainBlock* serverTerrain() const { return terrains[0].get(); }
    TerrainBlock* clientTerrain() const { return terrains[1].get(); }

    /// A registered material of that name.
    TestMaterial* material(const char* name)
    {
        auto* made_ = new TestMaterial;
        made_->assignName(name);
        EXPECT_TRUE(made_->addToSim());
        made.emplace_back(made_);
        return made_;
    }

    /// A registered server road with the nodes (x, y, z, width).
    DecalRoad* road(const std::vector<RoadNode>& nodes, const char* materialName = nullptr,
                    std::int32_t segmentsPerBatch = 10)
    {
        auto* road = new DecalRoad();
        for (const RoadNode& node : nodes)
            (void)road->appendNode(node.point, node.width);
        if (materialName)
            road->mMaterial = materialName;
        road->mSegmentsPerBatch = segmentsPerBatch;
        EXPECT_TRUE(road->addToSim());
        made.emplace_back(road);
        return road;
    }

    /// The client copy of a server object as a new ghost gets it: the first
    /// update with every bit (nodes inline), read into copy before its
    /// registration. The update must read cleanly.
    template <class Copy>
    Copy* ghostInto(NetObject* server, Copy* copy)
    {
        std::vector<std::uint8_t> bytes(1 << 20);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)server->packUpdate(nullptr, 0xFFFFFFFFu, &out);
        BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
        copy->setNetFlags(copy->getNetFlags() | NetObject::ClientGhost);
        copy->unpackUpdate(nullptr, &in);
        EXPECT_FALSE(in.hasError());
        EXPECT_TRUE(copy->addToSim());
        made.emplace_back(copy);
        return copy;
    }
    DecalRoad* ghost(DecalRoad* server) { return ghostInto(server, new DecalRoad()); }

    /// A server road and its client copy.
    DecalRoad* clientRoad(const std::vector<RoadNode>& nodes, const char* materialName = nullptr,
                          std::int32_t segmentsPerBatch = 10)
    {
        return ghost(road(nodes, materialName, segmentsPerBatch));
    }
};

/// n + 1 nodes in a straight line along x from (x0, y), spacing apart, width wide.
inline std::vector<RoadNode> straightNodes(std::uint32_t n, float x0, float y, float spacing, float width)
{
    std::vector<RoadNode> nodes;
    for (std::uint32_t i = 0; i <= n; ++i)
    {
        RoadNode node;
        node.point = Point3F(x0 + spacing * float(i), y, 0.0f);
        node.width = width;
        nodes.push_back(node);
    }
    return nodes;
}
} // namespace test
