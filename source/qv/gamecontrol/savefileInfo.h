// The description of a saved game that the save and load screen lists: what
// the file says about itself ahead of the game state, plus what the listing
// learns from the folder (file name, time, whether this build can load it).
#pragma once

#include <cstdint>
#include <vector>

#include "core/stream/iStreamable.h"
#include "core/util/str.h"

class Stream;

namespace SaveStream
{
/// A read or write that reached the end of the stream still succeeded.
bool healthy(const Stream& stream);
std::uint32_t bytesLeft(Stream& stream);
/// zlib's crc32 of the bytes, the form a save's checksum word takes.
std::uint32_t checksum(const void* data, std::uint32_t size);
/// The checksum of every byte from the stream's position to its end; false
/// when the stream could not be read that far.
[[nodiscard]] bool checksumToEnd(Stream& stream, std::uint32_t& crc);
} // namespace SaveStream

/// The three words every save begins with: its version and two words no
/// reader gives a meaning. Files of a version with a checksum carry a fourth
/// word, the checksum of every byte after it.
struct SaveFileHeader : public IStreamable
{
    static constexpr std::uint32_t Size = 12;
    /// The first version whose header holds the checksum word.
    static constexpr std::uint32_t ChecksumVersion = 222;
    std::uint32_t version = 0;
    std::uint32_t value2 = 0;
    std::uint32_t value3 = 0;
    std::uint32_t checksum = 0;

    static bool hasChecksum(std::uint32_t version) { return version >= ChecksumVersion; }
    /// The bytes the header of a file of that version takes.
    static std::uint32_t sizeFor(std::uint32_t version) { return hasChecksum(version) ? Size + 4 : Size; }

    SaveFileHeader() = default;
    SaveFileHeader(std::uint32_t version_, std::uint32_t value2_, std::uint32_t value3_)
        : version(version_), value2(value2_), value3(value3_)
    {
    }

    /// The three words, and the checksum word for a version that has one.
    bool saveToStream(Stream& stream) override;
    /// False, leaving the words as they were, when fewer than 12 bytes
    /// remain, or fewer than 16 for a version with a checksum; the version
    /// argument is not used.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version = 0) override;
};

struct SavefileInfo : public IStreamable
{
    /// The version this build writes, and the oldest the listing reads.
    static constexpr std::uint32_t CurrentVersion = 222;
    static constexpr std::uint32_t OldestReadable = 200;
    /// The short texts of the record hold at most this many bytes.
    static constexpr std::uint32_t ShortTextLength = 255;

    enum Compatibility : std::int32_t
    {
        Unreadable = 0,
        Old = 1,
        PreRelease = 2,
        Current = 3,
        ModulesDiffer = 4,
    };

    // In declaration order; time, fileName and status are not in the stream
    // but set by the listing.
    std::int64_t time = 0;
    String title;
    String missionFile;
    String fileName;
    String description;
    String modeText;
    std::int32_t status = Unreadable;
    std::int32_t saveKind = 0;
    std::vector<String> modList;
    std::int32_t gameId = 0;
    String pcName;
    bool ironman = false;
    bool ironmanFailed = false;
    bool solo = false;
    std::int32_t difficulty = 0;

    /// The record in the current form.
    bool saveToStream(Stream& stream) override { return saveToStream(stream, CurrentVersion); }
    /// The record in the form of that save version: an older file rewritten
    /// in place keeps the layout the rest of it is read with.
    bool saveToStream(Stream& stream, std::uint32_t version) const;
    /// The record in the form of that save version; the items that version
    /// does not hold keep their values, but for the game flags it predates.
    /// False for a record cut short or holding a count the stream cannot
    /// hold; this record is then as it was.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;
    /// Takes the ids of the modules that are loaded now.
    void fillModList();
    /// The loaded modules' ids: the first loaded version of each module.
    static std::vector<String> loadedModuleIds();
    /// Old before version 219, else current; modules-differ when the
    /// recorded ids, order aside, are not the loaded ones.
    static void checkCompatibility(SavefileInfo& info, const SaveFileHeader& header)
    {
        checkCompatibility(info, header, loadedModuleIds());
    }
    /// The same against the given loaded modules.
    static void checkCompatibility(SavefileInfo& info, const SaveFileHeader& header,
                                   const std::vector<String>& loaded);
};
