// The queues that carry video frames between threads, and Theora decoding
// with conversion to packed pixels against a bare libtheora decode loop.
#include <benchmark/benchmark.h>

#include <boost/lockfree/queue.hpp>
#include <concurrentqueue/concurrentqueue.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/ogg/oggContainerReader.h"
#include "core/ogg/oggTestClip.h"
#include "core/ogg/oggTheoraDecoder.h"
#include "core/stream/memStream.h"
#include "platform/threads/lockFreeDeque.h"

namespace
{
// Measures the two halves of a video path: handing values between threads, and turning a clip into
// frames. Three thin wrappers give different queues the same push and pop, so one template can
// drive them with identical traffic. Both decode benchmarks start from the same cached clip in
// memory and open it afresh on each pass, so container parsing and decoder set-up are part of the
// time on either side.
constexpr std::uint32_t kProducers = 4;
constexpr std::uint32_t kPerProducer = 1u << 16;

struct EngineDeque
{
    LockFreeDeque<std::uintptr_t> queue;
    void push(std::uintptr_t value)
    {
        // A refused push is retried at once without yielding, so no value is dropped and the
        // template can count on an exact total.
        while (!queue.pushBack(value))
        {
        }
    }
    bool pop(std::uintptr_t& value) { return queue.tryPopFront(value); }
};

struct MoodyCamel
{
    moodycamel::ConcurrentQueue<std::uintptr_t> queue;
    void push(std::uintptr_t value) { queue.enqueue(value); }
    bool pop(std::uintptr_t& value) { return queue.try_dequeue(value); }
};

struct BoostLockfree
{
    // 1024 is the number of nodes set aside at the start and not a limit: this queue allocates
    // more when they run out.
    boost::lockfree::queue<std::uintptr_t> queue{1024};
    void push(std::uintptr_t value)
    {
        while (!queue.push(value))
        {
        }
    }
    bool pop(std::uintptr_t& value) { return queue.pop(value); }
};

// Four producers and one consumer move 4 x 65,536 pointers.
template <class Queue>
void BM_FourProducersOneConsumer(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The queue and its threads are made anew on each pass, so their creation and teardown
        // fall within the measured time.
        Queue queue;
        std::vector<std::thread> producers;
        for (std::uint32_t p = 0; p < kProducers; ++p)
            producers.emplace_back(
                [&queue, p]
                {
                    for (std::uint32_t i = 1; i <= kPerProducer; ++i)
                        queue.push((std::uintptr_t(p) << 32) | i);
                });
        std::uint64_t received = 0;
        std::uintptr_t value = 0;
        // The benchmark thread is the consumer. An empty queue just makes it poll again, and it
        // stops after 262,144 successful pops.
        while (received < std::uint64_t(kProducers) * kPerProducer)
            if (queue.pop(value))
                ++received;
        // Joining comes after the drain, and must finish before the queue goes out of scope
        // because the producers hold a reference to it.
        for (std::thread& producer : producers)
            producer.join();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kProducers) * kPerProducer);
}
// Wall time is used because most of the work happens on threads other than the one being timed.
BENCHMARK(BM_FourProducersOneConsumer<EngineDeque>)->Name("Queue/LockFreeDeque")->UseRealTime();
BENCHMARK(BM_FourProducersOneConsumer<MoodyCamel>)->Name("Queue/moodycamel")->UseRealTime();
BENCHMARK(BM_FourProducersOneConsumer<BoostLockfree>)->Name("Queue/boost_lockfree")->UseRealTime();

const std::vector<std::uint8_t>& clip640()
{
    // The clip is encoded once, on the first call, and then shared, so encoding is kept out of
    // both loops.
    static const std::vector<std::uint8_t> bytes =
        test::makeClip({.width = 640, .height = 360, .frames = 48});
    return bytes;
}

// The engine's decoder: packets, decode and conversion to 3-byte pixels.
void BM_DecodeClip_Engine(benchmark::State& state)
{
    // A private copy, since the stream is given a non-const pointer; it must stay alive while the
    // readers use it.
    std::vector<std::uint8_t> bytes = clip640();
    std::uint32_t frames = 0;
    for (auto _ : state)
    {
        ThreadSafeRef<OggContainerReader> reader(
            new OggContainerReader(new MemStream(std::uint32_t(bytes.size()), bytes.data(), true, false)));
        // The decoder type has to be registered before init, which matches decoders to the streams
        // it finds; getDecoder is asked after that.
        reader->registerDecoder<OggTheoraDecoder>();
        reader->init();
        auto* video = static_cast<OggTheoraDecoder*>(reader->getDecoder("Theora"));
        OggTheoraFrame* frame = nullptr;
        while (video->read(&frame, 1) == 1)
        {
            ++frames;
            // Returns the frame to the decoder so its memory can serve again.
            video->reusePacket(frame);
        }
    }
    // The total over all passes, which kIsRate divides by the elapsed time to give frames per
    // second.
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeClip_Engine)->Name("Decode640x360/engine")->Unit(benchmark::kMillisecond);

// libtheora alone: pages, packets and decode, no conversion.
void BM_DecodeClip_Libtheora(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = clip640();
    std::uint32_t frames = 0;
    for (auto _ : state)
    {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // libogg lends a buffer of the requested size; the bytes count as input only once
        // ogg_sync_wrote is called. The whole clip goes in at once, so running out of pages later
        // means the end.
        char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), buffer);
        ogg_sync_wrote(&sync, long(bytes.size()));
        ogg_stream_state stream;
        bool started = false;
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        th_dec_ctx* decoder = nullptr;
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1)
        {
            if (!started)
            {
                // The stream takes its serial number from the first page, so it can't be
                // initialised any earlier.
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                started = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) == 1)
            {
                if (!decoder)
                {
                    // A positive result means a header was consumed. Zero marks the first video
                    // packet, which has not been decoded yet, so it falls through to the decoder
                    // created here and is not lost.
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                        continue;
                    decoder = th_decode_alloc(&info, setup);
                }
                // Zero means a new frame was decoded; a packet that merely repeats the previous
                // frame returns another code and is not counted.
                if (th_decode_packetin(decoder, &packet, nullptr) == 0)
                {
                    th_ycbcr_buffer planes;
                    // Fills in pointers to the decoder's own planes without copying pixels, so
                    // they are valid only while the decoder lives.
                    th_decode_ycbcr_out(decoder, planes);
                    benchmark::DoNotOptimize(planes[0].data);
                    ++frames;
                }
            }
        }
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        // Without a page the stream state was never initialised and must not be cleared.
        if (started)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeClip_Libtheora)->Name("Decode640x360/libtheora")->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
