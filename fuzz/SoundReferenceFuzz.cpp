// Reads arbitrary bits as the network form of a sound track and of a sound
// state, then resolves them as a client's preload does, against a few
// registered objects of the right and the wrong class. A reference that
// does not resolve fails the preload with its text and leaves its slot
// empty; nothing else is touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxEnvironment.h"
#include "sfx/sfxState.h"
#include "sfx/sfxTrack.h"

namespace
{
struct FuzzEngine
{
    FuzzEngine()
    {
        fuzz::startEngine();
        // Ids 3 to 5 and names the wire can carry, of the three classes.
        (void)(new SFXDescription)->addToSim("FuzzDescription");
        (void)(new SFXState)->addToSim("FuzzState");
        (void)(new SFXEnvironment)->addToSim("FuzzEnvironment");
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    if (size > 0xFFFFu)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SFXTrack track;
        track.unpackData(&stream);
        String error;
        const bool resolved = track.preload(false, error);
        if (!resolved && error.isEmpty())
            std::abort();
        if (SFXDescription* description = track.getDescription())
            if (!dynamic_cast<SFXDescription*>(Sim::lookupObjectById(description->getId())))
                std::abort();
    }
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SFXState state;
        state.unpackData(&stream);
        String error;
        if (!state.preload(false, error) && error.isEmpty())
            std::abort();
        for (std::uint32_t i = 0; i < SFXState::MaxIncludedStates; ++i)
            if (SFXState* included = state.getIncludedState(i))
            {
                included->activate();
                included->deactivate();
            }
    }
    fuzz::reachedReader();
    return 0;
}
