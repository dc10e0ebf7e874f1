// Plays a Theora stream through the engine's decoder to its end, as a video
// texture would, counting the frames.
#pragma once

#include <cstdint>

#include "core/ogg/oggTheoraDecoder.h"

namespace test
{
/// Reads frames one at a time until the decoder has no more; each goes back.
inline std::uint32_t countDecodedFrames(OggTheoraDecoder& video)
{
    std::uint32_t frames = 0;
    OggTheoraFrame* frame = nullptr;
    while (video.read(&frame, 1) == 1)
    {
        ++frames;
        video.reusePacket(frame);
    }
    return frames;
}
} // namespace test
