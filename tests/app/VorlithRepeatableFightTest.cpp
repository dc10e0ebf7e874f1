// The crypt played by the script the game ships (scripts/cryptPlay.cs) with
// the dice dealt from the seed given at the start: the guard room's fight is
// the same blow for blow when played twice as it comes, though the sound
// server's client and the other libraries of the process draw from the
// runtime library's generator on threads of their own, at times the clock
// sets; and the same again when the party sets out from the start room
// later and every frame lasts another time, so that the stances have looped
// otherwise and the units show other poses when the blows fall.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
             {"hit attempt (", "Test: Hit ", "Final damage = ", " HP left.", "roll = ", " begins his turn.", " begins her turn."})
            if (line.find(dealt) != std::string::npos)
            {
                fight += line + "\n";
                break;
            }
    return fight;
}

/// The fight of the shipped play in a fresh copy of the game; the copy is
/// removed unless the run failed. playScript names the play in the copy.
std::string playedFight(const std::string& tag, const char* playScript, const std::string& extraScript = "")
{
    const fs::path game = test::builtGameCopy(tag);
    if (!extraScript.empty())
        std::ofstream(game / playScript) << extraScript;
    const test::ProgramRun ran =
        test::runProgram(game, std::string("main.cs -level crypt -play ") + playScript + " -seed 4711",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(ran.status, 0) << ran.output;
    const std::string fight = fightOf(ran.output);
    EXPECT_NE(fight.find("Test: Hit "), std::string::npos) << ran.output;
    if (!::testing::Test::HasFailure())
        fs::remove_all(game);
    return fight;
}
} // namespace

TEST(VorlithRepeatableFight, TheGuardRoomsFightRepeatsFromTheSeed)
{
    std::string fights[2];
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        fights[run] = playedFight("vorlith_repeatable_fight", "scripts/cryptPlay.cs");
    }
    EXPECT_EQ(fights[0], fights[1]);
}

TEST(VorlithRepeatableFight, TheGuardRoomsFightIsTheSameAfterALongerWaitAtAnotherFrameLength)
{
    // The shipped play sets out half a second in, each frame 32 ms of game
    // time; the later play waits eight seconds more in the start room, each
    // frame 16 ms.
    const std::string soon = playedFight("vorlith_fight_soon", "scripts/cryptPlay.cs");
    const std::string later = playedFight("vorlith_fight_later", "scripts/cryptPlayLater.cs",
                                          "exec(\"scripts/cryptPlay.cs\");\n"
                                          "$Game::frameMs = 16;\n"
                                          "package CryptPlayLater\n"
                                          "{\n"
                                          "   function cryptPlayStart()\n"
                                          "   {\n"
                                          "      if ($cryptPlayLaterWaited)\n"
                                          "         return Parent::cryptPlayStart();\n"
                                          "      $cryptPlayLaterWaited = true;\n"
                                          "      schedule(8000, 0, cryptPlayStart);\n"
                                          "   }\n"
                                          "};\n"
                                          "activatePackage(CryptPlayLater);\n");
    EXPECT_EQ(soon, later);
}
