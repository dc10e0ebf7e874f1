// The combat AI on a seeded 128 x 128 map with 40 fighters on two hostile
// sides: the time of one combat decision (mean and worst, beside the 333 ms
// cadence of the AI step) and of a whole turn of every fighter. The shares
// the decision spends in script formulas and in path searches are measured
// beside their anchors: Lua 5.4 running the same formula with as many
// published inputs, and Boost.Graph's astar_search on the same grid with
// the same step rules (8 neighbours, no corner cutting, 10 and 14).
//
// No units stand on the map, so no line of fire is ever clear: each
// decision runs the whole chain of target choice, analysis, route and
// approach search, which is the expensive case of a real step.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/gameSystems.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/pathfinder2.h"
#include "luaFormula.h"

namespace
{
constexpr int kSide = 128;
constexpr int kFighters = 40;
// These two ids tie the setup together: the item facts callback, the database records and the
// equipped items all look a weapon up by them.
constexpr std::uint32_t kSword = 100;
constexpr std::uint32_t kBow = 101;
constexpr double kCadenceMs = 333.0;

// With weapSkill 4 and stats[1] at 5, getTHC gives 4 * 5 + 20 - 5 = 35.
constexpr const char* kFormulas = "function getTHC() { return $thc_attacker::weapSkill * 5 + 20 - "
                                  "$thc_victim::stats[1]; }\n"
                                  "function getDefense(%dodge) { return 10 + %dodge; }\n"
                                  "function getCSC() { return $cs_attacker::skills[10] * 2 - $cs_victim::vsCS; }\n"
                                  "function getEnemyPriority() { return 10 - $pri_victim::hp; }\n";
// The same arithmetic as the script's getTHC, but on plain Lua globals. Both names must match the
// input names handed to runFormula below, since arithmetic on a nil global is an error in Lua.
constexpr const char* kLuaFormula = "function getTHC() return weapSkill * 5 + 20 - victim_stats_1 end";
/// What one chance question publishes before the formula runs.
constexpr int kLuaInputs = 75;

/// Walls: seeded blocks over open ground.
std::vector<std::uint8_t> makeWalls(std::uint32_t seed)
{
    // One byte per tile in row-major order, 1 for open and 0 for wall. Tile (x, y) is at y * kSide
    // + x, the same number the Boost graph uses for its vertices.
    std::vector<std::uint8_t> open(std::size_t(kSide) * kSide, 1);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, kSide - 1);
    std::uniform_int_distribution<int> extent(1, 4);
    for (int block = 0; block < 500; ++block)
    {
        // The order of the four draws shapes the map: swapping or adding one changes every later
        // block, and with it the paths and timings being compared.
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int w = extent(random), h = extent(random);
        // Blocks are clipped at the east and south edges: x0 = 126 with w = 4 fills only columns
        // 126 and 127. Blocks may overlap, so the wall count varies with the seed.
        for (int y = y0; y < std::min(kSide, y0 + h); ++y)
            for (int x = x0; x < std::min(kSide, x0 + w); ++x)
                open[std::size_t(y) * kSide + std::size_t(x)] = 0;
    }
    return open;
}

InvItemInfo weaponRecord(std::uint32_t id, std::int16_t weaponClass, std::int16_t range, std::uint64_t attacks)
{
    InvItemInfo info;
    // The record is later copied byte for byte into the database stream, so every field not set
    // below must hold a known zero rather than leftover stack contents.
    std::memset(&info, 0, sizeof(info));
    info.id = std::int32_t(id);
    info.type = ItemType::Weapon;
    info.weaponClass = weaponClass;
    info.range = range;
    info.allowedAttacks = attacks;
    info.damageMin2 = 4;
    info.damageMax2 = 6;
    info.genderRestriction = -1;
    for (std::int32_t& material : info.materials)
        material = -1;
    return info;
}

/// The game, the map and the two sides.
struct Arena
{
    // Seed 7 is also used by BM_BoostAStar, which keeps both path searches on the same map. The
    // body starts the script engine and the simulation before anything that runs on them, and the
    // destructor takes it all down in reverse.
    Arena() : walls(makeWalls(7))
    {
        Con::initScriptEngine();
        Sim::init();
        systems = std::make_unique<CGameSystems>();
        // Returning false reports an id this callback does not know. The weapon classes, 1 for the
        // sword and 5 for the bow, repeat those in the records below and have to change together
        // with them.
        data.itemFacts = [](const CInvItem& item, CharacterItemFacts& facts)
        {
            if (item.id != kSword && item.id != kBow)
                return false;
            facts.type = 1;
            facts.weaponClass = item.id == kSword ? 1 : 5;
            return true;
        };
        scope = std::make_unique<CharacterDataScope>(data);
        // The last argument is a bit mask of attacks: 0x7 sets bits 0 to 2 and 0x8 sets bit 3, in
        // line with the four entries of the attack table filled further down.
        const InvItemInfo records[] = {weaponRecord(kSword, 1, 1, 0x7), weaponRecord(kBow, 5, 8, 0x8)};
        // The stream starts with two 32-bit words, record size and record count, which take up
        // these 8 bytes; the raw records follow. The count of 2 in the header must follow the
        // length of the records array.
        std::string bytes(8, '\0');
        const std::uint32_t header[2] = {ItemDatabaseQel::RecordSize, 2};
        std::memcpy(bytes.data(), header, sizeof(header));
        for (const InvItemInfo& record : records)
            bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
        // Built only after the last append, because growing the string can move its buffer and the
        // stream is given a raw pointer into it.
        MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        Con::evaluateText(kFormulas);

        CGC* controller = CGC::get();
        std::vector<AttackData> attacks(4);
        const std::uint32_t tags[] = {AttackData::TagFast, AttackData::TagRegular, AttackData::TagPower,
                                      AttackData::TagRegular};
        const std::int32_t costs[] = {2, 3, 5, 4};
        for (std::size_t i = 0; i < attacks.size(); ++i)
        {
            // A tag constant is a bit position, not a mask. The 1 is widened first so that the
            // shift is done in 64 bits.
            attacks[i].tags = std::uint64_t(1) << tags[i];
            attacks[i].fixedApCost = costs[i];
            attacks[i].damageType = 2;
        }
        controller->mAttacks = attacks;
        CombatProfile profile;
        // The fighters pick this profile by its name below, so the two strings must agree.
        profile.name = "default";
        profile.minRangedDistance = 3;
        profile.thcReqPowerAttack = 65;
        profile.thcReqRegularAttack = 50;
        controller->mCombatProfiles.push_back(profile);

        // The grid gets its size before tiles are marked, and the pathfinder is initialised
        // afterwards with the same two sides.
        gGameMap->setGridSize(kSide, kSide, 1);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                gGameMap->setTilePassable(x, y, 0, walls[std::size_t(y) * kSide + std::size_t(x)] != 0);
        CPathfinder2::get()->init(kSide, kSide);

        fighters.resize(kFighters);
        for (int i = 0; i < kFighters; ++i)
        {
            auto character = std::make_unique<CCharacter>();
            // Ids start at 1, so the fighter at index i has id i + 1; the relations below rely on
            // that.
            character->setID(i + 1);
            character->setHP(20);
            character->setAP(10);
            character->setInCombat(true);
            character->setCombatProfile("default");
            for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
                character->getSkillEntry(skill)->setRaw(4);
            // Side A on the west, side B on the east; every fourth an archer.
            const bool west = i < kFighters / 2;
            // Rows run from 20 to 96 in steps of 4 and repeat for the second side, so fighters 0
            // and 20 both start on row 20, facing each other across the map.
            const int row = 20 + (i % (kFighters / 2)) * 4;
            TilePos tile{west ? 30 : 97, row, 0};
            // A start tile inside a wall is shifted east until an open one is found. The row stays
            // the same, so fighters of one side never share a tile.
            while (!gGameMap->getPassability(tile.x, tile.y, 0))
                ++tile.x;
            character->setPos(tile, false);
            // Indices 3, 7, 11 and so on get the bow, which makes five archers on each side.
            character->getEquipment()[6] = CInvItem(i % 4 == 3 ? kBow : kSword, 1);
            character->setAllowedUsageModeForSlot(6);
            // The controller gets a raw pointer while the fighters vector keeps ownership. Moving
            // the unique_ptr on the next line leaves the object where it is, so the pointer stays
            // valid.
            controller->mCharacters.push_back(character.get());
            fighters[std::size_t(i)] = std::move(character);
        }
        // Hostility is entered in both directions: each fighter gets 20 entries of -10, one per
        // member of the other side, and none for itself or its own side.
        for (int i = 0; i < kFighters; ++i)
            for (int j = 0; j < kFighters; ++j)
                if ((i < kFighters / 2) != (j < kFighters / 2))
                    fighters[std::size_t(i)]->getPersonalRelations().push_back({j + 1, -10});
        controller->mInCombat = true;
        controller->mCombatTurn.mTurnNumber = 1;
    }
    ~Arena()
    {
        // The controller's list of raw pointers is emptied before the fighters it points to are
        // destroyed, and both happen while the game systems still exist.
        CGC::get()->mCharacters.clear();
        fighters.clear();
        scope.reset();
        systems.reset();
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    /// What the unit would have done with the last decision's orders.
    static void settle(CCharacter& fighter)
    {
        fighter.clearCmds();
        fighter.getMovePath().clear();
        fighter.getSmoothPath().clear();
    }

    std::vector<std::uint8_t> walls;
    std::unique_ptr<CGameSystems> systems;
    // Declared before scope, which is constructed from it, so the source outlives the scope on
    // destruction as well.
    CharacterDataSource data;
    std::unique_ptr<CharacterDataScope> scope;
    std::vector<std::unique_ptr<CCharacter>> fighters;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ---- Whole decisions and turns ---------------------------------------------------

void BM_CombatDecision(benchmark::State& state)
{
    // Built outside the loop, so starting the engine and filling the map are not part of the
    // measured time.
    Arena arena;
    std::size_t next = 0;
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state)
    {
        CCharacter& fighter = *arena.fighters[next];
        // The decisions go round all 40 fighters, so the mean covers both sides, swords and bows
        // alike, once there are enough iterations.
        next = (next + 1) % arena.fighters.size();
        // Each decision starts from the same condition: no pending orders or path, turn not lost,
        // no target chosen, none marked unreachable and 10 action points. Without this, a
        // fighter's later visits would depend on its earlier ones.
        state.PauseTiming();
        Arena::settle(fighter);
        fighter.getCombatState().lostTurn = false;
        fighter.mTargetChosen = false;
        fighter.mUnreachableTargets.clear();
        fighter.setAP(10);
        state.ResumeTiming();
        // A separate clock is read because the worst single decision is needed, which the
        // framework's total cannot give. It also keeps the cost of pausing and resuming out of
        // mean_ms.
        const auto start = std::chrono::steady_clock::now();
        fighter.combatThinkTactics();
        const double spent = millisecondsSince(start);
        total += spent;
        worst = std::max(worst, spent);
    }
    const double mean = state.iterations() ? total / double(state.iterations()) : 0.0;
    state.counters["mean_ms"] = mean;
    state.counters["worst_ms"] = worst;
    // A fraction of the cadence: a worst decision of 33.3 ms gives 0.1.
    state.counters["worst_of_cadence"] = worst / kCadenceMs;
}
BENCHMARK(BM_CombatDecision)->Unit(benchmark::kMicrosecond);

void BM_CombatTurn(benchmark::State& state)
{
    Arena arena;
    std::int64_t steps = 0;
    double worstStep = 0.0;
    for (auto _ : state)
    {
        for (const auto& owned : arena.fighters)
        {
            CCharacter& fighter = *owned;
            Arena::settle(fighter);
            fighter.combatStartTurn();
            // A fighter thinks until it gives up its turn. The cap of 200 guarantees an end, so
            // one iteration makes at most 40 * 200 = 8000 decisions.
            for (int step = 0; step < 200 && !fighter.getCombatState().lostTurn; ++step)
            {
                const auto start = std::chrono::steady_clock::now();
                fighter.combatThinkTactics();
                worstStep = std::max(worstStep, millisecondsSince(start));
                // Called after the clock has been read, so it does not count towards
                // worst_step_ms, though it does count towards the turn time the framework reports.
                Arena::settle(fighter);
                ++steps;
            }
            fighter.getCombatState().lostTurn = false;
        }
    }
    // This counts the steps of all fighters together: 5 decisions by each of the 40 would show as
    // 200.
    state.counters["steps_per_turn"] =
        state.iterations() ? double(steps) / double(state.iterations()) : 0.0;
    state.counters["worst_step_ms"] = worstStep;
}
BENCHMARK(BM_CombatTurn)->Unit(benchmark::kMillisecond);

// ---- The formula share ---------------------------------------------------------------

void BM_QuenorThcFormula(benchmark::State& state)
{
    Arena arena;
    CCharacter& attacker = *arena.fighters[0];
    // The first fighter of the east side, so attacker and victim belong to hostile sides.
    CCharacter& victim = *arena.fighters[kFighters / 2];
    const CInvItem sword(kSword, 1);
    std::int32_t chance = 0;
    bool dodge = false;
    for (auto _ : state)
    {
        CCharacter::getChanceToHit(&attacker, &victim, 1, chance, dodge, -1, -1, &sword);
        benchmark::DoNotOptimize(chance);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuenorThcFormula);

void BM_LuaThcFormula(benchmark::State& state)
{
    benchlua::runFormula(state, kLuaFormula, "getTHC", {"weapSkill", "victim_stats_1"}, kLuaInputs);
}
BENCHMARK(BM_LuaThcFormula);

// ---- The path share ---------------------------------------------------------------------

/// From the west side to the east side across the map.
constexpr TilePoint kFrom{30, 60};
// The columns 30 and 97 are the ones where the two sides line up, so the route is about as long as
// one between fighters.
constexpr TilePoint kTo{97, 70};

TilePoint firstOpen(const std::vector<std::uint8_t>& walls, TilePoint tile)
{
    // Moves east along the row, which needs an open tile at or beyond the start. Both path
    // benchmarks use it on equal walls and so get the same end points.
    while (walls[std::size_t(tile.y) * kSide + std::size_t(tile.x)] == 0)
        ++tile.x;
    return tile;
}

void BM_QuenorPathSearch(benchmark::State& state)
{
    Arena arena;
    const TilePoint from = firstOpen(arena.walls, kFrom);
    const TilePoint to = firstOpen(arena.walls, kTo);
    std::vector<TilePoint> path;
    std::size_t length = 0;
    for (auto _ : state)
    {
        // The vector is reused between rounds, so it is emptied first; its capacity remains, which
        // spares later rounds most of the allocation.
        path.clear();
        PathSearchRequest request(path, false);
        benchmark::DoNotOptimize(CPathfinder2::get()->search(from, to, 0, request));
        length = path.size();
    }
    state.counters["path_tiles"] = double(length);
}
BENCHMARK(BM_QuenorPathSearch)->Unit(benchmark::kMicrosecond);

using BoostGrid = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, int>>;
using BoostVertex = boost::graph_traits<BoostGrid>::vertex_descriptor;

// Carries no data. astar_search offers no return value for stopping early, so throwing from a
// visitor is the usual way out.
struct FoundGoal
{
};

class GoalVisitor : public boost::default_astar_visitor
{
public:
    explicit GoalVisitor(BoostVertex goal) : mGoal(goal) {}
    void examine_vertex(BoostVertex vertex, const BoostGrid&) const
    {
        // A vertex is examined when it leaves the queue. As the heuristic is consistent, the
        // goal's distance and predecessor chain are final by then; stopping when the goal is first
        // discovered could give a longer path.
        if (vertex == mGoal)
            throw FoundGoal();
    }

private:
    BoostVertex mGoal;
};

/// Octile distance in the search's units.
class OctileHeuristic : public boost::astar_heuristic<BoostGrid, int>
{
public:
    explicit OctileHeuristic(BoostVertex goal) : mGoal(goal) {}
    int operator()(BoostVertex vertex) const
    {
        // Column and row are recovered from the vertex number. The casts to int come before the
        // subtraction because the descriptor is unsigned and a negative difference would wrap.
        const int dx = std::abs(int(vertex % kSide) - int(mGoal % kSide));
        const int dy = std::abs(int(vertex / kSide) - int(mGoal / kSide));
        // For dx = 67 and dy = 10 this gives 670 + 40 = 710, the same as 10 diagonal steps at 14
        // and 57 straight ones at 10. Walls only lengthen a route, so the estimate never exceeds
        // the real cost.
        return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
    }

private:
    BoostVertex mGoal;
};

void BM_BoostAStar(benchmark::State& state)
{
    const std::vector<std::uint8_t> walls = makeWalls(7);
    // The bounds are tested before the array is read. They also stop links from wrapping round: at
    // x = 127, here + 1 would be the first tile of the next row.
    const auto open = [&walls](int x, int y)
    { return x >= 0 && y >= 0 && x < kSide && y < kSide && walls[std::size_t(y) * kSide + std::size_t(x)] != 0; };
    // Walls get a vertex too, but no edges. That keeps vertex numbers equal to tile indices.
    BoostGrid graph(std::size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            if (!open(x, y))
                continue;
            const BoostVertex here = BoostVertex(y * kSide + x);
            // Each undirected edge once: east, south, and the two southern diagonals.
            if (open(x + 1, y))
                boost::add_edge(here, here + 1, 10, graph);
            if (open(x, y + 1))
                boost::add_edge(here, here + kSide, 10, graph);
            // A diagonal needs both tiles beside it open: going from (5, 5) to (6, 6) requires (6,
            // 5) and (5, 6). This is the rule against cutting corners.
            if (open(x + 1, y + 1) && open(x + 1, y) && open(x, y + 1))
                boost::add_edge(here, here + kSide + 1, 14, graph);
            if (open(x - 1, y + 1) && open(x - 1, y) && open(x, y + 1))
                boost::add_edge(here, here + kSide - 1, 14, graph);
        }
    const TilePoint fromTile = firstOpen(walls, kFrom);
    const TilePoint toTile = firstOpen(walls, kTo);
    const BoostVertex from = BoostVertex(fromTile.y * kSide + fromTile.x);
    const BoostVertex goal = BoostVertex(toTile.y * kSide + toTile.x);
    // Allocated once and reused; astar_search resets both maps for every vertex at the start of
    // each call. That reset, and the throw that ends the search, are part of the measured time.
    std::vector<BoostVertex> predecessors(num_vertices(graph));
    std::vector<int> distances(num_vertices(graph));
    std::size_t length = 0;
    for (auto _ : state)
    {
        try
        {
            boost::astar_search(graph, from, OctileHeuristic(goal),
                                boost::predecessor_map(&predecessors[0])
                                    .distance_map(&distances[0])
                                    .visitor(GoalVisitor(goal)));
        }
        catch (const FoundGoal&)
        {
        }
        length = 0;
        // Walks back from the goal and counts moves, so the start tile is not included. An
        // unreached goal is its own predecessor, and the bound on length is what ends the walk
        // then.
        for (BoostVertex at = goal; at != from && length <= predecessors.size(); at = predecessors[at])
            ++length;
        benchmark::DoNotOptimize(length);
    }
    state.counters["path_tiles"] = double(length);
}
BENCHMARK(BM_BoostAStar)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
