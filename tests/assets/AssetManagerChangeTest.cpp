/*
 * Drives the asset manager through renames, deletes, refreshes and the life of the tags manifest.
 * Each test writes modules and asset declarations under the fixture's folder, loads them, makes
 * one change and then checks both sides: what the manager answers and what the files hold.
 * Renaming a declaration and renaming the references to it are two separate calls, and the tests
 * that rewrite references run compileReferencedAssets first. Log messages are compared to the
 * letter, and in the delete test their order shows the order of the work.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/assetBase.h"
#include "assets/assetFieldTypes.h"
#include "assets/assetManagerFixture.h"
#include "assets/assetTagsManifest.h"
#include "assets/exampleAsset.h"

namespace
{
namespace fs = std::filesystem;

class AssetManagerChangeTest : public test::AssetDatabaseTest
{
protected:
    /// Rock, and Grass that depends on it; a referencing file names Rock.
    void terrain(const std::string& tags = "")
    {
        // Only files are written here, so this comes before load("Terrain"). A non-empty tags
        // names the module's manifest file.
        module("Terrain", tags);
        asset("Terrain", "rock.asset.vrix", "AssetName=\"Rock\" Texture=\"@assetFile=rock.png\"");
        asset("Terrain", "grass.asset.vrix", "AssetName=\"Grass\" Under=\"@asset=Terrain:Rock\"");
        test::writeFile(mRoot / "Terrain/assets/rock.png", "png");
        // Ground and Sky are proper references. Twice has a second "=" and Bare has no prefix, so
        // they contain the same id without being references; a plain text replacement would
        // wrongly change them.
        test::writeFile(mRoot / "Terrain/refs/level.vrix",
                        "<ScriptObject Ground=\"@asset=Terrain:Rock\" Sky=\"@asset=Terrain:Grass\" "
                        "Twice=\"@asset=Terrain:Rock=x\" Bare=\"Terrain:Rock\" />\n");
    }
    // Returns the position of the first line equal to text, or the line count when there is none.
    // A result below lines().size() therefore means the line is there, and two results can be
    // compared for order.
    std::size_t indexOf(const test::LogCapture& log, const std::string& text) const
    {
        for (std::size_t i = 0; i < log.lines().size(); ++i)
            if (log.lines()[i].text == text)
                return i;
        return log.lines().size();
    }
};
} // namespace

TEST_F(AssetManagerChangeTest, RenameRewritesTheNameMovesTagsAndLeavesReferencesForTheSecondStep)
{
    terrain("tags.vrix");
    ModuleDefinition* module = load("Terrain");
    ASSERT_NE(module, nullptr);
    // Reads the module's reference files before anything is renamed; level.vrix is the one that
    // the second step rewrites.
    ASSERT_TRUE(mAssets->compileReferencedAssets(module));
    AssetTagsManifest* tags = mAssets->getAssetTags();
    ASSERT_NE(tags, nullptr);
    // Rock gets a tag before the rename, so the test can see whether it follows the id.
    tags->createTag("Rocks");
    ASSERT_TRUE(tags->tag("Terrain:Rock", "Rocks"));

    EXPECT_TRUE(mAssets->renameDeclaredAsset("Terrain:Rock", "Terrain:Stone"));
    const std::string declared = test::readText(mRoot / "Terrain/assets/rock.asset.vrix");
    EXPECT_NE(declared.find("AssetName=\"Stone\""), std::string::npos) << declared;
    // The old id is gone at once; no alias leads from it to the new one.
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Rock"), nullptr);
    const AssetDefinition* stone = mAssets->lookupDefinition("Terrain:Stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_STREQ(stone->mAssetName.c_str(), "Stone");
    EXPECT_TRUE(tags->hasTag("Terrain:Stone", "Rocks"));
    // The tag has moved rather than been copied: nothing is left under the old id.
    EXPECT_EQ(tags->getAssetTagCount("Terrain:Rock"), 0u);
    // The test never saves the manifest, so finding the new id in its file shows that the rename
    // does so itself.
    EXPECT_NE(test::readText(mRoot / "Terrain/tags.vrix").find("Terrain:Stone"), std::string::npos);
    // Grass's dependency follows the new id.
    EXPECT_EQ(mAssets->dependenciesOf("Terrain:Grass"),
              std::vector<InternedString>{StringTable::get().insert("Terrain:Stone")});

    // Between the two steps level.vrix still names an id that is no longer declared. A caller has
    // to make the second call to bring such files up to date.
    EXPECT_NE(test::readText(mRoot / "Terrain/refs/level.vrix").find("@asset=Terrain:Rock"),
              std::string::npos);
    // The same pair of ids as before, though by now only the target is declared.
    EXPECT_TRUE(mAssets->renameReferencedAsset("Terrain:Rock", "Terrain:Stone"));
    const std::string level = test::readText(mRoot / "Terrain/refs/level.vrix");
    EXPECT_NE(level.find("Ground=\"@asset=Terrain:Stone\""), std::string::npos) << level;
    EXPECT_NE(level.find("Sky=\"@asset=Terrain:Grass\""), std::string::npos) << level;
    // Values with no or several "=" are not references: they stay as written.
    EXPECT_NE(level.find("Twice=\"@asset=Terrain:Rock=x\""), std::string::npos) << level;
    EXPECT_NE(level.find("Bare=\"Terrain:Rock\""), std::string::npos) << level;
}

TEST_F(AssetManagerChangeTest, RenameRefusesBadIdsBeforeChangingAnything)
{
    terrain();
    load("Terrain");
    auto* loose = new ExampleAsset;
    // The id given to a private asset does not have the form of a module and a name, so the last
    // case below is refused for its format, not for being private.
    const std::string privateId = mAssets->addPrivateAsset(loose).c_str();
    const std::string prefix = "Asset Manager: Cannot rename declared asset Id '";
    // The reasons also show the order of the checks. "a" to "Terrain:X" is refused for its format
    // rather than for a changed module, so the format comes first. "terrain:GRASS" collides with
    // Terrain:Grass because ids are compared without regard to case.
    const struct
    {
        std::string from, to, reason;
    } cases[] = {
        {"Terrain:Rock", "Sky:Rock", "the module Id cannot be changed."},
        {"a", "Terrain:X", "source asset Id is not the correct format."},
        {"a:b:c", "Terrain:X", "source asset Id is not the correct format."},
        {"", "Terrain:X", "source asset Id is not the correct format."},
        {"Terrain:Rock", "a:b:c", "target asset Id is not the correct format."},
        {"Terrain:Mud", "Terrain:X", "source asset Id is not declared."},
        {"Terrain:Rock", "terrain:GRASS", "target asset Id is already declared."},
        {privateId, "Terrain:X", "source asset Id is not the correct format."},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        EXPECT_FALSE(mAssets->renameDeclaredAsset(c.from.c_str(), c.to.c_str())) << c.from << " " << c.to;
        // The message prints ids as the string table spells them, which is the case seen first.
        // The expected text goes through the table too, or "terrain:GRASS" might not match. An
        // empty id stays empty.
        const std::string from = c.from.empty() ? "" : StringTable::get().insert(c.from.c_str()).c_str();
        const std::string to = StringTable::get().insert(c.to.c_str()).c_str();
        EXPECT_TRUE(test::warned(log, prefix + from + "' to asset Id '" + to + "' as " + c.reason)) << c.from;
    }
    // After all the refusals Rock is still declared and its file still has the old name.
    EXPECT_NE(mAssets->lookupDefinition("Terrain:Rock"), nullptr);
    EXPECT_NE(test::readText(mRoot / "Terrain/assets/rock.asset.vrix").find("\"Rock\""), std::string::npos);
    // References cannot be moved to an id that nothing declares; the call fails and level.vrix
    // keeps the old one.
    EXPECT_FALSE(mAssets->renameReferencedAsset("Terrain:Rock", "Terrain:Nowhere"));
    EXPECT_NE(test::readText(mRoot / "Terrain/refs/level.vrix").find("@asset=Terrain:Rock"),
              std::string::npos);
}

TEST_F(AssetManagerChangeTest, RenamingAPrivateAssetIsRefused)
{
    terrain();
    load("Terrain");
    AssetDefinition* rock = mAssets->lookupDefinition("Terrain:Rock");
    ASSERT_NE(rock, nullptr);
    // The flag is set on the definition itself because a private asset's own id would already fail
    // the format check. Only this way is the check for privacy reached.
    rock->mAssetPrivate = true;
    test::LogCapture log;
    EXPECT_FALSE(mAssets->renameDeclaredAsset("Terrain:Rock", "Terrain:Stone"));
    EXPECT_TRUE(test::warned(log, "Asset Manager: Cannot rename declared asset Id 'Terrain:Rock' to asset Id "
                                  "'Terrain:Stone' as the source asset is private."));
    // Put back so that the fixture's teardown meets Rock as the declared asset it is.
    rock->mAssetPrivate = false;
}

TEST_F(AssetManagerChangeTest, DeleteWithDependantsEmptiesReferencesAndRemovesFiles)
{
    terrain();
    ModuleDefinition* module = load("Terrain");
    ASSERT_TRUE(mAssets->compileReferencedAssets(module));
    // The messages that show the order of the steps are informational, so echoing is on just for
    // the delete.
    mAssets->setEchoInfo(true);
    test::LogCapture log;
    // The first flag asks for the loose files to be deleted, the second for the assets that depend
    // on this one.
    EXPECT_TRUE(mAssets->deleteAsset("Terrain:Rock", true, true));
    mAssets->setEchoInfo(false);

    const std::size_t dependant =
        indexOf(log, "Asset Manager: Deleting Asset Id 'Terrain:Rock' dependant of 'Terrain:Grass.'");
    const std::size_t grassDone = indexOf(log, "Asset Manager: Finished deleting Asset Id 'Terrain:Grass'.");
    const std::size_t references =
        indexOf(log, "Asset Manager: Removing Asset Id 'Terrain:Rock' references from "
                     "file '" +
                         full("Terrain/refs/level.vrix") + "'");
    // A missing line gets the line count as its position, so this chain proves presence as well as
    // order: Grass is completely deleted before the references to Rock are removed.
    ASSERT_LT(dependant, log.lines().size());
    EXPECT_LT(dependant, grassDone);
    EXPECT_LT(grassDone, references);
    EXPECT_LT(references, log.lines().size());

    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Rock"), nullptr);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Grass"), nullptr);
    EXPECT_FALSE(fs::exists(mRoot / "Terrain/assets/rock.asset.vrix"));
    EXPECT_FALSE(fs::exists(mRoot / "Terrain/assets/grass.asset.vrix"));
    // rock.png is Rock's loose file and goes only because the first flag was set.
    EXPECT_FALSE(fs::exists(mRoot / "Terrain/assets/rock.png"));
    const std::string level = test::readText(mRoot / "Terrain/refs/level.vrix");
    // The closing quote in the search text matters. Without it the search would find
    // "@asset=Terrain:Rock=x", which has to stay.
    EXPECT_EQ(level.find("@asset=Terrain:Rock\""), std::string::npos) << level;
    EXPECT_EQ(level.find("Terrain:Grass"), std::string::npos) << level;
    EXPECT_NE(level.find("Twice=\"@asset=Terrain:Rock=x\""), std::string::npos) << level;
}

TEST_F(AssetManagerChangeTest, DeleteWithoutLooseFilesKeepsThemAndUnknownIdsFail)
{
    terrain();
    load("Terrain");
    EXPECT_TRUE(mAssets->deleteAsset("Terrain:Rock", false, false));
    EXPECT_TRUE(fs::exists(mRoot / "Terrain/assets/rock.png"));
    EXPECT_FALSE(fs::exists(mRoot / "Terrain/assets/rock.asset.vrix"));
    // Grass survives and keeps its dependency, which now points at an id that no longer exists.
    EXPECT_NE(mAssets->lookupDefinition("Terrain:Grass"), nullptr);
    EXPECT_TRUE(mAssets->dependenciesOf("Terrain:Grass").size() == 1u);

    test::LogCapture log;
    // The same id a second time: the call fails with a warning, whatever the flags.
    EXPECT_FALSE(mAssets->deleteAsset("Terrain:Rock", true, true));
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: Failed to delete asset Id 'Terrain:Rock' as it does not exist."));
}

TEST_F(AssetManagerChangeTest, LooseFilesOutsideTheModuleFolderAreNeverDeleted)
{
    module("Terrain");
    test::writeFile(mRoot / "outside.txt", "keep");
    test::writeFile(mRoot / "elsewhere/victim.txt", "keep");
    test::writeFile(mRoot / "Terrain/assets/inside.txt", "go");
    // The link lies inside the module's folder but leads out of it, so comparing the path's text
    // alone would take victim.txt for a file of the module.
    fs::create_directory_symlink(mRoot / "elsewhere", mRoot / "Terrain/assets/link");
    // Four ways to name a file: A climbs out, B gives the full path, C goes through the link and D
    // stays inside. From Terrain/assets, "../../outside.txt" leads to the root, so A and B mean
    // the same file.
    asset("Terrain", "rock.asset.vrix",
          "AssetName=\"Rock\" A=\"@assetFile=../../outside.txt\" B=\"@assetFile=" + full("outside.txt") +
              "\" C=\"@assetFile=link/victim.txt\" D=\"@assetFile=inside.txt\"");
    load("Terrain");
    // All four are recorded when the module loads; the outside ones are refused only on deletion.
    ASSERT_EQ(mAssets->lookupDefinition("Terrain:Rock")->mLooseFiles.size(), 4u);

    test::LogCapture log;
    // One refused file makes the result false, but the work goes on: inside.txt is deleted all the
    // same.
    EXPECT_FALSE(mAssets->deleteAsset("Terrain:Rock", true, false));
    EXPECT_TRUE(fs::exists(mRoot / "outside.txt"));
    EXPECT_TRUE(fs::exists(mRoot / "elsewhere/victim.txt"));
    EXPECT_FALSE(fs::exists(mRoot / "Terrain/assets/inside.txt"));
    EXPECT_TRUE(test::warned(log, "Asset Manager: Failed to delete the loose file '" + full("outside.txt") +
                                      "' while deleting asset Id 'Terrain:Rock'."));
    // The warning gives the path as reached through the link, not the place the link leads to.
    EXPECT_TRUE(test::warned(log, "Asset Manager: Failed to delete the loose file '" +
                                      full("Terrain/assets/link/victim.txt") +
                                      "' while deleting asset Id 'Terrain:Rock'."));
    // The declaration itself goes: the refusal concerns the outside files only.
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Rock"), nullptr);
}

TEST_F(AssetManagerChangeTest, DependencyCyclesEndInDeleteAndRefresh)
{
    module("Terrain");
    // A and B depend on each other, so following dependants without noting those already visited
    // would never end. That the calls below return at all is part of the check.
    asset("Terrain", "a.asset.vrix", "AssetName=\"A\" Other=\"@asset=Terrain:B\"");
    asset("Terrain", "b.asset.vrix", "AssetName=\"B\" Other=\"@asset=Terrain:A\"");
    load("Terrain");
    // Both assets are loaded before the refresh, so it has an object to work on at either end of
    // the cycle.
    ASSERT_NE(mAssets->acquireAsset("Terrain:A"), nullptr);
    ASSERT_NE(mAssets->acquireAsset("Terrain:B"), nullptr);
    EXPECT_TRUE(mAssets->refreshAsset("Terrain:A"));
    EXPECT_EQ(mAssets->dependenciesOf("Terrain:A").size(), 1u);
    EXPECT_EQ(mAssets->dependenciesOf("Terrain:B").size(), 1u);
    // Deleting A takes its dependant B along, and B's own dependant is A again. One call has to
    // remove both and still succeed.
    EXPECT_TRUE(mAssets->deleteAsset("Terrain:A", false, true));
    EXPECT_TRUE(mAssets->declaredAssetIds().empty());
}

TEST_F(AssetManagerChangeTest, RefreshWritesTheObjectOverItsFileAndReadsNewDependencies)
{
    terrain();
    load("Terrain");
    AssetBase* rock = mAssets->acquireAsset("Terrain:Rock");
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(mAssets->acquireAsset("Terrain:Grass"), nullptr);
    // The file is changed behind the manager's back. "Edited" exists only in the file and "Needs"
    // only in the object, so the text after the refresh shows which side won: the object.
    test::writeFile(mRoot / "Terrain/assets/rock.asset.vrix",
                    "<ExampleAsset AssetName=\"Rock\" Edited=\"1\" />\n");
    rock->setDataField(StringTable::get().insert("Needs"), nullptr, "@asset=Terrain:Moss");

    mAssets->setEchoInfo(true);
    test::LogCapture log;
    // The id is given in lower case and still finds Terrain:Rock.
    EXPECT_TRUE(mAssets->refreshAsset("terrain:rock"));
    mAssets->setEchoInfo(false);
    const std::string written = test::readText(mRoot / "Terrain/assets/rock.asset.vrix");
    EXPECT_EQ(written.find("Edited"), std::string::npos) << written;
    EXPECT_NE(written.find("@asset=Terrain:Moss"), std::string::npos) << written;
    // The dependencies come from what was just written. Moss is listed although no asset of that
    // name is declared, so the list holds ids as named, not assets found.
    EXPECT_EQ(mAssets->dependenciesOf("Terrain:Rock"),
              std::vector<InternedString>{StringTable::get().insert("Terrain:Moss")});
    // Grass depends on Rock: it was refreshed too.
    EXPECT_LT(indexOf(log, "Asset Manager: Started refreshing Asset Id 'Terrain:Grass'..."),
              log.lines().size());

    log.clear();
    EXPECT_FALSE(mAssets->refreshAsset("Terrain:Nothing"));
    EXPECT_TRUE(test::warned(
        log, "Asset Manager: Failed to refresh asset Id 'Terrain:Nothing' as it does not exist."));
}

TEST_F(AssetManagerChangeTest, RefreshTellsPointersAtTheAssetAndAtItsDependants)
{
    // Notes the id of each pointer it is told about, in the order of the calls, so that repeats
    // show too.
    struct Counter : AssetPtrCallback
    {
        std::vector<std::string> seen;
        void onAssetRefreshed(AssetPtrBase* assetPtr) override
        {
            seen.emplace_back(assetPtr->getAssetId().c_str());
        }
    } counter;
    terrain();
    load("Terrain");
    ASSERT_NE(mAssets->acquireAsset("Terrain:Rock"), nullptr);
    ASSERT_NE(mAssets->acquireAsset("Terrain:Grass"), nullptr);
    // Two pointers at the assets concerned, one at an unrelated id and one with no id at all; the
    // last two must never be told.
    AssetPtrBase rock, grass, sky, none;
    rock.setAssetId("Terrain:Rock");
    grass.setAssetId("Terrain:Grass");
    sky.setAssetId("Sky:Clouds");
    // The manager is given the addresses of local pointers and of a local callback, so each has to
    // be unregistered before the test returns.
    for (AssetPtrBase* pointer : {&rock, &grass, &sky, &none})
        mAssets->registerAssetPtrRefreshNotify(pointer, &counter);

    // Grass depends on Rock: told for Rock's refresh, then for its own.
    EXPECT_TRUE(mAssets->refreshAsset("Terrain:Rock"));
    EXPECT_EQ(counter.seen, (std::vector<std::string>{"Terrain:Rock", "Terrain:Grass", "Terrain:Grass"}));

    counter.seen.clear();
    // With the pointer at Grass unregistered, only Rock's notice is left of the three seen before.
    mAssets->unregisterAssetPtrRefreshNotify(&grass);
    EXPECT_TRUE(mAssets->refreshAsset("Terrain:Rock"));
    EXPECT_EQ(counter.seen, std::vector<std::string>{"Terrain:Rock"});
    for (AssetPtrBase* pointer : {&rock, &sky, &none})
        mAssets->unregisterAssetPtrRefreshNotify(pointer);
}

TEST_F(AssetManagerChangeTest, AMissingManifestIsCreatedEmptyAndSavedOnUnloadOfItsModuleOnly)
{
    // Both modules name a manifest, but the manager holds only one at a time, and the module
    // loaded first provides it.
    terrain("tags.vrix");
    module("Sky", "skytags.vrix");
    ModuleDefinition* terrainModule = load("Terrain");
    ASSERT_NE(terrainModule, nullptr);
    // Loading the module creates the missing file straight away; nothing has been saved
    // explicitly.
    EXPECT_TRUE(fs::exists(mRoot / "Terrain/tags.vrix"));
    AssetTagsManifest* tags = mAssets->getAssetTags();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->getTagCount(), 0u);
    const std::string empty = test::readText(mRoot / "Terrain/tags.vrix");
    // With no tags and no tagged assets, neither of the two sections is written.
    EXPECT_EQ(empty.find("AssetTagsManifest.Tags"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("AssetTagsManifest.Assets"), std::string::npos) << empty;

    test::LogCapture log;
    load("Sky");
    EXPECT_TRUE(test::warned(
        log,
        "Asset Manager: Cannot load asset tags manifest from module 'Sky_1_0' as one is already loaded."));
    // Sky is refused before its manifest is touched, so no file is created for it.
    EXPECT_FALSE(fs::exists(mRoot / "Sky/skytags.vrix"));

    // This tag exists only in memory for now. It has to survive the unloading of Sky and reach the
    // file when Terrain goes.
    tags->createTag("Trees");
    EXPECT_TRUE(mModules->unloadExplicit("Sky"));
    // The manifest belongs to Terrain, so unloading Sky leaves the same object in place.
    EXPECT_EQ(mAssets->getAssetTags(), tags);
    EXPECT_FALSE(fs::exists(mRoot / "Sky/skytags.vrix"));

    // Unloading the owner saves the manifest and drops it. From here on the pointer tags must not
    // be used.
    EXPECT_TRUE(mModules->unloadExplicit("Terrain"));
    EXPECT_EQ(mAssets->getAssetTags(), nullptr);
    EXPECT_NE(test::readText(mRoot / "Terrain/tags.vrix").find("Name=\"Trees\""), std::string::npos);

    log.clear();
    // With no manifest loaded both calls fail, each with its own warning.
    EXPECT_FALSE(mAssets->saveAssetTags());
    EXPECT_FALSE(mAssets->restoreAssetTags());
    EXPECT_TRUE(test::warned(log, "Asset Manager: Failed to save asset tags manifest as one is not loaded."));
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: Cannot restore asset tags manifest as one is not already loaded."));
}

TEST_F(AssetManagerChangeTest, AFailedTagsSaveNamesThePathItWroteTo)
{
    // The module names its manifest by a native path, which the expansion
    // puts on the engine's drive.
    const std::string native = (mRoot / "Tagged/tags.vrix").string();
    // The module file is written by hand because the manifest's path has to go in as a full native
    // path.
    test::writeFile(mRoot / "Tagged/module.vrix",
                    "<ModuleDefinition ModuleId=\"Tagged\" VersionId=\"1\" AssetTagsManifest=\"" + native +
                        "\" />\n");
    ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / "Tagged").string(), "1"}), "1");
    ASSERT_NE(load("Tagged"), nullptr);
    ASSERT_TRUE(fs::exists(native));
    // A folder takes the place of the manifest file, so opening it for writing fails.
    fs::remove(native);
    fs::create_directories(native);
    test::LogCapture log;
    EXPECT_FALSE(mAssets->saveAssetTags());
    // The warning gives the expanded path on the engine's drive, not the native text from the
    // module file.
    EXPECT_TRUE(test::warned(log, "Asset Manager: Failed to save asset tags manifest '" +
                                      full("Tagged/tags.vrix") + "' from module 'Tagged_1_0'."));
    // Clears the path again before the fixture shuts down.
    fs::remove_all(native);
}

TEST_F(AssetManagerChangeTest, RestoreDropsUnsavedChangesAndReadsTheFileBack)
{
    terrain("tags.vrix");
    load("Terrain");
    AssetTagsManifest* tags = mAssets->getAssetTags();
    ASSERT_NE(tags, nullptr);
    tags->createTag("Rocks");
    ASSERT_TRUE(tags->tag("Terrain:Rock", "Rocks"));
    ASSERT_TRUE(mAssets->saveAssetTags());
    // Created after the save, so this tag is in memory but not in the file.
    tags->createTag("Unsaved");

    EXPECT_TRUE(mAssets->restoreAssetTags());
    // The manifest is fetched again because the pointer from before the restore need not be valid
    // any more.
    AssetTagsManifest* restored = mAssets->getAssetTags();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isTag("Rocks"));
    EXPECT_FALSE(restored->isTag("Unsaved"));
    // The tagged asset comes back as well, and it is found by an id in another case.
    EXPECT_TRUE(restored->hasTag("terrain:rock", "Rocks"));
}

TEST_F(AssetManagerChangeTest, ARefreshThatCannotWriteItsFileFailsAndKeepsTheDependencies)
{
    terrain();
    load("Terrain");
    // Grass has to be loaded, since the refresh writes the live object to its file.
    ASSERT_NE(mAssets->acquireAsset("Terrain:Grass"), nullptr);
    // A folder where the declaration file was: nothing can be written there.
    fs::remove(mRoot / "Terrain/assets/grass.asset.vrix");
    fs::create_directory(mRoot / "Terrain/assets/grass.asset.vrix");

    test::LogCapture log;
    EXPECT_FALSE(mAssets->refreshAsset("Terrain:Grass"));
    EXPECT_TRUE(test::warned(
        log, "Asset Manager: Failed to refresh asset Id 'Terrain:Grass' as its declaration file '" +
                 full("Terrain/assets/grass.asset.vrix") + "' could not be written."));
    // The failed write ends the refresh before the dependencies are replaced, so Grass still has
    // the one read when the module was loaded.
    EXPECT_EQ(mAssets->dependenciesOf("Terrain:Grass"),
              std::vector<InternedString>{StringTable::get().insert("Terrain:Rock")});
    // A method without arguments takes extra ones and ignores them.
    EXPECT_EQ(test::callMethod(mAssets, {"getDeclaredAssetCount", "extra"}), "1");
}
