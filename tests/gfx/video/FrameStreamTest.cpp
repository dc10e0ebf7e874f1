/*
 * Checks the parts that feed and time video playback: a buffered input stream, a time source and a
 * queue that hands on frames when due. In the stream a request leads to a read of the source, the
 * read to onArrival, and the arrival to the next request while the buffer has room. The first
 * tests deliver by hand, the later stream tests through pool threads. The clocks move only when a
 * test sets them, so the timing tests do not wait on real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "gfx/video/asyncBufferedStream.h"
#include "gfx/video/framePlaybackQueue.h"
#include "gfx/video/timeSource.h"

namespace
{
// Counts requests instead of making them; the test delivers by hand.
class RequestCounter : public AsyncBufferedInputStream<int, int>
{
public:
    RequestCounter() : AsyncBufferedInputStream<int, int>(0) {}
    void requestNext() override { ++requests; }
    int requests = 0;
};

TEST(AsyncBufferedInputStream, AFullBufferAsksAgainOnlyOnceOneIsRead)
{
    RequestCounter stream;
    stream.start();
    EXPECT_EQ(stream.requests, 1);
    // start() asked once and arrivals 0 to 4 ask once each, which makes 6. Arrival 5 fills the
    // buffer and asks for nothing.
    for (int i = 0; i < 6; ++i)
        stream.onArrival(i);
    // Each arrival asked for the next until six were waiting.
    EXPECT_EQ(stream.requests, 6);
    EXPECT_EQ(stream.getNumBufferedElements(), 6u);

    int out[8] = {};
    EXPECT_EQ(stream.read(out, 1), 1u);
    EXPECT_EQ(out[0], 0);
    // Reading one brings the buffer from 6 to 5 and sends the request held back. The next read
    // finds that one still outstanding and sends no other.
    EXPECT_EQ(stream.requests, 7);
    EXPECT_EQ(stream.read(out, 1), 1u);
    EXPECT_EQ(stream.requests, 7);
    // More than are ready gives only those ready.
    EXPECT_EQ(stream.read(out, 8), 4u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[3], 5);
    EXPECT_EQ(stream.read(out, 8), 0u);
}

TEST(AsyncBufferedInputStream, AfterStopArrivalsAskForNothing)
{
    RequestCounter stream;
    stream.start();
    stream.stop();
    stream.onArrival(1);
    stream.onArrival(2);
    EXPECT_EQ(stream.requests, 1);
}

class NumberSource : public IInputStream<int>, public ISizeable<std::uint32_t>, public IResettable
{
public:
    explicit NumberSource(std::uint32_t size) : mSize(size) {}
    // Gives fewer than count at the end and 0 after it: with size 3, a read of 8 gives 0, 1, 2 and
    // returns 3. The test of mNext and its increment are separate steps, so one read has to finish
    // before the next begins.
    std::uint32_t read(int* buffer, std::uint32_t count) override
    {
        std::uint32_t done = 0;
        while (done < count && mNext < int(mSize))
            buffer[done++] = mNext++;
        return done;
    }
    std::uint32_t getSize() override { return mSize; }
    void reset() override
    {
        mNext = 0;
        ++resets;
    }
    // Atomic because pool threads write it while the test thread reads.
    std::atomic<int> resets{0};

private:
    std::uint32_t mSize;
    std::atomic<int> mNext{0};
};

class NumberStream;

// Moves one number from source to stream. It holds a reference, so a queued item keeps its stream
// alive.
class ReadNumber : public ThreadPool::WorkItem
{
public:
    explicit ReadNumber(AsyncBufferedInputStream<int, NumberSource*>* stream) : mStream(stream) {}
    void execute() override
    {
        int value = 0;
        // When the read gives nothing, nothing arrives, and without an arrival no further request
        // is made, so the chain stops by itself.
        if (mStream->getSourceStream()->read(&value, 1) == 1)
            mStream->onArrival(value);
    }

private:
    ThreadSafeRef<AsyncBufferedInputStream<int, NumberSource*>> mStream;
};

class NumberStream : public AsyncSingleBufferedInputStream<int, NumberSource*, ReadNumber>
{
public:
    using AsyncSingleBufferedInputStream::AsyncSingleBufferedInputStream;
};

// Gives up after 20 seconds and returns what it has, so callers compare the size or the contents.
std::vector<int> readAll(AsyncBufferedInputStream<int, NumberSource*>& stream, std::size_t wanted)
{
    std::vector<int> values;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (values.size() < wanted && std::chrono::steady_clock::now() < deadline)
    {
        int value = 0;
        if (stream.read(&value, 1) == 1)
            values.push_back(value);
        else
            std::this_thread::yield();
    }
    return values;
}

TEST(AsyncSingleBufferedInputStream, WorkersDeliverTheSourceInOrderAndStopAtItsEnd)
{
    ThreadPool pool("TEST", 2);
    NumberSource source(40);
    {
        ThreadSafeRef<AsyncBufferedInputStream<int, NumberSource*>> stream(new NumberStream(&source, 6, false, &pool));
        stream->start();
        const std::vector<int> values = readAll(*stream, 40);
        ASSERT_EQ(values.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(values[std::size_t(i)], i);
        // Waits for the workers, so a surplus number would be in the buffer before the last read.
        pool.flushWorkItems();
        int extra = 0;
        EXPECT_EQ(stream->read(&extra, 1), 0u);
    }
    pool.shutdown();
    EXPECT_EQ(source.resets.load(), 0);
}

TEST(AsyncSingleBufferedInputStream, ALoopingStreamStartsItsSourceOver)
{
    ThreadPool pool("TEST", 1);
    NumberSource source(3);
    {
        ThreadSafeRef<AsyncBufferedInputStream<int, NumberSource*>> stream(new NumberStream(&source, 6, true, &pool));
        stream->start();
        const std::vector<int> values = readAll(*stream, 7);
        EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
        // A looping source never runs dry, so the stream has to be stopped before the pool can be
        // flushed.
        stream->stop();
        pool.flushWorkItems();
    }
    pool.shutdown();
    // Seven numbers from a source of 3 need two restarts; reading ahead may cause more.
    EXPECT_GE(source.resets.load(), 2);
}

struct FakeTimer
{
    static inline std::uint32_t now = 0;
    static std::uint32_t getTick() { return now; }
};

TEST(GenericTimeSource, StartsPausesMovesAndResets)
{
    FakeTimer::now = 1000;
    GenericTimeSource<FakeTimer> clock;
    EXPECT_EQ(clock.getPosition(), 0u);
    clock.start();
    FakeTimer::now = 3000;
    EXPECT_EQ(clock.getPosition(), 2000u);
    clock.pause();
    FakeTimer::now = 8000;
    EXPECT_EQ(clock.getPosition(), 2000u);
    clock.start(); // paused for 5 s: those do not count
    FakeTimer::now = 9000;
    // 2000 before the pause plus 9000 - 8000.
    EXPECT_EQ(clock.getPosition(), 3000u);
    clock.setPosition(500);
    EXPECT_EQ(clock.getPosition(), 500u);
    clock.pause();
    clock.setPosition(100);
    FakeTimer::now = 9500;
    // The timer went on by 500, but a paused clock stays where it was put.
    EXPECT_EQ(clock.getPosition(), 100u);
    clock.reset();
    EXPECT_FALSE(clock.isStarted());
    EXPECT_EQ(clock.getPosition(), 0u);

    // Paused before it ever ran: counts from 0 at the first start.
    GenericTimeSource<FakeTimer> early;
    early.pause();
    FakeTimer::now = 12000;
    early.start();
    FakeTimer::now = 12040;
    EXPECT_EQ(early.getPosition(), 40u);
}

struct FixedClock : IPositionable<std::uint32_t>
{
    std::uint32_t position = 0;
    std::uint32_t getPosition() override { return position; }
    void setPosition(std::uint32_t value) override { position = value; }
};

struct Collector : IOutputStream<int>
{
    std::vector<int> received;
    void write(const int* buffer, std::uint32_t count) override { received.insert(received.end(), buffer, buffer + count); }
};

TEST(FramePlaybackQueue, HandsOnDueFramesAndDropsLateOnes)
{
    FixedClock clock;
    Collector consumer;
    FramePlaybackQueue<int> queue(1, &clock, &consumer);
    EXPECT_TRUE(queue.needsElement());
    EXPECT_TRUE(queue.submit(1, 40.0f, 0.0f));
    EXPECT_FALSE(queue.needsElement()); // full until the frame has been shown
    clock.position = 40;
    EXPECT_TRUE(queue.needsElement());
    EXPECT_TRUE(queue.submit(2, 40.0f)); // continues at 40
    EXPECT_EQ(queue.getLastEndTime(), 80.0f);
    clock.position = 200;
    EXPECT_TRUE(queue.needsElement());
    // 80 + 40 = 120 lies before 200, so the frame is dropped. It still takes its place on the time
    // line, which is why the end moves to 120.
    EXPECT_FALSE(queue.submit(3, 40.0f)); // 80..120 is over already
    EXPECT_EQ(queue.getLastEndTime(), 120.0f);
    EXPECT_EQ(consumer.received, (std::vector<int>{1, 2}));

    FramePlaybackQueue<int> limited(1, &clock, &consumer, true, 150.0f);
    EXPECT_FALSE(limited.needsElement()); // past the end limit
}
} // namespace
