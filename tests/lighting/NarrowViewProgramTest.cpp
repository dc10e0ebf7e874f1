// A 3D view narrower than the canvas, as the level editor shows one beside
// its inspector: the game program draws a small level on OpenGL (a virtual
// X display, Mesa's llvmpipe) through a 540 x 600 view at x = 260 of the
// 800 x 600 canvas, under each lighting system. The sun casts shadows, so
// its shadow maps are drawn into targets of their own before the scene;
// every pass after them (the advanced lighting's deferred ones among them)
// must still draw into the view, and the glow be added where it was drawn.
// The red crate shows at the point the view projects it to and nowhere
// else, and the blue lamp's light on the grey ground where the view
// projects the ground under it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/shotWrittenScript.h"
#include "support/tempFolder.h"

namespace narrow_view
{
namespace fs = std::filesystem;

constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { visibleDistance = 200; canvasClearColor = "0 0 0 255"; };
   new Sun(NarrowSun) { azimuth = 200; elevation = 60; color = "0.6 0.6 0.6 1"; ambient = "0.3 0.3 0.3 1";
      castShadows = true; };
   new TSStatic(NarrowGround) { shapeName = "art/shapes/pillar.dts"; position = "0 0 -0.2"; scale = "30 30 0.1"; };
   new TSStatic(NarrowCrate) { shapeName = "art/shapes/crate.dts"; position = "-2 0 0"; scale = "2 2 2"; };
   new PointLight(NarrowLamp) { position = "3 1 0.6"; radius = 3; color = "0 0.2 1 1"; brightness = 3;
      castShadows = false; };
   new WayPoint(LevelCamera) { dataBlock = NarrowEyeData; position = "0 -12 12"; rotation = "1 0 0 45"; };
};
)";

// The crate all red and glowing (the glow bin draws it into a buffer of its
// own, which its effect adds to the picture), the ground (the pillar's
// stone) plain grey: pixels tell them apart by colour alone.
constexpr const char* kLevelSetUp = R"(datablock MissionMarkerData(NarrowEyeData) {};
singleton Material(NarrowCrateRed) { mapTo = "crate"; diffuseColor[0] = "1 0 0 1"; glow[0] = true; };
singleton Material(NarrowGroundGrey) { mapTo = "stone"; diffuseColor[0] = "0.6 0.6 0.6 1"; };
)";

const std::string kPlay = std::string("$platform::timeManagerProcessInterval = 16;\n") +
                          test::kWhenShotWritten +
                          R"(
function narrowWait(%tries)
{
   %control = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   if (!isObject(%control) && %tries < 1200)
      return schedule(50, 0, narrowWait, %tries + 1);
   %page = new GuiControl(NarrowPage) { extent = "800 600"; };
   %page.add(new GameTSCtrl(NarrowView) { position = "260 0"; extent = "540 600"; });
   Canvas.setContent(%page);
   // A few frames, so the shadow maps and the light buffer are drawn first.
   schedule(1500, 0, narrowShot);
}
function narrowPoint(%name, %position)
{
   %p = NarrowView.project(%position);
   echo(%name @ " " @ mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1)));
}
function narrowShot()
{
   narrowPoint("crate", VectorAdd(NarrowCrate.position, "0 0 0.5"));
   narrowPoint("lit", "3 1 0");
   narrowPoint("dark", "-2 -4 0");
   echo("lighting " @ getActiveLightManager());
   screenShot("narrow", "PNG");
   whenShotWritten("narrow.png", quit);
}
schedule(60000, 0, quit);
narrowWait(0);
)";

using Rgb = std::array<int, 3>;

Rgb colourAt(const fs::path& png, const std::vector<int>& point)
{
    const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, point[0], point[1]);
    if (!pixel)
        return Rgb{-1, -1, -1};
    return Rgb{(*pixel)[0], (*pixel)[1], (*pixel)[2]};
}

/// The two numbers after "<name> " on an output line; empty without one.
std::vector<int> pointAfter(const std::string& output, const std::string& name)
{
    const std::size_t at = ("\n" + output).find("\n" + name + " ");
    if (at == std::string::npos)
        return {};
    int x = 0;
    int y = 0;
    if (std::sscanf(output.c_str() + at + name.size() + 1, "%d %d", &x, &y) != 2)
        return {};
    return {x, y};
}

/// The level drawn through the narrow view under the lighting named
/// ("advanced" or "basic"; the manager's name is what the run reports).
void checkNarrowView(const std::string& lighting, const std::string& managerName)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    const fs::path folder = test::builtGameCopy("vorlith_narrow_view_" + lighting);
    test::writeFile(folder / "levels" / "narrow.mis", kLevel);
    test::writeFile(folder / "levels" / "narrow" / "narrow.cs", kLevelSetUp);
    test::writeFile(folder / "narrow_play.cs", kPlay);
    const test::ProgramRun run = test::runOnVirtualDisplay(
        folder, "main.cs -level narrow -lighting " + lighting + " -play narrow_play.cs",
        "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << reason;
    }
    ASSERT_TRUE(test::hasLine(run.output, "lighting " + managerName)) << run.output;
    const std::vector<int> crate = pointAfter(run.output, "crate");
    const std::vector<int> lit = pointAfter(run.output, "lit");
    const std::vector<int> dark = pointAfter(run.output, "dark");
    ASSERT_EQ(crate.size(), 2u) << run.output;
    ASSERT_EQ(lit.size(), 2u) << run.output;
    ASSERT_EQ(dark.size(), 2u) << run.output;
    // The points lie well inside the view, away from where a picture
    // stretched over the whole canvas would put them.
    EXPECT_GT(crate[0], 300);
    EXPECT_LT(lit[0], 780);
    const fs::path png = folder / "My Games" / "Vorlith" / "narrow.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;

    const Rgb atCrate = colourAt(png, crate);
    EXPECT_GT(atCrate[0], atCrate[1] + 40) << atCrate[0] << " " << atCrate[1] << " " << atCrate[2];
    EXPECT_GT(atCrate[0], atCrate[2] + 40) << atCrate[0] << " " << atCrate[1] << " " << atCrate[2];
    // Red is only about the crate: neither the picture nor its glow was
    // drawn stretched over the whole canvas or squeezed into the view.
    const std::optional<test::RgbImage> image = test::readRgbImage(png);
    ASSERT_TRUE(image && image->width == 800 && image->height == 600);
    int redNear = 0;
    int redElsewhere = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const std::size_t at = (std::size_t(y) * 800 + std::size_t(x)) * 3;
            const int r = static_cast<std::uint8_t>(image->rgb[at]);
            const int g = static_cast<std::uint8_t>(image->rgb[at + 1]);
            const int b = static_cast<std::uint8_t>(image->rgb[at + 2]);
            if (r <= g + 40 || r <= b + 40)
                continue;
            if (std::abs(x - crate[0]) < 60 && std::abs(y - crate[1]) < 60)
                ++redNear;
            else
                ++redElsewhere;
        }
    EXPECT_GT(redNear, 100);
    EXPECT_EQ(redElsewhere, 0);

    // The lamp's blue on the ground under it, none where it does not reach;
    // the panel beside the view keeps the canvas's black.
    const Rgb atLit = colourAt(png, lit);
    const Rgb atDark = colourAt(png, dark);
    EXPECT_GT(atLit[2], atLit[0] + 30) << atLit[0] << " " << atLit[1] << " " << atLit[2];
    EXPECT_LT(std::abs(atDark[2] - atDark[0]), 20) << atDark[0] << " " << atDark[1] << " " << atDark[2];
    EXPECT_GT(atDark[0], 40) << "the ground is lit by the sun";
    const Rgb atPanel = colourAt(png, {100, 300});
    EXPECT_LT(atPanel[0] + atPanel[1] + atPanel[2], 30);
    fs::remove_all(folder);
}
} // namespace narrow_view

TEST(NarrowViewProgram, UnderAdvancedLightingObjectsAndLightsShowWhereTheViewProjectsThem)
{
    narrow_view::checkNarrowView("advanced", "Advanced Lighting");
}

TEST(NarrowViewProgram, UnderBasicLightingObjectsAndLightsShowWhereTheViewProjectsThem)
{
    narrow_view::checkNarrowView("basic", "Basic Lighting");
}
