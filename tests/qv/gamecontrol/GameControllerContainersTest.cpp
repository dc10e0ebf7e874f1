// The level's container item file: written where it is read, without empty
// lists, shared by every language of a level, and refused whole when its
// bytes do not hold together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "itemlistFileBytes.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Saves and loads the container lists of the level that enter() names, with the controller working
// out the file's path from the mission and the game language. Lists built by listOf() go straight
// into the controller's own database through containers(), and the tests compare that database or
// the written bytes after a save or load. Mission name and language are global and are reset by
// the destructor. A load replaces the lists held, so a test can change or clear them first to
// prove where the result came from.
class ContainerFiles : public ::testing::Test
{
protected:
    ~ContainerFiles() override
    {
        // The members are still alive in the destructor's body, so the script engine can run this.
        Con::evaluateText("deleteVariables(\"$Server::MissionFile\");");
        GameLanguage::get()->mLanguage = String();
    }
    static void enter(const char* missionFile) { Con::setVariableText("$Server::MissionFile", missionFile); }
    static ItemList listOf(const char* name, std::vector<std::pair<std::uint32_t, std::int32_t>> items)
    {
        ItemList list;
        list.mName = String(name);
        for (const auto& [id, count] : items)
        {
            CInvItem item;
            item.id = id;
            item.count = count;
            // A value in the middle of the properties lets a test see that they pass through the
            // file along with id and count.
            item.properties[3] = 7;
            list.add(item);
        }
        return list;
    }
    // Returned by reference, so that lists added here are the ones the controller saves.
    static ItemlistDatabase& containers() { return CGC::get()->mContainerItemlists; }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"containerfiles"};
    // Declared last and so destroyed first, while the engine, kernel and folder are still there.
    CGameSystems mSystems;
};
} // namespace

TEST_F(ContainerFiles, ListsWithItemsAreWrittenAndReadBack)
{
    enter("levels/harbour.mis");
    containers().addList(listOf("17", {{42, 3}, {43, 1}}));
    // List 18 has a name but no items, and the next one has an item but no name; neither may reach
    // the file.
    containers().addList(listOf("18", {}));
    containers().addList(listOf("", {{44, 1}}));
    CGC::get()->saveContainerItems();
    EXPECT_EQ(mFolder.read("levels/harbour.citems"), test::itemlistFileBytes({{"17", {{42, 3}, {43, 1}}}}));
    EXPECT_EQ(containers().getLists().size(), 1u) << "the empty lists are dropped before the write";

    // Added after the save, so it is missing from the file and has to vanish with the load.
    containers().addList(listOf("19", {{45, 1}}));
    CGC::get()->loadContainerItems();
    ASSERT_EQ(containers().getLists().size(), 1u) << "the file replaces what was held";
    const ItemList* read = containers().getList(String("17"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].id, 42u);
    EXPECT_EQ((*read)[1].count, 1);
    EXPECT_EQ((*read)[1].properties[3], 7);
}

TEST_F(ContainerFiles, AnIdTwiceLoadsTheSecondList)
{
    enter("levels/harbour.mis");
    mFolder.write("levels/harbour.citems",
                  test::itemlistFileBytes({{"17", {{42, 3}, {43, 1}}}, {"5", {{1, 1}}}, {"17", {{50, 9}}}}));
    test::LogCapture log;
    CGC::get()->loadContainerItems();
    // The number is the size of the list thrown away, two items, not that of the one replacing it.
    EXPECT_TRUE(log.contains("Warning: - overriding previous itemlist 17, # of items = 2."));
    ASSERT_EQ(containers().getLists().size(), 2u);
    const ItemList* read = containers().getList(String("17"));
    ASSERT_NE(read, nullptr);
    // One item, not three: the second list replaces the first and is not joined to it.
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].id, 50u);
    EXPECT_EQ((*read)[0].count, 9);
}

TEST_F(ContainerFiles, EveryLanguageOfALevelSharesOneFile)
{
    GameLanguage::get()->mLanguage = String("german");
    enter("levels/town.german.mis");
    // The language part is cut from the mission name before the extension is changed, so
    // town.german.mis leads to town.citems.
    EXPECT_STREQ(CGC::getContainerItemsPath().c_str(), "levels/town.citems");
    containers().addList(listOf("3", {{42, 1}}));
    CGC::get()->saveContainerItems();
    EXPECT_FALSE(mFolder.read("levels/town.citems").empty());
    // Emptied in memory so that only the file can bring list 3 back.
    containers().clear();
    CGC::get()->loadContainerItems();
    EXPECT_NE(containers().getList(String("3")), nullptr);

    // For English the same ending is not cut, so the path keeps it.
    GameLanguage::get()->mLanguage = String("English");
    enter("levels/town.english.mis");
    EXPECT_STREQ(CGC::getContainerItemsPath().c_str(), "levels/town.english.citems")
        << "English keeps its name";
}

TEST_F(ContainerFiles, ASubfolderMissionKeepsItsEdits)
{
    enter("levels/caves/deep.mis");
    // Only the extension changes; the folders below levels stay in the path.
    EXPECT_STREQ(CGC::getContainerItemsPath().c_str(), "levels/caves/deep.citems");
    containers().addList(listOf("21", {{42, 2}}));
    CGC::get()->saveContainerItems();
    containers().clear();
    CGC::get()->loadContainerItems();
    ASSERT_NE(containers().getList(String("21")), nullptr);
    EXPECT_EQ(containers().getList(String("21"))->size(), 1u);
}

TEST_F(ContainerFiles, BadFilesLoadNothing)
{
    enter("levels/harbour.mis");
    const std::string good = test::itemlistFileBytes({{"17", {{42, 3}}}, {"18", {{43, 1}}}});
    std::string hugeCount = good;
    // The file begins with its list count, four bytes long.
    hugeCount.replace(0, 4, std::string(4, '\xFF'));
    std::string hugeItems = good;
    // The first list's item count, behind its one-byte name length and "17".
    const std::size_t firstCount = 12 + 2 * (1 + 2 + 4) + 1 + 2;
    hugeItems.replace(firstCount, 4, std::string(4, '\xFF'));
    const struct
    {
        const char* what;
        // The cuts fall in different parts: 7 bytes end inside the 12-byte header, 15 leave three
        // bytes of directory, and five bytes off the end damage list 1 after list 0 was read
        // whole, which must then be given up too. Empty bytes stand for a missing file.
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"record size 135", test::itemlistFileBytes({{"17", {{42, 3}}}}, 135),
         "Either CInvItem or ItemList class has changed."},
        {"format 2", test::itemlistFileBytes({{"17", {{42, 3}}}}, 136, 2),
         "Either CInvItem or ItemList class has changed."},
        // Read as a signed count of -1, which no file written holds.
        {"list count 2^32-1", hugeCount, "The list count exceeds the data."},
        {"item count 2^32-1", hugeItems, "List 0 is damaged; nothing was loaded."},
        {"cut in the last item", good.substr(0, good.size() - 5), "List 1 is damaged; nothing was loaded."},
        {"cut in the directory", good.substr(0, 15), "The list count exceeds the data."},
        {"cut in the header", good.substr(0, 7), "The header is cut short."},
        {"no file", "", "Error opening itemlist database levels/harbour.citems."},
    };
    for (const auto& c : cases)
    {
        // The row before has left its file behind, so it has to be removed for the open to fail.
        if (c.bytes.empty())
            std::filesystem::remove(mFolder.native("levels/harbour.citems"));
        else
            mFolder.write("levels/harbour.citems", c.bytes);
        // A new capture for each row, so that an earlier row's warning cannot satisfy this one.
        test::LogCapture log;
        CGC::get()->loadContainerItems();
        EXPECT_TRUE(containers().getLists().empty()) << c.what;
        bool warned = c.warning == nullptr;
        for (const auto& line : log.lines())
            warned = warned || (line.text.rfind("Warning: ItemlistDatabase::openItemlistFile - ", 0) == 0 &&
                                c.warning && line.text.find(c.warning) != std::string::npos);
        EXPECT_TRUE(warned) << c.what;
    }
}
