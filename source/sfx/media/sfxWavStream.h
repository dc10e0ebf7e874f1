// SFXWavStream: the reader of RIFF WAVE files. It walks the chunks once when
// opened, takes the format from the last "fmt " chunk before a "data" chunk
// and plays the last such "data" chunk. Integer PCM of 8, 16, 24 or 32 bits
// and 32-bit float, plain or in the extensible form, are read; samples wider
// than 16 bits are read as 16-bit PCM, which every device plays.
//
// Contract: one thread at a time. A file is refused (create gives null and
// the refusal's reason is left for the caller, nothing logged) without an
// acceptable "data" chunk: a format it cannot read, a rate of 0, a frame of
// 256 played bits or more, no whole frame of data, or data claiming more
// bytes than the stream holds. The walk runs in 64-bit offsets and ends at a
// chunk that runs past the RIFF size or the stream. Positions are byte
// offsets into the samples as read.
#pragma once

#include <cstdint>

#include "sfx/sfxStream.h"

class SFXWavStream : public SFXFileStream, public IPositionable<std::uint32_t>
{
public:
    /// How the file stores its samples.
    enum class Encoding : std::uint8_t
    {
        Pcm,
        Pcm24,
        Pcm32,
        Float32,
    };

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
    Encoding mEncoding = Encoding::Pcm;
    /// Bytes of one stored frame of all channels.
    std::uint32_t mStoredFrameBytes = 0;
};
