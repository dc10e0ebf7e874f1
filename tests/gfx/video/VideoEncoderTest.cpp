/*
 * Pushes small bitmaps through the PNG and Theora encoders and checks the files on disk and the
 * bitmaps that come back. A recording goes through path, rate, resolution, begin(), one
 * pushFrame() per frame and end(); drainReturned() then collects what the encoder has let go of.
 * The bitmaps belong to the test throughout, so they have to outlive end(). Files are read back
 * with the image reader or the Ogg decoder and compared with what was pushed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "core/ogg/oggContainerReader.h"
#include "core/ogg/oggTheoraDecoder.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/video/videoEncoder.h"
#include "gfx/video/videoEncoderTheora.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/theoraFrames.h"

namespace
{
// The first byte of the top left pixel equals shift, which lets a test tell frames apart. Values
// wrap at 256: at x = 63 with shift 120 the first byte is 252 + 120 - 256 = 116. Rows are written
// without gaps, three bytes a pixel.
std::unique_ptr<GBitmap> gradient(std::uint32_t width, std::uint32_t height, std::uint8_t shift)
{
    auto bitmap = std::make_unique<GBitmap>(width, height, false, GFXFormatR8G8B8);
    std::uint8_t* bits = bitmap->getBits();
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x, bits += 3)
        {
            bits[0] = std::uint8_t(x * 4 + shift);
            bits[1] = std::uint8_t(y * 4);
            bits[2] = std::uint8_t(128 + shift);
        }
    return bitmap;
}

/// How often each bitmap came back.
std::map<GBitmap*, int> drainReturned(VideoEncoder& encoder)
{
    std::map<GBitmap*, int> returned;
    GBitmap* bitmap = nullptr;
    while (encoder.popReturnedBitmap(bitmap))
        ++returned[bitmap];
    return returned;
}

TEST(VideoEncoder, TheRegistryKnowsPngAndTheoraInAnyCase)
{
    EXPECT_NE(dynamic_cast<VideoEncoderPNG*>(VideoEncoder::create("png").get()), nullptr);
    EXPECT_NE(dynamic_cast<VideoEncoderTheora*>(VideoEncoder::create("Theora").get()), nullptr);
    EXPECT_EQ(VideoEncoder::create("MPEG"), nullptr);
    EXPECT_EQ(VideoEncoder::create(nullptr), nullptr);
}

TEST(VideoEncoderPNG, WritesNumberedFilesInAFolderAndHandsEachBitmapBackOnce)
{
    test::MountedFolder folder("pngcapture");
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("PNG");
    encoder->setPath(String(folder.path("shots/gui").c_str()));
    float rate = 30.0f;
    Point2I size(16, 8);
    encoder->setFramerate(&rate);
    encoder->setResolution(&size);
    ASSERT_TRUE(encoder->begin());
    std::unique_ptr<GBitmap> first = gradient(16, 8, 0), second = gradient(16, 8, 40);
    // The second frame repeats: the capture was slower than the frame rate.
    for (GBitmap* frame : {first.get(), second.get(), second.get()})
        EXPECT_TRUE(encoder->pushFrame(frame));
    EXPECT_TRUE(encoder->end());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.native("shots/gui/000000.png")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.native("shots/gui/000002.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.native("shots/gui/000003.png")));
    // Three pushes but two bitmaps: the repeated one comes back a single time, since an owner that
    // deletes whatever comes back would otherwise free it twice.
    const std::map<GBitmap*, int> returned = drainReturned(*encoder);
    EXPECT_EQ(returned, (std::map<GBitmap*, int>{{first.get(), 1}, {second.get(), 1}}));

    // The written image reads back as the frame.
    GBitmap readBack;
    {
        std::ifstream in(folder.native("shots/gui/000001.png"), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
        ASSERT_TRUE(GBitmap::findFormatRegistration("png")->reader(stream, &readBack));
    }
    ASSERT_EQ(readBack.getWidth(), 16u);
    // File 1 holds the second bitmap, made with shift 40, so its first byte is 0 * 4 + 40; the
    // first bitmap would give 0. PNG is lossless, so the value must match exactly.
    EXPECT_EQ(readBack.getBits()[0], 40);
}

TEST(VideoEncoderTheora, RoundsTheSizeUpAndWritesTheFramesItWasGiven)
{
    std::unique_ptr<VideoEncoder> theora = VideoEncoder::create("THEORA");
    Point2I big(1000, 562);
    theora->setResolution(&big);
    // Each side goes up to the next multiple of 16 and is written back through the pointer: 1000 /
    // 16 = 62.5 becomes 63 * 16 = 1008, and 562 / 16 = 35.1 becomes 36 * 16 = 576.
    EXPECT_EQ(big, Point2I(1008, 576));

    test::MountedFolder folder("theoracapture");
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("THEORA");
    encoder->setPath(String(folder.path("clip").c_str()));
    float rate = 29.97f;
    Point2I size(60, 40);
    encoder->setFramerate(&rate);
    encoder->setResolution(&size);
    ASSERT_EQ(size, Point2I(64, 48));
    ASSERT_TRUE(encoder->begin());
    std::vector<std::unique_ptr<GBitmap>> frames;
    for (std::uint8_t i = 0; i < 5; ++i)
    {
        // Frames are made at the rounded 64 x 48, not the requested 60 x 40, as a frame of another
        // size fails to encode.
        frames.push_back(gradient(64, 48, std::uint8_t(i * 30)));
        ASSERT_TRUE(encoder->pushFrame(frames.back().get()));
    }
    ASSERT_TRUE(encoder->end());
    EXPECT_EQ(static_cast<VideoEncoderTheora*>(encoder.get())->getFramesWritten(), 5u);
    const std::map<GBitmap*, int> returned = drainReturned(*encoder);
    EXPECT_EQ(returned.size(), 5u);
    for (const auto& [bitmap, count] : returned)
        EXPECT_EQ(count, 1);

    // The file plays back: 64 x 48 at 29970/1000 frames a second.
    std::ifstream in(folder.native("clip.ogv"), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ThreadSafeRef<OggContainerReader> reader(
        new OggContainerReader(new MemStream(std::uint32_t(bytes.size()), bytes.data(), true, false)));
    // The decoder type is registered before init(), so that it is known when the streams are
    // matched to decoders.
    reader->registerDecoder<OggTheoraDecoder>();
    ASSERT_TRUE(reader->init());
    auto* video = static_cast<OggTheoraDecoder*>(reader->getDecoder("Theora"));
    EXPECT_EQ(video->getFrameWidth(), 64u);
    EXPECT_NEAR(video->getFramesPerSecond(), 29.97f, 1e-4f);
    EXPECT_EQ(test::countDecodedFrames(*video), 5u);
}

TEST(VideoEncoderTheora, AFrameOfTheWrongSizeEndsTheRecordingWithoutHanging)
{
    test::MountedFolder folder("theorabad");
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("THEORA");
    encoder->setPath(String(folder.path("bad").c_str()));
    float rate = 30.0f;
    Point2I size(32, 32);
    encoder->setFramerate(&rate);
    encoder->setResolution(&size);
    ASSERT_TRUE(encoder->begin());
    std::unique_ptr<GBitmap> small = gradient(16, 16, 0);
    test::LogCapture log;
    testing::internal::CaptureStderr();
    // A frame is encoded when the next one comes, and the first answer may
    // come before the worker saw its frame: the third answer reports the
    // failed first frame.
    (void)encoder->pushFrame(small.get());
    (void)encoder->pushFrame(small.get());
    EXPECT_FALSE(encoder->pushFrame(small.get()));
    // end() returns true although the recording has failed. The captured output is read only after
    // it, so that the worker's message is in.
    EXPECT_TRUE(encoder->end());
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    // The message goes to the debugger output; the console hears of it from
    // the capture.
    EXPECT_NE(debugOutput.find("VideoEncoderTheora::encodeFrame() - The buffer size does not match the frame "
                               "size the encoder was initialized with, or encoding has already completed. ."),
              std::string::npos)
        << debugOutput;
    EXPECT_TRUE(log.lines().empty());
    // The same bitmap was pushed three times, so the map holds one key for it.
    EXPECT_EQ(drainReturned(*encoder).size(), 1u);
}
} // namespace
