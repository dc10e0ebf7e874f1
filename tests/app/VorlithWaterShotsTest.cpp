// Water in the running program: a script places a water block under an eye
// that looks straight down, with a red box above the eye, and shoots the
// view on a virtual X display; the pixels ImageMagick reads back show the
// block's tint, the box in its reflection and the clear colour beside it.
// Moved into the water under basic lighting, the view is one tint of the
// block's underwater colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "roadShotSupport.h"
#include "shotWaits.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
/// The GUI, a render pass with a mesh, an object and a water bin, the
/// reflection module's manager, and a local connection that ghosts the
/// scene and looks through the waypoint "Eye".
const std::string kWaterSession = std::string(test::kShotWaits) +
    "$platform::timeManagerProcessInterval = 16;\n"
    "new GuiControlProfile(GuiDefaultProfile);\n"
    "new GuiControlProfile(GuiTooltipProfile);\n"
    "new GuiCanvas(Canvas);\n"
    "new RenderPassManager(DiffuseRenderPassManager);\n"
    "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; processAddOrder = 0.5; "
    "});\n"
    "DiffuseRenderPassManager.addManager(new RenderObjectMgr() { binType = \"Object\"; renderOrder = 0.6; "
    "processAddOrder = 0.6; });\n"
    "DiffuseRenderPassManager.addManager(new RenderObjectMgr() { binType = \"Water\"; renderOrder = 1.2; "
    "processAddOrder = 1.2; });\n"
    "datablock MissionMarkerData(EyeData) {};\n"
    "function GameConnection::onConnect(%client) { %client.transmitDataBlocks(1); }\n"
    "function GameConnection::onDataBlocksDone(%client, %sequence)\n"
    "{\n"
    "   %client.activateGhosting();\n"
    "   %client.setControlObject(Eye);\n"
    "}\n"
    "function startSession(%shots)\n"
    "{\n"
    "   new GameConnection(SceneClient);\n"
    "   echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
    "   Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
    "   whenGhosted(SceneClient, 3, shotAbove);\n"
    "}\n"
    "function shotAbove()\n"
    "{\n"
    "   screenShot(\"above\", \"PNG\");\n"
    "   echo(\"ghosts \" @ SceneClient.getCount());\n"
    "   whenShotWritten(\"above.png\", dive);\n"
    "}\n"
    "// The eye moved under the surface on the server: the shot waits for its\n"
    "// ghost, which the view looks through, to arrive there.\n"
    "function dive()\n"
    "{\n"
    "   Eye.position = \"0 0 -1\";\n"
    "   whenTrue(eyeUnderwater, shotBelow);\n"
    "}\n"
    "function eyeUnderwater() { return VectorDist(SceneClient.getControlObject().getPosition(), \"0 0 -1\") < 0.01; }\n"
    "function shotBelow() { screenShot(\"below\", \"PNG\"); whenShotWritten(\"below.png\", quit); }\n";

std::optional<std::array<std::uint8_t, 3>> pixel(const fs::path& png, int x, int y)
{
    return test::pixelAt(png, x, y);
}

std::string describe(const std::optional<std::array<std::uint8_t, 3>>& p)
{
    return p ? std::to_string((*p)[0]) + " " + std::to_string((*p)[1]) + " " + std::to_string((*p)[2])
             : "none";
}
} // namespace

TEST(VorlithWaterShots, TheBlockTintsReflectsTheBoxAndTintsTheViewUnderwater)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    const fs::path folder = test::freshFolder("vorlith_water_shot");
    const fs::path library = fs::path(test::dataFolder()) / "shadergen" / "shaders";
    fs::create_directories(folder / "shaders");
    fs::copy(library, folder / "shaders", fs::copy_options::recursive);
    test::writeWaterTintShaders(folder);
    test::writeFile(
        folder / "water.cs",
        std::string(kWaterSession) + test::kWaterTintMaterials +
            "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
            "singleton Material(RedBox) { diffuseColor[0] = \"1 0 0 1\"; emissive[0] = true; };\n"
            "new WaterBlock(Pond) { position = \"0 0 0\"; scale = \"20 20 4\"; baseColor = \"0 0 200 255\";\n"
            "   underwaterColor = \"0 255 0 255\"; fullReflect = true; useOcclusionQuery = false;\n"
            "   reflectTexSize = 256; };\n"
            "new ConvexShape(Box) { material = RedBox; position = \"4 0 20\"; scale = \"4 4 1\"; };\n"
            "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 10\"; rotation = \"1 0 0 90\"; };\n"
            "startSession();\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "water.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "connect ''")) << run.output;

    const fs::path above = folder / "My Games" / "Vorlith" / "above.png";
    const fs::path below = folder / "My Games" / "Vorlith" / "below.png";
    ASSERT_TRUE(fs::exists(above)) << run.output;
    ASSERT_TRUE(fs::exists(below)) << run.output;
    // Seen from 10 m up the 20 m block covers the middle of the view (its
    // edges near x 100 and 700). The tint's blue is baseColor's; the red is
    // what the reflection holds there: the box's full red where the box
    // above the eye reflects (about x 420 to 460), the reflection's dark
    // clear colour elsewhere.
    struct Expected
    {
        const char* where;
        int x, y;
        int red, green, blue;
        int tolerance;
    };
    const Expected shotAbove[] = {
        {"on the water", 200, 300, 21, 0, 200, 24},
        {"on the water, top", 400, 120, 21, 0, 200, 24},
        {"the box reflected", 440, 300, 255, 0, 200, 16},
        {"beside the block", 760, 300, 255, 0, 255, 8},
        {"corner", 5, 5, 255, 0, 255, 8},
    };
    const Expected shotBelow[] = {{"centre", 400, 300, 0, 255, 0, 8},
                                  {"corner", 5, 5, 0, 255, 0, 8},
                                  {"far corner", 795, 595, 0, 255, 0, 8}};
    const auto check = [](const fs::path& png, const Expected* cases, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const Expected& c = cases[i];
            const std::optional<std::array<std::uint8_t, 3>> p = pixel(png, c.x, c.y);
            ASSERT_TRUE(p.has_value()) << c.where;
            EXPECT_LE(std::abs(int((*p)[0]) - c.red), c.tolerance) << c.where << ": " << describe(p);
            EXPECT_LE(std::abs(int((*p)[1]) - c.green), c.tolerance) << c.where << ": " << describe(p);
            EXPECT_LE(std::abs(int((*p)[2]) - c.blue), c.tolerance) << c.where << ": " << describe(p);
        }
    };
    check(above, shotAbove, std::size(shotAbove));
    check(below, shotBelow, std::size(shotBelow));
    fs::remove_all(folder);
}
