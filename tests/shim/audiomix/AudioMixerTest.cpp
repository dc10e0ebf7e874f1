// The software mixer on its manual clock: gains and matrices, the rate,
// loops and stream ends, refused segments, notifications, events of voices
// that are gone, and the spatial helpers of the 3D layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shim/audiomix/audioMixer.h"

namespace
{
using AudioMix::Event;
using AudioMix::Mixer;
using AudioMix::Segment;

/// 16-bit samples of one value.
std::vector<std::uint8_t> constantPcm(std::uint32_t frames, std::uint32_t channels, std::int16_t value)
{
    // Widened before multiplying, so large counts do not overflow 32 bits; 100 stereo frames take
    // 100 * 2 * 2 = 400 bytes.
    std::vector<std::uint8_t> bytes(std::size_t(frames) * channels * 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        std::memcpy(&bytes[i], &value, 2);
    return bytes;
}

Segment segmentOf(const std::vector<std::uint8_t>& data, std::uint32_t frameBytes)
{
    // The segment only points into data, so the vector has to outlive its use. frameBytes is
    // channels times 2: 400 bytes at 4 per stereo frame give 100 frames. The play and loop fields
    // keep their defaults.
    Segment segment;
    segment.data = data.data();
    segment.frames = static_cast<std::uint32_t>(data.size() / frameBytes);
    return segment;
}

struct Recorded
{
    Event event;
    void* context;
};

TEST(AudioMixer, GainAndMatrixShapeTheStereoOutput)
{
    // Output and voices share the rate of 1000, so each output frame uses up one source frame.
    Mixer mixer(1000);
    const std::vector<std::uint8_t> mono = constantPcm(100, 1, 16384);
    const std::vector<std::uint8_t> stereo = constantPcm(100, 2, 8192);
    const AudioMix::VoiceId a = mixer.createVoice({1, 16, 1000}, nullptr);
    const AudioMix::VoiceId b = mixer.createVoice({2, 16, 1000}, nullptr);
    // An id of 0 means the voice was refused.
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(mixer.submit(a, segmentOf(mono, 2)));
    ASSERT_TRUE(mixer.submit(b, segmentOf(stereo, 4)));
    mixer.setGain(a, 0.5f);
    // For a mono voice the matrix holds its share in the left and then the right output. A stereo
    // voice has four entries: left output from both inputs, then right output from both.
    const float monoMatrix[2] = {1.0f, 0.25f};
    mixer.setMatrix(a, monoMatrix);
    // Both inputs to the left, none to the right.
    const float stereoMatrix[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    mixer.setMatrix(b, stereoMatrix);
    mixer.setRunning(a, true);
    mixer.setRunning(b, true);
    std::vector<float> out(20);
    mixer.render(out.data(), 10);
    // 16384 is 0.5 of full scale and 8192 is 0.25. Left gets 0.5 * 0.5 from the mono voice plus
    // 0.25 from each stereo input, 0.75 in all; right gets only the mono voice's 0.0625.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.5f + 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.5f * 0.5f * 0.25f);
    EXPECT_EQ(mixer.getState(a).framesPlayed, 10u);
}

TEST(AudioMixer, GainChangesGlideAcrossTheNextRender)
{
    Mixer mixer(1000);
    // The renders below use 100 + 100 + 64 + 1 + 10 = 275 frames, so the voice does not run dry
    // and silence cannot pass for a gain.
    const std::vector<std::uint8_t> mono = constantPcm(400, 1, 16384);
    const AudioMix::VoiceId voice = mixer.createVoice({1, 16, 1000}, nullptr);
    ASSERT_TRUE(mixer.submit(voice, segmentOf(mono, 2)));
    // Set before it starts: the first render is at that gain throughout.
    mixer.setGain(voice, 0.25f);
    mixer.setRunning(voice, true);
    std::vector<float> out(2 * 100);
    mixer.render(out.data(), 100);
    // 0.5 * 0.25 on the first left sample and the last right one; a glide from the default gain
    // would show at the start.
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[199], 0.125f);
    // A change while it plays: from the old gain to the new one in equal
    // steps over the render, reaching it on the last frame, on both sides.
    const struct
    {
        float gain;
        std::uint32_t frames;
    } changes[] = {{1.0f, 100}, {0.0f, 64}, {0.5f, 1}};
    float before = 0.25f;
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.gain);
        mixer.setGain(voice, change.gain);
        mixer.render(out.data(), change.frames);
        for (std::uint32_t i = 0; i < change.frames; ++i)
        {
            // For the first change, 0.25 to 1.0 over 100 frames, each frame adds 0.0075: frame 0
            // gives 0.5 * 0.2575 = 0.12875 and frame 99 gives 0.5. The one-frame render reaches
            // its new gain at once.
            const float expected =
                0.5f * (before + (change.gain - before) * float(i + 1) / float(change.frames));
            EXPECT_NEAR(out[2 * i], expected, 1e-6f) << i;
            EXPECT_NEAR(out[2 * i + 1], expected, 1e-6f) << i;
        }
        // The next glide starts from the gain this one reached.
        before = change.gain;
    }
    // A matrix change glides as well: from both sides to the left only.
    const float left[2] = {1.0f, 0.0f};
    mixer.setMatrix(voice, left);
    mixer.render(out.data(), 10);
    // The gain is 0.5 by now. The right share falls from 1 to 0 in ten steps, so the first frame
    // is already at 0.9 and the last at 0, while the left side stays at 0.5 * 0.5.
    EXPECT_NEAR(out[1], 0.5f * 0.5f * 0.9f, 1e-6f);
    EXPECT_NEAR(out[19], 0.0f, 1e-6f);
    EXPECT_NEAR(out[18], 0.25f, 1e-6f);
}

TEST(AudioMixer, RateLoopsAndStreamEnd)
{
    Mixer mixer(1000);
    std::vector<Recorded> events;
    const std::vector<std::uint8_t> data = constantPcm(10, 1, 1000);
    const AudioMix::VoiceId voice = mixer.createVoice({1, 16, 1000},
                                                      [&](Event event, void* context) {
                                                          events.push_back({event, context});
                                                      });
    Segment segment = segmentOf(data, 2);
    // Two loops mean two repeats after the first pass, three passes in all.
    segment.loopCount = 2;
    segment.endOfStream = true;
    // Only the address matters: it shows that the segment's context comes back with its end event.
    int marker = 0;
    segment.context = &marker;
    ASSERT_TRUE(mixer.submit(voice, segment));
    mixer.setRate(voice, 2.0f);
    mixer.setRunning(voice, true);
    std::vector<float> out(200);
    // Three passes of 10 frames at twice the rate take 15 output frames.
    mixer.render(out.data(), 14);
    // 14 output frames at double rate use 28 of the 30 source frames, so the segment is still
    // queued.
    EXPECT_EQ(mixer.getState(voice).queued, 1u);
    mixer.render(out.data(), 2);
    EXPECT_EQ(mixer.getState(voice).queued, 0u);
    // The two extra frames would reach 32, but counting stops at the 30 that exist.
    EXPECT_EQ(mixer.getState(voice).framesPlayed, 30u);
    ASSERT_EQ(events.size(), 4u);
    // A loop end is reported between passes, so three passes give two. The last pass ends the
    // segment instead, and endOfStream adds the final event.
    EXPECT_EQ(events[0].event, Event::LoopEnd);
    EXPECT_EQ(events[1].event, Event::LoopEnd);
    EXPECT_EQ(events[2].event, Event::SegmentEnd);
    EXPECT_EQ(events[2].context, &marker);
    EXPECT_EQ(events[3].event, Event::StreamEnd);
    // The drained voice plays silence.
    mixer.render(out.data(), 10);
    // The buffer still held sound from the render before, so a zero here was written by this one.
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(AudioMixer, TheOutputRatePathMatchesInterpolation)
{
    // Seeded noise in odd-sized renders: the copy at the output's own rate
    // against the interpolating path a hair off that rate.
    for (std::uint32_t channels : {1u, 2u})
    {
        SCOPED_TRACE(channels);
        // 100 passes of 37 frames use 3700, so neither voice reaches the end of its 4001.
        std::vector<std::uint8_t> data(std::size_t(4001) * channels * 2);
        // A fixed seed and wrapping unsigned arithmetic give the same noise on every run.
        std::uint32_t seed = 12345;
        for (std::uint8_t& byte : data)
        {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        Mixer exact(1000);
        Mixer near(1000);
        const AudioMix::VoiceId a = exact.createVoice({channels, 16, 1000}, nullptr);
        const AudioMix::VoiceId b = near.createVoice({channels, 16, 1000}, nullptr);
        ASSERT_TRUE(exact.submit(a, segmentOf(data, channels * 2)));
        ASSERT_TRUE(near.submit(b, segmentOf(data, channels * 2)));
        // The sum rounds to the next float above 1, about 1.00000012, so the rate really differs.
        // Over 3700 frames the drift is about 0.00044 of a frame; even a full-scale jump of 2.0
        // between neighbours then differs by less than 0.001, inside the tolerance below.
        near.setRate(b, 1.0f + 1e-7f);
        exact.setRunning(a, true);
        near.setRunning(b, true);
        std::vector<float> x(2 * 37), y(2 * 37);
        for (int pass = 0; pass < 100; ++pass)
        {
            exact.render(x.data(), 37);
            near.render(y.data(), 37);
            for (std::size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(x[i], y[i], 2e-3f) << pass << " " << i;
        }
    }
}

TEST(AudioMixer, RefusesSegmentsOutsideTheirDataAndFormatsItCannotPlay)
{
    Mixer mixer(1000);
    EXPECT_EQ(mixer.createVoice({3, 16, 1000}, nullptr), 0u);
    EXPECT_EQ(mixer.createVoice({1, 24, 1000}, nullptr), 0u);
    EXPECT_EQ(mixer.createVoice({1, 16, 0}, nullptr), 0u);
    const AudioMix::VoiceId voice = mixer.createVoice({1, 16, 1000}, nullptr);
    // Silence will do, since only the length of 10 frames decides what is accepted.
    const std::vector<std::uint8_t> data = constantPcm(10, 1, 0);
    // A play length of 0 means up to the end of the data, so starting at 10 leaves nothing to
    // play. 5 + 6 runs past frame 10, and so does a loop of 11. A loop may begin before the play
    // region, as 0 to 10 does with play from 2, but it must end after the play begins: 0 to 5 with
    // play from 5 is refused.
    const struct
    {
        std::uint32_t playBegin, playLength, loopBegin, loopLength, loopCount;
        bool accepted;
    } cases[] = {
        {0, 0, 0, 0, 0, true},  {9, 1, 0, 0, 0, true},   {10, 0, 0, 0, 0, false}, {5, 6, 0, 0, 0, false},
        {2, 8, 0, 10, 1, true}, {2, 8, 0, 11, 1, false}, {5, 5, 0, 5, 1, false},
    };
    for (const auto& c : cases)
    {
        Segment segment = segmentOf(data, 2);
        segment.playBegin = c.playBegin;
        segment.playLength = c.playLength;
        segment.loopBegin = c.loopBegin;
        segment.loopLength = c.loopLength;
        segment.loopCount = c.loopCount;
        EXPECT_EQ(mixer.submit(voice, segment), c.accepted)
            << c.playBegin << " " << c.playLength << " " << c.loopBegin << " " << c.loopLength;
    }
    // An id that was not handed out is refused rather than reaching another voice.
    EXPECT_FALSE(mixer.submit(voice + 100, segmentOf(data, 2)));
}

TEST(AudioMixer, NotificationsAndEventsOfVoicesThatAreGone)
{
    Mixer mixer(1000);
    const std::vector<std::uint8_t> data = constantPcm(100, 1, 0);
    std::vector<std::size_t> notified;
    // The first voice's callback captures both ids by reference, so it sees the values assigned
    // after it was created.
    AudioMix::VoiceId second = 0;
    AudioMix::VoiceId third = 0;
    int secondEvents = 0;
    int thirdEvents = 0;
    const AudioMix::VoiceId first =
        mixer.createVoice({1, 16, 1000},
                          [&](Event event, void* context)
                          {
                              if (event == Event::Notification)
                                  notified.push_back(reinterpret_cast<std::size_t>(context));
                              // Removing or flushing another voice inside a callback drops the
                              // events it has not had yet.
                              if (event == Event::SegmentEnd)
                              {
                                  mixer.destroyVoice(second);
                                  mixer.flush(third);
                              }
                          });
    second = mixer.createVoice({1, 16, 1000}, [&](Event, void*) { ++secondEvents; });
    third = mixer.createVoice({1, 16, 1000}, [&](Event, void*) { ++thirdEvents; });
    Segment last = segmentOf(data, 2);
    last.endOfStream = true;
    ASSERT_TRUE(mixer.submit(first, segmentOf(data, 2)));
    ASSERT_TRUE(mixer.submit(second, segmentOf(data, 2)));
    ASSERT_TRUE(mixer.submit(third, last));
    // Positions are in bytes: at 2 bytes per mono frame they are frames 10, 50 and 99.
    mixer.setNotifications(first, {20, 100, 198});
    for (AudioMix::VoiceId voice : {first, second, third})
        mixer.setRunning(voice, true);
    std::vector<float> out(400);
    // 40 frames pass only the first position.
    mixer.render(out.data(), 40);
    EXPECT_EQ(notified, (std::vector<std::size_t>{0}));
    // All three segments end at frame 100, within this render. The first voice hears of its end
    // before the others and removes or flushes them, so their own end events are not delivered.
    mixer.render(out.data(), 100);
    EXPECT_EQ(notified, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(secondEvents, 0);
    EXPECT_EQ(thirdEvents, 0);
    // A destroyed voice can still be asked for its state and reports an empty queue.
    EXPECT_EQ(mixer.getState(second).queued, 0u);
    // What the flushed voice plays afterwards reports again.
    ASSERT_TRUE(mixer.submit(third, last));
    // Flushing did not stop the voice, so it plays the new segment without another setRunning. Its
    // 100 frames end within this render and bring a segment end and a stream end.
    mixer.render(out.data(), 100);
    EXPECT_EQ(thirdEvents, 2);
}

TEST(AudioMixer, SpatialHelpers)
{
    const AudioMix::Vector3 origin;
    const AudioMix::Vector3 front{0.0f, 0.0f, 1.0f};
    const AudioMix::Vector3 top{0.0f, 1.0f, 0.0f};
    // Facing +z with +y up puts +x on the right, so a source there pans to 1, one on the other
    // side to -1, and one straight ahead to 0.
    EXPECT_FLOAT_EQ(AudioMix::stereoPan(origin, front, top, {5.0f, 0.0f, 0.0f}), 1.0f);
    EXPECT_FLOAT_EQ(AudioMix::stereoPan(origin, front, top, {-5.0f, 0.0f, 0.0f}), -1.0f);
    EXPECT_FLOAT_EQ(AudioMix::stereoPan(origin, front, top, {0.0f, 0.0f, 5.0f}), 0.0f);
    float left = 0.0f, right = 0.0f;
    AudioMix::panGains(0.5f, left, right);
    // Panning right leaves the right side at full gain and takes the pan off the left: 1 - 0.5.
    EXPECT_FLOAT_EQ(left, 0.5f);
    EXPECT_FLOAT_EQ(right, 1.0f);
    // Coming closer raises the pitch, going away lowers it.
    const AudioMix::Vector3 source{0.0f, 0.0f, 100.0f};
    // The source stands at z = 100, so a velocity of -30 brings it nearer to the origin.
    EXPECT_GT(AudioMix::dopplerFactor(origin, {}, source, {0.0f, 0.0f, -30.0f}, 343.0f, 1.0f), 1.0f);
    EXPECT_LT(AudioMix::dopplerFactor(origin, {}, source, {0.0f, 0.0f, 30.0f}, 343.0f, 1.0f), 1.0f);
    // A last argument of 0 switches the effect off, even for a moving source.
    EXPECT_FLOAT_EQ(AudioMix::dopplerFactor(origin, {}, source, {0.0f, 0.0f, 30.0f}, 343.0f, 0.0f), 1.0f);
    const float pi = 3.14159265f;
    // A point straight ahead lies inside the cone and keeps full gain; one directly behind lies
    // outside it and gets the outer gain of 0.25.
    EXPECT_FLOAT_EQ(AudioMix::coneGain(origin, front, {0.0f, 0.0f, 10.0f}, pi / 2, pi, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(AudioMix::coneGain(origin, front, {0.0f, 0.0f, -10.0f}, pi / 2, pi, 0.25f), 0.25f);
}
} // namespace
