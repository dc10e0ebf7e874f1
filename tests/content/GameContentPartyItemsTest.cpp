// The crypt's companions, whom its markers put in the hero's party, bring
// their own items to the party inventory: the archer's arrows and each
// one's healing potion are the party's from the start, and a quick save
// loaded again gives them back once, neither lost nor doubled.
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
/// The counts the party holds, as the archer (102) and the hero (1) reach
/// them: arrows (2005) and healing potions (2009), inventory and worn.
constexpr const char* kPartyItemsReport =
    "function partyItems(%when)\n"
    "{\n"
    "   echo(\"play \" @ %when @ \" arrows \" @ dlgGetItemsCount(2005, 102) @\n"
    "        \" \" @ dlgGetItemsCount(2005, 1) @\n"
    "        \" potions \" @ dlgGetItemsCount(2009, 102) @\n"
    "        \" \" @ dlgGetItemsCount(2009, 1) @\n"
    "        \" \" @ dlgGetItemsCount(2009, 103));\n"
    "}\n";

} // namespace

TEST(GameContentPartyItemsProgram, TheCompanionsItemsAreThePartysAndASaveKeepsThemOnce)
{
    const fs::path game = test::builtGameCopy("content_party_items");
    // Three arrows spent before the save, so that a level started anew (40)
    // cannot pass for the loaded game.
    test::writeFile(game / "partySave.cs", std::string("$Game::frames = 1000000000;\n"
                                                       "$Game::frameMs = 32;\n") +
                                               kPartyItemsReport +
                                               "partyItems(\"start\");\n"
                                               "dlgRemoveItem(2005, 3);\n"
                                               "partyItems(\"saved\");\n"
                                               "apmsQuickSave();\n"
                                               "schedule(200, 0, quitWithStatus, 0);\n");
    test::writeFile(game / "partyLoad.cs", std::string("$Game::frames = 1000000000;\n"
                                                       "$Game::frameMs = 32;\n") +
                                               kPartyItemsReport +
                                               "apmsQuickLoad();\n"
                                               "schedule(1000, 0, partyLoaded);\n"
                                               "function partyLoaded()\n"
                                               "{\n"
                                               "   partyItems(\"loaded\");\n"
                                               "   quitWithStatus(0);\n"
                                               "}\n");
    const test::ProgramRun saved =
        test::runProgram(game, "main.cs -level crypt -play partySave.cs", "SDL_VIDEODRIVER=dummy ");
    const test::ProgramRun loaded =
        test::runProgram(game, "main.cs -level crypt -play partyLoad.cs", "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    // The hero's two potions, the archer's and the robber's one each; the
    // archer's forty arrows, reached by the hero as by herself.
    EXPECT_EQ(test::lineAfter(saved.output, "play start "), "arrows 40 40 potions 4 4 4") << saved.output;
    EXPECT_EQ(test::lineAfter(saved.output, "play saved "), "arrows 37 37 potions 4 4 4") << saved.output;
    EXPECT_EQ(test::lineAfter(loaded.output, "play loaded "), "arrows 37 37 potions 4 4 4") << loaded.output;
}
