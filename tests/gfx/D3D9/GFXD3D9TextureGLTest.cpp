// DDS files on the Direct3D 9 device over OpenGL (Mesa's llvmpipe through
// SDL's offscreen driver): a DXT1 texture and a DXT1 cube map load from
// files and are drawn and read back. Skipped where no context can be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/D3D9/recordedD3D9Window.h"
#include "gfx/D3D9/screenShotD3D.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/video/videoCapture.h"
#include "shim/d3dx9/d3dx9.h"
#include "support/mountedFolder.h"
#include "support/offscreenGL.h"

namespace
{
class BackBufferShot : public ScreenShotD3D
{
public:
    using ScreenShotD3D::_captureBackBuffer;
};

void put32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A DXT1 block of one 5:6:5 colour: colour 0 above colour 1, every index 0.
void solidBlock(std::string& bytes, std::uint16_t colour)
{
    bytes.push_back(static_cast<char>(colour & 0xFF));
    bytes.push_back(static_cast<char>(colour >> 8));
    bytes.append(6, '\0');
}

// The header of a DXT1 file of one level; a cube map holds all six faces.
std::string dxt1Header(std::uint32_t size, bool cube)
{
    std::string bytes;
    put32(bytes, 0x20534444); // "DDS "
    put32(bytes, 124);
    put32(bytes, 0x81007); // caps, height, width, pixel format, linear size
    put32(bytes, size);
    put32(bytes, size);
    put32(bytes, (size + 3) / 4 * ((size + 3) / 4) * 8);
    put32(bytes, 0);
    put32(bytes, 1);
    for (int i = 0; i < 11; ++i)
        put32(bytes, 0);
    put32(bytes, 32);
    put32(bytes, 0x4);        // four-character code
    put32(bytes, 0x31545844); // "DXT1"
    for (int i = 0; i < 5; ++i)
        put32(bytes, 0);
    put32(bytes, cube ? 0x1008u : 0x1000u);
    put32(bytes, cube ? 0xFE00u : 0u);
    for (int i = 0; i < 3; ++i)
        put32(bytes, 0);
    return bytes;
}

struct Colour565
{
    std::uint16_t packed;
    ColorI expected;
};
const Colour565 kColours[] = {
    {0xF800, ColorI(255, 0, 0)},   {0x07E0, ColorI(0, 255, 0)},   {0x001F, ColorI(0, 0, 255)},
    {0xFFE0, ColorI(255, 255, 0)}, {0x07FF, ColorI(0, 255, 255)}, {0xF81F, ColorI(255, 0, 255)},
};

class D3D9TextureGLTest : public testing::Test
{
protected:
    static constexpr std::int32_t kSize = 64;

    void SetUp() override
    {
        mD3D = mGL.d3d();
        ASSERT_NE(mD3D, nullptr);
        if (!mGL.available())
            GTEST_SKIP() << test::OffscreenGL::Unavailable;
        mSdlWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kSize, kSize,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(mSdlWindow, nullptr) << SDL_GetError();
        mWindow.mHandle = mSdlWindow;
        if (!VideoCapture::get())
        {
            mCapture = std::make_unique<VideoCapture>();
            VideoCapture::setInstance(mCapture.get());
        }
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        GFXVideoMode mode;
        mode.resolution.set(kSize, kSize);
        mDevice->initDevice(mode, &mWindow);
        ASSERT_TRUE(mDevice->isInitialized());
    }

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

    template <class T>
    T* hold(T* object)
    {
        if (object)
            mHeld.push_back(object);
        return object;
    }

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

    IDirect3DDevice9* api() const { return mDevice->getDevice(); }

    // Plain drawing onto the back buffer: no blending, depth or culling,
    // point sampling on stage 0.
    void beginPlainDrawing()
    {
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(api()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
        api()->SetRenderTarget(0, backBuffer);
        backBuffer->Release();
        const D3DVIEWPORT9 whole{0, 0, DWORD(kSize), DWORD(kSize), 0.0f, 1.0f};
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
        api()->SetVertexShader(nullptr);
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i)
            identity.m[i][i] = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            api()->SetTransform(t, &identity);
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
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, kFloat3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, kFloat2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        // Corners on pixel edges: half a pixel before Direct3D's centres.
        const float h = 1.0f / kSize;
        const Vertex quad[4] = {{-1 - h, 1 + h, 0.5f, 0, 0},
                                {1 - h, 1 + h, 0.5f, 1, 0},
                                {-1 - h, -1 + h, 0.5f, 0, 1},
                                {1 - h, -1 + h, 0.5f, 1, 1}};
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
        ColorI pixel;
        ASSERT_TRUE(bitmap.getPixel(x, y, pixel));
        EXPECT_NEAR(pixel.red, expected.red, 8) << what << " " << x << "," << y;
        EXPECT_NEAR(pixel.green, expected.green, 4) << what << " " << x << "," << y;
        EXPECT_NEAR(pixel.blue, expected.blue, 8) << what << " " << x << "," << y;
    }

    test::OffscreenGL mGL;
    IDirect3D9* mD3D = nullptr;
    SDL_Window* mSdlWindow = nullptr;
    test::RecordedD3D9Window mWindow;
    std::unique_ptr<VideoCapture> mCapture;
    GFXPCD3D9Device* mDevice = nullptr;
    test::MountedFolder mFolder{"ddsGL"};
    std::vector<D3D9Object*> mHeld;
    IDirect3DVertexDeclaration9* mDeclaration = nullptr;
    IDirect3DVertexBuffer9* mQuad = nullptr;
};
} // namespace

TEST_F(D3D9TextureGLTest, ADxt1FileDrawsItsBlocks)
{
    // 8 × 8 texels: red, green over blue, yellow blocks.
    std::string bytes = dxt1Header(8, false);
    for (int block = 0; block < 4; ++block)
        solidBlock(bytes, kColours[block].packed);
    mFolder.write("quads.dds", bytes);
    GFXTexHandle texture(mDevice->getTextureManager()->createFromFile(
        Quenor::Path(mFolder.path("quads.dds").c_str()), &GFXDefaultStaticDiffuseProfile));
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(texture->getFormat(), GFXFormatDXT1);
    auto* d3dTexture = dynamic_cast<GFXD3D9TextureObject*>(texture.getPointer());
    ASSERT_TRUE(d3dTexture && d3dTexture->get2DTex());

    beginPlainDrawing();
    IDirect3DPixelShader9* shader = pixelShader("sampler2D map : register(s0);\nfloat4 main(float2 uv : "
                                                "TEXCOORD0) : COLOR { return tex2D(map, uv); }\n");
    ASSERT_NE(shader, nullptr);
    api()->SetPixelShader(shader);
    api()->SetTexture(0, d3dTexture->get2DTex());
    drawWholeQuad();
    api()->SetTexture(0, nullptr);
    api()->SetPixelShader(nullptr);
    const std::unique_ptr<GBitmap> shot = readBack();
    ASSERT_NE(shot, nullptr);
    const std::uint32_t q = kSize / 4, f = kSize * 3 / 4;
    expectNear(*shot, q, q, kColours[0].expected, "top left");
    expectNear(*shot, f, q, kColours[1].expected, "top right");
    expectNear(*shot, q, f, kColours[2].expected, "bottom left");
    expectNear(*shot, f, f, kColours[3].expected, "bottom right");
}

TEST_F(D3D9TextureGLTest, ADxt1CubeFileShowsEachFaceAlongItsAxis)
{
    std::string bytes = dxt1Header(4, true);
    for (const Colour565& face : kColours)
        solidBlock(bytes, face.packed);
    mFolder.write("sky.dds", bytes);
    GFXCubemap* cubemap =
        mDevice->getTextureManager()->createCubemap(Quenor::Path(mFolder.path("sky.dds").c_str()));
    ASSERT_NE(cubemap, nullptr);
    StrongRef<GFXCubemap> keep(cubemap);
    auto* d3dCube = dynamic_cast<GFXD3D9Cubemap*>(cubemap);
    ASSERT_TRUE(d3dCube && d3dCube->getCubeTexture());
    EXPECT_EQ(cubemap->getSize(), 4u);
    EXPECT_EQ(cubemap->getFormat(), GFXFormatDXT1);

    IDirect3DPixelShader9* shader =
        pixelShader("samplerCUBE sky : register(s0);\nfloat4 axis : register(c0);\n"
                    "float4 main() : COLOR { return texCUBE(sky, axis.xyz); }\n");
    ASSERT_NE(shader, nullptr);
    // Faces +X, -X, +Y, -Y, +Z, -Z.
    const float axes[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                              {0, -1, 0, 0}, {0, 0, 1, 0},  {0, 0, -1, 0}};
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        beginPlainDrawing();
        api()->SetPixelShader(shader);
        api()->SetTexture(0, d3dCube->getCubeTexture());
        ASSERT_EQ(api()->SetPixelShaderConstantF(0, axes[face], 1), S_OK);
        drawWholeQuad();
        api()->SetTexture(0, nullptr);
        api()->SetPixelShader(nullptr);
        const std::unique_ptr<GBitmap> shot = readBack();
        ASSERT_NE(shot, nullptr);
        expectNear(*shot, kSize / 2, kSize / 2, kColours[face].expected, "face");
    }
}
