// The world editor as an editor script reaches it in the program itself:
// "vorlith run.cs" makes an editor with its handle images and undo manager,
// copies and pastes a selected shape, cuts it and undoes the cut, aligns,
// hides and locks, and asks the icon registry for class icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// The script echoes a line after each group of steps and the test reads those lines back from the
// program's output, so a wrong count or position shows up as a missing line rather than as a
// script error.
TEST(WorldEditorProgram, AnEditorScriptCopiesPastesCutsAndUndoes)
{
    // The three handle images and the icon have to be on disk before the run, since the editor and
    // the icon registry belong to the separate program started below.
    const fs::path folder = test::freshFolder("vorlith_world_editor");
    for (const char* image : {"SelectHandle", "DefaultHandle", "LockedHandle"})
        test::writeFile(folder / "tools" / "worldEditor" / "images" / (std::string(image) + ".png"),
                        test::solidPngBytes(4, 4, ColorI(255, 255, 255, 255)));
    test::writeFile(folder / "icons" / "Zone.png", test::solidPngBytes(4, 4, ColorI(255, 0, 0, 255)));
    // Order matters in this script: the null device and the profiles come before the editor that
    // names PwGizmos, and onSelect is defined before the first selectObject so that the call is
    // echoed. PwRed starts alone in MissionGroup; the paste makes two, the cut one, the undo two
    // again. Object 1 is then moved to x = 9 and aligned on axis 0, which brings it back to the x
    // = 5 of object 0, selected first.
    test::writeFile(
        folder / "scripts" / "run.cs",
        "GFXInit::createNullDevice();\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GizmoProfile(PwGizmos);\n"
        "new UndoManager(EUndoManager);\n"
        "new SimGroup(MissionGroup) { new Zone(PwRed) { position = \"5 5 5\"; scale = \"2 2 2\"; }; };\n"
        "new WorldEditor(EWorldEditor) { gizmoProfile = PwGizmos; extent = \"640 480\"; dropType = "
        "atCentroid; };\n"
        "function EWorldEditor::onSelect(%this, %id) { echo(\"selected \" @ %id.getClassName()); }\n"
        "echo(\"editor \" @ isObject(EWorldEditor) @ \" \" @ EWorldEditor.getGizmo().getName());\n"
        "new WorldEditorSelection(PwSel); EWorldEditor.setActiveSelection(PwSel);\n"
        "EWorldEditor.selectObject(PwRed);\n"
        "EWorldEditor.copySelection(); EWorldEditor.pasteSelection();\n"
        "echo(\"pasted \" @ MissionGroup.getCount() @ \" \" @ EWorldEditor.canPasteSelection() @ \" \" @ "
        "EWorldEditor.getSelectionCentroid());\n"
        "EWorldEditor.cutSelection();\n"
        "echo(\"cut \" @ MissionGroup.getCount());\n"
        "EUndoManager.undo();\n"
        "echo(\"undone \" @ MissionGroup.getCount());\n"
        "EWorldEditor.clearSelection(); PwSel.clear(); "
        "EWorldEditor.selectObject(MissionGroup.getObject(0));\n"
        "EWorldEditor.selectObject(MissionGroup.getObject(1));\n"
        "MissionGroup.getObject(1).position = \"9 5 5\";\n"
        "EWorldEditor.alignByAxis(0);\n"
        "echo(\"aligned \" @ MissionGroup.getObject(1).position);\n"
        "EWorldEditor.hideSelection(true); EWorldEditor.lockSelection(true);\n"
        "echo(\"hidden \" @ PwRed.hidden @ \" locked \" @ PwRed.locked);\n"
        "echo(\"offset [\" @ PwSel.getBoxCentroid() @ \"]\");\n"
        "EditorIconRegistry::loadFromPath(\"icons/\");\n"
        "echo(\"icon [\" @ EditorIconRegistry::findIconByClassName(\"zone\") @ \"] [\" @ "
        "EditorIconRegistry::findIconBySimObject(PwSel) @ \"]\");\n"
        "EWorldEditor.delete();\n"
        "echo(\"drag after \" @ isObject(EWorldEditorDragSelection));\n"
        "quit();\n");
    // SDL's dummy video driver lets the program run on a machine without a display.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    // Non-fatal checks are used from here on, so a failure still reaches the removal of the folder
    // at the end.
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"editor 1 WorldEditorGizmo", "selected Zone", "pasted 2 1 5 5 5", "cut 1", "undone 2",
          "aligned 5 5 5", "hidden 1 locked 1", "offset [5 5 5]", "drag after 1"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // Only the start of the path is checked, so the test does not settle whether the extension is
    // kept. The script asks for "zone" while the image is Zone.png, so the lookup has to ignore
    // case.
    EXPECT_NE(output.find("icon [icons/Zone"), std::string::npos) << output;
    fs::remove_all(folder);
}
