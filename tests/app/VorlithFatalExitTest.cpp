// A fatal error ends the program at once, without the engine's shutdown: the
// process still leaves cleanly, whatever order its static objects go in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

TEST(VorlithFatalExit, AFatalErrorEndsTheProgramWithItsMessageAndNothingElseGoesWrong)
{
#ifndef QUENOR_DEBUG
    GTEST_SKIP() << "an optimised build leaves its fatal checks out";
#endif
    const fs::path folder = test::freshFolder("vorlith_fatal_exit");
    // A control without any profile to fall back on is fatal.
    std::ofstream(folder / "run.cs", std::ios::binary)
        << "new GuiControl(FatalControl) { extent = \"10 10\"; };\necho(\"not reached\");\nquit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("GuiControl::onAdd() unable to find specified profile and GuiDefaultProfile "
                              "does not exist!"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("not reached"), std::string::npos) << run.output;
    for (const char* fault : {"AddressSanitizer", "LeakSanitizer", "runtime error", "Segmentation"})
        EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.output;
    fs::remove_all(folder);
}

// The same in play: the game controller, its cursor icons loaded, goes down
// with the program's statics.
TEST(VorlithFatalExit, AFatalErrorInPlayEndsTheProgramAndTheGameControllerGoesDownCleanly)
{
#ifndef QUENOR_DEBUG
    GTEST_SKIP() << "an optimised build leaves its fatal checks out";
#endif
    const fs::path folder = test::builtGameCopy("vorlith_fatal_play");
    // Looking at a character with no strategy camera about is fatal.
    test::writeFile(folder / "fatal.cs", test::levelShownScript() + R"(
function lookWithoutCamera()
{
   echo("looking at " @ getControlledCharID());
   rtsCamLookAtChar(getControlledCharID());
   echo("not reached");
   quit();
}
whenLevelShown(lookWithoutCamera);
)");
    const test::ProgramRun run =
        test::runProgram(folder, "main.cs -level crypt -play fatal.cs", "SDL_VIDEODRIVER=dummy timeout -k 10 120 ");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "looking at 1")) << run.output;
    EXPECT_NE(run.output.find("OMG, can't find a camera!"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not reached"), std::string::npos) << run.output;
    for (const char* fault : {"AddressSanitizer", "LeakSanitizer", "runtime error", "Segmentation"})
        EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.output;
    fs::remove_all(folder);
}
