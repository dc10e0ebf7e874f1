// The save listing every quick save and autosave runs to pick its slot:
// CGC::getAllSavefileInfos over a folder of 1,000 saves (a case-blind
// "*.sav" search through the mount system, each file's time and its
// description read and checked), beside GLib walking the same folder with
// GDir, g_stat on every ".sav" name and a 12-byte header read per file.
#include <benchmark/benchmark.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/stream/memStream.h"
#include "platform/posixVolume.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
constexpr int kSaves = 1000;

struct SaveFolder
{
    SaveFolder()
    {
        Con::initScriptEngine();
        Sim::init();
        folder = std::filesystem::temp_directory_path() / ("quenor_savebench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        volume =
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        Quenor::FS::getMountSystem().mount(String("savebench"), volume);
        Con::setUserDataPathForTesting("savebench:/");
        for (int i = 0; i < kSaves; ++i)
        {
            SavefileInfo info;
            info.title = String::format("Quicksave %d", i % 3 + 1);
            info.saveKind = 2;
            info.gameId = i % 7;
            info.pcName = "Ann";
            info.missionFile = "town";
            info.description = "The old town";
            info.modeText = "Normal";
            MemStream out(512);
            out.write(SavefileInfo::CurrentVersion);
            out.write(std::uint32_t(753));
            out.write(std::uint32_t(23));
            info.saveToStream(out);
            // The game state after the record, as a real save carries it.
            const std::string rest(2048, '\0');
            out.write(std::uint32_t(rest.size()), rest.data());
            const std::string name =
                "Ann" + std::to_string(i % 7) + "_save" + std::to_string(i) + (i % 10 == 0 ? ".SAV" : ".sav");
            std::FILE* file = std::fopen((folder / name).c_str(), "wb");
            std::fwrite(out.getBuffer(), 1, out.getPosition(), file);
            std::fclose(file);
        }
        // Files the listing must pass over.
        for (int i = 0; i < 50; ++i)
            std::fclose(std::fopen((folder / ("note" + std::to_string(i) + ".txt")).c_str(), "wb"));
    }
    ~SaveFolder()
    {
        Con::setUserDataPathForTesting(nullptr);
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
        std::filesystem::remove_all(folder);
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    std::filesystem::path folder;
    Quenor::FS::FileSystemRef volume;
};

SaveFolder& saveFolder()
{
    static SaveFolder made;
    return made;
}

void BM_QuenorSaveListing(benchmark::State& state)
{
    saveFolder();
    std::size_t listed = 0;
    for (auto _ : state)
    {
        CGC::SaveListing listing;
        CGC::getAllSavefileInfos(listing);
        listed = 0;
        for (const auto& [id, saves] : listing)
            listed += saves.size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != kSaves)
        state.SkipWithError("the listing missed saves");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSaves);
}
BENCHMARK(BM_QuenorSaveListing)->Unit(benchmark::kMillisecond);

void BM_GLibDirStatHeader(benchmark::State& state)
{
    const std::string folder = saveFolder().folder.string();
    std::size_t listed = 0;
    for (auto _ : state)
    {
        listed = 0;
        std::uint64_t sum = 0;
        GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
        if (!dir)
        {
            state.SkipWithError("g_dir_open failed");
            return;
        }
        while (const gchar* name = g_dir_read_name(dir))
        {
            const std::size_t length = std::strlen(name);
            if (length < 4 || g_ascii_strcasecmp(name + length - 4, ".sav") != 0)
                continue;
            gchar* path = g_build_filename(folder.c_str(), name, nullptr);
            GStatBuf status;
            if (g_stat(path, &status) == 0 && S_ISREG(status.st_mode))
            {
                if (std::FILE* file = g_fopen(path, "rb"))
                {
                    std::uint32_t header[3] = {};
                    if (std::fread(header, 1, sizeof(header), file) == sizeof(header))
                        sum += header[0] + std::uint64_t(status.st_mtime);
                    std::fclose(file);
                    ++listed;
                }
            }
            g_free(path);
        }
        g_dir_close(dir);
        benchmark::DoNotOptimize(sum);
    }
    if (listed != kSaves)
        state.SkipWithError("GLib missed saves");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSaves);
}
BENCHMARK(BM_GLibDirStatHeader)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
