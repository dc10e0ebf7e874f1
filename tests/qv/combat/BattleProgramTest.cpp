// A fight between two hostile sides as a new user would start one in the
// built program without a display: the test's game folder (a copy of the
// built one with a level, fighters and formulas of its own),
// "vorlith main.cs -level battle -play battle.cs", and the program quitting
// from the end of the fight.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "battleFolder.h"
#include "support/programRun.h"

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> linesStarting(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

std::size_t countOf(const std::vector<std::string>& lines, const std::string& line)
{
    std::size_t count = 0;
    for (const std::string& each : lines)
        count += each == line ? 1 : 0;
    return count;
}
} // namespace

TEST(BattleProgram, TwoSidesFightUntilOneIsGoneAndTheEndOfCombatQuits)
{
    const fs::path game = test::writeBattleFolder("battle_program");
    ASSERT_FALSE(game.empty());
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level battle -play battle.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_TRUE(test::hasLine(output, "battle starts 1")) << output;
    EXPECT_EQ(linesStarting(output, "battle watchdog"), std::vector<std::string>()) << output;
    const std::vector<std::string> over = linesStarting(output, "battle over after turn ");
    ASSERT_EQ(over.size(), 1u) << output;
    // One side has nobody left standing, the other somebody.
    const bool blueGone = over[0].find("blue 0") != std::string::npos;
    const bool redGone = over[0].find("red 0") != std::string::npos;
    EXPECT_NE(blueGone, redGone) << over[0];

    // Blows are resolved at the attack animations' triggers, and shots where
    // the arrow meets a body; the text box holds one line for each attack,
    // whatever its outcome, and one per death.
    const std::vector<std::string> box = linesStarting(output, "textbox: - ");
    std::size_t attempts = 0;
    for (const std::string& attack : linesStarting(output, "Test: Attack "))
        attempts += attack.find(", attacker's data:") != std::string::npos ? 1 : 0;
    // The plant strikes with a sequence of its own that the human body does
    // not have: those blows are never dealt.
    const std::size_t undealt =
        linesStarting(output, "Warning: RTSUnit::handleAnimCmds - sequence not found: anim_plant_hit").size();
    ASSERT_LE(undealt, attempts);
    attempts -= undealt;
    std::size_t outcomes = 0;
    for (const char* word : {"hit", "miss", "block", "dodge"})
        outcomes += countOf(box, word);
    EXPECT_GT(attempts, 0u) << output;
    EXPECT_EQ(outcomes, attempts) << output;
    EXPECT_GE(countOf(box, "death"), 2u) << output;
    EXPECT_EQ(outcomes + countOf(box, "death"), box.size()) << output;
    if (!HasFailure())
        fs::remove_all(game);
}
