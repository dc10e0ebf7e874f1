/*
 * Drives the alchemy screen through its console functions and through the manager's own methods,
 * on controls that the fixture builds by script. An ingredient reaches slot 0 or 1 by a direct
 * set, a pick or a drag; the recipe match then fills slot 2 with a preview, and create turns that
 * preview into a real item at the cost of the ingredients. Closing the screen, or dragging the
 * made item out, moves it to the inventory. The manager and the window manager are reached through
 * get() and carry their state from call to call, so the skill levels and recipes are set before
 * the screen is opened and used.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/core/guiControl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/partySystem.h"
#include "workshopFixture.h"

namespace alchemy_screen_test
{
using namespace test;

// The screen's controls: a 200 wide holder gives a margin of 6 and 188 x 80
// entries. Healing needs skill 5 for its level 1; the party's best is 5.
class AlchemyScreen : public WorkshopGame
{
protected:
    // The controls are created by name because the checks find them by name later. The progression
    // table, the skills and the inventory follow, so a test body only adds its recipes and
    // whatever differs from this setup.
    AlchemyScreen()
    {
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(AlchemyTestProfile); $AS_items_profile = \"AlchemyTestProfile\";"
            "new GuiControl(AlchemyScreen);"
            "new GuiControl(AS_btn_create);"
            "new fbItemBitmapCtrl(AS_ingr1); new fbItemBitmapCtrl(AS_ingr2); new fbItemBitmapCtrl(AS_result);"
            "new GuiScrollCtrl(AS_inv_scroll) { extent = \"220 300\"; };"
            "new GuiControl(AS_scroll_sizeholder) { extent = \"200 500\"; };"
            "AS_inv_scroll.add(AS_scroll_sizeholder);"
            "new GuiTextCtrl(AS_weight); new GuiTextCtrl(AS_skill);"
            "new GuiControl(AS_hintbox_ingr1); new GuiTextCtrl(AS_hint_ingr1);"
            "new GuiControl(AS_hintbox_ingr2); new GuiTextCtrl(AS_hint_ingr2);"
            "new GuiControl(AS_hintbox_res); new GuiTextCtrl(AS_hint_res);"
            "new GuiControl(AS_hintbox_hover); new GuiTextCtrl(AS_hint_hover);"
            "new GuiTextCtrl(AS_hint_hover_desc);"
            "$AS_low_skill_text = \"needs <amount> (<amount>)\";");
        // A level is the index of the last row whose skill has been reached. For Healing, skill 2
        // gives level 0, skill 5 gives level 1 and skill 10 would give level 2.
        CAlchemyProgressionList& table = ProgressionTables::get()->mAlchemy;
        table.addNewAlchemy("Healing");
        for (const std::int32_t skill : {0, 5, 10})
            table.addNewAlchemyLevel("Healing", {1, 2, skill, 1.0f});
        table.addNewAlchemy("HealingMod1");
        // The modifier's first step above zero lies at 8, higher than Healing's 5, so a party at
        // skill 5 can make a plain potion but not one with this modifier.
        for (const std::int32_t skill : {0, 8})
            table.addNewAlchemyLevel("HealingMod1", {1, 2, skill, 1.0f});
        // The two levels differ so that a test can tell the party's best, 5, from the first
        // character's own 2.
        mPc.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 2;
        mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 5;
        // The order of these adds fixes the inventory indices that later tests pass to the
        // console: herbs 0, sword 1, root 2, potions 3. Adding an item before them would shift
        // those numbers.
        mPc.getInventory().add(CInvItem(WorkshopHerb, 3));
        mPc.getInventory().add(CInvItem(WorkshopSword, 1));
        mPc.getInventory().add(CInvItem(WorkshopRoot, 1));
        mPc.getInventory().add(CInvItem(WorkshopPotion, 2));
    }
    // Window 9 is the alchemy screen. A test may end with it open, so it is toggled only when its
    // state says so; an unconditional toggle would open a screen that the test had already closed.
    ~AlchemyScreen() override
    {
        if (CWindowManager::get()->getWindowState(9))
            mAlchemy.ToggleAlchemyScreen();
    }

    // Puts a stack of three on the cursor and then calls the same console function as a click on a
    // slot. Slot codes are negative: -1 is slot 0 and -2 is slot 1. The stack doesn't come from
    // the inventory, so the held counts are untouched by a pick.
    void pick(std::uint32_t id, std::int32_t slotCode)
    {
        CWindowManager::get()->mPickedItem = CInvItem(id, 3);
        (void)Con::evaluateText(("AS_setItem(" + std::to_string(slotCode) + ");").c_str());
    }
    static bool createActive() { return eval("AS_btn_create.active") == "1"; }
    static bool visible(const char* name) { return eval(std::string(name) + ".isVisible()") == "1"; }
    // The lookup uses EXPECT because the function returns a reference and a fatal ASSERT needs a
    // void function. The control must exist before this is called, as the pointer is dereferenced
    // either way.
    static fbItemBitmapCtrl& result()
    {
        fbItemBitmapCtrl* control = nullptr;
        EXPECT_TRUE(Sim::findObject("AS_result", control));
        return *control;
    }

    CAlchemyManager& mAlchemy = *CAlchemyManager::get();
};

TEST_F(AlchemyScreen, RecipesMatchTheirIngredientsInOrder)
{
    (void)Con::evaluateText("addAlchemyRecipe(300, 301, 302, 0); addAlchemyRecipe(300, 301, 304, 0);"
                            "addAlchemyRecipe(301, 0, 303, 0);");
    // The two recipes with equal ingredients are both stored; registering a duplicate replaces
    // nothing. The winner is decided when the slots are matched.
    ASSERT_EQ(mAlchemy.recipes.size(), 3u);
    EXPECT_EQ(mAlchemy.recipes[2].ingredient2, 10500) << "a missing second ingredient is stored as empty";
    struct Case
    {
        std::uint32_t first, second, expected;
    };
    // Ids 300 to 304 in the script are the herb, root, potion, sword and junk constants used here,
    // and 10500 is the id of an empty slot.
    const Case cases[] = {
        {WorkshopHerb, WorkshopRoot, WorkshopPotion}, // the first registered of two equal recipes
        {WorkshopRoot, WorkshopHerb, 10500},          // the reverse order is no recipe
        {WorkshopRoot, 10500, WorkshopSword},         // one ingredient and an empty slot 1
        {10500, WorkshopRoot, 10500},                 // nothing without slot 0
    };
    mAlchemy.ToggleAlchemyScreen();
    for (const Case& c : cases)
    {
        // Joins both ids into one number for the failure message: 300 and 301 give 300301.
        SCOPED_TRACE(c.first * 1000 + c.second);
        // Both slots are set on every pass, since the screen stays open and the previous row's
        // ingredients are still in place. The result is read only after the second set, when the
        // pair is complete.
        mAlchemy.setItem(0, CInvItem(c.first, 1));
        mAlchemy.setItem(1, CInvItem(c.second, c.second == 10500 ? 0 : 1));
        EXPECT_EQ(mAlchemy.slots[2].id, c.expected);
    }
}

// Both Healing and its modifier must reach level 1 before create is allowed, and the hint names
// the larger need: 5 for Healing against 8 for the modifier gives 8. The hint template holds the
// placeholder twice, so the expected text has the number twice.
TEST_F(AlchemyScreen, ASkillBelowTheFirstStepBlocksCreateAndNamesTheSkill)
{
    (void)Con::evaluateText("addAlchemyRecipe(300, 0, 302, 1); addAlchemyRecipe(301, 0, 302, 7);");
    struct Case
    {
        std::int32_t skill;
        std::uint32_t ingredient;
        std::int32_t level, modifierLevel;
        bool creatable;
        const char* hint;
    };
    // With skill 5 the base technique is satisfied (level 1) while the modifier is still at 0, so
    // the row stays blocked. Skill 9 passes both steps, 5 and 8. In the last row a level of -1
    // means that the technique has no entry in the table.
    const Case cases[] = {
        {2, WorkshopHerb, 0, 0, false, "needs 8 (8)"}, // the modifier's first step raises the need
        {5, WorkshopHerb, 1, 0, false, "needs 8 (8)"},
        {9, WorkshopHerb, 1, 1, true, nullptr},
        {9, WorkshopRoot, -1, -1, true, nullptr}, // techniques the table lacks do not block
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skill);
        // The first character stays at 2, so the second one's level is the party's best in every
        // row, even in the first, where the two tie.
        mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = c.skill;
        mAlchemy.ToggleAlchemyScreen();
        EXPECT_EQ(eval("AS_skill.text"), std::to_string(c.skill));
        pick(c.ingredient, -1);
        ASSERT_EQ(mAlchemy.slots[0].count, 1) << "a slot holds one piece of the picked stack";
        ASSERT_EQ(mAlchemy.slots[2].id, WorkshopPotion);
        // Property 5 of the result carries the base technique's level and property 7 the
        // modifier's. They are filled in on the preview already, also when the skill is too low to
        // create it.
        EXPECT_EQ(mAlchemy.slots[2].properties[5], c.level);
        EXPECT_EQ(mAlchemy.slots[2].properties[7], c.modifierLevel);
        EXPECT_EQ(mAlchemy.canCreate, c.creatable);
        EXPECT_EQ(createActive(), c.creatable);
        EXPECT_EQ(result().mShowWarning, !c.creatable);
        EXPECT_EQ(eval("AS_result.bitmapAlpha"), "128") << "half transparent until made";
        EXPECT_TRUE(visible("AS_hintbox_res"));
        if (c.hint)
        {
            EXPECT_EQ(eval("AS_hint_res.text"), c.hint);
        }

        // The console entry goes past the inactive button: nothing is made.
        (void)Con::evaluateText("alchemyCreateClick();");
        // The click function checks the skill itself and doesn't rely on the button being
        // inactive. In the last two rows it does make a potion, using one herb and then the only
        // root.
        EXPECT_EQ(mAlchemy.resultCreated, c.creatable ? 1 : 0);
        // Closing empties the slots and resets the created count, so the next row starts from a
        // fresh screen with its own skill.
        mAlchemy.ToggleAlchemyScreen();
    }
}

// While the enemies act the player's input is held: the opener does
// nothing, and on the player's turn the same call opens the screen.
TEST_F(AlchemyScreen, TheEnemiesTurnKeepsTheScreenShut)
{
    // The state is set on the shared game object, and the same console call is tried under both
    // values, so the input state alone explains the different outcome.
    CGC::get()->mInputState = CGC::InputBlocked;
    (void)Con::evaluateText("apmsToggleAlchemyScreen();");
    EXPECT_FALSE(CWindowManager::get()->getWindowState(9));
    CGC::get()->mInputState = CGC::InputFree;
    (void)Con::evaluateText("apmsToggleAlchemyScreen();");
    EXPECT_TRUE(CWindowManager::get()->getWindowState(9));
}

// Follows one potion from preview to inventory: the ingredients leave at create, the potion
// arrives at close.
TEST_F(AlchemyScreen, CreatingTakesTheIngredientsAndClosingHandsOverTheResult)
{
    (void)Con::evaluateText("addAlchemyRecipe(300, 301, 302, 0);");
    mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 5;
    (void)Con::evaluateText("apmsToggleAlchemyScreen();");
    ASSERT_TRUE(CWindowManager::get()->getWindowState(9));
    pick(WorkshopHerb, -1);
    pick(WorkshopRoot, -2);
    ASSERT_TRUE(createActive());
    (void)Con::evaluateText("alchemyCreateClick();");
    // One piece of each goes: 3 herbs become 2 and the single root becomes 0. A slot stays filled
    // while the inventory can still supply it, which is why slot 0 is set and slot 1 is not.
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopHerb, 1)), 2);
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopRoot, 1)), 0);
    EXPECT_TRUE(mAlchemy.slots[0].isSet()) << "two herbs are left";
    EXPECT_TRUE(mAlchemy.slots[1].isEmpty()) << "the last root went";
    EXPECT_FALSE(visible("AS_hintbox_ingr2"));
    EXPECT_FALSE(createActive());
    EXPECT_EQ(eval("AS_result.bitmapAlpha"), "255") << "full opacity once made";
    // The exact count compares properties as well as the id. The two plain potions from the
    // fixture lack level 1 in property 5, so they don't count here and 0 is expected.
    CInvItem made(WorkshopPotion, 1);
    made.properties[5] = 1;
    EXPECT_EQ(mPc.getItemCountExact(made), 0) << "the made potion waits in its slot";

    // The made potion still waits in its slot, but the herb alone is no
    // recipe: another create takes nothing and makes nothing.
    (void)Con::evaluateText("alchemyCreateClick();");
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopHerb, 1)), 2);
    EXPECT_EQ(mPc.getItemCountExact(made), 0);

    (void)Con::evaluateText("apmsToggleAlchemyScreen();");
    EXPECT_FALSE(CWindowManager::get()->getWindowState(9));
    EXPECT_EQ(mPc.getItemCountExact(made), 1);
    // This toggle opens the screen again, to show that neither the leftover herb nor the made
    // potion survived the close. The fixture's destructor closes it.
    mAlchemy.ToggleAlchemyScreen();
    for (const CInvItem& slot : mAlchemy.slots)
        EXPECT_TRUE(slot.isEmpty());
    EXPECT_EQ(mAlchemy.resultCreated, 0);
}

TEST_F(AlchemyScreen, APartyOfOneBrewsWithItsOwnSkillAndIngredients)
{
    // The second member leaves with the better skill: the one left brews
    // with its own, and what it makes comes back to it.
    CPartySystem::get()->removeMemberFromParty(mSecond.getID());
    // The absent member gets 9 so that a wrong lookup would show in the label. The potion could
    // not reveal it, because skills 5 and 9 both give Healing level 1.
    mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 9;
    mPc.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 5;
    (void)Con::evaluateText("addAlchemyRecipe(300, 301, 302, 0);");
    (void)Con::evaluateText("apmsToggleAlchemyScreen();");
    ASSERT_TRUE(CWindowManager::get()->getWindowState(9));
    EXPECT_EQ(eval("AS_skill.text"), "5");
    pick(WorkshopHerb, -1);
    pick(WorkshopRoot, -2);
    ASSERT_TRUE(createActive());
    (void)Con::evaluateText("alchemyCreateClick();");
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopHerb, 1)), 2);
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopRoot, 1)), 0);
    (void)Con::evaluateText("apmsToggleAlchemyScreen();");
    CInvItem made(WorkshopPotion, 1);
    made.properties[5] = 1;
    EXPECT_EQ(mPc.getItemCountExact(made), 1);
    EXPECT_EQ(mSecond.getItemCountExact(made), 0);
}

TEST_F(AlchemyScreen, ABrewerCarryingPastItsLimitStillGetsWhatItMade)
{
    // Nothing bounds what a character carries but the weight it is shown:
    // the made potion is handed over, not dropped, and the weight says so.
    InvItemInfo stone = makeItemInfo(1500, ItemType::Material);
    // Ten stones of 50 add 500 to the load, and the ASSERT below confirms that this exceeds the
    // limit; without it the test would prove nothing about an overloaded character.
    stone.weight = 50.0f;
    loadRecords({stone});
    mPc.getInventory().add(CInvItem(1500, 10));
    ASSERT_GT(mPc.getWeight(), mPc.getMaxWeight());
    mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 5;
    (void)Con::evaluateText("addAlchemyRecipe(300, 301, 302, 0);");
    mAlchemy.ToggleAlchemyScreen();
    const float before = mPc.getWeight();
    // The expected text is built from the live weights with one decimal each, so the check doesn't
    // depend on the weights of the fixture's other items.
    EXPECT_EQ(eval("AS_weight.text"),
              String::format("%3.1f/%3.1f", double(before), double(mPc.getMaxWeight())).c_str());
    pick(WorkshopHerb, -1);
    pick(WorkshopRoot, -2);
    ASSERT_TRUE(createActive());
    mAlchemy.create();
    mAlchemy.ToggleAlchemyScreen();
    CInvItem made(WorkshopPotion, 1);
    made.properties[5] = 1;
    // The potion has arrived and all ten stones are still there, so nothing was pushed out to make
    // room for it.
    EXPECT_EQ(mPc.getItemCountExact(made), 1);
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(1500, 1)), 10);
}

// The root leaves the inventory after both slots were filled, so the slots still show a valid
// recipe. Create has to check the stock for both ingredients before it takes either; taking the
// herb first would leave 2 instead of 3.
TEST_F(AlchemyScreen, CreateTakesNothingWhenAnIngredientIsNoLongerHeld)
{
    (void)Con::evaluateText("addAlchemyRecipe(300, 301, 302, 0);");
    mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 5;
    mAlchemy.ToggleAlchemyScreen();
    pick(WorkshopHerb, -1);
    pick(WorkshopRoot, -2);
    mPc.removeInvItem(CInvItem(WorkshopRoot, 1));
    mAlchemy.create();
    EXPECT_EQ(mAlchemy.resultCreated, 0);
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopHerb, 1)), 3);
}

TEST_F(AlchemyScreen, ListsAlchemyItemsInAColumn)
{
    mPc.getInventory().add(CInvItem(WorkshopJunk, 1));
    mAlchemy.ToggleAlchemyScreen();
    EXPECT_TRUE(mLog.contains("Warning: CInvManager::typeMatchesFilter() - unknown item type: 20"));
    struct Case
    {
        const char* name;
        std::int32_t index;
        const char* count;
    };
    // The index is the item's place in the inventory, not its row in the list: the sword at 1 is
    // left out, so row 1 refers to item 2. A single piece shows no count.
    const Case cases[] = {{"AS_item_0", 0, "3"}, {"AS_item_1", 2, ""}, {"AS_item_2", 3, "2"}};
    for (std::size_t n = 0; n < std::size(cases); ++n)
    {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        fbItemBitmapCtrl* icon = nullptr;
        ASSERT_TRUE(Sim::findObject(c.name, icon));
        // Hovering passes the inventory index and leaving passes 10500, the empty id, which hides
        // the hint again.
        EXPECT_EQ(eval(std::string(c.name) + ".overAction"),
                  "apmsAlchemyRefreshItemHint(" + std::to_string(c.index) + ");");
        EXPECT_EQ(eval(std::string(c.name) + ".outAction"), "apmsAlchemyRefreshItemHint(10500);");
        EXPECT_STREQ(icon->getSlotText(fbItemBitmapCtrl::BottomRight), c.count);
        // The rows start at 6, 86 and 166. The last one ends at 246, and the margin of 6 below it
        // gives the holder height of 252 checked further down.
        EXPECT_EQ(icon->getPosition(), Point2I(6, 6 + 80 * std::int32_t(n)));
        EXPECT_EQ(icon->getExtent(), Point2I(188, 80));
    }
    // A fourth row would mean that the sword or the junk had been listed. Closing the screen then
    // deletes the rows, so their names are free for the next opening.
    EXPECT_EQ(Sim::lookupObject("AS_item_3"), nullptr);
    EXPECT_EQ(eval("AS_scroll_sizeholder.extent"), "200 252");
    mAlchemy.ToggleAlchemyScreen();
    EXPECT_EQ(Sim::lookupObject("AS_item_0"), nullptr);
}

TEST_F(AlchemyScreen, BadScriptIndicesHideTheHintAndChangeNothing)
{
    mAlchemy.ToggleAlchemyScreen();
    (void)Con::evaluateText("apmsAlchemyRefreshItemHint(0);");
    EXPECT_TRUE(visible("AS_hintbox_hover"));
    // The inventory has items 0 to 3, so 4 is the first index past its end, and -4 is the first
    // code past the three slots, -1 to -3. Each pass shows a valid hint first, so that the hiding
    // can be seen.
    for (const char* code : {"10500", "4", "99", "-4", "-100000"})
    {
        SCOPED_TRACE(code);
        (void)Con::evaluateText("apmsAlchemyRefreshItemHint(0);");
        (void)Con::evaluateText((std::string("apmsAlchemyRefreshItemHint(") + code + ");").c_str());
        EXPECT_FALSE(visible("AS_hintbox_hover"));
        EXPECT_EQ(eval("AS_hint_hover_desc.text"), "");
    }
    // An ingredient can be set only by a negative slot code. Zero and 5 look like plain indices
    // and -4 lies past the slots; they leave slot 0 empty.
    for (const char* code : {"5", "0", "-4"})
    {
        SCOPED_TRACE(code);
        pick(WorkshopHerb, std::atoi(code));
        EXPECT_TRUE(mLog.contains("Warning: cAS_setItem - wrong index."));
        EXPECT_TRUE(mAlchemy.slots[0].isEmpty());
    }
    mAlchemy.updateItemInfo(4, nullptr);
    EXPECT_TRUE(mLog.contains("Warning: CAlchemyManager::updateItemInfo - unknown alchemy slot to hint."));
}

// Drag positions are pairs: 1 with an index is the inventory, 0 with a negative code is a slot.
// The two recipes use the same ingredients in opposite order, so the result tells which way round
// the slots are filled.
TEST_F(AlchemyScreen, DraggedIngredientsFillTheSlotsOnePieceAndGoBack)
{
    (void)Con::evaluateText("addAlchemyRecipe(300, 301, 302, 0); addAlchemyRecipe(301, 300, 304, 0);"
                            "AlchemyScreen.add(new GuiControl(AS_drop_layer));"
                            "AlchemyScreen.add(new GuiControl(AlchemyDragPanel));");
    mSecond.getSkillEntry(CAlchemyManager::AlchemySkill)->level = 5;
    mAlchemy.ToggleAlchemyScreen();
    // The last child of a control is drawn on top. The panel was added after the drop layer, so
    // the layer is not last until a drag raises it; the lookup is repeated per call and a missing
    // layer counts as not on top.
    auto layerOnTop = []
    {
        auto* layer = dynamic_cast<GuiControl*>(Sim::lookupObject("AS_drop_layer"));
        return layer && layer->getParent()->last() == layer;
    };
    // Pick and drop run in one script call, so nothing can be checked between them. The first drag
    // below is written out in two calls for that reason.
    auto drag = [](const std::string& from, const std::string& to)
    { (void)Con::evaluateText(("apmsDragInvItem(" + from + "); apmsDropInvItem(" + to + ");").c_str()); };

    // The inventory holds herbs (0), a sword (1), a root (2) and potions (3).
    (void)Con::evaluateText("apmsDragInvItem(1, 0);");
    ASSERT_TRUE(CWindowManager::get()->isItemPicked());
    EXPECT_EQ(CWindowManager::get()->mPickedItem.count, 3) << "the whole stack hangs on the cursor";
    EXPECT_TRUE(layerOnTop());
    (void)Con::evaluateText("apmsDropInvItem(0, -1);");
    EXPECT_FALSE(CWindowManager::get()->isItemPicked());
    EXPECT_FALSE(layerOnTop());
    EXPECT_EQ(mAlchemy.slots[0].id, WorkshopHerb);
    EXPECT_EQ(mAlchemy.slots[0].count, 1) << "a slot takes one piece";

    drag("1, 1", "0, -2");
    EXPECT_TRUE(mAlchemy.slots[1].isEmpty()) << "a sword is no ingredient";
    drag("1, 2", "0, -2");
    EXPECT_EQ(mAlchemy.slots[1].id, WorkshopRoot);
    EXPECT_EQ(mAlchemy.slots[2].id, WorkshopPotion);

    // Between the ingredient slots the two swap, and the recipe follows.
    drag("0, -1", "0, -2");
    EXPECT_EQ(mAlchemy.slots[0].id, WorkshopRoot);
    EXPECT_EQ(mAlchemy.slots[1].id, WorkshopHerb);
    // Root before herb matches the second recipe, which makes junk. The swap back restores the
    // first recipe, so the create further down makes the potion.
    EXPECT_EQ(mAlchemy.slots[2].id, WorkshopJunk);
    drag("0, -1", "0, -2");
    EXPECT_EQ(mAlchemy.slots[2].id, WorkshopPotion);

    // The result is only a preview until made: it cannot be picked.
    (void)Con::evaluateText("apmsDragInvItem(0, -3);");
    EXPECT_FALSE(CWindowManager::get()->isItemPicked());
    (void)Con::evaluateText("alchemyCreateClick();");
    ASSERT_EQ(mAlchemy.resultCreated, 1);
    drag("0, -3", "1, 0");
    CInvItem made(WorkshopPotion, 1);
    made.properties[5] = 1;
    EXPECT_EQ(mPc.getItemCountExact(made), 1) << "the made potion went to the inventory";
    // Taking the made potion clears the whole screen, including the herb that was still in slot 0
    // because two herbs were left.
    EXPECT_EQ(mAlchemy.resultCreated, 0);
    for (const CInvItem& slot : mAlchemy.slots)
        EXPECT_TRUE(slot.isEmpty());

    // An ingredient dragged back to the list leaves its slot; the stack
    // itself never left the inventory.
    // The made potion went in first: the herbs moved down the list.
    std::string herbs;
    // The herbs' index is searched for because the potion's arrival changed it. An empty string
    // would leave the drag call without its second argument, hence the ASSERT after the loop.
    for (std::size_t i = 0; i < mPc.getInventory().size(); ++i)
        if (mPc.getInventory()[i].id == WorkshopHerb)
            herbs = std::to_string(i);
    ASSERT_FALSE(herbs.empty());
    drag("1, " + herbs, "0, -2");
    ASSERT_EQ(mAlchemy.slots[1].id, WorkshopHerb);
    drag("0, -2", "1, " + herbs);
    EXPECT_TRUE(mAlchemy.slots[1].isEmpty());
    // Three herbs less the one used by create. Moving the herb into a slot and back has changed
    // nothing, since a slot only refers to stock that stays in the inventory.
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopHerb, 1)), 2);
    EXPECT_EQ(CInvManager::get()->getDragSource(), CInvManager::NoDragSource);

    // Codes outside the slots pick and place nothing.
    for (const char* code : {"-4", "3", "9999"})
    {
        SCOPED_TRACE(code);
        // The first drag starts at a bad code, so nothing is picked and slot 0 gets nothing. The
        // second starts with real herbs and ends at a bad code: the cursor must be emptied all the
        // same.
        drag(std::string("0, ") + code, "0, -1");
        EXPECT_TRUE(mAlchemy.slots[0].isEmpty());
        drag("1, " + herbs, std::string("0, ") + code);
        EXPECT_FALSE(CWindowManager::get()->isItemPicked());
        EXPECT_TRUE(mAlchemy.slots[0].isEmpty());
    }
    drag("1, 9999", "0, -1");
    EXPECT_TRUE(mAlchemy.slots[0].isEmpty());
}
} // namespace alchemy_screen_test
