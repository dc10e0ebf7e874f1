/*
 * Drives GUI controls from evaluated script text and from functions looked up by export name, then
 * checks callbacks, add groups, written text and references from the C++ side. The fixture starts
 * the script engine and Sim for each test and makes two profiles before any control exists. Script
 * code creates the objects and the tests fetch them back by name, so the names in both halves must
 * agree. The native hooks append to one shared log, which the fixture empties when it removes the
 * hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectTextForm.h"
#include "core/stream/memStream.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

// Declared by hand with C linkage, so the linker matches the name alone; a changed hook signature
// has to be repeated here or the call goes wrong without a build error.
extern "C" void set_cbGuiControl_onWake(void (*hook)(GuiControl*));
extern "C" void set_cbGuiControl_onVisible(void (*hook)(GuiControl*, bool));

namespace
{
// Built on first use and kept for the whole process, so entries survive from one test to the next
// unless the fixture clears them.
std::vector<std::string>& guiHookLog()
{
    static std::vector<std::string> sLog;
    return sLog;
}

void guiWakeHook(GuiControl* control)
{
    guiHookLog().push_back(std::string("wake ") + control->getName().c_str());
}

// The flag is logged as a digit, so showing hkSecond gives "visible hkSecond 1".
void guiVisibleHook(GuiControl* control, bool visible)
{
    guiHookLog().push_back(std::string("visible ") + control->getName().c_str() + (visible ? " 1" : " 0"));
}

class GuiScriptTest : public ::testing::Test
{
protected:
    // The order matters: the script engine and Sim have to be running before the evaluated text
    // can create the profile objects.
    GuiScriptTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);");
    }
    ~GuiScriptTest() override
    {
        // The setters install plain function pointers that don't belong to the fixture; passing
        // null keeps one test's hooks from taking callbacks in the next.
        set_cbGuiControl_onWake(nullptr);
        set_cbGuiControl_onVisible(nullptr);
        guiHookLog().clear();
        // Teardown runs in the reverse order of the constructor, so objects go while the script
        // engine still exists.
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // Gives null both for an unknown name and for an object that isn't a GuiControl.
    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }

    // Writes the control at indent 0 into memory, rewinds and reads the bytes back. An empty
    // result means nothing was written, so a failed read returns a distinct marker instead of an
    // empty string.
    static std::string written(GuiControl* control, std::uint32_t flags)
    {
        MemStream stream(8192);
        control->write(stream, 0, flags);
        std::string text(stream.getStreamSize(), '\0');
        if (!text.empty() &&
            (!stream.setPosition(0) || !stream.read(static_cast<std::uint32_t>(text.size()), text.data())))
            return "<unreadable>";
        return text;
    }
};
} // namespace

TEST_F(GuiScriptTest, AHookReplacesTheScriptCallback)
{
    // Both callbacks append to one variable, so it records order as well as content: waking adds
    // "hkFirst", hiding adds "v" and "0".
    Con::evaluateText("$hkScript = \"\";"
                      "function GuiControl::onWake(%this) { $hkScript = $hkScript @ %this.getName(); }"
                      "function GuiControl::onVisible(%this, %v) { $hkScript = $hkScript @ \"v\" @ %v; }"
                      "new GuiControl(hkFirst); new GuiControl(hkSecond);");
    control("hkFirst")->awaken();
    control("hkFirst")->setVisible(false);
    EXPECT_STREQ(Con::getVariableText("hkScript"), "hkFirstv0");

    set_cbGuiControl_onWake(&guiWakeHook);
    set_cbGuiControl_onVisible(&guiVisibleHook);
    control("hkSecond")->awaken();
    control("hkSecond")->setVisible(true);
    // The variable still holds only the first control's text, which shows that the hooks run
    // instead of the script functions, not in addition to them.
    EXPECT_STREQ(Con::getVariableText("hkScript"), "hkFirstv0");
    EXPECT_EQ(guiHookLog(), (std::vector<std::string>{"wake hkSecond", "visible hkSecond 1"}));
}

TEST_F(GuiScriptTest, TheCreationArgumentNamesOrMakesTheAddGroup)
{
    Con::evaluateText("new GuiControl(agFirst, \"agTools\");"
                      "new GuiControl(agSecond, \"agTools\");"
                      "new GuiControl(agPlain);"
                      "new GuiControl(agMany, \"agOne\", \"agTwo\");");
    SimGroup* tools = control("agFirst")->getAddGroup();
    ASSERT_NE(tools, nullptr);
    // The group made from the argument carries it as its internal name, and the group itself sits
    // inside GuiGroup.
    EXPECT_STREQ(tools->getInternalName().c_str(), "agTools");
    EXPECT_EQ(tools->getGroup(), Sim::lookupObject("GuiGroup"));
    EXPECT_EQ(control("agSecond")->getAddGroup(), tools);
    EXPECT_EQ(control("agSecond")->getGroup(), tools);
    EXPECT_EQ(control("agPlain")->getAddGroup(), Sim::lookupObject("GuiGroup"));
    ASSERT_NE(control("agMany"), nullptr);
    // Two arguments name no group: the control is still created, but it lands in GuiGroup like one
    // made without an argument.
    EXPECT_EQ(control("agMany")->getAddGroup(), Sim::lookupObject("GuiGroup"));
}

TEST_F(GuiScriptTest, TheWriterHonoursTheSaveMarksAndTheNameRules)
{
    Con::evaluateText("new GuiControl(wrTop, \"wrGroup\") { new GuiControl(wrKid, \"wrGroup\"); };"
                      "new GuiControl(wrLoose);"
                      "new GuiControl(wrNull, \"null\");");
    GuiControl* top = control("wrTop");
    GuiControl* kid = control("wrKid");
    const std::string whole = written(top, 0);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this header.
    EXPECT_EQ(whole.rfind("new GuiControl(wrTop,\"wrGroup\") {\r\n", 0), 0u) << whole;
    // A nested control is indented by three spaces and repeats its own group argument.
    EXPECT_NE(whole.find("\r\n   new GuiControl(wrKid,\"wrGroup\") {\r\n"), std::string::npos) << whole;
    EXPECT_EQ(whole.substr(whole.size() - 4), "};\r\n");

    // Without a named add group the plain set form is written.
    EXPECT_EQ(written(control("wrLoose"), 0).rfind("new GuiControl(wrLoose) {\r\n", 0), 0u);
    // The argument "null" counts as no group name, so the header has no second part.
    EXPECT_EQ(written(control("wrNull"), 0).rfind("new GuiControl(wrNull) {\r\n", 0), 0u);

    // A group name with a blank still gives a file that executes back into that group.
    Con::evaluateText("new GuiControl(wrSpaced, \"wr tools\");");
    const std::string spaced = written(control("wrSpaced"), 0);
    EXPECT_EQ(spaced.rfind("new GuiControl(wrSpaced,\"wr tools\") {\r\n", 0), 0u) << spaced;
    // The original must go first; otherwise the lookup after the evaluation could find it instead
    // of the control rebuilt from the text.
    control("wrSpaced")->deleteObject();
    Con::evaluateText(spaced.c_str());
    ASSERT_NE(control("wrSpaced"), nullptr);
    ASSERT_NE(control("wrSpaced")->getAddGroup(), nullptr);
    EXPECT_STREQ(control("wrSpaced")->getAddGroup()->getInternalName().c_str(), "wr tools");

    // A parent that cannot be saved keeps its children out of the file,
    // unless the caller asks for them all the same or only the own mark counts.
    top->setCanSave(false);
    EXPECT_EQ(written(kid, 0), "");
    EXPECT_NE(written(kid, SimObjectText::WriteEvenIfSaveDisabled), "");
    EXPECT_NE(written(kid, 1u << 31), "");
    top->setCanSave(true);

    // A name the script could not read back as a name is left out.
    ASSERT_TRUE(kid->assignName("wr kid(); echo(1)"));
    test::LogCapture log;
    EXPECT_EQ(written(kid, 0).rfind("new GuiControl() {\r\n", 0), 0u);
}

TEST_F(GuiScriptTest, ExportsTakeTheControlFirstAndRefuseBeforeTheEngineRuns)
{
    const test::FunctionExport<GuiControl*()> create("fnGuiControl_create");
    const test::MethodExport<Point2I(GuiControl*)> getExtent("fnGuiControl_getExtent");
    const test::MethodExport<void(GuiControl*, std::int32_t, std::int32_t)> setPosition(
        "fnGuiControl_setPosition");
    const test::MethodExport<bool(GuiControl*, GuiControl*)> controlIsChild("fnGuiControl_controlIsChild");
    ASSERT_TRUE(create && getExtent && setPosition && controlIsChild);
    // These are checked for presence alone. The function type is a placeholder for the lookup, and
    // the pointers must not be called through it.
    for (const char* name :
         {"fnGuiControl_staticGetType", "fnGuiControl_findHitControls", "fnGuiControl_setValue",
          "fnGuiControl_getAspect", "set_cbGuiControl_onControlDropped", "fnGuiControlProfile_create",
          "fnGuiControlProfile_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;

    GuiControl* control = create();
    ASSERT_NE(control, nullptr);
    // Creation works while the engine is still marked uninitialized, unlike the method call below.
    EXPECT_TRUE(control->isProperlyAdded());
    {
        test::LogCapture log;
        // The refused call returns a zero value and logs the reason; the same control reports 64
        // once the flag is set.
        EXPECT_EQ(getExtent(control).x, 0);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling GuiControl::getExtent"));
    }
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(getExtent(control).x, 64);
    setPosition(control, 7, 9);
    EXPECT_FALSE(controlIsChild(control, nullptr));
    // The flag is switched off again by hand because the fixture doesn't touch it. The position is
    // then read directly from the object to confirm that the exported setter reached it.
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(control->getPosition(), Point2I(7, 9));
    control->deleteObject();
}

TEST_F(GuiScriptTest, AControlReferenceResolvesOnFirstUse)
{
    GuiControlRef ref;
    // The console variable is bound to the address of a local, so it has to be removed before the
    // function returns.
    Con::addVariable("$refTarget", TypeGuiControlRef, &ref);
    Con::evaluateText("$refTarget = \"refLater\";");
    // An unresolved name is not lost: the variable still reads back as the text assigned to it.
    EXPECT_EQ(ref.resolve(), nullptr);
    EXPECT_STREQ(Con::getVariableText("refTarget"), "refLater");

    Con::evaluateText("new GuiControl(refLater);");
    // No new assignment is needed; resolving again finds the object created since.
    EXPECT_EQ(ref.resolve(), control("refLater"));
    // A deleted control is not kept; the name is looked up again.
    control("refLater")->deleteObject();
    EXPECT_EQ(ref.resolve(), nullptr);
    EXPECT_STREQ(Con::getVariableText("refTarget"), "refLater");
    Con::removeVariable("$refTarget");
}
