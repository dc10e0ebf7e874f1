// Reads arbitrary bytes as a saved game file: its description as the save
// listing reads it, the whole file as loading a game reads it, and the
// ironman file as a lost ironman game rewrites it. Damaged
// input must be refused cleanly, without allocating or looping beyond what
// the bytes hold, and leave the controller as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "console/runtime/consolePaths.h"
#include "core/mountSystem.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "platform/posixVolume.h"
#include "qv/gameSystems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size > (1u << 20))
        return 0;
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quenor_savefuzz_" + std::to_string(::getpid()));
    static std::unique_ptr<CGameSystems> systems;
    if (!systems)
    {
        std::filesystem::create_directories(folder);
        Quenor::FS::getMountSystem().mount(
            String("savefuzz"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()))));
        Con::setUserDataPathForTesting("savefuzz:/");
        systems = std::make_unique<CGameSystems>();
    }
    for (const char* name : {"fuzz.sav", "ironman.sav"})
    {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    SavefileInfo info;
    (void)CGC::getSavefileInfo(String("fuzz.sav"), info);
    (void)CGC::get()->readSaveGame(String("fuzz.sav"));
    CGC::get()->ironManSaveGameFailed();
    fuzz::reachedReader();
    return 0;
}
