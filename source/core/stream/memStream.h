// A stream over memory: a fixed caller buffer, or one that grows as it is written.
#pragma once

#include <cstdint>

#include "core/stream/stream.h"

/// Invariant: position <= stream size <= capacity after every successful
/// operation. A read that would pass the end copies nothing.
class MemStream : public Stream
{
public:
    /// An empty stream that owns its buffer and grows by whole increments.
    /// An increment of 0 makes a stream that cannot take any bytes (status EOS).
    MemStream(std::uint32_t growthIncrement, bool allowRead = true, bool allowWrite = true);
    /// A stream over size bytes of buffer, which stays the caller's. With a
    /// null buffer size bytes are allocated and owned instead.
    MemStream(std::uint32_t size, void* buffer, bool allowRead = true, bool allowWrite = true);
    /// Frees an owned buffer.
    ~MemStream() override;

    using Stream::read;
    using Stream::write;

    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    bool write(std::uint32_t size, const void* buffer) override;
    bool hasCapability(std::uint32_t bits) const override;
    std::uint32_t getPosition() const override { return mViewPosition; }
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override { return mViewSize; }

    /// Hands the buffer to the caller, who must then free it with delete[]
    /// when the stream owned it, and leaves the stream empty (status EOS).
    void* detachBuffer();

    /// The bytes; null until something was written to a growable stream.
    const std::uint8_t* getBuffer() const { return mViewBytes; }
    std::uint32_t getCapacity() const { return mCapacity; }

private:
    bool grow(std::uint64_t needed);

    std::uint32_t mGrowthIncrement = 0;
    std::uint32_t mCapacity = 0;
    bool mOwnsBuffer = false;
    std::uint32_t mCapabilities = 0;
};
