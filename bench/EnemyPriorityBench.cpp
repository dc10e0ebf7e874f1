// Ranking a fighter's enemies: CCharacter::combatSetEnemyPriorities for 20
// enemies on a 64 x 64 map, and its script share alone (one compile and run
// of "getEnemyPriority();" per enemy) beside Lua 5.4 running the same
// formula per enemy from source (luaL_dostring) and as a chunk compiled once.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <memory>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/factionSystem.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"

namespace
{
// Game builds one fighter and 20 enemies in a fresh script engine and simulation for each run of
// the two engine benchmarks, and its destructor takes everything down again. The Lua benchmarks
// use no Game: luaWithFormula gives them a state that already holds the formula and its two fixed
// operands, so their loops set only the third. Every timed iteration covers EnemyCount enemies and
// reports that number as items, which makes the per-item rates comparable across all four
// benchmarks.
constexpr int EnemyCount = 20;
constexpr const char* kScript = "function getEnemyPriority() { return $pri_victim::designerPriority * 2 + "
                                "$pri_victim::inflictedDamage - $pri_attacker::turnNumber; }";
// Must stay the same formula as kScript, or the two sides no longer do equal work. With
// designerPriority 5, inflictedDamage 3 and turnNumber 1 both give 5 * 2 + 3 - 1 = 12.
constexpr const char* kLua = "function getEnemyPriority() return designerPriority * 2 + inflictedDamage - "
                             "turnNumber end";
constexpr const char* kLuaCall = "return getEnemyPriority()";

/// A fighter of the watch at (10, 10) and 20 enemies of it across the map.
struct Game
{
    Game()
    {
        // The engine and the simulation come up before the game systems, and the destructor undoes
        // the three in reverse order.
        Con::initScriptEngine();
        Sim::init();
        systems = std::make_unique<CGameSystems>();
        gGameMap->setGridSize(64, 64, 1);
        CFactionSystem::get()->startFactionsInit();
        CFactionSystem::get()->addFaction("Folk");
        CFactionSystem::get()->endFactionsInit();
        const std::int32_t watch = CPartySystem::get()->addParty("Watch", 0);
        // The bound is inclusive, so 21 characters are made: index 0 is the fighter and 1 to 20
        // are its enemies.
        for (int i = 0; i <= EnemyCount; ++i)
        {
            characters.push_back(std::make_unique<CCharacter>());
            CCharacter& character = *characters.back();
            // IDs are the index plus one. The fighter therefore has ID 1, the literal passed to
            // addMemberToParty below.
            character.setID(i + 1);
            character.setHP(10);
            // Index 0 lands on (0, 0) and index 5 on (35, 1). Since 7 and 64 share no factor, x
            // differs for all 21 characters and no two share a cell.
            character.setPos({(i * 7) % 64, (i * 13) % 64, 0}, false);
            character.mCombatTargetPriority = i;
            // The game gets a plain pointer; ownership stays with the characters vector.
            CGC::get()->mCharacters.push_back(&character);
            if (i == 0)
            {
                character.setPartyID(watch);
                CPartySystem::get()->addMemberToParty(1, watch, 0);
            }
            else
                CPartySystem::get()->addEnemyToParty(i + 1, watch);
        }
        Con::evaluateText(kScript);
        // Runs last, when every character is placed and every party link is made.
        fighter().combatUpdateEnemies(false);
    }
    ~Game()
    {
        // The plain pointers go first, so that the game's list never holds characters already
        // freed by the next line.
        CGC::get()->mCharacters.clear();
        characters.clear();
        systems.reset();
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    CCharacter& fighter() { return *characters.front(); }

    std::unique_ptr<CGameSystems> systems;
    std::vector<std::unique_ptr<CCharacter>> characters;
};

void BM_QuenorSetEnemyPriorities(benchmark::State& state)
{
    Game game;
    // The item count and the back() call in the loop both rely on exactly 20 entries, so any other
    // size ends the run here.
    if (game.fighter().mEnemyList.size() != std::size_t(EnemyCount))
    {
        state.SkipWithError("the fighter does not see its 20 enemies");
        return;
    }
    for (auto _ : state)
    {
        game.fighter().combatSetEnemyPriorities(false);
        benchmark::DoNotOptimize(game.fighter().mEnemyList.back().priority);
    }
    state.SetItemsProcessed(state.iterations() * EnemyCount);
}
BENCHMARK(BM_QuenorSetEnemyPriorities);

void BM_QuenorPriorityScriptShare(benchmark::State& state)
{
    Game game;
    // These two operands stay fixed and only designerPriority changes in the loop, so the results
    // run from 0 * 2 + 3 - 1 = 2 to 19 * 2 + 3 - 1 = 40.
    Con::setVariableInt("$pri_attacker::turnNumber", 1);
    Con::setVariableInt("$pri_victim::inflictedDamage", 3);
    float priority = 0.0f;
    for (auto _ : state)
        for (int i = 0; i < EnemyCount; ++i)
        {
            Con::setVariableInt("$pri_victim::designerPriority", i);
            priority = Con::evaluateText("getEnemyPriority();").getFloat();
            benchmark::DoNotOptimize(priority);
        }
    state.SetItemsProcessed(state.iterations() * EnemyCount);
}
BENCHMARK(BM_QuenorPriorityScriptShare);

// On success the caller owns the returned state and must close it. On failure the run is already
// marked as skipped and the state closed, so a caller just returns on null.
lua_State* luaWithFormula(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLua) != LUA_OK)
    {
        state.SkipWithError("Lua formula failed to load");
        lua_close(L);
        return nullptr;
    }
    lua_pushinteger(L, 1);
    lua_setglobal(L, "turnNumber");
    lua_pushinteger(L, 3);
    lua_setglobal(L, "inflictedDamage");
    return L;
}

void BM_LuaPriorityDoString(benchmark::State& state)
{
    lua_State* L = luaWithFormula(state);
    if (!L)
        return;
    lua_Number priority = 0;
    for (auto _ : state)
        for (int i = 0; i < EnemyCount; ++i)
        {
            lua_pushinteger(L, i);
            lua_setglobal(L, "designerPriority");
            if (luaL_dostring(L, kLuaCall) == LUA_OK)
                priority = lua_tonumber(L, -1);
            // Drops the result, or the error message if the chunk failed, so the stack does not
            // grow from enemy to enemy.
            lua_settop(L, 0);
            benchmark::DoNotOptimize(priority);
        }
    state.SetItemsProcessed(state.iterations() * EnemyCount);
    lua_close(L);
}
BENCHMARK(BM_LuaPriorityDoString);

void BM_LuaPriorityPrecompiled(benchmark::State& state)
{
    lua_State* L = luaWithFormula(state);
    if (!L)
        return;
    if (luaL_loadstring(L, kLuaCall) != LUA_OK)
    {
        state.SkipWithError("Lua call failed to compile");
        lua_close(L);
        return;
    }
    // luaL_ref pops the compiled chunk and keeps it in the registry, out of reach of the
    // lua_settop call that empties the stack in the loop.
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Number priority = 0;
    for (auto _ : state)
        for (int i = 0; i < EnemyCount; ++i)
        {
            lua_pushinteger(L, i);
            lua_setglobal(L, "designerPriority");
            // lua_pcall consumes the function it calls, so the chunk is pushed again for each
            // enemy.
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            if (lua_pcall(L, 0, 1, 0) == LUA_OK)
                priority = lua_tonumber(L, -1);
            lua_settop(L, 0);
            benchmark::DoNotOptimize(priority);
        }
    state.SetItemsProcessed(state.iterations() * EnemyCount);
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    lua_close(L);
}
BENCHMARK(BM_LuaPriorityPrecompiled);
} // namespace

BENCHMARK_MAIN();
