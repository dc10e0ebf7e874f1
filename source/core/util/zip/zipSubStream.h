// The deflate filters of zip members: ZipSubRStream inflates a member's raw
// deflate data as it is read; ZipSubWStream deflates what is written into its
// inner stream. Both go through zlib.
#pragma once

#include <cstdint>
#include <memory>

#include "core/stream/filterStream.h"

struct z_stream_s;

/// Reads a member's uncompressed bytes. The compressed input is taken from
/// the inner stream in 4 KiB blocks, never beyond the member's compressed
/// data; each block is read at this stream's own place in the inner stream,
/// so several readers may share one inner stream. Positioning restarts and reads forward. Damaged or
/// cut-short compressed data fails the read with IOError.
class ZipSubRStream : public FilterStream, public IStreamByteCount
{
public:
    static constexpr std::uint32_t InputBufferSize = 4096;

    ZipSubRStream();
    ~ZipSubRStream() override;

    using Stream::read;
    using Stream::write;

    /// The compressed data starts at the inner stream's position.
    bool attachStream(Stream* stream) override;
    void detachStream() override;
    Stream* getStream() const override { return mStream; }

    /// The member's uncompressed size, which getStreamSize reports.
    void setUncompressedSize(std::uint32_t size) { mUncompressedSize = size; }
    /// Bytes of compressed data from the attach position; without it the
    /// input runs to the end of the inner stream.
    void setCompressedSize(std::uint32_t size);

    /// Succeeds with EOS during the read in which the compressed data ends;
    /// later reads fail until the stream is positioned again.
    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    bool write(std::uint32_t size, const void* buffer) override;
    bool hasCapability(std::uint32_t bits) const override;
    std::uint32_t getPosition() const override { return mCurrentPosition; }
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override { return mUncompressedSize; }

    std::uint32_t getLastBytesRead() override { return mLastBytesRead; }
    std::uint32_t getLastBytesWritten() override { return 0; }

private:
    /// Back to the first uncompressed byte.
    bool restart();
    void fillInputBuffer();

    Stream* mStream = nullptr;
    std::unique_ptr<z_stream_s> mZStream;
    std::uint32_t mOriginalSlavePosition = 0;
    /// Where the next compressed byte lies in the inner stream.
    std::uint32_t mInnerPosition = 0;
    std::uint32_t mUncompressedSize = 0;
    std::uint32_t mCompressedSize = 0;
    bool mHasCompressedSize = false;
    std::uint32_t mCurrentPosition = 0;
    std::uint32_t mLastBytesRead = 0;
    /// Set when the inner stream can give no more compressed bytes.
    bool mInputExhausted = false;
    std::uint8_t mInputBuffer[InputBufferSize];
};

/// Compresses what is written and hands the raw deflate data to the inner
/// stream in 2 MiB blocks. Detaching finishes the compressed data.
class ZipSubWStream : public FilterStream, public IStreamByteCount
{
public:
    static constexpr std::uint32_t OutputBufferSize = 0x200000;

    ZipSubWStream();
    ~ZipSubWStream() override;

    using Stream::read;
    using Stream::write;

    bool attachStream(Stream* stream) override;
    /// Writes the compressed tail; when the inner stream refuses it, the
    /// inner stream's status is left IOError so the owner can tell.
    void detachStream() override;
    Stream* getStream() const override { return mStream; }

    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    bool write(std::uint32_t size, const void* buffer) override;
    bool hasCapability(std::uint32_t bits) const override;
    std::uint32_t getPosition() const override { return 0; }
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override { return 0; }

    std::uint32_t getLastBytesRead() override { return 0; }
    /// The compressed bytes produced since the attach.
    std::uint32_t getLastBytesWritten() override { return mLastBytesWritten; }

private:
    bool flushOutput(std::uint32_t size);

    Stream* mStream = nullptr;
    std::unique_ptr<z_stream_s> mZStream;
    std::unique_ptr<std::uint8_t[]> mOutputBuffer;
    std::uint32_t mLastBytesWritten = 0;
};
