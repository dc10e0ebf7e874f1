// The software mixer: voices, segment queues, resampling, event delivery,
// the run-time outputs and the spatial helpers of the 3D layers.
#include "shim/audiomix/audioMixer.h"

#include "shim/sdlHeaders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

namespace AudioMix
{
namespace
{
// While this is set, startOutput opens nothing and time moves only when the caller runs render
// itself. It is atomic because startOutput reads it without a lock.
std::atomic<bool> gManualClock{false};
std::mutex gMixersLock;
// Kept in construction order, so that latest can take the last element. Guarded by gMixersLock.
std::vector<Mixer*> gMixers;

template <unsigned Bits>
inline float sampleAt(const std::uint8_t* data, std::size_t index)
{
    // 8-bit samples are unsigned with silence at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives
    // about 0.992.
    if constexpr (Bits == 8)
        return (float(data[index]) - 128.0f) * (1.0f / 128.0f);
    else
    {
        std::int16_t value;
        // Copied bytewise because the sample data need not be aligned for 16-bit reads. -32768
        // becomes -1.0.
        std::memcpy(&value, data + index * 2, 2);
        return float(value) * (1.0f / 32768.0f);
    }
}

/// Converts count whole frames from the first on into one float array per
/// channel, in one straight loop over the samples (no call or branch per
/// sample), so that the compiler converts several at a time.
template <unsigned Bits, unsigned Channels>
void convertFrames(const std::uint8_t* data, std::uint32_t first, std::uint32_t count, float* left, float* right)
{
    // first counts frames, not bytes. It is widened before the multiplication so that the byte
    // offset of a long segment does not wrap at 32 bits.
    const std::uint8_t* from = data + std::size_t(first) * Channels * (Bits / 8);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if constexpr (Bits == 8)
        {
            left[i] = (float(from[std::size_t(i) * Channels]) - 128.0f) * (1.0f / 128.0f);
            if constexpr (Channels == 2)
                right[i] = (float(from[std::size_t(i) * 2 + 1]) - 128.0f) * (1.0f / 128.0f);
        }
        else
        {
            std::int16_t value;
            std::memcpy(&value, from + std::size_t(i) * Channels * 2, 2);
            left[i] = float(value) * (1.0f / 32768.0f);
            if constexpr (Channels == 2)
            {
                std::memcpy(&value, from + std::size_t(i) * 4 + 2, 2);
                right[i] = float(value) * (1.0f / 32768.0f);
            }
        }
    }
}

/// Mixes n output frames of one segment stretch; returns the new position.
/// The position steps in 32.32 fixed point. Each block of frames is first
/// resampled into floats, then added to the output with the gains, so that
/// both loops stay short and vectorise; between at most four source frames
/// a frame at steady gains goes into the output as it is interpolated.
/// The gains are those before the run's first frame; each output frame
/// adds ramp once more, so a gain change glides instead of stepping.
template <unsigned Bits, unsigned Channels>
double mixRun(const std::uint8_t* data, std::uint32_t dataFrames, double position, double step,
              std::uint32_t n, const float* gains, const float* ramp, float* out)
{
    constexpr double kOne = 4294967296.0;
    constexpr float kFraction = 1.0f / 16777216.0f;
    constexpr std::uint32_t kBlock = 256;
    // Index of the last readable frame; it holds only for a segment with data. An empty segment
    // arrives with n == 0, so the loop below never reads data or uses this value.
    const std::uint32_t last = dataFrames - 1;
    // The upper 32 bits are the frame index, the lower 32 the fraction: position 1.5 becomes
    // 0x180000000. The position must not be negative.
    std::uint64_t at = static_cast<std::uint64_t>(position * kOne);
    const auto increment = static_cast<std::uint64_t>(step * kOne);
    const float g0 = gains[0], g1 = gains[1], g2 = gains[2], g3 = gains[3];
    const float r0 = ramp[0], r1 = ramp[1], r2 = ramp[2], r3 = ramp[3];
    const bool ramping = r0 != 0.0f || r1 != 0.0f || r2 != 0.0f || r3 != 0.0f;
    // Blocks that read at most four source frames per output frame convert
    // their source span first.
    constexpr std::uint64_t kSpanStep = std::uint64_t(4) << 32;
    float left[kBlock];
    float right[kBlock];
    // Sized for the largest step: 256 outputs four frames apart reach index 1020 past the first,
    // interpolation needs one more, and one repeated sample follows, 1023 in all.
    float span[Channels][kBlock * 4 + 2];
    for (std::uint32_t done = 0; done < n;)
    {
        const std::uint32_t m = std::min(kBlock, n - done);
        const auto first = static_cast<std::uint32_t>(at >> 32);
        // The fraction must be zero as well as the step one: at position 10.5 a step of one still
        // falls between two samples and has to interpolate.
        if (increment == (std::uint64_t(1) << 32) && static_cast<std::uint32_t>(at) == 0)
        {
            // The output's own rate: no interpolation.
            convertFrames<Bits, Channels>(data, first, m, left, right);
            at += std::uint64_t(m) << 32;
        }
        else if (increment <= kSpanStep)
        {
            // Converts the samples the block reads once, then interpolates
            // between floats.
            const std::uint64_t lastAt = at + (std::uint64_t(m) - 1) * increment;
            // Interpolation reads one frame past the last index, but never beyond the data. With
            // 100 frames and a last position of 99.5 the span ends at 99, and the repeated sample
            // makes the result hold frame 99's value.
            const std::uint32_t spanEnd = std::min(static_cast<std::uint32_t>(lastAt >> 32) + 1, last);
            const std::uint32_t count = spanEnd - first + 1;
            // The last sample is repeated once, for the frame that reads it.
            convertFrames<Bits, Channels>(data, first, count, span[0], span[Channels - 1]);
            for (std::uint32_t c = 0; c < Channels; ++c)
                span[c][count] = span[c][count - 1];
            // The position relative to the span: the whole part now indexes span instead of data,
            // the fraction is kept.
            std::uint64_t local = at - (std::uint64_t(first) << 32);
            // 24 bits of fraction convert as a signed integer.
            const auto fractionOf = [](std::uint64_t fixed)
            {
                // Dropping the low 8 bits leaves a value below 2^24, which a float holds exactly,
                // so the fraction stays below 1. A half is 0x80000000, shifted to 0x800000, times
                // 2^-24 gives 0.5.
                return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(fixed) >> 8)) *
                       kFraction;
            };
            // Moved on for the whole block here, because both loops below step only local.
            at += std::uint64_t(m) * increment;
            if (!ramping)
            {
                // At steady gains each frame goes straight into the output.
                float* to = out + std::size_t(done) * 2;
                for (std::uint32_t i = 0; i < m; ++i)
                {
                    const auto index = static_cast<std::uint32_t>(local >> 32);
                    const float frac = fractionOf(local);
                    const float l = span[0][index] + (span[0][index + 1] - span[0][index]) * frac;
                    if constexpr (Channels == 1)
                    {
                        // The gains are a matrix with two inputs per output: 0 and 1 feed the left
                        // output from the left and right source channel, 2 and 3 the right output.
                        // Mono has one input and so uses 0 and 2 only.
                        to[2 * i] += l * g0;
                        to[2 * i + 1] += l * g2;
                    }
                    else
                    {
                        const float r = span[1][index] + (span[1][index + 1] - span[1][index]) * frac;
                        to[2 * i] += l * g0 + r * g1;
                        to[2 * i + 1] += l * g2 + r * g3;
                    }
                    local += increment;
                }
                // The continue skips the shared increment at the end of the loop, so the block is
                // counted here.
                done += m;
                continue;
            }
            for (std::uint32_t i = 0; i < m; ++i)
            {
                const auto index = static_cast<std::uint32_t>(local >> 32);
                const float frac = fractionOf(local);
                left[i] = span[0][index] + (span[0][index + 1] - span[0][index]) * frac;
                if constexpr (Channels == 2)
                    right[i] = span[1][index] + (span[1][index + 1] - span[1][index]) * frac;
                local += increment;
            }
        }
        else
            for (std::uint32_t i = 0; i < m; ++i)
            {
                // Above four source frames per output frame most samples are skipped, so
                // converting the span would waste work; only the two neighbours of each position
                // are read.
                const auto index = static_cast<std::uint32_t>(at >> 32);
                const float frac =
                    static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(at) >> 8)) *
                    kFraction;
                const std::uint32_t next = index < last ? index + 1 : last;
                const float a = sampleAt<Bits>(data, index * Channels);
                left[i] = a + (sampleAt<Bits>(data, next * Channels) - a) * frac;
                if constexpr (Channels == 2)
                {
                    const float b = sampleAt<Bits>(data, index * 2u + 1);
                    right[i] = b + (sampleAt<Bits>(data, next * 2u + 1) - b) * frac;
                }
                at += increment;
            }
        float* to = out + std::size_t(done) * 2;
        if (ramping)
            for (std::uint32_t i = 0; i < m; ++i)
            {
                // Counts from the start of the run, not of the block, so the glide runs on across
                // blocks. The last frame has k == n and gets exactly one full run's worth of ramp.
                const auto k = static_cast<float>(done + i + 1);
                to[2 * i] += left[i] * (g0 + r0 * k);
                to[2 * i + 1] += left[i] * (g2 + r2 * k);
                if constexpr (Channels == 2)
                {
                    to[2 * i] += right[i] * (g1 + r1 * k);
                    to[2 * i + 1] += right[i] * (g3 + r3 * k);
                }
            }
        else if constexpr (Channels == 1)
            for (std::uint32_t i = 0; i < m; ++i)
            {
                to[2 * i] += left[i] * g0;
                to[2 * i + 1] += left[i] * g2;
            }
        else
            for (std::uint32_t i = 0; i < m; ++i)
            {
                to[2 * i] += left[i] * g0 + right[i] * g1;
                to[2 * i + 1] += left[i] * g2 + right[i] * g3;
            }
        done += m;
    }
    return static_cast<double>(at >> 32) + static_cast<double>(static_cast<std::uint32_t>(at)) / kOne;
}

using MixFunction = double (*)(const std::uint8_t*, std::uint32_t, double, double, std::uint32_t,
                               const float*, const float*, float*);

// Picks the instantiation once per voice and pass, which keeps format checks out of the sample
// loops. Whatever is not 8-bit is read as 16-bit and whatever is not mono as stereo, so only
// formats that passed isValid in createVoice may get here.
MixFunction mixFunctionOf(const Format& format)
{
    if (format.bitsPerSample == 8)
        return format.channels == 1 ? &mixRun<8, 1> : &mixRun<8, 2>;
    return format.channels == 1 ? &mixRun<16, 1> : &mixRun<16, 2>;
}

void sdlCallback(void* user, Uint8* stream, int length)
{
    // SDL gives the length in bytes; a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    // This relies on the format and channel count requested in startOutput.
    static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream),
                                      static_cast<std::uint32_t>(length) / (sizeof(float) * 2));
}
} // namespace

// The rate is at least 1 because mixVoice divides by it.
Mixer::Mixer(std::uint32_t outputRate) : mOutputRate(std::max(outputRate, 1u))
{
    std::lock_guard<std::mutex> lock(gMixersLock);
    gMixers.push_back(this);
}

// The mixer leaves the list first, so latest no longer hands it out, then both possible callers of
// render are ended before the members go away.
Mixer::~Mixer()
{
    {
        std::lock_guard<std::mutex> lock(gMixersLock);
        gMixers.erase(std::remove(gMixers.begin(), gMixers.end(), this), gMixers.end());
    }
    if (mSdlDevice)
    {
        SDL_CloseAudioDevice(mSdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    {
        // The lock is released before the join: the clock thread takes it in each turn to read the
        // flag and could not finish otherwise.
        std::lock_guard<std::mutex> lock(mClockLock);
        mClockRunning = false;
    }
    if (mClockThread.joinable())
        mClockThread.join();
}

// Starts whatever drives render: an SDL device, or the clock thread if none opens. A repeated call
// does nothing once either runs. The manual clock has to be chosen before this call, as it does
// not stop an output already started.
void Mixer::startOutput()
{
    if (gManualClock.load() || mSdlDevice || mClockThread.joinable())
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(mOutputRate);
        want.format = AUDIO_F32SYS;
        want.channels = OutputChannels;
        want.samples = 1024;
        want.callback = &sdlCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Null asks for the default playback device. The final 0 allows no deviation from the
        // requested format, so SDL converts where the hardware differs and the callback can count
        // on stereo floats.
        mSdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (mSdlDevice)
        {
            // SDL opens devices paused; without this the callback would never run.
            SDL_PauseAudioDevice(mSdlDevice, 0);
            return;
        }
        // Balances the successful SDL_InitSubSystem, since the destructor does so only when a
        // device is open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // No audio device: time still passes for the sounds.
    mClockRunning = true;
    // The running flag is set before the thread starts, because the thread leaves as soon as it
    // reads false.
    mClockThread = std::thread([this] { runClockThread(); });
}

// Renders into a scratch buffer that is thrown away, so that positions advance and events arrive
// as they would with a device.
void Mixer::runClockThread()
{
    using Clock = std::chrono::steady_clock;
    std::vector<float> scratch;
    const Clock::time_point start = Clock::now();
    std::uint64_t rendered = 0;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(mClockLock);
            if (!mClockRunning)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // Computed from the total time since the start, so inexact sleeps do not add up to drift.
        // At 48000 Hz, 10500 microseconds make 504 frames due.
        const std::uint64_t due = std::uint64_t(elapsed) * mOutputRate / 1000000u;
        // At most one second is rendered at once. After a stall of three seconds one second is
        // mixed and the other two are skipped, since rendered moves on to due regardless.
        const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(due - rendered, mOutputRate));
        rendered = due;
        scratch.resize(std::size_t(frames) * OutputChannels);
        if (frames)
            render(scratch.data(), frames);
    }
}

// Returns 0 for an invalid format. The voice's sink is called from deliver, on the thread that
// runs render.
VoiceId Mixer::createVoice(const Format& format, EventSink sink)
{
    if (!format.isValid())
        return 0;
    std::lock_guard<std::mutex> lock(mLock);
    const VoiceId id = mNextId++;
    Voice& voice = mVoices[id];
    voice.format = format;
    voice.sink = std::move(sink);
    if (format.channels == 1)
    {
        // A mono source goes at full gain to both outputs; its second input column stays zero.
        voice.matrix[0] = 1.0f;
        voice.matrix[1] = 0.0f;
        voice.matrix[2] = 1.0f;
        voice.matrix[3] = 0.0f;
    }
    return id;
}

// Taking the delivery lock first waits for a sink running on another thread, so after the return
// no sink of this voice is called. The lock is recursive so that a sink may destroy its own voice.
// The order, delivery lock before mLock, matches deliver. A caller must not hold a lock that a
// sink waits for.
void Mixer::destroyVoice(VoiceId voice)
{
    std::lock_guard<std::recursive_mutex> delivery(mDeliveryLock);
    std::lock_guard<std::mutex> lock(mLock);
    mVoices.erase(voice);
}

// Checks the ranges once so that mixVoice can read without checks. The samples are read through
// segment.data during later passes, so they must stay valid until the segment's end is reported or
// the voice is flushed or destroyed.
bool Mixer::submit(VoiceId id, const Segment& segment)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found == mVoices.end())
        return false;
    // An empty segment only marks its end (the last of a stream).
    if (segment.frames == 0 || !segment.data)
    {
        if (segment.frames != 0 || segment.playBegin || segment.playLength || segment.loopCount)
            return false;
        found->second.queue.push_back(segment);
        return true;
    }
    // Positions step in 32.32 fixed point.
    if (segment.frames > 0x7FFFFFFFu)
        return false;
    // Added in 64 bits so that a huge length cannot wrap and pass the check. A playLength of 0
    // means the rest: begin 20 of 100 frames plays 80.
    const std::uint64_t playEnd = std::uint64_t(segment.playBegin) + segment.playLength;
    if (segment.playBegin >= segment.frames || playEnd > segment.frames)
        return false;
    const std::uint32_t played = segment.playLength ? segment.playLength : segment.frames - segment.playBegin;
    // With frames 50 to 100 played, a loop from 0 to 80 is accepted, while one ending at 50 or at
    // 101 is refused.
    const std::uint64_t loopEnd = std::uint64_t(segment.loopBegin) + segment.loopLength;
    // A loop may start before the played part but ends inside it.
    if (segment.loopLength && (loopEnd > segment.playBegin + played || loopEnd <= segment.playBegin))
        return false;
    found->second.queue.push_back(segment);
    return true;
}

// Empties the queue but leaves the voice running and framesPlayed as it was. Unlike destroyVoice
// it does not wait for a sink call already under way.
void Mixer::flush(VoiceId id)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found == mVoices.end())
        return;
    found->second.queue.clear();
    found->second.segmentStarted = false;
    // Events gathered before the flush carry the old number, and deliver drops them when it
    // compares.
    ++found->second.generation;
    found->second.position = 0.0;
}

void Mixer::setRunning(VoiceId id, bool running)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found == mVoices.end())
        return;
    Voice& voice = found->second;
    voice.running = running;
    // A voice ramps from the gain it was started with, not from one set
    // while it waited for its first pass (a fade in has moved on by then).
    if (running && !voice.mixedBefore)
    {
        // Done on the first start only. A voice that is stopped and started again glides from the
        // gains of its last mixed pass.
        voice.targetGains(voice.mixedGains);
        voice.mixedBefore = true;
    }
}

// Negative and non-finite gains become silence. The new value is reached by a glide across the
// next mixed pass.
void Mixer::setGain(VoiceId id, float gain)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found != mVoices.end())
        found->second.gain = std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
}

void Mixer::setRate(VoiceId id, float factor)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    // The limits keep the step in mixVoice above zero, where it is a divisor; a non-finite factor
    // means normal speed.
    if (found != mVoices.end())
        found->second.rate = std::isfinite(factor) ? std::clamp(factor, 1.0f / 1024.0f, 1024.0f) : 1.0f;
}

// The caller's matrix has one row per output and as many columns as the voice has channels: two
// values for mono, four for stereo. Mono {a, b} is stored as {a, 0, b, 0}.
void Mixer::setMatrix(VoiceId id, const float* matrix)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found == mVoices.end())
        return;
    Voice& voice = found->second;
    const std::uint32_t channels = voice.format.channels;
    for (std::uint32_t out = 0; out < OutputChannels; ++out)
        for (std::uint32_t in = 0; in < 2; ++in)
            voice.matrix[out * 2 + in] = in < channels ? matrix[out * channels + in] : 0.0f;
}

// Replaces the whole list. The offsets are bytes from the start of a segment's data, and the index
// in this list is what the sink receives as context.
void Mixer::setNotifications(VoiceId id, const std::vector<std::uint32_t>& offsets)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found != mVoices.end())
        found->second.notifications = offsets;
}

// An unknown voice gives a default state. The cursor is a frame index into the data of the front
// segment.
Mixer::VoiceState Mixer::getState(VoiceId id) const
{
    std::lock_guard<std::mutex> lock(mLock);
    VoiceState state;
    auto found = mVoices.find(id);
    if (found == mVoices.end())
        return state;
    const Voice& voice = found->second;
    state.running = voice.running;
    state.queued = static_cast<std::uint32_t>(voice.queue.size());
    state.framesPlayed = voice.framesPlayed;
    if (!voice.queue.empty())
    {
        state.context = voice.queue.front().context;
        // Before the segment starts, position holds only what the previous one overshot, so
        // playBegin is reported instead.
        state.cursor =
            voice.segmentStarted ? static_cast<std::uint32_t>(voice.position) : voice.queue.front().playBegin;
    }
    return state;
}

void Mixer::setCursor(VoiceId id, std::uint32_t frame)
{
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mVoices.find(id);
    if (found == mVoices.end() || found->second.queue.empty())
        return;
    Voice& voice = found->second;
    // Marks the segment as started, or mixVoice would add playBegin to the new position: with a
    // begin of 20, frame 40 would become 60.
    if (!voice.segmentStarted)
    {
        voice.segmentStarted = true;
        voice.loopsLeft = voice.queue.front().loopCount;
    }
    voice.position = std::min(frame, voice.queue.front().frames - 1);
}

// Adds one voice to out, crossing segment and loop ends within the pass. Called with mLock held,
// so events are only gathered here. When the queue runs dry the rest of the pass stays as it is
// and the voice keeps running.
void Mixer::mixVoice(Voice& voice, VoiceId id, float* out, std::uint32_t frames, std::vector<Pending>& events)
{
    const MixFunction mix = mixFunctionOf(voice.format);
    // Source frames per output frame: 22050 Hz played at 44100 Hz with rate 1 gives 0.5.
    const double step = double(voice.rate) * voice.format.samplesPerSecond / mOutputRate;
    float target[4];
    voice.targetGains(target);
    // The change since the last pass is spread over this one.
    if (!voice.mixedBefore)
        std::copy(std::begin(target), std::end(target), std::begin(voice.mixedGains));
    voice.mixedBefore = true;
    float gains[4];
    float ramp[4];
    for (int i = 0; i < 4; ++i)
    {
        gains[i] = voice.mixedGains[i];
        // Going from gain 0 to 1 over 500 frames adds 0.002 per frame. The target is recorded at
        // once as the start of the next pass.
        ramp[i] = frames ? (target[i] - gains[i]) / float(frames) : 0.0f;
        voice.mixedGains[i] = target[i];
    }
    const std::uint32_t frameBytes = voice.format.frameBytes();
    while (frames > 0 && !voice.queue.empty())
    {
        Segment& segment = voice.queue.front();
        if (!voice.segmentStarted)
        {
            voice.segmentStarted = true;
            voice.loopsLeft = segment.loopCount;
            // Added, not assigned, so that the overshoot of the previous segment carries over: 0.5
            // left over and a begin of 20 start at 20.5.
            voice.position += segment.playBegin;
        }
        const std::uint32_t end =
            segment.playBegin +
            (segment.playLength ? segment.playLength : segment.frames - segment.playBegin);
        // Without a loop range the whole played part repeats. While loops are left the stretch
        // ends at the loop's end; the final round runs on to the end of the played part.
        const std::uint32_t loopStart = segment.loopLength ? segment.loopBegin : segment.playBegin;
        const std::uint32_t loopEnd = segment.loopLength ? segment.loopBegin + segment.loopLength : end;
        const std::uint32_t stretchEnd = voice.loopsLeft ? loopEnd : end;

        const double left = double(stretchEnd) - voice.position;
        std::uint32_t n = 0;
        // Counts the output frames whose position lies before the stretch's end. With 10 frames
        // left and a step of 4 these are three, at 0, 4 and 8, and the position ends at 12.
        if (left > 0.0)
            n = static_cast<std::uint32_t>(std::min<double>(std::ceil(left / step), frames));
        const double before = voice.position;
        voice.position = mix(segment.data, segment.frames, voice.position, step, n, gains, ramp, out);
        out += std::size_t(n) * OutputChannels;
        // mixRun expects the gains before its first frame, so the next stretch continues the glide
        // from here.
        for (int i = 0; i < 4; ++i)
            gains[i] += ramp[i] * float(n);
        frames -= n;
        // Overshoot is not counted as played: position 12 in a stretch ending at 10 counts as 10.
        const double after = std::min<double>(voice.position, stretchEnd);
        voice.framesPlayed += static_cast<std::uint64_t>(after) - static_cast<std::uint64_t>(before);
        if (!voice.notifications.empty() && frameBytes)
        {
            // The range includes its start but not its end, so adjoining passes do not report an
            // offset twice. With 4-byte frames, frames 100 to 200 cover bytes 400 to 799, and
            // offset 800 belongs to the next pass.
            const std::uint64_t from = static_cast<std::uint64_t>(before) * frameBytes;
            const std::uint64_t to = static_cast<std::uint64_t>(after) * frameBytes;
            for (std::size_t i = 0; i < voice.notifications.size(); ++i)
                if (voice.notifications[i] >= from && voice.notifications[i] < to)
                    events.push_back({id, Event::Notification, reinterpret_cast<void*>(i), voice.generation});
        }
        // The stretch has not ended, so the output is full.
        if (voice.position < stretchEnd)
            break;
        if (voice.loopsLeft)
        {
            const double loopFrames = loopEnd - loopStart;
            // A counted loop gives up one length per turn, so each round is counted and reported.
            // An endless loop folds a far overshoot at once: for a loop from 0 to 10, position 37
            // becomes 17 here and 7 after the subtraction, with a single LoopEnd.
            if (voice.loopsLeft != Segment::LoopForever)
                --voice.loopsLeft;
            else if (voice.position >= loopEnd + loopFrames)
                voice.position = loopStart + std::fmod(voice.position - loopStart, loopFrames) + loopFrames;
            // Subtracting keeps the fraction, so the loop stays in time: for a loop from 20 to 30,
            // 30.5 becomes 20.5.
            voice.position -= loopFrames;
            events.push_back({id, Event::LoopEnd, segment.context, voice.generation});
            continue;
        }
        // Pushed before pop_front, because segment refers to the queue's front element.
        events.push_back({id, Event::SegmentEnd, segment.context, voice.generation});
        if (segment.endOfStream)
            events.push_back({id, Event::StreamEnd, segment.context, voice.generation});
        // What was overshot carries into the next segment, so queued segments join without a gap.
        // If none is queued it is dropped below, and a later one starts exactly at its begin.
        voice.position -= end;
        voice.queue.pop_front();
        voice.segmentStarted = false;
        if (voice.queue.empty())
            voice.position = 0.0;
    }
}

// Overwrites out with frames interleaved stereo frames. Mixing happens under mLock and delivery
// after its release, so that sinks can call submit and other methods that take this non-recursive
// lock.
void Mixer::render(float* out, std::uint32_t frames)
{
    std::fill(out, out + std::size_t(frames) * OutputChannels, 0.0f);
    std::vector<Pending> events;
    {
        std::lock_guard<std::mutex> lock(mLock);
        events.swap(mEvents);
        for (auto& [id, voice] : mVoices)
            if (voice.running)
                mixVoice(voice, id, out, frames, events);
    }
    deliver(events);
    // Keeps the vector's storage for the next pass.
    events.clear();
    std::lock_guard<std::mutex> lock(mLock);
    if (mEvents.empty())
        mEvents.swap(events);
}

void Mixer::deliver(std::vector<Pending>& events)
{
    if (events.empty())
        return;
    std::lock_guard<std::recursive_mutex> delivery(mDeliveryLock);
    for (const Pending& pending : events)
    {
        // The sink is copied and called without mLock, since it may destroy the voice that owns
        // the original. The lookup is repeated per event, so events of a voice destroyed or
        // flushed by an earlier sink are dropped.
        EventSink sink;
        {
            std::lock_guard<std::mutex> lock(mLock);
            auto found = mVoices.find(pending.voice);
            if (found == mVoices.end() || found->second.generation != pending.generation)
                continue;
            sink = found->second.sink;
        }
        if (sink)
            sink(pending.event, pending.context);
    }
}

void Mixer::setManualClock(bool manual)
{
    gManualClock.store(manual);
}

bool Mixer::isManualClock()
{
    return gManualClock.load();
}

// The newest mixer still alive, or null. Once it is destroyed, the one constructed before it is
// returned again.
Mixer* Mixer::latest()
{
    std::lock_guard<std::mutex> lock(gMixersLock);
    return gMixers.empty() ? nullptr : gMixers.back();
}

namespace
{
Vector3 minus(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const Vector3& v)
{
    return std::sqrt(dot(v, v));
}
} // namespace

float distance(const Vector3& a, const Vector3& b)
{
    return length(minus(a, b));
}

float stereoPan(const Vector3& listenerPosition, const Vector3& front, const Vector3& top,
                const Vector3& soundPosition)
{
    const Vector3 direction = minus(soundPosition, listenerPosition);
    // The order of the factors suits a left-handed system: top (0, 1, 0) and front (0, 0, 1) give
    // right as (1, 0, 0).
    const Vector3 right = cross(top, front);
    const float d = length(direction);
    const float r = length(right);
    // A sound at the listener, or top and front that are parallel or zero, has no side and is
    // centred.
    if (d < 1e-6f || r < 1e-6f)
        return 0.0f;
    // The cosine of the angle to the right axis: straight right is 1, ahead is 0, halfway between
    // about 0.707.
    return std::clamp(dot(direction, right) / (d * r), -1.0f, 1.0f);
}

// Only the far side is turned down: pan 0.5 gives left 0.5 and right 1. The pan must lie within -1
// to 1, or a gain turns negative.
void panGains(float pan, float& left, float& right)
{
    left = std::min(1.0f, 1.0f - pan);
    right = std::min(1.0f, 1.0f + pan);
}

// Returns a factor for the playback rate. Velocities count along the line from sound to listener,
// so a positive listener speed moves away and a positive sound speed approaches. At a sound speed
// of 340, a source approaching at 34 gives 340 / 306, about 1.11.
float dopplerFactor(const Vector3& listenerPosition, const Vector3& listenerVelocity,
                    const Vector3& soundPosition, const Vector3& soundVelocity, float speedOfSound,
                    float scale)
{
    const Vector3 toListener = minus(listenerPosition, soundPosition);
    const float d = length(toListener);
    if (d < 1e-6f || speedOfSound <= 0.0f || !std::isfinite(scale))
        return 1.0f;
    const Vector3 unit{toListener.x / d, toListener.y / d, toListener.z / d};
    const float c = speedOfSound;
    // Limiting both speeds to half the speed of sound keeps the divisor at c / 2 or more. The
    // ratio can still reach 3, hence the final limit of 2.
    const float listener = std::clamp(dot(listenerVelocity, unit) * scale, -c * 0.5f, c * 0.5f);
    const float sound = std::clamp(dot(soundVelocity, unit) * scale, -c * 0.5f, c * 0.5f);
    const float factor = (c - listener) / (c - sound);
    return std::isfinite(factor) ? std::clamp(factor, 0.5f, 2.0f) : 1.0f;
}

float coneGain(const Vector3& soundPosition, const Vector3& axis, const Vector3& listenerPosition,
               float innerAngle, float outerAngle, float outerGain)
{
    const Vector3 toListener = minus(listenerPosition, soundPosition);
    const float d = length(toListener);
    const float a = length(axis);
    if (d < 1e-6f || a < 1e-6f)
        return 1.0f;
    // The cone angles are full openings in radians, so the angle off the axis is doubled. The
    // clamp keeps rounding from pushing acos out of its domain.
    const float angle = 2.0f * std::acos(std::clamp(dot(toListener, axis) / (d * a), -1.0f, 1.0f));
    if (angle <= innerAngle)
        return 1.0f;
    // An outer angle not above the inner one makes a hard edge and keeps the division below from a
    // zero divisor.
    if (angle >= outerAngle || outerAngle <= innerAngle)
        return outerGain;
    // With an inner angle of 90 degrees, an outer of 180 and outerGain 0, a listener 60 degrees
    // off the axis has angle 120, so t is 1/3 and the gain 2/3.
    const float t = (angle - innerAngle) / (outerAngle - innerAngle);
    return 1.0f + (outerGain - 1.0f) * t;
}
} // namespace AudioMix
