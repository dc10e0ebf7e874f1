// SFXBuffer: the device-side holder of one sound's samples and the base of
// the back-ends' buffers. Its data arrives as packets of an asynchronous
// stream: a whole buffer takes the entire stream as one packet and is then
// Ready; a streamed buffer hands packets to the device only as its one
// voice makes room, tracked by a playback queue of at most three packets.
//
// Contract:
// - update runs on the sound update thread or, without one, inside the
//   device's update; one pass at a time. The main thread constructs, loads,
//   destroys and reads the status concurrently.
// - A status change notifies and stores under the buffer's status lock;
//   holdStatus keeps changes off while a voice decides to wait for data.
// - The stream state is shared through ThreadSafeRef: an update keeps the
//   state it started with while a voice installs a new one.
// - A streamed buffer holds its unique voice by a counted reference; the
//   voice refers to the buffer weakly.
// - A buffer with pending asynchronous work is not deleted by destroySelf:
//   the next update retires it and the device deletes it on the main
//   thread. Every destructor fires destroyedSignal first.
// - SFXWrapAroundBuffer is the base of back-ends whose device buffer is one
//   fixed block refilled as a ring; its write offset grows by atomic adds
//   because the back-end's voice reads it on the update thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/stream/ioInterfaces.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "platform/threads/asyncUpdate.h"
#include "platform/threads/threadSafeRefCount.h"
#include "sfx/sfxAsyncStream.h"
#include "sfx/sfxStream.h"

class SFXDescription;
class SFXVoice;
class SFXBuffer;

namespace SFXInternal
{
/// The packets a streamed buffer has handed to the device, timed by its
/// voice's play position.
class SFXPlaybackQueue
{
public:
    static constexpr std::uint32_t Capacity = 3;

    /// The end lies at the buffer's duration in samples less the voice's
    /// start offset (never below 0); a looping queue has no end.
    SFXPlaybackQueue(SFXBuffer* buffer, SFXVoice* voice, bool looping);

    /// False at the end; otherwise true while the ring has room, retiring
    /// the entries the voice has played past when it is full.
    bool needPacket();
    /// Writes the packet (which the buffer then owns) into the ring.
    void submit(SFXStreamPacket* packet, std::uint32_t samples);
    bool isAtEnd();

    std::uint32_t getTotalSamples() const { return mTotalSamples; }
    std::uint32_t getQueuedSamples() const { return mQueuedSamples; }
    std::uint32_t getCount() const { return mCount; }
    std::uint32_t getSubmittedPackets() const { return mSubmittedPackets; }

private:
    struct Entry
    {
        std::uint32_t startSample = 0;
        std::uint32_t endSample = 0;
    };

    /// A position that went backwards counts as having played everything.
    std::uint32_t currentPosition();

    bool mLooping;
    std::uint32_t mTotalSamples = 0;
    std::uint32_t mQueuedSamples = 0;
    std::uint32_t mCount = 0;
    std::uint32_t mReadIndex = 0;
    std::uint32_t mWriteIndex = 0;
    std::array<Entry, Capacity> mEntries{};
    SFXVoice* mVoice;
    std::uint32_t mLastPosition = 0;
    SFXBuffer* mBuffer;
    std::uint32_t mSubmittedPackets = 0;
};
} // namespace SFXInternal

class SFXBuffer : public StrongRefBase, public IPolled, public IOutputStream<SFXInternal::SFXStreamPacket*>
{
public:
    enum Status : std::uint32_t
    {
        Unloaded = 0,
        Loading = 1,
        Ready = 2,
        Starved = 3,
        Finished = 4,
    };

    /// The asynchronous stream and, once the buffer streams to a voice, its
    /// playback queue (owned).
    struct StreamState : public ThreadSafeRefCount<StreamState>
    {
        explicit StreamState(SFXInternal::SFXAsyncStream* asyncStream) : stream(asyncStream) {}
        ~StreamState() override { delete queue; }

        SFXInternal::SFXAsyncStreamRef stream;
        SFXInternal::SFXPlaybackQueue* queue = nullptr;
    };
    using StreamStateRef = ThreadSafeRef<StreamState>;

    /// createStreamState false: the back-end provides the data itself and
    /// marks the buffer Ready.
    SFXBuffer(const SFXStreamRef& stream, SFXDescription* description, bool createStreamState = true);
    ~SFXBuffer() override;

    /// Marks the buffer dead; deletes it at once unless it still has
    /// asynchronous work, which the next update retires.
    void destroySelf() override;
    /// Drops everything submitted to the device so far.
    virtual void flush() = 0;
    /// Bytes of device memory held.
    virtual std::uint32_t memoryUsed() const { return 0; }

    /// True to stay on the update list.
    bool update() override;

    /// Only from Unloaded: Loading, onto the update list, stream started.
    void load();
    /// Fires the status signal (the buffer still shows the old status), then
    /// stores, both under the status lock.
    void setStatus(Status status);
    /// Holds status changes off while it lives: what its holder decides on
    /// the status comes wholly before or wholly after a change and its
    /// notification.
    std::unique_lock<std::recursive_mutex> holdStatus()
    {
        return std::unique_lock<std::recursive_mutex>(mStatusLock);
    }

    Status getStatus() const { return mStatus.load(); }
    bool isReady() const { return getStatus() == Ready; }
    bool isFinished() const { return getStatus() == Finished; }
    const SFXFormat& getFormat() const { return mFormat; }
    std::uint32_t getDuration() const { return mDuration; }
    bool isStreaming() const { return mIsStreaming; }
    bool isLooping() const { return mIsLooping; }
    bool isUnique() const { return mIsUnique; }
    bool isDead() const { return mIsDead.load(); }
    /// False when the stream cannot be read in packets (no whole bytes per
    /// sample, no rate, a whole stream of unknown size); such a stream gets
    /// no buffer.
    bool isValid() const;

    SFXVoice* getUniqueVoice() const { return mUniqueVoicePointer.load(); }
    /// Main thread (the device, when it adds the voice).
    void setUniqueVoice(SFXVoice* voice);

    StreamStateRef getStreamState() const { return mStreamState; }
    /// Installed by a voice that restarts or repositions its stream.
    void setStreamState(const StreamStateRef& state) { mStreamState = state; }

    using StatusSignal = Signal<void(SFXBuffer*, Status)>;
    /// Subscribing and removing may happen on the main thread while the
    /// update thread notifies: both go through the buffer's status lock.
    void subscribeStatus(const StatusSignal::DelegateSig& handler, float order = 0.5f);
    void unsubscribeStatus(const StatusSignal::DelegateSig& handler);

    /// Fired by every buffer's destructor before its members go.
    static Signal<void(SFXBuffer*)> destroyedSignal;

private:
    /// Held while the status signal is notified or its handlers change; a
    /// handler may subscribe or remove handlers itself.
    std::recursive_mutex mStatusLock;
    StatusSignal mStatusChanged;
    /// Leaves the update list; true when destroySelf ran meanwhile, so the
    /// caller retires the buffer.
    bool leaveUpdateList();
    void retire();

    std::atomic<Status> mStatus{Unloaded};
    SFXFormat mFormat;
    std::uint32_t mDuration = 0;
    bool mIsStreaming = false;
    bool mIsLooping = false;
    bool mIsUnique = false;
    std::atomic<bool> mIsDead{false};
    /// Claimed once by whichever comes first: the update that leaves the
    /// list, or destroySelf. True while the buffer is not polled.
    std::atomic<bool> mOffUpdateList{true};
    StreamStateRef mStreamState;
    StrongRef<SFXVoice> mUniqueVoice;
    /// The same voice, for the updating thread.
    std::atomic<SFXVoice*> mUniqueVoicePointer{nullptr};
};

namespace SFXInternal
{
class SFXWrapAroundBuffer : public SFXBuffer
{
public:
    /// The ring holds three packets of a streamed buffer, the whole stream
    /// otherwise. A streamed buffer that does not loop ends with one packet
    /// of silence, so a ring that plays on past the end plays silence.
    SFXWrapAroundBuffer(const SFXStreamRef& stream, SFXDescription* description);

    /// Back to the start of the ring; back-ends reset their play position too.
    void flush() override { mWriteOffset.store(0); }
    std::uint32_t memoryUsed() const override { return mBufferSize; }
    /// Copies each whole packet (silence past its data included) at the
    /// write offset modulo the ring size, splitting at the ring's end, and
    /// frees it.
    void write(SFXStreamPacket* const* packets, std::uint32_t count) override;

    /// Bytes written since the last flush; not wrapped.
    std::uint32_t getWriteOffset() const { return mWriteOffset.load(); }
    std::uint32_t getBufferSize() const { return mBufferSize; }

protected:
    /// Copies into the device ring at a byte offset; the result is not examined.
    virtual bool copyData(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length) = 0;

private:
    std::atomic<std::uint32_t> mWriteOffset{0};
    std::uint32_t mBufferSize = 0;
};
} // namespace SFXInternal
