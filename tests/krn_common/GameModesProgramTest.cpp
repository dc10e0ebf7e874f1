// The game modes as a new user's script reaches them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// SDL's dummy video driver needs no display, so the program can run on a machine without a screen.
TEST(GameModesProgram, DifficultyControlledIdAndARefusedCursor)
{
    const fs::path folder = test::freshFolder("vorlith_game_modes");
    // quit() stands after the refused setCursorMode(25), so the script reaches its own end just
    // when the refusal is a warning and not a stop.
    test::writeFile(folder / "scripts" / "run.cs",
                    "setGameDifficulty(2);\n"
                    "setGameDifficulty(2);\n"
                    "echo(\"difficulty \" @ getGameDifficulty());\n"
                    "echo(\"controlled \" @ getControlledCharID());\n"
                    "setCursorMode(25);\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"difficulty 2", "controlled -1", "Warning: setCursorMode - there is no cursor 25."})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // A failed EXPECT does not return, so the folder is removed after a failed check too.
    fs::remove_all(folder);
}
