// Unpacks arbitrary bytes, as a server's datablock stream, into a particle
// datablock and a particle emitter datablock, registers and preloads both
// as a client does, then lets an emitter of them emit, age and draw a few
// particles; then into the explosion, emitter node, ribbon, splash,
// lightning and precipitation datablocks, each registered and preloaded as
// a client does. Hostile streams must
// never crash, read past their end, make a table larger than its cap or
// leave a value outside what onAdd promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/lightning.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/particleEmitterNode.h"
#include "qnr/fx/precipitation.h"
#include "qnr/fx/ribbon.h"
#include "qnr/fx/splash.h"

namespace
{
/// A device and a running kernel that stay for the whole run.
struct EffectFuzzWorld
{
    EffectFuzzWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
    }
    GFXNullDevice* device;
};

/// Unpacks the bytes into a new T and registers it; null when refused.
template <class T>
T* receivedDataBlock(std::vector<std::uint8_t>& bytes)
{
    auto* block = new T;
    BitStream bits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    block->unpackData(&bits);
    if (block->addToSim())
        return block;
    delete block;
    return nullptr;
}

void receiveExplosionData(std::vector<std::uint8_t>& bytes)
{
    ExplosionData* explosion = receivedDataBlock<ExplosionData>(bytes);
    if (!explosion)
        return;
    String error;
    (void)explosion->preload(false, error);
    const ExplosionData& d = *explosion;
    if (!(d.explosionScale.x >= 0.01f && d.explosionScale.y >= 0.01f && d.explosionScale.z >= 0.01f) ||
        !(d.playSpeed >= 0.05f) ||
        !(d.debrisThetaMin >= 0.0f && d.debrisThetaMin <= d.debrisThetaMax && d.debrisThetaMax <= 180.0f) ||
        !(d.debrisPhiMin >= 0.0f && d.debrisPhiMin <= d.debrisPhiMax && d.debrisPhiMax <= 360.0f) ||
        d.debrisNum > 1000 || d.debrisNumVariance > 1000 || d.lifetimeMS < 1 || d.delayMS < 0 ||
        d.lifetimeVariance > d.lifetimeMS || d.delayVariance > d.delayMS || d.particleDensity > 16383)
        std::abort();
    explosion->deleteObject();
}

void receiveNodeAndRibbonData(std::vector<std::uint8_t>& bytes)
{
    if (ParticleEmitterNodeData* node = receivedDataBlock<ParticleEmitterNodeData>(bytes))
    {
        if (!(node->timeMultiple >= 0.01f && node->timeMultiple <= 100.0f))
            std::abort();
        node->deleteObject();
    }
    if (RibbonData* ribbon = receivedDataBlock<RibbonData>(bytes))
    {
        // A negative segmentsPerUpdate is kept: such a trail adds no points.
        if (ribbon->ribbonLength < 0 ||
            std::int64_t{ribbon->ribbonLength} + ribbon->segmentsPerUpdate > RibbonData::MaxTrailPoints)
            std::abort();
        ribbon->deleteObject();
    }
}

void receiveWeatherData(std::vector<std::uint8_t>& bytes)
{
    String error;
    if (SplashData* splash = receivedDataBlock<SplashData>(bytes))
    {
        (void)splash->preload(false, error);
        if (splash->numSegments < 0 || splash->numSegments > SplashData::MaxSegments)
            std::abort();
        splash->deleteObject();
    }
    if (LightningData* lightning = receivedDataBlock<LightningData>(bytes))
    {
        (void)lightning->preload(false, error);
        if (lightning->numThunders > LightningData::MaxThunders)
            std::abort();
        lightning->deleteObject();
    }
    if (PrecipitationData* precipitation = receivedDataBlock<PrecipitationData>(bytes))
    {
        const bool accepted = precipitation->preload(false, error);
        if (accepted && (precipitation->dropsPerSide < 1 || precipitation->dropsPerSide > 256 ||
                         precipitation->splashesPerSide < 1 || precipitation->splashesPerSide > 256))
            std::abort();
        precipitation->deleteObject();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EffectFuzzWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);

    auto* particle = new ParticleData;
    BitStream particleBits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    particle->unpackData(&particleBits);
    if (!particle->addToSim())
    {
        delete particle;
        return 0;
    }
    String error;
    (void)particle->preload(false, error);
    if (particle->frameList.size() > ParticleData::MaxFrames ||
        particle->tileUVs.size() > (ParticleData::MaxTiles + 1) * (ParticleData::MaxTiles + 1))
        std::abort();

    auto* emitterData = new ParticleEmitterData;
    BitStream emitterBits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    emitterData->unpackData(&emitterBits);
    if (emitterData->particleIds.size() > bytes.size() * 8 / 32)
        std::abort();
    emitterData->particleIds.push_back(particle->getId());
    if (emitterData->addToSim())
    {
        if (emitterData->preload(false, error))
        {
            if (emitterData->poolSize > ParticleEmitterData::MaxPoolSize)
                std::abort();
            auto* emitter = new ParticleEmitter;
            if (emitter->setDataBlock(emitterData) && emitter->addToSim())
            {
                emitter->emitBurst(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f,
                                   Point3F(0.0f, 0.0f, 0.0f), 20);
                emitter->emitAlongPath(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 0.0f, 0.0f),
                                       Point3F(0.0f, 0.0f, 1.0f), Point3F(0.0f, 0.0f, 0.0f), 300);
                emitter->advanceTime(0.25f);
                emitter->fillVertices(Point3F(0.0f, -5.0f, 0.0f), ColorF(0.5f, 0.5f, 0.5f, 1.0f));
                if (emitter->getLiveCount() > static_cast<std::int32_t>(ParticleEmitterData::MaxPoolSize))
                    std::abort();
                emitter->deleteObject();
            }
            else
                delete emitter;
        }
        emitterData->deleteObject();
    }
    else
        delete emitterData;
    particle->deleteObject();

    receiveExplosionData(bytes);
    receiveNodeAndRibbonData(bytes);
    receiveWeatherData(bytes);
    fuzz::reachedReader();
    return 0;
}
