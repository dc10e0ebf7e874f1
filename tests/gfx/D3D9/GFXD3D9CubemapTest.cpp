#include <gtest/gtest.h>

#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/recordedD3D9Device.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"

TEST(GFXD3D9Cubemap, StaticFacesAreCopiedAtTheirPitch)
{
    test::RecordedD3D9Device device;
    device.api.pitchPadding = 8;
    device.adoptTextureManager(new GFXD3D9TextureManager(&device, &device.api));
    GFXTexHandle faces[6];
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        auto* bitmap = new GBitmap(4, 4, false, GFXFormatR8G8B8A8);
        for (std::uint32_t i = 0; i < 4 * 4 * 4; ++i)
            bitmap->getBits(0)[i] = static_cast<std::uint8_t>(face * 16 + i);
        faces[face] =
            device.getTextureManager()->createFromBitmap(bitmap, "", &GFXDefaultPersistentProfile, true);
        ASSERT_FALSE(faces[face].isNull());
    }
    GFXD3D9Cubemap cubemap(&device);
    cubemap.initStatic(faces);
    ASSERT_NE(cubemap.getCubeTexture(), nullptr);
    EXPECT_EQ(cubemap.getSize(), 4u);
    // The faces carry a full chain of 3 levels: the cube takes them as they are.
    EXPECT_EQ(device.api.argsOf("CreateCubeTexture")[0][1], 3u);
    EXPECT_EQ(device.api.countCalls("GenerateMipSubLevels"), 0u);

    auto* cube = static_cast<D3D9Recording::CubeTexture*>(cubemap.getCubeTexture());
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        auto* source = static_cast<D3D9Recording::Texture*>(
                           static_cast<GFXD3D9TextureObject*>(faces[face].getPointer())->get2DTex())
                           ->level(0);
        D3D9Recording::Surface* target = cube->face(static_cast<D3DCUBEMAP_FACES>(face), 0);
        for (std::uint32_t row = 0; row < 4; ++row)
            EXPECT_EQ(std::memcmp(target->row(row), source->row(row), 16), 0) << face << " " << row;
    }

    // A static cube is untouched by a reset.
    cubemap.releaseForReset();
    EXPECT_NE(cubemap.getCubeTexture(), nullptr);
}

TEST(GFXD3D9Cubemap, DynamicCubeIsMadeOnceAndComesBackAfterAReset)
{
    test::RecordedD3D9Device device;
    GFXD3D9Cubemap cubemap(&device);
    cubemap.initDynamic(64, GFXFormatR8G8B8A8);
    cubemap.initDynamic(64, GFXFormatR8G8B8A8);
    ASSERT_EQ(device.api.countCalls("CreateCubeTexture"), 1u);
    EXPECT_EQ(device.api.argsOf("CreateCubeTexture")[0][2], D3DUSAGE_RENDERTARGET);
    cubemap.releaseForReset();
    EXPECT_EQ(cubemap.getCubeTexture(), nullptr);
    cubemap.resurrect();
    EXPECT_NE(cubemap.getCubeTexture(), nullptr);
    EXPECT_EQ(device.api.argsOf("CreateCubeTexture")[1][0], 64u);

    device.api.clearCalls();
    cubemap.setToTexUnit(2);
    EXPECT_EQ(device.api.argsOf("SetTexture")[0][0], 2u);
}
