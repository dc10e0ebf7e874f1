// SFXVoice: one playing instance of a device buffer. Only what buffers and
// devices rely on exists so far: the buffer it plays (held weakly), the
// sample position its stream started at, its play position, the handler of
// its buffer's status changes and the process-wide created and destroyed
// signals.
//
// Contract: created and destroyed on the main thread; getPosition is also
// read by the sound update thread. A streamed buffer holds its one voice by
// a counted reference; the voice never keeps its buffer alive.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "sfx/sfxBuffer.h"

class SFXVoice : public StrongRefBase
{
public:
    explicit SFXVoice(SFXBuffer* buffer);
    /// Fires destroyedSignal and leaves the buffer's status signal.
    ~SFXVoice() override;
    SFXVoice(const SFXVoice&) = delete;
    SFXVoice& operator=(const SFXVoice&) = delete;

    /// Null once the buffer is gone.
    SFXBuffer* getBuffer() const { return mBuffer.getPointer(); }
    /// The sample position the voice started its stream at.
    std::uint32_t getOffset() const { return mOffset; }
    /// Samples played since the stream started at getOffset; any thread.
    virtual std::uint32_t getPosition() const = 0;

    /// Subscribed to the buffer's status signal by the device; runs on the
    /// thread that changes the status. Nothing to do at this level.
    virtual void _onBufferStatus(SFXBuffer* buffer, SFXBuffer::Status status);

    static Signal<void(SFXVoice*)> createdSignal;
    static Signal<void(SFXVoice*)> destroyedSignal;

protected:
    WeakRefPtr<SFXBuffer> mBuffer;
    std::uint32_t mOffset = 0;
};
