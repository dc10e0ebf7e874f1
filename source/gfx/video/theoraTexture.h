// TheoraTexture: plays the Theora track of an Ogg file into a ring of GPU
// textures and hands its owner the texture of the frame due now.
//
// Contract:
// - Frames are decoded and copied into locked textures by work items of the
//   global thread pool; the main thread only takes finished frames and picks
//   the one to show (refresh). Every public call is main thread only.
// - The clock is the cursor of the video's sound when the file has a Vorbis
//   track and the sound system could make a sound of it; otherwise a
//   millisecond tick-count clock (or one the owner injects), the video
//   running silent.
// - Failures are console error lines and a false result; any previous video
//   has been stopped by then.
// - stop() waits for the one decode in flight, so the textures and decoders
//   die on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/ogg/oggContainerReader.h"
#include "core/ogg/oggTheoraDecoder.h"
#include "core/stream/ioInterfaces.h"
#include "core/util/str.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/video/asyncBufferedStream.h"
#include "gfx/video/framePlaybackQueue.h"
#include "gfx/video/timeSource.h"
#include "platform/threads/threadSafeRefCount.h"
#include "sfx/sfxDescription.h"

class GFXTexProfile;
class SFXSound;

/// Colour maps without mips, rewritten every frame.
extern GFXTexProfile GFXTheoraTextureProfile;

/// One slot of the frame ring.
struct TheoraTextureFrame
{
    GFXTexHandle mTexture;
    /// Null while the texture is unlocked.
    GFXTextureObject::LockedRect* mLockedRect = nullptr;
    std::uint32_t mFrameNumber = 0;
    /// Seconds from the start of the stream.
    float mFrameTime = 0.0f;
    float mFrameDuration = 0.0f;
    /// Set while the slot is decoded into, waits in the buffer or is being
    /// taken by refresh.
    std::atomic<bool> mBusy{false};
};

class TheoraTexture : public IOutputStream<TheoraTextureFrame*>, public IPositionable<std::uint32_t>
{
public:
    /// The playback clock in milliseconds.
    class Clock : public IPositionable<std::uint32_t>
    {
    public:
        virtual void start() = 0;
        virtual void pause() = 0;
        virtual void reset() = 0;
        virtual bool isStarted() const = 0;
        virtual bool isPaused() const = 0;
        void setPosition(std::uint32_t) override {}
    };

    /// The clock over a timer with a static getTick (the tick count by default).
    template <class Timer>
    class TimerClock final : public Clock
    {
    public:
        std::uint32_t getPosition() override { return mSource.getPosition(); }
        void start() override { mSource.start(); }
        void pause() override { mSource.pause(); }
        void reset() override { mSource.reset(); }
        bool isStarted() const override { return mSource.isStarted(); }
        bool isPaused() const override { return mSource.isPaused(); }

    private:
        GenericTimeSource<Timer, std::uint32_t> mSource;
    };

    /// One slot more than buffered frames, the frame on screen and the one
    /// being decoded need at once, so a decode never writes into the frame
    /// on screen or the one refresh is deciding about.
    static constexpr std::uint32_t FrameRingSize = 8;
    static constexpr std::uint32_t MaxBufferedFrames = 6;

    class FrameStream;
    class FrameReadItem;

    /// What the decode workers share with the main thread; kept alive by the
    /// texture and by every queued work item.
    class AsyncState : public ThreadSafeRefCount<AsyncState>, public IPositionable<std::uint32_t>
    {
    public:
        AsyncState(const ThreadSafeRef<OggContainerReader>& oggStream, bool looping);
        ~AsyncState() override;

        /// The decoder's clock: the playback time refresh last stored.
        std::uint32_t getPosition() override { return mCurrentTime.load(); }
        void setPosition(std::uint32_t) override {}
        void setCurrentTime(std::uint32_t time) { mCurrentTime.store(time); }

        OggContainerReader* getOggStream() const { return mOggStream.ptr(); }
        OggTheoraDecoder* getTheora() const { return mTheoraDecoder; }
        FrameStream* getFrameStream() const { return mFrameStream.ptr(); }
        bool isAtEnd() { return mOggStream->isAtEnd(); }

    private:
        std::atomic<std::uint32_t> mCurrentTime{0};
        ThreadSafeRef<OggContainerReader> mOggStream;
        OggTheoraDecoder* mTheoraDecoder = nullptr;
        ThreadSafeRef<FrameStream> mFrameStream;
    };

    using FrameStreamBase =
        AsyncSingleBufferedInputStream<TheoraTextureFrame*, IInputStream<OggTheoraFrame*>*, FrameReadItem>;

    /// Decoded frames in textures, buffered ahead of the clock.
    class FrameStream : public FrameStreamBase
    {
    public:
        FrameStream(AsyncState* asyncState, bool looping);
        ~FrameStream() override;

        /// The reader gave no more frames.
        bool isSourceExhausted() const { return mSourceExhausted.load(); }

        /// The frame on screen: never decoded into. Main thread writes.
        void setCurrentFrame(TheoraTextureFrame* frame) { mCurrentFrame.store(frame); }
        /// Decodes still queued or running.
        std::uint32_t getPendingReads() const { return mPendingReads.load(); }
        void lockAll();
        void unlockAll();
        TheoraTextureFrame& getSlot(std::uint32_t index) { return mFrames[index]; }

    private:
        friend class FrameReadItem;
        /// The next slot that is neither on screen nor in use.
        TheoraTextureFrame* takeFreeSlot();

        AsyncState* mAsyncState;
        std::atomic<std::uint32_t> mFrameIndex{0};
        std::atomic<TheoraTextureFrame*> mCurrentFrame{nullptr};
        std::atomic<std::uint32_t> mPendingReads{0};
        std::atomic<bool> mSourceExhausted{false};
        TheoraTextureFrame mFrames[FrameRingSize];
    };

    /// Decodes one frame into one slot on a pool worker.
    class FrameReadItem : public ThreadPool::WorkItem
    {
    public:
        /// Claims the stream's next free slot; with none free (never while
        /// the owner hands slots back) the item decodes nothing and the
        /// chain of requests ends.
        explicit FrameReadItem(FrameStreamBase* stream);
        ~FrameReadItem() override;
        void execute() override;

    private:
        ThreadSafeRef<AsyncState> mAsyncState;
        ThreadSafeRef<FrameStreamBase> mFrameStream;
        TheoraTextureFrame* mFrame;
    };

    /// A null clock means the tick-count clock.
    explicit TheoraTexture(std::unique_ptr<Clock> clock = nullptr);
    ~TheoraTexture() override;
    TheoraTexture(const TheoraTexture&) = delete;
    TheoraTexture& operator=(const TheoraTexture&) = delete;

    /// Stops any open video and opens path (an empty path opens nothing and
    /// succeeds). The description may be null; a reopen after it is deleted
    /// plays as with none.
    bool setFile(const String& path, SFXDescription* description = nullptr);
    void play();
    void pause();
    /// Closes the video; the file name stays for a later play.
    void stop();
    bool isPlaying() const;
    /// Takes the frames that are due; the owner calls it before it reads the
    /// current frame.
    void refresh();

    /// The texture of the frame on screen, or an empty handle.
    GFXTexHandle getTexture() const;
    TheoraTextureFrame* getCurrentFrame() const { return mCurrentFrame; }
    bool isPaused() const { return mIsPaused; }
    std::uint32_t getLastFrameNumber() const { return mLastFrameNumber; }
    std::uint32_t getNumDroppedFrames() const { return mNumDroppedFrames; }
    const String& getFilename() const { return mFilename; }
    bool isOpen() const { return !mAsyncState.isNull(); }
    /// The open video's decoder, or null.
    OggTheoraDecoder* getDecoder() const { return mAsyncState.isNull() ? nullptr : mAsyncState->getTheora(); }
    /// Valid while a video is open.
    std::uint32_t getWidth() const;
    std::uint32_t getHeight() const;

    std::uint32_t getPosition() override { return clock()->getPosition(); }
    /// The sound of the video's Vorbis track, or null.
    SFXSound* getSound() const;
    void setPosition(std::uint32_t) override {}
    /// The frame the playback queue releases for display.
    void write(TheoraTextureFrame* const* frames, std::uint32_t count) override;

    /// Copies a picture of rows of pitch bytes into a locked surface of
    /// another size: a larger surface keeps what lies outside the picture,
    /// a smaller one receives the middle of it.
    static void copyPicture(const std::uint8_t* source, std::uint32_t pictureWidth,
                            std::uint32_t pictureHeight, std::uint8_t* dest, std::uint32_t destPitch,
                            std::uint32_t textureWidth, std::uint32_t textureHeight);

private:
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);
    void waitForPendingReads();
    /// The sound's clock while there is a sound, else the time source.
    Clock* clock() const { return mSoundClock ? mSoundClock.get() : mClock.get(); }
    /// A sound of the file's Vorbis track, when it has one and the sound
    /// system can play it.
    void createSound(const String& path);
    void deleteSound();

    String mFilename;
    WeakRefPtr<SFXDescription> mDescription;
    TheoraTextureFrame* mCurrentFrame = nullptr;
    std::unique_ptr<FramePlaybackQueue<TheoraTextureFrame*>> mPlaybackQueue;
    std::unique_ptr<Clock> mClock;
    std::unique_ptr<Clock> mSoundClock;
    WeakRefPtr<SFXSound> mSound;
    /// The streaming description made for a file opened without one.
    WeakRefPtr<SFXDescription> mOwnDescription;
    ThreadSafeRef<AsyncState> mAsyncState;
    bool mIsPaused = true;
    std::uint32_t mLastFrameNumber = 0;
    std::uint32_t mNumDroppedFrames = 0;
};
