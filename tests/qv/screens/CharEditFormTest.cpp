// The character database editor's edit and item forms: stats clamped and
// totalled, skill levels, the commit's checks and recomputations, the
// equipment and inventory rules, the appearance combos by gender and the
// property block of one item.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "chargenFixture.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "krn_common/converterCommon.h"
#include "qv/gameSystems.h"

namespace char_edit_form_test
{
using namespace test;

// Drives the form by script, as its buttons would, and checks both the controls and the data
// behind them. Edits go to a copy of the record, and the record itself changes only when the form
// is closed with true.
class CharEditForm : public ChargenGame
{
protected:
    /// Opens the editor on records 1 and 2 and the form on record 1.
    void openFirst()
    {
        writeDatabase({{1, "Ann"}, {2, "Bel"}});
        run("startCharGen();");
        select(0);
        run("CG_StartCharEdit();");
        // ASSERT_NE needs a function returning void and leaves just this helper, not the test that
        // called it. Record 2 is there so that an id can collide.
        ASSERT_NE(mWindows->chargenEditCopy, nullptr);
    }
    // Valid only while the form is open: a successful close resets the copy to null.
    CCharacter& copy() { return *mWindows->chargenEditCopy; }
    /// The combo's entries in their order.
    static std::vector<std::string> comboTexts(const char* combo)
    {
        std::vector<std::string> texts;
        GuiPopUpMenuCtrl* control = nullptr;
        // An unknown name gives an empty list, not a failure, so a test that compares sizes must
        // first check that the list has entries.
        if (!Sim::findObject(combo, control))
            return texts;
        for (std::int32_t i = 0; i < control->size(); ++i)
            texts.emplace_back(control->entryAt(i)->text);
        return texts;
    }
};

// Each stat is held within 4 to 15: 20 becomes 15, 2 becomes 4, and \"abc\" reads as 0 and becomes
// 4 too. The total uses the corrected values, 15 + 5 * 4 = 35, and the HP shown is the maximum
// that follows from them.
TEST_F(CharEditForm, StatsAreClampedTotalledAndWrittenBack)
{
    openFirst();
    for (int i = 0; i < 6; ++i)
        run("CG_CharStats" + std::to_string(i) + ".setText(" + (i == 0 ? "20" : i == 1 ? "2" : "abc") + ");");
    run("CG_UpdateStatValue(true);");
    EXPECT_EQ(eval("CG_CharStats0.getText()"), "15");
    EXPECT_EQ(eval("CG_CharStats1.getText()"), "4");
    EXPECT_EQ(eval("CG_CharStats2.getText()"), "4") << "text that is no number reads 0";
    EXPECT_EQ(eval("CG_CharStatsTotal.getText()"), "Total: 35");
    EXPECT_EQ(eval("CG_CharHP.getText()"), std::to_string(copy().getMaxHP()));
}

// The level is the raw value plus one, held within 1 to 10: raw 4 gives 5, raw 9 gives 10, and 25
// still gives 10, while -3 gives 1.
TEST_F(CharEditForm, SkillLevelsFollowTheRawValue)
{
    openFirst();
    const std::pair<const char*, const char*> cases[] = {{"9", "10"}, {"10", "10"}, {"25", "10"},
                                                         {"0", "1"},  {"-3", "1"},  {"4", "5"}};
    for (const auto& [raw, level] : cases)
    {
        run(std::string("CG_CharSkills3.setText(") + raw + "); CG_UpdateSkillValue(3);");
        EXPECT_EQ(eval("CG_CharSkillsOut3.getText()"), level) << raw;
    }
    // Cleared first so that the updates in the loop cannot be mistaken for the effect of these two
    // calls.
    mWindows->chargenChanged = false;
    run("CG_UpdateSkillValue(13); CG_UpdateSkillValue(-1);");
    EXPECT_FALSE(mWindows->chargenChanged) << "an index outside 0..12 does nothing";
}

// Three commits in turn: id 2 belongs to the other record, -4 is not a valid id, and 12 is free. A
// refusal leaves the copy in place and the record untouched, so the name typed before the first
// attempt still arrives with the third. The record keeps its place in the list when its id
// changes.
TEST_F(CharEditForm, ACommitWithAnotherRecordsIdIsRefusedAndTheFormKeepsItsEdits)
{
    openFirst();
    run("CG_CharName.setText(\"Changed\"); CG_CharID.setText(2);");
    run("CG_CloseCharEdit(true);");
    EXPECT_EQ(eval("$cgMessage"), "The Character with such ID already exists.");
    EXPECT_EQ(eval("CG_CharID.getText()"), "");
    ASSERT_NE(mWindows->chargenEditCopy, nullptr) << "the form stays open";
    EXPECT_EQ(eval("CG_CharName.getText()"), "Changed");
    EXPECT_STREQ(mWindows->chargenRecords[0]->getName(), "Ann");

    run("CG_CharID.setText(-4); CG_CloseCharEdit(true);");
    EXPECT_EQ(eval("$cgMessage"), "Incorrect ID");
    ASSERT_NE(mWindows->chargenEditCopy, nullptr);

    run("CG_CharID.setText(12); CG_CloseCharEdit(true);");
    EXPECT_EQ(mWindows->chargenEditCopy, nullptr);
    EXPECT_EQ(mWindows->chargenRecords[0]->getDbId(), 12);
    EXPECT_STREQ(mWindows->chargenRecords[0]->getName(), "Changed");
}

TEST_F(CharEditForm, ACommitRecomputesHpAndApAndIgnoresANegativeSp)
{
    openFirst();
    // The record's own id 1 is accepted, so the duplicate check must leave out the record being
    // edited.
    run("CG_CharSP.setText(7); CG_CharID.setText(1); CG_CloseCharEdit(true);");
    EXPECT_EQ(mWindows->chargenRecords[0]->getSkillPoints(), 7);
    select(0);
    run("CG_StartCharEdit();");
    run("CG_CharHP.setText(999); CG_CharAP.setText(999); CG_CharSP.setText(-5);");
    run("CG_CharName.setText(\"" + std::string(40, 'n') + "\");");
    run("CG_CloseCharEdit(true);");
    const CCharacter& saved = *mWindows->chargenRecords[0];
    EXPECT_EQ(saved.getHP(), saved.getMaxHP());
    // Without this check, the comparison above would also pass if the typed 999 had become the
    // maximum itself.
    EXPECT_NE(saved.getHP(), 999);
    EXPECT_EQ(saved.getAP(), saved.getMaxAP());
    EXPECT_EQ(saved.getSkillPoints(), 7) << "a negative SP leaves SP as it was";
    // Forty characters are typed and the first 31 are kept.
    EXPECT_EQ(std::string(saved.getName()), std::string(31, 'n'));
}

TEST_F(CharEditForm, EquipmentSlotsKeepOrClearTheirProperties)
{
    openFirst();
    run("CG_CharEqItem6.setSelected(" + std::to_string(CombatSword) + "); CG_UpdateEqItem(6);");
    CInvItem& slot = copy().getEquipment()[6];
    EXPECT_EQ(slot.id, std::uint32_t(CombatSword));
    // Property 16 serves as a marker: choosing the same item again must leave the 9 in place, and
    // choosing the axe must reset it to 0. Without the comparison of ids, every refresh of the
    // slot would wipe the item's properties.
    slot.properties[16] = 9;
    run("CG_UpdateEqItem(6);");
    EXPECT_EQ(copy().getEquipment()[6].properties[16], 9) << "the same item keeps its properties";
    run("CG_CharEqItem6.setSelected(" + std::to_string(CombatAxe) + "); CG_UpdateEqItem(6);");
    EXPECT_EQ(copy().getEquipment()[6].properties[16], 0) << "another item clears them";
    // Set again because the axe has just cleared it; otherwise the 0 expected after emptying the
    // slot would prove nothing. An empty slot holds id 10500 with a count of 1, not 0.
    copy().getEquipment()[6].properties[16] = 3;
    run("CG_CharEqItem6.setSelected(10500); CG_UpdateEqItem(6);");
    EXPECT_EQ(copy().getEquipment()[6].id, 10500u);
    EXPECT_EQ(copy().getEquipment()[6].count, 1);
    EXPECT_EQ(copy().getEquipment()[6].properties[16], 0);
    // Slot 0 offers only items of its type.
    const std::vector<std::string> offered = comboTexts("CG_CharEqItem0");
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], "-empty-");
    EXPECT_LT(offered.size(), comboTexts("CG_CharEqItem6").size());
}

// Arrows are added as 5 and then 3, giving one entry of 8 and not two entries. After an add the
// quantity field returns to 1, so the test sets it each time.
TEST_F(CharEditForm, AddingAnEqualItemRaisesItsEntrysCount)
{
    openFirst();
    run("CG_RefreshItemList(-1);");
    run("CG_NewItemsCombo.setSelected(" + std::to_string(CombatArrow) + "); CG_NewItemsQuantity.setText(5);");
    run("CG_AddToInv();");
    EXPECT_EQ(eval("CG_NewItemsQuantity.getText()"), "1");
    run("CG_NewItemsQuantity.setText(3); CG_AddToInv();");
    ASSERT_EQ(copy().getInventory().size(), 1u);
    EXPECT_EQ(copy().getInventory()[0].count, 8);
    EXPECT_EQ(eval("CG_CharInventoryList.getItemCount()"), "1");
    run("CG_NewItemsQuantity.setText(0); CG_AddToInv();");
    EXPECT_EQ(copy().getInventory()[0].count, 8) << "a quantity of 0 adds nothing";
    // The empty item is put into the combo by hand to reach the refusal: it must not become an
    // inventory entry, even when it is selected.
    run("CG_NewItemsCombo.add(\"-empty-\", 10500); CG_NewItemsCombo.setSelected(10500); CG_AddToInv();");
    EXPECT_EQ(eval("$cgMessage"), "Not selected item");
    // The amount replaces the count: 8 becomes 2, not 10.
    run("CG_CharInventoryList.setSelected(0, true); CG_UpdateItemAmount(2);");
    EXPECT_EQ(copy().getInventory()[0].count, 2);
    run("CG_CharInventoryList.setSelected(0, true); CG_RemFromInv();");
    EXPECT_TRUE(copy().getInventory().mItems.empty());
    run("CG_RemFromInv();");
    EXPECT_EQ(eval("$cgMessage"), "Wrong item index.");
}

TEST_F(CharEditForm, TheAppearanceCombosFollowTheGender)
{
    CConverter& converter = *CConverter::get();
    // The converter is shared by the process, so its option lists are copied here and written back
    // at the end. Types 3 to 8 are then emptied, which lets the test name the exact combo contents
    // whatever was loaded before.
    std::vector<std::vector<CConverterCommon::AppearanceOption>> saved(
        std::begin(converter.mAppearanceOptions), std::end(converter.mAppearanceOptions));
    for (std::int32_t type = 3; type <= 8; ++type)
        converter.mAppearanceOptions[type].clear();
    for (const char* name : {"crop", "mane"})
        converter.addAppearanceOption(3, name, false);
    converter.addAppearanceOption(4, "braid", false);
    for (const char* name : {"none", "full"})
        converter.addAppearanceOption(6, name, false);
    for (const char* name : {"black", "red"})
        converter.addAppearanceOption(7, name, false);
    for (const char* name : {"bare", "paint"})
        converter.addAppearanceOption(8, name, false);
    openFirst();
    run("CG_CharGender.setSelected(1); CG_UpdateCharGender();");
    // For gender 1 the hair comes from type 3 and the beard lists are filled, but only the first
    // decor is offered. For gender 0 the hair comes from type 4, both beard combos shrink to
    // \"none\" and both decors appear. \"default\" is placed ahead of the hair options and is not
    // one of them.
    EXPECT_EQ(comboTexts("CG_CharHairTypesCombo"), (std::vector<std::string>{"default", "crop", "mane"}));
    EXPECT_EQ(comboTexts("CG_CharBeardTypesCombo"), (std::vector<std::string>{"none", "full"}));
    EXPECT_EQ(comboTexts("CG_CharBeardColorsCombo"), (std::vector<std::string>{"black", "red"}));
    EXPECT_EQ(comboTexts("CG_CharDecorTypesCombo"), std::vector<std::string>{"bare"});
    run("CG_CharGender.setSelected(0); CG_UpdateCharGender();");
    EXPECT_EQ(comboTexts("CG_CharHairTypesCombo"), (std::vector<std::string>{"default", "braid"}));
    EXPECT_EQ(comboTexts("CG_CharBeardTypesCombo"), std::vector<std::string>{"none"});
    EXPECT_EQ(comboTexts("CG_CharBeardColorsCombo"), std::vector<std::string>{"none"});
    EXPECT_EQ(comboTexts("CG_CharDecorTypesCombo"), (std::vector<std::string>{"bare", "paint"}));
    // The checks above are EXPECTs, which continue after a failure, so the shared lists are
    // restored even when one of them fails.
    std::copy(saved.begin(), saved.end(), std::begin(converter.mAppearanceOptions));
}

TEST_F(CharEditForm, TheItemFormEditsOneItemsProperties)
{
    openFirst();
    // The first argument chooses between equipment, true, and inventory, false; the second is the
    // index there. With no target set, the update that follows must change nothing and leave the
    // flag alone.
    run("CG_StartEditItemProps(true, 3);");
    EXPECT_EQ(mWindows->chargenItemPropsTarget, nullptr) << "an empty slot opens nothing";
    mWindows->chargenChanged = false;
    run("CG_UpdateItemProps();");
    EXPECT_FALSE(mWindows->chargenChanged);

    CInvItem sword(CombatSword, 1);
    // Each property gets its own value, 50 + p, so the tag field must show 66 for property 16, and
    // a property written to the wrong place shows up below.
    for (std::int32_t p = 0; p < 32; ++p)
        sword.properties[p] = 50 + p;
    copy().getInventory().mItems.push_back(sword);
    run("CG_StartEditItemProps(false, 0);");
    // The target is a pointer into the inventory itself. The item therefore has to be added before
    // the form opens, since a later push_back may move the items and leave the pointer dangling.
    ASSERT_EQ(mWindows->chargenItemPropsTarget, &copy().getInventory()[0]);
    EXPECT_EQ(eval("CG_ItemPropsTag.getText()"), "66");
    run("CG_ItemPropsTag.setText(7); CG_UpdateItemProps();");
    EXPECT_EQ(mWindows->chargenItemPropsTarget, nullptr);
    const CInvItem& edited = copy().getInventory()[0];
    EXPECT_EQ(edited.properties[16], 7);
    for (std::int32_t p : {11, 12, 17, 18, 21, 22, 23, 24, 28, 29, 30})
        EXPECT_EQ(edited.properties[p], 50 + p) << p;
    // Both indexes lie one past the end: the inventory holds one item and there are ten equipment
    // slots.
    run("CG_StartEditItemProps(false, 1); CG_StartEditItemProps(true, 10);");
    EXPECT_EQ(mWindows->chargenItemPropsTarget, nullptr);
}
} // namespace char_edit_form_test
