#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxTextureManager.h"
#include "support/mountedFolder.h"

namespace
{
// Keeps the face textures the normalisation map hands over.
class FaceRecordingCubemap : public GFXNullCubemap
{
public:
    void initStatic(GFXTexHandle* faces) override
    {
        for (std::uint32_t i = 0; i < FaceCount; ++i)
            mFaces[i] = faces[i];
    }
    using GFXNullCubemap::initStatic;
    GFXTexHandle mFaces[FaceCount];
};

// Keeps the face count and size of the DDS image it is filled from.
class DDSRecordingCubemap : public GFXNullCubemap
{
public:
    void initStatic(DDSFile* dds) override
    {
        faces = 0;
        for (const DDSFile::SurfaceData* surface : dds->mSurfaces)
            faces += surface ? 1u : 0u;
        size = dds->getWidth();
    }
    using GFXNullCubemap::initStatic;
    std::uint32_t getSize() const override { return size; }
    std::uint32_t faces = 0;
    std::uint32_t size = 0;
};

class CubemapCountingDevice : public GFXNullDevice
{
public:
    GFXCubemap* createCubemap() override
    {
        ++made;
        return new DDSRecordingCubemap();
    }
    std::uint32_t made = 0;
};

// A cube DDS of six 4 x 4 faces of 32-bit pixels.
std::string cubeDDSBytes()
{
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(0x20534444); // "DDS "
    put(124);
    put(0x100F); // caps, height, width, pitch, pixel format
    put(4);
    put(4);
    put(16);
    put(0);
    put(0);
    for (int i = 0; i < 11; ++i)
        put(0);
    put(32);
    put(0x41); // RGB with alpha
    put(0);
    put(32);
    put(0x00FF0000);
    put(0x0000FF00);
    put(0x000000FF);
    put(0xFF000000);
    put(0x1008);
    put(0xFE00); // cube map with all six faces
    put(0);
    put(0);
    put(0);
    bytes.append(6 * 4 * 4 * 4, '\x7F');
    return bytes;
}
} // namespace

TEST(GFXCubemap, NormalizationFacesEncodeTheirDirections)
{
    std::unique_ptr<GBitmap> positiveX(GFXCubemap::buildNormalizationFace(0));
    ASSERT_NE(positiveX, nullptr);
    EXPECT_EQ(positiveX->getWidth(), 64u);
    EXPECT_EQ(positiveX->getFormat(), GFXFormatR8G8B8);
    for (std::int32_t y : {31, 32})
        for (std::int32_t x : {31, 32})
        {
            const std::uint8_t* texel = positiveX->getAddress(x, y);
            EXPECT_EQ(texel[0], 254);
            EXPECT_GE(texel[1], 125);
            EXPECT_LE(texel[1], 129);
            EXPECT_GE(texel[2], 125);
            EXPECT_LE(texel[2], 129);
        }
    const std::uint8_t* corner = positiveX->getAddress(0, 0);
    EXPECT_EQ(corner[0], 201);
    EXPECT_EQ(corner[1], 201);
    EXPECT_EQ(corner[2], 201);

    // -Z at its centre points down the negative z axis.
    std::unique_ptr<GBitmap> negativeZ(GFXCubemap::buildNormalizationFace(5));
    EXPECT_LE(negativeZ->getAddress(32, 32)[2], 1);
    EXPECT_EQ(GFXCubemap::buildNormalizationFace(6), nullptr);
}

TEST(GFXCubemap, NormalizationMapHandsSixFaceTexturesToTheDevice)
{
    GFXNullDevice device;
    StrongRef<FaceRecordingCubemap> cubemap(new FaceRecordingCubemap());
    cubemap->initNormalizationMap();
    for (const GFXTexHandle& face : cubemap->mFaces)
    {
        ASSERT_FALSE(face.isNull());
        EXPECT_EQ(face->mBitmapSize, Point3I(64, 64, 0));
        EXPECT_TRUE(face->mLookupName.isEmpty());
    }
    EXPECT_NE(cubemap->mFaces[0].getPointer(), cubemap->mFaces[1].getPointer());
    EXPECT_TRUE(cubemap->getPath().isEmpty());
}

TEST(GFXCubemap, OnlyDDSCubeFilesMakeCubemaps)
{
    test::ScriptEngine engine;
    test::MountedFolder folder("cubefiles");
    folder.write("sky.png", "not read");
    folder.write("flat.dds", "DDS broken");
    GFXNullDevice device;
    GFXCubemapRef cubemap;
    EXPECT_FALSE(cubemap.setFromFile("cubefiles:/sky.png"));
    EXPECT_FALSE(cubemap.setFromFile("cubefiles:/flat.dds"));
    EXPECT_FALSE(cubemap.setFromFile("cubefiles:/missing.dds"));
    EXPECT_FALSE(cubemap.isValid());
}

TEST(GFXCubemap, DDSCubeFileIsLoadedOnceWhileItLives)
{
    test::ScriptEngine engine;
    test::MountedFolder folder("cubedds");
    folder.write("sky.dds", cubeDDSBytes());
    CubemapCountingDevice device;

    GFXCubemapRef first;
    ASSERT_TRUE(first.setFromFile("cubedds:/sky.dds"));
    const auto* loaded = static_cast<DDSRecordingCubemap*>(first.getPointer());
    EXPECT_EQ(loaded->faces, 6u);
    EXPECT_EQ(loaded->getSize(), 4u);
    EXPECT_STREQ(first->getPath().c_str(), "cubedds:/sky.dds");

    GFXCubemapRef second;
    ASSERT_TRUE(second.setFromFile("cubedds:/sky.dds"));
    EXPECT_EQ(second.getPointer(), first.getPointer());
    EXPECT_EQ(device.made, 1u);

    // Once destroyed, the next request loads the file anew.
    first = nullptr;
    second = nullptr;
    ASSERT_TRUE(second.setFromFile("cubedds:/sky.dds"));
    EXPECT_EQ(device.made, 2u);
    second = nullptr;
}
