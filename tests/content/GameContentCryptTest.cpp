// The crypt entered as the program enters it without a window: the built
// game folder, "-level crypt", and a play script reporting where the start
// put the party and how large the map is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qv/items/invItemInfo.h"
#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/saveChecksum.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> outputLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::size_t countLines(const std::vector<std::string>& lines, const std::string& line)
{
    std::size_t count = 0;
    for (const std::string& each : lines)
        count += each == line ? 1 : 0;
    return count;
}

/// "x y" of a line "<prefix>x y", or -1 -1.
std::pair<int, int> tileAfter(const std::string& line, const std::string& prefix)
{
    std::istringstream in(line.substr(prefix.size()));
    int x = -1, y = -1;
    in >> x >> y;
    return {x, y};
}

/// A line of a unit's looks gone wrong: an appearance option the tables
/// lack, or a surface the game does not have.
bool isLookFault(const std::string& line)
{
    for (const char* fault : {"<error>", "getAppearanceOptionString", "failed to replace material"})
        if (line.find(fault) != std::string::npos)
            return true;
    return false;
}

/// The program run headless in a game folder, entering a level and playing
/// one of the content fixtures' scripts. No run's sight looks at a body that
/// has not reached the player's side.
test::ProgramRun playLevel(const fs::path& game, const std::string& level, const std::string& script)
{
    test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level " + level + " -play '" +
                             (fs::path(test::dataFolder()) / "content" / script).string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.output.find("charInView - can't get client unit!"), std::string::npos) << script << "\n"
                                                                                         << run.output;
    return run;
}

struct CryptRun
{
    CryptRun()
        : game(test::builtGameCopy("content_crypt")), run(playLevel(game, "crypt", "cryptStart.cs")),
          lines(outputLines(run.output))
    {
    }
    ~CryptRun() { fs::remove_all(game); }
    CryptRun(const CryptRun&) = delete;
    CryptRun& operator=(const CryptRun&) = delete;

    fs::path game;
    test::ProgramRun run;
    std::vector<std::string> lines;
};
} // namespace

TEST(GameContentCryptProgram, TheLevelStartsWithThePartyOnItsSpawnTile)
{
    const CryptRun crypt;
    const std::vector<std::string>& lines = crypt.lines;
    ASSERT_EQ(crypt.run.status, 0) << crypt.run.output;

    // The start logs its begin and end. Up to its end, from the program's
    // start, the only warning is the one the engine writes for any level of
    // this kind: its grid has an exit tile.
    std::size_t begin = lines.size(), end = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i] == "Test: CGC::startGame - begin.")
            begin = i;
        if (lines[i] == "Test: CGC::startGame - end.")
            end = i;
    }
    ASSERT_LT(begin, end) << crypt.run.output;
    for (std::size_t i = 0; i < end; ++i)
    {
        const std::string& line = lines[i];
        const bool fault = startsWith(line, "Warning: ") || startsWith(line, "Error") ||
                           line.find("Unable to find") != std::string::npos ||
                           line.find("failed") != std::string::npos;
        const bool known =
            line == "Warning: CGameMap::updateExitTiles - visual representation of exit tiles should be "
                    "re-implemented.";
        EXPECT_TRUE(!fault || known) << line;
    }
    // Nor does the rest of the run: the units wear their looks, and no
    // attack index is wrong.
    for (const std::string& line : lines)
    {
        EXPECT_FALSE(isLookFault(line)) << line;
        EXPECT_EQ(line.find("getAttackData"), std::string::npos) << line;
    }
    EXPECT_EQ(countLines(lines, "Vorlith - entering crypt for the first time"), 1u) << crypt.run.output;

    // The player stands on the layout's spawn tile (1, 1), which the 32 x 32
    // map holds centred at (10, 13); the two companions on free tiles of the
    // start room beside it.
    EXPECT_EQ(countLines(lines, "play pc 10 13"), 1u) << crypt.run.output;
    int members = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (!startsWith(lines[i], "play member "))
            continue;
        ++members;
        const std::string at = lines[i].substr(lines[i].find(" at ") + 4);
        const auto [x, y] = tileAfter(at, "");
        EXPECT_TRUE(x >= 10 && x <= 13 && y >= 13 && y <= 15) << lines[i];
        ASSERT_LT(i + 5, lines.size());
        EXPECT_EQ(lines[i + 5], "Warning: Tile pass:    1") << lines[i];
    }
    EXPECT_EQ(members, 3) << crypt.run.output;

    // The map is 32 x 32 tiles with three floors, the crypt's, the cellar's
    // and the ossuary's gallery: its last tile is there, the next one is
    // not; no fourth floor.
    EXPECT_EQ(countLines(lines, "Warning: Tile grid pos:     (31, 31)"), 1u) << crypt.run.output;
    EXPECT_EQ(countLines(lines, "Warning: //------Tile dump-----//"), 4u) << crypt.run.output;
    EXPECT_EQ(countLines(lines, "Warning: Tile height:  (layer 0) 0.000000"), 4u) << crypt.run.output;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return startsWith(line, "Warning: Tile height:  (layer 1)"); }),
              4)
        << crypt.run.output;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return startsWith(line, "Warning: Tile height:  (layer 2)"); }),
              4)
        << crypt.run.output;
    for (const std::string& line : lines)
        EXPECT_FALSE(startsWith(line, "Warning: Tile height:  (layer 3)")) << line;

    EXPECT_EQ(countLines(lines, "play door 1 1 2010"), 1u) << crypt.run.output;
    EXPECT_EQ(countLines(lines, "play trap shape art/shapes/trapPlate.dts"), 1u) << crypt.run.output;

    // A conversation starts on the hermit by his dialogue's name; a name that
    // is a statement is refused, and the run goes on.
    EXPECT_EQ(countLines(lines, "Vorlith - conversation hermit with sc105"), 1u) << crypt.run.output;
    EXPECT_EQ(countLines(lines, "startConversationWithChar - refused the dialogue '\");quit();(\"' of sc105"),
              1u)
        << crypt.run.output;
    for (const char* refused : {"StartLevel - refused the level file 'levels/../x.mis'",
                                "StartLevel - refused the level file '../x'"})
        EXPECT_EQ(countLines(lines, refused), 1u) << refused << "\n" << crypt.run.output;
    // The message text with a quotation mark and a backslash reaches the log
    // as written.
    EXPECT_EQ(
        countLines(lines,
                   R"(Something stands in the doorway. A scratched sign reads "keep out" \ nothing more.)"),
        1u)
        << crypt.run.output;
    EXPECT_TRUE(test::hasLine(crypt.run.output, "play done")) << crypt.run.output;
}

// The crypt toured from its start to the stairs by the game's own script
// functions (a tour of what the rules do, not a player's path): the joiner,
// the key, the fight in the guard room against a party that cannot be hurt,
// a quick save and load, and the stairs.
TEST(GameContentCryptProgram, APlayedRunReachesTheStairs)
{
    const fs::path game = test::builtGameCopy("content_crypt_play");
    const test::ProgramRun run = playLevel(game, "crypt", "cryptTour.cs");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);

    // A message with a quotation mark and a backslash reaches the text box
    // as written.
    EXPECT_EQ(
        countLines(
            lines,
            R"(play textbox - Something stands in the doorway. A scratched sign reads "keep out" \ nothing more.)"),
        1u)
        << run.output;
    // The joiner makes the party four; the key is the player's.
    EXPECT_EQ(countLines(lines, "play party 4"), 1u) << run.output;
    // The attack table holds indexes 0 to 15: only 16 is refused. An
    // unknown profile falls back to "default", which is there.
    const auto key = std::find(lines.begin(), lines.end(), "play key 1");
    ASSERT_LT(key + 2, lines.end()) << run.output;
    EXPECT_EQ(key[1], "Warning: CGC::getAttackData - Incorrect attack index") << run.output;
    EXPECT_EQ(key[2],
              "Warning: CGC::getCombatProfile - cryptNoSuchProfile profile is not found. Trying to get "
              "the default profile...")
        << run.output;
    EXPECT_EQ(run.output.find("combat scheme not found"), std::string::npos) << run.output;
    // Every weapon of the fight answers a dodge it can answer, and one it
    // cannot is no fault.
    EXPECT_EQ(run.output.find("failed to counterattack"), std::string::npos) << run.output;
    // That refusal is the run's only bad attack index; and every look a unit
    // wears, by its appearance, names a surface the game has.
    EXPECT_EQ(countLines(lines, "Warning: CGC::getAttackData - Incorrect attack index"), 1u) << run.output;
    for (const std::string& line : lines)
        EXPECT_FALSE(isLookFault(line)) << line;

    // Stepping into the guard room starts the fight, in the order of the
    // fighters' initiative (dexterity twice and perception, from their
    // records; the bandit who starts it gains one): Maera and Wenna 23, the
    // bandits' archer 21, the robber 20, the hero 17, the bandits 15, 14
    // and 14.
    std::size_t turn = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (startsWith(lines[i], "Test: CombatTurn::start - combat turn #1 has started"))
            turn = i;
    ASSERT_LT(turn, lines.size()) << run.output;
    std::vector<std::string> order;
    for (std::size_t i = turn + 1; i < lines.size() && startsWith(lines[i], "Test: "); ++i)
        if (std::isdigit(static_cast<unsigned char>(lines[i][6])))
            order.push_back(lines[i].substr(6));
    EXPECT_EQ(order, (std::vector<std::string>{"102", "104", "111", "103", "1", "106", "107", "108"}))
        << run.output;
    EXPECT_EQ(countLines(lines, "Vorlith - combat starts"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "play in combat 1"), 1u) << run.output;
    // Each fighter's turn is told with the fighter's own pronoun: Maera
    // and Wenna are women, the rest men.
    const struct
    {
        const char* fighter;
        const char* pronoun;
    } pronouns[] = {{"Maera (102)", "her"},   {"Wenna (104)", "her"},   {"Tam O'Dell (103)", "his"},
                    {"Bandit (106)", "his"},  {"Bandit (107)", "his"},  {"Bandit (108)", "his"},
                    {"Bandit Archer (111)", "his"}};
    for (const auto& told : pronouns)
    {
        const std::string said = std::string("Test: ") + told.fighter + " begins " + told.pronoun + " turn.";
        const std::string wrong = std::string("Test: ") + told.fighter + " begins " +
                                  (std::string(told.pronoun) == "her" ? "his" : "her") + " turn.";
        EXPECT_GE(countLines(lines, said), 1u) << said << "\n" << run.output;
        EXPECT_EQ(countLines(lines, wrong), 0u) << wrong;
    }

    // Against a party that cannot be hurt, every bandit turn up to the blow
    // that fells them strikes: its hit, miss, block or dodge reaches the text
    // box with every tag replaced.
    const auto kill = std::find(lines.begin(), lines.end(), "play kill");
    ASSERT_NE(kill, lines.end()) << run.output;
    const auto turnBegins = [](const std::string& line)
    { return startsWith(line, "Test: CombatTurn::start - ") || (line.find(") begins his turn.") != std::string::npos ||
                                                                          line.find(") begins her turn.") != std::string::npos); };
    const auto isTextBox = [](const std::string& line) { return startsWith(line, "play textbox - "); };
    std::size_t banditTurns = 0;
    for (auto line = lines.begin() + std::ptrdiff_t(turn); line < kill; ++line)
    {
        if (isTextBox(*line))
        {
            EXPECT_EQ(line->find_first_of("<>"), std::string::npos) << *line;
        }
        if (!startsWith(*line, "Test: Bandit (") || !turnBegins(*line))
            continue;
        const auto end = std::find_if(line + 1, kill, turnBegins);
        if (end == kill)
            break; // the turn the blow cut short
        ++banditTurns;
        EXPECT_TRUE(std::any_of(line + 1, end,
                                [&](const std::string& each)
                                { return isTextBox(each) && each.find("Bandit") != std::string::npos; }))
            << *line << " logs no blow\n"
            << run.output;
    }
    EXPECT_GE(banditTurns, 3u) << run.output;
    // Killed, the bandits end it as the party passes its turns. The dice
    // follow the clock: an arrow the party dodges may fell a bandit behind
    // before then, so the three deaths are counted whatever their cause.
    const auto felled = std::count_if(lines.begin(), lines.end(), [](const std::string& line)
                                      { return startsWith(line, "play textbox - Bandit falls to "); });
    EXPECT_EQ(countLines(lines, "play textbox - Bandit bleeds to death.") + std::size_t(felled), 3u)
        << run.output;
    EXPECT_EQ(countLines(lines, "Vorlith - combat ends"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "play in combat 0"), 1u) << run.output;

    // The quick load brings back what the quick save kept.
    EXPECT_EQ(countLines(lines, "play saved hp 17 key 1 door 1 1 chest 0"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "play changed hp 5 key 0 door 1 0 chest 1"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "play loaded hp 17 key 1 door 1 1 chest 0"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "play textbox - Game saved."), 1u) << run.output;
    // The load says so, and leaves no follower's command unheard.
    EXPECT_EQ(countLines(lines, "play textbox - Game loaded."), 1u) << run.output;
    EXPECT_EQ(run.output.find("too many commands"), std::string::npos) << run.output;
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Cannot re-declare"), std::string::npos) << line;

    // The stairs end the run.
    EXPECT_EQ(countLines(lines, "Vorlith - the party takes the stairs down"), 1u) << run.output;
    EXPECT_FALSE(test::hasLine(run.output, "play the stairs did not end the run")) << run.output;
}

// A quick save of the crypt whose level name is a path out of the levels
// folder is refused when loaded: a line, and nothing of it is read.
TEST(GameContentCryptProgram, ASaveNamingALevelOutsideTheLevelsIsNotLoaded)
{
    const fs::path game = test::builtGameCopy("content_crypt_bad_save");
    const test::ProgramRun saved = playLevel(game, "crypt", "cryptQuickSave.cs");
    ASSERT_EQ(saved.status, 0) << saved.output;
    const fs::path file = game / "My Games/Vorlith/quick1.sav";
    std::string bytes = test::fileBytes(file);
    // The header: version 222, 753 and 23 and the checksum, then the title,
    // the save's kind, game and player's name, and the level's name as a
    // short text.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 12), std::string("\xde\0\0\0\xf1\x02\0\0\x17\0\0\0", 12));
    const std::size_t level = bytes.find(std::string("\x05") + "crypt");
    ASSERT_NE(level, std::string::npos);
    bytes.replace(level, 6, "\x04../x");
    // Sealed again, so that the name, not the checksum, is what is refused.
    test::resealSave(bytes);
    test::writeFile(file, bytes);

    const test::ProgramRun loaded = playLevel(game, "crypt", "cryptQuickLoad.cs");
    fs::remove_all(game);
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "Warning: CGC::loadGame - the save names no level: ../x."))
        << loaded.output;
    EXPECT_EQ(loaded.output.find("CGC::readSaveGame"), std::string::npos) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "play load done")) << loaded.output;
}

// A combat autosave of the crypt whose pending statement is altered into
// another call is refused whole when loaded: an error line, the statement
// does not run, and the level starts as if no save were read.
TEST(GameContentCryptProgram, ASaveWithAnAlteredPendingStatementIsNotLoaded)
{
    const fs::path game = test::builtGameCopy("content_crypt_bad_pending");
    const test::ProgramRun saved = playLevel(game, "crypt", "cryptCombatSave.cs");
    ASSERT_EQ(saved.status, 0) << saved.output;
    const fs::path file = game / "My Games/Vorlith/auto_combat.sav";
    std::string bytes = test::fileBytes(file);
    const std::string restart = "dlgStartCombat(106, false, \"CryptGuardRoom\");";
    const std::size_t at = bytes.find(restart);
    ASSERT_NE(at, std::string::npos);
    // Same length, so the rest of the file reads as before; sealed again, so
    // that the statement, not the checksum, is what is refused.
    bytes.replace(at, 15, "quitWithStatus(");
    test::resealSave(bytes);
    test::writeFile(file, bytes);
    // Newer than the autosave the next run makes as it enters the level,
    // so that run's "continue" picks this one.
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(24));

    const test::ProgramRun loaded = playLevel(game, "crypt", "cryptContinue.cs");
    fs::remove_all(game);
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "CGC::readSaveGame - the save's pending statements do not "
                                             "restart a combat; the save is not loaded."))
        << loaded.output;
    // The health is the level's own, not the 5 the save holds.
    const std::vector<std::string> before = outputLines(saved.output);
    const auto started = std::find_if(before.begin(), before.end(),
                                      [](const std::string& line) { return startsWith(line, "play started hp "); });
    ASSERT_NE(started, before.end()) << saved.output;
    EXPECT_NE(*started, "play started hp 5");
    EXPECT_TRUE(test::hasLine(loaded.output, "play continued" + started->substr(12) + " in combat 0"))
        << loaded.output;
}

// A play script that is not there stops the run with a line naming it.
TEST(GameContentCryptProgram, AMissingPlayScriptFailsTheRun)
{
    const fs::path game = test::builtGameCopy("content_crypt_no_play");
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level crypt -play nowhere/none.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "Vorlith - the play script 'nowhere/none.cs' did not run"))
        << run.output;
    fs::remove_all(game);
}

// The room before the crypt starts with no warning at all, the player on
// its spawn tile (3, 2) of the layout, centred in the map at (15, 16).
TEST(GameContentCryptProgram, TheCreationRoomBeforeItStartsCleanly)
{
    const fs::path game = test::builtGameCopy("content_creation");
    const test::ProgramRun run = playLevel(game, "creation", "cryptStart.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    bool started = false;
    for (const std::string& line : lines)
    {
        if (line == "Test: CGC::startGame - end.")
            break;
        started = started || line == "Test: CGC::startGame - begin.";
        EXPECT_FALSE(started && startsWith(line, "Warning: ")) << line;
    }
    EXPECT_TRUE(started) << run.output;
    EXPECT_EQ(countLines(lines, "Vorlith - entering creation for the first time"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "play pc 15 16"), 1u) << run.output;
    fs::remove_all(game);
}

// A level that is none of the world's districts is shown, not entered.
TEST(GameContentCryptProgram, TheShowcaseIsShownNotEntered)
{
    const fs::path game = test::builtGameCopy("content_showcase");
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level showcase -frames 2", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("CGC::startGame"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Warning: "), std::string::npos) << run.output;
    fs::remove_all(game);
}

// The hermit's dialogue file read and played on the crypt: his first part
// by default, then the key answer, the joiner answer that brings Wenna
// (104) into the party beside the player character (1), and the farewell
// part that notes the meeting, whose answer ends the conversation.
// The west room's chest, locked, from the hall's east end eleven tiles away
// (beyond the leader's sight): the interaction refuses it and no loot screen
// opens. Once the leader has walked to its side, the same interaction picks
// its lock and opens its loot screen.
TEST(GameContentCryptProgram, AChestBeyondReachOpensOnlyOnceTheLeaderWalksToIt)
{
    const fs::path game = test::builtGameCopy("content_chest_reach");
    const test::ProgramRun run = playLevel(game, "crypt", "cryptChestReach.cs");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    for (const char* line :
         {"reach hero at 10 13 chest at 10 17", "reach cellar opens 0", "reach up at 15 18",
          "reach away at 20 16", "reach away opens 0", "reach away loot screen 0 locked 1 at 20 16",
          "reach there at 11 17", "reach there opens 1", "reach there loot screen 1 locked 0"})
    {
        EXPECT_EQ(countLines(lines, line), 1u) << line << "\n" << run.output;
    }
    // Once from the cellar, once from the hall's far end.
    EXPECT_EQ(countLines(lines, "Warning: apmsInteract - nothing to interact with in 'CryptChest'."), 2u)
        << run.output;
}

TEST(GameContentCryptProgram, TheHermitGivesTheKeyAndSendsWennaAlong)
{
    const fs::path game = test::builtGameCopy("content_hermit");
    const test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level crypt -play '" +
                             (fs::path(test::dataFolder()) / "content/hermitTalk.cs").string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"talk start | Old Osric | Who walks in my crypt with a lamp so bright? Speak, before my eyes give "
          "out. | "
          "We seek the stairs down.",
          "talk stairs | Old Osric | The stairs lie past the guard room, and bandits sleep there. The door "
          "behind you "
          "is locked. | Then give us its key.",
          "talk key | Old Osric | Wenna has waited long for someone to walk her out of here. Take her with "
          "you. | "
          "Wenna, come with us.",
          "talk joined | Old Osric | Go then, and mind the plate in the hall floor. | Farewell.",
          "talk met 1", "talk key 1", "talk open 0", "talk party 102 103 1 104"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("CDialogueManager::"), std::string::npos) << run.output;
    fs::remove_all(game);
}

TEST(GameContentCryptProgram, TheCampsWaysOpenTheirScreens)
{
    const fs::path game = test::builtGameCopy("content_camp");
    const test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level crypt -play '" +
                             (fs::path(test::dataFolder()) / "content/campWays.cs").string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"camp brand | Brand | Come with us.", "camp replace 1",
          "camp elda | Elda | Tend our wounds. | Mend our gear.", "camp heal 1", "camp repair 1",
          "camp craft 1", "camp alchemy 1", "camp decompose 1", "camp inventory 0", "camp sheet 1"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    for (const char* fault : {"CDialogueManager::", "CWindowManager::", "Unknown command"})
        EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.output;
    fs::remove_all(game);
}

namespace
{
/// The item records of the built game's item database, by id.
std::map<std::uint32_t, InvItemInfo> builtItems()
{
    const std::string bytes =
        test::fileBytes(fs::path(test::builtGameFolder()) / "scripts/data/core/items.dat");
    std::map<std::uint32_t, InvItemInfo> items;
    for (std::size_t at = 8; at + sizeof(InvItemInfo) <= bytes.size(); at += sizeof(InvItemInfo))
    {
        InvItemInfo record;
        std::memcpy(&record, bytes.data() + at, sizeof(record));
        record.terminateTexts();
        items[record.id] = record;
    }
    return items;
}
} // namespace

// What the crypt's fight needs of the shipped items: the bandits and the
// leather-clad party have action points to spend, and the bow names a shot
// and an ammunition kind that the game's scripts define.
TEST(GameContentCryptProgram, TheFightersCanActAndTheBowCanShoot)
{
    const std::map<std::uint32_t, InvItemInfo> items = builtItems();
    const auto bow = items.find(2004);
    const auto arrows = items.find(2005);
    ASSERT_NE(bow, items.end());
    ASSERT_NE(arrows, items.end());
    const std::string shot = bow->second.projectileName;
    ASSERT_FALSE(shot.empty()) << "the bow names no shot";
    // Copied out of the packed records before they are compared.
    const int arrowType = arrows->second.type;
    const int arrowClass = arrows->second.weaponClass;
    const int bowClass = bow->second.weaponClass;
    EXPECT_EQ(arrowType, 2) << "arrows are ammunition";
    EXPECT_EQ(arrowClass, bowClass) << "for the bow";

    const fs::path game = test::builtGameCopy("content_crypt_fighters");
    test::writeFile(game / "fighters.cs", "echo(\"play ap bandit \" @ dlgGetMaxAP(106));\n"
                                          "echo(\"play ap hero \" @ dlgGetMaxAP(1));\n"
                                          "echo(\"play ap archer \" @ dlgGetMaxAP(102));\n"
                                          "echo(\"play shot \" @ nameToID(\"" +
                                              shot +
                                              "\").getClassName());\n"
                                              "echo(\"play ammo regular \" @ $ammo_id_regular);\n"
                                              "quitWithStatus(0);\n");
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level crypt -play fighters.cs", "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    const auto number = [&](const std::string& prefix)
    {
        for (const std::string& line : lines)
            if (startsWith(line, prefix))
                return std::atoi(line.c_str() + prefix.size());
        return -1;
    };
    // A turn gives the base action points and what dexterity adds (-1 at 5,
    // 0 at 6, 2 at 8), within what the leather armour the hero and the
    // archer wear allows; the bandits wear none.
    EXPECT_EQ(number("play ap bandit "), 9 - 1) << run.output;
    EXPECT_EQ(number("play ap hero "), 10 + 0) << run.output;
    EXPECT_EQ(number("play ap archer "), 11 + 2) << run.output;
    EXPECT_EQ(countLines(lines, "play shot ProjectileData"), 1u) << run.output;
    EXPECT_EQ(number("play ammo regular "), 2005) << run.output;
}

// The characters start whole: the most hit points are the record's base
// and what constitution adds (+1 at 7, -1 at 5, 0 at 6), for the hero, his
// archer and a bandit alike. The play view's context menu over a door has
// the leader walk there and open it, then close it, and closes itself; over
// nothing it only closes. Choosing a
// body in the loot screen's list shows what that body carries.
TEST(GameContentCryptProgram, TheCharactersStartWholeTheContextMenuWorksTheDoorAndTheLootListSwitchesBodies)
{
    const fs::path game = test::builtGameCopy("content_menus");
    const test::ProgramRun run = playLevel(game, "crypt", "cryptMenus.cs");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    EXPECT_EQ(countLines(lines, "menus hp 30/30 24/24 15/15"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "menus door 0"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "menus door 1 menu 0 0"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "menus door 0 menu 0 0"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "menus closed 0"), 1u) << run.output;
    // The first body shows its axe; the one chosen its axe and potions.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            {
                                return startsWith(line, "menus bodies 1 Bandit (") &&
                                       line.size() > 8 && line.compare(line.size() - 8, 8, " shows 1") == 0;
                            }),
              1) << run.output;
    EXPECT_EQ(countLines(lines, "menus bodies 1 107 shows 2"), 1u) << run.output;
}

namespace
{
/// The text after the first line starting with the prefix, or "(none)".
std::string textAfter(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (startsWith(line, prefix))
            return line.substr(prefix.size());
    return "(none)";
}

/// The name of a menu entry "<name> (<weight> lbs)", or "(not an entry)".
std::string entryName(const std::string& entry)
{
    const std::size_t open = entry.rfind(" (");
    if (open == std::string::npos || entry.size() < 5 || entry.compare(entry.size() - 5, 5, " lbs)") != 0)
        return "(not an entry) " + entry;
    return entry.substr(0, open);
}
} // namespace

// Two bodies on one tile clicked in the play view: the menu offers both,
// named letter for letter (an apostrophe, quotes and a backslash), and
// choosing one by a click opens the loot screen on that body.
TEST(GameContentCryptProgram, APileOfBodiesClickedOffersEachByItsNameAsSpelt)
{
    // The click is aimed through the view's camera as drawn: on OpenGL.
    const fs::path game = test::builtGameCopy("content_pile");
    const test::ProgramRun run = test::runProgram(
        game, "main.cs -level crypt -play '" + (fs::path(test::dataFolder()) / "content" / "cryptPile.cs").string() + "'",
        "SDL_VIDEODRIVER=offscreen timeout -k 10 120 ");
    fs::remove_all(game);
    if (const std::string skip = test::virtualDisplaySkipReason(run); !skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    EXPECT_EQ(countLines(lines, "pile bodies 0 0"), 1u) << run.output;
    EXPECT_EQ(countLines(lines, "pile menu 1 1 1 0"), 1u) << run.output;
    std::vector<std::string> names{entryName(textAfter(lines, "pile item1 ")),
                                   entryName(textAfter(lines, "pile item2 "))};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Brother \"Ash\" \\ Kell", "Tam O'Dell"})) << run.output;
    EXPECT_EQ(countLines(lines, "pile chosen 1 0 lists axe"), 1u) << "the stranger's axe\n" << run.output;
}
