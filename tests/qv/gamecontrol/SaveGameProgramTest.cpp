// Quick saves and the quick load as a player meets them: "vorlith" on a
// level of its own folder saves twice, loads the newer save back and enters
// the level again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

// Writes a small game folder, runs the program on it once and judges the run from outside: by its
// exit status, the save files it leaves and the order of the lines it prints. The script enters
// the level and saves, then saves and loads from a scheduled function. The load leads to
// StartLevel, which builds the level anew, prints what was loaded and quits.
TEST(SaveGameProgram, TwoQuickSavesAndAQuickLoadEnterTheLevelAgain)
{
    namespace fs = std::filesystem;
    const fs::path folder = test::freshFolder("vorlith_save_game");
    test::writeEmptyGameItemLists(folder);
    test::writeFile(folder / "levels/town.mis",
                    "new ScriptObject(theLevelInfo) { qel_w = 8; qel_h = 8; qel_z = 1;\n"
                    "   desc0 = \"Old town\"; };\n"
                    "new SimGroup(MissionCleanup) { new GameWorld(); };\n"
                    "connectQelGame();\n"
                    "startQelGameplay();\n");
    // Nothing in this script calls StartLevel, so its lines appear only if the quick load does. It
    // deletes the old level's objects before exec creates them again under the same names. Its
    // quit() is also the script's only way out. The retry checks real time every 100 ms: if both
    // clocks keep pace, the first check at 1100 ms is too early and the one at 1500 ms saves.
    // Saves at least 1500 ms apart always carry different seconds.
    test::writeFile(folder / "scripts/run.cs",
                    "$SL_msg_save = \"Game saved.\";\n"
                    "$SL_msg_autosave = \"Autosaved.\";\n"
                    "new ScriptObject(RunTextBox);\n"
                    "$activeTextBox = \"RunTextBox\";\n"
                    "function RunTextBox::addline(%this, %text) { echo(\"textbox\" @ %text); }\n"
                    "function StartLevel(%mission) {\n"
                    "   echo(\"start level \" @ %mission);\n"
                    "   theLevelInfo.delete();\n"
                    "   MissionCleanup.delete();\n"
                    "   exec(%mission);\n"
                    "   echo(\"loaded \" @ $Qel::LoadedGame SPC $Qel::Savefile SPC theLevelInfo.desc0);\n"
                    "   quit();\n"
                    "}\n"
                    // Scheduled times are simulation time, which need not keep pace
                    // with the wall clock that stamps the save files: the second
                    // save waits for real time.
                    "function saveAgainAndLoad() {\n"
                    "   if (getRealTime() - $firstSaveMs < 1500) { schedule(100, 0, \"saveAgainAndLoad\"); return; }\n"
                    "   apmsQuickSave(); apmsQuickLoad();\n"
                    "}\n"
                    "$Server::MissionsPath = \"levels/\";\n"
                    "$Server::MissionFile = \"levels/town.mis\";\n"
                    "exec(\"levels/town.mis\");\n"
                    "apmsQuickSave();\n"
                    // The listing orders saves by their times in seconds.
                    "$firstSaveMs = getRealTime();\n"
                    "schedule(1100, 0, \"saveAgainAndLoad\");\n");
    // SDL's dummy video driver opens no window, so the run needs no display.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    const fs::path saves = folder / "My Games/Vorlith";
    for (const char* file : {"quick1.sav", "quick2.sav", "auto1.sav"})
        EXPECT_TRUE(fs::is_regular_file(saves / file)) << file << "\n" << run.output;
    // These lines must appear in this order, but other output may stand between them. The last one
    // names quick2.sav, which shows that the newer save was chosen.
    const std::string expected[] = {"textbox - Autosaved.",        "Test: Quick save...",
                                    "textbox - Game saved.",       "Test: Quick save...",
                                    "textbox - Game saved.",       "Test: Quick load...",
                                    "start level levels/town.mis", "loaded 1 quick2.sav Old town"};
    std::size_t at = 0;
    for (const std::string& line : expected)
    {
        // The newline put in front lets the first line of output match like the others, and the
        // newlines around the text demand a whole line. For "abc" found at 0, the next search
        // starts at 3, its last letter, so the newline at 4 can also open the next match.
        const std::size_t found = ("\n" + run.output).find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.output;
        at = found + line.size();
    }
    // The loop above has already proved that "start level" is there, so this search covers just
    // the output after the load.
    EXPECT_EQ(run.output.find("Autosaved.", run.output.find("start level")), std::string::npos)
        << "a loaded game does not autosave\n"
        << run.output;
    // Reached only if no ASSERT has failed; a run that stops at one leaves its folder behind to
    // look at.
    fs::remove_all(folder);
}
