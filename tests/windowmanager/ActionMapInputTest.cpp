// Keys pressed in a real (offscreen) window reach script through action maps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "console/consoleEval.h"
#include "console/consoleVariables.h"
#include "console/simTestSupport.h"
#include "platform/input/inputEventManager.h"
#include "shim/win32/win32Window.h"
#include "sim/actionMap.h"
#include "windowTestSupport.h"

namespace
{
class ActionMapInput : public test::OffscreenWindows
{
protected:
    void SetUp() override
    {
        OffscreenWindows::SetUp();
        Sim::init();
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
        mWindow = static_cast<Win32Window*>(mManager->createWindow(nullptr, GFXVideoMode()));
        ASSERT_NE(mWindow, nullptr);
        mSdlId = SDL_GetWindowID(mWindow->getHwnd());
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        mManager->pumpMessages();
    }
    void TearDown() override
    {
        ActionMap::releaseAll();
        Sim::shutdown();
        if (mOwnsManager)
            InputEventManager::destroy();
        OffscreenWindows::TearDown();
    }

    void pushWindowEvent(std::uint8_t code)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = mSdlId;
        event.window.event = code;
        SDL_PushEvent(&event);
    }
    void pushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = mSdlId;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    static std::string log()
    {
        std::string text = Con::getVariableText("$amWinLog");
        Con::setVariable("$amWinLog", "");
        return text;
    }

    test::ScriptEngine mEngine;
    Win32Window* mWindow = nullptr;
    std::uint32_t mSdlId = 0;
    bool mOwnsManager = false;
};
} // namespace

TEST_F(ActionMapInput, BoundKeyCallsScriptWithPressAndRelease)
{
    Con::evaluateText(R"(function amWinFire(%v) { $amWinLog = $amWinLog @ "fire:" @ %v @ " "; }
                         new ActionMap(amWinGlobal); amWinGlobal.push();
                         new ActionMap(amWinMap); amWinMap.bind(keyboard, x, amWinFire); amWinMap.push();)");
    pushKey(SDL_SCANCODE_X, true);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "fire:1 ");
    pushKey(SDL_SCANCODE_X, false);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "fire:0 ");
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 0u);

    // Keys held when the window loses the focus are released then.
    pushKey(SDL_SCANCODE_X, true);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "fire:1 fire:0 ");

    // Text-entry keeps keys from the maps above the global one.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    mManager->pumpMessages();
    mWindow->setTextInput(true);
    pushKey(SDL_SCANCODE_X, true);
    pushKey(SDL_SCANCODE_X, false);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "");
}
