// Reads arbitrary bytes as a dialogue file, found where the game looks for
// dialogues. Damaged input must be refused cleanly, without allocating or
// looping beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/mountSystem.h"
#include "fuzzEngine.h"
#include "fuzzFolder.h"
#include "fuzzReach.h"
#include "platform/posixVolume.h"
#include "qv/gameSystems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size > (1u << 20))
        return 0;
    static const fuzz::ProcessFolder scratch("quenor_dialoguefuzz");
    const std::filesystem::path& folder = scratch.path();
    static const std::filesystem::path file = folder / "scripts/data/text/dialogues/english/fuzz.xml";
    static std::unique_ptr<CGameSystems> systems;
    if (!systems)
    {
        std::filesystem::create_directories(file.parent_path());
        Quenor::FS::getMountSystem().mount(
            String("dialoguefuzz"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()))));
        Quenor::FS::getMountSystem().setCwd(Quenor::Path(String("dialoguefuzz:/")));
        systems = std::make_unique<CGameSystems>();
    }
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    (void)CDialogueManager::get()->loadDialogueData(String("fuzz"));
    fuzz::reachedReader();
    return 0;
}
