// The decoy hands the mouse to the control beneath it.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/controls/guiDecoyCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/guiScreenTest.h"

namespace
{
// The button and the decoy share one rectangle, with the decoy added later and so on top. The
// tests call the decoy's mouse handlers directly, without the canvas choosing a target, and then
// look at the button's state to see what was passed down.
class GuiDecoyCtrlTest : public test::GuiScreenTest
{
protected:
    GuiDecoyCtrlTest()
    {
        // Clicks on the button are counted in $dcClicks, while the decoy writes c, e or l to
        // $dcOwn for its command, enter and leave. Two variables keep apart which control reacted.
        Con::evaluateText(
            "$dcClicks = 0; $dcOwn = \"\";"
            "new GuiControlProfile(DcProfile) { fontType = \"GuiTest\"; fontSize = 16; modal = true; };"
            "new GuiControl(DcScreen) { profile = DcProfile; extent = \"400 300\";"
            "  new GuiButtonCtrl(DcButton) { profile = DcProfile; position = \"10 10\"; extent = \"100 30\";"
            "    command = \"$dcClicks++;\"; };"
            "  new GuiDecoyCtrl(DcDecoy) { profile = DcProfile; position = \"10 10\"; extent = \"100 30\";"
            "    command = \"$dcOwn = $dcOwn @ \\\"c\\\";\"; }; };"
            "function DcDecoy::onMouseEnter(%this) { $dcOwn = $dcOwn @ \"e\"; }"
            "function DcDecoy::onMouseLeave(%this) { $dcOwn = $dcOwn @ \"l\"; }");
        mCanvas->addObject(object<GuiControl>("DcScreen"));
        mButton = object<GuiButtonCtrl>("DcButton");
        mDecoy = object<GuiDecoyCtrl>("DcDecoy");
    }
    ~GuiDecoyCtrlTest() override
    {
        Con::removeVariable("$dcClicks");
        Con::removeVariable("$dcOwn");
    }

    // Points are in screen coordinates. Both controls cover x 10 to 110 and y 10 to 40, so 20,20
    // hits them and 300,200 misses both.
    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    std::string clicks() const { return Con::getVariableText("$dcClicks"); }

    GuiButtonCtrl* mButton = nullptr;
    GuiDecoyCtrl* mDecoy = nullptr;
};

TEST_F(GuiDecoyCtrlTest, APressAndReleaseOverTheButtonReachIt)
{
    ASSERT_NE(mDecoy, nullptr);
    mDecoy->onMouseMove(at(20, 20));
    EXPECT_EQ(mDecoy->getDecoyReference(), mButton);
    EXPECT_FALSE(mButton->isHighlighted()) << "the first move only records the control beneath";
    // A second move over the same control is what highlights it, so tests that need a highlighted
    // button move twice, at 20,20 and then 21,20.
    mDecoy->onMouseMove(at(21, 20));
    EXPECT_TRUE(mButton->isHighlighted());
    mDecoy->onMouseDown(at(21, 20));
    EXPECT_TRUE(mButton->isDepressed());
    EXPECT_EQ(std::string(Con::getVariableText("$dcOwn")), "c") << "the decoy runs its own command";
    mDecoy->onMouseUp(at(21, 20));
    EXPECT_EQ(clicks(), "1");
}

TEST_F(GuiDecoyCtrlTest, MovingOffAndReleasingClearsTheButton)
{
    mDecoy->onMouseMove(at(20, 20));
    mDecoy->onMouseMove(at(21, 20));
    mDecoy->onMouseDown(at(21, 20));
    ASSERT_TRUE(mButton->isDepressed());
    // The release lands outside the button, so it must undo the press and the highlight without
    // counting a click.
    mDecoy->onMouseUp(at(300, 200));
    EXPECT_EQ(clicks(), "0");
    EXPECT_FALSE(mButton->isDepressed());
    EXPECT_FALSE(mButton->isHighlighted());
}

TEST_F(GuiDecoyCtrlTest, AReleaseBeforeAnyMovePassesNothing)
{
    mDecoy->onMouseDown(at(20, 20));
    // With no move there is no recorded control beneath, so the press and the release have no
    // receiver and the button's count stays at 0.
    mDecoy->onMouseUp(at(20, 20));
    EXPECT_EQ(clicks(), "0");
    EXPECT_EQ(mDecoy->getDecoyReference(), nullptr);
}

TEST_F(GuiDecoyCtrlTest, TheDecoyRaisesItsOwnEnterAndLeave)
{
    mDecoy->onMouseEnter(at(20, 20));
    EXPECT_TRUE(mDecoy->isMouseOver());
    mDecoy->onMouseLeave(at(300, 200));
    EXPECT_FALSE(mDecoy->isMouseOver());
    EXPECT_EQ(std::string(Con::getVariableText("$dcOwn")), "el");
    EXPECT_FALSE(mButton->isHighlighted()) << "the decoy's own enter is not passed on";
}

TEST_F(GuiDecoyCtrlTest, AControlBeneathDeletedSinceTheMoveIsForgotten)
{
    mDecoy->onMouseMove(at(20, 20));
    mDecoy->onMouseMove(at(21, 20));
    Con::evaluateText("DcButton.delete();");
    // The reference drops to null when the button is deleted, so the press and release that follow
    // must cope with having no receiver. The next move then records whatever lies there now.
    EXPECT_EQ(mDecoy->getDecoyReference(), nullptr);
    mDecoy->onMouseDown(at(21, 20));
    mDecoy->onMouseUp(at(21, 20));
    mDecoy->onMouseMove(at(22, 20));
    EXPECT_EQ(mDecoy->getDecoyReference(), object<GuiControl>("DcScreen")) << "the parent lies beneath now";
}

TEST_F(GuiDecoyCtrlTest, AnInvisibleDecoyStillHandsOnTheRelease)
{
    mDecoy->onMouseMove(at(20, 20));
    mDecoy->onMouseMove(at(21, 20));
    mDecoy->onMouseDown(at(21, 20));
    Con::evaluateText("DcDecoy.setVisible(false);");
    mDecoy->onMouseUp(at(21, 20));
    // The release follows the control recorded by the moves, not the decoy's visibility. Passing
    // it on must not make a decoy visible that a script has hidden.
    EXPECT_EQ(clicks(), "1");
    EXPECT_FALSE(mDecoy->isVisible());
}
TEST_F(GuiDecoyCtrlTest, APressOnAnEmptyTabPageRunsTheCommandOnceAndReturns)
{
    // The page relays a press by its own hit test; the decoy is still hidden
    // then, so the page finds only itself and the press ends there.
    Con::evaluateText("new GuiTabPageCtrl(DcPage) { profile = DcProfile; position = \"0 100\"; extent = \"200 100\";"
                      "  new GuiDecoyCtrl(DcPageDecoy) { profile = DcProfile; position = \"10 10\"; extent = \"50 20\";"
                      "    command = \"$dcClicks++;\"; }; };"
                      "DcScreen.add(DcPage);");
    auto* decoy = object<GuiDecoyCtrl>("DcPageDecoy");
    ASSERT_NE(decoy, nullptr);
    ASSERT_NE(object<GuiTabPageCtrl>("DcPage"), nullptr);
    // The page starts at y 100, so the decoy covers x 10 to 60 and y 110 to 130 on the screen, and
    // 20,115 lies inside it. If the page handed the press back to the decoy, the command would run
    // more than once.
    decoy->onMouseDown(at(20, 115));
    EXPECT_EQ(clicks(), "1");
    // The decoy hides itself only while it passes the press on, and must be back before the
    // release arrives.
    EXPECT_TRUE(decoy->isVisible());
    decoy->onMouseUp(at(20, 115));
    EXPECT_EQ(clicks(), "1");
}
} // namespace
