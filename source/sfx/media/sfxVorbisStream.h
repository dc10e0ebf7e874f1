// SFXVorbisStream: the reader of Ogg Vorbis files, decoding to 16-bit signed
// little-endian samples through libvorbisfile. A source that cannot be
// positioned is read front to back only: it opens, but cannot be cloned.
//
// Contract: one thread at a time. A file with no channels, 16 or more
// channels (the frame width is kept in 8 bits) or a rate of 0 is refused.
// Open failures of create are not logged (the reason is left for the
// caller); those of clone are. A length the last page claims that the
// file's bytes cannot hold is replaced by the count of its packets'
// samples. Positions are byte offsets into the decoded samples.
#pragma once

#include <cstdint>

#include "sfx/sfxStream.h"

struct OggVorbis_File;

class SFXVorbisStream : public SFXFileStream, public IPositionable<std::uint32_t>
{
public:
    /// Owns stream in every case; null when it is not an Ogg Vorbis stream.
    static SFXVorbisStream* create(Stream* stream);

    SFXVorbisStream() = default;
    ~SFXVorbisStream() override;

    /// Decodes up to length bytes; a hole or an error in the data ends the
    /// read early with what came before it.
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t length) override;
    /// An independent decoder at the same sample; null, logged, when the
    /// source cannot be cloned, positioned or opened again.
    SFXStream* clone() const override;
    bool isEOS() const override;
    /// Back to the first sample; nothing when nothing was decoded yet.
    void reset() override;
    std::uint32_t getPosition() override;
    void setPosition(std::uint32_t bytes) override;

protected:
    SFXVorbisStream(const SFXVorbisStream& other);

    bool _readHeader() override;
    void _close() override;

private:
    /// A decoder on the source; null when libvorbisfile refuses it.
    static OggVorbis_File* openDecoder(Stream* source);
    /// Format and sample count from the open decoder; false when refused.
    bool takeFormat();
    /// The samples the whole stream decodes to, read by a decoder of its
    /// own; the stream is left where it was.
    static std::uint64_t countSamplesByDecoding(Stream* stream);

    OggVorbis_File* mDecoder = nullptr;
    int mSection = -1;
    std::uint32_t mBytesDecoded = 0;
};
