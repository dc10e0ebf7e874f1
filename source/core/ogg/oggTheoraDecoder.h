// Decodes the Theora stream of an Ogg file into frames of packed pixels.
//
// Contract:
// - read() delivers decoded frames in stream order, each with its number,
//   time and duration in seconds. With a time source, frames that would be
//   shown after their time are decoded (the codec needs them) but skipped.
// - Frames are recycled: the consumer hands a frame it is done with back
//   through reusePacket(), and the decoder frees spare frames when it dies.
// - Pixels go out as blue, green, red (and 255 for a fourth byte), one row
//   per pitch; exactly the picture's rows and columns are written.
#pragma once

#include <theora/theoradec.h>

#include <cstdint>

#include "core/ogg/oggContainerReader.h"
#include "core/stream/ioInterfaces.h"
#include "core/util/rawData.h"
#include "gfx/gfxEnums.h"
#include "platform/threads/lockFreeDeque.h"

/// One decoded picture.
struct OggTheoraFrame : RawData
{
    std::uint32_t mFrameNumber = 0;
    float mFrameTime = 0.0f;
    float mFrameDuration = 0.0f;
};

class OggTheoraDecoder : public OggDecoder, public IInputStream<OggTheoraFrame*>
{
public:
    /// How frames are converted. Stored; every frame goes through the
    /// generic conversion.
    enum ETranscoder
    {
        TRANSCODER_Auto,
        TRANSCODER_Generic,
        TRANSCODER_SSE2420RGBA,
    };

    /// Pictures larger than this in either direction are refused.
    static constexpr std::uint32_t MaxFrameSide = 4096;

    explicit OggTheoraDecoder(OggContainerReader& reader);
    ~OggTheoraDecoder() override;

    bool _detect(ogg_page* startPage) override;
    bool _init() override;
    bool _packetin(ogg_packet* packet) override;
    const char* getName() const override { return "Theora"; }

    std::uint32_t read(OggTheoraFrame** buffer, std::uint32_t count) override;

    std::uint32_t getFrameWidth() const { return mTheoraInfo.pic_width; }
    std::uint32_t getFrameHeight() const { return mTheoraInfo.pic_height; }
    float getFramesPerSecond() const;
    /// 0 for 4:4:4, 1 for 4:2:2, 2 for 4:2:0, 3 for anything else.
    std::uint32_t getDecoderPixelFormat() const;

    /// Only GFXFormatR8G8B8 and GFXFormatR8G8B8A8 can be written. A pitch of
    /// 0, or one too small for a row, becomes the row's size at _init.
    void setPacketFormat(GFXFormat format, std::uint32_t pitch = 0);
    GFXFormat getPacketFormat() const { return mPacketFormat; }
    std::uint32_t getPitch() const { return mPitch; }
    void setTranscoder(ETranscoder transcoder) { mTranscoder = transcoder; }
    ETranscoder getTranscoder() const { return mTranscoder; }
    /// A clock in milliseconds; frames it has passed are skipped. Null: none.
    void setTimeSource(IPositionable<std::uint32_t>* timeSource) { mTimeSource = timeSource; }

    /// Takes back a frame the consumer is done with.
    void reusePacket(OggTheoraFrame* frame);

    /// Converts the picture region of a decoded image into rows of packed
    /// pixels (public for tests of the conversion).
    static void convertPicture(const th_ycbcr_buffer planes, const th_info& info, GFXFormat format,
                               std::uint32_t pitch, std::uint8_t* out);

private:
    void clearHeaders();
    std::uint32_t bytesPerPixel() const;
    bool isCurrentFrameLate();

    th_comment mTheoraComment{};
    th_info mTheoraInfo{};
    th_setup_info* mTheoraSetup = nullptr;
    th_dec_ctx* mTheoraDecoder = nullptr;
    GFXFormat mPacketFormat = GFXFormatR8G8B8;
    std::uint32_t mPitch = 0;
    float mFrameDuration = 0.0f;
    float mCurrentFrameTime = 0.0f;
    std::uint32_t mFrameCount = 0;
    /// The picture decoded by _init, not yet delivered.
    bool mFirstFramePending = false;
    IPositionable<std::uint32_t>* mTimeSource = nullptr;
    ETranscoder mTranscoder = TRANSCODER_Auto;
    LockFreeDeque<OggTheoraFrame*> mFreePackets;
};
