// BitStream packing and unpacking of 10 million mixed fields against the same
// values copied byte-aligned with memcpy; and recording one million
// input-sized events into a journal on a native file against glibc fwrite of
// the same bytes (with and without rewriting the count at the head after
// every event, which the journal does).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/fileSystemFunctions.h"
#include "core/stream/bitStream.h"
#include "core/util/journal/journaledSignal.h"
#include "platform/posixVolume.h"

namespace
{
// Has to stay a multiple of 5: the packing loops step by five and read up to words[i + 4].
constexpr std::uint32_t kFields = 10'000'000;
constexpr std::uint32_t kEvents = 1'000'000;

// Mixed fields: a flag, a 5-bit count, a 16-bit value, a 32-bit word and a
// signed 10-bit delta, repeated.
struct Values
{
    std::vector<std::uint32_t> words;
    Values() : words(kFields)
    {
        // A fixed seed and unsigned arithmetic that wraps modulo 2^32 give the same words on every
        // run.
        std::uint32_t seed = 12345;
        for (std::uint32_t& word : words)
        {
            seed = seed * 1664525u + 1013904223u;
            word = seed;
        }
    }
};
const Values& values()
{
    static const Values instance;
    return instance;
}

// Bytes of each field when byte-aligned, and bits when packed.
constexpr std::uint32_t kAlignedBytes[5] = {1, 1, 2, 4, 2};
// One group of five fields takes 64 bits packed, against 10 bytes aligned.
constexpr std::uint32_t kPackedBits[5] = {1, 5, 16, 32, 10};

// Returns the size of the packing buffer in bytes, not bits. Two million groups of 64 bits make
// 128,000,000 bits, so the result is 16,000,000 + 16. The extra 16 cover a remainder that the
// division drops and leave some slack.
std::uint32_t bitTotal()
{
    std::uint64_t bits = 0;
    for (std::uint32_t i = 0; i < kFields; ++i)
        bits += kPackedBits[i % 5];
    return std::uint32_t(bits / 8 + 16);
}

// Writes the fields in the order and widths that BM_BitStreamUnpack reads them back. The stream
// stores no field boundaries here, so a change to one side must be made in the other.
void packAll(BitStream& stream)
{
    const std::vector<std::uint32_t>& words = values().words;
    for (std::uint32_t i = 0; i < kFields; i += 5)
    {
        stream.writeFlag(words[i] & 1);
        stream.writeInt(std::int32_t(words[i + 1]), 5);
        stream.writeInt(std::int32_t(words[i + 2]), 16);
        stream.writeInt(std::int32_t(words[i + 3]), 32);
        // The remainder runs from 0 to 1000, so the delta lies between -500 and 500 and fits a
        // signed 10-bit field.
        stream.writeSignedInt(std::int32_t(words[i + 4] % 1001) - 500, 10);
    }
}

void BM_BitStreamPack(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(bitTotal());
    // Has the ten million words generated now. Otherwise the first packAll would do it inside the
    // timed loop.
    values();
    for (auto _ : state)
    {
        // A new stream per iteration starts again at the head of the same buffer.
        BitStream stream(buffer.data(), std::int32_t(buffer.size()));
        packAll(stream);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFields);
}

void BM_BitStreamUnpack(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(bitTotal());
    {
        // Packed once, before timing starts. The scope ends the writing stream before any reading
        // stream is opened on the buffer.
        BitStream stream(buffer.data(), std::int32_t(buffer.size()));
        packAll(stream);
    }
    for (auto _ : state)
    {
        BitStream stream(buffer.data(), std::int32_t(buffer.size()));
        // Wraps on overflow, which does no harm: the sum exists only to keep the reads from being
        // optimised away.
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < kFields; i += 5)
        {
            sum += stream.readFlag();
            sum += std::uint32_t(stream.readInt(5));
            sum += std::uint32_t(stream.readInt(16));
            sum += std::uint32_t(stream.readInt(32));
            sum += std::uint32_t(stream.readSignedInt(10));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFields);
}

void BM_MemcpyPack(benchmark::State& state)
{
    const std::vector<std::uint32_t>& words = values().words;
    // Five aligned fields take 1 + 1 + 2 + 4 + 2 = 10 bytes, an average of 2 per field, so the
    // data fills 20,000,000 bytes.
    std::vector<std::uint8_t> buffer(std::size_t(kFields) * 2 + 16);
    for (auto _ : state)
    {
        std::uint8_t* out = buffer.data();
        for (std::uint32_t i = 0; i < kFields; ++i)
        {
            const std::uint32_t size = kAlignedBytes[i % 5];
            // Takes the first bytes of the word in memory, which on a little-endian machine are
            // its low-order ones.
            std::memcpy(out, &words[i], size);
            out += size;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFields);
}

void BM_MemcpyUnpack(benchmark::State& state)
{
    // Left zero-filled: the number and sizes of the copies come from kAlignedBytes and do not
    // depend on the contents.
    std::vector<std::uint8_t> buffer(std::size_t(kFields) * 2 + 16);
    for (auto _ : state)
    {
        const std::uint8_t* in = buffer.data();
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < kFields; ++i)
        {
            const std::uint32_t size = kAlignedBytes[i % 5];
            // Cleared for each field, because memcpy fills only the first one, two or four bytes
            // and the rest would be indeterminate.
            std::uint32_t word = 0;
            std::memcpy(&word, in, size);
            in += size;
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFields);
}

// ---- Journal recording ------------------------------------------------

// An input event's worth of arguments: 20 bytes, 24 with the function id.
using InputSizedEvent = JournaledSignal<void(std::uint32_t device, std::uint32_t object, std::uint32_t action,
                                             std::uint32_t modifiers, float value)>;

// A directory of this process's own, mounted as "jbench" for the journal, while the fwrite side
// uses its native path. The destructor clears up both output files.
struct BenchFolder
{
    BenchFolder()
    {
        // TMPDIR counts only when it is an absolute path. With it unset and process id 4321 the
        // folder is /tmp/quenor_jbench_4321.
        const char* tmp = std::getenv("TMPDIR");
        native =
            std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quenor_jbench_" + std::to_string(getpid());
        mkdir(native.c_str(), 0700);
        (void)Quenor::FS::mount(
            String("jbench"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(native.c_str()))));
    }
    ~BenchFolder()
    {
        // The files go first because rmdir removes only an empty directory. Removing a file that
        // was never written merely fails.
        std::remove((native + "/events.jrn").c_str());
        std::remove((native + "/events.bin").c_str());
        rmdir(native.c_str());
    }
    std::string native;
};
BenchFolder& folder()
{
    // A single instance, so the mount is made once however many benchmarks ask for the folder, and
    // the removal happens at process exit.
    static BenchFolder instance;
    return instance;
}

void BM_JournalRecord(benchmark::State& state)
{
    // Called for its side effect: the mount must exist before Record opens a path on it.
    folder();
    InputSizedEvent signal;
    for (auto _ : state)
    {
        // Starting and stopping the journal are inside the timed loop, as fopen and fclose are on
        // the other side.
        Journal::Record("jbench:/events.jrn");
        for (std::uint32_t i = 0; i < kEvents; ++i)
            signal.trigger(i & 7, i, 1, 0, 0.5f);
        Journal::Stop();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kEvents);
}

struct EventBytes
{
    std::uint32_t id, device, object, action, modifiers;
    float value;
};
// Six 4-byte members with no padding, so one fwrite of the struct emits exactly the 24 bytes of an
// event.
static_assert(sizeof(EventBytes) == 24);

void fwriteEvents(benchmark::State& state, bool rewriteHead)
{
    const std::string path = folder().native + "/events.bin";
    for (auto _ : state)
    {
        // "wb" truncates, so every iteration writes the file anew.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::uint32_t count = 0;
        // Reserves the count at the head. It stays 0 in the file unless rewriteHead is set.
        std::fwrite(&count, 4, 1, file);
        for (std::uint32_t i = 0; i < kEvents; ++i)
        {
            const EventBytes event{1, i & 7, i, 1, 0, 0.5f};
            std::fwrite(&event, sizeof(event), 1, file);
            ++count;
            if (rewriteHead)
            {
                // After the first event the position is 4 + 24 = 28. The count is rewritten at 0
                // and the position restored, since otherwise the next event would be written from
                // byte 4 over the first one.
                const long position = std::ftell(file);
                std::fseek(file, 0, SEEK_SET);
                std::fwrite(&count, 4, 1, file);
                std::fseek(file, position, SEEK_SET);
            }
        }
        std::fclose(file);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kEvents);
}

void BM_FwriteEvents(benchmark::State& state)
{
    fwriteEvents(state, false);
}

void BM_FwriteEventsRewritingHead(benchmark::State& state)
{
    fwriteEvents(state, true);
}
} // namespace

BENCHMARK(BM_BitStreamPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitStreamUnpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyUnpack)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, which already records a million events; the rewriting fwrite run is
// limited in the same way.
BENCHMARK(BM_JournalRecord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FwriteEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteEventsRewritingHead)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
