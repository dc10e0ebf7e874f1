// Menu bar accelerators on a canvas with a real (offscreen SDL) window: the
// content's "menubar" registers its items' keys with the window's input
// generator, which runs an item's command before any other use of the key.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/editor/guiMenuBar.h"
#include "gui/windowedCanvasTest.h"
#include "sim/actionMap.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/windowInputGenerator.h"

namespace
{
// Each test starts from one bar, accBar, inside accRoot, with four items of which three carry an
// accelerator text. The script callbacks and the items' commands all append to $accLog, so its
// text shows what ran and in which order. The bar's keys reach the window's generator when accRoot
// becomes the content; a test then feeds key events to the generator, or hands a slot number
// straight to the bar.
class GuiMenuBarAcceleratorTest : public test::WindowedCanvasTest
{
protected:
    void SetUp() override
    {
        startWindowedEngine("800 600 false 32 60 0");
        new GFXNullDevice;
        Con::setVariable("$accLog", "");
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiCanvas(Canvas);"
            "function accBar::onMenuSelect(%this, %id, %text) { $accLog = $accLog @ \"menu:\" @ %text @ \";\"; }"
            "function accBar::onMenuItemSelect(%this, %m, %mt, %id, %text) { $accLog = $accLog @ \"item:\" @ "
            "%text @ \";\"; }"
            "new GuiControl(accRoot) { extent = \"800 600\";"
            "  new GuiMenuBar(accBar) { internalName = \"menubar\"; extent = \"800 20\"; }; };"
            "new GuiControl(accOther) { extent = \"800 600\"; };"
            "accBar.addMenu(\"File\", 1);"
            "accBar.addMenuItem(\"File\", \"Plain\", 1);"
            "accBar.addMenuItem(\"File\", \"Open\", 2, \"ctrl o\", -1, \"$accLog = $accLog @ \\\"open;\\\";\");"
            "accBar.addMenuItem(\"File\", \"Bad\", 3, \"nonsense\", -1, \"$accLog = $accLog @ \\\"bad;\\\";\");"
            "accBar.addMenuItem(\"File\", \"Dash\", 4, \"ctrl-\", -1, \"$accLog = $accLog @ \\\"dash;\\\";\");");
        // The helpers below dereference the canvas and its window unchecked. A fatal failure here
        // makes GoogleTest skip the test body, so they are not reached with null.
        ASSERT_NE(canvas(), nullptr);
        ASSERT_NE(canvas()->getPlatformWindow(), nullptr);
        ASSERT_NE(generator(), nullptr);
    }
    void TearDown() override
    {
        Con::setVariable("$accLog", "");
        WindowedCanvasTest::TearDown();
    }

    static WindowInputGenerator* generator() { return canvas()->getPlatformWindow()->getInputGenerator(); }
    // Looked up by name on each call; the cast gives null for a missing object or one of another
    // type.
    static GuiMenuBar* bar() { return dynamic_cast<GuiMenuBar*>(Sim::lookupObject("accBar")); }
    static GuiControl* control(const char* name) { return dynamic_cast<GuiControl*>(Sim::lookupObject(name)); }
    static std::string log() { return Con::getVariableText("$accLog"); }
    // ASSERT_TRUE cannot stand in a function that returns a value, so a name that does not parse
    // fails the test but still returns whatever eventCode the spec holds.
    static std::uint32_t keyCode(const char* name)
    {
        InputEventSpec spec;
        EXPECT_TRUE(ActionMap::parseKeyDescriptor(name, spec)) << name;
        return spec.eventCode;
    }
    // Builds a press; callers turn it into a release by changing action afterwards.
    static InputEventInfo key(std::uint32_t code, std::uint32_t modifier)
    {
        InputEventInfo event;
        event.deviceType = KeyboardDeviceType;
        event.objType = SI_KEY;
        event.objInst = static_cast<std::uint16_t>(code);
        event.modifier = modifier;
        event.action = SI_MAKE;
        event.fValue = 1.0f;
        return event;
    }
    static std::size_t entriesOf(const SimObject* object)
    {
        std::size_t n = 0;
        // Compares addresses, so entries of other controls, such as a second menu bar, are not
        // counted.
        for (const auto& entry : generator()->getAccelerators())
            if (entry.control.getPointer() == object)
                ++n;
        return n;
    }
};
} // namespace

TEST_F(GuiMenuBarAcceleratorTest, SettingTheContentRegistersTheItemsKeys)
{
    canvas()->setContent(control("accRoot"));
    // Open, Bad and Dash make the three. A text that names no key still takes an entry and a slot,
    // which is why Dash has slot 3 and not 2. Plain has no accelerator and stays at 0.
    EXPECT_EQ(entriesOf(bar()), 3u);
    const GuiMenuBar::MenuRecord* file = bar()->lookupMenu("File");
    EXPECT_EQ(GuiMenuBar::lookupMenuItem(file, "Plain")->acceleratorSlot, 0);
    EXPECT_EQ(GuiMenuBar::lookupMenuItem(file, "Open")->acceleratorSlot, 1);
    EXPECT_EQ(GuiMenuBar::lookupMenuItem(file, "Dash")->acceleratorSlot, 3);

    const std::uint32_t o = keyCode("o");
    // Bit 0x04 or bit 0x08 alone satisfies "ctrl o", and both together with the extra bit 0x01 do
    // too. Without either of them the same key code is refused, as is another key with the right
    // modifier.
    const struct
    {
        std::uint32_t code;
        std::uint32_t modifier;
        bool runs;
    } cases[] = {{o, 0x04, true}, {o, 0x08, true}, {o, 0x0C | 0x01, true},
                 {o, 0, false},   {o, 0x01, false}, {keyCode("p"), 0x04, false}};
    for (const auto& c : cases)
    {
        Con::setVariable("$accLog", "");
        EXPECT_EQ(generator()->runAccelerator(key(c.code, c.modifier)), c.runs) << c.code << " " << c.modifier;
        EXPECT_EQ(log(), c.runs ? "open;" : "") << c.code << " " << c.modifier;
    }
    // A release runs nothing.
    InputEventInfo release = key(o, 0x04);
    release.action = SI_BREAK;
    EXPECT_FALSE(generator()->runAccelerator(release));

    // Setting the same content again does not double the entries.
    canvas()->setContent(control("accRoot"));
    EXPECT_EQ(entriesOf(bar()), 3u);
}

TEST_F(GuiMenuBarAcceleratorTest, LaterItemsWaitForTheNextContentAndAChangeDropsTheOldBar)
{
    canvas()->setContent(control("accRoot"));
    (void)Con::evaluateText(
        "accBar.addMenuItem(\"File\", \"Late\", 5, \"ctrl l\", -1, \"$accLog = $accLog @ \\\"late;\\\";\");");
    // Slots are handed out when the bar registers its keys, not by addMenuItem, so the new item
    // still has 0 and its key runs nothing.
    EXPECT_EQ(GuiMenuBar::lookupMenuItem(bar()->lookupMenu("File"), "Late")->acceleratorSlot, 0);
    EXPECT_FALSE(generator()->runAccelerator(key(keyCode("l"), 0x04)));

    canvas()->setContent(control("accOther"));
    // The bar itself still exists; just its entries are gone from the generator.
    EXPECT_EQ(entriesOf(bar()), 0u);
    EXPECT_FALSE(generator()->runAccelerator(key(keyCode("o"), 0x04)));
    canvas()->setContent(control("accRoot"));
    // Late is now registered along with Open, Bad and Dash.
    EXPECT_EQ(entriesOf(bar()), 4u);
    EXPECT_TRUE(generator()->runAccelerator(key(keyCode("l"), 0x04)));
    EXPECT_EQ(log(), "late;");
}

TEST_F(GuiMenuBarAcceleratorTest, SlotsPickTheFirstMatchingItemOfAVisibleMenu)
{
    canvas()->setContent(control("accRoot"));
    // A slot press raises the two script callbacks, menu first, and does not run the item's own
    // command: slot 1 logs no "open;". Slot 0 finds Plain, since items without an accelerator keep
    // that number. Slot 9 matches no item, so not even the menu callback comes.
    const struct
    {
        std::uint32_t slot;
        const char* log;
    } cases[] = {{0, "menu:File;item:Plain;"}, {1, "menu:File;item:Open;"}, {2, "menu:File;item:Bad;"}, {9, ""}};
    for (const auto& c : cases)
    {
        Con::setVariable("$accLog", "");
        bar()->onAcceleratorPress(c.slot);
        EXPECT_EQ(log(), c.log) << c.slot;
    }
    Con::setVariable("$accLog", "");
    (void)Con::evaluateText("accBar.setMenuItemVisible(\"File\", \"Open\", false);");
    // The menu callback still comes for a hidden item, but the item callback does not follow.
    bar()->onAcceleratorPress(1);
    EXPECT_EQ(log(), "menu:File;");
}

TEST_F(GuiMenuBarAcceleratorTest, ADeletedBarLeavesNoEntryThatRuns)
{
    canvas()->setContent(control("accRoot"));
    ASSERT_EQ(entriesOf(bar()), 3u);
    // The assertion above also keeps the unsigned subtraction below from wrapping.
    const std::size_t before = generator()->getAccelerators().size();
    bar()->deleteObject();
    // The entries are removed from the list, not merely left with an empty control.
    EXPECT_EQ(generator()->getAccelerators().size(), before - 3);
    EXPECT_FALSE(generator()->runAccelerator(key(keyCode("o"), 0x04)));
    EXPECT_EQ(log(), "");

    // An entry whose control went without a word never runs either.
    auto* other = control("accOther");
    // Added by hand for a plain control, so no menu bar clean-up can remove it. If it ran, the log
    // would read "stale".
    WindowInputGenerator::AcceleratorEntry entry;
    entry.control = other;
    entry.command = String("$accLog = \"stale\";");
    entry.keyCode = keyCode("o");
    entry.modifier = 0x0C;
    generator()->addAccelerator(entry);
    other->deleteObject();
    EXPECT_FALSE(generator()->runAccelerator(key(keyCode("o"), 0x04)));
    EXPECT_EQ(log(), "");
}

TEST_F(GuiMenuBarAcceleratorTest, TheCanvasMenuBarControlHandsItsBarsKeysOverToo)
{
    (void)Con::evaluateText(
        "new GuiControl(accHolder) { extent = \"800 20\";"
        "  new GuiControl() { new GuiMenuBar(accTopBar) { internalName = \"menubar\"; }; }; };"
        "accTopBar.addMenu(\"Tools\", 1);"
        "accTopBar.addMenuItem(\"Tools\", \"Map\", 1, \"ctrl m\", -1, \"$accLog = $accLog @ \\\"map;\\\";\");");
    // The bar sits two levels below accHolder, inside an unnamed control, so its entry shows that
    // the search for "menubar" goes deeper than direct children.
    auto* topBar = dynamic_cast<GuiMenuBar*>(Sim::lookupObject("accTopBar"));
    ASSERT_NE(topBar, nullptr);
    canvas()->setMenuBar(control("accHolder"));
    EXPECT_EQ(entriesOf(topBar), 1u);
    // A content change re-adds the menu bar control without doubling its keys.
    canvas()->setContent(control("accRoot"));
    EXPECT_EQ(entriesOf(topBar), 1u);
    // Both bars carry the internal name "menubar" and keep their entries side by side.
    EXPECT_EQ(entriesOf(bar()), 3u);
    EXPECT_TRUE(generator()->runAccelerator(key(keyCode("m"), 0x08)));
    EXPECT_EQ(log(), "map;");
    canvas()->setMenuBar(nullptr);
    // Dropping the menu bar control takes out its own bar's entry and leaves those of the
    // content's bar.
    EXPECT_EQ(entriesOf(topBar), 0u);
    EXPECT_EQ(entriesOf(bar()), 3u);
    // Taken off the canvas, the holder belongs to no group any more.
    control("accHolder")->deleteObject();
}

TEST_F(GuiMenuBarAcceleratorTest, AnAcceleratorTakesItsKeyBeforeTheGlobalMap)
{
    canvas()->setContent(control("accRoot"));
    (void)Con::evaluateText("function accGlobalKey(%v) { $accLog = $accLog @ \"global\" @ %v @ \";\"; }"
                            "if (!isObject(ActiveActionMapSet) || ActiveActionMapSet.getCount() == 0)"
                            "  { new ActionMap(accGlobalMap); accGlobalMap.push(); }"
                            "%global = ActiveActionMapSet.getObject(0);"
                            "%global.bind(keyboard, \"ctrl o\", accGlobalKey);"
                            "%global.bind(keyboard, \"ctrl p\", accGlobalKey);");
    // The script above binds both keys in the map at index 0 of ActiveActionMapSet and pushes a
    // map of its own only when the set is empty. The end of the test undoes both steps.
    PlatformWindow* window = canvas()->getPlatformWindow();
    window->appSignal.trigger(window->getId(), AppFocusGained);
    InputEventInfo press = key(keyCode("o"), 0x04);
    generator()->routeInputEvent(press);
    // "ctrl o" is bound in the global map as well, so a log without "global" shows that the
    // accelerator used the key up.
    EXPECT_EQ(log(), "open;");
    // A key no accelerator claims still reaches the global map.
    Con::setVariable("$accLog", "");
    InputEventInfo other = key(keyCode("p"), 0x04);
    generator()->routeInputEvent(other);
    // The 1 is the event's fValue, passed to the bound function as %v.
    EXPECT_EQ(log(), "global1;");
    // Both presses are followed by their releases while the bindings still exist.
    for (const char* name : {"o", "p"})
    {
        InputEventInfo release = key(keyCode(name), 0x04);
        release.action = SI_BREAK;
        release.fValue = 0.0f;
        generator()->routeInputEvent(release);
    }
    (void)Con::evaluateText("ActiveActionMapSet.getObject(0).unbind(keyboard, \"ctrl o\");"
                            "ActiveActionMapSet.getObject(0).unbind(keyboard, \"ctrl p\");"
                            "if (isObject(accGlobalMap)) { accGlobalMap.pop(); accGlobalMap.delete(); }");
}
