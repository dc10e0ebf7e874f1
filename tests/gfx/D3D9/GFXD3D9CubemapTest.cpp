/*
 * Checks how a cube map is built from six 2D textures, from a DDS file, or empty as a render
 * target, on a device that records its API calls and keeps surface memory readable. The static
 * tests fill their sources with known bytes, run an initStatic overload and compare the cube's
 * memory with the source row by row. The dynamic test instead follows one cube through release and
 * resurrection. A refused source shows itself as a null cube texture together with a log line.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

TEST(GFXD3D9Cubemap, StaticFacesAreCopiedAtTheirPitch)
{
    test::RecordedD3D9Device device;
    // With padding the pitch is larger than the 16 bytes of pixels in a row, so copying a face as
    // one block would put rows 1 to 3 in the wrong place.
    device.api.pitchPadding = 8;
    device.adoptTextureManager(new GFXD3D9TextureManager(&device, &device.api));
    GFXTexHandle faces[6];
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        auto* bitmap = new GBitmap(4, 4, false, GFXFormatR8G8B8A8);
        // Byte i of a face holds face * 16 + i: face 2 runs from 32 to 95. The ranges overlap, but
        // no two faces agree at the same position, so swapped faces would fail the comparison
        // below.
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
        // 16 bytes are 4 texels of 4 bytes. The padding behind them is left out of the comparison.
        for (std::uint32_t row = 0; row < 4; ++row)
            EXPECT_EQ(std::memcmp(target->row(row), source->row(row), 16), 0) << face << " " << row;
    }

    // A static cube is untouched by a reset.
    cubemap.releaseForReset();
    EXPECT_NE(cubemap.getCubeTexture(), nullptr);

    // Faces taller than wide make no cube rather than overrun its faces.
    GFXTexHandle tall[6];
    for (GFXTexHandle& face : tall)
    {
        face = device.getTextureManager()->createFromBitmap(new GBitmap(4, 8, false, GFXFormatR8G8B8A8), "",
                                                            &GFXDefaultPersistentProfile, true);
        ASSERT_FALSE(face.isNull());
    }
    GFXD3D9Cubemap refused(&device);
    test::LogCapture log;
    // All six faces are 4 x 8, and the log names the first of them.
    refused.initStatic(tall);
    EXPECT_EQ(refused.getCubeTexture(), nullptr);
    EXPECT_TRUE(log.contains("GFXD3D9Cubemap::initStatic - face 0 is 4 x 8, not square"));
}

TEST(GFXD3D9Cubemap, DynamicCubeIsMadeOnceAndComesBackAfterAReset)
{
    test::RecordedD3D9Device device;
    GFXD3D9Cubemap cubemap(&device);
    cubemap.initDynamic(64, GFXFormatR8G8B8A8);
    // Asking again for the same size and format must keep the existing cube, so the creation count
    // stays at one.
    cubemap.initDynamic(64, GFXFormatR8G8B8A8);
    ASSERT_EQ(device.api.countCalls("CreateCubeTexture"), 1u);
    // Arguments are recorded in the API's order, edge length, level count, usage, which puts the
    // usage at index 2.
    EXPECT_EQ(device.api.argsOf("CreateCubeTexture")[0][2], D3DUSAGE_RENDERTARGET);
    // Direct3D 9 cannot reset a device while render targets in the default pool exist, so this
    // cube has to go, unlike the static one.
    cubemap.releaseForReset();
    EXPECT_EQ(cubemap.getCubeTexture(), nullptr);
    // resurrect takes no arguments: the 64 in the second creation call can only come from what the
    // cube kept from initDynamic.
    cubemap.resurrect();
    EXPECT_NE(cubemap.getCubeTexture(), nullptr);
    EXPECT_EQ(device.api.argsOf("CreateCubeTexture")[1][0], 64u);

    device.api.clearCalls();
    cubemap.setToTexUnit(2);
    EXPECT_EQ(device.api.argsOf("SetTexture")[0][0], 2u);
}

TEST(GFXD3D9Cubemap, DDSFacesGoInAtTheLockedPitchAndMissingFacesAreLeft)
{
    test::RecordedD3D9Device device;
    device.api.pitchPadding = 8;
    // Faces +X, +Y and -Z of 8 × 8 DXT1 blocks with two levels.
    const std::vector<bool> present = {true, false, true, false, false, true};
    DDSFile dds;
    dds.mFormat = GFXFormatDXT1;
    dds.mFlags = DDSFile::Compressed | DDSFile::HasMips | DDSFile::CubeMap;
    dds.mWidth = dds.mHeight = 8;
    dds.mMipMapCount = 2;
    dds.mCacheName = "someFaces";
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        // A missing face is a null surface. It is still pushed below, so that an index into
        // mSurfaces stays a face number.
        DDSFile::SurfaceData* surface = present[face] ? new DDSFile::SurfaceData() : nullptr;
        for (std::uint32_t level = 0; surface && level < 2; ++level)
        {
            // DXT1 stores 4 x 4 texels in 8 bytes: level 0 has 2 x 2 blocks, 32 bytes, and level 1
            // a single block, 8 bytes.
            const std::uint32_t bytes = dds.getSurfaceSize(level);
            auto* mip = new std::uint8_t[bytes];
            // The + 1 keeps face 0 from starting with a zero, which would look like an unfilled
            // face. Values wrap at 256: face 5 starts at 5 * 64 + 1 = 321, stored as 65.
            for (std::uint32_t i = 0; i < bytes; ++i)
                mip[i] = static_cast<std::uint8_t>(face * 64 + level * 16 + i + 1);
            surface->mMips.push_back(mip);
        }
        dds.mSurfaces.push_back(surface);
    }
    GFXD3D9Cubemap cubemap(&device);
    cubemap.initStatic(&dds);
    ASSERT_NE(cubemap.getCubeTexture(), nullptr);
    EXPECT_EQ(cubemap.getSize(), 8u);
    EXPECT_EQ(cubemap.getFormat(), GFXFormatDXT1);
    EXPECT_EQ(device.api.argsOf("CreateCubeTexture")[0][1], 2u);
    auto* cube = static_cast<D3D9Recording::CubeTexture*>(cubemap.getCubeTexture());
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t level = 0; level < 2; ++level)
        {
            D3D9Recording::Surface* target = cube->face(static_cast<D3DCUBEMAP_FACES>(face), level);
            const std::uint32_t pitch = dds.getPitch(level);
            // Rows here are rows of blocks: 32 / 16 = 2 at level 0 and 8 / 8 = 1 at level 1.
            for (std::uint32_t row = 0; row < dds.getSurfaceSize(level) / pitch; ++row)
            {
                // A face without a surface is expected to read as zeros, which shows that no other
                // face's data was written there.
                const std::vector<std::uint8_t> blank(pitch, 0);
                const std::uint8_t* expected =
                    present[face] ? dds.mSurfaces[face]->mMips[level] + row * pitch : blank.data();
                EXPECT_EQ(std::memcmp(target->row(row), expected, pitch), 0)
                    << "face " << face << " level " << level << " row " << row;
            }
        }

    // Faces that are not square make no cube.
    DDSFile wide;
    // Only the size is set, so the shape alone has to be enough for the refusal.
    wide.mWidth = 8;
    wide.mHeight = 4;
    GFXD3D9Cubemap refused(&device);
    test::LogCapture log;
    refused.initStatic(&wide);
    EXPECT_EQ(refused.getCubeTexture(), nullptr);
    EXPECT_TRUE(log.contains("GFXD3D9Cubemap::initStatic - the faces of '' are 8 x 4, not square"));
}
