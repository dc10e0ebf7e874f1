// A decal road as a level designer makes one: a script imports a flat
// terrain, defines a red material and a three-node road in "MissionGroup",
// ghosts both to its own local client, looks straight down on a virtual X
// display and takes a screenShot; ImageMagick reads the PNG. The group is
// saved, and a second run that executes the saved file instead of making
// the road draws the same picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "roadShotSupport.h"
#include "support/pngPixels.h"
#include "support/programRun.h"

namespace fs = std::filesystem;

namespace
{
/// The road's materials.
const char kDecalMaterials[] =
    "singleton Material(RedRoad) { diffuseColor[0] = \"1 0 0 1\"; emissive[0] = true; };\n";

/// Makes the road, saves the group and starts.
const char kMakeRoad[] = "new SimGroup(MissionGroup);\n"
                         "MissionGroup.add(new DecalRoad(Road) { material = RedRoad; textureLength = 10;\n"
                         "   Node = \"-40 0 0 10\"; Node = \"0 0 0 10\"; Node = \"40 0 0 10\"; });\n"
                         "echo(\"nodes \" @ Road.getFieldValue(\"node\") @ \"|\");\n"
                         "echo(\"saved \" @ MissionGroup.save(\"roadGroup.cs\"));\n"
                         "startSession();\n";

/// Loads the saved group instead.
const char kLoadRoad[] = "exec(\"roadGroup.cs\");\n"
                         "echo(\"loaded \" @ isObject(Road));\n"
                         "startSession();\n";

bool isRoadRed(const std::array<std::uint8_t, 3>& p)
{
    return p[0] >= 90 && p[1] <= 30 && p[2] <= 30;
}
} // namespace

// Seen from 55 m above the ground with a 90 degree view, a metre is about
// 5.5 pixels: the road, 10 m wide along x through the centre, covers rows
// 273 to 327 from column 182 to 618.
TEST(VorlithDecalRoad, ARoadDrawnOnTheTerrainAndLoadedBackFromItsSavedGroup)
{
    if (const std::string missing = test::roadShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::roadShotFolder("vorlith_decal_road");
    ASSERT_FALSE(folder.empty()) << "ImageMagick did not write the maps";

    const fs::path png = folder / "My Games" / "Vorlith" / "road.png";
    const std::string home = "HOME='" + folder.string() + "' ";
    test::writeFile(folder / "make.cs", test::roadShotSession("road", 5) +
                                            test::roadShotScene("road.mis", true) + kDecalMaterials +
                                            kMakeRoad);
    const test::ProgramRun made = test::runOnVirtualDisplay(folder, "make.cs", home);
    if (const std::string reason = test::virtualDisplaySkipReason(made); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "nodes |")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "saved 1")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "ghosts 5")) << made.output;
    ASSERT_TRUE(fs::exists(png)) << made.output;

    const std::string saved = test::fileBytes(folder / "roadGroup.cs");
    // Node heights are the terrain's (about 5 m), in file order.
    std::size_t from = 0;
    // Inside the group the road's lines are indented two levels.
    for (const char* start :
         {"\r\n      Node = \"-40.000000 0.000000 ", "\r\n      Node = \"0.000000 0.000000 ",
          "\r\n      Node = \"40.000000 0.000000 "})
    {
        const std::size_t found = saved.find(start, from);
        ASSERT_NE(found, std::string::npos) << start << "\n" << saved;
        const std::size_t end = saved.find("\r\n", found + 2);
        ASSERT_NE(end, std::string::npos);
        const std::string line = saved.substr(found + 2, end - found - 2);
        EXPECT_EQ(line.substr(line.size() - 12), " 10.000000\";") << line;
        from = end;
    }

    // Red along the road's centre, the terrain's blue beside it.
    std::array<std::array<std::uint8_t, 3>, 9> first{};
    const int points[9][2] = {{250, 300}, {400, 300}, {550, 300}, {400, 280}, {400, 320},
                              {400, 200}, {400, 400}, {250, 150}, {550, 450}};
    for (int i = 0; i < 9; ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel =
            test::pixelAt(png, points[i][0], points[i][1]);
        ASSERT_TRUE(pixel.has_value()) << i;
        first[i] = *pixel;
        if (i < 5)
            EXPECT_TRUE(isRoadRed(*pixel))
                << "road " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
        else
            EXPECT_TRUE(test::isTerrainBlue(*pixel))
                << "terrain " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
    }

    fs::remove(png);
    test::writeFile(folder / "load.cs", test::roadShotSession("road", 5) +
                                            test::roadShotScene("road.mis", true) + kDecalMaterials +
                                            kLoadRoad);
    const test::ProgramRun loaded = test::runOnVirtualDisplay(folder, "load.cs", home);
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "loaded 1")) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "ghosts 5")) << loaded.output;
    ASSERT_TRUE(fs::exists(png)) << loaded.output;
    for (int i = 0; i < 9; ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel =
            test::pixelAt(png, points[i][0], points[i][1]);
        ASSERT_TRUE(pixel.has_value()) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int((*pixel)[c]) - int(first[i][c])), 2) << i << " channel " << c;
    }
    fs::remove_all(folder);
}
