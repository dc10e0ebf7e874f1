/*
 * Shape assets are acquired through an asset manager to check when they load their shape file and
 * what happens if it is absent. The fixture scans a module named Art whose asset folder is still
 * empty. Each test that uses the manager writes its asset files, loads the module and only then
 * acquires.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/assetManager.h"
#include "assets/assetTestSupport.h"
#include "assets/shapeAsset.h"
#include "support/tsShapeFixture.h"

namespace
{
namespace fs = std::filesystem;

class ShapeAssetTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the kernel goes first and the drive last. The two
    // managers are already gone by then, because TearDown deletes them.
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("shapeasset");
    ModuleManager* mModules = nullptr;
    AssetManager* mAssets = nullptr;

    void SetUp() override
    {
        mModules = new ModuleManager;
        ASSERT_TRUE(mModules->addToSim());
        mModules->setEchoInfo(false);
        mAssets = new AssetManager;
        ASSERT_TRUE(mAssets->addToSim());
        // The asset manager has to hear about module loads, since that is how it learns of the
        // assets a module declares.
        mModules->addNotifications(mAssets->getIdString());
        test::writeFile(mRoot / "Art/module.vrix",
                        "<ModuleDefinition ModuleId=\"Art\" VersionId=\"1\">\n"
                        "    <DeclaredAssets Path=\"shapes\" Extension=\".asset.vrix\" />\n"
                        "</ModuleDefinition>\n");
        ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / "Art").string(), "1"}), "1");
    }
    void TearDown() override
    {
        mModules->deleteObject();
        mAssets->deleteObject();
        fs::remove_all(mRoot);
    }

    // The attribute text is placed in the XML unchanged, and an empty string gives an asset with
    // no shape file.
    void shapeAsset(const std::string& name, const std::string& fileAttribute)
    {
        test::writeFile(mRoot / "Art/shapes" / (name + ".asset.vrix"),
                        "<ShapeAsset AssetName=\"" + name + "\" " + fileAttribute + " />\n");
    }
    std::string full(const std::string& relative) const { return "c:" + (mRoot / relative).string(); }
};
} // namespace

TEST_F(ShapeAssetTest, AssetsNamingOneFileShareOneShape)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "Art/shapes/boulder.dts").string()));
    shapeAsset("One", "fileName=\"" + full("Art/shapes/boulder.dts") + "\"");
    // The path differs from the first only in case, yet it must lead to the same shape object.
    shapeAsset("Two", "fileName=\"" + full("Art/shapes/BOULDER.DTS") + "\"");
    shapeAsset("Empty", "");
    ASSERT_TRUE(mModules->loadExplicit("Art", 0));

    test::LogCapture log;
    auto* one = mAssets->acquireAsset<ShapeAsset>("Art:One");
    auto* two = mAssets->acquireAsset<ShapeAsset>("Art:Two");
    auto* empty = mAssets->acquireAsset<ShapeAsset>("Art:Empty");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_FALSE(one->getShapeHandle().isNull());
    EXPECT_EQ(one->getShapeHandle().getPointer(), two->getShapeHandle().getPointer());
    // Having no file name is a valid state: the handle is null and nothing is logged.
    EXPECT_TRUE(empty->getShapeHandle().isNull());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(mModules->unloadExplicit("Art"));
}

TEST_F(ShapeAssetTest, MissingShapeFileIsAnErrorButTheAcquisitionSucceeds)
{
    shapeAsset("Gone", "fileName=\"" + full("Art/shapes/gone.dts") + "\"");
    ASSERT_TRUE(mModules->loadExplicit("Art", 0));
    test::LogCapture log;
    auto* gone = mAssets->acquireAsset<ShapeAsset>("Art:Gone");
    // The asset itself is still delivered. Only its handle is null, so users of a shape asset must
    // check the handle too.
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->getShapeHandle().isNull());
    EXPECT_EQ(test::countLines(log, "StaticMesh::updateShape : failed to load shape file!"), 1u);
    EXPECT_TRUE(mAssets->releaseAsset("Art:Gone"));
}

TEST_F(ShapeAssetTest, UnownedShapeAssetsNeverLoadTheirShape)
{
    // The file really exists, so the null handle below cannot be blamed on a missing file.
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "Art/shapes/boulder.dts").string()));
    // Made directly and not acquired, so no asset manager owns it, and setting the file name loads
    // nothing.
    auto* asset = new ShapeAsset;
    ASSERT_TRUE(asset->addToSim());
    test::setField(asset, "fileName", full("Art/shapes/boulder.dts").c_str());
    EXPECT_TRUE(asset->getShapeHandle().isNull());
    asset->deleteObject();
}
