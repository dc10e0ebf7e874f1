// The software mixer under the DirectSound and XAudio2 layers: PCM voices
// (8-bit unsigned or 16-bit signed, one or two channels) resampled to a
// stereo float output, each with a rate factor, a gain, a two-channel
// matrix and a queue of segments that may loop. A change of gain or matrix
// is ramped across the next render, so fades and moves have no steps. Output comes from render:
// tests call it by hand (the manual clock), at run time an SDL2 audio
// device pulls it, or, when no audio device opens, a thread of its own
// renders in real time into nothing so that sounds still end on time.
//
// Contract:
// - Every voice operation and render are safe from any thread; one lock
//   guards the voices. Segments point at memory the caller keeps alive
//   until the segment ends or is flushed.
// - Events (segment end, stream end, notification positions) are collected
//   under the lock and delivered after it is released, one delivery at a
//   time; destroyVoice waits for a delivery in progress, and events of a
//   voice destroyed or flushed meanwhile are dropped.
// - The shared spatial helpers take left-handed vectors (x right, y up,
//   z forward, or any mirror of the engine's axes): the listener's right is
//   top × front.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace AudioMix
{
struct Format
{
    std::uint32_t channels = 1;
    /// Per channel: 8 (unsigned) or 16 (signed).
    std::uint32_t bitsPerSample = 16;
    std::uint32_t samplesPerSecond = 44100;

    std::uint32_t frameBytes() const { return channels * bitsPerSample / 8; }
    bool isValid() const
    {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               samplesPerSecond >= 1 && samplesPerSecond <= 384000;
    }
};

/// A stretch of sample data played once, or looped.
struct Segment
{
    const std::uint8_t* data = nullptr;
    /// Whole frames of data.
    std::uint32_t frames = 0;
    /// First and number of frames played (length 0: to the end).
    std::uint32_t playBegin = 0;
    std::uint32_t playLength = 0;
    /// The loop region within the played part (length 0: all of it) and
    /// how often it repeats: LoopForever repeats without end.
    std::uint32_t loopBegin = 0;
    std::uint32_t loopLength = 0;
    std::uint32_t loopCount = 0;
    bool endOfStream = false;
    void* context = nullptr;

    static constexpr std::uint32_t LoopForever = 0xFFFFFFFFu;
};

enum class Event
{
    SegmentEnd,
    LoopEnd,
    StreamEnd,
    /// A notification offset was passed; the context is its index.
    Notification,
};

using VoiceId = std::uint32_t;
using EventSink = std::function<void(Event event, void* context)>;

class Mixer
{
public:
    static constexpr std::uint32_t OutputChannels = 2;

    /// Manual: output only through render. Otherwise call startOutput.
    explicit Mixer(std::uint32_t outputRate = 44100);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Starts the run-time output unless the manual clock is on; harmless
    /// when repeated.
    void startOutput();
    std::uint32_t getOutputRate() const { return mOutputRate; }

    /// 0 for a format the mixer cannot play.
    VoiceId createVoice(const Format& format, EventSink sink);
    /// Waits for an event delivery in progress; later events are dropped.
    void destroyVoice(VoiceId voice);

    /// False for an unknown voice, a segment outside its data or one of 2^31
    /// frames or more.
    bool submit(VoiceId voice, const Segment& segment);
    /// Drops every queued segment, keeps the played-frame count; events of
    /// the dropped segments not yet delivered are dropped too.
    void flush(VoiceId voice);
    void setRunning(VoiceId voice, bool running);
    void setGain(VoiceId voice, float gain);
    void setRate(VoiceId voice, float factor);
    /// matrix[out * channels + in] for the two outputs.
    void setMatrix(VoiceId voice, const float* matrix);
    /// Byte offsets into the first segment's data that raise Notification
    /// events (with the offset's index) as playback passes them.
    void setNotifications(VoiceId voice, const std::vector<std::uint32_t>& offsets);

    struct VoiceState
    {
        bool running = false;
        std::uint32_t queued = 0;
        std::uint64_t framesPlayed = 0;
        /// Frame within the current segment's data; 0 when none.
        std::uint32_t cursor = 0;
        void* context = nullptr;
    };
    VoiceState getState(VoiceId voice) const;
    /// Moves the current segment's cursor (clamped to its data).
    void setCursor(VoiceId voice, std::uint32_t frame);

    /// Mixes frames of interleaved stereo into out (added to nothing:
    /// out is overwritten), then delivers the events.
    void render(float* out, std::uint32_t frames);

    /// Tests: while on, mixers never start an output of their own.
    static void setManualClock(bool manual);
    static bool isManualClock();
    /// The most recently created mixer still alive; null when none.
    static Mixer* latest();

private:
    struct Voice
    {
        Format format;
        EventSink sink;
        std::deque<Segment> queue;
        bool running = false;
        float gain = 1.0f;
        float rate = 1.0f;
        float matrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        /// The gains the last pass ended on (or the voice started with): a
        /// pass ramps from them to the current ones.
        float mixedGains[4] = {};
        bool mixedBefore = false;

        /// The matrix times the gain.
        void targetGains(float* out) const
        {
            for (int i = 0; i < 4; ++i)
                out[i] = matrix[i] * gain;
        }
        /// Position in frames within the front segment's data.
        double position = 0.0;
        std::uint32_t loopsLeft = 0;
        bool segmentStarted = false;
        std::uint64_t framesPlayed = 0;
        std::vector<std::uint32_t> notifications;
        /// Raised by every flush: events of the segments it dropped are not
        /// delivered.
        std::uint32_t generation = 0;
    };
    struct Pending
    {
        VoiceId voice;
        Event event;
        void* context;
        std::uint32_t generation;
    };

    void mixVoice(Voice& voice, VoiceId id, float* out, std::uint32_t frames, std::vector<Pending>& events);
    void deliver(std::vector<Pending>& events);
    void runClockThread();

    std::uint32_t mOutputRate;
    mutable std::mutex mLock;
    std::recursive_mutex mDeliveryLock;
    std::map<VoiceId, Voice> mVoices;
    VoiceId mNextId = 1;
    std::vector<Pending> mEvents;

    std::uint32_t mSdlDevice = 0;
    bool mClockRunning = false;
    std::thread mClockThread;
    std::mutex mClockLock;
};

/// The listener seen from a sound: distance, where it lies left and right,
/// and the cosine of its angle off the sound's cone axis.
struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

/// -1 fully left .. 1 fully right of the listener (0 when on top of it).
float stereoPan(const Vector3& listenerPosition, const Vector3& front, const Vector3& top,
                const Vector3& soundPosition);
/// Gains of the left and right output for a pan: 1 at the centre on both.
void panGains(float pan, float& left, float& right);
/// The frequency factor of motion along the line between sound and
/// listener, clamped to 0.5 .. 2 (1 when they coincide).
float dopplerFactor(const Vector3& listenerPosition, const Vector3& listenerVelocity,
                    const Vector3& soundPosition, const Vector3& soundVelocity, float speedOfSound,
                    float scale);
float distance(const Vector3& a, const Vector3& b);
/// The gain of a cone (angles in radians, whole width): 1 inside the inner
/// angle, outerGain outside the outer one, linear between.
float coneGain(const Vector3& soundPosition, const Vector3& axis, const Vector3& listenerPosition,
               float innerAngle, float outerAngle, float outerGain);
} // namespace AudioMix
