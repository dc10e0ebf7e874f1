// Sound descriptions, parameters, states, sources, profiles and play lists as
// a modder's script meets them in the running program: each golden script's
// lines, in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sfx/sfxTestClips.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

TEST(SFXProgram, GoldenScriptsRunInTheProgram)
{
    // The golden scripts also run without the program's modules; the
    // sources need the sound system the program starts, so they live apart.
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "sfx";
    const fs::path data = fs::path(test::dataFolder()) / "sfx";
    // The profiles' script reads a sound file another tool wrote.
    const struct
    {
        fs::path where;
        const char* name;
        const char* soundFile;
    } scripts[] = {{golden, "descriptions", nullptr}, {golden, "states", nullptr},
                   {golden, "playLists", nullptr},    {golden, "spaces", nullptr},
                   {golden, "emitters", nullptr},     {data, "sources", nullptr},
                   {data, "profiles", "tenth.wav"},   {data, "scriptFunctions", "tenth.wav"}};
    for (const auto& [where, name, soundFile] : scripts)
    {
        SCOPED_TRACE(name);
        const fs::path folder = test::freshFolder("vorlith_sfx");
        fs::copy_file(where / (std::string(name) + ".cs"), folder / "t.cs");
        if (soundFile)
            fs::copy_file(where / soundFile, folder / soundFile);
        const test::ProgramRun run = test::runProgram(folder, "t.cs");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(test::linesMissingInOrder(run.output, where / (std::string(name) + ".out")),
                  std::vector<std::string>{})
            << run.output;
        fs::remove_all(folder);
    }
}
TEST(SFXProgram, APlayOnceSoundReachesTheOutputDevice)
{
    // OpenAL Soft's wave writer stands for the sound card: the sound a
    // script plays must end up in the file it writes.
    const fs::path folder = test::freshFolder("vorlith_sfx_wave");
    const fs::path output = folder / "out.wav";
    {
        std::ofstream conf(folder / "alsoft.conf");
        conf << "[general]\ndrivers=wave\n[wave]\nfile=" << output.string() << "\n";
    }
    test::Bytes tone;
    for (int i = 0; i < 22050; ++i)
    {
        const auto sample =
            static_cast<std::int16_t>(12000.0 * std::sin(i * 2.0 * 3.14159265 * 440.0 / 44100.0));
        tone.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        tone.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    const test::Bytes beep = test::wavFile(1, 16, 44100, tone);
    std::ofstream(folder / "beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(beep.data()), static_cast<std::streamsize>(beep.size()));
    std::ofstream(folder / "t.cs") << "echo(\"created: \" @ sfxCreateDevice(\"OpenAL\", \"\", false, -1));\n"
                                      "new SFXDescription(WaveDesc) { is3D = false; };\n"
                                      "echo(\"source: \" @ (sfxPlayOnce(WaveDesc, \"beep.wav\") > 0));\n"
                                      "echo(\"info: \" @ getField(sfxGetDeviceInfo(), 0));\n"
                                      "echo(sfxDumpSourcesToString());\n"
                                      // The output is written as the sound is mixed: the
                                      // program quits once it has played out (at most 10 s),
                                      // however slowly a loaded machine mixes.
                                      "function waitForSilence(%turn) {\n"
                                      "   if (%turn >= 100 || strstr(sfxDumpSourcesToString(), "
                                      "\"status=playing\") < 0) schedule(200, 0, quit);\n"
                                      "   else schedule(100, 0, waitForSilence, %turn + 1);\n"
                                      "}\n"
                                      "schedule(500, 0, waitForSilence, 0);\n";
    const test::ProgramRun run = test::runProgram(
        folder, "t.cs", "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + (folder / "alsoft.conf").string() + "' ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("created: 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("source: 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("info: OpenAL"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("type=sound, status=playing"), std::string::npos) << run.output;

    std::ifstream in(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    // Past the header the samples are not silence, whatever sample format
    // the writer chose (silence is zero bytes in each).
    std::size_t nonZero = 0;
    for (std::size_t at = 44; at < bytes.size(); ++at)
        nonZero += bytes[at] != 0 ? 1 : 0;
    EXPECT_GT(nonZero, 10000u) << run.output;
    fs::remove_all(folder);
}
} // namespace
