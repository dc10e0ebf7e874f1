// Asynchronous packet reading of sound streams on the "SFX" pool and with
// every work item run at once on the calling thread: read-ahead, the last
// mark, trailing silence, looping and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/threads/asyncUpdate.h"
#include "platform/threads/threadPool.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/sfxAsyncStream.h"
#include "sfx/sfxInternal.h"
#include "sfxTestClips.h"
#include "sfxTestSupport.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
using SFXInternal::SFXAsyncStream;
using SFXInternal::SFXAsyncStreamRef;
using SFXInternal::SFXStreamPacket;

/// Byte samples at 100 per second (so a one-second packet is 100 bytes),
/// each byte its position mod 250 plus 1, never 0.
class PatternStream : public SFXStream
{
public:
    explicit PatternStream(std::uint32_t bytes) : mBytes(bytes) {}

    // Waits at the gate, counts the call and then copies what is left, up to the amount asked for.
    // With 250 bytes, reads of 100 return 100, 100, 50 and then 0.
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override
    {
        {
            // The inner block drops the lock before the copy, so the gate can be worked while data
            // is being read. The predicate makes a spurious wake go back to waiting.
            std::unique_lock lock(mGateMutex);
            mGateCondition.wait(lock, [this] { return mOpen; });
        }
        // Counts calls, not bytes: a read at the end that returns 0 is included.
        ++mReads;
        // The position never passes mBytes, so this unsigned subtraction cannot wrap.
        const std::uint32_t now = std::min(count, mBytes - mPosition);
        for (std::uint32_t i = 0; i < now; ++i)
            buffer[i] = byteAt(mPosition + i);
        mPosition += now;
        return now;
    }
    // Moves only the position back; the count of reads runs on.
    void reset() override { mPosition = 0; }
    const SFXFormat& getFormat() const override { return mFormat; }
    // With 8-bit mono one sample is one byte, so the sample count and the data length are the same
    // number.
    std::uint32_t getSampleCount() const override { return mBytes; }
    std::uint32_t getDataLength() const override { return mBytes; }
    std::uint32_t getDuration() const override { return mFormat.getDuration(mBytes); }
    bool isEOS() const override { return mPosition >= mBytes; }

    static std::uint8_t byteAt(std::uint32_t position)
    {
        // Gives 1 to 250: position 249 gives 250 and position 250 starts again at 1. A zero in a
        // packet can therefore only be padding.
        return static_cast<std::uint8_t>(position % 250 + 1);
    }

    // Holds back reads that have not yet passed the gate. One that is already copying runs to its
    // end, so a test must close the gate before it starts the stream.
    void close()
    {
        std::lock_guard lock(mGateMutex);
        mOpen = false;
    }
    void open()
    {
        {
            std::lock_guard lock(mGateMutex);
            mOpen = true;
        }
        // Notified after the lock is released, so that a woken reader does not run straight into a
        // mutex that is still held.
        mGateCondition.notify_all();
    }

    // Atomic because a test reads it while a pool thread may be inside read().
    std::atomic<std::uint32_t> mReads{0};

private:
    SFXFormat mFormat{1, 8, 100};
    std::uint32_t mBytes;
    // Neither atomic nor locked, so reads of one source must not overlap.
    std::uint32_t mPosition = 0;
    std::mutex mGateMutex;
    std::condition_variable mGateCondition;
    bool mOpen = true;
};

/// Counts wakes instead of running a thread.
class CountingUpdateThread : public AsyncUpdateThread
{
public:
    CountingUpdateThread() : AsyncUpdateThread("SFXTestUpdate", SFXInternal::getUpdateList()) {}
    // Replaces the base class's wake-up, so each trigger leaves a number that the tests can
    // compare. The counter is atomic because pool threads may trigger it.
    void triggerUpdate() override { ++wakes; }
    std::atomic<std::int32_t> wakes{0};
};

class SFXAsyncStreamTest : public test::SFXPoolTest
{
protected:
    SFXAsyncStreamTest()
    {
        mWakes = new CountingUpdateThread;
        // The global reference keeps the object alive; mWakes is only a plain pointer to it and is
        // good while that reference stands.
        SFXInternal::updateThread() = mWakes;
    }
    ~SFXAsyncStreamTest() override
    {
        // Reads still in the pool may wake the update thread, so they are finished before the
        // global reference is cleared.
        mPool.flushWorkItems();
        SFXInternal::updateThread() = ThreadSafeRef<AsyncUpdateThread>();
    }

    /// Waits (bounded) until done() holds.
    template <class Done>
    static bool waitUntil(Done done)
    {
        // The steady clock is used because changes to the system time do not move it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Asks once more after the loop, so a condition that came true during the last sleep still
        // counts. The callable must therefore bear being called repeatedly.
        return done();
    }

    /// Waits (bounded) until the stream buffers count packets.
    static bool waitForBuffered(SFXAsyncStream& stream, std::uint32_t count)
    {
        // Accepts more than count, so the tests check the exact number afterwards.
        return waitUntil([&] { return stream.getNumBufferedElements() >= count; });
    }

    /// Every buffered packet, in order (the caller frees them).
    static std::vector<SFXStreamPacket*> takeAll(SFXAsyncStream& stream)
    {
        std::vector<SFXStreamPacket*> packets;
        SFXStreamPacket* packet = nullptr;
        // Ends when a read returns nothing, which a looping stream that keeps refilling would
        // never do. Use it only on streams that come to an end.
        while (stream.read(&packet, 1) == 1)
            packets.push_back(packet);
        return packets;
    }

    static void freeAll(std::vector<SFXStreamPacket*>& packets)
    {
        for (SFXStreamPacket* packet : packets)
            SFXStreamPacket::destroy(packet);
        // The pointers are dangling after destroy(), so none is left in the vector.
        packets.clear();
    }

    CountingUpdateThread* mWakes = nullptr;
};

// The source holds ten packets but the read-ahead is three, so reading must pause after three and
// go on by one for each packet taken.
TEST_P(SFXAsyncStreamTest, ReadAheadStopsFullAndAReadIssuesOneMore)
{
    // The plain pointer is kept to look at mReads; sourceRef owns the object.
    auto* source = new PatternStream(1000);
    SFXStreamRef sourceRef(source);
    // The arguments ask for packets rather than one whole read, 1 second in each, 3 read ahead and
    // no looping. At 100 bytes a second that makes packets of 100 bytes.
    SFXAsyncStreamRef stream(new SFXAsyncStream(sourceRef, true, 1, 3, false));
    ASSERT_TRUE(stream->isValid());
    EXPECT_EQ(stream->getPacketSize(), 100u);
    stream->start();
    ASSERT_TRUE(waitForBuffered(*stream, 3));
    // Flushing after the wait gives a surplus fourth read the chance to show up in the count
    // below.
    mPool.flushWorkItems();
    EXPECT_EQ(source->mReads.load(), 3u);
    EXPECT_EQ(stream->getNumBufferedElements(), 3u);

    SFXStreamPacket* packet = nullptr;
    ASSERT_EQ(stream->read(&packet, 1), 1u);
    EXPECT_EQ(packet->index, 0u);
    SFXStreamPacket::destroy(packet);
    ASSERT_TRUE(waitForBuffered(*stream, 3));
    mPool.flushWorkItems();
    // Taking one packet left two buffered, so exactly one more read was issued.
    EXPECT_EQ(source->mReads.load(), 4u);
    // A packet is buffered before its reader wakes the update thread, and an
    // emptied queue may still have that reader running.
    EXPECT_TRUE(waitUntil([this] { return mWakes->wakes.load() >= 4; })) << mWakes->wakes.load();
}

// 250 bytes in packets of 100 make 100, 100 and 50 bytes. With trailing silence a fourth packet
// without source data follows, and the last mark moves to it.
TEST_P(SFXAsyncStreamTest, TheLastPacketIsMarkedAndPaddedWithSilence)
{
    for (const bool silence : {false, true})
    {
        SCOPED_TRACE(silence ? "with trailing silence" : "without");
        SFXStreamRef source(new PatternStream(250));
        // A read-ahead of 10 is more than the four packets expected, so a full buffer never holds
        // the reader back.
        SFXAsyncStreamRef stream(new SFXAsyncStream(source, true, 1, 10, false));
        // Set before start(), since in the main-thread mode reads run at once on the calling
        // thread.
        stream->setAppendSilence(silence);
        stream->start();
        const std::uint32_t expected = silence ? 4 : 3;
        ASSERT_TRUE(waitForBuffered(*stream, expected));
        mPool.flushWorkItems();
        std::vector<SFXStreamPacket*> packets = takeAll(*stream);
        ASSERT_EQ(packets.size(), expected);
        for (std::uint32_t i = 0; i < expected; ++i)
        {
            EXPECT_EQ(packets[i]->index, i);
            // The size stays a full packet even where the data ran out; actualSize tells how much
            // of it came from the source.
            EXPECT_EQ(packets[i]->size, 100u);
            EXPECT_EQ(packets[i]->isLast, i == expected - 1);
            EXPECT_EQ(packets[i]->format, SFXFormat(1, 8, 100));
        }
        EXPECT_EQ(packets[2]->actualSize, 50u);
        // The last byte of the source, position 249, sits directly before the padding.
        EXPECT_EQ(packets[2]->data[49], PatternStream::byteAt(249));
        const std::vector<std::uint8_t> zeros(100, 0);
        EXPECT_EQ(std::memcmp(packets[2]->data + 50, zeros.data(), 50), 0);
        if (silence)
        {
            EXPECT_EQ(packets[3]->actualSize, 0u);
            EXPECT_EQ(std::memcmp(packets[3]->data, zeros.data(), 100), 0);
        }
        freeAll(packets);
    }
}

// Six packets take 600 bytes from a source of 250. They start at source positions 0, 100, 200, 50,
// 150 and 0 again, so packet 2 spans the wrap and packet 5 repeats packet 0.
TEST_P(SFXAsyncStreamTest, LoopingWrapsToTheStartAndNeverMarks)
{
    SFXStreamRef source(new PatternStream(250));
    SFXAsyncStreamRef stream(new SFXAsyncStream(source, true, 1, 6, true));
    stream->start();
    ASSERT_TRUE(waitForBuffered(*stream, 6));
    // A looping source never runs dry, so the read-ahead has to be stopped before the packets are
    // taken.
    stream->stop();
    mPool.flushWorkItems();
    // One read of the full buffer (a read of a full buffer asks again even
    // when stopped, so reading one by one would go on forever).
    std::vector<SFXStreamPacket*> packets(6, nullptr);
    ASSERT_EQ(stream->read(packets.data(), 6), 6u);
    mPool.flushWorkItems();
    for (SFXStreamPacket* packet : packets)
    {
        EXPECT_FALSE(packet->isLast);
        // The short read at the source's end is filled from its start, so no packet carries
        // padding.
        EXPECT_EQ(packet->actualSize, 100u);
    }
    // Packet 2: the source's last half packet, then its first half.
    EXPECT_EQ(packets[2]->data[0], PatternStream::byteAt(200));
    EXPECT_EQ(packets[2]->data[49], PatternStream::byteAt(249));
    EXPECT_EQ(packets[2]->data[50], PatternStream::byteAt(0));
    EXPECT_EQ(packets[3]->data[0], PatternStream::byteAt(50));
    EXPECT_EQ(packets[5]->data[0], PatternStream::byteAt(0));
    freeAll(packets);
}

TEST_P(SFXAsyncStreamTest, WholeStreamsAndStreamsThatCannotBeSized)
{
    SFXStreamRef source(new PatternStream(1000));
    // With the second argument false the packet length does not apply: 8 seconds would be 800
    // bytes, yet the single packet holds all 1000.
    SFXAsyncStreamRef whole(new SFXAsyncStream(source, false, 8, 3, false));
    whole->start();
    ASSERT_TRUE(waitForBuffered(*whole, 1));
    mPool.flushWorkItems();
    std::vector<SFXStreamPacket*> packets = takeAll(*whole);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0]->size, 1000u);
    EXPECT_TRUE(packets[0]->isLast);
    freeAll(packets);

    // The packet bound is a rate's: a sound loaded whole is held to its
    // size by its loader (100 MB here, never read).
    SFXStreamRef large(new PatternStream(100u << 20));
    EXPECT_TRUE(SFXAsyncStreamRef(new SFXAsyncStream(large, false, 8, 3, false))->isValid());
    // The same source read in packets is refused: 1,048,576 seconds at 100 bytes each would be
    // about 105 MB a packet.
    EXPECT_FALSE(SFXAsyncStreamRef(new SFXAsyncStream(large, true, 1u << 20, 3, false))->isValid());

    struct NoSizeSource : IInputStream<RawData*>
    {
        std::uint32_t read(RawData**, std::uint32_t) override { return 0; }
    } producer;
    // The stream cannot tell its length, so there is no size for one whole packet and the async
    // stream is invalid. Starting it must then read nothing.
    SFXStreamRef unknown(new SFXMemoryStream(SFXFormat(2, 32, 44100), &producer));
    SFXAsyncStreamRef refused(new SFXAsyncStream(unknown, false, 8, 3, false));
    EXPECT_FALSE(refused->isValid());
    refused->start();
    EXPECT_EQ(refused->getNumBufferedElements(), 0u);
    // At a rate of 0 a packet of any duration would hold 0 bytes.
    SFXStreamRef silent(new SFXMemoryStream(SFXFormat(1, 8, 0), &producer));
    EXPECT_FALSE(SFXAsyncStreamRef(new SFXAsyncStream(silent, true, 8, 3, false))->isValid());

    // A header's absurd rate on a stream of unknown length: 8 seconds at
    // 100 MHz would be packets of 1.6 GB, several buffered at once.
    struct
    {
        std::uint32_t rate;
        bool valid;
    } const rates[] = {{100'000'000, false}, {4'194'304, true}, {4'194'305, false}, {192'000, true}};
    // 4,194,304 Hz times 2 bytes times 8 seconds is 67,108,864 bytes and is still accepted. One
    // hertz more adds 16 bytes and is refused.
    for (const auto& row : rates)
    {
        SFXStreamRef fast(new SFXMemoryStream(SFXFormat(1, 16, row.rate), &producer));
        SFXAsyncStreamRef bounded(new SFXAsyncStream(fast, true, 8, 3, false));
        EXPECT_EQ(bounded->isValid(), row.valid) << row.rate;
        // A refused stream must not report an oversized packet either.
        EXPECT_LE(bounded->getPacketSize(), SFXAsyncStream::MaxPacketBytes) << row.rate;
    }
}

TEST(SFXAsyncStreamOutsideFile, AWaveWritersAbsurdRateIsRefusedAndAnOrdinaryOneRead)
{
    // Python's own WAV writer takes any rate: 100 MHz of 16-bit mono beside
    // the same samples at 44.1 kHz.
    const std::filesystem::path folder = test::freshFolder("sfx_async_fast_wav");
    // Each file gets 2000 zero bytes, which is 1000 samples. Error output is merged into the
    // normal output, so a failed run shows its reason in the check below.
    const test::ProgramRun python3 = test::runCommand(
        "cd '" + folder.string() +
        "' && python3 -c \"import wave\n"
        "for name, rate in (('fast.wav', 100000000), ('plain.wav', 44100)):\n"
        "    w = wave.open(name, 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)\n"
        "    w.writeframes(bytes(2000)); w.close()\" 2>&1");
    ASSERT_EQ(python3.status, 0) << python3.output;

    for (const auto& [name, rate, valid] :
         {std::tuple{"fast.wav", 100'000'000u, false}, std::tuple{"plain.wav", 44'100u, true}})
    {
        SCOPED_TRACE(name);
        const std::string text = test::fileBytes(folder / name);
        SFXStreamRef wav(
            SFXWavStream::create(new test::SharedMemStream(test::Bytes(text.begin(), text.end()))));
        ASSERT_FALSE(wav.isNull());
        // The WAV reader passes the header's rate on unchanged, so the refusal checked below comes
        // from the async stream alone.
        ASSERT_EQ(wav->getFormat().getSamplesPerSecond(), rate);
        // 8-second packets: 1.6 GB each at 100 MHz.
        SFXAsyncStreamRef stream(new SFXAsyncStream(wav, true, 8, 3, false));
        EXPECT_EQ(stream->isValid(), valid);
    }
    std::filesystem::remove_all(folder);
}

// Needs real pool threads: run on the calling thread, the read would wait at the closed gate
// inside start() and the line that opens it would never be reached.
TEST(SFXAsyncStreamStop, AReadInFlightIsDeliveredWithoutAWake)
{
    ThreadPool pool("SFX", 2);
    const bool savedForce = ThreadPool::sForceAllMainThread;
    // Saved above and put back at the end, because the flag is static and other tests depend on
    // it.
    ThreadPool::sForceAllMainThread = false;
    SFXInternal::setThreadPool(&pool);
    auto* wakes = new CountingUpdateThread;
    SFXInternal::updateThread() = wakes;
    {
        auto* source = new PatternStream(1000);
        SFXStreamRef sourceRef(source);
        source->close();
        SFXAsyncStreamRef stream(new SFXAsyncStream(sourceRef, true, 1, 3, false));
        stream->start();
        // The read issued by start() cannot finish while the gate is shut, so stop() always comes
        // before its delivery.
        stream->stop();
        source->open();
        pool.flushWorkItems();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // An emptied queue does not prove that the last read has delivered, hence this bounded
        // wait between the two flushes.
        while (stream->getNumBufferedElements() < 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pool.flushWorkItems();
        EXPECT_EQ(stream->getNumBufferedElements(), 1u);
        // The read-ahead would allow three, but after stop() the finished read issues no
        // successor.
        EXPECT_EQ(source->mReads.load(), 1u);
        EXPECT_EQ(wakes->wakes.load(), 0);
    }
    SFXInternal::updateThread() = ThreadSafeRef<AsyncUpdateThread>();
    // The pool is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    SFXInternal::setThreadPool(nullptr);
    ThreadPool::sForceAllMainThread = savedForce;
    // With no update thread installed, a wake reports that it reached nobody.
    EXPECT_FALSE(SFXInternal::wakeUpdateThread());
}

// Each TEST_P above runs twice, once with pool threads and once with the work done on the calling
// thread.
INSTANTIATE_TEST_SUITE_P(Threads, SFXAsyncStreamTest,
                         ::testing::Values(test::SFXReadMode::Pool, test::SFXReadMode::MainThread),
                         test::sfxReadModeName);
} // namespace
