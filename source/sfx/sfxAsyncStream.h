// Asynchronous reading of sound streams: packets of sample bytes read ahead
// by work items of the sound pool, one packet at a time and a fixed number
// ahead, handed to the consumer by a read that never waits. The stream
// marks the last packet, pads a short final read with silence, wraps a
// looping source back to its start and may append one packet of silence.
//
// Contract: at most one read item per stream is queued or running, so the
// request state is changed by one thread at a time. The stream is shared
// through ThreadSafeRef by its owner and the read item in flight. Whoever
// holds a packet owns it; packets still buffered go with the stream. A
// stream whose packets could not be sized (no whole bytes per sample, no
// rate, a whole source of unknown size, an incremental packet above
// MaxPacketBytes) is not valid and never reads.
#pragma once

#include <cstdint>

#include "gfx/video/asyncBufferedStream.h"
#include "sfx/sfxStream.h"

namespace SFXInternal
{
/// One allocation: this header, then size data bytes.
struct SFXStreamPacket
{
    bool ownsData = false;
    std::uint8_t* data = nullptr;
    /// Capacity in bytes.
    std::uint32_t size = 0;
    /// Running number within the stream, from 0.
    std::uint32_t index = 0;
    /// Bytes read from the source into it.
    std::uint32_t actualSize = 0;
    bool isLast = false;
    SFXFormat format;

    /// Zero-filled; null when the memory is not there.
    static SFXStreamPacket* create(std::uint32_t size);
    /// The same, its data left as it is, for a reader that fills it all.
    static SFXStreamPacket* createForRead(std::uint32_t size);
    /// Keeps the memory for a later packet of the same size (up to a
    /// fixed total), frees it otherwise. Any thread.
    static void destroy(SFXStreamPacket* packet);
};

class SFXAsyncStream : public AsyncBufferedInputStream<SFXStreamPacket*, SFXStreamRef>
{
    using Parent = AsyncBufferedInputStream<SFXStreamPacket*, SFXStreamRef>;

public:
    /// incremental: packets of packetSeconds of sound; otherwise the whole
    /// data in one packet.
    SFXAsyncStream(const SFXStreamRef& source, bool incremental, std::uint32_t packetSeconds,
                   std::uint32_t readAhead, bool looping);
    ~SFXAsyncStream() override;

    /// A file's header may claim any rate: its packets would be that many
    /// bytes per second, several buffered at once and three more in the
    /// device's ring. Room for 8 seconds of 8 channels at 192 kHz with
    /// 16-bit samples, or a 255-second packet of CD sound.
    static constexpr std::uint32_t MaxPacketBytes = 64u << 20;

    bool isValid() const { return mValid; }
    std::uint32_t getPacketSize() const { return mPacketSize; }
    /// One zeroed packet, marked last, follows the data.
    void setAppendSilence(bool append)
    {
        mAppendSilence = append;
        mSilenceRequested = append;
    }
    /// The setting, also once the silence packet has gone.
    bool getAppendSilence() const { return mSilenceRequested; }

    void requestNext() override;
    /// Buffers the packet and, unless stopped, wakes the update thread.
    void onArrival(SFXStreamPacket* const& packet) override;

private:
    class PacketReadItem;

    /// Null when the memory is not there.
    SFXStreamPacket* makePacket(bool silent);

    bool mValid = true;
    std::uint32_t mPacketSize = 0;
    std::uint32_t mNextPacketIndex = 0;
    std::uint32_t mTotalElements = 0;
    bool mAppendSilence = false;
    bool mSilenceRequested = false;
};

using SFXAsyncStreamRef = ThreadSafeRef<SFXAsyncStream>;
} // namespace SFXInternal
