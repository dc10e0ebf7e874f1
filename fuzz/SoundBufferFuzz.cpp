// Builds the device buffer a sound file of arbitrary bytes gets: both file
// readers open it, the sound system's refusal check runs, and a buffer that
// really reads its stream (as every playing device's does; the null
// device's never does) loads it whole through the packet stream. What
// reaches the buffer never exceeds what the stream claims, and the claim of
// a stream that is not refused stays within the fixed limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "fuzzReach.h"
#include "core/stream/memStream.h"
#include "platform/threads/threadPool.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxSystem.h"

namespace
{
/// Claims above this are refused by the system or loaded, but take the
/// pool longer than a fuzzing run should wait for one input.
constexpr std::uint32_t kLoadedBytesCap = 16u << 20;
/// Update passes a whole buffer may take before it must be ready.
constexpr int kMaxPasses = 64;

struct FuzzEngine
{
    FuzzEngine() : pool("SFX", 1)
    {
        Con::initScriptEngine();
        // Every read runs where it is queued: one input, one thread.
        ThreadPool::sForceAllMainThread = true;
        SFXInternal::setThreadPool(&pool);
    }
    ~FuzzEngine() { SFXInternal::setThreadPool(nullptr); }
    ThreadPool pool;
};

/// Counts the bytes the stream delivers and frees the packets.
class ReadingBuffer : public SFXBuffer
{
public:
    using SFXBuffer::SFXBuffer;
    void write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count) override
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (packets[i]->actualSize > packets[i]->size)
                std::abort();
            delivered += packets[i]->actualSize;
            SFXInternal::SFXStreamPacket::destroy(packets[i]);
        }
    }
    void flush() override {}
    std::uint64_t delivered = 0;
};

void load(SFXStream* opened)
{
    if (!opened)
        return;
    const SFXStreamRef stream(opened);
    if (!SFXSystem::refusalOf(opened, false).isEmpty())
        return;
    const std::uint32_t claimed = opened->getDataLength();
    if (claimed > SFXSystem::MaxWholeBufferBytes)
        std::abort();
    if (claimed > kLoadedBytesCap)
        return;
    SFXDescription description;
    description.mIsStreaming = false;
    auto* buffer = new ReadingBuffer(stream, &description);
    buffer->incRefCount();
    if (buffer->isValid())
    {
        buffer->load();
        AsyncUpdateList* list = SFXInternal::getUpdateList();
        for (int pass = 0; pass < kMaxPasses && !buffer->isReady(); ++pass)
            list->process();
        if (!buffer->isReady() || buffer->delivered > claimed)
            std::abort();
        fuzz::reachedReader();
    }
    buffer->decRefCount();
    SFXInternal::getUpdateList()->process();
    SFXInternal::deleteRetiredBuffers();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    if (size > 0x100000u)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto length = static_cast<std::uint32_t>(bytes.size());
    load(SFXWavStream::create(new MemStream(length, bytes.data(), true, false)));
    load(SFXVorbisStream::create(new MemStream(length, bytes.data(), true, false)));
    return 0;
}
