// Feeds arbitrary bytes, as a server's ghost updates, to client copies of
// the particle emitter node and the ribbon node: the first update before
// registration, a second one after it, then a few frames and ticks. An
// update must never be read past its end, leave a transform that is not
// finite, or make a node feed an emitter or ribbon it does not hold.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitterNode.h"
#include "qnr/fx/ribbonNode.h"
#include "scene/sceneManager.h"

namespace
{
/// A kernel with datablocks the updates may name by id: a node datablock,
/// an emitter and a ribbon.
struct EffectGhostWorld
{
    EffectGhostWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        auto* cleanup = new SimGroup;
        cleanup->assignName("ClientMissionCleanup");
        (void)cleanup->addToSim();

        auto* nodeData = new ParticleEmitterNodeData;
        (void)nodeData->assignId();
        (void)nodeData->addToSim();
        auto* ribbonNodeData = new RibbonNodeData;
        (void)ribbonNodeData->assignId();
        (void)ribbonNodeData->addToSim();
        auto* particle = new ParticleData;
        (void)particle->assignId();
        (void)particle->addToSim();
        auto* emitter = new ParticleEmitterData;
        emitter->particleIds = {particle->getId()};
        (void)emitter->assignId();
        (void)emitter->addToSim();
        String error;
        (void)emitter->preload(false, error);
        auto* ribbon = new RibbonData;
        ribbon->ribbonLength = 8;
        (void)ribbon->assignId();
        (void)ribbon->addToSim();
    }
    GFXNullDevice* device;
};

template <class T>
T* clientCopy()
{
    auto* object = new T;
    object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
    return object;
}

/// Reads the bytes as one update; the second read starts half way in.
void unpack(NetObject* object, std::vector<std::uint8_t>& bytes, std::size_t from)
{
    from = std::min(from, bytes.size());
    BitStream stream(bytes.data() + from, static_cast<std::int32_t>(bytes.size() - from));
    object->unpackUpdate(nullptr, &stream);
}

void checkPlacement(const SceneObject* object)
{
    for (float value : object->getTransform().m)
        if (!std::isfinite(value))
            std::abort();
}

template <class T>
void exercise(std::vector<std::uint8_t>& bytes)
{
    T* node = clientCopy<T>();
    unpack(node, bytes, 0);
    checkPlacement(node);
    if (!node->addToSim())
    {
        delete node;
        return;
    }
    unpack(node, bytes, bytes.size() / 2);
    checkPlacement(node);
    for (int frame = 0; frame < 4; ++frame)
    {
        node->processTick(nullptr);
        node->advanceTime(0.032f);
    }
    node->deleteObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EffectGhostWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);
    exercise<ParticleEmitterNode>(bytes);
    exercise<RibbonNode>(bytes);
    // Retired emitters and ribbons delete themselves on later events.
    Sim::advanceTime(64);
    fuzz::reachedReader();
    return 0;
}
