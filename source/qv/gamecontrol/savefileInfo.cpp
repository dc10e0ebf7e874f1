/*
 * Reads and writes the front of a saved game: a short header of words, then a record whose layout
 * depends on the version found in that header. A caller loads the header first and hands its
 * version to the record, because the record holds no version of its own. Writing and reading walk
 * the same fields in the same order behind the same version gates, so a change to one side must be
 * made to the other. Loads fill temporaries and commit at the end, so a failed load leaves the
 * target object unchanged. The compatibility check then works on the loaded header and record
 * together with the ids of the loaded modules.
 */
#include "qv/gamecontrol/savefileInfo.h"

#include <algorithm>
#include <cstring>

#include "console/sim/sim.h"
#include "core/stream/stream.h"
#include "core/util/crc.h"
#include "module/moduleDefinition.h"
#include "module/moduleManager.h"

// A failed read leaves the fields alone but may have moved the stream. With 14 bytes left and a
// first word of 222, the size test passes, three words are consumed, and the 2 remaining bytes
// fail the checksum test.
bool SaveFileHeader::loadFromStream(Stream& stream, std::uint32_t /*version*/)
{
    if (SaveStream::bytesLeft(stream) < Size)
        return false;
    // Zeroed so that checksum becomes 0 for a version without that word, instead of keeping an
    // earlier file's value.
    std::uint32_t words[4] = {};
    for (std::uint32_t i = 0; i < 3; ++i)
        if (!stream.read(&words[i]))
            return false;
    if (hasChecksum(words[0]) && (SaveStream::bytesLeft(stream) < 4 || !stream.read(&words[3])))
        return false;
    version = words[0];
    value2 = words[1];
    value3 = words[2];
    checksum = words[3];
    return true;
}

bool SaveFileHeader::saveToStream(Stream& stream)
{
    // The chain stops at the first failed write, and words already written stay in the stream. The
    // checksum goes out as the field holds it; nothing here computes it.
    return stream.write(version) && stream.write(value2) && stream.write(value3) &&
           (!hasChecksum(version) || stream.write(checksum));
}

std::uint32_t SaveStream::checksum(const void* data, std::uint32_t size)
{
    // zlib's CRC-32, by the engine's own loop, which folds long runs.
    return calculateCrc32(data, size, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
}

// Starts at the current position and leaves the stream at its end, so a caller that still wants
// the data must seek back. With nothing left the result is 0, and crc is not touched on failure.
bool SaveStream::checksumToEnd(Stream& stream, std::uint32_t& crc)
{
    std::uint32_t running = 0xFFFFFFFFu;
    std::uint8_t chunk[16384];
    for (std::uint32_t left = bytesLeft(stream); left > 0;)
    {
        // 40000 bytes are taken as 16384, 16384 and 7232.
        const std::uint32_t take = std::min<std::uint32_t>(left, sizeof(chunk));
        if (!stream.read(take, chunk))
            return false;
        // The running value is carried over uninverted. Inverting it per chunk would make the
        // result depend on the chunk size and differ from checksum().
        running = calculateCrc32(chunk, take, running);
        left -= take;
    }
    crc = running ^ 0xFFFFFFFFu;
    return true;
}

bool SaveStream::healthy(const Stream& stream)
{
    return stream.getStatus() == Stream::Ok || stream.getStatus() == Stream::EOS;
}

std::uint32_t SaveStream::bytesLeft(Stream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    // The min keeps a position past the end from wrapping the unsigned difference: size 10 at
    // position 12 gives 0.
    return size - std::min(size, stream.getPosition());
}

namespace
{
using SaveStream::bytesLeft;
using SaveStream::healthy;

bool readShortText(Stream& stream, String& out)
{
    // Room for ShortTextLength (255) characters and the terminator.
    char buffer[256];
    if (!stream.readString(buffer) || !healthy(stream))
        return false;
    out = buffer;
    return true;
}

// Reads straight into out, so its content must not be relied on after false. loadFromStream passes
// only staged or local strings.
bool readText(Stream& stream, String& out)
{
    return stream.readString(out) && healthy(stream);
}

bool readFlag(Stream& stream, bool& out)
{
    std::uint8_t byte = 0;
    if (!stream.read(&byte))
        return false;
    out = byte != 0;
    return true;
}
} // namespace

// Results of single writes are not looked at; the stream's status at the end decides. Version 210,
// for example, gets ironman, difficulty and solo, but no description, ironmanFailed, modeText or
// module list.
bool SavefileInfo::saveToStream(Stream& stream, std::uint32_t version) const
{
    // The gates are those of loadFromStream, field by field.
    stream.writeString(title.c_str(), ShortTextLength);
    if (version >= 96)
    {
        stream.write(saveKind);
        stream.write(gameId);
        stream.writeString(pcName);
    }
    stream.writeString(missionFile.c_str(), ShortTextLength);
    if (version >= 217)
        stream.writeString(description);
    // Present in every version and discarded by the reader. Dropping it would shift all the fields
    // behind it.
    stream.write(std::uint8_t(0));
    if (version >= 209)
        stream.write(std::uint8_t(ironman ? 1 : 0));
    if (version >= 211)
        stream.write(std::uint8_t(ironmanFailed ? 1 : 0));
    // Same gate as ironman, yet kept apart, because from version 211 on ironmanFailed lies between
    // them.
    if (version >= 209)
    {
        stream.write(difficulty);
        stream.write(std::uint8_t(solo ? 1 : 0));
    }
    if (version >= 217)
        stream.writeString(modeText);
    if (version >= 221)
    {
        stream.write(std::uint32_t(modList.size()));
        for (const String& id : modList)
            stream.writeString(id);
    }
    return healthy(stream);
}

bool SavefileInfo::loadFromStream(Stream& stream, std::uint32_t version)
{
    // Staged, so that a record cut short leaves this one whole. The items the
    // version does not hold keep what the record had, but the game flags of
    // a save older than them are those of a plain game.
    SavefileInfo read = *this;
    if (version < 209)
    {
        read.ironman = false;
        read.solo = false;
        read.difficulty = 0;
    }
    if (version < 211)
        read.ironmanFailed = false;
    std::uint8_t unused = 0;
    if (!readShortText(stream, read.title))
        return false;
    if (version >= 96 &&
        (!stream.read(&read.saveKind) || !stream.read(&read.gameId) || !readText(stream, read.pcName)))
        return false;
    if (!readShortText(stream, read.missionFile))
        return false;
    if (version >= 217 && !readText(stream, read.description))
        return false;
    if (!stream.read(&unused))
        return false;
    if (version >= 209 && !readFlag(stream, read.ironman))
        return false;
    if (version >= 211 && !readFlag(stream, read.ironmanFailed))
        return false;
    if (version >= 209 && (!stream.read(&read.difficulty) || !readFlag(stream, read.solo)))
        return false;
    if (version >= 217 && !readText(stream, read.modeText))
        return false;
    if (version >= 221)
    {
        // The count is tested before reserve, so a damaged value cannot ask for a huge allocation:
        // with 50 bytes left, a count of 51 is refused.
        std::uint32_t count = 0;
        // Every id takes at least its length byte.
        if (!stream.read(&count) || count > bytesLeft(stream))
            return false;
        // The staged copy starts with this record's old ids, and the new ones would otherwise be
        // appended to them.
        read.modList.clear();
        read.modList.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            String id;
            if (!readText(stream, id))
                return false;
            read.modList.push_back(id);
        }
    }
    *this = std::move(read);
    return true;
}

std::vector<String> SavefileInfo::loadedModuleIds()
{
    std::vector<String> ids;
    // A missing object and one of another type both end as null here, and the result is then an
    // empty list.
    auto* modules = dynamic_cast<ModuleManager*>(Sim::lookupObject("ModuleDatabase"));
    if (!modules)
        return ids;
    // One id per module, however many of its versions are loaded.
    for (ModuleDefinition* definition : modules->allDefinitions())
        if (definition && definition->getLoadCount() != 0)
        {
            const String id(definition->getModuleId());
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    return ids;
}

void SavefileInfo::fillModList()
{
    modList = loadedModuleIds();
}

// Sorts copies, so info.modList keeps its order. The module test comes last and overrides the
// version verdict: version 218 with equal lists is Old, with unequal lists ModulesDiffer. Ids
// compare case-sensitively, and an empty recorded list matches only an empty loaded one.
void SavefileInfo::checkCompatibility(SavefileInfo& info, const SaveFileHeader& header,
                                      const std::vector<String>& loadedModules)
{
    info.status = header.version >= 219 ? Current : Old;
    std::vector<String> recorded = info.modList;
    std::vector<String> loaded = loadedModules;
    auto byText = [](const String& a, const String& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; };
    std::sort(recorded.begin(), recorded.end(), byText);
    std::sort(loaded.begin(), loaded.end(), byText);
    // The sizes must be compared first, since this form of std::equal would read past the end of a
    // shorter loaded list.
    if (recorded.size() != loaded.size() ||
        !std::equal(recorded.begin(), recorded.end(), loaded.begin(),
                    [](const String& a, const String& b) { return std::strcmp(a.c_str(), b.c_str()) == 0; }))
        info.status = ModulesDiffer;
}
