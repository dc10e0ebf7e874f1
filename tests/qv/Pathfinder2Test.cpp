// The path finder: the tile search on maps drawn as text, the direction
// rules, the queries that pick a goal tile, and the full paths through doors
// and teleporters.
#include "qv/pathfinder2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "character/characterFixture.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoorQel.h"
#include "qv/pathfinder.h"
#include "support/logCapture.h"
#include "support/testDoors.h"
#include "support/testPaths.h"

namespace
{
using Path = std::vector<TilePoint>;

/// A running game whose map is drawn as rows of text (row y, column x):
/// '.' open, '#' not walkable, 'c' a character (id 99) standing there,
/// a digit a door tile (the fixture places the door).
class PathGame : public test::CharacterGame
{
protected:
    // The map is global, so a passability mode or a grid left behind would reach the next test.
    // This body runs before the base fixture is torn down.
    ~PathGame() override
    {
        map().setPassabilityTestingMode(0);
        map().setGridSize(0, 0, 0);
    }

    static CGameMap& map() { return *gGameMap; }
    static CPathfinder2& finder() { return *CPathfinder2::get(); }

    // Gives the map and the finder the same size, which the search relies on, and draws the same
    // rows on each floor. The width is taken from the first row, so all rows have to be equally
    // long.
    void draw(const std::vector<std::string>& rows, std::int32_t floors = 1)
    {
        const std::int32_t height = std::int32_t(rows.size());
        const std::int32_t width = std::int32_t(rows.front().size());
        map().setGridSize(width, height, floors);
        ASSERT_TRUE(finder().init(width, height));
        for (std::int32_t floor = 0; floor < floors; ++floor)
            drawFloor(rows, floor);
    }
    void drawFloor(const std::vector<std::string>& rows, std::int32_t floor)
    {
        for (std::int32_t y = 0; y < std::int32_t(rows.size()); ++y)
            for (std::int32_t x = 0; x < std::int32_t(rows[std::size_t(y)].size()); ++x)
            {
                const char c = rows[std::size_t(y)][std::size_t(x)];
                // Everything but '#' is walkable ground, including the tiles of characters and
                // doors. Those are blocked by their occupant alone, so a tile opens up once its
                // occupant is taken off.
                map().setTilePassable(x, y, floor, c != '#');
                // Tests redraw the map for each case, so an occupant from the case before has to
                // go first.
                map().clearOccupant(x, y, floor);
                if (c == 'c')
                    map().setTileOccupant(x, y, floor, CGameMap::OccupantCharacter, 99);
                if (c >= '0' && c <= '9')
                    placeDoor(c - '0', {x, y, floor});
            }
    }

    /// Marks the tile as held by the door the digit names.
    virtual void placeDoor(std::int32_t /*digit*/, const TilePos& /*tile*/) {}

    /// A character on the tile, marked on the map.
    CCharacter& standing(std::int32_t id, const TilePos& tile)
    {
        // The character's own position and the map's occupant entry are stored separately. Both
        // are set, because the finder is given the character while the search looks at the map.
        CCharacter& character = add(id);
        character.setGridPosRaw(tile);
        map().setTileOccupant(tile, CGameMap::OccupantCharacter, id);
        return character;
    }

    std::int32_t search(const TilePoint& start, const TilePoint& goal, Path& path, std::int32_t limit = 0,
                        bool sameTile = false)
    {
        // The request is tied to the caller's path and the result is written there. A limit of 0
        // means no limit, and the search runs on floor 0 without the combat setting.
        PathSearchRequest request(path, false);
        request.maxExpansions = limit;
        request.searchSameTile = sameTile;
        return finder().search(start, goal, 0, request);
    }
};

const std::vector<std::string> kOpen10(10, std::string(10, '.'));

TEST_F(PathGame, SearchAnswersAndPathsOnDrawnMaps)
{
    // The answers are 1 for a path, 0 for none, -1 when the limit ran out and 3 when the start is
    // already the goal.
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        TilePoint start;
        TilePoint goal;
        std::int32_t limit;
        bool sameTile;
        std::int32_t answer;
        Path path;
    };
    std::vector<std::string> sideBlocked = kOpen10;
    // Rows come first, so this is tile (6, 5), beside the diagonal step from (5, 5) to (6, 6).
    // That step needs both side tiles free, so the path goes round by (5, 6).
    sideBlocked[5][6] = '#';
    std::vector<std::string> occupiedGoal = kOpen10;
    occupiedGoal[6][6] = 'c';
    std::vector<std::string> walledIn = kOpen10;
    // The walls on row 1 and at (2, 0) close off (0, 0) and (1, 0), which leaves the goal walkable
    // but out of reach.
    walledIn[1] = "###.......";
    walledIn[0] = "..#.......";
    const std::vector<std::string> corridor = {"##########", ".........#", "##########"};
    // When the start is searched as its own goal it is closed at once and never entered again, so
    // the whole map is used up for 0, or the limit stops it with -1. A limit of 1 still finds an
    // adjacent goal, since the goal is tested after the neighbours are opened and before the
    // limit.
    const Case cases[] = {
        {"diagonal", kOpen10, {5, 5}, {6, 6}, 0, false, 1, {{6, 6}}},
        {"no corner cutting", sideBlocked, {5, 5}, {6, 6}, 0, false, 1, {{5, 6}, {6, 6}}},
        {"start is goal", kOpen10, {5, 5}, {5, 5}, 0, false, 3, {}},
        {"start is goal, searched", kOpen10, {5, 5}, {5, 5}, 0, true, 0, {}},
        {"start is goal, searched, limited", kOpen10, {5, 5}, {5, 5}, 3, true, -1, {}},
        {"occupied goal", occupiedGoal, {5, 5}, {6, 6}, 0, false, 0, {}},
        {"limit before a goal two away", kOpen10, {5, 5}, {7, 5}, 1, false, -1, {}},
        {"limit after an adjacent goal", kOpen10, {5, 5}, {6, 5}, 1, false, 1, {{6, 5}}},
        {"corridor", corridor, {0, 1}, {4, 1}, 0, false, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"walled in", walledIn, {5, 5}, {0, 0}, 0, false, 0, {}},
        {"goal off the map", kOpen10, {5, 5}, {10, 5}, 0, false, 0, {}},
        {"start off the map", kOpen10, {-1, 5}, {3, 5}, 0, false, 0, {}},
        {"start far off the map", kOpen10, {5, 600}, {3, 5}, 0, false, 0, {}},
    };
    // Every answer holds again on a map searched before, and across the
    // reset of the generation marks.
    for (const std::int32_t generation : {10, 10, 999999, 999998})
        for (const Case& c : cases)
        {
            draw(c.rows);
            finder().setGenerationForTest(generation);
            // The second round meets the marks left by the first, which must not pass for its own.
            for (int round = 0; round < 2; ++round)
            {
                // The path starts with a tile off the map, so a search that answers 1 or 3 without
                // replacing the old content is noticed. For 3 the path must come back empty.
                Path path = {{42, 42}};
                EXPECT_EQ(search(c.start, c.goal, path, c.limit, c.sameTile), c.answer) << c.name << generation;
                if (c.answer == 1 || c.answer == 3)
                {
                    EXPECT_EQ(path, c.path) << c.name << generation;
                }
            }
        }
    // Two searches from 999999 would pass a million if the counter simply went on. The small
    // number found at the end shows that the restart took place.
    finder().setGenerationForTest(999999);
    Path path;
    search({0, 0}, {1, 1}, path);
    search({0, 0}, {1, 1}, path);
    EXPECT_EQ(finder().getGeneration(), 12) << "the marks restart above a million";
}

TEST_F(PathGame, ASearchAfterARefusedSizeAnswersNothing)
{
    draw(kOpen10);
    test::LogCapture log;
    // A refused size must leave the finder answering 0, even though the map itself is still a good
    // 10 x 10, until an accepted size makes it usable again. A side of 512 is used further down,
    // so 513 is just past one that works.
    EXPECT_FALSE(finder().init(513, 10));
    EXPECT_TRUE(log.contains("Error: CPathfinder2::init - wrong map dimensions."));
    Path path;
    EXPECT_EQ(search({1, 1}, {2, 2}, path), 0);
    EXPECT_TRUE(finder().init(10, 10));
    EXPECT_EQ(search({1, 1}, {2, 2}, path), 1);
}

// ---- The search against its plain form ---------------------------------------

/// The tile search written plainly: arrays of its own per tile and per node,
/// and a heap of node ids whose f is looked up at every comparison. Its
/// order of neighbours, of heap entries and of strict improvements is the
/// one every path must keep.
class PlainTileSearch
{
public:
    // Works on tiles that are unseen, open or closed. Each round takes the heap's first node,
    // closes its tile, opens or improves the neighbours, and stops as soon as the goal has been
    // opened. The caller must pass a start on the map and handle a blocked goal or an equal start
    // and goal itself, as nothing here checks for them.
    std::int32_t run(const CGameMap& map, const TilePoint& start, const TilePoint& goal, std::int32_t floor,
                     bool combat, std::int32_t limit, Path& path)
    {
        path.clear();
        const std::int32_t width = map.getWidth(), height = map.getHeight();
        // Tiles are numbered column by column: on a map 10 high, (3, 4) is 3 * 10 + 4 = 34.
        const auto at = [height](std::int32_t x, std::int32_t y)
        { return std::size_t(x) * std::size_t(height) + std::size_t(y); };
        const std::size_t tiles = std::size_t(width) * std::size_t(height);
        mClosed.assign(tiles, false);
        mOpen.assign(tiles, false);
        mCost.assign(tiles, 0);
        mParent.assign(tiles, {0, 0});
        mNode.assign(tiles, 0);
        mF.assign(tiles + 2, 0);
        mH.assign(tiles + 2, 0);
        mTile.assign(tiles + 2, {0, 0});
        mPos.assign(tiles + 2, 0);
        // Place 0 of the heap is a filler, so the first entry is at 1 and the children of place p
        // are at 2p and 2p + 1. A size of 1 therefore means an empty heap.
        mHeap.assign(1, 0);
        const std::int32_t diagonalCost = combat ? 20 : 14;
        mCost[at(start.x, start.y)] = 0;
        // The start borrows node id 1, and the first neighbour opened gets id 1 again. That works
        // because the start has been popped and its tile copied out before any neighbour is
        // numbered.
        mTile[1] = start;
        push(1);
        std::int32_t nodes = 0, expansions = 0;
        while (mHeap.size() > 1)
        {
            const TilePoint here = mTile[pop()];
            mClosed[at(here.x, here.y)] = true;
            const auto walkable = [&](std::int32_t x, std::int32_t y)
            { return x >= 0 && x < width && y >= 0 && y < height && map.getPassability(x, y, floor); };
            for (std::int32_t ny = here.y - 1; ny <= here.y + 1; ++ny)
                for (std::int32_t nx = here.x - 1; nx <= here.x + 1; ++nx)
                {
                    if ((nx == here.x && ny == here.y) || !walkable(nx, ny) || mClosed[at(nx, ny)])
                        continue;
                    const bool diagonal = nx != here.x && ny != here.y;
                    // A diagonal step needs both tiles beside it walkable, so no corner is cut:
                    // from (5, 5) to (6, 6) both (6, 5) and (5, 6) must be free.
                    if (diagonal && (!walkable(nx, here.y) || !walkable(here.x, ny)))
                        continue;
                    const std::int32_t cost =
                        mCost[at(here.x, here.y)] + (diagonal ? diagonalCost : 10) + map.getPathCost(nx, ny);
                    const std::size_t tile = at(nx, ny);
                    if (mOpen[tile])
                    {
                        // An equal cost changes nothing, so the parent found first stays. With the
                        // reverse rule many paths of the same cost would take other tiles.
                        if (cost >= mCost[tile])
                            continue;
                        mParent[tile] = here;
                        mCost[tile] = cost;
                        mF[std::size_t(mNode[tile])] = mH[std::size_t(mNode[tile])] + cost;
                        // The cost has just fallen, so the entry can only move towards the top. It
                        // does not pass entries of equal f here, unlike a newly pushed one.
                        rise(mPos[std::size_t(mNode[tile])], false);
                        continue;
                    }
                    const std::int32_t id = ++nodes;
                    mTile[std::size_t(id)] = {nx, ny};
                    mCost[tile] = cost;
                    // The estimate counts straight steps, so it can exceed the true cost: a single
                    // diagonal is estimated at 20 and costs 14 outside combat. The path found is
                    // therefore not bound to be the cheapest, and the order of ties and neighbours
                    // decides which one comes out.
                    mH[std::size_t(id)] = 10 * (std::abs(nx - goal.x) + std::abs(ny - goal.y));
                    mF[std::size_t(id)] = mH[std::size_t(id)] + cost;
                    mParent[tile] = here;
                    mNode[tile] = id;
                    mOpen[tile] = true;
                    push(id);
                }
            // The goal is tested when it has been opened, not when it is taken from the heap, and
            // after all eight neighbours were handled. A later neighbour can no longer improve it.
            if (mOpen[at(goal.x, goal.y)])
            {
                // Follows the parents back from the goal and puts each tile in front, so the path
                // runs forwards, holds the goal and leaves out the start.
                for (TilePoint step = goal; !(step == start); step = mParent[at(step.x, step.y)])
                    path.insert(path.begin(), step);
                return 1;
            }
            // The expansion is counted after the goal test, so the last one allowed can still
            // succeed.
            if (limit != 0 && ++expansions >= limit)
                return -1;
        }
        return 0;
    }

private:
    std::int32_t f(std::size_t position) const { return mF[std::size_t(mHeap[position])]; }
    // The place of a node is stored beside the heap so that an improved tile finds its entry
    // without a search. Every exchange has to update both, or a later rise would start from the
    // wrong place.
    void swapAt(std::size_t a, std::size_t b)
    {
        std::swap(mHeap[a], mHeap[b]);
        mPos[std::size_t(mHeap[a])] = a;
        mPos[std::size_t(mHeap[b])] = b;
    }
    // Moves an entry up while it beats its parent. With overtakeEqual it also passes equals, so a
    // new node goes ahead of older ones with the same f.
    void rise(std::size_t position, bool overtakeEqual)
    {
        while (position > 1 &&
               (f(position) < f(position / 2) || (overtakeEqual && f(position) == f(position / 2))))
        {
            swapAt(position, position / 2);
            position /= 2;
        }
    }
    void push(std::int32_t node)
    {
        mHeap.push_back(node);
        mPos[std::size_t(node)] = mHeap.size() - 1;
        rise(mHeap.size() - 1, true);
    }
    // The last entry takes the root's place and sinks. With a single entry the exchange is with
    // itself, the heap becomes empty and the loop ends in its first round.
    std::int32_t pop()
    {
        const std::int32_t root = mHeap[1];
        swapAt(1, mHeap.size() - 1);
        mHeap.pop_back();
        const std::size_t size = mHeap.size() - 1;
        for (std::size_t position = 1;;)
        {
            const std::size_t before = position, left = 2 * before;
            if (left + 1 <= size)
            {
                // Equal children are taken too, and the right one is compared with whichever won
                // before it. With f at 5 in the parent and both children, the entry sinks to the
                // right. These ties are part of the order that fixes the paths.
                if (f(position) >= f(left))
                    position = left;
                if (f(position) >= f(left + 1))
                    position = left + 1;
            }
            else if (left <= size && f(position) >= f(left))
                position = left;
            if (position == before)
                break;
            swapAt(position, before);
        }
        return root;
    }

    std::vector<bool> mClosed, mOpen;
    std::vector<std::int32_t> mCost, mNode, mF, mH;
    std::vector<TilePoint> mParent, mTile;
    std::vector<std::size_t> mPos;
    std::vector<std::int32_t> mHeap;
};

/// Scattered blocks of walls on open ground with a walled pocket at the
/// centre, as the search's benchmark draws them, and characters standing
/// about.
std::vector<std::string> scatteredBlocks(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                         std::int32_t blocks)
{
    std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
    // The standard fixes this generator's number sequence for a given seed, and the remainders are
    // taken directly, so the same map is drawn everywhere. One more or one fewer draw would change
    // everything after it.
    std::mt19937 random(seed);
    for (std::int32_t block = 0; block < blocks; ++block)
    {
        const std::int32_t x0 = std::int32_t(random() % std::uint32_t(width));
        const std::int32_t y0 = std::int32_t(random() % std::uint32_t(height));
        const std::int32_t w = 1 + std::int32_t(random() % 6), h = 1 + std::int32_t(random() % 6);
        // A block that reaches past the right or lower edge is cut off there. About one tile in
        // nine gets a character instead of a wall, so blocking by occupants is covered as well.
        for (std::int32_t y = y0; y < std::min(height, y0 + h); ++y)
            for (std::int32_t x = x0; x < std::min(width, x0 + w); ++x)
                rows[std::size_t(y)][std::size_t(x)] = random() % 9 == 0 ? 'c' : '#';
    }
    // The pocket's half side is an eighth of the shorter side: 64 on 512 x 512 and 4 on 37 x 53. A
    // strip 7 high gives 0 and gets no pocket.
    const std::int32_t cx = width / 2, cy = height / 2, r = std::min(width, height) / 8;
    if (r >= 2)
    {
        for (std::int32_t i = -r; i <= r; ++i)
            for (const std::int32_t j : {-r, r})
            {
                rows[std::size_t(cy + j)][std::size_t(cx + i)] = '#';
                rows[std::size_t(cy + i)][std::size_t(cx + j)] = '#';
            }
        // The ring round the centre is closed and drawn last, so this tile is walkable yet cannot
        // be reached from outside, which makes the search run until everything within reach is
        // closed.
        rows[std::size_t(cy)][std::size_t(cx)] = '.';
    }
    return rows;
}

TEST_F(PathGame, EverySearchFindsThePathsOfItsPlainForm)
{
    struct MapCase
    {
        const char* name;
        std::vector<std::string> rows;
        std::int32_t searches;
    };
    std::vector<std::string> single(1, std::string(40, '.'));
    single[0][17] = '#';
    const MapCase maps[] = {
        {"the benchmark's ground", scatteredBlocks(512, 512, 149, 9000), 6},
        {"odd sides, dense", scatteredBlocks(37, 53, 5, 220), 60},
        {"a narrow strip", scatteredBlocks(129, 7, 9, 60), 60},
        {"one row with a wall", single, 20},
        {"open ground", kOpen10, 30},
    };
    PlainTileSearch plain;
    std::int32_t found = 0, unreachable = 0, limited = 0;
    for (const MapCase& m : maps)
    {
        SCOPED_TRACE(m.name);
        draw(m.rows);
        const std::int32_t width = map().getWidth(), height = map().getHeight();
        std::mt19937 random(77);
        const auto tile = [&]
        {
            return TilePoint{std::int32_t(random() % std::uint32_t(width)),
                             std::int32_t(random() % std::uint32_t(height))};
        };
        for (std::int32_t i = 0; i < m.searches; ++i)
        {
            const TilePoint start = tile();
            // Every third goal the walled pocket's middle, where there is one.
            TilePoint goal = i % 3 == 2 ? TilePoint{width / 2, height / 2} : tile();
            // The plain form has no answer of its own for a blocked goal or for a start that is
            // the goal, so those pairs are left out. A blocked start is kept, since neither form
            // refuses it.
            if (!map().getPassability(goal.x, goal.y, 0) || start == goal)
                continue;
            const bool combat = i % 2 == 1;
            // Every fourth search gets a limit of 1 to 40 expansions. These have odd numbers, so
            // they all run with the combat cost.
            const std::int32_t limit = i % 4 == 3 ? 1 + std::int32_t(random() % 40) : 0;
            // Some searches run across the reset of the generation marks.
            if (i % 7 == 6)
                finder().setGenerationForTest(999999);
            Path path, expected;
            PathSearchRequest request(path, combat);
            request.maxExpansions = limit;
            const std::int32_t answer = finder().search(start, goal, 0, request);
            // Both forms must agree on the answer code, and then on every tile. Paths of equal
            // cost but with other tiles count as a difference.
            ASSERT_EQ(answer, plain.run(map(), start, goal, 0, combat, limit, expected))
                << start.x << "," << start.y << " to " << goal.x << "," << goal.y;
            EXPECT_EQ(path, expected) << start.x << "," << start.y << " to " << goal.x << "," << goal.y;
            found += answer == 1;
            unreachable += answer == 0;
            limited += answer == -1;
        }
    }
    // Lower bounds on each kind of answer make sure the comparison met real paths, closed-off
    // goals and expired limits, and did not pass on trivial cases.
    EXPECT_GT(found, 40);
    EXPECT_GT(unreachable, 5);
    EXPECT_GT(limited, 5);
}

/// The answers and tile sequences of a fixed set of searches on the
/// benchmark's ground, folded into one number that was taken from the search
/// as it stood before it was made faster: any change to a path shows.
TEST_F(PathGame, TheBenchmarkGroundKeepsItsRecordedPaths)
{
    draw(scatteredBlocks(512, 512, 149, 9000));
    std::mt19937 random(2718);
    const auto tile = [&]
    { return TilePoint{std::int32_t(random() % 512u), std::int32_t(random() % 512u)}; };
    std::uint64_t fold = 14695981039346656037ull;
    // Each value is mixed in before a multiplication, so the result depends on the order of the
    // numbers and not just on their sum.
    const auto mix = [&fold](std::int32_t value)
    {
        fold ^= std::uint32_t(value);
        fold *= 1099511628211ull;
    };
    std::int32_t tiles = 0, found = 0;
    for (std::int32_t i = 0; i < 48; ++i)
    {
        const TilePoint start = tile();
        TilePoint goal = i % 8 == 7 ? TilePoint{256, 256} : tile();
        // About a third of the goals are moved to within 8 tiles of the start and held inside the
        // map. This comes after the pocket rule and overrides it: search 7 gets a near goal,
        // search 15 keeps the pocket.
        if (i % 3 == 1)
            goal = {std::clamp(start.x + std::int32_t(random() % 17) - 8, 0, 511),
                    std::clamp(start.y + std::int32_t(random() % 17) - 8, 0, 511)};
        Path path;
        PathSearchRequest request(path, i % 2 == 1);
        request.maxExpansions = i % 5 == 4 ? 300 : 0;
        const std::int32_t answer = finder().search(start, goal, 0, request);
        mix(answer);
        for (const TilePoint& step : path)
        {
            mix(step.x);
            mix(step.y);
        }
        tiles += std::int32_t(path.size());
        found += answer == 1;
    }
    // The number of paths and of tiles are recorded beside the fold, so a failure shows whether
    // answers, lengths or only the choice of tiles moved. The three values belong together and
    // depend on the map's seed and the order of draws above.
    EXPECT_EQ(found, 20);
    EXPECT_EQ(tiles, 3339);
    EXPECT_EQ(fold, 14031817299608105790ull);
}

TEST_F(PathGame, TheCryptsGridGivesThePathsOfThePlainForm)
{
    const std::string file = std::string(test::builtGameFolder()) + "/levels/crypt.grid";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The map takes the file's size from its header: width, height and
    // floors after the marker and the version.
    ASSERT_GT(bytes.size(), 28u);
    // Three 4-byte numbers from byte 16 end at byte 28, which is why the size was checked first.
    // They are copied because the bytes need not be aligned for an int32.
    std::int32_t side[3] = {};
    std::memcpy(side, bytes.data() + 16, sizeof side);
    // The grid gets the file's size before the data is loaded into it, and the finder is then set
    // to the same sides.
    map().setGridSize(side[0], side[1], side[2]);
    MemStream stream(std::uint32_t(bytes.size()), bytes.data());
    ASSERT_TRUE(map().loadGridData(stream, "crypt.grid"));
    const std::int32_t width = map().getWidth(), height = map().getHeight();
    ASSERT_EQ(width, side[0]);
    ASSERT_TRUE(finder().init(width, height));
    std::vector<TilePos> open;
    for (std::int32_t f = 0; f < map().getFloorCount(); ++f)
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t y = 0; y < height; ++y)
                if (map().getPassability(x, y, f))
                    open.push_back({x, y, f});
    ASSERT_GT(open.size(), 20u);
    PlainTileSearch plain;
    std::mt19937 random(3);
    std::int32_t found = 0;
    for (std::int32_t i = 0; i < 300; ++i)
    {
        const TilePos from = open[random() % open.size()];
        const TilePos to = open[random() % open.size()];
        // The search takes only x and y with the start's floor, so two tiles above each other
        // would be the same tile to it and answer 3 instead of being searched.
        if (from.x == to.x && from.y == to.y)
            continue;
        const bool combat = i % 2 == 0;
        Path path, expected;
        PathSearchRequest request(path, combat);
        // A goal on another floor is searched on the start's: often none.
        const std::int32_t answer = finder().search({from.x, from.y}, {to.x, to.y}, from.floor, request);
        // The goal was picked as walkable on its own floor but may be blocked on the start's. The
        // plain form does not look at that, so the answer 0 is supplied here.
        const std::int32_t wanted =
            map().getPassability(to.x, to.y, from.floor)
                ? plain.run(map(), {from.x, from.y}, {to.x, to.y}, from.floor, combat, 0, expected)
                : 0;
        ASSERT_EQ(answer, wanted) << from.x << "," << from.y << "," << from.floor << " to " << to.x << ","
                                  << to.y;
        EXPECT_EQ(path, expected);
        found += answer == 1;
    }
    EXPECT_GT(found, 100);
    map().setGridSize(0, 0, 0);
}

TEST(Pathfinder, PathCostsAndDirections)
{
    // A diagonal step costs 4 and a straight one 2, times the last argument: two diagonals give 8,
    // or 16 with a factor of 2, and two straight steps give 4.
    EXPECT_EQ(CPathfinder::getPathCost({0, 0}, {{1, 1}, {2, 2}}, 1), 8);
    EXPECT_EQ(CPathfinder::getPathCost({0, 0}, {{1, 1}, {2, 2}}, 2), 16);
    EXPECT_EQ(CPathfinder::getPathCost({0, 0}, {{0, 1}, {1, 1}}, 1), 4);
    EXPECT_EQ(CPathfinder::getPathCost({0, 0}, {}, 1000), 0);
    Path diagonal;
    for (std::int32_t i = 1; i <= 600; ++i)
        diagonal.push_back({i, i});
    // 600 diagonals at 4 each times 1000000 make 2400000000, more than an int32 holds, so the
    // result must stop at its maximum.
    EXPECT_EQ(CPathfinder::getPathCost({0, 0}, diagonal, 1000000), INT32_MAX) << "no wrap";

    struct Octant
    {
        TilePoint to;
        std::int32_t code;
    };
    // The codes go round from +y through +x, -y and -x. Only the signs of the offsets count: (2,
    // 9) is code 1 like any tile with both x and y larger, and the same tile has code -1.
    const Octant octants[] = {{{0, 4}, 0}, {{2, 9}, 1}, {{7, 0}, 2}, {{5, -1}, 3},
                              {{0, -3}, 4}, {{-1, -8}, 5}, {{-2, 0}, 6}, {{-6, 1}, 7}, {{0, 0}, -1}};
    test::LogCapture log;
    for (const Octant& o : octants)
    {
        EXPECT_EQ(CPathfinder::getRelativeDirectionNonAdjacent({0, 0}, o.to, true), o.code) << o.code;
        if (o.code >= 0)
        {
            // The step for a code must lead back to that code, so the two tables cannot drift
            // apart. The same tile has no step and is left out.
            const TilePoint step = CPathfinder2::getDirectionTile(o.code);
            EXPECT_EQ(CPathfinder::getRelativePath({0, 0}, step, true), o.code);
        }
    }
    EXPECT_TRUE(log.lines().empty()) << "the same tile is no fault";
    EXPECT_EQ(CPathfinder2::getDirectionTile(9), (TilePoint{0, 0}));
    EXPECT_TRUE(log.contains("Warning: CPathfinder2::getDirectionTile - unknown dir."));
}

// ---- Moving to a tile ---------------------------------------------------------

/// A character at (3, 3) that walks toward (6, 3), its next tile (4, 3).
CCharacter& walkingAt33(CCharacter& character)
{
    character.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    // The path starts with the tile the character is about to enter, not the one it stands on, and
    // the smooth path holds just the end of the straight line.
    character.getMovePath() = {{4, 3}, {5, 3}, {6, 3}};
    character.getSmoothPath() = {{6, 3}};
    return character;
}

TEST_F(PathGame, FindPathKeepsAWalkersStepAndGivesItsTileBack)
{
    struct Case
    {
        const char* name;
        bool walking;
        TilePos goal;
        bool reverse;
        std::int32_t answer;
        Path tilePath;
        Path smoothPath;
    };
    // A walker is planned from (4, 3), the tile it is entering, and that tile stays first in both
    // paths. If no way is found it still finishes the step and the answer is 2, where a standing
    // character gets 0 and no path. A walker sent to that very tile gets 3.
    const Case cases[] = {
        {"walking, new goal", true, {4, 6, 0}, false, 1, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}, {{4, 3}, {4, 6}}},
        {"walking, no way", true, {8, 1, 0}, false, 2, {{4, 3}}, {{4, 3}}},
        {"walking, to the next tile", true, {4, 3, 0}, false, 3, {}, {}},
        {"walking, reverse to an occupied tile", true, {8, 8, 0}, true, 2, {{4, 3}}, {{4, 3}}},
        {"walking, reverse", true, {4, 6, 0}, true, 1, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}, {{4, 3}, {4, 6}}},
        {"standing, new goal", false, {6, 3, 0}, false, 1, {{4, 3}, {5, 3}, {6, 3}}, {{6, 3}}},
        {"standing, own tile", false, {3, 3, 0}, false, 3, {}, {}},
        {"standing, reverse to an occupied tile", false, {8, 8, 0}, true, 0, {}, {}},
        {"standing, reverse", false, {6, 3, 0}, true, 1, {{4, 3}, {5, 3}, {6, 3}}, {{6, 3}}},
        {"standing, no way", false, {8, 1, 0}, false, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> rows = kOpen10;
        rows[0] = ".......###";
        rows[1] = ".......#.#";
        rows[2] = ".......###";
        rows[8][8] = 'c';
        draw(rows);
        // Walkers of earlier cases stay owned by the fixture, so each new one takes the next id
        // and the check of the occupant below cannot match an old one.
        CCharacter& walker = standing(int(mOwned.size()) + 1, {3, 3, 0});
        if (c.walking)
            walkingAt33(walker);
        MoveOptions options;
        options.reverseSearch = c.reverse;
        EXPECT_EQ(finder().FindPath(walker, c.goal, false, options), c.answer) << c.name;
        EXPECT_EQ(walker.getMovePath(), c.tilePath) << c.name;
        EXPECT_EQ(walker.getSmoothPath(), c.smoothPath) << c.name;
        // Whatever the answer, the map must show the walker on its tile again afterwards, or
        // others could be sent through it.
        EXPECT_EQ(map().getTileOccupantType(3, 3, 0), CGameMap::OccupantCharacter) << c.name;
        EXPECT_EQ(map().getTileOccupantId(3, 3, 0), walker.getID()) << c.name;
    }
}

TEST_F(PathGame, FindPathBetweenWaypointsKeepsTheWaypointAndTellsWhyWhenAsked)
{
    std::vector<std::string> rows = kOpen10;
    // Row 1 is walled up to x = 8 and so is (8, 0), which leaves the goal (0, 0) in a closed
    // strip.
    rows[1] = "#########.";
    rows[0] = "........#.";
    draw(rows);
    CCharacter& walker = standing(7, {3, 3, 0});
    walker.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    // A move command with a waypoint but no tile path is a walker between waypoints. The failed
    // search has to put the waypoint back and answer 2, so that the character can finish its way
    // there.
    walker.getSmoothPath() = {{5, 5}};
    walker.mDebugMovement = true;
    test::LogCapture log;
    EXPECT_EQ(finder().FindPath(walker, {0, 0, 0}, false, MoveOptions{}), 2);
    EXPECT_TRUE(walker.getMovePath().empty());
    EXPECT_EQ(walker.getSmoothPath(), (Path{{5, 5}}));
    EXPECT_TRUE(log.contains("Test: CPathfinder2::FindPath - clearing smooth path."));
    EXPECT_TRUE(log.contains("Test: CPathfinder2::FindPath - adding node back to smooth path."));
}

TEST_F(PathGame, TheSmoothPathHoldsTheCornersAndTheEnd)
{
    draw(kOpen10);
    CCharacter& walker = standing(7, {1, 1, 0});
    // From (1, 1) the steps go right twice, diagonally twice and down the y axis twice. The
    // direction changes after (3, 1) and (5, 3), and the last tile closes the list.
    walker.getMovePath() = {{2, 1}, {3, 1}, {4, 2}, {5, 3}, {5, 4}, {5, 5}};
    walker.buildSmoothPath();
    EXPECT_EQ(walker.getSmoothPath(), (Path{{3, 1}, {5, 3}, {5, 5}}));
    walker.getMovePath() = {{2, 2}};
    walker.buildSmoothPath();
    EXPECT_EQ(walker.getSmoothPath(), (Path{{2, 2}}));
    walker.getMovePath().clear();
    // An empty tile path has to clear the smooth path left from the call before.
    walker.buildSmoothPath();
    EXPECT_TRUE(walker.getSmoothPath().empty());
}

TEST_F(PathGame, TheShortFormsOfFindPathTakeTheDefaults)
{
    draw(kOpen10);
    CCharacter& walker = standing(7, {3, 3, 0});
    // The flag here turns the smooth path off, while the form taking just options builds it.
    EXPECT_EQ(finder().FindPath(walker, {6, 3, 0}, true), 1);
    EXPECT_EQ(walker.getMovePath(), (Path{{4, 3}, {5, 3}, {6, 3}}));
    EXPECT_TRUE(walker.getSmoothPath().empty()) << "asked for no smooth path";
    MoveOptions reverse;
    reverse.reverseSearch = true;
    EXPECT_EQ(finder().FindPath(walker, {6, 3, 0}, reverse), 1);
    EXPECT_EQ(walker.getMovePath(), (Path{{4, 3}, {5, 3}, {6, 3}}));
    EXPECT_EQ(walker.getSmoothPath(), (Path{{6, 3}})) << "the smooth path is built";

    // The reach query without a from tile starts at the character's own.
    CCharacter& enemy = standing(8, {8, 8, 0});
    Path result = {{9, 9}};
    PathSearchRequest request(result, false);
    // Both forms are run on the same request and compared with each other, so the test holds
    // whatever the answer is; the path must stay untouched in both.
    EXPECT_EQ(
        finder().FindPathToClosestReachPos(walker, enemy, 1, nullptr, -1, request),
        finder().FindPathToClosestReachPos(walker, walker.getGridPos(), enemy, 1, nullptr, -1, request));
    EXPECT_EQ(result, (Path{{9, 9}})) << "no reach, no path";
}

// ---- Closest positions --------------------------------------------------------

TEST_F(PathGame, ClosestFreeTileQuery)
{
    std::vector<std::string> rows = kOpen10;
    rows[4] = "....###...";
    rows[5] = "....#c#...";
    rows[6] = "....###...";
    draw(rows);
    // This stands in the result before each query, so a call that finds no path or needs none must
    // leave the caller's old path alone.
    const Path before = {{9, 9}};
    struct Case
    {
        const char* name;
        TilePos from;
        TilePos target;
        std::int32_t radius;
        bool sameTile;
        std::int32_t answer;
        Path path;
    };
    // The square is measured before the tiles are looked at: (4, 4) is a wall but lies within 1 of
    // the target, so the answer is 3. With radius 1 all nine tiles are blocked. With radius 2 the
    // nearest free one from (0, 5) is (3, 5). The largest radius must not overflow the bounds.
    const Case cases[] = {
        {"other floor", {0, 0, 0}, {5, 5, 1}, 1, false, 0, before},
        {"from in the square", {4, 4, 0}, {5, 5, 0}, 1, false, 3, before},
        {"any radius", {4, 4, 0}, {5, 5, 0}, INT32_MAX, false, 3, before},
        {"a square off the map", {4, 4, 0}, {-50, 5, 0}, 20, false, 0, before},
        {"square all blocked", {0, 5, 0}, {5, 5, 0}, 1, true, 0, before},
        {"nearest free", {0, 5, 0}, {5, 5, 0}, 2, false, 1, {{1, 5}, {2, 5}, {3, 5}}},
        {"open target", {1, 1, 0}, {5, 1, 0}, 1, false, 1, {{2, 1}, {3, 1}, {4, 1}}},
    };
    for (const Case& c : cases)
    {
        Path result = before;
        PathSearchRequest request(result, false);
        request.searchSameTile = c.sameTile;
        test::LogCapture log;
        EXPECT_EQ(finder().FindPathToClosestFreeTile(c.from, c.target, c.radius, request), c.answer) << c.name;
        EXPECT_EQ(result, c.path) << c.name;
        EXPECT_EQ(log.contains("Warning: CPathfinder2::FindPathToClosestFreeTile - different floors."),
                  c.from.floor != c.target.floor)
            << c.name;
    }
}

TEST_F(PathGame, ClosestAttackPositionQuery)
{
    std::vector<std::string> rows = kOpen10;
    rows[3] = "...###....";
    draw(rows);
    // With the default mode a prefab blocks (5, 6), one of the two nearest attack tiles, so the
    // first cases can tell whether prefabs are respected.
    map().addTilePrefabCount({5, 6, 0}, 1);
    CCharacter& fighter = standing(7, {5, 5, 0});
    const Path before = {{9, 9}};
    struct Case
    {
        const char* name;
        TilePos target;
        std::int32_t range;
        bool sameTile;
        bool manhattan;
        bool avoidPrefabs;
        std::int32_t mode;
        std::int32_t answer;
        /// The last tile and the cost of the path, unless untouched.
        TilePoint end;
        std::int32_t cost;
    };
    // For target (8, 8) and range 2, (6, 6) is in the square but 2 + 2 = 4 away by the manhattan
    // rule, so there (6, 8) is chosen at a cost of 4 + 2 + 2 = 8. The way round the wall to (5, 2)
    // is one diagonal and three straight steps, 4 + 6 = 10. Range 0 leaves no tile and gives -1.
    const Case cases[] = {
        {"own tile serves", {6, 6, 0}, 1, false, false, false, 0, 3, {9, 9}, -1},
        {"own tile refused", {6, 6, 0}, 1, true, false, false, 0, 1, {6, 5}, 2},
        {"prefabs ignored by the map", {6, 6, 0}, 1, true, false, false, 3, 1, {5, 6}, 2},
        {"prefab tiles refused", {6, 6, 0}, 1, true, false, true, 3, 1, {6, 5}, 2},
        {"no tile at all", {6, 6, 0}, 0, false, false, false, 0, -1, {9, 9}, -1},
        {"square range", {8, 8, 0}, 2, false, false, false, 0, 1, {6, 6}, 4},
        {"manhattan range", {8, 8, 0}, 2, false, true, false, 0, 1, {6, 8}, 8},
        {"behind the wall", {4, 2, 0}, 1, false, false, false, 0, 1, {5, 2}, 10},
    };
    for (const Case& c : cases)
    {
        map().setPassabilityTestingMode(c.mode);
        Path result = before;
        PathSearchRequest request(result, false);
        MoveOptions options;
        options.first = c.range;
        options.searchSameTile = c.sameTile;
        options.manhattanRange = c.manhattan;
        options.avoidPrefabTiles = c.avoidPrefabs;
        EXPECT_EQ(finder().FindPathToClosestAttackPos(fighter, c.target, request, options), c.answer) << c.name;
        // A cost of -1 marks the cases without a new path, where the caller's old one must still
        // be there.
        if (c.cost < 0)
        {
            EXPECT_EQ(result, before) << c.name;
            continue;
        }
        ASSERT_FALSE(result.empty()) << c.name;
        EXPECT_EQ(result.back(), c.end) << c.name;
        EXPECT_EQ(CPathfinder::getPathCost({5, 5}, result, 1), c.cost) << c.name;
    }
}

TEST_F(PathGame, WeaponPositionNeedsAWeapon)
{
    draw(kOpen10);
    CCharacter& fighter = standing(7, {1, 1, 0});
    CCharacter& enemy = standing(8, {5, 5, 0});
    Path result = {{9, 9}};
    PathSearchRequest request(result, false);
    // A fighter without a weapon has no range to plan for: the answer is -1 and the result keeps
    // its old tile.
    EXPECT_EQ(finder().FindPathToClosestWeaponPos(fighter, fighter.getGridPos(), enemy, request), -1);
    EXPECT_EQ(result, (Path{{9, 9}}));
}

// ---- Full paths -----------------------------------------------------------------

/// A wall across x = 4 with a door (id 5) in it at (4, 2), and one at (6, 2)
/// in a second wall when asked.
std::vector<std::string> walledRooms(bool secondDoor)
{
    std::vector<std::string> rows(6, std::string(10, '.'));
    for (std::string& row : rows)
    {
        row[4] = '#';
        if (secondDoor)
            row[6] = '#';
    }
    // Written after the loop so that the digit replaces the wall. The tile becomes walkable ground
    // held by a door, the single gap in that wall.
    rows[2][4] = '5';
    if (secondDoor)
        rows[2][6] = '6';
    return rows;
}

/// Two closed game doors, each swinging into the wall beside it when open:
/// digit 5 names the first, 6 the second.
class FullPaths : public PathGame
{
protected:
    // The tile given to each door is its place when open, a wall tile beside the gap. Both doors
    // exist in every test, even where the second is not drawn on the map. A constructor cannot
    // assert, so the tests check the pointers themselves.
    FullPaths()
        : mDoor5(test::addTestDoorOf<MapDoorQel, MapDoorQelData>("PathDoorData", "4,1,0;", false)),
          mDoor6(test::addTestDoorOf<MapDoorQel, MapDoorQelData>("PathDoorData", "6,1,0;", false))
    {
    }
    ~FullPaths() override
    {
        for (MapDoorQel* door : {mDoor5, mDoor6})
            if (door)
                door->deleteObject();
    }
    std::int32_t idOf(std::int32_t digit) const
    {
        return (digit == 5 ? mDoor5 : mDoor6)->getPersistentIntId();
    }
    // Ties the digit on the drawn map to the door's persistent id, by which the finder looks the
    // door up from the tile.
    void placeDoor(std::int32_t digit, const TilePos& tile) override
    {
        map().setTileOccupant(tile, CGameMap::OccupantDoor, idOf(digit));
    }
    /// After every call the door tiles hold their doors again and the doors
    /// collide again.
    void expectDoorsBack(bool secondDoor, const char* name)
    {
        EXPECT_EQ(map().getTileOccupantType(4, 2, 0), CGameMap::OccupantDoor) << name;
        EXPECT_EQ(map().getTileOccupantId(4, 2, 0), idOf(5)) << name;
        if (secondDoor)
        {
            EXPECT_EQ(map().getTileOccupantType(6, 2, 0), CGameMap::OccupantDoor) << name;
            EXPECT_EQ(map().getTileOccupantId(6, 2, 0), idOf(6)) << name;
        }
        // Planning may lift the doors' collision for a while. A count of 0 shows that every
        // suspension was ended, on failed plans as well as on good ones.
        EXPECT_EQ(mDoor5->getCollisionSuspendCount(), 0u) << name;
        EXPECT_EQ(mDoor6->getCollisionSuspendCount(), 0u) << name;
        EXPECT_EQ(map().getPassabilityTestingMode(), 0) << name;
    }
    static FullMapPath::StraightChunk straight(TilePoint start, Path tiles) { return {start.x, start.y, tiles}; }

    MapDoorQel* mDoor5 = nullptr;
    MapDoorQel* mDoor6 = nullptr;
};

TEST_F(FullPaths, DoorsInTheWayArePlannedThrough)
{
    struct Case
    {
        const char* name;
        bool secondDoor;
        TilePos start;
        TilePos goal;
        bool locked;
        bool avoidLocked;
        std::int32_t answer;
        std::vector<FullMapPath::PathChunkRef> chunks;
        std::vector<FullMapPath::StraightChunk> straights;
        std::vector<std::int32_t> doorDigits;
    };
    using R = FullMapPath::PathChunkRef;
    // In a chunk reference the first number is the kind, 0 for a walk and 1 for a door, and the
    // second its index in that kind's list. A walk behind a door starts from the tile in front of
    // it, so its first step is the door tile. With the door next to the start there is no walk
    // before it.
    const Case cases[] = {
        {"one door", false, {1, 2, 0}, {6, 2, 0}, false, true, 1, {R{0, 0}, R{1, 0}, R{0, 1}},
         {straight({1, 2}, {{2, 2}, {3, 2}}), straight({3, 2}, {{4, 2}, {5, 2}, {6, 2}})}, {5}},
        {"locked door avoided", false, {1, 2, 0}, {6, 2, 0}, true, true, 0, {}, {}, {}},
        {"locked door planned through", false, {1, 2, 0}, {6, 2, 0}, true, false, 1, {R{0, 0}, R{1, 0}, R{0, 1}},
         {straight({1, 2}, {{2, 2}, {3, 2}}), straight({3, 2}, {{4, 2}, {5, 2}, {6, 2}})}, {5}},
        {"door next to the start", false, {3, 2, 0}, {5, 2, 0}, false, true, 1, {R{1, 0}, R{0, 0}},
         {straight({3, 2}, {{4, 2}, {5, 2}})}, {5}},
        {"two doors", true, {3, 2, 0}, {8, 2, 0}, false, true, 1, {R{1, 0}, R{0, 0}, R{1, 1}, R{0, 1}},
         {straight({3, 2}, {{4, 2}, {5, 2}}), straight({5, 2}, {{6, 2}, {7, 2}, {8, 2}})}, {5, 6}},
        {"no wall", false, {1, 1, 0}, {3, 1, 0}, false, true, 1, {R{0, 0}}, {straight({1, 1}, {{2, 1}, {3, 1}})}, {}},
    };
    ASSERT_TRUE(mDoor5 && mDoor6);
    for (const Case& c : cases)
    {
        draw(walledRooms(c.secondDoor));
        // The door outlives the cases, so the lock is set each time and does not carry over from
        // the case before.
        mDoor5->setDoorLocked(c.locked);
        FullMapPath record;
        record.avoidLockedDoors = c.avoidLocked;
        EXPECT_EQ(finder().ffptp_AnalyzeStraightChunk(c.start, c.goal, record), c.answer) << c.name;
        if (c.answer == 1)
        {
            EXPECT_EQ(record.chunks, c.chunks) << c.name;
            EXPECT_EQ(record.straightChunks, c.straights) << c.name;
            std::vector<std::int32_t> doors;
            for (std::int32_t digit : c.doorDigits)
                doors.push_back(idOf(digit));
            EXPECT_EQ(record.doorChunks, doors) << c.name;
        }
        expectDoorsBack(c.secondDoor, c.name);
    }
}

TEST_F(FullPaths, WhatADoorCannotOpen)
{
    ASSERT_TRUE(mDoor5 && mDoor6);
    // A character in the doorway's path, not a door: no plan.
    std::vector<std::string> rows = walledRooms(false);
    rows[2][4] = '.';
    rows[3][4] = '.';
    draw(rows);
    // Both gaps are walkable ground held by characters. Only doors may be planned through, so
    // there is no route.
    map().setTileOccupant(4, 2, 0, CGameMap::OccupantCharacter, 40);
    map().setTileOccupant(4, 3, 0, CGameMap::OccupantCharacter, 41);
    FullMapPath record;
    EXPECT_EQ(finder().ffptp_AnalyzeStraightChunk({1, 2, 0}, {6, 2, 0}, record), 0);

    // A door tile whose door is gone.
    draw(walledRooms(false));
    // The tile names a door id that no object has. The plan must fail with an error and not treat
    // the tile as open.
    map().setTileOccupant(4, 2, 0, CGameMap::OccupantDoor, 987654);
    record.clear();
    test::LogCapture log;
    EXPECT_EQ(finder().ffptp_AnalyzeStraightChunk({1, 2, 0}, {6, 2, 0}, record), 0);
    EXPECT_TRUE(
        log.contains("Error: CPathfinder2::ffptp_AnalyzeStraightChunk - couldn't find a door with ID 987654."));

    // The passability mode found is the one left behind.
    draw(walledRooms(false));
    map().setPassabilityTestingMode(CGameMap::PassTestIgnorePrefabs);
    record.clear();
    EXPECT_EQ(finder().ffptp_AnalyzeStraightChunk({1, 2, 0}, {6, 2, 0}, record), 1);
    // The mode found at the call has to be restored, not simply set to 0, which the cases above
    // could not tell apart.
    EXPECT_EQ(map().getPassabilityTestingMode(), CGameMap::PassTestIgnorePrefabs);
}

/// A map whose teleporter routes are handed to it.
class RoutedMap : public CGameMap
{
public:
    std::vector<TeleporterGraphNode> findTeleporterPath(const TilePos&, const TilePos&,
                                                        const MoveOptions* options) const override
    {
        // The options tell whether the caller accepts an occupied destination. The function is
        // const, so the flag that records it is mutable; the positions are ignored and the stored
        // route is returned.
        mAskedOccupied = options && options->destMayBeOccupied;
        return mRoute;
    }
    std::vector<TeleporterGraphNode> mRoute;
    mutable bool mAskedOccupied = false;
};

class Routes : public FullPaths
{
protected:
    Routes()
    {
        // The global map is exchanged before drawing, since the drawing helpers go through it. The
        // doors were already made by the base fixture under the real map.
        mSaved = gGameMap;
        gGameMap = &mRouted;
        draw(std::vector<std::string>(8, std::string(8, '.')), 2);
    }
    // The real map has to be back before this body ends. The routed map is a member and is
    // destroyed next, and the base destructors then use the global map again.
    ~Routes() override
    {
        mRouted.setGridSize(0, 0, 0);
        gGameMap = mSaved;
    }
    CGameMap* mSaved = nullptr;
    RoutedMap mRouted;
};

TEST_F(Routes, AnotherFloorIsReachedThroughATeleporter)
{
    CCharacter& walker = standing(7, {1, 1, 0});
    // The first node is the entrance at (3, 1) on floor 0 and the second the exit at (1, 5) on
    // floor 1, both of teleporter 12. The flag marks the entrance.
    mRouted.mRoute = {{3, 1, 0, 12, true}, {1, 5, 1, 12, false}};
    FullMapPath record;
    ASSERT_EQ(finder().FindFullPathToPos(walker, {5, 7, 1}, record), 1);
    using R = FullMapPath::PathChunkRef;
    // Kind 2 is a teleport. The plan walks to the entrance, takes teleport 0 and walks on from the
    // exit, and the second walk starts at the exit tile.
    EXPECT_EQ(record.chunks, (std::vector<R>{{0, 0}, {2, 0}, {0, 1}}));
    ASSERT_EQ(record.straightChunks.size(), 2u);
    EXPECT_EQ(record.straightChunks[0], straight({1, 1}, {{2, 1}, {3, 1}}));
    EXPECT_EQ(record.straightChunks[1].startX, 1);
    EXPECT_EQ(record.straightChunks[1].startY, 5);
    EXPECT_EQ(record.straightChunks[1].tiles.back(), (TilePoint{5, 7}));
    ASSERT_EQ(record.teleportChunks.size(), 1u);
    EXPECT_EQ(record.teleportChunks[0], (FullMapPath::TeleportChunk{12, {3, 1, 0}, {1, 5, 1}}));
    EXPECT_FALSE(mRouted.mAskedOccupied);

    // The exit itself as destination still takes the teleport.
    ASSERT_EQ(finder().FindFullPathToPos(walker, {1, 5, 1}, record), 1);
    EXPECT_EQ(record.chunks, (std::vector<R>{{0, 0}, {2, 0}}));

    // The nearest free tile near an occupied destination over there: the
    // tiles next to it cost 10 from the exit, and the stop rule (a squared
    // distance against a path cost) lets (3, 6), 5 from the target and 6
    // from the exit, win.
    map().setTileOccupant(5, 7, 1, CGameMap::OccupantCharacter, 30);
    ASSERT_EQ(finder().FindFullPathToClosestFreeTile(walker.getGridPos(), {5, 7, 1}, 0, record), 1);
    EXPECT_TRUE(mRouted.mAskedOccupied);
    ASSERT_EQ(record.chunks.size(), 3u);
    EXPECT_EQ(record.straightChunks[1].tiles.back(), (TilePoint{3, 6}));
}

TEST_F(Routes, AWalkToATileOnAnotherFloorPlansWithItsOwnSettingsNotTheCallers)
{
    // A character's record may carry any settings (an expansion limit, a
    // way through locked doors); the walk to a tile plans its route with
    // fresh ones, as it plans a walk on its own floor.
    CCharacter& walker = standing(7, {1, 1, 0});
    mRouted.mRoute = {{3, 1, 0, 12, true}, {1, 5, 1, 12, false}};
    FullMapPath record;
    // A limit of 1 would stop the very first walk, as the entrance lies two tiles from the start.
    // The plan succeeds only because that limit is not applied, and the caller still finds its 1
    // afterwards.
    record.maxExpansions = 1;
    ASSERT_EQ(finder().FindFullPathToPos(walker, {5, 7, 1}, record), 1);
    ASSERT_EQ(record.teleportChunks.size(), 1u);
    EXPECT_EQ(record.straightChunks.back().tiles.back(), (TilePoint{5, 7}));
    EXPECT_EQ(record.maxExpansions, 1) << "the caller's settings stay its own";
}

TEST_F(Routes, BrokenRoutesAndTheDestinationItself)
{
    CCharacter& walker = standing(7, {1, 1, 0});
    FullMapPath record;
    // The door left in the record shows that it is emptied even when the character is already
    // there and nothing is planned.
    record.addDoor(3);
    EXPECT_EQ(finder().FindFullPathToPos(walker, {1, 1, 0}, record), 3);
    EXPECT_TRUE(record.empty());
    EXPECT_EQ(finder().FindFullPathToPos(walker, {5, 7, 1}, record), 0) << "no route";

    // The route begins with an exit, so there is no entrance to walk to. The call must report it
    // and answer 0 instead of planning a teleport from the wrong end.
    mRouted.mRoute = {{5, 5, 1, 12, false}, {3, 1, 0, 12, true}};
    test::LogCapture log;
    EXPECT_EQ(finder().FindFullPathToPos(walker, {5, 7, 1}, record), 0);
    EXPECT_TRUE(log.contains("Error: CPathfinder2::FindFullPathToPos - source tile not found for teleportation."));
}
} // namespace
