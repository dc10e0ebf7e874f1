// A screen for control tests: the script engine, the recording device, a
// 1024 x 768 canvas and default profiles in the fixed-advance test font
// (16 pixels high unless a test's profile says otherwise).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gFont.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiTestFont.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"

namespace test
{
class GuiScreenCanvas : public GuiCanvas
{
public:
    Point2I getWindowClientExtent() const override { return Point2I(1024, 768); }
};

class GuiScreenTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    HeadlessAdapters mAdapters;

    explicit GuiScreenTest(GFXRecordingDevice* device = nullptr)
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // The canvas draws on this device; destroyDevice deletes it.
        mDevice = device ? device : new GFXRecordingDevice;
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; "
            "modal = true; fontColor = \"200 10 20\"; fillColor = \"1 2 3\"; border = 0; };"
            "new GuiControlProfile(GuiTooltipProfile) { fontType = \"GuiTest\"; fontSize = 16; };");
        mCanvas = new GuiScreenCanvas;
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
        mCanvas->setExtent(Point2I(1024, 768));
    }
    ~GuiScreenTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    /// The object a script block made, of type T.
    template <class T>
    static T* object(const char* name)
    {
        return dynamic_cast<T*>(Sim::lookupObject(name));
    }

    /// Runs the script, then puts the named control on the canvas (awake).
    template <class T>
    T* onScreen(const char* name, const std::string& script)
    {
        Con::evaluateText(script.c_str());
        T* control = object<T>(name);
        EXPECT_NE(control, nullptr) << name;
        if (control)
            mCanvas->addObject(control);
        return control;
    }

    /// Draws the canvas's children once, as a frame does.
    void renderFrame()
    {
        for (std::uint32_t i = 0; i < mCanvas->size(); ++i)
            if (auto* child = dynamic_cast<GuiControl*>(mCanvas->at(i)))
            {
                child->runBeforeRender();
                child->onRender(child->getPosition(), RectI(Point2I(0, 0), Point2I(1024, 768)));
            }
    }

    GuiTestFontScope mFonts;
    GFXRecordingDevice* mDevice = nullptr;
    GuiCanvas* mCanvas = nullptr;
};
} // namespace test
