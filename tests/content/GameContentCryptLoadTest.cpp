// Saves of the crypt that cannot be loaded, loaded over a game that changed
// since: the program refuses each before it lets the game go, says so in a
// box, and the game goes on as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
test::ProgramRun playCrypt(const fs::path& game, const std::string& script)
{
    return test::runProgram(game,
                            "main.cs -level crypt -play '" +
                                (fs::path(test::dataFolder()) / "content" / script).string() + "'",
                            "SDL_VIDEODRIVER=dummy ");
}

/// The text after the first line starting with the prefix, or "(none)".
std::string lineAfter(const std::string& output, const std::string& prefix)
{
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return "(none)";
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
        const std::string before = lineAfter(run.output, "refused before ");
        ASSERT_NE(before, "(none)") << row.name << "\n" << run.output;
        EXPECT_NE(before.find("hp 7 3 key 1 "), std::string::npos) << before;
        // The listing sets the file apart: the quick load finds nothing to load.
        EXPECT_EQ(lineAfter(run.output, "refused after quick load "), before) << row.name << "\n"
                                                                              << run.output;
        EXPECT_TRUE(test::hasLine(run.output, "refused textbox - No quick save to load")) << row.name << "\n"
                                                                                          << run.output;
        // Continuing reads it whole first and keeps the game.
        EXPECT_EQ(lineAfter(run.output, "refused after continue "), before) << row.name << "\n" << run.output;
        EXPECT_EQ(lineAfter(run.output, "refused box "),
                  std::string("1 | Unreadable save | quick1.sav cannot be loaded: ") + row.reason +
                      ". The game goes on as it was.")
            << row.name << "\n"
            << run.output;
        EXPECT_TRUE(
            test::hasLine(run.output, std::string("Warning: CGC::loadGame - quick1.sav cannot be loaded: ") +
                                          row.reason + "; the game goes on as it was."))
            << row.name << "\n"
            << run.output;
        EXPECT_EQ(run.output.find("StartLevel"), std::string::npos) << row.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("CGC::endGame"), std::string::npos) << row.name << "\n" << run.output;
    }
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
    const std::string atStart = lineAfter(saved.output, "autosaves start");
    const std::string inFight = lineAfter(saved.output, "autosaves combat");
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
        EXPECT_EQ(lineAfter(run.output, "continued loaded "), "1" + row.expected) << row.name << "\n"
                                                                                  << run.output;
        if (row.stays)
            EXPECT_EQ(lineAfter(run.output, "continued later"), row.expected) << row.name << "\n"
                                                                              << run.output;
        EXPECT_EQ(lineAfter(run.output, "continued ghosts"), " 1:1 102:1 103:1 104:1 105:1 106:1 107:1 108:1")
            << row.name << "\n"
            << run.output;
    }
    fs::remove_all(game);
}
