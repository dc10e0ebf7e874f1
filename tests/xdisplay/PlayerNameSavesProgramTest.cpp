// A player whose name starts with a dot and climbs out of folders saves by
// hand: a new game is begun under the name, saved from the in-game menu's
// save screen under a title of its own and by F5; the save screen lists
// both under the name, F9 loads the quick save, and F5 in the loaded game
// writes the next quick save beside the first. Every file lies in the save
// folder under a name the listing shows, and carries the player's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "handRun.h"
#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace player_name_saves_program_test
{
namespace fs = std::filesystem;

/// A leading dot (a hidden file the folder listing skips), a climb out of
/// the save folder and a format directive, in one name.
constexpr const char* kName = "../.Vera%s";

/// The save list's captions and the save the game last loaded or saved.
constexpr const char* kNamesWatch = "\n"
                                    "function nameSavesWatchTick()\n"
                                    "{\n"
                                    "   %captions = \"\";\n"
                                    "   for (%g = 0; isObject(\"SL_rollout_\" @ %g); %g++)\n"
                                    "      %captions = %captions @ \"|\" @ (\"SL_rollout_\" @ %g).caption;\n"
                                    "   watchValue(\"captions\", getSubStr(%captions, 1, 1000));\n"
                                    "   watchValue(\"savefile\", $Qel::Savefile);\n"
                                    "   scheduleRealTime(100, \"nameSavesWatchTick();\");\n"
                                    "}\n"
                                    "nameSavesWatchTick();\n";

/// The fields of a "|"-separated text.
std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, by);)
        fields.push_back(field);
    return fields;
}

TEST(PlayerNameSavesProgram, AHiddenClimbingNameSavesByHandIsListedAndQuickLoads)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::builtGameCopy("vorlith_player_name_saves");
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs", test::fileBytes(data / "watch.cs") +
                                            test::fileBytes(data / "savesWatch.cs") + kNamesWatch);
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    // quickfile N: the game's quick save N once it is on disk (30 s at most).
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            "saves='My Games/Vorlith'\n"
            "quickfile() {\n"
            "  for j in $(seq 300); do q=$(ls \"$saves\" 2>/dev/null | grep -a \"_quick$1[.]sav$\"); "
            "[ -n \"$q\" ] && { echo \"$q\"; return 0; }; sleep 0.1; done\n"
            "  echo \"drive: no quick save $1\" >&2; return 1\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  newgame '" +
            kName +
            "'; sleep 2\n"
            "  opens MainMenuGui key Escape\n"
            "  opens SaveLoadScreen clickon MM_saveLoad\n"
            "  clickon SL_save_name; key ctrl+a; typetext 'Before the gate'\n"
            "  closed=$(count 'closed SaveLoadScreen')\n"
            "  clickon SL_button_save; awaitmore 'closed SaveLoadScreen' $closed; sleep 1\n"
            "  key F5\n"
            "  q1=$(quickfile 1); sleep 1\n"
            "  opens MainMenuGui key Escape\n"
            "  opens SaveLoadScreen clickon MM_saveLoad; sleep 1\n"
            "  echo \"hand: listed $(ls \"$saves\" | grep -ac '[.]sav$')#$(value groups)#$(value "
            "captions)\"\n"
            "  clickon SL_button_close; await 'closed SaveLoadScreen'; sleep 1\n"
            "  menus=$(count 'closed MainMenuGui')\n"
            "  key Escape; awaitmore 'closed MainMenuGui' $menus; sleep 1\n"
            "  key F9\n"
            "  awaitvalue loaded 1 300 && awaitvalue savefile \"$q1\" 100\n"
            "  echo \"hand: quick loaded $q1|$(value savefile)\"\n"
            // The loaded game takes F5 once its level runs again.
            "  for k in 1 2 3 4 5 6; do\n"
            "    sleep 3; key F5\n"
            "    for j in $(seq 50); do ls \"$saves\" | grep -aq '_quick2[.]sav$' && break; sleep 0.1; done\n"
            "    ls \"$saves\" | grep -aq '_quick2[.]sav$' && break\n"
            "  done\n"
            "  q2=$(quickfile 2); sleep 1\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 300, run);
    if (!run)
        return;
    const std::string& output = run->output;
    const fs::path saves = folder / "My Games" / "Vorlith";

    // Each save is a file of the save folder, none hidden, each carrying
    // the name: the named save, the quick save F9 loaded and the one the
    // loaded game wrote.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".sav")
        {
            EXPECT_EQ(entry.path().parent_path(), saves) << entry.path();
            const std::string file = entry.path().filename().string();
            EXPECT_NE(file[0], '.') << file;
            EXPECT_NE(test::fileBytes(entry.path()).find(kName), std::string::npos) << file;
            files.push_back(file);
        }
    std::string quick1, quick2, named;
    for (const std::string& file : files)
    {
        const auto endsWith = [&file](const std::string& end)
        { return file.size() > end.size() && file.compare(file.size() - end.size(), end.size(), end) == 0; };
        if (endsWith("_quick1.sav"))
            quick1 = file;
        else if (endsWith("_quick2.sav"))
            quick2 = file;
        else if (endsWith("_Before the gate.sav"))
            named = file;
    }
    EXPECT_NE(named, "") << output;
    ASSERT_NE(quick1, "") << output;
    EXPECT_NE(quick2, "") << "the loaded game saves on: " << output;
    EXPECT_EQ(quick2.substr(0, quick2.size() - 6), quick1.substr(0, quick1.size() - 6))
        << "one game's prefix";

    // The save screen listed every file written until then under the
    // player's name, in the group it opened as the running game's.
    const std::vector<std::string> listed = split(test::handLine(output, "listed"), '#');
    ASSERT_EQ(listed.size(), 3u) << output;
    const std::vector<std::string> captions = split(listed[2], '|');
    bool found = false;
    for (const std::string& group : split(listed[1], '|'))
    {
        std::size_t g = 0, first = 0, count = 0, expanded = 0;
        if (!(std::istringstream(group) >> g >> first >> count >> expanded) || expanded != 1)
            continue;
        found = true;
        EXPECT_EQ(std::to_string(count), listed[0]) << output;
        ASSERT_LT(g, captions.size()) << output;
        EXPECT_EQ(captions[g], kName) << output;
    }
    EXPECT_TRUE(found) << "the running game's group is open: " << output;

    // F9 loaded the quick save, with no word of a missing one.
    EXPECT_EQ(test::handLine(output, "quick loaded"), quick1 + "|" + quick1) << output;
    EXPECT_EQ(output.find("No quick save to load"), std::string::npos) << output;
    EXPECT_EQ(output.find("cannot be loaded"), std::string::npos) << output;
    if (!HasFailure())
        fs::remove_all(folder);
}
// A player named with the save ending in the name presses F5 four times: the
// quick saves rotate over their three slots as for any other name (the
// fourth press takes the first slot again, the newest file), and the save
// screen lists every save the folder holds.
TEST(PlayerNameSavesProgram, ANameWithTheSaveEndingRotatesItsQuickSaves)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    constexpr const char* name = "x.sav";
    const fs::path folder = test::builtGameCopy("vorlith_player_name_rotation");
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs", test::fileBytes(data / "watch.cs") +
                                            test::fileBytes(data / "savesWatch.cs") + kNamesWatch);
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    // Each press a second apart: the rotation follows the files' times.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            "saves='My Games/Vorlith'\n"
            "quicks() { ls \"$saves\" 2>/dev/null | grep -ac '_quick[0-9][.]sav$'; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  newgame '" +
            name +
            "'; sleep 2\n"
            "  for n in 1 2 3 4; do\n"
            "    before=$(ls -l --time-style=+%s%N \"$saves\" | md5sum)\n"
            "    key F5\n"
            "    for j in $(seq 100); do [ \"$(ls -l --time-style=+%s%N \"$saves\" | md5sum)\" != "
            "\"$before\" ] && break; sleep 0.1; done\n"
            "    sleep 1.2\n"
            "    echo \"hand: pressed $n $(quicks)\"\n"
            "  done\n"
            "  opens MainMenuGui key Escape\n"
            "  opens SaveLoadScreen clickon MM_saveLoad; sleep 1\n"
            "  echo \"hand: listed $(ls \"$saves\" | grep -ac '[.]sav$')#$(value groups)\"\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 200, run);
    if (!run)
        return;
    const std::string& output = run->output;
    const fs::path saves = folder / "My Games" / "Vorlith";
    // The quick files after each press: one more up to three, then three.
    const char* const quickFiles[] = {"1", "2", "3", "3"};
    for (int press = 1; press <= 4; ++press)
        EXPECT_EQ(test::handLine(output, "pressed " + std::to_string(press)), quickFiles[press - 1])
            << press << "\n"
            << output;
    std::vector<fs::path> quick(4);
    for (const auto& entry : fs::directory_iterator(saves))
    {
        const std::string file = entry.path().filename().string();
        for (int slot = 1; slot <= 3; ++slot)
            if (file.size() > 11 &&
                file.compare(file.size() - 11, 11, "_quick" + std::to_string(slot) + ".sav") == 0)
            {
                EXPECT_EQ(file.rfind(name, 0), 0u) << file;
                quick[std::size_t(slot)] = entry.path();
            }
    }
    for (int slot = 1; slot <= 3; ++slot)
        ASSERT_FALSE(quick[std::size_t(slot)].empty()) << "quick save " << slot << ": " << output;
    EXPECT_GT(fs::last_write_time(quick[1]), fs::last_write_time(quick[3])) << "the fourth press took slot 1";
    // The save screen's open group holds every save on disk.
    const std::vector<std::string> listed = split(test::handLine(output, "listed"), '#');
    ASSERT_EQ(listed.size(), 2u) << output;
    bool found = false;
    for (const std::string& group : split(listed[1], '|'))
    {
        std::size_t g = 0, first = 0, count = 0, expanded = 0;
        if (!(std::istringstream(group) >> g >> first >> count >> expanded) || expanded != 1)
            continue;
        found = true;
        EXPECT_EQ(std::to_string(count), listed[0]) << output;
    }
    EXPECT_TRUE(found) << "the running game's group is open: " << output;
    if (!HasFailure())
        fs::remove_all(folder);
}
} // namespace player_name_saves_program_test
