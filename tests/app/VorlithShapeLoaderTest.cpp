// A shape built from a scene tree, written as ".dts" and shown by the game
// program in an object view, as a player's folder would hold it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/shapeLoaderScene.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace
{
/// A white box of half-size 1 with material "loaderStone", built by the
/// loader and written to path.
bool writeLoadedBox(const fs::path& path)
{
    // Locals are destroyed in reverse order, so declaring the engine first keeps it alive until
    // the loader and the built shape are gone.
    test::ScriptEngine engine;
    test::SceneLoader loader;
    loader.top(new test::SceneNode("root"))->mesh(test::newBox("Crate2", 1.0f));
    // The material name is the link to the view script, whose Material has mapTo set to the same
    // "loaderStone"; change both together.
    loader.material(new test::SceneMaterial("loaderStone"));
    const std::unique_ptr<TSShape> shape = loader.build();
    if (!shape)
        return false;
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    // fopen does not create folders, and the art folder does not exist yet in a fresh test folder.
    fs::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and so that an error
    // while flushing counts as failure. The check for empty bytes is needed because writing 0 of 0
    // bytes would otherwise pass as success.
    return std::fclose(file) == 0 && written && !bytes.empty();
}
} // namespace

// The loader's shape is a ".dts" like any other: under a red light the box
// shows red, the corner stays the cleared background, and the program
// lists the engine's shape formats.
TEST(VorlithShapeLoader, ALoadedShapeShowsInAnObjectView)
{
    // Drawing needs a virtual display and reading the shot needs ImageMagick. Where either tool is
    // absent the test is skipped, not failed.
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    const fs::path folder = test::freshFolder("vorlith_loaded_shape");
    const fs::path library = fs::path(test::dataFolder()) / "shadergen" / "shaders";
    fs::create_directories(folder / "shaders");
    // The recursive option brings the shader subfolders along; without it only the files directly
    // in the library folder would be copied.
    fs::copy(library, folder / "shaders", fs::copy_options::recursive);
    ASSERT_TRUE(writeLoadedBox(folder / "art" / "crate.dts"));
    // The tabs between the formats become spaces so that the list can be compared as one plain
    // line. The material is white and the view's ambient black, so the box takes its colour from
    // the red light. The shot is scheduled at 800 ms and quit at 1500 ms, which leaves 700 ms to
    // draw and save the picture before the program ends.
    test::writeFile(
        folder / "view.cs",
        "$platform::timeManagerProcessInterval = 16;\n"
        "echo(\"formats [\" @ strreplace(getFormatExtensions(), \"\\t\", \" \") @ \"]\");\n"
        "echo(\"filters [\" @ getFormatFilters() @ \"]\");\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GuiCanvas(Canvas);\n"
        "new RenderPassManager(DiffuseRenderPassManager);\n"
        "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; "
        "processAddOrder = 0.5; });\n"
        "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
        "singleton Material(LoaderStone) { mapTo = \"loaderStone\"; diffuseColor[0] = \"1 1 1 1\"; };\n"
        "%content = new GuiControl(ViewPage) { extent = \"800 600\"; };\n"
        "%content.add(new GuiObjectView(CrateView) { position = \"0 0\"; extent = \"800 600\";\n"
        "   shapeFile = \"art/crate.dts\"; lightColor = \"1 0 0 1\"; lightAmbient = \"0 0 0 1\";\n"
        "   lightDirection = \"0 1 -1\"; });\n"
        "CrateView.setCamera(30, 0, 0, 6);\n"
        "Canvas.setContent(%content);\n"
        "echo(\"radius \" @ CrateView.getMyModelSphereRadius());\n"
        "function shot() { screenShot(\"view\", \"PNG\"); }\n"
        "schedule(800, 0, shot);\n"
        "schedule(1500, 0, quit);\n");
    // HOME points at the test folder, so the program's user folder, and the screenshot in it, is
    // created there and not in the real home. The quotes keep a path with spaces in one piece.
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "view.cs", "HOME='" + folder.string() + "' ");
    // A display that could not be started says nothing about the shape, so that case is skipped
    // before any result is checked.
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    // The space before the bracket comes from the tab that follows the last extension.
    EXPECT_TRUE(test::hasLine(run.output, "formats [*.dts *.dsq *.dae *.kmz ]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "filters [Quenor DTS|*.dts|Quenor DSQ|*.dsq|Collada|*.dae|Google Earth|*.kmz|]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;

    const fs::path png = folder / "My Games" / "Vorlith" / "view.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // In the 800 by 600 view the first point lies 30 pixels below the exact middle, on the box,
    // and the second lies near the upper left corner, outside it.
    const std::optional<std::array<std::uint8_t, 3>> centre = test::pixelAt(png, 400, 330);
    const std::optional<std::array<std::uint8_t, 3>> corner = test::pixelAt(png, 20, 20);
    // An empty result means that the pixel could not be read, and the checks below dereference
    // both.
    ASSERT_TRUE(centre && corner);
    EXPECT_GT((*centre)[0], 60) << int((*centre)[0]) << " " << int((*centre)[1]) << " " << int((*centre)[2]);
    // Beside the red light, the light manager's faint ambient (0.1).
    EXPECT_LE((*centre)[1], 32);
    // An ambient of 0.1 is about 26 of 255, so a limit of 32 leaves a little room for rounding
    // while still ruling out white or grey light.
    EXPECT_LE((*centre)[2], 32);
    // A picture filled with one colour, even red, would pass the checks above but fails here.
    EXPECT_NE(*corner, *centre);
    // Reached only when no ASSERT or skip has returned earlier; in those cases the folder stays on
    // disk.
    fs::remove_all(folder);
}
