// SFXWavStream: the reader of RIFF WAVE files with PCM samples. It walks the
// chunks once when opened, takes the format from the last PCM "fmt " chunk
// before a "data" chunk and plays the last such "data" chunk.
//
// Contract: one thread at a time. A file is refused (create gives null,
// nothing logged) without an acceptable "data" chunk. A PCM format with a
// rate of 0, less than one byte per frame or 256 bits or more per frame is
// not taken. The walk runs in 64-bit offsets and ends at a chunk that runs
// past the RIFF size or the stream; the sample count never exceeds what the
// stream holds. Positions are byte offsets into the sample data.
#pragma once

#include <cstdint>

#include "sfx/sfxStream.h"

class SFXWavStream : public SFXFileStream, public IPositionable<std::uint32_t>
{
public:
    /// Owns stream in every case; null when the header is refused.
    static SFXWavStream* create(Stream* stream);

    SFXWavStream() = default;
    ~SFXWavStream() override;

    /// Whole sample frames of the data chunk; the bytes read.
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t length) override;
    /// An independent reader at the same position; null when the source
    /// cannot be cloned.
    SFXStream* clone() const override;
    void reset() override;
    std::uint32_t getPosition() override;
    /// Rounded down to a whole frame and clamped to the end of the data.
    void setPosition(std::uint32_t bytes) override;

protected:
    SFXWavStream(const SFXWavStream& other);

    bool _readHeader() override;
    void _close() override;

private:
    static constexpr std::uint32_t NoData = 0xFFFFFFFFu;

    /// Offset of the data chunk's contents in the source.
    std::uint32_t mDataStart = NoData;
};
