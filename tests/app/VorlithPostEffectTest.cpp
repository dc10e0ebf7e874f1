// A post effect as a player scripts it: the program on a virtual X display
// inverts its screen at the end of every frame, and the screenshot shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithPostEffect, AnEndOfFrameEffectInvertsTheScreenshot)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (test::runCommand("command -v identify").status != 0)
        GTEST_SKIP() << "ImageMagick's identify is not installed: nothing reads the screenshot";
    const fs::path folder = test::freshFolder("vorlith_post_effect");
    const fs::path data = fs::path(test::dataFolder()) / "postFx";
    for (const char* file : {"invert.cs", "invertV.hlsl", "invertP.hlsl"})
        fs::copy_file(data / file, folder / file);
    const fs::path shot = folder / "user" / "inverted.png";
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "invert.cs '-USER_PATH=" + (folder / "user").string() + "/'");
    if (const std::string why = test::virtualDisplaySkipReason(run); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "invert.out"), std::vector<std::string>())
        << run.output;
    EXPECT_NE(run.output.find("Invalid Texture for PostEffect (MissingTexFx), The Texture '"),
              std::string::npos)
        << run.output;

    // The script's dumps land in its working folder, the game's mount; the
    // device's shaders give no disassembly, so that dump answers nothing.
    EXPECT_TRUE(test::hasLine(run.output, "disassembly ")) << run.output;
    EXPECT_FALSE(fs::exists(folder / "ShaderDisassembly.txt")) << run.output;
    const test::ProgramRun size =
        test::runCommand("identify -format '%w %h' '" + (folder / "randNormTex.png").string() + "'");
    EXPECT_EQ(size.output, "64 64");

    ASSERT_TRUE(fs::exists(shot)) << run.output;
    // Read back by another tool (ImageMagick): the centre pixel as "r g b".
    const char* channel = "%[fx:int(255*p{w/2,h/2}.X+0.5)]";
    std::string format;
    for (const char c : {'r', 'g', 'b'})
    {
        std::string one = channel;
        one[one.find('X')] = c;
        format += (format.empty() ? "" : " ") + one;
    }
    const test::ProgramRun pixel =
        test::runCommand("identify -format '" + format + "\\n' '" + shot.string() + "'");
    ASSERT_EQ(pixel.status, 0) << pixel.output;
    EXPECT_EQ(pixel.output, "55 215 245\n");
    fs::remove_all(folder);
}
