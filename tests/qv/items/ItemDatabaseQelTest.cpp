/*
 * Feeds the item database small items files, written to a mounted folder or held in memory, and
 * checks what it stores and what it logs. Most tests build a separate database from the `Empty`
 * tag, so that records come only from the test's own files. The others go through `CGameSystems`,
 * which has to be alive for `ItemDatabaseQel::get()` to return a database. A `LogCapture` sees
 * only lines written during its lifetime, so it is made before the calls whose messages are
 * checked.
 */
#include "qv/items/itemDatabaseQel.h"

#include <gtest/gtest.h>

#include "../../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "itemFixtures.h"
#include "krn_common/itemList.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The mask drives the attack count, which is the highest set bit plus one: 0x1 gives 1 and 0x200
// (bit 9) gives 10.
InvItemInfo attacksItem(std::int32_t id, std::uint64_t mask)
{
    InvItemInfo info = test::makeItemInfo(id, ItemType::Weapon);
    info.allowedAttacks = mask;
    return info;
}
} // namespace

TEST(ItemDatabaseQel, TheGameLoadsTheMainFileAndKeepsOneDatabase)
{
    test::LogCapture log;
    EXPECT_EQ(ItemDatabaseQel::get(), nullptr);
    {
        // The inner scope bounds the life of the systems, so the null checks before and after it
        // show that the database comes and goes with them.
        CGameSystems systems;
        ASSERT_NE(ItemDatabaseQel::get(), nullptr);
        EXPECT_EQ(ItemDatabaseQel::get(), &CInvManager::get()->getItemDatabase());
        EXPECT_EQ(ItemDatabaseQel::get()->size(), 0u);
        ASSERT_EQ(ItemDatabaseQel::get()->getIconFolders().size(), 1u);
        EXPECT_STREQ(ItemDatabaseQel::get()->getIconFolders()[0].c_str(), "art/gui/inv");
    }
    EXPECT_EQ(ItemDatabaseQel::get(), nullptr);
    // Without the game's data the start-up says that the items file and the
    // game's item lists are missing.
    for (const auto& line : log.lines())
        EXPECT_TRUE(line.text ==
                        "Warning: ItemlistDatabase::openItemlistFile - Error opening itemlist database "
                        "scripts/data/core/itemlists.dat." ||
                    line.text == "Warning: ItemDatabaseQel::loadFromFile - could not open dat file: "
                                 "scripts/data/core/items.dat.")
            << line.text;
    // The loop above would also pass on an empty log, so this line proves that the missing items
    // file really is reported.
    EXPECT_TRUE(log.contains(
        "Warning: ItemDatabaseQel::loadFromFile - could not open dat file: scripts/data/core/items.dat."));
}

TEST(ItemDatabaseQel, LaterFilesReplaceRecordsAndTheAttackCountOnlyGrows)
{
    test::MountedFolder folder("itemsdb");
    // Records `first` and `second` share id 1 and differ in mesh name and mask, so the name tells
    // which file's record is stored.
    InvItemInfo first = attacksItem(1, 0x1);
    std::strcpy(first.meshName, "old");
    InvItemInfo second = attacksItem(1, 0x200);
    std::strcpy(second.meshName, "new");
    folder.write("a.dat", test::itemsFile({first, attacksItem(2, 0)}));
    folder.write("b.dat", test::itemsFile({second}));
    folder.write("zero.dat", test::itemsFile({attacksItem(3, 0)}));

    ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
    database.loadFromFile(folder.path("zero.dat").c_str());
    // A file whose masks are all zero leaves the count at 0, the starting point for the growth
    // below.
    EXPECT_EQ(database.getAttackCount(), 0);
    database.loadFromFile(folder.path("a.dat").c_str());
    EXPECT_EQ(database.getAttackCount(), 1);
    database.loadFromFile(folder.path("b.dat").c_str());
    ASSERT_NE(database.getInfo(1, false), nullptr);
    EXPECT_STREQ(database.getInfo(1, false)->meshName, "new");
    EXPECT_EQ(database.getAttackCount(), 10);
    database.loadFromFile(folder.path("a.dat").c_str());
    // Reloading a.dat puts the 0x1 record back under id 1, yet the count stays at the 10 reached
    // through b.dat.
    EXPECT_EQ(database.getAttackCount(), 10);
    // Four loads brought ids 3, 1, 2, 1, 1 and 2; a repeated id replaces its record, which leaves
    // three.
    EXPECT_EQ(database.size(), 3u);
    // The record is the stored one, not a copy.
    EXPECT_EQ(database.getInfo(2, false), database.getInfo(2, false));
}

TEST(ItemDatabaseQel, AWrongRecordSizeRefusesTheFileWithOneLine)
{
    test::MountedFolder folder("itemsdb");
    // Only the header says 752; the record itself is written at its full size, so the refusal
    // rests on the announced size alone.
    folder.write("odd.dat", test::itemsFile({attacksItem(7, 0)}, 752));
    test::IgnoreFatalReports fatal;
    test::LogCapture log;
    ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
    database.loadFromFile(folder.path("odd.dat").c_str());
    // Exactly one line is required, which also guards the two reads of `lines()[0]` below.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
    EXPECT_EQ(log.lines()[0].text,
              "Error: ItemDatabaseQel::loadFromFile - InvItemInfo size doesn't match in " +
                  folder.path("odd.dat") + " (752 bytes, not 753); the file is refused.");
    EXPECT_EQ(test::IgnoreFatalReports::reports(), 0) << "bad data is no broken invariant";
    EXPECT_EQ(database.getInfo(7, false), nullptr);
    EXPECT_EQ(database.size(), 0u);
}

TEST(ItemDatabaseQel, BadFilesKeepWhatCouldBeRead)
{
    InvItemInfo unterminated = attacksItem(5, 0);
    // Both text fields are filled to the last byte with no terminator; the checks at the end of
    // the loop expect the loaded copy to be cut to size - 1 characters.
    std::memset(unterminated.iconName, 'x', sizeof(unterminated.iconName));
    std::memset(unterminated.alchemyText, 'y', sizeof(unterminated.alchemyText));
    // This is the one well-formed file here: its header announces two records and both follow. The
    // shortened cases are cut from it, and the log check compares against it.
    const std::string whole = test::itemsFile({attacksItem(4, 0), unterminated});
    struct Case
    {
        const char* name;
        std::string bytes;
        std::size_t records;
    };
    const std::string noRecords = "Warning: ItemDatabaseQel::loadFromFile - bad.dat announces no records; no item "
                                  "is loaded from it.";
    // The expected number is what could be read in full, not what the header announces. With
    // 753-byte records `whole` has 8 + 2 * 753 = 1514 bytes; without the last 10, record 4 is
    // complete and record 5 is dropped. A count of a billion followed by one record likewise gives
    // 1.
    const Case cases[] = {
        {"count of a billion", test::itemsFile({attacksItem(4, 0)}, 753, 1000000000u), 1},
        {"partial last record", whole.substr(0, whole.size() - 10), 1},
        {"header only", whole.substr(0, 8), 0},
        {"short header", whole.substr(0, 6), 0},
        {"empty", std::string(), 0},
        {"texts without terminator", whole, 2},
        {"no records announced", test::itemsFile({}, 753, 0u), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
        MemStream stream(std::uint32_t(c.bytes.size()), const_cast<char*>(c.bytes.data()), true, false);
        database.loadFromStream(stream, "bad.dat");
        EXPECT_EQ(database.size(), c.records);
        // Both sides are booleans: the log must be empty for `whole` and only for it, so
        // unterminated texts are corrected without a message.
        EXPECT_EQ(log.lines().empty(), c.bytes == whole) << "each bad file is told";
        // "header only" also ends with no records, but its header announces two, so it must not
        // get the message about none being announced.
        EXPECT_EQ(log.contains(noRecords), std::string(c.name) == "no records announced");
        // Id 5 is loaded only from the uncut file; in the other cases the lookup gives null and
        // the text checks are skipped.
        if (const InvItemInfo* info = database.getInfo(5, false))
        {
            EXPECT_EQ(std::strlen(info->iconName), sizeof(info->iconName) - 1);
            EXPECT_EQ(std::strlen(info->alchemyText), sizeof(info->alchemyText) - 1);
        }
    }
}

TEST(ItemDatabaseQel, AMissingIdIsReportedOnlyWhenAsked)
{
    test::IgnoreFatalReports fatal;
    test::LogCapture log;
    ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
    EXPECT_EQ(database.getInfo(42, false), nullptr);
    // Checked between the two lookups, because the second one does write a line.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(database.getInfo(42, true), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Error: ItemDatabaseQel::getInfo - couldn't find item's info, the ID is: 42."));
    EXPECT_EQ(test::IgnoreFatalReports::reports(), 0) << "an id a file names is data, not an invariant";
}

TEST(ItemDatabaseQel, FillingAListSkipsServiceRecords)
{
    test::LogCapture log;
    CGameSystems systems;
    // The ids are deliberately out of order, and 50 is the one expected to be left out as a
    // service record.
    const std::string bytes =
        test::itemsFile({test::makeItemInfo(2000), test::makeItemInfo(50), test::makeItemInfo(1400, 10)});
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    ItemList list;
    // This entry is not in the database; the final size of 2 shows that filling discards what the
    // list held before.
    list.add(CInvItem(7, 1));
    ItemDatabaseQel::get()->fillItemlistWithDB(list);
    ASSERT_EQ(list.size(), 2u);
    // Id 1400 comes first although the file has 2000 ahead of it, so the list does not follow file
    // order.
    EXPECT_EQ(list[0].id, 1400u);
    EXPECT_EQ(list[0].count, 1000);
    EXPECT_EQ(list[1].id, 2000u);
    EXPECT_EQ(list[1].count, 1000);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: ItemDatabaseQel::fillItemlistWithDB - an item "
                             "with ID = 50 was skipped as a service item."));
}

TEST(ItemDatabaseQel, MaterialTableAndIconFolders)
{
    test::LogCapture log;
    ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
    // Id 10500 gives 0 silently, while 1300 below gives the same 0 with a warning; the empty-log
    // check has to stand between them.
    EXPECT_EQ(database.getMaterialType(10500), 0);
    EXPECT_EQ(database.getMaterialType(1400), 1);
    EXPECT_EQ(database.getMaterialType(1403), 4);
    EXPECT_EQ(database.getMaterialType(1407), 8);
    // The reverse lookup: type 4 leads back to 1403, the id that gave type 4 above.
    EXPECT_EQ(database.getMaterialId(4), 1403);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(database.getMaterialType(1300), 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: ItemDatabaseQel::getMaterialType - couldn't find "
                             "material type corresponding to item ID 1300."));
    database.addIconFolder("mods/icons");
    database.addIconFolder("art/gui/inv");
    database.addIconFolder("mods/icons");
    // Three calls leave two folders with "mods/icons" at index 1, since a folder already in the
    // list is not added again.
    ASSERT_EQ(database.getIconFolders().size(), 2u);
    EXPECT_STREQ(database.getIconFolders()[1].c_str(), "mods/icons");
}

TEST(ItemDatabaseQel, TheMainMaterialIsTheLargestShareAndTheEarlierOnTies)
{
    struct Case
    {
        std::vector<std::int16_t> shares;
        std::int32_t slot;
    };
    // Each case needs four shares, as the loop reads indexes 0 to 3. A share of zero can win, so
    // {-5, 0, 0, 0} gives slot 1, the first of the equal zeros; when all are negative there is no
    // main material and the slot is -1.
    const Case cases[] = {
        {{30, 50, 50, 10}, 1}, {{-5, 0, 0, 0}, 1}, {{-5, -2, -3, -1}, -1},
        {{40, 40, 40, 40}, 0}, {{0, 0, 0, 1}, 3},
    };
    for (const Case& c : cases)
    {
        InvItemInfo info = test::makeItemInfo(1);
        test::setMaterials(
            info, {{1400, c.shares[0]}, {1401, c.shares[1]}, {1402, c.shares[2]}, {1403, c.shares[3]}});
        EXPECT_EQ(info.getMainMaterialSlot(), c.slot);
        // Slot n holds id 1400 + n, so slot 3 must give 1403, and a slot of -1 must give the id
        // -1.
        EXPECT_EQ(info.getMainMaterial(), c.slot < 0 ? -1 : 1400 + c.slot);
    }
}

TEST(ItemDatabaseQel, ScriptFunctionsAddFilesAndFolders)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    CGameSystems systems;
    test::MountedFolder folder("itemsdb");
    folder.write("extra.dat", test::itemsFile({test::makeItemInfo(321)}));
    // The module id names no module, and the mounted path must still be found as it was passed.
    Con::setVariableText("$CurrentModuleId", "NoSuchModule");
    Con::evaluateFormatted("addItemsDbPath(\"%s\");", folder.path("extra.dat").c_str());
    Con::evaluateText("addItemIconsPath(\"art/more\");");
    // Removed ahead of the checks, so that a failing `ASSERT_EQ` cannot leave the variable set for
    // later tests.
    Con::removeVariable("$CurrentModuleId");
    EXPECT_NE(ItemDatabaseQel::get()->getInfo(321, false), nullptr);
    ASSERT_EQ(ItemDatabaseQel::get()->getIconFolders().size(), 2u);
    EXPECT_STREQ(ItemDatabaseQel::get()->getIconFolders()[1].c_str(), "art/more");
}
