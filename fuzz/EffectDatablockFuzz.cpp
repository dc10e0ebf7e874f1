// Unpacks arbitrary bytes, as a server's datablock stream, into a particle
// datablock and a particle emitter datablock, registers and preloads both
// as a client does, then lets an emitter of them emit, age and draw a few
// particles. The same bytes also go into the splash, lightning and
// precipitation datablocks, each preloaded as a client. Hostile streams
// must never crash, read past their end or make a table larger than its cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "qnr/fx/lightning.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/precipitation.h"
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

/// Unpacks the bytes into a datablock of type T and preloads it as a client.
template <class T>
T* unpackWeatherBlock(std::vector<std::uint8_t>& bytes)
{
    auto* block = new T;
    BitStream bits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    block->unpackData(&bits);
    if (!block->addToSim())
    {
        delete block;
        return nullptr;
    }
    String error;
    (void)block->preload(false, error);
    return block;
}

void fuzzWeatherDatablocks(std::vector<std::uint8_t>& bytes)
{
    if (SplashData* splash = unpackWeatherBlock<SplashData>(bytes))
    {
        if (splash->numSegments < 0 || splash->numSegments > SplashData::MaxSegments)
            std::abort();
        splash->deleteObject();
    }
    if (LightningData* lightning = unpackWeatherBlock<LightningData>(bytes))
    {
        if (lightning->numThunders > LightningData::MaxThunders)
            std::abort();
        lightning->deleteObject();
    }
    auto* precipitation = new PrecipitationData;
    BitStream bits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    precipitation->unpackData(&bits);
    String error;
    if (precipitation->addToSim())
    {
        const bool accepted = precipitation->preload(false, error);
        if (accepted && (precipitation->dropsPerSide < 1 || precipitation->dropsPerSide > 256 ||
                         precipitation->splashesPerSide < 1 || precipitation->splashesPerSide > 256))
            std::abort();
        precipitation->deleteObject();
    }
    else
        delete precipitation;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EffectFuzzWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);
    fuzzWeatherDatablocks(bytes);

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
    return 0;
}
