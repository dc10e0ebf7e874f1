// The ironman rewrite, the autosave at gameplay start, the combat restart a
// save carries, continuing the newest game, and whole files of older versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "qv/camera/cameraKRN.h"
#include "qv/gameSystems.h"
#include "qv/gameWorld.h"
#include "qv/gameWorldState.h"
#include "saveGameFixture.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
/// A save game fixture whose text box records its lines.
class SaveSlots : public saveTest::SaveGame
{
protected:
    // The script class records messages in one string and ends each with "|", so a test can
    // compare exact text and count: one save gives " - Saved.|", two would give that twice. The
    // $SL_ texts are set here so the expected messages do not depend on the game's own string
    // tables.
    SaveSlots()
    {
        Con::evaluateText(
            "new ScriptObject(SlotsTextBox); $activeTextBox = \"SlotsTextBox\"; $slotsLines = \"\";"
            "function SlotsTextBox::addline(%this, %text) { $slotsLines = $slotsLines @ %text @ \"|\"; }"
            "$SL_msg_save = \"Saved.\"; $SL_msg_autosave = \"Autosaved.\";"
            "$SL_ironman_failed_game_name = \"Fallen\";");
    }
    // Console objects and variables are global and outlive the fixture, so whatever the
    // constructor or a test leaves behind has to be taken down here or the next test would start
    // with it.
    ~SaveSlots() override
    {
        Con::evaluateText(
            "SlotsTextBox.delete(); deleteVariables(\"$slotsLines\"); deleteVariables(\"$SL_*\");"
            "$activeTextBox = \"\";");
        for (const char* name : {"Qel::NoAutoSave", "$Server::MissionFile", "$Server::MissionsPath",
                                 "$slotsMark", "$slotsFight", "$startedLevel"})
            Con::setVariableText(name, "");
    }
    // Holds everything shown since the string was last emptied; a test that checks several steps
    // empties $slotsLines between them.
    static std::string lines() { return Con::getVariableText("$slotsLines"); }
};

/// The district "town.mis" holding the record of one living character,
/// Zedwarden (id 31), the player character when asked, without a unit.
DistrictState townWithZedwarden(bool playerCharacter)
{
    CCharacter recorded;
    recorded.setID(31);
    recorded.setName("Zedwarden");
    recorded.setPC(playerCharacter);
    // The stream is laid out in the order a character is read back: the base version, the base
    // record, the character's own record, then a zero word. Changing the order here makes the
    // record unreadable.
    auto blob = std::make_shared<MemStream>(4096);
    (void)blob->write(std::uint32_t(CCharacter::BaseVersion));
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a district.
    EXPECT_TRUE(recorded.saveBaseToDB(*blob));
    EXPECT_TRUE(recorded.saveToStream(*blob));
    (void)blob->write(std::uint32_t(0));
    DistrictState district;
    district.name = "town.mis";
    CharacterState state;
    state.charId = 31;
    state.liveness = 2;
    // The state shares ownership of the stream, so the bytes stay alive after this function
    // returns.
    state.blob = blob;
    state.charVersion = state.unitVersion = std::int32_t(CCharacter::SaveVersion);
    district.characters.push_back(state);
    return district;
}

// Three 32-bit words with the version first, 12 bytes in all. Tests that patch a version write
// over bytes 0 to 3, and a checksum, where the version has one, begins at byte 12.
std::string headerBytes(std::uint32_t version, std::uint32_t second, std::uint32_t third)
{
    MemStream out(16);
    out.write(version);
    out.write(second);
    out.write(third);
    const std::vector<std::uint8_t> bytes = saveTest::bytesOf(out);
    return std::string(bytes.begin(), bytes.end());
}

/// A whole save of a version, written field by field as that version's game
/// wrote it, with an empty world and one visited location; the offsets of
/// its counts are noted.
struct WholeSave
{
    std::string bytes;
    // Byte offsets into the file at which a 32-bit count starts. They let a test overwrite each
    // count in turn without knowing the layout.
    std::vector<std::uint32_t> countAt;
};

// Declared ahead of its definition near the end so the tests between can call it. The default
// arguments may stand only here; repeating them at the definition would not compile.
WholeSave wholeSaveFile(std::uint32_t version, std::uint32_t techniques = 16,
                        const SavefileInfo& description = saveTest::fullRecord());

// From version 221 on the bytes come from the game's own writer; below that they come from the
// fixture's separate older form. Expected files for old versions therefore do not rest on the code
// under test.
std::string recordBytes(const SavefileInfo& info, std::uint32_t version)
{
    if (version >= 221)
    {
        MemStream out(256);
        info.saveToStream(out, version);
        const std::vector<std::uint8_t> bytes = saveTest::bytesOf(out);
        return std::string(bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t> bytes = saveTest::olderRecord(info, version);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST(SavefileInfoRecord, EachVersionIsWrittenInTheFormItIsReadIn)
{
    const SavefileInfo info = saveTest::fullRecord();
    // Several versions come as neighbours, such as 95 and 96 or 210 and 211, so a field that is
    // written one version too early or too late shows as a byte difference.
    for (std::uint32_t version : {0u, 95u, 96u, 208u, 209u, 210u, 211u, 216u, 217u, 218u})
    {
        MemStream out(256);
        ASSERT_TRUE(info.saveToStream(out, version));
        EXPECT_EQ(saveTest::bytesOf(out), saveTest::olderRecord(info, version)) << version;
    }
}

TEST_F(SaveSlots, TheIronmanRewriteKeepsEveryByteButTitleAndFlag)
{
    // The length is given because the text has a zero byte at its fourth place; built from the
    // bare literal, the string would stop after three bytes and the test would not notice a lost
    // tail.
    const std::string rest("\x59\x2c\x10\x00 the game itself \x01\x02", 22);
    SavefileInfo before = saveTest::fullRecord();
    before.ironmanFailed = false;
    // Starts as a copy and differs in two fields only, so comparing whole files also proves that
    // every other field of the record came through the rewrite.
    SavefileInfo after = before;
    after.title = "Fallen";
    after.ironmanFailed = true;
    test::LogCapture log;
    // A file with a checksum gets the checksum of its new body.
    const auto file = [&](std::uint32_t version, const SavefileInfo& record)
    {
        // Four zero bytes hold the checksum's place until resealSave fills it in. They have to be
        // there before sealing, or the record would start four bytes early.
        const std::string checksum = SaveFileHeader::hasChecksum(version) ? std::string(4, '\0') : "";
        std::string bytes = headerBytes(version, 753, 23) + checksum + recordBytes(record, version) + rest;
        test::resealSave(bytes);
        return bytes;
    };
    // 222 carries a checksum and the others do not; 209 is older than the ironmanFailed flag, so
    // there only the title can change.
    for (std::uint32_t version : {222u, 221u, 218u, 211u, 209u})
    {
        mFolder.write("user/ironman.sav", file(version, before));
        // Emptied each round so the check below proves exactly one message per rewrite and not a
        // pile from earlier versions.
        Con::setVariableText("$slotsLines", "");
        CGC::get()->ironManSaveGameFailed();
        EXPECT_EQ(mFolder.read("user/ironman.sav"), file(version, after)) << version;
        SavefileInfo listed;
        ASSERT_TRUE(CGC::getSavefileInfo(String("ironman.sav"), listed)) << version;
        EXPECT_STREQ(listed.title.c_str(), "Fallen");
        // The flag is stored from version 211 on. A 209 file has nowhere to keep it, so it lists
        // as false even after the rewrite, while the title is changed all the same.
        EXPECT_EQ(listed.ironmanFailed, version >= 211) << version;
        EXPECT_EQ(lines(), " - Saved.|");
    }
}

TEST_F(SaveSlots, TheIronmanRewriteMakesAMissingFileAndLeavesADamagedOne)
{
    test::LogCapture log;
    CGC::get()->ironManSaveGameFailed();
    SavefileInfo fallen;
    fallen.title = "Fallen";
    // With no file to rewrite, the result is a header of three zero words and a version 0 record
    // in which only the title is set; no game body follows.
    EXPECT_EQ(mFolder.read("user/ironman.sav"), headerBytes(0, 0, 0) + recordBytes(fallen, 0));

    // The record starts with a 7 but only three bytes follow it, so it ends too soon. The literal
    // is split in two because a, b and c are hex digits and would otherwise be taken into the \x07
    // escape.
    const std::string damaged = headerBytes(221, 753, 23) + std::string("\x07"
                                                                        "abc",
                                                                        4);
    mFolder.write("user/ironman.sav", damaged);
    Con::setVariableText("$slotsLines", "");
    CGC::get()->ironManSaveGameFailed();
    EXPECT_EQ(mFolder.read("user/ironman.sav"), damaged);
    EXPECT_TRUE(log.contains("Warning: CGC::ironManSaveGameFailed - the save game is damaged."));
    EXPECT_EQ(lines(), "") << "no message without a write";

    // A body that fails its checksum is not sealed anew over the damage.
    SavefileInfo standing = saveTest::fullRecord();
    standing.ironmanFailed = false;
    std::string unsealed =
        headerBytes(222, 753, 23) + std::string(4, '\0') + recordBytes(standing, 222) + "body";
    test::resealSave(unsealed);
    // Flipping one bit of the last byte turns the "y" of "body" into "x" after sealing. Header and
    // record still read perfectly, so the checksum is the only thing that can reveal the damage.
    unsealed.back() ^= 1;
    mFolder.write("user/ironman.sav", unsealed);
    // The same warning was already logged for the first damaged file; without clearing, the check
    // below would pass on that old line.
    log.clear();
    CGC::get()->ironManSaveGameFailed();
    EXPECT_EQ(mFolder.read("user/ironman.sav"), unsealed);
    EXPECT_TRUE(log.contains("Warning: CGC::ironManSaveGameFailed - the save game is damaged."));
}

TEST_F(SaveSlots, GameplayStartAutosavesBeforeTheLevelsOwnStatements)
{
    CGC& gc = *CGC::get();
    test::LogCapture log;
    Con::setVariableText("Qel::GameRunning", "0");
    const std::string autoFile = mFolder.path("user/auto1.sav");
    // The queued statement is itself the probe: it notes whether auto1.sav exists at the moment it
    // runs. If the queue ran before the autosave, $slotsMark would be "0".
    gc.add(String(("$slotsMark = isFile(\"" + autoFile + "\");").c_str()));
    gc.startGameplay();
    EXPECT_STREQ(Con::getVariableText("$slotsMark"), "1") << "the statement ran after the autosave";
    EXPECT_EQ(lines(), " - Autosaved.|");
    EXPECT_TRUE(gc.getDeferredCommands().empty());

    // The old systems are destroyed before the new ones are made; assigning directly would build
    // the new set while the old one still stood. The reference gc belongs to the old set, so the
    // lines below ask CGC::get() again.
    mSystems.reset();
    mSystems = std::make_unique<CGameSystems>();
    ASSERT_EQ(CGC::get()->readSaveGame(String("auto1.sav")), SavefileInfo::CurrentVersion);
    EXPECT_TRUE(CGC::get()->getDeferredCommands().empty()) << "the level's statement is not in the file";

    // The first start left this file behind. It has to go, or the check after the second start
    // would find it and say nothing about that start.
    std::filesystem::remove(mFolder.native("user/auto1.sav"));
    Con::setVariableText("Qel::NoAutoSave", "1");
    CGC::get()->startGameplay();
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("user/auto1.sav")))
        << "a loaded game is not autosaved";
}

// Follows the restart statement the whole way: it is queued, moved from the queue into
// auto_combat.sav, put back in the queue of a fresh game by the load, and run by startGameplay.
TEST_F(SaveSlots, ALoadedCombatAutosaveStartsThatFight)
{
    CGC& gc = *CGC::get();
    test::LogCapture log;
    Con::setVariableText("Qel::GameRunning", "1");
    gc.add(String("dlgStartCombat(7, false, \"ambush\");"));
    gc.autoSaveCombat();
    EXPECT_TRUE(gc.getDeferredCommands().empty()) << "the restart went into the file";
    EXPECT_EQ(lines(), "") << "the combat autosave shows no message";

    mSystems.reset();
    mSystems = std::make_unique<CGameSystems>();
    // Defined only after the save was written, so $slotsFight can be set by nothing but the
    // statement that came out of the file. The script's false is printed as 0, which gives "7 0
    // ambush".
    Con::evaluateText("function dlgStartCombat(%id, %now, %name) { $slotsFight = %id SPC %now SPC %name; }");
    ASSERT_EQ(CGC::get()->readSaveGame(String("auto_combat.sav")), SavefileInfo::CurrentVersion);
    // Keeps startGameplay from writing an autosave of its own, as for any game that has just been
    // loaded.
    Con::setVariableText("Qel::NoAutoSave", "1");
    CGC::get()->startGameplay();
    EXPECT_STREQ(Con::getVariableText("$slotsFight"), "7 0 ambush");
    // Script functions stay defined for the tests that follow, so the recording version is
    // replaced by an empty one.
    Con::evaluateText("function dlgStartCombat(%id, %now, %name) {}");
}

/// The crypt's quick save loaded and saved again, as the save benchmark does
/// it: the bytes written are folded into one number taken from the writer as
/// it stood before it was made faster, so any change to them shows.
TEST_F(SaveSlots, TheCryptsQuickSaveIsWrittenBackAsRecorded)
{
    namespace fs = std::filesystem;
    // Two steps up from the data folder lies the root that also holds the fuzz corpus the seed is
    // taken from.
    const fs::path root = fs::path(test::dataFolder()).parent_path().parent_path();
    const std::string seed = test::fileBytes(root / "fuzz/corpus/SaveGameFuzz/crypt222");
    ASSERT_FALSE(seed.empty());
    mFolder.write("user/crypt.sav", seed);
    String reason;
    // Loading goes in two steps: staging reads and checks the file and gives a reason on failure,
    // and only applying it changes the running game.
    const std::shared_ptr<StagedSave> staged = CGC::stageSaveGame(String("crypt.sav"), reason);
    ASSERT_TRUE(staged) << reason.c_str();
    ASSERT_EQ(CGC::get()->applyStagedSave(*staged), SaveFileHeader::ChecksumVersion);
    Con::setVariableText("Qel::GameRunning", "1");
    // The second round writes from the same game again. Equal bytes both times show that writing a
    // save does not alter the state it is written from.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(CGC::get()->writeSaveGame(String("written.sav"), String("Quicksave 1"), 2));
        const std::string bytes = mFolder.read("user/written.sav");
        std::uint64_t fold = 14695981039346656037ull;
        for (const char c : bytes)
        {
            // The cast matters where char is signed: a byte such as 0x80 would otherwise be
            // widened with its upper bits set and give another number. The multiplication wraps in
            // unsigned 64-bit arithmetic, which is well defined, and makes the result depend on
            // the order of the bytes.
            fold ^= std::uint8_t(c);
            fold *= 1099511628211ull;
        }
        // The size is checked beside the fold because it tells more on failure: a wrong size means
        // something was added or dropped, a right size with a wrong fold means a changed value.
        EXPECT_EQ(bytes.size(), 23502u) << "round " << round;
        EXPECT_EQ(fold, 6742221140526776516ull) << "round " << round;
    }
}

TEST_F(SaveSlots, AnIronmanSaveLeavesTheWorldStateAsItWas)
{
    CGC& gc = *CGC::get();
    test::LogCapture log;
    Con::setVariableText("Qel::GameRunning", "1");
    Con::setVariableText("$Server::MissionFile", "levels/harbour.mis");
    // Once it is registered the world is the game's mGameWorld, and it is removed with
    // deleteObject at the end of the test rather than with delete.
    auto* world = new GameWorld;
    ASSERT_TRUE(world->addToSim());
    ASSERT_EQ(gc.mGameWorld, world);

    gc.mIronMan = true;
    ASSERT_TRUE(gc.writeSaveGame(String("ironman.sav"), String("i"), 5));
    // The state is keyed by the bare file name, so the mission "levels/harbour.mis" is looked up
    // as "harbour.mis".
    EXPECT_EQ(gc.mWorldState.getDistrictState(String("harbour.mis")), nullptr) << "no record appended";
    DistrictState kept;
    kept.name = "harbour.mis";
    // Three blocked tiles mark this record as the held one. If the save left the record it made
    // from the live world in its place, the size read back below would show it.
    kept.blockedTiles.resize(3);
    gc.mWorldState.addDistrictState(kept);
    ASSERT_TRUE(gc.writeSaveGame(String("ironman.sav"), String("i"), 5));
    ASSERT_NE(gc.mWorldState.getDistrictState(String("harbour.mis")), nullptr);
    EXPECT_EQ(gc.mWorldState.getDistrictState(String("harbour.mis"))->blockedTiles.size(), 3u)
        << "the held record is put back";

    // The held record is taken out first, so finding one after the ordinary save proves that the
    // save itself put it there.
    gc.mWorldState.removeDistrictState(String("harbour.mis"));
    gc.mIronMan = false;
    ASSERT_TRUE(gc.writeSaveGame(String("plain.sav"), String("p"), 1));
    EXPECT_NE(gc.mWorldState.getDistrictState(String("harbour.mis")), nullptr)
        << "an ordinary save stores it";
    world->deleteObject();
}

TEST_F(SaveSlots, ContinuingLoadsTheNewestFileOnDisk)
{
    mFolder.write("levels/town.mis", "//level");
    mFolder.write("levels/cave.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }");
    test::LogCapture log;
    // With no save on disk all three ways in must agree: nothing is found, the menu query answers
    // 0, and continuing starts no level.
    EXPECT_FALSE(CGC::findNewestSave());
    EXPECT_STREQ(Con::evaluateText("return canContinueGame();").getText(), "0");
    Con::evaluateText("continueGame();");
    EXPECT_STREQ(Con::getVariableText("$startedLevel"), "");

    SavefileInfo game = saveTest::fullRecord();
    // The saves name exactly the modules loaded now, so a difference in modules cannot decide
    // which one is continued.
    game.modList = SavefileInfo::loadedModuleIds();
    SavefileInfo other = game;
    other.gameId = 7;
    other.missionFile = "cave";
    // The newest file, b.sav, stands in the middle and its neighbours are older, so neither the
    // first nor the last name in order would give the right answer. c.sav belongs to another game
    // and mission, which would show in the level started.
    const struct
    {
        const char* file;
        std::string bytes;
        std::int64_t time;
    } files[] = {
        {"a.sav", wholeSaveFile(221, 16, game).bytes, 1'700'000'100},
        {"b.sav", wholeSaveFile(222, 16, game).bytes, 1'700'000'400},
        {"c.sav", wholeSaveFile(222, 16, other).bytes, 1'700'000'300},
    };
    for (const auto& f : files)
    {
        saveTest::placeSave(mFolder, f.file, f.bytes, f.time);
    }
    EXPECT_STREQ(Con::evaluateText("return canContinueGame();").getText(), "1");
    Con::evaluateText("continueGame();");
    EXPECT_STREQ(Con::getVariableText("$Qel::Savefile"), "b.sav");
    // The level comes from the record's mission name, joined to the missions path and given the
    // .mis ending.
    EXPECT_STREQ(Con::getVariableText("$startedLevel"), mFolder.path("levels/town.mis").c_str());

    // Newest of all, though no game can load it.
    saveTest::placeSave(mFolder, "broken.sav", "0123456789", 1'700'000'900);
    SavefileInfo newest;
    // The search goes by file time and does not ask whether the file can be read: these ten bytes
    // are shorter than the 12-byte header and are still reported as the newest.
    ASSERT_TRUE(CGC::findNewestSave(&newest));
    EXPECT_STREQ(newest.fileName.c_str(), "broken.sav");
    EXPECT_TRUE(log.contains("Test: Continue game..."));
    Con::evaluateText("function StartLevel(%m) {}");
    for (const char* name : {"$Qel::NewGame", "$Qel::LoadedGame", "$Qel::MissionSwitch", "$Qel::Savefile"})
        Con::setVariableText(name, "");
}

namespace
{
// Fields are written strictly in file order, as the format has no tags to find them by; one field
// too many or too few shifts everything after it. Each version condition must therefore match the
// one the reader uses.
WholeSave wholeSaveFile(std::uint32_t version, std::uint32_t techniques, const SavefileInfo& description)
{
    WholeSave made;
    MemStream out(512);
    // Notes where the count is about to go and then writes it, so the offset points at the count's
    // first byte.
    auto count = [&](std::uint32_t value)
    {
        made.countAt.push_back(out.getPosition());
        out.write(value);
    };
    out.write(version);
    out.write(std::uint32_t(753));
    out.write(std::uint32_t(23));
    // A placeholder for the checksum, filled by resealSave at the end once all the bytes it covers
    // are there.
    if (SaveFileHeader::hasChecksum(version))
        out.write(std::uint32_t(0));
    const std::string record = recordBytes(description, version);
    out.write(std::uint32_t(record.size()), record.data());
    out.write(std::uint32_t(0x102CD9));
    // The difficulty change count, present from version 210. A 209 file goes straight on to the
    // next field, and a reader must leave the game's own count alone.
    if (version >= 210)
        out.write(std::int32_t(4));
    // Read back as mControlledCharId.
    out.write(std::int32_t(5));
    out.write(std::int32_t(-1));
    count(techniques);
    // Entries 2 and 15 are 0 and the others 1. The zero at 2 shows that reading is in step, and
    // the one at 15 tells whether the last of the sixteen was reached.
    for (std::uint32_t i = 0; i < techniques; ++i)
        out.write(std::uint8_t(i == 2 || i == 15 ? 0 : 1));
    // One hidden attack, 33. Being the first field after the techniques, it comes out wrong if the
    // reader takes too few or too many of them.
    count(1);
    out.write(std::int32_t(33));
    count(0);
    count(1);
    out.writeString("gold");
    out.writeString("12");
    count(0);
    for (float value : {0.5f, 0.25f, 1.0f, 2.0f, 3.0f})
        out.write(value);
    if (version >= CameraKRN::ZoomSaveVersion)
    {
        out.write(1.0f);
        out.write(1.0f);
        out.write(std::uint8_t(0));
    }
    // The one visited location, "town", which the tests compare after a load.
    count(1);
    out.writeString("town");
    count(0);
    count(0);
    // The world state writes its own leading count, so the offset is noted by hand just before it
    // instead of through the helper; the item list below is handled the same way.
    made.countAt.push_back(out.getPosition());
    GameWorldState().saveToStream(out);
    // These two bytes come back as mTravelAllowed, false, and mCombatAllowed, true. They differ so
    // that swapping them would be noticed.
    out.write(std::uint8_t(0));
    out.write(std::uint8_t(1));
    for (int list = 0; list < 6; ++list)
        count(0);
    out.writeString("");
    // A list with a list inside it, found only in files up to version 207. Both counts are noted,
    // so the inner one is tested against huge values too.
    if (version <= 207)
    {
        count(1);
        out.writeString("old");
        out.write(std::uint8_t(1));
        count(1);
        out.writeString("inner");
        out.write(std::uint32_t(9));
    }
    made.countAt.push_back(out.getPosition());
    ItemList().saveToStream(out, false);
    // The joined characters, stored from version 208. A 207 file ends before them, and what the
    // game held stays.
    if (version >= 208)
    {
        count(1);
        out.write(std::int32_t(44));
    }
    const std::vector<std::uint8_t> bytes = saveTest::bytesOf(out);
    made.bytes.assign(bytes.begin(), bytes.end());
    // Sealing comes last because the checksum depends on the finished body; anything written after
    // it would make the file count as damaged.
    test::resealSave(made.bytes);
    return made;
}
} // namespace

TEST_F(SaveSlots, OlderFilesReadTheFieldsTheirVersionHolds)
{
    // Each row holds what the game should have after the load. 207 stores none of the three
    // fields, 209 adds the joined characters and the ironman flag, and 218 also has the change
    // count.
    const struct
    {
        std::uint32_t version;
        std::int32_t changeCount;
        std::vector<std::int32_t> joined;
        bool ironMan;
    } rows[] = {
        {207, 9, {99}, false},
        {209, 9, {44}, true},
        {218, 4, {44}, true},
    };
    test::LogCapture log;
    for (const auto& row : rows)
    {
        CGC& gc = *CGC::get();
        // The starting values differ from those in the file, 9 against 4 and 99 against 44, so a
        // field that was read can be told from one that was left alone.
        gc.mDifficultyChangeCount = 9;
        gc.mJoinedCharacterIds = {99};
        gc.mIronMan = false;
        mFolder.write("user/older.sav", wholeSaveFile(row.version).bytes);
        ASSERT_EQ(gc.readSaveGame(String("older.sav")), row.version);
        EXPECT_EQ(gc.mDifficultyChangeCount, row.changeCount) << row.version;
        EXPECT_EQ(gc.mJoinedCharacterIds, row.joined) << row.version;
        EXPECT_EQ(gc.mIronMan, row.ironMan) << row.version;
        EXPECT_EQ(gc.mPlaythroughId, 12345u);
        EXPECT_EQ(gc.mControlledCharId, 5);
        EXPECT_EQ(gc.mCraftingTechniques[2], 0);
        EXPECT_EQ(gc.mHiddenAttacks, std::vector<std::int32_t>{33});
        EXPECT_EQ(gc.mVisitedLocations, std::vector<String>{String("town")});
        EXPECT_FALSE(gc.mTravelAllowed);
        EXPECT_TRUE(gc.mCombatAllowed);
        // Set back to true so that the false expected in the next round has to come from that
        // round's file.
        gc.mTravelAllowed = true;
    }
}

TEST_F(SaveSlots, OnlyAGoodWriteShowsTheSaveMessageAndAFailureSaysWhy)
{
    CGC& gc = *CGC::get();
    test::LogCapture log;
    Con::evaluateText("$SL_msg_save_failed = \"Failed: %reason.\";"
                      "$SL_msg_no_save_in_combat = \"Not in combat.\";");
    Con::setVariableText("Qel::GameRunning", "1");
    // With a single quick save slot every quick save goes to quick1.sav, so the test knows which
    // file to block and which to read.
    Con::setVariableText("pref::KRN::quickSavesCount", "1");
    mFolder.write("user/quick1.sav", "old bytes");
    // Taking away write permission makes the save fail at the file itself; the old bytes must
    // survive and the %reason in the message must be filled in.
    std::filesystem::permissions(mFolder.native("user/quick1.sav"), std::filesystem::perms::owner_read);
    gc.quickSave();
    EXPECT_EQ(mFolder.read("user/quick1.sav"), "old bytes");
    EXPECT_EQ(lines(), " - Failed: the file is read-only.|") << "a failed write says why";
    // The permission is given back so that the same slot can be written now, and so that the file
    // can be removed afterwards.
    std::filesystem::permissions(mFolder.native("user/quick1.sav"), std::filesystem::perms::owner_all);
    Con::setVariableText("$slotsLines", "");
    gc.quickSave();
    EXPECT_EQ(lines(), " - Saved.|");

    // A quick save in a fight is refused, and said so.
    Con::setVariableText("$slotsLines", "");
    gc.mInCombat = true;
    const std::string before = mFolder.read("user/quick1.sav");
    gc.quickSave();
    gc.mInCombat = false;
    EXPECT_EQ(mFolder.read("user/quick1.sav"), before);
    EXPECT_EQ(lines(), " - Not in combat.|");

    Con::setVariableText("$slotsLines", "");
    gc.mIronMan = true;
    // In an ironman game the quick save key writes ironman.sav, with save kind 5, in place of a
    // quick save slot.
    gc.quickSave();
    SavefileInfo ironman;
    ASSERT_TRUE(CGC::getSavefileInfo(String("ironman.sav"), ironman));
    EXPECT_EQ(ironman.saveKind, 5);
    EXPECT_EQ(lines(), "") << "the ironman save shows no message";
}

// A character record that no longer reads, in a file whose checksum holds
// (the damage sealed in) or of version 221 (no checksum at all): the save is
// refused before the running game goes, with the reason, and nobody is lost.
TEST_F(SaveSlots, ADamagedCharacterRecordRefusesTheLoadBeforeTheGameGoes)
{
    CGC& gc = *CGC::get();
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }");
    Con::setVariableText("Qel::GameRunning", "1");
    // The district record gives the save a character whose bytes can be damaged; its id 31 is the
    // one the refusal has to name.
    gc.mWorldState.addDistrictState(townWithZedwarden(false));
    gc.mPlaythroughId = 77;
    ASSERT_TRUE(gc.writeSaveGame(String("good.sav"), String("Good"), 1));
    const std::string good = mFolder.read("user/good.sav");
    // Shows that the undamaged file loads, so the refusals below can only come from the one byte
    // changed.
    ASSERT_EQ(gc.readSaveGame(String("good.sav")), SavefileInfo::CurrentVersion) << "the record reads whole";

    // The name's length byte beyond the 31 characters a name holds.
    const std::size_t name = good.find("Zedwarden");
    ASSERT_NE(name, std::string::npos);
    std::string sealed = good;
    // A string is stored as a length byte followed by its characters, so the byte just before the
    // name is its length. It goes from 9 to 200, well past the limit of 31.
    sealed[name - 1] = char(200);
    test::resealSave(sealed);
    // Builds the 221 form of the same save: bytes 0 to 11, the header, are kept, bytes 12 to 15,
    // the checksum, are cut out, and the version word is then overwritten.
    std::string old = sealed.substr(0, 12) + sealed.substr(16);
    const std::uint32_t oldVersion = 221;
    std::memcpy(old.data(), &oldVersion, 4);
    const struct
    {
        const char* file;
        const std::string& bytes;
    } rows[] = {{"sealed.sav", sealed}, {"old.sav", old}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        mFolder.write(std::string("user/") + row.file, row.bytes);
        // The file holds 77 as the playthrough id and the game now holds 5 and one visited place,
        // so even a partly applied load would change something checked below.
        gc.mPlaythroughId = 5;
        gc.mVisitedLocations = {String("here")};
        Con::setVariableText("$startedLevel", "");
        Con::setVariableText("$Qel::MissionSwitch", "1");
        test::LogCapture log;
        // Both ways in are tried: the direct read reports failure by returning 0, and loadGame
        // logs the reason and must not start the level.
        EXPECT_EQ(gc.readSaveGame(String(row.file)), 0u);
        gc.loadGame(String(row.file), String("town"));
        EXPECT_EQ(gc.mPlaythroughId, 5u) << "the running game is as it was";
        EXPECT_EQ(gc.mVisitedLocations.size(), 1u);
        EXPECT_NE(gc.mWorldState.getDistrictState(String("town.mis")), nullptr);
        EXPECT_STREQ(Con::getVariableText("$startedLevel"), "");
        EXPECT_TRUE(log.contains(std::string("Warning: CGC::loadGame - ") + row.file +
                                 " cannot be loaded: it is damaged (the record of character 31); the game "
                                 "goes on as it was."));
    }
    Con::setVariableText("$Qel::MissionSwitch", "");
    Con::evaluateText("function StartLevel(%m) {}");
    gc.mWorldState.clear();
}

// The check before a load decodes every character record without touching
// the running game: a saved player character's stats reach the script's
// variables only when the level makes the character, and it is made from
// the record the check decoded, not from the bytes again.
TEST_F(SaveSlots, TheLoadsCheckDecodesEachCharacterOnceAndTouchesNothing)
{
    CGC& gc = *CGC::get();
    Con::setVariableText("Qel::GameRunning", "1");
    // The value "running" is a marker: any export of a character's stats into SaveCheckVars, the
    // object $scriptVarName names, would overwrite gender.
    Con::evaluateText("new ScriptObject(SaveCheckVars); SaveCheckVars.gender = \"running\";");
    Con::setVariableText("$scriptVarName", "SaveCheckVars");
    gc.mWorldState.addDistrictState(townWithZedwarden(true));
    gc.add(String("dlgStartCombat(7, false, \"ambush\");"));
    ASSERT_TRUE(gc.writeSaveGame(String("good.sav"), String("Good"), 1));
    // Emptied after the save so that the district found later must have come out of the file.
    gc.mWorldState.clear();
    const std::string good = mFolder.read("user/good.sav");

    // Refused after its records were checked: the running game's variables stay.
    const std::string restart = "dlgStartCombat(7, false, \"ambush\");";
    std::string altered = good;
    ASSERT_NE(altered.find(restart), std::string::npos);
    // Both function names are 14 letters long, so the statement keeps its length and the file
    // stays well formed. Sealed again, it can be refused only for what the statement says.
    altered.replace(altered.find(restart), restart.size(), "quitWithStatus(7, false, \"ambush\");");
    test::resealSave(altered);
    mFolder.write("user/altered.sav", altered);
    test::LogCapture log;
    String reason;
    EXPECT_EQ(CGC::stageSaveGame(String("altered.sav"), reason), nullptr);
    EXPECT_STREQ(reason.c_str(), "it holds statements the game never writes");
    EXPECT_STREQ(Con::getVariableText("SaveCheckVars.gender"), "running");

    // Staged and put in place: still untouched until the character is made.
    const std::shared_ptr<StagedSave> staged = CGC::stageSaveGame(String("good.sav"), reason);
    ASSERT_NE(staged, nullptr) << reason.c_str();
    EXPECT_STREQ(Con::getVariableText("SaveCheckVars.gender"), "running");
    ASSERT_EQ(gc.applyStagedSave(*staged), SavefileInfo::CurrentVersion);
    EXPECT_STREQ(Con::getVariableText("SaveCheckVars.gender"), "running");
    DistrictState* loaded = gc.mWorldState.getDistrictState(String("town.mis"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->characters.size(), 1u);
    // The bytes are spoilt now: only the check's record can make the character.
    CharacterState& record = loaded->characters[0];
    ASSERT_TRUE(record.blob);
    // Overwrites the whole record in place. The buffer is handed out as const, hence the cast; the
    // stream object and its size stay as they were, so only the contents are spoilt.
    std::memset(const_cast<std::uint8_t*>(record.blob->getBuffer()), 0xEE, record.blob->getStreamSize());
    CCharacter* made = gc.createCharacterFromStream(record);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getName(), "Zedwarden");
    EXPECT_STRNE(Con::getVariableText("SaveCheckVars.gender"), "running")
        << "exported as it entered the game";
    // Taken once: the same state reads its (spoilt) bytes again.
    EXPECT_EQ(gc.createCharacterFromStream(record), nullptr);

    Con::evaluateText("SaveCheckVars.delete();");
    Con::setVariableText("$scriptVarName", "");
    gc.mWorldState.clear();
}

TEST_F(SaveSlots, ATechniqueCountOtherThan16WarnsAndTheFirst16Count)
{
    CGC& gc = *CGC::get();
    test::LogCapture log;
    for (std::uint32_t techniques : {15u, 17u})
    {
        // 7 is a value the file never holds, so an entry that still reads 7 was not touched by the
        // load.
        std::fill(std::begin(gc.mCraftingTechniques), std::end(gc.mCraftingTechniques), std::uint8_t(7));
        mFolder.write("user/techniques.sav", wholeSaveFile(221, techniques).bytes);
        log.clear();
        ASSERT_EQ(gc.readSaveGame(String("techniques.sav")), 221u) << techniques;
        EXPECT_TRUE(log.contains("Warning: CGC::readSaveGame - techniques count mismatch!"));
        EXPECT_EQ(gc.mCraftingTechniques[1], 1);
        EXPECT_EQ(gc.mCraftingTechniques[2], 0);
        // With 15 techniques the file has no entry 15 and the 7 stays. With 17 the entry is the
        // file's 0, and the seventeenth is read past and dropped.
        EXPECT_EQ(gc.mCraftingTechniques[15], techniques == 15 ? 7 : 0) << techniques;
        EXPECT_EQ(gc.mHiddenAttacks, std::vector<std::int32_t>{33}) << "the fields after them read on";
    }
}

TEST_F(SaveSlots, AnyCountAtItsLargestIsRefusedAndChangesNothing)
{
    CGC& gc = *CGC::get();
    test::LogCapture log;
    // Neither version has a checksum, so a changed count reaches the reader instead of being
    // stopped earlier. 207 brings in the nested old list and 221 the list of joined characters.
    for (std::uint32_t version : {221u, 207u})
    {
        const WholeSave good = wholeSaveFile(version);
        mFolder.write("user/good.sav", good.bytes);
        // The unchanged file is loaded first; were it unreadable, every refusal below would prove
        // nothing.
        ASSERT_EQ(gc.readSaveGame(String("good.sav")), version);
        for (std::uint32_t at : good.countAt)
        {
            std::string bytes = good.bytes;
            // Four 0xff bytes make the count 4294967295. The file keeps its size, so the reader
            // must see that so many entries cannot be there rather than trying to make room for
            // them.
            bytes.replace(at, 4, std::string(4, '\xff'));
            mFolder.write("user/huge.sav", bytes);
            // Values the file does not hold, 1 against 12345 and no places against "town", so a
            // refusal that came after some fields were already set would show.
            gc.mPlaythroughId = 1;
            gc.mVisitedLocations.clear();
            EXPECT_EQ(gc.readSaveGame(String("huge.sav")), 0u) << version << " at " << at;
            EXPECT_EQ(gc.mPlaythroughId, 1u) << version << " at " << at;
            EXPECT_TRUE(gc.mVisitedLocations.empty()) << version << " at " << at;
        }
    }
}

TEST_F(SaveSlots, TheQuickLoadTakesThisGamesNewestLoadableQuickSave)
{
    CGC& gc = *CGC::get();
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }");
    test::LogCapture log;
    SavefileInfo save = saveTest::fullRecord();
    save.gameId = 0;
    save.modList = SavefileInfo::loadedModuleIds();
    SavefileInfo legacy = save;
    legacy.saveKind = 0;
    SavefileInfo otherModules = save;
    otherModules.modList.push_back(String("extra"));
    SavefileInfo autosave = save;
    autosave.saveKind = 3;
    // The oldest file is the right answer, as each newer one fails in one way: quick3.sav needs a
    // module that is not loaded, auto1.sav is an autosave, and old.sav has the same record as
    // quick.sav but not a quick save's name.
    const struct
    {
        const char* file;
        const SavefileInfo& info;
        std::int64_t time;
    } files[] = {
        {"quick.sav", legacy, 1'700'000'100},
        {"quick3.sav", otherModules, 1'700'000'300},
        {"auto1.sav", autosave, 1'700'000'400},
        {"old.sav", legacy, 1'700'000'500},
    };
    for (const auto& f : files)
    {
        saveTest::placeSave(mFolder, f.file, wholeSaveFile(221, 16, f.info).bytes, f.time);
    }
    // Empties $startedLevel, presses the key and expects it still empty. The StartLevel defined
    // above would have filled it had a level been started.
    const auto refused = [&](const char* why)
    {
        Con::setVariableText("$startedLevel", "");
        gc.quickLoad();
        EXPECT_STREQ(Con::getVariableText("$startedLevel"), "") << why;
    };
    Con::setVariableText("Qel::GameRunning", "0");
    refused("not running");
    Con::setVariableText("Qel::GameRunning", "1");
    // Each hindrance is set alone and taken away before the next, so each refusal has a single
    // cause. The load after them succeeds on the same files, which shows that nothing else stood
    // in the way.
    gc.mIronMan = true;
    refused("an ironman game");
    gc.mIronMan = false;
    CWindowManager::get()->setWindowState(WindowTable::InventoryScreen, true);
    refused("behind the inventory");
    CWindowManager::get()->setWindowState(WindowTable::InventoryScreen, false);

    gc.quickLoad();
    EXPECT_STREQ(Con::getVariableText("$Qel::Savefile"), "quick.sav");
    EXPECT_STREQ(Con::getVariableText("$startedLevel"), mFolder.path("levels/town.mis").c_str());
    EXPECT_TRUE(log.contains("Test: Quick load..."));
    Con::evaluateText("function StartLevel(%m) {}");
    for (const char* name : {"$Qel::NewGame", "$Qel::LoadedGame", "$Qel::MissionSwitch", "$Qel::Savefile"})
        Con::setVariableText(name, "");
}

// The newest quick save of this game cannot be read (nothing in the file, a
// header alone, a version it does not know, bytes flipped under its
// checksum): the key refuses it by its name and why, and loads nothing, not
// the older quick save beside it.
TEST_F(SaveSlots, TheQuickLoadRefusesADamagedNewestQuickSaveByNameAndReason)
{
    CGC& gc = *CGC::get();
    mFolder.write("levels/town.mis", "//level");
    Con::setVariableText("$Server::MissionsPath", mFolder.path("levels/").c_str());
    Con::evaluateText("function StartLevel(%m) { $startedLevel = %m; }"
                      "$SL_msg_no_quicksave = \"None to load.\";");
    test::LogCapture log;
    SavefileInfo save = saveTest::fullRecord();
    save.gameId = 0;
    save.ironman = false;
    save.modList = SavefileInfo::loadedModuleIds();
    const std::string good = wholeSaveFile(222, 16, save).bytes;
    std::string unknownVersion = good;
    const std::uint32_t version = 999;
    std::copy_n(reinterpret_cast<const char*>(&version), 4, unknownVersion.begin());
    std::string flipped = good;
    // Changes 16 bytes near the end and leaves the last four alone. XOR with a value other than
    // zero alters each byte, while header and record stay readable, so the checksum is what finds
    // it.
    for (std::size_t i = flipped.size() - 20; i < flipped.size() - 4; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"empty", "", "it is too short to be a save"},
        {"12 bytes", headerBytes(221, 0, 0), "it is damaged"},
        {"an unknown version", unknownVersion, "its version 999 is not one this game reads"},
        {"bytes flipped", flipped, "it is damaged (its checksum does not match)"},
    };
    Con::setVariableText("Qel::GameRunning", "1");
    // Older but loadable, and left in place for all rounds: it is the file a search that skipped
    // damaged saves would wrongly fall back on.
    saveTest::placeSave(mFolder, "quick1.sav", good, 1'700'000'100);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Written anew each round with a later time, so quick2.sav is the newest quick save
        // whatever its contents are.
        saveTest::placeSave(mFolder, "quick2.sav", row.bytes, 1'700'000'200);
        Con::setVariableText("$startedLevel", "");
        Con::setVariableText("$slotsLines", "");
        log.clear();
        gc.quickLoad();
        EXPECT_STREQ(Con::getVariableText("$startedLevel"), "") << "the older quick save is not loaded";
        EXPECT_TRUE(log.contains(std::string("Warning: CGC::loadGame - quick2.sav cannot be loaded: ") +
                                 row.reason + "; the game goes on as it was."));
        // The text for having no quick save must not appear here: one exists, and it is refused
        // with a reason instead.
        EXPECT_EQ(lines(), "");
        EXPECT_EQ(mFolder.read("user/quick2.sav"), row.bytes) << "the file is left as it was";
    }
    // Without any quick save the player is told there is none.
    std::filesystem::remove(mFolder.native("user/quick1.sav"));
    std::filesystem::remove(mFolder.native("user/quick2.sav"));
    gc.quickLoad();
    EXPECT_EQ(lines(), " - None to load.|");
    Con::evaluateText("function StartLevel(%m) {}");
    for (const char* name : {"$Qel::NewGame", "$Qel::LoadedGame", "$Qel::MissionSwitch", "$Qel::Savefile"})
        Con::setVariableText(name, "");
}

TEST_F(SaveSlots, TheGameAndDialogueVariablesComeBackCutTo255)
{
    test::LogCapture log;
    Con::setVariableText("Qel::GameRunning", "1");
    Con::setVariableText("$scriptVarName", "SlotsVars");
    // 45 characters over the 255 that are kept, so the value has to come back shortened rather
    // than whole or missing.
    const std::string longValue(300, 'v');
    {
        // The inner block ends this reference before the systems it belongs to are destroyed; the
        // name gc is then free for the new ones.
        CGC& gc = *CGC::get();
        gc.mScriptVars.create(ScriptVarsGame);
        gc.mScriptVars.create(ScriptVarsDialogue);
        Con::evaluateText(
            ("SlotsVars.gold = 12; SlotsVars.note = \"" + longValue + "\"; dlg.asked = \"yes\";").c_str());
        ASSERT_TRUE(gc.writeSaveGame(String("vars.sav"), String("v"), 1));
        // The script objects are global to the console, so they are destroyed here and made empty
        // again below. Otherwise the old values would still be there and the load would prove
        // nothing.
        gc.mScriptVars.destroyAll();
    }
    mSystems.reset();
    mSystems = std::make_unique<CGameSystems>();
    CGC& gc = *CGC::get();
    // Both sets have to exist before the load so that the values read have an object to go into.
    gc.mScriptVars.create(ScriptVarsGame);
    gc.mScriptVars.create(ScriptVarsDialogue);
    ASSERT_EQ(gc.readSaveGame(String("vars.sav")), SavefileInfo::CurrentVersion);
    EXPECT_STREQ(Con::evaluateText("return SlotsVars.gold;").getText(), "12");
    // The first 255 characters are expected. The short gold value and the dialogue's variable are
    // checked beside it to show that the cut does not disturb the other variables.
    EXPECT_EQ(std::string(Con::evaluateText("return SlotsVars.note;").getText()), longValue.substr(0, 255));
    EXPECT_STREQ(Con::evaluateText("return dlg.asked;").getText(), "yes");
    gc.mScriptVars.destroyAll();
    Con::setVariableText("$scriptVarName", "");
}
