// Sound files the sound tests build themselves: RIFF WAVE bytes chunk by
// chunk, Ogg Vorbis clips from the codec's own encoder, and an in-memory
// stream that clones (optionally one that cannot be positioned).
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/stream/memStream.h"

namespace test
{
using Bytes = std::vector<std::uint8_t>;

inline void putU16(Bytes& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void putU32(Bytes& out, std::uint32_t value)
{
    putU16(out, value & 0xFFFFu);
    putU16(out, value >> 16);
}

/// One chunk: the id, the size (given, or the contents' own), the contents
/// and the pad byte of an odd size.
inline Bytes chunk(const char* id, const Bytes& contents, std::int64_t declaredSize = -1, bool pad = true)
{
    Bytes out(id, id + 4);
    putU32(out, declaredSize < 0 ? std::uint32_t(contents.size()) : std::uint32_t(declaredSize));
    out.insert(out.end(), contents.begin(), contents.end());
    if (pad && (contents.size() & 1))
        out.push_back(0);
    return out;
}

/// The contents of a "fmt " chunk; extra bytes make the 18-byte form.
inline Bytes fmtContents(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                         std::uint16_t tag = 1, std::uint32_t extra = 0)
{
    Bytes out;
    putU16(out, tag);
    putU16(out, channels);
    putU32(out, rate);
    putU32(out, rate * channels * bits / 8);
    putU16(out, channels * bits / 8);
    putU16(out, bits);
    out.resize(out.size() + extra, 0);
    return out;
}

/// Bytes 0, 1, 2, ... (mod 256), so that positions can be read back.
inline Bytes rampBytes(std::uint32_t count, std::uint8_t first = 0)
{
    Bytes out(count);
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = std::uint8_t(first + i);
    return out;
}

/// "RIFF" size "WAVE" and the chunks; the size is the chunks' + 4 unless given.
inline Bytes riff(const std::vector<Bytes>& chunks, std::int64_t declaredSize = -1)
{
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out{'R', 'I', 'F', 'F'};
    putU32(out, declaredSize < 0 ? std::uint32_t(body.size() + 4) : std::uint32_t(declaredSize));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

/// A plain PCM file.
inline Bytes wavFile(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const Bytes& data)
{
    return riff({chunk("fmt ", fmtContents(channels, bits, rate)), chunk("data", data)});
}

/// An Ogg Vorbis clip of a sine per channel, from the reference encoder.
inline Bytes oggVorbisFile(int channels, long rate, std::uint32_t samples)
{
    Bytes out;
    auto drain = [&](ogg_stream_state& stream, bool flush)
    {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
        {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, 7);
    ogg_packet identification, commentHeader, setup, packet;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentHeader, &setup);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &setup);
    drain(stream, true);

    auto encodeBlocks = [&]
    {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                drain(stream, false);
            }
        }
    };
    const std::uint32_t step = 4096;
    for (std::uint32_t done = 0; done < samples; done += step)
    {
        const std::uint32_t now = std::min(step, samples - done);
        float** buffer = vorbis_analysis_buffer(&dsp, int(now));
        for (int c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < now; ++i)
                buffer[c][i] = 0.4f * std::sin(float(done + i) * 0.03f * float(c + 1));
        vorbis_analysis_wrote(&dsp, int(now));
        encodeBlocks();
    }
    vorbis_analysis_wrote(&dsp, 0);
    encodeBlocks();
    drain(stream, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

/// A read-only stream over shared bytes whose clone is a second stream over
/// them at the same position. Unpositionable, it and its clones deny that
/// capability.
class SharedMemStream : public MemStream
{
public:
    explicit SharedMemStream(std::shared_ptr<const Bytes> bytes, bool positionable = true)
        : MemStream(std::uint32_t(bytes->size()), const_cast<std::uint8_t*>(bytes->data()), true, false),
          mBytes(std::move(bytes)), mPositionable(positionable)
    {
    }
    explicit SharedMemStream(const Bytes& bytes, bool positionable = true)
        : SharedMemStream(std::make_shared<const Bytes>(bytes), positionable)
    {
    }

    bool hasCapability(std::uint32_t bits) const override
    {
        const std::uint32_t allowed = mPositionable ? bits : bits & ~std::uint32_t(CanPosition);
        return allowed != 0 && MemStream::hasCapability(allowed);
    }
    Stream* clone() const override
    {
        auto* copy = new SharedMemStream(mBytes, mPositionable);
        if (!copy->setPosition(getPosition()))
        {
            delete copy;
            return nullptr;
        }
        return copy;
    }

private:
    std::shared_ptr<const Bytes> mBytes;
    bool mPositionable;
};
} // namespace test
