/*
 * Checks the asset manager against module folders written to disk. Typically a test writes a
 * module definition and some XML asset files, loads the module so that the asset manager declares
 * what it finds, then acquires, releases or unloads and looks at counts, records and captured log
 * lines. The fixture holds one module manager and one asset manager, and the helpers for writing
 * files, scanning and loading work on that pair. Files have to be on disk before the step that
 * reads them, and a log capture has to exist before the step whose warnings it should see. Two
 * asset subclasses near the end let a test step into loading and count refreshes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/assetBase.h"
#include "assets/assetManager.h"
#include "assets/assetTestSupport.h"
#include "assets/exampleAsset.h"
#include "console/sim/simObjectRef.h"
#include "module/moduleManager.h"

namespace
{
namespace fs = std::filesystem;

class AssetManagerTest : public ::testing::Test
{
protected:
    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // drive, engine and kernel are alive for the whole life of both managers.
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("assetmanager");
    ModuleManager* mModules = nullptr;
    AssetManager* mAssets = nullptr;

    void SetUp() override
    {
        mModules = new ModuleManager;
        ASSERT_TRUE(mModules->addToSim());
        mModules->setEchoInfo(false);
        mAssets = new AssetManager;
        ASSERT_TRUE(mAssets->addToSim());
        // This link is how loading and unloading a module reaches the asset manager: the tests
        // then call only the module manager and expect assets to appear or vanish. It goes by the
        // object's id string, so it comes after the asset manager has been added to the sim.
        mModules->addNotifications(mAssets->getIdString());
    }
    void TearDown() override
    {
        mModules->deleteObject();
        mAssets->deleteObject();
        // The folder goes last, when both managers that worked on its files have been deleted.
        fs::remove_all(mRoot);
    }

    // Gives the drive-prefixed form in which the asset manager reports paths: "Terrain/assets"
    // becomes "c:", the root, then "/Terrain/assets". Expected paths and messages are built with
    // it, while files are written through plain mRoot paths.
    std::string full(const std::string& relative = "") const { return "c:" + (mRoot / relative).string(); }

    /// A module folder whose definition declares the assets of its "assets" folder.
    void module(const std::string& folder, const std::string& id, const std::string& extension = "asset.vrix")
    {
        // Version 1 here must match the version that load() looks up. Recurse is false, so only
        // files directly in "assets" count as declared.
        test::writeFile(mRoot / folder / "module.vrix",
                        "<ModuleDefinition ModuleId=\"" + id +
                            "\" VersionId=\"1\">\n"
                            "    <DeclaredAssets Path=\"assets\" Extension=\"" +
                            extension +
                            "\" Recurse=\"false\" />\n"
                            "</ModuleDefinition>\n");
        // The last argument is "1" when the path is the module's own folder; the test that scans a
        // parent of several modules passes "0". A failed ASSERT leaves only this helper, and the
        // calling test carries on.
        ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / folder).string(), "1"}), "1");
    }

    /// A declaration file: root class, root attributes, inner XML.
    void asset(const std::string& file, const std::string& attributes, const std::string& inner = "",
               const std::string& className = "ExampleAsset")
    {
        // Attributes are pasted in as raw XML, so callers escape their own quotes. With no inner
        // text the root closes itself; otherwise the inner text stands between an opening and a
        // closing tag and should bring its own line breaks.
        std::string text = "<" + className + " " + attributes;
        text += inner.empty() ? " />\n" : ">\n" + inner + "</" + className + ">\n";
        test::writeFile(mRoot / file, text);
    }

    // Loading is what makes the asset manager read the declared files, so asset() calls belong
    // before it. A failed load is only recorded and the lookup still runs, so the result may be
    // null and callers that use it check first.
    ModuleDefinition* load(const char* id)
    {
        EXPECT_TRUE(mModules->loadExplicit(id, 0));
        return mModules->lookupModule(id, 1);
    }
};
} // namespace

// Follows one module from load to unload. An asset id is the module id, a colon and the AssetName,
// and lookups ignore case: "terrain:rock" finds the record stored as "Terrain:Rock".
TEST_F(AssetManagerTest, LoadedModuleDeclaresTheAssetsOfItsFolderAndUnloadingRemovesThem)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/rock.asset.vrix",
          "AssetName=\"Rock\" AssetDescription=\"Stone\" AssetInternal=\"true\"");
    // The upper-case extension must still match "asset.vrix". The next two files must not be
    // picked up: one lies in a subfolder of a non-recursive declaration, the other ends in "vrix"
    // without the "asset" part.
    asset("Terrain/assets/Grass.ASSET.VRIX", "AssetName=\"Grass\"");
    asset("Terrain/assets/sub/deep.asset.vrix", "AssetName=\"Deep\"");
    asset("Terrain/assets/other.vrix", "AssetName=\"Other\"");

    ModuleDefinition* terrain = load("Terrain");
    ASSERT_NE(terrain, nullptr);
    AssetDefinition* rock = mAssets->lookupDefinition("terrain:rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(rock->mAssetId.c_str(), "Terrain:Rock");
    EXPECT_STREQ(rock->mAssetType.c_str(), "ExampleAsset");
    EXPECT_STREQ(rock->mAssetDescription.c_str(), "Stone");
    EXPECT_TRUE(rock->mAssetInternal);
    EXPECT_EQ(rock->mModuleDefinition, terrain);
    EXPECT_EQ(rock->mAssetFilePath,
              StringTable::get().insert(full("Terrain/assets/rock.asset.vrix").c_str()));
    EXPECT_NE(mAssets->lookupDefinition("Terrain:Grass"), nullptr);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Deep"), nullptr);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Other"), nullptr);
    // Rock and Grass, out of the four files written.
    EXPECT_EQ(terrain->getModuleAssets().size(), 2u);

    // The terrain pointer is used again after this, so the definition object has to outlive the
    // unloading of its module. The asset manager's catalogue and the module's own list must both
    // end up empty.
    EXPECT_TRUE(mModules->unloadExplicit("Terrain"));
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Rock"), nullptr);
    EXPECT_TRUE(mAssets->declaredAssetIds().empty());
    EXPECT_TRUE(terrain->getModuleAssets().empty());
}

// One bad file must not stop the scan: of six files, four are faulty in different ways, and the
// valid one that is listed last here still has to be declared.
TEST_F(AssetManagerTest, ScanWarnsAboutBadDeclarationsAndGoesOn)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/a.asset.vrix", "AssetName=\"Rock\"");
    asset("Terrain/assets/b.asset.vrix", "AssetName=\"Rock\"");
    asset("Terrain/assets/c.asset.vrix", "AssetDescription=\"nameless\"");
    test::writeFile(mRoot / "Terrain/assets/d.asset.vrix", "<ExampleAsset AssetName=\"Broken\"");
    // The length is passed because the text holds a zero byte: built from the bare literal, the
    // string would end after two bytes instead of eleven.
    test::writeFile(mRoot / "Terrain/assets/e.asset.vrix", std::string("\x01\x02\x00\xff binary", 11));
    asset("Terrain/assets/f.asset.vrix", "AssetName=\"Fine\"");

    // Capturing starts before load(), since the warnings come out during the scan that loading
    // sets off.
    test::LogCapture log;
    load("Terrain");
    const std::string assets = full("Terrain/assets");
    // The listing order decides which of the two is kept.
    const AssetDefinition* rock = mAssets->lookupDefinition("Terrain:Rock");
    ASSERT_NE(rock, nullptr);
    const std::string kept = rock->mAssetFilePath.c_str();
    const std::string a = assets + "/a.asset.vrix";
    const std::string b = assets + "/b.asset.vrix";
    ASSERT_TRUE(kept == a || kept == b) << kept;
    // The warning names the rejected file first and the kept one second, so the expected text is
    // put together from whichever file won.
    EXPECT_TRUE(test::warned(
        log, "Asset Manager: Encountered asset Id 'Terrain:Rock' in asset file '" + (kept == a ? b : a) +
                 "' but it conflicts with existing asset Id in asset file '" + kept + "'."));
    // A file without an AssetName is well-formed XML, so it gets a different message from the two
    // files below, which cannot be parsed at all.
    EXPECT_TRUE(test::warned(log, "Asset Manager: Parsed file '" + assets +
                                      "/c.asset.vrix' but did not encounter "
                                      "an asset."));
    EXPECT_TRUE(test::warned(log, "Asset Manager: Failed to parse file containing asset declaration: '" +
                                      assets + "/d.asset.vrix'."));
    EXPECT_TRUE(test::warned(log, "Asset Manager: Failed to parse file containing asset declaration: '" +
                                      assets + "/e.asset.vrix'."));
    EXPECT_NE(mAssets->lookupDefinition("Terrain:Fine"), nullptr);
    // One Rock and Fine; the duplicate, the nameless file and the two unreadable ones add nothing.
    EXPECT_EQ(mAssets->declaredAssetIds().size(), 2u);
}

// References are gathered from the root and from its child objects alike. The child carries four
// "@asset" values that come down to two dependencies: Again repeats Ground in another case, and
// the value with a second equals sign is dropped.
TEST_F(AssetManagerTest, DependenciesAndLooseFilesComeFromEveryObjectOfTheFile)
{
    module("Terrain", "Terrain");
    asset(
        "Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\" Texture=\"@assetFile=rock.png\"",
        "    <ScriptObject Ground=\"@asset=Terrain:Grass\" Again=\"@ASSET=terrain:grass\" "
        "Other=\"@asset=Sky:Cloud\" Bad=\"@asset=Terrain:Mud=x\" Parent=\"@assetFile=^missing/x.png\" />\n");
    ModuleDefinition* terrain = load("Terrain");
    ASSERT_NE(terrain, nullptr);
    const std::vector<InternedString> dependencies = mAssets->dependenciesOf("Terrain:Rock");
    ASSERT_EQ(dependencies.size(), 2u);
    const std::vector<InternedString> expected = {StringTable::get().insert("Sky:Cloud"),
                                                  StringTable::get().insert("Terrain:Grass")};
    // The order of dependencies is left open. This form of is_permutation takes the second range's
    // length on trust, so the size check above has to come first.
    EXPECT_TRUE(std::is_permutation(dependencies.begin(), dependencies.end(), expected.begin()));
    const AssetDefinition* rock = mAssets->lookupDefinition("Terrain:Rock");
    ASSERT_NE(rock, nullptr);
    // Only a lower bound, which leaves open whether the "^missing" path is listed as well.
    ASSERT_GE(rock->mLooseFiles.size(), 1u);
    // The name is resolved against the folder of the asset file. The test never writes rock.png,
    // so a loose file is recorded without having to exist.
    EXPECT_STREQ(rock->mLooseFiles[0].c_str(), (full("Terrain/assets") + "/rock.png").c_str());
    EXPECT_TRUE(mModules->unloadExplicit("Terrain"));
    EXPECT_TRUE(mAssets->dependenciesOf("Terrain:Rock").empty());
}

TEST_F(AssetManagerTest, PathsOutsideTheModuleAreRefusedBeforeAnyParse)
{
    // No file has the extension "none", so loading declares nothing and the direct calls below
    // start from an empty module.
    module("Terrain", "Terrain", "none");
    // "Terrain2" begins with "Terrain", so a bare text-prefix comparison of the two paths would
    // wrongly take this file as lying inside the module.
    asset("Terrain2/assets/x.asset.vrix", "AssetName=\"Outside\"");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    ModuleDefinition* terrain = load("Terrain");
    ASSERT_NE(terrain, nullptr);

    test::LogCapture log;
    EXPECT_FALSE(mAssets->addDeclaredAsset(terrain, full("Terrain2/assets/x.asset.vrix").c_str()));
    // The message quotes the folder of the refused file, not the file itself.
    EXPECT_TRUE(test::warned(log, "Asset Manager: Could not add declared asset file '" +
                                      full("Terrain2/assets") +
                                      "' as file does not exist with module path '" + full("Terrain") + "'"));
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Outside"), nullptr);

    // A path over the path buffers is refused whole, never cut to something else.
    const std::string tooLong = full("Terrain/") + std::string(1100, 'a') + "/x.asset.vrix";
    log.clear();
    EXPECT_FALSE(mAssets->addDeclaredAsset(terrain, tooLong.c_str()));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_TRUE(mAssets->declaredAssetIds().empty());

    // The counterpart to the refusals: a path inside the module is accepted, although the module's
    // own declaration does not match its extension.
    EXPECT_TRUE(mAssets->addDeclaredAsset(terrain, full("Terrain/assets/rock.asset.vrix").c_str()));
    EXPECT_NE(mAssets->lookupDefinition("Terrain:Rock"), nullptr);

    log.clear();
    // Rock was added just above, so the module's list is no longer empty, and declaring a whole
    // module again is refused rather than merged.
    EXPECT_FALSE(mAssets->addModuleDeclaredAssets(terrain));
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: Cannot add declared assets to module 'Terrain_1_0' as it already "
                          "has existing assets."));
}

// A declared folder is resolved before it is compared: ".." and links cannot
// lead a module's scan (and later its deletes) outside its folder.
TEST_F(AssetManagerTest, DeclaredFoldersLeadingOutsideTheModuleAreRefused)
{
    // The target is a valid asset file, so it stays undeclared because of where it lies and not
    // because of what it contains.
    asset("outside/x.asset.vrix", "AssetName=\"Outside\"");
    struct Case
    {
        const char* id;
        const char* path;
    };
    // All three paths end at the same folder. From Escape/Dots, two steps up reach the root;
    // DeepDots first enters "sub" and so needs three; Linked has no ".." at all and leaves through
    // a directory link.
    for (const Case& c : {Case{"Dots", "../../outside"}, Case{"DeepDots", "sub/../../../outside"},
                          Case{"Linked", "escapeLink"}})
    {
        test::writeFile(mRoot / "Escape" / c.id / "module.vrix",
                        std::string("<ModuleDefinition ModuleId=\"") + c.id +
                            "\" VersionId=\"1\">\n    <DeclaredAssets Path=\"" + c.path +
                            "\" Extension=\"asset.vrix\" />\n</ModuleDefinition>\n");
        // "sub" has to exist for the DeepDots path to be walked through a real folder.
        fs::create_directories(mRoot / "Escape" / c.id / "sub");
        if (std::string(c.id) == "Linked")
            fs::create_directory_symlink(mRoot / "outside", mRoot / "Escape" / c.id / "escapeLink");
    }
    // A single scan of the parent folder has to find all three modules.
    ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / "Escape").string(), "0"}), "1");
    test::LogCapture log;
    for (const char* id : {"Dots", "DeepDots", "Linked"})
    {
        // The module may load, but never with the outside folder's assets.
        (void)mModules->loadExplicit(id, 0);
        ModuleDefinition* module = mModules->lookupModule(id, 1);
        ASSERT_NE(module, nullptr) << id;
        EXPECT_TRUE(module->getModuleAssets().empty()) << id;
        // Only the start of the message is compared, since rfind with position 0 matches nowhere
        // else. The rest names a path that differs from case to case.
        bool refused = false;
        for (const test::LoggedLine& line : log.lines())
            refused =
                refused || line.text.rfind("Asset Manager: Could not add declared asset file '", 0) == 0;
        EXPECT_TRUE(refused) << id;
        // Without this, the refusal logged for one module would also satisfy the check for the
        // next.
        log.clear();
    }
    EXPECT_EQ(mAssets->lookupDefinition("Dots:Outside"), nullptr);
    EXPECT_TRUE(mAssets->declaredAssetIds().empty());
    EXPECT_TRUE(fs::exists(mRoot / "outside" / "x.asset.vrix"));
}

// Acquiring is counted per asset: the first call loads the object, later calls return the same
// one, and the release that brings the count to zero deletes it.
TEST_F(AssetManagerTest, AcquisitionsShareOneObjectAndTheLastReleaseUnloadsIt)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    load("Terrain");
    AssetDefinition* rock = mAssets->lookupDefinition("Terrain:Rock");
    ASSERT_NE(rock, nullptr);

    AssetBase* first = mAssets->acquireAsset("Terrain:Rock");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mAssets->acquireAsset<ExampleAsset>("terrain:rock"), first);
    // Two acquisitions but a single load, so the acquire count and the manager's reference total
    // are 2 while the loaded counts are 1.
    EXPECT_EQ(first->getAcquireCount(), 2u);
    EXPECT_EQ(rock->mLoadedCount, 1u);
    EXPECT_EQ(mAssets->getAcquiredReferenceCount(), 2u);
    EXPECT_EQ(mAssets->getLoadedExternalCount(), 1u);
    EXPECT_EQ(first->getAssetId(), String("Terrain:Rock"));
    EXPECT_EQ(test::callMethod(first, {"getAssetId"}), "Terrain:Rock");
    EXPECT_TRUE(first->isOwned());

    // The handle turns null when the object is deleted, so it can be asked after the last release,
    // when the raw pointer must not be used. The count goes from 2 to 1 with the object alive,
    // then to 0 with it gone.
    SimObjectHandle handle(first);
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Rock"));
    EXPECT_NE(handle.getObject(), nullptr);
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Rock"));
    EXPECT_EQ(handle.getObject(), nullptr);
    EXPECT_EQ(rock->mAssetObject, nullptr);
    EXPECT_EQ(rock->mUnloadedCount, 1u);
    EXPECT_EQ(mAssets->getLoadedExternalCount(), 0u);
    // The maximum is a high-water mark and does not fall with the current count.
    EXPECT_EQ(mAssets->getMaxLoadedExternalCount(), 1u);

    // Loading again works after an unload, and mLoadedCount goes on from 1 to 2 because it belongs
    // to the record, which outlives the object.
    ASSERT_NE(mAssets->acquireAsset("Terrain:Rock"), nullptr);
    EXPECT_EQ(rock->mLoadedCount, 2u);
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Rock"));

    test::LogCapture log;
    EXPECT_EQ(mAssets->acquireAsset(""), nullptr);
    EXPECT_TRUE(log.lines().empty());
    // The asset is declared but nobody holds it, which gets its own message, distinct from that
    // for an id that was never declared.
    EXPECT_FALSE(mAssets->releaseAsset("Terrain:Rock"));
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: Failed to release asset Id 'Terrain:Rock' as it is not acquired."));
    EXPECT_FALSE(mAssets->releaseAsset("Terrain:Nothing"));
    EXPECT_TRUE(test::warned(log,
                             "Asset Manager: Failed to release asset Id 'Terrain:Nothing' as it does not "
                             "exist."));
    EXPECT_EQ(mAssets->acquireAsset("Terrain:Nothing"), nullptr);
    EXPECT_TRUE(test::warned(log,
                             "Asset Manager: Failed to acquire asset Id 'Terrain:Nothing' as it does not "
                             "exist."));
}

// Two ways an asset can stay loaded with no holders: the manager-wide switch, shown with Rock, and
// the asset's own AssetAutoUnload="false", shown with Keep.
TEST_F(AssetManagerTest, IgnoredAutoUnloadKeepsAssetsIdleUntilPurged)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    asset("Terrain/assets/keep.asset.vrix", "AssetName=\"Keep\" AssetAutoUnload=\"false\"");
    load("Terrain");
    mAssets->setIgnoreAutoUnload(true);
    // The idle and purge lines counted below are informational, so echo has to be on.
    mAssets->setEchoInfo(true);

    test::LogCapture log;
    AssetBase* rock = mAssets->acquireAsset("Terrain:Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Rock"));
    EXPECT_EQ(test::countLines(log, "Asset Manager: > Releasing to idle state."), 1u);
    // The same pointer shows that the idle object was reused and not read again from its file.
    EXPECT_EQ(mAssets->acquireAsset("Terrain:Rock"), rock);
    EXPECT_EQ(test::countLines(log, "Asset Manager: > Acquiring from idle state."), 1u);
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Rock"));

    // Turning the switch off does not unload Rock, which is still idle for the purge below. From
    // here Keep depends on its own attribute alone.
    mAssets->setIgnoreAutoUnload(false);
    ASSERT_NE(mAssets->acquireAsset("Terrain:Keep"), nullptr);
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Keep"));
    EXPECT_NE(mAssets->lookupDefinition("Terrain:Keep")->mAssetObject, nullptr);

    // The purge takes both idle assets, including the one that opted out of automatic unloading.
    mAssets->purgeAssets();
    EXPECT_EQ(test::countLines(log, "Asset Manager: Purging asset Id 'Terrain:Rock'..."), 1u);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Rock")->mAssetObject, nullptr);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Keep")->mAssetObject, nullptr);
    EXPECT_EQ(mAssets->getLoadedExternalCount(), 0u);
}

// The scan accepts any root class that carries an AssetName, so this file is declared and the
// mismatch shows only when it is loaded.
TEST_F(AssetManagerTest, RootOfAnotherClassFailsTheAcquisition)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/plain.asset.vrix", "AssetName=\"Plain\"", "", "ScriptObject");
    load("Terrain");
    test::LogCapture log;
    EXPECT_EQ(mAssets->acquireAsset("Terrain:Plain"), nullptr);
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: > Failed to acquire asset Id 'Terrain:Plain' as loading the asset "
                          "file failed to return the asset or the correct asset type: '" +
                              full("Terrain/assets/plain.asset.vrix") + "'."));
    // A failed load must leave the record as it was: nothing counted, and mLoading back to false,
    // so that the record is not left marked as being read.
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Plain")->mLoadedCount, 0u);
    EXPECT_FALSE(mAssets->lookupDefinition("Terrain:Plain")->mLoading);
}

// An outstanding acquisition does not keep an asset alive once its module goes. The handle shows
// the deletion, as the raw pointer dangles after the unload.
TEST_F(AssetManagerTest, UnloadingTheModuleDeletesAcquiredAssets)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    load("Terrain");
    AssetBase* rock = mAssets->acquireAsset("Terrain:Rock");
    ASSERT_NE(rock, nullptr);
    SimObjectHandle handle(rock);
    EXPECT_TRUE(mModules->unloadExplicit("Terrain"));
    EXPECT_EQ(handle.getObject(), nullptr);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Rock"), nullptr);
}

// A private asset comes from code instead of a file and gets an id made of its class name and a
// number. The numbering is shared by all managers, so the test reads the first number and expects
// the next one from a second manager.
TEST_F(AssetManagerTest, PrivateAssetsTakeNumberedIdsAcrossManagers)
{
    auto* first = new ExampleAsset;
    ASSERT_TRUE(first->addToSim());
    test::setField(first, "AssetDescription", "private one");
    const InternedString firstId = mAssets->addPrivateAsset(first);
    const std::string firstText = firstId.c_str();
    ASSERT_EQ(firstText.rfind("ExampleAsset_", 0), 0u);
    // "ExampleAsset_" is 13 characters long, so the digits start at index 13.
    const int number = std::stoi(firstText.substr(13));
    EXPECT_TRUE(first->isAssetPrivate());
    EXPECT_EQ(first->getAssetName(), firstId);
    EXPECT_EQ(test::field(first, "AssetDescription"), "private one");
    EXPECT_EQ(mAssets->getLoadedPrivateCount(), 1u);

    AssetManager other;
    auto* second = new ExampleAsset;
    ASSERT_TRUE(second->addToSim());
    EXPECT_EQ(std::string(other.addPrivateAsset(second).c_str()),
              "ExampleAsset_" + std::to_string(number + 1));

    test::LogCapture log;
    // The asset already belongs to the manager, so adding it again yields the empty name and a log
    // line, and the first id stays valid.
    EXPECT_EQ(mAssets->addPrivateAsset(first), StringTable::get().getEmptyName());
    EXPECT_FALSE(log.lines().empty());

    // Its last release unloads it and takes it out of the catalogue.
    EXPECT_EQ(mAssets->acquireAsset(firstText.c_str()), first);
    EXPECT_TRUE(mAssets->releaseAsset(firstText.c_str()));
    EXPECT_EQ(mAssets->lookupDefinition(firstText.c_str()), nullptr);
    EXPECT_EQ(mAssets->getLoadedPrivateCount(), 0u);
    // Private and external assets are counted apart, so this one never shows up in the external
    // count.
    EXPECT_EQ(mAssets->getLoadedExternalCount(), 0u);
    EXPECT_EQ(mAssets->getMaxLoadedPrivateCount(), 1u);
}

namespace
{
/// An asset that, while it is being read, acquires itself and another asset.
class ReentrantAsset : public ExampleAsset
{
public:
    // The class record ties the XML root name "ReentrantAsset" to this type, which is how a
    // declaration file can create one.
    static ConcreteClassRep<ReentrantAsset> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // These are static because the file reader creates the object, which leaves the test no
    // instance to pass values to. A null sManager also switches the nested calls off.
    static AssetManager* sManager;
    static AssetBase* sSelf;
    static AssetBase* sOther;

    // Runs while the manager is still in the middle of acquiring this object. The base class goes
    // first, and the nested results are only stored, so a refused acquisition does not make the
    // object itself fail.
    bool onAdd() override
    {
        if (!ExampleAsset::onAdd())
            return false;
        if (sManager)
        {
            sSelf = sManager->acquireAsset("Terrain:Cycle");
            sOther = sManager->acquireAsset("Terrain:Rock");
        }
        return true;
    }
};

ConcreteClassRep<ReentrantAsset> ReentrantAsset::sClassRep("ReentrantAsset", "TypeReentrantAsset",
                                                           &ExampleAsset::sClassRep, "Tests", "");
AssetManager* ReentrantAsset::sManager = nullptr;
AssetBase* ReentrantAsset::sSelf = nullptr;
AssetBase* ReentrantAsset::sOther = nullptr;
} // namespace

// The outer acquire reads the Cycle file, whose object asks for Cycle and Rock from onAdd. The
// request for itself must come back null with a warning, while Rock loads normally inside the
// outer read.
TEST_F(AssetManagerTest, AcquiringAnAssetDuringItsOwnReadIsACycleAndOthersReadOnTheirOwn)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/cycle.asset.vrix", "AssetName=\"Cycle\"", "    <ScriptObject Marker=\"outer\" />\n",
          "ReentrantAsset");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    load("Terrain");

    ReentrantAsset::sManager = mAssets;
    ReentrantAsset::sSelf = nullptr;
    ReentrantAsset::sOther = nullptr;
    test::LogCapture log;
    AssetBase* cycle = mAssets->acquireAsset("Terrain:Cycle");
    // Reset at once, so that a later object of this class cannot call into a manager that TearDown
    // has deleted.
    ReentrantAsset::sManager = nullptr;

    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(ReentrantAsset::sSelf, nullptr);
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: Failed to acquire asset Id 'Terrain:Cycle' as loading it involves "
                          "a cyclic dependency on itself which cannot be resolved."));
    ASSERT_NE(ReentrantAsset::sOther, nullptr);
    EXPECT_EQ(ReentrantAsset::sOther, mAssets->lookupDefinition("Terrain:Rock")->mAssetObject);
    // The outer read went on to its end: the child object is there.
    ASSERT_EQ(cycle->getClassRep(), &ReentrantAsset::sClassRep);
    // The refused inner request left no trace: one acquisition and one load, both from the outer
    // call.
    EXPECT_EQ(cycle->getAcquireCount(), 1u);
    EXPECT_EQ(mAssets->lookupDefinition("Terrain:Cycle")->mLoadedCount, 1u);
    // The acquisition made inside onAdd is a real one and needs its own release.
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Rock"));
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Cycle"));
}

// Maps each asset id to the files that mention it. Rock appears twice in one file under two
// spellings and must still list that file once.
TEST_F(AssetManagerTest, ReferencedAssetsAreCollectedOncePerFile)
{
    // Written by hand because module() only produces DeclaredAssets. The extension has a leading
    // dot here, unlike the declared ones, and has to match all the same.
    test::writeFile(mRoot / "Level/module.vrix",
                    "<ModuleDefinition ModuleId=\"Level\" VersionId=\"1\">\n"
                    "    <ReferencedAssets Path=\"levels\" Extension=\".level.vrix\" Recurse=\"true\" />\n"
                    "</ModuleDefinition>\n");
    ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / "Level").string(), "1"}), "1");
    test::writeFile(
        mRoot / "Level/levels/deep/one.level.vrix",
        "<SimGroup A=\"@asset=Terrain:Rock\">\n"
        "    <ScriptObject B=\"@asset=terrain:rock\" C=\"@asset=Sky:Cloud\" D=\"@asset=X:Y=z\" />\n"
        "</SimGroup>\n");
    ModuleDefinition* level = load("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(mAssets->compileReferencedAssets(level));
    const std::string file = full("Level/levels/deep") + "/one.level.vrix";
    ASSERT_EQ(mAssets->referencingFilesOf("Terrain:Rock").size(), 1u);
    EXPECT_STREQ(mAssets->referencingFilesOf("Terrain:Rock")[0].c_str(), file.c_str());
    EXPECT_EQ(mAssets->referencingFilesOf("Sky:Cloud").size(), 1u);
    // The value with a second equals sign is ignored as a whole, not cut down to "X:Y".
    EXPECT_TRUE(mAssets->referencingFilesOf("X:Y").empty());
    // Compiling a second time must not add the file again.
    EXPECT_TRUE(mAssets->compileReferencedAssets(level));
    EXPECT_EQ(mAssets->referencingFilesOf("Terrain:Rock").size(), 1u);
}

// The ids of a file are taken in the order of the table that collects them,
// whatever order the file gives them in.
TEST_F(AssetManagerTest, ReferencedIdsComeInTheirTablesOrder)
{
    test::writeFile(mRoot / "Level/module.vrix",
                    "<ModuleDefinition ModuleId=\"Level\" VersionId=\"1\">\n"
                    "    <ReferencedAssets Path=\"levels\" Extension=\".level.vrix\" />\n"
                    "</ModuleDefinition>\n");
    ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / "Level").string(), "1"}), "1");
    const char* ids[] = {"Terrain:Rock", "Sky:Cloud", "Water:Lake", "Grass:Tuft"};
    std::string forward = "<SimGroup", backward = "<SimGroup";
    // Attribute names run from Fa to Fd in both files while the ids run in opposite directions: at
    // i = 0 one file gets Terrain:Rock and the other Grass:Tuft.
    for (int i = 0; i < 4; ++i)
    {
        forward += std::string(" F") + char('a' + i) + "=\"@asset=" + ids[i] + "\"";
        backward += std::string(" F") + char('a' + i) + "=\"@asset=" + ids[3 - i] + "\"";
    }
    test::writeFile(mRoot / "Level/levels/a.level.vrix", forward + " />\n");
    test::writeFile(mRoot / "Level/levels/b.level.vrix", backward + " />\n");
    ModuleDefinition* level = load("Level");
    ASSERT_NE(level, nullptr);
    // The order is visible only in the echoed lines, so echo is on just for the compile.
    mAssets->setEchoInfo(true);
    test::LogCapture log;
    EXPECT_TRUE(mAssets->compileReferencedAssets(level));
    mAssets->setEchoInfo(false);
    std::vector<std::string> orders[2];
    for (const auto& line : log.lines())
    {
        const std::string text = line.text;
        if (text.rfind("Asset Manager: Found referenced Asset Id '", 0) != 0)
            continue;
        // The matched prefix ends with the opening quote, so the first quote in the line starts
        // the id and the next one ends it. The file name elsewhere in the line decides which list
        // the id joins.
        const std::size_t start = text.find('\'') + 1;
        const std::string id = text.substr(start, text.find('\'', start) - start);
        orders[text.find("a.level.vrix") != std::string::npos ? 0 : 1].push_back(id);
    }
    // Without the size check, two empty lists would compare equal and the test would pass having
    // seen nothing.
    ASSERT_EQ(orders[0].size(), 4u);
    EXPECT_EQ(orders[0], orders[1]);
}

namespace
{
/// Counts the refreshes the manager asks for.
class CountingAsset : public ExampleAsset
{
public:
    static ConcreteClassRep<CountingAsset> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // Both overrides only count and do not call the base class, so the numbers show exactly how
    // often the manager asked.
    void setupAsset() override { ++mSetUps; }
    void prepareRefresh() override { ++mRefreshes; }

    int mSetUps = 0;
    int mRefreshes = 0;
};

ConcreteClassRep<CountingAsset> CountingAsset::sClassRep("CountingAsset", "TypeCountingAsset",
                                                         &ExampleAsset::sClassRep, "Tests", "");
} // namespace

// A refresh is expected only when a field's value really changes. The counter stays at 0 for a
// description that differs in case alone, goes to 1 for a new category set twice, and to 2 for the
// internal flag.
TEST_F(AssetManagerTest, OwnedAssetsKeepTheirNameAndRefreshOnRealChanges)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/count.asset.vrix",
          "AssetName=\"Counted\" AssetDescription=\"Counted Description\" AssetCategory=\"counted\"", "",
          "CountingAsset");
    load("Terrain");
    auto* counted = mAssets->acquireAsset<CountingAsset>("Terrain:Counted");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->mSetUps, 1);
    EXPECT_TRUE(counted->isSetUp());

    // The name is part of the id under which the asset is catalogued, so an owned asset ignores
    // attempts to change it.
    test::setField(counted, "AssetName", "Renamed");
    EXPECT_EQ(test::field(counted, "AssetName"), "Counted");
    test::setField(counted, "AssetDescription", "COUNTED DESCRIPTION");
    EXPECT_EQ(counted->mRefreshes, 0);
    test::setField(counted, "AssetCategory", "changed category");
    test::setField(counted, "AssetCategory", "changed category");
    EXPECT_EQ(counted->mRefreshes, 1);
    test::setField(counted, "AssetInternal", "1");
    EXPECT_EQ(counted->mRefreshes, 2);
    // The manager's record is the asset's record.
    EXPECT_STREQ(mAssets->lookupDefinition("Terrain:Counted")->mAssetCategory.c_str(), "changed category");
    EXPECT_TRUE(mAssets->releaseAsset("Terrain:Counted"));
}

// The file loads correctly, but an ExampleAsset is not a CountingAsset. The object stays loaded
// with a count of zero, so the caller got null and has nothing to release.
TEST_F(AssetManagerTest, AcquiringAsTheWrongClassLeavesTheAssetLoadedAndUncounted)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    load("Terrain");
    test::LogCapture log;
    EXPECT_EQ(mAssets->acquireAsset<CountingAsset>("Terrain:Rock"), nullptr);
    EXPECT_TRUE(
        test::warned(log, "Asset Manager: > Failed to acquire asset Id 'Terrain:Rock' as it was not the "
                          "required asset type: '" +
                              full("Terrain/assets/rock.asset.vrix") + "'."));
    const AssetDefinition* rock = mAssets->lookupDefinition("Terrain:Rock");
    // Stops here on null, because the next check reads through the pointer.
    ASSERT_NE(rock->mAssetObject, nullptr);
    EXPECT_EQ(rock->mAssetObject->getAcquireCount(), 0u);
    EXPECT_EQ(mAssets->getAcquiredReferenceCount(), 0u);
}

// Deleting the asset manager while its module is still loaded must delete the acquired object and
// also empty the module's own asset list.
TEST_F(AssetManagerTest, DeletingTheManagerLeavesNoRecordInTheModule)
{
    module("Terrain", "Terrain");
    asset("Terrain/assets/rock.asset.vrix", "AssetName=\"Rock\"");
    ModuleDefinition* terrain = load("Terrain");
    ASSERT_NE(terrain, nullptr);
    SimObjectHandle handle(mAssets->acquireAsset("Terrain:Rock"));
    ASSERT_NE(handle.getObject(), nullptr);
    mAssets->deleteObject();
    // A replacement is needed because TearDown deletes whatever mAssets points to. It is not
    // linked to the module manager, so it learns nothing of Terrain.
    mAssets = new AssetManager;
    ASSERT_TRUE(mAssets->addToSim());
    EXPECT_EQ(handle.getObject(), nullptr);
    EXPECT_TRUE(terrain->getModuleAssets().empty());
}
