// The character database editor: chars.dat written whole and read back by
// the editor and both game readers, damaged files refused with the records
// kept, the list in its three orders, cloning, removing, stepping, the
// save prompt and the HTML report.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chargenFixture.h"
#include "core/stream/memStream.h"
#include "krn_common/characterCommon.h"
#include "platform/posixVolume.h"
#include "support/exportedFunction.h"
#include "support/fullDisk.h"

namespace char_database_editor_test
{
using namespace test;

// Appends the value as four bytes with the lowest first, whatever the byte order of the host:
// 10500 is 0x2904 and becomes 04 29 00 00. The databases built by hand below depend on this order
// for their header, index and records.
void put32(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(char((value >> shift) & 0xFF));
}

// Reads a word back with memcpy, so at need not be aligned. The bytes are taken in host order,
// which matches put32 on a little-endian machine. There is no bounds check: the caller must know
// that four bytes lie at that position.
std::uint32_t get32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

/// One record in an older layout: version 21 has no regeneration, 20 no
/// portrait either; below 22 there are 23 skill words and three SP words.
std::string oldRecord(std::uint32_t version, std::int32_t id, const std::string& name)
{
    std::string bytes;
    put32(bytes, std::uint32_t(id));
    bytes.push_back(char(name.size()));
    bytes += name;
    // Each appearance word holds its own index, and the six stats after it are 7 each.
    for (int i = 0; i < 16; ++i)
        put32(bytes, std::uint32_t(i));
    for (int i = 0; i < 6; ++i)
        put32(bytes, 7);
    // Words 20 and 22 get 6 and 8, while i % 5 yields at most 4. A loader that picks a
    // neighbouring word for one of these two skills therefore gives a value the test can tell
    // apart.
    for (int i = 0; i < 23; ++i)
        put32(bytes, std::uint32_t(i == 20 ? 6 : i == 22 ? 8 : i % 5));
    put32(bytes, 20);
    put32(bytes, 0);
    put32(bytes, 6);
    put32(bytes, 0);
    // Three SP words of 2 each; the current layout has one, so the loader is expected to add them
    // up to 6.
    for (int i = 0; i < 3; ++i)
        put32(bytes, 2);
    // The slot count comes first, then ten slots of 136 bytes each: id, count and 128 bytes of
    // properties, which are 32 words. The pair 10500 and 1 is what the edit form stores for an
    // empty slot.
    put32(bytes, 10);
    for (int i = 0; i < 10; ++i)
    {
        put32(bytes, 10500);
        put32(bytes, 1);
        bytes.append(128, '\0');
    }
    put32(bytes, 0);
    put32(bytes, 0);
    // The portrait is a length byte and its characters without a terminator, the same form as the
    // name above. A version 20 record simply ends before it.
    if (version > 20)
    {
        bytes.push_back(3);
        bytes += "p.p";
    }
    return bytes;
}

// Lays a database out as version, record count, one index entry of id and offset per record, then
// the records back to back. Offsets count from the start of the file, so the first record of two
// starts at 8 + 2 * 8 = 24, and the next one starts where the first ends.
std::string oldDatabase(std::uint32_t version, const std::vector<std::string>& records)
{
    std::string bytes;
    put32(bytes, version);
    put32(bytes, std::uint32_t(records.size()));
    std::uint32_t offset = 8 + 8 * std::uint32_t(records.size());
    for (const std::string& record : records)
    {
        // The id is taken from the record's own first word, so index and record agree without
        // being passed in twice.
        put32(bytes, get32(record, 0));
        put32(bytes, offset);
        offset += std::uint32_t(record.size());
    }
    for (const std::string& record : records)
        bytes += record;
    return bytes;
}

class CharDatabaseEditor : public ChargenGame
{
protected:
    // characterDbPaths hands out a reference to state shared by the whole process. Without this
    // restore, a test that called gameReadsTheFolder would leave later tests reading from its
    // folder.
    ~CharDatabaseEditor() override { CCharacterCommon::characterDbPaths() = mSavedPaths; }
    /// The game's readers look in this folder's chars.dat only.
    void gameReadsTheFolder()
    {
        CCharacterCommon::characterDbPaths() = {String(mFolder.path(kCharsFile).c_str())};
    }
    // The initializer runs when the fixture is constructed, before a test body can replace the
    // paths, so it holds the list that the destructor must put back.
    std::vector<String> mSavedPaths = CCharacterCommon::characterDbPaths();
};

TEST_F(CharDatabaseEditor, SavedFilesHaveTheirExactSizeAndIndex)
{
    EXPECT_TRUE(mWindows->CharGenSaveCharDb());
    // An empty database is still a file: version 23, which is 0x17, and a count of 0. The explicit
    // length of 8 is needed because the string would otherwise end at its first zero byte.
    EXPECT_EQ(mFolder.read(kCharsFile), std::string("\x17\0\0\0\0\0\0\0", 8));

    // release() gives up the pointer so that the record list becomes the owner; the test must not
    // delete the record itself.
    mWindows->chargenRecords.emplace_back(record(42, "A").release());
    mWindows->chargenChanged = true;
    ASSERT_TRUE(mWindows->CharGenSaveCharDb());
    EXPECT_FALSE(mWindows->chargenChanged);
    const std::string bytes = mFolder.read(kCharsFile);
    // The size adds up as 8 for the header, 8 for the index entry, 1542 fixed bytes of a record
    // and 1 for the name \"A\". It also guards the reads below, which do no bounds check.
    ASSERT_EQ(bytes.size(), 1559u);
    EXPECT_EQ(get32(bytes, 0), 23u);
    EXPECT_EQ(get32(bytes, 4), 1u);
    EXPECT_EQ(get32(bytes, 8), 42u);
    EXPECT_EQ(get32(bytes, 12), 16u);
    EXPECT_EQ(get32(bytes, 16), 42u) << "the record starts where its index entry points";
}

TEST_F(CharDatabaseEditor, ASaveAndReloadKeepsEveryAppearanceWordAndItemProperty)
{
    auto made = record(7, "Vessa");
    // Each word and each property gets a different value, so a dropped, swapped or shifted one
    // shows up with its index. Word 3 is then set to 5 in place of 103, and the check after
    // loading makes the same exception.
    for (std::int32_t i = 0; i < 16; ++i)
        made->setBodySetting(i, 100 + i);
    made->setBodySetting(3, 5);
    made->setPortrait("vessa.png");
    CInvItem item(CombatSword, 3);
    for (std::int32_t p = 0; p < 32; ++p)
        item.properties[p] = 1000 + p;
    // The same item goes into a slot and into the inventory because a record stores the two in
    // separate places; both copies are compared after the load.
    made->getEquipment()[2] = item;
    made->getInventory().mItems.push_back(item);
    mWindows->chargenRecords.emplace_back(made.release());
    ASSERT_TRUE(mWindows->CharGenSaveCharDb());
    // The records in memory are dropped first, so what is compared below can only have come from
    // the file.
    mWindows->CharGenClearCharDb();
    ASSERT_TRUE(mWindows->CharGenLoadCharDb());
    ASSERT_EQ(mWindows->chargenRecords.size(), 1u);
    const CCharacter& back = *mWindows->chargenRecords[0];
    for (std::int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(back.getBodySetting(i), i == 3 ? 5 : 100 + i) << i;
    EXPECT_STREQ(back.getPortrait(), "vessa.png");
    for (const CInvItem* kept : {&back.getEquipment()[2], &back.getInventory()[0]})
    {
        EXPECT_EQ(kept->id, std::uint32_t(CombatSword));
        EXPECT_EQ(kept->count, 3);
        for (std::int32_t p = 0; p < 32; ++p)
            EXPECT_EQ(kept->properties[p], 1000 + p) << p;
    }
}

TEST_F(CharDatabaseEditor, OlderLayoutsLoadAndAreSavedInTheCurrentOne)
{
    mFolder.write(kCharsFile, oldDatabase(21, {oldRecord(21, 3, "Old")}));
    ASSERT_TRUE(mWindows->CharGenLoadCharDb());
    ASSERT_EQ(mWindows->chargenRecords.size(), 1u);
    CCharacter& loaded = *mWindows->chargenRecords[0];
    EXPECT_EQ(loaded.getHpRegen(), 0);
    EXPECT_STREQ(loaded.getPortrait(), "p.p");
    EXPECT_EQ(loaded.getSkillEntry(11)->raw, 6) << "crafting sat at word 20";
    EXPECT_EQ(loaded.getSkillEntry(12)->raw, 8) << "alchemy at word 22";
    EXPECT_EQ(loaded.getSkillPoints(), 6) << "three SP words summed";
    ASSERT_TRUE(mWindows->CharGenSaveCharDb());
    const std::string saved = mFolder.read(kCharsFile);
    EXPECT_EQ(get32(saved, 0), 23u);
    // Saving moves the record to the current layout: 16 bytes of header and index, 1542 fixed
    // bytes, 3 for \"Old\" and 3 for \"p.p\", 1564 in total. Keeping the old skill and SP words
    // would give another size.
    EXPECT_EQ(saved.size(), 16u + 1542u + 3u + 3u);

    mFolder.write(kCharsFile, oldDatabase(20, {oldRecord(20, 4, "Older"), oldRecord(20, 5, "Oldest")}));
    ASSERT_TRUE(mWindows->CharGenLoadCharDb());
    // Two records and not three: a successful load replaces the record held from the version 21
    // file and does not add to it.
    ASSERT_EQ(mWindows->chargenRecords.size(), 2u);
    EXPECT_STREQ(mWindows->chargenRecords[1]->getName(), "Oldest");
    EXPECT_STREQ(mWindows->chargenRecords[1]->getPortrait(), "");
}

// The ids are out of order, 30 occurs twice and one is -1, so the file shows whether the writer
// sorts, merges or skips records. It should do none of these: a lookup by id finds the first
// match, and a full read meets the five in the order they were added.
TEST_F(CharDatabaseEditor, RecordsAreWrittenInRecordOrderAndBothGameReadersFindThem)
{
    for (const auto& [id, name] : std::vector<std::pair<std::int32_t, const char*>>{
             {30, "Zed"}, {10, "Amy"}, {30, "Second"}, {-1, "New"}, {20, "Bo"}})
        mWindows->chargenRecords.emplace_back(record(id, name).release());
    // The list on screen is put in id order before the save. The names read back at the end still
    // follow record order, which shows that sorting the list leaves the file alone.
    mWindows->chargenListMode = 2222;
    mWindows->ChargenRefreshCharList();
    ASSERT_TRUE(mWindows->CharGenSaveCharDb());
    gameReadsTheFolder();

    CCharacter first;
    ASSERT_TRUE(first.loadBaseFromDB(30));
    EXPECT_STREQ(first.getName(), "Zed") << "the first of two records of one id";
    CCharacter bo;
    ASSERT_TRUE(bo.loadBaseFromDB(20));
    EXPECT_STREQ(bo.getName(), "Bo");

    std::vector<std::string> names;
    std::vector<CCharacterCommon::LoadedCharacter> loaded;
    // loadAll leaves the reading of each record to this callback. Returning false reports a record
    // that could not be read; on success the callback fills in the id and hands the character over
    // through out. The name and id must be taken before the move, which leaves the local pointer
    // null.
    CCharacterCommon::loadAll(loaded,
                              [&names](Stream& stream, std::uint32_t version,
                                       CCharacterCommon::LoadedCharacter& out, const char** reason)
                              {
                                  auto character = std::make_unique<CCharacter>();
                                  if (!character->loadBaseRecord(stream, version, reason))
                                      return false;
                                  names.emplace_back(character->getName());
                                  out.databaseId = character->getDbId();
                                  out.character = std::move(character);
                                  return true;
                              });
    EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Amy", "Second", "New", "Bo"}));
}

TEST_F(CharDatabaseEditor, DamagedFilesAreRefusedAndTheRecordsHeldStay)
{
    // Each damaged variant starts from this valid file of two records and changes one thing, so a
    // refusal can be traced to that change. Bytes 0 to 3 are the version, 4 to 7 the count, and
    // the first record follows the index.
    const std::string good = namedCharacterDatabaseBytes({{1, "One"}, {2, "Two"}});
    std::string hugeCount = good;
    hugeCount.replace(4, 4, std::string("\xff\xff\xff\xff", 4));
    // The bytes 10 27 00 00 are 0x2710, or 10000. Unlike the count of 2^32 - 1, this one is a
    // plausible number, but the file has room for just two index entries and their records.
    std::string tenThousand = good;
    tenThousand.replace(4, 4, std::string("\x10\x27\0\0", 4));
    std::string longName = good;
    // The first record starts behind the two index entries, at 24.
    longName[24 + 4] = char(255);
    std::string nineSlots = good;
    // The sum walks to the slot count of the first record: index end 24, id 4, name length 1,
    // \"One\" 3, appearance 64, stats 24, thirteen skills 52 and six more words 24, which is byte
    // 196. A change to the record layout or to the first name moves this position.
    nineSlots.replace(24 + 4 + 1 + 3 + 64 + 24 + 52 + 24, 4, std::string("\x09\0\0\0", 4));
    std::string version24 = good;
    // One above the version the editor writes; the low byte is enough because the other three are
    // 0.
    version24[0] = 24;
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut in the header", good.substr(0, 6)},
        {"cut in the last record", good.substr(0, good.size() - 40)},
        {"a count of 2^32 - 1", hugeCount},
        {"ten thousand records claimed", tenThousand},
        {"a name length of 255", longName},
        {"nine equipment slots", nineSlots},
        {"version 24", version24},
    };
    for (const Case& c : cases)
    {
        // Each case starts again from one held record with the changed flag set, so a load that
        // had cleared either before noticing the damage would fail here and not in a later case.
        mWindows->CharGenClearCharDb();
        mWindows->chargenRecords.emplace_back(record(99, "Held").release());
        mWindows->chargenChanged = true;
        mFolder.write(kCharsFile, c.bytes);
        LogCapture log;
        EXPECT_FALSE(mWindows->CharGenLoadCharDb()) << c.what;
        EXPECT_EQ(recordIds(), std::vector<std::int32_t>{99}) << c.what;
        EXPECT_TRUE(mWindows->chargenChanged) << c.what;
        EXPECT_TRUE(
            log.contains("Warning: CWindowManager::CharGenLoadCharDb - \"scripts/data/core/chars.dat\" was "
                         "refused; the characters held stay."))
            << c.what;
    }
    // A version-0 file is read in the oldest layout: loaded or refused, never more.
    std::string version0 = good;
    version0[0] = 0;
    mFolder.write(kCharsFile, version0);
    (void)mWindows->CharGenLoadCharDb();
    // Whether the load succeeds is left open. A refusal leaves the one record held from the last
    // case, and a load can bring at most the two in the file, so 2 is the limit either way.
    EXPECT_LE(mWindows->chargenRecords.size(), 2u);
}

TEST_F(CharDatabaseEditor, AFailedSaveKeepsTheOldFileTheRecordsAndTheChangedFlag)
{
    FullDisk disk("chargen_full");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    Quenor::FS::FileSystemRef volume(
        new Quenor::Posix::PosixFileSystem(String(disk.folder().string().c_str())));
    auto& mounts = Quenor::FS::getMountSystem();
    // The current directory is shared by the process, so it is saved before the switch. The save
    // uses a relative path, and moving the directory to the small volume is what sends the write
    // there.
    const Quenor::Path savedCwd = mounts.getCwd();
    mounts.mount(String("cgfull"), volume);
    mounts.setCwd(Quenor::Path(String("cgfull:/")));
    std::filesystem::create_directories(disk.folder() / "scripts/data/core");
    const std::string old = namedCharacterDatabaseBytes({{1, "Old"}});
    {
        // The inner block closes the stream, and so flushes the old file to the disk, before the
        // disk is filled. The file goes in through the host path, without the engine's mounts.
        std::ofstream out(disk.folder() / kCharsFile, std::ios::binary);
        out << old;
    }
    // Sixty records need 8 + 60 * 8 + 60 * 1545 = 93188 bytes, far more than the single old record
    // takes, so the save cannot succeed merely by reusing the space of the old file.
    for (std::int32_t id = 0; id < 60; ++id)
        mWindows->chargenRecords.emplace_back(record(id, "Big").release());
    mWindows->chargenChanged = true;
    ASSERT_TRUE(disk.fill());
    LogCapture log;
    EXPECT_FALSE(mWindows->CharGenSaveCharDb());
    disk.empty();
    // The directory is put back before the volume is unmounted, so the current directory does not
    // refer to a volume that is gone.
    mounts.setCwd(savedCwd);
    mounts.unmountFileSystem(volume);
    std::ifstream in(disk.folder() / kCharsFile, std::ios::binary);
    // The comparison covers the whole content: a save that truncated the old file or wrote part of
    // the new one over it would fail here.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), old);
    EXPECT_EQ(mWindows->chargenRecords.size(), 60u);
    EXPECT_TRUE(mWindows->chargenChanged);
    EXPECT_FALSE(log.contains("Char DB was saved successfully"));
}

TEST_F(CharDatabaseEditor, TheListSortsByModeAndEveryEntryOpensItsOwnRecord)
{
    writeDatabase({{10, "b"}, {9, "a"}, {100, "B"}});
    run("startCharGen();");
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"b - 10", "a - 9", "B - 100"}))
        << "mode 0 keeps file order";
    run("CG_UpdateCharList(2222);");
    // Ids are compared as numbers; as text, 9 would come after 100. This mode also puts the id in
    // front of the name.
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"9 - a", "10 - b", "100 - B"}));
    for (int i = 0; i < 3; ++i)
    {
        select(i);
        run("CG_StartCharEdit(); CG_CloseCharEdit(false);");
    }
    // Entry 1 of the sorted list is record 10, which is record 0 in memory. Opening by list
    // position would give record 9, so the form has to go through the id in the text.
    select(1);
    run("CG_StartCharEdit();");
    ASSERT_NE(mWindows->chargenEditRecord, nullptr);
    EXPECT_EQ(mWindows->chargenEditRecord->getDbId(), 10);
    run("CG_CloseCharEdit(false);");
    run("CG_UpdateCharList(1111);");
    // Names are compared by character code, so the capital B comes before the small a.
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"B - 100", "a - 9", "b - 10"}));
    select(0);
    run("CG_StartCharEdit();");
    ASSERT_NE(mWindows->chargenEditRecord, nullptr);
    EXPECT_EQ(mWindows->chargenEditRecord->getDbId(), 100);
}

// With the name first, the id follows the last separator, so \"Ann - Bel - 7\" gives 7 and a
// negative id keeps its sign. With the id first, it ends at the first separator, so \"12 - Ann -
// Bel\" gives 12. Text without a dash gives -1, which is also the id of a new record, while a
// separator followed by no number gives 0.
TEST_F(CharDatabaseEditor, ListTextsGiveTheirIdInEveryMode)
{
    struct Case
    {
        std::int32_t mode;
        const char* text;
        std::int32_t id;
    };
    const Case cases[] = {
        {0, "Ann - 12", 12},          {1111, "Ann - Bel - 7", 7}, {0, "name - -1", -1},
        {2222, "12 - Ann - Bel", 12}, {2222, "-1 - New", -1},     {2222, "-5", -5},
        {0, "no dash", -1},           {2222, "no dash", -1},      {0, "x - abc", 0},
    };
    for (const Case& c : cases)
    {
        mWindows->chargenListMode = c.mode;
        EXPECT_EQ(mWindows->ChargenParseListId(c.text), c.id) << c.mode << " " << c.text;
    }
}

TEST_F(CharDatabaseEditor, NamesEnterTheListAsLiterals)
{
    // The name contains a quote, a backslash and a complete script statement. Pasted unescaped
    // into a script call, the quote would end the string and the assignment would run; the entry
    // must show the name unchanged and the variable must stay empty.
    writeDatabase({{1, "Ka\"l\\ ); $cgHijacked = 1; //"}});
    run("startCharGen();");
    EXPECT_EQ(listTexts(), std::vector<std::string>{"Ka\"l\\ ); $cgHijacked = 1; // - 1"});
    EXPECT_EQ(eval("$cgHijacked"), "");
}

TEST_F(CharDatabaseEditor, ACloneIsAFullCopyWithIdMinusOneAndGoesWhenItsFormClosesUnsaved)
{
    auto source = record(5, "Source");
    source->setBodySetting(4, 3);
    source->getStatEntry(2)->base = 12;
    source->getSkillEntry(1)->setRaw(6);
    source->getEquipment()[0] = CInvItem(CombatSword, 1);
    source->getInventory().mItems.push_back(CInvItem(CombatArrow, 20));
    // The source is loaded from a file, so the clone is made from a record the editor read and not
    // from the object built here.
    mFolder.write(kCharsFile, characterDatabaseBytes({{5, source.get()}}));
    run("startCharGen();");
    select(0);
    run("CG_CreateClone();");
    ASSERT_EQ(recordIds(), (std::vector<std::int32_t>{5, -1}));
    // This reference points at the record that closing the form removes, so the checks on it must
    // come before that call.
    const CCharacter& clone = *mWindows->chargenRecords[1];
    EXPECT_STREQ(clone.getName(), "Source");
    EXPECT_EQ(clone.getBodySetting(4), 3);
    EXPECT_EQ(clone.getStatEntry(2)->base, 12);
    EXPECT_EQ(clone.getSkillEntry(1)->raw, 6);
    EXPECT_EQ(clone.getEquipment()[0].id, std::uint32_t(CombatSword));
    ASSERT_EQ(clone.getInventory().size(), 1u);
    EXPECT_EQ(clone.getInventory()[0].count, 20);
    run("CG_CloseCharEdit(false);");
    EXPECT_EQ(recordIds(), std::vector<std::int32_t>{5});

    // A clone of an id no record has leaves nothing behind.
    LogCapture log;
    mWindows->CharGenCreateCharacter(77);
    EXPECT_EQ(recordIds(), std::vector<std::int32_t>{5});
    EXPECT_EQ(mWindows->chargenEditCopy, nullptr);
    EXPECT_TRUE(log.contains("Warning: CWindowManager::CharGenCreateCharacter - char not found!"));
}

TEST_F(CharDatabaseEditor, RemovingTakesEverySelectedRecordButTheOpenOneAndAsksNothing)
{
    writeDatabase({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    run("startCharGen();");
    // List positions count from 0, so 1 and 3 are the records with ids 2 and 4.
    run("CG_CharList.setSelected(1, true); CG_CharList.setSelected(3, true);");
    run("CG_RemoveChar();");
    EXPECT_EQ(recordIds(), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"a - 1", "c - 3"}));

    select(0);
    run("CG_StartCharEdit();");
    // Cleared so that the check after the second removal speaks for that removal alone. The flag
    // stays false even though record 3 goes, which is why closing the editor asks nothing.
    mWindows->chargenChanged = false;
    select(0);
    run("CG_CharList.setSelected(1, true);");
    LogCapture log;
    run("CG_RemoveChar();");
    EXPECT_EQ(recordIds(), std::vector<std::int32_t>{1}) << "the record open in the form stays";
    EXPECT_TRUE(log.contains(
        "Warning: CWindowManager::ChargenRemoveChar - the character 1 is open for editing and stays."));
    EXPECT_FALSE(mWindows->chargenChanged);
    run("CloseCharGen();");
    EXPECT_EQ(eval("$cgAsked"), "") << "removing alone asks no save question";
}

TEST_F(CharDatabaseEditor, NextCharWrapsBothWays)
{
    writeDatabase({{1, "a"}, {2, "b"}, {3, "c"}});
    run("startCharGen();");
    select(2);
    run("CG_StartCharEdit();");
    // From the last entry, forward leads to the first; the second call goes back from there to
    // entry 2. The word \"FALSE\" in capitals must still count as false, since stepping forward
    // would open record 2.
    run("CG_NextChar(true);");
    ASSERT_NE(mWindows->chargenEditRecord, nullptr);
    EXPECT_EQ(mWindows->chargenEditRecord->getDbId(), 1);
    EXPECT_EQ(eval("CG_CharList.getSelectedItem()"), "0");
    run("CG_NextChar(\"FALSE\");");
    ASSERT_NE(mWindows->chargenEditRecord, nullptr);
    EXPECT_EQ(mWindows->chargenEditRecord->getDbId(), 3);
    // getSelectedItems lists the whole selection, so \"2\" alone also shows that the entry left
    // behind is no longer selected.
    EXPECT_EQ(eval("CG_CharList.getSelectedItems()"), "2");
}

TEST_F(CharDatabaseEditor, WithoutALevelThereIsNoPreviewAndTheViewDoesNothing)
{
    writeDatabase({{1, "a"}});
    Con::setVariable("Qel::GameRunning", "0");
    run("startCharGen();");
    EXPECT_EQ(mWindows->chargenPreviewUnit.getPointer(), nullptr);
    // The preview character exists even without a level; what is absent is the unit that would
    // show it in the world.
    ASSERT_NE(mWindows->chargenPreviewChar, nullptr);
    EXPECT_EQ(mWindows->chargenPreviewChar->getID(), -2);
    run("new GuiObjectView(CgTestView);");
    const std::string view = eval("CgTestView.getId()");
    LogCapture log;
    run("CG_UpdateCharGenView(" + view + ");");
    EXPECT_TRUE(log.lines().empty());
    run("CgTestView.delete();");
}

TEST_F(CharDatabaseEditor, ClosingWithChangesAsksWhileTheRecordsAreHeld)
{
    writeDatabase({{1, "a"}});
    run("startCharGen();");
    select(0);
    run("CG_StartCharEdit(); CG_CharName.setText(\"Renamed\"); CG_CloseCharEdit(true);");
    ASSERT_TRUE(mWindows->chargenChanged);
    run("CloseCharGen();");
    EXPECT_EQ(eval("$cgAsked"), "Something was changed. Do you want to save DB?");
    EXPECT_EQ(eval("$cgYes"), "SaveCharDB();");
    // The records must outlast the close: the answer to the prompt runs later as a script, and a
    // save after they were dropped would write an empty database. Running the stored script stands
    // for the user pressing Yes.
    EXPECT_EQ(recordIds(), std::vector<std::int32_t>{1});
    run(eval("$cgYes"));
    gameReadsTheFolder();
    CCharacter saved;
    ASSERT_TRUE(saved.loadBaseFromDB(1));
    EXPECT_STREQ(saved.getName(), "Renamed");
}

TEST_F(CharDatabaseEditor, TheExportsRunTheEditor)
{
    writeDatabase({{1, "a"}, {2, "b"}});
    // The exported functions check this process-wide flag before they run. It is switched on for
    // the calls, off to see one refused with a log line, and then returned to its earlier value
    // for other tests.
    const bool wasInitialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(true);
    FunctionExport<void()>("fnstartCharGen")();
    EXPECT_EQ(listTexts().size(), 2u);
    FunctionExport<void()>("fnCG_CreateNewChar")();
    ASSERT_NE(mWindows->chargenEditCopy, nullptr);
    FunctionExport<void(bool)>("fnCG_CloseCharEdit")(false);
    EXPECT_EQ(recordIds(), (std::vector<std::int32_t>{1, 2}));
    FunctionExport<void()>("fnCG_GenerateHTMLReport")();
    EXPECT_FALSE(mFolder.read("chargen_report.html").empty());
    EngineAPI::setEngineInitialized(false);
    LogCapture log;
    FunctionExport<void()>("fnCG_SaveCharDB")();
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling CG_SaveCharDB"));
    EngineAPI::setEngineInitialized(wasInitialized);
}

// ---- The report.

std::vector<std::string> reportLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each turn takes the text up to the next CR LF and continues two characters further on. Text
    // after the last CR LF is not added as a line, but then start stops short of the size and the
    // check fails. An empty text passes with no lines, so callers check the count.
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
}

TEST_F(CharDatabaseEditor, TheReportHasAHeaderAndOneRowBlockPerRecord)
{
    ASSERT_TRUE(mWindows->ChargenGenerateHTMLReport());
    const std::vector<std::string> empty = reportLines(mFolder.read("chargen_report.html"));
    ASSERT_EQ(empty.size(), 42u);
    EXPECT_EQ(empty[12], "<td colspan=\"6\" class=\"txt-centered\">Stats</td>");
    EXPECT_EQ(empty[17], "<td style=\"background-color:#E0FFFF;\" class=\"txt-centered\">str</td>");
    EXPECT_EQ(empty[36], "<td style=\"background-color:#b3ffff;\" class=\"txt-centered\">alchemy</td>");
    EXPECT_EQ(empty[41], "</html>");

    for (const char* name : {"Ann <b>", "Bo & Co", "Cy"})
        mWindows->chargenRecords.emplace_back(record(7, name).release());
    mWindows->chargenRecords[1]->getSkillEntry(0)->setRaw(4);
    mWindows->chargenRecords[1]->getStatEntry(5)->base = 13;
    ASSERT_TRUE(mWindows->ChargenGenerateHTMLReport());
    const std::vector<std::string> lines = reportLines(mFolder.read("chargen_report.html"));
    ASSERT_EQ(lines.size(), 42u + 3 * 25u) << "a second run replaces the file";
    EXPECT_EQ(lines[38], "<tr style=\"background-color: white;\">");
    EXPECT_EQ(lines[63], "<tr style=\"background-color: #d9d9d9;\">");
    EXPECT_EQ(lines[88], "<tr style=\"background-color: white;\">");
    EXPECT_EQ(lines[40], "<td>Ann <b></td>");
    EXPECT_EQ(lines[65], "<td>Bo & Co</td>");
    EXPECT_EQ(lines[64], "<td>7</td>");
    // Within a row the id is at +1, the name at +2, the sixth stat at +9 and the first skill at
    // +11. The thirteen skills run to +23, so the row closes at +24.
    EXPECT_EQ(lines[63 + 9], "<td class=\"txt-centered\">13</td>") << "the sixth stat";
    EXPECT_EQ(lines[63 + 11], "<td class=\"txt-centered\">5</td>") << "raw 4 is level 5";
    EXPECT_EQ(lines[63 + 24], "</tr>");
}
} // namespace char_database_editor_test
