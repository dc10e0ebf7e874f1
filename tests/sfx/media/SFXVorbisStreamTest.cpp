// The Ogg Vorbis reader on clips encoded by the reference encoder: format,
// the full sample count, clones that continue where the original is, and a
// source that cannot be positioned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sfx/media/sfxVorbisStream.h"
#include "sfx/sfxTestClips.h"
#include "sfx/sfxTestSupport.h"
#include "support/logCapture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
// The result is null when the reader refuses the bytes, so callers check it before use. With
// positionable false, the source does not allow seeking.
std::unique_ptr<SFXVorbisStream> openOgg(const test::Bytes& bytes, bool positionable = true)
{
    return std::unique_ptr<SFXVorbisStream>(
        SFXVorbisStream::create(new test::SharedMemStream(bytes, positionable)));
}

/// Everything left, in reads of an odd size.
std::vector<std::uint8_t> decodeRest(SFXStream& stream)
{
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[3000];
    // Only a read of 0 bytes ends the loop. A short read is no sign of the end, so just the bytes
    // actually returned are appended.
    for (std::uint32_t got; (got = stream.read(buffer, sizeof(buffer))) > 0;)
        out.insert(out.end(), buffer, buffer + got);
    return out;
}

TEST(SFXVorbisStream, DecodesTheEncodersSampleCount)
{
    struct Case
    {
        int channels;
        long rate;
        std::uint32_t samples;
    };
    // The stereo clip has an odd sample count, so a length rounded to some even block would show.
    for (const Case c : {Case{1, 22050, 10000}, Case{2, 44100, 30001}})
    {
        SCOPED_TRACE(c.channels);
        const auto ogg = openOgg(test::oggVorbisFile(c.channels, c.rate, c.samples));
        ASSERT_NE(ogg, nullptr);
        EXPECT_EQ(ogg->getFormat().getChannels(), c.channels);
        // The format counts the bits of all channels together: 16 for mono, 32 for stereo.
        EXPECT_EQ(ogg->getFormat().getBitsPerSample(), 16 * c.channels);
        EXPECT_EQ(ogg->getFormat().getSamplesPerSecond(), std::uint32_t(c.rate));
        EXPECT_EQ(ogg->getSampleCount(), c.samples);
        EXPECT_FALSE(ogg->isEOS());
        // Two bytes for each channel of each sample: the stereo clip gives 30001 * 2 * 2 = 120004
        // bytes.
        EXPECT_EQ(decodeRest(*ogg).size(), std::size_t(c.samples) * 2 * c.channels);
        EXPECT_TRUE(ogg->isEOS());
        // The reader is at its end here, so reset() has to clear that state as well as the
        // position for the second decode to give the full length.
        ogg->reset();
        EXPECT_EQ(ogg->getPosition(), 0u);
        EXPECT_EQ(decodeRest(*ogg).size(), std::size_t(c.samples) * 2 * c.channels);
    }
}

/// The file with its last page's granule position replaced (and the page's
/// checksum made right again, so that the decoder takes it).
test::Bytes withLastGranule(test::Bytes ogg, std::uint64_t granule)
{
    // Each Ogg page starts with the bytes "OggS". The scan keeps the last match, and its bound
    // stops the four-byte compare from running past the end.
    std::size_t last = 0;
    for (std::size_t at = 0; at + 4 <= ogg.size(); ++at)
        if (std::memcmp(&ogg[at], "OggS", 4) == 0)
            last = at;
    // The granule position sits at byte 6 of the page header, lowest byte first: 20000 is 0x4E20
    // and is stored as 20 4E, then six zeros.
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
    // Ogg computes the checksum with its own four bytes, at 22 to 25, set to zero. They must be
    // cleared before the loop below, or the old checksum would be mixed into the new one.
    std::fill(ogg.begin() + last + 22, ogg.begin() + last + 26, 0);
    std::uint32_t crc = 0;
    // The last page runs to the end of the file, so the checksum covers everything from its header
    // on.
    for (std::size_t at = last; at < ogg.size(); ++at)
    {
        // Ogg's CRC takes the highest bit first, starts at 0 and has no final inversion, so the
        // common reflected CRC-32 routines would give another value.
        crc ^= std::uint32_t(ogg[at]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        ogg[last + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return ogg;
}

TEST(SFXVorbisStream, ALengthTheFileCannotHoldIsCountedFromItsPackets)
{
    const test::Bytes honest = test::oggVorbisFile(1, 22050, 20000);
    const struct
    {
        const char* name;
        std::uint64_t granule;
        // Bounds for the sample count. The honest length must match exactly, while the false one
        // may exceed 20000 by up to 2048 samples.
        std::uint32_t atLeast, atMost;
    } cases[] = {
        // The decoder's own trim of the last block is kept.
        {"the encoder's length", 20000, 20000, 20000},
        // A claim of a billion samples from a few kilobytes: every packet
        // counted, which may include the last block's untrimmed part.
        {"a billion samples", 1000000000, 20000, 20000 + 2048},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto ogg = openOgg(withLastGranule(honest, c.granule));
        ASSERT_NE(ogg, nullptr);
        EXPECT_GE(ogg->getSampleCount(), c.atLeast);
        EXPECT_LE(ogg->getSampleCount(), c.atMost);
        // The count is taken with the decoder where it was: it still
        // decodes from the first sample.
        const std::vector<std::uint8_t> decoded = decodeRest(*ogg);
        // The decoded bytes are held between two limits: at least the 20000 encoded samples, and
        // no more than the count the reader announced.
        EXPECT_GE(decoded.size(), std::size_t(20000) * 2);
        EXPECT_LE(decoded.size(), std::size_t(ogg->getSampleCount()) * 2);
    }
}

// The reference decoder plays a file whose last page has a negative granule
// position: so does this reader, sample for sample.
TEST(SFXVorbisStream, ANegativeLastGranuleIsReadByDecodingAsTheReferenceDecoderDoes)
{
    const std::filesystem::path folder = test::freshFolder("vorbis_negative_granule");
    struct Case
    {
        int channels;
        long rate;
        std::uint32_t samples;
        // Signed here, but written to the page as the same 64 bits: -5 becomes FFFFFFFFFFFFFFFB,
        // and INT64_MIN sets the top bit alone.
        std::int64_t granule;
    };
    for (const Case c :
         {Case{1, 22050, 20000, -5}, Case{2, 44100, 30001, -1}, Case{1, 8000, 3000, INT64_MIN}})
    {
        SCOPED_TRACE(c.granule);
        const test::Bytes ogg =
            withLastGranule(test::oggVorbisFile(c.channels, c.rate, c.samples), std::uint64_t(c.granule));
        test::writeFile(folder / "negative.ogg", std::string(ogg.begin(), ogg.end()));
        // oggdec must be installed where the tests run. Its -R option writes raw samples without a
        // header, so the file size can be compared directly with the sample count.
        const test::ProgramRun run =
            test::runCommand("oggdec -Q -R -o '" + (folder / "negative.raw").string() + "' '" +
                             (folder / "negative.ogg").string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string reference = test::fileBytes(folder / "negative.raw");
        ASSERT_GT(reference.size(), 0u);

        const auto stream = openOgg(ogg);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::size_t(stream->getSampleCount()) * 2 * c.channels, reference.size());
        const std::vector<std::uint8_t> decoded = decodeRest(*stream);
        // The sizes must match before memcmp runs, because it reads decoded.size() bytes from both
        // buffers.
        ASSERT_EQ(decoded.size(), reference.size());
        EXPECT_EQ(std::memcmp(decoded.data(), reference.data(), decoded.size()), 0);
        EXPECT_TRUE(stream->isEOS());
        // The replay is compared with the first decode, so a length found by decoding must leave
        // no trace that changes a second pass.
        stream->reset();
        EXPECT_EQ(decodeRest(*stream), decoded) << "a replay plays the same samples";
    }
    std::filesystem::remove_all(folder);
}

TEST(SFXVorbisStream, ClonesContinueAtTheSameSample)
{
    const auto ogg = openOgg(test::oggVorbisFile(1, 22050, 20000));
    ASSERT_NE(ogg, nullptr);
    std::uint8_t buffer[4000];
    // Positions count bytes of decoded sound, not samples: 4000 bytes are 2000 mono samples.
    ASSERT_EQ(ogg->read(buffer, sizeof(buffer)), sizeof(buffer));
    EXPECT_EQ(ogg->getPosition(), 4000u);
    std::unique_ptr<SFXStream> clone(ogg->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(dynamic_cast<IPositionable<std::uint32_t>*>(clone.get())->getPosition(), 4000u);
    // Each side is decoded to its end before the compare. Equal results in whichever order they
    // run mean that reading one does not move the other.
    EXPECT_EQ(decodeRest(*clone), decodeRest(*ogg));

    // An odd byte offset would split a 16-bit sample, so 10001 is brought down to 10000. Of the
    // 40000 bytes in the clip, 30000 are then left.
    ogg->setPosition(10001);
    EXPECT_EQ(ogg->getPosition(), 10000u);
    EXPECT_EQ(decodeRest(*ogg).size(), 30000u);
}

/// Counts the positionings of its source.
class SeekCountingStream : public test::SharedMemStream
{
public:
    // The counter belongs to the caller, because the test no longer has the stream itself in hand
    // once the reader is created. It must outlive the stream, so the test declares it before the
    // reader.
    SeekCountingStream(const test::Bytes& bytes, std::uint32_t* seeks) : SharedMemStream(bytes), mSeeks(seeks)
    {
    }
    bool setPosition(std::uint32_t position) override
    {
        // Counted before the base class is asked, so a positioning that fails counts too.
        ++*mSeeks;
        return SharedMemStream::setPosition(position);
    }

private:
    std::uint32_t* mSeeks;
};

TEST(SFXVorbisStream, ResetSeeksOnlyOnceSomethingWasDecoded)
{
    std::uint32_t seeks = 0;
    std::unique_ptr<SFXVorbisStream> ogg(
        SFXVorbisStream::create(new SeekCountingStream(test::oggVorbisFile(1, 22050, 20000), &seeks)));
    ASSERT_NE(ogg, nullptr);
    // Opening may seek by itself, so the test compares with the count after opening and not with
    // 0.
    const std::uint32_t afterOpen = seeks;
    ogg->reset();
    EXPECT_EQ(seeks, afterOpen);
    std::uint8_t buffer[1000];
    // Decoding something moves the reader off its start, which is what makes the next reset()
    // seek. How many seeks it takes is left open; there must be at least one more.
    ASSERT_EQ(ogg->read(buffer, sizeof(buffer)), sizeof(buffer));
    ogg->reset();
    EXPECT_GT(seeks, afterOpen);
    EXPECT_EQ(ogg->getPosition(), 0u);
}

TEST(SFXVorbisStream, UnpositionableSourceOpensButDoesNotClone)
{
    test::SFXScriptFixture script;
    test::LogCapture log;
    const auto ogg = openOgg(test::oggVorbisFile(1, 22050, 5000), false);
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->getFormat().getChannels(), 1);
    // Cloning needs a source that can seek, so it gives null and logs an error.
    EXPECT_EQ(ogg->clone(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXVorbisStream::SFXVorbisStream() - Source stream does not allow seeking"));
    // The failed clone must not spoil the original, which still decodes from its source front to
    // back.
    EXPECT_GT(decodeRest(*ogg).size(), 0u);
}

TEST(SFXVorbisStream, NotVorbisIsRefusedSilently)
{
    test::SFXScriptFixture script;
    test::LogCapture log;
    test::Bytes ogg = test::oggVorbisFile(1, 22050, 1000);
    // Three kinds of refusal: no bytes at all, a valid file of another format, and a real Ogg file
    // cut at 40 bytes, which starts with the right marker but ends inside its first page.
    const test::Bytes cases[] = {test::Bytes{}, test::wavFile(1, 16, 8000, test::rampBytes(20)),
                                 test::Bytes(ogg.begin(), ogg.begin() + 40)};
    for (const test::Bytes& bytes : cases)
        EXPECT_EQ(openOgg(bytes), nullptr);
    // A null result alone is not enough: no line of any level may be logged for any of the three
    // inputs.
    EXPECT_TRUE(log.lines().empty());
}
} // namespace
