// A 3D view driven from a script run by the game program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

// Everything the test learns comes from the program's exit status and its echoed lines, so the
// script wraps each value in brackets under its own label.
TEST(GuiTSControlProgram, ConversionsFromAScript)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_tsctrl");
    // The extreme field of view and rotation are set after the ordinary conversions, so the values
    // compared exactly are echoed under default settings.
    test::writeFile(folder / "view.cs",
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GuiControl(tsRoot) { new GuiTSCtrl(tsView) { extent = \"100 100\"; }; };\n"
                    "echo(\"project [\" @ tsView.project(\"1 2 0.5\") @ \"]\");\n"
                    "echo(\"unproject [\" @ tsView.unproject(\"10 -5 0.5\") @ \"]\");\n"
                    "echo(\"scale [\" @ tsView.getWorldToScreenScale() @ \"]\");\n"
                    "echo(\"style [\" @ tsView.renderStyle @ \"]\");\n"
                    "tsView.forceFOV = 180; tsView.cameraZRot = 1e30;\n"
                    "echo(\"huge [\" @ tsView.project(\"1e30 1e30 1e30\") @ \"]\");\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "view.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // Before a render the saved view is the identity over a 10 x 10 viewport.
    EXPECT_TRUE(test::hasLine(run.output, "project [10 -5 0.5]")) << run.output;
    // Nothing has been rendered, so the scale still reads zero on both axes.
    EXPECT_TRUE(test::hasLine(run.output, "scale [0 0]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "style [standard]")) << run.output;
    // For these two lines only the label is checked: the numbers are left open, and what counts is
    // that the script got past the calls.
    EXPECT_NE(run.output.find("unproject ["), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("huge ["), std::string::npos) << run.output;
    // The checks above are EXPECTs, so a failed one still lets the test reach this removal.
    std::filesystem::remove_all(folder);
}

TEST(GuiTSControlProgram, AStereoGuiFromAnOffscreenCanvasInAWindowlessCanvas)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_tsctrl_stereo");
    // The stereo gui is set to an offscreen canvas, then a plain control, then a name that finds
    // no object. The echoes after those calls show that the script survives all three.
    test::writeFile(
        folder / "stereo.cs",
        "GFXInit::createNullDevice();\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GuiCanvas(stCanvas);\n"
        "new GuiTSCtrl(stView) { extent = \"200 100\"; };\n"
        "stCanvas.setContent(stView);\n"
        "new GuiOffscreenCanvas(stOverlay) { targetSize = \"64 32\"; targetName = \"stOverlay\"; };\n"
        "new GuiControl(stPlain);\n"
        "echo(\"content [\" @ (stCanvas.getContent() == stView.getId()) @ \"]\");\n"
        "echo(\"project [\" @ stView.project(\"1 2 0.5\") @ \"]\");\n"
        "echo(\"unproject [\" @ stView.unproject(\"10 -5 0.5\") @ \"]\");\n"
        "echo(\"scale [\" @ stView.getWorldToScreenScale() @ \"]\");\n"
        "echo(\"distance [\" @ stView.calculateViewDistance(2) @ \"]\");\n"
        "stView.setStereoGui(stOverlay);\n"
        "stView.setStereoGui(stPlain);\n"
        "stView.setStereoGui(\"noSuchObject\");\n"
        "echo(\"overlay size [\" @ stOverlay.targetSize @ \"]\");\n"
        "stOverlay.markDirty(); stOverlay.resetTarget();\n"
        "echo(\"done\");\n"
        "quit();\n");
    // SDL's dummy video driver needs no display, so the canvas can exist on a machine without a
    // screen.
    const test::ProgramRun run = test::runProgram(folder, "stereo.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "content [1]")) << run.output;
    // With identity matrices over a 10 x 10 viewport, x = 1 gives (1 + 1) / 2 * 10 = 10 and y = 2
    // gives (1 - 2) / 2 * 10 = -5, while depth passes through. The extent of 200 x 100 plays no
    // part before a render.
    EXPECT_TRUE(test::hasLine(run.output, "project [10 -5 0.5]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "scale [0 0]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "overlay size [64 32]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "done")) << run.output;
    EXPECT_NE(run.output.find("distance ["), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}
