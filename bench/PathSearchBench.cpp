// The tile path search beside libtcod's A* (corner cuts forbidden in both)
// on seeded 512 x 512 maps: one drawn directly, one written and read back in
// the Moving AI ".map"/".scen" text forms (generated here, as no benchmark
// set can be downloaded). Time per path by path length, and for a goal that
// cannot be reached.
#include <benchmark/benchmark.h>
#include <libtcod/path.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "qv/pathfinder2.h"

namespace
{
// Both sides of the drawn maps. The map reader also uses it as its upper limit, so a file with a
// side of 513 is refused.
constexpr int kSide = 512;

// A start tile (sx, sy) and a goal tile (gx, gy), as column and row.
struct Scenario
{
    int sx, sy, gx, gy;
};

/// A grid of walkable flags, row y, column x.
struct Grid
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> open;
    // The row is multiplied by the width, so on a 512-wide grid tile (3, 2) is entry 2 * 512 + 3 =
    // 1027. There is no bounds check: x must lie in 0..width-1 and y in 0..height-1.
    bool walkable(int x, int y) const { return open[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

/// Scattered blocks of walls on open ground, and a walled pocket at the
/// centre whose inside no path reaches.
Grid makeGrid(std::uint32_t seed)
{
    // The flags start at 1, open ground, and the loops below carve walls out of it.
    Grid grid{kSide, kSide, std::vector<std::uint8_t>(std::size_t(kSide) * kSide, 1)};
    // The generator is seeded explicitly, so one seed gives the same map on each run with the same
    // standard library. The distributions may draw differently in another library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, kSide - 1);
    std::uniform_int_distribution<int> extent(1, 6);
    for (int block = 0; block < 9000; ++block)
    {
        // The draws happen left to right, x0 before y0 and then w before h. Swapping them changes
        // the map that a seed gives.
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int w = extent(random), h = extent(random);
        // Blocks are clipped at the right and bottom edges: with x0 = 510 and w = 6 just columns
        // 510 and 511 are filled. Overlapping blocks write 0 again, which does no harm.
        for (int y = y0; y < std::min(kSide, y0 + h); ++y)
            for (int x = x0; x < std::min(kSide, x0 + w); ++x)
                grid.open[std::size_t(y) * kSide + std::size_t(x)] = 0;
    }
    // The pocket's ring: the first write draws rows 240 and 272, the second columns 240 and 272,
    // corners included. It comes after the random blocks and writes nothing but walls, so the ring
    // has no gap.
    for (int i = 240; i <= 272; ++i)
        for (int j : {240, 272})
        {
            grid.open[std::size_t(j) * kSide + std::size_t(i)] = 0;
            grid.open[std::size_t(i) * kSide + std::size_t(j)] = 0;
        }
    // A random block may have covered the centre. Opening it again makes the goal tile itself
    // walkable, so that the ring alone is what keeps a path out.
    grid.open[std::size_t(256) * kSide + 256] = 1;
    return grid;
}

// ---- The Moving AI text forms -------------------------------------------------

std::string writeMovingAiMap(const Grid& grid)
{
    std::ostringstream out;
    // The reader takes the height before the width, so this order must stay in step with
    // readMovingAiMap.
    out << "type octile\nheight " << grid.height << "\nwidth " << grid.width << "\nmap\n";
    for (int y = 0; y < grid.height; ++y)
    {
        for (int x = 0; x < grid.width; ++x)
            out << (grid.walkable(x, y) ? '.' : '@');
        out << '\n';
    }
    return out.str();
}

// Parses the header and then one text row per map row. On false the grid may already hold the new
// size and some of the rows, so the caller must not use it.
bool readMovingAiMap(std::istream& in, Grid& grid)
{
    // Labels are read into this one string and dropped. The last of them, "map", is compared,
    // which catches a header whose fields are out of step.
    std::string word;
    in >> word >> word; // type octile
    in >> word >> grid.height >> word >> grid.width >> word;
    // A number that fails to parse puts the stream in a failed state, which !in catches. The size
    // limits come before the allocation below, so a bad header cannot ask for a huge buffer.
    if (!in || word != "map" || grid.width < 1 || grid.height < 1 || grid.width > kSide || grid.height > kSide)
        return false;
    grid.open.assign(std::size_t(grid.width) * std::size_t(grid.height), 0);
    for (int y = 0; y < grid.height; ++y)
    {
        std::string row;
        in >> row;
        // Reading by word skips the line break before the row. When the file ends early the word
        // stays empty, so its size 0 fails this check too.
        if (int(row.size()) != grid.width)
            return false;
        // '.' and 'G' are passable ground; '@', 'O', 'T', 'S', 'W' are not.
        for (int x = 0; x < grid.width; ++x)
            grid.open[std::size_t(y) * std::size_t(grid.width) + std::size_t(x)] =
                row[std::size_t(x)] == '.' || row[std::size_t(x)] == 'G';
    }
    return true;
}

// One scenario as a line of the ".scen" text. The bucket column carries the LengthClass number
// here, so the sorting into classes survives the trip through the file.
struct ScenLine
{
    int bucket;
    Scenario scenario;
};

// Writes nine tab-separated columns per scenario: bucket, map name, map width and height, start,
// goal and a path length. The length is written as 0, and the reader parses it without keeping it.
std::string writeMovingAiScen(const std::vector<ScenLine>& lines)
{
    std::ostringstream out;
    out << "version 1\n";
    for (const ScenLine& line : lines)
        out << line.bucket << "\tgenerated.map\t" << kSide << '\t' << kSide << '\t' << line.scenario.sx << '\t'
            << line.scenario.sy << '\t' << line.scenario.gx << '\t' << line.scenario.gy << "\t0\n";
    return out.str();
}

// Returns the scenarios up to the first line that does not parse or the end of the file; an empty
// stream gives an empty list.
std::vector<ScenLine> readMovingAiScen(std::istream& in)
{
    std::vector<ScenLine> lines;
    std::string word;
    in >> word >> word; // version 1
    ScenLine line;
    std::string name;
    int width = 0, height = 0;
    double optimal = 0.0;
    // The whole chain must succeed before a line is stored, so a line cut off halfway is not added
    // with fields left from the one before.
    while (in >> line.bucket >> name >> width >> height >> line.scenario.sx >> line.scenario.sy >>
           line.scenario.gx >> line.scenario.gy >> optimal)
        lines.push_back(line);
    return lines;
}

// ---- The two searchers ---------------------------------------------------------

/// The engine's path finder over its own map of the grid.
class QuenorSide
{
public:
    // Copies the grid's flags into an engine map and points the global map at it. The global holds
    // one map at a time, so two of these objects must not be in use together: the second takes
    // over the pointer, and destroying either one clears it.
    explicit QuenorSide(const Grid& grid)
    {
        mMap.setGridSize(grid.width, grid.height, 1);
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x)
                mMap.setTilePassable(x, y, 0, grid.walkable(x, y));
        gGameMap = &mMap;
        mFinder.init(grid.width, grid.height);
    }
    // The global points at a member of this object and would dangle once the object is gone.
    ~QuenorSide() { gGameMap = nullptr; }
    // Passes on the result of the search; the callers here count 1 as a path found. The tiles go
    // to the caller's vector through the request.
    std::int32_t find(const Scenario& s, std::vector<TilePoint>& path)
    {
        PathSearchRequest request(path, false);
        return mFinder.search({s.sx, s.sy}, {s.gx, s.gy}, 0, request);
    }

private:
    CGameMap mMap;
    CPathfinder2 mFinder;
};

/// libtcod's A* with the same step rule: diagonal steps only with both side
/// tiles walkable.
class TcodSide
{
public:
    // Keeps a reference to the grid and hands libtcod its own address, so the grid must outlive
    // this object and the object must stay where it was built.
    explicit TcodSide(const Grid& grid) : mGrid(grid)
    {
        // The last argument is libtcod's factor for diagonal steps: 1.4 against 1 for a straight
        // step, close to the square root of 2.
        mPath = TCOD_path_new_using_function(grid.width, grid.height, &TcodSide::cost, this, 1.4f);
    }
    ~TcodSide() { TCOD_path_delete(mPath); }
    // A copy would delete the same libtcod path a second time, and the callback would still point
    // at the first object.
    TcodSide(const TcodSide&) = delete;
    TcodSide& operator=(const TcodSide&) = delete;
    // The path stays inside mPath, where the next search replaces it, so unlike the engine's find
    // there is no vector to fill.
    bool find(const Scenario& s) { return TCOD_path_compute(mPath, s.sx, s.sy, s.gx, s.gy); }
    int size() const { return TCOD_path_size(mPath); }

private:
    // libtcod calls this for a step between neighbouring tiles and takes 0 as "cannot be entered".
    // It is static because the C interface takes a plain function pointer; the object comes back
    // through the last parameter.
    static float cost(int xFrom, int yFrom, int xTo, int yTo, void* self)
    {
        const Grid& grid = static_cast<TcodSide*>(self)->mGrid;
        if (!grid.walkable(xTo, yTo))
            return 0.0f;
        // Both coordinates change on a diagonal step. Going from (4, 4) to (5, 5) looks at (5, 4)
        // and (4, 5), and one wall among them forbids the step.
        if (xFrom != xTo && yFrom != yTo && (!grid.walkable(xTo, yFrom) || !grid.walkable(xFrom, yTo)))
            return 0.0f;
        // Straight and diagonal steps both return 1, because libtcod applies the diagonal factor
        // itself.
        return 1.0f;
    }

    const Grid& mGrid;
    TCOD_path_t mPath;
};

// ---- Scenarios by length ---------------------------------------------------------

enum LengthClass
{
    // The values index byClass, kClassNames and the wanted counts, and serve as the second
    // benchmark argument. A new class goes before ClassCount, and those tables must follow the
    // same order.
    Short,
    Medium,
    Long,
    Unreachable,
    ClassCount,
};

const char* const kClassNames[ClassCount] = {"short_1-10", "medium_11-100", "long_101+", "unreachable"};

// A map with its scenarios, grouped by LengthClass.
struct World
{
    Grid grid;
    std::vector<Scenario> byClass[ClassCount];
};

/// Random passable pairs sorted into the length classes by the engine's own
/// path, a few of each; the unreachable ones end inside the pocket.
void collectScenarios(World& world, std::uint32_t seed)
{
    QuenorSide quenor(world.grid);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, kSide - 1);
    // Two random tiles on a 512 x 512 map are seldom within ten steps of each other, so short
    // paths need goals drawn near the start.
    std::uniform_int_distribution<int> near(-8, 8);
    // How many scenarios to gather, in the order of LengthClass. The fourth count is for the
    // second loop.
    const std::size_t wanted[ClassCount] = {64, 32, 16, 4};
    std::vector<TilePoint> path;
    // The limit ends the search when a class cannot be filled; that class then keeps the scenarios
    // found so far.
    for (int attempt = 0; attempt < 200000; ++attempt)
    {
        Scenario s{coordinate(random), coordinate(random), 0, 0};
        if (!world.grid.walkable(s.sx, s.sy))
            continue;
        // Even attempts aim near the start, odd ones anywhere. Near goals are clamped to the map:
        // a start at 509 with offset 8 gives 517, which becomes 511.
        const bool shortOne = attempt % 2 == 0;
        s.gx = shortOne ? std::clamp(s.sx + near(random), 0, kSide - 1) : coordinate(random);
        s.gy = shortOne ? std::clamp(s.sy + near(random), 0, kSide - 1) : coordinate(random);
        if (!world.grid.walkable(s.gx, s.gy) || (s.gx == s.sx && s.gy == s.sy))
            continue;
        // Pairs without a path are dropped, such as those with one end inside the pocket and the
        // other outside.
        if (quenor.find(s, path) != 1)
            continue;
        // The class follows the number of tiles in the path: 10 is still short, 11 is medium, 100
        // is medium and 101 is long.
        const LengthClass c = path.size() <= 10 ? Short : path.size() <= 100 ? Medium : Long;
        // A full class turns further pairs away while the others go on filling.
        if (world.byClass[c].size() < wanted[c])
            world.byClass[c].push_back(s);
        if (world.byClass[Short].size() == wanted[Short] && world.byClass[Medium].size() == wanted[Medium] &&
            world.byClass[Long].size() == wanted[Long])
            break;
    }
    while (world.byClass[Unreachable].size() < wanted[Unreachable])
    {
        // The remainder keeps the start in rows 0 to 199, above the pocket's top wall at row 240,
        // so the start lies outside the ring without a search to prove it.
        const Scenario s{coordinate(random), coordinate(random) % 200, 256, 256};
        if (world.grid.walkable(s.sx, s.sy))
            world.byClass[Unreachable].push_back(s);
    }
}

// Built on the first call and kept, so both benchmarks time the same scenarios and repeated calls
// do not build it again.
World& drawnWorld()
{
    static World world = []
    {
        World w;
        w.grid = makeGrid(149);
        collectScenarios(w, 7);
        return w;
    }();
    return world;
}

/// The second map goes through the text forms: written to files, read back.
World& movingAiWorld()
{
    static World world = []
    {
        World generated;
        generated.grid = makeGrid(2026);
        collectScenarios(generated, 11);
        std::vector<ScenLine> lines;
        for (int c = 0; c < ClassCount; ++c)
            for (const Scenario& s : generated.byClass[c])
                lines.push_back({c, s});
        // The process id in the name keeps two runs at the same time out of each other's folder.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("quenor_pathbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the readers below open the file.
        std::ofstream(folder / "generated.map") << writeMovingAiMap(generated.grid);
        std::ofstream(folder / "generated.map.scen") << writeMovingAiScen(lines);

        World w;
        std::ifstream mapFile(folder / "generated.map");
        std::ifstream scenFile(folder / "generated.map.scen");
        // If the map cannot be read back the classes stay empty, and the benchmarks then report
        // "no scenarios" instead of timing nothing.
        if (readMovingAiMap(mapFile, w.grid))
            for (const ScenLine& line : readMovingAiScen(scenFile))
                if (line.bucket >= 0 && line.bucket < ClassCount)
                    w.byClass[line.bucket].push_back(line.scenario);
        std::filesystem::remove_all(folder);
        return w;
    }();
    return world;
}

World& worldOf(int which)
{
    return which == 0 ? drawnWorld() : movingAiWorld();
}

// Shows the time for one path. The count is multiplied by the iterations, divided by the elapsed
// time and inverted: 64 paths in an iteration of 3.2 ms give 50 us.
void perPath(benchmark::State& state, std::size_t paths)
{
    state.counters["per_path"] = benchmark::Counter(
        double(paths), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The first argument picks the map and the second the length class. One iteration runs the whole
// class, so the time in the main column is for the group and per_path is for a single path.
void BM_Quenor(benchmark::State& state)
{
    World& world = worldOf(int(state.range(0)));
    const std::vector<Scenario>& scenarios = world.byClass[state.range(1)];
    if (scenarios.empty() || world.grid.open.empty())
    {
        state.SkipWithError("no scenarios");
        return;
    }
    // Copying the grid into the engine map happens before the timed loop.
    QuenorSide quenor(world.grid);
    std::vector<TilePoint> path;
    for (auto _ : state)
        for (const Scenario& s : scenarios)
        {
            benchmark::DoNotOptimize(quenor.find(s, path));
            benchmark::DoNotOptimize(path.data());
        }
    perPath(state, scenarios.size());
    state.SetLabel(std::string(state.range(0) == 0 ? "drawn " : "movingai ") + kClassNames[state.range(1)]);
}

void BM_Libtcod(benchmark::State& state)
{
    World& world = worldOf(int(state.range(0)));
    const std::vector<Scenario>& scenarios = world.byClass[state.range(1)];
    if (scenarios.empty() || world.grid.open.empty())
    {
        state.SkipWithError("no scenarios");
        return;
    }
    TcodSide tcod(world.grid);
    // Both must agree on which goals can be reached.
    {
        // The block destroys the engine side, and with it the global map pointer, before the
        // timing starts. A disagreement ends the benchmark, as times for different answers could
        // not be compared.
        QuenorSide quenor(world.grid);
        std::vector<TilePoint> path;
        for (const Scenario& s : scenarios)
            if (tcod.find(s) != (quenor.find(s, path) == 1))
            {
                state.SkipWithError("the searches disagree on a goal");
                return;
            }
    }
    for (auto _ : state)
        for (const Scenario& s : scenarios)
            benchmark::DoNotOptimize(tcod.find(s));
    perPath(state, scenarios.size());
    state.SetLabel(std::string(state.range(0) == 0 ? "drawn " : "movingai ") + kClassNames[state.range(1)]);
}

// Registers two maps times four classes, the pairs {0, 0} to {1, 3}, for each benchmark it is
// applied to.
void classes(benchmark::internal::Benchmark* b)
{
    for (int map = 0; map < 2; ++map)
        for (int c = 0; c < ClassCount; ++c)
            b->Args({map, c});
}
} // namespace

BENCHMARK(BM_Quenor)->Apply(classes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libtcod)->Apply(classes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
