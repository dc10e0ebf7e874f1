// A window manager over SDL's offscreen driver, a test device and an input
// recorder, for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "gfx/Null/gfxNullDevice.h"
#include "platform/input/event.h"
#include "shim/win32/win32WindowManager.h"
#include "windowmanager/platformWindow.h"

namespace test
{
class TestDevice : public GFXNullDevice
{
public:
    explicit TestDevice(std::vector<GFXVideoMode> modes = {})
    {
        for (const GFXVideoMode& mode : modes)
            mVideoModeList.push_back(mode);
    }
};

class InputRecorder : public IProcessInput
{
public:
    bool processInputEvent(InputEventInfo& event) override
    {
        events.push_back(event);
        return true;
    }
    std::vector<InputEventInfo> events;
};

/// Console and window manager up for one test, both gone after it.
class OffscreenWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Con::initConsole();
        mManager = static_cast<Win32WindowManager*>(PlatformWindowManager::get());
        ASSERT_TRUE(mManager->isVideoReady());
    }
    void TearDown() override
    {
        PlatformWindowManager::destroy();
        Con::shutdown();
    }

    Win32WindowManager* mManager = nullptr;
};
} // namespace test
