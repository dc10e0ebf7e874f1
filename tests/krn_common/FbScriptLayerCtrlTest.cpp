// The script layer: which script each mouse event runs, and in which order
// the command, the script and the parent see an event.
#include <gtest/gtest.h>

#include <string>

#include "gui/guiScreenTest.h"
#include "krn_common/fbScriptLayerCtrl.h"

namespace fb_script_layer_ctrl_test
{
/// Notes each event it gets from its children.
class EventParent : public GuiControl
{
public:
    // None of these overrides calls the base class, so an event ends here and adds exactly one
    // entry to the log.
    void onMouseMove(const GuiInputEvent&) override { note("parent move"); }
    void onMouseDown(const GuiInputEvent&) override { note("parent down"); }
    void onMouseUp(const GuiInputEvent&) override { note("parent up"); }
    void onMouseDragged(const GuiInputEvent&) override { note("parent drag"); }
    void onMouseEnter(const GuiInputEvent&) override { note("parent enter"); }
    void onMouseLeave(const GuiInputEvent&) override { note("parent leave"); }
    void onRightMouseDown(const GuiInputEvent&) override { note("parent rdown"); }
    void onRightMouseUp(const GuiInputEvent&) override { note("parent rup"); }

private:
    // Appends to the same $slLog the layer's scripts write to, so the order of script and C++
    // steps can be read from one string.
    static void note(const char* what)
    {
        Con::setVariable("$slLog", (std::string(Con::getVariableText("$slLog")) + what + ";").c_str());
    }
};

class FbScriptLayerCtrlTest : public test::GuiScreenTest
{
protected:
    // Makes a new parent on each call and points mParent at it; parents from earlier calls stay on
    // the canvas with their layers. The checks are EXPECT because ASSERT can't be used in a
    // function that returns a value, so callers test the result for null.
    fbScriptLayerCtrl* layer(const char* name, bool passEvents)
    {
        mParent = new EventParent;
        // An object made with new in C++ has to be registered by hand, unlike one created by
        // script.
        EXPECT_TRUE(mParent->addToSim());
        mCanvas->addObject(mParent);
        Con::setVariable("$slLog", "");
        // Each script appends a word of its own, so the log tells which one ran and when. The
        // command has its own word too, as a press runs it besides mouseDownScript.
        const std::string script =
            std::string("new fbScriptLayerCtrl(") + name + ") { passEventsToParent = " + (passEvents ? "1" : "0") +
            "; command = \"$slLog = $slLog @ \\\"command;\\\";\";"
            " mouseUpScript = \"$slLog = $slLog @ \\\"up;\\\";\";"
            " mouseDownScript = \"$slLog = $slLog @ \\\"down;\\\";\";"
            " mouseDraggedScript = \"$slLog = $slLog @ \\\"drag;\\\";\";"
            " rightMouseUpScript = \"$slLog = $slLog @ \\\"rup;\\\";\";"
            " rightMouseDownScript = \"$slLog = $slLog @ \\\"rdown;\\\";\";"
            " mouseEnterScript = \"$slLog = $slLog @ \\\"enter;\\\";\";"
            " mouseLeaveScript = \"$slLog = $slLog @ \\\"leave;\\\";\";"
            " mouseMoveScript = \"$slLog = $slLog @ \\\"move;\\\";\"; };";
        Con::evaluateText(script.c_str());
        auto* control = object<fbScriptLayerCtrl>(name);
        EXPECT_NE(control, nullptr);
        if (control)
            mParent->addObject(control);
        return control;
    }
    static std::string log() { return Con::getVariableText("$slLog"); }
    EventParent* mParent = nullptr;
};

TEST_F(FbScriptLayerCtrlTest, EachEventRunsItsScriptThenReachesTheParentWhenAsked)
{
    // One handler with the log expected when the switch is off (kept) and when it is on (passed).
    struct Case
    {
        void (fbScriptLayerCtrl::*handler)(const GuiInputEvent&);
        const char* kept;
        const char* passed;
    };
    // Two rows differ from the plain pattern. A press runs the control's command before the
    // layer's script. A move goes to the parent through the plain control's own handling first, so
    // "parent move;" appears even with the switch off, and twice with it on.
    const Case cases[] = {
        {&fbScriptLayerCtrl::onMouseDown, "command;down;", "command;down;parent down;"},
        {&fbScriptLayerCtrl::onMouseMove, "parent move;move;", "parent move;move;parent move;"},
        {&fbScriptLayerCtrl::onMouseUp, "up;", "up;parent up;"},
        {&fbScriptLayerCtrl::onMouseDragged, "drag;", "drag;parent drag;"},
        {&fbScriptLayerCtrl::onMouseEnter, "enter;", "enter;parent enter;"},
        {&fbScriptLayerCtrl::onMouseLeave, "leave;", "leave;parent leave;"},
        {&fbScriptLayerCtrl::onRightMouseDown, "rdown;", "rdown;parent rdown;"},
        {&fbScriptLayerCtrl::onRightMouseUp, "rup;", "rup;parent rup;"},
    };
    fbScriptLayerCtrl* kept = layer("slKept", false);
    // From here mParent is the second layer's parent, while the first layer keeps its own. Both
    // write to the same log, which is why it is emptied before every call.
    fbScriptLayerCtrl* passed = layer("slPassed", true);
    ASSERT_TRUE(kept && passed);
    for (const Case& c : cases)
    {
        Con::setVariable("$slLog", "");
        (kept->*c.handler)(GuiInputEvent{});
        EXPECT_EQ(log(), c.kept);
        Con::setVariable("$slLog", "");
        (passed->*c.handler)(GuiInputEvent{});
        EXPECT_EQ(log(), c.passed);
    }
}

TEST_F(FbScriptLayerCtrlTest, AnEmptyLayerSwallowsAllButTheCommandAndTheMove)
{
    mParent = new EventParent;
    ASSERT_TRUE(mParent->addToSim());
    mCanvas->addObject(mParent);
    Con::evaluateText("$slLog = \"\"; new fbScriptLayerCtrl(slEmpty) { command = \"$slLog = $slLog @ \\\"c;\\\";\"; };");
    auto* empty = object<fbScriptLayerCtrl>("slEmpty");
    ASSERT_NE(empty, nullptr);
    mParent->addObject(empty);
    // Press and move come last, so the expected log also shows that the six handlers before them
    // wrote nothing. The command comes from the plain control's press, and the move reaches the
    // parent although passEventsToParent was not set.
    for (auto handler : {&fbScriptLayerCtrl::onMouseUp, &fbScriptLayerCtrl::onMouseDragged,
                         &fbScriptLayerCtrl::onMouseEnter, &fbScriptLayerCtrl::onMouseLeave,
                         &fbScriptLayerCtrl::onRightMouseDown, &fbScriptLayerCtrl::onRightMouseUp,
                         &fbScriptLayerCtrl::onMouseDown, &fbScriptLayerCtrl::onMouseMove})
        (empty->*handler)(GuiInputEvent{});
    EXPECT_EQ(log(), "c;parent move;");

    // Asleep, the plain control's steps do nothing, the script still runs.
    mParent->removeObject(empty);
    Con::setVariable("$slLog", "");
    Con::evaluateText("slEmpty.mouseDownScript = \"$slLog = $slLog @ \\\"d;\\\";\";");
    // The command is still set, so a log of "d;" alone shows that the press did not run it this
    // time.
    empty->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(log(), "d;");
    // Out of every group, the layer is the test's to delete.
    empty->deleteObject();
}
// A script that closes the screen the layer sits on leaves no parent to
// hand the event to.
TEST_F(FbScriptLayerCtrlTest, AScriptThatDeletesTheParentEndsTheEvent)
{
    fbScriptLayerCtrl* passed = layer("slClosing", true);
    ASSERT_NE(passed, nullptr);
    // The parent was made in C++ without a name; the script needs one to delete it.
    ASSERT_TRUE(mParent->assignName("slClosingParent"));
    // Deleting the parent takes the layer with it while the layer's own handler is still running.
    // After the script, the handler must find out whether the layer still exists before it reads
    // the switch or its parent.
    Con::evaluateText("slClosing.rightMouseDownScript = \"slClosingParent.delete();\";");
    Con::setVariable("$slLog", "");
    passed->onRightMouseDown(GuiInputEvent{});
    // Looked up by name, because mParent and passed now point at deleted objects.
    EXPECT_EQ(Sim::lookupObject("slClosingParent"), nullptr);
    EXPECT_EQ(Sim::lookupObject("slClosing"), nullptr);
    EXPECT_EQ(log(), "");
}
// The switch is read once the script has run: a script that turns it
// decides already where its own event goes.
TEST_F(FbScriptLayerCtrlTest, TheSwitchIsReadAfterTheScript)
{
    struct Case
    {
        bool passEvents;
        const char* script;
        const char* expected;
    };
    // The scripts replace the "up;" one from layer(), so the log can hold nothing but the parent's
    // entry. Reading the switch before the script would swap the two results.
    const Case cases[] = {
        {false, "slTurned.passEventsToParent = 1;", "parent up;"},
        {true, "slTurned.passEventsToParent = 0;", ""},
    };
    for (const Case& c : cases)
    {
        fbScriptLayerCtrl* turned = layer("slTurned", c.passEvents);
        ASSERT_NE(turned, nullptr);
        Con::evaluateText((std::string("slTurned.mouseUpScript = \"") + c.script + "\";").c_str());
        Con::setVariable("$slLog", "");
        turned->onMouseUp(GuiInputEvent{});
        EXPECT_EQ(log(), c.expected) << c.script;
        // Deletes the layer along with its parent, which frees the name slTurned for the next
        // round.
        mParent->deleteObject();
    }
}
// A click whose command closes the screen the layer sits on ends there: the
// layer is gone before its own script would run.
TEST_F(FbScriptLayerCtrlTest, ACommandThatDeletesTheLayerEndsTheClick)
{
    // The switch is on, so an empty log rules out the parent's handler as well as the layer's
    // script.
    fbScriptLayerCtrl* closing = layer("slCommandCloses", true);
    ASSERT_NE(closing, nullptr);
    ASSERT_TRUE(mParent->assignName("slCommandClosesParent"));
    Con::evaluateText("slCommandCloses.command = \"slCommandClosesParent.delete();\";");
    Con::setVariable("$slLog", "");
    // The command runs first and deletes the layer in the middle of this call. The mouseDownScript
    // set by layer() would have logged "down;" had the handler gone on. The pointer must not be
    // used after this line.
    closing->onMouseDown(GuiInputEvent{});
    EXPECT_EQ(Sim::lookupObject("slCommandCloses"), nullptr);
    EXPECT_EQ(log(), "");
}
} // namespace fb_script_layer_ctrl_test
