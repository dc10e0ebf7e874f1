// A mesh road as a level designer makes one: a script imports a flat
// terrain, defines a green top material and a three-node road 5 m above the
// ground in "MissionGroup", ghosts both to its own local client, looks
// straight down on a virtual X display and takes a screenShot; ImageMagick
// reads the PNG. The group is saved, and a second run that executes the
// saved file instead of making the road gives the same Node lines and the
// same picture.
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
const char kMeshMaterials[] =
    "singleton Material(GreenTop) { diffuseColor[0] = \"0 1 0 1\"; emissive[0] = true; };\n"
    "singleton Material(GreySide) { diffuseColor[0] = \"0.5 0.5 0.5 1\"; emissive[0] = true; };\n";

/// Makes the road, saves the group and starts.
const char kMakeMeshRoad[] =
    "new SimGroup(MissionGroup);\n"
    "MissionGroup.add(new MeshRoad(Road) { topMaterial = GreenTop; bottomMaterial = GreySide;\n"
    "   sideMaterial = GreySide; Node = \"-40 0 10 10 2 0 0 1\"; Node = \"0 0 10 10 2 0 0 1\";\n"
    "   Node = \"40 0 10 10 2 0 0 1\"; });\n"
    "echo(\"saved \" @ MissionGroup.save(\"meshRoadGroup.cs\"));\n"
    "startSession();\n";

/// Loads the saved group instead.
const char kLoadMeshRoad[] = "exec(\"meshRoadGroup.cs\");\n"
                             "echo(\"loaded \" @ isObject(Road));\n"
                             "echo(\"saved \" @ MissionGroup.save(\"meshRoadAgain.cs\"));\n"
                             "startSession();\n";

bool isRoadGreen(const std::array<std::uint8_t, 3>& p)
{
    return p[1] >= 90 && p[0] <= 30 && p[2] <= 30;
}
} // namespace

// Seen from 50 m above the road's top, a metre is about 6 pixels: the road,
// 10 m wide along x through the centre, covers rows 270 to 330 from column
// 158 to 642.
TEST(VorlithMeshRoad, ARoadAboveTheTerrainAndLoadedBackFromItsSavedGroup)
{
    if (const std::string missing = test::roadShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::roadShotFolder("vorlith_mesh_road");
    ASSERT_FALSE(folder.empty()) << "ImageMagick did not write the maps";

    const fs::path png = folder / "My Games" / "Vorlith" / "meshroad.png";
    const std::string home = "HOME='" + folder.string() + "' ";
    test::writeFile(folder / "make.cs", test::roadShotSession("meshroad", 5) +
                                            test::roadShotScene("meshRoad.mis", true) + kMeshMaterials +
                                            kMakeMeshRoad);
    const test::ProgramRun made = test::runOnVirtualDisplay(folder, "make.cs", home);
    if (const std::string reason = test::virtualDisplaySkipReason(made); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "saved 1")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "ghosts 5")) << made.output;
    ASSERT_TRUE(fs::exists(png)) << made.output;

    const std::string saved = test::fileBytes(folder / "meshRoadGroup.cs");
    // Inside the group the road's lines are indented two levels.
    EXPECT_EQ(test::savedNodeLines(saved), "Node = \"-40 0 10 10 2 0 0 1\";\nNode = \"0 0 10 10 2 0 0 1\";\n"
                                           "Node = \"40 0 10 10 2 0 0 1\";\n")
        << saved;
    EXPECT_NE(saved.find("\r\n      Node = \"-40 0 10 10 2 0 0 1\";\r\n"), std::string::npos) << saved;

    // Green along the road's top, the terrain's blue beside it.
    std::array<std::array<std::uint8_t, 3>, 9> first{};
    const int points[9][2] = {{200, 300}, {400, 300}, {600, 300}, {400, 282}, {400, 318},
                              {400, 180}, {400, 420}, {250, 120}, {550, 480}};
    for (int i = 0; i < 9; ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel =
            test::pixelAt(png, points[i][0], points[i][1]);
        ASSERT_TRUE(pixel.has_value()) << i;
        first[i] = *pixel;
        if (i < 5)
            EXPECT_TRUE(isRoadGreen(*pixel))
                << "road " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
        else
            EXPECT_TRUE(test::isTerrainBlue(*pixel))
                << "terrain " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
    }

    fs::remove(png);
    test::writeFile(folder / "load.cs", test::roadShotSession("meshroad", 5) +
                                            test::roadShotScene("meshRoad.mis", true) + kMeshMaterials +
                                            kLoadMeshRoad);
    const test::ProgramRun loaded = test::runOnVirtualDisplay(folder, "load.cs", home);
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "loaded 1")) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "ghosts 5")) << loaded.output;
    EXPECT_EQ(test::savedNodeLines(test::fileBytes(folder / "meshRoadAgain.cs")),
              test::savedNodeLines(saved));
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
