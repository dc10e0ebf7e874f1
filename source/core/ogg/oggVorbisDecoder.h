// Decodes the Vorbis stream of an Ogg file into blocks of 16-bit samples,
// interleaved in channel order.
#pragma once

#include <vorbis/codec.h>

#include <cstdint>

#include "core/ogg/oggContainerReader.h"
#include "core/stream/ioInterfaces.h"
#include "core/util/rawData.h"

class OggVorbisDecoder : public OggDecoder, public IInputStream<RawData*>
{
public:
    explicit OggVorbisDecoder(OggContainerReader& reader);
    ~OggVorbisDecoder() override;

    bool _detect(ogg_page* startPage) override;
    bool _init() override;
    bool _packetin(ogg_packet* packet) override;
    const char* getName() const override { return "Vorbis"; }

    /// Each block holds every sample the codec had ready; the caller owns it.
    std::uint32_t read(RawData** buffer, std::uint32_t count) override;

    std::uint32_t getNumChannels() const { return std::uint32_t(mVorbisInfo.channels); }
    std::uint32_t getSamplesPerSecond() const { return std::uint32_t(mVorbisInfo.rate); }

    /// A float sample as a 16-bit one: truncated and clamped.
    static std::int16_t toSample16(float sample);

private:
    void clearHeaders();

    vorbis_info mVorbisInfo{};
    vorbis_comment mVorbisComment{};
    vorbis_dsp_state mVorbisDspState{};
    vorbis_block mVorbisBlock{};
    bool mSynthesisStarted = false;
};
