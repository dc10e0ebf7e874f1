/*
 * Feeds input events to a GuiInputCtrl and checks which it reports, and in what words. Reports go
 * to the script callback, which logs them in $inLog, or to a native hook when one is set, which
 * logs them in gInputHookLog in the same form. The key names come from the input event manager, so
 * the fixture creates it before any control. The hook, the design-time flag and the manager are
 * global, and the destructor puts them back for the next test.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/guiScreenTest.h"
#include "gui/utility/guiInputCtrl.h"
#include "platform/input/event.h"
#include "platform/input/inputEventManager.h"
#include "support/logCapture.h"

using InputHook = void (*)(GuiInputCtrl*, const char*, const char*, bool);
// Sets the function called in place of the script callback; the fixture passes null to take it
// off.
extern "C" void set_cbGuiInputCtrl_onInputEvent(InputHook hook);

namespace
{
// Key codes as an event carries them in objInst; the names expected in the logs depend on them.
constexpr std::uint32_t kKeyA = 33;
constexpr std::uint32_t kKeyLControl = 113;
constexpr std::uint32_t kKeyLShift = 117;

// A global, because the hook is a plain function pointer and cannot carry a fixture with it.
std::string gInputHookLog;

void recordInput(GuiInputCtrl*, const char* device, const char* action, bool state)
{
    // The same form as the script's log: device, action and state, as in "keyboard|lshift|0;".
    gInputHookLog += std::string(device) + "|" + action + "|" + (state ? "1" : "0") + ";";
}

InputEventInfo input(std::uint32_t deviceType, std::uint32_t objType, std::uint32_t code,
                     std::uint32_t action, std::uint32_t modifier = 0)
{
    InputEventInfo event;
    event.deviceType = deviceType;
    event.objType = objType;
    event.objInst = code;
    event.action = action;
    event.modifier = modifier;
    return event;
}

class GuiInputCtrlTest : public test::GuiScreenTest
{
protected:
    GuiInputCtrlTest()
    {
        InputEventManager::create();
        // The callback's own script uses the return buffer before it reads
        // its arguments.
        Con::evaluateText("$inLog = \"\";"
                          "new GuiControlProfile(InFocusProfile : GuiDefaultProfile) { canKeyFocus = true; };"
                          "function GuiInputCtrl::onInputEvent(%this, %device, %action, %state) {"
                          "  %noise = strupr(\"overwrite the buffer\") @ getWord(\"a b c\", 1);"
                          "  $inLog = $inLog @ %device @ \"|\" @ %action @ \"|\" @ %state @ \";\"; }");
    }
    ~GuiInputCtrlTest() override
    {
        set_cbGuiInputCtrl_onInputEvent(nullptr);
        gInputHookLog.clear();
        GuiControl::setDesignTime(false);
        // One test has already destroyed the manager by this point, so destroy() gets called twice
        // there.
        InputEventManager::destroy();
    }

    // Without canKeyFocus in its profile the control could not become first responder on waking.
    GuiInputCtrl* capture(const char* name)
    {
        return onScreen<GuiInputCtrl>(name, "new GuiInputCtrl(" + std::string(name) +
                                                ") { profile = InFocusProfile; extent = \"1024 768\"; };");
    }
    static std::string log() { return Con::getVariableText("$inLog"); }
};
} // namespace

TEST_F(GuiInputCtrlTest, WakingTakesTheMouseAndTheFocus)
{
    GuiInputCtrl* control = capture("inWake");
    EXPECT_TRUE(control->isMouseLocked());
    EXPECT_TRUE(control->isFirstResponder());
    // Removal from the canvas puts the control to sleep, which gives the mouse back.
    mCanvas->removeObject(control);
    EXPECT_FALSE(control->isMouseLocked());

    // Under the GUI editor only the focus.
    GuiControl::setDesignTime(true);
    mCanvas->addObject(control);
    EXPECT_FALSE(control->isMouseLocked());
    EXPECT_TRUE(control->isFirstResponder());
}

TEST_F(GuiInputCtrlTest, PressesAndModifierReleasesAreReportedAsBindingTexts)
{
    GuiInputCtrl* control = capture("inKeys");
    // An event is consumed exactly when it is reported. An ordinary key or button is reported when
    // pressed, with its modifiers in front: modifier 1 and key A give "shift a". A modifier key is
    // reported only when released, with state 0, so that it can still become part of a
    // combination. Repeats and axis moves are passed on.
    const struct
    {
        InputEventInfo event;
        bool consumed;
        const char* reported;
    } cases[] = {
        {input(KeyboardDeviceType, SI_KEY, kKeyA, SI_MAKE, 1), true, "keyboard|shift a|1;"},
        {input(KeyboardDeviceType, SI_KEY, kKeyA, SI_BREAK, 1), false, ""},
        {input(KeyboardDeviceType, SI_KEY, kKeyLShift, SI_BREAK), true, "keyboard|lshift|0;"},
        {input(KeyboardDeviceType, SI_KEY, kKeyLControl, SI_MAKE, 4), false, ""},
        {input(KeyboardDeviceType, SI_KEY, kKeyLControl, SI_BREAK), true, "keyboard|lcontrol|0;"},
        {input(KeyboardDeviceType, SI_KEY, kKeyA, SI_REPEAT), false, ""},
        {input(MouseDeviceType, SI_BUTTON, KEY_BUTTON0, SI_MAKE), true, "mouse0|button0|1;"},
        {input(MouseDeviceType, SI_BUTTON, KEY_BUTTON0, SI_BREAK), false, ""},
        {input(MouseDeviceType, SI_AXIS, SI_XAXIS, SI_MOVE), false, ""},
        {input(JoystickDeviceType, SI_AXIS, SI_XAXIS, SI_MAKE), false, ""},
    };
    for (const auto& c : cases)
    {
        // Each case starts with an empty log, so a report cannot leak into the next one.
        Con::setVariable("$inLog", "");
        EXPECT_EQ(control->onInputEvent(c.event), c.consumed) << c.reported;
        EXPECT_EQ(log(), c.reported);
    }

    // An unknown device: the bindings' error line and no report.
    test::LogCapture errors;
    Con::setVariable("$inLog", "");
    EXPECT_FALSE(control->onInputEvent(input(UnknownDeviceType, SI_KEY, kKeyA, SI_MAKE)));
    EXPECT_EQ(log(), "");
    EXPECT_FALSE(errors.lines().empty());
}

TEST_F(GuiInputCtrlTest, AModifierKeyWithoutANameIsNotReported)
{
    GuiInputCtrl* control = capture("inNameless");
    // Without the input manager's name table the modifier keys have no names.
    InputEventManager::destroy();
    test::LogCapture errors;
    EXPECT_FALSE(control->onInputEvent(input(KeyboardDeviceType, SI_KEY, kKeyLShift, SI_BREAK)));
    EXPECT_EQ(log(), "");
}

TEST_F(GuiInputCtrlTest, AHookTakesEveryReport)
{
    GuiInputCtrl* control = capture("inHooked");
    set_cbGuiInputCtrl_onInputEvent(&recordInput);
    // Modifier 4 appears as "ctrl" in the text, and the hooked call still counts as consumed.
    EXPECT_TRUE(control->onInputEvent(input(KeyboardDeviceType, SI_KEY, kKeyA, SI_MAKE, 4)));
    EXPECT_TRUE(control->onInputEvent(input(KeyboardDeviceType, SI_KEY, kKeyLShift, SI_BREAK)));
    EXPECT_EQ(gInputHookLog, "keyboard|ctrl a|1;keyboard|lshift|0;");
    // The hook stands in for the script callback; it does not run beside it.
    EXPECT_EQ(log(), "");
}
