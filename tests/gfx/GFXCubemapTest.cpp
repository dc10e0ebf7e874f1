#include <gtest/gtest.h>

#include <memory>

#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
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
