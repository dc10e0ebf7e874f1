// Input events routed through stacked action maps: which binding takes an
// event, what it calls with which value, and how releases follow presses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"

namespace
{
// Runs each test with two maps on the stack and script functions that append their name and value
// to $amDispLog. A test binds keys to those functions, routes events and compares the log text,
// which shows who was called, with what and in which order.
class ActionMapDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be read before create(), so that TearDown() destroys the manager only if it did not
        // exist before this test.
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
        // Defines one function per name; amDispX called with 1 appends "amDispX:1 " to the log.
        // The trailing space separates entries, so expected texts end with one.
        for (const char* name : {"amDispCtrlX", "amDispX", "amDispGlobalX", "amDispAny", "amDispHeld",
                                 "amDispOther", "amDispPrint", "amDispStick", "amDispMouse"})
            Con::evaluateText(("function " + std::string(name) + "(%v) { $amDispLog = $amDispLog @ \"" + name +
                               ":\" @ %v @ \" \"; }")
                                  .c_str());
        Con::setVariable("$amDispLog", "");
        // Pushed first, so it lies below amDispMap. routeToGlobal() consults its bindings.
        eval("new ActionMap(amDispGlobal); amDispGlobal.push();");
        eval("new ActionMap(amDispMap); amDispMap.push();");
    }
    void TearDown() override
    {
        // Pending releases are shared by all maps and would outlast the test. They are fired here
        // while the script engine, a member destroyed later, still exists.
        ActionMap::releaseAll();
        if (mOwnsManager)
            InputEventManager::destroy();
    }

    static void eval(const std::string& text) { Con::evaluateText(text.c_str()); }
    // Reading also clears the log, so each check covers only the calls made since the previous
    // one.
    static std::string log()
    {
        std::string text = Con::getVariableText("$amDispLog");
        Con::setVariable("$amDispLog", "");
        return text;
    }
    // Looks the code up by descriptor so that tests need not know key numbers. EXPECT is used
    // because ASSERT cannot leave a function that returns a value.
    static std::uint32_t code(const char* descriptor)
    {
        InputEventSpec spec;
        EXPECT_TRUE(ActionMap::parseKeyDescriptor(descriptor, spec)) << descriptor;
        return spec.eventCode;
    }
    static InputEventInfo key(const char* descriptor, std::uint32_t action, std::uint32_t modifiers = 0,
                              float value = -1.0f)
    {
        InputEventInfo event;
        event.deviceType = KeyboardDeviceType;
        event.objType = SI_KEY;
        event.objInst = code(descriptor);
        event.action = action;
        event.modifier = modifiers;
        // A negative value asks for the default: 1 for a press, 0 for a break or repeat. An
        // explicit 0 is kept.
        event.fValue = value >= 0.0f ? value : (action == SI_MAKE ? 1.0f : 0.0f);
        return event;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    // True when SetUp() found no manager, which makes this fixture responsible for destroying it.
    bool mOwnsManager = false;
};
} // namespace

TEST_F(ActionMapDispatch, ModifiersPickTheBindingAndTheSecondWalkClearsThem)
{
    eval(R"(amDispMap.bind(keyboard, "ctrl x", amDispCtrlX); amDispMap.bind(keyboard, "x", amDispX);)");
    eval(R"(amDispGlobal.bind(keyboard, "x", amDispGlobalX);)");

    // The global map gets no second try without modifiers.
    EXPECT_FALSE(ActionMap::routeToGlobal(key("x", SI_MAKE, 0x04)));
    EXPECT_EQ(log(), "");
    // The "ctrl x" binding matches these modifiers exactly, so the plain "x" binding in the same
    // map is not reached.
    EXPECT_TRUE(ActionMap::routeEvent(key("x", SI_MAKE, 0x04)));
    EXPECT_EQ(log(), "amDispCtrlX:1 ");
    EXPECT_TRUE(ActionMap::routeEvent(key("x", SI_BREAK, 0x04)));
    EXPECT_EQ(log(), "amDispCtrlX:0 ");

    // No binding has modifiers 0x05. The first walk finds nothing, and the second, with modifiers
    // cleared, finds plain "x".
    EXPECT_TRUE(ActionMap::routeEvent(key("x", SI_MAKE, 0x05)));
    EXPECT_EQ(log(), "amDispX:1 ");
    EXPECT_TRUE(ActionMap::routeEvent(key("x", SI_BREAK, 0x05)));
    EXPECT_EQ(log(), "amDispX:0 ");

    // This press is left without a release; TearDown() clears it.
    EXPECT_TRUE(ActionMap::routeToGlobal(key("x", SI_MAKE)));
    EXPECT_EQ(log(), "amDispGlobalX:1 ");
}

TEST_F(ActionMapDispatch, AnyKeyAnswersPrintableCodesOnly)
{
    eval(R"(amDispMap.bind(keyboard, "anykey", amDispAny);)");
    struct Case
    {
        const char* key;
        bool taken;
    };
    for (const Case& c : {Case{"a", true}, Case{"1", false}, Case{"space", false}, Case{"enter", false}})
    {
        EXPECT_EQ(ActionMap::routeEvent(key(c.key, SI_MAKE)), c.taken) << c.key;
        // Fires the release of a press that was taken, which is where the 0 entry comes from. One
        // pair in the log shows that only "a" was answered.
        ActionMap::releaseAll();
    }
    EXPECT_EQ(log(), "amDispAny:1 amDispAny:0 ");
}

TEST_F(ActionMapDispatch, AltTabReachesNoMap)
{
    // Both maps bind the combination, so a refusal cannot come from a missing binding.
    eval(R"(amDispMap.bind(keyboard, "alt tab", amDispX); amDispGlobal.bind(keyboard, "alt tab", amDispX);)");
    EXPECT_FALSE(ActionMap::routeToGlobal(key("tab", SI_MAKE, 0x30)));
    EXPECT_FALSE(ActionMap::routeEvent(key("tab", SI_MAKE, 0x30)));
    EXPECT_EQ(log(), "");
    // The refused press must not leave a release behind either.
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 0u);

    struct Case
    {
        std::uint32_t type, code, modifiers;
        bool excluded;
    };
    // The modifiers must equal 0x30: an extra bit, as in 0x31, or a missing one, as in 0x10, lets
    // the event through. So does another code or an event that is not a key.
    const Case cases[] = {
        {SI_KEY, 2, 0x30, true},  {SI_KEY, 2, 0x31, false}, {SI_KEY, 2, 0x10, false},
        {SI_KEY, 3, 0x30, false}, {SI_BUTTON, 2, 0x30, false},
    };
    for (const Case& c : cases)
    {
        InputEventInfo event;
        event.objType = c.type;
        event.objInst = c.code;
        event.modifier = c.modifiers;
        EXPECT_EQ(Platform::isExcludedKeyEvent(event), c.excluded) << c.code << " " << c.modifiers;
    }
}

TEST_F(ActionMapDispatch, PendingReleasesFollowPresses)
{
    eval(R"(amDispMap.bind(keyboard, "a", amDispHeld); amDispMap.bind(keyboard, "b", amDispOther);)");
    EXPECT_TRUE(ActionMap::routeEvent(key("a", SI_MAKE)));
    EXPECT_TRUE(ActionMap::routeEvent(key("a", SI_MAKE)));
    // Both presses of "a" called the function, but they share one pending release, so the key is
    // released once.
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 1u);
    EXPECT_TRUE(ActionMap::routeEvent(key("b", SI_MAKE)));
    EXPECT_EQ(log(), "amDispHeld:1 amDispHeld:1 amDispOther:1 ");

    // Losing focus: the later-entered press is released first.
    ActionMap::releaseAll();
    EXPECT_EQ(log(), "amDispOther:0 amDispHeld:0 ");
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 0u);

    // Auto-repeat is ignored; a release with nothing pending is not taken.
    EXPECT_FALSE(ActionMap::routeEvent(key("a", SI_REPEAT)));
    EXPECT_FALSE(ActionMap::routeEvent(key("a", SI_BREAK)));
    EXPECT_EQ(log(), "");
}

TEST_F(ActionMapDispatch, ReleaseReachesBindingOfPoppedMap)
{
    eval(R"(amDispMap.bind(keyboard, "a", amDispHeld);)");
    EXPECT_TRUE(ActionMap::routeEvent(key("a", SI_MAKE)));
    // The pending release is held outside the map, so popping the map between press and release
    // does not lose it.
    eval("amDispMap.pop();");
    // Whichever map sees the release first fires it; here the global map.
    EXPECT_TRUE(ActionMap::routeToGlobal(key("a", SI_BREAK)));
    EXPECT_EQ(log(), "amDispHeld:1 amDispHeld:0 ");
}

TEST_F(ActionMapDispatch, CommandPairBreakRunsAfterItsMakePoppedTheMap)
{
    // The make command pops its own map before it logs, so the break command has to survive
    // without that map on the stack. The backslashes reach the script as written, because this is
    // a raw string.
    eval(R"(amDispMap.bindCmd(keyboard, "k", "amDispMap.pop(); $amDispLog = $amDispLog @ \"make \";",
                              "$amDispLog = $amDispLog @ \"break \";");)");
    EXPECT_TRUE(ActionMap::routeEvent(key("k", SI_MAKE)));
    // Confirms that the pop really happened, so the break below is not simply found in the old
    // map.
    EXPECT_EQ(Con::evaluateText("return getCurrentActionMap() == amDispGlobal.getId();").getText(),
              std::string("1"));
    EXPECT_TRUE(ActionMap::routeToGlobal(key("k", SI_BREAK)));
    EXPECT_EQ(log(), "make break ");
}

TEST_F(ActionMapDispatch, PrintReleaseWithoutPressCallsOnce)
{
    eval(R"(amDispMap.bind(keyboard, "print", amDispPrint);)");
    // Unlike "a", which is not taken when released with nothing pending, "print" is called on the
    // release alone, with value 0. No binding has modifiers 0x04, so the plain one answers.
    EXPECT_TRUE(ActionMap::routeEvent(key("print", SI_BREAK, 0x04, 0.0f)));
    EXPECT_EQ(log(), "amDispPrint:0 ");
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 0u);
}

TEST_F(ActionMapDispatch, DeletedObjectIsNeverCalled)
{
    eval(R"(new ScriptObject(amDispTarget);
            function amDispTarget::onFire(%this, %v) { $amDispLog = $amDispLog @ "fire:" @ %v @ " "; }
            amDispMap.bindObj(keyboard, "a", onFire, amDispTarget);)");
    EXPECT_TRUE(ActionMap::routeEvent(key("a", SI_MAKE)));
    EXPECT_EQ(log(), "fire:1 ");
    // Deleted while the release of "a" is still pending, so the break below refers to an object
    // that is gone.
    eval("amDispTarget.delete();");
    // The binding still takes the events, and only the call is dropped. Releasing everything
    // afterwards must stay silent too.
    EXPECT_TRUE(ActionMap::routeEvent(key("a", SI_BREAK)));
    EXPECT_TRUE(ActionMap::routeEvent(key("a", SI_MAKE)));
    ActionMap::releaseAll();
    EXPECT_EQ(log(), "");
}

TEST_F(ActionMapDispatch, DevicesOnlyAnswerTheirBindings)
{
    eval(R"(amDispMap.bind(joystick0, xaxis, D, "-0.1 0.1", amDispStick);
            amDispMap.bind(mouse0, xaxis, "DRNS", "0.5 0.6", 2, amDispMouse);)");
    InputEventInfo stick;
    stick.deviceType = JoystickDeviceType;
    stick.objType = SI_AXIS;
    stick.objInst = SI_XAXIS;
    stick.action = SI_MOVE;
    // Beyond the dead zone the rest is stretched back to the full range: (0.55 - 0.1) / (1 - 0.1)
    // = 0.5.
    stick.fValue = 0.55f;
    EXPECT_TRUE(ActionMap::routeEvent(stick));
    // The binding names joystick0, so the same axis on instance 1 finds nothing.
    stick.deviceInst = 1;
    EXPECT_FALSE(ActionMap::routeEvent(stick));
    stick.deviceInst = 0;
    stick.objInst = SI_YAXIS;
    EXPECT_FALSE(ActionMap::routeEvent(stick));

    // The copy keeps the move action and instance 0; only device, axis and value change.
    InputEventInfo mouse = stick;
    mouse.deviceType = MouseDeviceType;
    mouse.objInst = SI_XAXIS;
    // The scale of 2 gives 0.6. The dead zone in the binding has no effect on a mouse.
    mouse.fValue = 0.3f;
    EXPECT_TRUE(ActionMap::routeEvent(mouse));
    EXPECT_EQ(log(), "amDispStick:0.5 amDispMouse:0.6 ");
    // Axis moves have no matching release, so none may be recorded.
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 0u);
}

// Calls the static shaping functions directly, so neither maps nor a script engine are needed.
TEST(ActionMapShaping, ValuesFollowTheFlags)
{
    using AM = ActionMap;
    enum Kind
    {
        Press,
        Joystick,
        Mouse
    };
    struct Case
    {
        Kind kind;
        std::uint32_t flags;
        float low, high, scale, in, out;
    };
    // Flags combine differently per device. A ranged press maps 0..1 onto -1..1, so 1 inverted
    // becomes -1, while without the range it becomes 1 - 1 = 0. For a press with dead zone 0.2 to
    // 0.4, input 0.3 lies inside and gives 0, and 1 gives (1 - 0.4) / (1 - 0.4) = 1. A joystick
    // ignores the ranged flag, and a mouse ignores it along with the dead zone and exponential
    // flags.
    const Case cases[] = {
        {Press, AM::FlagRanged | AM::FlagInverted, 0, 0, 1, 1.0f, -1.0f},
        {Press, AM::FlagInverted, 0, 0, 1, 1.0f, 0.0f},
        {Press, AM::FlagRanged, 0, 0, 1, 0.0f, -1.0f},
        {Press, AM::FlagScaled, 0, 0, 3, 0.5f, 1.5f},
        {Press, AM::FlagDeadZone, 0.2f, 0.4f, 1, 1.0f, 1.0f},
        {Press, AM::FlagDeadZone, 0.2f, 0.4f, 1, 0.3f, 0.0f},
        {Press, AM::FlagExponential, 0, 0, 1, -1.0f, -1.0f},
        {Joystick, AM::FlagDeadZone, -0.1f, 0.1f, 1, 0.05f, 0.0f},
        {Joystick, AM::FlagDeadZone, -0.1f, 0.1f, 1, 0.55f, 0.5f},
        {Joystick, AM::FlagDeadZone, -0.1f, 0.1f, 1, -0.55f, -0.5f},
        {Joystick, AM::FlagRanged | AM::FlagInverted, 0, 0, 1, 0.25f, -0.25f},
        {Mouse, AM::FlagDeadZone | AM::FlagRanged | AM::FlagExponential, 0.5f, 0.6f, 1, 0.3f, 0.3f},
        {Mouse, AM::FlagInverted | AM::FlagScaled, 0, 0, 2, 3.0f, -6.0f},
        // Bounds that would divide by zero shape to 0, never to an infinity.
        {Press, AM::FlagDeadZone, 1.0f, 1.0f, 1, 2.0f, 0.0f},
        {Joystick, AM::FlagDeadZone, -0.5f, 1.0f, 1, 2.0f, 0.0f},
        {Joystick, AM::FlagDeadZone, -1.0f, 0.5f, 1, -2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // shapeMouse() takes no bounds, so low and high in the mouse rows go unused.
        const float out = c.kind == Press      ? AM::shapePress(c.in, c.flags, c.low, c.high, c.scale)
                          : c.kind == Joystick ? AM::shapeJoystick(c.in, c.flags, c.low, c.high, c.scale)
                                               : AM::shapeMouse(c.in, c.flags, c.scale);
        // Values such as 0.55 and 0.1 have no exact float form, so the results are compared with a
        // small tolerance.
        EXPECT_NEAR(out, c.out, 1e-5f) << "kind " << c.kind << " flags " << c.flags << " in " << c.in;
    }
}
