// FileStream reads of a 64 MiB native file through the mount system against
// stdio fread on the same file: small typed reads (32-bit values) and 1 MiB
// blocks. The file is read from the page cache after the first pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "platform/posixVolume.h"

namespace
{
// A shared BenchFile writes 64 blocks of numbers once, mounts their folder and cleans up at
// process exit. The benchmarks come in pairs that read the whole file in equal steps, one through
// a FileStream on the mounted path and one through stdio on the native path. Each iteration opens
// the file again, so opening and closing are part of the measured time on both sides.
constexpr std::uint32_t kBytes = 64u << 20;
// Serves as both the writing step and the large read size. It must divide kBytes evenly, or the
// block loops would leave a tail unread.
constexpr std::uint32_t kBlock = 1u << 20;

// Writes the file once and mounts its folder as "bench".
struct BenchFile
{
    BenchFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        // A relative TMPDIR is ignored in favour of /tmp, and the process ID gives each running
        // process its own folder.
        folder =
            std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quenor_fsbench_" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        nativePath = folder + "/data.bin";
        std::FILE* out = std::fopen(nativePath.c_str(), "wb");
        std::vector<std::uint32_t> values(kBlock / 4);
        for (std::uint32_t block = 0; block < kBytes / kBlock; ++block)
        {
            // Each block starts 7919 higher than the one before: entry 5 of block 2 holds 2 * 7919
            // + 5 = 15843.
            for (std::uint32_t i = 0; i < values.size(); ++i)
                values[i] = block * 7919u + i;
            std::fwrite(values.data(), 1, kBlock, out);
        }
        // Closing flushes what stdio still buffers, so readers find the full file.
        std::fclose(out);
        volume = Platform::createNativeFS(String(folder.c_str()));
        Quenor::FS::getMountSystem().mount(String("bench"), volume);
    }
    ~BenchFile()
    {
        // Unmount, delete the file, then remove the folder, which has to be empty by then.
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
        unlink(nativePath.c_str());
        rmdir(folder.c_str());
    }

    std::string folder;
    std::string nativePath;
    Quenor::FS::FileSystemRef volume;
};

BenchFile& benchFile()
{
    // Built on the first call and kept until exit, so the benchmarks share one file. They call
    // this before their loops to keep the writing out of the timing.
    static BenchFile file;
    return file;
}

void BM_FileStreamReadU32(benchmark::State& state)
{
    benchFile();
    for (auto _ : state)
    {
        FileStream stream;
        stream.open(String("bench:/data.bin"), Quenor::FS::AccessMode::Read);
        // The sum may wrap around, which is well defined for unsigned values; it exists only so
        // that the reads have a used result.
        std::uint32_t sum = 0, value = 0;
        for (std::uint32_t i = 0; i < kBytes / 4; ++i)
        {
            if (!stream.read(&value))
                break;
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    // The product needs 64 bits: 64 passes of 64 MiB already make 2^32 bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_FreadU32(benchmark::State& state)
{
    const std::string path = benchFile().nativePath;
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        std::uint32_t sum = 0, value = 0;
        for (std::uint32_t i = 0; i < kBytes / 4; ++i)
        {
            // stdio serves most of these 4-byte requests from its own buffer, so this measures the
            // call cost per value rather than a system call each.
            if (std::fread(&value, sizeof(value), 1, in) != 1)
                break;
            sum += value;
        }
        std::fclose(in);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_FileStreamRead1MiB(benchmark::State& state)
{
    benchFile();
    // Allocated outside the loop, so only the reads into it are timed.
    std::vector<std::uint8_t> buffer(kBlock);
    for (auto _ : state)
    {
        FileStream stream;
        stream.open(String("bench:/data.bin"), Quenor::FS::AccessMode::Read);
        for (std::uint32_t i = 0; i < kBytes / kBlock; ++i)
            if (!stream.read(kBlock, buffer.data()))
                break;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_Fread1MiB(benchmark::State& state)
{
    const std::string path = benchFile().nativePath;
    std::vector<std::uint8_t> buffer(kBlock);
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        for (std::uint32_t i = 0; i < kBytes / kBlock; ++i)
            if (std::fread(buffer.data(), 1, kBlock, in) != kBlock)
                break;
        std::fclose(in);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}
} // namespace

BENCHMARK(BM_FileStreamReadU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamRead1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread1MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
