/*
 * Drives buttons made by script and checks the callbacks they raise, the commands they run and the
 * state they end in. The fixture starts the script engine and the simulation, shows a control
 * named bRoot on the canvas and loads callbacks that append words to $bLog. Tests send events
 * through the canvas with play() or call a button's methods directly, then compare the logged
 * words, whose order counts. $bLog is shared by all buttons of a test, so it is cleared just
 * before the events to be judged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/buttons/guiSmallButtons.h"
#include "gui/core/guiCanvas.h"
#include "support/exportedFunction.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"

namespace
{
// Every callback, the command and the alt command append a word to $bLog.
constexpr const char* kLoggingScript =
    "function bLog(%w) { $bLog = $bLog @ %w @ \" \"; }"
    "function GuiButtonBaseCtrl::onMouseDown(%this) { bLog(\"down\"); }"
    "function GuiButtonBaseCtrl::onMouseUp(%this) { bLog(\"up\"); }"
    "function GuiButtonBaseCtrl::onClick(%this) { bLog(\"click\"); }"
    "function GuiButtonBaseCtrl::onDoubleClick(%this) { bLog(\"dbl\"); }"
    "function GuiButtonBaseCtrl::onRightClick(%this) { bLog(\"right\"); }"
    "function GuiButtonBaseCtrl::onMouseEnter(%this) { bLog(\"enter\"); }"
    "function GuiButtonBaseCtrl::onMouseLeave(%this) { bLog(\"leave\"); }"
    "function GuiButtonBaseCtrl::onMouseDragged(%this) { bLog(\"drag\"); }"
    "function GuiButtonBaseCtrl::onAction(%this) { bLog(\"action\"); }";

class GuiButtonBehaviourTest : public ::testing::Test
{
protected:
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so it spans both the start and the shutdown of the engine.
    test::HeadlessAdapters mAdapters;

    // The order matters: evaluateText() needs the running script engine to create objects, and
    // bRoot must exist before setContent() gets it by name.
    GuiButtonBehaviourTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new SimGroup(GuiGroup);"
                          "new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiCanvas(Canvas);"
                          "new GuiControl(bRoot) { extent = \"1280 720\"; };");
        Con::evaluateText(kLoggingScript);
        canvas()->setExtent(Point2I(1280, 720));
        canvas()->setContent(control("bRoot"));
    }
    // The simulation goes first, while the graphics device and the script engine still exist for
    // the objects it lets go. The script engine started first and stops last.
    ~GuiButtonBehaviourTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    // The lookups go by name at every call and keep no pointer, so they give null once an object
    // is deleted. An object of another type gives null too, through the cast.
    static GuiCanvas* canvas() { return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")); }
    static GuiControl* control(const char* name) { return dynamic_cast<GuiControl*>(Sim::lookupObject(name)); }
    static GuiButtonBaseCtrl* button(const char* name)
    {
        return dynamic_cast<GuiButtonBaseCtrl*>(Sim::lookupObject(name));
    }
    static std::string log() { return Con::getVariableText("$bLog"); }
    static void clearLog() { Con::setVariableText("$bLog", ""); }

    static GuiInputEvent at(std::int32_t x, std::int32_t y, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = clicks;
        return event;
    }
    static GuiInputEvent key(std::uint32_t code, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.keyCode = code;
        event.modifier = modifier;
        return event;
    }

    // Runs a sequence of canvas events written as words: "m x y" moves,
    // "d x y" presses (and "D x y" presses as the second of a double
    // click), "g x y" drags and "u x y" releases the left button.
    static void play(const std::string& events)
    {
        // A bad list ends in FAIL(), which marks the test as failed but returns from play() alone;
        // the calling test goes on.
        std::size_t i = 0;
        while (i < events.size())
        {
            const char kind = events[i];
            int x = 0, y = 0, used = 0;
            if (std::sscanf(events.c_str() + i + 1, " %d %d%n", &x, &y, &used) != 2)
                FAIL() << "bad event list at " << i;
            // Steps over the letter and the numbers. For "m 110 110; d 110 110" used is 8, so i
            // goes from 0 to 9, the semicolon, and the loop below takes it to 11, the next letter.
            i += 1 + static_cast<std::size_t>(used);
            while (i < events.size() && (events[i] == ' ' || events[i] == ';'))
                ++i;
            switch (kind)
            {
            case 'm': canvas()->routeMouseMove(at(x, y)); break;
            case 'd': canvas()->routeMouseDown(at(x, y)); break;
            case 'D': canvas()->routeMouseDown(at(x, y, 2)); break;
            case 'g': canvas()->routeMouseDragged(at(x, y)); break;
            case 'u': canvas()->routeMouseUp(at(x, y)); break;
            default: FAIL() << "unknown event " << kind;
            }
        }
    }
};
} // namespace

// The click comes from the release and needs the pointer over the button at that moment. Where the
// pointer went between press and release does not matter.
TEST_F(GuiButtonBehaviourTest, PressAndReleaseMakeOneClickOnlyOverTheButton)
{
    struct Case
    {
        const char* type;
        // Sets useMouseEvents. When it is off, the down, up, enter, leave and drag words stay out
        // of the log, while click, dbl and both commands still come.
        bool mouseEvents;
        // In the drag rows the press is at (110, 110). A move to (112, 112) is 2 away on both axes
        // and stays silent, (113, 110) is 3 away and reports, and (112, 110) then reports too
        // although it is near again. (110, 107) shows the same for the vertical axis.
        const char* events;
        const char* log;
        bool stateOn;
    };
    // The button spans (100, 100) to (239, 129).
    const Case cases[] = {
        // Dragged off and released outside: no click, but the release is seen.
        {"PushButton", true, "m 110 110; d 110 110; g 300 300; u 300 300", "enter down leave drag up ", false},
        {"PushButton", false, "m 110 110; d 110 110; g 300 300; u 300 300", "", false},
        // Dragged off and back on before the release: one click.
        {"PushButton", false, "m 110 110; d 110 110; g 300 300; g 110 110; u 110 110", "click cmd ", false},
        {"PushButton", true, "m 110 110; d 110 110; g 300 300; g 110 110; u 110 110",
         "enter down leave drag enter drag up click cmd ", false},
        // A double click: each release clicks, the second press also raises
        // the double click and runs the alt command.
        {"ToggleButton", false, "m 110 110; d 110 110; u 110 110; D 110 110; u 110 110",
         "click cmd dbl alt click cmd ", false},
        {"ToggleButton", false, "m 110 110; d 110 110; u 110 110", "click cmd ", true},
        // Within 2 pixels no drag is reported; beyond, every drag event is.
        {"PushButton", true, "m 110 110; d 110 110; g 112 112; g 108 108; g 113 110; g 112 110; u 112 110",
         "enter down drag drag up click cmd ", false},
        {"PushButton", true, "m 110 110; d 110 110; g 110 107; u 110 107", "enter down drag up click cmd ", false},
    };
    // The rows share one button name and one variable, so a round resets the variable first and
    // deletes the button last.
    for (const Case& c : cases)
    {
        // Each button wakes with the state its variable holds.
        Con::setVariableText("$bVar", "");
        // Both commands are set in every row, so a log without cmd or alt also proves that the
        // command did not run. Adding the button to bRoot, already on the canvas, wakes it.
        Con::evaluateText((std::string("new GuiButtonCtrl(bBtn) { position = \"100 100\"; buttonType = \"") +
                           c.type + "\"; useMouseEvents = " + (c.mouseEvents ? "1" : "0") +
                           "; command = \"bLog(cmd);\"; altCommand = \"bLog(alt);\"; variable = \"$bVar\"; };"
                           "bRoot.add(bBtn);")
                              .c_str());
        clearLog();
        play(c.events);
        EXPECT_EQ(log(), c.log) << c.events;
        EXPECT_EQ(button("bBtn")->getStateOn(), c.stateOn) << c.events;
        EXPECT_FALSE(button("bBtn")->isDepressed()) << c.events;
        EXPECT_EQ(canvas()->getMouseLockControl(), nullptr) << c.events;
        // Takes the pointer off the button before it is deleted, so that the next round's first
        // move raises enter again. Words logged by this move are wiped by the next clearLog().
        play("m 600 600");
        button("bBtn")->deleteObject();
    }
}

TEST_F(GuiButtonBehaviourTest, ClicksFollowTheTypeAndTheVariable)
{
    Con::evaluateText("new GuiButtonCtrl(tgBtn) { buttonType = \"ToggleButton\"; variable = \"$tgVar\"; };"
                      "bRoot.add(tgBtn);");
    GuiButtonBaseCtrl* toggle = button("tgBtn");
    toggle->onAction();
    EXPECT_STREQ(Con::getVariableText("$tgVar"), "1");
    toggle->onAction();
    EXPECT_STREQ(Con::getVariableText("$tgVar"), "0");

    // An active push button without a command raises onClick, then onAction;
    // an inactive one does nothing.
    Con::evaluateText("new GuiButtonCtrl(pcBtn); bRoot.add(pcBtn);");
    clearLog();
    Con::evaluateText("pcBtn.performClick();");
    // Without a command the word after click is action. The rows of the test above have a command
    // and log cmd there instead.
    EXPECT_EQ(log(), "click action ");
    clearLog();
    Con::evaluateText("pcBtn.setActive(false); pcBtn.performClick();");
    EXPECT_EQ(log(), "");

    // An onClick that deactivates the button stops the command.
    Con::evaluateText("new GuiButtonCtrl(dsBtn) { class = \"Deactivating\"; command = \"bLog(cmd);\"; };"
                      "function Deactivating::onClick(%this) { bLog(\"off\"); %this.setActive(false); }"
                      "bRoot.add(dsBtn);");
    clearLog();
    // The callback of the button's own class is found before the one of GuiButtonBaseCtrl, so off
    // stands in place of click. The active state has to be looked at again after the callback
    // returns.
    button("dsBtn")->onAction();
    EXPECT_EQ(log(), "off ");
}

TEST_F(GuiButtonBehaviourTest, RadioGroupsAreSiblingsWithTheSameNumber)
{
    // rg1, rg2 and rg3 form the group. The others each miss one condition: rgPush is a toggle
    // button, rgOther has another number and rgAway has another parent. They must stay on when rg2
    // is clicked.
    Con::evaluateText("new GuiControl(rgA) {"
                      "  new GuiRadioCtrl(rg1) { groupNum = 5; variable = \"$rg1\"; };"
                      "  new GuiRadioCtrl(rg2) { groupNum = 5; };"
                      "  new GuiRadioCtrl(rg3) { groupNum = 5; };"
                      "  new GuiButtonCtrl(rgPush) { groupNum = 5; buttonType = \"ToggleButton\"; };"
                      "  new GuiRadioCtrl(rgOther) { groupNum = 6; }; };"
                      "new GuiControl(rgB) { new GuiRadioCtrl(rgAway) { groupNum = 5; }; };"
                      "bRoot.add(rgA); bRoot.add(rgB);");
    for (const char* name : {"rg1", "rg3", "rgPush", "rgOther", "rgAway"})
        button(name)->setValue("1");
    button("rg2")->onAction();
    const auto states = []
    {
        std::string s;
        for (const char* name : {"rg1", "rg2", "rg3", "rgPush", "rgOther", "rgAway"})
            s += button(name)->getStateOn() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(states(), "010111");
    // A button turned off through its sibling writes its own variable too, though it was not
    // clicked.
    EXPECT_STREQ(Con::getVariableText("$rg1"), "0");

    // Clicking an on radio button keeps it on and still clicks.
    clearLog();
    button("rg2")->onAction();
    EXPECT_EQ(states(), "010111");
    EXPECT_EQ(log(), "click action ");

    // Turning one off by the setter turns the whole group off, itself included.
    Con::evaluateText("rg2.setStateOn(false);");
    // The group now has no button on. A click on rg2 could not bring this about, since it kept rg2
    // on above.
    EXPECT_EQ(states(), "000111");
    Con::evaluateText("rg3.setStateOn(true);");
    EXPECT_EQ(states(), "001111");
    // A push button's state does not change by the setter.
    Con::evaluateText("new GuiButtonCtrl(rgPlain); rgPlain.setStateOn(true);");
    EXPECT_FALSE(button("rgPlain")->getStateOn());
}

TEST_F(GuiButtonBehaviourTest, KeysClickOnlyOnReleaseWhilePressed)
{
    Con::evaluateText("new GuiButtonCtrl(kyBtn) { position = \"100 100\"; command = \"bLog(cmd);\"; };"
                      "bRoot.add(kyBtn);");
    GuiButtonBaseCtrl* b = button("kyBtn");
    constexpr std::uint32_t kReturn = 3, kSpace = 10;
    clearLog();
    EXPECT_TRUE(b->onKeyDown(key(kReturn)));
    // Not pressed: the release is the parent's.
    EXPECT_FALSE(b->onKeyUp(key(kSpace)));
    EXPECT_FALSE(b->isDepressed());
    EXPECT_EQ(log(), "");
    // A key with a modifier, or another key, goes to the parent.
    EXPECT_FALSE(b->onKeyDown(key(kReturn, 1)));

    // The mouse press holds the button down across the key release, so this one press gives two
    // clicks: one from the key and one from the mouse release.
    play("m 110 110; d 110 110");
    EXPECT_TRUE(b->onKeyUp(key(kSpace)));
    EXPECT_EQ(log(), "click cmd ");
    EXPECT_TRUE(b->isDepressed());
    play("u 110 110");
    EXPECT_EQ(log(), "click cmd click cmd ");

    // Inactive: keys are consumed and nothing happens.
    b->setActive(false);
    clearLog();
    EXPECT_TRUE(b->onKeyDown(key(42)));
    EXPECT_EQ(log(), "");
}

TEST_F(GuiButtonBehaviourTest, ValuesSetTheStateByTheirText)
{
    Con::evaluateText("new GuiButtonCtrl(vlBtn) { variable = \"$vlVar\"; };");
    struct Case
    {
        const char* text;
        bool on;
    };
    // "0.5" is on, so the number is not cut to an integer first, which would give 0. A negative
    // number is on as well, while "abc" and the empty text count as off.
    const Case cases[] = {{"TRUE", true}, {"2", true},      {"0.5", true}, {"false", false},
                          {"abc", false}, {"0", false},     {"", false},   {"-1", true}};
    for (const Case& c : cases)
    {
        Con::evaluateText((std::string("vlBtn.setValue(\"") + c.text + "\");").c_str());
        EXPECT_EQ(button("vlBtn")->getStateOn(), c.on) << c.text;
        // The state is written back as "1" or "0", so a text such as "2" is not kept as given.
        EXPECT_STREQ(Con::getVariableText("$vlVar"), c.on ? "1" : "0") << c.text;
        EXPECT_STREQ(button("vlBtn")->getValue(), c.on ? "1" : "0") << c.text;
    }
}

TEST_F(GuiButtonBehaviourTest, TextIdsOfMissingOrMinusOneVariablesChangeNothing)
{
    Con::evaluateText("new GuiButtonCtrl(txBtn) { text = \"Keep\"; }; $txMinus = -1;");
    GuiButtonBaseCtrl* b = button("txBtn");
    // The names cover a variable holding -1, written without and with the dollar sign, one that
    // was never set and a field that txBtn lacks.
    for (const char* name : {"txMinus", "$txMinus", "txMissing", "txBtn.nothing"})
    {
        b->setTextID(name);
        EXPECT_STREQ(b->getText(), "Keep") << name;
        EXPECT_STREQ(Con::evaluateText("return txBtn.textID;").getText(), "") << name;
    }
}

// The command deletes the dialog and with it the button whose mouse handler is still running, so
// the handler must not touch its own object after the command returns.
TEST_F(GuiButtonBehaviourTest, ACommandThatDeletesItsOwnDialogEndsCleanly)
{
    Con::evaluateText("new GuiControl(dlg) { extent = \"400 400\"; new GuiButtonCtrl(dlgBtn) { position = \"100 100\";"
                      "  useMouseEvents = 1; command = \"dlg.delete();\"; }; };"
                      "bRoot.add(dlg);");
    clearLog();
    play("m 110 110; d 110 110; u 110 110");
    EXPECT_EQ(Sim::lookupObject("dlg"), nullptr);
    EXPECT_EQ(log(), "enter down up click ");
    play("m 120 120; d 120 120; u 120 120");

    // The same from the alt command of a double click.
    Con::evaluateText("new GuiControl(dlg2) { extent = \"400 400\"; new GuiButtonCtrl(dlgBtn2) { position = \"100 100\";"
                      "  altCommand = \"dlg2.delete();\"; }; };"
                      "bRoot.add(dlg2);");
    // The first click has no command to run. The second press runs the alt command and deletes the
    // dialog, so the last release arrives when the button is already gone.
    play("m 110 110; d 110 110; u 110 110; D 110 110; u 110 110");
    EXPECT_EQ(Sim::lookupObject("dlg2"), nullptr);
}

TEST_F(GuiButtonBehaviourTest, NewButtonsStartAsTheirKindAndExportsWaitForTheEngine)
{
    Con::evaluateText("new GuiButtonBaseCtrl(nwBase); new GuiButtonCtrl(nwPush);"
                      "new GuiToggleButtonCtrl(nwToggle); new GuiCheckBoxCtrl(nwCheck); new GuiRadioCtrl(nwRadio);"
                      "new GuiBorderButtonCtrl(nwBorder); new GuiSwatchButtonCtrl(nwSwatch);"
                      "new GuiToolboxButtonCtrl(nwTool);");
    struct Case
    {
        const char* name;
        const char* text;
        // The 140 x 30 of GuiButtonCtrl is what makes a button at (100, 100) end at (239, 129) in
        // the click test.
        Point2I extent;
        GuiButtonBaseCtrl::ButtonType type;
    };
    const Case cases[] = {
        {"nwBase", "Button", {64, 64}, GuiButtonBaseCtrl::ButtonTypePush},
        {"nwPush", "", {140, 30}, GuiButtonBaseCtrl::ButtonTypePush},
        {"nwToggle", "", {140, 30}, GuiButtonBaseCtrl::ButtonTypeCheck},
        {"nwCheck", "Button", {140, 30}, GuiButtonBaseCtrl::ButtonTypeCheck},
        {"nwRadio", "Button", {140, 30}, GuiButtonBaseCtrl::ButtonTypeRadio},
        {"nwBorder", "Button", {64, 64}, GuiButtonBaseCtrl::ButtonTypePush},
        {"nwSwatch", "", {140, 30}, GuiButtonBaseCtrl::ButtonTypePush},
        {"nwTool", "", {48, 48}, GuiButtonBaseCtrl::ButtonTypeRadio},
    };
    for (const Case& c : cases)
    {
        GuiButtonBaseCtrl* b = button(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_STREQ(b->getText(), c.text) << c.name;
        EXPECT_EQ(b->getExtent(), c.extent) << c.name;
        EXPECT_EQ(b->getButtonType(), c.type) << c.name;
        EXPECT_EQ(b->getGroupNum(), -1) << c.name;
        EXPECT_TRUE(b->isActive()) << c.name;
    }
    EXPECT_EQ(button("nwTool")->getMinExtent(), Point2I(16, 16));
    EXPECT_STREQ(Con::evaluateText("return nwBase.buttonType;").getText(), "PushButton");

    using Click = void (*)(GuiButtonBaseCtrl*);
    // The function is found by its name as text, so the compiler cannot compare Click with the
    // real signature; the two must be kept equal by hand.
    const auto performClick = test::exportedFunction<Click>("fnGuiButtonBaseCtrl_performClick");
    ASSERT_NE(performClick, nullptr);
    // These are looked up but not called, so one function type serves for all of them whatever
    // their parameters are.
    for (const char* name :
         {"fnGuiButtonBaseCtrl_create", "fnGuiButtonCtrl_create", "fnGuiToggleButtonCtrl_staticGetType",
          "fnGuiCheckBoxCtrl_setStateOn", "fnGuiCheckBoxCtrl_isStateOn", "fnGuiRadioCtrl_create",
          "fnGuiSwatchButtonCtrl_setColor", "fnGuiToolboxButtonCtrl_create", "fnGuiBorderButtonCtrl_create",
          "set_cbGuiButtonBaseCtrl_onClick", "set_cbGuiButtonBaseCtrl_onMouseDragged", "fnGuiContainer_create"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    clearLog();
    {
        // The capture must exist before the call whose message it has to hold, and the block ends
        // it before the next calls.
        test::LogCapture capture;
        performClick(button("nwPush"));
        EXPECT_TRUE(capture.contains("EngineAPI: Engine not initialized when calling GuiButtonBaseCtrl::performClick"));
    }
    EXPECT_EQ(log(), "");
    EngineAPI::setEngineInitialized(true);
    performClick(button("nwPush"));
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(log(), "click action ");
}

TEST_F(GuiButtonBehaviourTest, SwatchColoursAreHeldToTheByteRange)
{
    struct Case
    {
        const char* text;
        ColorI bytes;
    };
    // A component is scaled by 255 and rounded: 0.5 gives 127.5 and so 128. 1.1 and 2 end at 255,
    // while -0.5, -1 and nan end at 0. With three components the alpha is 255.
    const Case cases[] = {
        {"1 0 0 0.5", ColorI(255, 0, 0, 128)},    {"1.1 -0.5 0.5 1", ColorI(255, 0, 128, 255)},
        {"2 -1 0.5", ColorI(255, 0, 128, 255)},   {"nan nan nan nan", ColorI(0, 0, 0, 0)},
        {"0 0 1 1", ColorI(0, 0, 255, 255)},
    };
    // The word is built from $ThisControl, so the log proves both that the alt command ran and
    // that the variable named this swatch at that time.
    Con::evaluateText("new GuiSwatchButtonCtrl(swBtn) { altCommand = \"bLog(alt @ $ThisControl.getName());\"; };");
    auto* swatch = dynamic_cast<GuiSwatchButtonCtrl*>(button("swBtn"));
    for (const Case& c : cases)
    {
        clearLog();
        Con::evaluateText((std::string("swBtn.setColor(\"") + c.text + "\");").c_str());
        EXPECT_EQ(log(), "altswBtn ") << c.text;
        const ColorI bytes = GuiSwatchButtonCtrl::swatchBytes(swatch->getColor());
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    clearLog();
    Con::evaluateText("swBtn.setColor(\"abc\");");
    EXPECT_EQ(log(), "altswBtn ");
}

// Both buttons share one variable and wake while it is 0. GuiToggleButtonCtrl reads it again
// before a frame, a GuiButtonCtrl of toggle type when it wakes.
TEST_F(GuiButtonBehaviourTest, OnlyTheToggleButtonFollowsItsVariableEveryFrame)
{
    Con::evaluateText("$fvVar = 0;"
                      "new GuiToggleButtonCtrl(fvToggle) { variable = \"$fvVar\"; };"
                      "new GuiButtonCtrl(fvPlain) { buttonType = \"ToggleButton\"; variable = \"$fvVar\"; };"
                      "bRoot.add(fvToggle); bRoot.add(fvPlain);");
    Con::setVariableText("$fvVar", "1");
    // The call on bRoot reaches its children, which is how fvToggle gets to read the new value.
    control("bRoot")->runBeforeRender();
    EXPECT_TRUE(button("fvToggle")->getStateOn());
    EXPECT_FALSE(button("fvPlain")->getStateOn());
    // The plain one reloads on its next wake.
    control("bRoot")->putToSleep();
    control("bRoot")->awaken();
    EXPECT_TRUE(button("fvPlain")->getStateOn());
}
