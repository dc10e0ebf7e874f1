/*
 * Clicks on a GuiBubbleTextCtrl through the canvas and checks the pop-up it opens: a dialog on the
 * canvas, a frame inside it and a text inside the frame. The open control holds the mouse lock,
 * which is how the next click reaches it wherever it lands and closes the pop-up. The tests
 * compare the canvas size and look up object ids before and after, to show that a click, sleep or
 * deletion leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "gui/utility/guiBubbleTextCtrl.h"

extern std::int32_t TypeGuiBubbleTextCtrlRef;

namespace
{
class GuiBubbleTextCtrlTest : public test::GuiScreenTest
{
protected:
    GuiBubbleTextCtrlTest()
    {
        // The three profiles must exist under these names before a click, as the pop-up's parts
        // take them by name. $bubbleCommands counts runs of the control's command and is expected
        // to stay 0.
        Con::evaluateText("$bubbleCommands = 0;"
                          "new GuiControlProfile(GuiModelessDialogProfile) { modal = false; };"
                          "new GuiControlProfile(GuiBubblePopupProfile) { opaque = true; };"
                          "new GuiControlProfile(GuiBubbleTextProfile) { fontType = \"GuiTest\"; fontSize = 16; };");
        // The control covers 50-249 by 180-219, so the clicks at (100, 200) and (60, 190) hit it
        // and the one at (900, 700) does not.
        mBubble = onScreen<GuiBubbleTextCtrl>(
            "bubble", "new GuiBubbleTextCtrl(bubble) { position = \"50 180\"; extent = \"200 40\";"
                      "  text = \"<color:FF0000>Long tale\"; command = \"$bubbleCommands++;\"; };");
    }

    void clickAt(float x, float y)
    {
        // cursorNudge moves by a distance, so the target is turned into one: from (100, 200) to
        // (900, 700) it is (800, 500).
        const Point2F at = mCanvas->getCursorPoint();
        mCanvas->cursorNudge(x - at.x, y - at.y);
        mCanvas->cursorClick(0, true);
        mCanvas->cursorClick(0, false);
    }

    GuiBubbleTextCtrl* mBubble = nullptr;
};
} // namespace

TEST_F(GuiBubbleTextCtrlTest, AClickOpensTheFrameAtTheMouseWithTheTextInside)
{
    const std::size_t before = mCanvas->size();
    clickAt(100.0f, 200.0f);
    ASSERT_TRUE(mBubble->isPopupOpen());
    GuiControl* dialog = mBubble->getPopupDialog();
    GuiControl* frame = mBubble->getPopupFrame();
    GuiMLTextCtrl* text = mBubble->getPopupText();
    ASSERT_TRUE(dialog && frame && text);
    // Only the dialog is a direct child of the canvas; the frame and the text hang below it and do
    // not count.
    EXPECT_EQ(mCanvas->size(), before + 1);
    EXPECT_EQ(dialog->getParent(), mCanvas);
    EXPECT_EQ(frame->getParent(), dialog);
    EXPECT_EQ(text->getParent(), frame);
    EXPECT_EQ(frame->getGlobalPosition(), Point2I(100, 200));
    EXPECT_EQ(frame->getExtent(), Point2I(300, 55));
    // The text is inset by 2 pixels on each side: 100 + 2 = 102 across, 200 + 2 = 202 down, and a
    // width of 300 - 2 * 2 = 296.
    EXPECT_EQ(text->getGlobalPosition(), Point2I(102, 202));
    EXPECT_EQ(text->getExtent().x, 296);
    EXPECT_STREQ(dialog->getControlProfile()->getName().c_str(), "GuiModelessDialogProfile");
    EXPECT_STREQ(frame->getControlProfile()->getName().c_str(), "GuiBubblePopupProfile");
    EXPECT_STREQ(text->getControlProfile()->getName().c_str(), "GuiBubbleTextProfile");
    // The pop-up reads the text as markup; the line keeps it raw.
    EXPECT_EQ(text->getTextUtf8(), "<color:FF0000>Long tale");
    EXPECT_STREQ(mBubble->getText(), "<color:FF0000>Long tale");
    EXPECT_TRUE(mBubble->isMouseLocked());
    EXPECT_EQ(Con::getVariableInt("$bubbleCommands"), 0);
}

TEST_F(GuiBubbleTextCtrlTest, TheNextClickAnywhereRemovesAllThreeObjects)
{
    const std::size_t before = mCanvas->size();
    clickAt(100.0f, 200.0f);
    ASSERT_TRUE(mBubble->isPopupOpen());
    // Ids are kept instead of pointers, since the objects are gone after the next click and an id
    // can still be looked up.
    const SimObjectId ids[] = {mBubble->getPopupDialog()->getId(), mBubble->getPopupFrame()->getId(),
                               mBubble->getPopupText()->getId()};
    // This point is outside both the control and the pop-up, which covers 100-399 by 200-254.
    clickAt(900.0f, 700.0f);
    EXPECT_FALSE(mBubble->isPopupOpen());
    EXPECT_FALSE(mBubble->isMouseLocked());
    EXPECT_EQ(mCanvas->size(), before);
    for (SimObjectId id : ids)
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << id;
    EXPECT_EQ(Con::getVariableInt("$bubbleCommands"), 0);

    // And it opens again.
    clickAt(60.0f, 190.0f);
    EXPECT_TRUE(mBubble->isPopupOpen());
    EXPECT_EQ(mBubble->getPopupFrame()->getGlobalPosition(), Point2I(60, 190));
}

TEST_F(GuiBubbleTextCtrlTest, SleepAndDeletionCloseThePopup)
{
    const std::size_t before = mCanvas->size();
    // The sleep round comes first because the deletion round destroys mBubble, which must not be
    // used after it.
    for (const bool deleteIt : {false, true})
    {
        clickAt(100.0f, 200.0f);
        ASSERT_TRUE(mBubble->isPopupOpen()) << deleteIt;
        const SimObjectId dialogId = mBubble->getPopupDialog()->getId();
        if (deleteIt)
        {
            mBubble->deleteObject();
        }
        else
        {
            // Leaving the canvas puts the control to sleep but does not delete it, so it can be
            // added again for the next round.
            mCanvas->removeObject(mBubble);
            EXPECT_FALSE(mBubble->isPopupOpen());
            mCanvas->addObject(mBubble);
        }
        // before includes the control itself: it is back on the canvas after the first round and
        // gone after the second, hence one less.
        EXPECT_EQ(mCanvas->size(), before - (deleteIt ? 1 : 0)) << deleteIt;
        EXPECT_EQ(Sim::lookupObjectById(dialogId), nullptr) << deleteIt;
        // A lock left behind would keep the canvas pointing at a control that is asleep or
        // deleted.
        EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr) << deleteIt;
    }
}

TEST_F(GuiBubbleTextCtrlTest, TheClassAndItsReferenceTypeAreRegistered)
{
    Con::evaluateText("$bubbleClass = bubble.getClassName() SPC bubble.isMemberOfClass(\"GuiTextCtrl\");");
    EXPECT_STREQ(Con::getVariableText("$bubbleClass"), "GuiBubbleTextCtrl 1");
    // -1 is the value of a type id that was not registered.
    EXPECT_NE(TypeGuiBubbleTextCtrlRef, -1);
}
