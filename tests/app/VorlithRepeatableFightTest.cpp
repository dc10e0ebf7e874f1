// The crypt played twice by the script the game ships (scripts/cryptPlay.cs)
// with the dice dealt from the seed given at the start: the guard room's fight
// is the same blow for blow, though the sound server's client and the other
// libraries of the process draw from the runtime library's generator on
// threads of their own, at times the clock sets. (That the units' stances and
// other presentation draws leave the dice alone, at another frame length and
// after a longer wait, the headless battle's tests show.)
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
/// What the rules dealt from the first fight's start on: each attempt's
/// roll against its chance, each outcome, damage and what was left, each
/// other roll, and each turn's order.
std::string fightOf(const std::string& output)
{
    const std::size_t start = output.find("\nVorlith - combat starts\n");
    if (start == std::string::npos)
        return std::string();
    std::string fight;
    std::istringstream in(output.substr(start));
    for (std::string line; std::getline(in, line);)
        for (const char* dealt :
             {"hit attempt (", "Test: Hit ", "Final damage = ", " HP left.", "roll = ", " begins his turn."})
            if (line.find(dealt) != std::string::npos)
            {
                fight += line + "\n";
                break;
            }
    return fight;
}
} // namespace

TEST(VorlithRepeatableFight, TheGuardRoomsFightRepeatsFromTheSeed)
{
    std::string fights[2];
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        const fs::path game = test::builtGameCopy("vorlith_repeatable_fight");
        const test::ProgramRun ran = test::runProgram(
            game, "main.cs -level crypt -play scripts/cryptPlay.cs -seed 4711", "SDL_VIDEODRIVER=dummy ");
        EXPECT_EQ(ran.status, 0) << ran.output;
        fights[run] = fightOf(ran.output);
        EXPECT_NE(fights[run].find("Test: Hit "), std::string::npos) << ran.output;
        if (!HasFailure())
            fs::remove_all(game);
    }
    EXPECT_EQ(fights[0], fights[1]);
}
