// The character database files that scripts register, read into base
// characters; the earliest registered file wins for a database id.
#include <memory>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/modulePath.h"

// The list is created with the default database on first use, so registering a path works no
// matter how early it happens.
std::vector<String>& CCharacterCommon::characterDbPaths()
{
    static std::vector<String> paths{String(DefaultCharacterDb)};
    return paths;
}

void CCharacterCommon::addCharactersDbPath(const char* fileName)
{
    // An empty name names no file, in a module or not.
    if (!fileName || !*fileName)
        return;
    // New paths go to the front, which leaves the default last. Registering A and then B gives B,
    // A, default; loadAll reads in that order and later files replace earlier ones, so an id found
    // in all three ends up with the default's character.
    characterDbPaths().insert(characterDbPaths().begin(), Game::currentModulePath(fileName));
}

namespace
{
void placeLoaded(std::vector<CCharacterCommon::LoadedCharacter>& out,
                 CCharacterCommon::LoadedCharacter loaded)
{
    // A repeated id keeps its place in the list and swaps only the character, so the last one
    // placed wins, also within a single file.
    for (auto& existing : out)
        if (existing.databaseId == loaded.databaseId)
        {
            existing.character = std::move(loaded.character);
            return;
        }
    out.push_back(std::move(loaded));
}

void loadFile(Stream& stream, const char* path, std::vector<CCharacterCommon::LoadedCharacter>& out,
              const CCharacterCommon::BaseRecordReader& reader)
{
    constexpr const char* origin = "CCharacterCommon::loadAll";
    const std::uint32_t size = stream.getStreamSize();
    if (size == 0)
    {
        CIO::warning("%s - %s: database is of zero size.", origin, path);
        return;
    }
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!stream.read(&version) || !stream.read(&count))
    {
        CIO::warning("%s - %s: truncated header.", origin, path);
        return;
    }
    // A different version is reported but not refused; the reader receives the number and can
    // adapt to it.
    if (version != CCharacterCommon::CharacterDbVersion)
        CIO::warning("%s - WARNING! Base version: %d. Class version: %d.", origin, std::int32_t(version),
                     std::int32_t(CCharacterCommon::CharacterDbVersion));
    // Every record has an index entry, so the count can never exceed what
    // the file holds.
    const std::uint64_t indexEnd = 8 + std::uint64_t(count) * 8;
    // The header takes 8 bytes and each index entry 8 more, so three records start at byte 32. The
    // sum is made in 64 bits because a count of 536870912 times 8 would wrap to 0 in 32 bits and
    // pass the check. The index itself is skipped, and the records are read one after another.
    if (indexEnd > size || !stream.setPosition(std::uint32_t(indexEnd)))
    {
        CIO::warning("%s - %s: count exceeds data.", origin, path);
        return;
    }
    // Every record is read before any is placed: a damaged file adds nothing.
    std::vector<CCharacterCommon::LoadedCharacter> read;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CCharacterCommon::LoadedCharacter loaded;
        // This text stands in the warning unless the reader supplies a more exact reason.
        const char* reason = "the record is cut short";
        if (!reader(stream, version, loaded, &reason) || !loaded.character)
        {
            CIO::warning("%s - %s: record %u is damaged (%s); the file is refused.", origin, path, i, reason);
            return;
        }
        read.push_back(std::move(loaded));
    }
    for (CCharacterCommon::LoadedCharacter& loaded : read)
        placeLoaded(out, std::move(loaded));
}
} // namespace

void CCharacterCommon::loadAll(std::vector<LoadedCharacter>& out, const BaseRecordReader& reader)
{
    for (const String& path : characterDbPaths())
    {
        // A missing file is reported and skipped, so the remaining files still load. The stream is
        // released at the end of each pass.
        std::unique_ptr<FileStream> stream(FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read));
        if (!stream)
        {
            CIO::warning("%s - %s: database doesn't exist.", "CCharacterCommon::loadAll", path.c_str());
            continue;
        }
        loadFile(*stream, path.c_str(), out, reader);
    }
}

ConsoleFunction(addCharactersDbPath, void, 2, 2, "")
{
    CCharacterCommon::addCharactersDbPath(argv[1].getText());
}
