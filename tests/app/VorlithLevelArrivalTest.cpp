// The showcase level run as a user runs it, in a copy of the game folder, with
// pieces of it broken: a cosmetic object whose shader is missing stays out of
// the picture and the rest of the level still reaches the client, on the
// null device and on a display, while a level that never reaches it fails
// the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
constexpr const char* kHeadlessRun = "SDL_VIDEODRIVER=dummy env -u DISPLAY ";

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// How many lines of the output hold the text.
std::size_t linesWith(const std::string& output, const std::string& text)
{
    std::istringstream lines(output);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(text) != std::string::npos;
    return count;
}

/// Adds a level "NAME" to the copy: the showcase's objects, its set-up, and
/// the extra text of the level script.
void addShowcaseVariant(const fs::path& folder, const std::string& name, const std::string& objects,
                        const std::string& setup)
{
    std::string level = readText(folder / "levels" / "showcase.mis");
    const std::size_t end = level.rfind("};");
    ASSERT_NE(end, std::string::npos);
    level.insert(end, objects);
    test::writeFile(folder / "levels" / (name + ".mis"), level);
    fs::create_directories(folder / "levels" / name);
    test::writeFile(folder / "levels" / name / (name + ".cs"),
                    "exec(\"levels/showcase/showcase.cs\");\n" + setup);
}
} // namespace

TEST(VorlithLevelArrival, CloudsWithoutTheirShadersLeaveTheRestOfTheLevel)
{
    const fs::path folder = test::builtGameCopy("vorlith_arrival_clouds");
    addShowcaseVariant(
        folder, "cloudy",
        // The showcase's own cloud layer loses its shader with them.
        "   new BasicClouds(LostClouds) {};\n",
        // Neither shader is defined in this copy.
        "BasicCloudsShader.delete();\nif (isObject(CloudLayerShader)) CloudLayerShader.delete();\n");
    // The crate and the pillar are sent once the objects the level always
    // sends have all been taken: their ghosts show that the load went on.
    test::writeFile(folder / "arrived.cs",
                    "function checkArrival()\n{\n"
                    "   %statics = 0;\n"
                    "   for (%i = 0; %i < LocalClient.getCount(); %i++)\n"
                    "      %statics += LocalClient.getObject(%i).getClassName() $= \"TSStatic\";\n"
                    "   echo(\"statics arrived \" @ %statics);\n"
                    "}\nschedule(20 * $Game::frameMs, 0, checkArrival);\n");
    const test::ProgramRun run =
        test::runProgram(folder, "main.cs -level cloudy -frames 40 -play arrived.cs", kHeadlessRun);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "statics arrived 2")) << run.output;
    EXPECT_NE(run.output.find("Vorlith - 40 frames on NullDevice"), std::string::npos) << run.output;
    EXPECT_EQ(linesWith(run.output, "CloudLayer::onAdd - could not find CloudLayerShader"), 1u) << run.output;
    EXPECT_EQ(linesWith(run.output, "BasicClouds::onAdd - could not find BasicCloudsShader"), 1u)
        << run.output;
    EXPECT_EQ(linesWith(run.output, "could not be added on the client"), 0u) << run.output;
    fs::remove_all(folder);
}

TEST(VorlithLevelArrival, ALevelThatNeverArrivesFailsTheRun)
{
    const fs::path folder = test::builtGameCopy("vorlith_arrival_never");
    // The client gets its datablocks, but the level's objects are never sent.
    addShowcaseVariant(folder, "stuck", "",
                       "function GameConnection::onDataBlocksDone(%client, %sequence) {}\n");
    const test::ProgramRun run = test::runProgram(folder, "main.cs -level stuck -frames 40", kHeadlessRun);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(
        test::hasLine(run.output, "Vorlith - the level did not arrive at the client; no frames counted"))
        << run.output;
    EXPECT_EQ(run.output.find("frames on NullDevice"), std::string::npos) << run.output;
    fs::remove_all(folder);
}

// The showcase in a copy whose cloud layer and water shaders are removed:
// on a virtual X display the level still arrives whole (its terrain and
// crates drawn, the run ends well), and each missing shader is named once.
TEST(VorlithLevelArrival, WithoutTheCloudAndWaterShadersTheShowcaseStillArrives)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    const test::TempFolder folder(test::builtGameCopy("vorlith_arrival_shaders"),
                                  test::TempFolder::KeptIfFailed);
    for (const char* shader : {"cloudLayerV.hlsl", "cloudLayerP.hlsl", "waterV.hlsl", "waterP.hlsl"})
        ASSERT_TRUE(fs::remove(folder / "shaders" / shader)) << shader;
    const test::ProgramRun run = test::runOnVirtualDisplay(
        folder, "main.cs -lighting basic -frames 60 -shot lost", "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Vorlith - 60 frames on D3D9 with Basic Lighting"), std::string::npos)
        << run.output;
    // Under basic lighting the pond and the river draw with one shader data:
    // two shaders are asked for, each named once.
    EXPECT_EQ(linesWith(run.output, "cannot find shader file"), 2u) << run.output;
    EXPECT_EQ(linesWith(run.output,
                        "ShaderData(CloudLayerShader) cannot find shader file 'shaders/cloudLayerV.hlsl'"),
              1u)
        << run.output;
    EXPECT_EQ(
        linesWith(run.output, "ShaderData(WaterBasicShader) cannot find shader file 'shaders/waterV.hlsl'"),
        1u)
        << run.output;
    EXPECT_EQ(linesWith(run.output, "could not be added on the client"), 0u) << run.output;
    // The ground before the crates is the terrain's grass.
    const fs::path shot = folder / "My Games" / "Vorlith" / "lost.png";
    const std::optional<test::RgbImage> image = test::readRgbImage(shot);
    ASSERT_TRUE(image && image->width == 800 && image->height == 600) << run.output;
    int grass = 0;
    for (int y = 420; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const std::size_t i = (std::size_t(y) * 800 + std::size_t(x)) * 3;
            const int r = std::uint8_t(image->rgb[i]), g = std::uint8_t(image->rgb[i + 1]),
                      b = std::uint8_t(image->rgb[i + 2]);
            grass += g > r + 30 && g > b + 30;
        }
    EXPECT_GT(grass, 800 * 180 / 2) << grass;
}

// The showcase on a virtual X display with one pixel shader removed: the
// object that needs it is tried again at every frame, and each name (the
// shader's file, the material or the generator that needs it) is said once.
TEST(VorlithLevelArrival, AMissingPixelShaderIsNamedOncePerName)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    struct Row
    {
        const char* shader;
        std::vector<std::string> lines;
    } rows[] = {
        {"waterP.hlsl",
         {"ShaderData(WaterShader) cannot find shader file 'shaders/waterP.hlsl'",
          "Failed to initialize material 'WaterMat'"}},
        {"terrainBlendP.hlsl",
         {"ShaderData(TerrainBlendShader) cannot find shader file 'shaders/terrainBlendP.hlsl'",
          "TerrainBlock::initBlendShader - \"TerrainBlendShader\" gives no shader"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shader);
        const fs::path folder = test::builtGameCopy("vorlith_arrival_pixel_shader");
        ASSERT_TRUE(fs::remove(folder / "shaders" / row.shader));
        const test::ProgramRun run =
            test::runOnVirtualDisplay(folder, "main.cs -frames 60", "HOME='" + folder.string() + "' ");
        if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        {
            fs::remove_all(folder);
            GTEST_SKIP() << reason;
        }
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Vorlith - 60 frames on D3D9"), std::string::npos) << run.output;
        for (const std::string& line : row.lines)
            EXPECT_EQ(linesWith(run.output, line), 1u) << line << "\n" << run.output;
        // No line about a shader or a material is said twice.
        std::istringstream lines(run.output);
        std::map<std::string, int> seen;
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find("shader") != std::string::npos || line.find("material") != std::string::npos)
            {
                EXPECT_EQ(++seen[line], 1) << line;
            }
        }
        fs::remove_all(folder);
    }
}
