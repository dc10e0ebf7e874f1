// The Direct3D 9 device over OpenGL (Mesa's llvmpipe through SDL's
// offscreen driver) on a hidden SDL window, for tests that draw and read
// the back buffer. Tests skip where no context can be made.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/D3D9/recordedD3D9Window.h"
#include "gfx/D3D9/screenShotD3D.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/video/videoCapture.h"
#include "shim/d3dx9/d3dx9.h"
#include "shim/sdlHeaders.h"
#include "support/offscreenGL.h"

namespace test
{
// Opens the capture method to callers, for the fixture's readBack() and for tests that hold the
// bitmap themselves.
class BackBufferShot : public ScreenShotD3D
{
public:
    using ScreenShotD3D::_captureBackBuffer;
};

// Brings up an OpenGL-backed device before each test and takes it down after. A failed or skipped
// SetUp() returns from that function alone, so a derived SetUp() has to check IsSkipped() and
// HasFatalFailure() before it draws. Drawing tests call beginPlainDrawing(), draw, then
// readBack(), which closes the scene.
class D3D9OnGLTest : public testing::Test
{
protected:
    explicit D3D9OnGLTest(std::int32_t width = 64, std::int32_t height = 64) : mWidth(width), mHeight(height)
    {
    }

    void SetUp() override
    {
        mD3D = mGL.d3d();
        ASSERT_NE(mD3D, nullptr);
        if (!mGL.available())
            GTEST_SKIP() << test::OffscreenGL::Unavailable;
        mSdlWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mWidth, mHeight,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(mSdlWindow, nullptr) << SDL_GetError();
        // The SDL window serves as the native handle, so it must exist before the device is
        // initialised on it.
        mWindow.mHandle = mSdlWindow;
        // An existing instance is left alone. One made here is owned by mCapture, which tells
        // TearDown() whether it has an instance to remove. It comes before the device, which hands
        // its frame grabber to it.
        if (!VideoCapture::get())
        {
            mCapture = std::make_unique<VideoCapture>();
            VideoCapture::setInstance(mCapture.get());
        }
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        GFXVideoMode mode;
        mode.resolution.set(mWidth, mHeight);
        mDevice->initDevice(mode, &mWindow);
        ASSERT_TRUE(mDevice->isInitialized());
    }

    // Runs after a skip or a failed SetUp() too, hence the null checks. The order matters: held
    // objects are released while their device lives, and the device goes before the capture
    // instance and the window it uses.
    void TearDown() override
    {
        for (D3D9Object* o : mHeld)
            o->Release();
        if (mDevice)
            GFXDevice::destroyDevice();
        mDevice = nullptr;
        if (mCapture)
        {
            VideoCapture::setInstance(nullptr);
            mCapture.reset();
        }
        if (mSdlWindow)
            SDL_DestroyWindow(mSdlWindow);
    }

    // Takes over the caller's reference until TearDown() and returns the same pointer, so it can
    // wrap a creating call. Null passes through and is not stored.
    template <class T>
    T* hold(T* object)
    {
        if (object)
            mHeld.push_back(object);
        return object;
    }

    // Compiles the source's main function for ps_3_0. A compile error fails the test with the
    // compiler's message and yields null, so callers can still get a null shader back.
    IDirect3DPixelShader9* pixelShader(const char* source)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr,
                                             "main", "ps_3_0", 0, &code, &errors, nullptr);
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (errors)
            errors->Release();
        IDirect3DPixelShader9* shader = nullptr;
        if (code)
        {
            EXPECT_EQ(api()->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
                      S_OK);
            code->Release();
        }
        return hold(shader);
    }

    // A borrowed pointer, not to be released. It needs mDevice to be set.
    IDirect3DDevice9* api() const { return mDevice->getDevice(); }

    // Plain drawing onto the back buffer: no blending, depth or culling,
    // point sampling on stage 0.
    void beginPlainDrawing()
    {
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(api()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
        api()->SetRenderTarget(0, backBuffer);
        // GetBackBuffer added a reference, which is given back once the surface is bound.
        backBuffer->Release();
        const D3DVIEWPORT9 whole{0, 0, DWORD(mWidth), DWORD(mHeight), 0.0f, 1.0f};
        // Has to follow SetRenderTarget, because Direct3D 9 resets the viewport when output 0
        // changes.
        api()->SetViewport(&whole);
        api()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        for (const auto& [state, value] : {std::pair<D3DRENDERSTATETYPE, DWORD>{D3DRS_ZENABLE, 0},
                                           {D3DRS_ALPHABLENDENABLE, 0},
                                           {D3DRS_ALPHATESTENABLE, 0},
                                           {D3DRS_CULLMODE, 1},
                                           {D3DRS_SCISSORTESTENABLE, 0}})
            api()->SetRenderState(state, value);
        api()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        api()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        api()->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // Without a vertex shader the fixed pipeline transforms the vertices. With identity
        // matrices below, positions are used directly as clip coordinates.
        api()->SetVertexShader(nullptr);
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i)
            identity.m[i][i] = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            api()->SetTransform(t, &identity);
        // The scene stays open for the caller's draws; readBack() ends it.
        ASSERT_EQ(api()->BeginScene(), S_OK);
    }

    // The back buffer covered by one quad, texture coordinates 0 to 1.
    void drawWholeQuad()
    {
        constexpr std::uint8_t kFloat2 = 1, kFloat3 = 2;
        constexpr D3DPRIMITIVETYPE kTriangleStrip = 5;
        struct Vertex
        {
            float x, y, z, u, v;
        };
        // Matches Vertex: three position floats at byte 0 and two texture floats at byte 12, 20
        // bytes in all.
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, kFloat3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, kFloat2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        // Corners on pixel edges: half a pixel before Direct3D's centres.
        const float w = 1.0f / float(mWidth), h = 1.0f / float(mHeight);
        // Clip space is 2 units wide, so 1 / width is half a pixel. At width 64 the left edge
        // moves from -1 to -1.015625, which puts texel centres on pixel centres.
        const Vertex quad[4] = {{-1 - w, 1 + h, 0.5f, 0, 0},
                                {1 - w, 1 + h, 0.5f, 1, 0},
                                {-1 - w, -1 + h, 0.5f, 0, 1},
                                {1 - w, -1 + h, 0.5f, 1, 1}};
        // Built on the first draw and reused. The size is constant for the fixture's life, so the
        // stored corners stay right.
        if (!mQuad)
        {
            ASSERT_EQ(api()->CreateVertexDeclaration(elements, &mDeclaration), S_OK);
            hold(mDeclaration);
            ASSERT_EQ(api()->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &mQuad,
                                                nullptr),
                      S_OK);
            hold(mQuad);
            void* bytes = nullptr;
            ASSERT_EQ(mQuad->Lock(0, sizeof(quad), &bytes, 0), S_OK);
            std::memcpy(bytes, quad, sizeof(quad));
            ASSERT_EQ(mQuad->Unlock(), S_OK);
        }
        api()->SetVertexDeclaration(mDeclaration);
        api()->SetStreamSource(0, mQuad, 0, sizeof(Vertex));
        ASSERT_EQ(api()->DrawPrimitive(kTriangleStrip, 0, 2), S_OK);
    }

    // Ends the scene before reading, as the pending draws belong to it. The result is null when
    // the read fails, so check it before use.
    std::unique_ptr<GBitmap> readBack()
    {
        api()->EndScene();
        BackBufferShot shot;
        return std::unique_ptr<GBitmap>(shot._captureBackBuffer());
    }

    // Each channel within DXT1's 5:6:5 steps of the colour.
    static void expectNear(const GBitmap& bitmap, std::uint32_t x, std::uint32_t y, ColorI expected,
                           const char* what)
    {
        // Five bits give steps of 255 / 31, about 8, for red and blue; green's six bits give 255 /
        // 63, about 4.
        ColorI pixel;
        ASSERT_TRUE(bitmap.getPixel(x, y, pixel));
        EXPECT_NEAR(pixel.red, expected.red, 8) << what << " " << x << "," << y;
        EXPECT_NEAR(pixel.green, expected.green, 4) << what << " " << x << "," << y;
        EXPECT_NEAR(pixel.blue, expected.blue, 8) << what << " " << x << "," << y;
    }

    const std::int32_t mWidth, mHeight;
    test::OffscreenGL mGL;
    // Borrowed from mGL, so TearDown() does not release it.
    IDirect3D9* mD3D = nullptr;
    SDL_Window* mSdlWindow = nullptr;
    test::RecordedD3D9Window mWindow;
    std::unique_ptr<VideoCapture> mCapture;
    // Ended through GFXDevice::destroyDevice(), not delete. A test that destroys the device itself
    // must set this to null or to a new device.
    GFXPCD3D9Device* mDevice = nullptr;
    std::vector<D3D9Object*> mHeld;
    // This and mQuad are plain copies of pointers whose references sit in mHeld. A null mQuad
    // means the quad has not been built yet.
    IDirect3DVertexDeclaration9* mDeclaration = nullptr;
    IDirect3DVertexBuffer9* mQuad = nullptr;
};
} // namespace test
