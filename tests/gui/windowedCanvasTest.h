// A fixture for a canvas with a real (offscreen SDL) window over a headless
// device: an adapter that is not the null one makes the canvas open its
// window.
#pragma once

#include <gtest/gtest.h>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxAdapter.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "support/offscreenGL.h"
#include "windowmanager/platformWindowManager.h"

namespace test
{
class WindowedCanvasTest : public ::testing::Test
{
protected:
    /// The script engine and the window adapter, with the video mode
    /// preference given; the test then makes its device and "Canvas".
    static void startWindowedEngine(const char* videoMode)
    {
        Con::initScriptEngine();
        Sim::init();
        GFXInit::cleanup();
        GFXInit::getRegisterDeviceSignal().subscribe(&WindowedCanvasTest::addWindowAdapter, 0.1f);
        Con::setVariable("$pref::Video::displayDevice", "");
        Con::setVariable("$pref::Video::mode", videoMode);
    }
    void TearDown() override
    {
        Sim::shutdown();
        PlatformWindowManager::destroy();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::removeVariable("$pref::Video::mode");
        Con::shutdownScriptEngine();
    }

    static void addWindowAdapter(Vector<GFXAdapter*>& adapters)
    {
        auto* adapter = new GFXAdapter();
        adapter->setName("Canvas window adapter");
        adapter->mType = OpenGL;
        adapter->mShaderModel = 2.0f;
        adapters.push_back(adapter);
    }
    static GuiCanvas* canvas() { return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")); }

    VideoDriverScope mDriver{"offscreen"};
};
} // namespace test
