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
/// The GUI, a render pass with terrain and mesh bins, and a local
/// connection that ghosts to its client and looks through "Eye". A script
/// adds its scene after this and calls startSession().
const char kMeshRoadSession[] =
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
    "   screenShot(\"meshroad\", \"PNG\");\n"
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
    "singleton Material(GreenTop) { diffuseColor[0] = \"0 1 0 1\"; emissive[0] = true; };\n"
    "singleton Material(GreySide) { diffuseColor[0] = \"0.5 0.5 0.5 1\"; emissive[0] = true; };\n"
    "$Client::MissionFile = \"levels/meshRoad.mis\";\n"
    "%terrain = TerrainBlock::import(\"MeshRoadTerrain\", \"height.png\", 1, 10, \"all.png\\tR\", "
    "\"blueLayer\");\n"
    "%terrain.setPosition(\"-128 -128 0\");\n"
    "new LevelInfo(MeshRoadLevel) { ambientLightBlendPhase = 0; };\n"
    "new Zone(LitZone) { scale = \"400 400 200\"; useAmbientLightColor = true; ambientLightColor = \"1 1 1 "
    "1\"; };\n"
    "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 60\"; rotation = \"1 0 0 90\"; };\n";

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

bool isRoadGreen(const std::array<std::uint8_t, 3>& p)
{
    return p[1] >= 90 && p[0] <= 30 && p[2] <= 30;
}

bool isTerrainBlue(const std::array<std::uint8_t, 3>& p)
{
    return p[2] >= 60 && p[0] <= 30;
}

/// The "Node" lines of a saved file, in order.
std::string nodeLines(const std::string& saved)
{
    std::string lines;
    for (std::size_t at = saved.find("Node = "); at != std::string::npos; at = saved.find("Node = ", at + 1))
        lines += saved.substr(at, saved.find("\r\n", at) - at) + "\n";
    return lines;
}
} // namespace

// Seen from 50 m above the road's top, a metre is about 6 pixels: the road,
// 10 m wide along x through the centre, covers rows 270 to 330 from column
// 158 to 642.
TEST(VorlithMeshRoad, ARoadAboveTheTerrainAndLoadedBackFromItsSavedGroup)
{
    if (const std::string missing = toolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_mesh_road");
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

    const fs::path png = folder / "My Games" / "Vorlith" / "meshroad.png";
    const std::string home = "HOME='" + folder.string() + "' ";
    test::writeFile(folder / "make.cs", std::string(kMeshRoadSession) + kMakeMeshRoad);
    const test::ProgramRun made = test::runOnVirtualDisplay(folder, "make.cs", home);
    if (const std::string reason = test::virtualDisplaySkipReason(made); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "saved 1")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "ghosts 5")) << made.output;
    ASSERT_TRUE(fs::exists(png)) << made.output;

    const std::string saved = readText(folder / "meshRoadGroup.cs");
    // Inside the group the road's lines are indented two levels.
    EXPECT_EQ(nodeLines(saved), "Node = \"-40 0 10 10 2 0 0 1\";\nNode = \"0 0 10 10 2 0 0 1\";\n"
                                "Node = \"40 0 10 10 2 0 0 1\";\n")
        << saved;
    EXPECT_NE(saved.find("\r\n      Node = \"-40 0 10 10 2 0 0 1\";\r\n"), std::string::npos) << saved;

    // Green along the road's top, the terrain's blue beside it.
    std::array<std::array<std::uint8_t, 3>, 9> first{};
    const int points[9][2] = {{200, 300}, {400, 300}, {600, 300}, {400, 282}, {400, 318},
                              {400, 180}, {400, 420}, {250, 120}, {550, 480}};
    for (int i = 0; i < 9; ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, points[i][0], points[i][1]);
        ASSERT_TRUE(pixel.has_value()) << i;
        first[i] = *pixel;
        if (i < 5)
            EXPECT_TRUE(isRoadGreen(*pixel))
                << "road " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
        else
            EXPECT_TRUE(isTerrainBlue(*pixel))
                << "terrain " << points[i][0] << " " << points[i][1] << ": " << int((*pixel)[0]) << " "
                << int((*pixel)[1]) << " " << int((*pixel)[2]);
    }

    fs::remove(png);
    test::writeFile(folder / "load.cs", std::string(kMeshRoadSession) + kLoadMeshRoad);
    const test::ProgramRun loaded = test::runOnVirtualDisplay(folder, "load.cs", home);
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "loaded 1")) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "ghosts 5")) << loaded.output;
    EXPECT_EQ(nodeLines(readText(folder / "meshRoadAgain.cs")), nodeLines(saved));
    ASSERT_TRUE(fs::exists(png)) << loaded.output;
    for (int i = 0; i < 9; ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, points[i][0], points[i][1]);
        ASSERT_TRUE(pixel.has_value()) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int((*pixel)[c]) - int(first[i][c])), 2) << i << " channel " << c;
    }
    fs::remove_all(folder);
}
