// Terrain materials: registration by internal name and the lookup terrain
// files use, with its image-path and warning fallbacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"
#include "terrain/terrMaterial.h"

namespace
{
// Checks which material a name resolves to once registration has dealt with missing, repeated and
// unknown names. Each test gets its own script engine and kernel, then either registers materials
// through addMaterial or goes straight to TerrainMaterial::lookupOrCreate. Lookups are compared by
// pointer, so a second material with equal fields would not pass for the first.
class TerrainMaterialTest : public ::testing::Test
{
protected:
    // A null internalName leaves the name unset. The name has to be in place before addToSim,
    // because onAdd inspects it there and logs a missing or repeated one.
    TerrainMaterial* addMaterial(const char* internalName)
    {
        auto* material = new TerrainMaterial;
        if (internalName)
            material->setInternalName(internalName);
        EXPECT_TRUE(material->addToSim());
        Sim::getRootGroup()->addObject(material);
        return material;
    }
    // Null when nothing has that name or the object is no SimSet, as dynamic_cast passes a null
    // through; callers check before use.
    static SimSet* materialSet() { return dynamic_cast<SimSet*>(Sim::lookupObject("TerrainMaterialSet")); }

    // Declared before the kernel, so it is built first and destroyed last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(TerrainMaterialTest, NamesAreReportedButNeverStopRegistration)
{
    test::LogCapture log;
    TerrainMaterial* unnamed = addMaterial(nullptr);
    EXPECT_TRUE(log.contains("TerrainMaterial::onAdd() - No internal name set!"));
    EXPECT_TRUE(unnamed->isProperlyAdded());
    ASSERT_NE(materialSet(), nullptr);
    // An index of 0 or more means membership: even a nameless material joins the set.
    EXPECT_EQ(materialSet()->getObjectIndex(unnamed) >= 0, true);

    TerrainMaterial* first = addMaterial("dupMaterialTest111");
    // Drops what the first registration logged, so the collision message below can only come from
    // the second.
    log.clear();
    TerrainMaterial* second = addMaterial("dupMaterialTest111");
    EXPECT_TRUE(log.contains(
        "TerrainMaterial::onAdd() - Internal name collision; 'dupMaterialTest111' already exists!"));
    EXPECT_TRUE(second->isProperlyAdded());
    // On a collision the earlier material keeps the name; the second is registered, but the lookup
    // does not return it.
    EXPECT_EQ(TerrainMaterial::lookupOrCreate("dupMaterialTest111"), first);

    // Defaults of a fresh material.
    EXPECT_FLOAT_EQ(first->getDiffuseSize(), 500.0f);
    EXPECT_FLOAT_EQ(first->getDetailSize(), 5.0f);
    EXPECT_FLOAT_EQ(first->getMacroStrength(), 0.7f);
    EXPECT_FLOAT_EQ(first->getMacroDistance(), 500.0f);
    EXPECT_FALSE(first->useSideProjection());
}

TEST_F(TerrainMaterialTest, AnImagePathMakesAMaterialOnce)
{
    test::MountedFolder folder("terrmat111");
    std::filesystem::create_directories(folder.native("art"));
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) /
                                   "gfx/codecs/transparent.expected.png",
                               folder.native("art/grassTex111.png"));
    const std::string path = folder.path("art/grassTex111.png");
    TerrainMaterial* made = TerrainMaterial::lookupOrCreate(path.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getInternalName().c_str(), path.c_str());
    EXPECT_STREQ(made->getDiffuseMap().c_str(), path.c_str());
    EXPECT_EQ(made->getGroup(), Sim::getRootGroup());
    // The path has become the internal name, so the second call finds the first material instead
    // of making another.
    EXPECT_EQ(TerrainMaterial::lookupOrCreate(path.c_str()), made);
}

TEST_F(TerrainMaterialTest, UnknownNamesGiveTheWarningMaterial)
{
    TerrainMaterial* warning = TerrainMaterial::lookupOrCreate("noSuchMaterialTest111");
    ASSERT_NE(warning, nullptr);
    EXPECT_STREQ(warning->getInternalName().c_str(), "warning_material");
    for (const String* map : {&warning->getDiffuseMap(), &warning->getDetailMap(), &warning->getMacroMap()})
        EXPECT_STREQ(map->c_str(), "core/art/warnmat");
    EXPECT_FLOAT_EQ(warning->getDiffuseSize(), 500.0f);
    EXPECT_FLOAT_EQ(warning->getMacroSize(), 200.0f);
    // An empty name takes the same fallback, and every miss shares one warning object.
    EXPECT_EQ(TerrainMaterial::lookupOrCreate(""), warning);
    EXPECT_EQ(TerrainMaterial::warningMaterial(), warning);
    EXPECT_EQ(TerrainMaterial::lookupOrCreate("anotherMissingTest111"), warning);

    // A file that is no image is not a material either.
    test::MountedFolder folder("terrmatText111");
    std::FILE* file = std::fopen(folder.native("notes111.txt").string().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image\n", file);
    // Closing flushes the text to disk before the lookup opens the file by its mounted path.
    std::fclose(file);
    EXPECT_EQ(TerrainMaterial::lookupOrCreate(folder.path("notes111.txt").c_str()), warning);
}
