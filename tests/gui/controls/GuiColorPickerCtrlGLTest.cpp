// Picks read back from frames the Direct3D 9 device over OpenGL really drew
// (Mesa through SDL's offscreen driver).
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiColorPickerCtrl.h"
#include "gui/core/guiOffscreenCanvas.h"
#include "support/offscreenGL.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Each test gets its own script engine, device and canvas. The picker sits at 10 10 in the canvas,
// so control coordinates and canvas coordinates differ by that offset.
class GuiColorPickerCtrlGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Con::initScriptEngine();
        Sim::init();
        GFXInit::cleanup();
        // The preference is set before the script creates the canvases, and the device is asked
        // for only after that script has run.
        Con::setVariable("$pref::Video::displayDevice", "D3D9");
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile);"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(CpGLProfile) { border = 0; };"
            "new GuiCanvas(cpGLWindowCanvas);"
            "new GuiOffscreenCanvas(cpGLCanvas) { targetName = \"cpGLTarget\"; };"
            // The canvas sizes its own children to itself: the picker sits in a screen.
            "new GuiControl(cpGLScreen) { profile = CpGLProfile;"
            "  new GuiColorPickerCtrl(cpGLPicker) { profile = CpGLProfile; position = \"10 10\";"
            "    extent = \"140 30\"; }; };"
            "cpGLCanvas.add(cpGLScreen);");
        GFXDevice* device = GFXDevice::get();
        // A null device counts as no device, since it would draw nothing to read back. Skipping
        // here keeps the test body from running with null pointers, but TearDown still runs.
        if (!device || device->adapterType() == NullDevice)
            GTEST_SKIP() << "no Direct3D 9 device over OpenGL (SDL offscreen, EGL)";
        mCanvas = dynamic_cast<GuiOffscreenCanvas*>(Sim::lookupObject("cpGLCanvas"));
        mPicker = dynamic_cast<GuiColorPickerCtrl*>(Sim::lookupObject("cpGLPicker"));
        ASSERT_TRUE(mCanvas && mPicker);
    }
    void TearDown() override
    {
        // Scripted objects go first, while the window manager and device they may use still exist.
        // The engine goes last because resetting the variable still needs the console.
        Sim::shutdown();
        PlatformWindowManager::destroy();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::Video::displayDevice", "");
        Con::shutdownScriptEngine();
    }

    /// One frame; the pick is read back while it is drawn.
    ColorF pickAt(const char* mode, const Point2I& selector)
    {
        (void)Con::evaluateText((std::string("cpGLPicker.displayMode = ") + mode + ";").c_str());
        // The selector is set after the mode, whose limits apply to it, and before the render,
        // because a move is what requests the read-back.
        mPicker->setSelectorPos(selector);
        mCanvas->markDirty();
        mCanvas->renderFrame(false, false);
        return mPicker->getPickColor();
    }
    /// The frame's pixel at a canvas point, through the device's own copy.
    ColorI framePixel(const Point2I& at)
    {
        GFXTextureObject* texture = mCanvas->getTargetTexture();
        // The bitmap has the texture's own size, so a canvas point can index it without scaling.
        GBitmap copy(static_cast<std::uint32_t>(texture->getWidth()),
                     static_cast<std::uint32_t>(texture->getHeight()), false, GFXFormatR8G8B8);
        // An unlikely starting colour keeps a failed read from passing as a black or white pixel.
        ColorI pixel(1, 2, 3, 4);
        EXPECT_TRUE(texture->copyToBitmap(&copy));
        EXPECT_TRUE(copy.getPixel(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y), pixel));
        return pixel;
    }
    static ColorI bytes(const ColorF& c)
    {
        // Adding 0.5 rounds to the nearest byte: 0.2 gives 51 and 1.0 gives 255.5, cut to 255.
        // Inputs must lie between 0 and 1 to fit the byte.
        const auto b = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
        return ColorI(b(c.red), b(c.green), b(c.blue), b(c.alpha));
    }

    // As a member it exists before SetUp and is destroyed only after TearDown has released the
    // device.
    test::OffscreenGL mGL{false};
    GuiOffscreenCanvas* mCanvas = nullptr;
    GuiColorPickerCtrl* mPicker = nullptr;
};

// Compares two places on the ramp, then one pick with the drawn frame. Selector 120 10 is looked
// up at canvas point 131 21: the picker's offset of 10, the selector, and one more pixel each way.
TEST_F(GuiColorPickerCtrlGLTest, AnAlphaRampPicksAGreyOfItsPlace)
{
    (void)Con::evaluateText("cpGLPicker.showReticle = false;");
    const ColorF left = pickAt("HorizAlpha", Point2I(10, 10));
    const ColorF right = pickAt("HorizAlpha", Point2I(120, 10));
    for (const ColorF& c : {left, right})
    {
        EXPECT_EQ(c.red, c.green);
        EXPECT_EQ(c.green, c.blue);
        EXPECT_EQ(c.alpha, 1.0f);
    }
    // The selectors lie about 10 / 140 = 0.07 and 120 / 140 = 0.86 along the field, so both bounds
    // leave room for the exact ramp.
    EXPECT_LT(left.red, 0.2f);
    EXPECT_GT(right.red, 0.75f);
    // What was picked is what the frame shows under the selector.
    EXPECT_EQ(bytes(right), framePixel(Point2I(10 + 120 + 1, 10 + 10 + 1)));
}

TEST_F(GuiColorPickerCtrlGLTest, HueBandsStartRedAndPassThroughBlue)
{
    (void)Con::evaluateText("cpGLPicker.showReticle = false;");
    const ColorF red = pickAt("HorizColor", Point2I(1, 10));
    EXPECT_GT(red.red, 0.9f);
    EXPECT_LT(red.green, 0.1f);
    // The third stop (blue) lies at twice the band width from the left.
    const ColorF blue = pickAt("HorizColor", Point2I(2 * ((139 + 4) / 6) - 1, 10));
    // Integer division makes a band (139 + 4) / 6 = 23 wide, so the selector is at 2 * 23 - 1 =
    // 45, just before the blue stop. The loose bounds allow for the blend at that pixel.
    EXPECT_GT(blue.blue, 0.9f);
    EXPECT_LT(blue.green, 0.1f);
    EXPECT_EQ(blue.alpha, 1.0f);
}
} // namespace
