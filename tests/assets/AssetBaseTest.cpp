/*
 * Checks the fields of an asset object, both by field name as a script sees them and through its
 * methods: defaults, flag texts, interned strings, the acquire count and copying from one object
 * to another. The fixture sets up drive, script engine and kernel for each test; the test then
 * creates its assets with newAsset(), changes them and deletes them itself. What a save contains
 * is found by writing the object to a Vrix file in the fixture's folder and searching its text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/assetBase.h"
#include "assets/assetTestSupport.h"
#include "assets/exampleAsset.h"
#include "persistence/vrix/vrix.h"

namespace
{
namespace fs = std::filesystem;

class AssetBaseTest : public ::testing::Test
{
protected:
    // Members are built from top to bottom and destroyed in reverse, so the kernel goes before the
    // script engine and the drive outlives both. Keep this order when adding a member that depends
    // on one of them.
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("assetbase");

    void TearDown() override { fs::remove_all(mRoot); }

    // The fixture keeps no list of these objects, so the caller ends with deleteObject(). A failed
    // registration is reported, but the pointer is still returned.
    static ExampleAsset* newAsset()
    {
        auto* asset = new ExampleAsset;
        EXPECT_TRUE(asset->addToSim());
        return asset;
    }

    /// The asset written as a Vrix file, as text.
    std::string written(SimObject* object)
    {
        // The writer needs the engine's path with "c:" in front, while readText takes the native
        // path of the same file. The name is fixed, so a second call writes over the first text.
        const std::string file = (mRoot / "asset.vrix").string();
        Vrix vrix;
        EXPECT_TRUE(vrix.write(object, ("c:" + file).c_str()));
        return test::readText(file);
    }
};
} // namespace

TEST_F(AssetBaseTest, FreshAssetReadsItsDefaultsAndWritesNoneOfThem)
{
    ExampleAsset* asset = newAsset();
    EXPECT_EQ(test::field(asset, "AssetAutoUnload"), "1");
    EXPECT_EQ(test::field(asset, "AssetInternal"), "0");
    EXPECT_EQ(test::field(asset, "AssetPrivate"), "0");
    for (const char* name : {"AssetName", "AssetDescription", "AssetCategory"})
        EXPECT_EQ(test::field(asset, name), "") << name;
    EXPECT_EQ(test::callMethod(asset, {"getAssetId"}), "");
    // Created directly rather than by an asset manager, the asset has neither an id nor an owner.
    EXPECT_FALSE(asset->isOwned());

    // A field that still has its default is left out of the file, so none of the six names may
    // occur anywhere in the text.
    const std::string text = written(asset);
    for (const char* name : {"AssetName", "AssetDescription", "AssetCategory", "AssetAutoUnload",
                             "AssetInternal", "AssetPrivate"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;

    test::setField(asset, "AssetAutoUnload", "0");
    test::setField(asset, "AssetInternal", "1");
    test::setField(asset, "AssetPrivate", "1");
    test::setField(asset, "AssetName", "Rock");
    const std::string changed = written(asset);
    // Flags are set as "0" and "1" but saved as the words "false" and "true".
    EXPECT_NE(changed.find("AssetAutoUnload=\"false\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("AssetInternal=\"true\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("AssetName=\"Rock\""), std::string::npos) << changed;
    // AssetPrivate was set to "1" with the others, yet it is neither saved nor changed in the
    // object: a write to this field has no effect.
    EXPECT_EQ(changed.find("AssetPrivate"), std::string::npos) << changed;
    EXPECT_FALSE(asset->isAssetPrivate());
    asset->deleteObject();
}

TEST_F(AssetBaseTest, FlagTextsReadAsBools)
{
    // Each text with the flag it must give. "5abc" reads as 5 and "1e" as 1, so both are true;
    // "0e5", "-.0" and the underflowing "1e-400" come to zero and are false.
    struct Case
    {
        const char* text;
        bool value;
    };
    // Only a leading decimal number counts: hexadecimal and the IEEE words are not numbers here.
    const Case cases[] = {{"TRUE", true},   {"1", true},         {"2.5", true},  {"-1", true},
                          {"false", false}, {"0", false},        {"0.0", false}, {"no", false},
                          {"", false},      {"0x10", false},     {"nan", false}, {"inf", false},
                          {"-inf", false},  {"infinity", false}, {" 3", true},   {".5", true},
                          {"5abc", true},   {"1e3", true},       {"0e5", false}, {"-.0", false},
                          {"+", false},     {".", false},        {"1e", true},   {"1e-400", false}};
    ExampleAsset* asset = newAsset();
    for (const Case& c : cases)
    {
        // The flag first gets the opposite value, so a text that is ignored cannot pass. For
        // "0x10", which must give false, it starts at "1" and has to drop.
        test::setField(asset, "AssetAutoUnload", c.value ? "0" : "1");
        test::setField(asset, "AssetAutoUnload", c.text);
        EXPECT_EQ(asset->getAssetAutoUnload(), c.value) << c.text;
        test::setField(asset, "AssetInternal", c.value ? "0" : "1");
        test::setField(asset, "AssetInternal", c.text);
        EXPECT_EQ(asset->getAssetInternal(), c.value) << c.text;
    }
    asset->deleteObject();
}

TEST_F(AssetBaseTest, TextFieldsKeepTheFirstSpelling)
{
    ExampleAsset* asset = newAsset();
    // Both spellings share one entry of the string table, which keeps the case it saw first. The
    // test therefore needs a text that nothing else has interned before in another case.
    test::setField(asset, "AssetDescription", "Grey Stone UniqueA");
    test::setField(asset, "AssetDescription", "GREY STONE UNIQUEA");
    EXPECT_EQ(test::field(asset, "AssetDescription"), "Grey Stone UniqueA");
    test::setField(asset, "AssetCategory", "Rocks");
    EXPECT_EQ(asset->getAssetCategory(), StringTable::get().insert("rocks"));
    asset->deleteObject();
}

TEST_F(AssetBaseTest, AcquireReferencesCountDownToTheAutoUnloadFlag)
{
    ExampleAsset* asset = newAsset();
    EXPECT_TRUE(asset->dropAcquireReference()); // count 0: the flag, nothing counted
    EXPECT_EQ(asset->getAcquireCount(), 0u);
    // With two references the first drop leaves one and answers false; the second reaches zero and
    // answers the auto-unload flag, which is on by default.
    asset->addAcquireReference();
    asset->addAcquireReference();
    EXPECT_FALSE(asset->dropAcquireReference());
    EXPECT_TRUE(asset->dropAcquireReference());
    // With the flag off, even the last drop answers false, so the result tells whether to unload,
    // not whether the count is zero.
    asset->setAssetAutoUnload(false);
    asset->addAcquireReference();
    EXPECT_FALSE(asset->dropAcquireReference());
    asset->deleteObject();
}

TEST_F(AssetBaseTest, CopyingScriptClassesCopiesSettingsButNotPrivacy)
{
    ExampleAsset* source = newAsset();
    ExampleAsset* target = newAsset();
    test::setField(source, "AssetName", "CopySource");
    test::setField(source, "AssetDescription", "copied description");
    test::setField(source, "AssetCategory", "copied category");
    // Both flags get the opposite of their defaults; otherwise a fresh target would pass without
    // any copy.
    test::setField(source, "AssetAutoUnload", "0");
    test::setField(source, "AssetInternal", "1");
    source->copyScriptClassesTo(target);
    EXPECT_EQ(test::field(target, "AssetName"), "CopySource");
    EXPECT_EQ(test::field(target, "AssetDescription"), "copied description");
    EXPECT_EQ(test::field(target, "AssetCategory"), "copied category");
    EXPECT_EQ(test::field(target, "AssetAutoUnload"), "0");
    EXPECT_EQ(test::field(target, "AssetInternal"), "1");
    EXPECT_EQ(test::field(target, "AssetPrivate"), "0");
    source->deleteObject();
    target->deleteObject();
}
