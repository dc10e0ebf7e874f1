// TheoraTexture's opening of files, its worker-side decode into the frame
// ring and its main-thread choice of the frame on screen.
#include "gfx/video/theoraTexture.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/console.h"
#include "core/stream/fileStream.h"
#include "gfx/gfxTextureProfile.h"
#include "platform/platformTime.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSound.h"

// Plays a video by decoding on pool workers and choosing the picture on the main thread. setFile
// opens the container, builds the shared AsyncState and starts its stream; each FrameReadItem then
// claims a ring slot, copies one decoded picture into it and passes it on. play makes the playback
// queue and starts the clock, and refresh moves finished slots from the stream into that queue,
// which answers through write with the frame to show. Workers and main thread share the slots'
// mBusy flags, the on-screen pointer and the count of pending reads. stop has to see that count at
// zero before it lets the state go.
GFXTexProfile GFXTheoraTextureProfile("GFXTheoraTextureProfile", GFXTexProfile::DiffuseMap,
                                      GFXTexProfile::NoMips | GFXTexProfile::Dynamic);

namespace
{
constexpr std::uint32_t kTheoraBytesPerPixel = 4; // GFXFormatR8G8B8A8

const char* theoraPixelFormatName(std::uint32_t decoderFormat)
{
    // The decoder numbers 4:4:4, 4:2:2, 4:2:0 as 0, 1, 2.
    switch (decoderFormat)
    {
    case 2:
        return "4:2:0";
    case 1:
        return "4:2:2";
    case 0:
        return "4:4:4";
    default:
        return "Unknown";
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Async state and frame stream

TheoraTexture::AsyncState::AsyncState(const ThreadSafeRef<OggContainerReader>& oggStream, bool looping)
    : mOggStream(oggStream)
{
    // Null when the container has no Theora decoder to give. mFrameStream then stays null too,
    // which is why setFile tests getTheora() before it touches the stream.
    mTheoraDecoder = dynamic_cast<OggTheoraDecoder*>(mOggStream->getDecoder("Theora"));
    if (mTheoraDecoder)
    {
        mTheoraDecoder->setTimeSource(this);
        // The stream gets a plain pointer back to this state. A counted one would form a cycle,
        // and neither object would ever be freed.
        mFrameStream = new FrameStream(this, looping);
    }
}

TheoraTexture::AsyncState::~AsyncState()
{
    // The stream reads from the decoder, which the reader owns.
    mFrameStream = nullptr;
}

TheoraTexture::FrameStream::FrameStream(AsyncState* asyncState, bool looping)
    : FrameStreamBase(asyncState->getTheora(), MaxBufferedFrames, looping), mAsyncState(asyncState)
{
    OggTheoraDecoder* decoder = asyncState->getTheora();
    for (std::uint32_t i = 0; i < FrameRingSize; ++i)
        (void)mFrames[i].mTexture.allocate(
            decoder->getFrameWidth(), decoder->getFrameHeight(), GFXFormatR8G8B8A8, &GFXTheoraTextureProfile,
            String::format("TheoraTexture frame %u", static_cast<unsigned>(i)));
    // Workers write only through mLockedRect, so the slots are locked here, before setFile starts
    // the stream.
    lockAll();
}

TheoraTexture::FrameStream::~FrameStream()
{
    unlockAll();
}

// Skips slots that are locked already, so it can follow a partial unlock: refresh keeps the shown
// slot unlocked while the others stay locked.
void TheoraTexture::FrameStream::lockAll()
{
    for (TheoraTextureFrame& frame : mFrames)
        if (!frame.mLockedRect && !frame.mTexture.isNull())
            frame.mLockedRect = frame.mTexture->lock(0);
}

void TheoraTexture::FrameStream::unlockAll()
{
    for (TheoraTextureFrame& frame : mFrames)
        if (frame.mLockedRect)
        {
            frame.mTexture->unlock(0);
            frame.mLockedRect = nullptr;
        }
}

// Searches the ring once round, from the slot after the last one given out. With mFrameIndex at 6,
// slot 6 busy and slot 7 on screen, step 2 gives (6 + 2) % 8 = slot 0, and the next search starts
// at 1.
TheoraTextureFrame* TheoraTexture::FrameStream::takeFreeSlot()
{
    const TheoraTextureFrame* onScreen = mCurrentFrame.load();
    const std::uint32_t start = mFrameIndex.load();
    for (std::uint32_t step = 0; step < FrameRingSize; ++step)
    {
        TheoraTextureFrame& slot = mFrames[(start + step) % FrameRingSize];
        // The on-screen test comes first, so that slot is passed over without being marked busy.
        // exchange tests and claims in one step: an old value of true means another holder has the
        // slot, and writing true again changes nothing for it.
        if (&slot == onScreen || slot.mBusy.exchange(true))
            continue;
        mFrameIndex.store((start + step + 1) % FrameRingSize);
        return &slot;
    }
    return nullptr;
}

TheoraTexture::FrameReadItem::FrameReadItem(FrameStreamBase* stream)
{
    // Only frame streams make these items.
    auto* frames = dynamic_cast<FrameStream*>(stream);
    mFrameStream = stream;
    mFrame = nullptr;
    if (!frames)
        return;
    // Counted when the item is made, not when it runs, so waitForPendingReads also waits for items
    // still in the pool's queue. The destructor takes the count back however execute ended.
    frames->mPendingReads.fetch_add(1);
    mAsyncState = frames->mAsyncState;
    mFrame = frames->takeFreeSlot();
}

TheoraTexture::FrameReadItem::~FrameReadItem()
{
    // Let go of the state before the owner may see no pending reads, so the
    // last reference (and with it the textures) goes on the main thread.
    auto* frames = dynamic_cast<FrameStream*>(mFrameStream.ptr());
    mAsyncState = nullptr;
    mFrameStream = nullptr;
    // The pointer still holds after both references are gone, because stop keeps the texture's own
    // reference until this count reads zero. Nothing of the stream may be touched after this line.
    if (frames)
        frames->mPendingReads.fetch_sub(1);
}

// Runs on a worker: reads one packet, copies picture and timing into the slot claimed by the
// constructor, and announces the slot to the stream.
void TheoraTexture::FrameReadItem::execute()
{
    auto* frames = static_cast<FrameStream*>(mFrameStream.ptr());
    OggTheoraDecoder* decoder = mAsyncState.isNull() ? nullptr : mAsyncState->getTheora();
    if (!mFrame || !decoder)
        return;
    OggTheoraFrame* packet = nullptr;
    if (decoder->read(&packet, 1) != 1 || !packet)
    {
        // No packet came, so the claimed slot goes back unused. Without onArrival nothing enters
        // the buffer, and the flag lets refresh recognise the end.
        mFrame->mBusy.store(false);
        frames->mSourceExhausted.store(true);
        return;
    }
    const std::uint32_t width = decoder->getFrameWidth();
    const std::uint32_t height = decoder->getFrameHeight();
    // The packet must hold the whole picture, 640 x 480 x 4 = 1228800 bytes for example. The
    // product is taken in 64 bits, since 32768 x 32768 x 4 would wrap to 0 in 32. If a test fails,
    // the slot keeps its old pixels but still travels on with the new number and time.
    if (mFrame->mLockedRect && mFrame->mLockedRect->bits &&
        packet->size >= std::uint64_t(width) * height * kTheoraBytesPerPixel)
        copyPicture(reinterpret_cast<const std::uint8_t*>(packet->data), width, height,
                    mFrame->mLockedRect->bits, std::uint32_t(mFrame->mLockedRect->pitch),
                    std::uint32_t(mFrame->mTexture->getWidth()),
                    std::uint32_t(mFrame->mTexture->getHeight()));
    mFrame->mFrameNumber = packet->mFrameNumber;
    mFrame->mFrameTime = packet->mFrameTime;
    mFrame->mFrameDuration = packet->mFrameDuration;
    // The packet goes back to the decoder here, so pixels and timing have to be copied out before.
    decoder->reusePacket(packet);
    // Comes last: from here on refresh may read the slot on the main thread.
    frames->onArrival(mFrame);
}

void TheoraTexture::copyPicture(const std::uint8_t* source, std::uint32_t pictureWidth,
                                std::uint32_t pictureHeight, std::uint8_t* dest, std::uint32_t destPitch,
                                std::uint32_t textureWidth, std::uint32_t textureHeight)
{
    const std::uint32_t sourcePitch = pictureWidth * kTheoraBytesPerPixel;
    const std::uint32_t columns = std::min(pictureWidth, textureWidth);
    const std::uint32_t rows = std::min(pictureHeight, textureHeight);
    const std::uint32_t copyWidth = columns * kTheoraBytesPerPixel;
    // Equal pitches and no cropped rows leave both pictures laid out alike in memory, so one block
    // copy does. Otherwise the rows are copied singly, each side moving by its own pitch.
    if (destPitch == sourcePitch && rows == pictureHeight)
    {
        std::memcpy(dest, source, std::size_t(pictureHeight) * sourcePitch);
        return;
    }
    // Centre on whole pixels, so an odd difference keeps the channels in place.
    source += std::size_t((pictureHeight - rows) / 2) * sourcePitch;
    // For a picture 645 pixels wide and a texture of 640, 5 / 2 = 2 pixels or 8 bytes are skipped
    // on the left, and each row copies 2560 bytes. When the texture is the larger one both offsets
    // are 0 and the picture lies at its top left.
    source += std::size_t((pictureWidth - columns) / 2) * kTheoraBytesPerPixel;
    for (std::uint32_t row = 0; row < rows; ++row)
    {
        std::memcpy(dest, source, copyWidth);
        source += sourcePitch;
        dest += destPitch;
    }
}

// ---------------------------------------------------------------------------
// The texture

namespace
{
/// The clock of a video with sound: the sound's play cursor.
class SoundClock final : public TheoraTexture::Clock
{
public:
    // Held weakly, because the sound can be deleted elsewhere. Without it the clock reads 0 and
    // counts as neither started nor paused, so isPlaying turns false.
    explicit SoundClock(SFXSound* sound) : mSound(sound) {}
    std::uint32_t getPosition() override
    {
        SFXSound* sound = mSound.getPointer();
        return sound ? sound->getPositionMs() : 0u;
    }
    void start() override
    {
        if (SFXSound* sound = mSound.getPointer())
            sound->play();
    }
    void pause() override
    {
        if (SFXSound* sound = mSound.getPointer())
            sound->pause();
    }
    void reset() override
    {
        if (SFXSound* sound = mSound.getPointer())
            sound->stop(0.0f);
    }
    bool isStarted() const override
    {
        SFXSound* sound = mSound.getPointer();
        return sound && !sound->isStopped();
    }
    bool isPaused() const override
    {
        SFXSound* sound = mSound.getPointer();
        return sound && sound->isPaused();
    }

private:
    WeakRefPtr<SFXSound> mSound;
};
} // namespace

TheoraTexture::TheoraTexture(std::unique_ptr<Clock> clock)
    : mClock(clock ? std::move(clock) : std::make_unique<TimerClock<RealMSTimer>>())
{
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&TheoraTexture::onTextureEvent>(this), 0.5f);
}

TheoraTexture::~TheoraTexture()
{
    // Must name the same method and object as the subscription. It goes first, so no texture event
    // arrives while the rest is torn down.
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&TheoraTexture::onTextureEvent>(this));
    // Deletes the sound before the description it was created with is deleted below.
    stop();
    // Gone already when the simulation shut down first.
    if (SFXDescription* own = mOwnDescription.getPointer())
        own->deleteObject();
}

SFXSound* TheoraTexture::getSound() const
{
    return mSound.getPointer();
}

// Each early return leaves mSoundClock empty, so clock() falls back to mClock and the video runs
// silent.
void TheoraTexture::createSound(const String& path)
{
    // A second stream on the same file: sound and picture are read at their own pace and must not
    // share a read position.
    FileStream* file = FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read);
    if (!file)
        return;
    SFXStreamRef stream(SFXVorbisStream::create(file));
    if (!stream)
    {
        Con::errorLine("TheoraTexture - could not create Vorbis stream for '%s'", path.c_str());
        return;
    }
    // Whole kilohertz only: 44100 samples per second prints as 44.
    Con::printLine("   - Vorbis: %i channels, %i kHz", int(stream->getFormat().getChannels()),
                   int(stream->getFormat().getSamplesPerSecond() / 1000));
    SFXDescription* description = mDescription.getPointer();
    if (!description)
    {
        // The description made for an earlier file is used again, so at most one is made while it
        // lives.
        description = mOwnDescription.getPointer();
        if (!description)
        {
            description = new SFXDescription;
            description->mIsStreaming = true;
            if (!description->addToSim())
            {
                // It never joined the simulation, so it is deleted directly and not through
                // deleteObject.
                delete description;
                return;
            }
            mOwnDescription = description;
        }
        // Remembered as if the caller had given it: when play reopens the file it passes this one
        // to setFile, where mIsStreaming set above satisfies the streaming check.
        mDescription = description;
    }
    SFXSound* sound = SFXSound::_create(stream, description);
    if (!sound)
        return;
    mSound = sound;
    mSoundClock = std::make_unique<SoundClock>(sound);
}

void TheoraTexture::deleteSound()
{
    // With the sound clock gone, clock() returns mClock again.
    mSoundClock.reset();
    if (SFXSound* sound = mSound.getPointer())
        sound->deleteObject();
    mSound = nullptr;
}

bool TheoraTexture::setFile(const String& path, SFXDescription* description)
{
    // Comes before every check, so a refused call has closed the old video as well. path may be
    // mFilename itself, when play calls; stop leaves that string alone.
    stop();
    if (path.isEmpty())
        return true;
    if (description && !description->mIsStreaming)
    {
        Con::errorLine("TheoraTexture::setFile - Not a streaming SFXDescription");
        return false;
    }
    mDescription = description;

    FileStream* file = FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read);
    if (!file)
    {
        Con::errorLine("TheoraTexture::setFile - Theora file '%s' not found.", path.c_str());
        return false;
    }
    Con::printLine("TheoraTexture - Loading file '%s'", path.c_str());

    ThreadSafeRef<OggContainerReader> reader(new OggContainerReader(file));
    reader->registerDecoder<OggTheoraDecoder>();
    if (!reader->init())
    {
        Con::errorLine("TheoraTexture - Failed to initialize OGG stream");
        return false;
    }
    // Stored only once the container has opened: the failures above keep the former name, while a
    // file without a Theora track still leaves its own.
    mFilename = path;

    mAsyncState = new AsyncState(reader, description ? description->mIsLooping : false);
    OggTheoraDecoder* theora = mAsyncState->getTheora();
    if (!theora)
    {
        Con::errorLine("TheoraTexture - '%s' is not a Theora file", path.c_str());
        // Dropping the state keeps a rule the other methods lean on: a non-null mAsyncState has
        // both a decoder and a frame stream.
        mAsyncState = nullptr;
        return false;
    }
    Con::printLine("   - Theora: %ix%i pixels, %.02f fps, %s format", int(theora->getFrameWidth()),
                   int(theora->getFrameHeight()), double(theora->getFramesPerSecond()),
                   theoraPixelFormatName(theora->getDecoderPixelFormat()));
    // Set before the stream starts, so that the first packet already has the row length
    // copyPicture assumes, 640 x 4 = 2560 bytes for a width of 640.
    theora->setPacketFormat(GFXFormatR8G8B8A8, theora->getFrameWidth() * kTheoraBytesPerPixel);

    createSound(path);
    mAsyncState->getFrameStream()->start();
    return true;
}

void TheoraTexture::play()
{
    // Still false between play and the first frame. A repeated call in that time keeps the queue
    // and only starts the clock again.
    if (isPlaying())
        return;
    if (mAsyncState.isNull() && !setFile(mFilename, mDescription.getPointer()))
        return;
    // The queue keeps the clock pointer it gets here, so the sound must exist by now; setFile has
    // seen to that. With room for one span, a new frame is taken only when the shown one has run
    // out. The end limit 0 means none.
    if (!mPlaybackQueue)
        mPlaybackQueue =
            std::make_unique<FramePlaybackQueue<TheoraTextureFrame*>>(1, clock(), this, true, 0.0f);
    clock()->start();
    mIsPaused = false;
}

void TheoraTexture::pause()
{
    clock()->pause();
    // Also read by onTextureEvent, which must not restart a clock that was paused on request.
    mIsPaused = true;
}

// Polls, because the count falls in the item's destructor. Zero therefore also means that the item
// has let go of its references.
void TheoraTexture::waitForPendingReads()
{
    // At most one decode is in flight once the stream stops asking.
    if (FrameStream* stream = mAsyncState.isNull() ? nullptr : mAsyncState->getFrameStream())
        while (stream->getPendingReads() != 0)
            Platform::sleep(1);
}

// Also runs with nothing open, as setFile calls it first. Asking ends, then the running decode
// ends, and only then are the objects it uses released.
void TheoraTexture::stop()
{
    if (!mAsyncState.isNull())
    {
        if (FrameStream* stream = mAsyncState->getFrameStream())
            stream->stop();
        waitForPendingReads();
    }
    // Holds a raw pointer to the clock, so it goes before deleteSound destroys the sound clock.
    mPlaybackQueue.reset();
    mLastFrameNumber = 0;
    mNumDroppedFrames = 0;
    // Points into the stream's ring, which may die with the state on the next line.
    mCurrentFrame = nullptr;
    mAsyncState = nullptr;
    mIsPaused = false;
    mClock->reset();
    deleteSound();
}

bool TheoraTexture::isPlaying() const
{
    // A started clock is not enough: until refresh has delivered a first frame there is no picture
    // to call playing.
    if (mAsyncState.isNull() || !mCurrentFrame)
        return false;
    return clock()->isStarted() && !clock()->isPaused();
}

GFXTexHandle TheoraTexture::getTexture() const
{
    return mCurrentFrame ? mCurrentFrame->mTexture : GFXTexHandle();
}

std::uint32_t TheoraTexture::getWidth() const
{
    return mAsyncState.isNull() ? 0 : mAsyncState->getTheora()->getFrameWidth();
}

std::uint32_t TheoraTexture::getHeight() const
{
    return mAsyncState.isNull() ? 0 : mAsyncState->getTheora()->getFrameHeight();
}

void TheoraTexture::write(TheoraTextureFrame* const* frames, std::uint32_t count)
{
    if (count == 0)
        return;
    // Called from the queue's submit. refresh clears mBusy only afterwards, so the slot passes
    // from busy to on screen with no gap in which it looks free.
    mCurrentFrame = frames[count - 1];
    if (!mAsyncState.isNull())
        mAsyncState->getFrameStream()->setCurrentFrame(mCurrentFrame);
}

void TheoraTexture::refresh()
{
    if (mAsyncState.isNull() || !mPlaybackQueue)
        return;
    // Stopping below drops the state: keep it for the length of the call.
    ThreadSafeRef<AsyncState> state = mAsyncState;
    FrameStream* stream = state->getFrameStream();
    // The decoder reads this stored copy from its worker, so the clock itself is asked on the main
    // thread only.
    state->setCurrentTime(clock()->getPosition());

    bool consumed = false;
    // With frames of 40 ms and frame 0 on screen, a call at 30 takes nothing. A call at 130
    // releases frame 0, drops frames 1 and 2, which end at 80 and 120, shows frame 3 and stops, as
    // that one lasts until 160.
    while (mPlaybackQueue->needsElement())
    {
        // The shown slot may leave the screen in this pass and be decoded into next, so it is
        // locked again while mCurrentFrame still points to it.
        if (mCurrentFrame && !mCurrentFrame->mLockedRect)
            mCurrentFrame->mLockedRect = mCurrentFrame->mTexture->lock(0);
        TheoraTextureFrame* frame = nullptr;
        // Nothing decoded yet: the present frame stays on screen.
        if (stream->read(&frame, 1) == 0)
            break;
        // Seconds become milliseconds, 1.5 to 1500. The marker for an unknown time is tested on
        // the unscaled value, because the largest float times 1000 is infinity and would not equal
        // Continue.
        float start = frame->mFrameTime * 1000.0f;
        if (frame->mFrameTime == std::numeric_limits<float>::max())
            start = FramePlaybackQueue<TheoraTextureFrame*>::Continue;
        (void)mPlaybackQueue->submit(frame, frame->mFrameDuration * 1000.0f, start);
        // Shown or dropped, refresh is done with the slot: decoding may reuse
        // it unless it is now on screen.
        frame->mBusy.store(false);
        // A gap in the numbers is what the decoder skipped. The first frame
        // is number 0: it follows nothing and counts no gap.
        if (frame->mFrameNumber > mLastFrameNumber + 1)
            mNumDroppedFrames += frame->mFrameNumber - mLastFrameNumber - 1;
        // Late frames pass here too, so those the queue drops are not counted as gaps. With 4
        // stored and 7 arriving, 7 - 4 - 1 = 2 was added above.
        mLastFrameNumber = frame->mFrameNumber;
        consumed = true;
    }
    // Unlocks the slot now on screen so that it can be drawn, whether it is new or was locked
    // again above for a read that gave nothing.
    if (mCurrentFrame && mCurrentFrame->mLockedRect)
    {
        mCurrentFrame->mTexture->unlock(0);
        mCurrentFrame->mLockedRect = nullptr;
    }

    // The end shows only once every decoded frame has been taken.
    const bool sourceDone = state->isAtEnd() || stream->isSourceExhausted();
    // A call that took a frame never stops, so the caller can still fetch that frame's texture.
    if (sourceDone && !consumed && stream->getNumBufferedElements() == 0 && stream->getPendingReads() == 0)
        stop();
}

void TheoraTexture::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    if (code == GFXTextureManager::GFXZombify)
    {
        mCurrentFrame = nullptr;
        if (mAsyncState.isNull())
            return;
        mAsyncState->getFrameStream()->setCurrentFrame(nullptr);
        // Running decodes write into locked textures: let them finish first.
        waitForPendingReads();
        mAsyncState->getFrameStream()->unlockAll();
        // mIsPaused is left as it was, so the resurrect branch can tell this pause from one the
        // owner asked for.
        clock()->pause();
    }
    else if (code == GFXTextureManager::GFXResurrect)
    {
        if (mAsyncState.isNull())
            return;
        // The slots need their locked memory back before the clock runs and frames are wanted
        // again.
        mAsyncState->getFrameStream()->lockAll();
        if (!mIsPaused)
            clock()->start();
    }
}
