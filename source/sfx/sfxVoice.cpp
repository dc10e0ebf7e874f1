// The voice state machine, its positions and the restart of streamed sounds.
#include "sfx/sfxVoice.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "console/console.h"
#include "sfx/sfxAsyncStream.h"
#include "sfx/sfxInternal.h"

Signal<void(SFXVoice*)> SFXVoice::createdSignal;
Signal<void(SFXVoice*)> SFXVoice::destroyedSignal;

SFXVoice::SFXVoice(SFXBuffer* buffer) : mBuffer(buffer) {}

SFXVoice::~SFXVoice()
{
    // Listeners are told first, while the voice still has its buffer. The unsubscribe then keeps
    // the buffer from calling a deleted voice; a buffer that is already gone needs none.
    destroyedSignal.notify(this);
    if (SFXBuffer* buffer = mBuffer.getPointer())
        buffer->unsubscribeStatus(
            SFXBuffer::StatusSignal::DelegateSig::fromMethod<&SFXVoice::_onBufferStatus>(this));
}

// An atomic compare and exchange: of several threads leaving the same status only one succeeds,
// and a false result leaves the status untouched.
bool SFXVoice::takeStatus(SFXStatus from, SFXStatus to)
{
    std::uint32_t expected = static_cast<std::uint32_t>(from);
    return mStatus.compare_exchange_strong(expected, static_cast<std::uint32_t>(to));
}

std::uint32_t SFXVoice::getSampleCount() const
{
    const SFXBuffer* buffer = mBuffer.getPointer();
    if (!buffer)
        return 0;
    // The duration is in milliseconds and the product needs 64 bits: 100000 ms at 48000 Hz gives
    // 4800000000, beyond 32 bits, before the division brings it to 4800000 samples.
    const std::uint64_t samples =
        std::uint64_t(buffer->getDuration()) * buffer->getFormat().getSamplesPerSecond() / 1000u;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(samples, 0xFFFFFFFFu));
}

// ---------------------------------------------------------------------------
// Transitions

bool SFXVoice::transition(std::initializer_list<SFXStatus> from, SFXStatus to, void (SFXVoice::*output)())
{
    for (SFXStatus status : from)
    {
        // SFXStatusTransition acts as a lock: whoever swaps it in owns the voice while output
        // runs, and other threads' attempts fail until the final status is set.
        if (takeStatus(status, SFXStatusTransition))
        {
            (this->*output)();
            takeStatus(SFXStatusTransition, to);
            return true;
        }
    }
    // Reached when the status is not in the list or another thread holds the transition. Callers
    // that must succeed read the status again and retry.
    return false;
}

void SFXVoice::stopAtEnd()
{
    _stop();
    // Without this, a later position would still include the start sample of the last seek.
    mOffset.store(0);
}

SFXStatus SFXVoice::play(bool)
{
    SFXBuffer* buffer = mBuffer.getPointer();
    if (!buffer)
        return SFXStatusStopped;
    // A stopped stream starts over with a fresh reader at sample 0. A paused one skips this and
    // resumes where it was.
    if (buffer->isStreaming() && getStatusWord() == SFXStatusStopped)
        _resetStream(0, true);
    if (getStatusWord() == SFXStatusPlaying)
        return SFXStatusPlaying;

    const std::initializer_list<SFXStatus> startable = {SFXStatusNull, SFXStatusStopped, SFXStatusPaused};
    for (;;)
    {
        if (getStatusWord() == SFXStatusBlocked)
            return SFXStatusBlocked;
        if (buffer->getStatus() != SFXBuffer::Ready)
        {
            // Decided while the status holds still: turning Ready between
            // the look and the wait, the buffer would find the voice not yet
            // waiting, and it would wait for ever.
            const std::unique_lock<std::recursive_mutex> hold = buffer->holdStatus();
            // The first look was made without the hold, so the status is checked again before the
            // voice commits to waiting for Ready.
            if (buffer->getStatus() != SFXBuffer::Ready)
                for (SFXStatus from : startable)
                    if (takeStatus(from, SFXStatusBlocked))
                        return SFXStatusBlocked;
        }
        // The hold has been released by now, so _play does not run under the buffer's status lock.
        if (transition(startable, SFXStatusPlaying, &SFXVoice::_play))
            return SFXStatusPlaying;
        // Another play call or the buffer's Ready event may have started the voice in the
        // meantime, which counts as success.
        if (getStatusWord() == SFXStatusPlaying)
            return SFXStatusPlaying;
        // Another thread is carrying out a transition.
        std::this_thread::yield();
    }
}

SFXStatus SFXVoice::stop()
{
    for (;;)
    {
        const SFXStatus status = getStatusWord();
        if (status == SFXStatusStopped || status == SFXStatusNull)
            return status;
        // Blocked is included so that a voice waiting for data can be stopped; a later Ready then
        // finds it Stopped and does not start it.
        if (transition({SFXStatusPlaying, SFXStatusPaused, SFXStatusBlocked}, SFXStatusStopped,
                       &SFXVoice::_stop))
            return SFXStatusStopped;
        std::this_thread::yield();
    }
}

SFXStatus SFXVoice::pause()
{
    for (;;)
    {
        const SFXStatus status = getStatusWord();
        if (status == SFXStatusPaused || status == SFXStatusNull || status == SFXStatusStopped)
            return status;
        // A Blocked voice becomes Paused, so the arrival of data no longer starts it; that takes
        // another play call.
        if (transition({SFXStatusPlaying, SFXStatusBlocked}, SFXStatusPaused, &SFXVoice::_pause))
            return SFXStatusPaused;
        std::this_thread::yield();
    }
}

void SFXVoice::_onBufferStatus(SFXBuffer*, SFXBuffer::Status status)
{
    // Each event acts from one status only, so a late one does no harm: Ready leaves a paused or
    // stopped voice alone, and Starved or Finished affects only a playing one.
    switch (status)
    {
    case SFXBuffer::Ready:
        transition({SFXStatusBlocked}, SFXStatusPlaying, &SFXVoice::_play);
        break;
    case SFXBuffer::Starved:
        // The output is merely paused, so the next Ready can carry on from the same place through
        // _play.
        transition({SFXStatusPlaying}, SFXStatusBlocked, &SFXVoice::_pause);
        break;
    case SFXBuffer::Finished:
        transition({SFXStatusPlaying}, SFXStatusStopped, &SFXVoice::stopAtEnd);
        break;
    default:
        break;
    }
}

SFXStatus SFXVoice::getStatus()
{
    const SFXBuffer* buffer = mBuffer.getPointer();
    if (!buffer)
        return SFXStatusStopped;
    // Only Playing may become Stopped here: a transition another thread is
    // carrying out is never overwritten.
    if (getStatusWord() == SFXStatusPlaying && !buffer->isStreaming() && _deviceStatus() == SFXStatusStopped)
        takeStatus(SFXStatusPlaying, SFXStatusStopped);
    return getStatusWord();
}

// ---------------------------------------------------------------------------
// Positions

std::uint32_t SFXVoice::getPosition()
{
    if (getStatus() == SFXStatusStopped)
        return 0;
    const SFXBuffer* buffer = mBuffer.getPointer();
    const std::uint64_t total = getSampleCount();
    // The device counts from where the current stream began, and mOffset holds that start: after a
    // seek to 48000, a device count of 1000 means sample 49000.
    const std::uint64_t position = std::uint64_t(_tellSample()) + mOffset.load();
    // A looping count keeps growing and is wrapped: 250 in a sound of 100 samples gives 50.
    // Otherwise it is capped at the length.
    if (buffer && buffer->isLooping())
        return total ? static_cast<std::uint32_t>(position % total) : 0u;
    return static_cast<std::uint32_t>(std::min(position, total));
}

void SFXVoice::setPosition(std::uint32_t sample)
{
    SFXBuffer* buffer = mBuffer.getPointer();
    if (!buffer)
        return;
    // By the sample count itself: a seek to the last sample must stay there.
    const std::uint32_t total = getSampleCount();
    // Positions wrap: with 1000 samples, 999 stays, 1000 becomes 0 and 2500 becomes 500. An
    // unknown length gives 0.
    const std::uint32_t position = total ? sample % total : 0u;
    if (position == getPosition())
        return;
    if (!buffer->isStreaming())
    {
        _seekSample(position);
        return;
    }

    SFXStatus old = SFXStatusNull;
    for (;;)
    {
        old = getStatusWord();
        // Takes the voice from whatever settled status it has, so play, stop, pause and buffer
        // events cannot act while the stream is being replaced.
        if (old != SFXStatusTransition && takeStatus(old, SFXStatusTransition))
            break;
        std::this_thread::yield();
    }
    _resetStream(position, false);
    // The new reader must fill before sound can go on, so a playing voice waits as Blocked for
    // Ready. Other statuses are put back as they were.
    setStatusWord(old == SFXStatusPlaying ? SFXStatusBlocked : old);
    // Woken only now, which is why _resetStream was given false: a Ready arriving during the
    // transition would not find the voice Blocked and would be ignored.
    SFXInternal::wakeUpdateThread();
}

void SFXVoice::_resetStream(std::uint32_t sample, bool triggerUpdate)
{
    SFXBuffer* buffer = mBuffer.getPointer();
    if (!buffer)
        return;
    const SFXBuffer::StreamStateRef old = buffer->getStreamState();
    // A buffer without stream state gives a null source and so a null clone, and leaves through
    // the error below before old is dereferenced.
    SFXStream* source = old.isNull() ? nullptr : old->stream->getSourceStream().ptr();
    SFXStreamRef clone(source ? source->clone() : nullptr);
    if (clone.isNull())
    {
        Con::errorLine("SFXVoice::_resetStream - could not clone SFXStream");
        return;
    }
    // Both failure checks come before anything is changed, so the old stream and offset stay in
    // use.
    auto* positionable = dynamic_cast<IPositionable<std::uint32_t>*>(clone.ptr());
    if (!positionable)
    {
        Con::errorLine("SFXVoice::_resetStream - could not seek in SFXStream");
        return;
    }

    const SFXFormat& format = buffer->getFormat();
    const std::uint32_t bytesPerSample = format.getBytesPerSample();
    // The stream is positioned in bytes: sample 1000 at 4 bytes per sample is byte 4000. The
    // product is capped at the 32-bit limit instead of wrapping.
    positionable->setPosition(static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t(sample) * bytesPerSample, 0xFFFFFFFFu)));

    const SFXInternal::SFXAsyncStream& oldReader = *old->stream;
    std::uint64_t packetSeconds = 1;
    // Recovers the packet length in whole seconds from its byte size: 705600 bytes at 4 bytes per
    // sample and 44100 Hz are 176400 samples, or 4 seconds. Lengths under a second come out as 0
    // and are raised to 1 below.
    if (bytesPerSample && format.getSamplesPerSecond())
        packetSeconds = std::uint64_t(oldReader.getPacketSize()) / bytesPerSample * 1000u /
                        format.getSamplesPerSecond() / 1000u;
    auto* reader = new SFXInternal::SFXAsyncStream(
        clone, true, static_cast<std::uint32_t>(std::clamp<std::uint64_t>(packetSeconds, 1, 0xFFFFu)),
        oldReader.getMaxBufferedElements(), oldReader.isLooping());
    reader->setAppendSilence(oldReader.getAppendSilence());
    const SFXBuffer::StreamStateRef state(new SFXBuffer::StreamState(reader));
    reader->start();

    // Stored before the new state is handed over, so positions are already counted from the new
    // start.
    mOffset.store(sample);
    buffer->setStreamState(state);
    // The old reader is stopped only after the buffer has its replacement; the local reference
    // keeps it reachable until then.
    old->stream->stop();
    if (triggerUpdate)
        SFXInternal::wakeUpdateThread();
}
