// The WAV reader on files the test writes chunk by chunk: the layouts it
// accepts, what it refuses, positions, whole-frame reads and cloning.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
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

// A refused file comes back as a null pointer, so callers check the result before they use it and
// then ask SFXFileStream::lastRefusal() for the reason.
std::unique_ptr<SFXWavStream> openWav(const Bytes& bytes)
{
    return std::unique_ptr<SFXWavStream>(SFXWavStream::create(new test::SharedMemStream(bytes)));
}

TEST(SFXWavStream, AcceptedLayoutsGiveFormatCountAndData)
{
    // Shared by the cases that vary another chunk, so that their format is known to be good and
    // the layout around it is what gets tested.
    const Bytes pcm16 = fmtContents(1, 16, 8000);
    struct Case
    {
        const char* name;
        Bytes file;
        std::uint8_t channels;
        // Counts the bits of a whole frame, all channels together: 16-bit stereo is 32 here.
        std::uint8_t bits;
        // Counts frames, not single values: 40 bytes of 16-bit stereo at 4 bytes a frame are 10.
        std::uint32_t samples;
        // The second argument of rampBytes is the value the ramp starts at. Giving the data
        // another start than the chunk skipped before it shows that reading begins at the right
        // chunk.
        std::uint8_t firstByte;
    };
    // The odd junk chunk has 3 bytes and a pad byte; a reader that skipped 3 would look for the
    // next header one byte early. With two data chunks the second wins: 6 bytes at 2 a frame give
    // 3 samples, and the first byte is 60 instead of 10.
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
        // Larger than the longest data in the table, 40 bytes, so one read takes everything and
        // the next one has to report the end with 0.
        std::uint8_t buffer[64] = {};
        const std::uint32_t frame = wav->getFormat().getBytesPerSample();
        EXPECT_EQ(wav->read(buffer, sizeof(buffer)), c.samples * frame);
        EXPECT_EQ(buffer[0], c.firstByte);
        EXPECT_EQ(wav->read(buffer, sizeof(buffer)), 0u);
    }
}

/// The extensible form of a "fmt " chunk with the sub-format of that tag.
Bytes extensibleFmt(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, std::uint16_t tag,
                    std::uint8_t guidByte = 0x00)
{
    // The tag 0xFFFE says that the real encoding stands in the extension appended below.
    Bytes out = fmtContents(channels, bits, rate, 0xFFFE);
    // The tag goes in low byte first. guidByte replaces one byte of the sub-format behind it: the
    // default gives a sub-format the reader knows, while the 0x81 of the refusal test gives one it
    // has to turn down although the tag still says 1.
    const std::uint8_t extension[] = {22,
                                      0,
                                      std::uint8_t(bits),
                                      0,
                                      4,
                                      0,
                                      0,
                                      0,
                                      std::uint8_t(tag & 0xFF),
                                      std::uint8_t(tag >> 8),
                                      0x00,
                                      0x00,
                                      0x00,
                                      0x00,
                                      0x10,
                                      0x00,
                                      0x80,
                                      guidByte,
                                      0x00,
                                      0xAA,
                                      0x00,
                                      0x38,
                                      0x9B,
                                      0x71};
    out.insert(out.end(), std::begin(extension), std::end(extension));
    return out;
}

// Copies each float as it lies in memory, which matches the low-byte-first order of a WAV file on
// a little-endian host.
Bytes floats(std::initializer_list<float> values)
{
    Bytes out;
    for (float value : values)
    {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
    return out;
}

TEST(SFXWavStream, WiderSamplesReadAsSixteenBits)
{
    // 0.5, -0.25 and a value past full scale in each encoding.
    const Bytes pcm24{0x00, 0x00, 0x40, 0x00, 0x00, 0xE0, 0xFF, 0xFF, 0x7F};
    // Samples are stored low byte first, and the upper 16 bits give the expected result:
    // 0x40000000 becomes 0x4000 = 16384, 0xE0000000 becomes 0xE000 = -8192 and 0x7FFFFFFF becomes
    // 0x7FFF = 32767. The 24-bit bytes work the same way. Integers stop at full scale, so the
    // float 1.5 is the one value that really needs clamping.
    const Bytes pcm32{0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0x7F};
    const Bytes real = floats({0.5f, -0.25f, 1.5f});
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"24-bit PCM", riff({chunk("fmt ", fmtContents(1, 24, 48000)), chunk("data", pcm24)})},
        {"24-bit extensible", riff({chunk("fmt ", extensibleFmt(1, 24, 48000, 1)), chunk("data", pcm24)})},
        {"32-bit PCM", riff({chunk("fmt ", fmtContents(1, 32, 48000)), chunk("data", pcm32)})},
        {"32-bit float", riff({chunk("fmt ", fmtContents(1, 32, 48000, 3)), chunk("data", real)})},
        {"32-bit float extensible",
         riff({chunk("fmt ", extensibleFmt(1, 32, 48000, 3)), chunk("data", real)})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto wav = openWav(c.file);
        ASSERT_NE(wav, nullptr) << SFXFileStream::lastRefusal().c_str();
        // The stream reports the format it delivers, not the one stored, so a caller never has to
        // know that the file holds 24 or 32 bits.
        EXPECT_EQ(wav->getFormat(), SFXFormat(1, 16, 48000));
        EXPECT_EQ(wav->getSampleCount(), 3u);
        // Three samples at 2 bytes each, although the file stores 9 or 12 bytes.
        EXPECT_EQ(wav->getDataLength(), 6u);
        // One element more than the data has, so the read asks for 8 bytes and must stop at 6.
        std::int16_t samples[4] = {};
        EXPECT_EQ(wav->read(reinterpret_cast<std::uint8_t*>(samples), sizeof(samples)), 6u);
        EXPECT_EQ(samples[0], 16384);
        EXPECT_EQ(samples[1], -8192);
        EXPECT_EQ(samples[2], 32767);
        // Positions count the samples as read.
        EXPECT_EQ(wav->getPosition(), 6u);
        // Byte 2 of the converted data is the second sample. In the file that sample starts at
        // byte 3 or 4, so the position has to be translated before the read.
        wav->setPosition(2);
        EXPECT_EQ(wav->getPosition(), 2u);
        EXPECT_EQ(wav->read(reinterpret_cast<std::uint8_t*>(samples), 2), 2u);
        EXPECT_EQ(samples[0], -8192);
    }
}

TEST(SFXWavStream, RefusedFilesSayWhy)
{
    // A sound data chunk, so that the cases using it fail for their format or for the order of
    // their chunks.
    const Bytes data = chunk("data", rampBytes(16));
    struct Case
    {
        const char* name;
        Bytes file;
        // Compared as a whole string, so rewording a refusal in the reader means changing it here
        // too.
        const char* reason;
    };
    // A later format chunk replaces an earlier one, which is why PCM followed by ADPCM is refused.
    // A third argument to chunk is the size written in its header in place of the true one: the
    // data chunk claims 4294967295 bytes and holds 12. The junk chunk claims so much that the data
    // chunk behind it is never reached.
    const Case cases[] = {
        {"no data chunk", riff({chunk("fmt ", fmtContents(1, 16, 8000))}), "no data chunk"},
        {"data before fmt", riff({data, chunk("fmt ", fmtContents(1, 16, 8000))}),
         "no format chunk before the data"},
        {"16-bit float", riff({chunk("fmt ", fmtContents(1, 16, 8000, 3)), data}), "16-bit float samples"},
        {"PCM then ADPCM",
         riff({chunk("fmt ", fmtContents(1, 16, 8000)), chunk("fmt ", fmtContents(1, 16, 8000, 2)), data}),
         "compressed samples (format 2)"},
        {"an unknown extensible sub-format", riff({chunk("fmt ", extensibleFmt(1, 16, 8000, 1, 0x81)), data}),
         "an unknown sub-format"},
        {"4-bit samples", riff({chunk("fmt ", fmtContents(1, 4, 8000)), data}), "4-bit PCM samples"},
        {"256 bits a frame", riff({chunk("fmt ", fmtContents(16, 16, 8000)), data}), "16 channels"},
        {"rate of 0", riff({chunk("fmt ", fmtContents(1, 16, 0)), data}), "a rate of 0"},
        {"no samples", test::wavFile(1, 16, 8000, Bytes{}), "no samples"},
        {"data claiming 4 GB",
         riff({chunk("fmt ", fmtContents(1, 16, 8000)), chunk("data", rampBytes(12), 0xFFFFFFFF, false)}),
         "4294967295 bytes claimed, 12 present"},
        {"a chunk running past the stream before data",
         riff({chunk("fmt ", fmtContents(1, 16, 8000)), chunk("junk", rampBytes(4), 0xFFFFFFF0, false), data},
              0xFFFFFFFF),
         "no data chunk"},
        {"truncated header", Bytes{'R', 'I', 'F', 'F', 4, 0}, "not a RIFF WAVE file"},
        {"empty", Bytes{}, "not a RIFF WAVE file"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(openWav(c.file), nullptr) << c.name;
        // The reason is kept per class, not per stream, as a refused file leaves no stream to ask.
        // It is read before the next case opens its file.
        EXPECT_STREQ(SFXFileStream::lastRefusal().c_str(), c.reason) << c.name;
    }
}

TEST(SFXWavStream, PositionsReadsAndClonesWorkInWholeFrames)
{
    // A frame is 4 bytes and the ramp starts at 0, so each data byte equals its own offset and the
    // first byte read tells where the read began.
    const auto wav = openWav(test::wavFile(2, 16, 44100, rampBytes(40)));
    ASSERT_NE(wav, nullptr);
    // Byte 5 lies inside the second frame and is rounded down to that frame's start, 4. A position
    // past the end stops at the data length, 40.
    wav->setPosition(5);
    EXPECT_EQ(wav->getPosition(), 4u);
    wav->setPosition(1000);
    EXPECT_EQ(wav->getPosition(), 40u);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(wav->read(buffer, sizeof(buffer)), 0u);

    wav->setPosition(8);
    // Seven bytes have room for one whole frame, so 4 are delivered and the position moves from 8
    // to 12, not to 15.
    EXPECT_EQ(wav->read(buffer, 7), 4u);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(wav->getPosition(), 12u);

    std::unique_ptr<SFXStream> clone(wav->clone());
    ASSERT_NE(clone, nullptr);
    // clone() returns the general stream type, so the position has to be reached through the
    // interface that carries it.
    auto* positioned = dynamic_cast<IPositionable<std::uint32_t>*>(clone.get());
    ASSERT_NE(positioned, nullptr);
    EXPECT_EQ(positioned->getPosition(), 12u);
    EXPECT_EQ(clone->read(buffer, 4), 4u);
    EXPECT_EQ(buffer[0], 12);
    // The original did not move with the clone.
    EXPECT_EQ(wav->getPosition(), 12u);
    wav->reset();
    EXPECT_EQ(wav->getPosition(), 0u);
    // Ten frames at 44,100 Hz last about 0.23 ms, which is 0 in whole milliseconds.
    EXPECT_EQ(wav->getDuration(), 0u);
    EXPECT_EQ(wav->getDataLength(), 40u);
}
} // namespace
