// The pop-up list menu's layout and the item tooltip's timing and place,
// on a headless canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/sim/simEvents.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/guiScreenTest.h"
#include "krn_common/fbHLMLTextCtrl.h"
#include "krn_common/fbTextCtrl.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace play_menu_tooltip_test
{
// Builds the right-click menu and the item tooltip from script, then drives the window manager by
// direct calls and by apms script functions, checking where the controls end up, whether they show
// and what gets logged. The menu tests hand _startPlayguiMenu a list of entries and a click point,
// which it overwrites with the corner it settled on. The tooltip tests rest on the canvas cursor
// and the simulation clock: the cursor is placed before a request whose position matters, and
// Sim::advanceTime runs the delay out. Tests that need a missing or broken control delete or
// change it after the constructor has built the full set.
class PlayMenuTooltip : public test::GuiScreenTest
{
protected:
    PlayMenuTooltip()
    {
        std::string menu = "new GuiControlProfile(PmtEntryProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
                           "new GuiControl(RightclickMenu) { new GuiControl(RM_bg);"
                           "  new GuiControl(RM_corner_lwr) { extent = \"10 6\"; };";
        // Each entry is a pair of controls numbered from 1, RM_itemN for the text and RM_item_apN
        // for the cost. The loop ends at 22, so a menu of 30 entries first fails to find
        // RM_item23.
        for (std::int32_t i = 1; i <= 22; ++i)
            menu += "new fbHLMLTextCtrl(RM_item" + std::to_string(i) +
                    ") { profile = PmtEntryProfile; position = \"4 3\"; };"
                    "new fbTextCtrl(RM_item_ap" +
                    std::to_string(i) + ") { profile = PmtEntryProfile; };";
        // Closes the RightclickMenu block opened in the first string, which makes every pair its
        // child. The text parses only once this is appended.
        menu += "};";
        Con::evaluateText(menu.c_str());
        // With this format, effect number 2 gives the text "Stuns|Bleeds". Both delay variables
        // hold 300, so the tests do not depend on which of them applies.
        Con::evaluateText(
            "new GuiControl(PG_ItemTooltip) { extent = \"100 40\"; visible = false;"
            "  new GuiMLTextCtrl(PG_ItemTooltipText) { extent = \"100 20\"; }; };"
            "$playgui_item_tooltip_format = \"<effect>|<critical_effect>\";"
            "$attack_tooltip_effect[2] = \"Stuns\"; $attack_tooltip_critical_effect[2] = \"Bleeds\";"
            "$playGui_tooltip_delay = 300; $playGui_tooltip_context_delay = 300;"
            "$pmtMain0 = \"hp\"; $pmtMain1 = \" AP\"; $combat_rotate_menu = \"Turn\";");
        // Reads the numbered $pmtMain variables, so it has to follow the script that sets them. "
        // AP" from $pmtMain1 ends up in the cost text "1 AP".
        GameLanguage::get()->loadStringCollection(String("Main Panel"), "pmtMain");
    }

    CWindowManager& windows() { return *CWindowManager::get(); }
    static GuiControl* control(const std::string& name)
    {
        return object<GuiControl>(name.c_str());
    }
    // Entry texts count from 0 while the controls count from 1, so entries(3) shows RM_item1 to
    // RM_item3 and leaves RM_item4 hidden.
    static std::vector<CWindowManager::PlayguiMenuItem> entries(std::int32_t count)
    {
        std::vector<CWindowManager::PlayguiMenuItem> items{std::size_t(count)};
        for (std::int32_t i = 0; i < count; ++i)
            items[std::size_t(i)].text = String::format("Entry %d", i);
        return items;
    }
    /// Where the canvas believes the mouse is, as its input would leave it.
    struct CursorAccess : GuiCanvas
    {
        // Naming the member through the derived struct satisfies protected access, and the
        // resulting pointer still belongs to GuiCanvas, so it applies to the real canvas without a
        // cast. No CursorAccess object is needed.
        static void set(GuiCanvas& canvas, const Point2F& point)
        {
            (canvas.*(&CursorAccess::setCursorPoint))(point);
        }
    };
    void cursor(std::int32_t x, std::int32_t y) { CursorAccess::set(*mCanvas, Point2F(float(x), float(y))); }

    // Member initialisers run before the constructor body, so the game systems already exist when
    // the body loads the string collection.
    std::unique_ptr<CGameSystems> mSystems = std::make_unique<CGameSystems>();
    test::LogCapture mLog;
};

TEST_F(PlayMenuTooltip, TheMenuOpensAboveTheClickAndLeftOfItAtTheRightEdge)
{
    // Kept as a named variable because the call writes the menu's final corner back into it.
    Point2I left(100, 500);
    windows()._startPlayguiMenu(entries(3), left);
    GuiControl* background = control("RM_bg");
    // Taken from the opened menu rather than fixed, since the background is sized to its entries.
    // Three entries again below give the same height, so it serves both position checks.
    const std::int32_t height = background->getExtent().y;
    EXPECT_GT(height, 0);
    EXPECT_EQ(background->getPosition(), Point2I(100, 500 - height));
    EXPECT_EQ(left, background->getPosition());
    EXPECT_TRUE(windows().getWindowState(WindowTable::RightclickMenu));
    EXPECT_TRUE(control("RM_item3")->isVisible());
    EXPECT_FALSE(control("RM_item4")->isVisible());

    // Close enough to the right edge that the menu's right side, not its left, has to meet the
    // click.
    Point2I right(1000, 500);
    windows()._startPlayguiMenu(entries(3), right);
    EXPECT_EQ(background->getPosition(), Point2I(1000 - background->getExtent().x, 500 - height));

    windows().closeRightclickMenu();
    EXPECT_FALSE(windows().getWindowState(WindowTable::RightclickMenu));
    EXPECT_FALSE(control("RM_item1")->isVisible());
}

TEST_F(PlayMenuTooltip, TheRotationMenuAlwaysShowsItsCost)
{
    // This menu is given no point, so its x of 200 can only come from the canvas cursor.
    cursor(200, 300);
    windows().startCombatRotateMenu(1.5f, 2.0f);
    EXPECT_STREQ(object<fbTextCtrl>("RM_item_ap1")->getText(), "1 AP");
    EXPECT_TRUE(control("RM_item_ap1")->isVisible());
    // The two floats are printed with six decimals into the script command that the entry runs.
    EXPECT_STREQ(control("RM_item1")->getDataField(StringTable::get().insert("command"), nullptr),
                 "apmsCombatRotate(1.500000, 2.000000);");
    EXPECT_EQ(control("RM_bg")->getPosition().x, 200);
}

TEST_F(PlayMenuTooltip, MoreEntriesThanControlsShowTheFirstAndAMissingBackgroundKeepsItClosed)
{
    Point2I at(100, 600);
    windows()._startPlayguiMenu(entries(30), at);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::_startPlayguiMenu - playgui menu control not found RM_item23. "
                              "Probably reached menu items limit."));
    EXPECT_TRUE(control("RM_item22")->isVisible());
    windows().closeRightclickMenu();

    // Without the background there is nothing to place, so the window state has to stay closed as
    // well.
    Con::evaluateText("RM_bg.delete();");
    windows()._startPlayguiMenu(entries(2), at);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::_startPlayguiMenu - couldn't find a bg object"));
    EXPECT_FALSE(windows().getWindowState(WindowTable::RightclickMenu));

    windows().StartHandslotMenu(10);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::StartHandslotMenu - invalid slot."));
}

TEST_F(PlayMenuTooltip, MissingControlsAreReportedAndChangeNothing)
{
    // Removes one control from each feature: the first menu entry, whose profile the menu needs,
    // and the tooltip's text control.
    Con::evaluateText("RM_item1.delete(); PG_ItemTooltipText.delete();");
    Point2I at(100, 600);
    windows()._startPlayguiMenu(entries(2), at);
    EXPECT_TRUE(
        mLog.contains("Warning: CWindowManager::_startPlayguiMenu - couldn't find control profile for the list item."));
    EXPECT_FALSE(windows().getWindowState(WindowTable::RightclickMenu));

    // Moves the clock off 0, because a request stores the current time and 0 means none. At time 0
    // the last check would pass even if a request had been made.
    Sim::advanceTime(50);
    Con::evaluateText("apmsShowItemTooltip(2, false);");
    EXPECT_TRUE(mLog.contains("Warning: capmsShowItemTooltip - gui ctrl is not found."));
    EXPECT_EQ(windows().mTooltipRequestTime, 0) << "no request without the text";
}

TEST_F(PlayMenuTooltip, AnEntryProfileWithoutAFontKeepsTheMenuClosed)
{
    // Only the first entry's profile changes, and that alone keeps the menu closed. Size 0 yields
    // no font.
    Con::evaluateText("new GuiControlProfile(PmtNoFontProfile) { fontType = \"GuiTest\"; fontSize = 0; };"
                      "RM_item1.setProfile(PmtNoFontProfile);");
    Point2I at(100, 600);
    windows()._startPlayguiMenu(entries(2), at);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::_startPlayguiMenu - couldn't find font profile for the list "
                              "item, profile name is PmtNoFontProfile"));
    EXPECT_FALSE(windows().getWindowState(WindowTable::RightclickMenu));
    // The point is written back only when the menu opens, so a refused menu leaves the caller's
    // value as it was.
    EXPECT_EQ(at, Point2I(100, 600));
}

TEST_F(PlayMenuTooltip, ClosingTheContextMenuHidesItsEntries)
{
    // Stands in for the game's move map. The recorded push shows that closing the context menu
    // puts the map back in use.
    Con::evaluateText("new ScriptObject(moveMap); function moveMap::push(%this) { $pmtPushed = 1; }"
                      "new GuiControl(GM_analyze_AI); new GuiControl(GM_set_PC); new GuiControl(GM_talk);"
                      "new GuiControl(GM_openclose); new GuiControl(GM_loot);");
    windows().setWindowState(WindowTable::GameMenu, true);
    windows().closeGameContextMenu();
    for (const char* name : {"GM_analyze_AI", "GM_set_PC", "GM_talk", "GM_openclose", "GM_loot"})
        EXPECT_FALSE(control(name)->isVisible()) << name;
    EXPECT_FALSE(windows().getWindowState(WindowTable::GameMenu));
    EXPECT_STREQ(Con::getVariableText("$pmtPushed"), "1");
    Con::evaluateText("$pmtPushed = \"\";");
}

TEST_F(PlayMenuTooltip, TheTooltipWaitsForItsDelayAndFollowsAtOnceWhileShown)
{
    cursor(200, 300);
    Con::evaluateText("apmsShowItemTooltip(2, true);");
    EXPECT_EQ(object<GuiMLTextCtrl>("PG_ItemTooltipText")->getTextUtf8(), "Stuns|Bleeds");
    Sim::advanceTime(100);
    Con::evaluateText("apmsHideItemTooltip();");
    Sim::advanceTime(400);
    EXPECT_FALSE(control("PG_ItemTooltip")->isVisible()) << "left before the delay";
    EXPECT_FALSE(windows().mItemTooltipShown);

    Con::evaluateText("apmsShowItemTooltip(2, true);");
    // 350 is past the delay of 300, so the request just made has come due.
    Sim::advanceTime(350);
    GuiControl* tooltip = control("PG_ItemTooltip");
    EXPECT_TRUE(tooltip->isVisible());
    const std::int32_t height = tooltip->getExtent().y;
    // The lower left corner sits 2 right of the cursor and 2 above it.
    EXPECT_EQ(tooltip->getPosition(), Point2I(202, 300 - height - 2));

    cursor(1000, 400);
    Con::evaluateText("apmsShowItemTooltip(2, false);");
    // No time has passed since the request, so the shown tooltip moved without a new delay. On the
    // left side its width of 100 is subtracted with no gap of 2, giving x 900.
    EXPECT_EQ(tooltip->getPosition(), Point2I(1000 - 100, 400 - height - 2)) << "at once, left of the cursor";

    // Index -1 keeps the text already set. Had it been built again from effect 2, it would now
    // begin with "Other".
    Con::evaluateText("$attack_tooltip_effect[2] = \"Other\"; apmsShowItemTooltip(-1, false);");
    EXPECT_EQ(object<GuiMLTextCtrl>("PG_ItemTooltipText")->getTextUtf8(), "Stuns|Bleeds");
    Con::evaluateText("apmsHideItemTooltip();");
}

TEST_F(PlayMenuTooltip, TheTooltipStaysAwayWhileAScreenOtherThanTheMenuIsOpen)
{
    Sim::advanceTime(50); // a request at simulation time 0 would read as none
    windows().setWindowState(WindowTable::InventoryScreen, true);
    Con::evaluateText("apmsShowItemTooltip(2, false);");
    Sim::advanceTime(400);
    EXPECT_FALSE(control("PG_ItemTooltip")->isVisible());

    windows().setWindowState(WindowTable::InventoryScreen, false);
    windows().setWindowState(WindowTable::RightclickMenu, true);
    // No new request is made here: the one from under the inventory screen is still pending and
    // long due, so a render call is enough to show it.
    Con::evaluateText("apmsRenderItemTooltip();");
    EXPECT_TRUE(control("PG_ItemTooltip")->isVisible());
    Con::evaluateText("apmsHideItemTooltip();");
    EXPECT_FALSE(control("PG_ItemTooltip")->isVisible());
}
} // namespace play_menu_tooltip_test
