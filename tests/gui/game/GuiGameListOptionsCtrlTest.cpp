/*
 * Checks a list control whose rows each hold a tab separated set of options: how the text is
 * split, how keys, gamepad input and arrow clicks step the options, and which arrow pieces are
 * drawn. The fixture's options() builds a profile, a control and its rows in one script and puts
 * the control on the canvas. Rows that name the script function gloStep as their callback append
 * their direction to $gloCalls, so a test can compare both the number and the order of steps.
 * Clamping, refusal and substitution are also seen through captured log text.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/game/gameListScreen.h"
#include "platform/input/event.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiGameListOptionsCtrlTest : public test::GameListScreen
{
protected:
    // The rows script runs before the control joins the canvas, so the control wakes with its rows
    // in place. profileFields is pasted into the profile's block and must end its assignments with
    // semicolons. $gloCalls is not cleared here; a test that builds several controls has to do
    // that itself.
    GuiGameListOptionsCtrl* options(const char* name, const char* profileFields, const char* extent,
                                    const std::string& rows)
    {
        const std::string profileName = std::string(name) + "Profile";
        Con::evaluateText((std::string("new GuiGameListOptionsProfile(") + profileName +
                           " : GuiDefaultProfile) { bitmap = \"" + piecesPath() + "\"; " + profileFields +
                           " }; new GuiGameListOptionsCtrl(" + name + ") { profile = " + profileName +
                           "; extent = \"" + extent + "\"; };" + rows +
                           "function gloStep(%dir) { $gloCalls = $gloCalls @ %dir @ \" \"; }")
                              .c_str());
        auto* control = object<GuiGameListOptionsCtrl>(name);
        EXPECT_NE(control, nullptr);
        if (control)
            mCanvas->addObject(control);
        return control;
    }
    static const char* calls() { return Con::getVariableText("$gloCalls"); }
};

// In a 200 wide row the left arrow takes x 100 to 110, starting at the column split. The right
// arrow takes 176 to 186, since 190 less the pad of 4 is 186 and the arrow is 10 wide.
constexpr const char* kArrowProfile =
    "columnSplit = 100; rightPad = 4; hitAreaLowerRight = \"190 18\"; rowSize = \"200 20\";";
} // namespace

TEST_F(GuiGameListOptionsCtrlTest, OptionTextsSplitAtTabs)
{
    // A tab ends an option, and text after the last tab counts only when there is some. A trailing
    // tab therefore adds nothing, a leading or doubled tab gives an empty option, and 10000 tabs
    // give 10000 empty options.
    const struct
    {
        std::string text;
        std::size_t count;
        const char* first;
    } cases[] = {
        {"a\tb\tc", 3, "a"}, {"a\tb\tc\t", 3, "a"}, {"\tb", 2, ""},
        {"", 0, ""},         {"a\t\tc", 3, "a"},    {std::string(10000, '\t'), 10000, ""},
    };
    for (const auto& c : cases)
    {
        const auto split = GuiGameListOptionsCtrl::splitOptions(c.text.c_str());
        // Stops on a wrong count, because split[0] could then be read out of range. The message
        // prints the length, as the text may be 10000 tabs.
        ASSERT_EQ(split.size(), c.count) << c.text.size();
        if (c.count)
        {
            EXPECT_STREQ(split[0].c_str(), c.first);
        }
    }
    const std::string longOption(3000, 'x');
    const auto cut = GuiGameListOptionsCtrl::splitOptions((longOption + "\tshort").c_str());
    ASSERT_EQ(cut.size(), 2u);
    // The 953 characters past the limit are dropped, not turned into an option of their own, and
    // the next option starts intact after the tab.
    EXPECT_EQ(std::string(cut[0].c_str()).size(), 2047u);
    EXPECT_STREQ(cut[1].c_str(), "short");
}

TEST_F(GuiGameListOptionsCtrlTest, LeftAndRightStepWithOrWithoutWrapping)
{
    GuiGameListOptionsCtrl* o = options("gloSteps", "rowSize = \"200 20\";", "200 60",
                                        "gloSteps.addRow(\"Fixed\", \"a\tb\tc\", false, \"gloStep\");"
                                        "gloSteps.addRow(\"Wrap\", \"a\tb\tc\", true, \"gloStep\");"
                                        "gloSteps.addRow(\"None\", \"\", true, \"gloStep\");");
    ASSERT_TRUE(o->isAwake());
    // A row added with an empty option list starts disabled.
    EXPECT_FALSE(o->isRowEnabled(2));
    // Code 15 steps left and 17 right. At the first option of a row that doesn't wrap the option
    // stays, yet the key counts as handled and the callback still runs.
    EXPECT_TRUE(o->onKeyDown(key(15)));
    EXPECT_STREQ(o->getCurrentOption(0), "a");
    EXPECT_STREQ(calls(), "LEFT ");
    o->setSelected(1);
    EXPECT_TRUE(o->onKeyDown(key(15)));
    // Row 1 wraps, so left from the first option lands on the last, and the right step below leads
    // back to the first.
    EXPECT_STREQ(o->getCurrentOption(1), "c");
    EXPECT_TRUE(o->onGamepadAxisRight(key(0)));
    EXPECT_STREQ(o->getCurrentOption(1), "a");
    EXPECT_TRUE(o->onKeyRepeat(key(17)));
    EXPECT_STREQ(o->getCurrentOption(1), "b");
    EXPECT_STREQ(calls(), "LEFT LEFT RIGHT RIGHT ");
    EXPECT_STREQ(o->getCurrentOption(2), "");
    // An index past the last row gives an empty text, the same answer as a row without options.
    EXPECT_STREQ(o->getCurrentOption(9), "");
    // Option steps raise no onChange; Up and Down still move between rows.
    EXPECT_TRUE(o->onKeyDown(key(16)));
    EXPECT_EQ(o->selectedRow(), 0);
}

TEST_F(GuiGameListOptionsCtrlTest, ReplacingAndSelectingOptions)
{
    GuiGameListOptionsCtrl* o = options("gloReplace", "rowSize = \"200 20\";", "200 40",
                                        "gloReplace.addRow(\"A\", \"0\t1\t2\t3\t4\", false, \"\");"
                                        "gloReplace.addRow(\"B\", \"\", false, \"\");");
    // Puts the current index at 4, so that the shorter list below leaves it out of range.
    EXPECT_TRUE(o->selectOption(0, "4"));
    o->setOptions(0, "On\tOff");
    // Index 4 doesn't exist among two options, so the current one becomes the last, index 1, and
    // not the first.
    EXPECT_STREQ(o->getCurrentOption(0), "Off");
    // Option texts are compared with case, and a failed selection leaves the current option as it
    // was.
    EXPECT_FALSE(o->selectOption(0, "on"));
    EXPECT_STREQ(o->getCurrentOption(0), "Off");
    EXPECT_FALSE(o->selectOption(5, "On"));
    o->setOptions(0, "");
    EXPECT_STREQ(o->getCurrentOption(0), "");
    // Losing its options later doesn't disable a row, unlike adding it without options.
    EXPECT_TRUE(o->isRowEnabled(0));
    // A row that began without options keeps no current option.
    o->setOptions(1, "x\ty");
    EXPECT_STREQ(o->getCurrentOption(1), "");
    Con::evaluateText("gloReplace.setOptions(0, \"p\tq\"); $gloSel = gloReplace.selectOption(0, \"q\");"
                      "$gloCur = gloReplace.getCurrentOption(0);");
    EXPECT_STREQ(Con::getVariableText("$gloCur"), "q");
    EXPECT_EQ(Con::getVariableInt("$gloSel"), 1);
}

TEST_F(GuiGameListOptionsCtrlTest, ArrowClicksStepTheSelectedRow)
{
    // The x values sit on and just past the arrows' edges. At extent 400 the layout is doubled but
    // the clickable arrow stays 10 wide: the left one covers 200 to 210, and the right one ends at
    // 380 - 8 = 372 and begins at 362.
    const struct
    {
        const char* extent;
        int x;
        const char* expected;
    } cases[] = {
        {"200 20", 100, "LEFT "}, {"200 20", 110, "LEFT "},  {"200 20", 111, ""},
        {"200 20", 150, ""},      {"200 20", 176, "RIGHT "}, {"200 20", 186, "RIGHT "},
        {"200 20", 187, ""},      {"400 20", 200, "LEFT "},  {"400 20", 210, "LEFT "},
        {"400 20", 211, ""},      {"400 20", 362, "RIGHT "}, {"400 20", 372, "RIGHT "},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = "gloArrow" + std::to_string(n++);
        GuiGameListOptionsCtrl* o = options(name.c_str(), kArrowProfile, c.extent,
                                            name + ".addRow(\"Size\", \"s\tm\tl\", true, \"gloStep\");");
        Con::setVariable("$gloCalls", "");
        o->onMouseUp(at(c.x, 5));
        EXPECT_STREQ(calls(), c.expected) << c.extent << " x " << c.x;
        o->deleteObject();
    }
}

TEST_F(GuiGameListOptionsCtrlTest, AClickOnAnotherRowSelectsOnPressAndStepsOnRelease)
{
    GuiGameListOptionsCtrl* o = options("gloTwoRows", kArrowProfile, "200 40",
                                        "gloTwoRows.addRow(\"A\", \"a\tb\", false, \"gloStep\");"
                                        "gloTwoRows.addRow(\"B\", \"a\tb\", false, \"gloStep\");");
    // y 25 lies in the second row, 20 to 39, and x 180 within its right arrow, 176 to 186. The
    // single RIGHT at the end shows that the press selects without stepping.
    o->onMouseDown(at(180, 25));
    EXPECT_EQ(o->selectedRow(), 1);
    o->onMouseUp(at(180, 25));
    EXPECT_STREQ(o->getCurrentOption(1), "b");
    EXPECT_STREQ(calls(), "RIGHT ");
}

TEST_F(GuiGameListOptionsCtrlTest, ColumnSplitOutsideTheHitAreaIsClamped)
{
    // Capturing has to begin before options(), as the message comes while the control is made or
    // woken.
    test::LogCapture log;
    GuiGameListOptionsCtrl* o =
        options("gloSplit", "columnSplit = 300; hitAreaLowerRight = \"190 18\"; rowSize = \"200 20\";",
                "200 20", "gloSplit.addRow(\"A\", \"a\", false, \"\");");
    ASSERT_TRUE(o->isAwake());
    EXPECT_TRUE(
        log.contains("GuiGameListOptionsProfile: You can't create gloSplitProfile with a ColumnSplit "
                     "outside the hit area. You set the split to 300. Please change the ColumnSplit to be in "
                     "the range [0, 190]."));
    // The split moves to the nearest end of the range, here the right edge of the hit area.
    EXPECT_EQ(o->optionsProfile()->mColumnSplit, 190);
}

TEST_F(GuiGameListOptionsCtrlTest, PlainMenuRowsAreRefused)
{
    GuiGameListOptionsCtrl* o =
        options("gloPlain", "rowSize = \"200 20\";", "200 20", "gloPlain.addRow(\"A\", \"a\", false, \"\");");
    test::LogCapture log;
    // The call goes through the base type, but the refusal is still the options control's, as the
    // log text shows, and no row is added.
    GuiGameListMenuCtrl& asMenu = *o;
    asMenu.addRow("Plain", "", -1, 0, true, true);
    EXPECT_EQ(o->getRowCount(), 1);
    EXPECT_TRUE(
        log.contains("GuiGameListOptionsCtrl::addRow - gloPlain takes only rows with options; give the row a "
                     "tab separated list of options"));
}

TEST_F(GuiGameListOptionsCtrlTest, AMenuProfileIsReplacedByTheDefaultOptionsProfile)
{
    test::LogCapture log;
    // Both profiles must exist by these names before the control is made. The control never joins
    // the canvas here, so the replacement can't depend on waking.
    Con::evaluateText(
        (std::string("new GuiGameListMenuProfile(DefaultListMenuProfile : GuiDefaultProfile) { bitmap = \"") +
         piecesPath() + "\"; };" +
         "new GuiGameListOptionsProfile(DefaultOptionsMenuProfile : GuiDefaultProfile) { bitmap = \"" +
         piecesPath() + "\"; }; new GuiGameListOptionsCtrl(gloSubst) { profile = DefaultListMenuProfile; };")
            .c_str());
    auto* o = object<GuiGameListOptionsCtrl>("gloSubst");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getControlProfile(), Sim::lookupObject("DefaultOptionsMenuProfile"));
    // The two stages report separately: the menu control names its own default, the options
    // control the one that ends up in use.
    EXPECT_TRUE(log.contains("GuiGameListMenuCtrl: substituted non-GuiGameListMenuProfile in gloSubst for "
                             "DefaultListMenuProfile"));
    EXPECT_TRUE(
        log.contains("GuiGameListOptionsCtrl: substituted non-GuiGameListOptionsProfile in gloSubst for "
                     "DefaultOptionsMenuProfile"));
}

TEST_F(GuiGameListOptionsCtrlTest, ArrowsLightOnlyWhereAStepCanGo)
{
    GuiGameListOptionsCtrl* o = options("gloLit", kArrowProfile, "200 60",
                                        "gloLit.addRow(\"A\", \"a\tb\", false, \"\");"
                                        "gloLit.addRow(\"B\", \"a\tb\", true, \"\");"
                                        "gloLit.addRow(\"C\", \"a\tb\", false, \"\");");
    // Renders once and returns the piece numbers of the arrows, left before right, two for each
    // row. Source x 77, for example, divided by 11 for a piece and its separator, gives 7.
    const auto arrows = [&]
    {
        const std::size_t first = mDevice->draws.size();
        o->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        std::string pieces;
        for (std::size_t i = first; i < mDevice->draws.size(); ++i)
        {
            // 98 and 12 are the bitmap's size from writeGameListPieces: 9 pieces of 10 and 8
            // separators across.
            const std::string line = test::describeDraw(mDevice->draws[i], 98.0f, 12.0f);
            // Arrows are the 20 x 20 draws (piece 4 scaled by the row height); their
            // source x names the piece.
            if (line.rfind("bitmap", 0) == 0 && line.find(",20,20) (") != std::string::npos)
                pieces += std::to_string(std::stoi(line.substr(line.rfind('(') + 1)) / 11) + " ";
        }
        return pieces;
    };
    // Row 0 selected on its first option without wrapping: left off, right on.
    // Row 1 wraps but is neither selected nor highlighted; row 2 likewise.
    EXPECT_EQ(arrows(), "4 7 4 6 4 6 ");
    // Pieces 4 and 5 are the left arrow unlit and lit, 6 and 7 the right one. A selected row that
    // wraps lights both, even on its first option.
    o->setSelected(1);
    EXPECT_EQ(arrows(), "4 6 5 7 4 6 ");
    o->setSelected(0);
    // On the last option of a row that doesn't wrap the lit side changes: left on, right off.
    o->stepOption(0, +1);
    EXPECT_EQ(arrows(), "5 6 4 6 4 6 ");
}

TEST_F(GuiGameListOptionsCtrlTest, GamepadEventsThroughTheCanvasReachTheFocusedPage)
{
    GuiGameListOptionsCtrl* o =
        options("gloPad", "canKeyFocus = true; rowSize = \"200 20\";", "200 40",
                "gloPad.addRow(\"A\", \"a\tb\", false, \"gloStep\"); gloPad.addRow(\"B\", \"x\ty\", false, "
                "\"gloStep\");"
                "gloPad.callbackOnA = \"$gloPadA++;\"; gloPad.callbackOnB = \"$gloPadB++;\";");
    ASSERT_TRUE(o->isFirstResponder());
    // Sends a raw button press through the canvas, so its translation and focus routing are tested
    // too, unlike the direct key calls in the stepping test.
    const auto press = [&](std::uint32_t code)
    {
        InputEventInfo event;
        event.deviceType = GamepadDeviceType;
        event.objType = SI_BUTTON;
        event.objInst = code;
        event.action = SI_MAKE;
        return mCanvas->processInputEvent(event);
    };
    // D-pad down and right, then the A, Start and B buttons as key codes.
    EXPECT_TRUE(press(519));
    EXPECT_EQ(o->selectedRow(), 1);
    EXPECT_TRUE(press(521));
    EXPECT_STREQ(o->getCurrentOption(1), "y");
    EXPECT_TRUE(press(791));
    EXPECT_TRUE(press(785));
    EXPECT_TRUE(press(792));
    // A and Start both run callbackOnA, hence 2, while B runs callbackOnB once.
    EXPECT_EQ(Con::getVariableInt("$gloPadA"), 2);
    EXPECT_EQ(Con::getVariableInt("$gloPadB"), 1);
    EXPECT_STREQ(calls(), "RIGHT ");
}
