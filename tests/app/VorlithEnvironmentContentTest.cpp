// The environment's shipped shaders and materials as a designer uses them,
// in a copy of the game folder on a virtual X display under both lighting
// systems: a level of a sky box with its sun, a mesh road with the road
// editors' default materials, a pond and a sea under the terrain, drawn
// without a fault line, its sky the box's gradient, its road the default
// cobbles, its pond the shipped water and its sea, past the terrain, the
// sky it mirrors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// The showcase's terrain, a sky box and its sun, a mesh road across the
// view, a pond before it mirroring the scene and a sea below the ground,
// mirroring the sky's cube map past the terrain's edge, seen from 3 m up
// looking along the ground.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(SkyRoadInfo) { visibleDistance = 600; canvasClearColor = "255 0 255 255"; ambientLightBlendPhase = 0; };
   new SkyBox(SkyRoadSky) { material = SkyBoxMaterial; drawBottom = false; };
   new Sun(SkyRoadSun) { azimuth = 200; elevation = 50; color = "0.6 0.6 0.55 1"; ambient = "0.3 0.3 0.35 1";
      coronaMaterial = SunCoronaMaterial; castShadows = false; };
   new TerrainBlock(SkyRoadTerrain) { terrainFile = "levels/showcase/showcase.ter"; squareSize = 2;
      position = "-256 -256 -0.98824"; };
   new MeshRoad(SkyRoadRoad) { topMaterial = DefaultRoadMaterialTop; bottomMaterial = DefaultRoadMaterialOther;
      sideMaterial = DefaultRoadMaterialOther; Node = "-30 6 0.4 6 0.5 0 0 1"; Node = "30 6 0.4 6 0.5 0 0 1"; };
   new WaterBlock(SkyRoadPond) { position = "-2 -3.55 0.1"; scale = "7.2 6 1"; baseColor = "25 70 85 255";
      fullReflect = true; useOcclusionQuery = false; rippleTex = "art/water/ripples"; };
   new WaterPlane(SkyRoadSea) { position = "0 0 -3"; baseColor = "20 60 90 255"; cubemap = SkyBoxCubemap;
      rippleTex = "art/water/ripples"; };
   new WayPoint(LevelCamera) { dataBlock = SkyRoadEyeData; position = "0 -12 3"; rotation = "1 0 0 8"; };
};
)";

constexpr const char* kSetup = R"(datablock MissionMarkerData(SkyRoadEyeData) {};
new TerrainMaterial(SkyRoadGrass) { internalName = "grass"; diffuseMap = "art/terrain/grass"; diffuseSize = 16; };
new TerrainMaterial(SkyRoadRock) { internalName = "rock"; diffuseMap = "art/terrain/rock"; diffuseSize = 16; };
singleton Material(SkyRoadGrassSurface) { mapTo = "grass"; diffuseMap[0] = "art/terrain/grass"; };
singleton Material(SkyRoadRockSurface) { mapTo = "rock"; diffuseMap[0] = "art/terrain/rock"; };
)";

/// The lines of output that report a fault.
std::vector<std::string> faultLines(const std::string& output)
{
    static const char* const kMarks[] = {"rror",   "arning",          "ailed",     "nable to", "ould not",
                                         "issing", "Unknown command", "not found", "nvalid"};
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos)
            {
                found.push_back(line);
                break;
            }
    return found;
}

using Pixel = std::array<int, 3>;

struct Shot
{
    test::RgbImage image;
    Pixel at(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
        return {std::uint8_t(image.rgb[i]), std::uint8_t(image.rgb[i + 1]), std::uint8_t(image.rgb[i + 2])};
    }
    /// Pixels of the rectangle for which test holds.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y));
        return n;
    }
};
} // namespace

TEST(VorlithEnvironmentContent, TheShippedSkyBoxRoadAndWaterDrawInBothLightingSystems)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const test::TempFolder folder(test::builtGameCopy("vorlith_environment_content"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(folder / "levels" / "skyroad.mis", kLevel);
    fs::create_directories(folder / "levels" / "skyroad");
    test::writeFile(folder / "levels" / "skyroad" / "skyroad.cs", kSetup);
    for (const char* lighting : {"basic", "advanced"})
    {
        SCOPED_TRACE(lighting);
        const test::ProgramRun run = test::runOnVirtualDisplay(
            folder,
            std::string("main.cs -level skyroad -lighting ") + lighting + " -frames 30 -shot " + lighting,
            "HOME='" + folder.string() + "' ");
        if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
            GTEST_SKIP() << reason;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(faultLines(run.output), std::vector<std::string>()) << run.output;
        const std::optional<test::RgbImage> image =
            test::readRgbImage(folder / "My Games" / "Vorlith" / (std::string(lighting) + ".png"));
        ASSERT_TRUE(image && image->width == 800 && image->height == 600) << run.output;
        const Shot shot{*image};
        // The sky over the horizon is the box's blue gradient, lighter down
        // towards the horizon, never the clear colour's magenta.
        const Pixel high = shot.at(400, 20), low = shot.at(400, 200);
        EXPECT_GT(high[2], high[0] + 40) << high[0] << " " << high[1] << " " << high[2];
        EXPECT_GT(low[0] + low[1] + low[2], high[0] + high[1] + high[2]);
        EXPECT_EQ(
            shot.count(0, 0, 800, 250, [](const Pixel& p) { return p[0] > 200 && p[1] < 60 && p[2] > 200; }),
            0);
        // Past the terrain's edge the sea mirrors the sky's cube map, up to
        // the top of its skirt: nothing there is dark.
        EXPECT_EQ(
            shot.count(0, 200, 800, 260, [](const Pixel& p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }),
            0);
        // The road's grey cobbles cross the view below the horizon.
        const int cobbles = shot.count(
            0, 250, 800, 420,
            [](const Pixel& p) { return std::abs(p[0] - p[2]) < 40 && p[1] < p[0] + 25 && p[0] > 40; });
        EXPECT_GT(cobbles, 5000) << cobbles;
        // The pond before it shows the water, its body and the sky it
        // mirrors: bluer than the green ground around it.
        const int water = shot.count(150, 340, 450, 405,
                                     [](const Pixel& p) { return p[2] > p[0] + 20 && p[2] >= p[1] - 12; });
        EXPECT_GT(water, 12000) << water;
        EXPECT_EQ(shot.count(520, 340, 800, 405,
                             [](const Pixel& p) { return p[2] > p[0] + 20 && p[2] >= p[1] - 12; }),
                  0);
    }
}
