// The OpenGL back end of the Direct3D 9 layer, drawn on Mesa's llvmpipe
// through SDL's offscreen (EGL) video driver and read back. Every test runs
// twice: on a device of its own hidden window, whose back buffer is a
// texture, and on one made for a window of the back buffer's size, which
// draws what it can straight into that window.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "shim/d3d9/d3d9.h"
#include "shim/d3dx9/d3dx9.h"
#include "shim/sdlHeaders.h"
#include "support/logCapture.h"
#include "support/offscreenGL.h"

namespace
{
// These constants hold the raw Direct3D 9 values the device calls take. In a strip, four vertices
// make two triangles, hence the primitive count of 2 in the quad draws.
constexpr DWORD kTriangleStrip = 5;
constexpr DWORD kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kCmpGreater = 5, kTopSelectArg1 = 2,
                kTaDiffuse = 0;

// The layout is 24 bytes: position at 0, colour at 12, texture coordinates at 16. kElements
// repeats these offsets as plain numbers, so a field moved here has to be moved there too.
struct Vertex
{
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// The third number of an entry is the raw element type: 2 is three floats, 4 a packed D3DCOLOR and
// 1 two floats. The entry with stream 0xFF ends the list.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, 4, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

// Holds one reference and releases it at the end of its scope, also when an ASSERT leaves the test
// early. Copying is deleted because two holders would release the same reference twice.
template <class T>
struct Ref
{
    T* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    // Hands a create call the raw slot. It does not release a pointer already held, so use it on
    // an empty Ref.
    T** out() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

/// Writes size bytes into a vertex or index buffer.
template <class Buffer>
void fillBuffer(Buffer* buffer, const void* data, UINT size)
{
    // The ASSERTs return from this helper alone; a caller goes on after a failed fill, though the
    // test is already marked as failed.
    void* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, size, &bytes, 0), S_OK);
    std::memcpy(bytes, data, size);
    ASSERT_EQ(buffer->Unlock(), S_OK);
}

// Environment of one GL test: SDL's offscreen driver, restored afterwards;
// the parameter gives the device a window of the back buffer's size.
class GLDeviceTest : public testing::TestWithParam<bool>
{
protected:
    void checkShiftedQuad(const std::string& vs);
    /// One instanced draw of a quad: the declaration, the four corners on
    /// stream 0, the instances on stream 1 and the two stages.
    struct InstancedDraw
    {
        const D3DVERTEXELEMENT9* elements;
        const void* corners;
        UINT cornerBytes;
        UINT cornerStride;
        const void* instances;
        UINT instanceBytes;
        UINT instanceStride;
        IDirect3DVertexShader9* vertexShader;
        IDirect3DPixelShader9* pixelShader;
    };
    /// Makes the buffers, clears the target, draws that many instances and
    /// restores the fixture's declaration, stream and shaders.
    void drawInstanced(const InstancedDraw& draw, UINT instances);
    // Leaves each test with a device, an open scene, and a declaration and stream 0 that match
    // Vertex. Tests that change the declaration or stream 0 put them back, because drawQuad sets
    // neither.
    void SetUp() override
    {
        mD3D = mGL.d3d();
        ASSERT_NE(mD3D, nullptr);
        // The skip leaves mDevice and mWindow null, which is why TearDown checks both before using
        // them.
        if (!mGL.available())
            GTEST_SKIP() << test::OffscreenGL::Unavailable;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = kSize;
        params.BackBufferHeight = kSize;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.Windowed = 1;
        params.EnableAutoDepthStencil = 1;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (GetParam())
        {
            // With alpha, as the back buffer has it.
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            // SDL applies the GL attributes to windows created after they are set, so the alpha
            // size has to be asked for before this call.
            mWindow = GLContext::createWindow("device test", 0, 0, kSize, kSize, 0);
            ASSERT_NE(mWindow, nullptr);
            params.hDeviceWindow = mWindow;
        }
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, mWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                     &mDevice),
                  S_OK);
        ASSERT_EQ(mDevice->CreateVertexDeclaration(kElements, mDeclaration.out()), S_OK);
        // Room for 64 vertices. BadResourcesAreRefused counts on that size: it locks 8 vertices
        // from number 60, which reaches 68.
        ASSERT_EQ(mDevice->CreateVertexBuffer(64 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_DEFAULT, mVertices.out(), nullptr),
                  S_OK);
        mDevice->SetVertexDeclaration(mDeclaration);
        mDevice->SetStreamSource(0, mVertices, 0, sizeof(Vertex));
        // With lighting off the vertex colours reach the pixels unchanged. Cull mode 1 draws both
        // windings and the depth test is off, so a plain drawQuad simply paints over what was
        // there.
        mDevice->SetRenderState(D3DRS_LIGHTING, 0);
        mDevice->SetRenderState(D3DRS_CULLMODE, 1);
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        // The scene stays open for the test body. A test that closes it has to begin another,
        // since TearDown ends a scene itself.
        ASSERT_EQ(mDevice->BeginScene(), S_OK);
    }
    // The order matters: end the scene, let go of the fixture's declaration and buffer, release
    // the device, and destroy the window it presents to last.
    void TearDown() override
    {
        if (mDevice)
        {
            mDevice->EndScene();
            mDeclaration.~Ref();
            mDeclaration.p = nullptr;
            mVertices.~Ref();
            mVertices.p = nullptr;
            // A count of 0 proves that nothing still holds the device, so a reference leaked by a
            // test shows up as a failure here.
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        if (mWindow)
        {
            SDL_DestroyWindow(mWindow);
            // SDL's GL attributes are global and would otherwise carry over to the next window
            // made in this process.
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        }
    }

    // A quad from (left, top) to (right, bottom) in pixels of a kSize target,
    // placed as Direct3D 9 programs place them: corners on pixel edges, half
    // a pixel before the centres. Through volatile vertices.
    void drawQuad(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f)
    {
        // One pixel is 2 / 8 = 0.25 wide in clip space, so half a pixel is 0.125. Edge 0 becomes
        // -1.125 and edge 8 becomes 0.875. The y version is negated because clip space points up
        // while rows count down.
        const auto x = [](float px) { return (px - 0.5f) / kSize * 2.0f - 1.0f; };
        const auto y = [](float py) { return 1.0f - (py - 0.5f) / kSize * 2.0f; };
        const Vertex quad[4] = {{x(left), y(top), z, color, 0.0f, 0.0f},
                                {x(right), y(top), z, color, 1.0f, 0.0f},
                                {x(left), y(bottom), z, color, 0.0f, 1.0f},
                                {x(right), y(bottom), z, color, 1.0f, 1.0f}};
        void* bytes = nullptr;
        // Discarding asks for fresh contents, so several quads in one frame can go through the
        // start of the same buffer without disturbing draws already issued.
        ASSERT_EQ(mVertices->Lock(0, sizeof(quad), &bytes, D3DLOCK_DISCARD), S_OK);
        std::memcpy(bytes, quad, sizeof(quad));
        ASSERT_EQ(mVertices->Unlock(), S_OK);
        // The corner order top left, top right, bottom left makes the strip run clockwise on
        // screen as long as left < right and top < bottom. Swapping left and right turns it
        // counter-clockwise, which PixelPositionAndFaceInputs uses.
        ASSERT_EQ(mDevice->DrawPrimitive(kTriangleStrip, 0, 2), S_OK);
    }

    // The target's pixels as A8R8G8B8 values, read through a system-memory copy.
    std::vector<std::uint32_t> readBack(IDirect3DSurface9* target, UINT size = kSize)
    {
        // The copy has the size and format asked for here, and GetRenderTargetData needs both to
        // match the target. The checks are EXPECTs because GoogleTest's ASSERTs cannot be used in
        // a function that returns a value.
        Ref<IDirect3DSurface9> copy;
        EXPECT_EQ(mDevice->CreateOffscreenPlainSurface(size, size, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                       copy.out(), nullptr),
                  S_OK);
        EXPECT_EQ(mDevice->GetRenderTargetData(target, copy), S_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
        std::vector<std::uint32_t> pixels(size * size);
        // Rows are copied one at a time because the surface's pitch may be larger than size * 4.
        // The result is packed, so pixel (x, y) is at y * size + x.
        for (UINT row = 0; row < size; ++row)
            std::memcpy(&pixels[row * size], static_cast<std::uint8_t*>(locked.pBits) + row * locked.Pitch,
                        size * 4);
        copy->UnlockRect();
        return pixels;
    }

    // Reads through GetBackBuffer rather than the current target, so the answer is the back
    // buffer's even while another surface is being drawn to.
    std::vector<std::uint32_t> readBackBuffer()
    {
        Ref<IDirect3DSurface9> back;
        EXPECT_EQ(mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.out()), S_OK);
        return readBack(back);
    }

    // The expected colours and pixel positions in the tests are worked out for 8: a pixel is 0.25
    // of clip space, and fillTexture's steps of 32 reach 224 at texel 7.
    static constexpr UINT kSize = 8;
    // Declared before the other members and therefore destroyed after them, so the video driver
    // outlives what was made on it. mD3D comes from here and is not released by the fixture.
    test::OffscreenGL mGL;
    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    SDL_Window* mWindow = nullptr;
    Ref<IDirect3DVertexDeclaration9> mDeclaration;
    Ref<IDirect3DVertexBuffer9> mVertices;
};

// Each channel within one step of the expected colour.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected)
{
    // Steps through the four bytes of the colour, alpha included. 0x7F against 0x80 passes, 0x7E
    // against 0x80 does not. This leaves room for rounding when a colour passes through floating
    // point.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 255),
                  e = static_cast<int>((expected >> shift) & 255);
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// A texture whose texels all differ: texel (x, y) = (x * 32, y * 32, 200, alpha).
void fillTexture(IDirect3DTexture9* texture, UINT size, bool halfTransparent)
{
    // The texel pattern lets a test tell from a pixel's colour which texel it shows: red gives the
    // column, green the row, and blue is 200 throughout.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
        {
            // The condition groups as (halfTransparent and x < size / 2). With size 8, columns 0
            // to 3 get alpha 0 and columns 4 to 7 get 255; without the flag the whole texture is
            // opaque.
            const std::uint32_t alpha = halfTransparent && x < size / 2 ? 0 : 255;
            // x * 32 fits in its byte up to size 8, where texel (7, 0) is 0xFFE000C8. At x = 8 it
            // would be 256 and spill into the alpha bits.
            const std::uint32_t texel = (alpha << 24) | ((x * 32) << 16) | ((y * 32) << 8) | 200;
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        }
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
}
} // namespace

TEST_P(GLDeviceTest, OneAdapterWithShaderModel3)
{
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(mD3D->GetAdapterIdentifier(0, 0, &id), S_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    // The driver's maker and version, as the card profile names them.
    EXPECT_GT(std::strlen(id.Driver), 0u);
    EXPECT_NE(id.DriverVersion, 0);
    D3DCAPS9 caps{};
    ASSERT_EQ(mD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
    // The tests below compile for vs_3_0 and ps_3_0, so these are the versions the device has to
    // report.
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
}

// Each pixel must show exactly its own texel. With the quad placed half a pixel early, pixel x
// samples at (x + 0.5) / 8, the centre of texel x. A lost or doubled offset would sample on texel
// borders and blend or shift the picture.
TEST_P(GLDeviceTest, TexturedQuadLandsTexelForTexel)
{
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(
        mDevice->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
        S_OK);
    fillTexture(texture, kSize, false);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    mDevice->SetTexture(0, texture);
    // White leaves the texel unchanged when the stage multiplies texture and vertex colour.
    drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            EXPECT_TRUE(near(pixels[y * kSize + x], 0xFF000000u | ((x * 32) << 16) | ((y * 32) << 8) | 200))
                << x << "," << y;
}

TEST_P(GLDeviceTest, BlendingAndAlphaTest)
{
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(
        mDevice->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
        S_OK);
    fillTexture(texture, kSize, true);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // Texels of alpha 0 fail the test and leave the blue clear colour.
    mDevice->SetTexture(0, texture);
    // The test keeps pixels whose alpha is greater than 128. The texture's left half has alpha 0
    // and is dropped, its right half has 255 and stays.
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    mDevice->SetRenderState(D3DRS_ALPHAFUNC, kCmpGreater);
    mDevice->SetRenderState(D3DRS_ALPHAREF, 128);
    drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // Half-transparent red over the bottom half, from the vertex colour alone.
    mDevice->SetTexture(0, nullptr);
    // From here the stage passes the vertex colour alone for both colour and alpha, so the result
    // does not depend on what an unbound texture would give.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTaDiffuse);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRS_SRCBLEND, kBlendSrcAlpha);
    mDevice->SetRenderState(D3DRS_DESTBLEND, kBlendInvSrcAlpha);
    drawQuad(0, kSize / 2, kSize, kSize, 0x80FF0000u);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    EXPECT_TRUE(near(pixels[0], 0xFF0000FFu));                     // alpha-tested away
    EXPECT_TRUE(near(pixels[kSize - 1], 0xFFE000C8u));             // texel (7, 0)
    // The bottom left pixel was alpha-tested away, so it is still blue. Source alpha 0x80 is 128 /
    // 255: red becomes 128, blue 255 * 127 / 255 = 127, and alpha 128 * 128 / 255 + 127, about 191
    // (0xBF). The second accepted value allows for rounding.
    const std::uint32_t blended = pixels[(kSize - 1) * kSize + 0]; // red over blue
    EXPECT_TRUE(near(blended, 0xBF80007Fu) || near(blended, 0xC080007Fu)) << std::hex << blended;
}

// The same shaders, fixed-function and compiled, alternately with the alpha
// test on and off: off, the half-transparent texels draw; on, they leave
// the clear colour, however often the test is switched.
TEST_P(GLDeviceTest, AlphaTestFollowsItsStateOnTheSameShaders)
{
    // Returns the texel untouched, alpha included, so the compiled shader and the fixed-function
    // stage must give the same pixels.
    const std::string ps =
        R"(float4 main(float2 texCoord : TEXCOORD0, uniform sampler2D image : register(S0)) : COLOR
{
   return tex2D(image, texCoord);
}
)";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCompileShader(ps.c_str(), static_cast<UINT>(ps.size()), nullptr, nullptr, "main", "ps_3_0",
                                0, &code, nullptr, nullptr),
              S_OK);
    Ref<IDirect3DPixelShader9> compiled;
    ASSERT_EQ(mDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), compiled.out()),
              S_OK);
    code->Release();
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(
        mDevice->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
        S_OK);
    fillTexture(texture, kSize, true);
    mDevice->SetTexture(0, texture);
    mDevice->SetRenderState(D3DRS_ALPHAFUNC, kCmpGreater);
    mDevice->SetRenderState(D3DRS_ALPHAREF, 128);
    // The null shader selects the fixed-function stage. Off, on, off, on makes each shader meet
    // the switch in both directions, so a result kept from the earlier setting would show.
    for (IDirect3DPixelShader9* shader : {static_cast<IDirect3DPixelShader9*>(nullptr), compiled.p})
        for (const DWORD test : {0u, 1u, 0u, 1u})
        {
            mDevice->SetPixelShader(shader);
            mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, test);
            // Clearing on each pass keeps an earlier picture from standing in for this one. With
            // the test off, texel (0, 0) is written as it is, alpha 0 included, since blending is
            // not enabled: 0x000000C8.
            mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
            drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
            const std::vector<std::uint32_t> pixels = readBackBuffer();
            // Texel (0, 0) has alpha 0; texel (7, 0) is opaque either way.
            EXPECT_TRUE(near(pixels[0], test ? 0xFF0000FFu : 0x000000C8u))
                << (shader ? "compiled" : "fixed") << " test " << test;
            EXPECT_TRUE(near(pixels[kSize - 1], 0xFFE000C8u)) << (shader ? "compiled" : "fixed");
        }
    mDevice->SetPixelShader(nullptr);
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
}

// A disabled colour operation ends the stages: a fill after a textured
// draw keeps its diffuse colour and alpha, whatever texture stays bound.
TEST_P(GLDeviceTest, DisabledStageDrawsTheDiffuseColour)
{
    // Raw Direct3D 9 values: an operation that is switched off, one that multiplies its two
    // arguments, and the argument that stands for the texture.
    constexpr DWORD kTopDisable = 1, kTopModulate = 4, kTaTexture = 2;
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
              S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // A row is 4 texels of 4 bytes, and the pitch may be larger than 16. All-zero texels are
    // transparent, so a draw that takes its alpha from this texture leaves the target unchanged
    // under blending.
    for (UINT row = 0; row < 4; ++row)
        std::memset(static_cast<std::uint8_t*>(locked.pBits) + row * locked.Pitch, 0, 16);
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRS_SRCBLEND, kBlendSrcAlpha);
    mDevice->SetRenderState(D3DRS_DESTBLEND, kBlendInvSrcAlpha);
    mDevice->SetTexture(0, texture);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, kTopModulate);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTaTexture);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, kTaDiffuse);
    // The transparent texels leave the clear colour on the left half...
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopModulate);
    drawQuad(0, 0, kSize / 2, kSize, 0xFFFFFFFFu);
    // ...and the fill over the right half is opaque red.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopDisable);
    // The alpha operation is still set to multiply by the texture's alpha of 0. If it were applied
    // despite the disabled colour operation, blending would make this fill vanish and the right
    // half would stay blue.
    drawQuad(kSize / 2, 0, kSize, kSize, 0xFFFF0000u);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    for (UINT y = 0; y < kSize; ++y)
    {
        // Column 1 lies in the left half and column 6 in the right half, each one pixel in from
        // the screen's edge and clear of the seam at 4.
        EXPECT_TRUE(near(pixels[y * kSize + 1], 0xFF0000FFu)) << y;
        EXPECT_TRUE(near(pixels[y * kSize + kSize - 2], 0xFFFF0000u)) << y;
    }
}

TEST_P(GLDeviceTest, RenderTargetDrawnRedReadsRed)
{
    Ref<IDirect3DSurface9> target;
    // The argument before the output pointer asks for a lockable target, which the direct LockRect
    // below depends on.
    ASSERT_EQ(mDevice->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1,
                                          target.out(), nullptr),
              S_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, target), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // No texture is bound in this test, so colour and alpha are both taken from the vertex colour
    // alone.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTaDiffuse);
    drawQuad(0, 0, kSize, kSize, 0xFFFF0000u);
    // Locking the target itself reads what was drawn.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
        {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            EXPECT_TRUE(near(pixel, 0xFFFF0000u)) << x << "," << y;
        }
    target->UnlockRect();
    // The back buffer was left alone.
    Ref<IDirect3DSurface9> back;
    ASSERT_EQ(mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.out()), S_OK);
    // Puts the back buffer back as the target before the test's own surface goes out of scope.
    ASSERT_EQ(mDevice->SetRenderTarget(0, back), S_OK);
}

TEST_P(GLDeviceTest, DynamicCubeFace)
{
    Ref<IDirect3DCubeTexture9> cube;
    // The render target usage is what allows a face of this cube to be bound with SetRenderTarget.
    ASSERT_EQ(mDevice->CreateCubeTexture(kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         cube.out(), nullptr),
              S_OK);
    Ref<IDirect3DSurface9> face;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, face.out()), S_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, face), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    D3DLOCKED_RECT locked{};
    // The clear went through the face's surface, but the read goes through the cube texture, so
    // both have to refer to the same image. The face is still the render target when the test
    // ends, so TearDown also covers that state.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    std::uint32_t pixel = 0;
    // Pixel (5, 3): three rows down by the pitch, then five pixels of 4 bytes.
    std::memcpy(&pixel, static_cast<std::uint8_t*>(locked.pBits) + 3 * locked.Pitch + 5 * 4, 4);
    EXPECT_TRUE(near(pixel, 0xFF00FF00u));
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0);
}

TEST_P(GLDeviceTest, OcclusionQueriesSeeDepth)
{
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Fills the depth buffer with 0.2. A later quad at 0.8 lies behind that and fails the depth
    // test; one at 0.1 lies in front and passes.
    drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu, 0.2f);
    const auto samples = [&](float z)
    {
        Ref<IDirect3DQuery9> query;
        EXPECT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, query.out()), S_OK);
        EXPECT_EQ(query->Issue(D3DISSUE_BEGIN), S_OK);
        drawQuad(2, 2, 6, 6, 0xFFFF0000u, z);
        EXPECT_EQ(query->Issue(D3DISSUE_END), S_OK);
        // A value no draw here could produce, so a GetData that reports success without writing
        // the count is not mistaken for 0.
        DWORD count = 12345;
        HRESULT hr = S_FALSE;
        // GetData answers S_FALSE while the result is pending. The loop gives up after 2000 tries
        // with a sleep of a millisecond after each, so a query that never finishes fails the test
        // instead of hanging it. The flush flag pushes the queued draws out; without it they might
        // never start.
        for (int i = 0; i < 2000 && hr == S_FALSE; ++i)
        {
            hr = query->GetData(&count, sizeof(count), D3DGETDATA_FLUSH);
            if (hr == S_FALSE)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(hr, S_OK);
        return count;
    };
    EXPECT_EQ(samples(0.8f), 0u);  // hidden behind the first quad
    EXPECT_EQ(samples(0.1f), 16u); // in front: a 4 x 4 square
}

TEST_P(GLDeviceTest, FenceGoesFromPendingToProcessed)
{
    Ref<IDirect3DQuery9> fence;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_EVENT, fence.out()), S_OK);
    BOOL done = 0;
    EXPECT_EQ(fence->GetData(&done, sizeof(done), 0), D3DERR_INVALIDCALL); // not issued yet
    drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
    // An event query has no beginning to mark; issuing its end places the fence after the draw
    // above.
    ASSERT_EQ(fence->Issue(D3DISSUE_END), S_OK);
    HRESULT hr = S_FALSE;
    for (int i = 0; i < 2000 && hr == S_FALSE; ++i)
    {
        hr = fence->GetData(&done, sizeof(done), D3DGETDATA_FLUSH);
        if (hr == S_FALSE)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(hr, S_OK);
    // The value must have been written as well: done started at 0, so a result of S_OK alone would
    // not pass.
    EXPECT_EQ(done, 1);
}

TEST_P(GLDeviceTest, CompressedLevelsUpload)
{
    struct Case
    {
        D3DFORMAT format;
        std::vector<std::uint8_t> block; // one 4 x 4 block, all red and opaque
    };
    // The two formats have blocks of 8 and 16 bytes. The upload loop below takes the step along a
    // row from the block's own size, so it needs no case for the format.
    const Case cases[] = {
        {D3DFMT_DXT1, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}},
        {D3DFMT_DXT5, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Ref<IDirect3DTexture9> texture;
        // Zero levels asks for the full chain: 8, 4, 2 and 1, four levels in all.
        ASSERT_EQ(
            mDevice->CreateTexture(kSize, kSize, 0, 0, c.format, D3DPOOL_MANAGED, texture.out(), nullptr),
            S_OK);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level)
        {
            D3DSURFACE_DESC desc{};
            ASSERT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), S_OK);
            // Levels are stored in whole 4 x 4 blocks. Width 8 gives 2 blocks and width 4 gives 1;
            // widths 2 and 1 divide to 0 and still need 1. The pitch likewise steps one row of
            // blocks, not one row of texels.
            const UINT blocks = std::max(1u, desc.Width / 4);
            for (UINT by = 0; by < std::max(1u, desc.Height / 4); ++by)
                for (UINT bx = 0; bx < blocks; ++bx)
                    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + by * locked.Pitch +
                                    bx * c.block.size(),
                                c.block.data(), c.block.size());
            ASSERT_EQ(texture->UnlockRect(level), S_OK);
        }
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->SetTexture(0, texture);
        drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
        // Unbound here because the texture's last reference in this loop ends with the iteration.
        mDevice->SetTexture(0, nullptr);
        const std::vector<std::uint32_t> pixels = readBackBuffer();
        // Pixel (1, 1). The blocks are a single colour, so any pixel inside the quad would do.
        EXPECT_TRUE(near(pixels[9], 0xFFFF0000u)) << c.format;
    }
}

TEST_P(GLDeviceTest, ScreenshotHasTopLeftAtOrigin)
{
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTaDiffuse);
    // Covers one pixel, the top left. Its neighbours at index 1 (right) and 8 (below) must stay
    // black; a picture read from the bottom up would have the red at index 56.
    drawQuad(0, 0, 1, 1, 0xFFFF0000u);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    EXPECT_TRUE(near(pixels[0], 0xFFFF0000u));
    EXPECT_TRUE(near(pixels[1], 0xFF000000u));
    EXPECT_TRUE(near(pixels[kSize], 0xFF000000u));
    // Presenting happens between scenes, and a new one is begun afterwards so that TearDown has
    // one to end.
    EXPECT_EQ(mDevice->EndScene(), S_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(mDevice->BeginScene(), S_OK);
}

// A screenshot and a video frame are read after their frame is shown. With a
// driver that keeps nothing of a shown frame, the frame presented with the
// keep flag still reads back whole, frame after frame.
TEST_P(GLDeviceTest, FramePresentedToBeKeptReadsBackAfterTheSwap)
{
    const std::uint32_t spoiled = 0xFF00FF00u;
    // From now on a swap leaves this green behind in the back buffer. The frames drawn below
    // contain no green, so reading the buffer after the swap instead of the kept frame would show
    // at once.
    GLContext::spoilBackBufferAfterSwap(spoiled);
    // The setting is static and would reach later tests. The destructor sets it back to 0 even
    // when an ASSERT leaves this test early.
    struct Restore
    {
        ~Restore() { GLContext::spoilBackBufferAfterSwap(0); }
    } restore;
    Ref<IDirect3DSwapChain9> chain;
    ASSERT_EQ(mDevice->GetSwapChain(0, chain.out()), S_OK);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTaDiffuse);
    // The colours differ from frame to frame, so a copy kept from the previous frame would not
    // pass for the current one.
    for (const std::uint32_t colour : {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFF00u})
    {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(0, 0, 1, 1, colour);
        EXPECT_EQ(mDevice->EndScene(), S_OK);
        // The present flags go in through the swap chain, because the device's own Present has no
        // parameter for them.
        ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_KEEPBACKBUFFER), S_OK);
        const std::vector<std::uint32_t> pixels = readBackBuffer();
        EXPECT_TRUE(near(pixels[0], colour));
        // A black pixel next to the drawn one and another in the far corner show that the whole
        // frame was kept, not just the drawn part.
        EXPECT_TRUE(near(pixels[1], 0xFF000000u));
        EXPECT_TRUE(near(pixels[kSize * kSize - 1], 0xFF000000u));
        EXPECT_EQ(mDevice->BeginScene(), S_OK);
    }
}

TEST_P(GLDeviceTest, BadResourcesAreRefused)
{
    Ref<IDirect3DTexture9> texture;
    D3DCAPS9 caps{};
    ASSERT_EQ(mDevice->GetDeviceCaps(&caps), S_OK);
    EXPECT_EQ(mDevice->CreateTexture(0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
              D3DERR_INVALIDCALL);
    // One texel past the width the device itself reports, so the check follows the driver's limit
    // instead of a fixed number.
    EXPECT_EQ(mDevice->CreateTexture(caps.MaxTextureWidth + 1, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     texture.out(), nullptr),
              D3DERR_INVALIDCALL);
    // The refused calls must not have put anything in the output pointer; the Ref would release
    // it.
    EXPECT_EQ(texture.p, nullptr);
    // Windows bytecode cannot run here.
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(8, &code), S_OK);
    const std::uint32_t tokens[2] = {0xFFFF0300u, 0x0000FFFFu};
    std::memcpy(code->GetBufferPointer(), tokens, sizeof(tokens));
    Ref<IDirect3DPixelShader9> shader;
    EXPECT_EQ(mDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), shader.out()),
              D3DERR_INVALIDCALL);
    code->Release();
    // A lock past the end of a buffer is refused rather than written past.
    void* bytes = nullptr;
    // Vertices 60 to 67 are asked for in a buffer that holds 64. The start is inside and the end
    // is not, so checking the offset alone would not catch it.
    EXPECT_EQ(mVertices->Lock(60 * sizeof(Vertex), 8 * sizeof(Vertex), &bytes, 0), D3DERR_INVALIDCALL);
}

// The quad moved 4 pixels right by the matrix at c10, sampling unit 3.
void GLDeviceTest::checkShiftedQuad(const std::string& vs)
{
    // The sampler is tied to register S3, so the texture has to be bound to stage 3 below. A
    // device that took samplers in order of appearance would read stage 0, where nothing is bound.
    const std::string ps = R"(struct ConnectData { float2 texCoord : TEXCOORD0; };
float4 main(ConnectData IN, uniform sampler2D diffuseMap : register(S3)) : COLOR
{
   return tex2D(diffuseMap, IN.texCoord);
}
)";
    // Returns a blob the caller must release. The error text is released here, after it has been
    // added to the failure message if there is one.
    const auto compile = [](const std::string& source, const char* profile)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr,
                                             nullptr, "main", profile, 0, &code, &errors, nullptr);
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (errors)
            errors->Release();
        return code;
    };
    ID3DXBuffer* vsCode = compile(vs, "vs_3_0");
    ID3DXBuffer* psCode = compile(ps, "ps_3_0");
    ASSERT_TRUE(vsCode && psCode);
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader;
    ASSERT_EQ(mDevice->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()),
                                          vertexShader.out()),
              S_OK);
    ASSERT_EQ(
        mDevice->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), pixelShader.out()),
        S_OK);
    vsCode->Release();
    psCode->Release();

    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(
        mDevice->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
        S_OK);
    fillTexture(texture, kSize, false);
    mDevice->SetTexture(3, texture);
    mDevice->SetVertexShader(vertexShader);
    mDevice->SetPixelShader(pixelShader);
    // Column-major registers: a translation of the quad by 4 pixels to the right.
    const float shift = 4.0f / kSize * 2.0f;
    // Each group of four numbers fills one register, c10 to c13, and each register is a column of
    // the matrix. The shift is therefore the first number of the last group, and mul(modelview,
    // position) adds it to x.
    const float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, shift, 0, 0, 1};
    ASSERT_EQ(mDevice->SetVertexShaderConstantF(10, modelview, 4), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
    // The shaders and the texture belong to Refs of this function, so the device is set back to
    // none of them before those go out of scope.
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);
    mDevice->SetTexture(3, nullptr);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    // The quad has moved away from the left half, so the clear colour shows there; without the
    // shift this pixel would hold texel (0, 0).
    EXPECT_TRUE(near(pixels[0], 0xFF000000u));
    // Pixel (4, 0) shows texel (0, 0) of the unit-3 texture.
    EXPECT_TRUE(near(pixels[4], 0xFF0000C8u));
    // Pixel (7, 1) is texel (3, 1) after the move by 4: red 3 * 32 = 0x60, green 1 * 32 = 0x20,
    // blue 200 = 0xC8.
    EXPECT_TRUE(near(pixels[kSize + 7], 0xFF6020C8u));
}

void GLDeviceTest::drawInstanced(const InstancedDraw& draw, UINT instances)
{
    // Two triangles over corners given as top left, top right, bottom left, bottom right. Both
    // have the same winding as the strip in drawQuad.
    static const std::uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    Ref<IDirect3DVertexDeclaration9> declaration;
    Ref<IDirect3DVertexBuffer9> geometry, perInstance;
    Ref<IDirect3DIndexBuffer9> indices;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(draw.elements, declaration.out()), S_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(draw.cornerBytes, 0, 0, D3DPOOL_MANAGED, geometry.out(), nullptr),
              S_OK);
    ASSERT_EQ(
        mDevice->CreateVertexBuffer(draw.instanceBytes, 0, 0, D3DPOOL_MANAGED, perInstance.out(), nullptr),
        S_OK);
    ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof(kIndices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, indices.out(),
                                         nullptr),
              S_OK);
    fillBuffer(geometry.p, draw.corners, draw.cornerBytes);
    fillBuffer(perInstance.p, draw.instances, draw.instanceBytes);
    fillBuffer(indices.p, kIndices, sizeof(kIndices));

    mDevice->SetVertexDeclaration(declaration);
    mDevice->SetStreamSource(0, geometry, 0, draw.cornerStride);
    mDevice->SetStreamSource(1, perInstance, 0, draw.instanceStride);
    mDevice->SetIndices(indices);
    mDevice->SetVertexShader(draw.vertexShader);
    mDevice->SetPixelShader(draw.pixelShader);
    // Stream 0 carries the number of instances to draw from its indexed vertices. Stream 1, with a
    // divider of 1, moves on by one element per instance instead of per vertex.
    ASSERT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | instances), S_OK);
    ASSERT_EQ(mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Primitive type 4 is a triangle list: 4 vertices and 2 triangles from index 0. This is an
    // EXPECT so that a failed draw still reaches the clean-up below.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(4, 0, 0, 4, 0, 2), S_OK);
    // A frequency of 1 is the ordinary setting. Left as they were, later draws of the same test
    // would still be instanced.
    mDevice->SetStreamSourceFreq(0, 1);
    mDevice->SetStreamSourceFreq(1, 1);
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);
    mDevice->SetIndices(nullptr);
    // The local buffers, indices and declaration are released when this function returns, so the
    // device is pointed back at the fixture's own before that.
    mDevice->SetStreamSource(1, nullptr, 0, 0);
    mDevice->SetVertexDeclaration(mDeclaration);
    mDevice->SetStreamSource(0, mVertices, 0, sizeof(Vertex));
}

TEST_P(GLDeviceTest, ShaderRegistersAndSamplers)
{
    // The matrix is declared at C10, which is where checkShiftedQuad writes it. Reading it from
    // any other register would miss the shift.
    checkShiftedQuad(R"(struct VertData { float3 position : POSITION; float2 texCoord : TEXCOORD0; };
struct ConnectData { float4 hpos : POSITION; float2 texCoord : TEXCOORD0; };
ConnectData main(VertData IN, uniform float4x4 modelview : register(C10))
{
   ConnectData OUT;
   OUT.hpos = mul(modelview, float4(IN.position, 1));
   OUT.texCoord = IN.texCoord;
   return OUT;
}
)");
}

// Nothing here sets count, flip or offsets, so the test relies on registers starting at zero:
// offsets[1], which is c21, adds nothing and flip stays false. Multiplying count by 0.0 uses the
// integer without moving the quad. The picture must therefore equal that of the plain matrix
// shader.
TEST_P(GLDeviceTest, FloatConstantsBesideIntAndBoolConstants)
{
    // Integer and bool constants keep the stage's constants as separate
    // uniforms; the float ones still come from the registers.
    checkShiftedQuad(R"(struct VertData { float3 position : POSITION; float2 texCoord : TEXCOORD0; };
struct ConnectData { float4 hpos : POSITION; float2 texCoord : TEXCOORD0; };
ConnectData main(VertData IN, uniform float4x4 modelview : register(C10), uniform int count,
                 uniform bool flip, uniform float4 offsets[2] : register(C20))
{
   ConnectData OUT;
   OUT.hpos = mul(modelview, float4(IN.position, 1)) + offsets[1];
   if (flip)
      OUT.hpos.y = -OUT.hpos.y;
   OUT.hpos.x += count * 0.0;
   OUT.texCoord = IN.texCoord;
   return OUT;
}
)");
}

// A plain TEST, because the fixture sets up a driver with OpenGL and this needs one without. The
// interface object is still created; it is the adapter count that says nothing can be drawn.
TEST(GLDirect3D9, WithoutOpenGLThereAreNoAdapters)
{
    // Declared before the interface is created, so the driver is in place by then and stays until
    // after the release at the end.
    const test::VideoDriverScope driver("dummy");
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 0u);
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    EXPECT_TRUE(FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device)));
    EXPECT_EQ(device, nullptr);
    d3d->Release();
}

TEST_P(GLDeviceTest, D3DXLoadsSurfacesConvertingAndScaling)
{
    Ref<IDirect3DSurface9> surface;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, surface.out(),
                                                   nullptr),
              S_OK);
    // A 2 x 2 R8G8B8 image (blue, green, red bytes) with a 7-byte pitch,
    // scaled up to the 4 x 4 surface.
    const std::uint8_t rgb[14] = {0, 0, 255, 0, 255, 0, 99, 255, 0, 0, 10, 20, 30, 99};
    // The rectangle covers the 2 x 2 pixels of the image. A row is 6 bytes of pixels and one byte
    // of 99 as padding, so ignoring the pitch would pull a 99 into the second row.
    const RECT source{0, 0, 2, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, rgb, D3DFMT_R8G8B8, 7, nullptr, &source,
                                        D3DX_FILTER_POINT, 0),
              S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    const auto pixel = [&](int x, int y)
    {
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return v;
    };
    // Point sampling halves the coordinates: (0, 0) comes from source (0, 0), (3, 1) from (1, 0),
    // (1, 3) from (0, 1) and (3, 3) from (1, 1). The source has no alpha, so the result is opaque.
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(1, 3), 0xFF0000FFu);
    // The last source pixel is 10, 20, 30 in blue, green, red order, which turns into red 0x1E,
    // green 0x14, blue 0x0A. Its unequal channels would give away a swap of red and blue.
    EXPECT_EQ(pixel(3, 3), 0xFF1E140Au);
    surface->UnlockRect();
    // Formats without a conversion are refused, not garbled.
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, rgb, D3DFMT_R16F, 4, nullptr, &source,
                                        D3DX_FILTER_POINT, 0),
              D3DERR_NOTAVAILABLE);
}

TEST_P(GLDeviceTest, CullingFollowsDirect3DWinding)
{
    // The quad's triangles run clockwise on screen: Direct3D's front faces.
    // {cull mode, whether the quad shows}
    const std::pair<DWORD, bool> cases[] = {{1, true}, {3, true}, {2, false}};
    // Only the colour is taken from the vertex here; the expected white and black are both opaque.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    for (const auto& [cull, shows] : cases)
    {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->SetRenderState(D3DRS_CULLMODE, cull);
        drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
        // Cull mode 1 removes nothing, 2 removes clockwise faces and 3 counter-clockwise ones. The
        // quad is clockwise, so only mode 2 leaves the clear colour at pixel (1, 1).
        EXPECT_TRUE(near(readBackBuffer()[kSize + 1], shows ? 0xFFFFFFFFu : 0xFF000000u)) << cull;
    }
}

namespace
{
// Compiles the entry point named main and hands back a blob that the caller must release. A
// failure is recorded with the compiler's text but does not stop the test, so callers check the
// pointer before using it.
ID3DXBuffer* compileHlsl(const std::string& source, const char* profile)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr,
                                         "main", profile, 0, &code, &errors, nullptr);
    EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors)
        errors->Release();
    return code;
}
} // namespace

TEST_P(GLDeviceTest, IntAndBoolConstantsReachBothStages)
{
    // Integer and bool registers count up in the order declared: "scale" is
    // i0 and "levels" i1 of each stage, "flip"/"red" b0 and "blue" b1.
    ID3DXBuffer* vsCode = compileHlsl(R"(struct VertData { float3 position : POSITION; };
struct ConnectData { float4 hpos : POSITION; };
ConnectData main(VertData IN, uniform int scale, uniform int4 levels, uniform bool flip)
{
   ConnectData OUT;
   OUT.hpos = float4(IN.position, 1);
   OUT.hpos.x += levels.z * 0.5 * scale;
   if (flip)
      OUT.hpos.x = -OUT.hpos.x;
   return OUT;
}
)",
                                      "vs_3_0");
    ID3DXBuffer* psCode = compileHlsl(R"(float4 main(uniform int scale, uniform int4 levels, uniform bool red,
                uniform bool blue) : COLOR
{
   float4 c = float4(0, levels.y * scale / 255.0, 0, 1);
   if (red)
      c.r = 1;
   if (blue)
      c.b = 1;
   return c;
}
)",
                                      "ps_3_0");
    // This also stops the test when one stage failed to compile, before its blob is read.
    ASSERT_TRUE(vsCode && psCode);
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader;
    ASSERT_EQ(mDevice->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()),
                                          vertexShader.out()),
              S_OK);
    ASSERT_EQ(
        mDevice->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), pixelShader.out()),
        S_OK);
    vsCode->Release();
    psCode->Release();
    mDevice->SetVertexShader(vertexShader);
    mDevice->SetPixelShader(pixelShader);

    struct Case
    {
        // One unit adds 0.5 to x in clip space, which is 2 of the 8 columns.
        INT vertexShift; // levels.z of the vertex stage: quarter screens to the right
        BOOL flip;       // mirrors the quad about the centre
        INT green;       // levels.y of the pixel stage
        BOOL red, blue;
        // Columns the quad covers; a mirrored quad lands a pixel further
        // left, as mirroring also mirrors Direct3D's half-pixel offset.
        UINT left, right;
        std::uint32_t colour;
    };
    // The quad starts over columns 0 to 3. Row two moves it by 0.5, to columns 2 to 5. Row three
    // moves it by 1.5, from -1.125..-0.125 to 0.375..1.375, and the flip gives -1.375..-0.375;
    // with the half-pixel offset that is columns 0 to 2. The right bound is the first column not
    // covered.
    const Case cases[] = {
        {0, 0, 0x40, 1, 0, 0, 4, 0xFFFF4000u},
        {1, 0, 0x20, 0, 1, 2, 6, 0xFF0020FFu},
        {3, 1, 0x80, 1, 1, 0, 3, 0xFFFF80FFu},
    };
    for (const Case& c : cases)
    {
        // Scale is 1 in both stages. It multiplies the shift and the green value, so a scale that
        // did not arrive would leave the quad in place and the green at 0.
        const INT one[4] = {1, 0, 0, 0};
        const INT vertexLevels[4] = {0, 0, c.vertexShift, 0};
        const INT pixelLevels[4] = {0, c.green, 0, 0};
        const BOOL pixelBools[2] = {c.red, c.blue};
        // Index 0 is scale and index 1 is levels, set separately for each stage. The vertex stage
        // uses levels.z and the pixel stage levels.y, so values that reached the wrong stage would
        // change the picture.
        ASSERT_EQ(mDevice->SetVertexShaderConstantI(0, one, 1), S_OK);
        ASSERT_EQ(mDevice->SetVertexShaderConstantI(1, vertexLevels, 1), S_OK);
        ASSERT_EQ(mDevice->SetVertexShaderConstantB(0, &c.flip, 1), S_OK);
        ASSERT_EQ(mDevice->SetPixelShaderConstantI(0, one, 1), S_OK);
        ASSERT_EQ(mDevice->SetPixelShaderConstantI(1, pixelLevels, 1), S_OK);
        ASSERT_EQ(mDevice->SetPixelShaderConstantB(0, pixelBools, 2), S_OK);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // Left half of the screen; the vertex stage moves it.
        drawQuad(0, 0, kSize / 2, kSize, 0xFFFFFFFFu);
        const std::vector<std::uint32_t> pixels = readBackBuffer();
        for (UINT x = 0; x < kSize; ++x)
            EXPECT_TRUE(near(pixels[kSize * 3 + x], x >= c.left && x < c.right ? c.colour : 0xFF000000u))
                << "shift " << c.vertexShift << " column " << x;
    }
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);

    // Registers past the files are refused.
    const INT four[4] = {};
    const BOOL flag = 1;
    // Each stage has 16 registers of these kinds, numbered 0 to 15. Register 15 is the last that
    // works, 16 is past the end, and two bools from 15 would also reach 16. Null data is refused
    // too.
    EXPECT_EQ(mDevice->SetPixelShaderConstantI(15, four, 1), S_OK);
    EXPECT_EQ(mDevice->SetPixelShaderConstantI(16, four, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetVertexShaderConstantB(15, &flag, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetVertexShaderConstantB(0, nullptr, 1), D3DERR_INVALIDCALL);
}

namespace
{
// The caller takes over the returned reference; the tests store it in a Ref's p. The result is
// null when the source did not compile, which they check first.
IDirect3DPixelShader9* pixelShaderFrom(IDirect3DDevice9* device, const std::string& source)
{
    ID3DXBuffer* code = compileHlsl(source, "ps_3_0");
    if (!code)
        return nullptr;
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), S_OK);
    code->Release();
    return shader;
}
} // namespace

// VPOS holds the pixel's column and row with integer centres; VFACE is
// positive on front (clockwise) faces and negative on back faces.
TEST_P(GLDeviceTest, PixelPositionAndFaceInputs)
{
    Ref<IDirect3DPixelShader9> shader;
    // The shader writes the column times 16 to red and the row times 16 to green, and sets blue on
    // front faces, so one pixel's colour shows both inputs.
    shader.p = pixelShaderFrom(mDevice, R"(struct In { float2 pos : VPOS; float face : VFACE; };
float4 main(In i) : COLOR
{
   float b = i.face > 0 ? 1.0 : 0.0;
   return float4(i.pos.x * 16 / 255.0, i.pos.y * 16 / 255.0, b, 1);
}
)");
    ASSERT_NE(shader.p, nullptr);
    mDevice->SetPixelShader(shader);
    // With culling off the counter-clockwise quad is drawn as well; otherwise there would be no
    // back face to look at.
    mDevice->SetRenderState(D3DRS_CULLMODE, 1);
    // {left, right of the quad (reversed: counter-clockwise), front}
    const std::tuple<float, float, bool> cases[] = {{0, kSize, true}, {kSize, 0, false}};
    for (const auto& [left, right, front] : cases)
    {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // The reversed case swaps left and right. It covers the same pixels but runs
        // counter-clockwise, so blue must change from 255 to 0 while red and green stay the same.
        drawQuad(left, 0, right, kSize, 0xFFFFFFFFu);
        const std::vector<std::uint32_t> pixels = readBackBuffer();
        // For pixel (3, 5) the colour is red 48, green 80. Column and row differ in two of the
        // three pixels, so exchanged axes or rows counted from the bottom would fail.
        for (const auto& [x, y] : {std::pair<UINT, UINT>{3, 5}, {0, 0}, {7, 2}})
            EXPECT_TRUE(
                near(pixels[y * kSize + x], 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | (front ? 255 : 0)))
                << x << "," << y << " front " << front;
    }
    mDevice->SetPixelShader(nullptr);
}

// A loop bounded by an integer register set at the number the text declares.
TEST_P(GLDeviceTest, IntegerRegistersBoundLoops)
{
    Ref<IDirect3DPixelShader9> shader;
    // The registers are i2 and b3 while i0 and b0 are not used, so numbering them by order of
    // declaration would read the wrong ones.
    shader.p = pixelShaderFrom(mDevice, R"(int4 count : register(i2);
bool blue : register(b3);
float4 main() : COLOR
{
   float g = 0;
   for (int k = 0; k < count.x; ++k)
      g += 16;
   return float4(0, g / 255.0, blue ? 1 : 0, 1);
}
)");
    ASSERT_NE(shader.p, nullptr);
    mDevice->SetPixelShader(shader);
    // No pass, three passes and nine passes: green must be 0, 48 and 144. Zero checks that the
    // loop may be left without running its body.
    for (const INT loops : {0, 3, 9})
    {
        const INT count[4] = {loops, 0, 0, 0};
        // A decoy in i0: a shader reading it would run 15 passes and show green 240. The false
        // value in b0 does the same for the bool in the pass where b3 is true.
        const INT other[4] = {15, 15, 15, 15};
        const BOOL on = loops == 3, off = 0;
        ASSERT_EQ(mDevice->SetPixelShaderConstantI(2, count, 1), S_OK);
        ASSERT_EQ(mDevice->SetPixelShaderConstantI(0, other, 1), S_OK);
        ASSERT_EQ(mDevice->SetPixelShaderConstantB(3, &on, 1), S_OK);
        ASSERT_EQ(mDevice->SetPixelShaderConstantB(0, &off, 1), S_OK);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
        // With three passes this is 0xFF0030FF: 3 * 16 = 0x30 in green, and blue on because that
        // is the pass where b3 is set.
        const std::uint32_t expected =
            0xFF000000u | static_cast<std::uint32_t>(loops * 16) << 8 | (loops == 3 ? 255u : 0u);
        EXPECT_TRUE(near(readBackBuffer()[kSize + 1], expected)) << loops;
    }
    mDevice->SetPixelShader(nullptr);
}

TEST_P(GLDeviceTest, VolumeTextureSlicesSampleInAShader)
{
    // Slice s of a 2 x 2 x 4 volume: red 64 * s, green 10 + texel index.
    constexpr UINT kW = 2, kH = 2, kD = 4;
    std::uint32_t texels[kD][kH][kW];
    for (UINT z = 0; z < kD; ++z)
        for (UINT y = 0; y < kH; ++y)
            for (UINT x = 0; x < kW; ++x)
                texels[z][y][x] = 0xFF000000u | ((z * 64) << 16) | ((10 + y * kW + x) << 8);
    Ref<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(mDevice->CreateVolumeTexture(kW, kH, kD, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, volume.out(),
                                           nullptr),
              S_OK);
    {
        // The inner block limits this reference to the volume's level to the upload.
        Ref<IDirect3DVolume9> level;
        ASSERT_EQ(volume->GetVolumeLevel(0, level.out()), S_OK);
        D3DVOLUME_DESC desc{};
        ASSERT_EQ(level->GetDesc(&desc), S_OK);
        EXPECT_EQ(desc.Depth, kD);
        EXPECT_EQ(desc.Type, D3DRTYPE_VOLUME);
        // A D3DBOX lists left, top, right, bottom, front, back; the last two are the range of
        // slices. The source pitches are 8 bytes per row and 16 per slice.
        const D3DBOX whole{0, 0, kW, kH, 0, kD};
        ASSERT_EQ(D3DXLoadVolumeFromMemory(level, nullptr, nullptr, texels, D3DFMT_A8R8G8B8, kW * 4,
                                           kW * kH * 4, nullptr, &whole, D3DX_FILTER_NONE, 0),
                  S_OK);
    }
    // A box lock reaches one texel of slice 3: blue marks it.
    D3DLOCKED_BOX box{};
    // Left 0 to 1, top 0 to 1 and slices 3 to 4: the single texel (0, 0) of the last slice. The
    // returned pointer starts at that texel, while the pitches are still those of the whole level.
    const D3DBOX one{0, 0, 1, 1, 3, 4};
    ASSERT_EQ(volume->LockBox(0, &box, &one, 0), S_OK);
    EXPECT_EQ(box.RowPitch, static_cast<INT>(kW * 4));
    EXPECT_EQ(box.SlicePitch, static_cast<INT>(kW * kH * 4));
    *static_cast<std::uint32_t*>(box.pBits) |= 0xFFu;
    // The marking ORs blue into what the lock returned, so the red 192 and green 10 uploaded
    // before have to be readable through it. The check of slice 3 below expects all three
    // channels.
    ASSERT_EQ(volume->UnlockBox(0), S_OK);

    ID3DXBuffer* psCode = compileHlsl(
        R"(float4 main(uniform sampler3D volumeMap : register(S2), uniform float4 depth : register(C0)) : COLOR
{
   return tex3D(volumeMap, float3(0.25, 0.25, depth.x));
}
)",
        "ps_3_0");
    ASSERT_NE(psCode, nullptr);
    Ref<IDirect3DPixelShader9> pixelShader;
    ASSERT_EQ(
        mDevice->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), pixelShader.out()),
        S_OK);
    psCode->Release();
    mDevice->SetPixelShader(pixelShader);
    mDevice->SetTexture(2, volume);
    for (UINT z = 0; z < kD; ++z)
    {
        // Samples slice centres: 0.125, 0.375, 0.625 and 0.875 for the four slices. Together with
        // 0.25, the centre of the first of two texels, this keeps filtering from mixing
        // neighbours.
        const float depth[4] = {(z + 0.5f) / kD, 0, 0, 0};
        ASSERT_EQ(mDevice->SetPixelShaderConstantF(0, depth, 1), S_OK);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(0, 0, kSize, kSize, 0xFFFFFFFFu);
        const std::vector<std::uint32_t> pixels = readBackBuffer();
        EXPECT_TRUE(near(pixels[0], texels[z][0][0] | (z == 3 ? 0xFFu : 0u))) << "slice " << z;
    }
    mDevice->SetTexture(2, nullptr);
    mDevice->SetPixelShader(nullptr);
}

TEST_P(GLDeviceTest, BadVolumeTexturesAreRefused)
{
    struct Case
    {
        UINT width, height, depth;
        DWORD usage;
        D3DFORMAT format;
        HRESULT result;
    };
    // Each row but the last has one thing wrong: a zero width or depth, too many slices, a
    // compressed, depth or render target volume. The last is well formed but needs 2048 x 2048 x
    // 2048 x 16 bytes, 128 GiB, far past 32 bits, and must be reported as a lack of memory.
    const Case cases[] = {
        {0, 4, 4, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {4, 4, 4097, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {4, 4, 4, 0, D3DFMT_DXT1, D3DERR_INVALIDCALL},
        {4, 4, 4, 0, D3DFMT_D24S8, D3DERR_INVALIDCALL},
        {4, 4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {2048, 2048, 2048, 0, D3DFMT_A32B32G32R32F, D3DERR_OUTOFVIDEOMEMORY},
    };
    for (const Case& c : cases)
    {
        // Starts as a non-null address that is never followed. The check for null below then
        // proves that a refused call clears the output itself.
        IDirect3DVolumeTexture9* volume = reinterpret_cast<IDirect3DVolumeTexture9*>(&mDevice);
        EXPECT_EQ(mDevice->CreateVolumeTexture(c.width, c.height, c.depth, 1, c.usage, c.format,
                                               D3DPOOL_MANAGED, &volume, nullptr),
                  c.result)
            << c.width << "x" << c.height << "x" << c.depth;
        EXPECT_EQ(volume, nullptr);
    }
    // Boxes outside the level and rectangle locks of a volume are refused.
    Ref<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(
        mDevice->CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, volume.out(), nullptr),
        S_OK);
    // Asking for 0 levels gives the full chain of 4, 2 and 1.
    EXPECT_EQ(volume->GetLevelCount(), 3u);
    D3DLOCKED_BOX box{};
    // Slices 2 to 4 of a volume whose last slice is 3; the rest of the box fits, so it is the back
    // end that must be caught.
    const D3DBOX outside{0, 0, 4, 4, 2, 5};
    EXPECT_EQ(volume->LockBox(0, &box, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(volume->LockBox(3, &box, nullptr, 0), D3DERR_INVALIDCALL);
    // The two locks above were refused, so level 0 is not locked and there is nothing to undo.
    EXPECT_EQ(volume->UnlockBox(0), D3DERR_INVALIDCALL);

    // D3DX loads volumes only texel for texel, from sources that hold the box.
    Ref<IDirect3DVolume9> level;
    ASSERT_EQ(volume->GetVolumeLevel(0, level.out()), S_OK);
    // Exactly 4 x 4 x 4 texels, as much as the valid load reads.
    const std::vector<std::uint32_t> texels(64, 0xFF102030u);
    // The boxes are the full volume, one of half its width, and one with no width at all.
    const D3DBOX whole{0, 0, 4, 4, 0, 4}, half{0, 0, 2, 4, 0, 4}, empty{0, 0, 0, 4, 0, 4};
    struct Load
    {
        D3DFORMAT format;
        UINT rowPitch, slicePitch;
        const D3DBOX* box;
        HRESULT result;
    };
    // A tight source has rows of 4 x 4 = 16 bytes and slices of 4 x 16 = 64. Pitches of 12 and 48
    // cannot hold the box. The second format has texels of the same size but is not the volume's,
    // so it is refused as a conversion.
    const Load loads[] = {
        {D3DFMT_A8R8G8B8, 16, 64, &whole, S_OK},
        {D3DFMT_X8R8G8B8, 16, 64, &whole, D3DERR_NOTAVAILABLE},
        {D3DFMT_A8R8G8B8, 16, 64, &half, D3DERR_INVALIDCALL},
        {D3DFMT_A8R8G8B8, 16, 64, &empty, D3DERR_INVALIDCALL},
        {D3DFMT_A8R8G8B8, 16, 64, nullptr, D3DERR_INVALIDCALL},
        {D3DFMT_A8R8G8B8, 12, 64, &whole, D3DERR_INVALIDCALL},
        {D3DFMT_A8R8G8B8, 16, 48, &whole, D3DERR_INVALIDCALL},
    };
    for (const Load& load : loads)
        EXPECT_EQ(D3DXLoadVolumeFromMemory(level, nullptr, nullptr, texels.data(), load.format, load.rowPitch,
                                           load.slicePitch, nullptr, load.box, D3DX_FILTER_NONE, 0),
                  load.result)
            << load.rowPitch << " " << load.slicePitch;
}

TEST_P(GLDeviceTest, MultisampledTargetsResolveTheirEdges)
{
    // Receives the number of quality levels on offer; valid qualities run from 0 to one less than
    // that. A driver without multisampling skips the test instead of failing it.
    DWORD levels = 0;
    if (FAILED(mD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1,
                                                D3DMULTISAMPLE_NONMASKABLE, &levels)) ||
        levels == 0)
        GTEST_SKIP() << "the OpenGL driver does not multisample";
    // The depth surface is made with the same sample type as the colour target it is bound with.
    // The third surface has single samples and receives the resolved picture.
    Ref<IDirect3DSurface9> target, depth, plain;
    ASSERT_EQ(mDevice->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONMASKABLE, 0, 0,
                                          target.out(), nullptr),
              S_OK);
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONMASKABLE, 0, 1,
                                                 depth.out(), nullptr),
              S_OK);
    ASSERT_EQ(mDevice->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                          plain.out(), nullptr),
              S_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(target->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);

    Ref<IDirect3DSurface9> back;
    // Remembers the current target so it can be put back after the draw.
    ASSERT_EQ(mDevice->GetRenderTarget(0, back.out()), S_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, target), S_OK);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(depth), S_OK);
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), S_OK);
    // A white triangle over the upper right half: the diagonal's pixels are
    // partly covered.
    const auto x = [](float px) { return (px - 0.5f) / kSize * 2.0f - 1.0f; };
    const auto y = [](float py) { return 1.0f - (py - 0.5f) / kSize * 2.0f; };
    // The corners are top left, top right and bottom right, so the long edge runs through the
    // pixels (0, 0), (1, 1) and so on to (7, 7).
    const Vertex triangle[3] = {{x(0), y(0), 0.5f, 0xFFFFFFFFu, 0, 0},
                                {x(kSize), y(0), 0.5f, 0xFFFFFFFFu, 0, 0},
                                {x(kSize), y(kSize), 0.5f, 0xFFFFFFFFu, 0, 0}};
    void* bytes = nullptr;
    ASSERT_EQ(mVertices->Lock(0, sizeof(triangle), &bytes, D3DLOCK_DISCARD), S_OK);
    std::memcpy(bytes, triangle, sizeof(triangle));
    ASSERT_EQ(mVertices->Unlock(), S_OK);
    ASSERT_EQ(mDevice->DrawPrimitive(4, 0, 1), S_OK);
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    // The multisampled target is unbound before it is used as the source of a copy.
    ASSERT_EQ(mDevice->SetRenderTarget(0, back), S_OK);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(nullptr), S_OK);

    // Copies resolve the samples; a multisampled image is never a copy's
    // destination nor locked for writing.
    ASSERT_EQ(mDevice->StretchRect(target, nullptr, plain, nullptr, D3DTEXF_NONE), S_OK);
    EXPECT_EQ(mDevice->StretchRect(plain, nullptr, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    const std::vector<std::uint32_t> pixels = readBack(plain);
    // Pixel (7, 0) is well inside the triangle and (0, 7) well outside, so their samples all agree
    // and resolving gives pure white and pure black.
    EXPECT_TRUE(near(pixels[kSize - 1], 0xFFFFFFFFu));
    EXPECT_TRUE(near(pixels[(kSize - 1) * kSize], 0xFF000000u));
    int partial = 0;
    for (UINT i = 0; i < kSize; ++i)
    {
        // A mixed pixel has red strictly between 0x10 and 0xF0. With one sample per pixel the
        // diagonal would hold nothing but full white or black, and the count would stay 0. How
        // many pixels mix depends on the driver, so one is enough.
        const std::uint32_t red = (pixels[i * kSize + i] >> 16) & 255;
        partial += red > 0x10 && red < 0xF0 ? 1 : 0;
    }
    EXPECT_GT(partial, 0) << "no diagonal pixel mixes the triangle and the background";

    // Quality levels past those offered are refused.
    IDirect3DSurface9* refused = nullptr;
    // With 4 levels the valid qualities are 0 to 3, so passing the count itself is one too many.
    EXPECT_EQ(mDevice->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONMASKABLE, levels,
                                          0, &refused, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
}

TEST_P(GLDeviceTest, MultisampledBackBufferAfterReset)
{
    DWORD levels = 0;
    if (FAILED(mD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1,
                                                D3DMULTISAMPLE_NONMASKABLE, &levels)) ||
        levels == 0)
        GTEST_SKIP() << "the OpenGL driver does not multisample";
    // The scene opened by SetUp is closed before the reset, and a new one is begun after it for
    // the draw and for TearDown.
    mDevice->EndScene();
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kSize;
    params.BackBufferHeight = kSize;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    params.MultiSampleQuality = levels;
    // A refused reset must leave the device fit for the valid one that follows, which asks for the
    // highest quality on offer.
    EXPECT_EQ(mDevice->Reset(&params), D3DERR_INVALIDCALL);
    params.MultiSampleQuality = levels - 1;
    ASSERT_EQ(mDevice->Reset(&params), S_OK);
    ASSERT_EQ(mDevice->BeginScene(), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // drawQuad binds nothing itself, so this relies on the fixture's buffer, stream and
    // declaration still working after the reset. The read below has to resolve the samples; the
    // edge of the quad lies between pixels, so the ones checked are not mixed.
    drawQuad(0, 0, kSize / 2, kSize, 0xFF00FF00u);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    EXPECT_TRUE(near(pixels[0], 0xFF00FF00u));
    EXPECT_TRUE(near(pixels[kSize - 1], 0xFF000000u));
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_P(GLDeviceTest, InstancedStreamsDrawOneQuadPerInstance)
{
    // Stream 0: a quad over columns 0 and 1; stream 1: per instance a shift
    // of 3 pixels and a colour.
    struct Corner
    {
        float x, y, z;
    };
    struct Instance
    {
        float dx, dy;
        D3DCOLOR color;
    };
    // Stream 0 holds just the position. Stream 1 holds two floats of shift at offset 0 and the
    // colour at offset 8, as laid out in Instance.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
        {1, 0, 1, 0, D3DDECLUSAGE_TEXCOORD, 1},
        {1, 8, 4, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const auto x = [](float px) { return (px - 0.5f) / kSize * 2.0f - 1.0f; };
    const Corner corners[4] = {
        {x(0), 1.125f, 0.5f}, {x(2), 1.125f, 0.5f}, {x(0), -1.0f, 0.5f}, {x(2), -1.0f, 0.5f}};
    // A pixel is 0.25 in clip space, so shifts of 0.75 and 1.5 are 3 and 6 pixels. The quads cover
    // columns 0-1, 3-4 and 6-7.
    const Instance instances[3] = {
        {0.0f, 0.0f, 0xFFFF0000u}, {0.75f, 0.0f, 0xFF00FF00u}, {1.5f, 0.0f, 0xFF0000FFu}};

    ID3DXBuffer* vsCode =
        compileHlsl(R"(struct VertData { float3 position : POSITION; float2 shift : TEXCOORD1;
                  float4 color : COLOR0; };
struct ConnectData { float4 hpos : POSITION; float4 color : COLOR0; };
ConnectData main(VertData IN)
{
   ConnectData OUT;
   OUT.hpos = float4(IN.position.xy + IN.shift, IN.position.z, 1);
   OUT.color = IN.color;
   return OUT;
}
)",
                    "vs_3_0");
    ID3DXBuffer* psCode = compileHlsl(R"(struct ConnectData { float4 color : COLOR0; };
float4 main(ConnectData IN) : COLOR
{
   return IN.color;
}
)",
                                      "ps_3_0");
    ASSERT_TRUE(vsCode && psCode);
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader;
    ASSERT_EQ(mDevice->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()),
                                          vertexShader.out()),
              S_OK);
    ASSERT_EQ(
        mDevice->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()), pixelShader.out()),
        S_OK);
    vsCode->Release();
    psCode->Release();

    // Frequencies Direct3D refuses.
    EXPECT_EQ(mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INDEXEDDATA | 3), D3DERR_INVALIDCALL);
    // The three refused settings are an instance count on a stream other than 0, per-instance data
    // on stream 0, and an instance count of zero.
    EXPECT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA), D3DERR_INVALIDCALL);

    drawInstanced({elements, corners, sizeof(corners), sizeof(Corner), instances, sizeof(instances),
                   sizeof(Instance), vertexShader, pixelShader},
                  3);

    const std::vector<std::uint32_t> pixels = readBackBuffer();
    // The black gaps at columns 2 and 5 show that the shifts are applied per instance, and the
    // colours that both fields of stream 1 move on together.
    const std::uint32_t expected[kSize] = {0xFFFF0000u, 0xFFFF0000u, 0xFF000000u, 0xFF00FF00u,
                                           0xFF00FF00u, 0xFF000000u, 0xFF0000FFu, 0xFF0000FFu};
    for (UINT column = 0; column < kSize; ++column)
        EXPECT_TRUE(near(pixels[4 * kSize + column], expected[column])) << "column " << column;
}

namespace
{
// The two stages compiled and made on the device; false when either fails.
bool makeShaders(IDirect3DDevice9* device, const std::string& vs, const std::string& ps,
                 Ref<IDirect3DVertexShader9>& vertexShader, Ref<IDirect3DPixelShader9>& pixelShader)
{
    ID3DXBuffer* vsCode = compileHlsl(vs, "vs_3_0");
    ID3DXBuffer* psCode = compileHlsl(ps, "ps_3_0");
    // The chain stops at the first failure, so a null blob is never read. Both blobs are released
    // whatever happened, and a vertex shader already made stays with the caller's Ref.
    bool made = vsCode && psCode;
    made = made &&
           device->CreateVertexShader(static_cast<const DWORD*>(vsCode->GetBufferPointer()),
                                      vertexShader.out()) == S_OK &&
           device->CreatePixelShader(static_cast<const DWORD*>(psCode->GetBufferPointer()),
                                     pixelShader.out()) == S_OK;
    if (vsCode)
        vsCode->Release();
    if (psCode)
        psCode->Release();
    return made;
}

} // namespace

TEST_P(GLDeviceTest, EveryTextureCoordinateReachesTheVertexStage)
{
    // TEXCOORD0 carries the position, TEXCOORD1-15 each a red of 16 * index;
    // the selector register picks which one the quad shows.
    struct Corner
    {
        float coords[16][4];
    };
    // Sixteen inputs and the end marker. Each input is four floats (type 3), 16 bytes after the
    // one before it, so a corner takes 256 bytes.
    D3DVERTEXELEMENT9 elements[17];
    for (std::uint8_t i = 0; i < 16; ++i)
        elements[i] = {0, static_cast<std::uint16_t>(i * 16), 3, 0, D3DDECLUSAGE_TEXCOORD, i};
    elements[16] = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
    Corner corners[4] = {};
    const float positions[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int c = 0; c < 4; ++c)
    {
        corners[c].coords[0][0] = positions[c][0];
        corners[c].coords[0][1] = positions[c][1];
        corners[c].coords[0][2] = 0.5f;
        corners[c].coords[0][3] = 1.0f;
        // The value is the same at all four corners, so the quad has one flat colour. Index 15
        // gives 240, still within a byte.
        for (int i = 1; i < 16; ++i)
            corners[c].coords[i][0] = static_cast<float>(i * 16) / 255.0f;
    }
    // The shader text is built here: one line per input, and a sum of terms such as " + IN.t3 *
    // select[3].x". Because all fifteen coordinates appear in the sum, none can be dropped as
    // unused.
    std::string inputs, sum;
    for (int i = 0; i < 16; ++i)
    {
        inputs += "   float4 t" + std::to_string(i) + " : TEXCOORD" + std::to_string(i) + ";\n";
        if (i > 0)
            sum += " + IN.t" + std::to_string(i) + " * select[" + std::to_string(i) + "].x";
    }
    const std::string vs = "struct VertData {\n" + inputs +
                           "};\nstruct ConnectData { float4 hpos : POSITION; float4 color : COLOR0; };\n"
                           "ConnectData main(VertData IN, uniform float4 select[16] : register(C0))\n{\n"
                           "   ConnectData OUT;\n   OUT.hpos = IN.t0;\n   OUT.color = float4((0" +
                           sum + ").x, 0, 0, 1);\n   return OUT;\n}\n";
    const std::string ps = "struct ConnectData { float4 color : COLOR0; };\n"
                           "float4 main(ConnectData IN) : COLOR { return IN.color; }\n";
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader;
    ASSERT_TRUE(makeShaders(mDevice, vs, ps, vertexShader, pixelShader));
    Ref<IDirect3DVertexDeclaration9> declaration;
    Ref<IDirect3DVertexBuffer9> geometry;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, declaration.out()), S_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(corners), 0, 0, D3DPOOL_MANAGED, geometry.out(), nullptr),
              S_OK);
    fillBuffer(geometry.p, corners, sizeof(corners));

    // Capturing starts once the shaders are made and covers the draws. Sixteen inputs just fit, so
    // no warning may be logged.
    test::LogCapture log;
    mDevice->SetVertexDeclaration(declaration);
    mDevice->SetStreamSource(0, geometry, 0, sizeof(Corner));
    mDevice->SetVertexShader(vertexShader);
    mDevice->SetPixelShader(pixelShader);
    for (int i = 1; i < 16; ++i)
    {
        // Exactly one selector is 1 and the others are 0, so the sum reduces to that coordinate.
        // For i = 5 the quad must be red 80; a coordinate read from a neighbouring slot would be
        // off by 16.
        float select[16][4] = {};
        select[i][0] = 1.0f;
        ASSERT_EQ(mDevice->SetVertexShaderConstantF(0, &select[0][0], 16), S_OK);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(mDevice->DrawPrimitive(kTriangleStrip, 0, 2), S_OK);
        EXPECT_TRUE(
            near(readBackBuffer()[kSize + 3], 0xFF000000u | (static_cast<std::uint32_t>(i * 16) << 16)))
            << "TEXCOORD" << i;
    }
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);
    mDevice->SetVertexDeclaration(mDeclaration);
    mDevice->SetStreamSource(0, mVertices, 0, sizeof(Vertex));
    // GoogleTest evaluates the message only when the check fails, and then there is at least one
    // line for front() to return.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_P(GLDeviceTest, InputsPastTheSixteenAttributesAreReportedOnce)
{
    // A position and sixteen texture coordinates: one more than OpenGL has
    // locations for. The last in usage order is named, once per stage, and
    // the program does not link.
    std::string inputs = "   float4 position : POSITION;\n", sum = "IN.position";
    // All sixteen coordinates are added to the position, so each one is needed and none can be
    // left out to make room.
    for (int i = 0; i < 16; ++i)
    {
        inputs += "   float4 t" + std::to_string(i) + " : TEXCOORD" + std::to_string(i) + ";\n";
        sum += " + IN.t" + std::to_string(i);
    }
    const std::string vs = "struct VertData {\n" + inputs +
                           "};\nfloat4 main(VertData IN) : POSITION\n{\n   return " + sum + ";\n}\n";
    const std::string ps = "float4 main() : COLOR { return float4(1, 1, 1, 1); }\n";
    const std::string otherPs = "float4 main() : COLOR { return float4(0, 1, 0, 1); }\n";
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader, otherPixelShader;
    Ref<IDirect3DVertexShader9> unused;
    ASSERT_TRUE(makeShaders(mDevice, vs, ps, vertexShader, pixelShader));
    // Makes a second pixel shader for a second program. The helper also makes a vertex shader,
    // which this test has no use for.
    ASSERT_TRUE(makeShaders(mDevice, vs, otherPs, unused, otherPixelShader));
    test::LogCapture log;
    mDevice->SetVertexShader(vertexShader);
    // Two programs and a return to the first, all with the same vertex shader. All three draws
    // must fail, yet a single line may be logged, so the report has to be remembered with the
    // vertex stage and not per program or draw.
    for (IDirect3DPixelShader9* shader : {pixelShader.p, otherPixelShader.p, pixelShader.p})
    {
        mDevice->SetPixelShader(shader);
        EXPECT_EQ(mDevice->DrawPrimitive(kTriangleStrip, 0, 2), D3DERR_INVALIDCALL);
    }
    mDevice->SetVertexShader(nullptr);
    mDevice->SetPixelShader(nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "GLDevice::useProgram - vertex inputs left without an attribute location (all 16 "
                     "taken, or not a vertex usage): TEXCOORD15"));
}

TEST_P(GLDeviceTest, InstancesKeepTheirVisibilityFromTheNinthCoordinate)
{
    // The layout instanced materials use: the object transform's rows at
    // TEXCOORD4-7 and the visibility at TEXCOORD8; the pixel stage drops
    // pixels of low visibility. Two instances of a quad over columns 0-2
    // and 4-6 both cover every pixel.
    struct Corner
    {
        float x, y, z;
        float u, v;
    };
    struct Instance
    {
        float rows[4][4];
        float visibility;
    };
    // The four rows take 64 bytes at offsets 0, 16, 32 and 48. The visibility follows at 64 as a
    // single float (type 0), which makes an instance 68 bytes.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},  {0, 12, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {1, 0, 3, 0, D3DDECLUSAGE_TEXCOORD, 4},  {1, 16, 3, 0, D3DDECLUSAGE_TEXCOORD, 5},
        {1, 32, 3, 0, D3DDECLUSAGE_TEXCOORD, 6}, {1, 48, 3, 0, D3DDECLUSAGE_TEXCOORD, 7},
        {1, 64, 0, 0, D3DDECLUSAGE_TEXCOORD, 8}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const auto x = [](float px) { return (px - 0.5f) / kSize * 2.0f - 1.0f; };
    const Corner corners[4] = {{x(0), 1.125f, 0.5f, 0, 0},
                               {x(3), 1.125f, 0.5f, 1, 0},
                               {x(0), -1.0f, 0.5f, 0, 1},
                               {x(3), -1.0f, 0.5f, 1, 1}};
    const float shift = 4.0f / kSize * 2.0f;
    // Here the matrix is stored row by row, so the shift of 1.0 (4 pixels) is the last number of
    // the first row. The shader rebuilds the matrix from those rows, and mul then adds the shift
    // to x.
    const Instance instances[2] = {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1.0f},
                                   {{{1, 0, 0, shift}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1.0f}};
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader;
    ASSERT_TRUE(
        makeShaders(mDevice, R"(struct VertData
{
   float3 position : POSITION;
   float2 texCoord : TEXCOORD0;
   float4 inst_objectTrans[4] : TEXCOORD4;
   float inst_visibility : TEXCOORD8;
};
struct ConnectData { float4 hpos : POSITION; float2 texCoord : TEXCOORD0; float visibility : TEXCOORD1; };
ConnectData main(VertData IN)
{
   ConnectData OUT;
   float4x4 objTrans = { IN.inst_objectTrans[0], IN.inst_objectTrans[1], IN.inst_objectTrans[2],
                         IN.inst_objectTrans[3] };
   OUT.hpos = mul(objTrans, float4(IN.position, 1));
   OUT.texCoord = IN.texCoord;
   OUT.visibility = IN.inst_visibility;
   return OUT;
}
)",
                    R"(struct ConnectData { float2 texCoord : TEXCOORD0; float visibility : TEXCOORD1; };
float4 main(ConnectData IN) : COLOR
{
   clip(IN.visibility - 0.5);
   return float4(1, 1, 1, 1);
}
)",
                    vertexShader, pixelShader));
    drawInstanced({elements, corners, sizeof(corners), sizeof(Corner), instances, sizeof(instances),
                   sizeof(Instance), vertexShader, pixelShader},
                  2);

    const std::vector<std::uint32_t> pixels = readBackBuffer();
    for (UINT row = 0; row < kSize; ++row)
        for (UINT column = 0; column < kSize; ++column)
        {
            // Columns 3 and 7 lie between and after the quads and stay black. If the visibility
            // arrived as 0, clip would drop the pixels of that quad and its three columns would be
            // black too.
            const bool covered = column % 4 != 3;
            EXPECT_TRUE(near(pixels[row * kSize + column], covered ? 0xFFFFFFFFu : 0xFF000000u))
                << "pixel " << column << ", " << row;
        }
}

// Draws one after another with no clear between them, each after changing
// one thing: every change reaches its own draw, and one set back to its
// earlier value comes back too.
TEST_P(GLDeviceTest, ConsecutiveDrawsEachFollowTheOneStateChangedBeforeThem)
{
    Ref<IDirect3DPixelShader9> shader;
    // The colour depends on register c0 alone, so a change of that constant is the one thing that
    // tells the first four columns apart.
    shader.p = pixelShaderFrom(mDevice, "float4 tint : register(c0);\n"
                                        "float4 main() : COLOR { return tint; }\n");
    ASSERT_NE(shader.p, nullptr);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    mDevice->SetPixelShader(shader);
    // Columns 0 to 3: the constant red, the same red again, green, blue.
    const float* constants[] = {red, red, green, blue};
    // The repeated red checks that setting an unchanged value does no harm; green and blue then
    // check that a real change is not skipped. Each column gets its own quad, so all results can
    // be read from one picture.
    for (UINT column = 0; column < 4; ++column)
    {
        ASSERT_EQ(mDevice->SetPixelShaderConstantF(0, constants[column], 1), S_OK);
        drawQuad(static_cast<float>(column), 0, static_cast<float>(column + 1), kSize, 0xFFFFFFFFu);
    }
    // Columns 4 to 6 in the vertex colour: cut to the top half, to the
    // bottom half by the rectangle alone, then uncut.
    mDevice->SetPixelShader(nullptr);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTaDiffuse);
    const RECT top{0, 0, kSize, kSize / 2}, bottom{0, kSize / 2, kSize, kSize};
    mDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(174), 1);
    mDevice->SetScissorRect(&top);
    drawQuad(4, 0, 5, kSize, 0xFFFFFF00u);
    // The state set above stays on; only the rectangle changes between these two draws. If the
    // change were missed, column 5 would show its colour in the top half instead of the bottom
    // half.
    mDevice->SetScissorRect(&bottom);
    drawQuad(5, 0, 6, kSize, 0xFF00FFFFu);
    mDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(174), 0);
    drawQuad(6, 0, 7, kSize, 0xFFFF00FFu);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    for (UINT y = 0; y < kSize; ++y)
    {
        // Column 7 is never drawn and is left out. Columns 4 and 5 depend on the row, and column 6
        // must be filled from top to bottom, which shows that the cut has ended.
        const std::uint32_t expected[7] = {0xFFFF0000u,
                                           0xFFFF0000u,
                                           0xFF00FF00u,
                                           0xFF0000FFu,
                                           y < kSize / 2 ? 0xFFFFFF00u : 0xFF000000u,
                                           y >= kSize / 2 ? 0xFF00FFFFu : 0xFF000000u,
                                           0xFFFF00FFu};
        for (UINT x = 0; x < 7; ++x)
            EXPECT_TRUE(near(pixels[y * kSize + x], expected[x])) << x << "," << y;
    }
}

// A two-texel picture stretched over the width: point sampling keeps the
// halves apart, linear blends them at the middle, point again parts them.
TEST_P(GLDeviceTest, SamplerFilterChangesBetweenDrawsReachEachDraw)
{
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(mDevice->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out(), nullptr),
              S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    const std::uint32_t texels[2] = {0xFF000000u, 0xFFFFFFFFu};
    // The texture has a single row, so both texels can be copied at once without regard to the
    // pitch.
    std::memcpy(locked.pBits, texels, sizeof(texels));
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    mDevice->SetTexture(0, texture);
    // Address mode 3 clamps at the edges. With wrapping, the linear band would mix white into
    // column 0 and black into column 7, and the edge checks below would fail.
    mDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, 3);
    mDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, 3);
    const DWORD filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT};
    for (UINT band = 0; band < 3; ++band)
    {
        mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, filters[band]);
        mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, filters[band]);
        drawQuad(0, static_cast<float>(band * 2), kSize, static_cast<float>(band * 2 + 2), 0xFFFFFFFFu);
    }
    mDevice->SetTexture(0, nullptr);
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    for (UINT band = 0; band < 3; ++band)
    {
        // Column 3 samples at 3.5 / 8 of the width, which is 0.375 of the way from the first
        // texel's centre to the second's. Linear filtering gives about 96, while point sampling
        // gives 0. The wide limits leave room for the driver's precision.
        const std::uint32_t left = pixels[band * 2 * kSize + 3] & 0xFFu;
        if (filters[band] == D3DTEXF_POINT)
        {
            EXPECT_EQ(left, 0u) << "band " << band;
        }
        else
        {
            EXPECT_GT(left, 40u) << "band " << band;
            EXPECT_LT(left, 215u) << "band " << band;
        }
        EXPECT_EQ(pixels[band * 2 * kSize + 0] & 0xFFu, 0u) << "band " << band;
        EXPECT_EQ(pixels[band * 2 * kSize + kSize - 1] & 0xFFu, 255u) << "band " << band;
    }
}

// A vertex buffer made after another was released (OpenGL may hand out the
// released buffer's name again) is the one the next draw reads, with the
// same layout, offset and stride as the draw before.
TEST_P(GLDeviceTest, ADrawReadsTheBufferMadeAfterAReleasedOne)
{
    const auto x = [](float px) { return (px - 0.5f) / kSize * 2.0f - 1.0f; };
    const auto y = [](float py) { return 1.0f - (py - 0.5f) / kSize * 2.0f; };
    const auto quad = [&](D3DCOLOR color)
    {
        return std::array<Vertex, 4>{
            Vertex{x(0), y(0), 0.5f, color, 0, 0}, Vertex{x(kSize), y(0), 0.5f, color, 1, 0},
            Vertex{x(0), y(kSize), 0.5f, color, 0, 1}, Vertex{x(kSize), y(kSize), 0.5f, color, 1, 1}};
    };
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    for (const D3DCOLOR color : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
    {
        // Lives for one pass of the loop, so its reference is gone before the next buffer of the
        // same size is created.
        Ref<IDirect3DVertexBuffer9> buffer;
        ASSERT_EQ(mDevice->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                              buffer.out(), nullptr),
                  S_OK);
        const std::array<Vertex, 4> corners = quad(color);
        fillBuffer(buffer.p, corners.data(), sizeof(corners));
        // Layout, offset and stride are the same on each pass. A device that compared only those,
        // or the OpenGL name, with the last draw could go on reading the released buffer.
        mDevice->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        ASSERT_EQ(mDevice->DrawPrimitive(kTriangleStrip, 0, 2), S_OK);
        // The device lets go of the buffer before the next one is made.
        mDevice->SetStreamSource(0, mVertices, 0, sizeof(Vertex));
    }
    // Each quad covers the one before: the last one's colour shows.
    const std::vector<std::uint32_t> pixels = readBackBuffer();
    EXPECT_TRUE(near(pixels[kSize * 4 + 4], 0xFF0000FFu));
}

// Runs the whole suite once with false and once with true, which SetUp reads as "make a window".
// Tests defined after this line are included as well, because GoogleTest expands the suite when
// the program starts.
INSTANTIATE_TEST_SUITE_P(BackBuffer, GLDeviceTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& home)
                         { return home.param ? "InAWindow" : "InATexture"; });

// A frame that starts without depth and then draws with it: the clear of
// the depth asked at the start, the whole surface's or a rectangle's, holds
// for the draw that tests it, and what was drawn before stays.
TEST_P(GLDeviceTest, DepthClearedEarlyHoldsForALaterDrawTestingIt)
{
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    const RECT left{0, 0, kSize / 2, kSize};
    // {depth cleared to, only in the left half, whether the depth-tested quad shows at x = 1 and x = 6}
    const std::tuple<float, bool, bool, bool> cases[] = {
        {1.0f, false, true, true}, {0.0f, false, false, false}, {0.0f, true, false, true}};
    // The tested quad lies at depth 0.5. Depth cleared to 1 lets it through and 0 hides it. With 0
    // in the left half alone, x = 1 is hidden and x = 6 shows against the 1.0 that the first clear
    // left there.
    for (const auto& [z, halfOnly, showsLeft, showsRight] : cases)
    {
        // Adds the case's values to any failure inside the loop, since the checks themselves do
        // not say which case they belong to.
        SCOPED_TRACE(testing::Message() << "z " << z << " half " << halfOnly);
        // Two frames without depth bring a back buffer drawn with it back
        // into its window.
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        for (int frame = 0; frame < 2; ++frame)
        {
            mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
        }
        // Gives the whole depth buffer a known value of 1, so what the next clear changes, or
        // leaves alone outside its rectangle, can be told from it.
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                 0xFF000000u, 1.0f, 0),
                  S_OK);
        if (halfOnly)
            ASSERT_EQ(mDevice->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, z, 0), S_OK);
        else
            ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, z, 0),
                      S_OK);
        // Rows 0 and 1 are drawn before depth is needed. If the back buffer moves elsewhere for
        // the depth-tested draw, these pixels have to move along.
        drawQuad(0, 0, kSize, 2, 0xFF0000FFu);
        mDevice->SetRenderState(D3DRS_ZENABLE, 1);
        drawQuad(0, 2, kSize, kSize, 0xFF00FF00u, 0.5f);
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        // Painted last, over row 0 and without depth, so drawing must also carry on correctly
        // after the tested quad. Row 1 keeps the early blue, and pixel (3, 1) is read for it.
        drawQuad(0, 0, kSize, 1, 0xFFFF0000u);
        const std::vector<std::uint32_t> pixels = readBackBuffer();
        EXPECT_TRUE(near(pixels[0], 0xFFFF0000u));
        EXPECT_TRUE(near(pixels[kSize + 3], 0xFF0000FFu));
        EXPECT_TRUE(near(pixels[4 * kSize + 1], showsLeft ? 0xFF00FF00u : 0xFF000000u));
        EXPECT_TRUE(near(pixels[4 * kSize + 6], showsRight ? 0xFF00FF00u : 0xFF000000u));
    }
}

// The viewport and the scissor rectangle cut the same pixels wherever the
// back buffer lives; a copy into the back buffer between draws lands in
// place under what is drawn after it.
TEST_P(GLDeviceTest, ViewportScissorAndCopiesKeepTheirRows)
{
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, kTopSelectArg1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, kTaDiffuse);
    Ref<IDirect3DSurface9> back, red;
    ASSERT_EQ(mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.out()), S_OK);
    ASSERT_EQ(mDevice->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, red.out(),
                                          nullptr),
              S_OK);
    // The second target is filled with red by a clear and serves below as the source of the copy.
    ASSERT_EQ(mDevice->SetRenderTarget(0, red), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(mDevice->SetRenderTarget(0, back), S_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);

    // The viewport's top rows 1 to 6, columns 0 to 3; the scissor's rows 0 to 4.
    const D3DVIEWPORT9 viewport{0, 1, kSize / 2, 6, 0.0f, 1.0f};
    const RECT scissor{0, 0, kSize, 5};
    // Viewport and scissor overlap in rows 1 to 4. If the scissor were applied upside down it
    // would keep rows 3 to 7, and the overlap would be rows 3 to 6, so a mix-up of the vertical
    // direction shows.
    ASSERT_EQ(mDevice->SetViewport(&viewport), S_OK);
    mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    ASSERT_EQ(mDevice->SetScissorRect(&scissor), S_OK);
    // The whole viewport in its own clip space.
    const Vertex quad[4] = {{-1, 1, 0.5f, 0xFF00FF00u, 0, 0},
                            {1, 1, 0.5f, 0xFF00FF00u, 1, 0},
                            {-1, -1, 0.5f, 0xFF00FF00u, 0, 1},
                            {1, -1, 0.5f, 0xFF00FF00u, 1, 1}};
    fillBuffer(mVertices.p, quad, sizeof(quad));
    ASSERT_EQ(mDevice->DrawPrimitive(kTriangleStrip, 0, 2), S_OK);
    // The scissor is switched off and the viewport made whole again, so neither limits the blue
    // row, which reaches the right edge.
    mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    const D3DVIEWPORT9 whole{0, 0, kSize, kSize, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&whole), S_OK);
    // The red target's bottom-right quarter into the back buffer's, then a
    // blue row over the copy's top.
    const RECT quarter{kSize / 2, kSize / 2, kSize, kSize};
    // Source and destination rectangles are the same, so the pixels are copied without scaling and
    // must land in the bottom right quarter.
    ASSERT_EQ(mDevice->StretchRect(red, &quarter, back, &quarter, D3DTEXF_NONE), S_OK);
    drawQuad(0, kSize / 2, kSize, kSize / 2 + 1, 0xFF0000FFu);

    const std::vector<std::uint32_t> pixels = readBackBuffer();
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
        {
            // The tests follow the order of drawing, each overriding the ones before: black, green
            // in the overlap, the red copy, then the blue row. Pixel (6, 4) passes through red and
            // ends blue, which proves that the copy was made before the last quad.
            std::uint32_t expected = 0xFF000000u;
            if (x < kSize / 2 && y >= 1 && y < 5)
                expected = 0xFF00FF00u;
            if (x >= kSize / 2 && y >= kSize / 2)
                expected = 0xFFFF0000u;
            if (y == kSize / 2)
                expected = 0xFF0000FFu;
            EXPECT_TRUE(near(pixels[y * kSize + x], expected)) << x << "," << y;
        }
}
