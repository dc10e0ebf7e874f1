/*
 * Checks how controls hand on keyboard focus, commands, sibling messages and bound variables,
 * almost entirely without a canvas. Each test builds a small tree of named controls by script,
 * looks them up by name and calls their methods directly. Two derived controls make virtual calls
 * visible: one logs the messages it receives, the other claims a control outside its own subtree.
 * The fixture starts and shuts down the script engine and the simulation around each test, and its
 * FocusTabProfile decides which controls can take the focus.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "support/logCapture.h"

namespace
{
// A control that keeps the messages its siblings send.
class GuiListenerCtrl : public GuiControl
{
public:
    // Script can create the type by name through this record, which is defined below the namespace
    // with the record of GuiControl as its parent.
    static ConcreteClassRep<GuiListenerCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    // Adds one entry per message, so message 5 from nsB becomes "nsB:5 " with a trailing space.
    // Order and repeats stay visible in the log.
    void receiveMessage(GuiControl* sender, std::int32_t message) override
    {
        mLog += std::string(sender->getName().c_str()) + ":" + std::to_string(message) + " ";
    }
    std::string mLog;
};

// A control that counts the control named "adoptedPopup" as its own, as a
// control that owns a popup outside its group would.
class GuiAdoptingCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiAdoptingCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    // The null and name tests come first, so a null or unnamed control never reaches the
    // comparison and is left to the base class, as is any other name.
    bool controlIsChild(const GuiControl* control) const override
    {
        return (control && control->getName() && std::string(control->getName().c_str()) == "adoptedPopup") ||
               GuiControl::controlIsChild(control);
    }
};

// Runs the command of the control named by its argument, as a click would.
void guiFocusRunCommand(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    // argv[0] holds the command's own name, so the control's name is argv[1]. If nothing is found,
    // or the object is not a control, the cast gives null and nothing runs.
    if (auto* control = dynamic_cast<GuiControl*>(Sim::lookupObject(argv[1].getText())))
        (void)control->execCommand();
}
} // namespace

// Both records are built during static initialisation, before a fixture starts the script engine,
// so the classes are known when the first script creates them.
ConcreteClassRep<GuiListenerCtrl> GuiListenerCtrl::sClassRep("GuiListenerCtrl", "TypeGuiListenerCtrl",
                                                             &GuiControl::sClassRep);
ConcreteClassRep<GuiAdoptingCtrl> GuiAdoptingCtrl::sClassRep("GuiAdoptingCtrl", "TypeGuiAdoptingCtrl",
                                                             &GuiControl::sClassRep);

namespace
{
class GuiFocusTest : public ::testing::Test
{
protected:
    GuiFocusTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The limits of 2 and 2 count the command name too, which means exactly one argument; the
        // function can read argv[1] without checking argc.
        Con::addCommand(nullptr, "guiFocusRunCommand", guiFocusRunCommand, "(control)", 2, 2);
        // The default and tooltip profiles are made before any control exists. A control takes
        // part in the focus tests only if it names FocusTabProfile, which sets both tab and
        // canKeyFocus.
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(FocusTabProfile) { tab = true; canKeyFocus = true; };");
    }
    ~GuiFocusTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // Gives null both for an unknown name and for an object that is not a GuiControl.
    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
};
} // namespace

TEST_F(GuiFocusTest, TabStopsFollowTheTreeAndSkipInactiveControls)
{
    Con::evaluateText("new GuiControl(tsRoot) {"
                      "  new GuiControl(tsA) { profile = FocusTabProfile; };"
                      "  new GuiControl(tsB) { profile = FocusTabProfile; };"
                      "  new GuiControl(tsC) { profile = FocusTabProfile; };"
                      "};");
    GuiControl* root = control("tsRoot");
    GuiControl* a = control("tsA");
    GuiControl* b = control("tsB");
    GuiControl* c = control("tsC");
    root->awaken();
    // Waking records the first tab stop.
    EXPECT_EQ(root->getFirstResponder(), a);

    EXPECT_EQ(root->findNextTabStop(a), b);
    // The search ends at the last stop and does not wrap round to tsA; the backward search from
    // tsA ends in the same way.
    EXPECT_EQ(root->findNextTabStop(c), nullptr);
    EXPECT_EQ(root->findPrevTabStop(b), a);
    EXPECT_EQ(root->findPrevTabStop(a), nullptr);
    EXPECT_EQ(root->findLastTabStop(), c);
    b->setActive(false);
    // The inactive tsB is stepped over in both directions, so tsA and tsC become neighbours.
    EXPECT_EQ(root->findNextTabStop(a), c);
    EXPECT_EQ(root->findPrevTabStop(c), a);
    // Hidden subtrees hold no tab stops.
    c->setVisible(false);
    // With tsB inactive and tsC hidden, no stop is left after tsA.
    EXPECT_EQ(root->findNextTabStop(a), nullptr);
}

TEST_F(GuiFocusTest, TheFirstTabStopOfASubtreeIsInsideItsFirstChild)
{
    Con::evaluateText("new GuiControl(ftParent) { profile = FocusTabProfile;"
                      "  new GuiControl(ftPlain);"
                      "  new GuiControl(ftChild) { profile = FocusTabProfile; };"
                      "};"
                      "new GuiControl(ftAlone) { profile = FocusTabProfile; };");
    control("ftParent")->awaken();
    control("ftAlone")->awaken();
    // ftParent is a tab stop itself, but a stop among its children goes before it. ftPlain comes
    // earlier in the tree and is passed over because it holds none.
    EXPECT_EQ(control("ftParent")->findFirstTabStop(), control("ftChild"));
    // With no children to search, the control itself is the answer, provided its profile makes it
    // a tab stop; ftPlain therefore gives null.
    EXPECT_EQ(control("ftAlone")->findFirstTabStop(), control("ftAlone"));
    EXPECT_EQ(control("ftPlain")->findFirstTabStop(), nullptr);
}

TEST_F(GuiFocusTest, TheFocusIsRecordedUpTheChainAndClearedThere)
{
    Con::evaluateText("new GuiControl(frTop) { new GuiControl(frMid) {"
                      "  new GuiControl(frKey) { profile = FocusTabProfile; };"
                      "  new GuiControl(frPlain);"
                      "}; };");
    GuiControl* top = control("frTop");
    GuiControl* mid = control("frMid");
    GuiControl* key = control("frKey");
    GuiControl* plain = control("frPlain");
    top->awaken();
    // Waking the tree may already have recorded a focus, so both levels are emptied first.
    // Otherwise the checks for null would not show what the calls on frPlain do.
    top->clearFirstResponder();
    mid->setFirstResponder(nullptr);
    EXPECT_EQ(top->getFirstResponder(), nullptr);

    // A control without keyboard focus in its profile changes nothing.
    plain->setFirstResponder();
    // The refusal must hold for a parent asked to record the control as well as for the control
    // asking for itself.
    mid->setFirstResponder(plain);
    EXPECT_EQ(top->getFirstResponder(), nullptr);

    key->setFirstResponder();
    // One call on the innermost control leaves the same record at both levels above it.
    EXPECT_EQ(mid->getFirstResponder(), key);
    EXPECT_EQ(top->getFirstResponder(), key);
    EXPECT_FALSE(key->isFirstResponder()); // no canvas above
    Con::evaluateText("$frScript = frTop.getFirstResponder();");
    // The script method returns the object's id, not its name. The variable is read here without
    // its leading "$", which names the same global.
    EXPECT_STREQ(Con::getVariableText("frScript"), key->getIdString());

    key->clearFirstResponder();
    EXPECT_EQ(mid->getFirstResponder(), nullptr);
    EXPECT_EQ(top->getFirstResponder(), nullptr);

    // Making a control inactive takes the focus from it.
    key->makeFirstResponder(true);
    // The focus is set again first, so that the null afterwards can only come from
    // setActive(false).
    EXPECT_EQ(top->getFirstResponder(), key);
    key->setActive(false);
    EXPECT_EQ(top->getFirstResponder(), nullptr);
    // A deleted focus leaves no record behind.
    key->setActive(true);
    key->makeFirstResponder(true);
    // The pointer key must not be used after this. The ancestors held the same pointer, which
    // would dangle if the deletion did not clear their records.
    key->deleteObject();
    EXPECT_EQ(top->getFirstResponder(), nullptr);
}

TEST_F(GuiFocusTest, ThisControlNamesTheControlOnlyWhileItsCommandRuns)
{
    Con::evaluateText(
        "function GuiControl::onAction(%this) { $acCallback = %this.getName(); }"
        "new GuiControl(acInner) { command = \"$acInnerSaw = $ThisControl.getName(); return 7;\"; };"
        "new GuiControl(acOuter) { command = \"guiFocusRunCommand(acInner); "
        "$acOuterSaw = $ThisControl.getName();\"; };"
        "new GuiControl(acBare);"
        "new GuiControl(acBroken) { command = \"$acBrokenSaw = ; (\"; };");
    GuiControl* inner = control("acInner");
    GuiControl* outer = control("acOuter");

    // The value the command returns is the result of execCommand, as text.
    EXPECT_STREQ(inner->execCommand().c_str(), "7");
    EXPECT_STREQ(Con::getVariableText("acInnerSaw"), "acInner");
    // After the command, the native pointer and the script variable are both empty again.
    EXPECT_EQ(GuiControl::getThisControl(), nullptr);
    EXPECT_STREQ(Con::getVariableText("ThisControl"), "");

    // A command that runs another control's command keeps its own afterwards.
    outer->onAction();
    // acOuter reads $ThisControl after the nested command has ended. Simply clearing it there
    // would leave acOuter with an empty name, so the former value has to be put back.
    EXPECT_STREQ(Con::getVariableText("acOuterSaw"), "acOuter");
    EXPECT_EQ(GuiControl::getThisControl(), nullptr);

    // Without a command the action is a callback; inactive controls do nothing.
    control("acBare")->onAction();
    EXPECT_STREQ(Con::getVariableText("acCallback"), "acBare");
    // Emptied so that "acBare" left over from the call before cannot be mistaken for a new
    // callback.
    Con::setVariableText("acCallback", "");
    control("acBare")->setActive(false);
    control("acBare")->onAction();
    EXPECT_STREQ(Con::getVariableText("acCallback"), "");
    EXPECT_STREQ(control("acBare")->execCommand().c_str(), "");

    // A command that does not compile still gives "$ThisControl" back.
    {
        test::LogCapture log;
        (void)control("acBroken")->execCommand();
        EXPECT_FALSE(log.lines().empty());
    }
    EXPECT_EQ(GuiControl::getThisControl(), nullptr);
    // Runs any text with $ThisControl set to the control, not just its command, and still works
    // after the failed command.
    EXPECT_STREQ(control("acBroken")->evaluateAsThisControl("$ThisControl.getName();").c_str(), "acBroken");
}

TEST_F(GuiFocusTest, SiblingsHearEachOtherButNotThemselves)
{
    Con::evaluateText("new GuiControl(nsRoot) { new GuiListenerCtrl(nsA); new GuiListenerCtrl(nsB); "
                      "new GuiListenerCtrl(nsC); };"
                      "new GuiListenerCtrl(nsAlone);");
    // nsB has two siblings under nsRoot, while nsAlone was created outside any other control, so
    // its message reaches nobody.
    control("nsB")->notifySiblings(5);
    control("nsAlone")->notifySiblings(6);
    EXPECT_EQ(dynamic_cast<GuiListenerCtrl*>(control("nsA"))->mLog, "nsB:5 ");
    EXPECT_EQ(dynamic_cast<GuiListenerCtrl*>(control("nsB"))->mLog, "");
    EXPECT_EQ(dynamic_cast<GuiListenerCtrl*>(control("nsC"))->mLog, "nsB:5 ");
    EXPECT_EQ(dynamic_cast<GuiListenerCtrl*>(control("nsAlone"))->mLog, "");
}

TEST_F(GuiFocusTest, TheBoundVariableIsAGlobalOrAnObjectField)
{
    Con::evaluateText("new ScriptObject(vbHolder) { level = 3; };"
                      "new GuiControl(vbGlobal) { variable = \"$vbValue\"; };"
                      "new GuiControl(vbField) { variable = \"vbHolder.level\"; };"
                      "new GuiControl(vbConstant) { variable = \"$MROk\"; };"
                      "new GuiControl(vbNone);");
    GuiControl* global = control("vbGlobal");
    // A bound global that was never set reads as empty text; a control with no variable at all
    // gives null further down.
    EXPECT_STREQ(global->getVariableText(), "");
    global->setVariableInt(12);
    EXPECT_STREQ(Con::getVariableText("vbValue"), "12");
    global->setVariableFloat(2.5f);
    EXPECT_FLOAT_EQ(global->getVariableFloat(), 2.5f);

    GuiControl* field = control("vbField");
    // The part before the dot names an object and the part after it a field of that object, so the
    // value is the 3 given to vbHolder.
    EXPECT_STREQ(field->getVariableText(), "3");
    field->setVariableText("9");
    // Reads the field through script to show that the write went to the object itself and not to a
    // copy in the control.
    Con::evaluateText("$vbRead = vbHolder.level;");
    EXPECT_STREQ(Con::getVariableText("vbRead"), "9");

    GuiControl* none = control("vbNone");
    none->setVariableText("lost");
    // Writing without a bound variable is dropped silently. Callers must expect null from the text
    // form, while the number form gives 0.
    EXPECT_EQ(none->getVariableText(), nullptr);
    EXPECT_FLOAT_EQ(none->getVariableFloat(), 0.0f);

    // A constant refuses the value with the console's own message.
    const std::int32_t constant = 4;
    // Registers the address of a local variable, so the constant has to be removed again before
    // this test returns, which its last line does.
    Con::addConstant("$vbConst", &constant);
    // Replaces the "$MROk" given at creation, so the write below aims at the constant this test
    // owns.
    control("vbConstant")->setVariable("$vbConst");
    test::LogCapture log;
    control("vbConstant")->setVariableInt(5);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(Con::getVariableInt("vbConst"), 4);
    Con::removeVariable("$vbConst");
}

TEST_F(GuiFocusTest, TheCanvasMovesTheFocusAndKeepsUsableAccelerators)
{
    Con::evaluateText("$fcLog = \"\";"
                      "function GuiControl::onGainFirstResponder(%this) { $fcLog = $fcLog @ \"gain:\" @ "
                      "%this.getName() @ \" \"; }"
                      "function GuiControl::onLoseFirstResponder(%this) { $fcLog = $fcLog @ \"lose:\" @ "
                      "%this.getName() @ \" \"; }"
                      "new GuiControl(fcA) { profile = FocusTabProfile; };"
                      "new GuiControl(fcB) { profile = FocusTabProfile; };");
    GuiCanvas canvas;
    canvas.setFirstResponder(control("fcA"));
    canvas.setFirstResponder(control("fcB"));
    canvas.setFirstResponder(control("fcB"));
    // The old control hears of its loss before the new one hears of its gain, and giving fcB the
    // focus a second time calls neither function.
    EXPECT_STREQ(Con::getVariableText("fcLog"), "gain:fcA lose:fcA gain:fcB ");
    EXPECT_EQ(canvas.getFirstResponder(), control("fcB"));

    canvas.addAcceleratorEntry(control("fcA"), 0, 0, 0);
    canvas.addAcceleratorEntry(control("fcA"), 0, 17, 4);
    // The entry with only zeros was not stored, leaving the one with key code 17. This is an
    // assertion because the next line reads index 0.
    ASSERT_EQ(canvas.getAcceleratorMap().size(), 1u);
    EXPECT_EQ(canvas.getAcceleratorMap()[0].keyCode, 17u);

    canvas.lockMouse(control("fcA"));
    canvas.unlockMouse(control("fcB"));
    // Only the control that holds the lock can release it; the call for fcB had no effect.
    EXPECT_EQ(canvas.getMouseLockControl(), control("fcA"));
    canvas.unlockMouse(control("fcA"));
    EXPECT_EQ(canvas.getMouseLockControl(), nullptr);
}

TEST_F(GuiFocusTest, EachChildAnswersWhetherAControlLiesInItsSubtree)
{
    Con::evaluateText(
        "new GuiControl(adoptRoot) { new GuiControl(adoptMiddle) { new GuiAdoptingCtrl(adoptOwner); }; "
        "new GuiControl(adoptSibling); };"
        "new GuiControl(adoptedPopup);"
        "new GuiControl(adoptStranger);");
    GuiControl* root = control("adoptRoot");
    // The search asks every child in turn, so the owner's answer reaches the root.
    EXPECT_TRUE(root->controlIsChild(control("adoptOwner")));
    EXPECT_TRUE(root->controlIsChild(control("adoptSibling")));
    EXPECT_TRUE(root->controlIsChild(control("adoptedPopup")));
    // adoptMiddle does not claim the popup itself, but passes on the answer of adoptOwner below
    // it. adoptSibling has no such child and answers false.
    EXPECT_TRUE(control("adoptMiddle")->controlIsChild(control("adoptedPopup")));
    EXPECT_FALSE(control("adoptSibling")->controlIsChild(control("adoptedPopup")));
    EXPECT_FALSE(root->controlIsChild(control("adoptStranger")));
    // A control does not count as its own child.
    EXPECT_FALSE(root->controlIsChild(root));
    EXPECT_EQ(std::string(Con::evaluateText("return adoptRoot.controlIsChild(adoptedPopup);").getText()),
              "1");
}
