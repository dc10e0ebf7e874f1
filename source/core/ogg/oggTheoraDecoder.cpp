/*
 * Turns the Theora packets of one stream into packed pixel frames. The reader calls _detect and
 * then _init, which reads the headers, creates the codec and decodes the first picture; afterwards
 * read pulls packets through _nextDecodedPacket, which calls _packetin, and converts each accepted
 * picture with convertPicture. Frame number and time pass from _packetin to read through members,
 * so they describe the latest decoded picture. Delivered frames belong to the caller, who can give
 * them back through reusePacket to have their memory used again.
 */
#include "core/ogg/oggTheoraDecoder.h"

#include <array>
#include <cstring>
#include <new>

#include "core/log/log.h"
#include "core/ogg/theoraLibrary.h"
#include "platform/platformAssert.h"

namespace
{
/// The integer Y'CbCr (studio range) to RGB terms, one entry per sample value,
/// and a clamp over every sum they can make.
struct ConversionTables
{
    std::array<std::int32_t, 256> luma{};
    std::array<std::int32_t, 256> blueFromU{};
    std::array<std::int32_t, 256> greenFromU{};
    std::array<std::int32_t, 256> greenFromV{};
    std::array<std::int32_t, 256> redFromV{};
    static constexpr std::int32_t ClampLow = -384;
    std::array<std::uint8_t, 1024> clamp{};

    // Fixed-point factors scaled by 256; adding 128 before the shift rounds the chroma terms. Luma
    // 16 gives 0 and luma 235 gives 298 * 219 >> 8 = 254, while chroma 128 is neutral and gives 0.
    ConversionTables()
    {
        for (std::int32_t i = 0; i < 256; ++i)
        {
            luma[std::size_t(i)] = (298 * (i - 16)) >> 8;
            blueFromU[std::size_t(i)] = (516 * (i - 128) + 128) >> 8;
            greenFromU[std::size_t(i)] = (100 * (i - 128) + 128) >> 8;
            greenFromV[std::size_t(i)] = (208 * (i - 128) + 128) >> 8;
            redFromV[std::size_t(i)] = (409 * (i - 128) + 128) >> 8;
        }
        // Index 0 stands for -384 and index 1023 for 639. The sums of the terms above run from
        // -277 (blue, luma 0 and U 0) to 534 (blue, both 255), so no lookup leaves the table.
        for (std::int32_t i = 0; i < 1024; ++i)
        {
            const std::int32_t value = i + ClampLow;
            clamp[std::size_t(i)] = std::uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
        }
    }

    std::uint8_t clamped(std::int32_t value) const { return clamp[std::size_t(value - ClampLow)]; }
};

const ConversionTables& conversionTables()
{
    static const ConversionTables tables;
    return tables;
}

std::uint32_t bytesPerPixelOf(GFXFormat format)
{
    return format == GFXFormatR8G8B8 ? 3 : 4;
}
} // namespace

OggTheoraDecoder::OggTheoraDecoder(OggContainerReader& reader) : OggDecoder(reader)
{
    if (const TheoraDecodeApi* theora = theoraDecodeApi())
    {
        theora->infoInit(&mTheoraInfo);
        theora->commentInit(&mTheoraComment);
    }
    // Builds the shared tables now, so that converting a picture only has to read them.
    conversionTables();
}

// Frees the frames waiting for reuse; those still with a caller are not tracked here. A codec
// exists only if the library was found, so its table needs no check.
OggTheoraDecoder::~OggTheoraDecoder()
{
    OggTheoraFrame* frame = nullptr;
    while (mFreePackets.tryPopFront(frame))
        delete frame;
    if (mTheoraDecoder)
        theoraDecodeApi()->decodeFree(mTheoraDecoder);
    clearHeaders();
}

// Leaves the header structures freshly initialised, so a second call is harmless: a failed _init
// clears them and the destructor does so again.
void OggTheoraDecoder::clearHeaders()
{
    // Without the library nothing was read that needs clearing.
    if (!theoraDecodeApi())
        return;
    if (mTheoraSetup)
        theoraDecodeApi()->setupFree(mTheoraSetup);
    mTheoraSetup = nullptr;
    theoraDecodeApi()->commentClear(&mTheoraComment);
    theoraDecodeApi()->infoClear(&mTheoraInfo);
    theoraDecodeApi()->infoInit(&mTheoraInfo);
    theoraDecodeApi()->commentInit(&mTheoraComment);
}

// On failure the headers are reset, and the reader drops this decoder and offers the page to the
// next kind.
bool OggTheoraDecoder::_detect(ogg_page* startPage)
{
    if (!theoraDecodeApi())
        return false;
    startStream(startPage);
    ogg_packet packet;
    // The first header packet sits alone on the stream's first page.
    if (ogg_stream_packetout(&mOggStream, &packet) == 1 &&
        theoraDecodeApi()->decodeHeaderin(&mTheoraInfo, &mTheoraComment, &mTheoraSetup, &packet) >= 0)
        return true;
    clearHeaders();
    return false;
}

bool OggTheoraDecoder::_init()
{
    ogg_packet packet;
    // decodeHeaderin returns a positive value for each header, 0 for the first picture packet and
    // a negative value for an error. Missing data counts as an error too. On 0 the packet is kept,
    // because it is decoded further down.
    for (;;)
    {
        const int result =
            _pullPacket(&packet)
                ? theoraDecodeApi()->decodeHeaderin(&mTheoraInfo, &mTheoraComment, &mTheoraSetup, &packet)
                : -1;
        if (result == 0)
            break;
        if (result < 0)
        {
            Log::errorLine("OggTheoraDecoder::_init() - incorrect or corrupt Theora headers");
            clearHeaders();
            return false;
        }
    }
    const th_info& info = mTheoraInfo;
    // The codec's own buffers follow the coded frame, which may be larger
    // than the picture: both are bounded.
    if (info.pic_width == 0 || info.pic_height == 0 || info.frame_width > MaxFrameSide + 15 ||
        info.frame_height > MaxFrameSide + 15 || info.pic_width > MaxFrameSide ||
        info.pic_height > MaxFrameSide || info.fps_numerator == 0 || info.fps_denominator == 0)
    {
        Log::errorLine("OggTheoraDecoder::_init() - unsupported picture %ux%u at %u/%u frames per second",
                       info.pic_width, info.pic_height, info.fps_numerator, info.fps_denominator);
        clearHeaders();
        return false;
    }
    mTheoraDecoder = theoraDecodeApi()->decodeAlloc(&mTheoraInfo, mTheoraSetup);
    if (!mTheoraDecoder)
    {
        Log::errorLine("OggTheoraDecoder::_init() - incorrect or corrupt Theora headers");
        clearHeaders();
        return false;
    }

    // That packet is the first picture: decoded now, delivered by the first read.
    ogg_int64_t granulePosition = -1;
    mFirstFramePending = theoraDecodeApi()->decodePacketin(mTheoraDecoder, &packet, &granulePosition) == 0;
    mCurrentFrameTime = float(theoraDecodeApi()->granuleTime(mTheoraDecoder, granulePosition));
    // The first picture has number 0; _packetin raises the count for each picture after it.
    mFrameCount = 0;
    mFrameDuration = 1.0f / getFramesPerSecond();
    // The pitch is only ever raised here, to one packed row: 640 pixels of 4 bytes need at least
    // 2560. A larger pitch set earlier stays.
    if (mPitch < bytesPerPixel() * info.pic_width)
        mPitch = bytesPerPixel() * info.pic_width;
    return true;
}

// Even a late picture has to go through the codec, because later pictures are predicted from it;
// only its delivery is dropped. On false, _nextDecodedPacket goes on to the next packet.
bool OggTheoraDecoder::_packetin(ogg_packet* packet)
{
    ogg_int64_t granulePosition = -1;
    // A duplicate frame shows the previous picture again, one frame later: it
    // counts and moves the time on like any other.
    const int result = theoraDecodeApi()->decodePacketin(mTheoraDecoder, packet, &granulePosition);
    if (result != 0 && result != TH_DUPFRAME)
        return false;
    mCurrentFrameTime = float(theoraDecodeApi()->granuleTime(mTheoraDecoder, granulePosition));
    ++mFrameCount;
    // A frame that would be shown too late is skipped (it still counts).
    return !isCurrentFrameLate();
}

// The clock counts milliseconds. A picture timed at 2.0 s with a duration of 0.04 s is still
// delivered at 2030 ms and late at 2050 ms. Without a time source no picture is late.
bool OggTheoraDecoder::isCurrentFrameLate()
{
    return mTimeSource && float(mTimeSource->getPosition()) / 1000.0f >= mCurrentFrameTime + mFrameDuration;
}

float OggTheoraDecoder::getFramesPerSecond() const
{
    if (mTheoraInfo.fps_denominator == 0)
        return 0.0f;
    return float(mTheoraInfo.fps_numerator) / float(mTheoraInfo.fps_denominator);
}

std::uint32_t OggTheoraDecoder::getDecoderPixelFormat() const
{
    switch (mTheoraInfo.pixel_fmt)
    {
    case TH_PF_444:
        return 0;
    case TH_PF_422:
        return 1;
    case TH_PF_420:
        return 2;
    default:
        return 3;
    }
}

// Both values are stored as given. A pitch set after _init must cover a whole row, since read
// sizes frames by the pitch while convertPicture writes the full picture width.
void OggTheoraDecoder::setPacketFormat(GFXFormat format, std::uint32_t pitch)
{
    mPacketFormat = format;
    mPitch = pitch;
}

std::uint32_t OggTheoraDecoder::bytesPerPixel() const
{
    return bytesPerPixelOf(mPacketFormat);
}

// Takes ownership of the frame: it is queued for a later read, or deleted when the queue does not
// accept it. Null is ignored.
void OggTheoraDecoder::reusePacket(OggTheoraFrame* frame)
{
    if (frame && !mFreePackets.pushBack(frame))
        delete frame;
}

// Fills buffer with up to count frames and returns how many it holds. A smaller number means the
// data ended, a gap was met, or memory or the codec failed; entries past that number are
// untouched.
std::uint32_t OggTheoraDecoder::read(OggTheoraFrame** buffer, std::uint32_t count)
{
    if (!mTheoraDecoder)
        return 0;
    const std::uint32_t frameBytes = mPitch * mTheoraInfo.pic_height;
    std::uint32_t delivered = 0;
    while (delivered < count)
    {
        // The picture decoded by _init is used once. If it is already late it is dropped, and the
        // next packet is pulled instead.
        const bool firstFrame = mFirstFramePending && !isCurrentFrameLate();
        mFirstFramePending = false;
        if (!firstFrame && !_nextDecodedPacket())
            break;

        OggTheoraFrame* frame = nullptr;
        // A queued frame may date from another pitch; one of the wrong size is replaced by a new
        // allocation.
        if (mFreePackets.tryPopFront(frame) && frame->size != frameBytes)
        {
            delete frame;
            frame = nullptr;
        }
        if (!frame)
        {
            frame = new (std::nothrow) OggTheoraFrame;
            if (!frame || !frame->alloc(frameBytes))
            {
                delete frame;
                Log::errorLine("OggTheoraDecoder::read() - out of memory for a %u byte frame", frameBytes);
                break;
            }
            // Conversion writes only the pixels, so this keeps the padding at the end of each row
            // zero. Reused frames are not cleared again.
            std::memset(frame->data, 0, frameBytes);
        }
        // Skipped pictures were counted too, so the numbers of delivered frames can jump.
        frame->mFrameNumber = mFrameCount;
        frame->mFrameTime = mCurrentFrameTime;
        frame->mFrameDuration = mFrameDuration;

        // The planes point into the codec's own buffers. The mutex, which also covers decoding in
        // _nextDecodedPacket, is held until the picture is converted, so that no other decode
        // overwrites them.
        mMutex.lock();
        th_ycbcr_buffer planes;
        const bool decoded = theoraDecodeApi()->decodeYcbcrOut(mTheoraDecoder, planes) == 0;
        if (decoded)
            convertPicture(planes, mTheoraInfo, mPacketFormat, mPitch,
                           reinterpret_cast<std::uint8_t*>(frame->data));
        mMutex.unlock();
        if (!decoded)
        {
            reusePacket(frame);
            break;
        }
        buffer[delivered++] = frame;
    }
    return delivered;
}

// The out buffer must hold pitch bytes for each picture row. Only the visible picture is copied,
// starting at pic_x and pic_y within the coded frame.
void OggTheoraDecoder::convertPicture(const th_ycbcr_buffer planes, const th_info& info, GFXFormat format,
                                      std::uint32_t pitch, std::uint8_t* out)
{
    if (format != GFXFormatR8G8B8 && format != GFXFormatR8G8B8A8)
    {
        QUENOR_ASSERT_ISV(false, "GFXPackPixel() - pixel format not implemented.");
        return;
    }
    const ConversionTables& tables = conversionTables();
    const std::uint32_t pixelBytes = bytesPerPixelOf(format);
    const bool halfWidth = info.pixel_fmt == TH_PF_420 || info.pixel_fmt == TH_PF_422;
    const bool halfHeight = info.pixel_fmt == TH_PF_420;

    for (std::uint32_t row = 0; row < info.pic_height; ++row)
    {
        const std::uint32_t lumaY = info.pic_y + row;
        const std::uint32_t chromaY = halfHeight ? lumaY >> 1 : lumaY;
        // Strides may be negative: the codec hands out its planes bottom up.
        const std::uint8_t* lumaRow = planes[0].data + std::ptrdiff_t(lumaY) * planes[0].stride;
        const std::uint8_t* blueRow = planes[1].data + std::ptrdiff_t(chromaY) * planes[1].stride;
        const std::uint8_t* redRow = planes[2].data + std::ptrdiff_t(chromaY) * planes[2].stride;
        std::uint8_t* pixel = out + std::size_t(row) * pitch;
        for (std::uint32_t column = 0; column < info.pic_width; ++column)
        {
            const std::uint32_t lumaX = info.pic_x + column;
            // The picture offset is added before halving, so chroma stays aligned when the offset
            // is odd. With pic_x 1, columns 0, 1 and 2 use luma 1, 2 and 3 and chroma 0, 1 and 1.
            const std::uint32_t chromaX = halfWidth ? lumaX >> 1 : lumaX;
            const std::int32_t y = tables.luma[lumaRow[lumaX]];
            const std::uint8_t u = blueRow[chromaX];
            const std::uint8_t v = redRow[chromaX];
            // Bytes are stored blue, green, red. Y 81, U 90, V 240 gives blue 75 - 77 = -2, green
            // 75 + 15 - 91 = -1 and red 75 + 179 = 254, stored as 0, 0, 254.
            pixel[0] = tables.clamped(y + tables.blueFromU[u]);
            pixel[1] = tables.clamped(y - tables.greenFromU[u] - tables.greenFromV[v]);
            pixel[2] = tables.clamped(y + tables.redFromV[v]);
            if (pixelBytes == 4)
                pixel[3] = 255;
            pixel += pixelBytes;
        }
    }
}
