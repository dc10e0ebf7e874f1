// Feeds arbitrary bits to SceneObject::unpackUpdate of a client ghost on a
// local connection pair that holds two ghosted scene objects, so that mount
// sections may name real ghosts, missing ones, the object itself or a mount
// cycle. Bad bits must end in an error text, never a crash, a hang or a
// cycle in the mount chain. An odd second bit of the first byte feeds a
// client copy of a combat area instead, whose tile texts must parse without
// a crash whatever their length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "qv/combat/combatSettings.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"

namespace
{
class GhostCombatSettings : public CombatSettings
{
public:
    GhostCombatSettings() { mNetFlags |= ClientGhost; }
};

struct SceneGhostFuzzPair
{
    GameConnection* client = nullptr;
    NetConnection* server = nullptr;
    SceneObject* ghosts[2] = {nullptr, nullptr};
};

SceneObject* makeGhostable()
{
    auto* object = new SceneObject;
    object->setNetFlags(object->getNetFlags() | NetObject::Ghostable);
    if (!object->addToSim())
        return nullptr;
    Sim::getRootGroup()->addObject(object);
    return object;
}

SceneGhostFuzzPair* startPair()
{
    Con::initScriptEngine();
    Sim::init();
    auto* pair = new SceneGhostFuzzPair;
    SceneObject* objects[2] = {makeGhostable(), makeGhostable()};
    auto* scope = new NetObject;
    if (!objects[0] || !objects[1] || !scope->addToSim())
        return nullptr;
    pair->client = new GameConnection;
    if (!pair->client->addToSim() || *pair->client->connectLocal() != '\0')
        return nullptr;
    pair->server = pair->client->getRemoteConnection();
    pair->server->activateGhosting();
    pair->server->setScopingObject(scope);
    for (int i = 0; i < 20; ++i)
    {
        Platform::advanceTime(8);
        Sim::advanceTime(8);
        NetObject::flushDirtyList();
        pair->client->trySendPacket();
        pair->server->trySendPacket();
    }
    for (int i = 0; i < 2; ++i)
        pair->ghosts[i] =
            dynamic_cast<SceneObject*>(pair->client->localGhostAt(pair->server->getGhostIndexOf(objects[i])));
    return pair;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SceneGhostFuzzPair* const pair = startPair();
    if (!pair || !pair->ghosts[0] || !pair->ghosts[1] || size < 1 || size > 1024)
        return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    bytes.resize(bytes.size() + 80, 0); // the reader may run past short inputs
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    if ((data[0] & 2) != 0)
    {
        GhostCombatSettings settings;
        settings.unpackUpdate(pair->client, &stream);
        NetConnection::setLastErrorText("%s", "");
        fuzz::reachedReader();
        return 0;
    }
    SceneObject* target = pair->ghosts[data[0] & 1];
    target->unpackUpdate(pair->client, &stream);
    NetConnection::setLastErrorText("%s", "");
    // Every chain must still end.
    for (SceneObject* ghost : pair->ghosts)
    {
        int steps = 0;
        for (SceneObject* walk = ghost; walk; walk = walk->getMountObject())
            if (++steps > 3)
                __builtin_trap();
    }
    fuzz::reachedReader();
    return 0;
}
