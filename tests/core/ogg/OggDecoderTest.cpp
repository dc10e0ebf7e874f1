/*
 * Decodes Ogg clips made in memory and checks stream discovery, frame order and timing, colour
 * conversion and sample conversion. OpenClip puts a reader with both decoders over the bytes; a
 * test calls init() and then pulls frames or sound blocks from the decoders. What read() hands out
 * belongs to the caller, who deletes it or, for frames, may give it back with reusePacket.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include "core/ogg/oggContainerReader.h"
#include "core/ogg/oggTheoraDecoder.h"
#include "core/ogg/oggVorbisDecoder.h"
#include "core/stream/memStream.h"
#include "oggTestClip.h"
#include "support/logCapture.h"
#include "support/theoraFrames.h"

namespace
{
/// A reader over a copy of the bytes, with both decoder kinds, Theora first.
struct OpenClip
{
    // The stream is built over the copy in data, not over the argument, so a clip can be made from
    // a temporary.
    explicit OpenClip(const std::vector<std::uint8_t>& bytes)
        : data(bytes),
          reader(new OggContainerReader(new MemStream(std::uint32_t(data.size()), data.data(), true, false)))
    {
        reader->registerDecoder<OggTheoraDecoder>();
        reader->registerDecoder<OggVorbisDecoder>();
    }
    // The cast relies on the name to pick the right decoder type. A missing stream gives null.
    // Names match without regard to case: this decoder calls itself "Theora".
    OggTheoraDecoder* video() const { return static_cast<OggTheoraDecoder*>(reader->getDecoder("theora")); }
    OggVorbisDecoder* sound() const { return static_cast<OggVorbisDecoder*>(reader->getDecoder("VORBIS")); }

    // Declared before the reader because its constructor uses these bytes. Members are destroyed
    // in reverse order, so the bytes also outlive this reference to the reader.
    std::vector<std::uint8_t> data;
    ThreadSafeRef<OggContainerReader> reader;
};

// Asks for up to upTo frames and shrinks the list to the number delivered, so a short result means
// that the clip had no more. The caller owns the frames.
std::vector<OggTheoraFrame*> readFrames(OggTheoraDecoder& decoder, std::uint32_t upTo)
{
    std::vector<OggTheoraFrame*> frames(upTo, nullptr);
    frames.resize(decoder.read(frames.data(), upTo));
    return frames;
}

TEST(OggContainerReader, FindsBothStreamsInFactoryOrder)
{
    OpenClip clip(test::makeClip({.frames = 4, .audioSamples = 4000}));
    ASSERT_TRUE(clip.reader->init());
    EXPECT_EQ(clip.reader->getNumDecoders(), 2u);
    ASSERT_NE(clip.video(), nullptr);
    ASSERT_NE(clip.sound(), nullptr);
    EXPECT_STREQ(clip.video()->getName(), "Theora");
    EXPECT_EQ(clip.video()->getFrameWidth(), 64u);
    EXPECT_EQ(clip.video()->getFrameHeight(), 48u);
    EXPECT_FLOAT_EQ(clip.video()->getFramesPerSecond(), 24.0f);
    EXPECT_EQ(clip.video()->getDecoderPixelFormat(), 2u);
    EXPECT_EQ(clip.sound()->getNumChannels(), 1u);
    EXPECT_EQ(clip.reader->getDecoder("skeleton"), nullptr);
}

TEST(OggContainerReader, EmptyShortAndForeignSourcesGiveNoDecoders)
{
    // The cases are an empty source, 20 bytes, which is less than the 27 bytes of a fixed Ogg page
    // header, and bytes without any Ogg page.
    const std::vector<std::uint8_t> full = test::makeClip({.frames = 2});
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {full.begin(), full.begin() + 20},
        std::vector<std::uint8_t>(5000, 'x'),
    };
    for (const std::vector<std::uint8_t>& bytes : cases)
    {
        OpenClip clip(bytes);
        EXPECT_FALSE(clip.reader->init()) << bytes.size();
        EXPECT_EQ(clip.reader->getNumDecoders(), 0u);
    }
}

TEST(OggContainerReader, CorruptHeadersAreReportedAndTheStreamDropped)
{
    std::vector<std::uint8_t> bytes = test::makeClip({.frames = 2});
    // Keep only the first page: the comment and setup headers are missing.
    const std::uint32_t firstPage = 27u + bytes[26] +
                                    [&]
    {
        std::uint32_t body = 0;
        for (std::uint32_t i = 0; i < bytes[26]; ++i)
            body += bytes[27 + i];
        return body;
    }();
    bytes.resize(firstPage);
    // Must exist before init(), which writes the message.
    test::LogCapture log;
    OpenClip clip(bytes);
    EXPECT_FALSE(clip.reader->init());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "OggTheoraDecoder::_init() - incorrect or corrupt Theora headers"));
}

TEST(OggTheoraDecoder, DeliversEveryFrameInOrderAndRecyclesThem)
{
    OpenClip clip(test::makeClip({.frames = 8}));
    ASSERT_TRUE(clip.reader->init());
    OggTheoraDecoder& video = *clip.video();
    // Three bytes for each of 64 pixels, without padding between rows.
    EXPECT_EQ(video.getPitch(), 64u * 3);
    // More than the clip holds, so the read runs to the end of the stream.
    std::vector<OggTheoraFrame*> frames = readFrames(video, 20);
    ASSERT_EQ(frames.size(), 8u);
    for (std::uint32_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i]->mFrameNumber, i);
        EXPECT_NEAR(frames[i]->mFrameDuration, 1.0f / 24.0f, 1e-6f);
        ASSERT_EQ(frames[i]->size, 64u * 3 * 48);
        // Flat luma 235 - 4i with neutral chroma: grey (298 * (219 - 4i)) >> 8, near enough.
        const auto* pixels = reinterpret_cast<const std::uint8_t*>(frames[i]->data);
        // Frame 0 gives (298 * 219) >> 8 = 254 and frame 7 gives (298 * 191) >> 8 = 222. The
        // margin of 3 allows for the losses of the codec.
        const int grey = (298 * (219 - 4 * int(i))) >> 8;
        EXPECT_NEAR(pixels[0], grey, 3);
        // The last byte of the last row shows that the conversion reached the end of the picture.
        EXPECT_NEAR(pixels[frames[i]->size - 1], grey, 3);
    }
    EXPECT_LT(frames[0]->mFrameTime, frames[7]->mFrameTime);
    EXPECT_TRUE(clip.reader->isAtEnd());
    for (OggTheoraFrame* frame : frames)
        video.reusePacket(frame);
    // Giving frames back must not make them come out again: the stream is at its end.
    EXPECT_EQ(readFrames(video, 4).size(), 0u);
}

TEST(OggTheoraDecoder, DuplicateFramesRepeatThePictureAndCount)
{
    // A still clip holds one picture and duplicates of it: each duplicate is
    // a frame of its own, showing the same picture one frame later.
    OpenClip clip(test::makeClip({.frames = 8, .still = true}));
    ASSERT_TRUE(clip.reader->init());
    OggTheoraDecoder& video = *clip.video();
    std::vector<OggTheoraFrame*> frames = readFrames(video, 20);
    ASSERT_EQ(frames.size(), 8u);
    const auto* first = reinterpret_cast<const std::uint8_t*>(frames[0]->data);
    for (std::uint32_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i]->mFrameNumber, i);
        EXPECT_NEAR(frames[i]->mFrameTime - frames[0]->mFrameTime, float(i) / 24.0f, 1e-4f) << i;
        // Compares whole pictures, since a duplicate packet carries no picture data of its own.
        EXPECT_EQ(std::memcmp(frames[i]->data, first, frames[i]->size), 0) << i;
    }
    EXPECT_NEAR(first[0], (298 * 219) >> 8, 3);
    for (OggTheoraFrame* frame : frames)
        video.reusePacket(frame);
}

// Stands still while frames are decoded, so what counts as late does not depend on the speed of
// the machine.
struct FixedClock : IPositionable<std::uint32_t>
{
    std::uint32_t position = 0;
    std::uint32_t getPosition() override { return position; }
    void setPosition(std::uint32_t value) override { position = value; }
};

TEST(OggTheoraDecoder, SkipsFramesTheClockHasPassed)
{
    OpenClip clip(test::makeClip({.frames = 12}));
    ASSERT_TRUE(clip.reader->init());
    FixedClock clock;
    // Milliseconds: 6 / 24 s is 0.25 s.
    clock.position = 250; // six frames of 1/24 s are over
    clip.video()->setTimeSource(&clock);
    std::vector<OggTheoraFrame*> frames = readFrames(*clip.video(), 20);
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.size(), 12u);
    // The first frame delivered may have begun before the clock's time, but must not have ended
    // before it.
    EXPECT_GE(frames.front()->mFrameTime + frames.front()->mFrameDuration, 0.25f);
    // Frames need not go back to the decoder: the caller may delete them.
    for (OggTheoraFrame* frame : frames)
        delete frame;
}

th_info pictureInfo(std::uint32_t width, std::uint32_t height, th_pixel_fmt format)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = 16;
    info.frame_height = 16;
    info.pic_width = width;
    info.pic_height = height;
    info.pixel_fmt = format;
    return info;
}

TEST(OggTheoraDecoder, ConvertsStudioRangeAndWritesOnlyThePicture)
{
    // Luma 16, 235 and 255 over neutral chroma; a 3 x 3 picture of a 16 x 16 frame.
    std::vector<std::uint8_t> luma(256, 16), chroma(64, 128);
    luma[1] = 235;
    luma[2] = 255;
    th_ycbcr_buffer planes;
    planes[0] = {16, 16, 16, luma.data()};
    planes[1] = {8, 8, 8, chroma.data()};
    // Both chroma planes may share one buffer, as they are just read.
    planes[2] = planes[1];
    const th_info info = pictureInfo(3, 3, TH_PF_420);

    constexpr std::uint32_t kPitch = 12; // three spare bytes a row
    // Four rows for a picture of three. The 0xAB in the spare bytes and the extra row shows up a
    // write outside the picture.
    std::vector<std::uint8_t> out(kPitch * 4, 0xAB);
    OggTheoraDecoder::convertPicture(planes, info, GFXFormatR8G8B8, kPitch, out.data());
    // By the formula for greys used above, luma 255 would give (298 * 239) >> 8 = 278, so it is
    // clamped to 255.
    const std::uint8_t firstRow[] = {0, 0, 0, 254, 254, 254, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(out.data(), firstRow, sizeof(firstRow)));
    for (std::uint32_t row = 0; row < 3; ++row)
        for (std::uint32_t i = 9; i < kPitch; ++i)
            EXPECT_EQ(out[row * kPitch + i], 0xAB) << row << " " << i;
    for (std::uint32_t i = 3 * kPitch; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xAB) << i;

    // Four bytes a pixel end in 255; a strong red chroma saturates red.
    std::vector<std::uint8_t> red(64, 240);
    planes[2] = {8, 8, 8, red.data()};
    std::vector<std::uint8_t> rgba(16, 0);
    OggTheoraDecoder::convertPicture(planes, pictureInfo(1, 1, TH_PF_444), GFXFormatR8G8B8A8, 4, rgba.data());
    EXPECT_EQ(rgba[0], 0);
    // Red is found in byte 2, so the bytes in memory do not follow the letters of the format's
    // name. The 112 is the chroma 240 less the neutral 128.
    EXPECT_EQ(rgba[2], 179); // (409 * 112 + 128) >> 8
    EXPECT_EQ(rgba[3], 255);
}

TEST(OggVorbisDecoder, SamplesBecomeClampedSixteenBitValues)
{
    // The scale is 32767, so -1 becomes -32767, and -32768 is reached just by clamping. 0.5 gives
    // 16383.5, which is cut to 16383.
    EXPECT_EQ(OggVorbisDecoder::toSample16(1.5f), 32767);
    EXPECT_EQ(OggVorbisDecoder::toSample16(-1.0f), -32767);
    EXPECT_EQ(OggVorbisDecoder::toSample16(-2.0f), -32768);
    EXPECT_EQ(OggVorbisDecoder::toSample16(0.5f), 16383);

    OpenClip clip(test::makeClip({.withVideo = false, .audioSamples = 20000}));
    ASSERT_TRUE(clip.reader->init());
    ASSERT_EQ(clip.reader->getNumDecoders(), 1u);
    OggVorbisDecoder& sound = *clip.sound();
    std::uint32_t samples = 0;
    // A read that fills fewer than four blocks ends the loop. The blocks it did deliver are
    // counted and deleted first.
    for (;;)
    {
        RawData* blocks[4] = {};
        const std::uint32_t count = sound.read(blocks, 4);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Size is in bytes, and a mono sample takes two.
            samples += blocks[i]->size / 2;
            delete blocks[i];
        }
        if (count < 4)
            break;
    }
    EXPECT_NEAR(double(samples), 20000.0, 2048.0);
}

// The video and the sound of one file read from two threads at once.
TEST(OggContainerReader, TwoThreadsReadTwoDecodersOfOneFile)
{
    // Both streams last two seconds: 48 frames at 24 a second and 44100 samples at 22050 a second.
    OpenClip clip(test::makeClip({.frames = 48, .audioSamples = 44100}));
    ASSERT_TRUE(clip.reader->init());
    // The async policy forces a thread for each reader. Without it the library might defer both
    // and run them one after the other inside get().
    auto videoDone = std::async(std::launch::async, [&] { return test::countDecodedFrames(*clip.video()); });
    auto soundDone = std::async(std::launch::async,
                                [&]
                                {
                                    std::uint32_t total = 0;
                                    for (;;)
                                    {
                                        RawData* block = nullptr;
                                        if (clip.sound()->read(&block, 1) == 0)
                                            return total;
                                        total += block->size / 2;
                                        delete block;
                                    }
                                });
    // The time limit reports two readers that block each other as a failure.
    ASSERT_EQ(videoDone.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(soundDone.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(videoDone.get(), 48u);
    EXPECT_GT(soundDone.get(), 40000u);
}
} // namespace
