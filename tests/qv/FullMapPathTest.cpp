// The full movement path record: appending, its save form, and loads of
// damaged bytes.
#include "qv/fullMapPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace
{
// Returns exactly the bytes written, from the start of the buffer up to the write position. The
// length is passed explicitly because the save form holds zero bytes, which would end a plain C
// string early.
std::string savedPath(FullMapPath& path)
{
    MemStream stream(4096);
    EXPECT_TRUE(path.saveToStream(stream));
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition());
}

// Reads straight from the memory of the given string, so the string must outlive the call. The
// const_cast is there only because the stream takes a mutable pointer.
bool loadPath(FullMapPath& path, const std::string& bytes)
{
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    return path.loadFromStream(stream, 83);
}

/// Straight (with tiles), door, straight (no tiles), teleport (unknown
/// tiles), straight.
FullMapPath fiveChunks()
{
    // Gives chunk refs to straight 0, door 0, straight 1, teleport 0 and straight 2: each index
    // counts within the list of its own type. The tests below rely on these numbers.
    FullMapPath path;
    path.addStraight({1, 1}, {{2, 1}, {3, 2}});
    path.addDoor(44);
    path.addStraight({3, 2}, {});
    path.addTeleport({});
    path.addStraight({-1, 7}, {{0, 7}});
    return path;
}

// Overwrites four bytes in place, so at + 4 must not pass the end of the string. memcpy is used
// because the offset need not be aligned for a 32-bit access.
void putU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// The settings take 7 bytes: inCombat as 01, maxExpansions 1000 (0x3e8) as e8 03 00 00 with the
// low byte first, searchSameTile as 00 and avoidLockedDoors as 01. Four zero counts of 4 bytes
// follow, making 23. The literal needs its explicit length because it contains zero bytes.
TEST(FullMapPath, AnEmptyRecordSavesItsSettingsAndFourCounts)
{
    FullMapPath path;
    path.inCombat = true;
    path.maxExpansions = 1000;
    path.searchSameTile = false;
    path.avoidLockedDoors = true;
    const std::string bytes = savedPath(path);
    EXPECT_EQ(bytes, std::string("\x01\xe8\x03\x00\x00\x00\x01", 7) + std::string(16, '\0'));
    EXPECT_EQ(bytes.size(), 23u);
}

TEST(FullMapPath, SavedAndLoadedBackIsEqual)
{
    FullMapPath path = fiveChunks();
    path.maxExpansions = -3;
    path.searchSameTile = true;
    path.avoidLockedDoors = false;
    const std::string bytes = savedPath(path);
    FullMapPath copy;
    // Loading must replace what the record held: if this door survived, the comparison with the
    // source would fail.
    copy.addDoor(1);
    ASSERT_TRUE(loadPath(copy, bytes));
    EXPECT_TRUE(copy == path);
    EXPECT_EQ(copy.teleportChunks[0].entrance, (TilePos{-1, -1, -1}));
    EXPECT_TRUE(copy.straightChunks[1].tiles.empty());
}

TEST(FullMapPath, AppendingCopiesTheChunksInOrder)
{
    FullMapPath path;
    path.addStraight({0, 0}, {{1, 0}});
    path.addStraight({1, 0}, {{2, 0}});
    path.maxExpansions = 5;
    const FullMapPath other = fiveChunks();
    path += other;
    ASSERT_EQ(path.chunks.size(), 7u);
    // The two straights already present shift the appended straight indices 0, 1 and 2 to 2, 3 and
    // 4. Door and teleport start at 0 because the receiving record had none of either.
    const std::int32_t indices[] = {2, 0, 3, 0, 4};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(path.chunks[i + 2].type, other.chunks[i].type) << i;
        EXPECT_EQ(path.chunks[i + 2].index, indices[i]) << i;
    }
    EXPECT_EQ(path.straightChunks[4], other.straightChunks[2]);
    EXPECT_EQ(path.doorChunks, std::vector<std::int32_t>{44});
    EXPECT_EQ(path.maxExpansions, 5) << "the settings stay";

    const FullMapPath before = path;
    path += FullMapPath();
    EXPECT_TRUE(path == before) << "an empty record adds nothing";

    // Breaks two of the five refs: the door gets an unknown type, and the second straight an index
    // beyond the three that exist. Both are dropped and the other three are still appended.
    FullMapPath odd = fiveChunks();
    odd.chunks[1].type = 7;
    odd.chunks[2].index = 9;
    FullMapPath into;
    test::LogCapture log;
    into += odd;
    EXPECT_EQ(into.chunks.size(), 3u);
    EXPECT_TRUE(log.contains("Warning: FullMapPath::operator += - unknown chunk type."));
}

TEST(FullMapPath, DamagedBytesEmptyTheRecordAndKeepTheSettings)
{
    FullMapPath path = fiveChunks();
    const std::string bytes = savedPath(path);
    // Every cut fails; the flags read before the cut are kept.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        FullMapPath copy;
        copy.addDoor(3);
        copy.maxExpansions = 77;
        test::LogCapture log;
        EXPECT_FALSE(loadPath(copy, bytes.substr(0, cut))) << cut;
        EXPECT_TRUE(copy.empty() && copy.doorChunks.empty() && copy.straightChunks.empty()) << cut;
        // maxExpansions fills bytes 1 to 4, so it is complete from a cut of 5 on and takes the
        // saved 0. With a shorter cut the record keeps its 77.
        EXPECT_EQ(copy.maxExpansions, cut >= 5 ? 0 : 77) << cut;
    }

    // Offsets: 7 bytes of settings, then the ref count and five refs.
    const std::size_t refs = 7 + 4;
    // The refs start at 11 and take 5 * 8 bytes, so the straight count lies at 51. The first
    // straight follows at 55 with an 8-byte start position, which puts its tile count at 63, the
    // offset used for the huge tile count.
    const std::size_t straights = refs + 5 * 8;
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        const char* reason;
    };
    // A ref is a 4-byte type followed by a 4-byte index. The second ref is the only door, so index
    // 1 is already past its list. 0xffffffff as a type reads as -1, and 0x80000000 as an index is
    // the lowest 32-bit value.
    const Case cases[] = {
        {"huge ref count", 7, 0xffffffffu, "count exceeds data"},
        {"huge straight count", straights, 0xffffffffu, "count exceeds data"},
        {"huge tile count", straights + 4 + 8, 0xffffffffu, "count exceeds data"},
        {"ref type 7", refs, 7, "a chunk ref lies outside its list"},
        {"negative type", refs, 0xffffffffu, "a chunk ref lies outside its list"},
        {"index past its list", refs + 8 + 4, 1, "a chunk ref lies outside its list"},
        {"negative index", refs + 4, 0x80000000u, "a chunk ref lies outside its list"},
    };
    for (const Case& c : cases)
    {
        // Each case patches a fresh copy of the good bytes, so only one field is wrong at a time
        // and the logged reason belongs to it.
        std::string damaged = bytes;
        putU32(damaged, c.at, c.value);
        FullMapPath copy;
        test::LogCapture log;
        EXPECT_FALSE(loadPath(copy, damaged)) << c.name;
        EXPECT_TRUE(copy.empty()) << c.name;
        EXPECT_TRUE(log.contains(std::string("Warning: FullMapPath::loadFromStream - ") + c.reason + "."))
            << c.name;
    }
}
} // namespace
