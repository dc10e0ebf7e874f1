// A start of the program loads neither SDL (windows, input, the display
// libraries it pulls in) nor the OpenAL library: a script that opens no
// window, reads no input and plays no sound runs without them, and the
// first question about a display, a joystick or the sound devices loads
// them and answers as before. The game's managers start the same way: a
// plain script gets them at its first call that needs one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
bool loaded(const test::ProgramRun& run, const char* library)
{
    // The loader names each library it opens in a line of its own.
    return run.output.find(std::string("file=") + library) != std::string::npos;
}
} // namespace

TEST(VorlithLoadOnUse, APlainScriptLoadsNeitherSdlNorOpenAL)
{
    const std::filesystem::path folder = test::freshFolder("load_on_use_plain");
    test::writeFile(folder / "plain.cs", "echo(\"plain \" @ 6 * 7);\n");
    for (const char* environment :
         {"env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files ", "SDL_VIDEODRIVER=dummy LD_DEBUG=files "})
    {
        SCOPED_TRACE(environment);
        const test::ProgramRun plain = test::runProgram(folder, "plain.cs", environment);
        EXPECT_EQ(plain.status, 0) << plain.output;
        EXPECT_NE(plain.output.find("\nplain 42\n"), std::string::npos) << plain.output;
        EXPECT_FALSE(loaded(plain, "libSDL2")) << plain.output;
        EXPECT_FALSE(loaded(plain, "libopenal")) << plain.output;
        // Nor OpenGL, which the first window's drawing loads.
        EXPECT_FALSE(loaded(plain, "libOpenGL")) << plain.output;
        EXPECT_FALSE(loaded(plain, "libGLdispatch")) << plain.output;
    }
    std::filesystem::remove_all(folder);
}

TEST(VorlithLoadOnUse, TheFirstDeviceQuestionsLoadThemAndAnswer)
{
    const std::filesystem::path folder = test::freshFolder("load_on_use_devices");
    test::writeFile(folder / "devices.cs", "echo(\"desktop \" @ getWords(getDesktopResolution(), 0, 1));\n"
                                           "echo(\"joystick \" @ isJoystickDetected());\n"
                                           "%devices = sfxGetAvailableDevices();\n"
                                           "echo(\"sound \" @ (getRecordCount(%devices) > 0));\n");
    const test::ProgramRun run =
        test::runProgram(folder, "devices.cs", "SDL_VIDEODRIVER=dummy LD_DEBUG=files ");
    EXPECT_EQ(run.status, 0) << run.output;
    // The dummy driver's one display, no joystick on a test machine, and
    // at least the stand-in sound device.
    EXPECT_NE(run.output.find("\ndesktop 1024 768\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\njoystick 0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nsound 1\n"), std::string::npos) << run.output;
    EXPECT_TRUE(loaded(run, "libSDL2")) << run.output;
    EXPECT_TRUE(loaded(run, "libopenal")) << run.output;
    // What the sound back-ends report as they start stays off standard
    // output, as it did when they started with the program.
    EXPECT_EQ(run.output.find("SFXALProvider -"), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}

// Nor the PNG and zlib libraries: a script that reads no picture, font file,
// archive or save runs without them, and the first PNG it reads loads both
// and reads as before.
TEST(VorlithLoadOnUse, ThePngAndZlibLibrariesLoadAtTheFirstPicture)
{
    const std::filesystem::path folder = test::freshFolder("load_on_use_png");
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) / "gfx" / "rgba64x32.png",
                               folder / "art.png");
    test::writeFile(folder / "plain.cs", "echo(\"plain \" @ 6 * 7);\n");
    test::writeFile(folder / "picture.cs", "echo(\"info [\" @ getBitmapInfo(\"art.png\") @ \"]\");\n");
    const test::ProgramRun plain = test::runProgram(folder, "plain.cs", "LD_DEBUG=files ");
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_TRUE(test::hasLine(plain.output, "plain 42")) << plain.output;
    EXPECT_FALSE(loaded(plain, "libpng16")) << plain.output;
    EXPECT_FALSE(loaded(plain, "libz.so")) << plain.output;
    const test::ProgramRun picture = test::runProgram(folder, "picture.cs", "LD_DEBUG=files ");
    EXPECT_EQ(picture.status, 0) << picture.output;
    EXPECT_TRUE(test::hasLine(picture.output, "info [64\t32\t4]")) << picture.output;
    EXPECT_TRUE(loaded(picture, "libpng16")) << picture.output;
    EXPECT_TRUE(loaded(picture, "libz.so")) << picture.output;
    std::filesystem::remove_all(folder);
}

namespace
{
/// What the game's managers leave in the folder of a run as they start:
/// the folders the game controller makes sure it can write into.
bool gameFoldersMade(const std::filesystem::path& folder)
{
    return std::filesystem::exists(folder / "core/fonts") || std::filesystem::exists(folder / "shaders");
}
} // namespace

TEST(VorlithLoadOnUse, AnEmptyScriptStartsNoneOfTheGamesSystems)
{
    const std::filesystem::path folder = test::freshFolder("load_on_use_empty");
    test::writeFile(folder / "empty.cs", "// nothing\n");
    const test::ProgramRun run = test::runProgram(folder, "empty.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(gameFoldersMade(folder)) << run.output;
    std::filesystem::remove_all(folder);
}

TEST(VorlithLoadOnUse, AScriptsFirstGameCallStartsTheGamesSystems)
{
    const std::filesystem::path folder = test::freshFolder("load_on_use_game");
    // The managers publish the stat names as they start.
    test::writeFile(folder / "first.cs", "echo(\"before [\" @ $statName[0] @ \"]\");\n"
                                         "loadAnimScheme(\"nowhere\");\n"
                                         "echo(\"after [\" @ $statName[0] @ \"]\");\n");
    const test::ProgramRun run = test::runProgram(folder, "first.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"before []", "Warning: CAnimationSystem::loadScheme - failed to load anim scheme for nowhere.",
          "after [str]"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_TRUE(gameFoldersMade(folder)) << run.output;
    std::filesystem::remove_all(folder);
}
