// The world editor's prefab, polyhedron and export commands as an editor
// script reaches them in the program: "vorlith run.cs", beside the level
// folder, execs a fixture level, turns two of its shapes into a prefab
// file, loads that file in a second prefab, explodes both as one step and
// undoes it, builds a zone and a ConvexShape from a brush, and exports the
// brush as COLLADA.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Drives the editor commands from one script in a program run of its own, then checks the printed
// lines and the two files the run leaves on disk. The script is one chain: the prefab file made
// from the selection is the one the second prefab loads, both prefabs are exploded together, and
// the undo brings both back. The zone and the convex shape follow, built from the brush that the
// prefab steps leave alone. Later steps use the selection and the undo manager as earlier ones
// left them, so the order matters.
TEST(WorldEditorPrefabProgram, AnEditorScriptMakesLoadsAndExplodesAPrefab)
{
    const fs::path folder = test::freshFolder("vorlith_world_editor_prefab");
    // The images have to be in the folder before the program starts. Their content does not matter
    // to the checks, so four by four white pixels will do.
    for (const char* image : {"SelectHandle", "DefaultHandle", "LockedHandle"})
        test::writeFile(folder / "tools" / "worldEditor" / "images" / (std::string(image) + ".png"),
                        test::solidPngBytes(4, 4, ColorI(255, 255, 255, 255)));
    // The zones lie 2 apart on x, which puts their middle at 1 0 0. The scale of PwRight differs
    // from the default so that it can be found again in the prefab file.
    test::writeFile(folder / "levels" / "yard.mis",
                    "new SimGroup(MissionGroup) {\n"
                    "   new Zone(PwLeft) { position = \"0 0 0\"; };\n"
                    "   new Zone(PwRight) { position = \"2 0 0\"; scale = \"1 2 1\"; };\n"
                    "   new ConvexShape(PwBrush) { position = \"5 5 0\"; scale = \"2 2 2\"; };\n"
                    "};\n");
    test::writeFile(
        folder / "run.cs",
        "GFXInit::createNullDevice();\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GizmoProfile(PwGizmos);\n"
        "new UndoManager(EUndoManager);\n"
        "exec(\"levels/yard.mis\");\n"
        "new WorldEditor(EWorldEditor) { gizmoProfile = PwGizmos; extent = \"640 480\"; };\n"
        "new WorldEditorSelection(PwSel); EWorldEditor.setActiveSelection(PwSel);\n"
        "EWorldEditor.selectObject(PwLeft); EWorldEditor.selectObject(PwRight);\n"
        "EWorldEditor.makeSelectionPrefab(\"levels/pair.prefab\");\n"
        "%made = EWorldEditor.getSelectedObject(0);\n"
        "echo(\"made \" @ %made.getClassName() @ \" at \" @ %made.position @ \" left \" @ isObject(PwLeft) @ "
        "\" count \" @ MissionGroup.getCount());\n"
        "%again = new Prefab() { filename = \"levels/pair.prefab\"; position = \"10 0 0\"; };\n"
        "MissionGroup.add(%again);\n"
        "EWorldEditor.clearSelection(); EWorldEditor.selectObject(%made); EWorldEditor.selectObject(%again);\n"
        "EWorldEditor.explodeSelectedPrefab();\n"
        "%g = EWorldEditor.getSelectedObject(1);\n"
        "echo(\"exploded \" @ EUndoManager.getUndoName(0) @ \" \" @ EWorldEditor.getSelectionSize() @ \" \" @ "
        "EWorldEditor.getSelectedObject(0).getCount());\n"
        "echo(\"loaded \" @ %g.getCount() @ \" \" @ %g.getObject(0).getClassName() @ \" \" @ "
        "%g.getObject(1).getClassName());\n"
        "echo(\"children \" @ %g.getObject(0).position @ \" / \" @ %g.getObject(1).position);\n"
        "EUndoManager.undo();\n"
        "%prefabs = 0; for (%i = 0; %i < MissionGroup.getCount(); %i++) "
        "if (MissionGroup.getObject(%i).getClassName() $= \"Prefab\") %prefabs++;\n"
        "echo(\"undone \" @ %prefabs);\n"
        "%zone = EWorldEditor.createPolyhedralObject(\"Zone\", PwBrush);\n"
        "%shape = EWorldEditor.createConvexShapeFrom(%zone);\n"
        "echo(\"polyhedron \" @ %zone.getClassName() @ \" \" @ %zone.position @ \" shape \" @ "
        "%shape.getClassName() @ \" \" @ %shape.scale);\n"
        "echo(\"bad [\" @ EWorldEditor.createPolyhedralObject(\"Nope\", PwBrush) @ \"]\");\n"
        "EWorldEditor.clearSelection(); EWorldEditor.selectObject(PwBrush);\n"
        "EWorldEditor.colladaExportSelection(\"levels/brush.dae\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The prefab sits at the middle of the zones, (0 + 2) / 2 = 1, and takes their place in the
    // group: 3 - 2 + 1 = 2 members. The children lie 1 to either side of it, so the copy at 10 0 0
    // explodes into 11 and 9. One undo restores both prefabs. hasLine looks for each line by
    // itself, so the order here need not be that of the output.
    for (const char* line :
         {"made Prefab at 1 0 0 left 0 count 2", "loaded 2 Zone Zone", "children 11 0 0 / 9 0 0",
          "exploded Explode Prefab 2 2", "undone 2", "polyhedron Zone 5 5 0 shape ConvexShape 2 2 2", "bad []"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // An unknown class gives the empty result seen in "bad []" and this message, and the script
    // runs on to quit.
    EXPECT_NE(output.find("WorldEditor::createPolyhedralObject - No such class: Nope"), std::string::npos) << output;

    std::ifstream in(folder / "levels" / "pair.prefab", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string prefab = bytes.str();
    // The saved prefab is itself a script, with its root group assigned to $ThisPrefab.
    EXPECT_NE(prefab.find("$ThisPrefab = new SimGroup()"), std::string::npos) << prefab;
    EXPECT_NE(prefab.find("scale = \"1 2 1\";"), std::string::npos) << prefab;
    // If the export wrote nothing, the stream stays closed and the text empty, so the search below
    // fails.
    std::ifstream dae(folder / "levels" / "brush.dae", std::ios::binary);
    std::ostringstream daeBytes;
    daeBytes << dae.rdbuf();
    EXPECT_NE(daeBytes.str().find("<triangles"), std::string::npos) << output;
    fs::remove_all(folder);
}
