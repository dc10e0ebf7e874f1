// The designers' item-list editor: transfers shaped by the fields, saving,
// loading and deleting lists of the item-list database file, and the
// container mode that edits one list in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/itemlistDatabase.h"
#include "qv/gameSystems.h"
#include "qv/screens/windowManager.h"
#include "support/mountedFolder.h"

namespace item_list_editor_test
{
using namespace test;

// The path is relative to the game folder that mFolder mounts. The tests check the file by loading
// it into a second database or by reading its bytes through mFolder.
constexpr const char* kFile = "scripts/data/core/itemlists.dat";

class ItemListEditor : public CombatGame
{
protected:
    ItemListEditor()
    {
        // Writing any file makes the folder exist, so that the editor can save there. The list
        // file itself is absent at first.
        mFolder.write("scripts/data/core/readme.txt", "lists live here");
        // The message box is replaced by a function that stores the command of its yes button in
        // $vildAsked. Nothing is confirmed by itself: a test has to run that command to answer
        // yes.
        std::string script =
            "function MessageBoxYesNo(%title, %text, %yes, %no) { $vildAsked = %yes; }"
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(VildIconProfile); $VILD_items_profile = \"VildIconProfile\";"
            "new GuiScrollCtrl(VILD_left_scroll) { extent = \"100 300\";"
            "  new GuiControl(VILD_left_scroll_sizeholder) { extent = \"100 300\"; }; };"
            "new GuiScrollCtrl(VILD_right_scroll) { extent = \"100 300\";"
            "  new GuiControl(VILD_right_scroll_sizeholder) { extent = \"100 300\"; }; };"
            "new GuiPopUpMenuCtrl(VILD_combo_metal); new GuiPopUpMenuCtrl(VILD_combo_color);"
            "new GuiPopUpMenuCtrl(VILD_loadlist); new GuiTextEditCtrl(VILD_listname);"
            "new GuiButtonCtrl(VILD_Save); new GuiButtonCtrl(VILD_Load); new GuiButtonCtrl(VILD_Delete);"
            "new GuiButtonCtrl(CP_OK); new GuiButtonCtrl(CP_Cancel);";
        // The number in a control's name is the index of the item property that it shapes. The
        // indices have gaps, so properties such as 11 or 14 get no field.
        for (std::int32_t field : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 15, 16, 19, 20, 25, 26, 27})
            script += "new GuiTextEditCtrl(VILD_prop_" + std::to_string(field) + ");";
        (void)Con::evaluateText(script.c_str());
        // mWindows is null until this line, the last step of the constructor.
        mWindows = CWindowManager::get();
    }
    // The toggle would open a closed editor, so it is called only when the window is open.
    ~ItemListEditor() override
    {
        if (mWindows->getWindowState(WindowTable::VirtualItemListDesigner))
            mWindows->ToggleVirtualItemListScreen(false);
    }

    // The expression is wrapped in a return statement, so it must be a single value without a
    // semicolon. The answer is text, which is why flags are compared with "0" and "1".
    static std::string eval(const std::string& expression)
    {
        return Con::evaluateText(("return " + expression + ";").c_str()).getText();
    }
    static void run(const std::string& statement) { (void)Con::evaluateText(statement.c_str()); }
    ItemlistDatabase& lists() { return CGC::get()->mItemlistDatabase; }
    // The items are moved straight into mItems and not passed through add(), so the list has
    // exactly the given entries in the given order, even one with an id that the item database
    // does not know.
    static ItemList makeList(const char* name, std::vector<CInvItem> items)
    {
        ItemList list;
        list.setName(name);
        list.mItems = std::move(items);
        return list;
    }
    /// Chooses count of the database item of that id on the right.
    void chooseRight(std::uint32_t id, std::int32_t count)
    {
        // The selection holds pairs of position and count, not ids, so the id is looked up first.
        // An id that is not found selects nothing and gives no error.
        for (std::size_t i = 0; i < mWindows->mVildAllItems.size(); ++i)
            if (mWindows->mVildAllItems[i].id == id)
                mWindows->mRightSelection.emplace_back(std::int32_t(i), count);
    }
    static std::vector<std::string> loadEntries()
    {
        std::vector<std::string> names;
        // Entry ids are taken to run from 0 without gaps, in the order of the lists. Text that is
        // no number makes atoi return 0, and the result is then empty.
        const std::int32_t count = std::atoi(eval("VILD_loadlist.size()").c_str());
        for (std::int32_t k = 0; k < count; ++k)
            names.push_back(eval("VILD_loadlist.getTextById(" + std::to_string(k) + ")"));
        return names;
    }

    MountedFolder mFolder{"vildGame"};
    CWindowManager* mWindows = nullptr;
};

// The editor opens only while the player's input is free: not while the
// enemies' turn holds it.
TEST_F(ItemListEditor, TheEnemiesTurnKeepsTheEditorShut)
{
    CGC::get()->mInputState = CGC::InputBlocked;
    run("apmsToggleVILDScreen();");
    EXPECT_FALSE(mWindows->getWindowState(WindowTable::VirtualItemListDesigner));
    // The same call succeeds once the input is free, which shows that the refusal came from the
    // input state and not from a missing control.
    CGC::get()->mInputState = CGC::InputFree;
    run("apmsToggleVILDScreen();");
    EXPECT_TRUE(mWindows->getWindowState(WindowTable::VirtualItemListDesigner));
}

TEST_F(ItemListEditor, OneItemTransferredTwiceSumsAndAnotherMetalSplits)
{
    mWindows->ToggleVirtualItemListScreen(false);
    ASSERT_TRUE(mWindows->getWindowState(WindowTable::VirtualItemListDesigner));
    // With an empty item table chooseRight would select nothing, and the transfers below would
    // fail for the wrong reason.
    ASSERT_FALSE(mWindows->mVildAllItems.mItems.empty());
    // Two swords are moved three times, with metals 2, 2 and 3. The equal ones join into one entry
    // of 4 and the third makes its own entry of 2. A selection left over from one transfer to the
    // next would give larger sums.
    for (std::int32_t metal : {2, 2, 3})
    {
        run("VILD_combo_metal.setSelected(" + std::to_string(metal) + ");");
        chooseRight(CombatSword, 2);
        run("apmsVILDScreenTransfer();");
    }
    // This is a reference to the window manager's list, so the transfer at the end of the test is
    // seen through it.
    const ItemList& list = mWindows->mVildList;
    ASSERT_EQ(list.size(), 2u);
    std::int32_t metalTwo = 0;
    std::int32_t metalThree = 0;
    // Whatever is not metal 2 is counted with metal 3, so an entry with an unexpected metal would
    // spoil the second sum.
    for (const CInvItem& item : list.mItems)
        (item.properties[CInvItem::PropMetal] == 2 ? metalTwo : metalThree) += item.count;
    EXPECT_EQ(metalTwo, 4);
    EXPECT_EQ(metalThree, 2);
    // The first argument stands for the left side and the second is the entry's index. With two
    // entries the controls are numbered 0 and 1.
    EXPECT_EQ(eval("VILD_left_item_1.clickAction"), "apmsExchangeScreenSelectItem(1, 1);");
    EXPECT_EQ(eval("isObject(VILD_left_item_2)"), "0") << "one control per entry";
    fbItemBitmapCtrl* shown = nullptr;
    ASSERT_TRUE(Sim::findObject("VILD_left_item_0", shown));
    // Control 0 shows the entry of two swords, 2 times 3 lb. The entry of four would read 12.0 lb.
    EXPECT_STREQ(shown->getSlotText(fbItemBitmapCtrl::BottomLeft), "6.0 lb") << "two swords of 3 lb";
    EXPECT_STREQ(shown->getSlotText(fbItemBitmapCtrl::BottomRight), "2");
    // The hint number joins side and index: index 0 is 1 on the left and -1 on the right. The
    // added one keeps the first entries of the two sides apart, as 0 has no sign.
    EXPECT_EQ(eval("VILD_left_item_0.overAction"), "apmsGenericScreenRefreshHint(1, VILD_hint);");
    EXPECT_EQ(eval("VILD_right_item_0.overAction"), "apmsGenericScreenRefreshHint(-1, VILD_hint);");
    EXPECT_EQ(eval("VILD_right_item_0.outAction"), "apmsGenericScreenRefreshHint(10500, VILD_hint);");

    // Choosing on the left takes out of the list.
    mWindows->mLeftSelection.emplace_back(0, 1);
    // A copy is needed because the transfer changes the entry in the list. Its count is the value
    // from before.
    const CInvItem first = list[0];
    run("apmsVILDScreenTransfer();");
    EXPECT_EQ(list.getItemCount(first), first.count - 1);
}

TEST_F(ItemListEditor, ATransferKeepsTheDamageAndAmmunitionFields)
{
    mWindows->ToggleVirtualItemListScreen(false);
    // Each field gets its own number plus 100, so a value that lands in the wrong property is
    // recognised: field 15 must give 115 in property 15.
    for (std::int32_t field : {1, 5, 13, 15, 16, 25, 26, 27})
        run("VILD_prop_" + std::to_string(field) + ".setText(\"" + std::to_string(field + 100) + "\");");
    run("VILD_prop_2.setText(\"abc\");");
    chooseRight(CombatArmour, 1);
    run("apmsVILDScreenTransfer();");
    ASSERT_EQ(mWindows->mVildList.size(), 1u);
    const CInvItem& item = mWindows->mVildList[0];
    EXPECT_EQ(item.properties[1], 101);
    EXPECT_EQ(item.properties[2], 0) << "a field that is no number reads 0";
    EXPECT_EQ(item.properties[15], 115);
    EXPECT_EQ(item.properties[27], 127);
    // After a transfer these four fields keep what was typed, ready for the next item. The fields
    // checked after them go back to 0, including field 2, which held "abc".
    for (std::int32_t field : {15, 25, 26, 27})
        EXPECT_EQ(eval("VILD_prop_" + std::to_string(field) + ".getValue()"), std::to_string(field + 100)) << field;
    for (std::int32_t field : {1, 2, 5, 13, 16})
        EXPECT_EQ(eval("VILD_prop_" + std::to_string(field) + ".getValue()"), "0") << field;
}

TEST_F(ItemListEditor, SavingUnderAnExistingNameReplacesThatList)
{
    // The names hold quotes, an apostrophe and a backslash because they pass through script text
    // on the way to the menu. Without proper escaping they would come back changed or break the
    // script.
    lists().addList(makeList("Crypt \"loot\"", {CInvItem(CombatSword, 1)}));
    lists().addList(makeList("o'brien\\s", {CInvItem(CombatArrow, 5)}));
    mWindows->ToggleVirtualItemListScreen(false);
    EXPECT_EQ(loadEntries(), (std::vector<std::string>{"Crypt \"loot\"", "o'brien\\s"}));
    chooseRight(CombatHelmet, 3);
    run("apmsVILDScreenTransfer();");
    // C++ removes one level of escaping and the script another. The script sees \" inside its
    // string, and the field ends up holding the name with plain quotes.
    run("VILD_listname.setText(\"Crypt \\\"loot\\\"\"); apmsVILDScreenSave();");
    ASSERT_EQ(lists().getLists().size(), 2u);
    EXPECT_EQ(lists().getLists()[0].mItems, (std::vector<CInvItem>{CInvItem(CombatHelmet, 3)}));
    // The count is compared separately, so the test does not depend on whether item equality looks
    // at it.
    EXPECT_EQ(lists().getLists()[0].mItems[0].count, 3);
    EXPECT_EQ(loadEntries().size(), 2u) << "no second entry";

    // A name not yet in the database adds a list at the end, where the replaced one kept its
    // position 0.
    run("VILD_listname.setText(\"fresh\"); apmsVILDScreenSave();");
    EXPECT_EQ(loadEntries().back(), "fresh");

    // The written file reads back as the same lists.
    ItemlistDatabase reread;
    // The second database starts out without the editor's lists, so whatever it holds now came
    // from the file.
    reread.openItemlistFile(String(kFile));
    ASSERT_EQ(reread.getLists().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(reread.getLists()[k].getName(), lists().getLists()[k].getName());
        EXPECT_EQ(reread.getLists()[k].mItems, lists().getLists()[k].mItems);
    }
}

TEST_F(ItemListEditor, AFailedWriteKeepsTheOldFileAndTheListsInMemory)
{
    lists().addList(makeList("kept", {CInvItem(CombatSword, 1)}));
    lists().saveAllItemlists(String(kFile));
    // The bytes of a good save are kept for the comparison at the end. The check below makes sure
    // that they are not empty, since two empty strings would also be equal.
    const std::string before = mFolder.read(kFile);
    ASSERT_FALSE(before.empty());
    std::filesystem::remove(mFolder.native("scripts/data/core/readme.txt"));
    // The folder is moved aside with the good file in it, and a directory is then created under
    // the file's own name. A directory cannot be opened for writing as a file, so the save fails
    // without any change of permissions.
    std::filesystem::rename(mFolder.native("scripts/data/core"), mFolder.native("scripts/data/moved"));
    std::filesystem::create_directories(mFolder.native("scripts/data/core/itemlists.dat"));
    mWindows->ToggleVirtualItemListScreen(false);
    run("VILD_listname.setText(\"more\"); apmsVILDScreenSave();");
    // The new list is added in memory before the write is tried, and the failure does not take it
    // back: "kept" and "more" make two.
    EXPECT_EQ(lists().getLists().size(), 2u) << "the list in memory keeps the change";
    EXPECT_TRUE(mLog.contains(
        "Warning: ItemlistDatabase::saveAllItemlists - Error opening itemlist database scripts/data/core/itemlists.dat."));
    EXPECT_EQ(mFolder.read("scripts/data/moved/itemlists.dat"), before);
}

TEST_F(ItemListEditor, LoadingDropsUnknownItemsAndIgnoresBadIndices)
{
    lists().addList(makeList("first", {CInvItem(CombatSword, 1)}));
    // Id 4711 has no record in the item database. It stands in the middle, so the entry after it
    // has to move up when it is dropped.
    lists().addList(makeList("second", {CInvItem(CombatArrow, 5), CInvItem(4711, 1), CInvItem(CombatShield, 1)}));
    mWindows->ToggleVirtualItemListScreen(false);
    // A menu a script fills may answer any number.
    run("VILD_loadlist.delete(); new ScriptObject(VILD_loadlist) { class = \"VildStubMenu\"; };"
        "function VildStubMenu::getSelected(%this) { return $vildPick; }");
    // Two lists exist, so the valid picks are 0 and 1; these two lie just below that range and far
    // above it.
    for (std::int32_t bad : {-1, 99})
    {
        // The edited list is emptied before each try, so an empty result means that nothing was
        // loaded.
        mWindows->mVildList = ItemList();
        run("$vildPick = " + std::to_string(bad) + "; apmsVILDScreenLoad();");
        EXPECT_TRUE(mWindows->mVildList.mItems.empty()) << bad;
    }
    run("$vildPick = 1; apmsVILDScreenLoad();");
    EXPECT_EQ(eval("VILD_listname.getValue()"), "second");
    // Three stored entries become two, without a gap where the unknown item was.
    EXPECT_EQ(mWindows->mVildList.mItems,
              (std::vector<CInvItem>{CInvItem(CombatArrow, 5), CInvItem(CombatShield, 1)}));
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::VirtualItemListScreenLoad - item [4711] is not found in items.dat"));
    EXPECT_EQ(lists().getLists()[1].size(), 3u) << "the database keeps it until saved again";
    // The shield's control carries its index in the edited list, 1, and not its position 2 in the
    // database. A selection made with 2 would miss it.
    EXPECT_EQ(eval("VILD_left_item_1.itemIdx"), "1");
}

TEST_F(ItemListEditor, DeletingFirstAsksThenItsYesDeletes)
{
    lists().addList(makeList("doomed", {CInvItem(CombatSword, 1)}));
    lists().addList(makeList("stays", {CInvItem(CombatSword, 2)}));
    mWindows->ToggleVirtualItemListScreen(false);
    // With the argument 0 the call opens the question and changes nothing. The stub has only
    // stored the command for yes.
    run("VILD_listname.setText(\"doomed\"); apmsVILDScreenDelete(0);");
    EXPECT_EQ(lists().getLists().size(), 2u) << "only asked";
    ASSERT_EQ(eval("$vildAsked"), "apmsVILDScreenDelete(1);");
    // Running the stored text does what the yes button would do, and the argument 1 in it makes
    // the same function delete.
    run(eval("$vildAsked"));
    ASSERT_EQ(lists().getLists().size(), 1u);
    EXPECT_EQ(lists().getLists()[0].getName(), String("stays"));
    EXPECT_EQ(loadEntries(), (std::vector<std::string>{"stays"}));
    // Reading the file again shows that the deletion was saved and did not only happen in memory.
    ItemlistDatabase reread;
    reread.openItemlistFile(String(kFile));
    EXPECT_EQ(reread.getLists().size(), 1u);

    // The confirmed call with a name that matches no list must leave the remaining one alone.
    run("VILD_listname.setText(\"nothing by this name\"); apmsVILDScreenDelete(\"TRUE\");");
    EXPECT_EQ(lists().getLists().size(), 1u);
}

TEST_F(ItemListEditor, ContainerModeEditsTheListInPlaceWithTheFileButtonsOff)
{
    lists().addList(makeList("designed", {CInvItem(CombatSword, 1)}));
    ItemList container = makeList("chest_7", {CInvItem(CombatArrow, 2)});
    // The pointer is set before the editor opens in container mode. It refers to a local list, so
    // the editor has to be closed and the pointer cleared before the test returns. The checks in
    // between are EXPECT and not ASSERT, which would return early and skip that.
    mWindows->mEditedItemList = &container;
    mWindows->ToggleVirtualItemListScreen(true);
    for (const char* control : {"VILD_loadlist", "VILD_listname", "VILD_Save", "VILD_Delete", "VILD_Load"})
        EXPECT_EQ(eval(std::string(control) + ".isActive()"), "0") << control;
    EXPECT_EQ(eval("VILD_listname.getValue()"), "chest_7");
    chooseRight(CombatArrow, 3);
    run("apmsVILDScreenTransfer();");
    // The list held 2 arrows and 3 are added. The local list itself shows 5 while the editor is
    // still open, so no save step is needed.
    EXPECT_EQ(container.getItemCount(CInvItem(CombatArrow, 1)), 5);
    // The screen was opened with true and is closed with false. The controls must be active again
    // afterwards for the normal mode.
    mWindows->ToggleVirtualItemListScreen(false);
    mWindows->mEditedItemList = nullptr;
    for (const char* control : {"VILD_loadlist", "VILD_listname", "VILD_Save", "VILD_Delete", "VILD_Load"})
        EXPECT_EQ(eval(std::string(control) + ".isActive()"), "1") << control;
    EXPECT_EQ(eval("isObject(VILD_left_item_0)"), "0") << "closing removes the controls";
}
} // namespace item_list_editor_test
