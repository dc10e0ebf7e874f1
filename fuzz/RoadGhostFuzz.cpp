// Feeds arbitrary bytes, as a server's messages, to a client road or river
// over a flat terrain: the first byte's bit 0x40 chooses a river, else its
// top bit a mesh road (set) or a decal road, its lowest bit a ghost update
// (clear) or a node-list chunk read and processed on a connection to the
// server (set). An update
// must never be read past its end, leave a batch size or texture length that
// divides by zero, or address vertices beyond 16-bit indices; a chunk never
// allocates for more nodes than the wire allows. The client's store keeps
// what earlier inputs left, and never holds more lists, nodes or waiting
// notifications than a connection may; a refused input drops the connection
// as the game does, which leaves the store empty. A mesh road never keeps a node that is not finite
// nor a surface past 16-bit indices; a river neither, nor a length that divides
// by zero, nor a far mesh or near grid past 16-bit indices.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "environment/decalRoad.h"
#include "environment/meshRoad.h"
#include "environment/nodeListManager.h"
#include "environment/river.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
/// The client's end of a connection, as far as chunk processing asks.
class RoadFuzzServerLink : public NetConnection
{
public:
    RoadFuzzServerLink() { setIsConnectionToServer(); }
};

struct RoadGhostWorld
{
    RoadGhostWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        gClientNodeListManager = new NodeListManager(false);
        gServerNodeListManager = new NodeListManager(true);

        auto* file = new TerrainFile;
        file->setSize(32);
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 32; ++x)
                file->setHeight(x, y, TerrainFile::metresToHeight(5.0f));
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("memory/roadGhostFuzz.ter"), file);
        terrain = new TerrainBlock();
        terrain->setNetFlags(terrain->getNetFlags() | NetObject::ClientGhost);
        terrain->setFile(handle);
        terrain->setSquareSize(4.0f);
        terrain->_updateBounds();
        terrain->setTypeMask(TerrainObjectType);
        gClientSceneGraph->registerSceneObject(terrain);

        MatrixF camera(true);
        camera.setPosition(Point3F(64.0f, -40.0f, 60.0f));
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 3000.0f, camera);
        view = camera;
        view.inverse();
        pass = new RenderPassManager;
        (void)pass->addToSim();
    }
    GFXNullDevice* device;
    TerrainBlock* terrain;
    ViewFrustum frustum;
    MatrixF view{true};
    RenderPassManager* pass;
    RoadFuzzServerLink link;
};

// Updates and chunks arrive in datagrams, which the network layer takes up to this size.
constexpr std::size_t kMaxInputBytes = 65536;

/// The store's promise, after every input.
void checkStore(const void* link)
{
    const NodeListManager& store = *gClientNodeListManager;
    if (store.getListCount() > NodeListManager::kMaxPendingLists ||
        store.getStoredNodeCount() > NodeListManager::kMaxPendingNodes ||
        store.getNotifyCount() > NodeListManager::kMaxWaitingNotifies)
        std::abort();
    if (NetConnection::getLastErrorText()[0] == '\0')
        return;
    gClientNodeListManager->onConnectionEnded(link);
    if (store.getListCount() != 0 || store.getNotifyCount() != 0)
        std::abort();
    NetConnection::setLastErrorText("%s", "");
}

/// Every number on its own: a sum of large finite values overflows.
bool finiteNode(const SolidNode& node)
{
    for (const float v : {node.point.x, node.point.y, node.point.z, node.width, node.depth, node.normal.x,
                          node.normal.y, node.normal.z})
        if (!std::isfinite(v))
            return false;
    return true;
}

void checkRoad(const DecalRoad& road)
{
    if (road.mSegmentsPerBatch < 1 || !(road.mTextureLength >= DecalRoad::kMinTextureLength))
        std::abort();
    if (road.getVertexCount() > DecalRoad::kMaxVertices || road.getEdges().size() > DecalRoad::kMaxEdges)
        std::abort();
    for (const RoadBatch& batch : road.getBatches())
        if (batch.endVert >= road.getVertexCount() || batch.endIndex >= road.getTriangleCount() * 3)
            std::abort();
}
void checkMeshRoad(const MeshRoad& road)
{
    if (!(road.mTextureLength >= MeshRoad::kMinTextureLength) ||
        road.getSlices().size() > MeshRoad::kMaxSlices)
        std::abort();
    for (std::uint32_t surface = 0; surface < MeshRoad::SurfaceCount; ++surface)
        if (road.getVertexCount(surface) > MeshRoad::kMaxVertices)
            std::abort();
    for (const MeshRoadNode& node : road.getNodes())
        if (!finiteNode(node))
            std::abort();
}

void checkRiver(const River& river)
{
    if (river.getLowVertCount() > River::kMaxLowVertices || river.getSlices().size() > River::kMaxSlices)
        std::abort();
    if (river.getHighVertexBuffer().getPointer() && river.getHighVertCount() > River::kMaxHighVertices)
        std::abort();
    if (!(river.usedSegmentLength() >= River::kMinSegmentLength) ||
        !(river.usedSubdivideLength() >= River::kMinDivisionSize))
        std::abort();
    for (const RiverNode& node : river.getNodes())
        if (!finiteNode(node))
            std::abort();
}

/// A client river takes the update before and after registration, then
/// answers the water queries and draws a frame's batches.
void fuzzRiverUpdate(RoadGhostWorld& world, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    auto* river = new River();
    river->setNetFlags(river->getNetFlags() | NetObject::ClientGhost);
    river->unpackUpdate(&world.link, &stream);
    if (!river->addToSim())
        std::abort();
    checkRiver(*river);
    std::vector<std::uint8_t> again(data, data + size);
    BitStream second(again.data(), static_cast<std::int32_t>(again.size()));
    river->unpackUpdate(&world.link, &second);
    checkRiver(*river);
    const Point3F probe = river->getTransform().getPosition();
    (void)river->isPointSubmerged(probe);
    (void)river->submergedFraction(Box3F(probe - Point3F(1, 1, 1), probe + Point3F(1, 1, 1)));
    (void)river->surfaceHeightAt(Point2F(probe.x, probe.y));
    river->buildRenderBatches(probe);
    if (!river->getHighBatches().empty())
        river->buildHighDetailBuffers();
    checkRiver(*river);
    river->deleteObject();
}

/// A client mesh road takes the update before and after registration.
void fuzzMeshRoadUpdate(RoadGhostWorld& world, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    auto* road = new MeshRoad();
    road->setNetFlags(road->getNetFlags() | NetObject::ClientGhost);
    road->unpackUpdate(&world.link, &stream);
    if (!road->addToSim())
        std::abort();
    checkMeshRoad(*road);
    std::vector<std::uint8_t> again(data, data + size);
    BitStream second(again.data(), static_cast<std::int32_t>(again.size()));
    road->unpackUpdate(&world.link, &second);
    checkMeshRoad(*road);
    {
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 64, 64), world.frustum, world.view, MatrixF(true)),
                               world.pass);
        road->prepareRender(&state);
        world.pass->clearFrame();
    }
    road->deleteObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RoadGhostWorld world;
    if (size < 1 || size > kMaxInputBytes)
        return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const bool river = (data[0] & 0x40) != 0;
    const bool meshRoad = (data[0] & 0x80) != 0;

    if (river && data[0] % 2 == 0)
        fuzzRiverUpdate(world, data + 1, size - 1);
    else if (meshRoad && !river && data[0] % 2 == 0)
        fuzzMeshRoadUpdate(world, data + 1, size - 1);
    else if (!river && data[0] % 2 == 0)
    {
        auto* road = new DecalRoad();
        road->setNetFlags(road->getNetFlags() | NetObject::ClientGhost);
        // The first update comes before registration, the next ones after.
        road->unpackUpdate(&world.link, &stream);
        if (!road->addToSim())
            std::abort();
        checkRoad(*road);
        std::vector<std::uint8_t> again(data + 1, data + size);
        BitStream second(again.data(), static_cast<std::int32_t>(again.size()));
        road->unpackUpdate(&world.link, &second);
        checkRoad(*road);
        {
            SceneRenderState state(
                gClientSceneGraph, SPT_Diffuse,
                SceneCameraView(RectI(0, 0, 64, 64), world.frustum, world.view, MatrixF(true)), world.pass);
            road->prepareRender(&state);
            world.pass->clearFrame();
        }
        road->deleteObject();
    }
    else
    {
        NodeListEvent* event = river      ? static_cast<NodeListEvent*>(new RiverNodeEvent())
                               : meshRoad ? static_cast<NodeListEvent*>(new MeshRoadNodeEvent())
                                          : static_cast<NodeListEvent*>(new DecalRoadNodeEvent());
        event->addRef();
        event->unpack(&world.link, &stream);
        if (event->mNodeList && (event->mNodeList->size() > NodeListEvent::kChunkNodes ||
                                 event->mTotalNodes > NodeListEvent::kMaxTotalNodes))
            std::abort();
        event->process(&world.link);
        event->release();
    }
    checkStore(&world.link);
    fuzz::reachedReader();
    return 0;
}
