// A start of the program loads no COLLADA document library: a script that
// never reads a document runs without it, and the first document read loads
// it and reads the document as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
/// A document of one node holding a box of twelve triangles.
std::string boxDocument()
{
    std::string positions, corners;
    // The three low bits of k are the x, y and z of a corner, so the loop gives the eight corners
    // of a unit cube; k = 5 writes "1 0 1 ". That makes 24 numbers, which the array's count of 24
    // and the accessor's count of 8 and stride of 3 must match.
    for (int k = 0; k < 8; ++k)
        positions +=
            std::to_string(k & 1) + " " + std::to_string((k >> 1) & 1) + " " + std::to_string(k >> 2) + " ";
    // Each step writes one triangle of three successive corner indices, wrapped at 8 so that none
    // points past the last corner: k = 7 gives "7 0 1 ". Steps 8 to 11 repeat the first four
    // triangles, as the test needs twelve to be counted, not a closed surface.
    for (int k = 0; k < 12; ++k)
        corners += std::to_string(k % 8) + " " + std::to_string((k + 1) % 8) + " " +
                   std::to_string((k + 2) % 8) + " ";
    return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array "
           "id=\"pa\" count=\"24\">" +
           positions +
           "</float_array><technique_common><accessor source=\"#pa\" count=\"8\" stride=\"3\"><param "
           "name=\"X\" "
           "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
           "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/>"
           "</vertices><triangles count=\"12\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" +
           corners +
           "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene "
           "id=\"s\"><node id=\"Box\" name=\"Box\"><instance_geometry url=\"#g\"/></node></visual_scene>"
           "</library_visual_scenes></COLLADA>";
}
} // namespace

TEST(VorlithColladaModule, TheDocumentLibraryLoadsAtTheFirstDocumentRead)
{
    const std::filesystem::path folder = test::freshFolder("collada_module");
    test::writeFile(folder / "box.dae", boxDocument());
    test::writeFile(folder / "plain.cs", "echo(\"plain \" @ 6 * 7);\n");
    // The tree must exist before the call, which leaves its counts in fields of the tree for the
    // same echo to read.
    test::writeFile(folder / "import.cs",
                    "new GuiControlProfile(GuiDefaultProfile);\nnew GuiControlProfile(GuiTooltipProfile);\n"
                    "new GuiTreeViewCtrl(ImportTree);\n"
                    "echo(\"summary \" @ enumColladaForImport(\"box.dae\", ImportTree) SPC "
                    "ImportTree._nodeCount SPC ImportTree._polygonCount);\n");
    // The loader names every library it loads.
    const test::ProgramRun plain =
        test::runProgram(folder, "plain.cs", "SDL_VIDEODRIVER=dummy LD_DEBUG=files ");
    EXPECT_EQ(plain.status, 0) << plain.output;
    // The script's own line is required as well, since a run that stopped early would name no
    // library either.
    EXPECT_NE(plain.output.find("\nplain 42\n"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("libcollada-dom"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("libquenor_collada"), std::string::npos) << plain.output;

    const test::ProgramRun import =
        test::runProgram(folder, "import.cs", "SDL_VIDEODRIVER=dummy LD_DEBUG=files ");
    EXPECT_EQ(import.status, 0) << import.output;
    // The call returns 1, then come one node and twelve polygons.
    EXPECT_NE(import.output.find("\nsummary 1 1 12\n"), std::string::npos) << import.output;
    // Finding the name here shows that the loader's messages do reach the output, which gives the
    // absence checked above its meaning.
    EXPECT_NE(import.output.find("libcollada-dom"), std::string::npos) << import.output;
    std::filesystem::remove_all(folder);
}
