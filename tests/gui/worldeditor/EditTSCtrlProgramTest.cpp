// The editor view and its gizmo as an editor script reaches them in the
// program itself: "vorlith run.cs" makes a gizmo profile and a view, turns
// the view to the top display and back, sets its orthographic width and
// finds its gizmo; a view without a profile is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(EditTSCtrlProgram, AnEditorScriptBuildsAViewWithItsGizmo)
{
    const fs::path folder = test::freshFolder("vorlith_edit_view");
    test::writeFile(
        folder / "scripts" / "run.cs",
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GizmoProfile(PgGizmos) { mode = \"Rotate\"; alignment = \"Sideways\"; };\n"
        "echo(\"profile \" @ PgGizmos.mode @ \" \" @ PgGizmos.alignment @ \" \" @ PgGizmos.flags);\n"
        "new EditTSCtrl(PgBare);\n"
        "echo(\"bare \" @ isObject(PgBare));\n"
        "new EditTSCtrl(PgView) { gizmoProfile = PgGizmos; extent = \"640 480\"; };\n"
        "echo(\"type \" @ PgView.getDisplayType() @ \" fov \" @ PgView.getOrthoFOV());\n"
        "PgView.setDisplayType($EditTsCtrl::DisplayTypeTop);\n"
        "PgView.setOrthoFOV(-5);\n"
        "echo(\"top \" @ PgView.getDisplayType() @ \" fov \" @ PgView.getOrthoFOV());\n"
        "%gizmo = PgView.getGizmo();\n"
        "echo(\"gizmo \" @ %gizmo.getClassName() @ \" \" @ isObject(%gizmo));\n"
        "echo(\"planar \" @ $GizmoFlag::PlanarHandlesOn @ \" middle \" @ PgView.isMiddleMouseDown());\n"
        "PgView.delete();\n"
        "echo(\"gizmo after \" @ isObject(%gizmo));\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"profile Rotate World -33",
          "EditTSCtrl::onadd - gizmoProfile was not assigned, cannot create control!", "bare 0",
          "type 6 fov 50", "top 0 fov -5", "gizmo Gizmo 1", "planar 65536 middle 0", "gizmo after 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
