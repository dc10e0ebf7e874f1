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
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
/// The GUI, a render pass with terrain, mesh and decal bins, and a local
/// connection that ghosts to its client and looks through "Eye". A script
/// adds its scene after this and calls startSession().
const char kRoadSession[] =
    "new GuiControlProfile(GuiDefaultProfile);\n"
    "new GuiControlProfile(GuiTooltipProfile);\n"
    "new GuiCanvas(Canvas);\n"
    "new RenderPassManager(DiffuseRenderPassManager);\n"
    "DiffuseRenderPassManager.addManager(new RenderTerrainMgr() { renderOrder = 0.4; processAddOrder = 0.4; "
    "});\n"
    "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; processAddOrder = 0.5; "
    "});\n"
    "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { binType = \"Decal\"; renderOrder = 0.81; "
    "processAddOrder = 0.81; });\n"
    "datablock MissionMarkerData(EyeData) {};\n"
    "function GameConnection::onConnect(%client) { %client.transmitDataBlocks(1); }\n"
    "function GameConnection::onDataBlocksDone(%client, %sequence)\n"
    "{\n"
    "   %client.activateGhosting();\n"
    "   %client.setControlObject(Eye);\n"
    "}\n"
    "function shot()\n"
    "{\n"
    "   screenShot(\"road\", \"PNG\");\n"
    "   echo(\"ghosts \" @ SceneClient.getCount());\n"
    "}\n"
    "function startSession()\n"
    "{\n"
    "   new GameConnection(SceneClient);\n"
    "   echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
    "   Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
    "   schedule(500, 0, waitForGhosts, 0);\n"
    "}\n"
    "// The terrain, level, zone, eye and road: then a few frames more.\n"
    "function waitForGhosts(%tries)\n"
    "{\n"
    "   if (SceneClient.getCount() >= 5 || %tries >= 100)\n"
    "   {\n"
    "      schedule(600, 0, shot);\n"
    "      schedule(1200, 0, quit);\n"
    "      return;\n"
    "   }\n"
    "   schedule(100, 0, waitForGhosts, %tries + 1);\n"
    "}\n"
    "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
    "new ShaderData(TerrainBlendShader) { DXVertexShaderFile = \"shaders/terrainBlendV.hlsl\";\n"
    "   DXPixelShaderFile = \"shaders/terrainBlendP.hlsl\"; pixVersion = 2.0;\n"
    "   samplerNames[0] = \"$layerTex\"; samplerNames[1] = \"$diffuseMap\"; };\n"
    "new TerrainMaterial(BlueLayer) { internalName = \"blueLayer\"; diffuseMap = \"blue\"; diffuseSize = 64; "
    "};\n"
    "singleton Material(RedRoad) { diffuseColor[0] = \"1 0 0 1\"; emissive[0] = true; };\n"
    "$Client::MissionFile = \"levels/road.mis\";\n"
    "%terrain = TerrainBlock::import(\"RoadTerrain\", \"height.png\", 1, 10, \"all.png\\tR\", "
    "\"blueLayer\");\n"
    "%terrain.setPosition(\"-128 -128 0\");\n"
    "new LevelInfo(RoadLevel) { ambientLightBlendPhase = 0; };\n"
    "new Zone(LitZone) { scale = \"400 400 200\"; useAmbientLightColor = true; ambientLightColor = \"1 1 1 "
    "1\"; };\n"
    "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 60\"; rotation = \"1 0 0 90\"; };\n";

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

std::string toolsMissing()
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        return "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        return "ImageMagick's convert is not installed: nothing writes the maps or reads the shot";
    return {};
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isRoadRed(const std::array<std::uint8_t, 3>& p)
{
    return p[0] >= 90 && p[1] <= 30 && p[2] <= 30;
}

bool isTerrainBlue(const std::array<std::uint8_t, 3>& p)
{
    return p[2] >= 60 && p[0] <= 30;
}
} // namespace

// Seen from 55 m above the ground with a 90 degree view, a metre is about
// 5.5 pixels: the road, 10 m wide along x through the centre, covers rows
// 273 to 327 from column 182 to 618.
TEST(VorlithDecalRoad, ARoadDrawnOnTheTerrainAndLoadedBackFromItsSavedGroup)
{
    if (const std::string missing = toolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_decal_road");
    const fs::path library = fs::path(test::dataFolder()) / "shadergen" / "shaders";
    fs::create_directories(folder / "shaders");
    fs::copy(library, folder / "shaders", fs::copy_options::recursive);
    fs::copy(fs::path(test::dataFolder()) / "terrain" / "shaders", folder / "shaders",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string at = "'" + folder.string() + "/";
    for (const std::string& command : {"convert -size 256x256 xc:gray50 " + at + "height.png'",
                                       "convert -size 256x256 xc:white " + at + "all.png'",
                                       "convert -size 16x16 xc:blue " + at + "blue.png'"})
        ASSERT_EQ(test::runCommand(command).status, 0) << command;

    const fs::path png = folder / "My Games" / "Vorlith" / "road.png";
    const std::string home = "HOME='" + folder.string() + "' ";
    test::writeFile(folder / "make.cs", std::string(kRoadSession) + kMakeRoad);
    const test::ProgramRun made = test::runOnVirtualDisplay(folder, "make.cs", home);
    if (const std::string reason = test::virtualDisplaySkipReason(made); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "nodes |")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "saved 1")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "ghosts 5")) << made.output;
    ASSERT_TRUE(fs::exists(png)) << made.output;

    const std::string saved = readText(folder / "roadGroup.cs");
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
            EXPECT_TRUE(isTerrainBlue(*pixel))
                << "terrain " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
    }

    fs::remove(png);
    test::writeFile(folder / "load.cs", std::string(kRoadSession) + kLoadRoad);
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
