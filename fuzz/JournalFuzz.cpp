// Plays arbitrary bytes back as a journal with the engine's journaled
// signals registered: every event is delivered, refused or ends playback
// with an error line, never read past what the file holds.
#include <cstddef>
#include <cstdint>

#include "console/runtime/consoleEval.h"
#include "core/fileSystemFunctions.h"
#include "core/memVolume.h"
#include "core/stream/fileStream.h"
#include "core/util/journal/journal.h"
#include "fuzzReach.h"
#include "platform/platformNet.h"
#include "platform/timeManager.h"

namespace
{
struct Harness
{
    Harness()
    {
        (void)Quenor::FS::mount(String("jfz"),
                                Quenor::FS::FileSystemRef(new Quenor::Mem::MemFileSystem(String("jfz:/"))));
        // Listeners that touch what they are given.
        Net::packetReceived.subscribe(&onPacket);
        getConsoleInputSignal().subscribe(&onLine);
        timeManager.timeEvent.subscribe(&onTime);
    }
    static void onPacket(const NetAddress& from, const RawData& data)
    {
        sink += from.port + (data.size ? std::uint8_t(data.data[data.size - 1]) : 0u);
    }
    static void onLine(const RawData& data) { sink += data.size; }
    static void onTime(std::int32_t elapsed) { sink += std::uint32_t(elapsed); }

    TimeManager timeManager;
    static inline std::uint32_t sink = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    if (size > 0xFFFFFu)
        return 0;
    {
        FileStream out;
        if (!out.open(String("jfz:/in.jrn"), Quenor::FS::AccessMode::Write))
            return 0;
        out.write(std::uint32_t(size), data);
        out.close();
    }
    Journal::Play("jfz:/in.jrn");
    // Every event takes at least its 4-byte id, so this ends well before the bound.
    for (std::size_t frame = 0; frame <= size && Journal::playNext(); ++frame)
    {
    }
    Journal::Stop();
    fuzz::reachedReader();
    return 0;
}
