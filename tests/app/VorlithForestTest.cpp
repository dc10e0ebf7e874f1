// Forests as a level script reaches them in the program itself: a planting
// file written by another tool, loaded with one of its two types missing,
// and saved again for that tool to read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

// The Python script stands for the other tool at both ends: it writes the file the program loads,
// then reads the one the program saves. An error in the format thus cannot hide behind a reader
// and a writer that agree with each other.
TEST(VorlithForest, AScriptLoadsAPlantingFileFromAnotherToolAndSavesIt)
{
    const fs::path folder = test::freshFolder("vorlith_forest");
    const std::string planting = (fs::path(test::dataFolder()) / "forest" / "planting.py").string();
    // The first number of an item picks its type from the list of names, and the rest come back as
    // written: "0:1:2:0:1" is later read as "item TreeA 1 2 0 1". Two of the five items have type
    // 1, Gone, which the level script never declares, so two are skipped and three remain.
    const test::ProgramRun written =
        test::runCommand("python3 '" + planting + "' write '" + (folder / "planted.forest").string() +
                         "' TreeA,Gone 0:1:2:0:1 1:5:5:0:1 0:2500:10:0:2 1:-7:-7:0:1 0:-3000:40:1:0.5 2>&1");
    ASSERT_EQ(written.status, 0) << written.output;

    // Only TreeA gets a datablock. The script also shows that skipping items does not mark the
    // forest dirty, and that saving under a new name changes its dataFile.
    std::ofstream(folder / "run.cs", std::ios::binary)
        << "datablock ForestItemData(TreeA) { radius = 2; };\n"
           "new Forest(TheForest) { dataFile = \"planted.forest\"; };\n"
           "echo(\"forest added: \" @ isObject(TheForest));\n"
           "echo(\"dirty after load: \" @ TheForest.isDirty());\n"
           "TheForest.saveDataFile(\"saved.forest\");\n"
           "echo(\"saved to: \" @ TheForest.dataFile);\n"
           "TheForest.delete();\n"
           "echo(\"done\");\nquit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"ForestData::read - ForestItemData named Gone was not found.",
          "Note this can occur if you have deleted or renamed datablocks prior to loading this "
          "forest and is not an 'error' in this scenario.",
          "ForestData::read - 2 items were skipped because their datablocks were not found.",
          "forest added: 1", "dirty after load: 0", "saved to: saved.forest", "done"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;

    const test::ProgramRun read =
        test::runCommand("python3 '" + planting + "' read '" + (folder / "saved.forest").string() + "' 2>&1");
    ASSERT_EQ(read.status, 0) << read.output;
    // The newline matters: "names TreeA,Gone" would not match, so TreeA must be the only name
    // saved.
    EXPECT_NE(read.output.find("names TreeA\n"), std::string::npos) << read.output;
    EXPECT_EQ(read.output.find("Gone"), std::string::npos) << read.output;
    // The three items of type 0 must keep their values, negative and fractional ones included.
    for (const char* item :
         {"item TreeA 1 2 0 1\n", "item TreeA 2500 10 0 2\n", "item TreeA -3000 40 1 0.5\n"})
        EXPECT_NE(read.output.find(item), std::string::npos) << item << "\n" << read.output;
    fs::remove_all(folder);
}

TEST(VorlithForest, AScriptPlacesWindEmittersAndShapeTreeTypes)
{
    const fs::path folder = test::freshFolder("vorlith_forest_wind");
    // The radial emitter's box reaches its radius to each side, so 3.7 gives -3.7 to 3.7, while
    // the one that is not radial gets the fixed box of 10000. No missing.dts is put in the folder,
    // yet the tree type must still register as an object.
    std::ofstream(folder / "run.cs", std::ios::binary)
        << "new ForestWindEmitter(Gust) { radialEmitter = 1; radius = 3.7; strength = 2; };\n"
           "echo(\"radial box: \" @ Gust.getObjectBox());\n"
           "new ForestWindEmitter(Breeze) { strength = 1; };\n"
           "echo(\"global box: \" @ Breeze.getObjectBox());\n"
           "Gust.attachToObject(999999);\n"
           "datablock TSForestItemData(MissingTree) { shapeFile = \"missing.dts\"; windScale = 1; };\n"
           "echo(\"tree type: \" @ isObject(MissingTree) @ \" \" @ MissingTree.getClassName());\n"
           "Gust.delete();\nBreeze.delete();\n"
           "echo(\"done\");\nquit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"radial box: -3.7 -3.7 -3.7 3.7 3.7 3.7", "global box: -10000 -10000 -10000 10000 10000 10000",
          "ForestWindEmitter::attachToObject - failed to find object with ID: 999999",
          "tree type: 1 TSForestItemData", "done"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    fs::remove_all(folder);
}
