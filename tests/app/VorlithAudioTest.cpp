// Sound in the program itself: the music script functions on the null
// device, and what a player hears from each real device, measured on the
// samples the output recorded (OpenAL Soft's wave-file writer, SDL's disk
// audio driver under the DirectSound and XAudio devices).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sfx/sfxTestClips.h"
#include "support/builtGame.h"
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

namespace
{
constexpr double kRate = 44100.0;
/// 440 Hz lasts 100.2 samples: a window of one period measures a level
/// without the ripple of part periods.
constexpr std::size_t kPeriod = 100;

/// What the output device recorded, as stereo floats at 44,100 Hz.
struct Recording
{
    std::string output;
    std::vector<float> left, right;
};

struct Device
{
    const char* provider;
    bool openAL;
};
const Device kDevices[] = {{"OpenAL", true}, {"DirectSound", false}, {"XAudio", false}};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void splitStereo(const char* data, std::size_t bytes, Recording& recording)
{
    const std::size_t frames = bytes / 8;
    recording.left.resize(frames);
    recording.right.resize(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        std::memcpy(&recording.left[i], data + i * 8, 4);
        std::memcpy(&recording.right[i], data + i * 8 + 4, 4);
    }
}

/// Runs script in folder on the device, its output recorded. The wave
/// writer is told to write 32-bit float stereo, the mixer devices open
/// SDL's output in that format.
Recording record(const fs::path& folder, const Device& device, const std::string& script)
{
    test::writeFile(folder / "run.cs", "echo(\"created: \" @ sfxCreateDevice(\"" +
                                           std::string(device.provider) + "\", \"\", false, -1));\n" +
                                           script);
    Recording recording;
    if (device.openAL)
    {
        const fs::path wave = folder / "out.wav";
        test::writeFile(folder / "alsoft.conf", "[general]\ndrivers=wave\nhrtf=false\nchannels=stereo\n"
                                                "sample-type=float32\nfrequency=44100\n[wave]\nfile=" +
                                                    wave.string() + "\n");
        const test::ProgramRun run =
            test::runProgram(folder, "run.cs",
                             "SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=wave ALSOFT_CONF='" +
                                 (folder / "alsoft.conf").string() + "' ");
        recording.output = run.output;
        const std::string bytes = readAll(wave);
        const std::size_t data = bytes.find("data");
        if (data != std::string::npos && data + 8 <= bytes.size())
            splitStereo(bytes.data() + data + 8, bytes.size() - data - 8, recording);
    }
    else
    {
        const fs::path raw = folder / "out.raw";
        const test::ProgramRun run = test::runProgram(
            folder, "run.cs",
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "' ");
        recording.output = run.output;
        const std::string bytes = readAll(raw);
        splitStereo(bytes.data(), bytes.size(), recording);
    }
    return recording;
}

/// Runs script on every device at once, device i in folders[i]: each plays
/// in real time and sleeps nearly all of it, so one after another they held
/// a test program for most of its run.
std::vector<Recording> recordOnEveryDevice(const std::vector<fs::path>& folders, const std::string& script)
{
    std::vector<std::future<Recording>> runs;
    for (std::size_t i = 0; i < std::size(kDevices); ++i)
        runs.push_back(std::async(std::launch::async, [&folders, &script, i]
                                  { return record(folders[i], kDevices[i], script); }));
    std::vector<Recording> recordings;
    for (std::future<Recording>& run : runs)
        recordings.push_back(run.get());
    return recordings;
}

/// A stretch of sound between silences, in frames.
struct Segment
{
    std::size_t begin = 0, end = 0;
};

/// Stretches louder than -60 dB on either side, split by 50 ms of silence.
std::vector<Segment> segmentsOf(const Recording& recording)
{
    constexpr std::size_t window = 441;
    std::vector<Segment> segments;
    bool open = false;
    std::size_t lastLoud = 0;
    for (std::size_t at = 0; at + window <= recording.left.size(); at += window)
    {
        float peak = 0.0f;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max({peak, std::fabs(recording.left[i]), std::fabs(recording.right[i])});
        if (peak > 1e-3f)
        {
            if (!open)
                segments.push_back({at, at + window});
            open = true;
            lastLoud = at + window;
            segments.back().end = lastLoud;
        }
        else if (open && at >= lastLoud + 5 * window)
            open = false;
    }
    return segments;
}

double rms(const std::vector<float>& samples, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

double decibels(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-12));
}

/// The middle half of a segment, away from its start and end.
struct Level
{
    double left = 0.0, right = 0.0;
};
Level levelOf(const Recording& recording, const Segment& segment)
{
    const std::size_t quarter = (segment.end - segment.begin) / 4;
    return {decibels(rms(recording.left, segment.begin + quarter, segment.end - quarter)),
            decibels(rms(recording.right, segment.begin + quarter, segment.end - quarter))};
}

/// Frequency from the rising zero crossings in the middle half.
double frequencyOf(const std::vector<float>& samples, const Segment& segment)
{
    const std::size_t quarter = (segment.end - segment.begin) / 4;
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = segment.begin + quarter; i + 1 < segment.end - quarter; ++i)
        if (samples[i] < 0.0f && samples[i + 1] >= 0.0f)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    return crossings > 1 ? double(crossings - 1) * kRate / double(last - first) : 0.0;
}

test::Bytes sineBytes(double seconds, double amplitude)
{
    test::Bytes out;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto value =
            static_cast<std::int16_t>(amplitude * 32767.0 * std::sin(i * 2.0 * M_PI * 440.0 / kRate));
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return out;
}

void writeBytes(const fs::path& path, const test::Bytes& bytes)
{
    test::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

/// The script's sounds one after another, each followed by silence; quits
/// shortly after the last has ended. Each sound starts a gap after the one
/// before has stopped, as the sound system reports it: a step that comes
/// late on a loaded machine leaves a longer silence, never a shorter one.
/// A sound still playing after ten seconds is given up on, and the run
/// goes on to its end.
std::string sequenceScript(const std::vector<std::string>& plays, int gapMs)
{
    std::string script = "function playStep(%n) {\n   switch (%n) {\n";
    for (std::size_t i = 0; i < plays.size(); ++i)
        script += "      case " + std::to_string(i) + ": %source = " + plays[i] + "\n";
    script += "      default: schedule(" + std::to_string(gapMs) +
              ", 0, quit); return;\n   }\n   whenStopped(%source, %n + 1, 0);\n}\n"
              "function whenStopped(%source, %next, %tries) {\n"
              "   if (isObject(%source) && %tries < 500)\n"
              "      return schedule(20, 0, whenStopped, %source, %next, %tries + 1);\n"
              "   schedule(" +
              std::to_string(gapMs) + ", 0, playStep, %next);\n}\nschedule(300, 0, playStep, 0);\n";
    return script;
}
} // namespace

TEST(VorlithAudio, EveryDevicePlaysAScriptAsItIsHeard)
{
    // Full, a quarter, placed right and left (inside the reference
    // distance, so at full volume), then a one-second linear fade in.
    const std::string script =
        "new SFXDescription(Flat) { is3D = false; };\n"
        "new SFXDescription(Quarter) { is3D = false; volume = 0.25; };\n"
        "new SFXDescription(Placed) { is3D = true; referenceDistance = 10; "
        "maxDistance = 100; };\n"
        "new SFXDescription(FadedIn) { is3D = false; fadeInTime = 1.0; };\n" +
        sequenceScript({"sfxPlayOnce(Flat, \"tone.wav\");", "sfxPlayOnce(Quarter, \"tone.wav\");",
                        "sfxPlayOnce(Placed, \"tone.wav\", 5, 0, 0);",
                        "sfxPlayOnce(Placed, \"tone.wav\", -5, 0, 0);",
                        "sfxPlayOnce(FadedIn, \"long.wav\");"},
                       200);
    // What each device gives for the levels the devices must agree on.
    struct Heard
    {
        double quarter, right, left, fadeMean;
    };
    std::vector<fs::path> folders;
    for (const Device& device : kDevices)
    {
        folders.push_back(test::freshFolder(std::string("vorlith_audio_heard_") + device.provider));
        writeBytes(folders.back() / "tone.wav", test::wavFile(1, 16, 44100, sineBytes(0.5, 0.4)));
        writeBytes(folders.back() / "long.wav", test::wavFile(1, 16, 44100, sineBytes(1.5, 0.4)));
    }
    const std::vector<Recording> recordings = recordOnEveryDevice(folders, script);
    std::vector<Heard> heard;
    for (std::size_t d = 0; d < std::size(kDevices); ++d)
    {
        SCOPED_TRACE(kDevices[d].provider);
        const Recording& recording = recordings[d];
        ASSERT_NE(recording.output.find("created: 1"), std::string::npos) << recording.output;
        const std::vector<Segment> segments = segmentsOf(recording);
        ASSERT_EQ(segments.size(), 5u) << recording.output;

        const Segment& full = segments[0];
        EXPECT_NEAR(frequencyOf(recording.left, full), 440.0, 2.0);
        const Level fullLevel = levelOf(recording, full);
        EXPECT_NEAR(fullLevel.left, fullLevel.right, 0.1);
        const Level quarter = levelOf(recording, segments[1]);
        EXPECT_NEAR(quarter.left - fullLevel.left, -12.04, 1.0);
        const Level right = levelOf(recording, segments[2]);
        EXPECT_GE(right.right - right.left, 20.0);
        const Level left = levelOf(recording, segments[3]);
        EXPECT_GE(left.left - left.right, 20.0);

        // The fade, in one-period windows against the full level: from a
        // tenth of the way up to nine tenths, no window may jump by more
        // than 0.02 (a fade in 64 ms steps jumps 0.06 at once; one ramped
        // across each mix rises at most a hundredth between windows).
        const Segment& fade = segments[4];
        const double reference = rms(recording.left, full.begin + 4410, full.end - 4410);
        double previous = 0.0, largest = 0.0;
        bool rising = false;
        for (std::size_t at = fade.begin; at + kPeriod <= fade.end; at += kPeriod)
        {
            const double level = rms(recording.left, at, at + kPeriod) / reference;
            if (level >= 0.9)
                break;
            if (rising)
                largest = std::max(largest, std::fabs(level - previous));
            rising = rising || level >= 0.1;
            previous = level;
        }
        EXPECT_TRUE(rising);
        EXPECT_LE(largest, 0.02);
        const Level fadeLevel = levelOf(recording, {fade.begin, fade.end});
        heard.push_back(
            {quarter.left - fullLevel.left, right.right, left.left, fadeLevel.left - fullLevel.left});
        fs::remove_all(folders[d]);
    }
    // The same script is heard alike on every device: the placed sounds'
    // levels, and the quarter's and the fade's against the full sound.
    ASSERT_EQ(heard.size(), std::size(kDevices));
    for (std::size_t i = 1; i < heard.size(); ++i)
    {
        SCOPED_TRACE(kDevices[i].provider);
        EXPECT_NEAR(heard[i].quarter, heard[0].quarter, 1.0);
        EXPECT_NEAR(heard[i].right, heard[0].right, 1.0);
        EXPECT_NEAR(heard[i].left, heard[0].left, 1.0);
        EXPECT_NEAR(heard[i].fadeMean, heard[0].fadeMean, 1.0);
    }
}

TEST(VorlithAudio, FilesOtherToolsWriteArePlayedOrRefusedWithTheReason)
{
    const bool haveSox = test::runCommand("sox --version").status == 0;
    std::vector<std::string> plays = {"sfxPlayOnce(Flat, \"tone.wav\");", "sfxPlayOnce(Flat, \"deep.wav\");"};
    if (haveSox)
    {
        plays.push_back("sfxPlayOnce(Flat, \"sox24.wav\");");
        plays.push_back("sfxPlayOnce(Flat, \"soxfloat.wav\");");
    }
    std::vector<fs::path> folders;
    for (const Device& device : kDevices)
    {
        const fs::path folder = test::freshFolder(std::string("vorlith_audio_files_") + device.provider);
        folders.push_back(folder);
        writeBytes(folder / "tone.wav", test::wavFile(1, 16, 44100, sineBytes(0.4, 0.4)));
        // 44 bytes: a header and a data chunk of 0 bytes.
        writeBytes(folder / "empty.wav", test::wavFile(1, 16, 44100, test::Bytes{}));
        writeBytes(folder / "huge.wav",
                   test::riff({test::chunk("fmt ", test::fmtContents(1, 16, 44100)),
                               test::chunk("data", test::Bytes(12, 1), 0xFFFFFFFF, false)}));
        const test::ProgramRun python3 = test::runCommand(
            "cd '" + folder.string() +
            "' && python3 -c \"import wave, math, struct\n"
            "w = wave.open('deep.wav', 'wb'); w.setnchannels(1); w.setsampwidth(3); w.setframerate(44100)\n"
            "w.writeframes(b''.join(struct.pack('<i', int(0.4 * 8388607 * math.sin(i * 2 * math.pi * 440 / "
            "44100)))[:3]"
            " for i in range(17640)))\n"
            "w.close()\"");
        ASSERT_EQ(python3.status, 0) << python3.output;
        if (haveSox)
            for (const char* made : {"-b 24 sox24.wav", "-b 32 -e floating-point soxfloat.wav"})
            {
                const test::ProgramRun sox =
                    test::runCommand("cd '" + folder.string() + "' && sox -n -r 44100 -c 1 " + made +
                                     " synth 0.4 sine 440 vol 0.4");
                ASSERT_EQ(sox.status, 0) << sox.output;
            }
    }
    const std::string script =
        "new SFXDescription(Flat) { is3D = false; };\n"
        "echo(\"empty: \" @ sfxPlayOnce(Flat, \"empty.wav\"));\n"
        "echo(\"huge: \" @ sfxPlayOnce(Flat, \"huge.wav\"));\n"
        "echo(\"sources after refusals: \" @ $SFX::numSources);\n"
        "function countAfterOneUpdate() { echo(\"left after one update: \" @ $SFX::numSources @ \" \" @ "
        "$SFX::Device::numVoices); }\n"
        "schedule(100, 0, countAfterOneUpdate);\n" +
        sequenceScript(plays, 200);
    const std::vector<Recording> recordings = recordOnEveryDevice(folders, script);
    for (std::size_t d = 0; d < std::size(kDevices); ++d)
    {
        SCOPED_TRACE(kDevices[d].provider);
        const Recording& recording = recordings[d];
        const std::string& out = recording.output;
        ASSERT_NE(out.find("created: 1"), std::string::npos) << out;
        EXPECT_NE(out.find("empty: 0"), std::string::npos) << out;
        EXPECT_NE(out.find("SFXFileStream::openFile - cannot play 'empty.wav': no samples"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("huge: 0"), std::string::npos) << out;
        EXPECT_NE(
            out.find(
                "SFXFileStream::openFile - cannot play 'huge.wav': 4294967295 bytes claimed, 12 present"),
            std::string::npos)
            << out;
        EXPECT_NE(out.find("sources after refusals: 0"), std::string::npos) << out;
        EXPECT_NE(out.find("left after one update: 0 0"), std::string::npos) << out;
        // Each refused file gets its one line; of the default settings a
        // new device is told, only DirectSound refuses one (the linear
        // distance model), once.
        const auto linesWith = [&out](const char* text)
        {
            std::size_t lines = 0;
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);)
                lines += line.find(text) != std::string::npos ? 1 : 0;
            return lines;
        };
        for (const char* file : {"empty.wav", "huge.wav"})
            EXPECT_EQ(linesWith(file), 1u) << file << "\n" << out;
        const bool directSound = std::string(kDevices[d].provider) == "DirectSound";
        EXPECT_EQ(linesWith("SFXDSDevice::setDistanceModel - 'linear' distance attenuation not supported by "
                            "DirectSound"),
                  directSound ? 1u : 0u)
            << out;
        EXPECT_EQ(linesWith("distance attenuation not supported"), directSound ? 1u : 0u) << out;

        // Every file that plays is the same tone at the same level as the
        // 16-bit one.
        const std::vector<Segment> segments = segmentsOf(recording);
        ASSERT_EQ(segments.size(), plays.size()) << out;
        const Level reference = levelOf(recording, segments[0]);
        for (std::size_t i = 1; i < segments.size(); ++i)
        {
            SCOPED_TRACE(plays[i]);
            EXPECT_NEAR(frequencyOf(recording.left, segments[i]), 440.0, 2.0);
            EXPECT_NEAR(levelOf(recording, segments[i]).left, reference.left, 1.0);
        }
        fs::remove_all(folders[d]);
    }
}

namespace
{
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace

// The game opens its sound device as it starts: OpenAL's where one opens
// (here OpenAL Soft's null output), else the silent device, said once, so
// that the game's sounds play either way without a line each; the options
// show the volume only with a device.
TEST(VorlithAudio, TheGameOpensItsSoundDeviceOrSaysOnceThatThereIsNone)
{
    struct Case
    {
        const char* drivers;
        const char* device;
        const char* options;
        std::size_t noDeviceLines;
    };
    const Case cases[] = {
        {"none", "Null", "options: volume 0, no device 1", 1},
        {"null", "OpenAL", "options: volume 1, no device 0", 0},
    };
    const fs::path folder = test::builtGameCopy("vorlith_audio_start");
    test::writeFile(folder / "sound.cs",
                    "echo(\"device: \" @ getField(sfxGetDeviceInfo(), 0));\n"
                    "for (%i = 0; %i < 3; %i++)\n"
                    "   echo(\"pick: \" @ sfxPlayOnce(AudioItemPick01).getStatus());\n"
                    "apmsPlayMusic(\"ambient\");\n"
                    "echo(\"music: \" @ sfxDumpSourcesToString());\n"
                    "Canvas.pushDialog(OptionsDlg);\n"
                    "echo(\"options: volume \" @ OPT_volume.isVisible() @ \", no device \" @ "
                    "OPT_volume_none.isVisible());\n"
                    "quit();\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drivers);
        const test::ProgramRun run =
            test::runProgram(folder, "main.cs -play sound.cs",
                             std::string("SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=") + c.drivers + " ");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, std::string("device: ") + c.device)) << run.output;
        EXPECT_EQ(occurrences(run.output, "\npick: Playing"), 3u) << run.output;
        EXPECT_NE(run.output.find("AudioMusicAmbient01"), std::string::npos) << run.output;
        EXPECT_EQ(occurrences(run.output, "no device initialized"), 0u) << run.output;
        EXPECT_EQ(occurrences(run.output, "No sound device initialized"), 0u) << run.output;
        EXPECT_EQ(occurrences(run.output,
                              "Vorlith - no sound device could be opened: the game plays without sound."),
                  c.noDeviceLines)
            << run.output;
        EXPECT_TRUE(test::hasLine(run.output, c.options)) << run.output;
    }
    fs::remove_all(folder);
}
