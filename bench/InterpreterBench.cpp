// The script interpreter against Lua 5.4 on the same programs: recursive
// calls (fib), a long arithmetic loop, a function with a loop of three turns
// called in a loop, text concatenation in a loop, a method
// called on an object in a loop, and array-like global variables written and
// summed, and a call from C++ into a script function by name with two
// integer arguments and an integer result. Each program's result is checked against the expected one, so a
// fast wrong answer shows up as an error rather than a good time.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <string>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"

namespace
{
const char* const kScript = R"(
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
function arith(%n)
{
   %s = 0;
   for (%i = 0; %i < %n; %i++) %s = (%s + %i * 3) % 1000003;
   return %s;
}
function concat(%n) { %s = ""; for (%i = 0; %i < %n; %i++) %s = %s @ "x"; return %s; }
new SimObject(BenchCounter);
function BenchCounter::step(%this, %x) { return %x + 1; }
function dispatch(%n)
{
   %o = BenchCounter;
   %v = 0;
   for (%i = 0; %i < %n; %i++) %v = %o.step(%v);
   return %v;
}
function arrays(%n)
{
   for (%i = 0; %i < %n; %i++) $arr[%i] = %i * 2;
   %sum = 0;
   for (%i = 0; %i < %n; %i++) %sum += $arr[%i];
   return %sum;
}
function add(%a, %b) { return %a + %b; }
function sum3(%n) { %s = 0; for (%i = 0; %i < 3; %i++) %s += %i + %n; return %s; }
function shortLoops(%n) { %t = 0; for (%k = 0; %k < %n; %k++) %t += sum3(%k) - 3 * %k; return %t; }
)";

// Lua's numeric for is its idiomatic counted loop; the method lives on a
// class table reached through the object's metatable, as script methods are
// reached through the object's namespace.
const char* const kLua = R"(
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function arith(n)
   local s = 0
   for i = 0, n - 1 do s = (s + i * 3) % 1000003 end
   return s
end
function concat(n) local s = "" for i = 0, n - 1 do s = s .. "x" end return s end
BenchCounter = {}
BenchCounter.__index = BenchCounter
function BenchCounter:step(x) return x + 1 end
counter = setmetatable({}, BenchCounter)
function dispatch(n)
   local o = counter
   local v = 0
   for i = 0, n - 1 do v = o:step(v) end
   return v
end
function arrays(n)
   for i = 0, n - 1 do _G["arr" .. i] = i * 2 end
   local sum = 0
   for i = 0, n - 1 do sum = sum + _G["arr" .. i] end
   return sum
end
function add(a, b) return a + b end
function sum3(n) local s = 0 for i = 0, 2 do s = s + i + n end return s end
function shortLoops(n) local t = 0 for k = 0, n - 1 do t = t + sum3(k) - 3 * k end return t end
)";

std::string fibOf(int n)
{
    std::int64_t a = 0, b = 1;
    for (int i = 0; i < n; ++i)
    {
        const std::int64_t next = a + b;
        a = b;
        b = next;
    }
    return std::to_string(a);
}

std::string arithOf(std::int64_t n)
{
    std::int64_t s = 0;
    for (std::int64_t i = 0; i < n; ++i)
        s = (s + i * 3) % 1000003;
    return std::to_string(s);
}

std::string arraysOf(std::int64_t n)
{
    return std::to_string(n * (n - 1));
}

bool gScriptStarted = false;

void ensureScript()
{
    static const bool ready = []
    {
        gScriptStarted = true;
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText(kScript);
        return true;
    }();
    (void)ready;
}

// Runs "return <function>(<argument>);" in the script engine.
void runScript(benchmark::State& state, const char* function, const std::string& expected)
{
    ensureScript();
    const std::string statement =
        std::string("return ") + function + "(" + std::to_string(state.range(0)) + ");";
    std::string last;
    for (auto _ : state)
    {
        ScriptValueRef result = Con::evaluateText(statement.c_str());
        // Keeping the text is what keeps the run from being optimised away.
        last = result.getText();
    }
    if (last != expected)
        state.SkipWithError(("wrong result: " + last.substr(0, 40)).c_str());
}

lua_State* gLua = nullptr;

lua_State* luaState()
{
    static lua_State* L = []
    {
        gLua = luaL_newstate();
        luaL_openlibs(gLua);
        return luaL_dostring(gLua, kLua) == LUA_OK ? gLua : static_cast<lua_State*>(nullptr);
    }();
    return L;
}

void runLua(benchmark::State& state, const char* function, const std::string& expected)
{
    lua_State* L = luaState();
    if (!L)
    {
        state.SkipWithError("lua setup failed");
        return;
    }
    const lua_Integer argument = state.range(0);
    std::string last;
    for (auto _ : state)
    {
        lua_getglobal(L, function);
        lua_pushinteger(L, argument);
        lua_call(L, 1, 1);
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        last.assign(text, length);
        lua_pop(L, 1);
    }
    if (last != expected)
        state.SkipWithError(("wrong result: " + last.substr(0, 40)).c_str());
}

void BM_Script_Fib(benchmark::State& state)
{
    runScript(state, "fib", fibOf(static_cast<int>(state.range(0))));
}
void BM_Lua_Fib(benchmark::State& state)
{
    runLua(state, "fib", fibOf(static_cast<int>(state.range(0))));
}
void BM_Script_ArithLoop(benchmark::State& state)
{
    runScript(state, "arith", arithOf(state.range(0)));
}
void BM_Lua_ArithLoop(benchmark::State& state)
{
    runLua(state, "arith", arithOf(state.range(0)));
}
// Each call of sum3 adds 3 + 3k; the sum of what is left stays exact in a float.
void BM_Script_ShortLoopCalls(benchmark::State& state)
{
    runScript(state, "shortLoops", std::to_string(3 * state.range(0)));
}
void BM_Lua_ShortLoopCalls(benchmark::State& state)
{
    runLua(state, "shortLoops", std::to_string(3 * state.range(0)));
}
void BM_Script_Concat(benchmark::State& state)
{
    runScript(state, "concat", std::string(static_cast<std::size_t>(state.range(0)), 'x'));
}
void BM_Lua_Concat(benchmark::State& state)
{
    runLua(state, "concat", std::string(static_cast<std::size_t>(state.range(0)), 'x'));
}
void BM_Script_MethodCall(benchmark::State& state)
{
    runScript(state, "dispatch", std::to_string(state.range(0)));
}
void BM_Lua_MethodCall(benchmark::State& state)
{
    runLua(state, "dispatch", std::to_string(state.range(0)));
}
void BM_Script_ArrayGlobals(benchmark::State& state)
{
    runScript(state, "arrays", arraysOf(state.range(0)));
}
void BM_Lua_ArrayGlobals(benchmark::State& state)
{
    runLua(state, "arrays", arraysOf(state.range(0)));
}

// The engine calls its formulas by name: argument 0 is the function's name,
// the numbers go in as number cells, the result is read as a number.
void BM_Script_CallByName(benchmark::State& state)
{
    ensureScript();
    ScriptValue cells[3];
    ScriptValueRef refs[3] = {&cells[0], &cells[1], &cells[2]};
    cells[0].setInternedText(StringTable::get().insert("add"));
    // Arguments stay below 2^24, where the script's single-precision sums are exact.
    std::int64_t sum = 0;
    std::int64_t expected = 0;
    std::int32_t i = 0;
    for (auto _ : state)
    {
        refs[1] = i;
        refs[2] = std::int32_t(7);
        const ScriptValueRef result = Con::executeFunction(3, refs);
        sum += result.isNull() ? 0 : result->getSignedInt();
        expected += i + 7;
        i = (i + 1) % 1'000'000;
    }
    if (sum != expected)
        state.SkipWithError(("wrong sum: " + std::to_string(sum)).c_str());
}
// The same call with its arguments as texts, as console commands make it.
void BM_Script_CallByNameTexts(benchmark::State& state)
{
    ensureScript();
    const char* argv[3] = {"add", "2", "3"};
    std::string last;
    for (auto _ : state)
        last = Con::executeFunctionTexts(3, argv).getText();
    if (last != "5")
        state.SkipWithError(("wrong result: " + last).c_str());
}
void BM_Lua_CallByName(benchmark::State& state)
{
    lua_State* L = luaState();
    if (!L)
    {
        state.SkipWithError("lua setup failed");
        return;
    }
    std::int64_t sum = 0;
    std::int64_t expected = 0;
    lua_Integer i = 0;
    for (auto _ : state)
    {
        lua_getglobal(L, "add");
        lua_pushinteger(L, i);
        lua_pushinteger(L, 7);
        if (lua_pcall(L, 2, 1, 0) == LUA_OK)
            sum += lua_tointeger(L, -1);
        lua_pop(L, 1);
        expected += i + 7;
        i = (i + 1) % 1'000'000;
    }
    if (sum != expected)
        state.SkipWithError(("wrong sum: " + std::to_string(sum)).c_str());
}

BENCHMARK(BM_Script_Fib)->Arg(27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Fib)->Arg(27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_ArithLoop)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_ArithLoop)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_ShortLoopCalls)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_ShortLoopCalls)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Concat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua_Concat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Script_MethodCall)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_MethodCall)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_ArrayGlobals)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua_ArrayGlobals)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Script_CallByName);
BENCHMARK(BM_Script_CallByNameTexts);
BENCHMARK(BM_Lua_CallByName);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both interpreters are stopped, so a leak check sees only real leaks.
    if (gLua)
        lua_close(gLua);
    if (gScriptStarted)
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    return 0;
}
