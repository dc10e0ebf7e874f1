/*
 * A manifest of named tags and the assets that carry them is exercised here through direct calls,
 * script calls, exported functions and files. The fixture loads a module with two assets before it
 * creates the manifest, because only declared asset ids can be tagged. A tag must also exist
 * before an asset can be given it. Several tests look at a pair from both ends, the assets of a
 * tag and the tags of an asset, since renaming or deleting a tag has to keep the two in step.
 */
#include <gtest/gtest.h>

#include <string>

#include "assets/assetManagerFixture.h"
#include "assets/assetTagsManifest.h"
#include "persistence/vrix/vrix.h"
#include "support/exportedFunction.h"

namespace
{
class AssetTagsManifestTest : public test::AssetDatabaseTest
{
protected:
    // Owned by the fixture and separate from the manifests that read() returns, which each test
    // deletes itself.
    AssetTagsManifest* mTags = nullptr;

    void SetUp() override
    {
        test::AssetDatabaseTest::SetUp();
        module("Terrain");
        // Rock and Pine are the only declared assets, so ids such as Terrain:Nothing and
        // Terrain:Ghost count as undeclared in the tests below.
        asset("Terrain", "rock.asset.vrix", "AssetName=\"Rock\"");
        asset("Terrain", "pine.asset.vrix", "AssetName=\"Pine\"");
        load("Terrain");
        mTags = new AssetTagsManifest;
        ASSERT_TRUE(mTags->addToSim());
    }
    void TearDown() override
    {
        // The manifest is deleted while the asset database it checks ids against still exists.
        mTags->deleteObject();
        test::AssetDatabaseTest::TearDown();
    }

    /// The manifest read back from XML text.
    AssetTagsManifest* read(const std::string& inner)
    {
        // Callers pass only the inner elements, and the root element is added here.
        test::writeFile(mRoot / "read.vrix", "<AssetTagsManifest>\n" + inner + "</AssetTagsManifest>\n");
        Vrix vrix;
        SimObject* object = vrix.read(full("read.vrix").c_str());
        auto* manifest = dynamic_cast<AssetTagsManifest*>(object);
        // An object of another class is deleted here because the caller gets null and could not
        // free it. A manifest that was read successfully belongs to the caller.
        if (object && !manifest)
            object->deleteObject();
        return manifest;
    }
};
} // namespace

TEST_F(AssetTagsManifestTest, TagNamesRespectCaseAssetIdsDoNot)
{
    // Creating a tag a second time changes nothing, while a different case makes a new tag: Rocks,
    // Rocks and rocks give 2 tags.
    mTags->createTag("Rocks");
    mTags->createTag("Rocks");
    mTags->createTag("rocks");
    EXPECT_EQ(mTags->getTagCount(), 2u);
    EXPECT_TRUE(mTags->tag("Terrain:Rock", "Rocks"));
    // Tagging again succeeds without adding a second pair, as the count of 1 below shows. The id
    // in capitals is taken for the same asset.
    EXPECT_TRUE(mTags->tag("TERRAIN:ROCK", "Rocks"));
    EXPECT_EQ(mTags->getAssetTagCount("terrain:rock"), 1u);
    EXPECT_TRUE(mTags->hasTag("terrain:ROCK", "Rocks"));
    // The tag rocks exists but was never given to Rock, so this is a plain no, unlike the unknown
    // tag at the end of the test, which also logs a warning.
    EXPECT_FALSE(mTags->hasTag("Terrain:Rock", "rocks"));

    test::LogCapture log;
    // An undeclared id is refused with the same message that reading a file gives for it.
    EXPECT_FALSE(mTags->tag("Terrain:Nothing", "Rocks"));
    EXPECT_TRUE(test::warned(log,
                             "AssetTagsManifest::onVrixCustomRead() - Ignoring asset Id 'Terrain:Nothing' "
                             "mapped to tag name 'Rocks' as it is not a declared asset Id."));
    EXPECT_FALSE(mTags->tag("Terrain:Rock", "Missing"));
    EXPECT_TRUE(test::warned(log,
                             "AssetTagsManifest: Cannot tag asset Id 'Terrain:Rock' with tag name 'Missing' "
                             "as tag name does not exist."));
    // Asset and tag both exist here, and the call fails only because they were never paired.
    EXPECT_FALSE(mTags->untag("Terrain:Pine", "Rocks"));
    EXPECT_TRUE(test::warned(log,
                             "AssetTagsManifest: Cannot untag asset Id 'Terrain:Pine' from tag name 'Rocks' "
                             "as the asset is not tagged with the tag name."));
    EXPECT_FALSE(mTags->hasTag("Terrain:Rock", "Missing"));
    EXPECT_TRUE(test::warned(log, "AssetTagsManifest: Cannot check if asset Id 'Terrain:Rock' has tag name "
                                  "'Missing' as tag name does not exist."));
}

TEST_F(AssetTagsManifestTest, AnAssetsTagsAreNewestFirstAndIndexesAreChecked)
{
    mTags->createTag("A");
    mTags->createTag("B");
    ASSERT_TRUE(mTags->tag("Terrain:Rock", "A"));
    ASSERT_TRUE(mTags->tag("Terrain:Rock", "B"));
    // B was added last and so has index 0, which pushes A to index 1.
    EXPECT_STREQ(mTags->getAssetTag("Terrain:Rock", 0), "B");
    EXPECT_STREQ(mTags->getAssetTag("Terrain:Rock", 1), "A");

    // With two tags the valid indexes are 0 and 1, so -1 and 2 lie just outside at either end.
    const struct
    {
        std::int32_t index;
        const char* warning;
    } cases[] = {
        {-1, "AssetTagsManifest: Asset tag index '-1' is out of bounds.  Asset tag count is '2'"},
        {2, "AssetTagsManifest: Asset tag index '2' is out of bounds.  Asset tag count is '2'"},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        EXPECT_STREQ(mTags->getTag(c.index), "");
        EXPECT_STREQ(mTags->getAssetTag("Terrain:Rock", c.index), "");
        // getTag and getAssetTag each log the warning once. The texts are identical because the
        // manifest holds two tags and Rock carries two.
        EXPECT_EQ(test::countLines(log, c.warning), 2u) << c.index;
    }
    test::LogCapture log;
    // Pine has no tags, so even index 0 is out of bounds.
    EXPECT_STREQ(mTags->getAssetTag("Terrain:Pine", 0), "");
    EXPECT_TRUE(test::warned(
        log, "AssetTagsManifest: Asset tag index '0' is out of bounds.  Asset tag count is '0'"));

    EXPECT_TRUE(mTags->untag("Terrain:Rock", "B"));
    // With the newest tag gone, the older one moves down to index 0.
    EXPECT_STREQ(mTags->getAssetTag("Terrain:Rock", 0), "A");
    // Deleting a tag also takes it off the assets that carried it, so Rock's count falls to 0. A
    // second delete finds nothing and returns false.
    EXPECT_TRUE(mTags->deleteTag("A"));
    EXPECT_EQ(mTags->getAssetTagCount("Terrain:Rock"), 0u);
    EXPECT_FALSE(mTags->deleteTag("A"));
}

TEST_F(AssetTagsManifestTest, RenameTagOntoATagThatHoldsSomeAssetsKeepsEachOnce)
{
    mTags->createTag("Old");
    mTags->createTag("New");
    ASSERT_TRUE(mTags->tag("Terrain:Rock", "Old"));
    ASSERT_TRUE(mTags->tag("Terrain:Pine", "Old"));
    ASSERT_TRUE(mTags->tag("Terrain:Rock", "New"));
    // Old holds Rock and Pine, and New already holds Rock. The merge must give New two assets
    // instead of three, and Rock one tag instead of two.
    EXPECT_TRUE(mTags->renameTag("Old", "New"));
    EXPECT_FALSE(mTags->isTag("Old"));
    const AssetTagsManifest::AssetTag* tag = mTags->findTag("New");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->mAssets.size(), 2u);
    EXPECT_EQ(mTags->getAssetTagCount("Terrain:Rock"), 1u);
    EXPECT_EQ(mTags->getAssetTagCount("Terrain:Pine"), 1u);

    test::LogCapture log;
    // Renaming a tag to itself is refused with a warning and is not treated as a successful
    // change.
    EXPECT_FALSE(mTags->renameTag("New", "New"));
    EXPECT_TRUE(
        test::warned(log, "AssetTagsManifest: Cannot rename tag 'New' to tag 'New' as they are the same."));
    EXPECT_FALSE(mTags->renameTag("Gone", "X"));
    EXPECT_TRUE(test::warned(log, "AssetTagsManifest: Cannot rename tag 'Gone' as it does not exist."));

    // Saved and read back: every pair under the new name.
    Vrix vrix;
    ASSERT_TRUE(vrix.write(mTags, full("saved.vrix").c_str()));
    const std::string saved = test::readText(mRoot / "saved.vrix");
    // The search includes the quotes, so it matches Old only as a whole attribute value.
    EXPECT_EQ(saved.find("\"Old\""), std::string::npos) << saved;
    SimObject* object = vrix.read(full("saved.vrix").c_str());
    auto* copy = dynamic_cast<AssetTagsManifest*>(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->hasTag("Terrain:Rock", "New"));
    EXPECT_TRUE(copy->hasTag("Terrain:Pine", "New"));
    copy->deleteObject();
}

TEST_F(AssetTagsManifestTest, ReadingDropsBrokenEntriesOneByOne)
{
    test::LogCapture log;
    // One tag and one pair survive. In the first block the entry without a Name is dropped with a
    // warning, and the Junk element is passed over. In the second block only the first pair is
    // complete: the others name an unknown tag or an undeclared asset, or lack AssetId or Name.
    AssetTagsManifest* manifest = read("    <AssetTagsManifest.Tags>\n"
                                       "        <Tag Name=\"Rocks\" />\n"
                                       "        <Tag Other=\"x\" />\n"
                                       "        <Junk Name=\"Ignored\" />\n"
                                       "    </AssetTagsManifest.Tags>\n"
                                       "    <AssetTagsManifest.Assets>\n"
                                       "        <Tag AssetId=\"Terrain:Rock\" Name=\"Rocks\" />\n"
                                       "        <Tag AssetId=\"Terrain:Pine\" Name=\"Trees\" />\n"
                                       "        <Tag AssetId=\"Terrain:Ghost\" Name=\"Rocks\" />\n"
                                       "        <Tag Name=\"Rocks\" />\n"
                                       "        <Tag AssetId=\"Terrain:Pine\" />\n"
                                       "    </AssetTagsManifest.Assets>\n");
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->getTagCount(), 1u);
    EXPECT_TRUE(manifest->hasTag("Terrain:Rock", "Rocks"));
    EXPECT_EQ(manifest->getAssetTagCount("Terrain:Pine"), 0u);
    EXPECT_EQ(manifest->getAssetTagCount("Terrain:Ghost"), 0u);
    // One of the two lines comes from the Tags block and the other from the Assets block, as both
    // use the same message.
    EXPECT_EQ(test::countLines(log, "AssetTagsManifest::onVrixCustomRead() - Could not find 'Name' field."),
              2u);
    EXPECT_TRUE(test::warned(log, "AssetTagsManifest::onVrixCustomRead() - Could not find 'AssetId' field."));
    EXPECT_TRUE(test::warned(log,
                             "AssetTagsManifest: Cannot tag asset Id 'Terrain:Pine' with tag name 'Trees' as "
                             "tag name does not exist."));
    EXPECT_TRUE(
        test::warned(log, "AssetTagsManifest::onVrixCustomRead() - Ignoring asset Id 'Terrain:Ghost' mapped "
                          "to tag name 'Rocks' as it is not a declared asset Id."));
    manifest->deleteObject();

    // Without "Tags" the pairs are not read at all.
    log.clear();
    manifest = read("    <AssetTagsManifest.Assets>\n"
                    "        <Tag AssetId=\"Terrain:Rock\" Name=\"Rocks\" />\n"
                    "    </AssetTagsManifest.Assets>\n");
    // The manifest object is still created, only without tags or pairs.
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->getTagCount(), 0u);
    EXPECT_EQ(manifest->getAssetTagCount("Terrain:Rock"), 0u);
    manifest->deleteObject();
}

TEST_F(AssetTagsManifestTest, ScriptMethodsCheckTheirArgumentCounts)
{
    // The name may be left out, and that creates a tag whose name is empty. The next call finds
    // it, and it is one of the 2 tags counted below.
    EXPECT_EQ(test::callMethod(mTags, {"createTag"}), "");
    EXPECT_EQ(test::callMethod(mTags, {"isTag", ""}), "1");
    EXPECT_EQ(test::callMethod(mTags, {"createTag", "Trees"}), "");
    // Arguments beyond those a method takes are ignored.
    EXPECT_EQ(test::callMethod(mTags, {"getTagCount", "extra", "ignored"}), "2");
    EXPECT_EQ(test::callMethod(mTags, {"tag", "Terrain:Pine", "Trees"}), "1");
    EXPECT_EQ(test::callMethod(mTags, {"getAssetTag", "Terrain:Pine", "0"}), "Trees");
    EXPECT_EQ(test::callMethod(mTags, {"getAssetTagCount", "Terrain:Pine"}), "1");
    // Text that is not a number is read as index 0.
    EXPECT_EQ(test::callMethod(mTags, {"getTag", "x"}), mTags->getTag(0));

    test::LogCapture log;
    // With the new name missing the call does nothing, and Trees keeps both its name and its
    // asset.
    EXPECT_EQ(test::callMethod(mTags, {"renameTag", "Trees"}), "");
    EXPECT_TRUE(mTags->isTag("Trees"));
    EXPECT_EQ(test::callMethod(mTags, {"hasTag", "Terrain:Pine", "Trees"}), "1");
}

TEST_F(AssetTagsManifestTest, ExportsRefuseBeforeTheEngineIsInitialisedExceptCreate)
{
    using IsTag = test::MethodExport<bool(AssetTagsManifest*, const char16_t*)>;
    using Create = AssetTagsManifest* (*)();
    const auto isTag = IsTag("fnAssetTagsManifest_isTag");
    const auto create = test::exportedFunction<Create>("fnAssetTagsManifest_create");
    ASSERT_NE(isTag, nullptr);
    ASSERT_NE(create, nullptr);
    // The tag exists, so the false below can only come from the refusal and not from the lookup.
    mTags->createTag("Rocks");
    test::LogCapture log;
    EXPECT_FALSE(isTag(mTags, u"Rocks"));
    EXPECT_EQ(
        test::countLines(log, "EngineAPI: Engine not initialized when calling AssetTagsManifest::isTag"), 1u);
    // Creation is exempt from the check, and the new object is already registered when it comes
    // back.
    AssetTagsManifest* made = create();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isProperlyAdded());
    made->deleteObject();
}
