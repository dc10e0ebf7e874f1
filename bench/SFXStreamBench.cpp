// Streamed sound buffers fed through the asynchronous packet stream and the
// buffers' update, against libsndfile reading the same 16-bit PCM in packets
// of the same length. Counted in seconds of sound; every pool read runs on
// the measuring thread ($_forceAllMainThread), so the time is all CPU.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/threads/threadPool.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxVoice.h"

namespace
{
// One iteration handles 64 streams of 10 seconds, 640 seconds of sound. Each stream has 441,000
// frames of 4 bytes, or 1,764,000 bytes.
constexpr std::uint32_t kStreams = 64;
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kSeconds = 10;
constexpr std::uint32_t kFrames = kRate * kSeconds;
constexpr std::uint32_t kChannels = 2;

const std::vector<std::int16_t>& pcm()
{
    static const std::vector<std::int16_t> samples = []
    {
        std::vector<std::int16_t> out(std::size_t(kFrames) * kChannels);
        // Keeps the low 16 bits of the product and reads them as signed: i = 5 gives 39595, stored
        // as -25941. The multiplier is odd, so all 65,536 values appear before the pattern
        // repeats.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::int16_t>((i * 7919u) & 0xFFFFu);
        return out;
    }();
    return samples;
}

/// 16-bit stereo PCM from memory.
class PcmStream : public SFXStream
{
public:
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override
    {
        const std::uint32_t total = kFrames * 4;
        // Rounds the request down to whole 4-byte frames, so 4099 becomes 4096, then caps it at
        // what is left. The position stays a multiple of 4 and cannot pass the total, so the
        // subtraction does not wrap; at the end the result is 0.
        const std::uint32_t now = std::min(count / 4 * 4, total - mPosition);
        std::memcpy(buffer, reinterpret_cast<const std::uint8_t*>(pcm().data()) + mPosition, now);
        mPosition += now;
        return now;
    }
    void reset() override { mPosition = 0; }
    const SFXFormat& getFormat() const override { return mFormat; }
    std::uint32_t getSampleCount() const override { return kFrames; }
    std::uint32_t getDataLength() const override { return kFrames * 4; }
    std::uint32_t getDuration() const override { return mFormat.getDuration(kFrames); }
    // Turns true as soon as the last byte has been handed out, without waiting for a read that
    // returns 0.
    bool isEOS() const override { return mPosition >= kFrames * 4; }

private:
    // The 32 bits cover a whole frame, two channels of 16 bits, in line with the 4 bytes per frame
    // used in the lengths above.
    SFXFormat mFormat{kChannels, 32, kRate};
    std::uint32_t mPosition = 0;
};

class BenchBuffer : public SFXBuffer
{
public:
    using SFXBuffer::SFXBuffer;
    // Stands in for a device: it touches the first byte of each packet and destroys the packet at
    // once. Ownership passes in with the call, so a caller must not use the packets afterwards.
    void write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count) override
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            benchmark::DoNotOptimize(packets[i]->data[0]);
            SFXInternal::SFXStreamPacket::destroy(packets[i]);
        }
    }
    // Nothing to drop, because write keeps no packets.
    void flush() override {}
};

/// Plays whatever was queued at once.
class BenchVoice : public SFXVoice
{
public:
    using SFXVoice::SFXVoice;
    SFXStatus _deviceStatus() const override { return SFXStatusPlaying; }
    void _stop() override {}
    void _play() override {}
    void _pause() override {}
    void _seekSample(std::uint32_t) override {}
    // Reports what the benchmark loop last stored, as no device moves the play position.
    std::uint32_t _tellSample() const override { return position.load(); }
    void setTransform(const MatrixF&) override {}
    void setVelocity(const Point3F&) override {}
    void setMinMaxDistance(float, float) override {}
    void setVolume(float) override {}
    void setPitch(float) override {}
    void setCone(float, float, float) override {}
    std::atomic<std::uint32_t> position{0};
};

void BM_EngineStreamedBuffers(benchmark::State& state)
{
    // The flag is global, so its old value is kept and put back at the end for whatever runs next.
    const bool savedForce = ThreadPool::sForceAllMainThread;
    ThreadPool::sForceAllMainThread = true;
    ThreadPool pool("SFX", 2);
    SFXInternal::setThreadPool(&pool);
    SFXDescription description;
    description.mIsStreaming = true;
    // Packets of one second, matching the kRate frames per read in the libsndfile benchmark.
    description.mStreamPacketSize = 1;
    description.mStreamReadAhead = 3;
    AsyncUpdateList* list = SFXInternal::getUpdateList();

    for (auto _ : state)
    {
        std::vector<BenchBuffer*> buffers;
        std::vector<BenchVoice*> voices;
        for (std::uint32_t i = 0; i < kStreams; ++i)
        {
            auto* buffer = new BenchBuffer(SFXStreamRef(new PcmStream), &description);
            // The benchmark holds this reference through its raw pointer until the decRefCount
            // after the loop.
            buffer->incRefCount();
            auto* voice = new BenchVoice(buffer);
            buffer->setUniqueVoice(voice);
            buffer->load();
            buffers.push_back(buffer);
            voices.push_back(voice);
        }
        for (std::uint32_t finished = 0; finished < kStreams;)
        {
            list->process();
            // Recounted from zero on each pass, so a buffer that finished earlier is not added
            // twice. The outer loop ends when one pass finds all 64 finished.
            finished = 0;
            for (std::uint32_t i = 0; i < kStreams; ++i)
            {
                const SFXBuffer::StreamStateRef streamState = buffers[i]->getStreamState();
                // The state or its queue may be null, and the voice then keeps its old position.
                if (streamState && streamState->queue)
                    voices[i]->position = streamState->queue->getQueuedSamples();
                finished += buffers[i]->isFinished() ? 1 : 0;
            }
        }
        // Teardown lies inside the timed loop and counts in the result. Deleting the retired
        // buffers here keeps them from piling up over iterations.
        for (BenchBuffer* buffer : buffers)
            buffer->decRefCount();
        list->process();
        SFXInternal::deleteRetiredBuffers();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kStreams * kSeconds);
    state.SetLabel("items: seconds of sound");
    // The pool is a local object, so the sound system must let go of it before this function
    // returns.
    SFXInternal::setThreadPool(nullptr);
    ThreadPool::sForceAllMainThread = savedForce;
}
BENCHMARK(BM_EngineStreamedBuffers)->Unit(benchmark::kMillisecond);

/// A WAV file in memory for libsndfile's virtual input.
struct MemoryFile
{
    std::vector<std::uint8_t> bytes;
    // Byte offset, kept between 0 and the size of bytes by memSeek and memRead.
    sf_count_t position = 0;
};

std::vector<std::uint8_t> wavFile()
{
    const std::uint32_t dataBytes = kFrames * 4;
    std::vector<std::uint8_t> out(44 + dataBytes);
    // Copies the value in host byte order, which gives the little-endian fields WAV needs on a
    // little-endian machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&out[at], &v, 2); };
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte tag and length: 44 + 1,764,000 - 8 = 1,764,036.
    put32(4, 36 + dataBytes);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, kChannels);
    put32(24, kRate);
    // Bytes per second, 44100 * 4 = 176,400; the next two fields are bytes per frame and bits per
    // single-channel sample.
    put32(28, kRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, dataBytes);
    std::memcpy(&out[44], pcm().data(), dataBytes);
    return out;
}

sf_count_t memLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : memLength(user);
    // Out-of-range seeks land on the nearest end instead of failing, which keeps the count in
    // memRead from going negative. An offset of -4 from the end of this 1,764,044-byte file gives
    // 1,764,040.
    file->position = std::clamp<sf_count_t>(base + offset, 0, memLength(user));
    return file->position;
}
sf_count_t memRead(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // Returns a short count near the end and 0 once there, which libsndfile takes as the end of
    // the file.
    const sf_count_t now = std::min(count, memLength(user) - file->position);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(now));
    file->position += now;
    return now;
}
// Fills the write slot of the callback table; the file is opened for reading, so there is nothing
// to store.
sf_count_t memWrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t memTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

void BM_LibsndfileReadPackets(benchmark::State& state)
{
    const std::vector<std::uint8_t> wav = wavFile();
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    std::vector<short> packet(std::size_t(kRate) * kChannels);
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < kStreams; ++i)
        {
            // Each stream gets its own copy of the WAV bytes and its own position, and the copying
            // is part of the measured time. It must outlive the handle, which keeps a pointer to
            // it until sf_close.
            MemoryFile file{wav, 0};
            // Zeroed because libsndfile expects the format field to be 0 when opening for reading.
            SF_INFO info{};
            SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
            if (!sound)
            {
                state.SkipWithError("libsndfile could not open the WAV");
                return;
            }
            // The count is in frames, not samples, so a call fills up to 88,200 shorts. Ten calls
            // return a full second each, and the eleventh returns 0 and ends the loop.
            while (sf_readf_short(sound, packet.data(), kRate) > 0)
                benchmark::DoNotOptimize(packet[0]);
            sf_close(sound);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kStreams * kSeconds);
    state.SetLabel("items: seconds of sound");
}
BENCHMARK(BM_LibsndfileReadPackets)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
