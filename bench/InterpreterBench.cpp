// The script interpreter against Lua 5.4 on the same loop-heavy programs:
// recursive calls (fib), text concatenation in a loop, and array-like
// global variables written and summed.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstring>
#include <string>

#include "console/consoleEval.h"
#include "console/consoleInit.h"
#include "console/consoleInternal.h"

namespace
{
const char* const kScript = R"(
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
function concat(%n) { %s = ""; for (%i = 0; %i < %n; %i++) %s = %s @ "x"; return %s; }
function arrays(%n)
{
   for (%i = 0; %i < %n; %i++) $arr[%i] = %i * 2;
   %sum = 0;
   for (%i = 0; %i < %n; %i++) %sum += $arr[%i];
   return %sum;
}
)";

const char* const kLua = R"(
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function concat(n) local s = "" for i = 0, n - 1 do s = s .. "x" end return s end
function arrays(n)
   for i = 0, n - 1 do _G["arr" .. i] = i * 2 end
   local sum = 0
   for i = 0, n - 1 do sum = sum + _G["arr" .. i] end
   return sum
end
)";

void ensureScript()
{
    static const bool ready = []
    {
        Con::initScriptEngine();
        Con::evaluateText(kScript);
        return true;
    }();
    (void)ready;
}

void runScript(benchmark::State& state, const char* statement, const char* expected)
{
    ensureScript();
    for (auto _ : state)
    {
        ScriptValueRef result = Con::evaluateText(statement);
        benchmark::DoNotOptimize(result.getText());
    }
    ScriptValueRef check = Con::evaluateText(statement);
    if (expected && std::strcmp(check.getText(), expected) != 0)
        state.SkipWithError("wrong result");
}

lua_State* luaState()
{
    static lua_State* L = []
    {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        if (luaL_dostring(state, kLua) != LUA_OK)
            return static_cast<lua_State*>(nullptr);
        return state;
    }();
    return L;
}

void runLua(benchmark::State& state, const char* function, int argument, const char* expected)
{
    lua_State* L = luaState();
    if (!L)
    {
        state.SkipWithError("lua setup failed");
        return;
    }
    std::string last;
    for (auto _ : state)
    {
        lua_getglobal(L, function);
        lua_pushinteger(L, argument);
        lua_call(L, 1, 1);
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        benchmark::DoNotOptimize(text);
        if (expected)
            last.assign(text, length);
        lua_pop(L, 1);
    }
    if (expected && last != expected)
        state.SkipWithError("wrong result");
}

void BM_Script_Fib20(benchmark::State& state)
{
    runScript(state, "return fib(20);", "6765");
}
void BM_Lua_Fib20(benchmark::State& state)
{
    runLua(state, "fib", 20, "6765");
}
void BM_Script_Concat1000(benchmark::State& state)
{
    runScript(state, "return concat(1000);", nullptr);
}
void BM_Lua_Concat1000(benchmark::State& state)
{
    runLua(state, "concat", 1000, nullptr);
}
void BM_Script_ArrayGlobals1000(benchmark::State& state)
{
    runScript(state, "return arrays(1000);", "999000");
}
void BM_Lua_ArrayGlobals1000(benchmark::State& state)
{
    runLua(state, "arrays", 1000, "999000");
}

BENCHMARK(BM_Script_Fib20);
BENCHMARK(BM_Lua_Fib20);
BENCHMARK(BM_Script_Concat1000);
BENCHMARK(BM_Lua_Concat1000);
BENCHMARK(BM_Script_ArrayGlobals1000);
BENCHMARK(BM_Lua_ArrayGlobals1000);
} // namespace

BENCHMARK_MAIN();
