// The terrain lighting proxy: baking vector-light shadows into the light map,
// the in-place blur, and the PNG chunk of the lighting cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "lighting/basic/blTerrainSystem.h"
#include "lighting/sceneLightingFixture.h"
#include "support/logCapture.h"

namespace
{
// Each test reads a result from two places: the proxy's float accumulation through texelValue, and
// the terrain's 8-bit light map through pixel. Values may exceed 1 in the first but not in the
// second, so the two helpers are not interchangeable.
class TerrainLightingTest : public test::SceneLightingFixture
{
protected:
    /// A 16 by 16 terrain with a 16 by 16 light map: texel (x, y) casts its
    /// ray from (x, y) metres.
    TerrainBlock* terrain(const std::string& name = "proxy.ter") { return addTerrain(name, 16); }

    /// A box above texel (x, y) alone.
    void shadowTexel(std::uint32_t x, std::uint32_t y)
    {
        // The box reaches 0.2 m to each side while rays start 1 m apart, so for texel (2, 9) it
        // spans 1.8 to 2.2 by 8.8 to 9.2 and misses the rays of every neighbour.
        addBox(Box3F(x - 0.2f, y - 0.2f, 20, x + 0.2f, y + 0.2f, 21));
    }

    // Indexes row by row with a fixed width of 16, so it is valid only for the 16 by 16 map made
    // by terrain(). Texel (3, 5) is element 83.
    static float texelValue(const blTerrainProxy& proxy, std::uint32_t x, std::uint32_t y)
    {
        return proxy.getAccumulation()[y * 16 + x].red;
    }
    static ColorI pixel(TerrainBlock* block, std::uint32_t x, std::uint32_t y)
    {
        ColorI color;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(block->getLightMap()->getPixel(x, y, color));
        return color;
    }
};
} // namespace

TEST_F(TerrainLightingTest, FullSunGivesAnAllWhiteMap)
{
    test::LogCapture log;
    TerrainBlock* block = terrain();
    test::PlacedLight* sun = addLight(LightInfo::Vector);
    blTerrainProxy proxy(block);
    proxy.prepare();
    EXPECT_TRUE(proxy.beginLight(&sun->light));
    proxy.applyLight(&sun->light);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
        {
            // The comparison is exact, so the blur must leave a uniformly lit map at 1.0 with no
            // rounding loss. ASSERT stops at the first bad texel instead of reporting up to 256.
            ASSERT_EQ(texelValue(proxy, x, y), 1.0f) << x << "," << y;
            ASSERT_EQ(pixel(block, x, y), ColorI(255, 255, 255, 255));
        }
    EXPECT_FALSE(block->hasLightMapTexture());
}

TEST_F(TerrainLightingTest, TheBlurReadsTheTexelsBeforeItAlreadyBlurred)
{
    struct Case
    {
        std::uint32_t x, y;
        // The non-zero values are 11582/16384 and 11581/16384. Both are exact in a float, so
        // EXPECT_EQ can tell them apart although they differ by a single step.
        float expected;
    };
    // Its upper and left neighbours were blurred and darkened by it before
    // it is visited; the border is never blurred.
    const Case cases[] = {
        {2, 2, 0.7069091796875f},
        {2, 9, 0.7069091796875f},
        {3, 5, 0.70684814453125f},
        {13, 13, 0.70684814453125f},
        {8, 2, 0.70684814453125f},
        {0, 5, 0.0f},
        {15, 15, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Each case gets its own terrain name, built from its coordinates.
        TerrainBlock* block = terrain("blur_" + std::to_string(c.x) + "_" + std::to_string(c.y) + ".ter");
        test::ShadowBox* box = nullptr;
        shadowTexel(c.x, c.y);
        // Borrowed from the fixture's list, and fetched right after shadowTexel while the new box
        // is still the last entry.
        box = mBoxes.back().get();
        test::PlacedLight* sun = addLight(LightInfo::Vector);
        blTerrainProxy proxy(block);
        proxy.prepare();
        {
            test::LogCapture quiet;
            proxy.applyLight(&sun->light);
        }
        EXPECT_EQ(texelValue(proxy, c.x, c.y), c.expected);
        // The cast truncates: 0.7069 * 255 is about 180.26, stored as 180. Both non-zero
        // expectations give 180, so only the float check above separates them.
        EXPECT_EQ(pixel(block, c.x, c.y).red, std::uint8_t(c.expected * 255.0f));
        // The objects must go before the next case, or the old box would still cast its shadow and
        // darken a second texel. The proxy is still in scope here and outlives its terrain.
        remove(block);
        remove(box);
        remove(sun);
    }
}

TEST_F(TerrainLightingTest, PointAndSpotLightsLeaveTheMapAlone)
{
    TerrainBlock* block = terrain();
    // A recognisable colour, set before any proxy exists, so that any write to the map by the
    // lights below would show.
    ASSERT_TRUE(block->getLightMap()->setPixel(3, 3, ColorI(10, 20, 30, 255)));
    for (LightInfo::Type type : {LightInfo::Point, LightInfo::Spot})
    {
        LightInfo light;
        light.setType(type);
        blTerrainProxy proxy(block);
        proxy.prepare();
        EXPECT_FALSE(proxy.beginLight(&light));
        // Called even though beginLight refused the light: applyLight has to reject the type by
        // itself.
        proxy.applyLight(&light);
        EXPECT_EQ(pixel(block, 3, 3), ColorI(10, 20, 30, 255));
        EXPECT_EQ(texelValue(proxy, 3, 3), 0.0f);
    }
}

TEST_F(TerrainLightingTest, SeveralVectorLightsClampInsteadOfWrapping)
{
    test::LogCapture quiet;
    TerrainBlock* block = terrain();
    test::PlacedLight* sun = addLight(LightInfo::Vector);
    blTerrainProxy proxy(block);
    proxy.prepare();
    proxy.applyLight(&sun->light);
    // The second pass adds to the first, so the accumulation reaches 2.0 unclamped. Converted
    // without a clamp, 2.0 * 255 = 510 would wrap to 254 in a byte, which the white pixel check
    // would catch.
    proxy.applyLight(&sun->light);
    EXPECT_EQ(texelValue(proxy, 7, 7), 2.0f);
    EXPECT_EQ(pixel(block, 7, 7), ColorI(255, 255, 255, 255));
}

TEST_F(TerrainLightingTest, TheChunkStoresAndRestoresTheMapAsPng)
{
    TerrainBlock* source = terrain("chunk_a.ter");
    TerrainBlock* target = terrain("chunk_b.ter");
    for (std::uint32_t i = 0; i < 16; ++i)
        ASSERT_TRUE(source->getLightMap()->setPixel(i, 15 - i, ColorI(std::uint8_t(i * 16), 0, 200, 255)));

    // The pixels set above run along the anti-diagonal, from red 0 at (0, 15) to red 240 at (15,
    // 0). A flipped image, swapped axes or swapped colour channels would therefore not match after
    // the round trip.
    blTerrainProxy from(source);
    ASSERT_TRUE(from.computeChecksum());
    blTerrainChunk chunk;
    ASSERT_TRUE(from.storeToChunk(&chunk));
    EXPECT_EQ(chunk.mChunkCRC, source->getFileChecksum());
    MemStream stream(4096, nullptr);
    ASSERT_TRUE(chunk.writeTo(stream));
    // The position after writing is the chunk's size. Requiring more than 8 bytes keeps the reads
    // of bytes 4 and 5 below within the written data.
    const std::uint32_t written = stream.getPosition();
    ASSERT_GT(written, 8u);
    // The CRC, then a PNG signature.
    const std::uint8_t* bytes = stream.getBuffer();
    EXPECT_EQ(bytes[4], 0x89);
    EXPECT_EQ(bytes[5], 'P');

    // Reading starts at the current position, so the stream has to be rewound first.
    ASSERT_TRUE(stream.setPosition(0));
    blTerrainChunk read;
    ASSERT_TRUE(read.readFrom(stream));
    EXPECT_EQ(read.mChunkCRC, chunk.mChunkCRC);
    // No checksum is computed on this proxy, so the CRC compared after the restore has to come
    // from the chunk. The texture is requested beforehand so that its absence at the end shows
    // that restoring dropped it.
    blTerrainProxy to(target);
    (void)target->getLightMapTex();
    ASSERT_TRUE(to.restoreFromChunk(&read));
    EXPECT_EQ(to.mChunkCRC, chunk.mChunkCRC);
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(pixel(target, i, 15 - i), ColorI(std::uint8_t(i * 16), 0, 200, 255));
    EXPECT_FALSE(target->hasLightMapTexture());

    // A chunk without a map cannot be written.
    blTerrainChunk empty;
    MemStream other(64, nullptr);
    EXPECT_FALSE(empty.writeTo(other));
}

TEST_F(TerrainLightingTest, AGoneTerrainMakesEveryOperationANoOp)
{
    blTerrainChunk chunk;
    LightInfo sun;
    sun.setType(LightInfo::Vector);
    auto* block = new TerrainBlock;
    ASSERT_TRUE(block->addToSim());
    blTerrainProxy proxy(block);
    // The proxy is built while the terrain exists and must notice by itself that it has gone. The
    // block pointer must not be used after this call.
    block->deleteObject();
    proxy.prepare();
    EXPECT_FALSE(proxy.beginLight(&sun));
    proxy.applyLight(&sun);
    EXPECT_EQ(proxy.dataChecksum(), 0u);
    EXPECT_FALSE(proxy.storeToChunk(&chunk));
    EXPECT_FALSE(proxy.restoreFromChunk(&chunk));
}

TEST_F(TerrainLightingTest, TheSystemMakesProxiesAndChunksForTerrainsOnly)
{
    blTerrainSystem system;
    TerrainBlock* block = terrain();
    SceneLighting::ObjectProxyList list;
    test::BoxSceneObject box(Box3F(0, 0, 0, 1, 1, 1), Point3F(0, 0, 0), StaticShapeObjectType);
    // The refusal is a null result, not an error.
    EXPECT_EQ(system.makeProxy(&box, list), nullptr);
    SceneLighting::ObjectProxy* proxy = system.makeProxy(block, list);
    ASSERT_NE(proxy, nullptr);
    PersistInfo::PersistChunk* chunk = nullptr;
    EXPECT_TRUE(system.makeChunkForProxy(proxy, chunk));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->mChunkType, 2u);
    // The chunk and the proxy belong to the caller, and the test frees both itself.
    delete chunk;
    delete proxy;
    EXPECT_EQ(system.makeChunk(0), nullptr);
    EXPECT_EQ(system.makeChunk(7), nullptr);
    // 2 is the same type number that the proxy's own chunk reported, so a chunk can be recreated
    // from its stored type alone.
    PersistInfo::PersistChunk* made = system.makeChunk(2);
    EXPECT_NE(dynamic_cast<blTerrainChunk*>(made), nullptr);
    delete made;
    EXPECT_EQ(system.litObjectTypes(), std::uint32_t(TerrainObjectType));

    // A hit on the terrain reads twice the light map there.
    ASSERT_TRUE(block->getLightMap()->setPixel(0, 0, ColorI(64, 64, 64, 255)));
    RayHitInfo hit;
    hit.object = block;
    // Just inside the corner, next to the texel set above. Twice 64 is 128, about 0.5 as a float,
    // which stays well under the limit of 1.0.
    hit.point = Point3F(0.01f, 0.01f, 10.0f);
    ColorF color;
    ASSERT_TRUE(system.bakedColorAt(hit, color));
    EXPECT_LT(color.red, 1.0f);
    // The point is unchanged, so it is the hit object alone that makes the lookup fail.
    hit.object = &box;
    EXPECT_FALSE(system.bakedColorAt(hit, color));
}
