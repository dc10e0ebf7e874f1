// Save descriptions, save file names and the travel and combat permissions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/mapObjPersistentIds.h"
#include "qv/partySystem.h"
#include "saveGameFixture.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
using namespace saveTest;
// Adds nothing to SaveGame; the name only gives these tests a suite of their own. The mounted
// folder, the game systems and the player character they work on (mFolder, mSystems, mPc) are
// inherited.
class SaveNames : public SaveGame
{
};
} // namespace

TEST(SavefileInfoRecord, TheCurrentFormComesBackWhole)
{
    // The record is written as CurrentVersion but read back as 221. CurrentVersion is 222, as the
    // refused-load test shows when CurrentVersion + 7 is reported as 229, so this also holds both
    // versions to one record layout.
    const SavefileInfo written = fullRecord();
    MemStream out(256);
    ASSERT_TRUE(written.saveToStream(out, SavefileInfo::CurrentVersion));
    const std::uint32_t size = out.getPosition();
    ASSERT_TRUE(out.setPosition(0));
    SavefileInfo read;
    ASSERT_TRUE(read.loadFromStream(out, 221));
    // The reader must stop exactly where the writer did. In a save file the game's own data follow
    // the record directly, so a reader one byte off would misplace all of it.
    EXPECT_EQ(out.getPosition(), size);
    expectSameRecord(read, written);
}

TEST(SavefileInfoRecord, OlderVersionsReadTheirGatedFields)
{
    const SavefileInfo full = fullRecord();
    // The rows sit on both sides of each gate: the description is absent at 211 and present at
    // 218, the failed mark starts at 211, and the ironman and difficulty flags are absent at 207
    // and present at 209. Version 95 lies just below the gate at 96 for the player's name and the
    // save kind.
    const struct
    {
        std::uint32_t version;
        bool hasDescriptions;
        bool hasFailed;
        bool hasGameFlags;
    } rows[] = {{218, true, true, true},   {211, false, true, true},   {210, false, false, true},
                {209, false, false, true}, {207, false, false, false}, {95, false, false, false}};
    for (const auto& row : rows)
    {
        std::vector<std::uint8_t> bytes = olderRecord(full, row.version);
        MemStream in(std::uint32_t(bytes.size()), bytes.data());
        SavefileInfo read;
        // Both fields start with values that show what the loader does when a version lacks them:
        // at 95 the name is left as it was, while below 211 the failed mark is actively set back
        // to false.
        read.pcName = "kept";
        read.ironmanFailed = true;
        ASSERT_TRUE(read.loadFromStream(in, row.version)) << row.version;
        EXPECT_STREQ(read.pcName.c_str(), row.version >= 96 ? full.pcName.c_str() : "kept") << row.version;
        // Consuming the whole buffer proves the gates. A field read for the wrong version would
        // leave bytes over or run past the end, even if the values compared below happened to
        // agree.
        EXPECT_EQ(in.getPosition(), bytes.size()) << row.version;
        EXPECT_STREQ(read.title.c_str(), "Before the gate");
        EXPECT_STREQ(read.missionFile.c_str(), "town");
        EXPECT_EQ(read.saveKind, row.version >= 96 ? 2 : 0) << row.version;
        EXPECT_STREQ(read.description.c_str(), row.hasDescriptions ? "The old town" : "");
        EXPECT_EQ(read.ironmanFailed, row.hasFailed) << row.version;
        EXPECT_EQ(read.ironman, row.hasGameFlags) << row.version;
        EXPECT_EQ(read.difficulty, row.hasGameFlags ? 2 : 0) << row.version;
        EXPECT_TRUE(read.modList.empty());
    }
}

TEST(SavefileInfoRecord, ACutOrOverCountedRecordChangesNothing)
{
    MemStream out(256);
    ASSERT_TRUE(fullRecord().saveToStream(out));
    const std::vector<std::uint8_t> whole = bytesOf(out);
    // Recognisable values stand in for what the caller held before. A failed load must leave them
    // alone, so the loader may not hand over fields one by one as it reads them.
    SavefileInfo kept;
    kept.title = "kept";
    kept.fileName = "kept.sav";
    // Each proper prefix is tried, from no bytes at all to one byte short, so the cut falls inside
    // every field in turn and none of them can accept a half-read record.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
    {
        std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        MemStream in(std::uint32_t(bytes.size()), bytes.data());
        SavefileInfo read = kept;
        EXPECT_FALSE(read.loadFromStream(in, 221)) << cut;
        EXPECT_STREQ(read.title.c_str(), "kept") << cut;
    }
    // The module count is the record's last word before the ids.
    SavefileInfo noModules = fullRecord();
    // With no modules there are no ids after the count, so the count becomes the last four bytes
    // of the record and can be overwritten without working out its offset.
    noModules.modList.clear();
    MemStream counted(256);
    ASSERT_TRUE(noModules.saveToStream(counted));
    std::vector<std::uint8_t> bytes = bytesOf(counted);
    // Four 0xFF bytes make the count 4294967295, or -1 if read as signed. The loader has to refuse
    // it, as no ids follow, and must again leave the caller's record unchanged.
    std::memset(bytes.data() + bytes.size() - 4, 0xFF, 4);
    MemStream in(std::uint32_t(bytes.size()), bytes.data());
    SavefileInfo read = kept;
    EXPECT_FALSE(read.loadFromStream(in, 221));
    EXPECT_STREQ(read.fileName.c_str(), "kept.sav");
    EXPECT_TRUE(read.modList.empty());
}

TEST(SavefileInfoRecord, CompatibilityFollowsVersionAndModules)
{
    const std::vector<String> loaded = {String("vorlith"), String("core")};
    const std::vector<String> none;
    // The rows fix the comparison: the order of modules does not matter (core, vorlith equals
    // vorlith, core), letter case does, and a missing or an extra module differs. Version 218
    // gives Old even when the modules match, so the version outranks them, while 219 can still be
    // Current.
    const struct
    {
        std::uint32_t version;
        std::vector<String> recorded;
        // A reference to one of the two vectors above, so they have to be declared before the
        // table and outlive it.
        const std::vector<String>& loaded;
        std::int32_t state;
    } rows[] = {
        {221, {String("core"), String("vorlith")}, loaded, SavefileInfo::Current},
        {221, {String("core")}, loaded, SavefileInfo::ModulesDiffer},
        {221, {String("core"), String("Vorlith")}, loaded, SavefileInfo::ModulesDiffer},
        {221, {String("core"), String("vorlith"), String("extra")}, loaded, SavefileInfo::ModulesDiffer},
        {220, {}, none, SavefileInfo::Current},
        {219, {}, none, SavefileInfo::Current},
        {219, {}, loaded, SavefileInfo::ModulesDiffer},
        {218, {}, none, SavefileInfo::Old},
        {218, {String("core"), String("vorlith")}, loaded, SavefileInfo::Old},
    };
    for (const auto& row : rows)
    {
        SavefileInfo info;
        info.modList = row.recorded;
        SavefileInfo::checkCompatibility(info, SaveFileHeader(row.version, 753, 23), row.loaded);
        EXPECT_EQ(info.status, row.state) << row.version << " " << row.recorded.size();
    }
}

TEST(SavefileInfoRecord, LongTextsAreCutOrEscapedAsTheirEncodingSays)
{
    // The two texts use different encodings. The title has one length byte and loses whatever
    // exceeds 255 characters; the player's name has an escape for long lengths and must survive
    // whole. A length of exactly 255 is the edge, since that byte value is itself the escape.
    SavefileInfo info;
    info.title = String(std::string(300, 't').c_str());
    info.pcName = String(std::string(255, 'p').c_str());
    MemStream out(1024);
    ASSERT_TRUE(info.saveToStream(out));
    const std::vector<std::uint8_t> bytes = bytesOf(out);
    // The sum is the offset of the name's first character: 256 bytes of title with its length, 8
    // for the save kind and the game id, 3 for the escape and the 16-bit length. The size must
    // exceed 267 before bytes up to index 267 are read.
    ASSERT_GT(bytes.size(), 256u + 8u + 3u);
    EXPECT_EQ(bytes[0], 255u) << "the title's length byte";
    EXPECT_EQ(bytes[255], 't');
    EXPECT_EQ(bytes[256], 0u) << "the save kind follows the title's 255 bytes";
    // After the kind and the game id: the escape byte and a 16-bit length.
    EXPECT_EQ(bytes[264], 255u);
    // The low byte comes first, so the length 255 is stored as 0xFF, 0x00. A name of 254
    // characters would still fit the single length byte.
    EXPECT_EQ(bytes[265] | (bytes[266] << 8), 255);
    EXPECT_EQ(bytes[267], 'p');
    // MemStream takes a pointer to writable bytes, hence the cast; the stream is only read from
    // here, so the const vector is not modified.
    MemStream in(std::uint32_t(bytes.size()), const_cast<std::uint8_t*>(bytes.data()));
    SavefileInfo read;
    ASSERT_TRUE(read.loadFromStream(in, 221));
    // The 300 characters of the title come back as 255, because the cut was made when writing and
    // the rest is nowhere in the file.
    EXPECT_EQ(read.title.length(), 255u);
    EXPECT_EQ(read.pcName.length(), 255u);
}

TEST(SavefileInfoRecord, TheHeaderNeedsItsTwelveBytes)
{
    MemStream out(16);
    ASSERT_TRUE(SaveFileHeader(221, 753, 23).saveToStream(out));
    std::vector<std::uint8_t> bytes = bytesOf(out);
    // Three 32-bit words make the 12 bytes. The checksum that a current save file carries as its
    // fourth word is not part of this header.
    ASSERT_EQ(bytes.size(), 12u);
    SaveFileHeader read;
    MemStream whole(12, bytes.data());
    ASSERT_TRUE(read.loadFromStream(whole));
    EXPECT_EQ(read.version, 221u);
    EXPECT_EQ(read.value2, 753u);
    EXPECT_EQ(read.value3, 23u);
    SaveFileHeader cut;
    MemStream eleven(11, bytes.data());
    EXPECT_FALSE(cut.loadFromStream(eleven));
    // The four version bytes were present among the eleven, yet the version stays at 0: the header
    // takes its values only once all three words have been read.
    EXPECT_EQ(cut.version, 0u);
}

TEST(SaveSlotNames, ReservedNamesAreTheGamesOwnSlots)
{
    // A reserved name is quick, auto or auto_combat in any letter case, followed by nothing or by
    // digits up to the very end. So QUICK2 is reserved, but quick2x and autosave are not, and
    // ironman is left out although the game writes a file of that name itself.
    const struct
    {
        const char* name;
        bool reserved;
    } rows[] = {{"quick", true},        {"QUICK2", true},    {"auto12", true},   {"auto_combat", true},
                {"Auto_Combat3", true}, {"autosave", false}, {"quickly", false}, {"quick2x", false},
                {"ironman", false},     {"", false},         {"qu", false},      {"auto_combatx", false}};
    for (const auto& row : rows)
        EXPECT_EQ(CGC::isReservedSlotName(String(row.name)), row.reserved) << row.name;
}

TEST_F(SaveNames, FileNamesCarryTheGamesPrefixAndAreValid)
{
    CGC& gc = *CGC::get();
    gc.mPlaythroughId = 12345;
    EXPECT_STREQ(gc.makeSaveFileName(String("quick2"), true).c_str(), "quick2.sav") << "no player character";
    // The name con denotes a device on Windows, so it cannot be used as it stands and comes back
    // as consave. It is not a reserved slot name, so no _custom is added although the flag is
    // false.
    EXPECT_STREQ(gc.makeSaveFileName(String("con"), false).c_str(), "consave.sav");
    listPc("Ann");
    // The name is built as player, playthrough id, underscore, slot and .sav. A reserved name
    // typed by the player (the flag is false) gets _custom as well, so that Quick7 cannot land on
    // a file the game's own quick saves would use. Characters not allowed in file names become
    // underscores.
    const struct
    {
        const char* slot;
        bool isSlot;
        const char* file;
    } rows[] = {
        {"quick2", true, "Ann12345_quick2.sav"},
        {"Quick7", false, "Ann12345_Quick7_custom.sav"},
        {"auto_combat", false, "Ann12345_auto_combat_custom.sav"},
        {"autosave", false, "Ann12345_autosave.sav"},
        {"a:b?c", false, "Ann12345_a_b_c.sav"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(gc.makeSaveFileName(String(row.slot), row.isSlot).c_str(), row.file) << row.slot;
    // An id of 0 drops the whole prefix even though a player is listed, which gives the same file
    // name as having no player at all.
    gc.mPlaythroughId = 0;
    EXPECT_STREQ(gc.makeSaveFileName(String("quick2"), true).c_str(), "quick2.sav") << "no playthrough";
    gc.mPlaythroughId = 7;
    // Both forbidden characters turn into underscores, so A:n? becomes A_n_ and the id 7 follows
    // it directly. The underscore before the 7 is the former question mark, the one after it the
    // separator.
    mPc.setName("A:n?");
    EXPECT_STREQ(gc.makeSaveFileName(String("auto1"), true).c_str(), "A_n_7_auto1.sav");
}

TEST_F(SaveNames, APrefixTooLongForTheFolderGivesNoName)
{
    CGC& gc = *CGC::get();
    gc.mPlaythroughId = 1;
    listPc("Ann");
    // The folder alone fits; with the prefix it reaches 255.
    const std::string folder = "/" + std::string(248, 'u');
    Con::setUserDataPathForTesting(folder.c_str());
    test::LogCapture log;
    // An empty name is the sign of failure here, so callers have to check for it before they use
    // the result as a file name.
    EXPECT_STREQ(gc.makeSaveFileName(String("quick1"), true).c_str(), "");
    EXPECT_TRUE(log.contains("Warning: CGC::makeSaveFileName - the path to save file is too long!"));
    Con::setUserDataPathForTesting(("/" + std::string(247, 'u')).c_str());
    EXPECT_STREQ(gc.makeSaveFileName(String("quick1"), true).c_str(), "Ann1_quick1.sav") << "254 fits";
}

TEST(SaveSlotNames, TheSlotNameDropsTheSavesOwnPrefix)
{
    SavefileInfo info;
    info.pcName = "Ann";
    info.gameId = 12345;
    // The prefix comes off only at the start and only when it is made of this record's own name
    // and id, so Bob9_ stays. It comes off once: Ann12345_Ann12345_x.sav leaves Ann12345_x. The
    // extension also comes off once, in any letter case, so my.sav.sav leaves my.sav.
    const struct
    {
        const char* file;
        const char* slot;
    } rows[] = {{"Ann12345_auto3.sav", "auto3"},
                {"quick1.sav", "quick1"},
                {"Bob9_quick1.sav", "Bob9_quick1"},
                {"Ann12345_quick2.SAV", "quick2"},
                {"Ann12345_my.sav.sav", "my.sav"},
                {"Ann12345_Ann12345_x.sav", "Ann12345_x"},
                {"x_Ann12345_quick1.sav", "x_Ann12345_quick1"}};
    for (const auto& row : rows)
    {
        info.fileName = row.file;
        EXPECT_STREQ(CGC::getSaveSlotName(info).c_str(), row.slot) << row.file;
    }
}

// Whatever the player is called, the slot of each of the game's own files
// is the slot it was written as: the suffix and the prefix come off once,
// at their own ends, whatever of them the name holds.
TEST_F(SaveNames, EveryPlayerNameGivesBackTheSlotItsFileWasWrittenAs)
{
    CGC& gc = *CGC::get();
    gc.mPlaythroughId = 31;
    // The character is listed once without a name and renamed in the loop, so all the names run
    // against the same controller and the same playthrough id.
    listPc("");
    // The names are picked to confuse the parsing: some hold the extension, some look like a slot
    // or like a prefix (quick1, Ann31_), some contain path parts or format specifiers, some lie
    // outside ASCII, and some have to be altered before they can be file names.
    const char* const names[] = {
        "Ann",  "x.sav", "Ærø.sav.quick",   ".sav", "a.b.c",  "J.R.R. Tolkien", "...",         "x.sav.sav",
        ".x",   "..",    "../../../evil/x", "%s%d", "quick1", "Ann31_",         "Вера Ёлкина", "鈴木さくら",
        "A:n?", "con",
    };
    for (const char* name : names)
    {
        mPc.setName(name);
        for (const char* slot : {"quick1", "quick3", "auto2", "auto_combat", "ironman", "Before the gate"})
        {
            SavefileInfo info;
            // The record holds the name as typed while the file name holds the altered form. For
            // A:n? the file starts with A_n_31_, so getSaveSlotName can find the prefix only if it
            // alters the recorded name in the same way first.
            info.pcName = name;
            info.gameId = 31;
            info.fileName = gc.makeSaveFileName(String(slot), true);
            EXPECT_STREQ(CGC::getSaveSlotName(info).c_str(), slot) << name << " " << info.fileName.c_str();
        }
    }
    leavePc();
}

TEST_F(SaveNames, TravelNeedsEveryBlockTakenAwayAndNoCombat)
{
    CGC& gc = *CGC::get();
    EXPECT_TRUE(gc.canTravel());
    // Blocks are counted, not switched: two calls give 2, one removal leaves 1 and travel stays
    // forbidden, the second removal gives 0. Code that blocks travel must therefore unblock it
    // exactly as often.
    gc.blockTraveling(true);
    gc.blockTraveling(true);
    gc.blockTraveling(false);
    EXPECT_FALSE(gc.canTravel()) << "one block still open";
    gc.blockTraveling(false);
    EXPECT_TRUE(gc.canTravel());
    // The count goes to -1, and travel is forbidden because the check asks for exactly zero. The
    // next blocking call brings it back to 0, so that the combat check below has combat as its
    // sole reason.
    gc.blockTraveling(false);
    EXPECT_FALSE(gc.canTravel()) << "a block taken away with none open counts below 0";
    gc.blockTraveling(true);
    gc.mInCombat = true;
    EXPECT_FALSE(Con::evaluateText("return getTravelingAllowed();").getBool()) << "combat forbids travel";
    gc.mInCombat = false;
    EXPECT_TRUE(Con::evaluateText("return getTravelingAllowed();").getBool());
    // The script function goes through the same counter as blockTraveling, so false opens one more
    // block rather than setting a flag.
    Con::evaluateText("setTravelingAllowed(false);");
    EXPECT_FALSE(gc.canTravel());
    // Six direct calls and the one from script make seven. Removing a block refreshes the buttons
    // just as adding one does, but writing mInCombat directly does not.
    EXPECT_STREQ(Con::getVariableText("$buttonsUpdated"), "7") << "every change refreshes the buttons";
}

TEST_F(SaveNames, TheCombatPermissionReadsTrueOrANonZeroNumber)
{
    // The arguments are pasted into the script as they stand, which is why the texts carry their
    // own quotes. The word true counts in any letter case, and 0.5 allows combat, so the number is
    // not cut down to an integer before it is compared with zero.
    const struct
    {
        const char* argument;
        bool allowed;
    } rows[] = {{"0", false}, {"\"false\"", false}, {"\"TRUE\"", true},
                {"2", true},  {"\"\"", false},      {"0.5", true}};
    for (const auto& row : rows)
    {
        Con::evaluateText((std::string("setCombatAllowed(") + row.argument + ");").c_str());
        EXPECT_EQ(CGC::get()->isCombatAllowed(), row.allowed) << row.argument;
        // Reading the value back through script as well checks that the getter and the controller
        // agree on the same state.
        EXPECT_EQ(Con::evaluateText("return getCombatAllowed();").getBool(), row.allowed) << row.argument;
    }
    CGC::get()->mInCombat = true;
    Con::evaluateText("setCombatAllowed(1);");
    EXPECT_STREQ(Con::getVariableText("$buttonsCombat"), "1");
    // The flag was set by hand without a fight being started, so it is taken back by hand too
    // instead of through endCombat.
    CGC::get()->mInCombat = false;
}

TEST_F(SaveNames, TheListingSetsApartWhatThisGameCannotLoad)
{
    SavefileInfo game = fullRecord();
    // The record must name no modules, or the files below would be reported as ModulesDiffer
    // instead of Current.
    game.modList.clear();
    // A body that no longer matches its checksum, one byte changed or one
    // cut off, keeps its game and title but cannot be loaded.
    std::string sealed = saveFileBytes(222, game) + "the game itself";
    test::resealSave(sealed);
    std::string changed = sealed;
    changed.back() ^= 0x40;
    std::string cut = sealed;
    cut.pop_back();
    // Two kinds of unreadable file are told apart. A file that is too short or has an unsupported
    // version (199, 223) gets placeholder texts and falls under game 0, while one that merely
    // fails its checksum keeps the title, mission and game from its record. Version 218 is Old but
    // still counts as readable.
    const struct
    {
        const char* file;
        std::string bytes;
        std::int32_t playthrough;
        std::int32_t state;
        const char* title;
        const char* mission;
    } rows[] = {
        {"short.sav", std::string(10, '\x01'), 0, SavefileInfo::Unreadable, "Incompatible savegame.",
         "Unknown lands."},
        {"older.SAV", saveFileBytes(199, game), 0, SavefileInfo::Unreadable, "Incompatible savegame.",
         "Unknown lands."},
        {"newer.sav", saveFileBytes(223, game), 0, SavefileInfo::Unreadable, "Incompatible savegame.",
         "Unknown lands."},
        {"old.sav", saveFileBytes(218, game), 12345, SavefileInfo::Old, "Before the gate", "town"},
        {"previous.sav", saveFileBytes(221, game), 12345, SavefileInfo::Current, "Before the gate", "town"},
        {"current.sav", saveFileBytes(222, game), 12345, SavefileInfo::Current, "Before the gate", "town"},
        {"changed.sav", changed, 12345, SavefileInfo::Unreadable, "Before the gate", "town"},
        {"cut.sav", cut, 12345, SavefileInfo::Unreadable, "Before the gate", "town"},
    };
    for (const auto& row : rows)
        mFolder.write(std::string("user/") + row.file, row.bytes);
    // A file without the save extension has to be left out of the count. The extension is matched
    // in any letter case, since older.SAV is listed.
    mFolder.write("user/notes.txt", "not a save");
    CGC::SaveListing listing;
    CGC::getAllSavefileInfos(listing);
    std::size_t listed = 0;
    for (const auto& [id, saves] : listing)
        listed += saves.size();
    // All eight files appear, unreadable ones included, so a player can see a damaged save under
    // its game instead of finding it gone.
    EXPECT_EQ(listed, std::size(rows));
    for (const auto& row : rows)
    {
        SavefileInfo info;
        // A false result does not mean an untouched record: for an unreadable file the status, the
        // texts and the file name are still filled in, and the listing shows them.
        const bool readable = CGC::getSavefileInfo(String(row.file), info);
        EXPECT_EQ(readable, row.state != SavefileInfo::Unreadable) << row.file;
        EXPECT_EQ(info.status, row.state) << row.file;
        EXPECT_STREQ(info.title.c_str(), row.title) << row.file;
        EXPECT_EQ(info.gameId, row.playthrough) << row.file;
        EXPECT_STREQ(info.fileName.c_str(), row.file);
        EXPECT_STREQ(info.missionFile.c_str(), row.mission) << row.file;
        const auto& group = listing[row.playthrough];
        EXPECT_TRUE(std::any_of(group.begin(), group.end(),
                                [&](const SavefileInfo& listedInfo)
                                { return listedInfo.fileName == String(row.file); }))
            << row.file;
    }
    // A file that does not exist is the other kind of failure: the call returns false as well, but
    // the record passed in keeps its former contents.
    SavefileInfo kept;
    kept.title = "kept";
    test::LogCapture log;
    EXPECT_FALSE(CGC::getSavefileInfo(String("missing.sav"), kept));
    EXPECT_STREQ(kept.title.c_str(), "kept");
}

TEST_F(SaveNames, EachGamesSavesComeNewestFirst)
{
    const SavefileInfo game = fullRecord();
    // The expected order a, c, b matches neither the order of writing (b, a, c) nor the alphabet
    // (a, b, c), so it can come only from the file times.
    const char* files[] = {"b.sav", "a.sav", "c.sav"};
    const std::int64_t times[] = {1'700'000'100, 1'700'000'300, 1'700'000'200};
    for (std::size_t i = 0; i < std::size(files); ++i)
    {
        placeSave(mFolder, files[i], saveFileBytes(221, game), times[i]);
    }
    CGC::SaveListing listing;
    CGC::getAllSavefileInfos(listing);
    // The files share the game id of fullRecord, 12345, and so fall into a single group; the
    // sorting is done within a group.
    ASSERT_EQ(listing.size(), 1u);
    const auto& saves = listing[12345];
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_STREQ(saves[0].fileName.c_str(), "a.sav");
    EXPECT_STREQ(saves[1].fileName.c_str(), "c.sav");
    EXPECT_STREQ(saves[2].fileName.c_str(), "b.sav");
    EXPECT_EQ(saves[0].time, 1'700'000'300);
}

// The listing resolves the save folder once; a save that is itself a link
// is still resolved and checked on its own: one that stays in the mounted
// folder is listed, one leading out of it (or naming nothing) is not.
TEST_F(SaveNames, TheListingRefusesASaveThatIsALinkLeadingOut)
{
    SavefileInfo game = fullRecord();
    game.modList.clear();
    const std::string bytes = saveFileBytes(221, game);
    mFolder.write("user/plain.sav", bytes);
    mFolder.write("kept/inside.sav", bytes);
    // This file lies outside the mounted folder, where tests running at the same time could meet,
    // so the process id keeps the names apart. It also has to be deleted by hand at the end.
    const std::filesystem::path outside = std::filesystem::temp_directory_path() /
                                          ("quenor_listing_outside_" + std::to_string(getpid()) + ".sav");
    test::writeFile(outside, bytes);
    // The target is in the mounted folder but not in its save folder, which shows that the border
    // a link may not cross is the mount and not user.
    std::filesystem::create_symlink(mFolder.native("kept/inside.sav"), mFolder.native("user/inside.sav"));
    std::filesystem::create_symlink(outside, mFolder.native("user/outside.sav"));
    std::filesystem::create_symlink(mFolder.native("user/none.sav"), mFolder.native("user/dangling.sav"));
    test::LogCapture log;
    CGC::SaveListing listing;
    CGC::getAllSavefileInfos(listing);
    std::vector<std::string> listed;
    for (const auto& [id, saves] : listing)
        for (const SavefileInfo& save : saves)
        {
            listed.push_back(save.fileName.c_str());
            // The status Current shows that the accepted link was followed and its target read,
            // and not merely that its name was listed.
            EXPECT_EQ(save.status, SavefileInfo::Current) << save.fileName.c_str();
        }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"inside.sav", "plain.sav"}));
    // The refusal has to be reported as well, so that a save missing from the list can be
    // explained from the log.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const test::LoggedLine& line) {
                                return line.text.find("outside.sav' is refused: a link leads it out") !=
                                       std::string::npos;
                            }));
    std::filesystem::remove(outside);
}

TEST_F(SaveNames, ASavedGameComesBackIntoAFreshController)
{
    fillGame(*CGC::get());
    test::LogCapture log;
    ASSERT_TRUE(CGC::get()->writeSaveGame(String("round.sav"), String("My save"), 1));
    // Two statements were queued before the save. Writing moves the combat restart out of the
    // queue and into the file, but leaves the level's statement in memory, where startGameplay can
    // still run it.
    EXPECT_EQ(CGC::get()->getDeferredCommands(), std::vector<String>{String("echo(\"trap\");")})
        << "the level's own statement stays for gameplay";
    const std::string bytes = readBytes(mFolder.native("user/round.sav"));
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(wordAt(bytes, 0), SavefileInfo::CurrentVersion);
    EXPECT_EQ(wordAt(bytes, 4), 753u);
    EXPECT_EQ(wordAt(bytes, 8), 23u);
    // The fourth word is the checksum of everything after it.
    std::string resealed = bytes;
    // Sealing a copy again must change nothing, which proves that the writer stored the right
    // checksum without the test having to compute it in a second way.
    test::resealSave(resealed);
    EXPECT_EQ(resealed, bytes);
    SavefileInfo info;
    ASSERT_TRUE(CGC::getSavefileInfo(String("round.sav"), info));
    EXPECT_STREQ(info.title.c_str(), "My save");
    EXPECT_EQ(info.saveKind, 1);
    EXPECT_EQ(info.gameId, 4242);
    // Writing the loaded record out again measures how long it is on disk. The game's data start
    // after the four header words (16 bytes) and that length, so their first word can be checked
    // without a fixed offset.
    MemStream record(256);
    info.saveToStream(record);
    EXPECT_EQ(wordAt(bytes, 16 + record.getPosition()), 1060057u);

    // The old systems are destroyed before the new ones are built. A plain assignment would have
    // both alive at once, although CGC::get() hands out a single controller. It also ensures that
    // the values checked below can come only from the file.
    mSystems.reset();
    mSystems = std::make_unique<CGameSystems>();
    CGC& gc = *CGC::get();
    ASSERT_EQ(gc.readSaveGame(String("round.sav")), SavefileInfo::CurrentVersion);
    EXPECT_EQ(gc.mPlaythroughId, 4242u);
    EXPECT_EQ(gc.mDifficulty, 1);
    EXPECT_EQ(gc.mDifficultyChangeCount, 3);
    EXPECT_TRUE(gc.mSoloMode);
    EXPECT_EQ(gc.mControlledCharId, 5);
    EXPECT_EQ(gc.mPreferredControlledCharId, 6);
    EXPECT_EQ(gc.mCraftingTechniques[3], 0);
    EXPECT_EQ(gc.mCraftingTechniques[4], 1);
    EXPECT_EQ(gc.mHiddenAttacks, (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(gc.mKnownSchematics, std::vector<std::int32_t>{11});
    EXPECT_EQ(gc.mVisitedLocations, (std::vector<String>{String("town"), String("harbour")}));
    EXPECT_EQ(gc.mRevealedMapLocations, std::vector<String>{String("cave")});
    EXPECT_EQ(gc.mBlockedMapLocations, std::vector<String>{String("gate")});
    EXPECT_FALSE(gc.mTravelAllowed);
    EXPECT_FALSE(gc.mCombatAllowed);
    EXPECT_EQ(gc.mReservedTextLists[4], std::vector<String>{String("r5")});
    EXPECT_EQ(gc.mReservedIdList, (std::vector<std::int32_t>{-1, 8}));
    EXPECT_EQ(gc.mJoinedCharacterIds, (std::vector<std::int32_t>{21, 22}));
    ASSERT_EQ(gc.mGlobalStash.size(), 1u);
    EXPECT_EQ(gc.mGlobalStash[0].id, 77u);
    EXPECT_EQ(gc.mGlobalStash[0].count, 2);
    EXPECT_NE(gc.mWorldState.getDistrictState(String("harbour.mis")), nullptr);
    // Only the restart comes back. The trap statement never entered the file, so the fresh
    // controller does not know it.
    EXPECT_EQ(gc.getDeferredCommands(), std::vector<String>{String("dlgStartCombat(7, false, \"ambush\");")});
}

TEST_F(SaveNames, ASecondSaveCarriesNoRestartAndADamagedFileChangesNothing)
{
    fillGame(*CGC::get());
    test::LogCapture log;
    // The first write empties the queue of its restart, so the second file is written without one
    // and loading it must start no fight.
    ASSERT_TRUE(CGC::get()->writeSaveGame(String("first.sav"), String("one"), 2));
    ASSERT_TRUE(CGC::get()->writeSaveGame(String("second.sav"), String("two"), 2));
    const std::string whole = readBytes(mFolder.native("user/second.sav"));

    mSystems.reset();
    mSystems = std::make_unique<CGameSystems>();
    CGC& gc = *CGC::get();
    ASSERT_EQ(gc.readSaveGame(String("second.sav")), SavefileInfo::CurrentVersion);
    EXPECT_TRUE(gc.getDeferredCommands().empty()) << "the restart went into the first file only";

    // These two values differ from what the file holds, so any part of a damaged save that slipped
    // through would show in the checks after the loop.
    gc.mPlaythroughId = 1;
    gc.mVisitedLocations.clear();
    // The cuts start right after the first three header words, so they also fall inside the
    // checksum and the record. Steps of three keep the number of files down while still spreading
    // the cuts over the whole save.
    for (std::size_t cut = 12; cut < whole.size(); cut += 3)
    {
        mFolder.write("user/cut.sav", whole.substr(0, cut));
        EXPECT_EQ(gc.readSaveGame(String("cut.sav")), 0u) << cut;
    }
    std::string newer = whole;
    // The lowest byte of the version comes first and 223 fits into it, so one byte is enough to
    // change the number. The checksum covers only what follows it and still matches, so the
    // version alone causes the refusal.
    newer[0] = char(SavefileInfo::CurrentVersion + 1);
    mFolder.write("user/newer.sav", newer);
    EXPECT_EQ(gc.readSaveGame(String("newer.sav")), 0u);
    EXPECT_EQ(gc.mPlaythroughId, 1u);
    EXPECT_TRUE(gc.mVisitedLocations.empty());
    EXPECT_EQ(gc.readSaveGame(String("missing.sav")), 0u);
    EXPECT_TRUE(log.contains("Warning: CGC::readSaveGame - error opening save game file."));
}

TEST_F(SaveNames, OnlyWellFormedCombatRestartsAreKeptFromAFile)
{
    CGC& gc = *CGC::get();
    // writeSaveGame does nothing unless this variable says that a game is running.
    Con::setVariableText("Qel::GameRunning", "1");
    // A restart has to match one exact shape: a whole number, which may be negative, then the word
    // false, then a quoted text without an escaped quote, and nothing after the semicolon.
    // Anything else stays an ordinary queued statement and is not written.
    const struct
    {
        const char* queued;
        bool written;
    } rows[] = {{"dlgStartCombat(3, false, \"ambush\");", true},
                {"dlgStartCombat(-2, false, \"\");", true},
                {"dlgStartCombat(3, true, \"ambush\");", false},
                {"dlgStartCombat(3, false, \"a\\\"b\");", false},
                {"dlgStartCombat(3, false, \"a\");$saveNamesTail = 1;", false},
                {"dlgStartCombat(x, false, \"a\");", false}};
    test::LogCapture log;
    for (const auto& row : rows)
    {
        gc.add(String(row.queued));
        ASSERT_TRUE(gc.writeSaveGame(String("restart.sav"), String("r"), 4));
        // A statement still in the queue was not taken for a restart; one that was written has
        // left it. Together with the read below, this shows that each statement ends up in exactly
        // one place.
        const bool stayed = !gc.getDeferredCommands().empty();
        EXPECT_EQ(stayed, !row.written) << row.queued;
        // The queue is emptied before the file is read, so that the number of statements
        // afterwards counts only what the file brought along.
        while (!gc.getDeferredCommands().empty())
            gc.startGameplay();
        ASSERT_EQ(gc.readSaveGame(String("restart.sav")), SavefileInfo::CurrentVersion);
        EXPECT_EQ(gc.getDeferredCommands().size(), row.written ? 1u : 0u) << row.queued;
        if (row.written)
        {
            EXPECT_STREQ(gc.getDeferredCommands()[0].c_str(), row.queued);
        }
        while (!gc.getDeferredCommands().empty())
            gc.startGameplay();
    }
    // The refused rows still ran from the queue, their tails with them.
    Con::evaluateText("deleteVariables(\"$saveNamesTail\");");
}

// A file whose pending text is anything but combat restarts was altered:
// nothing of it is taken, not even the good statements beside the bad one.
TEST_F(SaveNames, AnAlteredPendingStatementRefusesTheWholeSave)
{
    fillGame(*CGC::get());
    test::LogCapture log;
    ASSERT_TRUE(CGC::get()->writeSaveGame(String("round.sav"), String("My save"), 1));
    const std::string whole = readBytes(mFolder.native("user/round.sav"));
    const std::string restart = "dlgStartCombat(7, false, \"ambush\");";
    const std::size_t at = whole.find(restart);
    ASSERT_NE(at, std::string::npos);
    // Each the same length as the restart, so the rest of the file reads.
    for (const char* altered : {"quitWithStatus(7, false, \"ambush\");", "dlgStartCombat(7, false, \"ambush\")x",
                                "dlgStartCombat(7, false, \"\");quit()"})
    {
        std::string bytes = whole;
        bytes.replace(at, restart.size(), altered);
        // A fresh checksum lets the altered file pass the damage check, so the refusal must come
        // from looking at the statement itself.
        test::resealSave(bytes);
        mFolder.write("user/altered.sav", bytes);
        mSystems.reset();
        mSystems = std::make_unique<CGameSystems>();
        CGC& gc = *CGC::get();
        // The value 1 marks the fresh controller. The save holds another id, so finding 1
        // afterwards shows that the statements are checked before any of the game's state is taken
        // over.
        gc.mPlaythroughId = 1;
        EXPECT_EQ(gc.readSaveGame(String("altered.sav")), 0u) << altered;
        EXPECT_EQ(gc.mPlaythroughId, 1u) << altered;
        EXPECT_TRUE(gc.mVisitedLocations.empty()) << altered;
        EXPECT_TRUE(gc.getDeferredCommands().empty()) << altered;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "CGC::readSaveGame - the save's pending statements do not restart a combat; "
                                 "the save is not loaded."))
            << altered;
    }
}

TEST_F(SaveNames, NothingIsWrittenWhileTheGameIsNotRunning)
{
    Con::setVariableText("Qel::GameRunning", "0");
    test::LogCapture log;
    EXPECT_FALSE(CGC::get()->writeSaveGame(String("idle.sav"), String("idle"), 1));
    EXPECT_TRUE(log.contains("Warning: CGC::writeSaveGame - trying to save game while it's not running."));
    // The refusal comes before a file is created, so no empty save is left in the folder to turn
    // up in the listing.
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("user/idle.sav")));
}

namespace
{
/// Quick saves of the game without a player character, slot n written at
/// the n-th time given.
void placeQuickSaves(const test::MountedFolder& folder, const std::vector<std::int64_t>& times)
{
    // Without a player the controller writes file names that have no prefix, and the saves belong
    // to game 0. The record has to agree on both, or quickSave would not count these files as its
    // own.
    SavefileInfo save = fullRecord();
    save.gameId = 0;
    save.pcName = "";
    save.modList.clear();
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        placeSave(folder, "quick" + std::to_string(i + 1) + ".sav", saveFileBytes(221, save), times[i]);
    }
}

/// The slot file written last (the newest time on disk).
std::string newestFile(const test::MountedFolder& folder)
{
    std::string newest;
    std::filesystem::file_time_type best{};
    // The first entry is taken whatever its time is. A default file time is the epoch of the file
    // clock, which may lie later than real file times, so comparing with it alone could find
    // nothing. An empty folder gives an empty name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.native("user")))
        if (newest.empty() || entry.last_write_time() > best)
        {
            best = entry.last_write_time();
            newest = entry.path().filename().string();
        }
    return newest;
}
} // namespace

TEST_F(SaveNames, QuickSavesRotateOverTheGamesSlots)
{
    Con::setVariableText("Qel::GameRunning", "1");
    // The slot after the newest save is written, not the oldest one: with times 1, 3, 2 the newest
    // is slot 2, so slot 3 is next although slot 1 is older. Past the last slot it starts again at
    // 1. An empty count still allows a third slot, and a count of 0 behaves here like a single
    // slot.
    const struct
    {
        const char* count;
        std::vector<std::int64_t> times;
        const char* written;
    } rows[] = {
        {"3", {1'600'000'001, 1'600'000'002, 1'600'000'003}, "quick1.sav"},
        {"3", {1'600'000'001, 1'600'000'003, 1'600'000'002}, "quick3.sav"},
        {"", {1'600'000'001, 1'600'000'003}, "quick3.sav"},
        {"0", {1'600'000'001, 1'600'000'003}, "quick1.sav"},
        {"1", {1'600'000'003}, "quick1.sav"},
        {"3", {}, "quick1.sav"},
    };
    test::LogCapture log;
    for (const auto& row : rows)
    {
        // Each row starts with an empty folder, as a file left by the row before would change
        // which slot counts as the newest.
        std::filesystem::remove_all(mFolder.native("user"));
        std::filesystem::create_directories(mFolder.native("user"));
        placeQuickSaves(mFolder, row.times);
        Con::setVariableText("pref::KRN::quickSavesCount", row.count);
        CGC::get()->quickSave();
        // The placed saves have times in the past, so the file that quickSave has just written is
        // the newest on disk and needs no other mark.
        EXPECT_EQ(newestFile(mFolder), row.written) << row.count << " " << row.times.size();
    }
}

TEST_F(SaveNames, QuickSavesGiveWayToGameScreensAndIronman)
{
    Con::setVariableText("Qel::GameRunning", "1");
    CGC& gc = *CGC::get();
    CWindowManager& windows = *CWindowManager::get();
    test::LogCapture log;
    // An open game screen blocks the quick save, but the main menu lifts the block even while that
    // screen is still open. Both windows are closed again before the next part.
    windows.setWindowState(WindowTable::InventoryScreen, true);
    gc.quickSave();
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("user/quick1.sav"))) << "the inventory alone";
    windows.setWindowState(WindowTable::MainMenuGui, true);
    gc.quickSave();
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("user/quick1.sav"))) << "with the main menu";
    windows.setWindowState(WindowTable::MainMenuGui, false);
    windows.setWindowState(WindowTable::InventoryScreen, false);

    gc.mIronMan = true;
    // An ironman game has a single save file: the quick save goes to ironman.sav with kind 5
    // instead of into one of the rotating slots.
    gc.quickSave();
    SavefileInfo ironman;
    ASSERT_TRUE(CGC::getSavefileInfo(String("ironman.sav"), ironman));
    EXPECT_EQ(ironman.saveKind, 5);
    // The queued restart has to go even though nothing is written. If it stayed, the next save of
    // any kind would pick it up and start a fight that is long over.
    gc.add(String("dlgStartCombat(3, false, \"ambush\");"));
    gc.autoSaveCombat();
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("user/auto_combat.sav")));
    EXPECT_TRUE(gc.getDeferredCommands().empty()) << "the restart is dropped";
    gc.mIronMan = false;
    gc.add(String("dlgStartCombat(3, false, \"ambush\");"));
    gc.autoSaveCombat();
    SavefileInfo combat;
    ASSERT_TRUE(CGC::getSavefileInfo(String("auto_combat.sav"), combat));
    EXPECT_EQ(combat.saveKind, 4);
    EXPECT_STREQ(combat.title.c_str(), "Last Combat Autosave");
    gc.mInCombat = true;
    gc.autoSave();
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("user/auto1.sav"))) << "never during a fight";
    gc.mInCombat = false;
}

TEST_F(SaveNames, LoadingSetsTheFlagsAndStartsTheLevel)
{
    // The level file has to exist because loadGame looks for it; the name nowhere below is refused
    // for want of one.
    mFolder.write("levels/town.mis", "//level");
    const std::string missions = mFolder.path("levels/");
    Con::setVariableText("$Server::MissionsPath", missions.c_str());
    // A replacement for the script function records the path it is given, so the test sees the
    // start of a level without one being loaded.
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }");
    Con::setVariableText("$startedLevel", "");
    test::LogCapture log;
    fillGame(*CGC::get());
    ASSERT_TRUE(CGC::get()->writeSaveGame(String("Ann1_quick2.sav"), String("q"), 2));
    // Loading must also work while no game is running, as it does from the main menu, so the
    // variable is cleared after the save has been written.
    Con::setVariableText("Qel::GameRunning", "");
    // A mission has to be a bare level name. An empty one, one with a path in it (with either kind
    // of slash) and one without a level file are turned away before StartLevel is called.
    for (const char* bad : {"", "../town", "sub/town", "sub\\town", "nowhere"})
    {
        CGC::get()->loadGame(String("Ann1_quick2.sav"), String(bad));
        EXPECT_STREQ(Con::getVariableText("$startedLevel"), "") << bad;
    }
    CGC::get()->loadGame(String("Ann1_quick2.sav"), String("town"));
    EXPECT_STREQ(Con::getVariableText("$startedLevel"), (missions + "town.mis").c_str());
    // Each default is the opposite of the expected value, so a variable that was never set makes
    // the check fail instead of passing by chance.
    EXPECT_FALSE(Con::getVariableBool("$Qel::NewGame", true));
    EXPECT_TRUE(Con::getVariableBool("$Qel::LoadedGame", false));
    EXPECT_FALSE(Con::getVariableBool("$Qel::MissionSwitch", true));
    EXPECT_TRUE(Con::getVariableBool("$Qel::NoAutoSave", false));
    EXPECT_STREQ(Con::getVariableText("$Qel::Savefile"), "Ann1_quick2.sav");
    // Script functions and variables outlive the controller, so they are put back to harmless
    // values for the tests that follow.
    Con::evaluateText("function StartLevel(%m) {}");
    for (const char* name : {"$Server::MissionsPath", "$startedLevel", "$Qel::NewGame", "$Qel::LoadedGame",
                             "$Qel::MissionSwitch", "$Qel::NoAutoSave", "$Qel::Savefile"})
        Con::setVariableText(name, "");
}

// A save that cannot be loaded is found out before anything changes: no
// flag is set, no level starts, and a box names the file and the reason.
TEST_F(SaveNames, ASaveRefusedWholeLeavesTheRunningGameAndSaysWhy)
{
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    // The box is replaced by a function that records its title and text, joined by a bar. The
    // message text holds %file and %reason, which loadGame has to fill in.
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }"
                      "function MessageBoxOK(%title, %text) { $refusedBox = %title @ \"|\" @ %text; }"
                      "$SL_unreadable_save_title = \"Unreadable\";"
                      "$SL_load_refused_msg = \"%file: %reason.\";");
    CGC& gc = *CGC::get();
    fillGame(gc);
    ASSERT_TRUE(gc.writeSaveGame(String("good.sav"), String("g"), 2));
    const std::string good = readBytes(mFolder.native("user/good.sav"));
    std::string flipped = good;
    // An exclusive or with a nonzero value changes each of the 64 bytes for certain, whatever they
    // held, and the length of the file stays the same.
    for (std::size_t i = 0; i < 64; ++i)
        flipped[good.size() / 2 + i] ^= char(0xA5);
    std::string unknown = good;
    unknown[0] = char(SavefileInfo::CurrentVersion + 7);
    // Each row fails at a different step: opening, length, version or checksum. The file with the
    // unknown version still has a matching checksum, as that does not cover the header, so its
    // reason can only be the version. The eleven bytes do not even hold the first three header
    // words.
    const struct
    {
        const char* file;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"cut.sav", good.substr(0, good.size() - 1), "it is damaged (its checksum does not match)"},
        {"flipped.sav", flipped, "it is damaged (its checksum does not match)"},
        {"unknown.sav", unknown, "its version 229 is not one this game reads"},
        {"short.sav", good.substr(0, 11), "it is too short to be a save"},
        {"missing.sav", "", "it cannot be opened"},
    };
    test::LogCapture log;
    Con::setVariableText("$Qel::LoadedGame", "0");
    for (const auto& row : rows)
    {
        // Empty bytes mark the row whose file must not exist; writing it would give a file that is
        // too short instead of one that is missing.
        if (row.bytes.size())
            mFolder.write(std::string("user/") + row.file, row.bytes);
        Con::setVariableText("$startedLevel", "");
        Con::setVariableText("$refusedBox", "");
        // The id 99 stands for the running game. A load that reset the game or took over the save
        // before checking it would replace the number.
        gc.mPlaythroughId = 99;
        gc.loadGame(String(row.file), String("town"));
        EXPECT_STREQ(Con::getVariableText("$startedLevel"), "") << row.file;
        EXPECT_EQ(std::string(Con::getVariableText("$refusedBox")),
                  std::string("Unreadable|") + row.file + ": " + row.reason + ".");
        EXPECT_FALSE(Con::getVariableBool("$Qel::LoadedGame", false)) << row.file;
        EXPECT_TRUE(Con::getVariableBool("Qel::GameRunning", false)) << row.file;
        EXPECT_EQ(gc.mPlaythroughId, 99u) << row.file;
        // The log line must carry the same reason as the box, so the two cannot drift apart when a
        // text is changed.
        EXPECT_TRUE(log.contains(std::string("Warning: CGC::loadGame - ") + row.file +
                                 " cannot be loaded: " + row.reason + "; the game goes on as it was."))
            << row.file;
    }
    Con::evaluateText("function StartLevel(%m) {} function MessageBoxOK(%t, %x) {}"
                      "deleteVariables(\"$SL_*\"); deleteVariables(\"$refusedBox\");");
    for (const char* name : {"$Server::MissionsPath", "$startedLevel", "$Qel::LoadedGame"})
        Con::setVariableText(name, "");
}

namespace combat_autosave_test
{
// Reads in binary mode through stream buffer iterators, so white space and line ends come back
// unchanged. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SaveNames, TheCombatAutosaveStartsTheFightAgainInItsArea)
{
    Con::setVariableText("Qel::GameRunning", "1");
    listPc("Hero");
    mPc.setID(1);
    mPc.setHP(10);
    CGC& gc = *CGC::get();
    const std::string file = mFolder.native("user/auto_combat.sav");

    // The ironman fight comes first, while no autosave file exists yet. After the normal fight the
    // file would be there and its absence could no longer be checked.
    gc.mIronMan = true;
    gc.startCombat(1, true, String("CS_Arena"));
    EXPECT_FALSE(std::filesystem::exists(file)) << "an ironman game saves nothing";
    gc.endCombat();

    gc.mIronMan = false;
    gc.startCombat(1, true, String("CS_Arena"));
    ASSERT_TRUE(std::filesystem::exists(file));
    // The fight was started with true, yet the restart says false. That is the one form the loader
    // accepts from a file; a restart written with true would be refused.
    EXPECT_NE(fileBytes(file).find("dlgStartCombat(1, false, \"CS_Arena\");"), std::string::npos);
    gc.endCombat();
    EXPECT_TRUE(gc.getDeferredCommands().empty()) << "the restart went into the file";
}
TEST_F(SaveNames, TheIronmanScriptSaveWaitsForAnIronmanGameOutOfCombat)
{
    Con::setVariableText("Qel::GameRunning", "1");
    listPc("Hero");
    mPc.setHP(10);
    CGC& gc = *CGC::get();
    const std::string file = mFolder.native("user/ironman.sav");
    struct Case
    {
        bool ironMan;
        bool inCombat;
        bool saved;
    };
    // The case that saves has to come last, because nothing deletes the file between the cases and
    // the ones after it would find it there.
    for (const Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}})
    {
        gc.mIronMan = c.ironMan;
        gc.mInCombat = c.inCombat;
        Con::evaluateText("ironManSave();");
        EXPECT_EQ(std::filesystem::exists(file), c.saved) << c.ironMan << c.inCombat;
    }
    gc.mIronMan = false;
}
} // namespace combat_autosave_test

// Traps and triggers of the level left behind queue statements for their
// location; a load that switches missions must not run them in the next.
TEST_F(SaveNames, ALoadDuringTravelRunsNoStatementOfTheOldLocation)
{
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::evaluateText("function StartLevel(%m) {}");
    CGC& gc = *CGC::get();
    fillGame(gc);
    ASSERT_TRUE(gc.writeSaveGame(String("travel.sav"), String("t"), 2));
    // The statement is queued after the save was written, so it exists only in memory and could
    // run in the next location only if the load kept the queue.
    gc.add(String("$oldLocationTrap = 1;"));
    ASSERT_FALSE(gc.getDeferredCommands().empty());
    // This flag is what makes the load count as one made while the party travels between missions.
    Con::setVariableText("$Qel::MissionSwitch", "1");
    gc.loadGame(String("travel.sav"), String("town"));
    EXPECT_TRUE(gc.getDeferredCommands().empty());
    // Running the queue shows what matters in the end: the old statement has no effect, beyond the
    // queue merely looking empty.
    gc.startGameplay();
    EXPECT_STRNE(Con::getVariableText("$oldLocationTrap"), "1");
    for (const char* name : {"$Server::MissionsPath", "$oldLocationTrap", "$Qel::NewGame", "$Qel::LoadedGame",
                             "$Qel::MissionSwitch", "$Qel::NoAutoSave", "$Qel::Savefile"})
        Con::setVariableText(name, "");
}

// A load while the party travels leaves the location as a plain leaving
// does: no characters, map, parties, container lists or persistent ids of
// the level it left stay behind.
TEST_F(SaveNames, ALoadDuringTravelClearsTheWholeLocation)
{
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }");
    CGC& gc = *CGC::get();
    fillGame(gc);
    ASSERT_TRUE(gc.writeSaveGame(String("travel.sav"), String("t"), 2));
    ASSERT_NE(gGameMap, nullptr);
    // Each thing a location can leave behind is filled on purpose: the map, a party, a container
    // list and a persistent id. The checks after the load then prove a clearing and not an
    // emptiness that was there before.
    gGameMap->Create(4, 4, 1);
    ASSERT_NE(CPartySystem::get(), nullptr);
    (void)CPartySystem::get()->addParty("Travellers", 0);
    ItemList chest;
    chest.setName(String("17"));
    chest.add(CInvItem(77, 1));
    gc.mContainerItemlists.addList(chest);
    ASSERT_TRUE(MapObjPersistentIds::add(5, String("uuid-of-the-old-level")));
    Con::setVariableText("$Qel::MissionSwitch", "1");
    test::LogCapture log;
    gc.loadGame(String("travel.sav"), String("town"));
    EXPECT_STREQ(Con::getVariableText("$startedLevel"), mFolder.path("levels/town.mis").c_str());
    EXPECT_FALSE(gGameMap->isCreated());
    EXPECT_EQ(CPartySystem::get()->getPartyCount(), 0u);
    EXPECT_TRUE(gc.mContainerItemlists.getLists().empty());
    // The number 5 was already taken by the old level's object. Adding it with another text
    // succeeds only if the load has removed the earlier entry.
    EXPECT_TRUE(MapObjPersistentIds::add(5, String("uuid-of-the-next-level"))) << "the old id is gone";
    // The save belongs to game 4242, so the 0 also shows that loadGame resets the state but does
    // not yet bring in the saved one; it sets the flags and starts the level.
    EXPECT_EQ(gc.mPlaythroughId, 0u) << "the game was reset";
    // The ids are kept in static storage and not in the controller, so the one added above has to
    // be removed by hand.
    MapObjPersistentIds::clear();
    Con::evaluateText("function StartLevel(%m) {}");
    for (const char* name : {"$Server::MissionsPath", "$startedLevel", "$Qel::NewGame", "$Qel::LoadedGame",
                             "$Qel::MissionSwitch", "$Qel::NoAutoSave", "$Qel::Savefile"})
        Con::setVariableText(name, "");
}

// Whatever the player is called, each game's quick saves, autosave and named
// save are files of the save folder the listing shows under that game: four
// quick saves rotate over three slots, the quick load takes the newest, each
// loads, and no game's file is another's.
TEST_F(SaveNames, EveryPlayerNameGivesListedDistinctSavesInsideTheFolder)
{
    CGC& gc = *CGC::get();
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::setVariableText("$Server::MissionFile", mFolder.path("levels/town.mis").c_str());
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }");
    Con::setVariableText("Qel::GameRunning", "1");
    const char* const names[] = {
        ".x",
        "../../../evil/x",
        "..",
        "x.sav",
        "Ærø.sav.quick",
        "a.b.c",
        ".sav",
        "%s%d",
        "Aldebrand-of-the-Long-Road-who-came-back-from-the-crypt-twice-and-never-said-why",
        "Вера Ёлкина",
        "鈴木さくら",
    };
    std::vector<std::string> everyFile;
    // The number is raised before use, so the first game gets 1700000001. It has to stay below
    // 2147483648, because the listing is keyed by a signed 32-bit id.
    std::uint32_t id = 1'700'000'000;
    listPc("");
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        mPc.setName(name);
        gc.mPlaythroughId = ++id;
        // Sets the file's time back by whole hours. The saves are written almost at once, and
        // without clearly different times neither the slot rotation nor the order of the listing
        // would be certain. A failed assertion leaves only this lambda, not the test.
        const auto place = [&](const String& file, int hoursAgo)
        {
            const std::filesystem::path native = mFolder.native("user/" + std::string(file.c_str()));
            ASSERT_TRUE(std::filesystem::is_regular_file(native)) << file.c_str();
            std::filesystem::last_write_time(native, std::filesystem::file_time_type::clock::now() -
                                                         std::chrono::hours(hoursAgo));
        };
        // F5 three times, the autosave of a gameplay start, the save
        // screen's save, and F5 once more, which takes the first slot again.
        gc.quickSave();
        const String quick1 = gc.makeSaveFileName(String("quick1"), true);
        place(quick1, 6);
        gc.quickSave();
        const String quick2 = gc.makeSaveFileName(String("quick2"), true);
        place(quick2, 5);
        gc.quickSave();
        const String quick3 = gc.makeSaveFileName(String("quick3"), true);
        place(quick3, 4);
        gc.autoSave();
        const String auto1 = gc.makeSaveFileName(String("auto1"), true);
        place(auto1, 3);
        const String named = gc.makeSaveFileName(String("Before the gate"), false);
        ASSERT_TRUE(gc.writeSaveGame(named, String("Before the gate"), 1));
        place(named, 2);
        // The quick saves are now 6, 5 and 4 hours old, so slot 3 is the newest and the rotation
        // wraps to slot 1. Its file is overwritten and then set to one hour, which makes it the
        // newest of all.
        gc.quickSave();
        place(quick1, 1);

        CGC::SaveListing listing;
        CGC::getAllSavefileInfos(listing);
        std::vector<std::string> listed;
        for (const SavefileInfo& save : listing[std::int32_t(id)])
        {
            EXPECT_EQ(save.status, SavefileInfo::Current) << save.fileName.c_str();
            listed.push_back(save.fileName.c_str());
        }
        // The ages set above are 1, 2, 3, 4 and 5 hours in this order. Six saves give five files,
        // since the last quick save replaced the first.
        const std::vector<std::string> expected = {quick1.c_str(), named.c_str(), auto1.c_str(),
                                                   quick3.c_str(), quick2.c_str()};
        EXPECT_EQ(listed, expected) << "listed under this game, newest first";
        for (const std::string& file : expected)
        {
            // A leading dot would hide the file on Unix systems and a slash would move it to
            // another folder; names such as .x and ../../../evil/x would cause both if they were
            // used unaltered.
            EXPECT_NE(file[0], '.') << file;
            EXPECT_EQ(file.find('/'), std::string::npos) << file;
            // The list runs over all the names, so two players whose altered names look alike must
            // still get different files, which the id in the prefix provides.
            EXPECT_EQ(std::find(everyFile.begin(), everyFile.end(), file), everyFile.end()) << file;
            everyFile.push_back(file);
        }

        // F9 takes the newest quick save; every listed save loads.
        Con::setVariableText("$Qel::Savefile", "");
        gc.quickLoad();
        EXPECT_STREQ(Con::getVariableText("$Qel::Savefile"), quick1.c_str());
        for (const std::string& file : expected)
        {
            // Cleared before each load, since the name left by the previous one would hide a load
            // that was refused.
            Con::setVariableText("$Qel::Savefile", "");
            gc.loadGame(String(file.c_str()), String("town"));
            EXPECT_STREQ(Con::getVariableText("$Qel::Savefile"), file.c_str());
        }
    }
    std::size_t onDisk = 0;
    // The walk covers the whole mounted folder and not just user, so a save written beside or
    // above the save folder within the mount is found as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.native("")))
        if (entry.path().extension() == ".sav")
        {
            EXPECT_EQ(entry.path().parent_path(), mFolder.native("user")) << entry.path();
            ++onDisk;
        }
    // Eleven names with five files each make 55. A smaller number on disk would mean that one game
    // had written over the save of another.
    EXPECT_EQ(onDisk, everyFile.size()) << "no save overwrote another";
    leavePc();
    Con::evaluateText("function StartLevel(%m) {}");
    for (const char* variable : {"$Server::MissionsPath", "$Server::MissionFile", "$startedLevel", "$Qel::NewGame",
                                 "$Qel::LoadedGame", "$Qel::MissionSwitch", "$Qel::NoAutoSave", "$Qel::Savefile"})
        Con::setVariableText(variable, "");
}
