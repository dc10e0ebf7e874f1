/*
 * Checks a saved game's list item: the date line it prints, the fill behind it, and what a click
 * does to the selection, the save name and the load button. The fixture fixes the time zone and
 * puts up the SL_save_name control that a click writes to, and item() builds items with a title
 * and marks. The selection is shared between items and read through static functions, so choosing
 * one item releases another, and deleting the chosen one must clear it. The last test also sets up
 * game systems, because a running ironman game changes what a click does.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "gui/controls/guiTextCtrl.h"
#include "gui/guiScreenTest.h"
#include "krn_common/fbSaveItemCtrl.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/gameController.h"
#include "support/gfxDrawText.h"

namespace
{
// Local time is UTC for the length of a test.
class SaveItemUtcZone
{
public:
    SaveItemUtcZone()
    {
        // The value is copied into a string, since the setenv() below may invalidate the text
        // getenv() returned.
        if (const char* tz = std::getenv("TZ"))
            mPrevious = tz;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own copy of the zone; tzset() makes it read TZ again.
        tzset();
    }
    ~SaveItemUtcZone()
    {
        // An unset TZ is not the same as an empty one, so a variable that was absent is removed
        // again instead of being set to "".
        if (mPrevious)
            setenv("TZ", mPrevious->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> mPrevious;
};

class FbSaveItemCtrlTest : public test::GuiScreenTest
{
protected:
    FbSaveItemCtrlTest()
    {
        // The fill colour is the one the selected, unmarked item is expected to show. The text
        // "start" is a marker: finding it after a click proves that no title was copied.
        Con::evaluateText("GuiDefaultProfile.fillColor = \"0 0 0 255\";"
                          "new GuiTextCtrl(SL_save_name) { text = \"start\"; };");
        mCanvas->addObject(object<GuiControl>("SL_save_name"));
    }
    // The 300 x 60 extent enters the drawn coordinates checked below, so changing it changes those
    // numbers.
    fbSaveItemCtrl* item(const char* name, const char* title, bool problem = false, bool caution = false)
    {
        auto* control = onScreen<fbSaveItemCtrl>(name, std::string("new fbSaveItemCtrl(") + name +
                                                           ") { extent = \"300 60\"; };");
        SavefileInfo info;
        info.title = title;
        control->setInfo(info, problem, caution);
        return control;
    }
    static std::string saveName() { return object<GuiTextCtrl>("SL_save_name")->getText(); }
    // As a member it is set up before the fixture's constructor body and undone when the test's
    // fixture is destroyed.
    SaveItemUtcZone mZone;
};
} // namespace

TEST_F(FbSaveItemCtrlTest, TheDateLineReadsDayMonthYearAndTime)
{
    // 1262303940 is one minute before midnight at the end of 2009 in UTC, so another zone would
    // change even the year. An empty mode drops the comma as well, and a time of 0 is an ordinary
    // date, not a missing one.
    const struct
    {
        std::int64_t time;
        const char* mode;
        const char* line;
    } cases[] = {
        {1262303940, "Normal", "31/12/09  23:59, Normal"},
        {1614935220, "", "05/03/21  09:07"},
        {0, "Hard, ironman", "01/01/70  00:00, Hard, ironman"},
        // Times no calendar holds read as the zero date rather than wrapping.
        {INT64_MAX, "", "00/01/00  00:00"},
        {INT64_MIN, "", "00/01/00  00:00"},
    };
    for (const auto& c : cases)
    {
        SavefileInfo info;
        info.time = c.time;
        info.modeText = c.mode;
        EXPECT_EQ(std::string(fbSaveItemCtrl::dateLine(info).c_str()), c.line);
    }
}

TEST_F(FbSaveItemCtrlTest, FillsFollowTheSelectionAndTheMarks)
{
    // No fill means that fillColor() returns false. With both marks set the problem colour wins,
    // and a selected item with a problem gets a colour of its own.
    const struct
    {
        bool selected, problem, caution;
        std::optional<ColorI> fill;
    } cases[] = {
        {false, false, false, std::nullopt},
        {true, false, false, ColorI(0, 0, 0, 255)},
        {false, true, true, fbSaveItemCtrl::ProblemColor},
        {false, false, true, fbSaveItemCtrl::CautionColor},
        {true, true, false, ColorI(78, 19, 19, 192)},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // The items of earlier rows stay on screen, so each one needs its own name.
        const std::string name = "siFill" + std::to_string(n++);
        fbSaveItemCtrl* control = item(name.c_str(), "t", c.problem, c.caution);
        control->setSelected(c.selected);
        ColorI fill;
        EXPECT_EQ(control->fillColor(fill), c.fill.has_value()) << name;
        if (c.fill)
        {
            EXPECT_EQ(fill, *c.fill) << name;
        }
    }
    // The box: its outline, the fill inset by one pixel, then the three lines.
    fbSaveItemCtrl* drawn = item("siDrawn", "Title");
    drawn->setSelected(true);
    const std::size_t before = mDevice->draws.size();
    // At (10, 20) with an extent of 300 x 60 the box reaches (309, 79). One pixel in on each side
    // gives the fill 11,21 to 308,78. "text 5" is the five letters of "Title".
    drawn->onRender(Point2I(10, 20), RectI(0, 0, 1024, 768));
    const std::string out = test::drawsText(*mDevice, before);
    EXPECT_NE(out.find("fill 11,21-308,78 0,0,0"), std::string::npos) << out;
    EXPECT_NE(out.find("text 5 at 21,27"), std::string::npos) << out;
}

TEST_F(FbSaveItemCtrlTest, SelectingCopiesTheTitleOnceAndMovesTheSelection)
{
    // Quotes, a backslash and a whole statement in the title: it has to reach the text control
    // unchanged, not end a script string early or run the echo.
    const char* title = "He said \"hi\" \\ left; echo(\"x\");";
    fbSaveItemCtrl* a = item("siA", title);
    fbSaveItemCtrl* b = item("siB", "second");
    a->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(saveName(), title);
    EXPECT_EQ(fbSaveItemCtrl::selectedItem(), a);
    // Stands in for a name the player typed, which a second click on the same item must not
    // overwrite.
    Con::evaluateText("SL_save_name.setText(\"typed\");");
    a->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(saveName(), "typed") << "clicking the selected item evaluates nothing";

    b->onMouseDown(GuiInputEvent{});
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(fbSaveItemCtrl::selectedItem(), b);
    EXPECT_STREQ(fbSaveItemCtrl::selectedInfo()->title.c_str(), "second");

    // The shared selection has to let go of a deleted item, so both static getters return null
    // afterwards.
    Con::evaluateText("siB.delete();");
    EXPECT_EQ(fbSaveItemCtrl::selectedItem(), nullptr);
    EXPECT_EQ(fbSaveItemCtrl::selectedInfo(), nullptr);
}

TEST_F(FbSaveItemCtrlTest, InARunningIronmanGameOnlyTheLoadButtonFollows)
{
    CGameSystems systems;
    CGC::get()->mIronMan = true;
    CGC::get()->mPlaythroughId = 77;
    Con::evaluateText("new GuiControl(SL_button_load);");
    auto* load = object<GuiControl>("SL_button_load");
    // The running game is ironman with id 77. Only a save that is ironman and has that same id
    // leaves the load button off; another id, or the same id without ironman, turns it on. In
    // these three rows the name stays "start".
    const struct
    {
        bool ironman;
        std::int32_t gameId;
        bool failed;
        bool loadActive;
        const char* saveName;
    } cases[] = {
        {true, 77, false, false, "start"},
        {true, 5, false, true, "start"},
        {false, 77, false, true, "start"},
        // A failed ironman game is no running one: the title is copied and
        // the button left alone.
        {true, 77, true, false, "slot"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        CGC::get()->mIronManFailed = c.failed;
        // Both controls go back to a known state, so a row can't pass on what the previous one
        // left.
        Con::evaluateText("SL_save_name.setText(\"start\"); SL_button_load.setActive(false);");
        // A new item per row also matters because clicking an already selected item does nothing.
        const std::string name = "siIron" + std::to_string(n++);
        fbSaveItemCtrl* control = item(name.c_str(), "slot");
        SavefileInfo info = control->getInfo();
        info.ironman = c.ironman;
        info.gameId = c.gameId;
        control->setInfo(info, false, false);
        control->onMouseDown(GuiInputEvent{});
        EXPECT_EQ(load->isActive(), c.loadActive) << name;
        EXPECT_EQ(saveName(), c.saveName) << name;
    }
}
