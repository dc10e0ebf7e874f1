// The fuzz targets' engine-written seeds are what the engine writes today:
// a planting file of two types, a server forest's full update, an item
// type's pack and a radial wind emitter's full update. QUENOR_REGENERATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/stream/bitStream.h"
#include "forest/forest.h"
#include "forest/forestFixture.h"
#include "forest/forestWindEmitter.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

// The corpus lies beside the game folder, with one subfolder for each fuzz target, so target must
// match that folder's name.
fs::path seedPath(const char* target, const char* name)
{
    return fs::path(test::gameFolder()).parent_path() / "fuzz" / "corpus" / target / name;
}

void expectSeed(const fs::path& path, const std::string& bytes)
{
    // The variable counts as soon as it is set, whatever its value. In that mode the seed is
    // overwritten and nothing is compared, so such a run says nothing about whether the bytes
    // changed.
    if (std::getenv("QUENOR_REGENERATE_GOLDEN"))
    {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    // A seed that cannot be opened reads as an empty string and so fails against any real bytes.
    // Binary mode keeps line-end bytes as they are.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes)
        << path;
}

// Cuts the buffer at the stream's position. Without this the seed would carry the unused zeros up
// to the full 512 bytes.
std::string packed(const std::vector<std::uint8_t>& bytes, const BitStream& stream)
{
    return std::string(bytes.begin(), bytes.begin() + stream.getPosition());
}

class ForestSeedTest : public testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::MountedFolder mFolder{"forestseed"};
};
} // namespace

TEST_F(ForestSeedTest, TheEngineSeedsAreWhatTheEngineWrites)
{
    // The fuzz target knows the types "TreeA" and "TreeB".
    auto* treeA = new ForestItemData;
    treeA->assignName("TreeA");
    ASSERT_TRUE(treeA->addToSim());
    auto* treeB = new ForestItemData;
    treeB->assignName("TreeB");
    ASSERT_TRUE(treeB->addToSim());
    // treeB is the type whose own pack is recorded further down, so these two values end up in
    // that seed. Changing them means regenerating it.
    treeB->windScale = 0.5f;
    treeB->shapeFile = StringTable::get().insert("art/forest/treeB.dts");

    ForestData data;
    // The positions lie on both sides of the origin and thousands of units apart, so the file does
    // not hold just one cluster of trees.
    const float spots[][3] = {{1, 2, 0}, {2000, 5, 1}, {-0.1f, -3000, 2}, {50, 50, 0}};
    // Gives keys 100 to 103, types A, B, A, B, turns of 0, 0.5, 1 and 1.5 radians and scales 1 to
    // 4. The keys are fixed instead of taken from takeNextKey, whose result depends on what ran
    // before and would change the bytes.
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        MatrixF transform(true);
        QuaternionF rotation;
        rotation.setFromAxisAngle(Point3F(0, 0, 1), 0.5f * float(i));
        rotation.setMatrix(transform);
        transform.setPosition(Point3F(spots[i][0], spots[i][1], spots[i][2]));
        (void)data.addItem(100 + i, i % 2 ? treeB : treeA, transform, 1.0f + float(i));
    }
    ASSERT_TRUE(ForestDataFile::write(data, mFolder.path("seed.forest").c_str()));
    expectSeed(seedPath("ForestDataFileFuzz", "engine-four.forest"), mFolder.read("seed.forest"));
    ForestData empty;
    ASSERT_TRUE(ForestDataFile::write(empty, mFolder.path("empty.forest").c_str()));
    expectSeed(seedPath("ForestDataFileFuzz", "engine-empty.forest"), mFolder.read("empty.forest"));

    auto* forest = new Forest;
    // The file name travels in the full update, so this text is part of the recorded bytes.
    ASSERT_TRUE(forest->setDataFile("seed.forest"));
    forest->setLodReflectScalar(3.0f);
    ASSERT_TRUE(forest->addToSim());
    // One buffer serves all four packs. Each pack gets a new BitStream, which starts again at the
    // front.
    std::vector<std::uint8_t> bytes(512, 0);
    BitStream full(bytes.data(), std::int32_t(bytes.size()));
    (void)forest->packUpdate(nullptr, 0xFFFFFFFFu, &full);
    expectSeed(seedPath("ForestUpdateFuzz", "server-full-update"), packed(bytes, full));
    // Clears what the previous pack left. A stream writes single bits, so the last byte may be
    // only partly written, and old bits there would otherwise leak into the next seed.
    std::fill(bytes.begin(), bytes.end(), 0);
    BitStream lod(bytes.data(), std::int32_t(bytes.size()));
    (void)forest->packUpdate(nullptr, Forest::LodMask, &lod);
    expectSeed(seedPath("ForestUpdateFuzz", "server-lod-update"), packed(bytes, lod));
    std::fill(bytes.begin(), bytes.end(), 0);
    BitStream type(bytes.data(), std::int32_t(bytes.size()));
    treeB->packData(&type);
    expectSeed(seedPath("ForestUpdateFuzz", "server-item-type"), packed(bytes, type));

    // A turned, mounted radial emitter with every gust and turbulence field set,
    // so the update carries the enabled flag, the settings and the direction.
    auto* emitter = new ForestWindEmitter;
    emitter->radialEmitter = true;
    emitter->windEnabled = false;
    emitter->hasMount = true;
    emitter->strength = 2.5f;
    emitter->radius = 7.0f;
    emitter->gustStrength = 0.75f;
    emitter->gustFrequency = 1.5f;
    emitter->gustYawAngle = 30.0f;
    emitter->gustYawFrequency = 0.25f;
    emitter->gustWobbleStrength = 0.5f;
    emitter->turbulenceStrength = 0.125f;
    emitter->turbulenceFrequency = 5.0f;
    MatrixF turned(true);
    QuaternionF rotation;
    rotation.setFromAxisAngle(Point3F(0, 0, 1), 1.25f);
    rotation.setMatrix(turned);
    turned.setPosition(Point3F(4, 5, 6));
    // The transform goes in before registration and after the position is set, so the packed
    // update holds both the turn of 1.25 radians and the place (4, 5, 6).
    emitter->setTransform(turned);
    ASSERT_TRUE(emitter->addToSim());
    std::fill(bytes.begin(), bytes.end(), 0);
    BitStream wind(bytes.data(), std::int32_t(bytes.size()));
    (void)emitter->packUpdate(nullptr, 0xFFFFFFFFu, &wind);
    expectSeed(seedPath("ForestUpdateFuzz", "server-wind-emitter"), packed(bytes, wind));
    emitter->deleteObject();
    // The forest is deleted before the two types, because its items point to them.
    forest->deleteObject();
    treeA->deleteObject();
    treeB->deleteObject();
}
