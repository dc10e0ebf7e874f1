/*
 * Script method calls drive an asset query object and an asset manager here, and the tests then
 * check which asset ids end up in the query's result list. The fixture registers one query under
 * the name Found, and the manager's find methods receive that name as their first argument. They
 * append to the list or narrow it, so the outcome of one call depends on the calls and clears
 * before it. Other tests cover saving and loading a query, asset properties, the log dump, the
 * exported functions, long paths and listing order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "assets/assetManagerFixture.h"
#include "assets/assetQuery.h"
#include "core/util/hashFunction.h"
#include "persistence/vrix/vrix.h"
#include "support/exportedFunction.h"

namespace
{
class AssetQueryTest : public test::AssetDatabaseTest
{
protected:
    // Owned by the fixture: created in SetUp and deleted in TearDown, so a test may change its
    // contents but must not delete it.
    AssetQuery* mQuery = nullptr;

    void SetUp() override
    {
        test::AssetDatabaseTest::SetUp();
        mQuery = new AssetQuery;
        // The find calls look the query up by this name. Without the registration they would
        // return -1 instead of a count.
        ASSERT_TRUE(mQuery->addToSim("Found"));
    }
    void TearDown() override
    {
        // The query goes before the database fixture it was registered under is torn down, the
        // reverse of the order in SetUp.
        mQuery->deleteObject();
        test::AssetDatabaseTest::TearDown();
    }

    /// Terrain: Rock (category Stones), Rockery (internal), Pine (category
    /// Trees, not auto-unloaded) and Moss, which depends on Rock.
    void terrain(const std::string& tags = "")
    {
        module("Terrain", tags);
        asset("Terrain", "rock.asset.vrix", "AssetName=\"Rock\" AssetCategory=\"Stones\"");
        asset("Terrain", "rockery.asset.vrix", "AssetName=\"Rockery\" AssetInternal=\"true\"");
        // Pine is the one asset with auto-unload switched off and the one that names a loose file.
        // The relative name bark.png resolves against the folder of the asset file, giving
        // Terrain/assets/bark.png.
        asset("Terrain", "pine.asset.vrix",
              "AssetName=\"Pine\" AssetCategory=\"Trees\" AssetAutoUnload=\"false\" "
              "Bark=\"@assetFile=bark.png\"");
        asset("Terrain", "moss.asset.vrix", "AssetName=\"Moss\" On=\"@asset=Terrain:Rock\"");
        // Together the two reference files name Sky:Cloud twice and Terrain:Rock once. No Sky
        // module is declared, so the two Sky:Cloud references are the invalid ones.
        test::writeFile(mRoot / "Terrain/refs/level.vrix",
                        "<ScriptObject A=\"@asset=Terrain:Rock\" B=\"@asset=Sky:Cloud\" />\n");
        test::writeFile(mRoot / "Terrain/refs/other.vrix", "<ScriptObject B=\"@asset=Sky:Cloud\" />\n");
        load("Terrain");
    }
    // The first text is the method name and the rest are its script arguments. The answer comes
    // back as text, which is why counts are compared with strings such as "2".
    std::string query(std::vector<std::string> texts) { return test::callMethod(mAssets, std::move(texts)); }
    std::string results() const
    {
        std::string text;
        // Joins the ids with single spaces in list order and keeps repeats, so one comparison
        // checks content, order and duplicates.
        for (const InternedString id : mQuery->results())
            text += std::string(text.empty() ? "" : " ") + id.c_str();
        return text;
    }
};
} // namespace

TEST_F(AssetQueryTest, QueryMethodsReadSetAndGuardTheirResults)
{
    EXPECT_EQ(test::callMethod(mQuery, {"getCount"}), "0");
    EXPECT_EQ(test::field(mQuery, "Count"), "0");
    mQuery->results().push_back(StringTable::get().insert("Terrain:Rock"));
    // Count follows the length of the list, so the written 7 has no effect and the field still
    // reads 1.
    test::setField(mQuery, "Count", "7");
    EXPECT_EQ(test::field(mQuery, "Count"), "1");
    EXPECT_EQ(test::callMethod(mQuery, {"getCount", "extra"}), "1");
    EXPECT_EQ(test::callMethod(mQuery, {"getAsset", "0"}), "Terrain:Rock");

    // Each call must be refused and leave the one stored result alone. A missing index counts as
    // -1, and index 1 is just past the end of a one-entry list. The name Found reaches set as the
    // number 0, since set looks up by numeric id. The last case passes the id of an object that is
    // not a query, and its null warning means no message is checked.
    const struct
    {
        std::vector<std::string> arguments;
        const char* warning;
    } cases[] = {
        {{"getAsset"}, "AssetQuery::getAsset() - Result index '-1' is out of bounds."},
        {{"getAsset", "1"}, "AssetQuery::getAsset() - Result index '1' is out of bounds."},
        {{"set", "Found"}, "AssetQuery::set() - Could not find asset query '0'."},
        {{"set", mAssets->getIdString()}, nullptr},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps a warning from an earlier case from satisfying this
        // one.
        test::LogCapture log;
        const std::string result = test::callMethod(mQuery, c.arguments);
        EXPECT_TRUE(result.empty() || result == "0") << c.arguments[0];
        if (c.warning)
        {
            EXPECT_TRUE(test::warned(log, c.warning)) << c.warning;
        }
        EXPECT_EQ(mQuery->getCount(), 1u);
    }

    auto* copy = new AssetQuery;
    ASSERT_TRUE(copy->addToSim());
    // Given a numeric id, set finds the source query and takes over its result, so the count goes
    // from 0 to 1 before clear brings it back to 0.
    EXPECT_EQ(test::callMethod(copy, {"set", mQuery->getIdString()}), "1");
    EXPECT_EQ(copy->getCount(), 1u);
    EXPECT_EQ(test::callMethod(copy, {"clear"}), "");
    EXPECT_EQ(copy->getCount(), 0u);
    copy->deleteObject();
}

TEST_F(AssetQueryTest, ResultsRoundTripThroughAFileWithoutCount)
{
    mQuery->results().push_back(StringTable::get().insert("Terrain:Rock"));
    mQuery->results().push_back(StringTable::get().insert("Sky:Cloud"));
    Vrix vrix;
    ASSERT_TRUE(vrix.write(mQuery, full("query.vrix").c_str()));
    const std::string text = test::readText(mRoot / "query.vrix");
    // The count can be worked out from the list, so it must not be written to the file.
    EXPECT_EQ(text.find("Count"), std::string::npos) << text;
    // The first query gives up its name before the file is read, so the object read back cannot
    // meet another one called Found.
    mQuery->assignName("");
    auto* read = dynamic_cast<AssetQuery*>(vrix.read(full("query.vrix").c_str()));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getCount(), 2u);
    // Index 1 is the second id pushed above, which shows that the file keeps the order.
    EXPECT_STREQ(read->getAsset(1), "Sky:Cloud");
    read->deleteObject();

    // The first entry has no AssetId and is skipped with a warning. Reading carries on with the
    // second, so one result remains.
    test::writeFile(mRoot / "broken.vrix",
                    "<AssetQuery>\n    <AssetQuery.Results>\n        <Asset Other=\"x\" />\n"
                    "        <Asset AssetId=\"A:B\" />\n    </AssetQuery.Results>\n"
                    "</AssetQuery>\n");
    test::LogCapture log;
    read = dynamic_cast<AssetQuery*>(vrix.read(full("broken.vrix").c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getCount(), 1u);
    EXPECT_TRUE(test::warned(log, "AssetQuery::onVrixCustomRead() - Could not find 'AssetId' field."));
    read->deleteObject();
}

TEST_F(AssetQueryTest, FindOperationsAppendOrNarrow)
{
    terrain();
    // The last argument asks for a partial match: "ro" fits Rock and Rockery, ignoring case, and
    // adds two. Without it the whole name must match, so "ro" adds none and "ROCK" adds one. The
    // list now holds 2 + 0 + 1 = 3 ids, with Rock in it twice.
    EXPECT_EQ(query({"findAssetName", "Found", "ro", "1"}), "2");
    EXPECT_EQ(query({"findAssetName", "Found", "ro"}), "0");
    EXPECT_EQ(query({"findAssetName", "Found", "ROCK", "0"}), "1");
    EXPECT_EQ(mQuery->getCount(), 3u);

    // The category filter keeps only what matches, as often as it was there.
    EXPECT_EQ(query({"findAssetCategory", "Found", "stones", "1"}), "2");
    EXPECT_EQ(results(), "Terrain:Rock Terrain:Rock");

    mQuery->clear();
    // Internal assets are left out by default, so Rockery is missing from the 3. Passing 0 lifts
    // that limit and gives all 4.
    EXPECT_EQ(query({"findAllAssets", "Found"}), "3");
    mQuery->clear();
    EXPECT_EQ(query({"findAllAssets", "Found", "0"}), "4");
    mQuery->clear();
    EXPECT_EQ(query({"findAssetPrivate", "Found", "1"}), "1");
    EXPECT_EQ(results(), "Terrain:Rockery");
    mQuery->clear();
    EXPECT_EQ(query({"findAssetAutoUnload", "Found", "0"}), "1");
    EXPECT_EQ(results(), "Terrain:Pine");
    mQuery->clear();
    // The type name matches without regard to case, and the internal Rockery is counted too.
    EXPECT_EQ(query({"findAssetType", "Found", "exampleasset"}), "4");
    mQuery->clear();
    // The two searches go in opposite directions along one link. The first lists what Moss depends
    // on, which is Rock, and the second lists what depends on Rock, which is Moss. With no clear
    // between them, both ids end up in the list.
    EXPECT_EQ(query({"findAssetDependsOn", "Found", "Terrain:Moss"}), "1");
    EXPECT_EQ(query({"findAssetIsDependedOn", "Found", "Terrain:Rock"}), "1");
    EXPECT_EQ(results(), "Terrain:Rock Terrain:Moss");
    mQuery->clear();
    EXPECT_EQ(query({"findAssetLooseFile", "Found", full("Terrain/assets/bark.png")}), "1");
    EXPECT_EQ(results(), "Terrain:Pine");

    mQuery->clear();
    // The references have to be compiled from the module's files before the manager can search
    // them.
    ASSERT_EQ(query({"compileReferencedAssets", mModules->lookupModule("Terrain", 1)->getIdString()}), "1");
    EXPECT_EQ(query({"findInvalidAssetReferences", "Found"}), "2");
    // An invalid id is listed once per reference, so the two files yield it twice.
    EXPECT_EQ(results(), "Sky:Cloud Sky:Cloud");
    EXPECT_EQ(query({"isReferencedAsset", "Terrain:Rock"}), "1");
    test::LogCapture log;
    // An id needs both a module part and an asset part. Without the colon the answer is 0 with a
    // format warning.
    EXPECT_EQ(query({"isReferencedAsset", "Rock"}), "0");
    EXPECT_TRUE(test::warned(log,
                             "Asset Manager: Cannot check if asset Id 'Rock' is referenced as it is not the "
                             "correct format."));
}

TEST_F(AssetQueryTest, AMissingQueryGivesMinusOneAndItsMethodsWarning)
{
    terrain();
    // A registered object of another class must be treated just like a name that does not exist.
    auto* notAQuery = new SimObject;
    ASSERT_TRUE(notAQuery->addToSim("NotAQuery"));
    for (const char* method :
         {"findAllAssets", "findAssetName", "findAssetCategory", "findAssetAutoUnload", "findAssetInternal",
          "findAssetPrivate", "findAssetType", "findAssetDependsOn", "findAssetIsDependedOn",
          "findInvalidAssetReferences", "findTaggedAssets", "findAssetLooseFile"})
        for (const char* name : {"Nowhere", "NotAQuery"})
        {
            test::LogCapture log;
            // -1 sets a failed lookup apart from 0, which means that the query was found but
            // nothing matched. The lookup failure is reported even though the methods' other
            // arguments are left out.
            EXPECT_EQ(query({method, name}), "-1") << method;
            EXPECT_TRUE(test::warned(log, std::string("AssetManager::") + method +
                                              "() - Could not find the asset query object '" + name + "'."))
                << method;
        }
    notAQuery->deleteObject();
}

TEST_F(AssetQueryTest, TaggedAssetsIgnoreMissingTagsAndAppendOnce)
{
    terrain("tags.vrix");
    AssetTagsManifest* tags = mAssets->getAssetTags();
    ASSERT_NE(tags, nullptr);
    tags->createTag("Trees");
    ASSERT_TRUE(tags->tag("Terrain:Pine", "Trees"));
    ASSERT_TRUE(tags->tag("Terrain:Moss", "Trees"));
    mQuery->results().push_back(StringTable::get().insert("Terrain:Pine"));

    test::LogCapture log;
    // Pine and Moss both carry Trees, but Pine is already in the list, so only Moss is added and
    // counted. The unknown tag Rocks costs a warning and does not spoil the search for Trees.
    EXPECT_EQ(query({"findTaggedAssets", "Found", "Trees Rocks"}), "1");
    EXPECT_TRUE(
        test::warned(log, "AssetTagsManifest: Asset Manager: Cannot find tagged assets of 'Rocks' as it does "
                          "not exist.  Ignoring tag."));
    EXPECT_EQ(results(), "Terrain:Pine Terrain:Moss");
    EXPECT_EQ(query({"findTaggedAssets", "Found", ""}), "0");
    EXPECT_TRUE(
        test::warned(log, "AssetTagsManifest: Asset Manager: No specified tagged assets found in ''."));

    // Narrowed by tags, each id is kept once.
    mQuery->results().push_back(StringTable::get().insert("Terrain:Rock"));
    mQuery->results().push_back(StringTable::get().insert("Terrain:Moss"));
    // The list is Pine, Moss, Rock, Moss at this point. Rock lacks the tag and the second Moss is
    // a repeat, which leaves 2. The category filter, by contrast, keeps repeats.
    EXPECT_EQ(query({"findTaggedAssets", "Found", "Trees", "1"}), "2");
    EXPECT_EQ(results(), "Terrain:Pine Terrain:Moss");
}

TEST_F(AssetQueryTest, PropertyGettersCountersAndTheDump)
{
    EXPECT_EQ(query({"getDeclaredAssetCount"}), "0");
    terrain();
    EXPECT_EQ(query({"getDeclaredAssetCount"}), "1");
    EXPECT_EQ(query({"getMaxLoadedInternalAssetCount"}), "0");
    // Acquiring Rockery loads an internal asset and so raises the maximum from 0 to 1. It also
    // gives Rockery the load count that the dump check below relies on.
    EXPECT_NE(query({"acquireAsset", "Terrain:Rockery"}), "");
    EXPECT_EQ(query({"getMaxLoadedInternalAssetCount"}), "1");
    // Ids are looked up without regard to case, but the name comes back as it was declared.
    EXPECT_EQ(query({"getAssetName", "terrain:rock"}), "Rock");
    EXPECT_EQ(query({"getAssetCategory", "Terrain:Pine"}), "Trees");
    EXPECT_EQ(query({"isAssetInternal", "Terrain:Rockery"}), "1");
    EXPECT_EQ(query({"isAssetLoaded", "Terrain:Rockery"}), "1");
    EXPECT_EQ(query({"getAssetPath", "Terrain:Rock"}), full("Terrain/assets"));
    EXPECT_EQ(query({"getAssetModule", "Terrain:Rock"}), mModules->lookupModule("Terrain", 1)->getIdString());
    test::LogCapture log;
    EXPECT_EQ(query({"getAssetName", "Terrain:Nothing"}), "");
    EXPECT_EQ(query({"isAssetLoaded", "Terrain:Nothing"}), "0");
    // Both getters above report the unknown id, hence two lines.
    EXPECT_EQ(test::countLines(log, "Asset Manager: Cannot find asset Id 'Terrain:Nothing'."), 2u);

    log.clear();
    EXPECT_EQ(query({"dumpDeclaredAssets"}), "");
    EXPECT_TRUE(test::countLines(log, "Asset Manager: 4 declared asset(s) dump as follows:") == 1u);
    // The asset loaded once comes first.
    bool first = false;
    for (const test::LoggedLine& line : log.lines())
        if (line.text.rfind("AssetId:", 0) == 0)
        {
            first = line.text.rfind("AssetId:'Terrain:Rockery', RefCount:1, LoadCount:1", 0) == 0;
            break;
        }
    EXPECT_TRUE(first);
}

TEST_F(AssetQueryTest, ManagerExportsRefuseBeforeTheEngineIsInitialised)
{
    terrain();
    const test::MethodExport<const char16_t*(AssetManager*, const char16_t*, bool)> acquire(
        "fnAssetManager_acquireAsset");
    ASSERT_NE(acquire, nullptr);
    test::LogCapture log;
    EXPECT_EQ(test::fromUtf16(acquire(mAssets, u"Terrain:Rock", false)), "");
    EXPECT_TRUE(test::countLines(
                    log, "EngineAPI: Engine not initialized when calling AssetManager::acquireAsset") == 1u);
    // The asset object was never created, so the refusal came before the manager did any work.
    EXPECT_FALSE(mAssets->lookupDefinition("Terrain:Rock")->mAssetObject);
    using Create = AssetQuery* (*)();
    // The create export works even in this state and returns an object that is already registered,
    // which the caller then has to delete.
    AssetQuery* made = test::exportedFunction<Create>("fnAssetQuery_create")();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isProperlyAdded());
    made->deleteObject();
}

TEST_F(AssetQueryTest, AssetPathsOfAnyLengthComeBackWhole)
{
    // The three folder names and two slashes make 120 + 1 + 120 + 1 + 40 = 282 characters, which
    // passes 256 even before the root is added. Splitting them up keeps each name within the usual
    // file system limit of 255.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(40, 'f');
    test::writeFile(mRoot / deep / "module.vrix",
                    "<ModuleDefinition ModuleId=\"Deep\" VersionId=\"1\">\n"
                    "    <DeclaredAssets Path=\"assets\" Extension=\"asset.vrix\" />\n"
                    "</ModuleDefinition>\n");
    test::writeFile(mRoot / deep / "assets/long.asset.vrix", "<ExampleAsset AssetName=\"Long\" />\n");
    ASSERT_EQ(test::callMethod(mModules, {"scanModules", (mRoot / deep).string(), "1"}), "1");
    load("Deep");
    const std::string folder = query({"getAssetPath", "Deep:Long"});
    EXPECT_EQ(folder, full(deep + "/assets"));
    EXPECT_GT(folder.size(), 256u);
}

TEST_F(AssetQueryTest, QueriesListAssetsInTheOrderOfTheirIdsBuckets)
{
    module("Order");
    std::vector<std::string> ids;
    for (const char* name : {"Lamp", "Gate", "Well", "Bell", "Rope", "Coin", "Vase"})
    {
        asset("Order", std::string(name) + ".asset.vrix", std::string("AssetName=\"") + name + "\"");
        ids.push_back(std::string("Order:") + name);
    }
    load("Order");
    // Fewer ids than the 53 buckets of a new table, each in a bucket of its
    // own: the walk goes by bucket, whatever the order of declaration.
    const auto bucketOf = [](const std::string& id) { return hashBytes(id.data(), id.size()) % 53u; };
    std::set<std::uint32_t> buckets;
    for (const std::string& id : ids)
        buckets.insert(bucketOf(id));
    // A precondition of the test: if two ids shared a bucket, the sort below could not tell which
    // of them comes first.
    ASSERT_EQ(buckets.size(), ids.size());
    std::sort(ids.begin(), ids.end(),
              [&](const std::string& a, const std::string& b) { return bucketOf(a) < bucketOf(b); });
    std::string expected;
    for (const std::string& id : ids)
        expected += std::string(expected.empty() ? "" : " ") + id;
    EXPECT_EQ(query({"findAllAssets", "Found"}), "7");
    EXPECT_EQ(results(), expected);
}
