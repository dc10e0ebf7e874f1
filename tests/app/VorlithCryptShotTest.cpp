// The crypt as the player first sees it: the program draws the level on
// OpenGL (SDL's offscreen driver, Mesa's llvmpipe where there is no card)
// under each lighting system and writes a screenshot of its game view,
// whose floor must show the colour of the floor's own picture, with every
// shader compiled and every surface its own material.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace crypt_shot_test
{
namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

using Rgb = std::array<int, 3>;

struct CryptShot
{
    test::ProgramRun run;
    std::vector<Rgb> pixels; ///< row by row; empty when the shot could not be read
    std::string skipReason;
};

/// The crypt drawn in a copy of the game folder under a lighting system
/// ("basic" or "advanced"); edit changes the copy first.
CryptShot shootCrypt(const std::string& tag, const std::string& lighting,
                     void (*edit)(const fs::path&) = nullptr)
{
    CryptShot shot;
    if (!test::imageMagickPresent())
    {
        shot.skipReason = "ImageMagick's convert is not installed: the shot cannot be read";
        return shot;
    }
    const fs::path folder = test::builtGameCopy(tag);
    if (edit)
        edit(folder);
    shot.run =
        test::runProgram(folder, "main.cs -level crypt -lighting " + lighting + " -frames 30 -shot crypt",
                         "SDL_VIDEODRIVER=offscreen timeout -k 10 170 ");
    shot.skipReason = test::virtualDisplaySkipReason(shot.run);
    const fs::path png = folder / "My Games" / "Vorlith" / "crypt.png";
    const test::ProgramRun read = test::runCommand("convert '" + png.string() + "' -depth 8 rgb:-");
    if (shot.skipReason.empty() && read.status == 0 &&
        read.output.size() == std::size_t(kWidth) * kHeight * 3)
    {
        shot.pixels.resize(std::size_t(kWidth) * kHeight);
        for (std::size_t i = 0; i < shot.pixels.size(); ++i)
            for (int c = 0; c < 3; ++c)
                shot.pixels[i][c] = static_cast<std::uint8_t>(read.output[i * 3 + c]);
    }
    std::error_code error;
    fs::remove_all(folder, error);
    return shot;
}

/// The lines that report a shader that did not build or a surface drawn
/// with the fallback material.
std::vector<std::string> renderFaultLines(const std::string& output)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        const bool shader =
            line.find("hader") != std::string::npos &&
            (line.find("rror") != std::string::npos || line.find("ailed") != std::string::npos ||
             line.find("nable") != std::string::npos);
        const bool fallback = line.find("Unable to find material") != std::string::npos ||
                              line.find("failed to initialize material instance") != std::string::npos ||
                              line.find("WarningMaterial") != std::string::npos;
        if (shader || fallback)
            found.push_back(line);
    }
    return found;
}

/// The colour at the middle of the floor's picture, inside its bevel.
Rgb floorPictureColour()
{
    const auto pixel =
        test::pixelAt(fs::path(test::builtGameFolder()) / "art" / "textures" / "cryptFloor.png", 32, 32);
    if (!pixel)
        return Rgb{0, 0, 0};
    return Rgb{(*pixel)[0], (*pixel)[1], (*pixel)[2]};
}

/// Pixels of the frame's lower half, the ground nearest the view (the view
/// opens on the start room and the hall beside it, whose walls fill the
/// middle), that show the floor picture's colour, within the rounding of
/// the light.
int floorPixelsNearGround(const CryptShot& shot, const Rgb& floor)
{
    int count = 0;
    for (int y = kHeight / 2; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Rgb& p = shot.pixels[std::size_t(y) * kWidth + x];
            if (std::abs(p[0] - floor[0]) <= 4 && std::abs(p[1] - floor[1]) <= 4 &&
                std::abs(p[2] - floor[2]) <= 4)
                ++count;
        }
    return count;
}

/// Pixels of the warning picture's magenta, which a surface without its
/// material is drawn with.
int magentaPixels(const CryptShot& shot)
{
    int count = 0;
    for (const Rgb& p : shot.pixels)
        if (p[0] > 2 * p[1] + 20 && p[2] > 2 * p[1] + 20)
            ++count;
    return count;
}

/// The game's materials without the floor's: its surface is made for
/// another name, so nothing maps the floor's.
void removeFloorMaterial(const fs::path& folder)
{
    const fs::path file = folder / "scripts" / "materials.cs";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string script = text.str();
    const std::string floor = "addGameSurface(\"cryptFloor\"";
    if (const std::size_t at = script.find(floor); at != std::string::npos)
        script.replace(at, floor.size(), "addGameSurface(\"noFloor\"");
    std::ofstream(file) << script;
}

TEST(VorlithCryptShot, TheFloorShowsItsColourBeforeTheViewWithEveryShaderAndMaterial)
{
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the pictures cannot be read";
    const Rgb floor = floorPictureColour();
    // The floor's brown is told from the walls' grey and the dark around.
    ASSERT_GT(floor[0], floor[2] + 10) << floor[0] << " " << floor[1] << " " << floor[2];
    const struct
    {
        const char* lighting;
        const char* manager;
    } kCases[] = {{"basic", "Basic Lighting"}, {"advanced", "Advanced Lighting"}};
    for (const auto& one : kCases)
    {
        SCOPED_TRACE(one.lighting);
        const CryptShot shot = shootCrypt(std::string("vorlith_crypt_shot_") + one.lighting, one.lighting);
        if (!shot.skipReason.empty())
            GTEST_SKIP() << shot.skipReason;
        EXPECT_EQ(shot.run.status, 0) << shot.run.output;
        EXPECT_NE(shot.run.output.find(std::string("Vorlith - 30 frames on D3D9 with ") + one.manager + ": "),
                  std::string::npos)
            << shot.run.output;
        EXPECT_EQ(renderFaultLines(shot.run.output), std::vector<std::string>()) << shot.run.output;
        ASSERT_EQ(shot.pixels.size(), std::size_t(kWidth) * kHeight) << shot.run.output;

        const int half = kWidth * (kHeight / 2);
        EXPECT_GE(floorPixelsNearGround(shot, floor) * 8, half) << "floor pixels in the frame's lower half";
        EXPECT_EQ(magentaPixels(shot), 0);
    }
}

// The check sees a fallback: without the floor's material the floor is
// drawn with the warning material, and the run says so once.
TEST(VorlithCryptShot, AFloorWithoutItsMaterialIsNamed)
{
    const CryptShot shot = shootCrypt("vorlith_crypt_shot_nofloor", "basic", removeFloorMaterial);
    if (!shot.skipReason.empty())
        GTEST_SKIP() << shot.skipReason;
    EXPECT_EQ(renderFaultLines(shot.run.output),
              std::vector<std::string>{
                  "[MaterialList::mapMaterials] Unable to find material for texture: cryptFloor"})
        << shot.run.output;
    ASSERT_EQ(shot.pixels.size(), std::size_t(kWidth) * kHeight) << shot.run.output;
    EXPECT_LT(floorPixelsNearGround(shot, floorPictureColour()) * 20, kWidth * (kHeight / 2));
    EXPECT_GT(magentaPixels(shot), 1000);
}

// The shipped effects do what their switch says: one defined enabled is
// on once the game has started, and one switched on by the game stays on
// (an effect whose namespace does not allow it would stay off).
TEST(VorlithCryptShot, TheGamesEffectsSwitchOnAsAsked)
{
    const fs::path folder = test::builtGameCopy("vorlith_crypt_effects");
    test::writeFile(folder / "effects.cs", "SelectionPostFx.enable();\n"
                                           "echo(\"effects\" SPC GlowPostFx.isEnabled() SPC "
                                           "SelectionPostFx.isEnabled());\n");
    const test::ProgramRun run = test::runProgram(folder, "main.cs -level crypt -frames 2 -play effects.cs",
                                                  "SDL_VIDEODRIVER=dummy timeout -k 10 170 ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "effects 1 1")) << run.output;
    std::error_code error;
    fs::remove_all(folder, error);
}
} // namespace crypt_shot_test
