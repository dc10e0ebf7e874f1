// SFXVoice: one playing instance of a device buffer and the shared base of
// the back-ends' voices. It owns the playback state machine, the position
// arithmetic and the restart of streamed sounds; each back-end supplies the
// output operations (_play, _pause, _stop, _seekSample, _tellSample,
// _deviceStatus) and the 3D settings.
//
// Contract:
// - Created and destroyed on the main thread; play, stop, pause and the
//   position operations run on the main thread, _onBufferStatus on the
//   thread that changes the buffer's status (normally the update thread).
// - Every status change is a compare-and-swap on one word. Status 5
//   (SFXStatusTransition) makes its setter the only thread that may call
//   the back-end's output operation of that transition; others yield until
//   it ends. A back-end's _play, _pause and _stop must therefore be safe on
//   the update thread.
// - The voice holds its buffer weakly: a streamed buffer holds its one
//   voice by a counted reference, so dropping both lets both go. A voice
//   whose buffer is gone reports Stopped and plays nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "core/stream/ioInterfaces.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxCommon.h"

struct SFXSourceReverbSettings;

class SFXVoice : public StrongRefBase, public IPositionable<std::uint32_t>
{
public:
    explicit SFXVoice(SFXBuffer* buffer);
    /// Fires destroyedSignal and leaves the buffer's status signal.
    ~SFXVoice() override;
    SFXVoice(const SFXVoice&) = delete;
    SFXVoice& operator=(const SFXVoice&) = delete;

    // Output operations every back-end provides.

    /// The audio interface's own state: Playing, Stopped or Paused.
    virtual SFXStatus _deviceStatus() const = 0;
    /// Stop output and rewind.
    virtual void _stop() = 0;
    /// Start or resume output.
    virtual void _play() = 0;
    /// Halt output, keep the position.
    virtual void _pause() = 0;
    /// Move a non-streamed voice to a sample index.
    virtual void _seekSample(std::uint32_t sample) = 0;
    /// Samples played since the current stream began (since the start of a
    /// non-streamed buffer); may pass the sample count when looping. Also
    /// read on the update thread.
    virtual std::uint32_t _tellSample() const = 0;

    /// Reaction to the buffer's status: Ready starts a starved voice,
    /// Starved starves a playing one, Finished stops it.
    virtual void _onBufferStatus(SFXBuffer* buffer, SFXBuffer::Status status);

    /// The status after asking the device whether a non-streamed sound ran out.
    virtual SFXStatus getStatus();
    /// Playing, or Blocked (4) while the buffer has no data yet; Stopped when
    /// the buffer is gone. looping is for the back-ends; the base ignores it.
    virtual SFXStatus play(bool looping);
    /// Nothing on a voice never started (returns 0).
    virtual SFXStatus stop();
    /// Nothing on a voice never started or stopped.
    virtual SFXStatus pause();

    virtual void setTransform(const MatrixF& transform) = 0;
    virtual void setVelocity(const Point3F& velocity) = 0;
    virtual void setMinMaxDistance(float minDistance, float maxDistance) = 0;
    virtual void setRolloffFactor(float) {}
    /// Linear gain, 0 to 1.
    virtual void setVolume(float volume) = 0;
    /// Playback-rate factor, 1 = normal.
    virtual void setPitch(float pitch) = 0;
    /// Angles in degrees.
    virtual void setCone(float innerAngle, float outerAngle, float outerVolume) = 0;
    virtual void setReverb(const SFXSourceReverbSettings&) {}
    virtual void setPriority(float) {}
    virtual bool isVirtual() const { return false; }

    /// The current sample: 0 when stopped, wrapped at the sample count when
    /// looping, never past it otherwise.
    std::uint32_t getPosition() override;
    /// Moves playback to sample mod N (N the sample count; 0 when N is 0).
    /// A streamed voice restarts its stream there and, when it was playing,
    /// waits starved for the new data.
    void setPosition(std::uint32_t sample) override;

    /// Null once the buffer is gone.
    SFXBuffer* getBuffer() const { return mBuffer.getPointer(); }
    /// The sample its current stream started at.
    std::uint32_t getOffset() const { return mOffset.load(); }
    /// The raw status word.
    SFXStatus getStatusWord() const { return static_cast<SFXStatus>(mStatus.load()); }
    /// The buffer's samples (duration × rate / 1000); 0 without a buffer.
    std::uint32_t getSampleCount() const;

    static Signal<void(SFXVoice*)> createdSignal;
    static Signal<void(SFXVoice*)> destroyedSignal;

protected:
    /// Streamed buffers: reads again from sample on a clone of the stream,
    /// through a new asynchronous reader that replaces the buffer's.
    /// Logged, with nothing changed, when the stream cannot be cloned or
    /// positioned.
    void _resetStream(std::uint32_t sample, bool triggerUpdate = true);

    /// One compare-and-swap from one status to another.
    bool takeStatus(SFXStatus from, SFXStatus to);
    /// Takes the status from the first of from that holds to Transition,
    /// runs the output operation and ends at to; false when none held.
    bool transition(std::initializer_list<SFXStatus> from, SFXStatus to, void (SFXVoice::*output)());
    void setStatusWord(SFXStatus status) { mStatus.store(static_cast<std::uint32_t>(status)); }

    WeakRefPtr<SFXBuffer> mBuffer;
    std::atomic<std::uint32_t> mOffset{0};

private:
    /// The end of a stream: stop output, and the next stream starts at 0.
    void stopAtEnd();

    std::atomic<std::uint32_t> mStatus{SFXStatusNull};
};
