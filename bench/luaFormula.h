// A chance formula run in Lua 5.4 the way the engine runs a script formula:
// every input published as a global, then one protected call.
#pragma once

#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace benchlua
{
/// Times publishing the inputs (the named ones, then fillers up to count)
/// and calling the function the script defines.
inline void runFormula(benchmark::State& state, const char* script, const char* function,
                       std::vector<std::string> names, int count)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, script) != LUA_OK)
    {
        state.SkipWithError("Lua formula failed to load");
        lua_close(L);
        return;
    }
    while (names.size() < std::size_t(count))
        names.push_back("input_" + std::to_string(names.size()));
    lua_Integer chance = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            lua_pushinteger(L, lua_Integer(i + 1));
            lua_setglobal(L, names[i].c_str());
        }
        lua_getglobal(L, function);
        if (lua_pcall(L, 0, 1, 0) == LUA_OK)
            chance = lua_tointeger(L, -1);
        lua_pop(L, 1);
        benchmark::DoNotOptimize(chance);
    }
    state.SetItemsProcessed(state.iterations());
    lua_close(L);
}
} // namespace benchlua
