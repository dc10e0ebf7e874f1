// The offscreen canvas on the Direct3D 9 device over OpenGL (Mesa through
// SDL's offscreen driver), its texture read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiOffscreenCanvas.h"
#include "support/offscreenGL.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Runs the canvas on a real device, so that the pixels themselves can be checked and not only the
// recorded calls.
class GuiOffscreenCanvasGLTest : public ::testing::Test
{
protected:
    // Done here and not in a constructor because GTEST_SKIP in SetUp keeps the test body from
    // running. The display preference has to be set before the script creates the window canvas,
    // since that canvas makes the device.
    void SetUp() override
    {
        Con::initScriptEngine();
        Sim::init();
        GFXInit::cleanup();
        Con::setVariable("$pref::Video::displayDevice", "D3D9");
        (void)Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                                "new GuiControlProfile(GuiTooltipProfile);"
                                "new GuiCanvas(ocGLWindowCanvas);");
        GFXDevice* device = GFXDevice::get();
        // A machine without a usable OpenGL driver ends up with no device or the null one, and
        // then the test is skipped and does not fail.
        if (!device || device->adapterType() == NullDevice)
            GTEST_SKIP() << "no Direct3D 9 device over OpenGL (SDL offscreen, EGL)";
    }
    // Also runs after a skip. Objects go before the window manager and the device they use, and
    // mGL outlives all of this because members are destroyed later.
    void TearDown() override
    {
        Sim::shutdown();
        PlatformWindowManager::destroy();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::Video::displayDevice", "");
        Con::shutdownScriptEngine();
    }

    // The canvas makes its device through the engine.
    test::OffscreenGL mGL{false};
};
} // namespace

TEST_F(GuiOffscreenCanvasGLTest, AnEmptyCanvasFillsItsTextureWithOpaqueBlue)
{
    (void)Con::evaluateText("new GuiOffscreenCanvas(ocGL) { targetName = \"ocGLTarget\"; };");
    auto* canvas = dynamic_cast<GuiOffscreenCanvas*>(Sim::lookupObject("ocGL"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->getTextureTarget(), nullptr);
    GFXTextureObject* texture = canvas->getTargetTexture();
    ASSERT_NE(texture, nullptr);
    // The script gives no size, so these are the defaults.
    EXPECT_EQ(texture->getWidth(), 256);
    EXPECT_EQ(texture->getHeight(), 256);
    EXPECT_EQ(texture->getFormat(), GFXFormatR8G8B8A8);

    canvas->renderFrame(false, false);
    EXPECT_FALSE(canvas->isDirty());

    // Read the render target back through the Direct3D layer itself.
    auto* d3dTexture = dynamic_cast<GFXD3D9TextureObject*>(texture);
    auto* d3dDevice = dynamic_cast<GFXD3D9Device*>(GFXDevice::get());
    ASSERT_TRUE(d3dTexture && d3dDevice && d3dTexture->get2DTex() && d3dDevice->getDevice());
    IDirect3DSurface9* level = nullptr;
    // GetSurfaceLevel adds a reference, which the Release below gives back.
    ASSERT_TRUE(SUCCEEDED(d3dTexture->get2DTex()->GetSurfaceLevel(0, &level)));
    IDirect3DSurface9* copy = nullptr;
    // A render target texture cannot be locked directly, so it is copied to a system memory
    // surface, which has to match it in size and format.
    ASSERT_TRUE(SUCCEEDED(d3dDevice->getDevice()->CreateOffscreenPlainSurface(
        256, 256, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)));
    const bool copied = SUCCEEDED(d3dDevice->getDevice()->GetRenderTargetData(level, copy));
    level->Release();
    D3DLOCKED_RECT locked{};
    const bool readable = copied && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    // EXPECT and not ASSERT, so that the copy is still released when the read fails.
    EXPECT_TRUE(readable);
    if (readable)
    {
        // Two opposite corners and the middle, which would reveal a fill that covers only part of
        // the texture. Rows are Pitch bytes apart, which may exceed 256 * 4, so the offset has to
        // use it.
        for (const Point2I& at : {Point2I(0, 0), Point2I(128, 128), Point2I(255, 255)})
        {
            // A8R8G8B8 texels are blue, green, red, alpha in memory.
            const auto* texel = static_cast<const std::uint8_t*>(locked.pBits) +
                                static_cast<std::size_t>(at.y) * static_cast<std::size_t>(locked.Pitch) +
                                static_cast<std::size_t>(at.x) * 4;
            EXPECT_EQ(ColorI(texel[2], texel[1], texel[0], texel[3]), ColorI(0, 0, 255, 255))
                << at.x << ", " << at.y;
        }
        // Only reached when LockRect succeeded.
        copy->UnlockRect();
    }
    copy->Release();
}
