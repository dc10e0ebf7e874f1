// The voice base over real device buffers: playing on a buffer that is
// still loading, restarting and repositioning streamed sounds, position
// arithmetic, and the lifetime of a streamed buffer and its voice, with
// pool reads on the "SFX" pool and with every work item run at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/threads/threadPool.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfxTestClips.h"
#include "sfxTestSupport.h"

namespace
{
using test::TestBuffer;
using test::TestDevice;
using test::TestVoice;

/// 16-bit mono at 1,000 Hz: a second is 1,000 samples of 2 bytes.
constexpr std::uint32_t kRate = 1000;
// Four seconds at kRate. The last sample is 3999, so position 4000 is already one past the end,
// which the position tests rely on.
constexpr std::uint32_t kSamples = 4000;

// Each test runs once per read mode listed at the end of the file. A buffer comes back as a raw
// pointer, so the tests wrap it in a StrongRef straight away; a voice does not keep its buffer
// alive.
class SFXVoiceTest : public test::SFXDeviceTest
{
protected:
    /// A buffer over a WAV reader of kSamples samples.
    TestBuffer* createBuffer(bool streaming, bool looping = false)
    {
        // A 16-bit mono sample takes 2 bytes, so 8000 ramp bytes make the 4000 samples.
        SFXStreamRef stream(SFXWavStream::create(
            new test::SharedMemStream(test::wavFile(1, 16, kRate, test::rampBytes(2 * kSamples)))));
        return static_cast<TestBuffer*>(mDevice->createBuffer(stream, description(streaming, looping, 2)));
    }
};

TEST_P(SFXVoiceTest, PlayOnALoadingBufferWaitsThenStartsByItself)
{
    TestBuffer* buffer = createBuffer(false);
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    StrongRef<SFXVoice> voiceRef(mDevice->createVoice(false, buffer));
    auto* voice = static_cast<TestVoice*>(voiceRef.getPointer());

    // A fresh voice ignores stop and pause.
    EXPECT_EQ(voice->stop(), SFXStatusNull);
    // Neither call may leave a mark on the voice: the status word still has to read Null
    // afterwards, not Stopped or Paused.
    EXPECT_EQ(voice->pause(), SFXStatusNull);
    EXPECT_EQ(voice->getStatusWord(), SFXStatusNull);

    // The buffer turns ready only in a device update.
    ASSERT_EQ(buffer->getStatus(), SFXBuffer::Loading);
    // Asking twice checks that the requests do not pile up: no device start happens now, and
    // exactly one happens once the buffer is ready.
    EXPECT_EQ(voice->play(false), SFXStatusBlocked);
    EXPECT_EQ(voice->play(false), SFXStatusBlocked);
    EXPECT_EQ(voice->plays.load(), 0u);
    // play() is not called again before the next checks, so the start they see can only come from
    // the earlier, blocked request.
    ASSERT_TRUE(pumpUntil([&] { return buffer->isReady(); }));
    EXPECT_EQ(voice->getStatus(), SFXStatusPlaying);
    EXPECT_EQ(voice->plays.load(), 1u);
    // On a voice that is already playing, play() reports the status without starting the device
    // again, so the count stays at 1.
    EXPECT_EQ(voice->play(false), SFXStatusPlaying);
    EXPECT_EQ(voice->plays.load(), 1u);

    // The device ran out of samples: Playing becomes Stopped.
    voice->deviceStatus = SFXStatusStopped;
    EXPECT_EQ(voice->getStatus(), SFXStatusStopped);
}

TEST_P(SFXVoiceTest, PositionsWrapWhenLoopingAndStopAtTheEndOtherwise)
{
    for (const bool looping : {false, true})
    {
        SCOPED_TRACE(looping ? "looping" : "once");
        TestBuffer* buffer = createBuffer(false, looping);
        ASSERT_NE(buffer, nullptr);
        StrongRef<SFXBuffer> held(buffer);
        StrongRef<SFXVoice> voiceRef(mDevice->createVoice(false, buffer));
        auto* voice = static_cast<TestVoice*>(voiceRef.getPointer());
        ASSERT_TRUE(pumpUntil([&] { return buffer->isReady(); }));
        EXPECT_EQ(voice->getSampleCount(), kSamples);
        ASSERT_EQ(voice->play(looping), SFXStatusPlaying);

        struct Case
        {
            // The raw position the test device reports, followed by what getPosition() must make
            // of it for a voice playing once and for a looping one.
            std::uint32_t told;
            std::uint32_t once;
            std::uint32_t looped;
        };
        // At 4007 a voice playing once is held at the end, 4000, while a looping one gives 4007 -
        // 4000 = 7. At exactly 4000 the first stays at 4000 and the second is back at 0.
        for (const Case c : {Case{0, 0, 0}, Case{kSamples - 1, kSamples - 1, kSamples - 1},
                             Case{kSamples, kSamples, 0}, Case{kSamples + 7, kSamples, 7}})
        {
            voice->position = c.told;
            EXPECT_EQ(voice->getPosition(), looping ? c.looped : c.once) << c.told;
        }

        voice->setPosition(kSamples - 1);
        EXPECT_EQ(voice->getPosition(), kSamples - 1);
        // Seeking wraps in both modes, unlike reading the position: 4005 lands on 5 even when the
        // voice does not loop.
        voice->setPosition(kSamples + 5);
        EXPECT_EQ(voice->getPosition(), 5u);
        // The voice already stands at 5 here, so the same request again must not reach the device
        // as another seek.
        const std::uint32_t seeks = voice->seeks.load();
        voice->setPosition(5);
        EXPECT_EQ(voice->seeks.load(), seeks) << "already there";

        // Stopping also rewinds: the position was 5 and has to read 0 afterwards.
        EXPECT_EQ(voice->stop(), SFXStatusStopped);
        EXPECT_EQ(voice->getPosition(), 0u);
    }
}

TEST_P(SFXVoiceTest, StreamedVoiceRestartsFromTheStartOnAFreshReaderAfterStop)
{
    TestBuffer* buffer = createBuffer(true);
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    auto* voice = static_cast<TestVoice*>(mDevice->createVoice(false, buffer));
    EXPECT_EQ(voice->play(false), SFXStatusBlocked);
    ASSERT_TRUE(pumpUntil([&] { return voice->getStatus() == SFXStatusPlaying; }));

    // A streamed voice takes the new offset at once but has no samples for it yet, so it is
    // blocked until updates bring them.
    voice->setPosition(1500);
    EXPECT_EQ(voice->getOffset(), 1500u);
    EXPECT_EQ(voice->getStatusWord(), SFXStatusBlocked);
    ASSERT_TRUE(pumpUntil([&] { return voice->getStatus() == SFXStatusPlaying; }));

    EXPECT_EQ(voice->stop(), SFXStatusStopped);
    // Holding this reference keeps the old state alive across the restart, so its address cannot
    // be reused and the pointer comparison below means something.
    const SFXBuffer::StreamStateRef before = buffer->getStreamState();
    voice->play(false);
    const SFXBuffer::StreamStateRef after = buffer->getStreamState();
    EXPECT_NE(after.ptr(), before.ptr());
    // The old stream must be stopped and the new one must read from a different source object, so
    // that late reads for the old state cannot move the reader of the new one.
    EXPECT_TRUE(before->stream->isStopped());
    EXPECT_NE(after->stream->getSourceStream().ptr(), before->stream->getSourceStream().ptr());
    // The earlier seek to 1500 must not survive the stop: playback begins at sample 0.
    EXPECT_EQ(voice->getOffset(), 0u);
    ASSERT_TRUE(
        pumpUntil([&] { return voice->getStatus() == SFXStatusPlaying && buffer->writes.load() > 0; }));
}

TEST_P(SFXVoiceTest, SeekOnAPlayingStreamedVoiceStarvesItUntilTheNewDataArrives)
{
    TestBuffer* buffer = createBuffer(true);
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    auto* voice = static_cast<TestVoice*>(mDevice->createVoice(false, buffer));
    voice->play(false);
    ASSERT_TRUE(pumpUntil([&] { return voice->getStatus() == SFXStatusPlaying; }));
    // Taken while the voice plays, so that the comparison after the seek counts only flushes made
    // since then.
    const std::uint32_t flushes = buffer->flushes.load();

    voice->setPosition(2500);
    // No update runs between the seek and this check, so the voice has to be blocked as soon as
    // setPosition() returns. Calling play() again cannot hurry it.
    EXPECT_EQ(voice->getStatus(), SFXStatusBlocked);
    EXPECT_EQ(voice->play(false), SFXStatusBlocked);
    ASSERT_TRUE(pumpUntil([&] { return voice->getStatus() == SFXStatusPlaying; }));
    EXPECT_GT(buffer->flushes.load(), flushes);
    // The new reader started at the sample asked for.
    EXPECT_EQ(buffer->getStreamState()->queue->getTotalSamples(), kSamples - 2500);
    // For a streamed voice the device counts from where the current reader began, so the offset is
    // added: 2500 + 100 = 2600.
    voice->position = 100;
    EXPECT_EQ(voice->getPosition(), 2600u);
}

TEST_P(SFXVoiceTest, DroppedStreamedBufferAndVoiceGoAtTheNextUpdate)
{
    struct Counter
    {
        void onDestroyed(SFXVoice*) { ++count; }
        std::uint32_t count = 0;
    } destroyed;
    using Delegate = Signal<void(SFXVoice*)>::DelegateSig;
    // The signal is static and outlives this test, while the counter is a local. The delegate
    // therefore has to be removed before the counter goes out of scope.
    SFXVoice::destroyedSignal.subscribe(Delegate::fromMethod<&Counter::onDestroyed>(&destroyed));

    TestBuffer* buffer = createBuffer(true);
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    StrongRef<SFXVoice> voice(mDevice->createVoice(false, buffer));
    voice->play(false);
    ASSERT_TRUE(pumpUntil([&] { return voice->getStatus() == SFXStatusPlaying; }));
    EXPECT_EQ(mDevice->getVoiceCount(), 1u);

    // Both references must go, since either would keep its object alive. A single update then has
    // to be enough, which is why the test calls update() once and does not pump until the counts
    // fall.
    voice = nullptr;
    held = nullptr;
    mDevice->update();
    EXPECT_EQ(mDevice->getVoiceCount(), 0u);
    EXPECT_EQ(mDevice->getBufferCount(), 0u);
    EXPECT_EQ(destroyed.count, 1u);
    SFXVoice::destroyedSignal.removeDelegate(Delegate::fromMethod<&Counter::onDestroyed>(&destroyed));
}

TEST_P(SFXVoiceTest, AVoiceWhoseBufferIsGoneReportsStopped)
{
    TestBuffer* buffer = createBuffer(false);
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    StrongRef<SFXVoice> voice(mDevice->createVoice(false, buffer));
    ASSERT_TRUE(pumpUntil([&] { return buffer->isReady(); }));
    EXPECT_EQ(voice->play(false), SFXStatusPlaying);
    // This drops the test's only strong reference while the voice is playing. The voice's own
    // pointer turns null, and from then on it reports Stopped at position 0 and cannot be started
    // again.
    held = nullptr;
    EXPECT_EQ(voice->getBuffer(), nullptr);
    EXPECT_EQ(voice->getStatus(), SFXStatusStopped);
    EXPECT_EQ(voice->play(false), SFXStatusStopped);
    EXPECT_EQ(voice->getPosition(), 0u);
}

// Running the whole suite in both modes checks that no result depends on which thread does the
// reads.
INSTANTIATE_TEST_SUITE_P(Modes, SFXVoiceTest,
                         ::testing::Values(test::SFXReadMode::Pool, test::SFXReadMode::MainThread),
                         test::sfxReadModeName);
} // namespace
