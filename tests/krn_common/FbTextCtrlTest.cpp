/*
 * Checks a text control: which colour it draws with, where a press goes, how it fits itself to its
 * text, and how a host's hook replaces a script callback. drawn() renders a control directly and
 * returns just the draws of that call, so colours are read from real output and not only from
 * getters. Callbacks and commands leave their marks in $fbTextLog, which the fixture empties for
 * each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "krn_common/fbTextCtrl.h"
#include "support/gfxDrawText.h"

namespace
{
class FbTextCtrlTest : public test::GuiScreenTest
{
protected:
    // A highlight colour unlike the profile's normal font colour, so the drawn text shows which of
    // the two was used.
    FbTextCtrlTest() { Con::evaluateText("GuiDefaultProfile.fontColorHL = \"0 250 0\"; $fbTextLog = \"\";"); }
    // The fields are pasted in before the closing brace, so each must end with a semicolon.
    fbTextCtrl* text(const char* name, const std::string& fields)
    {
        return onScreen<fbTextCtrl>(name, "new fbTextCtrl(" + std::string(name) +
                                              ") { extent = \"100 20\"; " + fields + "};");
    }
    std::string drawn(fbTextCtrl* control)
    {
        const std::size_t before = mDevice->draws.size();
        control->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        return test::drawsText(*mDevice, before);
    }
    static std::string log() { return Con::getVariableText("$fbTextLog"); }
};
} // namespace

TEST_F(FbTextCtrlTest, ColoursComeFromTheFieldTheProfileOrTheHighlight)
{
    fbTextCtrl* c = text("fbtColour", "text = \"ab\"; HLon = true;");
    // Each part keeps only its low byte: 300 - 256 = 44, and 1000000000 is a multiple of 256,
    // which gives 0. The alpha becomes 255.
    Con::evaluateText("fbtColour.setColor(300, 0, 1000000000);");
    EXPECT_EQ(c->getTextColor(), ColorI(44, 0, 0, 255));
    EXPECT_EQ(drawn(c), "text 2 at 0,2 44,0,0\n");
    // An alpha of 0 still draws opaque text.
    Con::evaluateText("fbtColour.textColor = \"1 2 3 0\";");
    EXPECT_NE(drawn(c).find("1,2,3"), std::string::npos);

    // Entering and leaving would normally end with the highlight off; while it is forced, leaving
    // doesn't clear it.
    Con::evaluateText("fbtColour.ForceHighlight(\"TRUE\");");
    c->onMouseEnter(GuiInputEvent{});
    c->onMouseLeave(GuiInputEvent{});
    EXPECT_TRUE(c->isHighlighted());
    Con::evaluateText("fbtColour.Highlight(0);");
    EXPECT_FALSE(c->isHighlighted());
    // Highlight(0) cleared the highlight itself, but the forced flag is still set and is enough to
    // draw in the highlight colour.
    EXPECT_EQ(drawn(c), "text 2 at 0,2 0,250,0\n");
    Con::evaluateText("fbtColour.ForceHighlight(false);");
    EXPECT_FALSE(c->isForceHighlight());

    // Inactive: never the highlight colour, and no callbacks.
    Con::evaluateText("fbtColour.useProfileColor = true; fbtColour.Highlight(1); fbtColour.setActive(false);"
                      "function fbtColour::onMouseEnter(%this) { $fbTextLog = \"enter\"; }");
    EXPECT_EQ(drawn(c), "text 2 at 0,2 200,10,20\n");
    c->onMouseEnter(GuiInputEvent{});
    EXPECT_EQ(log(), "");
}

TEST_F(FbTextCtrlTest, ClicksRaiseTheCallbackAndCommandOrGoToTheParent)
{
    Con::evaluateText("new GuiControl(fbtParent) { extent = \"200 200\"; new fbTextCtrl(fbtClick) {"
                      "command = \"$fbTextLog = $fbTextLog @ \\\"command;\\\";\"; }; };"
                      "function fbtClick::onMouseDown(%this) { $fbTextLog = $fbTextLog @ \"down;\"; }"
                      "function fbtClick::onMouseEnter(%this) { $fbTextLog = $fbTextLog @ \"enter;\"; }"
                      "function fbtParent::onMouseDown(%this) { $fbTextLog = $fbTextLog @ \"parent;\"; }");
    auto* parent = object<GuiControl>("fbtParent");
    mCanvas->addObject(parent);
    auto* c = object<fbTextCtrl>("fbtClick");
    c->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(log(), "down;command;");
    // The switch diverts presses only: the control's own press callback falls silent, while
    // entering still raises its callback.
    Con::evaluateText("$fbTextLog = \"\"; fbtClick.passEvents = true;");
    c->onMouseDown(GuiInputEvent{});
    c->onMouseEnter(GuiInputEvent{});
    EXPECT_EQ(log().find("down;"), std::string::npos) << log();
    EXPECT_NE(log().find("enter;"), std::string::npos) << log();
}

TEST_F(FbTextCtrlTest, AutoResizeFitsTheTextWithoutTheMargin)
{
    Con::evaluateText("new GuiControlProfile(FbtAutoProfile) { fontType = \"GuiTest\"; fontSize = 16;"
                      "autoSizeWidth = true; autoSizeHeight = true; };");
    // The control's minimum extent still applies; it is lowered here.
    fbTextCtrl* c = text("fbtAuto", "profile = FbtAutoProfile; minExtent = \"0 0\"; text = \"abc\";");
    // The width is that of the bare text, with no margin added, and the height is the font size of
    // 16.
    EXPECT_EQ(c->getExtent(), Point2I(21, 16));
    Con::evaluateText("fbtAuto.setText(\"\");");
    EXPECT_EQ(c->getExtent().x, 0);
    // Two UTF-8 bytes forming one letter, then a tab: measuring must cope with both and still give
    // a width.
    Con::evaluateText("fbtAuto.setText(\"t\xC3\xA9\tx\");");
    EXPECT_GT(c->getExtent().x, 0);
}

namespace
{
// The hook is a plain function pointer and can't carry state, so the control it was given is kept
// in a global.
fbTextCtrl* gFbTextHooked = nullptr;
void noteFbTextDown(fbTextCtrl* control)
{
    gFbTextHooked = control;
}
} // namespace

extern "C" void set_cbfbTextCtrl_onMouseDown(void (*hook)(fbTextCtrl*));

TEST_F(FbTextCtrlTest, AHostsSlotTakesTheCallbackInsteadOfTheScript)
{
    fbTextCtrl* c = text("fbtHook", "");
    Con::evaluateText("function fbtHook::onMouseDown(%this) { $fbTextLog = \"script\"; }");
    gFbTextHooked = nullptr;
    set_cbfbTextCtrl_onMouseDown(&noteFbTextDown);
    c->onMouseDown(GuiInputEvent{});
    // The slot is global and would outlast this test, so it is emptied as soon as the press is
    // done.
    set_cbfbTextCtrl_onMouseDown(nullptr);
    EXPECT_EQ(gFbTextHooked, c);
    EXPECT_EQ(log(), "");
    // With the slot empty the same press falls back to the script callback, which shows that the
    // hook alone had held it back.
    c->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(log(), "script");
}
