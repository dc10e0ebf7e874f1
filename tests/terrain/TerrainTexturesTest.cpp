// The terrain's textures on the Direct3D 9 device over OpenGL: the layer
// texture's corner ids, the base texture rendered by the fixture blend
// shader (its size, its colours, the diffuse tiling) and the cache files
// written beside the terrain file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/materialPassSupport.h"
#include "materials/materialTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

namespace
{
// Renders terrain textures on a real device and reads the texels back to compare them with values
// worked out by hand. A test usually defines the blend shader and materials by script, has
// makeBlock write a terrain file and open a block over it, then calls _updateMaterials,
// _updateLayerTexture and updateBaseTexture in that order, as the base texture is drawn from the
// other two. Passing true to updateBaseTexture also writes the cache file, while false only
// renders. The fixture owns the folder, the script world and one block at a time, so a pointer
// from makeBlock lasts until the next call or TearDown.
std::string terrainFixtureText(const std::string& name)
{
    return test::ShaderGenScope::readFile(std::string(test::dataFolder()) + "/terrain/" + name);
}

class TerrainTexturesTest : public test::D3D9OnGLTest
{
protected:
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // The base SetUp can skip or fail, and returning from it does not leave this function;
        // without the check the rest would run with no usable device.
        if (IsSkipped() || HasFatalFailure())
            return;
        D3DXLoader::loadD3DX();
        mFolder = std::make_unique<test::MountedFolder>("terrtex112");
        mWorld = std::make_unique<test::MaterialWorld>();
        // Written under the same relative paths that the ShaderData objects name, so the scripts
        // find them in the mounted folder.
        for (const char* name : {"shaders/common/terrain/terrain.hlsl", "shaders/terrainBlendV.hlsl",
                                 "shaders/terrainBlendP.hlsl"})
            mFolder->write(name, terrainFixtureText(name));
    }
    // GoogleTest calls this even when SetUp stopped early, so the three pointers may still be
    // null; reset accepts that.
    void TearDown() override
    {
        // The block goes first, while the script world, its files and the device it drew with
        // still exist. The base class takes the device down last.
        mBlock.reset();
        mWorld.reset();
        mFolder.reset();
        D3DXLoader::unloadD3DX();
        test::D3D9OnGLTest::TearDown();
    }

    // Left to each test rather than done in SetUp, because one test needs the shader to be absent.
    static void defineBlendShader()
    {
        test::MaterialWorld::eval("new ShaderData(TerrainBlendShader) { DXVertexShaderFile = "
                                  "\"shaders/terrainBlendV.hlsl\"; DXPixelShaderFile = "
                                  "\"shaders/terrainBlendP.hlsl\"; pixVersion = 2.0; };");
    }

    /// A material named name whose diffuse map is a png of the colours,
    /// one column each.
    void defineMaterial(const char* name, const std::vector<ColorI>& columns, float diffuseSize)
    {
        // The image is named after the material, so defining the same name again in one test
        // overwrites its png.
        const std::string image = std::string(name) + ".png";
        // One row high: the colour varies only across the image, and any height on the terrain
        // samples the same column pattern.
        GBitmap bitmap(std::uint32_t(columns.size()), 1, false, GFXFormatR8G8B8A8);
        for (std::uint32_t x = 0; x < columns.size(); ++x)
            bitmap.setPixel(x, 0, columns[x]);
        std::unique_ptr<FileStream> stream(
            FileStream::createAndOpen(String(mFolder->path(image).c_str()), Quenor::FS::AccessMode::Write));
        ASSERT_TRUE(stream && bitmap.writeBitmap(String("png"), *stream));
        // Closes the png so that it is complete on disk before the script creates a material that
        // refers to it.
        stream.reset();
        test::MaterialWorld::eval(std::string("new TerrainMaterial() { internalName = \"") + name +
                                  "\"; diffuseMap = \"" + mFolder->path(image) +
                                  "\"; diffuseSize = " + std::to_string(diffuseSize) + "; };");
    }

    /// A block over a new size x size file whose layer at (x, y) is
    /// layer(x, y), with the named materials.
    template <class Layer>
    TerrainBlock* makeBlock(std::uint32_t size, const std::vector<const char*>& materials, Layer layer,
                            float squareSize = 1.0f)
    {
        // The order of materials fixes the layer numbers: layer 0 is the first name, layer 1 the
        // second. A name that was never defined still fills its slot, since lookupOrCreate falls
        // back to the warning material.
        TerrainFile file;
        for (const char* material : materials)
            file.mMaterials.push_back(TerrainMaterial::lookupOrCreate(material));
        // The size comes before the layer writes, which address points inside the size x size
        // grid.
        file.setSize(size);
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
                file.setLayerIndex(x, y, std::uint8_t(layer(x, y)));
        // Every call in a test saves over this one file, and the cache file takes its name from
        // it.
        const std::string path = mFolder->path("ground112.ter");
        // EXPECT and not ASSERT, because a fatal assertion only compiles in a function returning
        // void.
        EXPECT_TRUE(file.save(path.c_str()));
        // The new block is built before the assignment destroys the previous one, so for a moment
        // both exist.
        mBlock = std::make_unique<TerrainBlock>();
        // Set before the file is opened, so the block already has its square size when it takes in
        // the terrain. With the default of 1, a 16 x 16 file covers 16 m.
        mBlock->setDataField(StringTable::get().insert("squareSize"), nullptr,
                             std::to_string(squareSize).c_str());
        EXPECT_TRUE(mBlock->setFile(String(path.c_str())));
        // The fixture keeps ownership; callers must not delete the block.
        return mBlock.get();
    }

    /// The rendered base texture as a bitmap.
    static std::unique_ptr<GBitmap> baseBitmap(TerrainBlock& block)
    {
        // No base texture, or one that cannot be copied, gives a null result, which callers assert
        // on before reading pixels.
        GFXTextureObject* texture = block.getBaseTex().getPointer();
        if (!texture)
            return nullptr;
        // Sized from the texture itself, so a test can check the rendered size on the bitmap.
        auto bitmap =
            std::make_unique<GBitmap>(std::uint32_t(texture->getWidth()), std::uint32_t(texture->getHeight()),
                                      false, GFXFormatR8G8B8A8);
        if (!texture->copyToBitmap(bitmap.get()))
            return nullptr;
        return bitmap;
    }

    // Allows each channel to be off by 8 out of 255, which leaves room for filtering and for the
    // lossy JPG cache. Alpha is not compared.
    static void expectColour(const GBitmap& bitmap, std::uint32_t x, std::uint32_t y, ColorI expected,
                             const char* what)
    {
        ColorI pixel;
        // Fatal, so that a coordinate outside the bitmap does not go on to compare an unset pixel.
        ASSERT_TRUE(bitmap.getPixel(x, y, pixel)) << what;
        EXPECT_NEAR(pixel.red, expected.red, 8) << what << " at " << x << ", " << y;
        EXPECT_NEAR(pixel.green, expected.green, 8) << what << " at " << x << ", " << y;
        EXPECT_NEAR(pixel.blue, expected.blue, 8) << what << " at " << x << ", " << y;
    }

    std::unique_ptr<test::MountedFolder> mFolder;
    std::unique_ptr<test::MaterialWorld> mWorld;
    std::unique_ptr<TerrainBlock> mBlock;
};

const ColorI kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);
} // namespace

TEST_F(TerrainTexturesTest, LayerTexelsHoldTheCornerIds)
{
    // Each point gets its own index, 0 to 15, as its layer, so a texel's bytes show directly which
    // points they were taken from. The ids need no matching materials here, as nothing is blended.
    TerrainBlock* block =
        makeBlock(4, {"terrTexA112"}, [](std::uint32_t x, std::uint32_t y) { return y * 4 + x; });
    block->_updateLayerTexture();
    GFXTextureObject* texture = block->getLayerTex().getPointer();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 4);
    // The device may store it in its own 4-byte format; the bytes keep the
    // blue, green, red, alpha order either way.
    GFXTextureObject::LockedRect* locked = texture->lock(0);
    ASSERT_TRUE(locked && locked->bits);
    // Blue: the point, green: the next one in memory, red: below, alpha:
    // below and right; past the end the point's own id.
    const std::uint8_t expected[16][4] = {
        {0, 1, 4, 5},     {1, 2, 5, 6},     {2, 3, 6, 7},     {3, 4, 7, 8},
        {4, 5, 8, 9},     {5, 6, 9, 10},    {6, 7, 10, 11},   {7, 8, 11, 12},
        {8, 9, 12, 13},   {9, 10, 13, 14},  {10, 11, 14, 15}, {11, 12, 15, 11},
        {12, 13, 12, 12}, {13, 14, 13, 13}, {14, 15, 14, 14}, {15, 15, 15, 15},
    };
    // The next point is the next in memory, even across a row's end: texel 3 has green 4, the
    // first point of row 1. Texel 11 has blue 11, green 12 and red 15, but below and right would
    // be 16, past the end, so alpha falls back to 11.
    for (std::uint32_t j = 0; j < 16; ++j)
    {
        // Rows are found through the pitch, which may be wider than the 16 bytes of four texels.
        // For j = 6 this is row 1, column 2, at pitch + 8.
        const std::uint8_t* texel = locked->bits + (j / 4) * std::size_t(locked->pitch) + 4 * (j % 4);
        for (std::uint32_t b = 0; b < 4; ++b)
            EXPECT_EQ(texel[b], expected[j][b]) << "texel " << j << " byte " << b;
    }
    // The bits may only be read between lock and unlock, so this follows the last comparison.
    texture->unlock(0);
}

TEST_F(TerrainTexturesTest, BaseTextureBlendsTheMaterials)
{
    defineBlendShader();
    defineMaterial("terrTexRed112", {kRed}, 500.0f);
    defineMaterial("terrTexGreen112", {kGreen}, 500.0f);
    // Left half red, right half green.
    TerrainBlock* block = makeBlock(16, {"terrTexRed112", "terrTexGreen112"},
                                    [](std::uint32_t x, std::uint32_t) { return x < 8 ? 0 : 1; });
    // Not a power of two on purpose: 60 is rendered at 64, as the width check below shows.
    block->setDataField(StringTable::get().insert("baseTexSize"), nullptr, "60");
    block->_updateMaterials();
    block->_updateLayerTexture();
    block->updateBaseTexture(false);
    std::unique_ptr<GBitmap> bitmap = baseBitmap(*block);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), 64u);
    // 64 texels over 16 points make 4 texels a point, so the change of layer at x = 8 falls near
    // texel 32. The nearest samples, 22 and 38, stay well clear of the blended strip around it.
    for (std::uint32_t y : {4u, 30u, 50u})
    {
        expectColour(*bitmap, 6, y, kRed, "left");
        expectColour(*bitmap, 22, y, kRed, "left");
        expectColour(*bitmap, 38, y, kGreen, "right");
        expectColour(*bitmap, 54, y, kGreen, "right");
    }
}

TEST_F(TerrainTexturesTest, BaseTextureSizes)
{
    defineBlendShader();
    defineMaterial("terrTexRed112", {kRed}, 500.0f);
    TerrainBlock* block = makeBlock(16, {"terrTexRed112"}, [](std::uint32_t, std::uint32_t) { return 0; });
    block->_updateMaterials();
    block->_updateLayerTexture();
    struct Case
    {
        const char* baseTexSize;
        std::uint32_t cardLimit;
        std::int32_t expected;
    };
    // In turn: 1000 is rounded to the power of two 1024; 2048 is held down to the card's limit of
    // 1024; 0 is raised to the smallest size, 4; 256 is already valid and stays.
    const Case cases[] = {{"1000", 4096, 1024}, {"2048", 1024, 1024}, {"0", 4096, 4}, {"256", 4096, 256}};
    for (const Case& c : cases)
    {
        // The limit is replaced in the card profiler before the render that has to respect it, so
        // one device can stand for cards of different limits.
        mDevice->getCardProfiler()->setCapability(String("maxTextureSize"), c.cardLimit);
        block->setDataField(StringTable::get().insert("baseTexSize"), nullptr, c.baseTexSize);
        block->updateBaseTexture(false);
        // Fatal, because the size checks below go through the texture pointer.
        ASSERT_NE(block->getBaseTex().getPointer(), nullptr) << c.baseTexSize;
        EXPECT_EQ(block->getBaseTex()->getWidth(), c.expected) << c.baseTexSize;
        EXPECT_EQ(block->getBaseTex()->getHeight(), c.expected) << c.baseTexSize;
    }
    mDevice->getCardProfiler()->setCapability(String("maxTextureSize"), 4096);
}

TEST_F(TerrainTexturesTest, DiffuseSizeTilesTheDiffuseMap)
{
    defineBlendShader();
    // Red on the left half of the image, blue on the right.
    defineMaterial("terrTexOnce112", {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue}, 0.0f);
    defineMaterial("terrTexTwice112", {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue}, 8.0f);
    // Both materials use the same image and differ only in diffuseSize, so a difference in the
    // result comes from the tiling.
    for (const char* material : {"terrTexOnce112", "terrTexTwice112"})
    {
        TerrainBlock* block = makeBlock(16, {material}, [](std::uint32_t, std::uint32_t) { return 0; });
        block->setDataField(StringTable::get().insert("baseTexSize"), nullptr, "64");
        block->_updateMaterials();
        block->_updateLayerTexture();
        block->updateBaseTexture(false);
        std::unique_ptr<GBitmap> bitmap = baseBitmap(*block);
        ASSERT_NE(bitmap, nullptr) << material;
        // diffuseSize 0 draws the image once across (scale 1); 8 over a
        // 16 m terrain twice.
        const bool once = std::string(material) == "terrTexOnce112";
        // With 64 texels over 16 m, one copy is red on 0-31 and blue on 32-63. Two copies of 32
        // texels are red on 0-15 and 32-47, and blue on 16-31 and 48-63. Texels 12 and 52
        // therefore agree in both cases, while 20 and 44 swap colours and tell them apart.
        expectColour(*bitmap, 12, 30, kRed, material);
        expectColour(*bitmap, 20, 30, once ? kRed : kBlue, material);
        expectColour(*bitmap, 44, 30, once ? kBlue : kRed, material);
        expectColour(*bitmap, 52, 30, kBlue, material);
    }
}

TEST_F(TerrainTexturesTest, CacheFilesAreWrittenAndLoadBack)
{
    defineBlendShader();
    defineMaterial("terrTexGreen112", {kGreen}, 500.0f);
    TerrainBlock* block = makeBlock(16, {"terrTexGreen112"}, [](std::uint32_t, std::uint32_t) { return 0; });
    block->setDataField(StringTable::get().insert("baseTexSize"), nullptr, "64");
    block->_updateMaterials();
    block->_updateLayerTexture();
    for (const char* format : {"PNG", "JPG", "DDS"})
    {
        // The format also decides the cache file's extension, so it is set before the name is
        // asked for below.
        block->setDataField(StringTable::get().insert("baseTexFormat"), nullptr, format);
        block->updateBaseTexture(true);
        const String cache = block->_getBaseTexCacheFileName();
        ASSERT_TRUE(Quenor::FS::isFile(Quenor::Path(cache))) << cache.c_str();
        GFXTexHandle loaded;
        // Loading through the texture manager shows that the file works as a texture; the branches
        // below then read its contents directly.
        ASSERT_TRUE(loaded.setFromFile(cache, &GFXDefaultStaticDiffuseProfile, String("cache test")))
            << format;
        EXPECT_EQ(loaded->getWidth(), 64) << format;
        if (std::string(format) == "DDS")
        {
            DDSFile dds;
            std::unique_ptr<FileStream> stream(
                FileStream::createAndOpen(cache, Quenor::FS::AccessMode::Read));
            ASSERT_TRUE(stream && dds.read(*stream));
            EXPECT_EQ(dds.mFormat, GFXFormatDXT1);
            EXPECT_EQ(dds.mWidth, 64u);
            // A full chain down to one texel: 64, 32, 16, 8, 4, 2, 1.
            EXPECT_EQ(dds.mMipMapCount, 7u);
        }
        else
        {
            GBitmap bitmap;
            std::unique_ptr<FileStream> stream(
                FileStream::createAndOpen(cache, Quenor::FS::AccessMode::Read));
            // The format name in lower case serves as the type that picks the codec, so "PNG" is
            // read as "png".
            ASSERT_TRUE(stream && bitmap.readBitmap(String(format).toLower(), *stream)) << format;
            expectColour(bitmap, 30, 30, kGreen, format);
        }
        // The fresh render is what the block shows.
        EXPECT_TRUE(block->getBaseTex()->getProfile()->isRenderTarget()) << format;
    }
    // The loop ended on DDS, so the name carries that extension, after the terrain file's own base
    // name.
    EXPECT_NE(block->_getBaseTexCacheFileName().find("ground112_basetex.dds"), String::NPos);
}

// A folder where the cache file would go (here its name taken by a folder,
// which no user may write as a file) is skipped without a word; the block
// still shows the fresh render.
TEST_F(TerrainTexturesTest, AnUnwritableCacheIsSkipped)
{
    defineBlendShader();
    defineMaterial("terrTexBlue112", {kBlue}, 500.0f);
    TerrainBlock* block = makeBlock(16, {"terrTexBlue112"}, [](std::uint32_t, std::uint32_t) { return 0; });
    block->setDataField(StringTable::get().insert("baseTexSize"), nullptr, "64");
    block->setDataField(StringTable::get().insert("baseTexFormat"), nullptr, "PNG");
    block->_updateMaterials();
    block->_updateLayerTexture();
    // Copied into a std::string, since the String returned here is a temporary that ends with the
    // statement.
    const std::string cache = block->_getBaseTexCacheFileName().c_str();
    // Cuts the mount name off to get a path inside the folder: find gives the position of ":/",
    // and adding 2 steps over it, so a:/b.png becomes b.png.
    const std::filesystem::path occupied = mFolder->native(cache.substr(cache.find(":/") + 2));
    ASSERT_TRUE(std::filesystem::create_directories(occupied)) << occupied;

    // Capture starts only now, so messages from the setup above are not counted against the
    // update.
    test::LogCapture log;
    block->updateBaseTexture(true);
    // Not a word about the cache or the block.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_TRUE(line.text.find("basetex") == std::string::npos && line.text.rfind("Terrain", 0) != 0)
            << line.text;
    // The folder in the way must be left as it was, neither removed nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(occupied));
    ASSERT_NE(block->getBaseTex().getPointer(), nullptr);
    EXPECT_TRUE(block->getBaseTex()->getProfile()->isRenderTarget());
    const std::unique_ptr<GBitmap> shown = baseBitmap(*block);
    ASSERT_NE(shown, nullptr);
    expectColour(*shown, 30, 30, kBlue, "the fresh render");
}

TEST_F(TerrainTexturesTest, ADeviceResetDropsTheRenderedTextures)
{
    defineBlendShader();
    defineMaterial("terrTexRed112", {kRed}, 500.0f);
    TerrainBlock* block = makeBlock(16, {"terrTexRed112"}, [](std::uint32_t, std::uint32_t) { return 0; });
    block->_updateMaterials();
    block->_updateLayerTexture();
    block->updateBaseTexture(false);
    ASSERT_NE(block->getBaseTex().getPointer(), nullptr);
    // Sent first, while there is a texture to lose: it shows that resurrecting keeps the texture
    // and that only the zombify event below drops it.
    block->onTextureEvent(GFXTextureManager::GFXResurrect);
    EXPECT_NE(block->getBaseTex().getPointer(), nullptr);
    block->onTextureEvent(GFXTextureManager::GFXZombify);
    EXPECT_EQ(block->getBaseTex().getPointer(), nullptr);
    // The layer texture goes along with the base texture, so both must be built again before the
    // next use.
    EXPECT_EQ(block->getLayerTex().getPointer(), nullptr);
}

// No call to defineBlendShader here: its absence is the case under test.
TEST_F(TerrainTexturesTest, WithoutTheBlendShaderThereIsNoBaseTexture)
{
    defineMaterial("terrTexRed112", {kRed}, 500.0f);
    TerrainBlock* block = makeBlock(16, {"terrTexRed112"}, [](std::uint32_t, std::uint32_t) { return 0; });
    block->_updateMaterials();
    block->_updateLayerTexture();
    {
        // The inner scope ends the capture before the second half of the test.
        test::LogCapture log;
        block->updateBaseTexture(false);
        // Exactly one message is expected; the fatal check also guards the access to element 0
        // that follows.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("TerrainBlendShader"), std::string::npos);
    }
    EXPECT_EQ(block->getBaseTex().getPointer(), nullptr);

    // One that does not compile is refused the same way.
    mFolder->write("shaders/brokenBlendP.hlsl", "float4 main( oops");
    // The vertex shader is the working one, so the refusal comes from the pixel shader, whose
    // parameter list is never closed.
    test::MaterialWorld::eval("new ShaderData(TerrainBlendShader) { DXVertexShaderFile = "
                              "\"shaders/terrainBlendV.hlsl\"; DXPixelShaderFile = "
                              "\"shaders/brokenBlendP.hlsl\"; pixVersion = 2.0; };");
    // The shader object now exists by name, so this run gets past the plain lookup and fails on
    // the compile instead.
    block->updateBaseTexture(false);
    EXPECT_EQ(block->getBaseTex().getPointer(), nullptr);
}
