/*
 * Runs a GuiScriptNotifyCtrl inside a live script engine and checks which callbacks fire, with
 * which arguments and in what order. The script handlers defined by the fixture append a tagged
 * word and an object id to $snLog, while a native hook appends to gNotifyHookLog instead. Each
 * test builds controls from script text, changes them and compares a whole log string, so a
 * missing, extra or misplaced callback fails it. The engine, the sim and the graphics device are
 * global, so the fixture starts and stops them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiScriptNotifyCtrl.h"
#include "support/headlessAdapters.h"

// Installs a native function for onParentResized. While one is set the script handler is not
// called, and the pointer stays set until nullptr is passed.
extern "C" void set_cbGuiScriptNotifyCtrl_onParentResized(void (*)(GuiScriptNotifyCtrl*, SimObjectId));

namespace
{
// Global because the hook is a plain function pointer and cannot carry the fixture with it.
std::string gNotifyHookLog;

void notifyHookParentResized(GuiScriptNotifyCtrl*, SimObjectId id)
{
    gNotifyHookLog += "hook:" + std::to_string(id) + " ";
}

class GuiScriptNotifyCtrlTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    test::HeadlessAdapters mAdapters;

    GuiScriptNotifyCtrlTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The group and profiles come first, so later controls can find them by name. The handlers
        // are defined on the class, not on one object, so they serve whatever name a test gives
        // its control.
        Con::evaluateText("new SimGroup(GuiGroup);"
                          "new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(NotifyFocusProfile) { tab = true; canKeyFocus = true; };"
                          "$snLog = \"\";"
                          "function GuiScriptNotifyCtrl::onResize(%this, %id) { $snLog = $snLog @ "
                          "\"resize:\" @ %id @ \" \"; }"
                          "function GuiScriptNotifyCtrl::onChildAdded(%this, %id, %child) { $snLog = $snLog "
                          "@ \"added:\" @ %child @ \" \"; }"
                          "function GuiScriptNotifyCtrl::onChildRemoved(%this, %id, %child) { $snLog = "
                          "$snLog @ \"removed:\" @ %child @ \" \"; }"
                          "function GuiScriptNotifyCtrl::onChildResized(%this, %id, %child) { $snLog = "
                          "$snLog @ \"childresized:\" @ %child @ \" \"; }"
                          "function GuiScriptNotifyCtrl::onParentResized(%this, %id) { $snLog = $snLog @ "
                          "\"parent:\" @ %id @ \" \"; }"
                          "function GuiScriptNotifyCtrl::onGainFirstResponder(%this, %id) { $snLog = $snLog "
                          "@ \"gain:\" @ %id @ \" \"; }"
                          "function GuiScriptNotifyCtrl::onLoseFirstResponder(%this, %id) { $snLog = $snLog "
                          "@ \"lose:\" @ %id @ \" \"; }");
    }
    ~GuiScriptNotifyCtrlTest() override
    {
        // The hook outlives the fixture, so it is cleared before anything else. The sim goes down
        // while the device and the script engine are still there for the controls it holds.
        set_cbGuiScriptNotifyCtrl_onParentResized(nullptr);
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
    static std::string log() { return Con::getVariableText("$snLog"); }
    // The lookup result is used without a null check, so the named object must exist.
    static std::string id(const char* name) { return Sim::lookupObject(name)->getIdString(); }
    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
};
} // namespace

TEST_F(GuiScriptNotifyCtrlTest, NothingIsRaisedUntilASwitchIsOn)
{
    Con::evaluateText("new GuiScriptNotifyCtrl(snQuiet) { new GuiControl(snQuietKid); };"
                      "snQuiet.setExtent(\"300 200\"); snQuietKid.setExtent(\"30 20\");");
    EXPECT_EQ(log(), "");
}

TEST_F(GuiScriptNotifyCtrlTest, ResizesAndChildrenRaiseTheirCallbacksWithIds)
{
    // The first setExtent repeats the size the control already has and raises nothing. Only the
    // step from 100 to 120 does, hence a single resize entry.
    Con::evaluateText(
        "new GuiScriptNotifyCtrl(snBox) { onResize = true; onChildAdded = true; onChildRemoved = true;"
        "  onChildResized = true; extent = \"100 100\"; };"
        "snBox.setExtent(\"100 100\"); snBox.setExtent(\"120 100\");");
    EXPECT_EQ(log(), "resize:" + id("snBox") + " ");

    // Adding snC to GuiGroup takes it out of snBox, and that move is what raises the removal.
    Con::evaluateText("$snLog = \"\"; snBox.add(new GuiControl(snA)); snBox.add(new GuiControl(snB));"
                      "snBox.add(new GuiControl(snC)); snB.setExtent(\"10 10\"); GuiGroup.add(snC);");
    EXPECT_EQ(log(), "added:" + id("snA") + " added:" + id("snB") + " added:" + id("snC") +
                         " childresized:" + id("snB") + " removed:" + id("snC") + " ");
}

TEST_F(GuiScriptNotifyCtrlTest, AnExportedHookReplacesTheScriptCallback)
{
    // The child's width follows the parent, and the parent growing from 100 to 200 raises the
    // callback once.
    Con::evaluateText(
        "new GuiControl(snParent) { extent = \"100 100\";"
        "  new GuiScriptNotifyCtrl(snChild) { onParentResized = true; horizSizing = \"width\"; }; };"
        "snParent.setExtent(\"200 100\");");
    EXPECT_EQ(log(), "parent:" + id("snChild") + " ");
    set_cbGuiScriptNotifyCtrl_onParentResized(&notifyHookParentResized);
    gNotifyHookLog.clear();
    Con::evaluateText("$snLog = \"\"; snParent.setExtent(\"300 100\");");
    EXPECT_EQ(log(), "");
    EXPECT_EQ(gNotifyHookLog, "hook:" + id("snChild") + " ");
}

TEST_F(GuiScriptNotifyCtrlTest, FocusCallbacksCarryTheIdAndLoseRunsTwice)
{
    Con::evaluateText(
        "new GuiCanvas(snCanvas);"
        "new GuiControl(snPage) {"
        "  new GuiScriptNotifyCtrl(snField) { profile = NotifyFocusProfile; onGainFirstResponder = true;"
        "    onLoseFirstResponder = true; };"
        "  new GuiControl(snOther) { profile = NotifyFocusProfile; }; };"
        "snCanvas.setContent(snPage);"
        "$snLog = \"\"; snField.setFirstResponder(); snOther.setFirstResponder();");
    // The base control raises its own focus callbacks without arguments first.
    EXPECT_EQ(log(), "gain: gain:" + id("snField") + " lose: lose:" + id("snField") + " ");
}
