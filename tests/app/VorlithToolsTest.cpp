// The tool services run by the program itself, without a display: menus,
// a file dialog that cannot show, and CD audio without a drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithTools, HeadlessToolServicesScript)
{
    const fs::path folder = test::freshFolder("vorlith_tools");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "toolServices.cs", folder / "run.cs");
    // No display and no zenity: the dialog must answer false at once.
    const test::ProgramRun run =
        test::runProgram(folder, "run.cs", "env -u DISPLAY -u WAYLAND_DISPLAY PATH=/nonexistent ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;

    // Every expected line appears, in order.
    EXPECT_EQ(test::linesMissingInOrder(output, data / "toolServices.out"), std::vector<std::string>())
        << output;
    fs::remove_all(folder);
}

// The level editor asked for where there is no display: the run says that
// nothing will show it. Saving it then checks every
// file it writes: a forest with unsaved trees whose planting file cannot be
// written (a folder stands in its place) is named, and the save is not
// reported done.
TEST(VorlithTools, TheLevelEditorSaysWhatItCannotDoWithoutADisplayOrAFile)
{
    const fs::path folder = test::builtGameCopy("vorlith_tools_editor");
    fs::create_directories(folder / "levels" / "blocked.forest");
    test::writeFile(folder / "save.cs",
                    "function trySave(%tries)\n{\n"
                    "   if (!isObject(ShowcaseForest) && %tries < 200)\n"
                    "      return schedule(50, 0, trySave, %tries + 1);\n"
                    "   ShowcaseForest.regenCells();\n"
                    "   ShowcaseForest.dataFile = \"levels/blocked.forest\";\n"
                    "   echo(\"unsaved \" @ ShowcaseForest.isDirty());\n"
                    "   $Server::MissionFile = \"levels/blocked.mis\";\n"
                    "   echo(\"saved \" @ levelEditorSave());\n"
                    "   quit();\n}\ntrySave(0);\n");
    const test::ProgramRun run = test::runProgram(folder, "main.cs -editor -level showcase -play save.cs",
                                                  "SDL_VIDEODRIVER=dummy env -u DISPLAY ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"Level editor - there is no display: the editor opens where nothing shows it", "unsaved 1",
          "Level editor - could not save levels/blocked.forest", "saved 0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("Level editor - saved"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
