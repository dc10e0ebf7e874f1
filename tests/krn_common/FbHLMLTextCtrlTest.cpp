/*
 * Exercises the highlighting markup text: what entering and leaving do to it and to its linked
 * control, which links the script may set, and how clicks use the mouse lock. The fixture puts two
 * possible link targets on the canvas, and each test adds the control under test with its own
 * fields. Events are sent by calling the handlers directly, and the script actions leave their
 * trace in $hlLog, which the tests read back. Highlighting works on inactive controls too, whereas
 * clicks need an active one.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/guiCanvas.h"
#include "gui/guiScreenTest.h"
#include "krn_common/fbHLMLTextCtrl.h"
#include "krn_common/fbTextCtrl.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class FbHLMLTextCtrlTest : public test::GuiScreenTest
{
protected:
    FbHLMLTextCtrlTest()
    {
        // One target is an fbTextCtrl and the other an fbHLMLTextCtrl, since a link may point to
        // either type. $hlLog is emptied here so that nothing from an earlier test remains.
        Con::evaluateText("GuiDefaultProfile.fontColorHL = \"0 250 0\"; $hlLog = \"\";"
                          "new fbTextCtrl(hlLinkedText) { text = \"linked\"; HLon = true; };"
                          "new fbHLMLTextCtrl(hlLinkedMarkup) { text = \"other\"; };");
        mCanvas->addObject(object<GuiControl>("hlLinkedText"));
        mCanvas->addObject(object<GuiControl>("hlLinkedMarkup"));
    }
    fbHLMLTextCtrl* markup(const char* name, const std::string& fields)
    {
        // The extra fields are pasted in just before the closing brace, so each must bring its own
        // semicolon.
        return onScreen<fbHLMLTextCtrl>(name, "new fbHLMLTextCtrl(" + std::string(name) +
                                                  ") { extent = \"200 40\"; text = \"hello\"; " + fields +
                                                  "};");
    }
    static std::string log() { return Con::getVariableText("$hlLog"); }
};
} // namespace

TEST_F(FbHLMLTextCtrlTest, EnterLightsItselfAndTheLinkedTextEvenWhenInactive)
{
    fbHLMLTextCtrl* m =
        markup("hlMain", "overActionOn = true; overActionCmd = \"$hlLog = $hlLog @ \\\"over;\\\";\";"
                         "outActionCmd = \"$hlLog = $hlLog @ \\\"out;\\\";\";");
    auto* linked = object<fbTextCtrl>("hlLinkedText");
    Con::evaluateText("hlMain.setCoHL(hlLinkedText);");
    EXPECT_EQ(m->getLinkedCtrl(), linked);

    m->setActive(false);
    m->onMouseEnter(GuiInputEvent{});
    EXPECT_TRUE(m->isHighlighted());
    EXPECT_TRUE(linked->isHighlighted());
    // The colour override is read after a render made while the control is lit.
    m->onRender(m->getPosition(), RectI(0, 0, 1024, 768));
    EXPECT_TRUE(m->isTextColorOverridden());
    m->onMouseLeave(GuiInputEvent{});
    EXPECT_FALSE(m->isHighlighted());
    EXPECT_FALSE(linked->isHighlighted());
    EXPECT_EQ(log(), "over;out;");

    // Inactive: no click is taken.
    m->onMouseDown(GuiInputEvent{});
    // A press that was accepted would have made this control the owner of the mouse lock.
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);

    // With HLon off nothing lights, but the action texts still run.
    Con::evaluateText("hlMain.HLon = false;");
    // HLon governs the light of both controls, so the linked one stays dark as well although its
    // own HLon is true.
    m->onMouseEnter(GuiInputEvent{});
    EXPECT_FALSE(m->isHighlighted());
    EXPECT_FALSE(linked->isHighlighted());
    EXPECT_EQ(log(), "over;out;over;");

    // Deleting the linked control empties the link.
    Con::evaluateText("hlLinkedText.delete();");
    // The link must turn null by itself. A pointer kept to the deleted control would be used by
    // the next onMouseEnter.
    EXPECT_EQ(m->getLinkedCtrl(), nullptr);
    Con::evaluateText("hlMain.HLon = true;");
    m->onMouseEnter(GuiInputEvent{});
    EXPECT_TRUE(m->isHighlighted());
}

TEST_F(FbHLMLTextCtrlTest, SetCoHLLinksHighlightingTextsOnly)
{
    fbHLMLTextCtrl* m = markup("hlLinks", "");
    Con::evaluateText("new GuiControl(hlPlain);");
    test::LogCapture captured;
    Con::evaluateText("hlLinks.setCoHL(hlLinkedMarkup);");
    EXPECT_EQ(m->getLinkedCtrl(), object<GuiControl>("hlLinkedMarkup"));
    // One argument names no object, the other an object of the wrong type. Both are refused with a
    // warning, and the link set before must survive.
    const struct
    {
        const char* argument;
        const char* warning;
    } refused[] = {
        {"hlNoSuchThing", "fbHLMLTextCtrl::setColHL, console method - can't find object hlNoSuchThing"},
        {"hlPlain", "fbHLMLTextCtrl::setColHL, console method - object hlPlain is no highlighting text"},
    };
    for (const auto& r : refused)
    {
        Con::evaluateText((std::string("hlLinks.setCoHL(") + r.argument + ");").c_str());
        EXPECT_TRUE(captured.contains(ConsoleLogEntry::Warning, r.warning)) << r.argument;
        EXPECT_EQ(m->getLinkedCtrl(), object<GuiControl>("hlLinkedMarkup")) << "the old link stays";
    }
    // The link has to work as well as be stored: entering one markup control lights the other.
    m->onMouseEnter(GuiInputEvent{});
    EXPECT_TRUE(object<fbHLMLTextCtrl>("hlLinkedMarkup")->isHighlighted());
}

TEST_F(FbHLMLTextCtrlTest, ActiveClicksTakeTheLockAndRunTheCommandOnRelease)
{
    // The command assigns the log instead of appending to it, while the move action counts its
    // runs.
    fbHLMLTextCtrl* m = markup("hlClick", "command = \"$hlLog = \\\"clicked\\\";\";"
                                          "mouseMoveAction = \"$hlMoves++;\";");
    Con::setVariable("$hlMoves", "0");
    m->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(mCanvas->getMouseLockControl(), m);
    m->onMouseDragged(GuiInputEvent{});
    m->onMouseUp(GuiInputEvent{});
    // The release gives the lock back as well as running the command. A lock left behind would
    // keep sending mouse events to this control.
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    EXPECT_EQ(log(), "clicked");
    m->setActive(false);
    m->onMouseMove(GuiInputEvent{});
    // The whole sequence, ending with a move on the inactive control, runs mouseMoveAction once.
    EXPECT_EQ(std::string(Con::getVariableText("$hlMoves")), "1");
}
