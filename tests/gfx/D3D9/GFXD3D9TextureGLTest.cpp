// DDS files on the Direct3D 9 device over OpenGL (Mesa's llvmpipe through
// SDL's offscreen driver): a DXT1 texture and a DXT1 cube map load from
// files and are drawn and read back. Skipped where no context can be made.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "support/mountedFolder.h"

namespace
{
void ddsPut32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A DXT1 block of one 5:6:5 colour: colour 0 above colour 1, every index 0.
void ddsSolidBlock(std::string& bytes, std::uint16_t colour)
{
    bytes.push_back(static_cast<char>(colour & 0xFF));
    bytes.push_back(static_cast<char>(colour >> 8));
    bytes.append(6, '\0');
}

// The header of a DXT1 file of one level; a cube map holds all six faces.
std::string ddsDxt1Header(std::uint32_t size, bool cube)
{
    std::string bytes;
    ddsPut32(bytes, 0x20534444); // "DDS "
    ddsPut32(bytes, 124);
    ddsPut32(bytes, 0x81007); // caps, height, width, pixel format, linear size
    ddsPut32(bytes, size);
    ddsPut32(bytes, size);
    ddsPut32(bytes, (size + 3) / 4 * ((size + 3) / 4) * 8);
    ddsPut32(bytes, 0);
    ddsPut32(bytes, 1);
    for (int i = 0; i < 11; ++i)
        ddsPut32(bytes, 0);
    ddsPut32(bytes, 32);
    ddsPut32(bytes, 0x4);        // four-character code
    ddsPut32(bytes, 0x31545844); // "DXT1"
    for (int i = 0; i < 5; ++i)
        ddsPut32(bytes, 0);
    ddsPut32(bytes, cube ? 0x1008u : 0x1000u);
    ddsPut32(bytes, cube ? 0xFE00u : 0u);
    for (int i = 0; i < 3; ++i)
        ddsPut32(bytes, 0);
    return bytes;
}

struct DdsColour565
{
    std::uint16_t packed;
    ColorI expected;
};
const DdsColour565 kDdsColours[] = {
    {0xF800, ColorI(255, 0, 0)},   {0x07E0, ColorI(0, 255, 0)},   {0x001F, ColorI(0, 0, 255)},
    {0xFFE0, ColorI(255, 255, 0)}, {0x07FF, ColorI(0, 255, 255)}, {0xF81F, ColorI(255, 0, 255)},
};

class D3D9TextureGLTest : public test::D3D9OnGLTest
{
protected:
    static constexpr std::int32_t kSize = 64;

    // The texture drawn over the whole back buffer shows the four colours
    // of kDdsColours in its quarters.
    void expectQuarters(const GFXTexHandle& texture)
    {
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
        expectNear(*shot, q, q, kDdsColours[0].expected, "top left");
        expectNear(*shot, f, q, kDdsColours[1].expected, "top right");
        expectNear(*shot, q, f, kDdsColours[2].expected, "bottom left");
        expectNear(*shot, f, f, kDdsColours[3].expected, "bottom right");
    }

    test::MountedFolder mFolder{"ddsGL"};
};
} // namespace

TEST_F(D3D9TextureGLTest, ADxt1FileDrawsItsBlocks)
{
    // 8 × 8 texels: red, green over blue, yellow blocks.
    std::string bytes = ddsDxt1Header(8, false);
    for (int block = 0; block < 4; ++block)
        ddsSolidBlock(bytes, kDdsColours[block].packed);
    mFolder.write("quads.dds", bytes);
    GFXTexHandle texture(mDevice->getTextureManager()->createFromFile(
        Quenor::Path(mFolder.path("quads.dds").c_str()), &GFXDefaultStaticDiffuseProfile));
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(texture->getFormat(), GFXFormatDXT1);
    expectQuarters(texture);
}

TEST_F(D3D9TextureGLTest, ADxt1CubeFileShowsEachFaceAlongItsAxis)
{
    std::string bytes = ddsDxt1Header(4, true);
    for (const DdsColour565& face : kDdsColours)
        ddsSolidBlock(bytes, face.packed);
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
        expectNear(*shot, kSize / 2, kSize / 2, kDdsColours[face].expected, "face");
    }
}

// A bitmap through a DXT1 profile: compressed on the way in, drawn back
// within DXT1's steps.
TEST_F(D3D9TextureGLTest, ABitmapOfADxt1ProfileIsCompressedAndDrawn)
{
    static GFXTexProfile dxtProfile("D3D9TextureGLTestDxt1Profile", GFXTexProfile::DiffuseMap,
                                    GFXTexProfile::Static | GFXTexProfile::NoMips, GFXTexProfile::DXT1);
    auto* bitmap = new GBitmap(8, 8, false, GFXFormatR8G8B8A8);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            bitmap->setPixel(x, y, kDdsColours[(y / 4) * 2 + x / 4].expected);
    GFXTexHandle texture(mDevice->getTextureManager()->createFromBitmap(bitmap, "", &dxtProfile, true));
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(texture->getFormat(), GFXFormatDXT1);
    expectQuarters(texture);
}
