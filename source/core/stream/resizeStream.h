// A window of another stream (a start offset and a length) read as a stream of
// its own, positioned from 0. Stored zip members are read through one.
#pragma once

#include <cstdint>

#include "core/stream/filterStream.h"

/// Reads through the window put the inner stream back where it was, so
/// several windows, or the inner stream's owner, can share one inner stream.
class ResizeFilterStream : public FilterStream, public IStreamByteCount
{
public:
    ResizeFilterStream() = default;
    /// The inner stream is not touched.
    ~ResizeFilterStream() override;

    using Stream::read;
    using Stream::write;

    /// The window becomes the whole inner stream; status EOS, yet reads work.
    bool attachStream(Stream* stream) override;
    void detachStream() override;
    Stream* getStream() const override { return mStream; }

    /// Moves the window; false, keeping the old window, without an inner
    /// stream or when the window does not lie inside it (the start must lie
    /// before the inner stream's end).
    [[nodiscard]] bool setStreamOffset(std::uint32_t startOffset, std::uint32_t length);

    /// Reads are cut at the window's end; one that starts there sets EOS and fails.
    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    std::uint32_t getPosition() const override { return mStream ? mPosition : 0; }
    /// A position at or past the window's end leaves the position at the end
    /// and fails.
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override { return mLength; }

    std::uint32_t getLastBytesRead() override { return mLastBytesRead; }
    std::uint32_t getLastBytesWritten() override { return 0; }

private:
    Stream* mStream = nullptr;
    std::uint32_t mStartOffset = 0;
    std::uint32_t mLength = 0;
    std::uint32_t mPosition = 0;
    std::uint32_t mLastBytesRead = 0;
};
