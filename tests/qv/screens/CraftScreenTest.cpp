/*
 * Drives the crafting screen through its script calls, button clicks and CCraftManager, then reads
 * back the controls, the manager's state and the inventory. The fixtures first create the item
 * records, controls and rule functions that the screen looks up by name. A test then stocks mPc,
 * opens the screen, selects a schematic, picks materials or techniques and forges. A forged item
 * waits in its slot until it is dragged to the list or the screen closes. ToggleCraftScreen both
 * opens and closes, so its calls must pair up. Known schematics outlive the screen, so tests that
 * teach one remove it again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/stream/memStream.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/craftProgression.h"
#include "qv/partySystem.h"
#include "rightclickMenuFixture.h"
#include "workshopFixture.h"

namespace craft_screen_test
{
using namespace test;

// All metals share this id; properties[0] tells them apart, 0 for bronze and 1 for iron. Material
// stacks count tenths of a pound, so 30 pieces read as 3.0lb.
constexpr std::uint32_t kMetal = 1400;
constexpr std::uint32_t kLeather = 1401;
// The script calls below write this id as the literal 310, so both must change together.
constexpr std::uint32_t kSchematic = 310;
constexpr std::uint32_t kArmour = 311;
// A weapon record without materials, which the screen must not treat as something to learn or
// list.
constexpr std::uint32_t kNotSchematic = 312;

// A 5 lb sword of 60 % metal and 40 % leather, its materials, and the
// screen's buttons: leather is button 0, metal k button k + 1.
class CraftScreen : public WorkshopGame
{
protected:
    CraftScreen()
    {
        std::vector<InvItemInfo> records;
        addSwordRecords(records, kSchematic);
        InvItemInfo armour = makeItemInfo(std::int32_t(kArmour), ItemType::Armour);
        armour.weight = 10.0f;
        records.push_back(armour);
        records.push_back(makeItemInfo(std::int32_t(kNotSchematic), ItemType::Weapon));
        loadRecords(records);

        // The rule functions make the outcome depend on the test alone. The slider answers with
        // $CraftTestSliderValue, so a test can choose what the count popup returns, and the skill
        // needed for leather comes from $CraftTestLeatherSkill.
        std::string gui = "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(CraftTestProfile); $CRS_items_profile = \"CraftTestProfile\";"
                          "new GuiControl(CraftScreen); new GuiControl(CountPopup); new GuiControl(CRS_btn_forge);"
                          "new fbItemBitmapCtrl(CRS_item_image); new GuiBitmapButtonCtrl(CRS_mat_bmp2);"
                          "new GuiControl(CRS_scroll_sizeholder) { extent = \"200 500\"; };"
                          "new ScriptObject(CP_slider);"
                          "function CP_slider::getValue(%this) { return $CraftTestSliderValue; }"
                          "function CP_slider::setValue(%this, %value) {}"
                          "function getMatNonMetalCraftLevel(%id) { return $CraftTestLeatherSkill; }"
                          "function getMaterialLossCoef(%level) { return 10; }";
        // Eight buttons with one selection mark each: leather, six metals and one more that the
        // sword has no use for and that must be hidden.
        for (int n = 0; n < 8; ++n)
            gui += "new GuiBitmapButtonCtrl(CRS_btn_mat" + std::to_string(n) +
                   "); new GuiControl(CRS_sel_bmp" + std::to_string(n) + ");";
        for (int k = 0; k < 6; ++k)
            gui += "new GuiBitmapButtonCtrl(CRS_mat_bmp1" + std::to_string(k) + ");";
        (void)Con::evaluateText(gui.c_str());
        (void)Con::evaluateText("$CraftTestLeatherSkill = 0;");

        CCraftProgressionList& table = ProgressionTables::get()->mCraft;
        // In a level the first number is the skill it needs and the second the highest metal it
        // allows. Skill 0 therefore reaches metal 1, iron, and skill 50 reaches metal 5.
        table.addNewSimpleCraft("Metalwork");
        table.addCraftLevel("Metalwork", {0, 1, 0, 0, 1.0f}); // bronze and iron from the start
        table.addCraftLevel("Metalwork", {50, 5, 0, 0, 1.0f});
    }
    ~CraftScreen() override
    {
        // The call toggles, so on a closed screen it would open it; hence the check of the window
        // state.
        if (CWindowManager::get()->getWindowState(4))
            mCraft.ToggleCraftScreen(6);
    }

    // The metal kind is part of the item, so stacks of bronze and iron stay apart. Leather leaves
    // it at 0.
    void give(std::uint32_t id, std::int32_t count, std::int32_t metal = 0)
    {
        CInvItem item(id, count);
        item.properties[0] = metal;
        mPc.getInventory().add(item);
    }
    // Counts the pieces whose id and properties both match. The probe's own count of 1 does not
    // limit the result.
    std::int32_t held(std::uint32_t id, std::int32_t metal = 0) const
    {
        CInvItem item(id, 1);
        item.properties[0] = metal;
        return mPc.getItemCountExact(item);
    }
    // The number must be from 0 to 7, the buttons made in the constructor.
    static GuiBitmapButtonCtrl& button(std::int32_t n)
    {
        GuiBitmapButtonCtrl* control = nullptr;
        EXPECT_TRUE(Sim::findObject(("CRS_btn_mat" + std::to_string(n)).c_str(), control));
        return *control;
    }
    // Opens the screen with metal limit 6 and selects the sword. Materials are given before this
    // call, because selecting a schematic already sets the buttons and picks a metal from the
    // stock.
    void selectSword()
    {
        mCraft.ToggleCraftScreen(6);
        ASSERT_TRUE(CWindowManager::get()->getWindowState(4));
        (void)Con::evaluateText("CRS_selectSchematics(310);");
    }

    // The script functions work on this same manager, so what a click or a script call changes can
    // be read here directly.
    CCraftManager& mCraft = *CCraftManager::get();
};

TEST_F(CraftScreen, ButtonsShowNeedAndStockAndTheLastAvailableMetalIsChosen)
{
    // The sword needs 60 % of 5 lb as metal, 3.0 lb or 30 pieces, and 40 % as leather, 2.0 lb or
    // 20 pieces. Both metals and the leather are in sufficient supply.
    give(kMetal, 40, 0);
    give(kMetal, 35, 1);
    give(kLeather, 25);
    selectSword();
    for (std::int32_t k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        // Each metal button starts with the same need, whatever the stock behind it. The skill
        // table, not only the stock, keeps buttons 3 to 6 inactive.
        const std::string text = button(k + 1).getText();
        EXPECT_EQ(text.rfind("3.0lb / ", 0), 0u) << text;
        EXPECT_EQ(button(k + 1).isActive(), k <= 1) << "Metalwork allows bronze and iron only";
    }
    EXPECT_STREQ(button(0).getText(), "2.0lb / 2.5lb");
    EXPECT_STREQ(button(1).getText(), "3.0lb / 4.0lb");
    EXPECT_STREQ(button(2).getText(), "3.0lb / 3.5lb");
    EXPECT_FALSE(button(7).isVisible());

    // Iron is the last available button and is chosen at once, marked over
    // its own button (2, after leather's), not over bronze's.
    const auto marks = []
    {
        // One digit for each mark, from button 0 on, so 00100000 is a mark over button 2 alone.
        std::string shown;
        for (int n = 0; n < 8; ++n)
            shown += eval(("CRS_sel_bmp" + std::to_string(n) + ".isVisible()").c_str());
        return shown;
    };
    // Only the metal is chosen automatically. The sword needs two materials, so forging stays
    // disabled until leather is clicked.
    ASSERT_EQ(mCraft.selectedMaterials.size(), 1u);
    EXPECT_EQ(mCraft.craftedItem.properties[0], 1);
    EXPECT_EQ(marks(), "00100000");
    EXPECT_NE(eval("CRS_btn_forge.active"), "1") << "leather is not chosen yet";
    (void)Con::evaluateText("CRS_btn_mat0.performClick();");
    EXPECT_EQ(eval("CRS_btn_forge.active"), "1");
    // Another metal moves the metal's mark and leaves leather's.
    (void)Con::evaluateText("CRS_btn_mat1.performClick();");
    EXPECT_EQ(marks(), "11000000");
    EXPECT_EQ(mCraft.craftedItem.properties[0], 0);
    (void)Con::evaluateText("CRS_btn_mat2.performClick();");
    EXPECT_EQ(marks(), "10100000");

    (void)Con::evaluateText("CRS_forge();");
    EXPECT_EQ(mCraft.itemForged, 1);
    // Forging takes the 30 iron and 20 leather pieces of one sword, leaving 35 - 30 = 5 and 25 -
    // 20 = 5. The bronze was deselected and keeps its 40.
    EXPECT_EQ(held(kMetal, 1), 5);
    EXPECT_EQ(held(kMetal, 0), 40);
    EXPECT_EQ(held(kLeather), 5);
    EXPECT_EQ(eval("CRS_item_image.bitmapAlpha"), "255");
    // Closing the screen hands the item in the slot to the inventory, so the sword is counted
    // after this call and not before.
    mCraft.ToggleCraftScreen(6);
    CInvItem forged(kSchematic, 1);
    forged.properties[0] = 1;
    EXPECT_EQ(mPc.getItemCountExact(forged), 1);
}

TEST_F(CraftScreen, TheForgedItemDraggedToTheListGoesToTheInventory)
{
    give(kMetal, 40, 1);
    give(kLeather, 25);
    selectSword();
    (void)Con::evaluateText("CraftScreen.add(new GuiControl(CRS_drop_layer));"
                            "CraftScreen.add(new GuiControl(CraftDragPanel));");
    // The last child of a control is drawn on top. The drag panel was added after the layer, so
    // the layer starts below it and a true result means that the drag raised it.
    auto layerOnTop = []
    {
        auto* layer = dynamic_cast<GuiControl*>(Sim::lookupObject("CRS_drop_layer"));
        return layer && layer->getParent()->last() == layer;
    };
    // Nothing forged yet: the image is a preview and cannot be picked.
    (void)Con::evaluateText("apmsDragInvItem(0, 0);");
    EXPECT_FALSE(CWindowManager::get()->isItemPicked());

    (void)Con::evaluateText("CRS_btn_mat0.performClick(); CRS_forge();");
    ASSERT_EQ(mCraft.itemForged, 1);
    // The comparison covers the properties, so the probe must carry iron as its metal or it would
    // match nothing.
    CInvItem forged(kSchematic, 1);
    forged.properties[0] = 1;
    // Dropped anywhere but the list, the forged item stays in its slot.
    (void)Con::evaluateText("apmsDragInvItem(0, 0);");
    ASSERT_TRUE(CWindowManager::get()->isItemPicked());
    EXPECT_TRUE(layerOnTop());
    (void)Con::evaluateText("apmsDropInvItem(0, 0);");
    // The drop ends the drag and lowers the layer again, even though the item did not move. The
    // sword must then be in the slot only and not in the inventory as well.
    EXPECT_FALSE(CWindowManager::get()->isItemPicked());
    EXPECT_FALSE(layerOnTop());
    EXPECT_EQ(mCraft.itemForged, 1);
    EXPECT_EQ(mPc.getItemCountExact(forged), 0);

    (void)Con::evaluateText("apmsDragInvItem(0, 0); apmsDropInvItem(1, 0);");
    // Dropping on the list, target 1, moves the item: the slot's flag is cleared, the image is
    // emptied and the inventory gains one sword.
    EXPECT_EQ(mCraft.itemForged, 0);
    EXPECT_EQ(mPc.getItemCountExact(forged), 1);
    EXPECT_EQ(eval("CRS_item_image.bitmap"), "");
    // A list entry dropped back on the list changes nothing.
    (void)Con::evaluateText("apmsDragInvItem(1, 0); apmsDropInvItem(1, 0);");
    EXPECT_EQ(mPc.getItemCountExact(forged), 1);
    // 40 - 30 = 10 pieces of iron. Dragging and dropping must not charge for the materials again.
    EXPECT_EQ(held(kMetal, 1), 10);
}

TEST_F(CraftScreen, APartyOfOneForgesWithItsOwnSkillAndMaterials)
{
    // The member who leaves takes its skill along: the one left forges with
    // its own, from its own stock, and keeps what it made.
    CPartySystem::get()->removeMemberFromParty(mSecond.getID());
    // The two levels lie far apart so that a value still taken from the departed member would show
    // as 80 instead of 10.
    mSecond.getSkillEntry(CCraftManager::CraftSkill)->level = 80;
    mPc.getSkillEntry(CCraftManager::CraftSkill)->level = 10;
    give(kMetal, 35, 1);
    give(kLeather, 25);
    selectSword();
    EXPECT_EQ(mCraft.craftSkill, 10);
    (void)Con::evaluateText("CRS_btn_mat0.performClick(); CRS_btn_mat2.performClick();");
    // Iron was already chosen when the sword was selected, and clicking its button again does not
    // deselect it.
    ASSERT_EQ(eval("CRS_btn_forge.active"), "1");
    (void)Con::evaluateText("CRS_forge();");
    EXPECT_EQ(mCraft.itemForged, 1);
    EXPECT_EQ(held(kMetal, 1), 5);
    EXPECT_EQ(held(kLeather), 5);
    // On closing, the sword must go to the remaining member, and the one who left must get
    // nothing.
    mCraft.ToggleCraftScreen(6);
    CInvItem forged(kSchematic, 1);
    forged.properties[0] = 1;
    EXPECT_EQ(mPc.getItemCountExact(forged), 1);
    EXPECT_EQ(mSecond.getItemCountExact(forged), 0);
}

TEST_F(CraftScreen, MetalLimitSkillAndStockDecideWhichButtonsWork)
{
    struct Case
    {
        // The limit is the highest metal number allowed on this visit, so 0 stops at bronze and -1
        // allows none. Leather is in tenths of a pound, which makes 20 exactly enough and 19 one
        // piece short.
        std::int32_t limit, leatherSkill, leather;
        bool ironActive, leatherActive;
    };
    const Case cases[] = {
        {6, 0, 20, true, true},
        {0, 0, 20, false, true},  // iron is above the limit
        {6, 3, 20, true, false},  // leather needs skill 3
        {6, 0, 19, true, false},  // 1.9 lb is not enough
        {-1, 0, 20, false, true}, // no metal at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limit * 100 + c.leather);
        // Starts from an empty inventory, since the leather of earlier cases would add up and hide
        // the case that is 0.1 lb short.
        mPc.getInventory() = ItemList();
        give(kMetal, 30, 1);
        give(kLeather, c.leather);
        (void)Con::evaluateText(("$CraftTestLeatherSkill = " + std::to_string(c.leatherSkill) + ";").c_str());
        // The limit is passed on opening, so each case opens the screen anew and the last line of
        // the loop closes it. Without that close the next toggle would shut the screen instead of
        // applying its limit.
        mCraft.ToggleCraftScreen(c.limit);
        mCraft.selectSchematics(std::int32_t(kSchematic));
        EXPECT_EQ(button(2).isActive(), c.ironActive);
        EXPECT_EQ(button(0).isActive(), c.leatherActive);
        mCraft.ToggleCraftScreen(6);
    }
}

TEST_F(CraftScreen, MaterialsForSeveralAskForACountAndForgeThatMany)
{
    // 90 iron pieces at 30 a sword and 60 leather pieces at 20 a sword both allow three.
    give(kMetal, 90, 1);
    give(kLeather, 60);
    selectSword();
    (void)Con::evaluateText("CRS_btn_mat0.performClick();");
    ASSERT_EQ(mCraft.forgeableCount(), 3);
    (void)Con::evaluateText("CRS_forge();");
    EXPECT_EQ(mCraft.itemForged, 0) << "three possible: the count popup asks first";
    EXPECT_TRUE(CWindowManager::get()->getWindowState(8));
    // The slider runs from one sword to the number the materials allow.
    EXPECT_EQ(eval("CP_slider.range"), "1 3");

    struct Case
    {
        const char* value;
        std::int32_t forged;
    };
    // Text that is no number counts as 0. Values below 1 or above the possible 3 forge nothing
    // instead of being clamped, and fractions are rounded, so 2.4 gives two swords and 2.5 gives
    // three.
    const Case cases[] = {{"abc", 0}, {"0", 0}, {"4", 0}, {"-1", 0}, {"2.4", 2}, {"2.5", 3}, {"2", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Stock, slot and popup are all set back, because a case that forges spends the materials
        // and leaves its item in the slot, and each call closes the popup.
        mPc.getInventory() = ItemList();
        give(kMetal, 90, 1);
        give(kLeather, 60);
        mCraft.itemForged = 0;
        mCraft.craftedItem.count = 1;
        CWindowManager::get()->setWindowState(8, true);
        (void)Con::evaluateText((std::string("$CraftTestSliderValue = \"") + c.value + "\";").c_str());
        (void)Con::evaluateText("CRS_forgeMultiple_countPopupClosed();");
        EXPECT_FALSE(CWindowManager::get()->getWindowState(8));
        // The flag says that the slot holds a forged item and stays 1 for several swords; how many
        // they are is in the crafted item's count.
        EXPECT_EQ(mCraft.itemForged, c.forged > 0 ? 1 : 0);
        if (c.forged > 0)
        {
            EXPECT_EQ(mCraft.craftedItem.count, c.forged);
        }
        // A refused value must leave the stock untouched. Three swords use it up: 90 - 90 and 60 -
        // 60.
        EXPECT_EQ(held(kMetal, 1), 90 - 30 * c.forged);
        EXPECT_EQ(held(kLeather), 60 - 20 * c.forged);
    }
}

TEST_F(CraftScreen, ForgingWithoutTheMaterialsMakesNothing)
{
    give(kMetal, 30, 1);
    give(kLeather, 20);
    selectSword();
    // The stock is swapped after the schematic was selected, so the screen was set up with leather
    // that is no longer there. Neither way of forging may take the iron for a sword that cannot be
    // completed.
    mPc.getInventory() = ItemList();
    give(kMetal, 30, 1);
    mCraft.forge();
    mCraft.forgeMultiple(1);
    EXPECT_EQ(mCraft.itemForged, 0);
    EXPECT_EQ(held(kMetal, 1), 30);
    mCraft.ToggleCraftScreen(6);
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(kSchematic, 1)), 0);
}

TEST_F(CraftScreen, TheListShowsMaterialsDamagedGearAndUnlearnedSchematics)
{
    CInvItem damaged(kArmour, 1);
    // This property carries the damage, and it alone separates this piece from the intact one
    // added before it.
    damaged.properties[15] = 2;
    mPc.getInventory().add(CInvItem(kArmour, 1));
    mPc.getInventory().add(damaged);
    give(kLeather, 10);
    mPc.getInventory().add(CInvItem(kSchematic, 1));
    CGC::get()->addKnownSchematic(std::int32_t(kSchematic));
    mPc.getInventory().add(CInvItem(kNotSchematic, 1));
    mCraft.ToggleCraftScreen(6);
    // The list numbers its own entries, while the hint gets the inventory index. The intact armour
    // at 0 is left out, so the damaged one at 1 becomes entry 0 and the leather at 2 becomes entry
    // 1.
    EXPECT_EQ(eval("CRS_item_0.overAction"), "CRS_hintInventory(1);");
    EXPECT_EQ(eval("CRS_item_1.overAction"), "CRS_hintInventory(2);");
    fbItemBitmapCtrl* material = nullptr;
    ASSERT_TRUE(Sim::findObject("CRS_item_1", material));
    EXPECT_STREQ(material->getSlotText(fbItemBitmapCtrl::BottomRight), "") << "material stacks show no count";
    // The sword at 3 is already learned and the weapon at 4 is no schematic, so no third entry is
    // made.
    EXPECT_EQ(Sim::lookupObject("CRS_item_2"), nullptr);
    CGC::get()->removeKnownSchematic(std::int32_t(kSchematic));
}

TEST_F(CraftScreen, MetalNamesGiveTheLimit)
{
    struct Case
    {
        const char* call;
        std::int32_t limit;
    };
    // Both spellings for no metal give -1, a call without an argument allows up to 6, and a
    // metal's name gives its number, here written in lower case.
    const Case cases[] = {{"apmsToggleCraftScreen(\"NoMetal\");", -1}, {"apmsToggleCraftScreen(\"NONE\");", -1},
                          {"apmsToggleCraftScreen();", 6}, {"apmsToggleCraftScreen(\"iron\");", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        (void)Con::evaluateText(c.call);
        EXPECT_EQ(mCraft.maxMetal, c.limit);
        mCraft.ToggleCraftScreen(6);
    }
}

// While the enemies act the player's input is held: the opener does
// nothing, and on the player's turn the same call opens the screen.
TEST_F(CraftScreen, TheEnemiesTurnKeepsTheScreenShut)
{
    CGC::get()->mInputState = CGC::InputBlocked;
    (void)Con::evaluateText("apmsToggleCraftScreen();");
    EXPECT_FALSE(CWindowManager::get()->getWindowState(4));
    CGC::get()->mInputState = CGC::InputFree;
    (void)Con::evaluateText("apmsToggleCraftScreen();");
    EXPECT_TRUE(CWindowManager::get()->getWindowState(4));
}

TEST_F(CraftScreen, TheNoLimitTextIsReadOnce)
{
    (void)Con::evaluateText("new GuiTextCtrl(CRS_max_metal_allowed); $craftScreenMetalNone = \"any metal\";");
    mCraft.ToggleCraftScreen(6);
    EXPECT_EQ(eval("CRS_max_metal_allowed.text"), "any metal");
    // This closes the screen, so that the next toggle opens it again and has a reason to show the
    // text.
    mCraft.ToggleCraftScreen(6);
    (void)Con::evaluateText("$craftScreenMetalNone = \"changed\";");
    mCraft.ToggleCraftScreen(6);
    EXPECT_EQ(eval("CRS_max_metal_allowed.text"), "any metal") << "kept for the rest of the run";
    mCraft.ToggleCraftScreen(6);
    (void)Con::evaluateText("$craftScreenMetalNone = \"\";");
}

TEST_F(CraftScreen, OnlyASchematicAtAnInventoryIndexIsLearned)
{
    mPc.getInventory().add(CInvItem(kNotSchematic, 1));
    mPc.getInventory().add(CInvItem(kSchematic, 1));
    // Index 0 holds the weapon that is no schematic, and 2 is one past the last item. The sword at
    // 1 must stay unlearned after all of these calls.
    for (const char* index : {"-1", "0", "2", "1000000"})
    {
        SCOPED_TRACE(index);
        (void)Con::evaluateText((std::string("apmsCraftScreenAddSchematic(") + index + ");").c_str());
        EXPECT_FALSE(CGC::get()->hasKnownSchematic(std::int32_t(kNotSchematic)));
        EXPECT_FALSE(CGC::get()->hasKnownSchematic(std::int32_t(kSchematic)));
    }
    EXPECT_TRUE(mLog.contains("Warning: capmsCraftScreenAddSchematic - can't find item."));
    (void)Con::evaluateText("apmsCraftScreenAddSchematic(1);");
    EXPECT_TRUE(CGC::get()->hasKnownSchematic(std::int32_t(kSchematic)));
    CGC::get()->removeKnownSchematic(std::int32_t(kSchematic));
}
} // namespace craft_screen_test

namespace craft_screen_test
{
constexpr std::uint32_t kCreatureHelmet = 313;

TEST_F(CraftScreen, LearnedSchematicsFillTheListsOfTheirKind)
{
    std::vector<InvItemInfo> records;
    InvItemInfo helmet = makeItemInfo(std::int32_t(kCreatureHelmet), ItemType::Helmet);
    // No schematic list takes armour of this material, so the helmet must be reported and passed
    // over while the sword still reaches its list.
    setMaterials(helmet, {{1405, 100}});
    records.push_back(helmet);
    loadRecords(records);
    (void)Con::evaluateText(
        "new GuiControl(CRS_hintbox_hover); new GuiTextCtrl(CRS_hint_hover); new GuiTextCtrl(CRS_hint_hover_desc);"
        "new GuiTabBookCtrl(CraftTestBook) {"
        "  new GuiTabPageCtrl(CraftTestDaggers) { new GuiScrollCtrl() { new GuiTextListCtrl(CRS_weap_dagger_list); }; };"
        "  new GuiTabPageCtrl(CraftTestSwords) { new GuiScrollCtrl() { new GuiTextListCtrl(CRS_weap_sword_list); }; };"
        "};");
    CGC::get()->addKnownSchematic(std::int32_t(kSchematic));
    CGC::get()->addKnownSchematic(std::int32_t(kCreatureHelmet));
    mCraft.ToggleCraftScreen(6);
    EXPECT_TRUE(mLog.contains("Warning: CCraftManager::fillSchematics - can't find proper category for this armour material."));
    EXPECT_EQ(eval("CRS_weap_sword_list.rowCount()"), "1");
    // The row id is the schematic's item id, which is how a selected row leads back to its record.
    EXPECT_EQ(eval("CRS_weap_sword_list.getRowId(0)"), "310");
    EXPECT_EQ(eval("CRS_weap_dagger_list.rowCount()"), "0");
    // A tab page is switched off when its list stays empty, so the dagger page is inactive and the
    // sword page usable.
    EXPECT_EQ(eval("CraftTestDaggers.isActive()"), "0") << "a page without rows";
    EXPECT_EQ(eval("CraftTestSwords.isActive()"), "1");

    (void)Con::evaluateText("CRS_hintSchematics(CRS_weap_sword_list, 0, 0);");
    EXPECT_EQ(eval("CRS_hintbox_hover.isVisible()"), "1");
    struct Case
    {
        const char* call;
        const char* shown;
    };
    // A row past the list hides the hint; a missing list or a negative
    // number changes nothing.
    const Case cases[] = {{"CRS_hintSchematics(CRS_weap_sword_list, 0, 5);", "0"},
                          {"CRS_hintSchematics(Nothing, 0, 0);", "1"},
                          {"CRS_hintSchematics(CRS_weap_sword_list, -1, 5);", "1"}};
    for (const Case& c : cases)
    {
        (void)Con::evaluateText("CRS_hintSchematics(CRS_weap_sword_list, 0, 0);");
        (void)Con::evaluateText(c.call);
        // The hint is shown again before each case, so the result comes from the case's own call
        // and not from the one before.
        EXPECT_EQ(eval("CRS_hintbox_hover.isVisible()"), c.shown) << c.call;
    }
    CGC::get()->removeKnownSchematic(std::int32_t(kSchematic));
    CGC::get()->removeKnownSchematic(std::int32_t(kCreatureHelmet));
}
} // namespace craft_screen_test

namespace craft_screen_test
{
constexpr std::uint32_t kBowSchematic = 314;

// Three technique slots, the third opening at crafting skill 15, and the
// sword and a bow allowing every weapon technique. The party's skill is 10:
// "Balanced Weapon" reaches its level 1, "Hardened Weapon" does something
// at level 0, "Masterwork Weapon" does nothing yet, "Serrated Edge" is out
// of reach and "Flexible Weapon" serves bows.
class CraftTechniques : public CraftScreen
{
protected:
    CraftTechniques()
    {
        std::vector<InvItemInfo> records;
        // The bow is made wholly of leather, in contrast to the sword with its two materials, and
        // its weapon class makes it ranged.
        InvItemInfo bow = makeItemInfo(std::int32_t(kBowSchematic), ItemType::Weapon);
        bow.weaponClass = 5;
        bow.weight = 2.0f;
        setMaterials(bow, {{1401, 100}});
        records.push_back(bow);
        loadRecords(records);
        // The database hands out constant records, so the cast lets the allowed techniques be set
        // in place after loading. The bits are not the ids in the menus: the sword's menu offers
        // 1, 4 and 7, and bits 4 and 7 are not set here.
        for (const std::uint32_t id : {kSchematic, kBowSchematic})
            const_cast<InvItemInfo*>(ItemDatabaseQel::get()->getInfo(std::int32_t(id), false))->techniques =
                (1 << 1) | (1 << 2) | (1 << 3) | (1 << 10);
        CCraftProgressionList& table = ProgressionTables::get()->mCraft;
        // Adds the levels in the order given, and a level's place in the list is its number,
        // starting at 0.
        const auto technique =
            [&table](const char* name, std::initializer_list<CSimpleUpgradeVector::Level> levels)
        {
            table.addNewSimpleCraft(name);
            for (const CSimpleUpgradeVector::Level& level : levels)
                table.addCraftLevel(name, level);
        };
        // The first number is again the skill needed, so skill 10 passes the 5 of level 1. The
        // third and fourth fill the effect text: "+%d" shows the 10 as +10, and "%d-%d" shows
        // Masterwork's zeros as 0-0.
        technique("Balanced Weapon", {{0, 0, 0, 0, 1.0f}, {5, 0, 10, 12, 1.0f}});
        technique("Hardened Weapon", {{0, 0, 5, 5, 1.0f}});
        technique("Masterwork Weapon", {{0, 0, 0, 0, 1.0f}});
        technique("Serrated Edge", {{20, 0, 5, 5, 1.0f}});
        technique("Flexible Weapon", {{0, 0, 3, 3, 1.0f}});
        mSecond.getSkillEntry(CCraftManager::CraftSkill)->level = 10;
        (void)Con::evaluateText(
            "$TechniqueSlotsCount = 3; $craftTechNoItem = \"pick a schematic\";"
            "$craftTechNoSkill = \"needs <skill> (<skill>)\";"
            "$craftDesc1 = \"Balanced\"; $craftEffectDesc1 = \"+%d\"; $craftDesc4 = \"Hardened\";"
            "$craftEffectDesc4 = \"+%d\"; $craftDesc7 = \"Masterwork\"; $craftEffectDesc7 = \"%d-%d\";"
            "function getTechniqueSlotSkillReq(%slot) { return %slot == 2 ? 15 : 0; }"
            "new GuiControl(CRS_hintbox_crafted); new GuiTextCtrl(CRS_hint_crafted);"
            "new GuiPopUpMenuCtrlEx(CRS_combo_tech0); new GuiPopUpMenuCtrlEx(CRS_combo_tech1);"
            "new GuiPopUpMenuCtrlEx(CRS_combo_tech2);");
        // Exactly the materials of one sword, so forging goes ahead without the count popup.
        give(kMetal, 30, 1);
        give(kLeather, 20);
    }

    static GuiPopUpMenuCtrl& slot(std::int32_t n)
    {
        GuiPopUpMenuCtrl* control = nullptr;
        EXPECT_TRUE(Sim::findObject(("CRS_combo_tech" + std::to_string(n)).c_str(), control));
        return *control;
    }
    // Lists the technique ids in menu order, so comparisons check the order as well as the
    // contents.
    static std::vector<std::int32_t> offered(std::int32_t n)
    {
        std::vector<std::int32_t> ids;
        for (std::int32_t k = 0; k < slot(n).size(); ++k)
            ids.push_back(slot(n).entryAt(k)->id);
        return ids;
    }
    // Picks the entry without notifying the script, then reports the choice through the function
    // the menu would call. This keeps it to one report for each choice.
    static void choose(std::int32_t n, std::int32_t technique)
    {
        slot(n).setSelected(technique, false);
        (void)Con::evaluateText(("CRS_onTechniqueSelected(" + std::to_string(n) + ");").c_str());
    }
};

TEST_F(CraftTechniques, SlotsOfferWhatTheSkillReachesAndTheLastWaitsForMoreSkill)
{
    // No schematic is selected yet, so the slots are inactive and their tooltips say why.
    mCraft.ToggleCraftScreen(6);
    for (std::int32_t n = 0; n < 3; ++n)
    {
        EXPECT_EQ(eval("CRS_combo_tech" + std::to_string(n) + ".tooltip"), "pick a schematic");
        EXPECT_FALSE(slot(n).isActive());
    }
    (void)Con::evaluateText("CRS_selectSchematics(310);");
    // Balanced, Hardened and Masterwork. Serrated Edge needs skill 20, and Flexible Weapon does
    // not serve a sword.
    const std::vector<std::int32_t> all{1, 4, 7};
    EXPECT_EQ(offered(0), all) << "no serrated edge below its skill; masterwork despite no effect";
    EXPECT_EQ(offered(1), all);
    EXPECT_TRUE(slot(0).isActive());
    EXPECT_STREQ(slot(0).getTextById(1), "Balanced - +10");
    EXPECT_STREQ(slot(0).getTextById(7), "Masterwork - 0-0");
    // The third slot needs skill 15 and the party has 10, so it stays empty and inactive. Its
    // tooltip must replace both places marked for the number, not just the first.
    EXPECT_TRUE(offered(2).empty());
    EXPECT_FALSE(slot(2).isActive());
    EXPECT_EQ(eval("CRS_combo_tech2.tooltip"), "needs 15 (15)");
    EXPECT_EQ(eval("CRS_combo_tech2.hovertime"), "1");

    // A choice leaves the other slots and writes its level.
    choose(0, 1);
    // A technique can be used once per item, so the other slot loses it while the slot that holds
    // it still lists it. The second choice below takes 4 from the first slot in the same way.
    EXPECT_EQ(offered(1), (std::vector<std::int32_t>{4, 7}));
    EXPECT_EQ(slot(0).getSelected(), 1);
    EXPECT_EQ(mCraft.craftedItem.properties[3], 1) << "the balance level";
    choose(1, 4);
    EXPECT_EQ(offered(0), (std::vector<std::int32_t>{1, 7}));
    // Level 0 is a valid choice but writes the same 0 as no technique, so only the menus show that
    // it was taken.
    EXPECT_EQ(mCraft.craftedItem.properties[2], 0) << "hardened at level 0";
    EXPECT_EQ(mCraft.craftedItem.properties[3], 1);

    // Forging takes the chosen techniques along and empties the slots.
    (void)Con::evaluateText("CRS_btn_mat0.performClick(); CRS_forge();");
    ASSERT_EQ(mCraft.itemForged, 1);
    // The item in the slot is finished, so a refill must not offer techniques that could still
    // change it.
    mCraft.updateTechniques();
    EXPECT_TRUE(offered(0).empty());
    mCraft.ToggleCraftScreen(6);
    CInvItem forged(kSchematic, 1);
    forged.properties[0] = 1;
    // The forged sword must carry the balance level as well as the metal, or the exact count below
    // finds nothing.
    forged.properties[3] = 1;
    EXPECT_EQ(mPc.getItemCountExact(forged), 1);
}

TEST_F(CraftTechniques, ATechniqueChosenInASecondSlotLeavesTheFirst)
{
    mCraft.ToggleCraftScreen(6);
    (void)Con::evaluateText("CRS_selectSchematics(310);");
    // Both slots offer it until one of them reports its choice.
    slot(0).setSelected(1, false);
    // Both menus now hold technique 1 with nothing reported, a state the screen has to resolve
    // when the second slot speaks up.
    slot(1).setSelected(1, false);
    (void)Con::evaluateText("CRS_onTechniqueSelected(1);");
    // The slot that reports wins. The other loses its choice, seen as id 0 and position -1, and no
    // longer lists the technique.
    EXPECT_EQ(slot(0).getSelected(), 0);
    EXPECT_EQ(slot(0).getSelectedPos(), -1);
    EXPECT_EQ(slot(1).getSelected(), 1);
    EXPECT_EQ(offered(0), (std::vector<std::int32_t>{4, 7}));
    EXPECT_EQ(mCraft.craftedItem.properties[3], 1);

    // Another schematic starts with empty slots.
    (void)Con::evaluateText("CRS_selectSchematics(310);");
    // The same schematic was selected again, and even that clears the choices.
    for (std::int32_t n = 0; n < 2; ++n)
        EXPECT_EQ(slot(n).getSelectedPos(), -1);
}

TEST_F(CraftTechniques, ARangedSchematicOffersNoMeleeTechniques)
{
    // At skill 20 the serrated edge is within reach: the sword offers it.
    mSecond.getSkillEntry(CCraftManager::CraftSkill)->level = 20;
    mCraft.ToggleCraftScreen(6);
    (void)Con::evaluateText("CRS_selectSchematics(310);");
    // A skill of exactly 20 is enough for the level that needs 20.
    EXPECT_EQ(offered(0), (std::vector<std::int32_t>{1, 4, 7, 10}));
    (void)Con::evaluateText("CRS_selectSchematics(314);");
    // The bow allows the same technique bits as the sword but gets Flexible Weapon in place of the
    // melee ones. Masterwork serves both.
    EXPECT_EQ(offered(0), (std::vector<std::int32_t>{2, 7}));
    // A technique the game has switched off is not offered at all.
    CGC::get()->mCraftingTechniques[2] = 0;
    (void)Con::evaluateText("CRS_selectSchematics(314);");
    EXPECT_EQ(offered(0), (std::vector<std::int32_t>{7}));
    // The switch belongs to the game and not to the screen, so it is turned on again for later
    // tests.
    CGC::get()->mCraftingTechniques[2] = 1;
}

TEST_F(CraftTechniques, TheSlotCountIsBoundedByTheSlotsTheScreenHas)
{
    struct Case
    {
        // The count is given as script text. Empty and negative counts fill nothing. A huge one
        // fills two slots, as the third needs more skill, and must stop at the first missing
        // control instead of running through the whole count.
        const char* count;
        std::int32_t filled;
        bool warned;
    };
    const Case cases[] = {{"", 0, false}, {"-1", 0, false}, {"1", 1, false}, {"1000000", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        (void)Con::evaluateText((std::string("$TechniqueSlotsCount = \"") + c.count + "\";").c_str());
        // Drops the lines of earlier cases, so the warnings counted below belong to this one.
        mLog.clear();
        mCraft.ToggleCraftScreen(6);
        (void)Con::evaluateText("CRS_selectSchematics(310);");
        for (std::int32_t n = 0; n < 3; ++n)
            EXPECT_EQ(offered(n).empty(), n >= c.filled) << n;
        const auto warnings = std::count_if(
            mLog.lines().begin(), mLog.lines().end(),
            [](const LoggedLine& line)
            { return line.text == "Warning: CCraftManager::updateTechniques - gui control is not found."; });
        // One line for each refill, not one for each slot counted.
        EXPECT_EQ(warnings > 0, c.warned);
        // Opening and selecting may each refill the slots, so a few lines are allowed, far fewer
        // than the million slots asked for.
        EXPECT_LE(warnings, 3);
        mCraft.ToggleCraftScreen(6);
        // Empties the menus by hand, since entries left from this case could pass for slots filled
        // by the next.
        for (std::int32_t n = 0; n < 3; ++n)
            slot(n).clear();
    }
}

TEST_F(CraftTechniques, TheMenuOffersToLearnOnlyAnUnknownSchematic)
{
    // Removes the materials added by the fixture, so that index 0 is the plain weapon and index 1
    // the sword.
    mPc.getInventory() = ItemList();
    mPc.getInventory().add(CInvItem(kNotSchematic, 1));
    mPc.getInventory().add(CInvItem(kSchematic, 1));
    mCraft.ToggleCraftScreen(6);
    // The menu's controls do not exist yet, so this warning shows that a call got as far as
    // building a menu. An index outside the inventory must stop before that and log nothing of the
    // kind.
    const char* tried = "Warning: CCraftManager::CraftScreenStartContextMenu - couldn't find control profile "
                        "for the list item.";
    // A broken menu is reported for any item the database knows, before
    // the item is asked what it offers.
    for (const auto& [index, reported] :
         {std::pair{"0", true}, {"1", true}, {"-1", false}, {"2", false}, {"1000000", false}})
    {
        mLog.clear();
        (void)Con::evaluateText((std::string("apmsStartCraftScreenContextMenu(") + index + ");").c_str());
        EXPECT_EQ(mLog.contains(tried), reported) << index;
    }
    CWindowManager& windows = *CWindowManager::get();
    {
        // The controls exist only within this block. With them in place, the window state tells
        // whether a menu was really opened.
        test::RightclickMenuControls menu;
        (void)Con::evaluateText("apmsStartCraftScreenContextMenu(0);");
        EXPECT_FALSE(windows.getWindowState(WindowTable::RightclickMenu)) << "not a schematic";
        (void)Con::evaluateText("apmsStartCraftScreenContextMenu(1);");
        EXPECT_TRUE(windows.getWindowState(WindowTable::RightclickMenu));
        // Closed here, since a menu still open from this call would make the check for a learned
        // schematic fail.
        windows.closeRightclickMenu();
        CGC::get()->addKnownSchematic(std::int32_t(kSchematic));
        (void)Con::evaluateText("apmsStartCraftScreenContextMenu(1);");
        EXPECT_FALSE(windows.getWindowState(WindowTable::RightclickMenu)) << "a learned schematic";
        CGC::get()->removeKnownSchematic(std::int32_t(kSchematic));
    }
}

TEST_F(CraftTechniques, RuleNumbersRoundHalfAwayFromZero)
{
    (void)Con::evaluateText("new GuiTextCtrl(CRS_mat_loss);");
    // Each body replaces the rule function's constant 10. Halves move away from zero on both
    // sides, 12.5 to 13 and -2.5 to -3, while text and an empty return count as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"return 12.5;", "13%"},   {"return 12.4;", "12%"}, {"return -2.5;", "-3%"},
        {"return \"abc\";", "0%"}, {"return;", "0%"},
    };
    for (const auto& [body, shown] : cases)
    {
        SCOPED_TRACE(body);
        (void)Con::evaluateText(
            (std::string("function getMaterialLossCoef(%level) { ") + body + " }").c_str());
        // Refreshes the text directly, as the rule is asked again on each update and the screen
        // need not be open.
        mCraft.updateGeneralInfo();
        EXPECT_EQ(eval("CRS_mat_loss.text"), shown);
    }
}
} // namespace craft_screen_test
