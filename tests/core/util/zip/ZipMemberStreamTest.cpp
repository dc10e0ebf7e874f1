/*
 * Drives the member streams of the zip code: stored windows, inflating and deflating streams, the
 * filter that gathers size and CRC, and the decrypting stream. Expected data comes from zlib
 * called directly and from a small encryptor defined here, so the streams are not checked against
 * themselves. Layers are stacked on a MemStream: a reader sits on the source or on the decrypting
 * stream, and the filter sits on top of a reader or writer. The source must stand at the member's
 * first byte before a layer is attached or a reader opened.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/stream/memStream.h"
#include "core/stream/resizeStream.h"
#include "core/util/crc.h"
#include "core/util/zip/compressor.h"
#include "core/util/zip/zipCryptStream.h"
#include "core/util/zip/zipHeaders.h"
#include "core/util/zip/zipStatFilter.h"
#include "core/util/zip/zipSubStream.h"
#include "zipTestUtil.h"

using ziptest::Bytes;

namespace
{
// Window bits of -15 select raw deflate without the zlib header and checksum, which is the form
// zip members use. The buffer is sized from deflateBound, so a single Z_FINISH call can complete
// the stream.
Bytes rawDeflate(const Bytes& plain, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, uLong(plain.size())) + 16);
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = uInt(plain.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// At most the expected number of bytes is produced, and the result is cut to what inflate
// delivered. A caller that wants to notice surplus output must therefore ask for more than it
// expects.
Bytes rawInflate(const Bytes& compressed, std::size_t expected)
{
    z_stream z{};
    inflateInit2(&z, -15);
    Bytes out(expected);
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = uInt(compressed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// calculateCrc32 works on the raw register, so the standard CRC-32 needs the all-ones start value
// and the final inversion supplied here. The cipher below calls it without either.
std::uint32_t crcOf(const Bytes& bytes)
{
    return calculateCrc32(bytes.data(), bytes.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
}

/// The traditional cipher in its encrypting direction, to build test members.
class Encryptor
{
public:
    // The password bytes go through the key update without producing output, leaving the keys
    // ready for the first header byte.
    explicit Encryptor(const char* password)
    {
        for (const char* c = password; *c; ++c)
            update(std::uint8_t(*c));
    }
    // Puts the twelve-byte encryption header before the data, so the result is 12 bytes longer
    // than the input. Header and data share one running key state, and that state is not reset
    // afterwards, so every member needs a new Encryptor.
    Bytes encrypt(const Bytes& plain, std::uint8_t check)
    {
        Bytes header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, check};
        Bytes out;
        for (std::uint8_t b : header)
            out.push_back(encryptByte(b));
        for (std::uint8_t b : plain)
            out.push_back(encryptByte(b));
        return out;
    }

private:
    std::uint8_t encryptByte(std::uint8_t plain)
    {
        // The keystream byte depends on the low 16 bits of the third key. With t at most 0xFFFF,
        // the product fits in 32 bits.
        const std::uint32_t t = (k[2] & 0xFFFF) | 2;
        const std::uint8_t cipher = plain ^ std::uint8_t((t * (t ^ 1)) >> 8);
        // The keys advance on the plain byte, after it was encrypted with the old keys. Feeding in
        // the cipher byte, or updating first, would give a stream the reader could not follow.
        update(plain);
        return cipher;
    }
    // The order matters: the second key takes the low byte of the new first key, and the third
    // takes the top byte of the new second key.
    void update(std::uint8_t c)
    {
        k[0] = calculateCrc32(&c, 1, k[0]);
        k[1] = (k[1] + (k[0] & 0xFF)) * 134775813u + 1;
        const std::uint8_t high = std::uint8_t(k[1] >> 24);
        k[2] = calculateCrc32(&high, 1, k[2]);
    }
    // Start values fixed by the traditional zip cipher. They are in place before the constructor
    // body mixes in the password.
    std::uint32_t k[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Builds the few fields the readers are given here, without parsing an archive. For an encrypted
// member the compressed size must include the 12 header bytes.
Zip::CentralDir entryFor(std::uint16_t method, std::uint32_t compressed, std::uint32_t uncompressed,
                         bool encrypted = false)
{
    Zip::CentralDir entry;
    entry.mCompressMethod = method;
    entry.mCompressedSize = compressed;
    entry.mUncompressedSize = uncompressed;
    entry.mFlags = encrypted ? Zip::FileHeader::FlagEncrypted : 0;
    return entry;
}

/// Reads a stream to its end in pieces of the given size, using the byte count.
Bytes readAll(Stream& stream, std::uint32_t piece)
{
    Bytes out;
    std::vector<std::uint8_t> buffer(piece);
    auto* counter = dynamic_cast<IStreamByteCount*>(&stream);
    // A read that reaches the end can succeed with fewer bytes than asked for, so the count comes
    // from the stream when it offers one. Twenty bytes in pieces of 7 arrive as 7, 7 and 6.
    // Without a counter, each successful read is taken as a full piece.
    while (stream.read(piece, buffer.data()))
    {
        const std::uint32_t n = counter ? counter->getLastBytesRead() : piece;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        if (stream.getStatus() == Stream::EOS)
            break;
    }
    return out;
}
} // namespace

// Methods without a registered compressor yield null, so callers must test the result before
// opening a stream.
TEST(ZipMemberStream, RegistryHoldsStoredAndDeflate)
{
    ASSERT_NE(Zip::Compressor::findByMethod(0), nullptr);
    ASSERT_NE(Zip::Compressor::findByMethod(8), nullptr);
    EXPECT_STREQ(Zip::Compressor::findByMethod(0)->getName(), "Stored");
    EXPECT_STREQ(Zip::Compressor::findByMethod(8)->getName(), "Deflate");
    EXPECT_EQ(Zip::Compressor::findByMethod(99), nullptr);
    EXPECT_EQ(Zip::Compressor::findByMethod(12), nullptr);
}

TEST(ZipMemberStream, StoredReaderIsAWindowThatMustFit)
{
    Bytes archive = ziptest::patterned(100);
    MemStream source(100, archive.data());
    ASSERT_TRUE(source.setPosition(30));
    Zip::Compressor* stored = Zip::Compressor::findByMethod(0);

    std::unique_ptr<Stream> reader(stored->openReader(entryFor(0, 20, 20), &source));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getStreamSize(), 20u);
    // The window covers source bytes 30 to 49. The last piece is short and must not run on into
    // byte 50.
    EXPECT_EQ(readAll(*reader, 7), Bytes(archive.begin() + 30, archive.begin() + 50));

    std::unique_ptr<Stream> empty(stored->openReader(entryFor(0, 0, 0), &source));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getStatus(), Stream::EOS);
    std::uint8_t byte;
    EXPECT_FALSE(empty->read(&byte));

    // Running past the end is refused rather than read from the whole source.
    EXPECT_EQ(stored->openReader(entryFor(0, 71, 71), &source), nullptr);
    // From offset 30 a size of 71 would end at 101, one past the source. With 0xFFFFFFFF, a 32-bit
    // sum of offset and size would wrap to 29 and look as if it fitted, so the bounds check has to
    // withstand overflow.
    EXPECT_EQ(stored->openReader(entryFor(0, 0xFFFFFFFFu, 5), &source), nullptr);
    // Eleven bytes cannot even hold the twelve-byte encryption header, and subtracting 12 from
    // them would wrap around.
    EXPECT_EQ(stored->openReader(entryFor(0, 11, 11, true), &source), nullptr) << "shorter than its header";
}

TEST(ZipMemberStream, DeflateReaderInflatesInAnyPieceSize)
{
    const Bytes plain = ziptest::patterned(300000);
    const Bytes compressed = rawDeflate(plain);
    // The sizes run from single bytes to more than the whole member, so 400000 gets all 300000
    // bytes in one short read. The filler before and after shows that the reader starts at the
    // source's position and keeps to its member.
    for (std::uint32_t piece : {1u, 1000u, 4096u, 65536u, 400000u})
    {
        Bytes archive(17, 0x55);
        archive.insert(archive.end(), compressed.begin(), compressed.end());
        archive.insert(archive.end(), 50, 0x66); // what follows the member
        MemStream source(std::uint32_t(archive.size()), archive.data());
        ASSERT_TRUE(source.setPosition(17));
        std::unique_ptr<Stream> reader(Zip::Compressor::findByMethod(8)->openReader(
            entryFor(8, std::uint32_t(compressed.size()), std::uint32_t(plain.size())), &source));
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(reader->hasCapability(Stream::CanRead | Stream::CanPosition));
        EXPECT_FALSE(reader->hasCapability(Stream::CanWrite));
        EXPECT_EQ(reader->getStreamSize(), plain.size());
        EXPECT_EQ(readAll(*reader, piece), plain) << piece;
        EXPECT_EQ(reader->getStatus(), Stream::EOS);
        std::uint8_t byte;
        EXPECT_FALSE(reader->read(&byte)) << "later reads fail";
    }
}

TEST(ZipMemberStream, DeflateReaderRepositionsByRestarting)
{
    const Bytes plain = ziptest::patterned(20000);
    Bytes compressed = rawDeflate(plain);
    MemStream source(std::uint32_t(compressed.size()), compressed.data());
    ZipSubRStream reader;
    ASSERT_TRUE(reader.attachStream(&source));
    // The deflate data does not carry its unpacked size, so the reader has to be told. It is the
    // limit that makes position 20001 fail below.
    reader.setUncompressedSize(std::uint32_t(plain.size()));
    Bytes first(100), again(100);
    ASSERT_TRUE(reader.read(100, first.data()));
    ASSERT_TRUE(reader.setPosition(15000));
    std::uint8_t byte = 0;
    ASSERT_TRUE(reader.read(&byte));
    EXPECT_EQ(byte, plain[15000]);
    // Inflating runs forwards, so going back means starting again from the first compressed byte.
    // Position 15000 was reached by skipping ahead from 100, while 0 and later 50 both lie behind
    // the current position.
    ASSERT_TRUE(reader.setPosition(0));
    ASSERT_TRUE(reader.read(100, again.data()));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(reader.setPosition(50));
    ASSERT_TRUE(reader.read(&byte));
    EXPECT_EQ(byte, plain[50]);
    EXPECT_FALSE(reader.setPosition(20001));
}

TEST(ZipMemberStream, DamagedDeflateDataFailsWithoutSpinning)
{
    const Bytes plain = ziptest::patterned(50000);
    const Bytes compressed = rawDeflate(plain);
    Bytes garbage(4000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 37 + 11);
    // The lowest bit of 0xFF marks the final block and the next two bits give type 3.
    Bytes invalidBlock = {0xFF, 0xFF, 0xFF, 0xFF}; // block type 3 does not exist
    struct Case
    {
        const char* what;
        Bytes data;
        std::uint32_t compressedSize;
    };
    const Case cases[] = {
        {"cut short", Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2),
         std::uint32_t(compressed.size() / 2)},
        {"size says less than the data", compressed, 10},
        {"garbage", garbage, std::uint32_t(garbage.size())},
        {"invalid block type", invalidBlock, 4},
        {"no data", Bytes(1, 0), 0},
    };
    for (const Case& c : cases)
    {
        Bytes data = c.data;
        MemStream source(std::uint32_t(data.size()), data.data());
        std::unique_ptr<Stream> reader(Zip::Compressor::findByMethod(8)->openReader(
            entryFor(8, c.compressedSize, std::uint32_t(plain.size())), &source));
        ASSERT_NE(reader, nullptr) << c.what;
        Bytes out(plain.size());
        bool failed = false;
        // Good data before the damage may still be delivered by successful reads, so the first
        // call need not fail. The limit of 100 turns a reader that reports success without getting
        // anywhere into a test failure instead of a hang.
        for (int i = 0; i < 100 && !failed; ++i)
            failed = !reader->read(std::uint32_t(out.size()), out.data());
        EXPECT_TRUE(failed) << c.what;
        EXPECT_NE(reader->getStatus(), Stream::Ok) << c.what;
    }
}

TEST(ZipMemberStream, DeflateWriterProducesRawDeflate)
{
    struct Case
    {
        const char* what;
        Bytes plain;
    };
    // Random bytes do not compress: more than 2 MiB of output comes from
    // finishing alone when written in one go.
    Bytes noise(5 * 1024 * 1024);
    std::uint32_t x = 7;
    // Unsigned wraparound keeps the generator defined and repeatable. The top byte is used because
    // the low bits of such a generator repeat after short periods.
    for (auto& b : noise)
        b = std::uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    const Case cases[] = {{"empty", {}}, {"text", ziptest::patterned(100000)}, {"noise", noise}};
    for (const Case& c : cases)
    {
        MemStream temp(65536);
        Zip::CentralDir record;
        ZipSubWStream writer;
        ASSERT_TRUE(writer.attachStream(&temp));
        EXPECT_TRUE(writer.hasCapability(Stream::CanWrite));
        EXPECT_FALSE(writer.hasCapability(Stream::CanRead));
        EXPECT_FALSE(writer.setPosition(0));
        std::uint8_t byte;
        EXPECT_FALSE(writer.read(&byte));
        // The refused read leaves an error status behind, yet the write that follows must still
        // succeed.
        EXPECT_EQ(writer.getStatus(), Stream::IllegalCall);
        {
            // The filter passes data on to the writer and fills the record with size and CRC. The
            // inner scope ends it before the writer underneath is detached.
            Zip::ZipStatFilter stats(&record);
            ASSERT_TRUE(stats.attachStream(&writer));
            ASSERT_TRUE(stats.write(std::uint32_t(c.plain.size()), c.plain.data())) << c.what;
        }
        // Detaching finishes the deflate stream and sends the remaining output to temp, so the
        // stored bytes are complete from here on.
        writer.detachStream();
        EXPECT_EQ(writer.getStatus(), Stream::Closed);
        EXPECT_EQ(record.mUncompressedSize, c.plain.size()) << c.what;
        EXPECT_EQ(record.mCRC32, crcOf(c.plain)) << c.what;
        const Bytes stored(temp.getBuffer(), temp.getBuffer() + temp.getStreamSize());
        EXPECT_FALSE(stored.empty()) << "even no data is a valid deflate stream";
        // The spare byte of room lets surplus output show up as a length mismatch.
        EXPECT_EQ(rawInflate(stored, c.plain.size() + 1), c.plain) << c.what;
    }
}

TEST(ZipMemberStream, StatFilterCountsOnlyDeliveredBytes)
{
    const Bytes plain = ziptest::patterned(1000);
    Bytes compressed = rawDeflate(plain);
    MemStream source(std::uint32_t(compressed.size()), compressed.data());
    ZipSubRStream reader;
    ASSERT_TRUE(reader.attachStream(&source));
    reader.setUncompressedSize(1000);
    Zip::CentralDir scratch;
    Zip::ZipStatFilter stats(&scratch);
    ASSERT_TRUE(stats.attachStream(&reader));
    Bytes buffer(4000, 0xCC);
    // The read succeeds although 1000 of the 4000 bytes arrive. Counting the requested size, or
    // running the CRC over the 0xCC filler, would spoil both totals.
    ASSERT_TRUE(stats.read(4000, buffer.data())); // the member ends during the read
    stats.detachStream();
    EXPECT_EQ(scratch.mUncompressedSize, 1000u);
    EXPECT_EQ(scratch.mCRC32, crcOf(plain));

    // Without a record there is nowhere to put the totals, so attaching is refused.
    Zip::ZipStatFilter noRecord(nullptr);
    EXPECT_FALSE(noRecord.attachStream(&source));
}

TEST(ZipMemberStream, DecryptsTraditionalEncryption)
{
    const Bytes plain = ziptest::patterned(5000);
    for (bool deflated : {false, true})
    {
        const Bytes data = deflated ? rawDeflate(plain) : plain;
        Bytes archive(9, 0x42);
        // The last header byte is the top byte of the CRC of the plain data, taken before
        // compression, as the format has it for checking passwords.
        const Bytes cipher = Encryptor("secret").encrypt(data, std::uint8_t(crcOf(plain) >> 24));
        archive.insert(archive.end(), cipher.begin(), cipher.end());
        archive.insert(archive.end(), 30, 0x43);
        MemStream source(std::uint32_t(archive.size()), archive.data());
        ASSERT_TRUE(source.setPosition(9));

        for (const char* password : {"secret", "wrong"})
        {
            ASSERT_TRUE(source.setPosition(9));
            ZipCryptRStream crypt;
            // The password must be set before attaching, because attaching already consumes the
            // encryption header: the position is then 9 + 12 = 21.
            crypt.setPassword(password);
            crypt.setFileEndPosition(std::uint32_t(9 + cipher.size()));
            // Attaching succeeds for the wrong password too. A bad password shows up here as
            // different output, not as a refusal to open.
            ASSERT_TRUE(crypt.attachStream(&source));
            EXPECT_EQ(crypt.getPosition(), 9u + 12u);
            const Zip::CentralDir entry =
                entryFor(deflated ? 8 : 0, std::uint32_t(cipher.size()), std::uint32_t(plain.size()), true);
            std::unique_ptr<Stream> reader(
                Zip::Compressor::findByMethod(entry.mCompressMethod)->openReader(entry, &crypt));
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->getStreamSize(), plain.size());
            const Bytes out = readAll(*reader, 333);
            if (std::strcmp(password, "secret") == 0)
                EXPECT_EQ(out, plain) << "deflated " << deflated;
            else
                EXPECT_NE(out, plain);
        }
    }
}

TEST(ZipMemberStream, EncryptedStreamRepositions)
{
    const Bytes plain = ziptest::patterned(3000);
    Bytes cipher = Encryptor("pw").encrypt(plain, 0);
    MemStream source(std::uint32_t(cipher.size()), cipher.data());
    ZipCryptRStream crypt;
    crypt.setPassword("pw");
    crypt.setFileEndPosition(std::uint32_t(cipher.size()));
    ASSERT_TRUE(crypt.attachStream(&source));
    Bytes piece(10);
    // Positions are those of the underlying source, so plain byte n is at 12 + n. The keys depend
    // on all earlier plain bytes: moving ahead means decrypting everything between, and moving
    // back means starting again from the password.
    ASSERT_TRUE(crypt.setPosition(12 + 2000));
    ASSERT_TRUE(crypt.read(10, piece.data()));
    EXPECT_EQ(piece, Bytes(plain.begin() + 2000, plain.begin() + 2010));
    ASSERT_TRUE(crypt.setPosition(12 + 100));
    ASSERT_TRUE(crypt.read(10, piece.data()));
    EXPECT_EQ(piece, Bytes(plain.begin() + 100, plain.begin() + 110));
    ASSERT_TRUE(crypt.setPosition(12));
    ASSERT_TRUE(crypt.read(10, piece.data()));
    EXPECT_EQ(piece, Bytes(plain.begin(), plain.begin() + 10));
    EXPECT_FALSE(crypt.setPosition(std::uint32_t(cipher.size()) + 1));
    EXPECT_FALSE(crypt.setPosition(3)) << "inside the encryption header";

    // Reads stop at the member's end.
    ASSERT_TRUE(crypt.setPosition(std::uint32_t(cipher.size()) - 4));
    ASSERT_TRUE(crypt.read(10, piece.data()));
    EXPECT_EQ(Bytes(piece.begin(), piece.begin() + 4), Bytes(plain.end() - 4, plain.end()));
    EXPECT_FALSE(crypt.read(1, piece.data()));

    // A header that cannot be read refuses the attach.
    Bytes shortData(5, 0);
    MemStream tooShort(5, shortData.data());
    ZipCryptRStream other;
    other.setPassword("pw");
    EXPECT_FALSE(other.attachStream(&tooShort));
}
