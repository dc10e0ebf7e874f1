// The software mixer under the DirectSound and XAudio2 devices playing 64
// looping voices (mono 16-bit clips at 22.05, 44.1 and 48 kHz, each with
// its own gain and stereo placement) for 60 s of 44.1 kHz stereo float
// output, against OpenAL Soft rendering the same voices through its
// loopback device (alcRenderSamplesSOFT) with its linear resampler. Both
// render in blocks of 1,024 frames; the time of one iteration is the CPU
// cost of a minute of audio.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shim/audiomix/audioMixer.h"

namespace
{
// Frames per second asked of both renderers. One iteration covers 44,100 x 60 = 2,646,000 frames,
// and each clip's own rate is resampled to this one.
constexpr std::uint32_t kOutputRate = 44100;
constexpr std::uint32_t kSeconds = 60;
constexpr std::uint32_t kBlock = 1024;
constexpr int kVoices = 64;
constexpr std::uint32_t kRates[] = {22050, 44100, 48000};

struct Clip
{
    std::uint32_t rate;
    std::vector<std::int16_t> samples;
};

/// A second of a tone per rate.
const std::vector<Clip>& clips()
{
    // Built on the first call and kept for the whole run. The software mixer is given raw pointers
    // into these samples, so they must neither move nor go away while it renders.
    static const std::vector<Clip> made = []
    {
        std::vector<Clip> result;
        for (std::uint32_t rate : kRates)
        {
            Clip clip{rate, std::vector<std::int16_t>(rate)};
            // One second holds 440 full cycles at each rate, so the last sample runs on into the
            // first and the loop has no jump. The peak of 8,000 is well inside the 16-bit range.
            for (std::uint32_t i = 0; i < rate; ++i)
                clip.samples[i] =
                    static_cast<std::int16_t>(8000.0 * std::sin(i * 2.0 * 3.14159265 * 440.0 / rate));
            result.push_back(std::move(clip));
        }
        return result;
    }();
    return made;
}

// Eight steps from 0.2 up to 0.9: voice 0 gives 0.2, voice 4 gives 0.6, and voice 8 starts again
// at 0.2.
float voiceGain(int voice)
{
    return 0.2f + 0.8f * float(voice % 8) / 8.0f;
}

/// -1 left .. 1 right.
float voicePan(int voice)
{
    // Nine places in steps of 0.25: voice 0 gives -1, voice 4 gives 0 and voice 8 gives 1.
    return float(voice % 9) / 4.0f - 1.0f;
}

void BM_SoftwareMixer(benchmark::State& state)
{
    // A static switch, so it outlives this mixer. It is set before the mixer is constructed and
    // put back after the loop, and the loop calls render itself.
    AudioMix::Mixer::setManualClock(true);
    AudioMix::Mixer mixer(kOutputRate);
    for (int v = 0; v < kVoices; ++v)
    {
        const Clip& clip = clips()[v % 3];
        const AudioMix::VoiceId id = mixer.createVoice({1, 16, clip.rate}, nullptr);
        AudioMix::Segment segment;
        segment.data = reinterpret_cast<const std::uint8_t*>(clip.samples.data());
        // Counted in frames, which for a mono clip is the number of samples.
        segment.frames = static_cast<std::uint32_t>(clip.samples.size());
        segment.loopCount = AudioMix::Segment::LoopForever;
        mixer.submit(id, segment);
        float left = 1.0f, right = 1.0f;
        AudioMix::panGains(voicePan(v), left, right);
        // The mono voice has one gain for each output channel, left then right, as filled in by
        // panGains.
        const float matrix[2] = {left, right};
        mixer.setMatrix(id, matrix);
        mixer.setGain(id, voiceGain(v));
        // Started last, once the segment, matrix and gain are in place.
        mixer.setRunning(id, true);
    }
    // Interleaved stereo, so 1,024 frames need 2,048 floats. The one buffer is overwritten by each
    // block.
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        // 2,646,000 frames are not a multiple of 1,024, so the last block runs over: 2,584 blocks
        // give 2,646,016 frames. The OpenAL loop has the same bounds and does the same amount of
        // work.
        for (std::uint32_t done = 0; done < kOutputRate * kSeconds; done += kBlock)
        {
            mixer.render(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["audio_seconds"] = kSeconds;
    AudioMix::Mixer::setManualClock(false);
}
BENCHMARK(BM_SoftwareMixer)->Unit(benchmark::kMillisecond);

void BM_OpenALSoftLoopback(benchmark::State& state)
{
    // The loopback calls are extensions, so they are looked up at run time, and the benchmark is
    // skipped if either is absent.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples)
    {
        state.SkipWithError("OpenAL Soft has no loopback device");
        return;
    }
    ALCdevice* device = openLoopback(nullptr);
    // Key and value pairs ended by a zero. The format and rate must match what the render loop
    // expects: float stereo at 44.1 kHz. The mono source count asks for room for all 64 voices.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,           ALC_FREQUENCY,   static_cast<ALCint>(kOutputRate),
                                 ALC_MONO_SOURCES,         kVoices,         0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context)
    {
        if (device)
            alcCloseDevice(device);
        state.SkipWithError("no OpenAL loopback context");
        return;
    }
    // The al* calls below act on the current context, so this comes before the first of them.
    alcMakeContextCurrent(context);
    // The linear resampler, as the software mixer interpolates.
    ALint resampler = -1;
    if (alIsExtensionPresent("AL_SOFT_source_resampler"))
    {
        // Resamplers are known by name and chosen by index. If the extension or the name is not
        // found, the index stays -1 and the sources keep their default resampler.
        auto resamplerName = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
        const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        for (ALint i = 0; resamplerName && i < count; ++i)
            if (std::strcmp(resamplerName(AL_RESAMPLER_NAME_SOFT, i), "Linear") == 0)
                resampler = i;
    }
    ALuint buffers[3];
    alGenBuffers(3, buffers);
    // The buffers keep the order of clips(), so v % 3 picks the same clip here as in the software
    // mixer. The size is in bytes, two per sample.
    for (int i = 0; i < 3; ++i)
        alBufferData(buffers[i], AL_FORMAT_MONO16, clips()[i].samples.data(),
                     static_cast<ALsizei>(clips()[i].samples.size() * 2),
                     static_cast<ALsizei>(clips()[i].rate));
    ALuint sources[kVoices];
    alGenSources(kVoices, sources);
    for (int v = 0; v < kVoices; ++v)
    {
        const ALuint source = sources[v];
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[v % 3]));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_GAIN, voiceGain(v));
        // Placed around the listener at no distance loss, as the mixer's pans.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        const float pan = voicePan(v);
        // Puts the source on the unit circle in front of the listener, where -z is ahead. A pan of
        // 0 gives (0, 0, -1) and a pan of 0.5 gives z = -0.866. The max keeps the root's argument
        // from falling below zero.
        alSource3f(source, AL_POSITION, pan, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - pan * pan)));
        if (resampler >= 0)
            alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
        alSourcePlay(source);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        for (std::uint32_t done = 0; done < kOutputRate * kSeconds; done += kBlock)
        {
            renderSamples(device, out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["audio_seconds"] = kSeconds;
    // Torn down in reverse: a buffer cannot be deleted while a source still uses it, and the
    // context is released before it is destroyed and its device closed.
    alDeleteSources(kVoices, sources);
    alDeleteBuffers(3, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_OpenALSoftLoopback)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
