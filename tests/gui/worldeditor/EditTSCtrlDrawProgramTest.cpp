// The editor view's drawing methods as an editor script reaches them in the
// program itself: "vorlith run.cs" calls every drawing method outside
// "onEditorRender", with odd arguments too, and toggles a grid that does not
// exist; nothing is drawn, nothing is reported, and the script runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(EditTSCtrlDrawProgram, DrawingOutsideOnEditorRenderAndAMissingGridAreSilent)
{
    const fs::path folder = test::freshFolder("vorlith_edit_view_draw");
    test::writeFile(folder / "scripts" / "run.cs",
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GizmoProfile(PdGizmos);\n"
                    "new EditTSCtrl(PdView) { gizmoProfile = PdGizmos; extent = \"640 480\"; };\n"
                    "echo(\"begin\");\n"
                    "PdView.renderBox(\"0 0 0\", \"1 1 1\");\n"
                    "PdView.renderSphere(\"0 0 0\", -1);\n"
                    "PdView.renderCircle(\"0 0 0\", \"0 0 0\", -1, -3);\n"
                    "PdView.renderTriangle(\"0 0 0\", \"1 0 0\", \"0 1 0\");\n"
                    "PdView.renderLine(\"0 0 0\", \"1 1 1\");\n"
                    "PdView.toggleGrid();\n"
                    "echo(\"end \" @ isObject(theGridObject));\n"
                    "PdView.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_TRUE(test::hasLine(output, "begin")) << output;
    EXPECT_TRUE(test::hasLine(output, "end 0")) << output;
    // Nothing between the two lines: no error, no warning, no drawing report.
    const std::size_t begin = output.find("begin\n");
    const std::size_t end = output.find("end 0");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(begin + 6, end) << output;
    fs::remove_all(folder);
}
