// Reads arbitrary bytes as an Ogg file with the Theora and Vorbis decoders
// and decodes what it can: a bad file must end the read, never crash, hang or
// allocate beyond the frame size limit.
#include <cstddef>
#include <cstdint>

#include "core/ogg/oggContainerReader.h"
#include "core/ogg/oggTheoraDecoder.h"
#include "core/ogg/oggVorbisDecoder.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    ThreadSafeRef<OggContainerReader> reader(new OggContainerReader(
        new MemStream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false)));
    reader->registerDecoder<OggTheoraDecoder>();
    reader->registerDecoder<OggVorbisDecoder>();
    if (!reader->init())
        return 0;
    if (auto* video = static_cast<OggTheoraDecoder*>(reader->getDecoder("Theora")))
    {
        OggTheoraFrame* frame = nullptr;
        for (int i = 0; i < 16 && video->read(&frame, 1) == 1; ++i)
            video->reusePacket(frame);
    }
    if (auto* sound = static_cast<OggVorbisDecoder*>(reader->getDecoder("Vorbis")))
    {
        RawData* block = nullptr;
        for (int i = 0; i < 16 && sound->read(&block, 1) == 1; ++i)
            delete block;
    }
    fuzz::reachedReader();
    return 0;
}
