// The software mixer's output for a fixed scene of voices against a
// recording of it: every resampling path (the output's own rate, up to four
// source frames per output frame, more than four), 8- and 16-bit, mono and
// stereo, loops, play regions, rate factors and gain and matrix changes,
// rendered in blocks of uneven sizes. Each output sample stays within one
// step of 16 bits of the recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "shim/audiomix/audioMixer.h"
#include "support/testPaths.h"

namespace
{
using AudioMix::Mixer;
using AudioMix::Segment;

constexpr std::uint32_t kOutputRate = 44100;

/// Integer-only waves, the same on every machine: a sawtooth of the period
/// mixed with seeded noise, per channel.
std::vector<std::uint8_t> waveOf(std::uint32_t frames, std::uint32_t channels, std::uint32_t bits,
                                 std::uint32_t period, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(std::size_t(frames) * channels * bits / 8);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (std::uint32_t c = 0; c < channels; ++c)
        {
            seed = seed * 1103515245u + 12345u;
            const auto saw = static_cast<std::int32_t>(((i + c * period / 3) % period) * 40000u / period) - 20000;
            const std::int32_t noise = static_cast<std::int32_t>((seed >> 16) & 0x1FFF) - 0x1000;
            const std::int32_t value = saw + noise;
            const std::size_t at = std::size_t(i) * channels + c;
            if (bits == 8)
                bytes[at] = static_cast<std::uint8_t>((value >> 8) + 128);
            else
            {
                const auto sample = static_cast<std::int16_t>(value);
                std::memcpy(&bytes[at * 2], &sample, 2);
            }
        }
    return bytes;
}

struct VoiceCase
{
    std::uint32_t channels, bits, rate;
    std::uint32_t frames, period;
    float gain;
    float rateFactor;
    float left, right;
    std::uint32_t playBegin, playLength, loopBegin, loopLength, loopCount;
    /// After which render the gain and matrix change (0: never).
    int changeAt;
    float laterGain, laterLeft, laterRight;
};

// clang-format off
const VoiceCase kVoices[] = {
    // The output's own rate, mono and stereo, looping.
    {1, 16, 44100, 3000, 100, 0.05f, 1.0f, 1.0f, 0.5f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
    {2, 16, 44100, 2500, 77, 0.04f, 1.0f, 0.3f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 5, 0.08f, 1.0f, 0.0f},
    // Up to four source frames per output frame.
    {1, 16, 22050, 2000, 50, 0.06f, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 3, 0.01f, 0.2f, 1.0f},
    {1, 16, 48000, 1777, 109, 0.05f, 1.0f, 0.7f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
    {2, 16, 48000, 1500, 60, 0.04f, 1.0f, 1.0f, 0.6f, 0, 0, 0, 0, Segment::LoopForever, 8, 0.04f, 0.0f, 1.0f},
    {1, 8, 11025, 900, 31, 0.05f, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
    {2, 8, 22050, 1100, 45, 0.05f, 1.0f, 0.5f, 0.9f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
    {1, 16, 44100, 5000, 90, 0.05f, 1.37f, 1.0f, 0.8f, 100, 4000, 500, 2000, 3, 0, 0, 0, 0},
    {1, 16, 22050, 3000, 70, 0.05f, 0.73f, 1.0f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 6, 0.05f, 1.0f, 0.1f},
    {2, 16, 32000, 4000, 123, 0.03f, 1.0f / 3.0f, 1.0f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
    // More than four source frames per output frame.
    {1, 16, 192000, 9000, 400, 0.05f, 1.0f, 1.0f, 0.4f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
    {2, 16, 96000, 7000, 300, 0.04f, 2.5f, 0.8f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 4, 0.02f, 1.0f, 1.0f},
    {1, 8, 48000, 6000, 250, 0.05f, 5.0f, 1.0f, 1.0f, 0, 0, 0, 0, Segment::LoopForever, 0, 0, 0, 0},
};
// clang-format on

const std::uint32_t kBlocks[] = {1024, 37, 512, 1, 999, 1024, 256, 3, 700, 1024, 4096, 129, 2048, 1000, 5000, 1024};

/// The whole scene as 16-bit steps (the output times 32768, rounded).
std::vector<std::int32_t> renderScene()
{
    Mixer mixer(kOutputRate);
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<AudioMix::VoiceId> ids;
    std::uint32_t seed = 777;
    for (const VoiceCase& v : kVoices)
    {
        data.push_back(waveOf(v.frames, v.channels, v.bits, v.period, seed += 1000));
        const AudioMix::VoiceId id = mixer.createVoice({v.channels, v.bits, v.rate}, nullptr);
        Segment segment;
        segment.data = data.back().data();
        segment.frames = v.frames;
        segment.playBegin = v.playBegin;
        segment.playLength = v.playLength;
        segment.loopBegin = v.loopBegin;
        segment.loopLength = v.loopLength;
        segment.loopCount = v.loopCount;
        EXPECT_TRUE(mixer.submit(id, segment));
        const float mono[2] = {v.left, v.right};
        const float stereo[4] = {v.left, 0.0f, 0.0f, v.right};
        mixer.setMatrix(id, v.channels == 1 ? mono : stereo);
        mixer.setGain(id, v.gain);
        mixer.setRate(id, v.rateFactor);
        mixer.setRunning(id, true);
        ids.push_back(id);
    }
    std::vector<std::int32_t> steps;
    std::vector<float> out;
    int block = 0;
    for (std::uint32_t frames : kBlocks)
    {
        out.assign(std::size_t(frames) * 2, 0.0f);
        mixer.render(out.data(), frames);
        for (float sample : out)
            steps.push_back(static_cast<std::int32_t>(std::lround(sample * 32768.0f)));
        ++block;
        for (std::size_t i = 0; i < std::size(kVoices); ++i)
        {
            const VoiceCase& v = kVoices[i];
            if (v.changeAt != block)
                continue;
            const float mono[2] = {v.laterLeft, v.laterRight};
            const float stereo[4] = {v.laterLeft, 0.0f, 0.0f, v.laterRight};
            mixer.setMatrix(ids[i], v.channels == 1 ? mono : stereo);
            mixer.setGain(ids[i], v.laterGain);
        }
    }
    return steps;
}

std::filesystem::path recordingPath()
{
    return std::filesystem::path(test::dataFolder()) / "shim" / "mixerScene.pcm";
}

TEST(AudioMixerRecording, TheSceneMatchesItsRecording)
{
    const std::vector<std::int32_t> steps = renderScene();
    // Little-endian 16-bit samples, interleaved left and right.
    std::ifstream file(recordingPath(), std::ios::binary);
    ASSERT_TRUE(file) << recordingPath();
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), steps.size() * 2);
    int silent = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        const auto recorded = static_cast<std::int16_t>(low | (high << 8));
        ASSERT_LE(std::abs(steps[i] - recorded), 1) << "sample " << i << " (frame " << i / 2 << ")";
        silent += recorded == 0;
    }
    // The scene is heard throughout, not a recording of silence.
    EXPECT_LT(silent, int(steps.size() / 100));
}
} // namespace
