#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/stream/memStream.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "workshopFixture.h"

namespace craft_screen_test
{
using namespace test;

constexpr std::uint32_t kMetal = 1400;
constexpr std::uint32_t kLeather = 1401;
constexpr std::uint32_t kSchematic = 310;
constexpr std::uint32_t kArmour = 311;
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
        for (int n = 0; n < 8; ++n)
            gui += "new GuiBitmapButtonCtrl(CRS_btn_mat" + std::to_string(n) + ");";
        for (int k = 0; k < 6; ++k)
            gui += "new GuiBitmapButtonCtrl(CRS_mat_bmp1" + std::to_string(k) + "); new GuiControl(CRS_sel_bmp" +
                   std::to_string(k) + ");";
        (void)Con::evaluateText(gui.c_str());
        (void)Con::evaluateText("$CraftTestLeatherSkill = 0;");

        CCraftProgressionList& table = ProgressionTables::get()->mCraft;
        table.addNewSimpleCraft("Metalwork");
        table.addCraftLevel("Metalwork", {0, 1, 0, 0, 1.0f}); // bronze and iron from the start
        table.addCraftLevel("Metalwork", {50, 5, 0, 0, 1.0f});
    }
    ~CraftScreen() override
    {
        if (CWindowManager::get()->getWindowState(4))
            mCraft.ToggleCraftScreen(6);
    }

    void give(std::uint32_t id, std::int32_t count, std::int32_t metal = 0)
    {
        CInvItem item(id, count);
        item.properties[0] = metal;
        mPc.getInventory().add(item);
    }
    std::int32_t held(std::uint32_t id, std::int32_t metal = 0) const
    {
        CInvItem item(id, 1);
        item.properties[0] = metal;
        return mPc.getItemCountExact(item);
    }
    static GuiBitmapButtonCtrl& button(std::int32_t n)
    {
        GuiBitmapButtonCtrl* control = nullptr;
        EXPECT_TRUE(Sim::findObject(("CRS_btn_mat" + std::to_string(n)).c_str(), control));
        return *control;
    }
    void selectSword()
    {
        mCraft.ToggleCraftScreen(6);
        ASSERT_TRUE(CWindowManager::get()->getWindowState(4));
        (void)Con::evaluateText("CRS_selectSchematics(310);");
    }

    CCraftManager& mCraft = *CCraftManager::get();
};

TEST_F(CraftScreen, ButtonsShowNeedAndStockAndTheLastAvailableMetalIsChosen)
{
    give(kMetal, 40, 0);
    give(kMetal, 35, 1);
    give(kLeather, 25);
    selectSword();
    for (std::int32_t k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        const std::string text = button(k + 1).getText();
        EXPECT_EQ(text.rfind("3.0lb / ", 0), 0u) << text;
        EXPECT_EQ(button(k + 1).isActive(), k <= 1) << "Metalwork allows bronze and iron only";
    }
    EXPECT_STREQ(button(0).getText(), "2.0lb / 2.5lb");
    EXPECT_STREQ(button(1).getText(), "3.0lb / 4.0lb");
    EXPECT_STREQ(button(2).getText(), "3.0lb / 3.5lb");
    EXPECT_FALSE(button(7).isVisible());

    // Iron is the last available button and is chosen at once.
    ASSERT_EQ(mCraft.selectedMaterials.size(), 1u);
    EXPECT_EQ(mCraft.craftedItem.properties[0], 1);
    EXPECT_EQ(eval("CRS_sel_bmp1.isVisible()"), "1");
    EXPECT_EQ(eval("CRS_sel_bmp0.isVisible()"), "0");
    EXPECT_NE(eval("CRS_btn_forge.active"), "1") << "leather is not chosen yet";
    (void)Con::evaluateText("CRS_btn_mat0.performClick();");
    EXPECT_EQ(eval("CRS_btn_forge.active"), "1");

    (void)Con::evaluateText("CRS_forge();");
    EXPECT_EQ(mCraft.itemForged, 1);
    EXPECT_EQ(held(kMetal, 1), 5);
    EXPECT_EQ(held(kMetal, 0), 40);
    EXPECT_EQ(held(kLeather), 5);
    EXPECT_EQ(eval("CRS_item_image.bitmapAlpha"), "255");
    mCraft.ToggleCraftScreen(6);
    CInvItem forged(kSchematic, 1);
    forged.properties[0] = 1;
    EXPECT_EQ(mPc.getItemCountExact(forged), 1);
}

TEST_F(CraftScreen, MetalLimitSkillAndStockDecideWhichButtonsWork)
{
    struct Case
    {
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
        mPc.getInventory() = ItemList();
        give(kMetal, 30, 1);
        give(kLeather, c.leather);
        (void)Con::evaluateText(("$CraftTestLeatherSkill = " + std::to_string(c.leatherSkill) + ";").c_str());
        mCraft.ToggleCraftScreen(c.limit);
        mCraft.selectSchematics(std::int32_t(kSchematic));
        EXPECT_EQ(button(2).isActive(), c.ironActive);
        EXPECT_EQ(button(0).isActive(), c.leatherActive);
        mCraft.ToggleCraftScreen(6);
    }
}

TEST_F(CraftScreen, MaterialsForSeveralAskForACountAndForgeThatMany)
{
    give(kMetal, 90, 1);
    give(kLeather, 60);
    selectSword();
    (void)Con::evaluateText("CRS_btn_mat0.performClick();");
    ASSERT_EQ(mCraft.forgeableCount(), 3);
    (void)Con::evaluateText("CRS_forge();");
    EXPECT_EQ(mCraft.itemForged, 0) << "three possible: the count popup asks first";
    EXPECT_TRUE(CWindowManager::get()->getWindowState(8));
    EXPECT_EQ(eval("CP_slider.range"), "1 3");

    struct Case
    {
        const char* value;
        std::int32_t forged;
    };
    const Case cases[] = {{"abc", 0}, {"0", 0}, {"4", 0}, {"-1", 0}, {"2.4", 2}, {"2.5", 3}, {"2", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        mPc.getInventory() = ItemList();
        give(kMetal, 90, 1);
        give(kLeather, 60);
        mCraft.itemForged = 0;
        mCraft.craftedItem.count = 1;
        CWindowManager::get()->setWindowState(8, true);
        (void)Con::evaluateText((std::string("$CraftTestSliderValue = \"") + c.value + "\";").c_str());
        (void)Con::evaluateText("CRS_forgeMultiple_countPopupClosed();");
        EXPECT_FALSE(CWindowManager::get()->getWindowState(8));
        EXPECT_EQ(mCraft.itemForged, c.forged > 0 ? 1 : 0);
        if (c.forged > 0)
        {
            EXPECT_EQ(mCraft.craftedItem.count, c.forged);
        }
        EXPECT_EQ(held(kMetal, 1), 90 - 30 * c.forged);
        EXPECT_EQ(held(kLeather), 60 - 20 * c.forged);
    }
}

TEST_F(CraftScreen, ForgingWithoutTheMaterialsMakesNothing)
{
    give(kMetal, 30, 1);
    give(kLeather, 20);
    selectSword();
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
    damaged.properties[15] = 2;
    mPc.getInventory().add(CInvItem(kArmour, 1));
    mPc.getInventory().add(damaged);
    give(kLeather, 10);
    mPc.getInventory().add(CInvItem(kSchematic, 1));
    CGC::get()->addKnownSchematic(std::int32_t(kSchematic));
    mPc.getInventory().add(CInvItem(kNotSchematic, 1));
    mCraft.ToggleCraftScreen(6);
    EXPECT_EQ(eval("CRS_item_0.overAction"), "CRS_hintInventory(1);");
    EXPECT_EQ(eval("CRS_item_1.overAction"), "CRS_hintInventory(2);");
    fbItemBitmapCtrl* material = nullptr;
    ASSERT_TRUE(Sim::findObject("CRS_item_1", material));
    EXPECT_STREQ(material->getSlotText(fbItemBitmapCtrl::BottomRight), "") << "material stacks show no count";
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

TEST_F(CraftScreen, OnlyASchematicAtAnInventoryIndexIsLearned)
{
    mPc.getInventory().add(CInvItem(kNotSchematic, 1));
    mPc.getInventory().add(CInvItem(kSchematic, 1));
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
    EXPECT_EQ(eval("CRS_weap_sword_list.getRowId(0)"), "310");
    EXPECT_EQ(eval("CRS_weap_dagger_list.rowCount()"), "0");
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
        EXPECT_EQ(eval("CRS_hintbox_hover.isVisible()"), c.shown) << c.call;
    }
    CGC::get()->removeKnownSchematic(std::int32_t(kSchematic));
    CGC::get()->removeKnownSchematic(std::int32_t(kCreatureHelmet));
}
} // namespace craft_screen_test
