// The terrain editor as an editor script reaches it in the program itself:
// python3 writes a flat 32 x 32 terrain "flat.ter"; "vorlith run.cs" loads
// it into a block of "MissionGroup", makes the editor "ETerrainEditor" and
// "EUndoManager", attaches, sets the brush and action, paints material 1 by
// rule, smooths the block as one step, saves, undoes both and saves again.
// python3 reads the saved layers back, and the restored file must equal
// "flat.ter" byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
std::string terrainProgramBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(TerrainEditorProgram, AScriptPaintsSmoothsAndUndoesThroughTheEditor)
{
    if (test::runCommand("command -v python3").status != 0)
        GTEST_SKIP() << "python3 is not installed";
    const fs::path folder = test::freshFolder("vorlith_terrain_editor");
    // Version 7, 32 samples a side, every height 0 but one hill of 8 m at
    // (16, 16), every layer 0, two materials.
    test::writeFile(folder / "make.py",
                    "import struct\n"
                    "n = 32\n"
                    "heights = [0] * (n * n)\n"
                    "heights[16 * n + 16] = 256\n"
                    "data = struct.pack('<BI', 7, n) + struct.pack('<%dH' % (n * n), *heights)\n"
                    "data += bytes(n * n) + struct.pack('<I', 2)\n"
                    "for name in (b'teProgGrass', b'teProgRock'):\n"
                    "    data += struct.pack('<B', len(name)) + name\n"
                    "open('flat.ter', 'wb').write(data)\n");
    ASSERT_EQ(test::runCommand("cd '" + folder.string() + "' && python3 make.py").status, 0);
    test::writeFile(
        folder / "scripts" / "run.cs",
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GizmoProfile(TeProgGizmos);\n"
        "new TerrainMaterial() { internalName = \"teProgGrass\"; };\n"
        "new TerrainMaterial() { internalName = \"teProgRock\"; };\n"
        "new UndoManager(EUndoManager);\n"
        "new SimGroup(MissionGroup) { new TerrainBlock(Flat) { terrainFile = \"flat.ter\"; squareSize = 1; }; };\n"
        "new TerrainEditor(ETerrainEditor) { gizmoProfile = TeProgGizmos; };\n"
        "ETerrainEditor.attachTerrain();\n"
        "echo(\"blocks \" @ ETerrainEditor.getTerrainBlockCount() @ \" active \" @ "
        "(ETerrainEditor.getActiveTerrain() == Flat.getId()));\n"
        "ETerrainEditor.setBrushSize(300, 2);\n"
        "ETerrainEditor.setAction(\"RAISEHEIGHT\");\n"
        "echo(\"brush \" @ ETerrainEditor.getBrushSize() @ \" \" @ ETerrainEditor.getBrushType() @ \" \" @ "
        "ETerrainEditor.getCurrentAction() @ \" of \" @ ETerrainEditor.getNumActions());\n"
        "ETerrainEditor.paintIndex = 1;\n"
        "ETerrainEditor.autoMaterialLayer(-1000, 5000, 0, 90, 100);\n"
        "%smooth = new TerrainSmoothAction();\n"
        "%smooth.smooth(Flat, 0.5, 20);\n"
        "%smooth.addToManager(EUndoManager);\n"
        "echo(\"steps \" @ EUndoManager.getUndoCount() @ \" dirty \" @ ETerrainEditor.isDirty);\n"
        "echo(\"saved \" @ Flat.save(\"painted.ter\"));\n"
        "EUndoManager.undo();\n"
        "EUndoManager.undo();\n"
        "echo(\"restored \" @ Flat.save(\"restored.ter\"));\n"
        "ETerrainEditor.processAction(\"nope\");\n"
        "ETerrainEditor.reorderMaterial(-1, 0);\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"blocks 1 active 1", "brush 256 2 box raiseHeight of 19", "steps 2 dirty 1",
                             "saved 1", "restored 1",
                             "TerrainEditor::cProcessAction: invalid action name 'nope'."})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;

    // The painted file: every layer 1, the hill smoothed down.
    test::writeFile(folder / "read.py",
                    "import struct\n"
                    "data = open('painted.ter', 'rb').read()\n"
                    "version, n = struct.unpack_from('<BI', data, 0)\n"
                    "heights = struct.unpack_from('<%dH' % (n * n), data, 5)\n"
                    "layers = data[5 + 2 * n * n:5 + 3 * n * n]\n"
                    "print('layers', sorted(set(layers)), 'hill', heights[16 * n + 16] < 256, "
                    "'spread', heights[16 * n + 17] > 0)\n");
    const test::ProgramRun read = test::runCommand("cd '" + folder.string() + "' && python3 read.py");
    EXPECT_TRUE(test::hasLine(read.output, "layers [1] hill True spread True")) << read.output;
    EXPECT_EQ(terrainProgramBytes(folder / "restored.ter"), terrainProgramBytes(folder / "flat.ter"));
    fs::remove_all(folder);
}
