// Reads arbitrary bytes as a saved game file: its description as the save
// listing reads it, the whole file (header, checksum, body) as loading a
// game reads and checks it, and the ironman file as a lost ironman game
// rewrites it. Each input is read as it is, and again with its checksum
// word put right, so that the body's reader is reached past the checksum.
// Damaged input must be refused cleanly, without allocating or looping
// beyond what the bytes hold, and leave the controller as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "console/runtime/consolePaths.h"
#include "core/mountSystem.h"
#include "fuzzEngine.h"
#include "fuzzFolder.h"
#include "fuzzReach.h"
#include "platform/posixVolume.h"
#include "qv/gameSystems.h"

namespace
{
/// The bytes with the checksum word of a version that has one made right.
std::string resealed(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::uint32_t version = 0;
    if (bytes.size() < SaveFileHeader::sizeFor(SavefileInfo::CurrentVersion))
        return bytes;
    std::memcpy(&version, bytes.data(), 4);
    if (!SaveFileHeader::hasChecksum(version))
        return bytes;
    const std::uint32_t at = SaveFileHeader::sizeFor(version);
    const std::uint32_t crc = SaveStream::checksum(bytes.data() + at, std::uint32_t(bytes.size()) - at);
    std::memcpy(bytes.data() + SaveFileHeader::Size, &crc, 4);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size > (1u << 20))
        return 0;
    static const fuzz::ProcessFolder scratch("quenor_savefuzz");
    const std::filesystem::path& folder = scratch.path();
    static std::unique_ptr<CGameSystems> systems;
    if (!systems)
    {
        Quenor::FS::getMountSystem().mount(
            String("savefuzz"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()))));
        Con::setUserDataPathForTesting("savefuzz:/");
        systems = std::make_unique<CGameSystems>();
    }
    const std::string raw(reinterpret_cast<const char*>(data), size);
    for (const std::string& bytes : {raw, resealed(data, size)})
    {
        for (const char* name : {"fuzz.sav", "ironman.sav"})
        {
            std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        SavefileInfo info;
        (void)CGC::getSavefileInfo(String("fuzz.sav"), info);
        String reason;
        (void)CGC::stageSaveGame(String("fuzz.sav"), reason);
        (void)CGC::get()->readSaveGame(String("fuzz.sav"));
        CGC::get()->ironManSaveGameFailed();
    }
    fuzz::reachedReader();
    return 0;
}
