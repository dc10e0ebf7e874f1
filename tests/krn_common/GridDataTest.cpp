// The grid file: what the editor writes comes back bit for bit, the older
// layouts and other map sizes are read as the level expects, and a damaged
// file is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/mapTeleportersGraph.h"
#include "qv/gameLanguage.h"
#include "qv/gameSystems.h"
#include "qv/pathfinder2.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
/// The bytes of a grid file, built value by value.
struct Bytes
{
    std::vector<std::uint8_t> data;
    // Appends the four bytes of v in the machine's own byte order and returns the object, so calls
    // chain in file order. Value n of a file therefore starts at byte 4 * n.
    Bytes& i(std::int32_t v)
    {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        data.insert(data.end(), b, b + 4);
        return *this;
    }
    // Stores the bit pattern, not the converted number: 1.5f goes in as 0x3FC00000, where a plain
    // cast to an integer would write 1.
    Bytes& f(float v)
    {
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        return i(bits);
    }
};

// Matches a part anywhere in a line, so a test can also demand that no line mentions a word such
// as "mismatch".
bool logged(const test::LogCapture& log, const char* part)
{
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(part) != std::string::npos)
            return true;
    return false;
}

class GridData : public ::testing::Test
{
protected:
    GridData() { Con::setVariable("$Server::MissionFile", "levels/t.mis"); }
    // The body runs before the members are destroyed, so mKernel and mSystems still stand while
    // the objects are deleted and the map is emptied. The teleporters go before the data block
    // they were given.
    ~GridData() override
    {
        for (MapTeleporter* made : mTeleporters)
            made->deleteObject();
        if (mData)
            mData->deleteObject();
        map().Destroy();
        map().storedGraph().clear();
        map().workingGraph().clear();
        map().setGridSize(0, 0, 0);
        Con::setVariable("$Server::MissionFile", "");
    }
    static CGameMap& map() { return *gGameMap; }

    /// A map whose every tile floor has its own flags and height.
    static void patterned(std::int32_t width, std::int32_t height, std::int32_t floors)
    {
        // The grid and the pathfinder must be given the same width and height. A failed ASSERT
        // here leaves just this helper; the calling test goes on.
        map().setGridSize(width, height, floors);
        ASSERT_TRUE(CPathfinder2::get()->init(width, height));
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t f = 0; f < floors; ++f)
                {
                    // The three moduli differ, so the flags fall in different combinations. Tile
                    // (2, 1) on floor 0 gets all three: 3 % 5 is not 0, 7 % 7 is 0 and 4 % 4 is 0.
                    // Its height is 0.5 + 0.125 = 0.625.
                    map().setTilePassable(x, y, f, (x + y + f) % 5 != 0);
                    map().setExitTile(x, y, f, (x * 3 + y + f) % 7 == 0);
                    map().setSpawnTile(x, y, f, (x + 2 * y + f) % 4 == 0);
                    map().setFloorHeight(x, y, f, float(x) * 0.25f + float(y) * 0.125f + float(f) * 3.0f);
                }
    }
    void teleporter(const char* sources, const char* destinations)
    {
        // The data block is made on first use and shared by all later teleporters of the test. The
        // && chain stops at the first step that fails, so preload runs just on a registered block.
        if (!mData)
        {
            mData = new TriggerData();
            String error;
            EXPECT_TRUE(mData->assignId() && mData->addToSim() && mData->preload(true, error));
        }
        auto* made = new MapTeleporter();
        // The tile texts and the data block are set before addToSim, so the teleporter is complete
        // when it is registered.
        made->mSrcTilesText = sources;
        made->mDestTilesText = destinations;
        EXPECT_TRUE(made->setDataBlock(mData));
        EXPECT_TRUE(made->addToSim());
        mTeleporters.push_back(made);
    }
    static bool load(const Bytes& bytes)
    {
        // The stream is exactly as long as the bytes, which is what makes a shortened file run out
        // while it is being read.
        MemStream stream(std::uint32_t(bytes.data.size()), const_cast<std::uint8_t*>(bytes.data.data()));
        return map().loadGridData(stream);
    }
    static Bytes saved()
    {
        // 4096 is no upper limit: a grid of 20 by 20 tiles on 2 floors takes 28 + 800 * 8 = 6428
        // bytes before its graph, so the stream has to grow.
        MemStream stream(4096);
        map().writeGridData(stream);
        Bytes bytes;
        bytes.data.assign(stream.getBuffer(),
                          stream.getBuffer() + stream.getStreamSize());
        return bytes;
    }
    /// The flags word of every tile floor.
    static std::vector<std::int32_t> flags()
    {
        // Packs passable into bit 0, exit into bit 1 and spawn into bit 2, so a passable spawn
        // tile that is no exit reads 5. The order is x, then y, then floor, as in heights().
        std::vector<std::int32_t> all;
        for (std::int32_t x = 0; x < map().getWidth(); ++x)
            for (std::int32_t y = 0; y < map().getHeight(); ++y)
                for (std::int32_t f = 0; f < map().getFloorCount(); ++f)
                    all.push_back(std::int32_t(map().isTilePassable({x, y}, f)) |
                                  std::int32_t(map().isExitTile({x, y}, f)) << 1 |
                                  std::int32_t(map().isSpawnTile({x, y}, f)) << 2);
        return all;
    }
    static std::vector<float> heights()
    {
        std::vector<float> all;
        for (std::int32_t x = 0; x < map().getWidth(); ++x)
            for (std::int32_t y = 0; y < map().getHeight(); ++y)
                for (std::int32_t f = 0; f < map().getFloorCount(); ++f)
                    all.push_back(map().getFloorHeight(x, y, f));
        return all;
    }
    /// An old-layout file: masks of bit f for passable on floor f.
    static Bytes oldFile(std::int32_t version, std::int32_t width, std::int32_t height, std::int32_t floors)
    {
        Bytes bytes;
        // Version 0 has no header and starts with the width at once. Versions 1 and 2 put three
        // zeros and the version number in front of it.
        if (version > 0)
            bytes.i(0).i(0).i(0).i(version);
        bytes.i(width).i(height).i(floors);
        // There is one mask for each tile, not for each floor: an even tile is passable on floor 1
        // alone, an odd one on floor 0 alone. The heights that follow are one for each floor of
        // each tile.
        for (std::int32_t t = 0; t < width * height; ++t)
            bytes.i(t % 2 == 0 ? 0b10 : 0b01);
        for (std::int32_t t = 0; t < width * height * floors; ++t)
            bytes.f(1.5f);
        // Of these layouts just version 2 carries a graph. This one is empty: two edge lists of
        // length 0, a node count of 0 and a closing 0.
        if (version == 2)
            bytes.i(2).i(0).i(0).i(0).i(0);
        return bytes;
    }

    // Members are built in this order and destroyed in reverse, so the script engine is up before
    // the kernel and the game systems, and outlives both.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    std::vector<MapTeleporter*> mTeleporters;
    TriggerData* mData = nullptr;
};

TEST_F(GridData, SavedGridComesBackWithEveryFlagHeightAndTheGraph)
{
    patterned(20, 20, 2);
    // The pattern blocks x = 3, 8, 13 and 18 in this row. Opening it joins (1, 1), where the first
    // teleporter leads, to (10, 1), where the second starts, so that the graph has a path to save.
    for (std::int32_t x = 0; x < 20; ++x)
        map().setTilePassable(x, 1, 1, true);
    teleporter("1,2,0;", "1,1,1;");
    teleporter("10,1,1;", "11,11,0;");
    const std::vector<std::int32_t> wantFlags = flags();
    const std::vector<float> wantHeights = heights();
    const Bytes bytes = saved();
    // Copied after saved(), so it is the stored graph as it stands once the writing is done.
    const MapTeleportersGraph written = map().storedGraph();
    ASSERT_FALSE(written.mPaths.empty());

    // Everything the load must restore is taken away first. The bare pattern would not pass for
    // the saved grid either, since it has (3, 1) on floor 1 blocked.
    map().storedGraph().clear();
    patterned(20, 20, 2);
    map().setGridSize(20, 20, 2);
    test::LogCapture log;
    ASSERT_TRUE(load(bytes));
    EXPECT_FALSE(logged(log, "mismatch"));
    EXPECT_EQ(map().getGridVersion(), 3);
    EXPECT_EQ(flags(), wantFlags);
    EXPECT_EQ(heights(), wantHeights);
    // One load has to fill both the stored and the working graph with the same content.
    for (const MapTeleportersGraph* graph : {&map().storedGraph(), &map().workingGraph()})
    {
        EXPECT_EQ(graph->mEdges, written.mEdges);
        EXPECT_EQ(graph->mNodes, written.mNodes);
        EXPECT_EQ(graph->mNodeIndices, written.mNodeIndices);
        EXPECT_EQ(graph->mPaths, written.mPaths);
        EXPECT_EQ(graph->mFloorNodes, written.mFloorNodes);
    }
    // Exit is bit 1, so the flag words with an exit are 2, 3, 6 and 7. The list of exit tiles must
    // be rebuilt by the load and hold each of them.
    EXPECT_EQ(map().getExitTiles().size(), std::size_t(std::count(wantFlags.begin(), wantFlags.end(), 3)) +
                                               std::size_t(std::count(wantFlags.begin(), wantFlags.end(), 7)) +
                                               std::size_t(std::count(wantFlags.begin(), wantFlags.end(), 2)) +
                                               std::size_t(std::count(wantFlags.begin(), wantFlags.end(), 6)));
}

TEST_F(GridData, OlderLayoutsWarnAndTakePassableFromTheFloorBit)
{
    for (std::int32_t version : {0, 1, 2})
    {
        SCOPED_TRACE(version);
        // The pattern is laid anew for each version, so nothing that the previous load left can
        // satisfy the checks.
        patterned(4, 3, 2);
        test::LogCapture log;
        ASSERT_TRUE(load(oldFile(version, 4, 3, 2)));
        EXPECT_TRUE(log.contains("Warning: CGameMap::loadGridData - grid data version mismatch."));
        EXPECT_EQ(map().getGridVersion(), version);
        for (std::int32_t x = 0; x < 4; ++x)
            for (std::int32_t y = 0; y < 3; ++y)
            {
                // The file runs through y within x, so with three rows tile (x, y) is number x * 3
                // + y. Tile (1, 0) is number 3, odd, and so passable on floor 0 alone.
                const bool even = (x * 3 + y) % 2 == 0;
                EXPECT_EQ(map().isTilePassable({x, y}, 0), !even);
                EXPECT_EQ(map().isTilePassable({x, y}, 1), even);
                for (std::int32_t f = 0; f < 2; ++f)
                {
                    // The old masks know nothing of exits and spawns, so those flags must be
                    // cleared: the pattern had set both on (0, 0), floor 0.
                    EXPECT_FALSE(map().isExitTile({x, y}, f));
                    EXPECT_FALSE(map().isSpawnTile({x, y}, f));
                    EXPECT_FLOAT_EQ(map().getFloorHeight(x, y, f), 1.5f);
                }
            }
    }
}

TEST_F(GridData, NarrowerFileIsCentredInTheMap)
{
    // Ten columns, every tile passable, height 4.
    Bytes bytes;
    // Three zeros, version 3, then width 10, height 2 and one floor.
    bytes.i(0).i(0).i(0).i(3).i(10).i(2).i(1);
    for (std::int32_t t = 0; t < 20; ++t)
        bytes.i(1);
    for (std::int32_t t = 0; t < 20; ++t)
        bytes.f(4.0f);
    bytes.i(2).i(0).i(0).i(0).i(0);
    // Three columns are left over, and the odd one goes to the left: columns 0 and 1 are margin, 2
    // to 11 come from the file, 12 is margin again. The pattern had (12, 0) at height 3, so the 4
    // found there is the load's work.
    patterned(13, 2, 1);
    ASSERT_TRUE(load(bytes));
    for (std::int32_t x = 0; x < 13; ++x)
        for (std::int32_t y = 0; y < 2; ++y)
        {
            EXPECT_EQ(map().isTilePassable({x, y}, 0), x >= 2 && x <= 11) << x;
            EXPECT_FLOAT_EQ(map().getFloorHeight(x, y, 0), 4.0f) << "margins keep the mean";
        }
}

TEST_F(GridData, FileOfMoreFloorsThanAnyMapSaysSoAndGivesItsLowerFloors)
{
    // Three by two tiles on six floors: floor f stands at height 2f, floor 0
    // is passable everywhere, floor 1 only in column 0.
    constexpr std::int32_t kFloors = 6;
    Bytes bytes;
    bytes.i(0).i(0).i(0).i(3).i(3).i(2).i(kFloors);
    for (std::int32_t x = 0; x < 3; ++x)
        for (std::int32_t y = 0; y < 2; ++y)
            for (std::int32_t f = 0; f < kFloors; ++f)
                bytes.i(f == 0 || (f == 1 && x == 0) ? 1 : 0);
    for (std::int32_t x = 0; x < 3; ++x)
        for (std::int32_t y = 0; y < 2; ++y)
            for (std::int32_t f = 0; f < kFloors; ++f)
                bytes.f(2.0f * float(f));
    bytes.i(2).i(0).i(0).i(0).i(0);
    // The map has two floors and the file six, so the reader must step over four unused floors at
    // each tile. Without that, (0, 1) would take its floor 0 from floor 2 of (0, 0) and come out
    // blocked.
    patterned(3, 2, 2);
    test::LogCapture log;
    ASSERT_TRUE(load(bytes));
    EXPECT_TRUE(log.contains("Error: CGameMap::loadGridData() - wrong map height, too many floors."));
    for (std::int32_t x = 0; x < 3; ++x)
        for (std::int32_t y = 0; y < 2; ++y)
        {
            EXPECT_TRUE(map().isTilePassable({x, y}, 0)) << x << "," << y;
            EXPECT_EQ(map().isTilePassable({x, y}, 1), x == 0) << x << "," << y;
            EXPECT_FLOAT_EQ(map().getFloorHeight(x, y, 0), 0.0f);
            EXPECT_FLOAT_EQ(map().getFloorHeight(x, y, 1), 2.0f);
        }
}

TEST_F(GridData, DamagedFilesAreRefusedWholeAndLeaveTheMap)
{
    patterned(4, 3, 2);
    const Bytes good = saved();
    // Overwrites one four-byte value of the good file at a byte offset; the length stays the same.
    const auto bad = [&](std::size_t at, std::int32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data.data() + at, &value, 4);
        return bytes;
    };
    // Seven header values make 28 bytes, with the width at 16, the height at 20 and the floors at
    // 24. Each tile floor adds 4 bytes of flags and 4 of height, so the graph starts at 28 + 192 =
    // 220.
    const std::size_t afterTiles = 28 + 4 * 3 * 2 * 8;
    // The good file has no teleporters, so its two edge lists are empty and the node count lies 12
    // bytes into the graph. The last file has its full length, but its single edge names target 5
    // where there are two lists.
    const std::vector<Bytes> files = {
        bad(16, 0),           // width 0
        bad(16, 1025),        // width beyond any map
        bad(20, -3),          // height below 1
        bad(24, 0),           // no floor
        bad(24, 6),           // six floors the bytes do not hold
        bad(afterTiles, 0x7fffffff),                 // edge lists beyond the bytes
        bad(afterTiles + 4, 0x40000000),             // edges beyond the bytes
        bad(afterTiles + 12, 1000),                  // node count beyond the bytes
        Bytes{}.i(0).i(0).i(0).i(3).i(1).i(1).i(1).i(1).f(0.0f).i(2).i(1).i(5).i(4).i(0).i(0).i(0),  // target 5
    };
    std::vector<Bytes> all = files;
    // Steps of 3 cut inside values as well as between them: 0 is an empty file, 3 ends within the
    // first value, 12 ends cleanly after the third.
    for (std::size_t cut = 0; cut < good.data.size(); cut += 3)
    {
        Bytes prefix;
        prefix.data.assign(good.data.begin(), good.data.begin() + std::ptrdiff_t(cut));
        all.push_back(prefix);
    }
    // The pattern blocks this tile and the good file was saved that way. Opening it now makes the
    // map differ from each damaged copy, so a load that wrote tiles before refusing would show.
    map().setTilePassable(0, 0, 0, true);
    const std::vector<std::int32_t> before = flags();
    const std::vector<float> beforeHeights = heights();
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE(i);
        test::LogCapture log;
        EXPECT_FALSE(load(all[i]));
        EXPECT_TRUE(logged(log, "CGameMap::loadGridData"));
        EXPECT_EQ(flags(), before);
        EXPECT_EQ(heights(), beforeHeights);
    }
    // The untouched file still loads, so the refusals above came from the damage.
    EXPECT_TRUE(load(good));
}

TEST_F(GridData, ALocalisedMissionReadsTheGridOfItsOriginal)
{
    test::MountedFolder folder("griddatalocal");
    patterned(6, 5, 1);
    const std::vector<std::int32_t> want = flags();
    // Saved while the mission is still levels/t.mis, so the grid lands in levels/t.grid. The
    // mission name with the language in it is set just afterwards.
    map().saveGridData();
    ASSERT_TRUE(std::ifstream(folder.native("levels/t.grid"), std::ios::binary).good());
    Con::setVariable("$Server::MissionFile", "levels/t.german.mis");
    GameLanguage* language = GameLanguage::get();
    ASSERT_NE(language, nullptr);
    // The language object is reached through a global getter, so its value is kept here and put
    // back at the end.
    const String before = language->mLanguage;
    for (const char* played : {"german", "english"})
    {
        language->mLanguage = played;
        // Empties the grid, so that flags found after Create were read from the file and not left
        // from the round before.
        map().setGridSize(0, 0, 0);
        test::LogCapture log;
        map().Create(6, 5, 1);
        const bool german = std::strcmp(played, "german") == 0;
        EXPECT_EQ(logged(log, "wasn't opened"), !german) << played;
        // -1 is the version of a map whose grid file was not opened. Playing english, the german
        // mission does not fall back to levels/t.grid.
        EXPECT_EQ(map().getGridVersion(), german ? 3 : -1) << played;
        if (german)
        {
            EXPECT_EQ(flags(), want);
        }
        map().Destroy();
    }
    language->mLanguage = before;
}

TEST_F(GridData, SaveWritesTheLevelsFileThatCreateReads)
{
    test::MountedFolder folder("griddata");
    patterned(6, 5, 1);
    const std::vector<std::int32_t> want = flags();
    map().saveGridData();
    std::ifstream written(folder.native("levels/t.grid"), std::ios::binary);
    ASSERT_TRUE(written.good());
    // The size goes to zero between saving and creating, so the flags compared below can come from
    // the file alone.
    map().setGridSize(0, 0, 0);
    test::LogCapture log;
    map().Create(6, 5, 1);
    EXPECT_FALSE(logged(log, "wasn't opened"));
    EXPECT_EQ(map().getGridVersion(), 3);
    EXPECT_EQ(flags(), want);
}
} // namespace
