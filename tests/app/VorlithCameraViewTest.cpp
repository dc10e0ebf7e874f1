// The 3D view functions as a script reaches them in the program: the FOV
// and its globals, the type masks and easing constants, the container
// search and its argument check, the snap toggle and the game's 3D view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(VorlithCameraView, FovGlobalsSearchAndTheGameViewFromScript)
{
    const fs::path folder = test::freshFolder("vorlith_camera_view");
    test::writeFile(folder / "run.cs",
                    "echo(\"fov \" @ $cameraFov);\n"
                    "echo(\"player mask \" @ $TypeMasks::PlayerObjectType);\n"
                    "echo(\"bounce \" @ $Ease::Bounce);\n"
                    "$pref::Camera::distanceScale = 5;\n"
                    "setZoomSpeed(0);\n"
                    "setFov(500);\n"
                    "setDefaultFov(70);\n"
                    "echo(\"find '\" @ containerFindFirst(0, \"0 0 0\", \"10 10 10\") @ \"'\");\n"
                    "echo(\"next '\" @ containerFindNext() @ \"'\");\n"
                    "echo(\"six '\" @ containerFindFirst(0, \"0 0 0\", 1, 1, 1) @ \"'\");\n"
                    "snapToggle();\n"
                    "snapToggle();\n"
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "%view = new GameTSCtrl(ProgramView) { command = \"echo(\\\"clicked\\\");\"; };\n"
                    "echo(\"view \" @ %view.getClassName());\n"
                    "%view.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = {
        "fov 90",
        "player mask 16384",
        "bounce 10",
        "find ''",
        "next ''",
        "run.cs (10): ::containerFindFirst - wrong number of arguments (got 6, expected min 4 and max 4).",
        "six ''",
        "view GameTSCtrl",
    };
    std::size_t at = 0;
    for (const std::string& line : lines)
    {
        const std::size_t found = run.output.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.output;
        at = found + line.size();
    }
    fs::remove_all(folder);
}
