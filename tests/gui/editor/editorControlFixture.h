// A script engine, a recording device and a canvas for the editor control
// tests, torn down whole after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTestFont.h"
#include "platform/dialogs/platformMessageBox.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"

namespace test
{
/// A canvas without a window whose cursor the test places.
class CursorCanvas : public GuiCanvas
{
public:
    Point2I getCursorPos() const override { return cursor; }
    Point2I cursor{0, 0};
};

// The destructor does not delete the two raw pointers; it shuts down the sim and then destroys the
// device. mAdapters and mFonts are members, so they are ready before the constructor body runs and
// last until the destructor body has finished.
class EditorControlTest : public ::testing::Test
{
protected:
    test::HeadlessAdapters mAdapters;
    test::GuiTestFontScope mFonts;
    test::GFXRecordingDevice* mDevice = nullptr;
    CursorCanvas* mCanvas = nullptr;

    EditorControlTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The preference has to be set before refreshPreferences runs, so that the refresh can see
        // it.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        mDevice = new test::GFXRecordingDevice;
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16;"
                          "  borderColor = \"7 8 9\"; };"
                          "new GuiControlProfile(GuiTooltipProfile);");
        mCanvas = new CursorCanvas;
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
    }
    ~EditorControlTest() override
    {
        Platform::setMessageBoxResponder(nullptr);
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        // This still writes a script variable, so the script engine has to be shut down after it.
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    // The script must create an object called name. A missing object and one of another type both
    // leave the cast as null, which fails the test but is still returned to the caller.
    template <class T>
    T* make(const std::string& script, const char* name)
    {
        Con::evaluateText(script.c_str());
        auto* control = dynamic_cast<T*>(Sim::lookupObject(name));
        EXPECT_NE(control, nullptr) << name;
        if (control)
            mCanvas->addObject(control);
        return control;
    }

    // Renders the control directly and returns one inner vector for each line list drawn by this
    // call. The device's list also holds earlier draws, hence the starting index.
    std::vector<std::vector<test::DrawPoint>> lines(GuiControl* control, Point2I offset)
    {
        const std::size_t first = mDevice->draws.size();
        control->onRender(offset, RectI(0, 0, 1024, 768));
        std::vector<std::vector<test::DrawPoint>> out;
        for (std::size_t i = first; i < mDevice->draws.size(); ++i)
            if (mDevice->draws[i].type == GFXLineList)
                out.push_back(test::drawPoints(mDevice->draws[i]));
        return out;
    }
};
} // namespace test
