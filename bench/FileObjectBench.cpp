// Whole-file line reading: FileObject.openForRead plus readLine over a 100 MB
// text file through the mount system, against glibc getline on the same file.
// Both count lines and bytes so neither loop can be optimised away. The file
// is read from the page cache after the first pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/script/fileObject.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"

namespace
{
// One shared BenchFile writes the text file and mounts its folder the first time a benchmark asks
// for it, and removes both at process exit. Two benchmarks open the file through the mount with
// FileObject, one reading every line and one only loading it, while the third reads it by its
// native path. All three open the file anew in each iteration and report kBytes per pass.
constexpr std::uint64_t kBytes = 100ull * 1000 * 1000;

// Writes lines of 1 to 120 characters, LF-ended, and mounts the folder as "bench".
struct BenchFile
{
    BenchFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR counts only when it is an absolute path. The process ID keeps the folders of
        // simultaneous runs apart.
        folder =
            std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quenor_fobench_" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        nativePath = folder + "/lines.txt";
        std::FILE* out = std::fopen(nativePath.c_str(), "wb");
        // A fixed seed gives the same file content on every run, so timings can be compared
        // between runs.
        std::uint32_t seed = 12345;
        std::string line;
        // Stops at the first line that reaches kBytes, so the file can exceed it by at most 120
        // bytes.
        for (std::uint64_t written = 0; written < kBytes;)
        {
            seed = seed * 1103515245u + 12345u;
            // The length comes from the upper half of the seed because the low bits of such a
            // generator repeat after short periods. The first step gives seed 3554416254: 54236 %
            // 120 + 1 = 117 characters, each 'm' since the seed % 26 is 12.
            const std::uint32_t length = 1 + (seed >> 16) % 120;
            line.assign(length, char('a' + seed % 26));
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
            written += line.size();
        }
        std::fclose(out);
        volume = Platform::createNativeFS(String(folder.c_str()));
        Quenor::FS::getMountSystem().mount(String("bench"), volume);
    }
    ~BenchFile()
    {
        // The volume is unmounted before its file disappears, and the file goes before the folder
        // because rmdir removes only empty folders.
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
    static BenchFile file;
    return file;
}

void BM_FileObjectReadLines(benchmark::State& state)
{
    // Called for its side effect: the file must exist and be mounted before the loop, and writing
    // it must not be timed.
    benchFile();
    for (auto _ : state)
    {
        FileObject file;
        if (!file.openForRead("bench:/lines.txt"))
        {
            state.SkipWithError("openForRead failed");
            return;
        }
        std::uint64_t lines = 0;
        std::uint64_t bytes = 0;
        while (!file.isEOF())
        {
            const char* line = file.readLine();
            // Reading the first character makes the loop touch each returned line.
            bytes += static_cast<unsigned char>(line[0]);
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_FileObjectReadLines)->Unit(benchmark::kMillisecond);

// The load alone (one allocation, one read), to show what the line loop adds.
void BM_FileObjectOpenOnly(benchmark::State& state)
{
    benchFile();
    for (auto _ : state)
    {
        FileObject file;
        if (!file.openForRead("bench:/lines.txt"))
        {
            state.SkipWithError("openForRead failed");
            return;
        }
        benchmark::DoNotOptimize(file.getLoadedText());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_FileObjectOpenOnly)->Unit(benchmark::kMillisecond);

void BM_GlibcGetline(benchmark::State& state)
{
    const std::string path = benchFile().nativePath;
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in)
        {
            state.SkipWithError("fopen failed");
            return;
        }
        // getline allocates the buffer from this null start, grows it when a longer line comes and
        // reuses it for the rest, so one free after the loop is enough.
        char* line = nullptr;
        std::size_t capacity = 0;
        std::uint64_t lines = 0;
        std::uint64_t bytes = 0;
        while (getline(&line, &capacity, in) > 0)
        {
            bytes += static_cast<unsigned char>(line[0]);
            ++lines;
        }
        std::free(line);
        std::fclose(in);
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_GlibcGetline)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
