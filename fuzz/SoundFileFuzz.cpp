// Opens arbitrary bytes with both sound file readers (WAV and Ogg Vorbis)
// and drives what opens: reads, a clone, positions inside and outside the
// data, a reset. A refused file gives null; nothing reads or allocates
// beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"

namespace
{
struct FuzzEngine
{
    FuzzEngine() { Con::initScriptEngine(); }
};

/// A read-only stream over shared bytes that clones at the same position.
class ClonableBytes : public MemStream
{
public:
    explicit ClonableBytes(std::shared_ptr<std::vector<std::uint8_t>> bytes)
        : MemStream(static_cast<std::uint32_t>(bytes->size()), bytes->data(), true, false),
          mBytes(std::move(bytes))
    {
    }
    Stream* clone() const override
    {
        auto* copy = new ClonableBytes(mBytes);
        copy->setPosition(getPosition());
        return copy;
    }

private:
    std::shared_ptr<std::vector<std::uint8_t>> mBytes;
};

/// A bounded number of reads; what one returns never exceeds the request.
void drain(SFXStream& stream, std::uint32_t reads)
{
    std::uint8_t buffer[4099];
    for (std::uint32_t i = 0; i < reads; ++i)
    {
        const std::uint32_t got = stream.read(buffer, sizeof(buffer));
        if (got > sizeof(buffer))
            std::abort();
        if (got == 0)
            break;
    }
}

template <class Reader>
void exercise(Reader* reader)
{
    if (!reader)
        return;
    std::unique_ptr<Reader> owned(reader);
    if (reader->getDataLength() != 0 && reader->getFormat().getBytesPerSample() == 0)
        std::abort();
    drain(*reader, 4);
    std::unique_ptr<SFXStream> clone(reader->clone());
    if (clone)
        drain(*clone, 4);
    reader->setPosition(reader->getDataLength() / 2 + 1);
    drain(*reader, 2);
    reader->setPosition(0xFFFFFFFFu);
    drain(*reader, 1);
    reader->reset();
    drain(*reader, 2);
    (void)reader->isEOS();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    if (size > 0x100000u)
        return 0;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
    exercise(SFXWavStream::create(new ClonableBytes(bytes)));
    exercise(SFXVorbisStream::create(new ClonableBytes(bytes)));
    fuzz::reachedReader();
    return 0;
}
