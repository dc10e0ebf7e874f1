// The music script functions in the program itself, on the null sound
// device: a track a script defines plays with its fade-in, an unknown music
// word only warns, and a stop without a fade ends the track at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sfx/sfxTestClips.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(VorlithAudio, AScriptPlaysAndStopsMusic)
{
    const fs::path folder = test::freshFolder("vorlith_audio_music");
    const test::Bytes tune = test::wavFile(1, 16, 22050, test::Bytes(22050 * 2, 0x10));
    test::writeFile(folder / "combat.wav", std::string(tune.begin(), tune.end()));
    test::writeFile(
        folder / "run.cs",
        "echo(\"device \" @ sfxCreateDevice(\"Null\", \"\", false, -1));\n"
        "new SFXDescription(MusicDesc) { is3D = false; };\n"
        "new SFXProfile(AudioMusicCombat02) { description = MusicDesc; fileName = \"combat.wav\"; };\n"
        "apmsPlayMusic(\"combat\", 2, 1.5);\n"
        "echo(\"playing \" @ sfxDumpSourcesToString());\n"
        "apmsPlayMusic(\"battle\");\n"
        "apmsStopMusic();\n"
        "echo(\"after stop '\" @ sfxDumpSourcesToString() @ \"'\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t play = run.output.find("Test: Music play: ");
    ASSERT_NE(play, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("combat.wav", play), std::string::npos) << run.output;
    const std::size_t playing = run.output.find("playing ", play);
    ASSERT_NE(playing, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("AudioMusicCombat02", playing), std::string::npos) << run.output;
    const std::size_t unknown = run.output.find("Warning: capmsPlayMusic - unknown music type.", playing);
    ASSERT_NE(unknown, std::string::npos) << run.output;
    const std::size_t stop = run.output.find("Test: Music stop.", unknown);
    ASSERT_NE(stop, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("after stop ''", stop), std::string::npos) << run.output;
    fs::remove_all(folder);
}
