// Reads arbitrary bits as a server's ghost updates of a sound emitter and a
// sound space, and as the network form of an ambience, on a client. Track
// and ambience references of other classes or unknown ids are refused and
// logged, settings end inside their ranges, and nothing reads past the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "qnr/sound/sfxEmitter.h"
#include "qnr/sound/sfxSpace.h"
#include "sfx/sfxAmbience.h"

namespace
{
struct FuzzEngine
{
    FuzzEngine()
    {
        fuzz::startEngine();
        // Something of another class to be named by the packets' ids.
        auto* description = new SFXDescription;
        (void)description->addToSim(3);
    }
};

template <class T>
void makeClient(T& object)
{
    object.setNetFlags(object.getNetFlags() | NetObject::ClientGhost);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    if (size > 0xFFFFu)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto stream = [&]() { return BitStream(bytes.data(), static_cast<std::int32_t>(bytes.size())); };

    {
        SFXEmitter emitter;
        makeClient(emitter);
        for (int update = 0; update < 2; ++update)
        {
            BitStream bits = stream();
            emitter.unpackUpdate(nullptr, &bits);
            const SFXDescription& d = emitter.getDescription();
            if (!(d.mVolume >= 0.0f && d.mVolume <= 1.0f) || d.mConeInsideAngle < 0 ||
                d.mConeOutsideAngle > 360 || !std::isfinite(d.mMaxDistance) ||
                !std::isfinite(d.mScatterDistance.x))
                std::abort();
            if (emitter.getTrack() && !dynamic_cast<SFXTrack*>(emitter.getTrack()))
                std::abort();
        }
    }
    {
        SFXSpace space;
        makeClient(space);
        BitStream bits = stream();
        space.unpackUpdate(nullptr, &bits);
        if (space.getAmbience() && !dynamic_cast<SFXAmbience*>(space.getAmbience()))
            std::abort();
    }
    {
        SFXAmbience ambience;
        BitStream bits = stream();
        ambience.unpackData(&bits);
        String error;
        (void)ambience.preload(false, error);
    }
    fuzz::reachedReader();
    return 0;
}
