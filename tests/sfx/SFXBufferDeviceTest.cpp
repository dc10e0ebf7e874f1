// Device buffers and the device base: whole and streamed loading, the
// playback queue's end and ring, retiring dead buffers, the device's lists
// and script counters, and teardown, with pool reads on the "SFX" pool and
// with every work item run at once on the calling thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "platform/threads/asyncUpdate.h"
#include "platform/threads/threadPool.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfxTestSupport.h"

namespace
{
using test::SilentStream;
using test::TestBuffer;
using test::TestDevice;
using test::TestVoice;

/// 16-bit mono at 44,100 Hz: 2 bytes a sample.
const SFXFormat kFormat{1, 16, 44100};
// Counted in samples, not bytes: one second of kFormat is 44,100 samples or 88,200 bytes.
constexpr std::uint32_t kSecond = 44100;

// Counts destroyed buffers through the static signal and remembers how long the global update list
// was, so each test can tell what its own buffers added and took away.
class SFXBufferDeviceTest : public test::SFXDeviceTest
{
protected:
    SFXBufferDeviceTest()
    {
        // The list is global and may already hold entries, so the tests compare against this size
        // instead of 0.
        mBaseListSize = SFXInternal::getUpdateList()->size();
        SFXBuffer::destroyedSignal.subscribe(
            Signal<void(SFXBuffer*)>::DelegateSig::fromMethod<&SFXBufferDeviceTest::onDestroyed>(this));
    }
    ~SFXBufferDeviceTest() override
    {
        // The device goes first, while the handler is still connected, so buffers that die with it
        // are counted. The signal outlives the fixture, so the delegate must be removed before the
        // object is gone.
        mDevice.reset();
        SFXBuffer::destroyedSignal.removeDelegate(
            Signal<void(SFXBuffer*)>::DelegateSig::fromMethod<&SFXBufferDeviceTest::onDestroyed>(this));
    }

    void onDestroyed(SFXBuffer*) { ++mDestroyed; }

    // The result is null when the device refuses the format, and the cast keeps it null. It is a
    // plain pointer, so a test that needs the buffer to stay takes a StrongRef at once.
    TestBuffer* createBuffer(std::uint32_t samples, SFXDescription* desc, const SFXFormat& format = kFormat)
    {
        SFXStreamRef stream(new SilentStream(format, samples));
        return static_cast<TestBuffer*>(mDevice->createBuffer(stream, desc));
    }

    // The fallback of -1 keeps a variable that does not exist apart from a counter that stands at
    // 0.
    static std::int32_t scriptCount(const char* name) { return Con::getVariableInt(name, -1); }

    std::uint32_t mBaseListSize = 0;
    std::uint32_t mDestroyed = 0;
};

// A buffer that is not streamed gets its data in a single write. After that it needs neither its
// stream state nor its place in the update list.
TEST_P(SFXBufferDeviceTest, WholeBufferIsReadyAfterOnePacketAndLeavesTheUpdateList)
{
    TestBuffer* buffer = createBuffer(kSecond, description(false));
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    // Creation never leaves the buffer ready at once, not even when the reads run on the calling
    // thread.
    EXPECT_EQ(buffer->getStatus(), SFXBuffer::Loading);
    EXPECT_EQ(SFXInternal::getUpdateList()->size(), mBaseListSize + 1);

    ASSERT_TRUE(pumpUntil([&] { return buffer->isReady(); }));
    EXPECT_EQ(buffer->writes.load(), 1u);
    EXPECT_TRUE(buffer->getStreamState().isNull());
    EXPECT_EQ(SFXInternal::getUpdateList()->size(), mBaseListSize);

    // Nothing pending: the last reference deletes it at once.
    held = nullptr;
    // Compare the streamed buffer with a pending stream further down, which outlives its last
    // reference until the device updates.
    EXPECT_EQ(mDestroyed, 1u);
    EXPECT_EQ(mDevice->getBufferCount(), 0u);
}

// Follows one streamed buffer from loading without a voice, through starving and playing, to the
// finish. The test moves the voice's position by hand, so it decides when a queued packet counts
// as played.
TEST_P(SFXBufferDeviceTest, StreamedBufferWaitsForItsVoiceThenStarvesPlaysAndFinishes)
{
    TestBuffer* buffer = createBuffer(10 * kSecond, description(true));
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);

    // Without a voice packets only accumulate up to the read-ahead.
    ASSERT_TRUE(pumpUntil([&] { return buffer->getStreamState()->stream->getNumBufferedElements() == 3; }));
    // Three packets are waiting, but without a voice an update neither writes them nor changes the
    // status.
    mDevice->update();
    EXPECT_EQ(buffer->getStatus(), SFXBuffer::Loading);
    EXPECT_EQ(buffer->writes.load(), 0u);

    // The voice restarts its stream: a fresh state no packet has reached yet.
    auto* voice = static_cast<TestVoice*>(mDevice->createVoice(false, buffer));
    EXPECT_EQ(buffer->getUniqueVoice(), voice);
    // Being the buffer's unique voice adds no second reference.
    EXPECT_EQ(voice->getRefCount(), 1u);
    SFXStreamRef restarted(new SilentStream(kFormat, 10 * kSecond));
    // One-second packets, three read ahead and no looping. It is not started yet, so the next
    // update finds a voice but no data and must report starvation.
    auto* fresh = new SFXInternal::SFXAsyncStream(restarted, true, 1, 3, false);
    SFXBuffer::StreamStateRef state(new SFXBuffer::StreamState(fresh));
    buffer->setStreamState(state);
    // This update takes up the new state: it builds the playback queue, flushes the buffer once
    // and tells the voice about the changed status.
    mDevice->update();
    EXPECT_EQ(buffer->getStatus(), SFXBuffer::Starved);
    EXPECT_EQ(voice->lastStatus.load(), SFXBuffer::Starved);
    EXPECT_EQ(buffer->flushes.load(), 1u);
    ASSERT_NE(state->queue, nullptr);
    // 10 seconds of 44,100 samples each.
    EXPECT_EQ(state->queue->getTotalSamples(), 441000u);

    fresh->start();
    ASSERT_TRUE(pumpUntil([&] { return state->queue->getSubmittedPackets() == 3; }));
    EXPECT_EQ(buffer->getStatus(), SFXBuffer::Ready);

    // The fourth packet waits for the voice to pass the oldest entry's end.
    ASSERT_TRUE(pumpUntil([&] { return fresh->getNumBufferedElements() >= 1; }));
    // The first packet ends at sample 44,100. At 44,099 it is still playing, so its place among
    // the three queued packets is not free.
    voice->position = kSecond - 1;
    mDevice->update();
    EXPECT_EQ(state->queue->getSubmittedPackets(), 3u);
    // Reaching the end exactly is enough to free the place, and the waiting fourth packet moves
    // up.
    voice->position = kSecond;
    mDevice->update();
    EXPECT_EQ(state->queue->getSubmittedPackets(), 4u);

    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // Jumps to the end of whatever is queued on each pass, so every queued packet counts
            // as played and the next ones can follow until the stream runs out.
            voice->position = state->queue->getQueuedSamples();
            return buffer->isFinished();
        }));
    EXPECT_EQ(state->queue->getQueuedSamples(), 441000u);
    EXPECT_EQ(buffer->writes.load(), 10u);
    // The first flush came with the new stream state; exactly one more has happened by the time
    // the buffer is finished.
    EXPECT_EQ(buffer->flushes.load(), 2u);
    EXPECT_EQ(voice->lastStatus.load(), SFXBuffer::Finished);
    // Finished is a resting state: another update does not bring the buffer back.
    mDevice->update();
    EXPECT_TRUE(buffer->isFinished());
}

TEST_P(SFXBufferDeviceTest, LoopingStreamedBufferNeverFinishes)
{
    TestBuffer* buffer = createBuffer(2 * kSecond, description(true, true));
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    auto* voice = static_cast<TestVoice*>(mDevice->createVoice(false, buffer));
    // Past the stream's two packets, round again.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // Fetched again on every pass, because the queue does not exist until an update has
            // met both the state and the voice.
            SFXBuffer::StreamStateRef state = buffer->getStreamState();
            if (state->queue)
                voice->position = state->queue->getQueuedSamples();
            // The stream has two packets, so six writes are three full rounds.
            return buffer->writes.load() >= 6;
        }));
    EXPECT_EQ(buffer->getStatus(), SFXBuffer::Ready);
    // For a looping buffer a total of 0 stands for having no end.
    EXPECT_EQ(buffer->getStreamState()->queue->getTotalSamples(), 0u);
}

// Covers a buffer whose data is there before the device learns of it: the device counts it but
// starts no load, so the update list does not grow.
TEST_P(SFXBufferDeviceTest, BufferReadyBeforeItIsAddedIsNotLoaded)
{
    SFXDescription* desc = description(false);
    // The 64 is the memory the buffer claims to use, and it comes back in the script counter
    // below.
    auto* buffer = new TestBuffer(SFXStreamRef(new SilentStream(kFormat, kSecond)), desc, 64, false);
    StrongRef<SFXBuffer> held(buffer);
    // Must come before adopt(), which looks at the status to decide whether to load.
    buffer->setStatus(SFXBuffer::Ready);
    mDevice->adopt(buffer);
    EXPECT_EQ(buffer->getStatus(), SFXBuffer::Ready);
    EXPECT_EQ(SFXInternal::getUpdateList()->size(), mBaseListSize);
    EXPECT_EQ(scriptCount("$SFX::Device::numBufferBytes"), 64);
    held = nullptr;
    EXPECT_EQ(scriptCount("$SFX::Device::numBuffers"), 0);
    EXPECT_EQ(scriptCount("$SFX::Device::numBufferBytes"), 0);
}

TEST_P(SFXBufferDeviceTest, DeadBufferWithPendingStreamGoesAtTheNextDeviceUpdate)
{
    TestBuffer* buffer = createBuffer(10 * kSecond, description(true));
    ASSERT_NE(buffer, nullptr);
    StrongRef<SFXBuffer> held(buffer);
    // The last reference goes while the stream is still pending, so the buffer stays in the
    // device's list instead of being deleted here.
    held = nullptr;
    EXPECT_EQ(mDestroyed, 0u);
    EXPECT_EQ(mDevice->getBufferCount(), 1u);
    // The update retires the dead buffer and also takes it off the global update list.
    mDevice->update();
    EXPECT_EQ(mDestroyed, 1u);
    EXPECT_EQ(mDevice->getBufferCount(), 0u);
    EXPECT_EQ(SFXInternal::getUpdateList()->size(), mBaseListSize);
}

TEST_P(SFXBufferDeviceTest, CountersFollowBuffersAndVoicesInScript)
{
    // The first buffer claims 1000 bytes and the second none, so the byte counter shows which of
    // them is still alive.
    mDevice->nextBufferBytes = 1000;
    TestBuffer* a = createBuffer(kSecond, description(false));
    mDevice->nextBufferBytes = 0;
    TestBuffer* b = createBuffer(kSecond, description(false));
    ASSERT_TRUE(a && b);
    StrongRef<SFXBuffer> heldA(a), heldB(b);
    EXPECT_EQ(scriptCount("$SFX::Device::numBuffers"), 2);
    EXPECT_EQ(scriptCount("$SFX::Device::numBufferBytes"), 1000);

    // A format that cannot be read in packets gets no buffer.
    EXPECT_EQ(createBuffer(kSecond, description(false), SFXFormat(1, 4, 44100)), nullptr);
    // At a rate of 0 a streamed packet would have no length.
    EXPECT_EQ(createBuffer(kSecond, description(true), SFXFormat(1, 16, 0)), nullptr);
    // Nor a header's absurd rate, whose streamed packets would be 2 GB a second.
    EXPECT_EQ(createBuffer(kSecond, description(true), SFXFormat(1, 16, 1'000'000'000)), nullptr);
    // Refused requests leave the counters untouched.
    EXPECT_EQ(scriptCount("$SFX::Device::numBuffers"), 2);

    SFXVoice* voice = mDevice->createVoice(false, a);
    EXPECT_EQ(scriptCount("$SFX::Device::numVoices"), 1);
    // Only a streamed buffer ties itself to one voice; this one is loaded whole.
    EXPECT_EQ(a->getUniqueVoice(), nullptr);
    // Built directly on a buffer, not through the device, so removing it must change neither the
    // list nor the count.
    TestVoice foreign(b);
    mDevice->removeVoice(&foreign);
    EXPECT_EQ(scriptCount("$SFX::Device::numVoices"), 1);
    // Deleting a voice is enough to take it off the device's count; no separate removal is needed.
    delete voice;
    EXPECT_EQ(scriptCount("$SFX::Device::numVoices"), 0);

    // Both must be loaded first. A buffer with a pending stream would stay until the next device
    // update, and the counters would not drop at once.
    ASSERT_TRUE(pumpUntil([&] { return a->isReady() && b->isReady(); }));
    heldB = nullptr;
    EXPECT_EQ(scriptCount("$SFX::Device::numBufferBytes"), 1000);
    heldA = nullptr;
    EXPECT_EQ(scriptCount("$SFX::Device::numBuffers"), 0);
    EXPECT_EQ(scriptCount("$SFX::Device::numBufferBytes"), 0);
}

// Tears the device down with a streamed and a whole buffer and a voice on each, first with updates
// on the main thread and then with a running update thread.
TEST_P(SFXBufferDeviceTest, DeletingTheDeviceMidStreamTearsDownEverything)
{
    struct Case
    {
        const char* name;
        bool updateThread;
    };
    for (const Case c : {Case{"main thread updates", false}, Case{"update thread", true}})
    {
        SCOPED_TRACE(c.name);
        // The first pass ends by destroying the device, so the second needs a new one.
        if (!mDevice)
            mDevice = std::make_unique<TestDevice>();
        if (c.updateThread)
        {
            // A real thread on the same global update list, so the teardown has to cope with
            // updates that run beside it.
            SFXInternal::updateThread() =
                new AsyncUpdateThread("SFXTestUpdate", SFXInternal::getUpdateList());
            SFXInternal::updateThread()->start();
        }
        // The count runs on over both passes, so each pass compares with its own start.
        const std::uint32_t destroyedBefore = mDestroyed;
        TestBuffer* streamed = createBuffer(10 * kSecond, description(true));
        TestBuffer* whole = createBuffer(kSecond, description(false));
        ASSERT_TRUE(streamed && whole);
        // The voice must exist before the wait below, since a streamed buffer without one stays in
        // Loading and never becomes ready.
        mDevice->createVoice(false, streamed);
        mDevice->createVoice(false, whole);
        ASSERT_TRUE(pumpUntil([&] { return streamed->isReady() && whole->isReady(); }));
        EXPECT_EQ(scriptCount("$SFX::Device::numVoices"), 2);

        // The back-end's own teardown first, then the base destructor's.
        mDevice->releaseAll();
        // releaseAll() also stops using the update thread and clears the global reference. Both
        // buffers are destroyed by it, so the plain pointers above must not be used from here on.
        EXPECT_TRUE(SFXInternal::updateThread().isNull());
        EXPECT_EQ(mDestroyed, destroyedBefore + 2);
        EXPECT_EQ(mDevice->getBufferCount(), 0u);
        EXPECT_EQ(mDevice->getVoiceCount(), 0u);
        EXPECT_EQ(mDevice->getBufferBytes(), 0u);
        mDevice.reset();
        // The script variables are gone altogether, not merely 0; a variable left behind would
        // refer to counters of a dead device.
        EXPECT_EQ(Con::findGlobalVariable("$SFX::Device::numBuffers"), nullptr);
        EXPECT_EQ(Con::findGlobalVariable("$SFX::Device::numVoices"), nullptr);
        EXPECT_EQ(Con::findGlobalVariable("$SFX::Device::numBufferBytes"), nullptr);
        EXPECT_EQ(SFXInternal::getUpdateList()->size(), mBaseListSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SFXBufferDeviceTest,
                         ::testing::Values(test::SFXReadMode::Pool, test::SFXReadMode::MainThread),
                         test::sfxReadModeName);

TEST(SFXPlaybackQueue, EndLiesAtTheDurationLessTheVoiceOffset)
{
    test::SFXScriptFixture script;
    struct Case
    {
        const char* name;
        bool looping;
        std::uint32_t offset;
        std::uint32_t total;
    };
    // 441,000 samples less an offset of 1,000 leave 440,000. An offset of 500,000 is more than the
    // stream holds and must give 0, not an unsigned value that wrapped round.
    const Case cases[] = {
        {"from the start", false, 0, 441000},
        {"from an offset", false, 1000, 440000},
        {"offset past the end", false, 500000, 0},
        {"looping has no end", true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFXDescription desc;
        desc.mIsStreaming = true;
        desc.mIsLooping = c.looping;
        StrongRef<SFXBuffer> buffer(
            new TestBuffer(SFXStreamRef(new SilentStream(kFormat, 10 * kSecond)), &desc, 0, false));
        TestVoice voice(buffer, c.offset);
        SFXInternal::SFXPlaybackQueue queue(buffer, &voice, c.looping);
        EXPECT_EQ(queue.getTotalSamples(), c.total);
        // A total of 0 has two meanings: without looping the voice is at the end already, and with
        // looping there is no end to reach.
        EXPECT_EQ(queue.isAtEnd(), !c.looping && c.total == 0);
    }
}

TEST(SFXPlaybackQueue, PositionGoingBackCountsAsTheEnd)
{
    test::SFXScriptFixture script;
    SFXDescription desc;
    desc.mIsStreaming = true;
    StrongRef<SFXBuffer> buffer(
        new TestBuffer(SFXStreamRef(new SilentStream(kFormat, kSecond)), &desc, 0, false));
    TestVoice voice(buffer);
    SFXInternal::SFXPlaybackQueue queue(buffer, &voice, false);
    auto* packet = SFXInternal::SFXStreamPacket::create(2 * kSecond);
    // 88,200 bytes of 16-bit mono are the 44,100 samples given here.
    queue.submit(packet, kSecond);
    voice.position = 100;
    // This call does more than check: it is where the queue gets to see position 100. Without it
    // the later 50 would not count as going back.
    EXPECT_FALSE(queue.isAtEnd());
    voice.position = 50;
    EXPECT_TRUE(queue.isAtEnd());
}

/// Records where each copy into the ring went.
class RecordingRingBuffer : public SFXInternal::SFXWrapAroundBuffer
{
public:
    using SFXWrapAroundBuffer::SFXWrapAroundBuffer;

    // Stores only the target offset and the length, and reports success so that the ring goes on.
    bool copyData(std::uint32_t offset, const std::uint8_t*, std::uint32_t length) override
    {
        copies.emplace_back(offset, length);
        return true;
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> copies;
};

// A streamed ring holds three packets of one second, 3 times 88,200 or 264,600 bytes. A buffer
// that is not streamed is as large as its whole clip, 176,400 bytes for two seconds.
TEST(SFXWrapAroundBuffer, RingHoldsThreePacketsAndSplitsAtItsEnd)
{
    test::SFXScriptFixture script;
    using Copies = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case
    {
        const char* name;
        bool streaming;
        std::vector<std::uint32_t> packetSizes;
        std::uint32_t ringSize;
        Copies copies;
        std::uint32_t writeOffset;
    };
    // The write offset runs on past the ring's size. In the second case the third packet starts at
    // 176,400 with 88,200 bytes left before the end, so the remaining 11,800 of its 100,000 go to
    // offset 0 and the offset stands at 276,400. A packet of 300,000 keeps only 264,600.
    const Case cases[] = {
        {"streamed packets go round",
         true,
         {88200, 88200, 88200, 88200},
         264600,
         Copies{{0, 88200}, {88200, 88200}, {176400, 88200}, {0, 88200}},
         352800},
        {"a longer packet splits at the end",
         true,
         {88200, 88200, 100000},
         264600,
         Copies{{0, 88200}, {88200, 88200}, {176400, 88200}, {0, 11800}},
         276400},
        {"one larger than the ring is cut to it", true, {300000}, 264600, Copies{{0, 264600}}, 264600},
        {"a whole buffer is one packet", false, {176400}, 176400, Copies{{0, 176400}}, 176400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFXDescription desc;
        desc.mIsStreaming = c.streaming;
        // One second per packet, which is the base of the ring size expected for the streamed
        // cases.
        desc.mStreamPacketSize = 1;
        // The plain pointer reaches the recorder's own members; the reference below owns the
        // object.
        auto* ring = new RecordingRingBuffer(SFXStreamRef(new SilentStream(kFormat, 2 * kSecond)), &desc);
        StrongRef<SFXBuffer> held(ring);
        EXPECT_EQ(ring->getBufferSize(), c.ringSize);
        EXPECT_EQ(ring->memoryUsed(), c.ringSize);
        for (std::uint32_t size : c.packetSizes)
        {
            SFXInternal::SFXStreamPacket* packet = SFXInternal::SFXStreamPacket::create(size);
            ring->write(&packet, 1);
        }
        EXPECT_EQ(ring->copies, c.copies);
        EXPECT_EQ(ring->getWriteOffset(), c.writeOffset);
        // A flush puts the offset back to 0, so the next packet would start at the front of the
        // ring.
        ring->flush();
        EXPECT_EQ(ring->getWriteOffset(), 0u);
    }
}

TEST(SFXBuffer, SetStatusFiresOnlyOnChangeWithTheOldStatusStillShown)
{
    test::SFXScriptFixture script;
    SFXDescription desc;
    StrongRef<SFXBuffer> buffer(
        new TestBuffer(SFXStreamRef(new SilentStream(kFormat, kSecond)), &desc, 0, false));
    std::vector<std::pair<SFXBuffer::Status, SFXBuffer::Status>> seen;
    // Notes the status the buffer shows during the call beside the one passed in. It is a named
    // local because the delegate is made from its address.
    auto record = [&](SFXBuffer* b, SFXBuffer::Status s) { seen.emplace_back(b->getStatus(), s); };
    buffer->subscribeStatus(SFXBuffer::StatusSignal::DelegateSig::fromCallable(&record));
    buffer->setStatus(SFXBuffer::Ready);
    // Setting the same status again must not reach the subscriber.
    buffer->setStatus(SFXBuffer::Ready);
    ASSERT_EQ(seen.size(), 1u);
    // The handler still reads the old status from the buffer, so the signal fires before the new
    // value is stored.
    EXPECT_EQ(seen[0].first, SFXBuffer::Unloaded);
    EXPECT_EQ(seen[0].second, SFXBuffer::Ready);
}
} // namespace
