// The WAV reader on files the test writes chunk by chunk: the layouts it
// accepts, what it refuses, positions, whole-frame reads and cloning.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sfx/media/sfxWavStream.h"
#include "sfx/sfxTestClips.h"

namespace
{
using test::Bytes;
using test::chunk;
using test::fmtContents;
using test::rampBytes;
using test::riff;

std::unique_ptr<SFXWavStream> openWav(const Bytes& bytes)
{
    return std::unique_ptr<SFXWavStream>(SFXWavStream::create(new test::SharedMemStream(bytes)));
}

TEST(SFXWavStream, AcceptedLayoutsGiveFormatCountAndData)
{
    const Bytes pcm16 = fmtContents(1, 16, 8000);
    struct Case
    {
        const char* name;
        Bytes file;
        std::uint8_t channels;
        std::uint8_t bits;
        std::uint32_t samples;
        std::uint8_t firstByte;
    };
    const Case cases[] = {
        {"LIST between fmt and data",
         riff({chunk("fmt ", pcm16), chunk("LIST", rampBytes(12, 200)), chunk("data", rampBytes(20))}), 1, 16,
         10, 0},
        {"18-byte fmt",
         riff({chunk("fmt ", fmtContents(1, 16, 8000, 1, 2)), chunk("data", rampBytes(20, 7))}), 1, 16, 10,
         7},
        {"36-byte smpl before data",
         riff({chunk("fmt ", pcm16), chunk("smpl", rampBytes(36, 99)), chunk("data", rampBytes(8, 3))}), 1,
         16, 4, 3},
        {"odd chunk and its pad byte",
         riff({chunk("fmt ", pcm16), chunk("junk", rampBytes(3, 50)), chunk("data", rampBytes(8, 9))}), 1, 16,
         4, 9},
        {"8-bit mono", test::wavFile(1, 8, 11025, rampBytes(13, 1)), 1, 8, 13, 1},
        {"16-bit stereo", test::wavFile(2, 16, 44100, rampBytes(40)), 2, 32, 10, 0},
        {"the second data chunk plays",
         riff({chunk("fmt ", pcm16), chunk("data", rampBytes(4, 10)), chunk("data", rampBytes(6, 60))}), 1,
         16, 3, 60},
        {"data claiming more than the file holds",
         riff({chunk("fmt ", pcm16), chunk("data", rampBytes(10), 0xFFFFFFFF, false)}), 1, 16, 5, 0},
        {"RIFF size of all ones", riff({chunk("fmt ", pcm16), chunk("data", rampBytes(6))}, 0xFFFFFFFF), 1,
         16, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto wav = openWav(c.file);
        ASSERT_NE(wav, nullptr);
        EXPECT_EQ(wav->getFormat().getChannels(), c.channels);
        EXPECT_EQ(wav->getFormat().getBitsPerSample(), c.bits);
        EXPECT_EQ(wav->getSampleCount(), c.samples);
        std::uint8_t buffer[64] = {};
        const std::uint32_t frame = wav->getFormat().getBytesPerSample();
        EXPECT_EQ(wav->read(buffer, sizeof(buffer)), c.samples * frame);
        EXPECT_EQ(buffer[0], c.firstByte);
        EXPECT_EQ(wav->read(buffer, sizeof(buffer)), 0u);
    }
}

TEST(SFXWavStream, RefusedFiles)
{
    const Bytes data = chunk("data", rampBytes(16));
    struct Case
    {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"no data chunk", riff({chunk("fmt ", fmtContents(1, 16, 8000))})},
        {"data before fmt", riff({data, chunk("fmt ", fmtContents(1, 16, 8000))})},
        {"not PCM", riff({chunk("fmt ", fmtContents(1, 16, 8000, 3)), data})},
        {"PCM then not PCM",
         riff({chunk("fmt ", fmtContents(1, 16, 8000)), chunk("fmt ", fmtContents(1, 16, 8000, 2)), data})},
        {"less than a byte a frame", riff({chunk("fmt ", fmtContents(1, 4, 8000)), data})},
        {"256 bits a frame", riff({chunk("fmt ", fmtContents(16, 16, 8000)), data})},
        {"rate of 0", riff({chunk("fmt ", fmtContents(1, 16, 0)), data})},
        {"a chunk running past the stream before data",
         riff({chunk("fmt ", fmtContents(1, 16, 8000)), chunk("junk", rampBytes(4), 0xFFFFFFF0, false), data},
              0xFFFFFFFF)},
        {"truncated header", Bytes{'R', 'I', 'F', 'F', 4, 0}},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openWav(c.file), nullptr) << c.name;
}

TEST(SFXWavStream, PositionsReadsAndClonesWorkInWholeFrames)
{
    const auto wav = openWav(test::wavFile(2, 16, 44100, rampBytes(40)));
    ASSERT_NE(wav, nullptr);
    wav->setPosition(5);
    EXPECT_EQ(wav->getPosition(), 4u);
    wav->setPosition(1000);
    EXPECT_EQ(wav->getPosition(), 40u);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(wav->read(buffer, sizeof(buffer)), 0u);

    wav->setPosition(8);
    EXPECT_EQ(wav->read(buffer, 7), 4u);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(wav->getPosition(), 12u);

    std::unique_ptr<SFXStream> clone(wav->clone());
    ASSERT_NE(clone, nullptr);
    auto* positioned = dynamic_cast<IPositionable<std::uint32_t>*>(clone.get());
    ASSERT_NE(positioned, nullptr);
    EXPECT_EQ(positioned->getPosition(), 12u);
    EXPECT_EQ(clone->read(buffer, 4), 4u);
    EXPECT_EQ(buffer[0], 12);
    // The original did not move with the clone.
    EXPECT_EQ(wav->getPosition(), 12u);
    wav->reset();
    EXPECT_EQ(wav->getPosition(), 0u);
    EXPECT_EQ(wav->getDuration(), 0u);
    EXPECT_EQ(wav->getDataLength(), 40u);
}
} // namespace
