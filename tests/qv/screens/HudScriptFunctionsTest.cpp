// The hand slots' script functions: cycling attack modes, drinking with a
// refill, reloading, and the exported rotation before start-up.
#include <gtest/gtest.h>

#include <string>

#include "../character/combatFixture.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "krn_common/unitCmd.h"
#include "qv/attackData.h"
#include "qv/gameSystems.h"

namespace
{
// Passed by value to the exported function below. C linkage does not encode parameter types, so
// the linker would not notice if the order or the types of these fields differed from the
// function's own definition.
struct HudRotateArgs
{
    float x;
    float y;
};
} // namespace

extern "C" void fnapmsCombatRotate(HudRotateArgs args);

namespace hud_script_functions_test
{
using namespace test;

// The character is created by the member initialiser of mPc, which runs before the constructor
// body that uses it. The 10 action points set there are the baseline for the rotation test.
class HudScriptFunctions : public CombatGame
{
protected:
    HudScriptFunctions()
    {
        CGC::get()->mControlledCharId = mPc.getID();
        mPc.setAP(10);
        setAttacks();
    }
    // The combat flag belongs to a shared object that outlives the fixture, so it is put back
    // here.
    ~HudScriptFunctions() override { CGC::get()->mInCombat = false; }

    static void run(const std::string& script) { (void)Con::evaluateText(script.c_str()); }
    // Returns a reference into the real equipment, so assigning to it equips the item directly and
    // costs no action points.
    CInvItem& slot(std::int32_t index) { return mPc.getEquipment()[std::size_t(index)]; }

    CCharacter& mPc = add(1, true);
};

// A click moves to the next allowed mode and wraps round. The sword goes from 0 to 1, or to 2 when
// a held shield rules out attack 1; the axe has one mode and stays at 1.
TEST_F(HudScriptFunctions, LeftClickOnTheActiveSlotCyclesModesTheItemAndShieldAllow)
{
    struct Case
    {
        CombatItem weapon;
        std::uint32_t shieldOnlyTags;
        bool shield;
        std::int32_t from, to;
    };
    // The sword allows 0..2, the axe only 1; attack 1 is ruled out by a
    // held shield when it carries the flag.
    for (const Case c : {Case{CombatSword, 0, false, 0, 1}, Case{CombatAxe, 0, false, 1, 1},
                         Case{CombatSword, 0x10000u, true, 0, 2}, Case{CombatSword, 0x10000u, false, 0, 1}})
    {
        SCOPED_TRACE(std::to_string(c.weapon) + (c.shield ? " with shield" : ""));
        // Refilled in each round because the next line changes the flags of attack 1 in the shared
        // table.
        setAttacks();
        CGC::get()->mAttacks[1].tags = c.shieldOnlyTags;
        slot(6) = c.shield ? CInvItem(CombatShield, 1) : CInvItem();
        slot(7) = CInvItem(c.weapon, 1);
        mPc.setActiveWeaponSlot(7);
        mPc.setSlotUsageMode(7, c.from);
        // Replaces the tooltip function with one that records its arguments. SPC joins them with a
        // space, so mode 2 is recorded as "2 0".
        run("$hudShownTooltip = \"\"; function apmsShowItemTooltip(%m, %c) { $hudShownTooltip = %m SPC %c; "
            "}");
        run("apmsHandslotLeftClick(7);");
        EXPECT_EQ(mPc.getSlotUsageMode(7), c.to);
        EXPECT_EQ(std::string(Con::evaluateText("return $hudShownTooltip;").getText()),
                  std::to_string(c.to) + " 0");
    }
}

TEST_F(HudScriptFunctions, DrinkingRefillsTheSlotOnlyFromAnEqualPotion)
{
    for (const bool equal : {true, false})
    {
        SCOPED_TRACE(equal ? "equal" : "different");
        // A refill command left from the round with equal potions would otherwise be found in the
        // round that expects none.
        mPc.clearCmds();
        mPc.getInventory() = ItemList();
        // The sword takes inventory index 0, so the spare potion is at index 1. That is the value
        // expected in parameter 5 below, with the slot to fill, 8, in parameter 6.
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        CInvItem spare(CombatHealing, 3);
        spare.properties[CInvItem::PropAlchemyLevel] = equal ? 2 : 3;
        mPc.getInventory().add(spare);
        slot(8) = CInvItem(CombatHealing, 1);
        slot(8).properties[CInvItem::PropAlchemyLevel] = 2;
        run("apmsDrinkPotion(8);");
        const unitCmd* equip =
            mPc.findCmd(unitCmd::CodeEquipItem, unitCmd::CategoryEquipment, unitCmd::ReservedKey);
        ASSERT_EQ(equip != nullptr, equal);
        if (equip)
        {
            EXPECT_EQ(equip->getParam(5), 1);
            EXPECT_EQ(equip->getParam(6), 8);
        }
    }
    // No result is checked here: the calls only have to return. Slots 10 and -1 lie outside the
    // ten equipment slots, 0 to 9.
    for (const char* bad : {"apmsDrinkPotion(10);", "apmsDrinkPotion(-1);", "apmsDrinkPotion(8);"})
        run(bad);
}

// The -1 in the call names no stack. One stack of 4 is loaded at once, two of different metals
// load nothing and give no warning, and none at all logs the warning.
TEST_F(HudScriptFunctions, AReloadWithoutAStackChoosesOneOrAsksForTheMetal)
{
    struct Case
    {
        std::int32_t stacks, loaded;
        const char* warning;
    };
    for (const Case c : {Case{1, 4, nullptr}, Case{2, 0, nullptr},
                         Case{0, 0, "Warning: apmsHandslotReloadWeapon() - arrow type was not found."}})
    {
        SCOPED_TRACE(c.stacks);
        mLog.clear();
        mPc.getInventory() = ItemList();
        for (std::int32_t metal = 0; metal < c.stacks; ++metal)
        {
            CInvItem arrows(CombatArrow, 4);
            arrows.properties[CInvItem::PropMetal] = metal;
            mPc.getInventory().add(arrows);
        }
        // A new bow in each round, so that ammunition loaded in the round before is not counted
        // again.
        slot(6) = CInvItem(CombatBow, 1);
        run("apmsHandslotReloadWeapon(1, -1, 6);");
        EXPECT_EQ(slot(6).getLoadedAmmo().count, c.loaded);
        EXPECT_TRUE(!c.warning || mLog.contains(c.warning));
    }
    mLog.clear();
    run("apmsHandslotReloadWeapon(1, -1, 10);");
    EXPECT_TRUE(mLog.contains("Warning: capmsHandslotReloadWeapon - invalid slot."));
}

// Calls the exported function directly, as a caller outside the script engine would. Before
// start-up it must log and return without touching the 10 action points.
TEST_F(HudScriptFunctions, TheExportedRotationWaitsForTheEngine)
{
    const bool wasInitialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(false);
    fnapmsCombatRotate({1.0f, 2.0f});
    EXPECT_TRUE(mLog.contains("EngineAPI: Engine not initialized when calling apmsCombatRotate"));
    EXPECT_EQ(mPc.getAP(), 10);
    // The flag is global, and the script call below needs the engine's earlier state back.
    EngineAPI::setEngineInitialized(wasInitialized);

    // With no points left, a rotation through script must not push the count below 0.
    mPc.setAP(0);
    run("apmsCombatRotate(3, 4);");
    EXPECT_EQ(mPc.getAP(), 0);
}
} // namespace hud_script_functions_test

namespace hud_script_functions_test
{
TEST_F(HudScriptFunctions, OptionsOpenOnThePlayScreenOrOverAMenuOnly)
{
    run("new ScriptObject(Canvas); function Canvas::pushDialog(%this, %name) { $hudOptionsPushed = %name; }");
    struct Case
    {
        // -1 means that no window is opened, which leaves the play screen alone. Options already
        // open must not be pushed a second time.
        std::int32_t openWindow;
        bool pushed;
    };
    for (const Case c : {Case{-1, true}, Case{WindowTable::MainMenuGui, true},
                         Case{WindowTable::InventoryScreen, false}, Case{WindowTable::OptionsDlg, false}})
    {
        SCOPED_TRACE(c.openWindow);
        run("$hudOptionsPushed = \"\";");
        if (c.openWindow >= 0)
            CWindowManager::get()->setWindowState(c.openWindow, true);
        run("apmsStartOptions();");
        EXPECT_EQ(std::string(Con::evaluateText("return $hudOptionsPushed;").getText()),
                  c.pushed ? "OptionsDlg" : "");
        if (c.openWindow >= 0)
            CWindowManager::get()->setWindowState(c.openWindow, false);
    }
    run("Canvas.delete();");
}
} // namespace hud_script_functions_test
