// Sorting 100,000 pairs by value with a script comparison function: the
// engine's ArrayObject::sortf against Lua 5.4's table.sort with a Lua
// comparison function, on the same pseudo-random numbers. Both results are
// checked for order, so a fast wrong sort shows up as an error.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/library/arrayObject.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"

namespace
{
// Values below 2^24 stay exact in the script's single-precision arithmetic.
std::vector<std::int32_t> benchValues(std::size_t count)
{
    std::vector<std::int32_t> values(count);
    // The fixed seed makes every call return the same sequence, which is how both sorts get
    // identical input. The unsigned arithmetic wraps, so overflow is well defined.
    std::uint32_t seed = 12345;
    for (std::int32_t& value : values)
    {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves a 24-bit number and the remainder brings it to 0 to 999,999. With
        // 100,000 draws duplicates are to be expected, so the order checks must accept equal
        // neighbours.
        value = static_cast<std::int32_t>((seed >> 8) % 1'000'000u);
    }
    return values;
}

// Built once and shared by later runs. A failed addToSim is remembered as null too, so callers
// have to test the result.
ArrayObject* benchArray()
{
    static ArrayObject* array = []
    {
        Con::initScriptEngine();
        Sim::init();
        // The comparator returns a signed difference, not a truth value: 3 against 7 gives -4, and
        // 3 goes first.
        Con::evaluateText("function benchCompare(%a, %b) { return %a - %b; }");
        auto* created = new ArrayObject;
        return created->addToSim() ? created : nullptr;
    }();
    return array;
}

void BM_ArrayObject_SortfScriptComparator(benchmark::State& state)
{
    ArrayObject* array = benchArray();
    if (!array)
    {
        state.SkipWithError("array setup failed");
        return;
    }
    const std::vector<std::int32_t> values = benchValues(static_cast<std::size_t>(state.range(0)));
    // The numbers are turned into text before the loop, so formatting them is not timed.
    std::vector<String> texts;
    for (std::int32_t value : values)
        texts.emplace_back(std::to_string(value).c_str());
    bool ordered = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The previous pass left the array sorted, so it is emptied and refilled in the original
        // order with the clock stopped.
        array->empty();
        for (const String& text : texts)
            array->push_back(String(), text);
        state.ResumeTiming();
        array->sortPairsByFunction(true, true, "benchCompare");
        state.PauseTiming();
        // Values are compared as numbers because they are stored as text, where "10" would come
        // before "9".
        for (std::int32_t i = 1; i < array->count(); ++i)
            ordered =
                ordered && std::atoi(array->getValue(i - 1).c_str()) <= std::atoi(array->getValue(i).c_str());
        state.ResumeTiming();
    }
    if (!ordered)
        state.SkipWithError("not sorted");
}

// table.sort needs a strict "less than" that is false for equal elements. benchOrdered looks for a
// strictly greater left neighbour, so duplicates pass.
const char* const kLuaSort = R"(
function benchCompare(a, b) return a < b end
function benchSort(t) table.sort(t, benchCompare) end
function benchOrdered(t)
   for i = 2, #t do if t[i - 1] > t[i] then return false end end
   return true
end
)";

void BM_Lua_TableSortLuaComparator(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLuaSort) != LUA_OK)
    {
        state.SkipWithError("lua setup failed");
        lua_close(L);
        return;
    }
    const std::vector<std::int32_t> values = benchValues(static_cast<std::size_t>(state.range(0)));
    bool ordered = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        lua_createtable(L, static_cast<int>(values.size()), 0);
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            lua_pushinteger(L, values[i]);
            // The pushed integer is on top, which puts the table at -2; the call pops the integer.
            // Lua arrays start at 1, hence i + 1.
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        lua_getglobal(L, "benchSort");
        // The call consumes this copy of the table reference, while the original stays on the
        // stack for the order check.
        lua_pushvalue(L, -2);
        state.ResumeTiming();
        lua_call(L, 1, 0);
        state.PauseTiming();
        lua_getglobal(L, "benchOrdered");
        lua_pushvalue(L, -2);
        lua_call(L, 1, 1);
        ordered = ordered && lua_toboolean(L, -1);
        // Removes the check's result and the table, so the next pass starts with an empty stack.
        lua_pop(L, 2);
        state.ResumeTiming();
    }
    lua_close(L);
    if (!ordered)
        state.SkipWithError("not sorted");
}
} // namespace

BENCHMARK(BM_ArrayObject_SortfScriptComparator)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_TableSortLuaComparator)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
