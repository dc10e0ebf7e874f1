// The forest paint brushes as an editor script makes them in the program:
// the brushes gather in their group and answer which tree types they plant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// The brush holds a single element that plants Oak, so the script must answer 1 for Oak and 0 for
// Pine. A name that belongs to no object gives a warning and 0, and the script still goes on to
// "done".
TEST(VorlithForestBrush, AScriptMakesBrushesThatJoinTheirGroupAndKnowTheirTypes)
{
    const fs::path folder = test::freshFolder("vorlith_forest_brush");
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // whole script is on the disk before the program starts.
    std::ofstream(folder / "run.cs", std::ios::binary)
        << "datablock ForestItemData(Oak) { radius = 2; };\n"
           "datablock ForestItemData(Pine) { radius = 1; };\n"
           "new ForestBrush(Woods) {\n"
           "   new ForestBrushElement() { forestItemData = Oak; scaleMax = 1.5; slopeMax = 30; };\n"
           "};\n"
           "echo(\"brush group: \" @ Woods.getGroup().getName() @ \" under \" @ ForestBrushGroup.getGroup().getName());\n"
           "echo(\"elements: \" @ Woods.getCount() @ \" scale \" @ Woods.getObject(0).scaleMax);\n"
           "echo(\"oak: \" @ Woods.containsItemData(Oak) @ \" pine: \" @ Woods.containsItemData(Pine));\n"
           "echo(\"nothing: \" @ Woods.containsItemData(NoSuchTree));\n"
           "echo(\"done\");\nquit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    // These are looked for as substrings anywhere in the output, so their order is not checked.
    for (const char* line :
         {"brush group: ForestBrushGroup under RootGroup", "elements: 1 scale 1.5", "oak: 1 pine: 0",
          "ForestBrush::containsItemData - invalid object passed", "nothing: 0", "done"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    fs::remove_all(folder);
}
