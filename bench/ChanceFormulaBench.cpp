// The chance to hit from a one-line script formula: CCharacter::getChanceToHit
// publishing its inputs as script globals, calling getTHC and deleting the
// globals again, against Lua 5.4 given the same 75 inputs by lua_setglobal
// and calling the same formula with one lua_pcall.
#include <benchmark/benchmark.h>


#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "luaFormula.h"

namespace
{
// The formulas read their inputs from script globals instead of parameters. With a weapSkill of 3
// and a stats[1] of 5, getTHC gives 3 * 5 + 20 - 5 = 30.
constexpr const char* kScript = "function getTHC() { return $thc_attacker::weapSkill * 5 + 20 - "
                                "$thc_victim::stats[1]; }\n"
                                "function getDefense(%dodge) { return 10 + %dodge; }\n"
                                "function getCSC() { return $cs_attacker::skills[10] * 2 + "
                                "$cs_attacker::attackCS_Mod - $cs_victim::vsCS; }\n"
                                "function getNaturalVsCS(%con) { return %con; }\n";
// Same arithmetic as the script's getTHC, with plain global names in place of the namespaced ones;
// victim_stats_1 stands for $thc_victim::stats[1].
constexpr const char* kLua = "function getTHC() return weapSkill * 5 + 20 - victim_stats_1 end";
// The formula itself reads only two of these inputs. The rest count because publishing them is
// part of the work being compared.
constexpr int LuaInputs = 75;
// Mirrors the script's getCSC: a skill of 4, a modifier of 3 and a vsCS of 1 give 4 * 2 + 3 - 1 =
// 10.
constexpr const char* kLuaCritical = "function getCSC() return skill_10 * 2 + attackCS_Mod - vsCS end";
/// What the critical chance publishes: two characters' stats and skills and
/// the attack's and weapon's terms.
constexpr int LuaCriticalInputs = 49;

/// The game with one sword, one attack and two characters side by side.
struct Game
{
    // The script engine and Sim start before the game systems, and the destructor stops them in
    // the opposite order.
    Game()
    {
        Con::initScriptEngine();
        Sim::init();
        systems = std::make_unique<CGameSystems>();
        InvItemInfo sword;
        // Zeroing the whole struct gives the fields not set below a definite value, which matters
        // because its raw bytes become the database record.
        std::memset(&sword, 0, sizeof(sword));
        sword.id = 100;
        sword.type = 1;
        sword.weaponClass = 1;
        sword.range = 1;
        sword.allowedAttacks = 1;
        sword.genderRestriction = -1;
        for (std::int32_t& material : sword.materials)
            material = -1;
        // Lays out a one-record item database in memory: an 8-byte header with the record size and
        // a count of 1, then the bytes of the sword.
        std::string bytes(8, '\0');
        const std::uint32_t header[2] = {ItemDatabaseQel::RecordSize, 1};
        std::memcpy(bytes.data(), header, sizeof(header));
        bytes.append(reinterpret_cast<const char*>(&sword), sizeof(sword));
        MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        CGC::get()->mAttacks = {AttackData()};
        // The formulas must be defined before a benchmark asks for a chance.
        Con::evaluateText(kScript);
        // Distinct ids tell the two characters apart, and their grid positions differ by one in
        // the second coordinate only.
        attacker.setID(1);
        victim.setID(2);
        attacker.setHP(10);
        victim.setHP(10);
        attacker.setGridPosRaw({5, 5, 0});
        victim.setGridPosRaw({5, 6, 0});
    }
    ~Game()
    {
        // Reset by hand because members are destroyed after this body, when the script engine
        // would already be down.
        systems.reset();
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    std::unique_ptr<CGameSystems> systems;
    CCharacter attacker;
    CCharacter victim;
};

void BM_QuenorChanceToHit(benchmark::State& state)
{
    Game game;
    // Id 100 is the record that Game loaded, so the item has an entry in the database.
    const CInvItem sword(100, 1);
    std::int32_t chance = 0;
    bool dodge = false;
    for (auto _ : state)
    {
        CCharacter::getChanceToHit(&game.attacker, &game.victim, 0, chance, dodge, -1, -1, &sword);
        benchmark::DoNotOptimize(chance);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuenorChanceToHit);

void BM_LuaChanceToHit(benchmark::State& state)
{
    benchlua::runFormula(state, kLua, "getTHC", {"weapSkill", "victim_stats_1"}, LuaInputs);
}
BENCHMARK(BM_LuaChanceToHit);

void BM_QuenorChanceToCritical(benchmark::State& state)
{
    Game game;
    const CInvItem sword(100, 1);
    std::int32_t chance = 0;
    for (auto _ : state)
    {
        // This chance is the return value, whereas the chance to hit comes back through an
        // argument.
        chance = CCharacter::getChanceToCritical(&game.attacker, &game.victim, 0, &sword);
        benchmark::DoNotOptimize(chance);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuenorChanceToCritical);

void BM_LuaChanceToCritical(benchmark::State& state)
{
    // The list names the three globals that getCSC reads, out of 49 published.
    benchlua::runFormula(state, kLuaCritical, "getCSC", {"skill_10", "attackCS_Mod", "vsCS"}, LuaCriticalInputs);
}
BENCHMARK(BM_LuaChanceToCritical);
} // namespace

BENCHMARK_MAIN();
