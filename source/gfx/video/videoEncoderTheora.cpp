/*
 * Turns captured bitmaps into an Ogg Theora file. begin() opens the file, sets up the codec and
 * the planes, writes the stream headers and starts the worker. pushFrame() then hands bitmaps over
 * through a queue, and the worker converts them to YCbCr 4:2:0, encodes them and writes out the
 * finished pages. Two semaphores link the threads: one counts work for the worker, the other holds
 * the pushing thread back. Between start() and join() only the worker touches the codec, the
 * planes and the file, which is why end() joins before it closes anything.
 */
#include "gfx/video/videoEncoderTheora.h"

#include <array>

#include "core/ogg/theoraLibrary.h"
#include "gfx/bitmap/gBitmap.h"
#include "math/mRandom.h"
#include "platform/platformAssert.h"
#include "platform/platformLibrary.h"

namespace
{
/// BT.601 limited range in 8.8 fixed point, one entry per component value;
/// the offsets carry the rounding (16.5 and 128.5 times 256).
struct RgbToYCbCrTables
{
    std::array<std::int32_t, 256> yR{}, yG{}, yB{};
    std::array<std::int32_t, 256> cbR{}, cbG{}, cbB{};
    std::array<std::int32_t, 256> crR{}, crG{}, crB{};

    RgbToYCbCrTables()
    {
        for (std::int32_t v = 0; v < 256; ++v)
        {
            const std::size_t i = std::size_t(v);
            yR[i] = 66 * v;
            yG[i] = 129 * v;
            // The luma offset sits in the blue table alone, so it is added once per sum. Black
            // gives 4224 >> 8 = 16, white (220 * 255 + 4224) >> 8 = 235.
            yB[i] = 25 * v + 4224;
            cbR[i] = -38 * v;
            cbG[i] = -74 * v;
            // The three chroma factors add up to zero, so any grey gives 32896 >> 8 = 128. The
            // lowest sum, for full red and green without blue, is 4336: never negative, so the
            // shift and the narrowing to a byte hold.
            cbB[i] = 112 * v + 32896;
            crR[i] = 112 * v;
            crG[i] = -94 * v;
            crB[i] = -18 * v + 32896;
        }
    }
};

const RgbToYCbCrTables& conversionTables()
{
    // Built once, at the first call; begin() makes that call so that the worker finds the tables
    // ready.
    static const RgbToYCbCrTables tables;
    return tables;
}

constexpr const char* kTheoraError = "VideoEncoderTheora::begin() - Internal Theora library error.";
constexpr const char* kOggError = "VideoEncoderTheora::begin() - Internal Ogg library error.";
/// The encoder's own functions, from its library loaded at the first
/// recording; null when it or the decoder's library is missing.
struct TheoraEncodeApi
{
    // decltype only takes the type of the library's function and never uses its address, so these
    // fields need no link against the encoder.
    decltype(&th_encode_alloc) alloc = nullptr;
    decltype(&th_encode_ctl) ctl = nullptr;
    decltype(&th_encode_flushheader) flushHeader = nullptr;
    decltype(&th_encode_ycbcr_in) ycbcrIn = nullptr;
    decltype(&th_encode_packetout) packetOut = nullptr;
    decltype(&th_encode_free) free = nullptr;
};

const TheoraEncodeApi* theoraEncodeApi()
{
    // The binding runs once per process, and its outcome stays: a library that was missing at the
    // first call is not looked for again.
    static const TheoraEncodeApi api = []
    {
        TheoraEncodeApi bound;
        // The decoder's library first: the encoder's takes its stream
        // descriptions from it.
        if (!theoraDecodeApi())
            return bound;
        DLibrary* library = Platform::systemLibrary("libtheoraenc.so.1");
        bound.alloc = Platform::bindFunction<decltype(&th_encode_alloc)>(library, "th_encode_alloc");
        bound.ctl = Platform::bindFunction<decltype(&th_encode_ctl)>(library, "th_encode_ctl");
        bound.flushHeader =
            Platform::bindFunction<decltype(&th_encode_flushheader)>(library, "th_encode_flushheader");
        bound.ycbcrIn = Platform::bindFunction<decltype(&th_encode_ycbcr_in)>(library, "th_encode_ycbcr_in");
        bound.packetOut =
            Platform::bindFunction<decltype(&th_encode_packetout)>(library, "th_encode_packetout");
        bound.free = Platform::bindFunction<decltype(&th_encode_free)>(library, "th_encode_free");
        return bound;
    }();
    // All six functions or nothing: callers test the one pointer and may then use each field
    // without a check of its own.
    return api.alloc && api.ctl && api.flushHeader && api.ycbcrIn && api.packetOut && api.free &&
                   theoraDecodeApi()
               ? &api
               : nullptr;
}
} // namespace

VideoEncoderTheora::VideoEncoderTheora()
{
    // The stream descriptions stay zeroed until a recording begins and
    // loads the codec.
}

VideoEncoderTheora::~VideoEncoderTheora()
{
    // The worker uses the members, so it has to be joined before they are destroyed.
    if (mThreadStarted)
        end();
    // Does no harm after end(): closeCodec() leaves null pointers and cleared flags behind it.
    closeCodec();
    releaseHeldFrame();
}

void VideoEncoderTheora::setResolution(Point2I* resolution)
{
    // Adding 15 and clearing the low four bits rounds up: 1366 becomes 1381 & ~15 = 1376, while
    // 768 stays 768.
    resolution->x = (resolution->x + 15) & ~15;
    resolution->y = (resolution->y + 15) & ~15;
    VideoEncoder::setResolution(resolution);
}

// The debugger output only: begin and pushFrame answer false, and the
// capture that called them says what it gave up.
void VideoEncoderTheora::fail(const char* message)
{
    Platform::OutputDebugStr("%s", message);
    // The worker does not stop here. run() goes on taking frames and releasing mSemaphore without
    // encoding, and pushFrame() passes the false on.
    mIsEncoding = false;
}

bool VideoEncoderTheora::writePage(const ogg_page& page)
{
    // An Ogg page is its header followed directly by its body; a failed header write skips the
    // body.
    return mFile->write(std::uint32_t(page.header_len), page.header) &&
           mFile->write(std::uint32_t(page.body_len), page.body);
}

bool VideoEncoderTheora::begin()
{
    mPath += ".ogv";
    mFramesWritten = 0;
    mFile.reset(FileStream::createAndOpen(mPath, Quenor::FS::AccessMode::Write));
    if (!mFile)
    {
        fail(String::format("VideoEncoderTheora::begin() - Failed to open output file '%s'!", mPath.c_str())
                 .c_str());
        return false;
    }
    if (mResolution.x <= 0 || mResolution.y <= 0 || mResolution.x > 4096 || mResolution.y > 4096)
    {
        fail("VideoEncoderTheora::begin() - Theora initialization error.");
        return false;
    }

    const TheoraEncodeApi* const encode = theoraEncodeApi();
    if (!encode)
    {
        fail("VideoEncoderTheora::begin() - the Theora encoder (libtheoraenc.so.1) is not available.");
        return false;
    }
    // Cannot be null here: theoraEncodeApi() gives a pointer only when the decoder's functions are
    // there too.
    const TheoraDecodeApi* const theora = theoraDecodeApi();
    const float unit = float(globalRandom.nextInt()) * (1.0f / 2147483648.0f);
    // The random number becomes the stream's serial number, by which Ogg tells logical streams
    // apart.
    ogg_stream_init(&mOggStream, int(unit * 2147483648.0f));
    mOggStarted = true;

    theora->infoInit(&mTheoraInfo);
    mTheoraInfo.frame_width = std::uint32_t(mResolution.x);
    mTheoraInfo.frame_height = std::uint32_t(mResolution.y);
    mTheoraInfo.pic_width = std::uint32_t(mResolution.x);
    mTheoraInfo.pic_height = std::uint32_t(mResolution.y);
    mTheoraInfo.pic_x = 0;
    mTheoraInfo.pic_y = 0;
    // The rate is a fraction over 1000, which keeps three decimals: 12.5 frames per second becomes
    // 12500 / 1000.
    mTheoraInfo.fps_numerator = std::uint32_t(mFramerate * 1000.0f);
    mTheoraInfo.fps_denominator = 1000;
    mTheoraInfo.aspect_numerator = 0;
    mTheoraInfo.aspect_denominator = 0;
    mTheoraInfo.colorspace = TH_CS_UNSPECIFIED;
    mTheoraInfo.pixel_fmt = TH_PF_420;
    // With no target bitrate the encoder works by quality, and 63 is the top of Theora's range.
    mTheoraInfo.target_bitrate = 0;
    mTheoraInfo.quality = 63;
    mTheoraEncoder = encode->alloc(&mTheoraInfo);
    // The encoder keeps its own copy of the settings, so the structure can be cleared whether or
    // not the allocation worked.
    theora->infoClear(&mTheoraInfo);
    if (!mTheoraEncoder)
    {
        fail("VideoEncoderTheora::begin() - Theora initialization error.");
        return false;
    }

    // Has to be set before the headers are produced, since it limits the features the stream may
    // use.
    int vp3Compatible = 1;
    encode->ctl(mTheoraEncoder, TH_ENCCTL_SET_VP3_COMPATIBLE, &vp3Compatible, sizeof(vp3Compatible));
    // The highest level trades compression for speed. If the query fails, level 0 is set, the
    // slowest.
    int speedLevel = 0;
    if (encode->ctl(mTheoraEncoder, TH_ENCCTL_GET_SPLEVEL_MAX, &speedLevel, sizeof(speedLevel)) != 0)
    {
        Platform::OutputDebugStr("VideoEncoderTheora::begin() - could not determine maximum speed level.");
        speedLevel = 0;
    }
    encode->ctl(mTheoraEncoder, TH_ENCCTL_SET_SPLEVEL, &speedLevel, sizeof(speedLevel));

    // The first header alone on the first page, then the others.
    theora->commentInit(&mTheoraComment);
    ogg_packet packet;
    ogg_page page;
    if (encode->flushHeader(mTheoraEncoder, &mTheoraComment, &packet) <= 0)
    {
        fail(kTheoraError);
        return false;
    }
    // The stream copies the packet's bytes, so the next flushHeader() call may reuse the encoder's
    // memory.
    ogg_stream_packetin(&mOggStream, &packet);
    // libogg closes the page after a stream's first packet, so one page is due at once; any other
    // answer is an error.
    if (ogg_stream_pageout(&mOggStream, &page) != 1 || !writePage(page))
    {
        fail(kOggError);
        return false;
    }
    for (;;)
    {
        const int result = encode->flushHeader(mTheoraEncoder, &mTheoraComment, &packet);
        if (result < 0)
        {
            fail(kTheoraError);
            return false;
        }
        // Zero means that no header is left; a positive answer means that a packet was filled in.
        if (result == 0)
            break;
        ogg_stream_packetin(&mOggStream, &packet);
    }
    // Flushing forces out pages that are not full, so that the first video packet starts on a page
    // of its own.
    while (ogg_stream_flush(&mOggStream, &page) != 0)
        if (!writePage(page))
        {
            fail(kOggError);
            return false;
        }

    const std::uint32_t width = std::uint32_t(mResolution.x);
    const std::uint32_t height = std::uint32_t(mResolution.y);
    // 4:2:0 halves the chroma on both axes: 1280 x 720 gives 921600 luma bytes and 230400 for each
    // chroma plane. The sides are multiples of 16 after setResolution(), so the halves are exact.
    const std::uint32_t sizes[3][2] = {{width, height}, {width / 2, height / 2}, {width / 2, height / 2}};
    for (std::size_t plane = 0; plane < 3; ++plane)
    {
        mPlanes[plane].assign(std::size_t(sizes[plane][0]) * sizes[plane][1], 0);
        mBuffer[plane].width = int(sizes[plane][0]);
        mBuffer[plane].height = int(sizes[plane][1]);
        mBuffer[plane].stride = int(sizes[plane][0]);
        // mBuffer points into the vectors, so they must not be resized while the encoder is in
        // use.
        mBuffer[plane].data = mPlanes[plane].data();
    }
    conversionTables();

    // Set before the thread starts: a worker that saw false would take frames without encoding
    // them.
    mIsEncoding = true;
    stopRequested = 0;
    start();
    mThreadStarted = true;
    return true;
}

bool VideoEncoderTheora::pushFrame(GBitmap* bitmap)
{
    if (!mThreadStarted)
        return false;
    (void)mFrameQueue.pushBack(bitmap);
    // Released after the push, so that a worker woken by this count finds the bitmap in the queue.
    mFramesQueued.release();
    // The semaphore starts at 1, so in a first recording push 1 returns at once, push 2 waits
    // until the worker has taken frame 1, and push 3 until frame 1 has been encoded.
    mSemaphore.acquire();
    return mIsEncoding;
}

void VideoEncoderTheora::run(void*)
{
    for (;;)
    {
        mFramesQueued.acquire();
        GBitmap* bitmap = nullptr;
        // Each frame taken releases mSemaphore once, through encodeFrame() or directly when there
        // is nothing to encode (the first frame, or after an error), so pushFrame() is not left
        // waiting.
        if (mFrameQueue.tryPopFront(bitmap))
        {
            // Each frame is encoded when the next one comes, so that the last
            // can carry the end mark: the file holds exactly the frames given.
            if (mIsEncoding && getHeldFrame())
                encodeFrame(getHeldFrame(), false);
            else
                mSemaphore.release();
            holdFrame(bitmap);
            continue;
        }
        // An empty queue after a wake-up is the stop request: its count comes after those of the
        // frames, so they have all been taken by now.
        if (stopRequested.load())
            break;
    }
    // The last frame, with the end mark that makes the stream write its
    // final page.
    if (mIsEncoding && getHeldFrame())
        encodeFrame(getHeldFrame(), true);
    releaseHeldFrame();
}

void VideoEncoderTheora::convertFrame(const GBitmap& bitmap)
{
    const RgbToYCbCrTables& t = conversionTables();
    const std::uint32_t width = std::uint32_t(mResolution.x);
    const std::uint32_t height = std::uint32_t(mResolution.y);
    const std::uint32_t pixelBytes = bitmap.getBytesPerPixel();
    // Rows are read as tightly packed. A bitmap wider or higher than the resolution gives its top
    // left part.
    const std::size_t rowBytes = std::size_t(bitmap.getWidth()) * pixelBytes;
    const std::uint8_t* bits = bitmap.getBits();
    // Works in blocks of 2 x 2 pixels: four luma values, but one Cb and one Cr from the block's
    // mean colour.
    for (std::uint32_t y = 0; y < height; y += 2)
    {
        const std::uint8_t* rows[2] = {bits + y * rowBytes, bits + (y + 1) * rowBytes};
        std::uint8_t* luma[2] = {mPlanes[0].data() + std::size_t(y) * width,
                                 mPlanes[0].data() + std::size_t(y + 1) * width};
        std::uint8_t* cb = mPlanes[1].data() + std::size_t(y / 2) * (width / 2);
        std::uint8_t* cr = mPlanes[2].data() + std::size_t(y / 2) * (width / 2);
        for (std::uint32_t x = 0; x < width; x += 2)
        {
            std::uint32_t sum[3] = {0, 0, 0};
            for (std::uint32_t row = 0; row < 2; ++row)
                for (std::uint32_t column = 0; column < 2; ++column)
                {
                    // The first three bytes are used as red, green and blue; a fourth is skipped.
                    const std::uint8_t* pixel = rows[row] + std::size_t(x + column) * pixelBytes;
                    luma[row][x + column] =
                        std::uint8_t((t.yR[pixel[0]] + t.yG[pixel[1]] + t.yB[pixel[2]]) >> 8);
                    for (std::uint32_t c = 0; c < 3; ++c)
                        sum[c] += pixel[c];
                }
            const std::size_t r = sum[0] / 4, g = sum[1] / 4, b = sum[2] / 4;
            cb[x / 2] = std::uint8_t((t.cbR[r] + t.cbG[g] + t.cbB[b]) >> 8);
            cr[x / 2] = std::uint8_t((t.crR[r] + t.crG[g] + t.crB[b]) >> 8);
        }
    }
}

void VideoEncoderTheora::encodeFrame(GBitmap* bitmap, bool last)
{
    const bool fits = bitmap && bitmap->getBytesPerPixel() >= 3 &&
                      bitmap->getWidth() >= std::uint32_t(mResolution.x) &&
                      bitmap->getHeight() >= std::uint32_t(mResolution.y);
    if (fits)
        convertFrame(*bitmap);
    // A bitmap that does not fit is never converted, as convertFrame() checks no bounds itself.
    if (!fits || theoraEncodeApi()->ycbcrIn(mTheoraEncoder, mBuffer) != 0)
    {
        fail("VideoEncoderTheora::encodeFrame() - The buffer size does not match the frame size the encoder "
             "was "
             "initialized with, or encoding has already completed. .");
        mSemaphore.release();
        return;
    }
    ogg_packet packet;
    // The end mark can only be set on a packet as it is taken out, hence the flag.
    if (theoraEncodeApi()->packetOut(mTheoraEncoder, last ? 1 : 0, &packet) <= 0)
    {
        fail("VideoEncoderTheora::encodeFrame() - Internal Theora library error.");
        mSemaphore.release();
        return;
    }
    ogg_stream_packetin(&mOggStream, &packet);
    // Counts packets given to the Ogg stream. A page gathers several, so the count can run ahead
    // of the file.
    ++mFramesWritten;
    ogg_page page;
    while (ogg_stream_pageout(&mOggStream, &page) > 0)
    {
        if (!writePage(page))
        {
            fail("VideoEncoderTheora::encodeFrame() - could not write the output file.");
            break;
        }
        // A page on which no packet ends has no time and gives a negative value, which the test
        // below drops.
        const double seconds = theoraDecodeApi()->granuleTime(mTheoraEncoder, ogg_page_granulepos(&page));
        if (seconds > 0.0)
        {
            // 75.25 seconds prints as "75.25 15.25": 75 % 60 = 15, and 7525 - 7500 = 25
            // hundredths.
            const int whole = int(seconds);
            Platform::OutputDebugStr("Encoding time %g %02i.%02i", seconds, whole % 60,
                                     int(seconds * 100.0) - whole * 100);
        }
    }
    mSemaphore.release();
}

bool VideoEncoderTheora::end()
{
    if (mThreadStarted)
    {
        // Set before the release: a worker that woke first would find neither a frame nor the
        // request, and sleep again.
        stopRequested = 1;
        mFramesQueued.release();
        // The worker encodes the last frame on its way out, so the codec and the file must stay
        // open until it has ended.
        join();
        mThreadStarted = false;
    }
    closeCodec();
    return true;
}

void VideoEncoderTheora::closeCodec()
{
    // An encoder exists only if the functions were bound, so the pointer needs no test.
    if (mTheoraEncoder)
        theoraEncodeApi()->free(mTheoraEncoder);
    mTheoraEncoder = nullptr;
    if (mOggStarted)
        ogg_stream_clear(&mOggStream);
    mOggStarted = false;
    // A recording that never began loaded no codec and filled in nothing.
    if (const TheoraDecodeApi* theora = theoraEncodeApi() ? theoraDecodeApi() : nullptr)
    {
        theora->commentClear(&mTheoraComment);
        theora->infoClear(&mTheoraInfo);
    }
    if (mFile)
        mFile->close();
    mFile.reset();
}
