// A level's sky as the player sees it: vorlith on a virtual X display runs a
// script that places a sky box (a cube map of six solid faces written here),
// a sun with a white-disc corona and a time of day, ghosts them to its own
// client and captures the game view facing the sun; the PNGs are read by
// ImageMagick. A held day keeps the sun where it was placed; a running day
// moves the client's sun and its disc up between two shots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "shotWaits.h"
#include "skyShotSupport.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::array<std::uint8_t, 3> kFace = {40, 80, 200};
constexpr std::array<std::uint8_t, 3> kWhite = {255, 255, 255};

// The corona's pixel shader keeps the disc inscribed in its square.
const char kDiscVertex[] =
    "struct VertData\n{\n   float3 position : POSITION;\n   float4 color : COLOR0;\n"
    "   float2 uv : TEXCOORD0;\n};\nstruct ConnectData\n{\n   float4 hpos : POSITION;\n"
    "   float2 uv : TEXCOORD0;\n};\n"
    "ConnectData main(VertData IN, uniform float4x4 modelview)\n{\n"
    "   ConnectData OUT;\n   OUT.hpos = mul(modelview, float4(IN.position, 1));\n"
    "   OUT.uv = IN.uv;\n   return OUT;\n}\n";
const char kDiscPixel[] = "float4 main(float2 uv : TEXCOORD0) : COLOR0\n{\n   float2 d = uv - 0.5;\n"
                          "   clip(0.25 - dot(d, d));\n   return float4(1, 1, 1, 1);\n}\n";

/// The level: a sky bin, the sky box, the sun at elevation 35 with a corona
/// of 0.2 of the screen height, a time of day (startTime and play given)
/// whose tiny azimuth override keeps the sun on +y, and the eye pitched up
/// 35 degrees towards it. Two shots, the first once the client holds the
/// level's ghosts (the sky box, the sun, the time of day, the eye and one
/// more for extra objects), the second a second of the client's day later
/// when the day plays; each prints the client sun's elevation.
std::string skyScript(const char* startTime, const char* play, const std::string& extra)
{
    const std::string ghosts = extra.empty() ? "4" : "5";
    return test::skyLevelPrologue() +
           std::string(
               "function shot(%name)\n{\n   screenShot(%name, \"PNG\");\n"
               "   for (%i = 0; %i < SceneClient.getCount(); %i++)\n"
               "      if (SceneClient.getObject(%i).getClassName() $= \"Sun\")\n"
               "         echo(\"client sun \" @ %name @ \" \" @ SceneClient.getObject(%i).elevation);\n}\n"
               "new CubemapData(SkyShotCube) { cubeFace[0] = \"sky/face\"; cubeFace[1] = \"sky/face\";\n"
               "   cubeFace[2] = \"sky/face\"; cubeFace[3] = \"sky/face\"; cubeFace[4] = \"sky/face\";\n"
               "   cubeFace[5] = \"sky/face\"; };\n"
               "new ShaderData(SkyShotBoxShader) { DXVertexShaderFile = \"shaders/skyBoxV.hlsl\";\n"
               "   DXPixelShaderFile = \"shaders/skyBoxP.hlsl\"; pixVersion = 2.0; samplerNames[0] = "
               "\"$cubeMap\"; };\n"
               "new CustomMaterial(SkyShotBoxMat) { shader = SkyShotBoxShader; sampler[\"cubeMap\"] = "
               "\"$cubemap\";\n   cubemap = SkyShotCube; version = 2.0; };\n"
               "new ShaderData(SkyShotDiscShader) { DXVertexShaderFile = \"shaders/coronaV.hlsl\";\n"
               "   DXPixelShaderFile = \"shaders/coronaP.hlsl\"; pixVersion = 2.0; };\n"
               "new CustomMaterial(SkyShotDiscMat) { shader = SkyShotDiscShader; version = 2.0; };\n"
               "new SkyBox(Sky) { material = SkyShotBoxMat; drawBottom = false; };\n"
               "new Sun(TheSun) { elevation = 35; azimuth = 0; coronaMaterial = SkyShotDiscMat; "
               "coronaScale = 0.2; };\n"
               "new TimeOfDay(Day) { startTime = ") +
           startTime + "; play = " + play + "; dayLength = 40; azimuthOverride = 0.0001; };\n" +
           "$dayPlays = " + play + ";\n" + extra +
           "new WayPoint(Eye) { dataBlock = EyeData; position = \"0 0 2\"; rotation = \"1 0 0 -35\"; };\n"
           "new GameConnection(SceneClient);\n"
           "echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
           "Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
           // The second shot is asked for once the client's own day has
           // moved its sun 9 degrees (a second of it), and not before the
           // first is written: a request made before the next frame replaces
           // the one waiting. A client whose frames wait on the server drops
           // their time, so on a loaded machine its day runs behind the clock.
           "function clientSun()\n{\n"
           "   for (%i = 0; %i < SceneClient.getCount(); %i++)\n"
           "      if (SceneClient.getObject(%i).getClassName() $= \"Sun\")\n"
           "         return SceneClient.getObject(%i).elevation;\n   return 0;\n}\n"
           "function shots()\n{\n   $firstSun = clientSun();\n   shot(\"first\");\n"
           "   whenShotWritten(\"first.png\", secondShot);\n}\n"
           "function secondShot()\n{\n"
           "   if ($dayPlays && clientSun() - $firstSun < 9 && $sunWaits++ < 300)\n"
           "   {\n      schedule(50, 0, secondShot);\n      return;\n   }\n"
           "   shot(\"second\");\n"
           "   whenShotWritten(\"second.png\", quit);\n}\n" +
           test::kShotWaits + "whenGhosted(SceneClient, " + ghosts + ", shots);\n";
}

fs::path writeSkyLevel(const char* tag, const char* startTime, const char* play,
                       const std::string& extra = {})
{
    const fs::path folder = test::freshFolder(tag);
    // The fog band's material is generated; its shaders include the library.
    fs::create_directories(folder / "shaders");
    fs::copy(fs::path(test::dataFolder()) / "shadergen" / "shaders", folder / "shaders",
             fs::copy_options::recursive);
    test::writeFile(folder / "sky" / "face.png", test::solidPngBytes(16, 16, ColorI(40, 80, 200, 255)));
    test::writeFile(folder / "shaders" / "skyBoxV.hlsl", test::kSkyBoxVertexShader);
    test::writeFile(folder / "shaders" / "skyBoxP.hlsl", test::kSkyBoxPixelShader);
    test::writeFile(folder / "shaders" / "coronaV.hlsl", kDiscVertex);
    test::writeFile(folder / "shaders" / "coronaP.hlsl", kDiscPixel);
    test::writeFile(folder / "sky.cs", skyScript(startTime, play, extra));
    return folder;
}

bool near(const std::optional<std::array<std::uint8_t, 3>>& pixel, const std::array<std::uint8_t, 3>& colour)
{
    return test::nearColour(pixel, colour);
}

/// The first and last rows of column x that show the disc, or -1 -1.
std::pair<int, int> discRows(const fs::path& png, int x)
{
    const test::ProgramRun column =
        test::runCommand("convert '" + png.string() + "' -crop 1x600+" + std::to_string(x) + "+0 txt:-");
    int first = -1, last = -1;
    std::istringstream lines(column.output);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("#FFFFFF") == std::string::npos)
            continue;
        const int row = std::atoi(line.substr(line.find(',') + 1).c_str());
        if (first < 0)
            first = row;
        last = row;
    }
    return {first, last};
}

/// The client sun's elevation printed for the shot, or -1000.
float clientSunElevation(const std::string& output, const std::string& shot)
{
    const std::string key = "client sun " + shot + " ";
    const std::size_t at = output.find(key);
    return at == std::string::npos ? -1000.0f : std::strtof(output.c_str() + at + key.size(), nullptr);
}
} // namespace

// Facing the sun at elevation 35: the cube map's face colour fills the view
// and a white disc of radius 0.2 x 600 / 2 = 60 pixels sits on the sun's
// projected point, the view's centre.
TEST(VorlithSkyShot, SkyBoxFaceAndTheSunsDisc)
{
    if (const std::string missing = test::skyShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = writeSkyLevel("vorlith_sky_shot", "0.0972222", "0");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "sky.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set 1")) << run.output;
    EXPECT_NEAR(clientSunElevation(run.output, "first"), 35.0f, 0.01f) << run.output;

    const fs::path png = folder / "My Games" / "Vorlith" / "first.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    struct Probe
    {
        int x, y;
        bool disc;
    };
    const Probe probes[] = {
        {400, 300, true},  {345, 300, true},  {455, 300, true},  {400, 245, true},  {400, 355, true},
        {330, 300, false}, {470, 300, false}, {400, 230, false}, {400, 370, false}, {10, 10, false},
        {790, 590, false}, {10, 590, false},  {790, 10, false},  {200, 450, false},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(test::pixelAt(png, p.x, p.y), p.disc ? kWhite : kFace)) << p.x << " " << p.y;
    const auto [top, bottom] = discRows(png, 400);
    EXPECT_NEAR(top, 240, 2);
    EXPECT_NEAR(bottom, 360, 2);
    fs::remove_all(folder);
}

// A day of 40 seconds from 0.1 with play on: a second of the client's day
// later its sun stands 9 degrees higher and its disc has moved up the view.
TEST(VorlithSkyShot, ARunningDayMovesTheSunUp)
{
    if (const std::string missing = test::skyShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = writeSkyLevel("vorlith_day_shot", "0.1", "1");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "sky.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    const float first = clientSunElevation(run.output, "first");
    const float second = clientSunElevation(run.output, "second");
    ASSERT_GT(first, 36.0f) << run.output;
    // The shot waits for 9 degrees; a frame drawn late may carry the sun a
    // little past them.
    EXPECT_GE(second - first, 9.0f) << run.output;
    EXPECT_LT(second - first, 14.0f) << run.output;

    const auto [firstTop, firstBottom] = discRows(folder / "My Games" / "Vorlith" / "first.png", 400);
    const auto [secondTop, secondBottom] = discRows(folder / "My Games" / "Vorlith" / "second.png", 400);
    ASSERT_GE(firstTop, 0);
    ASSERT_GE(secondTop, 0);
    // Both discs keep about their size (stretched a little further from the
    // centre); the second is higher (smaller rows).
    EXPECT_NEAR(firstBottom - firstTop, secondBottom - secondTop, 12);
    EXPECT_LT(secondTop + 20, firstTop);
    fs::remove_all(folder);
}

// The shipped "BasicCloudsShader" draws a layer over the sky and the sun:
// a half-clear red layer blends over the face colour everywhere and over
// the disc at the centre.
TEST(VorlithSkyShot, CloudLayerBlendsOverTheSkyWithTheShippedShader)
{
    if (const std::string missing = test::skyShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder =
        writeSkyLevel("vorlith_clouds_shot", "0.0972222", "0",
                      "exec(\"core/scripts/shaders.cs\");\n"
                      "new BasicClouds(Clouds) { texture[0] = \"sky/cloud\"; layerEnabled[1] = false;\n"
                      "   layerEnabled[2] = false; texSpeed[0] = 0; };\n");
    test::writeFile(folder / "sky" / "cloud.png", test::solidPngBytes(8, 8, ColorI(255, 0, 0, 128)));
    const fs::path game(test::gameFolder());
    fs::create_directories(folder / "core" / "scripts");
    fs::copy_file(game / "core" / "scripts" / "shaders.cs", folder / "core" / "scripts" / "shaders.cs");
    for (const char* file : {"basicCloudsV.hlsl", "basicCloudsP.hlsl"})
        fs::copy_file(game / "shaders" / file, folder / "shaders" / file);
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "sky.cs", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("could not find BasicCloudsShader"), std::string::npos) << run.output;
    const fs::path png = folder / "My Games" / "Vorlith" / "first.png";
    ASSERT_TRUE(fs::exists(png)) << run.output;
    const std::array<std::uint8_t, 3> overFace = {148, 40, 100};
    const std::array<std::uint8_t, 3> overDisc = {255, 127, 127};
    for (const auto& [x, y] : {std::pair{100, 100}, std::pair{700, 150}, std::pair{600, 450}})
        EXPECT_TRUE(near(test::pixelAt(png, x, y), overFace)) << x << " " << y;
    EXPECT_TRUE(near(test::pixelAt(png, 400, 300), overDisc));
    // The view's lowest corner looks past the dome's rim, 16 m out and
    // below the eye: the sky shows there unclouded.
    EXPECT_TRUE(near(test::pixelAt(png, 790, 590), kFace));
    fs::remove_all(folder);
}
