// The script methods of action maps: argument forms, results and messages.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"
#include "support/logCapture.h"

namespace
{
// Drives the script methods of one named map and checks the returned texts, the logged messages
// and, where a script answer would hide it, the stored bindings. Each test starts with an empty
// map called amScriptMap in a new simulation. Calls within a test build on each other, since later
// checks rely on bindings made or refused earlier. Refusals are therefore checked twice, by the
// returned "0" and by the state that must not have changed.
class ActionMapScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
        eval("new ActionMap(amScriptMap);");
    }
    void TearDown() override
    {
        // Done while the input manager and the simulation still exist, as the members are
        // destroyed after TearDown returns.
        ActionMap::releaseAll();
        if (mOwnsManager)
            InputEventManager::destroy();
    }

    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string ret(const std::string& expression) { return eval("return " + expression + ";"); }
    // Looks the map up anew each time and gives null if the name is gone or belongs to another
    // type.
    static ActionMap* map() { return dynamic_cast<ActionMap*>(Sim::lookupObject("amScriptMap")); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    bool mOwnsManager = false;
};
} // namespace

TEST_F(ActionMapScript, BindArgumentForms)
{
    test::LogCapture capture;
    // The flags D and S each call for a value ahead of the function name. One value and a function
    // leave the call an argument short, so it is refused.
    EXPECT_EQ(ret(R"(amScriptMap.bind(joystick0, xaxis, DS, "0.1 0.2", amScriptFn))"), "0");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Normal, "Improperly specified bind for key: DS"));
    EXPECT_EQ(ret(R"(amScriptMap.getCommand(joystick0, xaxis))"), "");

    // The dead zone comes before the scale although S stands before D in the flags: "0.2 0.3" is
    // the zone and 2 the scale.
    EXPECT_EQ(ret(R"(amScriptMap.bind(joystick0, xaxis, SD, "0.2 0.3", 2, amScriptFn))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getDeadZone(joystick0, xaxis))"), "0.2 0.3");
    EXPECT_EQ(ret(R"(amScriptMap.getScale(joystick0, xaxis))"), "2");
    EXPECT_EQ(ret(R"(amScriptMap.bind(joystick0, yaxis, D, "0.1 0.2", amScriptFn))"), "1");
    // With D the argument after the flags is taken as the dead zone, which leaves no function name
    // here.
    EXPECT_EQ(ret(R"(amScriptMap.bind(joystick0, yaxis, D, amScriptFn))"), "0");

    // Letters outside RSDIN are ignored; a dead zone that is not numbers stays 0.
    EXPECT_EQ(ret(R"(amScriptMap.bind(keyboard, a, "xIz", amScriptFn))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.isInverted(keyboard, a))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.bind(keyboard, b, D, "soft", amScriptFn))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getDeadZone(keyboard, b))"), "0 0");

    // Without D or S the defaults answer.
    EXPECT_EQ(ret(R"(amScriptMap.bind(keyboard, c, amScriptFn))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getDeadZone(keyboard, c))"), "0 0");
    // The default scale is 1, not 0, so a binding without S passes its values on unscaled.
    EXPECT_EQ(ret(R"(amScriptMap.getScale(keyboard, c))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.isInverted(keyboard, c))"), "0");
    // A function binding answers with the bare function name, without the tab of a command pair.
    EXPECT_EQ(ret(R"(amScriptMap.getCommand(keyboard, c))"), "amScriptFn");
}

TEST_F(ActionMapScript, BadInputIsRefusedAndChangesNothing)
{
    test::LogCapture capture;
    // Longer than the 255 characters a descriptor is cut to, and still no key name after the cut.
    const std::string longKey(300, 'q');
    EXPECT_EQ(ret(R"(amScriptMap.bind(trackball, a, amScriptFn))"), "0");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Normal, "processBind: unknown device: trackball"));
    EXPECT_EQ(ret(R"(amScriptMap.bindCmd(trackball, a, "", ""))"), "0");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Normal, "processBindCmd: unknown device: trackball"));
    EXPECT_EQ(ret(R"(amScriptMap.bind(keyboard, "ctrl nosuchkey", amScriptFn))"), "0");
    EXPECT_TRUE(
        capture.contains(ConsoleLogEntry::Normal, "Could not create a description for binding: ctrl nosuchkey"));
    EXPECT_EQ(ret("amScriptMap.bind(keyboard, \"" + longKey + "\", amScriptFn)"), "0");
    EXPECT_EQ(ret(R"(amScriptMap.bindObj(keyboard, a, amScriptFn, amScriptNoObject))"), "0");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Warning,
                                 "ActionMap::bindObj() - Cannot bind, specified object was not found!"));
    EXPECT_EQ(ret(R"(amScriptMap.unbindObj(keyboard, a, amScriptNoObject))"), "0");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Warning,
                                 "ActionMap::unbindObj() - Cannot unbind, specified object was not found!"));
    // The failed calls on a valid device must not leave even an empty keyboard entry behind.
    EXPECT_TRUE(map()->getDeviceBindings().empty());

    capture.clear();
    EXPECT_EQ(ret(R"(amScriptMap.unbind(trackball, a))"), "0");
    // Unbinding a key that has no binding counts as success, while an unknown device does not.
    // Neither logs anything, and nor does getCommand on an unbound key.
    EXPECT_EQ(ret(R"(amScriptMap.unbind(keyboard, a))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getCommand(keyboard, a))"), "");
    EXPECT_TRUE(capture.lines().empty());
    // Unlike getCommand, this query reports a missing binding as an error besides answering "0".
    EXPECT_EQ(ret(R"(amScriptMap.isInverted(keyboard, a))"), "0");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                 "The input event specified by keyboard a is not in this action map!"));
}

TEST_F(ActionMapScript, CommandPairs)
{
    test::LogCapture capture;
    // An axis reports movement rather than press and release, so a pair of commands has no moments
    // to run at. The hat direction upov is no move event and accepts the pair.
    EXPECT_EQ(ret(R"(amScriptMap.bindCmd(joystick0, xaxis, "a();", "b();"))"), "0");
    EXPECT_TRUE(capture.contains(
        ConsoleLogEntry::Warning,
        "ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' instead."));
    EXPECT_EQ(ret(R"(amScriptMap.bindCmd(joystick0, upov, "a();", "b();"))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getCommand(joystick0, upov))"), "a();\tb();");
    EXPECT_EQ(ret(R"(amScriptMap.bindCmd(keyboard, k, "a();"))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getCommand(keyboard, k))"), "a();\t");

    // bind over bindCmd keeps the texts but is a function binding from then on.
    EXPECT_EQ(ret(R"(amScriptMap.bind(joystick0, upov, amScriptFn))"), "1");
    EXPECT_EQ(ret(R"(amScriptMap.getCommand(joystick0, upov))"), "amScriptFn");
    // Read from the map itself, because getCommand now shows just the function name and would not
    // reveal the kept texts.
    const ActionMap::Binding* binding = map()->findBinding(JoystickDeviceType, 0, 0, SI_UPOV);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->flags & ActionMap::FlagCommandPair, 0u);
    // The fallback text sets a missing command apart from one that is present but empty.
    EXPECT_EQ(binding->makeText.value_or("<none>"), "a();");
    EXPECT_EQ(binding->breakText.value_or("<none>"), "b();");
}

TEST_F(ActionMapScript, GetBindingListsDeviceAndDescriptorFields)
{
    eval(R"(amScriptMap.bind(keyboard, f, amScriptFire);
            amScriptMap.bind(joystick0, button0, AMSCRIPTFIRE);
            amScriptMap.bind(keyboard, "shift g", amScriptOther);
            amScriptMap.bindCmd(keyboard, h, "amScriptFire();");)");
    // The name matches without regard to case, so the joystick binding made with capitals is
    // listed too. The key h is not, because its command text merely contains the name.
    EXPECT_EQ(ret("amScriptMap.getBinding(amScriptFire)"), "keyboard\tf\tjoystick0\tbutton0");
    // A descriptor may hold a space, so fields are separated by tabs: "keyboard", then "shift g".
    EXPECT_EQ(ret("amScriptMap.getBinding(amScriptOther)"), "keyboard\tshift g");
    EXPECT_EQ(ret("amScriptMap.getBinding(amScriptNone)"), "");
}

TEST_F(ActionMapScript, ObjectBindingsAndUnbindObj)
{
    // Bindings of one input to different objects stand side by side; the second does not replace
    // the first.
    eval(R"(new ScriptObject(amScriptObjA); new ScriptObject(amScriptObjB);
            amScriptMap.bindObj(keyboard, a, onA, amScriptObjA);
            amScriptMap.bindObj(keyboard, a, onB, amScriptObjB);)");
    // Lookups find the earlier of two object bindings of one input.
    EXPECT_EQ(ret("amScriptMap.getCommand(keyboard, a)"), "onA");
    // Removes the binding of that object alone, which uncovers the one made for the other object.
    EXPECT_EQ(ret("amScriptMap.unbindObj(keyboard, a, amScriptObjA)"), "1");
    EXPECT_EQ(ret("amScriptMap.getCommand(keyboard, a)"), "onB");
    // Binding without an object takes the input over.
    EXPECT_EQ(ret("amScriptMap.bind(keyboard, a, onPlain)"), "1");
    EXPECT_EQ(ret("amScriptMap.getCommand(keyboard, a)"), "onPlain");
    // The count shows that the remaining object binding was replaced, not just hidden behind the
    // new one.
    EXPECT_EQ(map()->getDeviceBindings().at(0).bindings.size(), 1u);
}

TEST_F(ActionMapScript, PushPopAndCurrentMap)
{
    EXPECT_EQ(ret("getCurrentActionMap()"), "");
    eval("new ActionMap(amScriptGlobal); amScriptGlobal.push(); amScriptMap.push();");
    EXPECT_EQ(ret("getCurrentActionMap() == amScriptMap.getId()"), "1");
    // Pushing a map that is already active moves it to the top instead of adding it twice, so
    // amScriptMap drops to position 0.
    eval("amScriptGlobal.push();");
    EXPECT_EQ(ret("getCurrentActionMap() == amScriptGlobal.getId()"), "1");
    EXPECT_EQ(ret("ActiveActionMapSet.getObject(0) == amScriptMap.getId()"), "1");
    // The second pop finds the map no longer active and must not take the top map, amScriptMap,
    // off in its place.
    eval("amScriptGlobal.pop(); amScriptGlobal.pop();");
    EXPECT_EQ(ret("getCurrentActionMap() == amScriptMap.getId()"), "1");
    // Being active does not change the owning group: the map is in the active set and still
    // belongs to ActionMapGroup.
    EXPECT_EQ(ret("amScriptMap.getGroup() == ActionMapGroup.getId()"), "1");
}
