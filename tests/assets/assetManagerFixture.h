// A program-like asset setup for the tests: a module manager with the asset
// manager "AssetDatabase" listening, and helpers that write module folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/assetManager.h"
#include "assets/assetTestSupport.h"
#include "module/moduleManager.h"

namespace test
{
class AssetDatabaseTest : public ::testing::Test
{
protected:
    NativeDrive mDrive;
    ScriptEngine mEngine;
    SimKernel mKernel;
    std::filesystem::path mRoot = freshFolder("assetdatabase");
    ModuleManager* mModules = nullptr;
    AssetManager* mAssets = nullptr;

    void SetUp() override
    {
        mModules = new ModuleManager;
        ASSERT_TRUE(mModules->addToSim());
        mModules->setEchoInfo(false);
        mAssets = new AssetManager;
        ASSERT_TRUE(mAssets->addToSim("AssetDatabase"));
        mModules->addNotifications(mAssets->getIdString());
    }
    void TearDown() override
    {
        mModules->deleteObject();
        mAssets->deleteObject();
        std::filesystem::remove_all(mRoot);
    }

    std::string full(const std::string& relative = "") const { return "c:" + (mRoot / relative).string(); }

    /// A module whose "assets" folder declares and whose "refs" folder refers;
    /// tags names its manifest file inside the module folder when not empty.
    void module(const std::string& id, const std::string& tags = "")
    {
        const std::string manifest =
            tags.empty() ? "" : " AssetTagsManifest=\"" + full(id + "/" + tags) + "\"";
        writeFile(mRoot / id / "module.vrix",
                  "<ModuleDefinition ModuleId=\"" + id + "\" VersionId=\"1\"" + manifest +
                      ">\n"
                      "    <DeclaredAssets Path=\"assets\" Extension=\"asset.vrix\" Recurse=\"false\" />\n"
                      "    <ReferencedAssets Path=\"refs\" Extension=\".vrix\" Recurse=\"false\" />\n"
                      "</ModuleDefinition>\n");
        ASSERT_EQ(callMethod(mModules, {"scanModules", (mRoot / id).string(), "1"}), "1");
    }

    /// A declaration file of module id: root attributes, inner XML.
    void asset(const std::string& id, const std::string& file, const std::string& attributes,
               const std::string& inner = "")
    {
        std::string text = "<ExampleAsset " + attributes;
        text += inner.empty() ? " />\n" : ">\n" + inner + "</ExampleAsset>\n";
        writeFile(mRoot / id / "assets" / file, text);
    }

    ModuleDefinition* load(const char* id)
    {
        EXPECT_TRUE(mModules->loadExplicit(id, 0));
        return mModules->lookupModule(id, 1);
    }
};
} // namespace test
