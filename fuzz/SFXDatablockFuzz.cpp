// Reads arbitrary bits as the network form of a sound description and of a
// reverb environment, into fresh objects and into ones already filled (an
// update in place). Whatever arrives ends inside the field ranges; a source
// group name that resolves to nothing is logged and left empty.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stream/bitStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxEnvironment.h"

namespace
{
void checkDescription(const SFXDescription& d)
{
    const bool inRange = d.mVolume >= 0.0f && d.mVolume <= 1.0f && d.mPitch > 0.0f && d.mFadeInTime >= 0.0f &&
                         d.mFadeOutTime >= 0.0f && d.mMaxDistance > d.mMinDistance &&
                         d.mConeInsideAngle >= 0 && d.mConeOutsideAngle >= d.mConeInsideAngle &&
                         d.mConeOutsideAngle <= 360 && d.mStreamPacketSize >= 1 &&
                         d.mStreamPacketSize <= 255 && d.mStreamReadAhead >= 1 && d.mStreamReadAhead <= 255 &&
                         std::isfinite(d.mPriority);
    if (!inRange)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size > 0xFFFFu)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SFXDescription fresh;
        fresh.unpackData(&stream);
        checkDescription(fresh);
        BitStream again(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        fresh.unpackData(&again);
        checkDescription(fresh);
    }
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SFXEnvironment environment;
        environment.unpackData(&stream);
        String error;
        (void)environment.preload(false, error);
        if (!(environment.mReverb.mEnvSize >= 1.0f && environment.mReverb.mEnvSize <= 100.0f))
            std::abort();
    }
    fuzz::reachedReader();
    return 0;
}
