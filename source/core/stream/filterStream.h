// Streams that read through another stream: the abstract filter, the byte
// count interface of filters that move fewer bytes than asked, and the window
// over part of another stream.
#pragma once

#include <cstdint>

#include "core/stream/stream.h"

/// A stream that reads through an inner stream it does not own. The base
/// forwards reads and the position queries to the inner stream and refuses
/// writes; a filter without an inner stream fails every transfer. Status
/// Closed until attached.
class FilterStream : public Stream
{
public:
    FilterStream() = default;
    ~FilterStream() override = default;

    using Stream::read;
    using Stream::write;

    /// Reads from the inner stream and takes its status.
    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    /// Refused: filters are read-only unless a derived one says otherwise.
    bool write(std::uint32_t size, const void* buffer) override;
    bool hasCapability(std::uint32_t bits) const override;
    std::uint32_t getPosition() const override;
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override;

    /// Makes stream the inner stream; false when the filter cannot use it.
    virtual bool attachStream(Stream* stream) = 0;
    /// Forgets the inner stream (which is not closed); status Closed.
    virtual void detachStream() = 0;
    /// The inner stream, null when detached.
    virtual Stream* getStream() const = 0;
};

/// How many bytes the last read or write of a stream moved, for callers that
/// need the count of a short transfer.
class IStreamByteCount
{
public:
    virtual ~IStreamByteCount() = default;
    virtual std::uint32_t getLastBytesRead() = 0;
    virtual std::uint32_t getLastBytesWritten() = 0;
};
