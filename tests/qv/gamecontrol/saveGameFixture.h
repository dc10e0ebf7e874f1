// The saved-game tests' shared ground: a fresh user data folder and game
// systems per test, a filled game, and save bytes built field by field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/mountedFolder.h"
#include "support/saveChecksum.h"

namespace saveTest
{
// Gives the saved-game tests a running game over a folder of their own, and helpers that make and
// take apart save bytes. The fixture has quietBox answer message boxes with Ok, points the user
// data path at its mounted folder and only then creates the game systems; its destructor takes
// these down again. fullRecord and fillGame supply data, saveFileBytes turns a record into the
// bytes of a file, and placeSave puts such bytes into the user folder. readBytes and wordAt pick a
// written file apart, and expectSameRecord compares two records.
inline Platform::NativeAnswer quietBox(const Platform::MessageBoxRequest&)
{
    return Platform::NativeAnswer::Ok;
}

/// Writes a file of the user data folder, modified at the second given
/// (the listing orders saves by it).
inline void placeSave(const test::MountedFolder& folder, const std::string& file, const std::string& bytes,
                      std::int64_t seconds)
{
    folder.write("user/" + file, bytes);
    // The time is set after the write, because writing stamps the file with the present moment.
    // The seconds count from the Unix epoch, and from_sys converts them to the file system's own
    // clock, whose epoch may differ.
    std::filesystem::last_write_time(folder.native("user/" + file),
                                     std::filesystem::file_time_type::clock::from_sys(
                                         std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

class SaveGame : public ::testing::Test
{
protected:
    SaveGame()
    {
        Platform::setMessageBoxResponder(quietBox);
        // The path is set before the game systems exist, so whatever they do while starting up
        // already sees the test's folder.
        Con::setUserDataPathForTesting(mFolder.path("user").c_str());
        mSystems = std::make_unique<CGameSystems>();
        Con::evaluateText("function updateButtons(%c) { $buttonsUpdated++; $buttonsCombat = %c; }");
        Con::setVariableText("$buttonsUpdated", "0");
    }
    ~SaveGame() override
    {
        // mPc has to leave the character list while the systems still exist, as leavePc finds the
        // list through them. The systems then go before the paths and the message box answer are
        // put back.
        leavePc();
        mSystems.reset();
        // Console variables are reset by hand so that a value set in one test, such as the running
        // flag from fillGame, does not reach the next.
        Con::setVariableText("Qel::GameRunning", "");
        Con::setVariableText("Qel::NoAutoSave", "");
        Con::setVariableText("pref::KRN::quickSavesCount", "");
        Con::setUserDataPathForTesting(nullptr);
        Platform::setMessageBoxResponder(nullptr);
    }

    /// Lists a player character of that name from outside the controller.
    void listPc(const char* name)
    {
        mPc.setName(name);
        mPc.setPC(true);
        // The list holds a bare pointer to the fixture's own member, which is why leavePc must run
        // before the fixture ends.
        CGC::get()->mCharacters.push_back(&mPc);
    }
    void leavePc()
    {
        // A test may already have released the systems, and then there is no list to clean.
        if (!mSystems)
            return;
        auto& list = CGC::get()->mCharacters;
        // Erasing with remove drops repeated entries too, and does nothing when mPc was not
        // listed.
        list.erase(std::remove(list.begin(), list.end(), &mPc), list.end());
    }

    // Members are built in this order and destroyed in reverse, so the script engine and kernel
    // are there before the systems and outlast them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"gamecontrolsavenames"};
    std::unique_ptr<CGameSystems> mSystems;
    CCharacter mPc;
};

// Each field gets a recognisable value, so one that is lost or swapped on the way through a stream
// shows up in expectSameRecord.
inline SavefileInfo fullRecord()
{
    SavefileInfo info;
    info.title = "Before the gate";
    info.saveKind = 2;
    info.gameId = 12345;
    info.pcName = "Ann";
    info.missionFile = "town";
    info.description = "The old town";
    info.ironman = true;
    info.ironmanFailed = true;
    info.difficulty = 2;
    info.solo = true;
    info.modeText = "Easy, Ironman";
    info.modList = {String("core"), String("vorlith")};
    return info;
}

// The stream position serves as the length, so it must stand at the end of what was written; the
// rest of the buffer is left out. The bytes are copied and outlive the stream.
inline std::vector<std::uint8_t> bytesOf(MemStream& stream)
{
    const auto* data = static_cast<const std::uint8_t*>(stream.getBuffer());
    return std::vector<std::uint8_t>(data, data + stream.getPosition());
}

/// The record in the stream form of an older version, field by field.
inline std::vector<std::uint8_t> olderRecord(const SavefileInfo& info, std::uint32_t version)
{
    MemStream out(256);
    out.writeString(info.title.c_str());
    // Fields come in with the version that introduced them, and their order is the format. Version
    // 210, for example, has the save kind, game id and character name, then the mission, the zero
    // byte, ironman, difficulty and solo, but no description, ironmanFailed or mode text.
    if (version >= 96)
    {
        out.write(info.saveKind);
        out.write(info.gameId);
        out.writeString(info.pcName);
    }
    out.writeString(info.missionFile.c_str());
    if (version >= 217)
        out.writeString(info.description);
    out.write(std::uint8_t(0));
    if (version >= 209)
        out.write(std::uint8_t(info.ironman));
    if (version >= 211)
        out.write(std::uint8_t(info.ironmanFailed));
    if (version >= 209)
    {
        out.write(info.difficulty);
        out.write(std::uint8_t(info.solo));
    }
    if (version >= 217)
        out.writeString(info.modeText);
    return bytesOf(out);
}

// EXPECT rather than ASSERT lets one run report all the fields that differ.
inline void expectSameRecord(const SavefileInfo& a, const SavefileInfo& b)
{
    EXPECT_STREQ(a.title.c_str(), b.title.c_str());
    EXPECT_EQ(a.saveKind, b.saveKind);
    EXPECT_EQ(a.gameId, b.gameId);
    EXPECT_STREQ(a.pcName.c_str(), b.pcName.c_str());
    EXPECT_STREQ(a.missionFile.c_str(), b.missionFile.c_str());
    EXPECT_STREQ(a.description.c_str(), b.description.c_str());
    EXPECT_EQ(a.ironman, b.ironman);
    EXPECT_EQ(a.ironmanFailed, b.ironmanFailed);
    EXPECT_EQ(a.difficulty, b.difficulty);
    EXPECT_EQ(a.solo, b.solo);
    EXPECT_STREQ(a.modeText.c_str(), b.modeText.c_str());
    EXPECT_EQ(a.modList, b.modList);
}

/// A save's header and description as a file of that version holds them.
inline std::string saveFileBytes(std::uint32_t version, const SavefileInfo& info)
{
    MemStream out(256);
    out.write(version);
    out.write(std::uint32_t(753));
    out.write(std::uint32_t(23));
    // The zero keeps the checksum's place in versions that have one; resealSave deals with it
    // below.
    if (SaveFileHeader::hasChecksum(version))
        out.write(std::uint32_t(0));
    // From 221 on the record has the module list, which the field-by-field
    // form leaves out.
    if (version >= 221)
        info.saveToStream(out, version);
    else
    {
        const std::vector<std::uint8_t> record = olderRecord(info, version);
        out.write(std::uint32_t(record.size()), record.data());
    }
    const std::vector<std::uint8_t> bytes = bytesOf(out);
    std::string made(bytes.begin(), bytes.end());
    // Sealing comes last, since a checksum only holds for bytes that no longer change.
    test::resealSave(made);
    return made;
}

/// A game that runs, with a value in every field the file carries.
inline void fillGame(CGC& gc)
{
    Con::setVariableText("Qel::GameRunning", "1");
    gc.mPlaythroughId = 4242;
    gc.mDifficulty = 1;
    gc.mDifficultyChangeCount = 3;
    gc.mSoloMode = true;
    gc.mControlledCharId = 5;
    gc.mPreferredControlledCharId = 6;
    gc.mCraftingTechniques[3] = 0;
    gc.mHiddenAttacks = {4, 9};
    gc.mKnownSchematics = {11};
    gc.mVisitedLocations = {String("town"), String("harbour")};
    gc.mRevealedMapLocations = {String("cave")};
    gc.mBlockedMapLocations = {String("gate")};
    gc.mTravelAllowed = false;
    gc.mCombatAllowed = false;
    gc.mReservedTextLists[4] = {String("r5")};
    gc.mReservedIdList = {-1, 8};
    gc.mJoinedCharacterIds = {21, 22};
    gc.mGlobalStash.add(CInvItem(77, 2));
    DistrictState harbour;
    harbour.name = "harbour.mis";
    gc.mWorldState.addDistrictState(harbour);
    // Both queued script lines contain quotes, and the first contains commas as well, so text that
    // needs care in a file is covered.
    gc.add(String("dlgStartCombat(7, false, \"ambush\");"));
    gc.add(String("echo(\"trap\");"));
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string.
inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copying avoids an unaligned read, as the offset can be any number. The caller must make sure
// that four bytes exist from there on; the word is read in the machine's byte order.
inline std::uint32_t wordAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
} // namespace saveTest
