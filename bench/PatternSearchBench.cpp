// Recursive pattern search ("*.cs") over a 50,000-file tree: the mount
// system's findByPattern over a memory volume holding the tree, against
// `find -name` walking the same tree on disk (the whole command timed,
// process start included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fileSystemFunctions.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"

namespace
{
constexpr int kTopFolders = 50;
constexpr int kSubFolders = 10;
constexpr int kFilesPerFolder = 100; // 50 * 10 * 100 = 50,000 files, half of them ".cs"

// Holds the same tree twice, in a mounted memory volume and in a temporary disk folder. Both are
// filled in one loop, so names and counts agree.
struct Tree
{
    Tree()
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quenor_patternbench_XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        diskRoot = pattern;

        using namespace Quenor;
        // The volume is mounted under "bench", the same prefix its paths start with, so
        // findByPattern can reach it by name.
        volume = FS::FileSystemRef(new Mem::MemFileSystem(String("bench:/")));
        FS::mount(String("bench"), volume);
        for (int t = 0; t < kTopFolders; ++t)
        {
            const std::string top = "t" + std::to_string(t);
            // In the volume a folder is created before what lies in it: top folder, subfolder,
            // then files. On disk create_directories makes both folder levels at once.
            volume->create(Path(("bench:/" + top).c_str()), FS::NodeAttributes::Directory);
            for (int s = 0; s < kSubFolders; ++s)
            {
                const std::string sub = top + "/s" + std::to_string(s);
                volume->create(Path(("bench:/" + sub).c_str()), FS::NodeAttributes::Directory);
                std::filesystem::create_directories(diskRoot + "/" + sub);
                for (int f = 0; f < kFilesPerFolder; ++f)
                {
                    // Odd numbers become ".cs" and even ones ".txt", as in f1.cs and f2.txt, which
                    // gives 50 matches per folder.
                    const std::string name = sub + "/f" + std::to_string(f) + (f % 2 ? ".cs" : ".txt");
                    volume->create(Path(("bench:/" + name).c_str()), FS::NodeAttributes::File);
                    std::ofstream(diskRoot + "/" + name).put('x');
                }
            }
        }
    }
    ~Tree()
    {
        Quenor::FS::unmount(String("bench"));
        std::filesystem::remove_all(diskRoot);
    }

    std::string diskRoot;
    Quenor::FS::FileSystemRef volume;
};

// Built by the first benchmark that asks and shared by both; the static's destructor unmounts and
// deletes the tree at program exit.
Tree& tree()
{
    static Tree sTree;
    return sTree;
}

void BM_MountSystemFindByPattern(benchmark::State& state)
{
    // Forces the tree to be built before the timed loop.
    tree();
    std::int64_t found = 0;
    for (auto _ : state)
    {
        Vector<String> out;
        found = Quenor::FS::findByPattern(Quenor::Path("bench:/"), String("*.cs"), true, out);
        benchmark::DoNotOptimize(out.address());
    }
    // 50 * 10 * 100 / 2 = 25,000 matches are expected. The check stands after the loop and adds
    // nothing to the time.
    if (found != kTopFolders * kSubFolders * kFilesPerFolder / 2)
        state.SkipWithError("wrong number of matches");
    state.counters["matches"] = static_cast<double>(found);
}

void BM_FindCommand(benchmark::State& state)
{
    // The root is our own mkdtemp folder, so the fixed command line holds no
    // outside text.
    const std::string command = "find " + tree().diskRoot + " -name '*.cs'";
    std::int64_t found = 0;
    for (auto _ : state)
    {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
        {
            state.SkipWithError("popen failed");
            return;
        }
        // Counting starts again for each run, so the check below sees the matches of one run and
        // not a sum.
        found = 0;
        char line[512];
        // One match is one line of output. The paths are far shorter than the buffer, so no line
        // is split and counted twice.
        while (std::fgets(line, sizeof line, pipe))
            ++found;
        // pclose waits for the command to finish, which puts its whole run inside the timed part.
        pclose(pipe);
    }
    if (found != kTopFolders * kSubFolders * kFilesPerFolder / 2)
        state.SkipWithError("wrong number of matches");
    state.counters["matches"] = static_cast<double>(found);
}
} // namespace

BENCHMARK(BM_MountSystemFindByPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
