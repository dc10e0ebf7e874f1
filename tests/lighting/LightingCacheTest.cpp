// Lighting cache files: their names, the mission CRC, writing and reading
// them back, refusing bad ones, and cleaning the cache folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "lighting/common/persistInfo.h"
#include "lighting/sceneLightingFixture.h"
#include "support/logCapture.h"

namespace
{
// Writes lighting caches by lighting small scenes, then loads them back, damages them or ages
// them, and checks what becomes of each. lightScene() starts a run and answers whether there is
// work left; runToTheEnd() finishes that work, and the cache file is looked for after it. A later
// lightScene("loadOnly") takes the light maps from that file and leaves no run behind. The tests
// keep their files in mFolder, and the cleaning is steered by two console variables, which the
// destructor empties again.
class LightingCacheTest : public test::SceneLightingFixture
{
protected:
    ~LightingCacheTest() override
    {
        // Console variables are global to the process, so a quota or method set by one test would
        // still steer the cleaning in the next.
        Con::setVariable("$sceneLighting::cacheSize", "");
        Con::setVariable("$sceneLighting::purgeMethod", "");
    }

    /// Lights the scene with its cache written and answers the file's name.
    std::string lightAndSave()
    {
        EXPECT_TRUE(lightScene("forceWritable"));
        const std::string file = cacheFile();
        EXPECT_GT(runToTheEnd(), 0);
        EXPECT_TRUE(std::filesystem::exists(mFolder.native(file))) << file;
        return file;
    }

    /// One terrain under a box that shadows the middle of its light map.
    TerrainBlock* shadowedTerrain(const std::string& name)
    {
        TerrainBlock* terrain = addTerrain(name, 8);
        addLight(LightInfo::Vector);
        // The box covers 3.5 to 4.5 in x and y, around 4, 4, the texel the tests read to see a
        // shadow.
        addBox(Box3F(3.5f, 3.5f, 20, 4.5f, 4.5f, 21));
        return terrain;
    }

    static ColorI texel(TerrainBlock* terrain, std::uint32_t x, std::uint32_t y)
    {
        ColorI color;
        EXPECT_TRUE(terrain->getLightMap()->getPixel(x, y, color));
        return color;
    }

    /// A file of size bytes in the cache folder, opening with the word.
    void writeCacheLike(const std::string& name, std::uint32_t word, std::uint32_t size)
    {
        // The string is at least 4 bytes long so that the word fits; the cut to size comes after
        // the copy. Size 2 keeps half of the word, and size 0 leaves an empty file.
        std::string bytes(std::max<std::uint32_t>(size, 4), '\0');
        std::memcpy(bytes.data(), &word, 4);
        bytes.resize(size);
        mFolder.write(name, bytes);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(mFolder.native(name)); }

    /// Runs the folder cleaning the way every run ends: a run with nothing
    /// to light.
    void purge() { EXPECT_FALSE(lightScene("forceAlways")); }
};

// Feeds each value to zlib as four bytes, lowest first, whatever the byte order of the host:
// 0x1A2B goes in as 2B 1A 00 00. The order of the values counts, so the caller sorts them first.
std::uint32_t zlibCrc(const std::vector<std::uint32_t>& values)
{
    std::vector<unsigned char> bytes;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}
} // namespace

TEST_F(LightingCacheTest, TheFileNameCarriesTheMissionAndTheCrcInLowerCaseHex)
{
    SceneLighting lighting(nullptr);
    struct Case
    {
        const char* mission;
        std::uint32_t crc;
        std::uint32_t size;
        const char* expected;
    };
    // The hex digits are not padded: 0 gives one digit, 0xFFFFFFFF gives eight. The last case has
    // room for 8 characters with the terminator, so the name is cut to the 7 of "levels/".
    const Case cases[] = {
        {"levels/keep", 0x1A2Bu, 1023, "levels/keep_1a2b.ml"},
        {"m", 0u, 1023, "m_0.ml"},
        {"m", 0xFFFFFFFFu, 1023, "m_ffffffff.ml"},
        {"levels/keep", 0x1A2Bu, 8, "levels/"},
    };
    for (const Case& c : cases)
    {
        char out[1023] = {};
        lighting.getCacheFileName(c.mission, c.crc, c.size, out);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST_F(LightingCacheTest, TheMissionCrcIsTheComplementOfZlibsOverTheSortedValues)
{
    TerrainBlock* first = addTerrain("crc_a.ter", 8);
    TerrainBlock* second = addTerrain("crc_b.ter", 8);
    addLight(LightInfo::Vector);
    ASSERT_TRUE(lightScene("forceAlways"));
    std::vector<std::uint32_t> values{first->getFileChecksum(), second->getFileChecksum(), 0x1234u ^ 17u};
    // Sorting takes the order of the objects out of the CRC, which is why the test that swaps two
    // terrains still reaches the same file.
    std::sort(values.begin(), values.end());
    // zlib's crc32() complements its result as its last step; the second complement undoes that.
    const std::uint32_t crc = ~zlibCrc(values);
    EXPECT_EQ(SceneLighting::running()->missionCRC(), crc);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "levels/keep_%x.ml", crc);
    EXPECT_EQ(cacheFile(), expected);
    EXPECT_GT(runToTheEnd(), 0);
}

TEST_F(LightingCacheTest, AWrittenFileReadsBackAndRestoresTheLightMap)
{
    TerrainBlock* terrain = shadowedTerrain("roundtrip.ter");
    const std::string file = lightAndSave();
    const ColorI shadowed = texel(terrain, 4, 4);
    // Without a shadow here the map would be white, and the comparison after the load would hold
    // even if nothing was restored.
    EXPECT_LT(shadowed.red, 255);

    terrain->clearLightMap();
    ASSERT_EQ(texel(terrain, 4, 4), ColorI(255, 255, 255, 255));
    // Ageing the file by an hour lets a touch be told from the write a moment ago. The check below
    // accepts a time up to about a minute before now.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(mFolder.native(file), anHourAgo);
    test::LogCapture log;
    // False on success too, since a load leaves no run to finish. A failed load also answers
    // false, so the log line tells them apart.
    EXPECT_FALSE(lightScene("loadOnly"));
    EXPECT_TRUE(log.contains(" Successfully loaded mission lighting file: '" + file + "'"));
    // A load counts as a use: the file is touched.
    EXPECT_GT(std::filesystem::last_write_time(mFolder.native(file)), anHourAgo + std::chrono::minutes(59));
    EXPECT_EQ(texel(terrain, 4, 4), shadowed);
    EXPECT_FALSE(terrain->hasLightMapTexture());
}

TEST_F(LightingCacheTest, ObjectsInAnotherOrderFailTheLoadBeforeAnyIsRestored)
{
    TerrainBlock* first = addTerrain("swap_a.ter", 8);
    TerrainBlock* second = addTerrain("swap_b.ter", 8);
    addLight(LightInfo::Vector);
    addBox(Box3F(3.5f, 3.5f, 20, 4.5f, 4.5f, 21));
    const std::string file = lightAndSave();
    first->clearLightMap();
    second->clearLightMap();

    // The first terrain now comes after the second: the same mission CRC,
    // so the same file, but its chunks are matched by position.
    remove(first);
    add(first);
    test::LogCapture log;
    EXPECT_FALSE(lightScene("loadOnly"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Failed to load mission lighting!"));
    EXPECT_EQ(texel(first, 4, 4), ColorI(255, 255, 255, 255));
    EXPECT_EQ(texel(second, 4, 4), ColorI(255, 255, 255, 255));
    EXPECT_TRUE(exists(file));
}

TEST_F(LightingCacheTest, BadFilesFailTheLoadAndLeaveTheLightMapAlone)
{
    TerrainBlock* terrain = shadowedTerrain("bad.ter");
    const std::string file = lightAndSave();
    const std::string good = mFolder.read(file);
    ASSERT_GT(good.size(), 24u);

    // Every cut of the file fails to read.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        std::string cut = good.substr(0, length);
        MemStream stream(static_cast<std::uint32_t>(cut.size()), cut.data(), true, false);
        PersistInfo info;
        test::LogCapture quiet;
        EXPECT_FALSE(info.readFrom(stream)) << length;
    }
    {
        std::string whole = good;
        MemStream stream(static_cast<std::uint32_t>(whole.size()), whole.data(), true, false);
        PersistInfo info;
        EXPECT_TRUE(info.readFrom(stream));
        ASSERT_EQ(info.mChunks.size(), 2u);
        EXPECT_EQ(info.mChunks[1]->mChunkType, 2u);
    }

    // Puts one word over a copy of the good file. As the cases use it, the version is at 0, the
    // chunk count at 4, the mission chunk starts at 8, and the terrain chunk has its type at 16
    // and its CRC at 20.
    auto withWord = [&](std::size_t offset, std::uint32_t word)
    {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &word, 4);
        return bytes;
    };
    // The first 16 bytes of the PNG data stay: its 8-byte signature and the length and name of its
    // first chunk. The start still looks like a PNG, so the damage has to be found further in.
    std::string corruptPng = good;
    // The chunk CRC of the terrain chunk ends at 24; the PNG data follows.
    for (std::size_t i = 24 + 16; i < corruptPng.size(); ++i)
        corruptPng[i] = static_cast<char>(corruptPng[i] ^ 0x5A);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"version 16", withWord(0, 16)},
        {"no chunks", withWord(4, 0)},
        {"2^31 chunks", withWord(4, 0x80000000u)},
        {"a terrain chunk first", withWord(8, 2)},
        {"a second mission chunk", withWord(16, 0)},
        {"an unknown chunk type", withWord(16, 7)},
        {"a corrupt image", corruptPng},
    };
    // Cleared once: no case may write to the map, so it has to stay white through the whole table.
    terrain->clearLightMap();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mFolder.write(file, c.bytes);
        test::LogCapture log;
        EXPECT_FALSE(lightScene("loadOnly"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Failed to load mission lighting!"));
        EXPECT_EQ(texel(terrain, 4, 4), ColorI(255, 255, 255, 255));
    }
}

TEST_F(LightingCacheTest, FilesOfAnotherFormatGoWhateverTheQuota)
{
    // The first four go: word 16, no bytes at all, two bytes that cannot hold a whole word, and
    // 18, since a newer format is refused like an older one. The short one also shows that nested
    // folders are searched. The last two open with 16 as well but stay, because their names do not
    // end in an underscore, hex digits and .ml.
    writeCacheLike("levels/old_1a.ml", 16, 40);
    writeCacheLike("levels/empty_2b.ml", 0, 0);
    writeCacheLike("deep/er/short_3c.ml", 17, 2);
    writeCacheLike("levels/newer_4d.ml", 18, 40);
    writeCacheLike("levels/current_5e.ml", 17, 40);
    writeCacheLike("levels/notes.ml", 16, 40);
    writeCacheLike("levels/other_xyz.ml", 16, 40);
    test::LogCapture log;
    purge();
    EXPECT_FALSE(exists("levels/old_1a.ml"));
    EXPECT_FALSE(exists("levels/empty_2b.ml"));
    EXPECT_FALSE(exists("deep/er/short_3c.ml"));
    EXPECT_FALSE(exists("levels/newer_4d.ml"));
    EXPECT_TRUE(exists("levels/current_5e.ml"));
    EXPECT_TRUE(exists("levels/notes.ml"));
    EXPECT_TRUE(exists("levels/other_xyz.ml"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Removing old lighting file '" + mFolder.native("levels/old_1a.ml").string() + "'."));
}

TEST_F(LightingCacheTest, TheQuotaDeletesTheLeastWantedFilesFirst)
{
    using namespace std::chrono_literals;
    struct Case
    {
        const char* quota;
        const char* method;
        std::vector<bool> kept; ///< of the 1 KB, 2 KB and 3 KB files
    };
    // The quota counts kilobytes and the files add up to 6. With 3 and minSize, the 1 KB file goes
    // and 5 remain, then the 2 KB file goes and 3 remain, which fits. With MAXSIZE, removing the 3
    // KB file is enough. A quota of 0 is a real limit that empties the folder, unlike text or a
    // negative number.
    const Case cases[] = {
        {"0", "", {false, false, false}},       {"6", "", {true, true, true}}, // exactly the total
        {"3", "minSize", {false, false, true}},                                // the smallest go first
        {"3", "MAXSIZE", {true, true, false}},                                 // the largest go first
        {"3", "", {false, false, true}},      // the least recently written go first
        {"3", "Bogus", {false, false, true}}, // the same
        {"abc", "", {true, true, true}},      // no size: no limit
        {"-5", "", {true, true, true}},
    };
    const char* names[] = {"levels/small_1.ml", "levels/middle_2.ml", "levels/large_3.ml"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.quota) + " " + c.method);
        const auto now = std::filesystem::file_time_type::clock::now();
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            // Opening with 17, these files pass the format check, so only the quota can remove
            // them.
            writeCacheLike(names[i], 17, 1024 * (i + 1));
            // The smaller, the longer ago it was written.
            std::filesystem::last_write_time(mFolder.native(names[i]), now - std::chrono::hours(3 - i));
        }
        Con::setVariable("$sceneLighting::cacheSize", c.quota);
        Con::setVariable("$sceneLighting::purgeMethod", c.method);
        test::LogCapture log;
        purge();
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(exists(names[i]), c.kept[i]) << names[i];
        std::filesystem::remove_all(mFolder.native("levels"));
    }
}
