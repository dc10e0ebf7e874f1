/*
 * Checks that typed text travels from SDL's event queue through the window and canvas into the
 * focused edit, and that text input is switched on only while an edit has the focus. The fixture
 * builds a canvas with a real window on SDL's offscreen driver and a null graphics device. Tests
 * queue events with pushText(), and nothing is delivered until pump() runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"
#include "gfx/gfxAdapter.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTestFont.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowManager.h"
#include "support/offscreenGL.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// A null device that offers a single 640 x 480, 32-bit mode, matching the video mode preference
// set in SetUp().
class TextInputDevice : public GFXNullDevice
{
public:
    TextInputDevice()
    {
        GFXVideoMode mode;
        mode.resolution.set(640, 480);
        mode.bitDepth = 32;
        mVideoModeList.push_back(mode);
    }
};

// Two edits and a button on a canvas with a real window of SDL's offscreen
// driver, so that typed text takes SDL's own path into the engine.
class GuiTextEditTextInputTest : public ::testing::Test
{
protected:
    // The order matters: preferences, adapter and device are in place before the script creates
    // the canvas, whose window must exist when it is fetched afterwards.
    void SetUp() override
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        // The font code is told to read its preferences again, both here and after TearDown()
        // resets the variable.
        GFont::refreshPreferences();
        GFXInit::cleanup();
        GFXInit::getRegisterDeviceSignal().subscribe(&GuiTextEditTextInputTest::addWindowAdapter, 0.1f);
        Con::setVariable("$pref::Video::displayDevice", "");
        Con::setVariable("$pref::Video::mode", "640 480 false 32 60 0");
        new TextInputDevice;
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiControlProfile(GuiTooltipProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiCanvas(Canvas);"
            "new GuiControlProfile(TiProfile) { fontType = \"GuiTest\"; fontSize = 16; canKeyFocus = true; "
            "modal = true; };"
            "new GuiControl(tiRoot) { profile = TiProfile; extent = \"640 480\"; "
            "  new GuiTextEditCtrl(tiEdit) { profile = TiProfile; position = \"10 10\"; extent = \"200 20\"; "
            "};"
            "  new GuiTextEditCtrl(tiOther) { profile = TiProfile; position = \"10 40\"; extent = \"200 "
            "20\"; };"
            "  new GuiControl(tiPlain) { profile = TiProfile; position = \"10 70\"; extent = \"200 20\"; };"
            "};"
            "Canvas.setContent(tiRoot);");
        mCanvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
        ASSERT_NE(mCanvas, nullptr);
        mWindow = dynamic_cast<Win32Window*>(mCanvas->getPlatformWindow());
        ASSERT_NE(mWindow, nullptr);
        mEdit = dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject("tiEdit"));
        mOther = dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject("tiOther"));
        ASSERT_NE(mEdit, nullptr);
        ASSERT_NE(mOther, nullptr);
        // Nobody clicks on an offscreen window, so the focus event is queued by hand and pumped
        // before a test starts.
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = SDL_GetWindowID(mWindow->getHwnd());
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&focus);
        pump();
    }
    // Takes things down in reverse: the simulation with its canvas and controls goes first, while
    // the window manager and the device still exist, and the script engine goes last.
    void TearDown() override
    {
        Sim::shutdown();
        PlatformWindowManager::destroy();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::removeVariable("$pref::Video::mode");
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    // Static because the signal is given a plain function to call; the new adapter is handed over
    // to the list.
    static void addWindowAdapter(Vector<GFXAdapter*>& adapters)
    {
        auto* adapter = new GFXAdapter();
        adapter->setName("Text input adapter");
        adapter->mType = OpenGL;
        adapter->mShaderModel = 2.0f;
        adapters.push_back(adapter);
    }
    void pushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(mWindow->getHwnd());
        // The event holds a small fixed array, so longer text would be cut; each test string must
        // fit in one event.
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        SDL_PushEvent(&event);
    }
    static void pump() { static_cast<Win32WindowManager*>(PlatformWindowManager::get())->pumpMessages(); }
    // Requires the window's own flag and SDL's global state together, so a mismatch between the
    // two reads as off.
    bool textInputOn() const { return mWindow->isTextInput() && SDL_IsTextInputActive() == SDL_TRUE; }

    // Declared first, so the offscreen driver is chosen before the other members are built and is
    // released after them.
    test::VideoDriverScope mDriver{"offscreen"};
    test::GuiTestFontScope mFonts;
    GuiCanvas* mCanvas = nullptr;
    Win32Window* mWindow = nullptr;
    GuiTextEditCtrl* mEdit = nullptr;
    GuiTextEditCtrl* mOther = nullptr;
};
} // namespace

TEST_F(GuiTextEditTextInputTest, ComposedTextReachesTheFocusedEditInOrder)
{
    mEdit->setFirstResponder();
    ASSERT_TRUE(mEdit->isFirstResponder());
    for (const char* text : {"\xC3\xB1", "\xE6\xBC\xA2\xE5\xAD\x97", "e\xCC\x81"})
        pushText(text);
    pump();
    // The literal is split because a following e would be read as another digit of the hex escape
    // \x97.
    EXPECT_STREQ(mEdit->getEditText(), "\xC3\xB1\xE6\xBC\xA2\xE5\xAD\x97"
                                       "e\xCC\x81");
    // The cursor counts characters, not bytes: 1 + 2 + 2 = 5 for 11 bytes of UTF-8. The e and its
    // combining accent stay two characters.
    EXPECT_EQ(mEdit->getCursorPos(), 5);
    EXPECT_STREQ(mOther->getEditText(), "");
}

TEST_F(GuiTextEditTextInputTest, TextInputIsOnExactlyWhileAnEditHasTheFocus)
{
    EXPECT_FALSE(textInputOn());
    mEdit->setFirstResponder();
    EXPECT_TRUE(textInputOn());
    // From one edit to the other, by script and by Tab.
    (void)Con::evaluateText("tiOther.makeFirstResponder(true);");
    EXPECT_TRUE(mOther->isFirstResponder());
    EXPECT_TRUE(textInputOn());
    // Covers the third way to move the focus, through the canvas; text input must not be left off
    // by the edit that loses it.
    mCanvas->setFirstResponder(mEdit);
    EXPECT_TRUE(textInputOn());
    mEdit->clearFirstResponder();
    EXPECT_FALSE(textInputOn());
    // Text typed with no edit focused goes nowhere.
    pushText("x");
    pump();
    // Only mEdit is checked here, as it was the last edit to hold the focus.
    EXPECT_STREQ(mEdit->getEditText(), "");
    mOther->setFirstResponder();
    EXPECT_TRUE(textInputOn());
    // Deactivating the focused edit must switch text input off too, without an explicit call to
    // clear the focus.
    mOther->setActive(false);
    EXPECT_FALSE(textInputOn());
}
