// The character database file as the editor reads and writes it whole:
// the header, an exact index and the records back to back behind it, in
// record order, so that both of the game's readers find every record.
#include <memory>

#include "console/console.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/screens/windowManager.h"

namespace
{
constexpr const char* kLoadOrigin = "CWindowManager::CharGenLoadCharDb";

/// The fewest bytes a record of the layout takes: an empty name and
/// portrait, ten equipment slots and no inventory. Bounds the record count
/// a file may claim.
std::uint64_t smallestRecord(std::uint32_t version)
{
    const std::uint64_t skills = version >= 22 ? 13 : 23;
    const std::uint64_t skillPoints = version >= 22 ? 1 : 3;
    const std::uint64_t regen = version > 22 ? 1 : 0;
    const std::uint64_t portrait = version > 20 ? 1 : 0;
    // id, name, appearance, stats, skills, HP, max-HP, regeneration, AP,
    // max-AP, SP, equipment, inventory, creature type, portrait.
    return 4 + 1 + 64 + 24 + 4 * skills + 4 + 4 + 4 * regen + 4 + 4 + 4 * skillPoints + 4 +
           136 * std::uint64_t(CCharacter::EquipmentSlots) + 4 + 4 + portrait;
}
} // namespace

bool CWindowManager::readCharDb(Stream& stream, std::vector<ChargenCharacterPtr>& records)
{
    records.clear();
    const std::uint64_t size = stream.getStreamSize();
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!stream.read(&version) || !stream.read(&count))
    {
        CIO::warning("%s - the header is cut short.", kLoadOrigin);
        return false;
    }
    if (version != std::uint32_t(CCharacter::BaseVersion))
        CIO::warning("%s - CCharacter class version doesn't match!", kLoadOrigin);
    if (version > std::uint32_t(CCharacter::BaseVersion))
    {
        CIO::warning("%s - version %u is of a later layout than %d.", kLoadOrigin, version,
                     CCharacter::BaseVersion);
        return false;
    }
    if (8 + std::uint64_t(count) * (8 + smallestRecord(version)) > size)
    {
        CIO::warning("%s - the record count %u exceeds the file.", kLoadOrigin, count);
        return false;
    }
    // The index is not read: the records follow it one after another.
    if (!stream.setPosition(std::uint32_t(8 + std::uint64_t(count) * 8)))
    {
        CIO::warning("%s - the index is cut short.", kLoadOrigin);
        return false;
    }
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ChargenCharacterPtr record(new CCharacter());
        if (!record->loadBaseRecord(stream, version))
        {
            CIO::warning("%s - record %u is damaged.", kLoadOrigin, i);
            records.clear();
            return false;
        }
        record->recalcStats();
        records.push_back(std::move(record));
    }
    return true;
}

bool CWindowManager::CharGenLoadCharDb()
{
    // Read only: the editor changes the file by saving it whole.
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(CharDbPath), Quenor::FS::AccessMode::Read));
    if (!stream)
    {
        CharGenClearCharDb();
        CIO::warning("%s - error opening file \"%s\"", kLoadOrigin, CharDbPath);
        return false;
    }
    if (stream->getStreamSize() == 0)
    {
        CharGenClearCharDb();
        return true;
    }
    std::vector<ChargenCharacterPtr> staged;
    if (!readCharDb(*stream, staged))
    {
        CIO::warning("%s - \"%s\" was refused; the characters held stay.", kLoadOrigin, CharDbPath);
        return false;
    }
    CharGenClearCharDb();
    chargenRecords = std::move(staged);
    chargenChanged = false;
    Con::printLine("Char DB was loaded successfully");
    return true;
}

bool CWindowManager::writeCharDb(Stream& stream, const std::vector<ChargenCharacterPtr>& records)
{
    // The records are made first: the index holds their offsets.
    std::vector<std::unique_ptr<MemStream>> made;
    made.reserve(records.size());
    for (const ChargenCharacterPtr& record : records)
    {
        made.push_back(std::make_unique<MemStream>(4096));
        if (!record->saveBaseToDB(*made.back()))
            return false;
    }
    const std::uint64_t indexEnd = 8 + 8 * std::uint64_t(records.size());
    bool ok =
        stream.write(std::uint32_t(CCharacter::BaseVersion)) && stream.write(std::uint32_t(records.size()));
    std::uint64_t offset = indexEnd;
    for (std::size_t i = 0; i < records.size() && ok; ++i)
    {
        if (offset > 0xFFFFFFFEu)
            return false;
        ok = stream.write(records[i]->getDbId()) && stream.write(std::uint32_t(offset));
        offset += made[i]->getStreamSize();
    }
    for (const std::unique_ptr<MemStream>& bytes : made)
        ok = ok && (bytes->getStreamSize() == 0 || stream.write(bytes->getStreamSize(), bytes->getBuffer()));
    return ok;
}

bool CWindowManager::CharGenSaveCharDb()
{
    static constexpr const char* origin = "CWindowManager::CharGenSaveCharDb";
    SafeFileWrite file{String(CharDbPath)};
    if (!file.open())
    {
        CIO::warning("%s - Error with opening file \"%s\"", origin, CharDbPath);
        return false;
    }
    if (!writeCharDb(file.stream(), chargenRecords) || !file.commit())
    {
        CIO::warning("%s - \"%s\" could not be written; the file is as it was.", origin, CharDbPath);
        return false;
    }
    chargenChanged = false;
    Con::printLine("Char DB was saved successfully");
    return true;
}
