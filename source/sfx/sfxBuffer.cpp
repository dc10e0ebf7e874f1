// Loading, streaming and retiring of device buffers, and the playback queue
// of streamed ones.
#include "sfx/sfxBuffer.h"

#include <algorithm>

#include "console/console.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxVoice.h"

using SFXInternal::SFXPlaybackQueue;
using SFXInternal::SFXStreamPacket;

// Moves sound data from an asynchronous packet stream into a device buffer and decides when that
// buffer may be deleted. load puts the buffer on the update list and starts the stream; each
// update then takes arrived packets and passes them to write. A whole buffer is done at its last
// packet, while a streamed one feeds a playback queue that compares samples submitted with its
// voice's position. destroySelf and update may run on different threads, so an atomic flag settles
// which of them disposes of the buffer.
Signal<void(SFXBuffer*)> SFXBuffer::destroyedSignal;

namespace
{
/// Samples in the buffer's whole duration, in 64 bits. The rate is not cut
/// to whole samples a millisecond first: 44 for 44.1 kHz would put a 10 s
/// stream's end 1000 samples early, and the flush at its end would drop the
/// last 23 ms still to be heard.
std::uint64_t samplesOfDuration(const SFXBuffer& buffer)
{
    // 10000 ms at 44100 Hz gives 441000. A 32-bit product would overflow after about 97 seconds at
    // that rate.
    return std::uint64_t(buffer.getDuration()) * buffer.getFormat().getSamplesPerSecond() / 1000u;
}

std::uint32_t clampToU32(std::uint64_t samples)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(samples, 0xFFFFFFFFu));
}
} // namespace

SFXPlaybackQueue::SFXPlaybackQueue(SFXBuffer* buffer, SFXVoice* voice, bool looping)
    : mLooping(looping), mVoice(voice), mBuffer(buffer)
{
    if (!looping)
    {
        // The end is counted from where the voice starts: 441000 samples with an offset of 176400
        // leave 264600. An offset at or past the end gives 0.
        const std::uint64_t total = samplesOfDuration(*buffer);
        const std::uint64_t offset = voice->getOffset();
        mTotalSamples = clampToU32(total > offset ? total - offset : 0);
    }
}

std::uint32_t SFXPlaybackQueue::currentPosition()
{
    const std::uint32_t position = mVoice->_tellSample();
    // mLastPosition keeps its old value here, so later calls go on reporting the full duration
    // until the voice reaches that position again.
    if (position < mLastPosition)
    {
        if (SFXBuffer* buffer = mVoice->getBuffer())
            return clampToU32(samplesOfDuration(*buffer));
    }
    mLastPosition = position;
    return position;
}

bool SFXPlaybackQueue::isAtEnd()
{
    // Both tests are needed: the position alone can report the full duration after a jump back,
    // while samples are still to be queued.
    return !mLooping && currentPosition() >= mTotalSamples && mQueuedSamples >= mTotalSamples;
}

bool SFXPlaybackQueue::needPacket()
{
    if (isAtEnd())
        return false;
    if (mCount < Capacity)
        return true;
    const std::uint32_t position = currentPosition();
    // With entries ending at 44100, 88200 and 132300, position 50000 retires just the first.
    // Entries are retired only when the ring is full, so the count may include packets already
    // played.
    while (mCount > 0 && position >= mEntries[mReadIndex].endSample)
    {
        mReadIndex = (mReadIndex + 1) % Capacity;
        --mCount;
    }
    return mCount < Capacity;
}

// Call only after needPacket returned true: room is not checked here, and a fourth entry would
// overwrite the oldest.
void SFXPlaybackQueue::submit(SFXStreamPacket* packet, std::uint32_t samples)
{
    mEntries[mWriteIndex] = Entry{mQueuedSamples, mQueuedSamples + samples};
    mWriteIndex = (mWriteIndex + 1) % Capacity;
    ++mCount;
    mBuffer->write(&packet, 1);
    ++mSubmittedPackets;
    mQueuedSamples += samples;
}

SFXBuffer::SFXBuffer(const SFXStreamRef& stream, SFXDescription* description, bool createStreamState)
{
    if (SFXStream* source = stream.ptr())
    {
        mFormat = source->getFormat();
        mDuration = source->getDuration();
    }
    mIsStreaming = description->mIsStreaming;
    mIsUnique = mIsStreaming;
    mIsLooping = description->mIsLooping;
    if (createStreamState)
    {
        // A zero or negative setting becomes 1; cast unchanged, a negative one would turn into a
        // huge unsigned count.
        const auto packetSeconds = static_cast<std::uint32_t>(std::max(description->mStreamPacketSize, 1));
        const auto readAhead = static_cast<std::uint32_t>(std::max(description->mStreamReadAhead, 1));
        // A whole buffer is read without looping even if its sound loops, because update waits for
        // a packet marked last.
        mStreamState = new StreamState(new SFXInternal::SFXAsyncStream(
            stream, mIsStreaming, packetSeconds, readAhead, mIsStreaming && mIsLooping));
        if (!mStreamState->stream->isValid())
            Con::errorLine("SFXBuffer - cannot read the stream in packets (format %u bits, %u Hz)",
                           unsigned(mFormat.getBitsPerSample()), unsigned(mFormat.getSamplesPerSecond()));
    }
}

SFXBuffer::~SFXBuffer()
{
    destroyedSignal.notify(this);
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusLock);
        mStatusChanged.removeAll();
    }
    mUniqueVoicePointer.store(nullptr);
    mUniqueVoice = nullptr;
    mStreamState = StreamStateRef();
}

bool SFXBuffer::isValid() const
{
    const StreamStateRef state = mStreamState;
    return state.isNull() || state->stream->isValid();
}

void SFXBuffer::setUniqueVoice(SFXVoice* voice)
{
    mUniqueVoice = voice;
    mUniqueVoicePointer.store(voice);
}

void SFXBuffer::setStatus(Status status)
{
    // Setting the same status again notifies nobody, so update can set Ready for every packet it
    // submits.
    if (status == mStatus.load())
        return;
    std::lock_guard<std::recursive_mutex> lock(mStatusLock);
    mStatusChanged.notify(this, status);
    mStatus.store(status);
}

void SFXBuffer::subscribeStatus(const StatusSignal::DelegateSig& handler, float order)
{
    std::lock_guard<std::recursive_mutex> lock(mStatusLock);
    mStatusChanged.subscribe(handler, order);
}

void SFXBuffer::unsubscribeStatus(const StatusSignal::DelegateSig& handler)
{
    std::lock_guard<std::recursive_mutex> lock(mStatusLock);
    mStatusChanged.removeDelegate(handler);
}

void SFXBuffer::load()
{
    if (getStatus() != Unloaded)
        return;
    setStatus(Loading);
    const StreamStateRef state = mStreamState;
    if (state.isNull())
        return;
    // Cleared before the list can poll the buffer; otherwise an update finishing early would find
    // the flag set and take it for a destroySelf.
    mOffUpdateList.store(false);
    SFXInternal::getUpdateList()->add(this);
    state->stream->start();
}

void SFXBuffer::destroySelf()
{
    mIsDead.store(true);
    // Whoever claims the flag first decides: a buffer that is not polled
    // goes now, a polled one is retired by its next update.
    if (mOffUpdateList.exchange(true))
        delete this;
    else
        SFXInternal::wakeUpdateThread();
}

bool SFXBuffer::leaveUpdateList()
{
    return mOffUpdateList.exchange(true);
}

void SFXBuffer::retire()
{
    const StreamStateRef state = mStreamState;
    if (!state.isNull())
        state->stream->stop();
    mStreamState = StreamStateRef();
    // Comes last: once the buffer is queued here it may be deleted, so no member may be touched
    // afterwards.
    SFXInternal::retiredBuffers().pushBack(this);
}

bool SFXBuffer::update()
{
    if (isDead())
    {
        retire();
        return false;
    }
    const StreamStateRef state = mStreamState;
    if (state.isNull())
        return true;
    // A finished stream waits for its voice to install a new reader.
    if (mIsStreaming && getStatus() == Finished && state->queue)
        return true;

    if (!mIsStreaming)
    {
        SFXStreamPacket* packet = nullptr;
        while (state->stream->read(&packet, 1) == 1)
        {
            // Read before write, which takes ownership of the packet and may free it.
            const bool last = packet->isLast;
            write(&packet, 1);
            if (last)
            {
                mStreamState = StreamStateRef();
                setStatus(Ready);
                // If destroySelf claimed the flag first, it left the deletion to this thread, so
                // the buffer is retired here. If this call comes first, a later destroySelf finds
                // the flag set and deletes the buffer itself.
                if (leaveUpdateList())
                    SFXInternal::retiredBuffers().pushBack(this);
                return false;
            }
        }
        return true;
    }

    SFXVoice* voice = getUniqueVoice();
    if (!state->queue && voice)
    {
        // A new queue counts from sample 0, so whatever the device still holds is dropped before
        // it is made.
        setStatus(Loading);
        flush();
        state->queue = new SFXPlaybackQueue(this, voice, mIsLooping);
    }
    if (SFXPlaybackQueue* queue = state->queue)
    {
        SFXStreamPacket* packet = nullptr;
        // Room is tested first, so a packet that does not fit stays in the stream.
        while (queue->needPacket() && state->stream->read(&packet, 1) == 1)
        {
            const std::uint32_t bytesPerSample = packet->format.getBytesPerSample();
            // Counts bytes read, not capacity: 88200 bytes read into a 176400-byte packet of
            // 4-byte samples count as 22050. The appended silence packet counts as 0.
            const std::uint32_t samples = bytesPerSample ? packet->actualSize / bytesPerSample : 0;
            queue->submit(packet, samples);
            setStatus(Ready);
        }
        if (getStatus() != Ready && queue->getCount() == 0)
            setStatus(Starved);
        else if (queue->isAtEnd())
        {
            setStatus(Finished);
            flush();
        }
    }
    return true;
}

SFXInternal::SFXWrapAroundBuffer::SFXWrapAroundBuffer(const SFXStreamRef& stream, SFXDescription* description)
    : SFXBuffer(stream, description, true)
{
    const StreamStateRef state = getStreamState();
    // One-second packets of 176400 bytes make a streamed ring of 529200.
    const std::uint64_t size = std::uint64_t(state->stream->getPacketSize()) * (isStreaming() ? 3u : 1u);
    mBufferSize = clampToU32(size);
    if (isStreaming() && !isLooping())
        state->stream->setAppendSilence(true);
}

void SFXInternal::SFXWrapAroundBuffer::write(SFXStreamPacket* const* packets, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SFXStreamPacket* packet = packets[i];
        // A buffer whose stream could not be sized has no ring to copy into.
        if (mBufferSize != 0)
        {
            const std::uint32_t offset = mWriteOffset.load() % mBufferSize;
            const std::uint32_t length = std::min(packet->size, mBufferSize);
            // In a 529200-byte ring, a 176400-byte packet at 352800 ends exactly at the ring's end
            // and is copied in one piece.
            if (offset + std::uint64_t(length) <= mBufferSize)
                copyData(offset, packet->data, length);
            else
            {
                const std::uint32_t first = mBufferSize - offset;
                copyData(offset, packet->data, first);
                copyData(0, packet->data + first, length - first);
            }
            // Advanced after the copy, so a thread reading the offset does not count bytes still
            // being copied.
            mWriteOffset.fetch_add(length);
        }
        SFXStreamPacket::destroy(packet);
    }
}
