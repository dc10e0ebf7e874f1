// A fight between two hostile sides as a new user would start one in the
// built program without a display: the test's game folder (a copy of the
// built one with a level, fighters and formulas of its own),
// "vorlith main.cs -level battle -play battle.cs", and the program quitting
// from the end of the fight.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battleFolder.h"
#include "support/programRun.h"

namespace fs = std::filesystem;

TEST(BattleProgram, TwoSidesFightUntilOneIsGoneAndTheEndOfCombatQuits)
{
    const test::TempFolder game(test::writeBattleFolder("battle_program"), test::TempFolder::KeptIfFailed);
    ASSERT_FALSE(game.empty());
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level battle -play battle.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    test::expectFoughtOut(run.output);
}
