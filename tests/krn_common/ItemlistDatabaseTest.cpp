/*
 * Saves item lists to files in a mounted folder, reads them back and compares both the bytes and
 * the resulting lists. A file is a 12-byte header, then a directory of names with record offsets,
 * then the list records themselves. Helpers build headers and pick integers out of raw bytes, so
 * damaged files can be put together from good ones. Loading is expected to be all or nothing, and
 * lists whose names differ only in case count as the same list. The last test works on the
 * database in memory alone.
 */
#include "krn_common/itemlistDatabase.h"

#include "core/stream/stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
/// Whether a captured line holds the text.
bool itemlistDbLogged(const test::LogCapture& log, const std::string& text)
{
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}
// Entries keep the given order and are not merged, so tests can address them by index.
ItemList makeList(const char* name, std::vector<std::pair<std::uint32_t, std::int32_t>> items)
{
    ItemList list;
    list.setName(name);
    for (const auto& [id, count] : items)
        list.add(CInvItem(id, count));
    return list;
}

// Copies the bytes because the offset need not be aligned for an integer. The caller must make
// sure that four bytes exist there.
std::int32_t intAt(const std::string& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The fields are the list count at offset 0, the record size at 4 and the version at 8. Values are
// taken unchecked, so wrong headers can be built too.
std::string header(std::int32_t count, std::int32_t size, std::int32_t version)
{
    std::string bytes(12, '\0');
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 4, &size, 4);
    std::memcpy(bytes.data() + 8, &version, 4);
    return bytes;
}

class ItemlistDatabaseFiles : public testing::Test
{
protected:
    // Gives the form the database takes; native() serves calls that go straight to the operating
    // system.
    String path(const char* name) const { return String(mFolder.path(name).c_str()); }
    test::MountedFolder mFolder{"itemlistdb"};
    test::LogCapture mLog;
};

TEST_F(ItemlistDatabaseFiles, EmptyDatabaseIsTheHeaderAlone)
{
    ItemlistDatabase database;
    database.saveAllItemlists(path("none.dat"));
    // The header is written even with no lists, so an empty database leaves a valid file of 12
    // bytes.
    EXPECT_EQ(mFolder.read("none.dat"), header(0, 136, 1));

    ItemlistDatabase read;
    read.openItemlistFile(path("none.dat"));
    EXPECT_TRUE(read.getLists().empty());
    EXPECT_TRUE(itemlistDbLogged(mLog, "Loading itemlists from"));
}

TEST_F(ItemlistDatabaseFiles, LongNamesAreCutInTheDirectoryOnly)
{
    const std::string longName(300, 'n');
    ItemlistDatabase database;
    database.addList(makeList(longName.c_str(), {{5, 2}}));
    database.addList(makeList("b", {{6, 1}, {7, 3}}));
    database.saveAllItemlists(path("long.dat"));
    const std::string bytes = mFolder.read("long.dat");

    const std::size_t directory = 12;
    // A directory entry has a single length byte, so a name of 300 letters is cut to 255 there.
    ASSERT_EQ(std::uint8_t(bytes[directory]), 255u);
    EXPECT_EQ(bytes.substr(directory + 1, 255), std::string(255, 'n'));
    // The first entry takes 1 + 255 + 4 bytes, so the second starts at 272. That one takes 1 + 1 +
    // 4, which puts the first record at 278.
    const std::size_t second = directory + 1 + 255 + 4;
    const std::size_t firstRecord = std::size_t(intAt(bytes, directory + 256));
    EXPECT_EQ(firstRecord, second + 2 + 4);
    // In a record, length byte 255 announces a 16-bit length behind it. The name therefore starts
    // at offset 3 and the entry count at 303.
    EXPECT_EQ(std::uint8_t(bytes[firstRecord]), 255u);
    std::uint16_t length = 0;
    std::memcpy(&length, bytes.data() + firstRecord + 1, 2);
    EXPECT_EQ(length, 300u);
    EXPECT_EQ(bytes.substr(firstRecord + 3, 300), longName);
    EXPECT_EQ(intAt(bytes, firstRecord + 303), 1);
    const std::size_t secondRecord = std::size_t(intAt(bytes, second + 2));
    // Name part 303, entry count 4 and one item of 136 bytes: the second record starts at 278 +
    // 443 = 721.
    EXPECT_EQ(secondRecord, firstRecord + 303 + 4 + 136);
    // The literal is split because a hex escape takes in every hex digit that follows; written
    // together, the letter b would become part of the number.
    EXPECT_EQ(bytes.substr(secondRecord, 2), std::string("\x01"
                                                         "b"));
    // The second record holds two items, so the file ends at 721 + 2 + 4 + 272 = 999 bytes.
    EXPECT_EQ(bytes.size(), secondRecord + 2 + 4 + 2 * 136);

    ItemlistDatabase read;
    read.openItemlistFile(path("long.dat"));
    ASSERT_EQ(read.getLists().size(), 2u);
    // All 300 letters come back, so the name is taken from the record and not from the cut
    // directory entry.
    EXPECT_EQ(read.getLists()[0].getName(), String(longName.c_str()));
    EXPECT_EQ(read.getLists()[1].size(), 2u);
    EXPECT_EQ(read.getLists()[1][1].count, 3);
}

TEST_F(ItemlistDatabaseFiles, MismatchedOrDamagedFilesLoadNothing)
{
    ItemlistDatabase good;
    good.addList(makeList("loot", {{5, 2}}));
    good.addList(makeList("more", {{6, 2}}));
    good.saveAllItemlists(path("good.dat"));
    const std::string bytes = mFolder.read("good.dat");

    struct Case
    {
        const char* what;
        std::string bytes;
        std::string warning;
    };
    const std::string named =
        std::string("ItemlistDatabase::openItemlistFile - Error opening itemlist database ") +
        path("bad.dat").c_str();
    // The one refusal that does not name the file.
    const std::string changed =
        "ItemlistDatabase::openItemlistFile - Error opening itemlist database. Either "
        "CInvItem or ItemList class has changed.";
    // The rows go from the header to the last record. In the last two the first list is still
    // intact, so they show that it is not applied when a later one fails. The final row keeps
    // everything up to the last 140 bytes, which are a 4-byte entry count and one item, and puts
    // 0x0FFFFFFF in place of that count.
    const Case cases[] = {
        {"record size 137", header(2, 137, 1) + bytes.substr(12), changed},
        {"version 2", header(2, 136, 2) + bytes.substr(12), changed},
        {"cut header", bytes.substr(0, 7), named + ". The header is cut short."},
        {"list count beyond the data", header(0x7FFFFFFF, 136, 1),
         named + ". The list count exceeds the data."},
        {"list count 2^32-1 (read signed)", header(-1, 136, 1) + bytes.substr(12),
         named + ". The list count exceeds the data."},
        {"second list cut", bytes.substr(0, bytes.size() - 1), "nothing was loaded"},
        {"entry count beyond the data",
         bytes.substr(0, bytes.size() - 140) + std::string("\xFF\xFF\xFF\x0F", 4) +
             bytes.substr(bytes.size() - 136),
         "nothing was loaded"},
    };
    for (const Case& c : cases)
    {
        mFolder.write("bad.dat", c.bytes);
        ItemlistDatabase database;
        // The name matches the file's first list without regard to case, so even a partly applied
        // load would show up as id 5 in place of id 9.
        database.addList(makeList("LOOT", {{9, 1}}));
        // The log is shared by all rows; without clearing it, the warning of an earlier row could
        // satisfy this one.
        mLog.clear();
        database.openItemlistFile(path("bad.dat"));
        EXPECT_TRUE(itemlistDbLogged(mLog, c.warning.c_str())) << c.what;
        ASSERT_EQ(database.getLists().size(), 1u) << c.what;
        EXPECT_EQ(database.getLists()[0][0].id, 9u) << c.what;
    }
}

TEST_F(ItemlistDatabaseFiles, LaterListsReplaceEntriesOfTheSameName)
{
    ItemlistDatabase first;
    first.addList(makeList("LOOT", {{5, 2}}));
    first.saveAllItemlists(path("first.dat"));
    ItemlistDatabase second;
    second.addList(makeList("loot", {{6, 1}, {7, 1}}));
    second.addList(makeList("other", {{8, 1}}));
    second.saveAllItemlists(path("second.dat"));

    ItemlistDatabase database;
    database.loadItemlistFile(path("first.dat"));
    mLog.clear();
    database.loadItemlistFile(path("second.dat"));
    // The message about the old list gives its stored name and its count before the change; the
    // next one gives the name and count from the file.
    EXPECT_TRUE(itemlistDbLogged(mLog, "- overriding previous itemlist LOOT, # of items = 1."));
    EXPECT_TRUE(itemlistDbLogged(mLog, "- itemlist loot, # of items = 2."));
    ASSERT_EQ(database.getLists().size(), 2u);
    // The list keeps its place and its old spelling; only the entries are exchanged, not merged,
    // so id 5 is gone.
    EXPECT_EQ(database.getLists()[0].getName(), String("LOOT"));
    EXPECT_EQ(database.getLists()[0].size(), 2u);
    EXPECT_EQ(database.getLists()[0][0].id, 6u);

    // A path is read once, whatever its case, and kept even when it failed.
    mLog.clear();
    // Reading this file again would put the single entry of id 5 back, which the size check below
    // would reveal.
    database.loadItemlistFile(String(mFolder.path("FIRST.dat").c_str()));
    database.loadItemlistFile(path("missing.dat"));
    database.loadItemlistFile(path("MISSING.dat"));
    // The first file, the second and the missing one; both respellings match a path already kept.
    EXPECT_EQ(database.getFiles().size(), 3u);
    EXPECT_EQ(database.getLists()[0].size(), 2u);
}

TEST_F(ItemlistDatabaseFiles, FailedSaveKeepsTheOldFile)
{
    ItemlistDatabase database;
    database.addList(makeList("loot", {{5, 2}}));
    database.saveAllItemlists(path("keep.dat"));
    const std::string before = mFolder.read("keep.dat");
    // Without write permission the file cannot be opened for saving. This relies on the test user
    // being bound by permission bits, which root is not.
    std::filesystem::permissions(mFolder.native("keep.dat"), std::filesystem::perms::owner_read);
    database.addList(makeList("more", {{6, 2}}));
    database.saveAllItemlists(path("keep.dat"));
    EXPECT_TRUE(
        itemlistDbLogged(mLog, "ItemlistDatabase::saveAllItemlists - Error opening itemlist database"));
    // The second list must not have reached the file, and the failed attempt must not have emptied
    // it either.
    EXPECT_EQ(mFolder.read("keep.dat"), before);
    // Gives the owner full access again, so the file does not stay read-only after the test.
    std::filesystem::permissions(mFolder.native("keep.dat"), std::filesystem::perms::owner_all);
}

TEST_F(ItemlistDatabaseFiles, ReadsAFileWrittenByPythonAndItsStreamEntry)
{
    // Written from the file form alone, with the directory offsets left 0:
    // lists are read one after another.
    const std::string script =
        "import struct, sys\n"
        "def record(name, items):\n"
        "    out = bytes([len(name)]) + name + struct.pack('<I', len(items))\n"
        "    for item_id, count, prop in items:\n"
        "        out += struct.pack('<iI', item_id, count) + struct.pack('<32i', *([prop] + [0] * 31))\n"
        "    return out\n"
        "lists = [(b'chest', [(5, 3, 1), (6, 1, 0)]), (b'Chest', [(7, 2, 0)]), (b'barrel', [])]\n"
        "data = struct.pack('<iii', len(lists), 136, 1)\n"
        "for name, _ in lists:\n"
        "    data += bytes([len(name)]) + name + struct.pack('<I', 0)\n"
        "for name, items in lists:\n"
        "    data += record(name, items)\n"
        "open(sys.argv[1], 'wb').write(data)\n";
    mFolder.write("write.py", script);
    // The quotes keep paths with spaces in one piece. A nonzero result means that python3 is
    // absent or the script failed.
    ASSERT_EQ(std::system(("python3 '" + mFolder.native("write.py").string() + "' '" +
                           mFolder.native("python.dat").string() + "'")
                              .c_str()),
              0);
    ItemlistDatabase database;
    database.openItemlistFile(path("python.dat"));
    // The file holds three lists, but the second differs from the first only in case and takes
    // over its place.
    ASSERT_EQ(database.getLists().size(), 2u);
    EXPECT_EQ(database.getLists()[0].getName(), String("chest"));
    ASSERT_EQ(database.getLists()[0].size(), 1u) << "Chest replaced the entries of chest";
    EXPECT_EQ(database.getLists()[0][0].id, 7u);
    EXPECT_EQ(database.getLists()[1].getName(), String("barrel"));

    std::int32_t count = 0;
    std::unique_ptr<Stream> stream = database.openItemlistStream(path("python.dat"), count);
    ASSERT_NE(stream, nullptr);
    // This is the count from the header, so the duplicate is included; merging by name happens
    // only when the database loads the file itself.
    EXPECT_EQ(count, 3);
    ItemList first;
    // The stream already stands behind header and directory, so a list can be read at once. It
    // still has its own two entries, unlike the merged one above.
    ASSERT_TRUE(first.loadFromStream(*stream, true));
    EXPECT_EQ(first.getName(), String("chest"));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].count, 3);
    EXPECT_EQ(first[0].properties[0], 1);
    EXPECT_EQ(database.openItemlistStream(path("absent.dat"), count), nullptr);
    // A failed open also resets the count, which held 3 before.
    EXPECT_EQ(count, 0);
}

TEST(ItemlistDatabase, FindsCopiesAndRemovesByNameWithoutCase)
{
    ItemlistDatabase database;
    database.addList(makeList("Alpha", {{5, 1}}));
    database.addList(makeList("", {{6, 1}}));
    database.addList(makeList("beta", {}));
    database.addList(makeList("ALPHA", {{7, 1}}));
    // The first and the last list both match; the earlier one is found.
    EXPECT_EQ(database.findList("alpha"), 0u);
    // A name not found gives the number of lists, one past the last valid index, so callers must
    // compare before indexing.
    EXPECT_EQ(database.findList("gamma"), 4u);
    // The pointer leads into the database's own storage and is no copy.
    EXPECT_EQ(database.getList("BETA"), &database.getLists()[2]);
    ItemList target = makeList("t", {{9, 9}});
    EXPECT_FALSE(database.copyList("gamma", target));
    // A failed copy leaves the target untouched, while a successful one replaces name and entries,
    // with the name as stored rather than as asked for.
    EXPECT_EQ(target.getName(), String("t"));
    EXPECT_TRUE(database.copyList("alpha", target));
    EXPECT_EQ(target.getName(), String("Alpha"));
    EXPECT_EQ(target[0].id, 5u);

    EXPECT_TRUE(database.removeList("alpha"));
    // Only the first match goes, so the later ALPHA moves from index 3 to 2.
    EXPECT_EQ(database.getLists()[2].getName(), String("ALPHA"));
    EXPECT_FALSE(database.removeList("gamma"));
    // Among others this takes out beta, which has no entries.
    database.removeEmptyLists();
    ASSERT_EQ(database.getLists().size(), 1u);
    EXPECT_EQ(database.getLists()[0].getName(), String("ALPHA"));
    database.clear();
    EXPECT_TRUE(database.getLists().empty());
}
} // namespace
