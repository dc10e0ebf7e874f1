// What the road and river screenshots of vorlith share: a game folder with
// the shader library and the terrain's maps, the session script that ghosts
// a level to its own local client and shoots the view straight down from
// "Eye", and the reading of saved "Node" lines.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shotWaits.h"
#include "skyShotSupport.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace test
{
/// Why the shots cannot be drawn or read here, or empty.
inline std::string roadShotToolsMissing()
{
    if (runCommand("command -v xvfb-run").status != 0)
        return "xvfb-run is not installed: no virtual X display to draw on";
    if (!imageMagickPresent())
        return "ImageMagick's convert is not installed: nothing writes the maps or reads the shot";
    return {};
}

/// A fresh folder with the shader library, the terrain's shaders and its
/// three maps (a flat grey height map, a white layer map and a blue
/// texture); empty when ImageMagick failed.
inline std::filesystem::path roadShotFolder(const char* name)
{
    namespace fs = std::filesystem;
    const fs::path folder = freshFolder(name);
    fs::create_directories(folder / "shaders");
    fs::copy(fs::path(dataFolder()) / "shadergen" / "shaders", folder / "shaders",
             fs::copy_options::recursive);
    fs::copy(fs::path(dataFolder()) / "terrain" / "shaders", folder / "shaders",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string at = "'" + folder.string() + "/";
    for (const std::string& command : {"convert -size 256x256 xc:gray50 " + at + "height.png'",
                                       "convert -size 256x256 xc:white " + at + "all.png'",
                                       "convert -size 16x16 xc:blue " + at + "blue.png'"})
        if (runCommand(command).status != 0)
            return {};
    return folder;
}

/// The GUI, a render pass with sky, terrain, mesh, decal and water bins, and a
/// local connection that ghosts to its client and looks through "Eye",
/// which the scene places 60 m up looking down. startSession() waits for
/// the ghosts, shoots "<shot>.png" and quits; the script adds its scene (see
/// roadShotScene) and calls it.
inline std::string roadShotSession(const std::string& shot, std::uint32_t ghosts)
{
    return skyLevelPrologue() +
           "DiffuseRenderPassManager.addManager(new RenderTerrainMgr() { renderOrder = 0.4; processAddOrder "
           "= "
           "0.4; });\n"
           "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; processAddOrder = "
           "0.5; "
           "});\n"
           "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { binType = \"Decal\"; renderOrder = "
           "0.81; "
           "processAddOrder = 0.81; });\n"
           "DiffuseRenderPassManager.addManager(new RenderObjectMgr() { binType = \"Water\"; renderOrder = "
           "1.2; "
           "processAddOrder = 1.2; });\n"
           "function shot()\n"
           "{\n"
           "   screenShot(\"" +
           shot +
           "\", \"PNG\");\n"
           "   echo(\"ghosts \" @ SceneClient.getCount());\n"
           "   whenShotWritten(\"" +
           shot +
           ".png\", quit);\n"
           "}\n"
           "function startSession()\n"
           "{\n"
           "   new GameConnection(SceneClient);\n"
           "   echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
           "   Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
           "   // Every ghost of the scene, then the shot.\n"
           "   whenGhosted(SceneClient, " +
           std::to_string(ghosts) +
           ", shot);\n"
           "}\n" +
           kShotWaits;
}

/// The level (its info, a lit zone and the eye), with the flat blue
/// terrain 10 m thick at (-128, -128) when terrain is set. mission names
/// the level's file.
inline std::string roadShotScene(const std::string& mission, bool terrain)
{
    std::string scene = "$Client::MissionFile = \"levels/" + mission + "\";\n";
    if (terrain)
        scene += "new ShaderData(TerrainBlendShader) { DXVertexShaderFile = \"shaders/terrainBlendV.hlsl\";\n"
                 "   DXPixelShaderFile = \"shaders/terrainBlendP.hlsl\"; pixVersion = 2.0;\n"
                 "   samplerNames[0] = \"$layerTex\"; samplerNames[1] = \"$diffuseMap\"; };\n"
                 "new TerrainMaterial(BlueLayer) { internalName = \"blueLayer\"; diffuseMap = \"blue\"; "
                 "diffuseSize = 64; };\n"
                 "%terrain = TerrainBlock::import(\"RoadTerrain\", \"height.png\", 1, 10, \"all.png\\tR\", "
                 "\"blueLayer\");\n"
                 "%terrain.setPosition(\"-128 -128 0\");\n";
    scene += "new LevelInfo(RoadLevel) { ambientLightBlendPhase = 0; };\n"
             "new Zone(LitZone) { scale = \"400 400 200\"; useAmbientLightColor = true; ambientLightColor = "
             "\"1 1 1 1\"; };\n"
             "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 60\"; rotation = \"1 0 0 90\"; };\n";
    return scene;
}

/// The flat blue terrain of roadShotScene, as a shot shows it.
inline bool isTerrainBlue(const std::array<std::uint8_t, 3>& p)
{
    return p[2] >= 60 && p[0] <= 30;
}

/// The "Node" lines of a saved file, in order, each ended by "\n".
inline std::string savedNodeLines(const std::string& saved)
{
    std::string lines;
    for (std::size_t at = saved.find("Node = "); at != std::string::npos; at = saved.find("Node = ", at + 1))
        lines += saved.substr(at, saved.find("\r\n", at) - at) + "\n";
    return lines;
}

/// Water materials for basic lighting whose surface shows the reflection's
/// red over the body's blue baseColor; below the surface the material draws
/// nothing itself. Their shaders come from writeWaterTintShaders.
inline constexpr const char kWaterTintMaterials[] =
    "new ShaderData(WaterTintShader) { DXVertexShaderFile = \"shaders/waterTintV.hlsl\";\n"
    "   DXPixelShaderFile = \"shaders/waterTintP.hlsl\"; pixVersion = 3.0;\n"
    "   samplerNames[0] = \"$reflectMap\"; };\n"
    "new GFXStateBlockData(WaterTintState) { cullDefined = true; cullMode = GFXCullNone;\n"
    "   };\n"
    "new CustomMaterial(WaterBasicMat) { shader = WaterTintShader; stateBlock = WaterTintState;\n"
    "   sampler[\"reflectMap\"] = \"$reflectbuff\"; version = 3.0; };\n"
    "new CustomMaterial(UnderWaterBasicMat) { shader = WaterTintShader; stateBlock = WaterTintState;\n"
    "   sampler[\"reflectMap\"] = \"$reflectbuff\"; version = 3.0; };\n";

inline void writeWaterTintShaders(const std::filesystem::path& folder)
{
    writeFile(folder / "shaders" / "waterTintV.hlsl",
              "struct VertData\n{\n   float3 position : POSITION;\n};\n"
              "struct ConnectData\n{\n   float4 hpos : POSITION;\n   float4 screen : TEXCOORD0;\n};\n"
              "ConnectData main(VertData IN, uniform float4x4 modelview)\n{\n"
              "   ConnectData OUT;\n   OUT.hpos = mul(modelview, float4(IN.position, 1));\n"
              "   OUT.screen = OUT.hpos;\n   return OUT;\n}\n");
    writeFile(folder / "shaders" / "waterTintP.hlsl",
              "uniform sampler2D reflectMap : register(S0);\n"
              "float4 main(float4 screen : TEXCOORD0, uniform float4 baseColor) : COLOR0\n{\n"
              "   float2 uv = screen.xy / screen.w * float2(0.5, -0.5) + 0.5;\n"
              "   float4 reflected = tex2D(reflectMap, uv);\n"
              "   return float4(reflected.r, 0, baseColor.b, 1);\n}\n");
}

/// A pixel as "r g b" for messages.
inline std::string describePixel(const std::array<std::uint8_t, 3>& p)
{
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}
} // namespace test
