// The showcase level run as a user runs it, in a copy of the game folder, with
// pieces of it broken: a cosmetic object whose shader is missing stays out of
// the picture and the rest of the level still reaches the client, while a
// level that never reaches it fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/builtGame.h"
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
        "   new CloudLayer(LostLayer) { texture = \"art/skies/none\"; };\n"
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
