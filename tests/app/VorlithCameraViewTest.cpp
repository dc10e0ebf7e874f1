// The 3D view functions as a script reaches them in the program: the FOV
// and its globals, the type masks and easing constants, the container
// search and its argument check, the snap toggle and the game's 3D view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shotWaits.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
/// Each line appears in the output after the one before it.
void expectCameraViewLines(const std::string& output, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines)
    {
        const std::size_t found = output.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + line.size();
    }
}
} // namespace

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
    expectCameraViewLines(run.output, lines);
    fs::remove_all(folder);
}

// On a virtual X display: a local connection whose control object the game
// view looks through steps the FOV every frame (the zoom set by script shows
// in $cameraFov only once a frame has run) and a screenshot of the canvas
// is written as a PNG into the user data folder.
TEST(VorlithCameraView, TheGameViewRendersALocalConnectionAndIsCaptured)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    const fs::path folder = test::freshFolder("vorlith_camera_view_shot");
    test::writeFile(folder / "shot.cs",
                    "$platform::timeManagerProcessInterval = 16;\n"
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GuiCanvas(Canvas);\n"
                    "new RenderPassManager(DiffuseRenderPassManager);\n"
                    "setLightManager(\"Basic Lighting\");\n"
                    "datablock GameBaseData(ShotEyeData) {};\n"
                    "new GameBase(ShotEye) { dataBlock = ShotEyeData; position = \"0 -5 1\"; };\n"
                    "new GameConnection(ShotClient);\n"
                    "echo(\"connect '\" @ ShotClient.connectLocal() @ \"'\");\n"
                    "ShotClient.setControlObject(ShotEye);\n"
                    "Canvas.setContent(new GameTSCtrl(ShotView) { extent = \"800 600\"; });\n"
                    "setZoomSpeed(0);\n"
                    "setFov(60);\n"
                    "echo(\"before \" @ $cameraFov);\n"
                    "function shot()\n"
                    "{\n"
                    // The frame after a time step draws it: a slow start
                    // may take the first 500 ms before the first frame.
                    "   if ($cameraFov != 60 && $shotTries++ < 50)\n"
                    "   {\n"
                    "      schedule(100, 0, shot);\n"
                    "      return;\n"
                    "   }\n"
                    "   screenShot(\"view\", \"PNG\");\n"
                    "   echo(\"after \" @ $cameraFov);\n"
                    "   whenShotWritten(\"view.png\", quit);\n"
                    "}\n"
                    "schedule(500, 0, shot);\n" +
                        std::string(test::kShotWaits));
    // The folder is the player's home, so the user data folder that takes
    // the screenshot goes with it.
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "shot.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "connect ''")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "before 90")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "after 60")) << run.output;

    // The file as another tool reads it: a PNG of the canvas's size.
    const fs::path png = folder / "My Games" / "Vorlith" / "view.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    if (test::runCommand("command -v identify").status == 0)
    {
        const test::ProgramRun size = test::runCommand("identify -format '%m %w %h' '" + png.string() + "'");
        EXPECT_EQ(size.status, 0) << size.output;
        EXPECT_EQ(size.output, "PNG 800 600") << size.output;
    }
    fs::remove_all(folder);
}

// The object view as a first script meets it: a missing shape file leaves
// the view without a model, with a warning that names the file.
TEST(VorlithCameraView, AnObjectViewOverAMissingShapeFile)
{
    const fs::path folder = test::freshFolder("vorlith_object_view");
    test::writeFile(
        folder / "view.cs",
        "echo(\"fov \" @ $cameraFov);\n"
        "echo(\"masks \" @ $TypeMasks::PlayerObjectType @ \" \" @ $TypeMasks::StaticObjectType);\n"
        "setFov(500);\n"
        "echo(\"six '\" @ containerFindFirst(0, \"0 0 0\", 1, 1, 1) @ \"'\");\n"
        "snapToggle();\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "%view = new GuiObjectView(PreviewView) { shapeFile = \"art/missing.dts\"; };\n"
        "echo(\"model '\" @ %view.getModel() @ \"' radius \" @ %view.getMyModelSphereRadius());\n"
        "%view.setOrbitDistance(100);\n"
        "echo(\"orbit \" @ %view.getOrbitDistance() @ \" node \" @ %view.mountedNode);\n"
        "%view.delete();\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "view.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = {
        "fov 90",
        "masks 16384 1",
        "view.cs (4): ::containerFindFirst - wrong number of arguments (got 6, expected min 4 and max 4).",
        "six ''",
        "GuiObjectView::setObjectModel - Failed to load model 'art/missing.dts'",
        "model '' radius 0",
        "orbit 10 node mount0",
    };
    expectCameraViewLines(run.output, lines);
    fs::remove_all(folder);
}
