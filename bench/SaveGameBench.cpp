// Saved games, side by side with their references:
// - the save listing every quick save and autosave runs to pick its slot:
//   CGC::getAllSavefileInfos over a folder of 1,000 saves (the folder
//   resolved and checked once, a case-blind "*.sav" match of its entries,
//   each file's time, its description and its checksum read and checked
//   through the folder), beside GLib walking the same folder with GDir,
//   g_stat on every ".sav" name and each file read whole and its zlib crc32
//   taken;
// - the crypt's game (a quick save the game wrote) saved (CGC::writeSaveGame:
//   the state gathered, sealed with its checksum and written whole through
//   the safe writer, which syncs the file before it takes the old one's
//   place) and loaded (CGC::stageSaveGame, the whole file read and checked,
//   its nine character records decoded for the level's start to take, and
//   CGC::applyStagedSave), beside zlib's gzwrite and gzread of the same
//   bytes, and gzwrite with the same safety step (a temporary file, fsync,
//   rename over the previous file); loaded once from its folder mounted as
//   a volume of its own, as the game folder and mods are read, and once by
//   its full name through the drive, as the game reaches its home folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "benchPaths.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/stream/memStream.h"
#include "platform/posixVolume.h"
#include "qv/gameSystems.h"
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
            out.write(std::uint32_t(0));
            info.saveToStream(out);
            // The game state after the record, as a real save carries it.
            const std::string rest(2048, '\0');
            out.write(std::uint32_t(rest.size()), rest.data());
            const std::uint32_t end = out.getPosition();
            const std::uint32_t body = SaveFileHeader::sizeFor(SavefileInfo::CurrentVersion);
            (void)out.setPosition(SaveFileHeader::Size);
            out.write(SaveStream::checksum(out.getBuffer() + body, end - body));
            (void)out.setPosition(end);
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
                    std::uint32_t header[4] = {};
                    if (std::fread(header, 1, sizeof(header), file) == sizeof(header))
                        sum += header[0] + std::uint64_t(status.st_mtime);
                    unsigned char rest[4096];
                    uLong crc = crc32(0L, Z_NULL, 0);
                    for (std::size_t got; (got = std::fread(rest, 1, sizeof(rest), file)) > 0;)
                        crc = crc32(crc, rest, uInt(got));
                    sum += crc == header[3] ? 1 : 0;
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

// ---- The crypt's game saved and loaded ---------------------------------------------------

/// The crypt's quick save read into a controller of its own, whose game
/// then runs, in a folder of its own; the save's bytes beside it.
struct CryptGame
{
    CryptGame()
    {
        saveFolder();
        const std::string source = std::string(bench::saveSeedFolder()) + "/crypt222";
        std::FILE* in = std::fopen(source.c_str(), "rb");
        if (!in)
            return;
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof(chunk), in)) > 0;)
            bytes.append(chunk, got);
        std::fclose(in);
        folder = std::filesystem::temp_directory_path() / ("quenor_cryptbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        volume =
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        Quenor::FS::getMountSystem().mount(String("cryptbench"), volume);
        Platform::mountDrives();
        Con::setUserDataPathForTesting("cryptbench:/");
        std::FILE* out = std::fopen((folder / "crypt.sav").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        systems = std::make_unique<CGameSystems>();
        String reason;
        if (std::shared_ptr<StagedSave> staged = CGC::stageSaveGame(String("crypt.sav"), reason))
            loaded = CGC::get()->applyStagedSave(*staged) == SaveFileHeader::ChecksumVersion;
        Con::setVariableText("Qel::GameRunning", "1");
        // The listing's thousand files reach the disk now, not while the
        // first synced save is timed.
        const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle >= 0)
        {
            (void)syncfs(handle);
            close(handle);
        }
    }
    ~CryptGame()
    {
        Con::setVariableText("Qel::GameRunning", "");
        systems.reset();
        Con::setUserDataPathForTesting("savebench:/");
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
        std::filesystem::remove_all(folder);
    }

    std::string bytes;
    std::filesystem::path folder;
    Quenor::FS::FileSystemRef volume;
    std::unique_ptr<CGameSystems> systems;
    bool loaded = false;
};

CryptGame& cryptGame()
{
    static CryptGame made;
    return made;
}

void BM_QuenorSaveCrypt(benchmark::State& state)
{
    CryptGame& game = cryptGame();
    if (!game.loaded)
    {
        state.SkipWithError("the crypt's save did not load");
        return;
    }
    for (auto _ : state)
        if (!CGC::get()->writeSaveGame(String("written.sav"), String("Quicksave 1"), 2))
        {
            state.SkipWithError("the save was not written");
            return;
        }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(game.folder / "written.sav")));
}
BENCHMARK(BM_QuenorSaveCrypt)->Unit(benchmark::kMicrosecond);

/// The crypt's save staged and applied from the user folder named as given
/// (the mounted folder, or the folder's full name through the drive).
void loadCrypt(benchmark::State& state, const std::string& userFolder)
{
    CryptGame& game = cryptGame();
    if (!game.loaded)
    {
        state.SkipWithError("the crypt's save did not load");
        return;
    }
    Con::setUserDataPathForTesting(userFolder.c_str());
    for (auto _ : state)
    {
        String reason;
        std::shared_ptr<StagedSave> staged = CGC::stageSaveGame(String("crypt.sav"), reason);
        if (!staged)
        {
            state.SkipWithError("the save was refused");
            break;
        }
        benchmark::DoNotOptimize(CGC::get()->applyStagedSave(*staged));
    }
    Con::setUserDataPathForTesting("cryptbench:/");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(game.bytes.size()));
}

void BM_QuenorLoadCrypt(benchmark::State& state)
{
    loadCrypt(state, "cryptbench:/");
}
BENCHMARK(BM_QuenorLoadCrypt)->Unit(benchmark::kMicrosecond);

void BM_QuenorLoadCryptFromHome(benchmark::State& state)
{
    loadCrypt(state, cryptGame().folder.string() + "/");
}
BENCHMARK(BM_QuenorLoadCryptFromHome)->Unit(benchmark::kMicrosecond);

void BM_ZlibGzwriteCrypt(benchmark::State& state)
{
    CryptGame& game = cryptGame();
    const std::string path = (game.folder / "written.gz").string();
    for (auto _ : state)
    {
        gzFile file = gzopen(path.c_str(), "wb");
        if (!file ||
            gzwrite(file, game.bytes.data(), unsigned(game.bytes.size())) != int(game.bytes.size()) ||
            gzclose(file) != Z_OK)
        {
            state.SkipWithError("gzwrite failed");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(game.bytes.size()));
}
BENCHMARK(BM_ZlibGzwriteCrypt)->Unit(benchmark::kMicrosecond);

/// gzwrite of the same bytes with the save's safety step: a temporary file
/// beside the target, synced, then renamed over the previous file.
void BM_ZlibGzwriteSyncRenameCrypt(benchmark::State& state)
{
    CryptGame& game = cryptGame();
    const std::string path = (game.folder / "written_synced.gz").string();
    const std::string temporary = path + ".saving";
    for (auto _ : state)
    {
        const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        gzFile file = handle >= 0 ? gzdopen(dup(handle), "wb") : nullptr;
        if (!file ||
            gzwrite(file, game.bytes.data(), unsigned(game.bytes.size())) != int(game.bytes.size()) ||
            gzclose(file) != Z_OK || fsync(handle) != 0 || close(handle) != 0 ||
            std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            state.SkipWithError("gzwrite, fsync or rename failed");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(game.bytes.size()));
}
BENCHMARK(BM_ZlibGzwriteSyncRenameCrypt)->Unit(benchmark::kMicrosecond);

void BM_ZlibGzreadCrypt(benchmark::State& state)
{
    CryptGame& game = cryptGame();
    const std::string path = (game.folder / "read.gz").string();
    {
        gzFile file = gzopen(path.c_str(), "wb");
        if (!file)
        {
            state.SkipWithError("gzopen failed");
            return;
        }
        (void)gzwrite(file, game.bytes.data(), unsigned(game.bytes.size()));
        (void)gzclose(file);
    }
    std::string read(game.bytes.size(), '\0');
    for (auto _ : state)
    {
        gzFile file = gzopen(path.c_str(), "rb");
        if (!file || gzread(file, read.data(), unsigned(read.size())) != int(read.size()))
        {
            state.SkipWithError("gzread failed");
            return;
        }
        (void)gzclose(file);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(game.bytes.size()));
}
BENCHMARK(BM_ZlibGzreadCrypt)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
