// The character sheet's full refresh for a party of four: the column
// headers, every value with its formula calls (attack per weapon skill,
// defence, critical rating) and the plus and minus buttons, about 400
// evaluated statements into script-defined controls. The anchor is Lua 5.4
// running as many equivalent one-line statements, each compiled with
// luaL_loadstring and run with lua_pcall, against Lua tables standing for
// the controls and Lua functions for the formulas. A refresh is one frame's
// work when the player spends a point: it should fit 16 ms.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"
#include "qv/progressionTables.h"
#include "qv/screens/windowManager.h"

namespace
{
// Sets the number of party members, of control columns and of Lua statement groups, so the two
// benchmarks stay the same size.
constexpr int kColumns = 4;
// These become parts of control names, such as CS_str_Char0 and CS_str_effect_Char0, so the
// controls created by Sheet and the Lua statements must both use this list.
constexpr const char* kStats[] = {"str", "dex", "con", "per", "int", "cha"};

// The pieces join into one line of script. getDefense picks its formula by the argument: with both
// stats at 5, getDefense(1) gives 5 * 2 = 10 and getDefense(0) gives 5 + 3 = 8.
constexpr const char* kFormulas =
    "function getAttack() { return $thc_attacker::weapSkill + $thc_attacker::weapStat + "
    "$thc_attacker::weapThcMod; }"
    "function getDefense(%dodge) { return %dodge ? $thc_victim::stats1 * 2 : $thc_victim::stats0 + 3; }"
    "function getCriticalRating() { return 5 + $cs_attacker::training * 3; }";

/// The statements of one refresh, in Lua: a control is a table whose
/// methods store what they are given, a formula a Lua function.
std::vector<std::string> luaStatements()
{
    // The list comes to 432 statements: 20 for the headers, 4 for column visibility, 76 for each
    // of the four columns and 104 for the buttons.
    std::vector<std::string> out;
    for (int k = 0; k < kColumns; ++k)
    {
        const std::string s = "_Char" + std::to_string(k);
        out.push_back("CS_name" + s + ":setText(\"Member " + std::to_string(k) + "\")");
        out.push_back("CS_Portrait" + s + ":setBitmap(\"art/portraits/m1\")");
        // The id in the command is k + 1, matching the ids that Sheet gives its members. Here the
        // command is only stored as text and never run.
        out.push_back("CS_DismissBtn" + s + ".command = \"apmsCharScreenDismiss(" + std::to_string(k + 1) + ");\"");
        out.push_back("CS_DismissBtn" + s + ":setVisible(1)");
        out.push_back("CS_DismissBtn" + s + ":setActive(1)");
    }
    for (int k = 0; k < kColumns; ++k)
        out.push_back("CS_CharInfo" + std::to_string(k) + ".visible = 1");
    for (int k = 0; k < kColumns; ++k)
    {
        const std::string s = "_Char" + std::to_string(k);
        out.push_back("CS_SP" + s + ":setText(3)");
        // Using return leaves the formula's value on the Lua stack, so the call also pays for
        // handing back a result.
        out.push_back("return getAttack()");
        out.push_back("CS_attack" + s + ":setText(12)");
        out.push_back("return getDefense(0)");
        out.push_back("return getDefense(1)");
        out.push_back("CS_defense" + s + ":setText(10)");
        for (const char* stat : kStats)
        {
            out.push_back(std::string("CS_") + stat + s + ":setText(5)");
            out.push_back(std::string("CS_") + stat + "_effect" + s + ":setText(\"50%\")");
            out.push_back(std::string("CS_") + stat + s + ".textColor = \"236 214 175 255\"");
            out.push_back(std::string("CS_") + stat + "_effect" + s + ".textColor = \"236 214 175 255\"");
        }
        for (int j = 0; j < 13; ++j)
        {
            const std::string n = std::to_string(j);
            out.push_back("CS_skill_" + n + s + ":setText(1)");
            out.push_back("CS_skill_cost_" + n + s + ":setText(2)");
            // Rows differ in cost: rows 0 to 7 add an attack formula call, row 10 adds the
            // critical rating call, and rows 11 and 12 have no rating text at all. That makes 46
            // statements for the 13 rows.
            if (j < 8)
                out.push_back("return getAttack()");
            if (j == 10)
                out.push_back("return getCriticalRating()");
            if (j < 11)
                out.push_back("CS_skill_rating_" + n + s + ":setText(7)");
        }
    }
    // The buttons form a pass of their own after all columns: 4 columns of 13 rows with two
    // statements each, 104 in total.
    for (int k = 0; k < kColumns; ++k)
        for (int j = 0; j < 13; ++j)
        {
            const std::string c = std::to_string(j) + "_Char" + std::to_string(k);
            out.push_back("CS_button_plus_" + c + ".visible = 1");
            out.push_back("CS_button_minus_" + c + ".visible = 0");
        }
    return out;
}

// No control is declared. Reading an unknown global triggers the __index function on _G, which
// creates a control table and stores it with rawset, so later reads find it directly. A misspelt
// name therefore yields a new control instead of nil. With the values set here getAttack gives 3 +
// 5 + 2 = 10.
constexpr const char* kLuaSetup = R"(
local control = {__index = {
  setText = function(self, v) self.text = v end,
  setBitmap = function(self, v) self.bitmap = v end,
  setVisible = function(self, v) self.shown = v end,
  setActive = function(self, v) self.active = v end}}
weapSkill, weapStat, weapThcMod, stats0, stats1, training = 3, 5, 2, 5, 5, 0
function getAttack() return weapSkill + weapStat + weapThcMod end
function getDefense(dodge) if dodge ~= 0 then return stats1 * 2 end return stats0 + 3 end
function getCriticalRating() return 5 + training * 3 end
setmetatable(_G, {__index = function(t, k) local o = setmetatable({}, control); rawset(t, k, o); return o end})
)";

/// The game with a party of four and the sheet's controls.
struct Sheet
{
    // Brings up the engine, the game systems and the character data, then the controls and
    // formulas, then the party, and opens the sheet last, when everything it shows exists.
    Sheet()
    {
        Con::initScriptEngine();
        Sim::init();
        systems = std::make_unique<CGameSystems>();
        // The scope is built on data, which is declared before it as a member and so outlives it.
        scope = std::make_unique<CharacterDataScope>(data);
        // Gives each of the levels 1 to 10 its own number as the cost.
        for (std::int32_t level = 1; level <= 10; ++level)
            ProgressionTables::get()->mSkills.setLevelUpCost(level, level);
        // The profiles stand first in the script, ahead of the controls.
        std::string gui = "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);";
        // Adds 84 controls per column, 336 in all: 7 for the header and totals, 12 for the stats
        // and 65 for the skills. Their names must match the ones the sheet's refresh addresses.
        for (int k = 0; k < kColumns; ++k)
        {
            const std::string s = "_Char" + std::to_string(k);
            gui += "new GuiControl(CS_CharInfo" + std::to_string(k) + ");";
            gui += "new GuiTextCtrl(CS_name" + s + "); new GuiBitmapCtrl(CS_Portrait" + s +
                   "); new GuiButtonCtrl(CS_DismissBtn" + s + ");";
            for (const char* name : {"SP", "attack", "defense"})
                gui += std::string("new GuiTextCtrl(CS_") + name + s + ");";
            for (const char* stat : kStats)
                gui += std::string("new GuiTextCtrl(CS_") + stat + s + "); new GuiTextCtrl(CS_" + stat + "_effect" + s +
                       ");";
            for (int j = 0; j < 13; ++j)
            {
                const std::string n = std::to_string(j);
                gui += "new GuiTextCtrl(CS_skill_" + n + s + "); new GuiTextCtrl(CS_skill_cost_" + n + s +
                       "); new GuiTextCtrl(CS_skill_rating_" + n + s + "); new GuiButtonCtrl(CS_button_plus_" + n +
                       s + "); new GuiButtonCtrl(CS_button_minus_" + n + s + ");";
            }
        }
        Con::evaluateText(gui.c_str());
        Con::evaluateText(kFormulas);

        const std::int32_t party = CPartySystem::get()->addParty("BenchParty", 0);
        for (int k = 0; k < kColumns; ++k)
        {
            // Characters are held by pointer so that their addresses stay put while the vector
            // grows; the game's character list below stores those raw addresses.
            members.push_back(std::make_unique<CCharacter>());
            CCharacter& member = *members.back();
            member.setID(k + 1);
            // Only the first member is marked as PC.
            member.setPC(k == 0);
            member.setPartyID(party);
            member.setHP(10);
            member.setSkillPoints(3);
            const std::string name = "Member " + std::to_string(k);
            member.setName(name.c_str());
            for (std::int32_t j = 0; j < 13; ++j)
                member.getSkillEntry(j)->setRaw(0);
            // Runs once the raw skill values are in place.
            member.refreshStats();
            // The character enters the game's list before the party is given its id.
            CGC::get()->mCharacters.push_back(&member);
            CPartySystem::get()->addMemberToParty(member.getID(), party, 0);
        }
        CWindowManager::get()->setWindowState(WindowTable::CharScreen, true);
    }
    ~Sheet()
    {
        // The list holds plain pointers into members, so it is emptied before the characters are
        // destroyed. The systems and the data scope follow, and the engine goes last.
        CGC::get()->mCharacters.clear();
        members.clear();
        systems.reset();
        scope.reset();
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    CharacterDataSource data;
    std::unique_ptr<CharacterDataScope> scope;
    std::unique_ptr<CGameSystems> systems;
    std::vector<std::unique_ptr<CCharacter>> members;
};

void BM_CharSheetRefresh(benchmark::State& state)
{
    Sheet sheet;
    CWindowManager& windows = *CWindowManager::get();
    for (auto _ : state)
    {
        windows.CharScreenRefresh();
        benchmark::DoNotOptimize(windows.mCsMembers.size());
    }
    // A reading other than 4 means the sheet did not fill every column, and the two timings no
    // longer describe the same work.
    state.counters["columns"] = double(windows.mCsMembers.size());
    // This is the length of the Lua list, shown for comparison; it is not counted from the
    // engine's own refresh.
    state.counters["statements"] = double(luaStatements().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharSheetRefresh)->Unit(benchmark::kMillisecond);

void BM_LuaSheetStatements(benchmark::State& state)
{
    // The statement texts are built once, outside the loop, so string assembly is not timed.
    const std::vector<std::string> statements = luaStatements();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLuaSetup) != LUA_OK)
    {
        state.SkipWithError("Lua setup failed");
        lua_close(L);
        return;
    }
    for (auto _ : state)
    {
        for (const std::string& statement : statements)
        {
            // A failed load or call leaves its error message on top of the stack, which is what
            // gets reported. LUA_MULTRET keeps whatever a formula returns.
            if (luaL_loadstring(L, statement.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
            {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
            // Drops returned values, so the stack does not grow over the 432 statements of a pass.
            lua_settop(L, 0);
        }
    }
    state.counters["statements"] = double(statements.size());
    state.SetItemsProcessed(state.iterations());
    lua_close(L);
}
BENCHMARK(BM_LuaSheetStatements)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
