// Scenes a script builds, ghosts to its own local client and captures with
// screenShot on a virtual X display, checked by their pixels as ImageMagick
// reads the PNG: the ghosted ground seen through the game view, a plane
// under a red point light drawn by the deferred lighting, a terrain whose
// base texture blends two layers, and a model in an object view lit by the
// view's own light.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "shotWaits.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace
{
/// The GUI, a render pass with a mesh bin, and a local connection whose
/// server side sends its datablocks, starts ghosting and gives the client
/// the waypoint "Eye" to look through (a marker ghost carries its
/// placement). A script adds its scene after this and calls
/// startSession(ghosts) with the number of its objects the client is to
/// hold before the shot; a function "addDecals" the script defines runs
/// just before it.
const std::string kSession = std::string(test::kShotWaits) +
                        "$platform::timeManagerProcessInterval = 16;\n"
                        "new GuiControlProfile(GuiDefaultProfile);\n"
                        "new GuiControlProfile(GuiTooltipProfile);\n"
                        "new GuiCanvas(Canvas);\n"
                        "new RenderPassManager(DiffuseRenderPassManager);\n"
                        "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; "
                        "processAddOrder = 0.5; });\n"
                        "datablock MissionMarkerData(EyeData) {};\n"
                        "function GameConnection::onConnect(%client) { %client.transmitDataBlocks(1); }\n"
                        "function GameConnection::onDataBlocksDone(%client, %sequence)\n"
                        "{\n"
                        "   %client.activateGhosting();\n"
                        "   %client.setControlObject(Eye);\n"
                        "}\n"
                        "function shot()\n"
                        "{\n"
                        "   if (isFunction(addDecals))\n"
                        "      addDecals();\n"
                        "   screenShot(\"scene\", \"PNG\");\n"
                        "   echo(\"ghosts \" @ SceneClient.getCount());\n"
                        "   whenShotWritten(\"scene.png\", quit);\n"
                        "}\n"
                        "function startSession(%ghosts)\n"
                        "{\n"
                        "   new GameConnection(SceneClient);\n"
                        "   echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
                        "   Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
                        "   whenGhosted(SceneClient, %ghosts, shot);\n"
                        "}\n";

/// The point light's material for advanced lighting: its shader writes the
/// light colour over the light's volume (the shaders writeLightColourShaders
/// puts beside the scene).
const char kPointLightMaterial[] =
    "new ShaderData(RedLightShader) { DXVertexShaderFile = \"shaders/pointLightV.hlsl\";\n"
    "   DXPixelShaderFile = \"shaders/pointLightP.hlsl\"; pixVersion = 3.0; };\n"
    "new GFXStateBlockData(RedLightState) { cullDefined = true; cullMode = GFXCullNone;\n"
    "   zDefined = true; zEnable = false; };\n"
    "new CustomMaterial(AL_PointLightMaterial) { shader = RedLightShader;\n"
    "   stateBlock = RedLightState; version = 3.0; };\n";

void writeLightColourShaders(const fs::path& folder)
{
    test::writeFile(folder / "shaders" / "pointLightV.hlsl",
                    "struct VertData\n{\n   float3 position : POSITION;\n};\n"
                    "struct ConnectData\n{\n   float4 hpos : POSITION;\n};\n"
                    "ConnectData main(VertData IN, uniform float4x4 modelview)\n{\n"
                    "   ConnectData OUT;\n   OUT.hpos = mul(modelview, float4(IN.position, 1));\n"
                    "   return OUT;\n}\n");
    test::writeFile(folder / "shaders" / "pointLightP.hlsl",
                    "float4 main(uniform float4 lightColor) : COLOR0\n{\n"
                    "   return float4(lightColor.rgb, 1);\n}\n");
}

/// Copies the shader library the generated shaders include into folder.
void copyShaderLibrary(const fs::path& folder)
{
    const fs::path library = fs::path(test::dataFolder()) / "shadergen" / "shaders";
    fs::create_directories(folder / "shaders");
    fs::copy(library, folder / "shaders", fs::copy_options::recursive);
}

struct Expected
{
    const char* where;
    int x;
    int y;
    std::array<int, 3> colour;
};

/// Checks each pixel of the shot within tolerance of its expected colour.
void expectPixels(const fs::path& png, const Expected* cases, std::size_t count, int tolerance)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const Expected& c = cases[i];
        const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, c.x, c.y);
        ASSERT_TRUE(pixel.has_value()) << c.where;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(int((*pixel)[channel]) - c.colour[channel]), tolerance)
                << c.where << " channel " << channel << ": " << int((*pixel)[channel]);
    }
}
/// Why a shot cannot be drawn or read here, or empty when it can: the
/// virtual X display draws it and ImageMagick reads it (and writes the maps).
std::string shotToolsMissing(const char* imageMagickUse)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        return "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        return std::string("ImageMagick's convert is not installed: ") + imageMagickUse;
    return {};
}

} // namespace

// The client's ghost of the ground plane reaches the game view's render
// pass: seen from 10 m up, pitched 20 degrees down, the self-lit green
// ground fills the view below the horizon (about 109 pixels above the
// centre) and nothing is drawn above it.
TEST(VorlithSceneShots, TheGameViewDrawsTheGhostedGround)
{
    if (const std::string missing = shotToolsMissing("the shot cannot be read"); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_ground_shot");
    copyShaderLibrary(folder);
    test::writeFile(
        folder / "ground.cs",
        std::string(kSession) +
            "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
            "singleton Material(GreenGround) { diffuseColor[0] = \"0 1 0 1\"; emissive[0] = true; };\n"
            "new GroundPlane(Ground) { squareSize = 16; material = GreenGround; };\n"
            "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 10\"; rotation = \"1 0 0 "
            "20\"; };\n"
            "startSession(2);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "ground.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "ghosts 2")) << run.output;

    const fs::path png = folder / "My Games" / "Vorlith" / "scene.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // The material's colour, in full.
    const Expected ground[] = {
        {"centre", 400, 300, {0, 255, 0}},
        {"near the horizon", 100, 230, {0, 255, 0}},
        {"bottom corner", 790, 590, {0, 255, 0}},
    };
    expectPixels(png, ground, std::size(ground), 8);
    const std::optional<std::array<std::uint8_t, 3>> sky = test::pixelAt(png, 400, 20);
    ASSERT_TRUE(sky.has_value());
    EXPECT_NE(*sky, (std::array<std::uint8_t, 3>{0, 255, 0}));
    fs::remove_all(folder);
}

// Advanced lighting draws the plane's depth and normal first, then the point
// light's volume into the light buffer (the light material's shader writes
// the light colour there), then the plane's colour times the light it reads
// back. Seen from 9 m above the light, the ground below it is lit; past the
// light's range it stays black.
TEST(VorlithSceneShots, APlaneUnderARedPointLight)
{
    if (const std::string missing = shotToolsMissing("the shot cannot be read"); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_deferred_shot");
    copyShaderLibrary(folder);
    writeLightColourShaders(folder);
    test::writeFile(folder / "lit.cs",
                    std::string(kSession) + kPointLightMaterial +
                        "echo(\"set \" @ setLightManager(\"Advanced Lighting\"));\n"
                        "echo(\"active \" @ getActiveLightManager());\n"
                        "singleton Material(WhiteGround) { diffuseColor[0] = \"1 1 1 1\"; };\n"
                        "new GroundPlane(Ground) { squareSize = 16; material = WhiteGround; };\n"
                        "new PointLight(Lamp) { position = \"0 0 1\"; radius = 3; color = \"1 0 0 1\";\n"
                        "   brightness = 1; };\n"
                        "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 10\"; rotation = \"1 0 0 "
                        "90\"; };\n"
                        "startSession(3);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "lit.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "active Advanced Lighting")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "connect ''")) << run.output;

    const fs::path png = folder / "My Games" / "Vorlith" / "scene.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // The light's volume, 3 m around a point 9 m away, covers about 106
    // pixels of the view's 300 half height (FOV 90). Lit: the light colour
    // times the white ground.
    const Expected cases[] = {
        {"below the light", 400, 300, {255, 0, 0}},
        {"inside the range", 460, 330, {255, 0, 0}},
        {"past the range, right", 560, 300, {0, 0, 0}},
        {"past the range, corner", 40, 40, {0, 0, 0}},
    };
    expectPixels(png, cases, std::size(cases), 8);
    fs::remove_all(folder);
}

// A terrain imported from maps ImageMagick wrote: flat, its left half of a
// red layer and its right half of a blue one. Its base texture, drawn by
// the blend shader, shows each layer's colour and blends them over the one
// sample where the halves meet; a zone lights it with white ambient light,
// at once (the level's blend phase is 0).
TEST(VorlithSceneShots, TerrainGroundBlendsItsLayers)
{
    if (const std::string missing = shotToolsMissing("nothing writes the maps"); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_terrain_shot");
    copyShaderLibrary(folder);
    fs::copy(fs::path(test::dataFolder()) / "terrain" / "shaders", folder / "shaders",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string at = "'" + folder.string() + "/";
    for (const std::string& command :
         {"convert -size 256x256 xc:gray50 " + at + "height.png'",
          "convert -size 256x256 xc:white -size 128x256 xc:black -gravity east -composite " + at +
              "left.png'",
          "convert -size 256x256 xc:black -size 128x256 xc:white -gravity east -composite " + at +
              "right.png'",
          "convert -size 16x16 xc:red " + at + "red.png'", "convert -size 16x16 xc:blue " + at + "blue.png'"})
        ASSERT_EQ(test::runCommand(command).status, 0) << command;
    test::writeFile(
        folder / "terrain.cs",
        std::string(kSession) +
            "DiffuseRenderPassManager.addManager(new RenderTerrainMgr() { renderOrder = 0.4; "
            "processAddOrder = 0.4; });\n"
            "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
            "new ShaderData(TerrainBlendShader) { DXVertexShaderFile = \"shaders/terrainBlendV.hlsl\";\n"
            "   DXPixelShaderFile = \"shaders/terrainBlendP.hlsl\"; pixVersion = 2.0;\n"
            "   samplerNames[0] = \"$layerTex\"; samplerNames[1] = \"$diffuseMap\"; };\n"
            "new TerrainMaterial(RedLayer) { internalName = \"redLayer\"; diffuseMap = \"red\"; "
            "diffuseSize = 64; };\n"
            "new TerrainMaterial(BlueLayer) { internalName = \"blueLayer\"; diffuseMap = \"blue\"; "
            "diffuseSize = 64; };\n"
            "new SimGroup(MissionGroup);\n"
            "$Client::MissionFile = \"levels/shot.mis\";\n"
            "%terrain = TerrainBlock::import(\"ShotTerrain\", \"height.png\", 1, 10,\n"
            "   \"left.png\\tR\\nright.png\\tR\", \"redLayer\\tblueLayer\");\n"
            "echo(\"import \" @ %terrain.getClassName());\n"
            "%terrain.setPosition(\"-128 -128 0\");\n"
            "new LevelInfo(ShotLevel) { ambientLightBlendPhase = 0; };\n"
            "new Zone(LitZone) { scale = \"400 400 200\"; useAmbientLightColor = true;\n"
            "   ambientLightColor = \"1 1 1 1\"; };\n"
            "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 60\"; rotation = \"1 0 0 90\"; };\n"
            "startSession(4);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "terrain.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "import TerrainBlock")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "ghosts 4")) << run.output;

    const fs::path png = folder / "My Games" / "Vorlith" / "scene.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // Each layer's colour in full; the seam lies at x = 0 m, the view's
    // centre.
    const Expected layers[] = {
        {"red half", 200, 300, {255, 0, 0}},
        {"red half, top", 100, 50, {255, 0, 0}},
        {"blue half", 600, 300, {0, 0, 255}},
        {"blue half, bottom", 700, 550, {0, 0, 255}},
    };
    expectPixels(png, layers, std::size(layers), 8);

    // Across the seam the two weights sum to one, and some pixels show both.
    int mixed = 0;
    for (int x = 370; x <= 430; ++x)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, x, 300);
        ASSERT_TRUE(pixel.has_value()) << x;
        const int red = (*pixel)[0];
        const int blue = (*pixel)[2];
        EXPECT_LE(std::abs(red + blue - 255), 8) << "x " << x << ": " << red << " " << blue;
        EXPECT_LE((*pixel)[1], 8) << "x " << x;
        if (red >= 20 && blue >= 20)
            ++mixed;
    }
    EXPECT_GE(mixed, 2);
    fs::remove_all(folder);
}

// An object view needs no session: it draws its model through the client
// scene's pass, lit by its own light. A white model under a red light shows
// red and one under a green light green; the corner stays the cleared
// background.
TEST(VorlithSceneShots, AnObjectViewLightsItsModel)
{
    if (const std::string missing = shotToolsMissing("the shot cannot be read"); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_object_view_shot");
    copyShaderLibrary(folder);
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "art" / "box.dts").string()));
    test::writeFile(
        folder / "view.cs",
        std::string(test::kShotWaits) +
        "$platform::timeManagerProcessInterval = 16;\n"
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GuiCanvas(Canvas);\n"
        "new RenderPassManager(DiffuseRenderPassManager);\n"
        "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; "
        "processAddOrder = 0.5; });\n"
        "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
        "singleton Material(WhiteStone) { mapTo = \"stone\"; diffuseColor[0] = \"1 1 1 1\"; };\n"
        "%content = new GuiControl(ViewPage) { extent = \"800 600\"; };\n"
        "%content.add(new GuiObjectView(RedView) { position = \"0 0\"; extent = \"400 600\";\n"
        "   shapeFile = \"art/box.dts\"; lightColor = \"1 0 0 1\"; lightAmbient = \"0 0 0 1\";\n"
        "   lightDirection = \"0 1 -1\"; });\n"
        "%content.add(new GuiObjectView(GreenView) { position = \"400 0\"; extent = \"400 600\";\n"
        "   shapeFile = \"art/box.dts\"; lightColor = \"0 1 0 1\"; lightAmbient = \"0 0 0 1\";\n"
        "   lightDirection = \"0 1 -1\"; });\n"
        "RedView.setCamera(30, 0, 0, 6);\n"
        "GreenView.setCamera(30, 0, 0, 6);\n"
        "Canvas.setContent(%content);\n"
        "echo(\"radius \" @ RedView.getMyModelSphereRadius());\n"
        "screenShot(\"view\", \"PNG\");\n"
        "whenShotWritten(\"view.png\", quit);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "view.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;

    const fs::path png = folder / "My Games" / "Vorlith" / "view.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // The same face of the same model in the two views, lit from the same
    // side: as bright, each in its light's colour over the views' black
    // ambient.
    const std::optional<std::array<std::uint8_t, 3>> red = test::pixelAt(png, 200, 360);
    const std::optional<std::array<std::uint8_t, 3>> green = test::pixelAt(png, 600, 360);
    const std::optional<std::array<std::uint8_t, 3>> corner = test::pixelAt(png, 20, 20);
    ASSERT_TRUE(red && green && corner);
    EXPECT_GT((*red)[0], 60) << int((*red)[0]);
    EXPECT_LE((*red)[1], 32);
    EXPECT_LE((*red)[2], 32);
    EXPECT_GT((*green)[1], 60) << int((*green)[1]);
    EXPECT_LE((*green)[0], 32);
    EXPECT_LE((*green)[2], 32);
    EXPECT_LE(std::abs(int((*red)[0]) - int((*green)[1])), 4);
    EXPECT_NE(*corner, *red);
    EXPECT_NE(*corner, *green);
    fs::remove_all(folder);
}

// Decals take the light of the ground under them. Basic lighting with no
// light: the plain decal in the middle reads as dark as the ground, while an
// emissive one beside it shows that decals are drawn. Advanced lighting
// with the red point light: the decal under the light reads red like the
// ground there, not white.
TEST(VorlithSceneShots, ADecalIsLitLikeTheGroundUnderIt)
{
    if (const std::string missing = shotToolsMissing("the shot cannot be read"); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_decal_shot");
    copyShaderLibrary(folder);
    writeLightColourShaders(folder);
    const auto scene = [&](const std::string& lighting, bool light)
    {
        return std::string(kSession) + kPointLightMaterial +
               "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { binType = \"Decal\";\n"
               "   renderOrder = 0.6; processAddOrder = 0.6; });\n"
               "echo(\"set \" @ setLightManager(\"" +
               lighting +
               "\"));\n"
               "singleton Material(WhiteGround) { diffuseColor[0] = \"1 1 1 1\"; };\n"
               "singleton Material(PlainDecalMat) { diffuseColor[0] = \"1 1 1 1\"; };\n"
               "singleton Material(GlowDecalMat) { diffuseColor[0] = \"1 1 1 1\"; emissive[0] = true; };\n"
               "datablock DecalData(PlainDecal) { material = PlainDecalMat; size = 2; };\n"
               "datablock DecalData(GlowDecal) { material = GlowDecalMat; size = 2; };\n"
               "new GroundPlane(Ground) { squareSize = 16; material = WhiteGround; };\n" +
               (light ? "new PointLight(Lamp) { position = \"0 0 1\"; radius = 3; color = \"1 0 0 1\";\n"
                        "   brightness = 1; };\n"
                      : "") +
               "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 10\"; rotation = \"1 0 0 90\"; };\n"
               "function addDecals()\n{\n"
               "   echo(\"plain \" @ decalManagerAddDecal(\"0 0 0\", \"0 0 1\", 0, 1, PlainDecal));\n"
               "   echo(\"glow \" @ decalManagerAddDecal(\"-5 0 0\", \"0 0 1\", 0, 1, GlowDecal));\n"
               "}\n"
               "startSession(" + std::string(light ? "3" : "2") + ");\n";
    };
    struct Run
    {
        const char* lighting;
        bool light;
        Expected cases[3];
    };
    // The view shows about 28 pixels per metre; the decals are 2 m wide.
    // Without a light the ground and the plain decal keep the light
    // manager's faint ambient (0.1).
    const Run runs[] = {
        {"Basic Lighting",
         false,
         {{"plain decal", 400, 300, {25, 25, 25}},
          {"ground beside it", 460, 300, {25, 25, 25}},
          {"emissive decal", 260, 300, {255, 255, 255}}}},
        {"Advanced Lighting",
         true,
         {{"plain decal under the light", 400, 300, {255, 0, 0}},
          {"lit ground beside it", 450, 300, {255, 0, 0}},
          {"emissive decal", 260, 300, {255, 255, 255}}}},
    };
    for (const Run& r : runs)
    {
        SCOPED_TRACE(r.lighting);
        test::writeFile(folder / "decal.cs", scene(r.lighting, r.light));
        fs::remove_all(folder / "My Games");
        const test::ProgramRun run =
            test::runOnVirtualDisplay(folder, "decal.cs", "HOME='" + folder.string() + "' ");
        if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
            GTEST_SKIP() << reason;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, "plain 0")) << run.output;
        const fs::path png = folder / "My Games" / "Vorlith" / "scene.png";
        ASSERT_TRUE(fs::exists(png)) << run.output;
        expectPixels(png, r.cases, std::size(r.cases), 8);
    }
    fs::remove_all(folder);
}

// Ground cover drawn through the fixture include of its vertex layout: each
// billboard's four vertices differ only in the corner number (the colour's
// alpha) and the shader expands them along "$gc_camRight" and "$gc_camUp",
// sized by the four-float texture coordinate and textured by the type's
// rectangle in "$gc_typeRects". Unset constants would collapse every
// billboard to a point; set, the emissive green grass covers the ground.
TEST(VorlithSceneShots, GroundCoverBillboardsOpenOutOnTheTerrain)
{
    if (const std::string missing = shotToolsMissing("nothing writes the maps"); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::freshFolder("vorlith_cover_shot");
    copyShaderLibrary(folder);
    fs::copy(fs::path(test::dataFolder()) / "terrain" / "shaders", folder / "shaders",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string at = "'" + folder.string() + "/";
    for (const std::string& command : {"convert -size 256x256 xc:gray50 " + at + "height.png'",
                                       "convert -size 256x256 xc:white " + at + "white.png'",
                                       "convert -size 16x16 xc:gray30 " + at + "gray.png'"})
        ASSERT_EQ(test::runCommand(command).status, 0) << command;
    test::writeFile(
        folder / "cover.cs",
        std::string(kSession) +
            "DiffuseRenderPassManager.addManager(new RenderTerrainMgr() { renderOrder = 0.4; "
            "processAddOrder = 0.4; });\n"
            "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n"
            "new ShaderData(TerrainBlendShader) { DXVertexShaderFile = \"shaders/terrainBlendV.hlsl\";\n"
            "   DXPixelShaderFile = \"shaders/terrainBlendP.hlsl\"; pixVersion = 2.0;\n"
            "   samplerNames[0] = \"$layerTex\"; samplerNames[1] = \"$diffuseMap\"; };\n"
            "new TerrainMaterial(GrayLayer) { internalName = \"grayLayer\"; diffuseMap = \"gray\"; "
            "diffuseSize = 64; };\n"
            "new SimGroup(MissionGroup);\n"
            "$Client::MissionFile = \"levels/shot.mis\";\n"
            "%terrain = TerrainBlock::import(\"ShotTerrain\", \"height.png\", 1, 10, \"white.png\\tR\", "
            "\"grayLayer\");\n"
            "%terrain.setPosition(\"-128 -128 0\");\n"
            "singleton Material(GrassMat) { diffuseColor[0] = \"0 1 0 1\"; emissive[0] = true; };\n"
            "new GroundCover(Grass) { material = GrassMat; radius = 60; dissolveRadius = 50; gridSize = 7;\n"
            "   maxElements = 3000; billboardUVs[0] = \"0 0 1 1\"; probability[0] = 1; sizeMin[0] = 1.5;\n"
            "   sizeMax[0] = 1.5; };\n"
            "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 -30 12\"; rotation = \"1 0 0 10\"; };\n"
            "startSession(3);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "cover.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;
    const fs::path png = folder / "My Games" / "Vorlith" / "scene.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // The grass colour in full, counted over the ground half of the shot
    // read as raw bytes.
    const test::ProgramRun raw =
        test::runCommand("convert '" + png.string() + "' -crop 800x300+0+300 +repage -depth 8 rgb:-");
    ASSERT_EQ(raw.output.size(), 800u * 300u * 3u) << raw.output.substr(0, 200);
    std::size_t green = 0;
    for (std::size_t i = 0; i + 2 < raw.output.size(); i += 3)
    {
        const int r = static_cast<std::uint8_t>(raw.output[i]),
                  g = static_cast<std::uint8_t>(raw.output[i + 1]),
                  b = static_cast<std::uint8_t>(raw.output[i + 2]);
        green += r < 8 && b < 8 && std::abs(g - 255) <= 8;
    }
    EXPECT_GT(green, 20000u);
    EXPECT_EQ(run.output.find("RenderPassManager::addInst"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
