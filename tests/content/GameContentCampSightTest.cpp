// The crypt's start room as the party first sees it: the people standing in
// it are in the party's sight from the start, as soon as the party has
// turned into the room, not only once a member has walked up to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(GameContentCampSightProgram, TheStartRoomsPeopleAreInThePartysSightFromTheStart)
{
    const fs::path game = test::builtGameCopy("content_camp_sight");
    const test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level crypt -play '" +
                             (fs::path(test::dataFolder()) / "content/campSight.cs").string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"camp seen Elda 1", "camp seen Brand 1"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    fs::remove_all(game);
}
