// The description of a saved game that the save and load screen lists: what
// the file says about itself ahead of the game state, plus what the listing
// learns from the folder (file name, time, whether this build can load it).
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"

class Stream;

namespace SaveStream
{
/// A read or write that reached the end of the stream still succeeded.
bool healthy(const Stream& stream);
std::uint32_t bytesLeft(Stream& stream);
} // namespace SaveStream

/// The three words every save begins with: its version and two words no
/// reader gives a meaning.
struct SaveFileHeader
{
    static constexpr std::uint32_t Size = 12;
    std::uint32_t version = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;

    /// False, leaving the words as they were, when fewer than 12 bytes remain.
    [[nodiscard]] bool read(Stream& stream);
    bool write(Stream& stream) const;
};

struct SavefileInfo
{
    /// The version this build writes, and the oldest and newest it can read.
    static constexpr std::uint32_t CurrentVersion = 221;
    static constexpr std::uint32_t OldestReadable = 200;
    /// The character fields of the record hold this many bytes with their terminator.
    static constexpr std::uint32_t FieldSize = 260;

    enum Compatibility : std::int32_t
    {
        Unreadable = 0,
        Old = 1,
        PreRelease = 2,
        Current = 3,
        ModulesDiffer = 4,
    };

    String title;
    std::int32_t saveKind = 0;
    std::int32_t gameId = 0;
    String pcName;
    String missionFile;
    String description;
    bool ironMan = false;
    bool ironManFailed = false;
    std::int32_t difficulty = 0;
    bool soloMode = false;
    String gameDescription;
    std::vector<String> moduleIds;

    // Not in the stream.
    std::int64_t time = 0;
    String fileName;
    std::int32_t status = Unreadable;

    /// The record in the form of that save version: an older file rewritten
    /// in place keeps the layout the rest of it is read with.
    bool saveToStream(Stream& stream, std::uint32_t version = CurrentVersion) const;
    /// The record in the form of that save version. False for a record cut
    /// short or holding a count the stream cannot hold; this record is then
    /// as it was.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version);
    /// Takes the ids of the modules that are loaded now.
    void recordLoadedModules();
    /// The ids of the loaded modules, as the record keeps them.
    static std::vector<String> loadedModuleIds();
    /// Old up to version 218, else current; modules-differ when the recorded
    /// ids, order aside, are not the loaded ones.
    void computeCompatibility(std::uint32_t version, const std::vector<String>& loadedModules);
};
