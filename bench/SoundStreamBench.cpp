// The WAV and Ogg Vorbis sound readers decoding a 60 s, 44.1 kHz stereo
// file in 64 KiB reads, against libsndfile's sf_readf_short on the same WAV
// and a bare libvorbisfile ov_read loop on the same Ogg. libsndfile writes
// both files once; every reader reads them from the page cache.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "platform/posixVolume.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"

namespace
{
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// 2,646,000 frames, or exactly 60 blocks of one second, which is how writeTone fills the files.
constexpr std::int64_t kFrames = std::int64_t(kRate) * 60;
constexpr std::uint32_t kReadBytes = 64u << 10;
// Two bytes for each 16-bit sample: 2,646,000 x 2 x 2 = 10,584,000 bytes. The engine readers must
// deliver exactly this many, and every benchmark reports its throughput in these decoded bytes, so
// the Ogg figures do not count compressed bytes.
constexpr std::int64_t kPcmBytes = kFrames * kChannels * 2;

// Writes the same tone in whichever container and codec the format names, one second at a time.
// Returns false if the file cannot be opened.
bool writeTone(const std::string& path, int format)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = format;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sound)
        return false;
    std::vector<short> block(std::size_t(kRate) * kChannels);
    for (std::int64_t frame = 0; frame < kFrames; frame += kRate)
    {
        // The phase comes from the frame's place in the whole file, so the tone runs on across
        // blocks without a jump. The second channel has twice the frequency of the first, which
        // makes the two differ.
        for (int i = 0; i < kRate; ++i)
            for (int c = 0; c < kChannels; ++c)
                block[std::size_t(i) * kChannels + c] =
                    static_cast<short>(8000.0 * std::sin(double(frame + i) * 0.02 * (c + 1)));
        sf_writef_short(sound, block.data(), kRate);
    }
    sf_close(sound);
    return true;
}

// Writes the two files once and mounts their folder as "soundbench".
struct BenchFiles
{
    BenchFiles()
    {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is used only if it is an absolute path. The process id in the name keeps two runs
        // at once out of each other's files.
        folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quenor_soundbench_" +
                 std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        // The Ogg is attempted only after the WAV succeeds, and ok is true only if both calls
        // return true. engineRead checks it before reading.
        ok = writeTone(wavPath(), SF_FORMAT_WAV | SF_FORMAT_PCM_16) &&
             writeTone(oggPath(), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        volume = Platform::createNativeFS(String(folder.c_str()));
        Quenor::FS::getMountSystem().mount(String("soundbench"), volume);
    }
    ~BenchFiles()
    {
        // Unmounted before the files go. The folder must be empty before rmdir can remove it, so
        // both files are unlinked first.
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
        unlink(wavPath().c_str());
        unlink(oggPath().c_str());
        rmdir(folder.c_str());
    }
    std::string wavPath() const { return folder + "/tone.wav"; }
    std::string oggPath() const { return folder + "/tone.ogg"; }

    std::string folder;
    bool ok = false;
    Quenor::FS::FileSystemRef volume;
};

BenchFiles& benchFiles()
{
    // The first call writes and mounts the files; later calls return the same object, whose
    // destructor cleans up at exit.
    static BenchFiles files;
    return files;
}

/// Reads the reader to its end in 64 KiB reads; the bytes delivered.
std::int64_t drain(SFXStream& stream, std::vector<std::uint8_t>& buffer)
{
    std::int64_t total = 0;
    // A read may return less than it was asked for; only a count of zero ends the loop.
    for (std::uint32_t got; (got = stream.read(buffer.data(), kReadBytes)) > 0;)
    {
        benchmark::DoNotOptimize(buffer[0]);
        total += got;
    }
    return total;
}

// Shared by the WAV and Ogg benchmarks. Each iteration opens the file through the mount, creates a
// reader, drains it and destroys it, so opening and header parsing are part of the time.
template <class Reader>
void engineRead(benchmark::State& state, const char* path)
{
    if (!benchFiles().ok)
    {
        state.SkipWithError("libsndfile could not write the files");
        return;
    }
    std::vector<std::uint8_t> buffer(kReadBytes);
    for (auto _ : state)
    {
        std::unique_ptr<Reader> reader(
            Reader::create(FileStream::createAndOpen(String(path), Quenor::FS::AccessMode::Read)));
        // The total is checked in every iteration, so a reader that stops early fails the
        // benchmark instead of looking fast.
        if (!reader || drain(*reader, buffer) != kPcmBytes)
        {
            state.SkipWithError("the reader did not deliver the whole file");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kPcmBytes);
}

void BM_EngineWavRead(benchmark::State& state)
{
    engineRead<SFXWavStream>(state, "soundbench:/tone.wav");
}
BENCHMARK(BM_EngineWavRead)->Unit(benchmark::kMillisecond);

void BM_LibsndfileWavRead(benchmark::State& state)
{
    // 64 KiB as shorts: 32,768 samples, or 16,384 stereo frames.
    std::vector<short> buffer(kReadBytes / 2);
    for (auto _ : state)
    {
        SF_INFO info{};
        SNDFILE* sound = sf_open(benchFiles().wavPath().c_str(), SFM_READ, &info);
        if (!sound)
        {
            state.SkipWithError("libsndfile could not open the WAV");
            return;
        }
        // The count is in frames of four bytes, two channels of two bytes each, so one call asks
        // for the same 64 KiB as the engine reader.
        while (sf_readf_short(sound, buffer.data(), kReadBytes / 4) > 0)
            benchmark::DoNotOptimize(buffer[0]);
        sf_close(sound);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kPcmBytes);
}
BENCHMARK(BM_LibsndfileWavRead)->Unit(benchmark::kMillisecond);

void BM_EngineOggRead(benchmark::State& state)
{
    engineRead<SFXVorbisStream>(state, "soundbench:/tone.ogg");
}
BENCHMARK(BM_EngineOggRead)->Unit(benchmark::kMillisecond);

void BM_VorbisfileOggRead(benchmark::State& state)
{
    std::vector<char> buffer(kReadBytes);
    for (auto _ : state)
    {
        OggVorbis_File file;
        if (ov_fopen(benchFiles().oggPath().c_str(), &file) < 0)
        {
            state.SkipWithError("libvorbisfile could not open the Ogg");
            return;
        }
        int section = 0;
        // Asks for little-endian, 16-bit, signed samples, the same size of PCM as the other
        // readers. ov_read hands over at most one decoded packet per call, so this loop makes many
        // more calls than there are 64 KiB blocks in the file.
        while (ov_read(&file, buffer.data(), int(buffer.size()), 0, 2, 1, &section) > 0)
            benchmark::DoNotOptimize(buffer[0]);
        // Also closes the file that ov_fopen opened.
        ov_clear(&file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kPcmBytes);
}
BENCHMARK(BM_VorbisfileOggRead)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
