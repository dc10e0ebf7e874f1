// The grid editor's commands as an editor script reaches them in the
// program itself: "vorlith run.cs" with its own confirmation box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Runs the real program once on a script written to a temporary folder, then judges it by exit
// status and printed lines alone.
TEST(MapEditorProgram, EditorButtonsAskAndBadTileEntriesWarn)
{
    const test::TempFolder folder("vorlith_map_editor");
    // The script supplies its own MessageBoxYesNo, so the arguments of the confirmation box land
    // in the output as echoed lines instead of waiting for a click. The profiles are made only
    // when absent, and quit() ends the run.
    test::writeFile(folder / "scripts" / "run.cs",
                    "function MessageBoxYesNo(%title, %text, %yes, %no)\n"
                    "{\n"
                    "   echo(%title);\n"
                    "   echo(%text);\n"
                    "   echo(%yes);\n"
                    "}\n"
                    "if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);\n"
                    "if (!isObject(GuiTooltipProfile)) new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GridEditor(GridEditorGui);\n"
                    "apmsOnControlMapEditor(\"ME_make_pass\");\n"
                    "echo(\"door tiles \" @ apmsModDoorTiles(\"17\", true, false));\n"
                    "GridEditorGui.delete();\n"
                    "echo(\"without editor \" @ apmsModDoorTiles(\"17\", true, false));\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"Are you sure?", "Make all passable?", "apmsFillPassability(true);",
          "Warning: capmsModDoorTiles - parsing error.", "door tiles 0", "without editor 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // The two searches meet at one offset only when the text occurs once, and the loop above has
    // already ruled out zero. Since apmsModDoorTiles is called twice with the same bad entry, the
    // call after GridEditorGui.delete() must return 0 without a warning.
    EXPECT_EQ(output.find("parsing error"), output.rfind("parsing error")) << "silent without the editor";
}
