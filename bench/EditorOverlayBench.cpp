// The editor view's overlay over a level of scene objects: the walk of
// "MissionGroup" raising "onEditorRender" on every drawable object, with a
// one-line script handler and with none, against Lua 5.4 calling a one-line
// function with the same four arguments as many times from C. 2,500 and
// 10,000 objects show the cost growing with the count.
//
// The runs without a handler must come first: a script function cannot be
// taken back, so the handler is defined by the first run that has one.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "scene/sceneObject.h"

namespace
{
constexpr const char* kHandler =
    "function SceneObject::onEditorRender(%this, %editor, %selected, %expanded) { $overlayCalls++; }";
constexpr const char* kLuaHandler =
    "calls = 0\nfunction onEditorRender(object, editor, selected, expanded) calls = calls + 1 end";

class OverlayObject : public SceneObject
{
};

/// A view over a "MissionGroup" of count scene objects.
struct OverlayLevel
{
    explicit OverlayLevel(std::int64_t count)
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GizmoProfile(OverlayGizmos);"
            "new EditTSCtrl(OverlayView) { gizmoProfile = OverlayGizmos; extent = \"800 600\"; };"
            "new SimGroup(MissionGroup);");
        view = dynamic_cast<EditTSCtrl*>(Sim::lookupObject("OverlayView"));
        auto* mission = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
        for (std::int64_t i = 0; mission && i < count; ++i)
        {
            auto* object = new OverlayObject();
            if (!object->addToSim())
            {
                delete object;
                continue;
            }
            mission->addObject(object);
        }
    }
    ~OverlayLevel()
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    OverlayLevel(const OverlayLevel&) = delete;
    OverlayLevel& operator=(const OverlayLevel&) = delete;

    GFXNullDevice device;
    EditTSCtrl* view = nullptr;
};

void runOverlay(benchmark::State& state, bool handler)
{
    OverlayLevel level(state.range(0));
    if (!level.view)
    {
        state.SkipWithError("the editor view was not made");
        return;
    }
    if (handler)
        Con::evaluateText(kHandler);
    for (auto _ : state)
        level.view->renderEditorOverlay(nullptr, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["calls"] = benchmark::Counter(double(Con::getVariableInt("$overlayCalls")));
}

void BM_EditorOverlayNoHandler(benchmark::State& state)
{
    runOverlay(state, false);
}

void BM_EditorOverlayOneLineHandler(benchmark::State& state)
{
    runOverlay(state, true);
}

void BM_LuaOneLineFunction(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLuaHandler) != LUA_OK)
    {
        state.SkipWithError("the Lua handler failed to load");
        lua_close(L);
        return;
    }
    const std::int64_t count = state.range(0);
    for (auto _ : state)
    {
        for (std::int64_t i = 0; i < count; ++i)
        {
            lua_getglobal(L, "onEditorRender");
            lua_pushinteger(L, lua_Integer(2000 + i));
            lua_pushstring(L, "1999");
            lua_pushstring(L, "false");
            lua_pushstring(L, "false");
            if (lua_pcall(L, 4, 0, 0) != LUA_OK)
                lua_pop(L, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    lua_close(L);
}
} // namespace

BENCHMARK(BM_EditorOverlayNoHandler)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorOverlayOneLineHandler)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaOneLineFunction)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
