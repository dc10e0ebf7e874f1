/*
 * Runs popup menus without a window system, feeding choices in through handleSelect, a chooser
 * callback or the menu command event, and reading the outcome back from script. For each test the
 * fixture starts the script engine and Sim and defines a script onSelectItem that stores its
 * arguments in $selPos and $selText and counts its calls in $selCount. Those globals are the trace
 * a selection leaves, and the tests reset or compare them. Deleting a menu deletes its submenus
 * too, so a test that builds a tree normally deletes just its root. Refusals show up as return
 * values, unchanged item counts and captured log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simSet.h"
#include "gui/core/guiCanvas.h"
#include "platform/menus/menuBar.h"
#include "platform/menus/popupMenu.h"
#include "platform/platformState.h"
#include "support/logCapture.h"

namespace
{
class PopupMenuTest : public ::testing::Test
{
protected:
    PopupMenuTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // Records what the menus hand to the script.
        Con::evaluateText("function PopupMenu::onSelectItem(%this, %pos, %text)"
                          "{ $selPos = %pos; $selText = %text; $selCount++; return true; }");
        // The globals get known values, so a test that expects no selection can compare $selCount
        // with "0". The C++ calls name them without the dollar sign.
        Con::setVariableText("selPos", "");
        Con::setVariableText("selText", "");
        Con::setVariableText("selCount", "0");
    }
    ~PopupMenuTest() override
    {
        // The chooser is set on the class, not on one menu, and PopupChoiceComesFromTheChooser
        // installs a lambda that refers to its own locals. Clearing it here keeps later tests from
        // calling into a finished one.
        NativeMenu::setChooser({});
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    PopupMenu* makeMenu(bool popup = false)
    {
        auto* menu = new PopupMenu;
        // The field is set by name, and before addToSim, so the menu is already a popup when it is
        // registered.
        if (popup)
            menu->setDataField(StringTable::get().insert("isPopup"), nullptr, "1");
        EXPECT_TRUE(menu->addToSim());
        return menu;
    }

    // Joins the last position and text into one comparable string, such as "0|Cut". The
    // std::string around the first part makes the plus signs join strings instead of adding to
    // pointers.
    std::string selected()
    {
        return std::string(Con::getVariableText("selPos")) + "|" + Con::getVariableText("selText");
    }
};
} // namespace

TEST_F(PopupMenuTest, CommandIdsFollowTheMenuIdAndTheItemCounter)
{
    PopupMenu* menus[4];
    for (auto& menu : menus)
        menu = makeMenu();
    // A command id is the menu id times 100 plus a counter that starts at 1. With menu id 5 the
    // base is 500, the first item gets 501, and the first item of menus[3], whose menu id is 8,
    // gets 801, which is base + 301.
    const std::int32_t base = static_cast<std::int32_t>(menus[0]->getMenuData().menuId) * 100;
    EXPECT_EQ(menus[3]->getMenuData().menuId, menus[0]->getMenuData().menuId + 3);
    const struct
    {
        PopupMenu* menu;
        std::int32_t expected;
    } cases[] = {
        {menus[0], base + 1},   {menus[0], base + 2},   {menus[0], base + 3},
        {menus[3], base + 301}, {menus[3], base + 302},
    };
    // The rows have to run in table order, since each insertion advances the counter of its menu
    // and the next expected id builds on it.
    for (const auto& c : cases)
        EXPECT_EQ(c.menu->insertItem(-1, "Item", ""), c.expected);
    // Submenu then item: consecutive ids, never shared.
    const std::int32_t subId = menus[1]->insertSubMenu(-1, "Sub", menus[2]);
    EXPECT_EQ(menus[1]->insertItem(-1, "After", ""), subId + 1);
    EXPECT_EQ(menus[0]->getItemCount(), 3);
    menus[0]->deleteObject();
    menus[1]->deleteObject(); // deletes menus[2] with it
    menus[3]->deleteObject();
}

TEST_F(PopupMenuTest, SubmenuAddedTwiceIsRefused)
{
    PopupMenu* menu = makeMenu();
    PopupMenu* sub = makeMenu();
    test::LogCapture log;
    EXPECT_GT(menu->insertSubMenu(0, "Sub", sub), 0);
    EXPECT_EQ(menu->insertSubMenu(1, "Again", sub), -1);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "PopupMenu::insertSubMenu - Attempting to add submenu twice"));
    EXPECT_EQ(menu->getItemCount(), 1);
    // The id is copied as text while the submenu exists. After the delete the pointer may not be
    // used, so the lookup by id is what shows that the object is gone.
    const std::string subId = sub->getIdString();
    menu->deleteObject();
    EXPECT_EQ(Sim::lookupObject(subId.c_str()), nullptr) << "deleting a menu deletes its submenus";
}

TEST_F(PopupMenuTest, AMenuCannotBeInsideItsOwnTree)
{
    PopupMenu* top = makeMenu();
    PopupMenu* middle = makeMenu();
    PopupMenu* bottom = makeMenu();
    ASSERT_GT(top->insertSubMenu(0, "Middle", middle), 0);
    ASSERT_GT(middle->insertSubMenu(0, "Bottom", bottom), 0);
    test::LogCapture log;
    // The pairs would close loops of one, two and three menus: top in itself, top in middle, and
    // top in bottom, which already lies below both. All three have to be refused, so the check
    // must look further than the direct parent.
    for (auto [parent, child] : {std::pair{top, top}, std::pair{middle, top}, std::pair{bottom, top}})
    {
        // Without the clear, the error of the first pair would satisfy the check for the other
        // two.
        log.clear();
        EXPECT_EQ(parent->insertSubMenu(-1, "Loop", child), -1);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "PopupMenu::insertSubMenu - A menu cannot be a submenu of itself"));
    }
    EXPECT_EQ(bottom->getItemCount(), 0);
    // Walks over the tree still end (no item of it has this id: ids count
    // up from 1 across the process).
    EXPECT_FALSE(top->canHandleID(0x7FFFFFFF));
    const std::string bottomId = bottom->getIdString();
    top->deleteObject();
    EXPECT_EQ(Sim::lookupObject(bottomId.c_str()), nullptr);
}

TEST_F(PopupMenuTest, ChoosingAnItemRaisesOnSelectItemWithItsWholeText)
{
    PopupMenu* menu = makeMenu();
    menu->insertItem(0, "New", "");
    // The returned command id is what handleSelect takes; it finds the item's position, 1, from
    // it. The text handed to script is the label, a tab and the accelerator.
    const std::int32_t id = menu->insertItem(1, "Open", "ctrl o");
    EXPECT_TRUE(menu->handleSelect(static_cast<std::uint32_t>(id)));
    EXPECT_EQ(selected(), "1|Open\tctrl o");

    // A greyed item chosen without text raises nothing; with a text it does.
    Con::setVariableText("selCount", "0");
    menu->enableItem(1, false);
    EXPECT_FALSE(menu->handleSelect(static_cast<std::uint32_t>(id)));
    EXPECT_STREQ(Con::getVariableText("selCount"), "0");
    EXPECT_TRUE(menu->handleSelect(static_cast<std::uint32_t>(id), "given"));
    EXPECT_EQ(selected(), "1|given");

    // checkItem replaces the whole state: the greyed item comes back enabled.
    menu->checkItem(1, true);
    // The item was disabled above, and checkItem alone makes the next handleSelect without text
    // succeed again.
    EXPECT_TRUE(menu->isItemChecked(1));
    EXPECT_TRUE(menu->handleSelect(static_cast<std::uint32_t>(id)));

    test::LogCapture log;
    EXPECT_FALSE(menu->handleSelect(99999));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "PopupMenu::handleSelect - Could not find menu item position for ID 99999 ... this "
                     "shouldn't happen!"));
    menu->deleteObject();
}

TEST_F(PopupMenuTest, AcceleratorBindings)
{
    PopupMenu* menu = makeMenu();
    const std::int32_t first = menu->insertItem(-1, "Save", "ctrl s");
    menu->insertItem(-1, "Save too", "ctrl s"); // same key: no binding
    menu->insertItem(-1, "", "shift a");        // a separator still binds
    // This is a reference to the menu's own list, so the checks further down see the effect of
    // each later edit. Three items were inserted, but the repeated "ctrl s" added nothing, which
    // leaves two bindings.
    auto& bindings = menu->getMenuData().accelerators;
    ASSERT_EQ(bindings.size(), 2u);
    // The binding carries the command id of its item. Letters count up from 33 for 'a', so 's' is
    // 18 + 33 = 51, and "ctrl" sets the two modifier bits 0x0C.
    EXPECT_EQ(bindings[0], (AcceleratorBinding{static_cast<std::uint32_t>(first), 0x0C, 10, 's' - 'a' + 33}));
    EXPECT_EQ(bindings[1].modifiers, 0x03);

    // setItem replaces the item's binding.
    EXPECT_TRUE(menu->setItem(0, "Save", "alt 1"));
    // The binding is replaced in place: the command id and the list position stay, and the
    // modifiers and key change.
    EXPECT_EQ(bindings[0], (AcceleratorBinding{static_cast<std::uint32_t>(first), 0x30, 10, 24}));
    // Three items make 0 to 2 the valid positions, and these two calls lie just outside. Here -1
    // is refused, while insertItem takes it as a request to append.
    EXPECT_FALSE(menu->setItem(-1, "x", ""));
    EXPECT_FALSE(menu->setItem(3, "x", ""));

    test::LogCapture log;
    // An accelerator that cannot be parsed costs the item its binding, not its place: the
    // insertion still returns an id, and the list stays at two.
    EXPECT_GT(menu->insertItem(-1, "Odd", "ctrl nosuchkey"), 0);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "PopupMenu::insertItem - Could not create event descriptor for accelerator \"ctrl "
                     "nosuchkey\""));
    EXPECT_EQ(bindings.size(), 2u);

    // Removing the item drops its binding.
    menu->removeItem(0);
    // What remains is the binding of the "shift a" separator.
    EXPECT_EQ(bindings.size(), 1u);
    menu->deleteObject();
}

TEST_F(PopupMenuTest, TheHundredthItemIsRefused)
{
    PopupMenu* menu = makeMenu();
    for (std::uint32_t i = 0; i < PopupMenu::MaxItems; ++i)
        ASSERT_GT(menu->insertItem(-1, "x", ""), 0);
    test::LogCapture log;
    // Each menu has 100 ids and its counter starts at 1. A hundredth item would get menuId * 100 +
    // 100, which is already the base of the next menu id, so insertion stops at 99.
    EXPECT_EQ(menu->insertItem(-1, "x", ""), -1);
    EXPECT_EQ(menu->getItemCount(), 99);
    EXPECT_FALSE(log.lines().empty());
    // Every item handed out is routed back to this menu.
    EXPECT_TRUE(menu->canHandleID(menu->getMenuData().menuId * 100 + 99));
    menu->deleteObject();
}

TEST_F(PopupMenuTest, PopupChoiceComesFromTheChooser)
{
    GuiCanvas canvas;
    NativeMenuHost host;
    // Popup positions are relative to the canvas, and the host's client origin is added before the
    // chooser sees them: 100 + 10 gives 110 and 200 + 20 gives 220.
    host.clientOriginX = 100;
    host.clientOriginY = 200;
    canvas.setMenuHost(&host);
    PopupMenu* menu = makeMenu(true);
    const std::int32_t id = menu->insertItem(-1, "Cut", "");

    // Headless: cancelled, nothing raised.
    menu->showPopup(&canvas, 10, 20);
    EXPECT_STREQ(Con::getVariableText("selCount"), "0");

    std::int32_t seenX = 0, seenY = 0;
    std::uint8_t dialogOpenWhileShown = 0;
    NativeMenu::setChooser(
        [&](const NativeMenu&, std::int32_t x, std::int32_t y)
        {
            seenX = x;
            seenY = y;
            // The flag is sampled inside the callback, because that is the one moment at which the
            // menu is up.
            dialogOpenWhileShown = Platform::getState().nativeDialogOpen;
            // The returned command id counts as the user's choice and ends in onSelectItem. "Cut"
            // has no accelerator, so its text has no tab.
            return static_cast<std::uint32_t>(id);
        });
    menu->showPopup(&canvas, 10, 20);
    EXPECT_EQ(seenX, 110);
    EXPECT_EQ(seenY, 220);
    EXPECT_EQ(selected(), "0|Cut");
    // The menu counts as a native dialog while it is up, and not after.
    EXPECT_EQ(dialogOpenWhileShown, 1);
    EXPECT_EQ(Platform::getState().nativeDialogOpen, 0);

    test::LogCapture log;
    menu->showPopup(nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "PopupMenu::showPopup - Invalid canvas supplied!"));
    menu->deleteObject();
}

TEST_F(PopupMenuTest, MenuBarCommandsReachTheAttachedMenu)
{
    auto* canvas = new GuiCanvas;
    ASSERT_TRUE(canvas->addToSim());
    NativeMenuHost host;
    canvas->setMenuHost(&host);
    PopupMenu* menu = makeMenu();
    const std::int32_t id = menu->insertItem(-1, "Quit", "ctrl q");
    // Attaching creates the host's native bar, makes it the shown menu and hands the item's
    // accelerator to the host.
    menu->attachToMenuBar(canvas, 0, "File");
    ASSERT_NE(host.getMenuBar(), nullptr);
    EXPECT_EQ(host.getShownMenu(), host.getMenuBar());
    EXPECT_EQ(menu->getPosOnMenuBar(), 0);
    EXPECT_EQ(host.getAccelerators().size(), 1u);

    // The flag is static and may still be set from an earlier command, so it is cleared to tie the
    // check to this trigger.
    PopupMenu::smMenuCommandHandled = false;
    // The command goes out as an event with the menu's tag and the command id, not as a call on
    // the menu, so this covers the route by which an attached menu picks out its own commands.
    PopupMenu::popupMenuEvent().trigger(menu->getMenuTag(), static_cast<std::uint32_t>(id));
    EXPECT_TRUE(PopupMenu::smMenuCommandHandled);
    EXPECT_EQ(selected(), "0|Quit\tctrl q");

    menu->removeFromMenuBar();
    EXPECT_EQ(menu->getPosOnMenuBar(), -1);
    EXPECT_TRUE(host.getAccelerators().empty());
    EXPECT_FALSE(menu->isAttached());
    // The canvas holds a pointer to the host on this stack frame, so both objects are deleted
    // before the test returns.
    menu->deleteObject();
    canvas->deleteObject();
}

TEST_F(PopupMenuTest, MenuBarInsertClampsThePosition)
{
    auto* bar = new MenuBar;
    ASSERT_TRUE(bar->addToSim());
    PopupMenu* members[3];
    for (auto& member : members)
    {
        member = makeMenu();
        bar->addObject(member);
    }
    PopupMenu* late = makeMenu();
    // The bar has three members, so 100 lies past the end and becomes an append; -5 below becomes
    // the front. Neither is refused, and the size reaches 5.
    bar->insertAt(late, 100);
    EXPECT_EQ(bar->last(), late);
    PopupMenu* early = makeMenu();
    bar->insertAt(early, -5);
    EXPECT_EQ(bar->first(), early);
    EXPECT_EQ(bar->size(), 5u);
    // Unlike a menu with its submenus, the bar does not delete its members, so each one is deleted
    // by hand afterwards.
    bar->deleteObject();
    for (auto* member : members)
        member->deleteObject();
    late->deleteObject();
    early->deleteObject();
}

TEST_F(PopupMenuTest, ScriptMethods)
{
    // The answers are kept in globals because $m is deleted at the end of the script, and $s goes
    // with it as its submenu. The name that resolves to no menu gives -1, uses no place and leaves
    // the count at 3.
    Con::evaluateText("$m = new PopupMenu(); $s = new PopupMenu();"
                      "$a = $m.insertItem(0, \"A\"); $b = $m.insertSubMenu(1, \"S\", $s);"
                      "$c = $m.insertItem(2, \"C\", \"ctrl c\");"
                      "$bad = $m.insertSubMenu(3, \"X\", \"noSuchMenu\");"
                      "$count = $m.getItemCount();"
                      "$m.checkItem(0, true); $checked = $m.isItemChecked(0);"
                      "$m.delete();");
    // The first id depends on how many menus the process has made so far, so the others are
    // checked relative to it.
    const std::int32_t a = Con::getVariableInt("a");
    EXPECT_EQ(Con::getVariableInt("b"), a + 1);
    EXPECT_EQ(Con::getVariableInt("c"), a + 2);
    EXPECT_EQ(Con::getVariableInt("bad"), -1);
    EXPECT_EQ(Con::getVariableInt("count"), 3);
    EXPECT_TRUE(Con::getVariableBool("checked"));
}

TEST_F(PopupMenuTest, BadPositionsAndDeletedSubmenus)
{
    PopupMenu* menu = makeMenu();
    PopupMenu* sub = makeMenu();
    EXPECT_GT(menu->insertItem(1000, "Far", ""), 0); // appended
    // A negative position other than -1 is accepted too. "Far" ends up at 0 and "Sub" at 1.
    EXPECT_GT(menu->insertSubMenu(-7, "Sub", sub), 0);
    EXPECT_EQ(menu->getItemCount(), 2);
    // With two items the positions 5, -1, 9, -2 and 42 match nothing, so these calls must leave
    // both items alone.
    menu->removeItem(5);
    menu->removeItem(-1);
    menu->enableItem(9, false);
    menu->checkItem(-2, true);
    menu->checkRadioItem(3, 1, 2);
    EXPECT_FALSE(menu->isItemChecked(42));
    EXPECT_EQ(menu->getItemCount(), 2);
    // A submenu deleted on its own leaves its entry behind, harmless.
    sub->deleteObject();
    // The list of submenus forgets the deleted object, while the item that led to it still counts
    // until removeItem(1) takes it out.
    EXPECT_EQ(menu->getSubmenus()->size(), 0u);
    menu->removeItem(1);
    EXPECT_EQ(menu->getItemCount(), 1);
    menu->deleteObject();
}
