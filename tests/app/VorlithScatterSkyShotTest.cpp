// The scattering sky as the player sees it: vorlith on a virtual X display
// runs a level with a ScatterSky whose shader (written here) shades the
// dome from the sky's own constants, ghosts it to its own client and
// captures the view at the horizon; ImageMagick reads the PNGs. By day a
// column runs from the horizon up to a brighter blue; at midnight without a
// night cube map the whole sky is the night colour.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "shotWaits.h"
#include "skyShotSupport.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// The dome's vertex is its direction from the camera; the pixel mixes a
// blue from the inverse wavelengths, brighter towards the zenith, with the
// night colour by the night factor.
const char kScatterVertex[] =
    "struct VertData\n{\n   float3 position : POSITION;\n};\n"
    "struct ConnectData\n{\n   float4 hpos : POSITION;\n   float3 dir : TEXCOORD0;\n};\n"
    "ConnectData main(VertData IN, uniform float4x4 modelView)\n{\n"
    "   ConnectData OUT;\n   OUT.hpos = mul(modelView, float4(IN.position, 1));\n"
    "   OUT.dir = IN.position;\n   return OUT;\n}\n";
const char kScatterPixel[] =
    "float4 main(float3 dir : TEXCOORD0, uniform float4 invWaveLength, uniform float4 nightColor,\n"
    "            uniform float2 nightInterpAndExposure) : COLOR0\n{\n"
    "   float up = saturate(normalize(dir).z);\n"
    "   float3 day = invWaveLength.xyz / invWaveLength.z * (0.25 + 0.75 * up);\n"
    "   return float4(lerp(day, nightColor.rgb, nightInterpAndExposure.y), 1);\n}\n";

std::string scatterScript(const char* elevation)
{
    return test::skyLevelPrologue() +
           std::string(
               "new ShaderData(ScatterSkyShaderData) { DXVertexShaderFile = \"shaders/scatterV.hlsl\";\n"
               "   DXPixelShaderFile = \"shaders/scatterP.hlsl\"; pixVersion = 2.0; };\n"
               "new GFXStateBlockData(ScatterSkySBData) { zDefined = true; zEnable = false; "
               "zWriteEnable = false; cullDefined = true; cullMode = GFXCullNone; };\n"
               "new ScatterSky(Sky) { elevation = ") +
           elevation +
           "; azimuth = 0; };\n"
           "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 2\"; };\n"
           "new GameConnection(SceneClient);\n"
           "echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
           "Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
           "function takeShot()\n{\n   screenShot(\"shot\", \"PNG\");\n   whenShotWritten(\"shot.png\", quit);\n}\n" +
           test::kShotWaits + "whenGhosted(SceneClient, 2, takeShot);\n";
}

/// Runs the level at that elevation; the shot's path, or empty with the
/// reason to skip in skip.
fs::path scatterShot(const char* tag, const char* elevation, std::string& skip, test::ProgramRun& run)
{
    const fs::path folder = test::freshFolder(tag);
    test::writeFile(folder / "shaders" / "scatterV.hlsl", kScatterVertex);
    test::writeFile(folder / "shaders" / "scatterP.hlsl", kScatterPixel);
    test::writeFile(folder / "sky.cs", scatterScript(elevation));
    run = test::runOnVirtualDisplay(folder, "sky.cs", "HOME='" + folder.string() + "' ");
    skip = test::virtualDisplaySkipReason(run);
    return folder;
}
} // namespace

// Elevation 35, the eye level at the horizon: along the centre column the
// blue grows from the horizon (row 300) to the top row.
TEST(VorlithScatterSkyShot, ByDayAColumnRunsFromTheHorizonUpToAStrongerBlue)
{
    if (const std::string missing = test::skyShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    std::string skip;
    test::ProgramRun run;
    const fs::path folder = scatterShot("vorlith_scatter_day", "35", skip, run);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("failed to locate"), std::string::npos) << run.output;
    const fs::path png = folder / "My Games" / "Vorlith" / "shot.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    int previousBlue = 256;
    for (int row = 0; row <= 290; row += 10)
    {
        const auto pixel = test::pixelAt(png, 400, row);
        ASSERT_TRUE(pixel) << row;
        const int blue = (*pixel)[2];
        EXPECT_LE(blue, previousBlue + 1) << row;
        EXPECT_GT(blue, (*pixel)[0]) << row;
        previousBlue = blue;
    }
    const auto top = test::pixelAt(png, 400, 0);
    const auto horizon = test::pixelAt(png, 400, 295);
    ASSERT_TRUE(top && horizon);
    EXPECT_GT(int((*top)[2]), int((*horizon)[2]) + 60);
    fs::remove_all(folder);
}

// Elevation -90 is midnight: without a night cube map the sky is the night
// colour, 5 3 28, down to the horizon, where the dome ends.
TEST(VorlithScatterSkyShot, AtMidnightTheSkyIsTheNightColour)
{
    if (const std::string missing = test::skyShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    std::string skip;
    test::ProgramRun run;
    const fs::path folder = scatterShot("vorlith_scatter_night", "-90", skip, run);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(run.status, 0) << run.output;
    const fs::path png = folder / "My Games" / "Vorlith" / "shot.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    for (const auto& [x, y] :
         {std::pair{400, 10}, std::pair{100, 200}, std::pair{700, 250}, std::pair{400, 280}})
        EXPECT_TRUE(test::nearColour(test::pixelAt(png, x, y), {5, 3, 28}, 2)) << x << " " << y;
    fs::remove_all(folder);
}
