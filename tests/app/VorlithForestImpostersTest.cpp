// The fir the game ships, planted from a level's script in a copy of the
// game folder and drawn on a virtual X display: the first load takes its
// imposter pictures (those of the first row upright, the fir narrowing
// towards its top, with normals that turn over its surface), and the firs
// far off are drawn from them, looking like the near ones.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// A row of firs across the view 60 m off, where they are drawn from their
// pictures, on the showcase's terrain under a sun.
constexpr const char* kFirsLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(FirsInfo) { visibleDistance = 800; canvasClearColor = "200 220 255 255"; ambientLightBlendPhase = 0; };
   new Sun(FirsSun) { azimuth = 200; elevation = 45; color = "0.6 0.6 0.55 1"; ambient = "0.35 0.35 0.4 1"; castShadows = false; };
   new TerrainBlock(FirsTerrain) { terrainFile = "levels/showcase/showcase.ter"; squareSize = 2;
      position = "-256 -256 -0.98824"; };
   new Forest(Firs) { dataFile = "levels/showcase/showcase.forest"; };
   new WayPoint(LevelCamera) { dataBlock = FirsEyeData; position = "0 0 2"; rotation = "1 0 0 -2"; };
};
)";

constexpr const char* kFirsSetup = R"($TSLastDetail::dumpImposters = 1;
datablock MissionMarkerData(FirsEyeData) {};
new TerrainMaterial(FirsGrass) { internalName = "grass"; diffuseMap = "art/terrain/grass"; diffuseSize = 16; };
new TerrainMaterial(FirsRock) { internalName = "rock"; diffuseMap = "art/terrain/rock"; diffuseSize = 16; };
singleton Material(FirsGrassSurface) { mapTo = "grass"; diffuseMap[0] = "art/terrain/grass"; };
singleton Material(FirsRockSurface) { mapTo = "rock"; diffuseMap[0] = "art/terrain/rock"; };
function onLevelLoaded()
{
   Firs.clear();
   for (%i = 0; %i < 9; %i++)
      Firs.addItem(FirTree, -40 + %i * 10 SPC "60 0", "0 0 1" SPC %i * 50, 1);
   echo("firs planted " @ Firs.isDirty());
}
)";

struct FirImage
{
    test::RgbImage rgb;
    std::array<int, 3> at(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * std::size_t(rgb.width) + std::size_t(x)) * 3;
        return {std::uint8_t(rgb.rgb[i]), std::uint8_t(rgb.rgb[i + 1]), std::uint8_t(rgb.rgb[i + 2])};
    }
};

/// The fir's needles: darker green than the grass around them.
bool firNeedles(const std::array<int, 3>& p)
{
    return p[1] > p[0] + 15 && p[1] > p[2] + 5 && p[1] < 110;
}
} // namespace

TEST(VorlithForestImposters, FarFirsAreDrawnFromUprightPicturesOfTheFir)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the pictures cannot be read";
    const test::TempFolder folder(test::builtGameCopy("vorlith_forest_imposters"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(folder / "levels" / "firs.mis", kFirsLevel);
    fs::create_directories(folder / "levels" / "firs");
    test::writeFile(folder / "levels" / "firs" / "firs.cs", kFirsSetup);
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "main.cs -level firs -lighting basic -frames 20 -shot firs",
                                  "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "firs planted 1")) << run.output;

    // The pictures: 8 columns of 5 rows of 64 pixels; row 0 sees the fir
    // from its side, 20 degrees below its centre, upright.
    const fs::path trees = folder / "art" / "shapes" / "trees";
    const std::optional<test::RgbImage> colours = test::readRgbImage(trees / "fir.dts.imposter.png");
    const std::optional<test::RgbImage> normals = test::readRgbImage(trees / "fir.dts.imposter_normals.png");
    ASSERT_TRUE(colours && normals) << run.output;
    const test::ProgramRun alpha = test::runCommand("convert '" + (trees / "fir.dts.imposter.png").string() +
                                                    "' -alpha extract -depth 8 gray:-");
    ASSERT_EQ(alpha.output.size(), std::size_t(colours->width) * std::size_t(colours->height))
        << alpha.output;
    const auto opaque = [&](int x, int y) {
        return std::uint8_t(alpha.output[std::size_t(y) * std::size_t(colours->width) + std::size_t(x)]) >=
               85;
    };
    const FirImage normal{*normals};
    for (int column = 0; column < 8; ++column)
    {
        // The widths of the fir at two heights of the picture (row 0 of a
        // picture is its top): wider low down than high up.
        const int x0 = column * 64, y0 = 0;
        const auto widthAt = [&](int y)
        {
            int width = 0;
            for (int x = x0; x < x0 + 64; ++x)
                width += opaque(x, y0 + y);
            return width;
        };
        const int high = widthAt(14), low = widthAt(34);
        EXPECT_GT(low, 10) << column;
        EXPECT_GT(low, high + 6) << column << ": " << high << " at the top, " << low << " low down";
        // Its normals turn round it: their part to the right (red, kept as
        // (1 + t) / 2) runs through many shades across the fir, and they
        // lean up off the needles' slopes (green, kept as (1 - t) / 2).
        std::set<int> rights;
        int leaningUp = 0;
        for (int y = y0; y < y0 + 64; ++y)
            for (int x = x0; x < x0 + 64; ++x)
                if (opaque(x, y))
                {
                    rights.insert(normal.at(x, y)[0] / 16);
                    leaningUp += normal.at(x, y)[1] < 105;
                }
        EXPECT_GE(rights.size(), 8u) << column;
        EXPECT_GT(leaningUp, 50) << column;
    }

    // The shot: the firs stand in a row across the view, drawn from their
    // pictures: needles in the rows about the horizon, fewer towards the
    // firs' tops than low down, as a fir narrows.
    const std::optional<test::RgbImage> shot =
        test::readRgbImage(folder / "My Games" / "Vorlith" / "firs.png");
    ASSERT_TRUE(shot && shot->width == 800 && shot->height == 600) << run.output;
    const FirImage view{*shot};
    std::vector<int> rows;
    for (int y = 0; y < 600; ++y)
    {
        int count = 0;
        for (int x = 0; x < 800; ++x)
            count += firNeedles(view.at(x, y));
        if (count > 0)
            rows.push_back(count);
    }
    ASSERT_GE(rows.size(), 12u) << run.output;
    int total = 0, top = 0, bottom = 0;
    const std::size_t third = rows.size() / 3;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        total += rows[i];
        top += i < third ? rows[i] : 0;
        bottom += i >= rows.size() - third ? rows[i] : 0;
    }
    EXPECT_GT(total, 1000) << total;
    EXPECT_LT(top * 2, bottom) << top << " needle pixels in the top third, " << bottom
                               << " in the bottom one";
}
