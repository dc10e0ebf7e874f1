// The shape editor's preview run by the game program as a user would: a
// shape is shown lit in the middle of the view, its detail counted, and
// exported as COLLADA for pycollada and assimp to read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace
{
// Drives the shape preview control in the running program on a virtual X display and judges it by
// the files and lines it leaves behind. One test shows a sample box, exports it, and has two
// outside readers count the triangles of the export. The other two share a helper that shows the
// shipped crate under a given light manager and compares mean colours of the screenshot with the
// crate's own picture. Missing tools or a missing display skip a test instead of failing it.
const char kCountTriangles[] = R"PY(
import sys, collada
d = collada.Collada(sys.argv[1])
print("nodes", len(d.scene.nodes))
print("triangles", sum(len(p) for g in d.geometries for p in g.primitives))
)PY";

/// The number after "Faces:" in assimp's report of a file; -1 without one.
int assimpFaces(const fs::path& file)
{
    const test::ProgramRun info = test::runCommand("assimp info '" + file.string() + "' 2>&1");
    const std::size_t at = info.output.find("Faces:");
    // The 6 is the length of "Faces:", and atoi skips the blanks before the number.
    return at == std::string::npos ? -1 : std::atoi(info.output.c_str() + at + 6);
}
} // namespace

TEST(VorlithShapePreview, AShapeShowsLitAndExportsAsCollada)
{
    // Both tool checks come before the folder is made, so a skip here leaves nothing on disk.
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    const fs::path folder = test::freshFolder("vorlith_shape_preview");
    const fs::path library = fs::path(test::dataFolder()) / "shadergen" / "shaders";
    fs::create_directories(folder / "shaders");
    fs::copy(library, folder / "shaders", fs::copy_options::recursive);
    fs::create_directories(folder / "art");
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "art" / "box.dts").string()));

    // Timers space out the work: at 600 ms the polygon count is echoed and the shape exported, at
    // 900 ms the shot is taken, and at 1600 ms the program quits. The missing model is tried
    // first, so the box also shows that a failed setModel does not spoil the next one.
    test::writeFile(
        folder / "preview.cs",
        "$platform::timeManagerProcessInterval = 16;\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GizmoProfile(PreviewGizmos);\n"
        "new GuiCanvas(Canvas);\n"
        "new RenderPassManager(DiffuseRenderPassManager);\n"
        "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; processAddOrder = 0.5; });\n"
        "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
        "singleton Material(BoxStone) { mapTo = \"stone\"; diffuseColor[0] = \"1 1 1 1\"; };\n"
        "%content = new GuiControl(PreviewPage) { extent = \"800 600\"; };\n"
        "%content.add(new GuiShapeEdPreview(Preview) { position = \"0 0\"; extent = \"800 600\";\n"
        "   gizmoProfile = PreviewGizmos; renderGrid = false; sunAngleX = 60; });\n"
        "Canvas.setContent(%content);\n"
        "echo(\"missing \" @ Preview.setModel(\"art/nothing.dts\"));\n"
        "echo(\"model \" @ Preview.setModel(\"art/box.dts\"));\n"
        "Preview.orbitDist = 6;\n"
        "function counts() { echo(\"polys \" @ Preview.detailPolys); Preview.exportToCollada(\"out.dae\"); }\n"
        "function shot() { screenShot(\"preview\", \"PNG\"); }\n"
        "schedule(600, 0, counts);\n"
        "schedule(900, 0, shot);\n"
        "schedule(1600, 0, quit);\n");
    // HOME points into the test folder, which is why the screenshot is looked for under "My Games"
    // there.
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, "preview.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "missing 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "model 1")) << run.output;
    // The leading newline ties the match to the start of a line. It counts among the 7 characters
    // skipped below to reach the number.
    const std::size_t polys = run.output.find("\npolys ");
    // Fatal, because npos + 7 would wrap round to a small offset and atoi would read some other
    // text.
    ASSERT_NE(polys, std::string::npos) << run.output;
    EXPECT_GT(std::atoi(run.output.c_str() + polys + 7), 0) << run.output;

    // The export reads back with the box's triangles.
    const fs::path exported = folder / "out.dae";
    ASSERT_TRUE(fs::exists(exported)) << run.output;
    test::writeFile(folder / "count.py", kCountTriangles);
    // With 2>&1 a Python traceback ends up in the output, and so in the failure messages.
    const test::ProgramRun counted = test::runCommand("/usr/bin/python3 '" + (folder / "count.py").string() + "' '" +
                                                      exported.string() + "' 2>&1");
    EXPECT_EQ(counted.status, 0) << counted.output;
    EXPECT_TRUE(test::hasLine(counted.output, "nodes 1")) << counted.output;
    const std::size_t at = counted.output.find("triangles ");
    ASSERT_NE(at, std::string::npos) << counted.output;
    const int triangles = std::atoi(counted.output.c_str() + at + 10);
    EXPECT_GT(triangles, 0);
    // Two independent readers have to agree on the count; the -1 of a report without "Faces:" can
    // never match it.
    EXPECT_EQ(assimpFaces(exported), triangles);

    // Lit box pixels in the middle, the background in a corner.
    const fs::path png = folder / "My Games" / "Vorlith" / "preview.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    const std::optional<std::array<std::uint8_t, 3>> centre = test::pixelAt(png, 400, 300);
    const std::optional<std::array<std::uint8_t, 3>> corner = test::pixelAt(png, 10, 10);
    // Both optionals are dereferenced below, so an unreadable pixel has to end the test here.
    ASSERT_TRUE(centre && corner);
    EXPECT_NE(*corner, *centre);
    // The sum of the three channels keeps a black or nearly black box from passing: 20 20 20 adds
    // up to 60 and fails.
    EXPECT_GT(int((*centre)[0]) + int((*centre)[1]) + int((*centre)[2]), 60);
    fs::remove_all(folder);
}

// The shipped crate in a preview on a panel, through the game's own
// start-up (its render passes, its profiles) and no level: the crate is
// lit by the preview's own sun, its ambient light included (the scene has
// none of its own), and the panel's colour shows round it.
namespace
{
/// The mean red, green and blue of a square of the image.
std::array<int, 3> meanOf(const test::RgbImage& image, int x0, int y0, int size)
{
    // The square has to lie inside the image and size has to be above zero, as neither is checked
    // here.
    std::array<long, 3> sum{0, 0, 0};
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += static_cast<std::uint8_t>(image.rgb[(std::size_t(y) * image.width + x) * 3 + c]);
    const long count = long(size) * size;
    return {int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
}

// Returns void because the ASSERT and GTEST_SKIP macros leave with a plain return. The lighting
// name goes into both the folder name and the command line, so the two runs do not share a folder.
void checkShippedCrate(const std::string& lighting)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    const fs::path folder = test::builtGameCopy("vorlith_crate_preview_" + lighting);
    // fitToShape has to come before the doubling of orbitDist, which moves the eye back so that
    // panel shows round the crate. The shot at 1500 ms normally leads to quit 500 ms later; the
    // 60000 ms timer ends a run that never gets that far.
    test::writeFile(
        folder / "preview_play.cs",
        "$platform::timeManagerProcessInterval = 16;\n"
        "new GizmoProfile(CratePreviewGizmos);\n"
        "new GuiControlProfile(CratePanelProfile) { opaque = true; fillColor = \"30 60 90 255\"; };\n"
        "%panel = new GuiControl(CratePanel) { profile = CratePanelProfile; extent = \"800 600\"; };\n"
        "%panel.add(new GuiShapeEdPreview(CratePreview) { position = \"0 0\"; extent = \"800 600\";\n"
        "   gizmoProfile = CratePreviewGizmos; renderGrid = false; });\n"
        "Canvas.setContent(%panel);\n"
        "echo(\"model \" @ CratePreview.setModel(\"art/shapes/crate.dts\"));\n"
        "CratePreview.fitToShape();\n"
        "CratePreview.orbitDist = CratePreview.orbitDist * 2;\n"
        "echo(\"lighting \" @ getActiveLightManager());\n"
        "function crateShot() { screenShot(\"crate\", \"PNG\"); schedule(500, 0, quit); }\n"
        "schedule(1500, 0, crateShot);\n"
        "schedule(60000, 0, quit);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "main.cs -lighting " + lighting + " -play preview_play.cs",
                                  "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << reason;
    }
    EXPECT_TRUE(test::hasLine(run.output, "model 1")) << run.output;
    const std::optional<test::RgbImage> shot =
        test::readRgbImage(folder / "My Games" / "Vorlith" / "crate.png");
    // The sample positions below are fixed pixels, so they mean something only in an 800 by 600
    // shot.
    ASSERT_TRUE(shot && shot->width == 800 && shot->height == 600) << run.output;
    const std::optional<test::RgbImage> picture =
        test::readRgbImage(fs::path(test::builtGameFolder()) / "art" / "shapes" / "crate.png");
    ASSERT_TRUE(picture);
    // The middle of the picture serves as the reference: for 256 by 256 it is the square from 64
    // to 191 both ways.
    const std::array<int, 3> wood =
        meanOf(*picture, picture->width / 4, picture->height / 4, picture->width / 2);

    // The panel round the crate, and wood on both faces in sight: the one
    // turned from the sun has the sun's ambient light.
    EXPECT_EQ(meanOf(*shot, 0, 0, 8), (std::array<int, 3>{30, 60, 90}));
    // The two squares cover columns 330 to 369 and 420 to 459, one on each side of the view's
    // centre at 400.
    for (const int x : {330, 420})
    {
        SCOPED_TRACE(x);
        const std::array<int, 3> face = meanOf(*shot, x, 280, 40);
        // A fifth is a low bar for the shaded face: with a mean red of 150 in the picture,
        // anything above 30 passes.
        EXPECT_GT(face[0], wood[0] / 5) << face[0] << " " << face[1] << " " << face[2];
        // Bare panel fails here, as its red of 30 is not above its blue of 90 plus 10.
        EXPECT_GT(face[0], face[2] + 10) << "the wood's hue";
    }
    fs::remove_all(folder);
}
} // namespace

TEST(VorlithShapePreview, TheShippedCrateIsLitByThePreviewsSunUnderAdvancedLighting)
{
    checkShippedCrate("advanced");
}

TEST(VorlithShapePreview, TheShippedCrateIsLitByThePreviewsSunUnderBasicLighting)
{
    checkShippedCrate("basic");
}
