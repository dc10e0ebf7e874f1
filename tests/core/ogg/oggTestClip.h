// Ogg clips made in memory with the codecs' own encoders: a Theora stream of
// flat colours and, when asked, a mono Vorbis sine.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace test
{
// The defaults give a short clip without sound. Width and height are those of the picture and need
// not be multiples of 16.
struct ClipSpec
{
    std::uint32_t width = 64;
    std::uint32_t height = 48;
    std::uint32_t frames = 8;
    th_pixel_fmt pixelFormat = TH_PF_420;
    std::uint8_t luma = 235; ///< of the first frame; each next one is 4 darker
    bool still = false;      ///< every frame as the first (the codec sends duplicates)
    bool withVideo = true;
    std::uint32_t audioSamples = 0; ///< 0: no sound
};

// The page points into memory of its stream, which later calls on the stream may reuse, so header
// and body are copied at once.
inline void appendPage(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Without flush, libogg hands out a page once enough data has gathered and keeps the rest for
// later. With flush the rest comes out too, which ends a page at a chosen packet.
inline void drainPages(std::vector<std::uint8_t>& out, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
        appendPage(out, page);
}

inline std::vector<std::uint8_t> makeClip(const ClipSpec& spec)
{
    std::vector<std::uint8_t> out;
    ogg_packet packet;

    th_info info;
    th_info_init(&info);
    // Theora codes frames in multiples of 16: a width of 50 becomes (50 + 15) & ~15 = 64, and 48
    // stays 48. The picture size keeps the true values.
    info.frame_width = (spec.width + 15) & ~15u;
    info.frame_height = (spec.height + 15) & ~15u;
    info.pic_width = spec.width;
    info.pic_height = spec.height;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = spec.pixelFormat;
    // The top of Theora's quality range, which keeps decoded colours close to the ones put in.
    info.quality = 63;
    info.fps_numerator = 24;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    // A null encoder stands for a clip without video, and the steps below test it before using it.
    th_enc_ctx* encoder = spec.withVideo ? th_encode_alloc(&info) : nullptr;
    th_comment comment;
    th_comment_init(&comment);
    ogg_stream_state video;
    // The serial number tells the streams of one file apart, so it must differ from the one used
    // for the sound.
    ogg_stream_init(&video, 101);

    vorbis_info soundInfo;
    vorbis_comment soundComment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state sound;
    // Set up even for a silent clip, so that the clearing at the end needs no condition. The dsp
    // state and the block exist just with sound.
    ogg_stream_init(&sound, 202);
    const bool withSound = spec.audioSamples > 0;
    vorbis_info_init(&soundInfo);
    vorbis_comment_init(&soundComment);
    if (withSound)
    {
        vorbis_encode_init_vbr(&soundInfo, 1, 22050, 0.5f);
        vorbis_analysis_init(&dsp, &soundInfo);
        vorbis_block_init(&dsp, &block);
    }

    // First header of each stream on a page of its own, video first.
    if (encoder)
    {
        th_encode_flushheader(encoder, &comment, &packet);
        ogg_stream_packetin(&video, &packet);
        // Flushed at once: Ogg wants the first page of every stream before further pages of any
        // stream, and this page may hold no other packet.
        drainPages(out, video, true);
    }
    if (withSound)
    {
        ogg_packet identification, commentHeader, setup;
        vorbis_analysis_headerout(&dsp, &soundComment, &identification, &commentHeader, &setup);
        ogg_stream_packetin(&sound, &identification);
        drainPages(out, sound, true);
        // The other two sound headers wait in the stream until the remaining video headers are
        // out.
        ogg_stream_packetin(&sound, &commentHeader);
        ogg_stream_packetin(&sound, &setup);
    }
    if (encoder)
    {
        // Delivers one header a call and returns 0 when none is left. The loop must run to that
        // point before frames can be put in.
        while (th_encode_flushheader(encoder, &comment, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
        drainPages(out, video, true);
    }
    if (withSound)
        drainPages(out, sound, true);

    if (encoder)
    {
        // 4:4:4 keeps the full chroma size, 4:2:2 halves the width, and 4:2:0 halves both: a 64 x
        // 48 frame then has chroma planes of 32 x 24. The value 128 is neutral, so the frames are
        // grey.
        const std::uint32_t chromaWidth =
            spec.pixelFormat == TH_PF_444 ? info.frame_width : info.frame_width / 2;
        const std::uint32_t chromaHeight =
            spec.pixelFormat == TH_PF_420 ? info.frame_height / 2 : info.frame_height;
        std::vector<std::uint8_t> luma(std::size_t(info.frame_width) * info.frame_height, spec.luma);
        std::vector<std::uint8_t> chroma(std::size_t(chromaWidth) * chromaHeight, 128);
        th_ycbcr_buffer planes;
        planes[0] = {int(info.frame_width), int(info.frame_height), int(info.frame_width), luma.data()};
        planes[1] = {int(chromaWidth), int(chromaHeight), int(chromaWidth), chroma.data()};
        planes[2] = planes[1];
        // The remainder by 16 keeps the luma of a default clip between 235 and 235 - 4 * 15 = 175.
        // Frame 16 is as bright as frame 0 again.
        for (std::uint32_t frame = 0; frame < spec.frames; ++frame)
        {
            // Each frame a little darker, unless the clip is still: the codec
            // sends a repeated frame as a duplicate packet.
            std::fill(luma.begin(), luma.end(),
                      std::uint8_t(spec.luma - (spec.still ? 0 : 4 * (frame % 16))));
            th_encode_ycbcr_in(encoder, planes);
            // The second argument marks the last frame, so that its final packet ends the stream.
            while (th_encode_packetout(encoder, frame + 1 == spec.frames, &packet) > 0)
                ogg_stream_packetin(&video, &packet);
            drainPages(out, video, false);
        }
        // Pushes out the packets still waiting for a full page.
        drainPages(out, video, true);
        th_encode_free(encoder);
    }

    if (withSound)
    {
        // The whole sound is handed over in one piece. The sine peaks at 0.5 and repeats after
        // about 126 samples, near 175 Hz.
        float** buffer = vorbis_analysis_buffer(&dsp, int(spec.audioSamples));
        for (std::uint32_t i = 0; i < spec.audioSamples; ++i)
            buffer[0][i] = 0.5f * std::sin(float(i) * 0.05f);
        vorbis_analysis_wrote(&dsp, int(spec.audioSamples));
        // A count of 0 tells the encoder that the sound is over; without it the last blocks would
        // be held back.
        vorbis_analysis_wrote(&dsp, 0);
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // The null packet sends the block through the bitrate manager, from which the inner
            // loop then takes the packets.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
                ogg_stream_packetin(&sound, &packet);
        }
        // The sound data follows the video data as a whole, so the two are not interleaved after
        // the headers.
        drainPages(out, sound, true);
        // Block first, then the dsp state, and the info last, since the dsp state refers to it.
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&soundComment);
    vorbis_info_clear(&soundInfo);
    ogg_stream_clear(&sound);
    ogg_stream_clear(&video);
    th_comment_clear(&comment);
    th_info_clear(&info);
    return out;
}
} // namespace test
