// Saves of the crypt that cannot be loaded, loaded over a game that changed
// since: the program refuses each before it lets the game go, says so in a
// box, and the game goes on as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/fullDisk.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
/// The crypt entered and played by the script; in no run, a load's or a
/// level entry's, does the party's sight look at a body that has not
/// reached the player's side.
test::ProgramRun playCrypt(const fs::path& game, const std::string& script)
{
    test::ProgramRun run = test::runProgram(
        game,
        "main.cs -level crypt -play '" + (fs::path(test::dataFolder()) / "content" / script).string() + "'",
        "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.output.find("charInView - can't get client unit!"), std::string::npos) << script << "\n"
                                                                                         << run.output;
    return run;
}

} // namespace

TEST(GameContentCryptLoadProgram, ADamagedOrUnknownSaveIsRefusedAndTheGameGoesOn)
{
    const fs::path game = test::builtGameCopy("content_crypt_refused");
    const test::ProgramRun saved = playCrypt(game, "cryptQuickSave.cs");
    ASSERT_EQ(saved.status, 0) << saved.output;
    const fs::path file = game / "My Games/Vorlith/quick1.sav";
    const std::string good = test::fileBytes(file);
    ASSERT_GT(good.size(), 400u);

    std::string flipped = good;
    for (std::size_t i = 0; i < 64; ++i)
        flipped[good.size() / 2 + i] ^= char(0x5A);
    std::string unknown = good;
    const std::uint32_t version = 999;
    std::memcpy(unknown.data(), &version, 4);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"cut by one byte", good.substr(0, good.size() - 1), "it is damaged (its checksum does not match)"},
        {"64 bytes flipped", flipped, "it is damaged (its checksum does not match)"},
        {"of an unknown version", unknown, "its version 999 is not one this game reads"},
    };
    for (const auto& row : rows)
    {
        test::writeFile(file, row.bytes);
        // Newer than the autosave the run makes as it enters the level, so
        // that continuing the game picks this one.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(24));
        const test::ProgramRun run = playCrypt(game, "cryptRefusedLoad.cs");
        EXPECT_EQ(run.status, 0) << row.name << "\n" << run.output;
        const std::string before = test::lineAfter(run.output, "refused before ");
        ASSERT_NE(before, "(none)") << row.name << "\n" << run.output;
        EXPECT_NE(before.find("hp 7 3 key 1 "), std::string::npos) << before;
        // The quick load refuses the newest quick save by its name and why,
        // rather than passing over it.
        EXPECT_EQ(test::lineAfter(run.output, "refused after quick load "), before) << row.name << "\n"
                                                                                    << run.output;
        EXPECT_FALSE(test::hasLine(run.output, "refused textbox - No quick save to load")) << row.name << "\n"
                                                                                           << run.output;
        // Continuing reads it whole first and keeps the game.
        EXPECT_EQ(test::lineAfter(run.output, "refused after continue "), before) << row.name << "\n"
                                                                                  << run.output;
        EXPECT_EQ(test::lineAfter(run.output, "refused box "),
                  std::string("1 | Unreadable save | quick1.sav cannot be loaded: ") + row.reason +
                      ". The game goes on as it was.")
            << row.name << "\n"
            << run.output;
        const std::string refusal =
            std::string("Warning: CGC::loadGame - quick1.sav cannot be loaded: ") + row.reason +
            "; the game goes on as it was.\n";
        std::size_t refusals = 0;
        for (std::size_t at = run.output.find(refusal); at != std::string::npos;
             at = run.output.find(refusal, at + 1))
            ++refusals;
        EXPECT_EQ(refusals, 2u) << "by the quick load and by continuing: " << row.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("StartLevel"), std::string::npos) << row.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("CGC::endGame"), std::string::npos) << row.name << "\n" << run.output;
    }
    fs::remove_all(game);
}

// A quick save of the crypt from before its ossuary, when the level had two
// floors (kept among the save fuzz target's seeds), loads into the crypt of
// three: every character stands where the same quick save made now puts it.
TEST(GameContentCryptLoadProgram, AQuickSaveFromTheCryptOfTwoFloorsLoadsWithEveryoneInPlace)
{
    const fs::path game = test::builtGameCopy("content_crypt_two_floors");
    const fs::path file = game / "My Games/Vorlith/quick1.sav";
    const test::ProgramRun made = playCrypt(game, "cryptQuickSave.cs");
    ASSERT_EQ(made.status, 0) << made.output;
    const test::ProgramRun now = playCrypt(game, "cryptOldSave.cs");
    ASSERT_EQ(now.status, 0) << now.output;
    const std::string expected = test::lineAfter(now.output, "oldsave at ");
    ASSERT_NE(expected.find("| 1 10 13 0 |"), std::string::npos) << now.output;

    const fs::path root = fs::path(test::dataFolder()).parent_path().parent_path();
    const std::string old = test::fileBytes(root / "fuzz/corpus/SaveGameFuzz/crypt222");
    ASSERT_GT(old.size(), 400u);
    test::writeFile(file, old);
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(24));
    const test::ProgramRun run = playCrypt(game, "cryptOldSave.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // The bandits slept on other tiles of the guard room when that save was
    // made, and it keeps them where they lay then.
    const std::size_t bandits = expected.find(" | 106 ");
    ASSERT_NE(bandits, std::string::npos) << now.output;
    EXPECT_EQ(test::lineAfter(run.output, "oldsave at "),
              expected.substr(0, bandits) + " | 106 18 18 0 | 107 20 18 0 | 108 19 19 0")
        << run.output;
    EXPECT_EQ(test::lineAfter(run.output, "oldsave party "), test::lineAfter(now.output, "oldsave party "));
    EXPECT_EQ(run.output.find("cannot be loaded"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("haven't been here before"), std::string::npos) << run.output;
    fs::remove_all(game);
}

// The level-start autosave and the fight's autosave, each loaded in a new
// run, give every character its unit where it stood: at the start where it
// stood as the autosave was written (from where the followers then walk to
// their leader), in the fight where the fight the save starts again puts
// it, and there it stays once its ghost has come.
TEST(GameContentCryptLoadProgram, BothAutosavesLoadEveryCharacterWithItsUnitInPlace)
{
    const fs::path game = test::builtGameCopy("content_crypt_autosaves");
    const test::ProgramRun saved = playCrypt(game, "cryptAutosaves.cs");
    ASSERT_EQ(saved.status, 0) << saved.output;
    const std::string atStart = test::lineAfter(saved.output, "autosaves start");
    const std::string inFight = test::lineAfter(saved.output, "autosaves combat");
    ASSERT_EQ(atStart.find("none"), std::string::npos) << saved.output;
    ASSERT_NE(atStart, inFight) << "the fight places the party\n" << saved.output;
    const fs::path saves = game / "My Games/Vorlith";
    ASSERT_TRUE(fs::is_regular_file(saves / "auto1.sav")) << saved.output;
    ASSERT_TRUE(fs::is_regular_file(saves / "auto_combat.sav")) << saved.output;
    const std::string levelStart = test::fileBytes(saves / "auto1.sav");
    const std::string fight = test::fileBytes(saves / "auto_combat.sav");

    const struct
    {
        const char* name;
        const std::string& bytes;
        const std::string& expected;
        bool stays;
    } rows[] = {{"level start", levelStart, atStart, false}, {"fight", fight, inFight, true}};
    for (const auto& row : rows)
    {
        fs::remove_all(saves);
        fs::create_directories(saves);
        test::writeFile(saves / "chosen.sav", row.bytes);
        fs::last_write_time(saves / "chosen.sav", fs::file_time_type::clock::now() + std::chrono::hours(24));
        const test::ProgramRun run = playCrypt(game, "cryptContinueUnits.cs");
        EXPECT_EQ(run.status, 0) << row.name << "\n" << run.output;
        EXPECT_EQ(test::lineAfter(run.output, "continued loaded "), "1" + row.expected) << row.name << "\n"
                                                                                        << run.output;
        if (row.stays)
        {
            EXPECT_EQ(test::lineAfter(run.output, "continued later"), row.expected) << row.name << "\n"
                                                                                    << run.output;
        }
        EXPECT_EQ(test::lineAfter(run.output, "continued ghosts"),
                  " 1:1 102:1 103:1 104:1 105:1 106:1 107:1 108:1 109:1 110:1 111:1")
            << row.name << "\n"
            << run.output;
    }
    fs::remove_all(game);
}

// Two games on one save folder: the second is told the folder is in use
// and writes no save there, neither its autosave nor a quick save, while
// the first goes on saving.
TEST(GameContentCryptLoadProgram, ASecondGameOnTheSameSaveFolderIsToldAndWritesNoSave)
{
    const fs::path game = test::builtGameCopy("content_crypt_folder_lock");
    test::writeFile(game / "holder.cs", "$Game::frames = 1000000000;\n"
                                        "%marker = new FileObject();\n"
                                        "%marker.openForWrite(\"holder_started.txt\");\n"
                                        "%marker.writeLine(\"started\");\n"
                                        "%marker.close();\n"
                                        "%marker.delete();\n"
                                        "function holderWait(%tries)\n"
                                        "{\n"
                                        "   if (isFile(\"second_done.txt\") || %tries > 1200)\n"
                                        "   {\n"
                                        "      apmsQuickSave();\n"
                                        "      quitWithStatus(0);\n"
                                        "      return;\n"
                                        "   }\n"
                                        "   schedule(100, 0, holderWait, %tries + 1);\n"
                                        "}\n"
                                        "holderWait(0);\n");
    test::writeFile(game / "second.cs",
                    "$Game::frames = 1000000000;\n"
                    "new ScriptObject(SecondTextBox) {};\n"
                    "RootGroup.add(SecondTextBox);\n"
                    "function SecondTextBox::addline(%this, %line) { echo(\"second textbox\" @ %line); }\n"
                    "$activeTextBox = \"SecondTextBox\";\n"
                    "apmsQuickSave();\n"
                    "schedule(200, 0, quitWithStatus, 0);\n");
    const std::string vorlith = "HOME='" + game.string() + "' SDL_VIDEODRIVER=dummy '" + test::vorlithPath() +
                                "' main.cs -level crypt -play ";
    const test::ProgramRun run = test::runCommand(
        "cd '" + game.string() + "' && (" + vorlith + "holder.cs > holder.log 2>&1 & first=$!; " +
        "for i in $(seq 1 600); do [ -f holder_started.txt ] && break; sleep 0.1; done; " + vorlith +
        "second.cs; echo \"second status $?\"; touch second_done.txt; wait $first; echo \"first status "
        "$?\")");
    const std::string first = test::fileBytes(game / "holder.log");
    EXPECT_TRUE(test::hasLine(run.output, "second status 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "first status 0")) << run.output << "\n" << first;
    const std::string folder = (game / "My Games/Vorlith").string() + "/";
    EXPECT_TRUE(test::hasLine(run.output, "Warning: CGC::lockSaveFolder - the save folder " + folder +
                                              " is in use by another running game; this game will not save."))
        << run.output;
    EXPECT_TRUE(
        test::hasLine(run.output, "second textbox - Save failed: the save folder is in use by another game"))
        << run.output;
    // The first game's autosave and its quick save, made after the second
    // ended, are the folder's only saves.
    std::vector<std::string> saves;
    for (const auto& entry : fs::directory_iterator(game / "My Games/Vorlith"))
        if (entry.path().extension() == ".sav")
            saves.push_back(entry.path().filename().string());
    std::sort(saves.begin(), saves.end());
    EXPECT_EQ(saves, (std::vector<std::string>{"auto1.sav", "quick1.sav"})) << run.output << "\n" << first;
    EXPECT_EQ(first.find("is in use"), std::string::npos) << first;
    fs::remove_all(game);
}

// A save folder on a disk with no room left: the quick save and the ban
// list's export fail, each old file stays byte for byte, and the player
// (the text box) and the console are told why.
TEST(GameContentCryptLoadProgram, AFullDiskKeepsTheOldSaveAndBanListAndSaysSo)
{
    test::FullDisk disk("content_crypt_full_disk", "size=512k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const fs::path game = test::builtGameCopy("content_crypt_full_disk_game");
    const std::string bans = (disk.folder() / "bans.cs").string();
    // Scripts name a file of the system's folders on its drive.
    const std::string bansForScripts = "C:" + bans;
    const std::string common =
        "$Game::frames = 1000000000;\n"
        "$pref::KRN::quickSavesCount = 1;\n"
        "new ScriptObject(DiskTextBox) {};\n"
        "RootGroup.add(DiskTextBox);\n"
        "function DiskTextBox::addline(%this, %line) { echo(\"disk textbox\" @ %line); }\n"
        "$activeTextBox = \"DiskTextBox\";\n";
    test::writeFile(game / "fill.cs", common +
                                          "BanList::add(7, \"IP:10.0.0.7:1\", -1);\n"
                                          "BanList::export(\"" +
                                          bansForScripts +
                                          "\");\n"
                                          "apmsQuickSave();\n"
                                          "schedule(200, 0, quitWithStatus, 0);\n");
    test::writeFile(game / "full.cs", common +
                                          "for (%i = 100; %i < 900; %i++)\n"
                                          "   BanList::add(%i, \"IP:10.1.2.3:1\", -1);\n"
                                          "BanList::export(\"" +
                                          bansForScripts +
                                          "\");\n"
                                          "apmsQuickSave();\n"
                                          "schedule(200, 0, quitWithStatus, 0);\n");
    const auto play = [&](const char* script)
    {
        return test::runCommand("cd '" + game.string() + "' && HOME='" + disk.folder().string() +
                                "' SDL_VIDEODRIVER=dummy '" + test::vorlithPath() +
                                "' main.cs -level crypt -play " + script);
    };
    const test::ProgramRun filled = play("fill.cs");
    ASSERT_EQ(filled.status, 0) << filled.output;
    const fs::path quick = disk.folder() / "My Games/Vorlith/quick1.sav";
    const std::string oldSave = test::fileBytes(quick);
    const std::string oldBans = test::fileBytes(bans);
    ASSERT_GT(oldSave.size(), 400u) << filled.output;
    ASSERT_NE(oldBans.find("BanList::addAbsolute(7, "), std::string::npos) << filled.output;
    ASSERT_TRUE(disk.fill());

    const test::ProgramRun run = play("full.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::fileBytes(quick), oldSave);
    EXPECT_EQ(test::fileBytes(bans), oldBans);
    EXPECT_TRUE(test::hasLine(run.output, "disk textbox - Save failed: the disk is full")) << run.output;
    // The console names the files as the system does.
    EXPECT_TRUE(test::hasLine(run.output, "BanList::export - the bans were not written to " + bans +
                                              " (the disk is full); the file there is kept as it was"))
        << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "Warning: CGC::writeSaveGame - the game was not saved to " +
                                              quick.string() + ": the disk is full."))
        << run.output;
    for (const auto& entry : fs::recursive_directory_iterator(disk.folder()))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
    fs::remove_all(game);
}

// The crypt played by the player's own actions, by the script the game ships
// (scripts/cryptPlay.cs): the stairs down from the shut start room into the
// cellar and up again by the hermit, his dialogue giving the key and Wenna,
// the chest picked by Aldric and looted, the walk back into the start room
// stopped, and told so, by the start door, which the hermit's key opens, a
// quick save, the guard room's door opened and the leader's step inside it,
// which starts the fight, fought by the party's blows to its end, and fought
// again from the quick save when the leader falls in it.
TEST(GameContentCryptLoadProgram, APlayerWalksThroughBothDoorsAndFightsTheGuardRoomsFight)
{
    const fs::path game = test::builtGameCopy("content_crypt_player");
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level crypt -play scripts/cryptPlay.cs", "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string expected[] = {
        "play party 102 103 1",
        "play cellar 111",
        "play up 111",
        "play talk 0 | Who walks in my crypt with a lamp so bright? Speak, before my eyes give out.",
        "play key 1 party 102 103 1 104",
        "play textbox - The lock clicks open.",
        "play chest open 1",
        "play looted 0",
        "play textbox - A closed door bars the way.",
        "play textbox - The key turns and the door opens.",
        "play start door 0 1",
        "play textbox - Game saved.",
        "play guard door open",
        "Vorlith - combat starts",
        "play in combat 1",
    };
    std::size_t at = 0;
    for (const std::string& line : expected)
    {
        const std::size_t found = ("\n" + run.output).find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.output;
        at = found + line.size();
    }
    // A fight in which the leader falls is fought again from the quick save,
    // three times at most: each try loads the game as it was before the
    // guard room, with the start door open, and the fight starts again.
    std::size_t tries = 0;
    for (std::size_t fell = run.output.find("play the leader has fallen: quick load, try ", at);
         fell != std::string::npos;
         fell = run.output.find("play the leader has fallen: quick load, try ", fell + 1))
    {
        ++tries;
        EXPECT_TRUE(test::hasLine(run.output.substr(fell),
                                  "play the leader has fallen: quick load, try " + std::to_string(tries + 1)))
            << run.output;
        const std::size_t loaded = run.output.find("\nplay loaded 1\n", fell);
        ASSERT_NE(loaded, std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\nVorlith - combat starts\n", loaded), std::string::npos) << run.output;
        at = loaded;
    }
    EXPECT_LE(tries, 3u) << run.output;
    // The fight's rolls change from run to run: the party wins it by its
    // blows and ends at the stairs; or its leader falls in the last try, or
    // the whole party falls, and the game says it is over; or the last foes
    // can neither be reached nor strike. The run ends in exactly one of
    // these.
    const std::string stairs = "Vorlith - the party takes the stairs down";
    std::size_t endings = 0;
    for (const std::string& ending :
         {stairs,
          std::string(
              "play the game is over | 1 | Game over | The leader of the party has fallen. Load a saved "
              "game to try again."),
          std::string(
              "play the game is over | 1 | Game over | The whole party has fallen. Load a saved game to "
              "try again."),
          std::string("play the fight stalls: ")})
        endings += run.output.find(ending, at) != std::string::npos ? 1 : 0;
    EXPECT_EQ(endings, 1u) << run.output;
    // The stairs take the party only once the fight is over.
    if (run.output.find(stairs) != std::string::npos)
    {
        EXPECT_LT(run.output.find("Vorlith - combat ends", at), run.output.find(stairs)) << run.output;
    }
    // The turn order hands the player each member in turn, and each member
    // whose turn came is given an order: a blow or a walk up to a foe.
    for (const char* member : {"102", "103", "1", "104"})
    {
        const std::string begins = "(" + std::string(member) + ") begins ";
        if (run.output.find(begins + "his turn.") != std::string::npos ||
            run.output.find(begins + "her turn.") != std::string::npos)
        {
            EXPECT_TRUE(test::hasLine(run.output, std::string("play order ") + member)) << member << "\n"
                                                                                        << run.output;
        }
    }
    // A fallen party or leader lies where it fell: the stairs do not end its
    // game.
    if (run.output.find(": game over") != std::string::npos)
    {
        EXPECT_EQ(run.output.find(stairs), std::string::npos) << run.output;
    }
    for (const char* forbidden :
         {"dlgTeleportTo", "cheat", "the stairs refused", "cannot be met", "cannot be reached", "stuck",
          "did not end", "setNext", "nothing to interact with"})
        EXPECT_EQ(run.output.find(forbidden), std::string::npos) << forbidden << "\n" << run.output;
}

// The player character struck down in the guard room's fight: the play
// script loads the quick save, walks to the guard room again and fights
// there anew with the whole party back, the game not yet over.
TEST(GameContentCryptLoadProgram, AFightTheLeaderFallsInIsFoughtAgainFromTheQuickSave)
{
    const fs::path game = test::builtGameCopy("content_crypt_again");
    const test::ProgramRun run = playCrypt(game, "cryptPlayTriesAgain.cs");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    std::size_t at = 0;
    for (const std::string line :
         {"play textbox - Game saved.", "Vorlith - combat starts", "again the leader is struck down",
          "play the leader has fallen: quick load, try 2", "play loaded 1", "play guard door open",
          "Vorlith - combat starts", "play in combat 1", "again in the new fight 3"})
    {
        const std::size_t found = ("\n" + run.output).find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.output;
        at = found + line.size();
    }
    EXPECT_EQ(run.output.find("game over"), std::string::npos) << run.output;
}

// The whole party dead: the game says it is over in a box.
TEST(GameContentCryptLoadProgram, ThePartysLastDeathEndsTheGame)
{
    const fs::path game = test::builtGameCopy("content_crypt_dies");
    const test::ProgramRun run = playCrypt(game, "cryptPartyDies.cs");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "dies party 102 103 1")) << run.output;
    std::size_t announced = 0;
    for (std::size_t at = run.output.find("Vorlith - the whole party is dead: game over");
         at != std::string::npos;
         at = run.output.find("Vorlith - the whole party is dead: game over", at + 1))
        ++announced;
    EXPECT_EQ(announced, 1u) << run.output;
    EXPECT_TRUE(test::hasLine(run.output,
                              "dies box 1 | Game over | The whole party has fallen. Load a saved game "
                              "to try again."))
        << run.output;
}

// The player character's fall ends the game: out of a fight at once (a
// companion's fall before it does not), in one when the fight ends, the
// rest of the party fighting on meanwhile. The box says the leader fell.
// The stairs met in a fight say so and end nothing.
TEST(GameContentCryptLoadProgram, TheLeadersFallEndsTheGameAtOnceOrWithItsFight)
{
    const std::string box = "Game over | The leader of the party has fallen. Load a saved game to try again.";
    const struct
    {
        const char* script;
        std::vector<std::string> lines;
    } cases[] = {
        {"cryptLeaderFalls.cs",
         {"leader party 102 103 1", "leader companion fallen box 0",
          "Vorlith - the player character is dead: game over", "leader box 1 | " + box}},
        {"cryptLeaderFallsInFight.cs",
         {"fight in combat 1", "fight textbox - The stairs are no way out of a fight.",
          "fight after the stairs, in combat 1", "fight leader fallen, in combat 1 box 0",
          "Vorlith - the player character is dead: game over", "fight over, in combat 0 box 1 | " + box}},
    };
    for (const auto& each : cases)
    {
        const fs::path game = test::builtGameCopy("content_crypt_leader");
        const test::ProgramRun run = playCrypt(game, each.script);
        fs::remove_all(game);
        EXPECT_EQ(run.status, 0) << each.script << "\n" << run.output;
        std::size_t at = 0;
        for (const std::string& line : each.lines)
        {
            const std::size_t found = ("\n" + run.output).find("\n" + line + "\n", at);
            EXPECT_NE(found, std::string::npos) << each.script << ": " << line << "\n" << run.output;
            if (found != std::string::npos)
                at = found + line.size();
        }
        for (const char* never : {"the whole party is dead", "the party takes the stairs down"})
        {
            EXPECT_EQ(run.output.find(never), std::string::npos) << each.script << ": " << never << "\n"
                                                                 << run.output;
        }
    }
}
