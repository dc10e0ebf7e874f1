// Reads arbitrary bytes, as a server's ghost updates and events, into a
// client lightning, a client precipitation and a splash, and into a
// lightning strike event; then lets the precipitation tick, interpolate and
// size its pool. Hostile updates must never crash, hang, read past their
// end or grow the pool past its cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "qnr/fx/lightning.h"
#include "qnr/fx/precipitation.h"
#include "qnr/fx/splash.h"

namespace
{
/// A device and a running kernel that stay for the whole run.
struct EffectGhostWorld
{
    EffectGhostWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
    }
    GFXNullDevice* device;
};

/// The client copy a ghost update lands in.
class FuzzPrecipitation : public Precipitation
{
public:
    FuzzPrecipitation() { mNetFlags |= ClientGhost; }
};

class FuzzLightning : public Lightning
{
public:
    FuzzLightning() { mNetFlags |= ClientGhost; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EffectGhostWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto length = static_cast<std::int32_t>(bytes.size());

    {
        FuzzLightning lightning;
        BitStream bits(bytes.data(), length);
        lightning.unpackUpdate(nullptr, &bits);
        lightning.advanceTime(0.5f);
    }
    {
        LightningStrikeEvent event;
        BitStream bits(bytes.data(), length);
        event.unpack(nullptr, &bits);
        event.process(nullptr);
        if (event.mStart.x < 0.0f || event.mStart.x > 1.0f || event.mStart.y < 0.0f || event.mStart.y > 1.0f)
            std::abort();
    }
    {
        FuzzPrecipitation precipitation;
        BitStream bits(bytes.data(), length);
        precipitation.unpackUpdate(nullptr, &bits);
        if (precipitation.numDrops < 1 || precipitation.numDrops > Precipitation::MaxDrops)
            std::abort();
        precipitation.resetDrops();
        if (precipitation.getDrops().size() > static_cast<std::size_t>(Precipitation::MaxDrops))
            std::abort();
        precipitation.processTick(nullptr);
        precipitation.interpolateTick(0.5f);
        const Box3F box(Point3F(-10.0f, -10.0f, -10.0f), Point3F(10.0f, 10.0f, 10.0f));
        for (PrecipitationDrop& drop : precipitation.getDrops())
            (void)precipitation.wrapIntoBox(drop, box);
    }
    {
        Splash splash;
        BitStream bits(bytes.data(), length);
        splash.unpackUpdate(nullptr, &bits);
    }
    fuzz::reachedReader();
    return 0;
}
