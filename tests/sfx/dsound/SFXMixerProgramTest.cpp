// The DirectSound and XAudio2 devices as a script meets them in the running
// program: created by name, playing a file and reporting themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "sfx/sfxTestClips.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

TEST(SFXMixerProgram, ScriptsPlayThroughTheDirectSoundAndXAudioDevices)
{
    const struct
    {
        const char* provider;
        const char* info;
    } devices[] = {{"DirectSound", "DirectSound\tPrimary Sound Driver\t0\t8\t0"},
                   {"XAudio", "XAudio\tSoftware Mixer\t0\t64\t0"}};
    for (const auto& device : devices)
    {
        SCOPED_TRACE(device.provider);
        const fs::path folder = test::freshFolder("vorlith_sfx_mixer");
        // Two seconds of tone: the sound still plays when the script asks,
        // however slowly a loaded machine runs the lines between.
        test::Bytes tone;
        for (int i = 0; i < 88200; ++i)
        {
            const auto sample = static_cast<std::int16_t>(8000.0 * std::sin(i * 0.0627));
            tone.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            tone.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
        }
        const test::Bytes beep = test::wavFile(1, 16, 44100, tone);
        std::ofstream(folder / "beep.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(beep.data()), static_cast<std::streamsize>(beep.size()));
        std::ofstream(folder / "t.cs") << "echo(\"created: \" @ sfxCreateDevice(\"" << device.provider
                                       << "\", \"\", false, -1));\n"
                                          "new SFXDescription(MixDesc) { is3D = false; };\n"
                                          "echo(\"source: \" @ (sfxPlayOnce(MixDesc, \"beep.wav\") > 0));\n"
                                          "echo(\"info: \" @ sfxGetDeviceInfo());\n"
                                          "echo(sfxDumpSourcesToString());\n"
                                          "schedule(1000, 0, quit);\n";
        // SDL's dummy audio output takes the samples at the sound card's pace.
        const test::ProgramRun run = test::runProgram(folder, "t.cs", "SDL_AUDIODRIVER=dummy ");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("created: 1"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("source: 1"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string("info: ") + device.info), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("type=sound, status=playing"), std::string::npos) << run.output;
        fs::remove_all(folder);
    }
}
} // namespace
