/*
 * Feeds made-up SDL events to a window and checks the engine input events, signals and window
 * state that come out. The push helpers only queue events; nothing reaches the window until
 * pumpMessages runs, after which the recorder attached as input controller holds the results in
 * order. Set-up gives the window focus and clears the recorder, so each test counts events from
 * zero. Some tests also touch process-wide state, such as the input devices, the journal and a
 * mount, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/util/journal/journal.h"
#include "platform/input/input.h"
#include "platform/input/inputEventManager.h"
#include "platform/posixVolume.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowProc.h"
#include "sim/actionMap.h"
#include "support/tempFolder.h"
#include "windowTestSupport.h"
#include "windowmanager/windowKeys.h"

namespace
{
class WindowInput : public test::OffscreenWindows
{
protected:
    void SetUp() override
    {
        OffscreenWindows::SetUp();
        mWindow = static_cast<Win32Window*>(mManager->createWindow(nullptr, GFXVideoMode()));
        ASSERT_NE(mWindow, nullptr);
        mWindow->attachInputController(&mRecorder);
        mSdlId = SDL_GetWindowID(mWindow->getHwnd());
        // The window gets focus before the test starts. Whatever events that causes are cleared
        // below, or the exact counts in the tests would be off.
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        mManager->pumpMessages();
        mRecorder.events.clear();
    }

    // Addressed by SDL window id, as SDL does itself; the fields not set here stay zero.
    void pushWindowEvent(std::uint8_t code)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = mSdlId;
        event.window.event = code;
        SDL_PushEvent(&event);
    }
    // Only the scancode identifies the key. The key symbol and modifier fields of the SDL event
    // stay zero, so the key codes and modifiers the tests expect cannot come from them.
    void pushKey(SDL_Scancode scancode, bool down, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = mSdlId;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    void pushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = mSdlId;
        // The event holds its text in a fixed array, so longer text would be cut to fit and still
        // end in a null.
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        SDL_PushEvent(&event);
    }
    // The position is in the window's client coordinates. Tests that look only at buttons leave it
    // at 0, 0.
    void pushButton(std::uint8_t button, bool down, std::int32_t x = 0, std::int32_t y = 0)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = mSdlId;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    Win32Window* mWindow = nullptr;
    std::uint32_t mSdlId = 0;
    test::InputRecorder mRecorder;
};
} // namespace

namespace
{
// Global because the delegate below is a plain function with no object to store into. It outlives
// the test, so the test clears it first.
std::vector<bool> gActiveAtFocusGained;
void noteActiveAtFocusGained(std::uint32_t, std::int32_t code)
{
    // Other codes arrive through the same signal, including the loss of focus, and are passed
    // over.
    if (code == AppFocusGained)
        gActiveAtFocusGained.push_back(Input::isActive());
}
} // namespace

TEST_F(WindowInput, TheDevicesWakeAfterTheWindowToldOfTheFocus)
{
    Input::init();
    Con::setVariableText("$enableDirectInput", "1");
    gActiveAtFocusGained.clear();
    mWindow->appSignal.subscribe(PlatformWindow::AppSignal::DelegateSig(&noteActiveAtFocusGained));
    // Set-up already gave the window focus, so it has to lose it first for the next event to be a
    // real gain.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    mManager->pumpMessages();
    // Read while the devices still exist. The checks wait until the delegate, the variable and the
    // devices are gone, so that a failed ASSERT cannot leave them behind for other tests.
    const bool activeAfter = Input::isActive();
    mWindow->appSignal.removeDelegate(PlatformWindow::AppSignal::DelegateSig(&noteActiveAtFocusGained));
    Con::removeVariable("$enableDirectInput");
    Input::destroy();
    ASSERT_EQ(gActiveAtFocusGained.size(), 1u);
    // During the signal the devices are still asleep; by the end of the same pump they are active.
    // A listener therefore must not count on them yet.
    EXPECT_FALSE(gActiveAtFocusGained[0]);
    EXPECT_TRUE(activeAfter);
}

TEST_F(WindowInput, KeysBecomeEngineKeyCodes)
{
    struct Case
    {
        SDL_Scancode scancode;
        std::uint32_t key;
        std::uint32_t modifier;
        const char* name;
    };
    // The modifier column is what the press reports. A modifier key already counts itself on its
    // own press, for example 0x20 for right alt, and left and right have separate bits.
    const Case cases[] = {
        {SDL_SCANCODE_RALT, 0x74, 0x20, "ralt"},
        {SDL_SCANCODE_LALT, 0x73, 0x10, "lalt"},
        {SDL_SCANCODE_RSHIFT, 0x76, 0x2, "rshift"},
        {SDL_SCANCODE_LSHIFT, 0x75, 0x1, "lshift"},
        {SDL_SCANCODE_RCTRL, 0x72, 0x8, "rcontrol"},
        {SDL_SCANCODE_KP_ENTER, 0x56, 0, "numpadenter"},
        {SDL_SCANCODE_RETURN, 0x03, 0, "return"},
        {SDL_SCANCODE_A, 0x21, 0, "a"},
        {SDL_SCANCODE_F1, 0x57, 0, "f1"},
        {SDL_SCANCODE_KP_5, 0x4B, 0, "numpad5"},
        {SDL_SCANCODE_LEFT, 0x0F, 0, "left"},
    };
    for (const Case& c : cases)
    {
        mRecorder.events.clear();
        pushKey(c.scancode, true);
        pushKey(c.scancode, false);
        mManager->pumpMessages();
        ASSERT_EQ(mRecorder.events.size(), 2u) << c.scancode;
        EXPECT_EQ(mRecorder.events[0].objInst, c.key) << c.scancode;
        EXPECT_EQ(mRecorder.events[0].action, SI_MAKE);
        EXPECT_EQ(mRecorder.events[0].modifier, c.modifier) << c.scancode;
        EXPECT_EQ(mRecorder.events[1].action, SI_BREAK);
        // True only when this pass brings the manager into being, so one that existed before is
        // not destroyed.
        EXPECT_EQ(mRecorder.events[1].modifier, 0u);
        // The name a binding file would use for the key.
        const bool ownsNames = gInputEventManager == nullptr;
        InputEventManager::create();
        char name[32] = {};
        const bool named = ActionMap::getKeyString(mRecorder.events[0].objInst, name, sizeof(name));
        if (ownsNames)
            InputEventManager::destroy();
        // Checked after the manager is released, so a failure here does not leave one behind.
        ASSERT_TRUE(named) << c.scancode;
        EXPECT_STREQ(name, c.name) << c.scancode;
    }
}

TEST_F(WindowInput, HeldLetterInTextModeGivesCharactersThenOneBreak)
{
    mWindow->setTextInput(true);
    pushKey(SDL_SCANCODE_A, true);
    pushText("a");
    pushKey(SDL_SCANCODE_A, true, true);
    pushText("\xC3\xA9");
    pushKey(SDL_SCANCODE_A, false);
    mManager->pumpMessages();
    // The press with "a" gives a make and a break, the repeat with the second text gives another
    // pair, and the release gives one break: 2 + 2 + 1 = 5. The raw key press itself is not
    // reported on top of its character.
    ASSERT_EQ(mRecorder.events.size(), 5u);
    EXPECT_EQ(mRecorder.events[0].ascii, u'a');
    EXPECT_EQ(mRecorder.events[0].action, SI_MAKE);
    EXPECT_EQ(mRecorder.events[1].action, SI_BREAK);
    EXPECT_EQ(mRecorder.events[2].ascii, u'\u00E9');
    EXPECT_EQ(mRecorder.events[4].action, SI_BREAK);
    // The closing break carries the key code of A and no character, so that whoever tracks held
    // keys sees the key go up.
    EXPECT_EQ(mRecorder.events[4].objInst, 0x21u);
    EXPECT_EQ(mRecorder.events[4].ascii, 0);
}

TEST_F(WindowInput, TextWithoutAKeyPressOfItsOwnArrivesWhole)
{
    // An input method or a compose sequence: text with no key press in front.
    mWindow->setTextInput(true);
    // UTF-8 for four characters: e, the combining acute U+0301 (CC 81), U+00E9 (C3 A9) and the
    // euro sign U+20AC (E2 82 AC). The e and its accent must stay two units and not be merged into
    // U+00E9.
    pushText("e\xCC\x81\xC3\xA9\xE2\x82\xAC");
    mManager->pumpMessages();
    const std::vector<std::uint16_t> units = {u'e', 0x0301, 0x00E9, 0x20AC};
    // Each 16-bit unit gives a make and a break, so unit i sits at 2i and 2i + 1: eight events in
    // all.
    ASSERT_EQ(mRecorder.events.size(), units.size() * 2);
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        EXPECT_EQ(mRecorder.events[2 * i].ascii, units[i]) << i;
        EXPECT_EQ(mRecorder.events[2 * i].action, SI_MAKE) << i;
        EXPECT_EQ(mRecorder.events[2 * i + 1].action, SI_BREAK) << i;
    }

    // Outside text entry, text alone is nobody's input.
    mRecorder.events.clear();
    mWindow->setTextInput(false);
    pushText("x");
    mManager->pumpMessages();
    EXPECT_TRUE(mRecorder.events.empty());
}

TEST_F(WindowInput, AUserResizeBecomesTheVideoMode)
{
    // The window manager gives the window a new size, and says so.
    SDL_SetWindowSize(mWindow->getHwnd(), 1000, 700);
    mManager->pumpMessages();
    EXPECT_EQ(mWindow->currentVideoMode().resolution, Point2I(1000, 700));

    // A size event queued before the window took its size (the manager's
    // answer to an older one) comes after it: the window keeps the size it
    // has.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = mSdlId;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The window itself is still 1000 by 700, so these numbers disagree with it on purpose.
    event.window.data1 = 640;
    event.window.data2 = 480;
    SDL_PushEvent(&event);
    mManager->pumpMessages();
    EXPECT_EQ(mWindow->currentVideoMode().resolution, Point2I(1000, 700));
}

TEST_F(WindowInput, MotionMovesTheCursorPosition)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = mSdlId;
    event.motion.x = 30;
    event.motion.y = 40;
    SDL_PushEvent(&event);
    mManager->pumpMessages();
    // SDL reports motion relative to the window, while the cursor position is kept in screen
    // coordinates.
    EXPECT_EQ(mWindow->getCursorPosition(), mWindow->clientToScreen(Point2I(30, 40)));
    // A warp still sets it until the pointer moves again.
    mWindow->setCursorPosition(5, 6);
    // Read without a pump in between: the warp takes effect at once.
    EXPECT_EQ(mWindow->getCursorPosition(), Point2I(5, 6));
}

TEST_F(WindowInput, LockedMotionIsRelativeToTheCentre)
{
    std::vector<std::vector<std::int32_t>> moves;
    auto record = [&moves](std::uint32_t, std::uint32_t, std::int32_t x, std::int32_t y, bool relative) {
        moves.push_back({x, y, relative ? 1 : 0});
    };
    // The delegate refers to the local record, which in turn writes to moves. It must be removed
    // through the same callable before either goes out of scope.
    mWindow->mouseMoveSignal.subscribe(PlatformWindow::MouseMoveSignal::DelegateSig::fromCallable(&record));
    mWindow->lockMouse(true);
    ASSERT_TRUE(mWindow->isMouseLocked());
    const Point2I size = mWindow->getClientSize();
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = mSdlId;
    // With the mouse locked, motion is measured from the middle of the client area. This point is
    // 10 right of it and level with it, so the signal should give 10, 0 and the relative flag.
    event.motion.x = size.x / 2 + 10;
    event.motion.y = size.y / 2;
    SDL_PushEvent(&event);
    mManager->pumpMessages();
    mWindow->mouseMoveSignal.removeDelegate(
        PlatformWindow::MouseMoveSignal::DelegateSig::fromCallable(&record));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (std::vector<std::int32_t>{10, 0, 1}));
    // The vertical offset is 0 and gives no event, which leaves the X axis alone.
    ASSERT_EQ(mRecorder.events.size(), 1u);
    EXPECT_EQ(mRecorder.events[0].objInst, std::uint32_t(SI_XAXIS));
    EXPECT_EQ(mRecorder.events[0].fValue, 10.0f);
}

TEST_F(WindowInput, CaptureHoldsWhileAnyButtonIsDown)
{
    pushButton(SDL_BUTTON_LEFT, true);
    pushButton(SDL_BUTTON_RIGHT, true);
    // Releasing one of two held buttons must not end the capture, or a drag with the other would
    // lose its events outside the window.
    pushButton(SDL_BUTTON_LEFT, false);
    mManager->pumpMessages();
    EXPECT_TRUE(isMouseCaptured());
    pushButton(SDL_BUTTON_RIGHT, false);
    mManager->pumpMessages();
    EXPECT_FALSE(isMouseCaptured());
    // The first press also gives its position (two axis events ahead of it).
    std::vector<InputEventInfo> buttons;
    for (const InputEventInfo& event : mRecorder.events)
        if (event.objType == SI_BUTTON)
            buttons.push_back(event);
    ASSERT_EQ(buttons.size(), 4u);
    // SDL numbers the right button 3 and the middle one 2, while the engine has right straight
    // after left, so the number is mapped and not just shifted.
    EXPECT_EQ(buttons[1].objInst, std::uint32_t(KEY_BUTTON0 + 1));
    EXPECT_EQ(buttons[2].action, SI_BREAK);
}

TEST_F(WindowInput, APressWithNoMotionBeforeItArrivesAtItsOwnPosition)
{
    pushButton(SDL_BUTTON_LEFT, true, 30, 20);
    pushButton(SDL_BUTTON_LEFT, false, 30, 20);
    mManager->pumpMessages();
    // The position comes as the first motion's does, ending in the absolute
    // position, right ahead of the press.
    const std::vector<InputEventInfo>& events = mRecorder.events;
    ASSERT_GE(events.size(), 4u);
    // Counted from the end, because the first motion may put further events ahead of the two axis
    // positions. The last four are X, Y, press and release.
    const std::size_t press = events.size() - 2;
    EXPECT_EQ(events[press].objType, std::uint32_t(SI_BUTTON));
    EXPECT_EQ(events[press].action, std::uint32_t(SI_MAKE));
    EXPECT_EQ(events[press + 1].action, std::uint32_t(SI_BREAK));
    EXPECT_EQ(events[press - 2].action, std::uint32_t(SI_MAKE));
    EXPECT_EQ(events[press - 2].objInst, std::uint32_t(SI_XAXIS));
    EXPECT_EQ(events[press - 2].fValue, 30.0f);
    EXPECT_EQ(events[press - 1].action, std::uint32_t(SI_MAKE));
    EXPECT_EQ(events[press - 1].objInst, std::uint32_t(SI_YAXIS));
    EXPECT_EQ(events[press - 1].fValue, 20.0f);

    // A press where the pointer already is adds no motion; one elsewhere
    // moves the pointer there first.
    mRecorder.events.clear();
    pushButton(SDL_BUTTON_LEFT, true, 35, 20);
    mManager->pumpMessages();
    ASSERT_EQ(mRecorder.events.size(), 2u);
    EXPECT_EQ(mRecorder.events[0].action, std::uint32_t(SI_MOVE));
    // The pointer was at 30, 20, so the press at 35, 20 moves it by 5 on X. Y is unchanged and
    // gives no event, hence two events in all.
    EXPECT_EQ(mRecorder.events[0].fValue, 5.0f);
    EXPECT_EQ(mRecorder.events[1].objType, std::uint32_t(SI_BUTTON));
    // Lets go of the button so that no capture outlasts the test.
    pushButton(SDL_BUTTON_LEFT, false, 35, 20);
    mManager->pumpMessages();
}

TEST_F(WindowInput, RecordedKeyPressAndPlaybackIgnoresLiveInput)
{
    const std::filesystem::path folder = test::freshFolder("window_journal");
    ASSERT_TRUE(Quenor::FS::mount(
        String("wjrn"),
        Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())))));
    const std::string file = (folder / "keys.jrn").string();
    // Canvases of other tests lock the journal of the run.
    Journal::undoDisableForTests();
    Journal::Record("wjrn:/keys.jrn");
    ASSERT_TRUE(Journal::IsRecording());
    pushKey(SDL_SCANCODE_B, true);
    mManager->pumpMessages();
    Journal::Stop();
    // Event count; the key press: signal id, window id, modifiers, action
    // and key code; then the frame's idle tick: its signal id alone.
    EXPECT_EQ(std::filesystem::file_size(file), 4u + (4 + 4 + 4 + 4 + 2) + 4);
    // Recording does not hold events back: the press also reaches the window's controller as
    // usual.
    ASSERT_EQ(mRecorder.events.size(), 1u);

    mRecorder.events.clear();
    Journal::Play("wjrn:/keys.jrn");
    // A key other than the recorded one, so that a live event slipping through could be told apart
    // from playback.
    pushKey(SDL_SCANCODE_C, true);
    mManager->pumpMessages();
    EXPECT_TRUE(mRecorder.events.empty());
    // Playback moves only when asked: this call delivers the recorded press of B, code 0x22, one
    // after the 0x21 of A.
    EXPECT_TRUE(Journal::playNext());
    ASSERT_EQ(mRecorder.events.size(), 1u);
    EXPECT_EQ(mRecorder.events[0].objInst, 0x22u);
    Journal::Stop();
    // The recorded part held only the press of B, so its release is sent live, after playback has
    // stopped and live input counts again.
    pushKey(SDL_SCANCODE_B, false);
    mManager->pumpMessages();
    Quenor::FS::unmount(String("wjrn"));
    std::filesystem::remove_all(folder);
}
