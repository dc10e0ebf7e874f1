// Sounds on the null device: virtual playback, voices given and taken
// back, the cursor, the voice order, play-once sources, starved and
// scattered sounds, with play timers and voices on the virtual clock and
// sound files the tests write into a mounted folder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "platform/threads/threadPool.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxModifier.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTestClips.h"
#include "sfx/sfxTestSupport.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
using SFXSoundTest = test::SFXSoundFixture;

// Two ways to fail: a file that is not there and a profile without a description. In both cases
// createSource returns null after logging, and the counters of sounds and sources stay at zero.
TEST_F(SFXSoundTest, FailedSoundsAreReportedAndNotCounted)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(FailDesc);");
    SFXProfile* missing = profile("Absent", "description = FailDesc; filename = \"sfxsounds:/absent\";");
    ASSERT_NE(missing, nullptr);
    test::LogCapture log;
    EXPECT_EQ(system().createSource(missing), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SFXSound::_create() - Could not create device buffer!"));
    // One log entry holds all three lines, naming the profile and the filename as it was given,
    // without an extension.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSystem::createSource() - Failed to create sound!\n"
                                                     "  Profile: Absent\n  Filename: sfxsounds:/absent"));
    // Built directly rather than from script, as the point is a profile whose description pointer
    // is null.
    SFXProfile orphan(nullptr, String("x"), false);
    EXPECT_EQ(system().createSource(&orphan), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSound::_create() - Profile has null description!"));
    EXPECT_EQ(system().statNumSounds, 0);
    EXPECT_EQ(system().statNumSources, 0);
}

TEST_F(SFXSoundTest, ARefusedFileSaysSoInOneLineThoughPreloadedAndPlayedAgain)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(RefusedDesc);");
    // The file exists but holds no samples, so it is refused for its content rather than for being
    // absent.
    writeWav("empty.wav", 0);
    // The capture starts before the profile exists, because preload reads the file while the
    // profile is being made and the refusal is logged then.
    test::LogCapture log;
    SFXProfile* empty = profile(
        "RefusedEmpty", "description = RefusedDesc; filename = \"sfxsounds:/empty\"; preload = true;");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isFileRefused());
    // The profile remembers the refusal, so three further attempts return null without logging;
    // the single line checked below is the one from the preload.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(system().createSource(empty), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
    EXPECT_EQ(log.lines()[0].text,
              "SFXFileStream::openFile - cannot play 'sfxsounds:/empty.wav': no samples");
    // A file that becomes playable is read again.
    writeWav("empty.wav", 4410);
    // The same name is set again after the file was rewritten with 4410 samples, and the next
    // sound then finds it playable.
    empty->setFilename(String("sfxsounds:/empty"));
    EXPECT_NE(sound(empty), nullptr);
}

TEST_F(SFXSoundTest, VirtualPlaybackStopsAfterTheDurationOrWraps)
{
    writeWav("beep.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(Once); new SFXDescription(Loop) { isLooping = true; };");
    SFXProfile* once = profile("OnceBeep", "description = Once; filename = \"sfxsounds:/beep\";");
    SFXProfile* loop = profile("LoopBeep", "description = Loop; filename = \"sfxsounds:/beep\";");
    SFXSound* a = sound(once);
    SFXSound* b = sound(loop);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both play before either gives its voice up: a play hands voices to
    // every playing sound without one.
    a->play(0.0f);
    b->play(0.0f);
    for (SFXSound* s : {a, b})
    {
        ASSERT_NE(s->getVoice(), nullptr);
        // Without a voice the sound's own timer carries the playback, and that timer is what the
        // rest of the test measures.
        ASSERT_TRUE(s->releaseVoice());
        EXPECT_EQ(s->getVoice(), nullptr);
        EXPECT_TRUE(s->isVirtualized());
    }

    Platform::advanceTime(1000);
    a->update();
    EXPECT_TRUE(a->isPlaying()); // at the duration, not past it
    Platform::advanceTime(1);
    a->update();
    EXPECT_TRUE(a->isStopped());

    // The looping sound has now run 1000 + 1 + 1499 = 2500 ms, which wraps in a 1000 ms clip to
    // 500.
    Platform::advanceTime(1499);
    b->update();
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(b->getPositionMs(), 500u);
    EXPECT_FLOAT_EQ(b->getPosition(), 0.5f);
}

TEST_F(SFXSoundTest, AVoiceHandsItsCursorToTheTimerAndBack)
{
    writeWav("cursor.wav", 44100 * 2);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(CursorDesc);");
    SFXSound* s = sound(profile("Cursor", "description = CursorDesc; filename = \"sfxsounds:/cursor\";"));
    ASSERT_NE(s, nullptr);
    s->play(0.0f);
    ASSERT_NE(s->getVoice(), nullptr);
    Platform::advanceTime(777);
    const std::uint32_t sample = s->getVoice()->getPosition();
    ASSERT_TRUE(s->releaseVoice());
    // The voice counts samples and the timer milliseconds, and the division rounds down: sample
    // 34265 becomes 776 ms, not 777. The expectation is therefore computed from the sample read
    // and not from the time advanced. The 64-bit product avoids a 32-bit overflow, which would
    // begin at 4294968 samples.
    const std::uint32_t timer = static_cast<std::uint32_t>(std::uint64_t(sample) * 1000 / 44100);
    EXPECT_EQ(s->getPositionMs(), timer);

    Platform::advanceTime(100);
    const std::uint32_t moved = s->getPositionMs();
    EXPECT_EQ(moved, timer + 100);
    ASSERT_TRUE(s->allocVoice(system().getDevice()));
    // The null voice keeps whole milliseconds: within one of the sample sent.
    EXPECT_NEAR(double(s->getVoice()->getPosition()), double(std::uint64_t(moved) * 44100 / 1000), 44.1);

    // Deleting the device leaves the sound playing virtually where it was.
    const std::uint32_t last = s->getVoice()->getPosition();
    // The last position has to be read before this call, since the voice is gone after it. The
    // sound then carries on from that position, converted to milliseconds.
    system().deleteDevice();
    EXPECT_EQ(s->getVoice(), nullptr);
    EXPECT_EQ(s->getBuffer(), nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->getPositionMs(), static_cast<std::uint32_t>(std::uint64_t(last) * 1000 / 44100));
}

TEST_F(SFXSoundTest, ThePositionFromScriptStaysInsideTheSound)
{
    writeWav("pos.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(PosDesc);");
    SFXSound* s = sound(profile("Pos", "description = PosDesc; filename = \"sfxsounds:/pos\";"));
    ASSERT_NE(s, nullptr);
    s->play(0.0f);
    s->setPositionSeconds(0.25f);
    EXPECT_EQ(s->getPositionMs(), 250u);
    // A negative position, one past the length of 1.0 second and a NaN are ignored and leave 250
    // ms in place. A NaN compares false with both limits, so a check that only rejects "below" and
    // "above" would let it through.
    for (float ignored : {-0.5f, 1.001f, std::numeric_limits<float>::quiet_NaN()})
    {
        s->setPositionSeconds(ignored);
        EXPECT_EQ(s->getPositionMs(), 250u) << ignored;
    }
    const std::string id = std::to_string(s->getId());
    EXPECT_FLOAT_EQ(Con::evaluateText(("return " + id + ".getDuration();").c_str()).getFloat(), 1.0f);
    EXPECT_TRUE(Con::evaluateText(("return " + id + ".isReady();").c_str()).getBool());

    // With no track and no buffer the getters answer zero and not ready, so they can be called
    // before a sound is set up.
    SFXSound bare;
    EXPECT_EQ(bare.getDurationMs(), 0u);
    EXPECT_FALSE(bare.isReady());
    EXPECT_EQ(bare.getPositionMs(), 0u);
}

// compareVoicePriority answers like a sort callback: -1 puts the first argument ahead, 1 puts it
// behind and 0 makes them equal. A playing sound goes before an idle one, and volume outweighs the
// start time.
TEST_F(SFXSoundTest, VoicePriorityOrdersPlayingLouderAndLaterFirst)
{
    writeWav("prio.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(PrioDesc);");
    SFXProfile* prio = profile("Prio", "description = PrioDesc; filename = \"sfxsounds:/prio\";");
    SFXSound* quiet = sound(prio);
    SFXSound* loud = sound(prio);
    SFXSound* idle = sound(prio);
    SFXSound* idle2 = sound(prio);
    ASSERT_TRUE(quiet && loud && idle && idle2);
    quiet->play(0.0f);
    loud->play(0.0f);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, quiet), 0); // the same weight and start
    Platform::advanceTime(10);
    // The restart moves the start of quiet to 10 ms after that of loud, and at equal volume the
    // later start goes first.
    quiet->stop(0.0f);
    quiet->play(0.0f);
    EXPECT_EQ(SFXSound::compareVoicePriority(quiet, loud), -1);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, quiet), 1);
    // At a quarter of the volume quiet falls behind loud, though it still has the later start.
    quiet->setVolume(0.25f);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, quiet), -1);
    EXPECT_EQ(SFXSound::compareVoicePriority(idle, loud), 1);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, idle), -1);
    EXPECT_EQ(SFXSound::compareVoicePriority(idle, idle2), 0);
}

TEST_F(SFXSoundTest, PlayOnceSourcesAreListedAndPlaying)
{
    writeWav("once.wav", 4410);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(OnceDesc);");
    SFXProfile* once = profile("OnceProfile", "description = OnceDesc; filename = \"sfxsounds:/once\";");
    MatrixF at(true);
    at.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    SFXSource* source = system().playOnce(once, &at);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(system().getPlayOnceSources().size(), 1u);
    EXPECT_EQ(system().getPlayOnceSources()[0], source);
    EXPECT_EQ(system().playOnce(nullptr), nullptr);
    ASSERT_NE(system().getAmbientManager(), nullptr);
    EXPECT_EQ(system().getAmbientManager()->getSystem(), &system());
}

TEST_F(SFXSoundTest, AStarvedVoiceReportsPlaying)
{
    // A device of the tests' own, whose voices keep the status a starved
    // stream gives them.
    test::TestDevice device;
    Con::evaluateText("new SFXDescription(StarveDesc) { isStreaming = true; };");
    auto* description = dynamic_cast<SFXDescription*>(Sim::lookupObject("StarveDesc"));
    ASSERT_NE(description, nullptr);
    // Made without a track, so the sound has nothing to build a buffer from and one is handed to
    // it below.
    auto* s = new SFXSound(nullptr, description);
    ASSERT_TRUE(s->addToSim());
    s->setBuffer(device.createBuffer(SFXStreamRef(new test::SilentStream(SFXFormat(1, 16, 44100), 44100)),
                                     description));
    ASSERT_NE(s->getBuffer(), nullptr);
    ASSERT_TRUE(s->allocVoice(&device));
    s->play(0.0f);
    // The status is forced by hand. The voice then reports blocked, which update() must not take
    // for a stop.
    s->getBuffer()->setStatus(SFXBuffer::Starved);
    ASSERT_EQ(s->getVoice()->getStatusWord(), SFXStatusBlocked);
    s->update();
    EXPECT_TRUE(s->isPlaying());
    // Streamed without a track: the buffer could not be made again.
    EXPECT_FALSE(s->releaseVoice());
    // The sound is deleted while the device, a local of this test, still exists, as its buffer and
    // voice come from that device.
    s->deleteObject();
}

TEST_F(SFXSoundTest, AScatteredSoundKeepsItsPlaceAcrossVoices)
{
    writeWav("scatter.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(ScatterDesc) { is3D = true; scatterDistance = \"2 0 3\"; };");
    SFXSound* s = sound(profile("Scatter", "description = ScatterDesc; filename = \"sfxsounds:/scatter\";"));
    ASSERT_NE(s, nullptr);
    MatrixF at(true);
    at.setPosition(Point3F(10.0f, 20.0f, 30.0f));
    s->setTransform(at);
    s->play(0.0f);
    ASSERT_NE(s->getVoice(), nullptr);
    // The scatter moves each axis by at most its own distance: x stays within 10 ± 2 and z within
    // 30 ± 3, while y has a distance of 0 and stays exactly 20.
    const Point3F scattered = s->getTransform().getPosition();
    EXPECT_GE(scattered.x, 8.0f);
    EXPECT_LE(scattered.x, 12.0f);
    EXPECT_EQ(scattered.y, 20.0f);
    EXPECT_GE(scattered.z, 27.0f);
    EXPECT_LE(scattered.z, 33.0f);
    // A new voice must not scatter the sound again, or it would jump whenever it regained one; the
    // comparison below is therefore exact.
    ASSERT_TRUE(s->releaseVoice());
    ASSERT_TRUE(s->allocVoice(system().getDevice()));
    EXPECT_EQ(s->getTransform().getPosition(), scattered);
}
} // namespace
