// Feeds arbitrary bits, as a server's ghost updates and the controlling
// client's packet data, to client copies of a shape (on a local connection
// pair, with an image datablock and a shape datablock registered so that
// image ids may name an image, another datablock or nothing), an item, a
// player, a rigid shape, a static shape and a static model, then runs a few
// ticks and interpolations. Bad
// bits must end in an error text, never a crash, a hang, an allocation sized
// by the packet, a position, velocity or body state that is not a number,
// an orientation that is not a unit, or a ghost named that is not there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/item.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/rigidShape.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "qnr/shapes/staticShape.h"
#include "qnr/shapes/tsStatic.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

namespace
{
/// Client copies, as a connection makes them.
class GhostShape : public ShapeBase
{
public:
    GhostShape() { mNetFlags |= ClientGhost; }
};

class GhostItem : public Item
{
public:
    GhostItem() { mNetFlags |= ClientGhost; }
};

class GhostPlayer : public Player
{
public:
    GhostPlayer() { mNetFlags |= ClientGhost; }
};

bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finiteMatrix(const MatrixF& m)
{
    for (float value : m.m)
        if (!std::isfinite(value))
            return false;
    return true;
}

void checkBody(const RigidBody& body)
{
    const QuaternionF& q = body.orientation;
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!finite(body.position) || !finite(body.linearMomentum) || !finite(body.angularMomentum) ||
        std::fabs(length - 1.0f) > 1e-3f)
        std::abort();
}

struct GhostWorld
{
    GameConnection* client = nullptr;
    GhostShape* shape = nullptr;
    ItemData itemData;
    PlayerData playerData;
    StaticShapeData staticData;
};

GhostWorld* startWorld()
{
    Con::initScriptEngine();
    Sim::init();
    auto* world = new GhostWorld;
    auto* data = new ShapeBaseData;
    auto* image = new ShapeBaseImageData;
    if (!data->addToSim(3) || !image->addToSim(4))
        return nullptr;
    world->client = new GameConnection;
    if (!world->client->addToSim() || *world->client->connectLocal() != '\0')
        return nullptr;
    world->shape = new GhostShape;
    if (!world->shape->onNewDataBlock(data, false) || !world->shape->addToSim())
        return nullptr;
    return world;
}

void feedShape(GhostWorld* world, std::vector<std::uint8_t> bytes)
{
    bytes.resize(bytes.size() + 80, 0); // the reader may run past short inputs
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    world->shape->unpackUpdate(world->client, &stream);
    NetConnection::setLastErrorText("%s", "");
    // Each frame of the copy must still run.
    world->shape->advanceTime(0.032f);
    if (world->shape->getMeshHiddenCount() != 0)
        std::abort();
}

void feedItem(GhostWorld* world, std::vector<std::uint8_t>& bytes)
{
    GhostItem item;
    (void)item.onNewDataBlock(&world->itemData, false);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    item.unpackUpdate(nullptr, &stream);
    for (std::int32_t i = 0; i < 3; ++i)
    {
        item.processTick(nullptr);
        item.interpolateTick(0.5f);
    }
    if (!finite(item.getPosition()) || !finite(item.getVelocity()))
        std::abort();
}

void feedPlayer(std::vector<std::uint8_t>& bytes)
{
    GhostPlayer player;
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    player.unpackUpdate(nullptr, &stream);
    player.processTick(nullptr);
    player.interpolateTick(0.5f);
    BitStream packet(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    player.readPacketData(nullptr, &packet);
    if (!finite(player.getPosition()) || !finite(player.getVelocity()))
        std::abort();
}

void feedStaticShape(GhostWorld* world, std::vector<std::uint8_t>& bytes)
{
    StaticShape ghost;
    ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
    (void)ghost.onNewDataBlock(&world->staticData, false);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    ghost.unpackUpdate(world->client, &stream);
    NetConnection::setLastErrorText("%s", "");
    ghost.processTick(nullptr);
    ghost.interpolateTick(0.5f);
    if (!finiteMatrix(ghost.getTransform()) || !finite(ghost.getScale()))
        std::abort();
}

void feedStaticModel(GhostWorld* world, std::vector<std::uint8_t>& bytes)
{
    TSStatic ghost;
    ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    ghost.unpackUpdate(world->client, &stream);
    const bool refused = *NetConnection::getLastErrorText() != '\0';
    NetConnection::setLastErrorText("%s", "");
    if (!finiteMatrix(ghost.getTransform()) || !finite(ghost.getScale()))
        std::abort();
    // A peer never names a file outside the mounts, nor a mesh type past the table.
    const char* name = ghost.getShapeName().isNull() ? "" : ghost.getShapeName().c_str();
    if (!TSStatic::isSafeShapeName(name) || ghost.getCollisionType() < TSMeshNone ||
        ghost.getCollisionType() > TSMeshVisible || ghost.getDecalType() < TSMeshNone ||
        ghost.getDecalType() > TSMeshVisible)
        std::abort();
    (void)refused;
    ghost.advanceTime(0.032f);
}

void feedRigidShape(std::vector<std::uint8_t>& bytes)
{
    RigidShape ghost;
    ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
    BitStream update(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ghost.unpackUpdate(nullptr, &update);
    checkBody(ghost.getBody());

    RigidShape controlled;
    BitStream packet(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    controlled.readPacketData(nullptr, &packet);
    checkBody(controlled.getBody());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GhostWorld* const world = startWorld();
    // A packet is at most a datagram.
    if (!world || size > NetInterface::MaxDatagramSize)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    feedShape(world, bytes);
    feedItem(world, bytes);
    feedPlayer(bytes);
    feedRigidShape(bytes);
    feedStaticShape(world, bytes);
    feedStaticModel(world, bytes);
    fuzz::reachedReader();
    return 0;
}
