// Unpacks arbitrary bytes, as a server's datablock stream, into a play list
// and a sound profile, preloads both as a client would (references resolved
// against a few local datablocks, the profile's file looked for after a
// download), then compiles a controller from the list and runs it. Hostile
// streams must leave every mode inside its table, never be read past their
// end and never make a controller spin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "sfx/sfxController.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxProfile.h"
#include "sim/netConnection.h"

namespace
{
struct FuzzEngine
{
    FuzzEngine()
    {
        fuzz::startEngine();
        // Datablocks whose ids and names the bytes may hit.
        Con::evaluateText(
            "datablock SFXDescription(FuzzDesc) { isLooping = true; };"
            "datablock SFXState(FuzzState) {};"
            "datablock SFXProfile(FuzzProfile) { description = FuzzDesc; filename = \"fuzz\"; };");
    }
};

void checkModes(const SFXPlayList& list)
{
    if (list.getNumSlotsToPlay() > SFXPlayList::NUM_SLOTS ||
        list.getRandomMode() > SFXPlayList::RANDOM_OrderedRandom)
        std::abort();
    const SFXPlayList::SlotData& slots = list.getSlots();
    for (std::uint32_t i = 0; i < SFXPlayList::NUM_SLOTS; ++i)
        if (slots.mReplayMode[i] > SFXPlayList::REPLAY_SkipIfPlaying ||
            slots.mTransitionIn[i] > SFXPlayList::TRANSITION_StopAll ||
            slots.mTransitionOut[i] > SFXPlayList::TRANSITION_StopAll ||
            slots.mStateMode[i] > SFXPlayList::STATE_IgnoreWhenDeactivated)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    if (size > (1u << 16))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto stream = [&]() { return BitStream(bytes.data(), static_cast<std::int32_t>(bytes.size())); };

    SFXPlayList list;
    BitStream listBits = stream();
    list.unpackData(&listBits);
    String error;
    (void)list.preload(false, error);
    checkModes(list);

    SFXProfile profile;
    BitStream profileBits = stream();
    profile.unpackData(&profileBits);
    NetConnection::setFilesWereDownloaded(size > 0 && (data[0] & 1) != 0);
    (void)profile.preload(false, error);
    NetConnection::setFilesWereDownloaded(false);

    SFXController controller(&list);
    controller.play(0.0f);
    for (int i = 0; i < 3; ++i)
        controller.update();
    controller.stop(0.0f);
    fuzz::reachedReader();
    return 0;
}
