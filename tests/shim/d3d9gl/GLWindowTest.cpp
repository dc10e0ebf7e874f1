// The game's window as the OpenGL window: a Direct3D 9 device made for a
// window of the window manager draws into that window, on Mesa's llvmpipe
// through SDL's offscreen (EGL) video driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "gfx/Null/gfxNullDevice.h"
#include "shim/d3d9/d3d9.h"
#include "shim/d3d9/gl/glApi.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowManager.h"
#include "support/offscreenGL.h"

namespace
{
// Stands for the Direct3D 9 device the canvas hands the window manager.
class Direct3D9TypeDevice : public GFXNullDevice
{
public:
    // Rendering is left to the null device; the adapter type is the one thing changed. Passing
    // this device to the window manager rather than a null pointer is what the tests use to get an
    // OpenGL window.
    GFXAdapterType adapterType() override { return Direct3D9; }
};

// Googletest builds a new fixture for each test, so the video driver scope held as a member is in
// force before SetUp asks for the window manager, and it ends only after TearDown has destroyed
// that manager.
class GLWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Con::initConsole();
        // The downcast is unchecked: it relies on the platform's manager being a
        // Win32WindowManager in this build.
        mManager = static_cast<Win32WindowManager*>(PlatformWindowManager::get());
        ASSERT_TRUE(mManager->isVideoReady());
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mD3D, nullptr);
        // With no adapter there is no OpenGL to draw with, so the test is skipped, not failed. The
        // skip returns from SetUp and the test body does not run, but TearDown still does.
        if (mD3D->GetAdapterCount() == 0)
            GTEST_SKIP() << test::OffscreenGL::Unavailable;
    }
    void TearDown() override
    {
        // A fatal failure earlier in SetUp leaves this null, and TearDown runs even then.
        if (mD3D)
            mD3D->Release();
        // The Direct3D object goes first, then the manager with its windows, and the console last,
        // the reverse of the order in SetUp.
        PlatformWindowManager::destroy();
        Con::shutdown();
    }

    Win32Window* createWindow(GFXDevice* device, int width, int height)
    {
        GFXVideoMode mode;
        mode.resolution.set(width, height);
        // A null result stays null through the cast, so callers can check the returned pointer.
        return static_cast<Win32Window*>(mManager->createWindow(device, mode));
    }

    IDirect3DDevice9* createDevice(Win32Window* window, UINT width, UINT height)
    {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.Windowed = 1;
        params.hDeviceWindow = window->getHwnd();
        IDirect3DDevice9* device = nullptr;
        // ASSERT macros return void and can't be used in a function with a result, so a failure is
        // only recorded here. The device then remains null, and the caller has to assert on it
        // before use.
        EXPECT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, window->getHwnd(),
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  S_OK);
        return device;
    }

    Win32WindowManager* mManager = nullptr;
    IDirect3D9* mD3D = nullptr;
    Direct3D9TypeDevice mTypeDevice;
    test::VideoDriverScope mDriver{"offscreen"};
};

// The window's pixel at (x, y), rows counted from the top, as 0xRRGGBB.
std::uint32_t windowPixel(int x, int y, int height)
{
    // Framebuffer 0 belongs to whichever window the context is current on, so the caller must have
    // the right window current before reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::uint8_t rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom, hence the flip: with a height of 16, row 0 is read at 15
    // and row 15 at 0.
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Alpha is left out, so the bytes FF, 00, 00, xx give 0xFF0000 whatever the fourth one holds.
    return (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8) | rgba[2];
}
} // namespace

TEST_F(GLWindowTest, WindowsOfADirect3D9DeviceAreOpenGLWindows)
{
    Win32Window* glWindow = createWindow(&mTypeDevice, 32, 32);
    Win32Window* plainWindow = createWindow(nullptr, 32, 32);
    ASSERT_TRUE(glWindow && plainWindow);
    EXPECT_NE(SDL_GetWindowFlags(glWindow->getHwnd()) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(SDL_GetWindowFlags(plainWindow->getHwnd()) & SDL_WINDOW_OPENGL, 0u);
}

TEST_F(GLWindowTest, PresentShowsTheBackBufferInTheWindow)
{
    Win32Window* window = createWindow(&mTypeDevice, 16, 16);
    ASSERT_NE(window, nullptr);
    IDirect3DDevice9* device = createDevice(window, 16, 16);
    ASSERT_NE(device, nullptr);
    // Top half red, bottom half blue: the window shows them the same way up.
    const RECT top{0, 0, 16, 8}, bottom{0, 8, 16, 16};
    // A RECT's right and bottom edges are exclusive: this clears rows 0 to 7, the next call rows 8
    // to 15, with no overlap or gap.
    ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), S_OK);
    ASSERT_EQ(device->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), S_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    // Rows 7 and 8 lie on either side of the colour change and rows 0 and 15 at the ends, so both
    // a flipped image and one shifted by a row fail.
    EXPECT_EQ(windowPixel(0, 0, 16), 0xFF0000u);
    EXPECT_EQ(windowPixel(15, 7, 16), 0xFF0000u);
    EXPECT_EQ(windowPixel(0, 8, 16), 0x0000FFu);
    EXPECT_EQ(windowPixel(15, 15, 16), 0x0000FFu);
    // Release returns the references left; zero shows that nothing still holds the device.
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(GLWindowTest, PresentShowsEveryRowAndColumnInPlace)
{
    // Each row and column its own colour, with and without multisampling:
    // a row or column out of place, or a pixel blended, shows.
    for (const D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_TYPE(4)})
    {
        SCOPED_TRACE(samples);
        Win32Window* window = createWindow(&mTypeDevice, 16, 16);
        ASSERT_NE(window, nullptr);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = params.BackBufferHeight = 16;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.MultiSampleType = samples;
        params.Windowed = 1;
        params.hDeviceWindow = window->getHwnd();
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, window->getHwnd(),
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  S_OK);
        // Red carries the column and green the row, in steps of 16: (3, 5) gives 0x305080 and (15,
        // 15) gives 0xF0F080. Averaging columns 3 and 4 would give a red of 0x38, which no pixel
        // has.
        const auto color = [](int x, int y) { return std::uint32_t(0x100000 * x + 0x1000 * y + 0x80); };
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const RECT pixel{x, y, x + 1, y + 1};
                ASSERT_EQ(device->Clear(1, &pixel, D3DCLEAR_TARGET, 0xFF000000u | color(x, y), 1.0f, 0),
                          S_OK);
            }
        // Twice: the second frame finds the state the first one left.
        for (int frame = 0; frame < 2; ++frame)
        {
            // Nothing is redrawn between the frames, so the second pass also needs the back buffer
            // to keep its contents through Present.
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
            // Counting mismatches gives one failure per frame instead of up to 256.
            int wrong = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    wrong += windowPixel(x, y, 16) != color(x, y);
            EXPECT_EQ(wrong, 0) << "frame " << frame;
        }
        EXPECT_EQ(device->Release(), 0u);
        window->close();
    }
}

TEST_F(GLWindowTest, DeviceOutlivesItsWindow)
{
    Win32Window* window = createWindow(&mTypeDevice, 16, 16);
    ASSERT_NE(window, nullptr);
    IDirect3DDevice9* device = createDevice(window, 16, 16);
    ASSERT_NE(device, nullptr);
    window->close();
    // The device draws on into a window of its own.
    EXPECT_EQ(device->BeginScene(), S_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), S_OK);
    EXPECT_EQ(device->EndScene(), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // The mask drops the unused top byte of X8R8G8B8, leaving the first pixel's colour to compare.
    EXPECT_EQ(*static_cast<const std::uint32_t*>(locked.pBits) & 0xFFFFFFu, 0x00FF00u);
    back->UnlockRect();
    // GetBackBuffer added a reference; it is given back before the device's final count is
    // checked.
    back->Release();
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(GLWindowTest, AdditionalSwapChainsShowInTheirOwnWindows)
{
    Win32Window* first = createWindow(&mTypeDevice, 16, 16);
    Win32Window* second = createWindow(&mTypeDevice, 16, 16);
    Win32Window* plain = createWindow(nullptr, 16, 16);
    ASSERT_TRUE(first && second && plain);
    IDirect3DDevice9* device = createDevice(first, 16, 16);
    ASSERT_NE(device, nullptr);

    D3DPRESENT_PARAMETERS params{};
    params.Windowed = 1;
    params.hDeviceWindow = plain->getHwnd();
    IDirect3DSwapChain9* chain = nullptr;
    // A window created without the Direct3D 9 device is refused, and the output pointer stays
    // null.
    EXPECT_EQ(device->CreateAdditionalSwapChain(&params, &chain), D3DERR_INVALIDCALL);
    EXPECT_EQ(chain, nullptr);
    // A back buffer of no size takes the window's.
    params.hDeviceWindow = second->getHwnd();
    ASSERT_EQ(device->CreateAdditionalSwapChain(&params, &chain), S_OK);
    D3DPRESENT_PARAMETERS taken{};
    ASSERT_EQ(chain->GetPresentParameters(&taken), S_OK);
    EXPECT_EQ(taken.BackBufferWidth, 16u);
    EXPECT_EQ(taken.BackBufferHeight, 16u);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), S_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    IDirect3DSurface9* deviceBack = nullptr;
    IDirect3DSurface9* chainBack = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &deviceBack), S_OK);
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &chainBack), S_OK);
    // Clear acts on render target 0, so binding the chain's back buffer sends the next clears
    // there and leaves the device's red one alone.
    ASSERT_EQ(device->SetRenderTarget(0, chainBack), S_OK);
    const RECT top{0, 0, 16, 4};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), S_OK);
    // Drawn over the green: rows 0 to 3 become blue and rows 4 to 15 stay green, which tells top
    // from bottom.
    ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), S_OK);
    ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(device->SetRenderTarget(0, deviceBack), S_OK);
    chainBack->Release();
    deviceBack->Release();

    // The device draws into its own window again; each window shows its
    // own chain the right way up.
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), first->getHwnd());
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    // windowPixel reads the current window, so the same context is moved to the second window and
    // then back to the first.
    ASSERT_EQ(SDL_GL_MakeCurrent(second->getHwnd(), context), 0);
    EXPECT_EQ(windowPixel(0, 0, 16), 0x0000FFu);
    EXPECT_EQ(windowPixel(8, 15, 16), 0x00FF00u);
    ASSERT_EQ(SDL_GL_MakeCurrent(first->getHwnd(), context), 0);
    EXPECT_EQ(windowPixel(8, 15, 16), 0xFF0000u);

    // A chain whose window is gone presents nothing; the chain holds the
    // device until it goes.
    second->close();
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    // The one remaining reference is the chain's, so the device lives until the chain is released
    // below.
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(chain->Release(), 0u);
}
