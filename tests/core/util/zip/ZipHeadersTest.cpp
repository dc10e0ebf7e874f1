/*
 * Checks the reading, writing and locating of three zip records against byte images built by hand.
 * The helpers append little-endian fields to a byte vector and take the length fields from the
 * name, extra data and comment passed in, so a damaged record is made by patching or cutting a
 * good one. Each record test wraps such bytes in a MemStream, runs a read, write or locate on it
 * and compares fields, stream positions or raw bytes. The tests share no state beyond these
 * helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stream/memStream.h"
#include "core/util/zip/endOfCentralDir.h"
#include "core/util/zip/zipHeaders.h"

using Bytes = std::vector<std::uint8_t>;

namespace
{
// Low byte first, as zip stores its numbers, whatever the byte order of the machine running the
// test.
void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04, which begin with the letters
// "PK".
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, std::uint16_t(v));
    put16(b, std::uint16_t(v >> 16));
}
// Leaves out the terminating null, since zip text is delimited by the length fields written before
// it.
void putText(Bytes& b, const char* text)
{
    b.insert(b.end(), text, text + std::strlen(text));
}

// The fixed part takes 30 bytes, with the name length at offset 26 and the extra length at offset
// 28. The damage test patches offset 28 directly, so the field order here must not change.
Bytes localHeader(const char* name, const Bytes& extra)
{
    Bytes b;
    put32(b, 0x04034b50);
    put16(b, 20);
    put16(b, 0);
    put16(b, 8);
    put16(b, 0x6DBD);
    put16(b, 0x52EF);
    put32(b, 0xCAFEBABE);
    put32(b, 10);
    put32(b, 20);
    put16(b, std::uint16_t(std::strlen(name)));
    put16(b, std::uint16_t(extra.size()));
    putText(b, name);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

// The fixed part takes 46 bytes, with the lengths of name, extra data and comment at offsets 28,
// 30 and 32. The three variable parts must follow in that same order.
Bytes centralEntry(const char* name, std::uint16_t method, std::uint32_t csize, std::uint32_t usize,
                   const Bytes& extra = {}, const char* comment = "")
{
    Bytes b;
    put32(b, 0x02014b50);
    put16(b, 0x031E);
    put16(b, 20);
    // Bit 0 of the flags marks an encrypted member, so isEncrypted() is expected to hold for
    // entries built here.
    put16(b, 1);
    put16(b, method);
    put16(b, 0x6DBD);
    put16(b, 0x52EF);
    put32(b, 0x12345678);
    put32(b, csize);
    put32(b, usize);
    put16(b, std::uint16_t(std::strlen(name)));
    put16(b, std::uint16_t(extra.size()));
    put16(b, std::uint16_t(std::strlen(comment)));
    put16(b, 0);
    put16(b, 1);
    put32(b, 0x81A40000);
    put32(b, 1234);
    putText(b, name);
    b.insert(b.end(), extra.begin(), extra.end());
    putText(b, comment);
    return b;
}

// The fixed part takes 22 bytes and ends with the comment length, so a comment must reach exactly
// to the end of the data.
Bytes endRecord(std::uint16_t entries, const char* comment = "")
{
    Bytes b;
    put32(b, 0x06054b50);
    put16(b, 0);
    put16(b, 0);
    put16(b, entries);
    put16(b, entries);
    put32(b, 46);
    put32(b, 0);
    put16(b, std::uint16_t(std::strlen(comment)));
    putText(b, comment);
    return b;
}
} // namespace

TEST(ZipHeaders, DosDateTimeRoundTrip)
{
    Time time;
    time.set(2021, 7, 15, 13, 45, 58, 0);
    const std::uint32_t packed = Zip::packDosDateTime(time);
    // The date is (2021 - 1980) << 9 | 7 << 5 | 15 = 0x52EF. The time is 13 << 11 | 45 << 5 | 58 /
    // 2 = 0x6DBD. Seconds are stored halved, so the even value 58 survives the round trip where an
    // odd one could not.
    EXPECT_EQ(packed >> 16, 0x52EFu);
    EXPECT_EQ(packed & 0xFFFF, 0x6DBDu);
    EXPECT_EQ(Zip::unpackDosDateTime(0x52EF, 0x6DBD), time);

    Time early;
    // DOS dates start in 1980, so an earlier time is raised to 1980-01-01 00:00: year 0, month 1,
    // day 1.
    early.set(1970, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(Zip::packDosDateTime(early), (0u << 25 | 1u << 21 | 1u << 16));
}

TEST(ZipHeaders, LocalHeaderSkipsItsExtraFields)
{
    // Two well-formed fields (ids no type is registered for) and member data.
    Bytes extra;
    put16(extra, 0x5455);
    put16(extra, 5);
    extra.insert(extra.end(), {1, 2, 3, 4, 5});
    put16(extra, 0x7875);
    put16(extra, 0);
    // The extra data is 4 + 5 + 4 + 0 = 13 bytes, so reading must stop at 30 + 12 + 13 = 55, on
    // the 0xEE byte that stands for member data.
    Bytes bytes = localHeader("dir/file.txt", extra);
    bytes.push_back(0xEE);

    MemStream stream(std::uint32_t(bytes.size()), bytes.data());
    Zip::FileHeader header;
    ASSERT_TRUE(header.read(&stream));
    EXPECT_EQ(stream.getPosition(), 30u + 12u + extra.size());
    EXPECT_STREQ(header.mFilename.c_str(), "dir/file.txt");
    EXPECT_EQ(header.mCompressMethod, 8);
    EXPECT_EQ(header.mCRC32, 0xCAFEBABEu);
    EXPECT_EQ(header.mCompressedSize, 10u);
    EXPECT_EQ(header.mUncompressedSize, 20u);
    EXPECT_TRUE(header.mExtraFields.empty());
}

TEST(ZipHeaders, DamagedRecordsAreRefused)
{
    const Bytes local = localHeader("name", {});
    const Bytes central = centralEntry("name", 8, 1, 1, {0, 0, 0, 0}, "note");
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool central;
    };
    Bytes badSignature = local;
    badSignature[0] = 'X';
    Bytes extraPastEnd = localHeader("name", {});
    // Offset 28 is the low byte of the extra length, which now promises 200 bytes where none
    // follow.
    extraPastEnd[28] = 200; // extra length beyond the data
    Bytes centralExtraPastEnd = centralEntry("name", 8, 1, 1);
    centralExtraPastEnd[30] = 0xFF;
    const Case cases[] = {
        {"wrong signature", badSignature, false},
        {"fixed part cut", Bytes(local.begin(), local.begin() + 20), false},
        {"name cut", Bytes(local.begin(), local.end() - 1), false},
        {"extra past the end", extraPastEnd, false},
        {"central fixed part cut", Bytes(central.begin(), central.begin() + 45), true},
        {"central comment cut", Bytes(central.begin(), central.end() - 1), true},
        {"central extra past the end", centralExtraPastEnd, true},
    };
    for (const Case& c : cases)
    {
        // The cases are const, so a copy supplies the writable buffer handed to the stream.
        Bytes bytes = c.bytes;
        MemStream stream(std::uint32_t(bytes.size()), bytes.data());
        if (c.central)
        {
            Zip::CentralDir record;
            EXPECT_FALSE(record.read(&stream)) << c.what;
        }
        else
        {
            Zip::FileHeader header;
            EXPECT_FALSE(header.read(&stream)) << c.what;
        }
    }
}

TEST(ZipHeaders, CentralEntryReadsEveryField)
{
    // The extra data is one field: two id bytes, a length of 2, then two data bytes. The 0x77
    // appended next must stay unread, which the position check proves.
    Bytes bytes = centralEntry("a/b.txt", 8, 5, 7, {9, 9, 2, 0, 1, 2}, "comment");
    bytes.push_back(0x77);
    MemStream stream(std::uint32_t(bytes.size()), bytes.data());
    Zip::CentralDir record;
    ASSERT_TRUE(record.read(&stream));
    EXPECT_EQ(stream.getPosition(), bytes.size() - 1);
    EXPECT_EQ(record.mVersionMadeBy, 0x031E);
    EXPECT_EQ(record.mFlags, 1);
    EXPECT_TRUE(record.isEncrypted());
    EXPECT_EQ(record.mCompressMethod, 8);
    EXPECT_EQ(record.mCompressedSize, 5u);
    EXPECT_EQ(record.mUncompressedSize, 7u);
    EXPECT_EQ(record.mInternalFileAttributes, 1);
    EXPECT_EQ(record.mExternalFileAttributes, 0x81A40000u);
    EXPECT_EQ(record.mLocalHeadOffset, 1234u);
    EXPECT_STREQ(record.mFilename.c_str(), "a/b.txt");
    EXPECT_STREQ(record.getFileComment(), "comment");
    EXPECT_EQ(record.mInternalFlags, 0u);
}

TEST(ZipHeaders, EmptyCompressedMemberReadsAsStored)
{
    // Method 8 with both sizes zero has no deflate data to inflate, so the record must report
    // method 0 after reading.
    Bytes bytes = centralEntry("empty", 8, 0, 0);
    MemStream stream(std::uint32_t(bytes.size()), bytes.data());
    Zip::CentralDir record;
    ASSERT_TRUE(record.read(&stream));
    EXPECT_EQ(record.mCompressMethod, 0);
}

TEST(ZipHeaders, WrittenRecordsCarryNoExtraFields)
{
    Bytes bytes = centralEntry("x/y", 8, 3, 4, {1, 0, 0, 0}, "c!");
    MemStream in(std::uint32_t(bytes.size()), bytes.data());
    Zip::CentralDir record;
    ASSERT_TRUE(record.read(&in));

    MemStream out(256);
    ASSERT_TRUE(record.write(&out));
    // The input carried a four-byte extra field. The expected image has none and an extra length
    // of zero, so a stale length or leftover bytes would break the comparison.
    const Bytes expected = centralEntry("x/y", 8, 3, 4, {}, "c!");
    ASSERT_EQ(out.getStreamSize(), expected.size());
    EXPECT_EQ(0, std::memcmp(out.getBuffer(), expected.data(), expected.size()));

    Zip::FileHeader header(record);
    MemStream localOut(256);
    ASSERT_TRUE(header.write(&localOut));
    ASSERT_EQ(localOut.getStreamSize(), 30u + 3u);
    EXPECT_EQ(localOut.getBuffer()[28], 0); // extra length
    EXPECT_EQ(localOut.getBuffer()[29], 0);
    EXPECT_EQ(std::memcmp(localOut.getBuffer() + 30, "x/y", 3), 0);

    // Ten bytes cannot hold the 33-byte header, so write has to pass the stream's failure on to
    // its caller.
    std::uint8_t tiny[10];
    MemStream full(sizeof(tiny), tiny);
    EXPECT_FALSE(header.write(&full)) << "a refused write is reported";
}

TEST(ZipHeaders, EndRecordIsLocatedWithAndWithoutComment)
{
    struct Case
    {
        const char* what;
        std::size_t leading;
        std::size_t commentLength;
    };
    // A comment of 65514 bytes plus the 22 fixed bytes makes a record of exactly 65536 bytes. The
    // larger file puts 200000 bytes before it, so the search has to work from the end of the data.
    const Case cases[] = {
        {"no comment", 100, 0},          {"short comment", 100, 10},
        {"longest comment", 100, 65514}, {"longest comment in a larger file", 200000, 65514},
        {"record alone", 0, 0},
    };
    for (const Case& c : cases)
    {
        Bytes bytes(c.leading, 0xAA);
        const std::string comment(c.commentLength, 'z');
        const Bytes record = endRecord(3, comment.c_str());
        bytes.insert(bytes.end(), record.begin(), record.end());
        MemStream stream(std::uint32_t(bytes.size()), bytes.data());
        // Starts away from both ends to show that locate does not depend on the current position.
        // On success it leaves the stream at the record's first byte, where read must begin.
        ASSERT_TRUE(stream.setPosition(5));
        Zip::EndOfCentralDir end;
        ASSERT_TRUE(end.locate(&stream)) << c.what;
        EXPECT_EQ(stream.getPosition(), c.leading) << c.what;
        ASSERT_TRUE(end.read(&stream)) << c.what;
        EXPECT_EQ(end.mNumEntriesInThisCD, 3) << c.what;
        EXPECT_EQ(end.mCommentSize, c.commentLength) << c.what;
    }
}

TEST(ZipHeaders, MissingEndRecordLeavesThePositionUnchanged)
{
    Bytes empty;
    Bytes noSignature(70000, 0x11);
    Bytes signatureTooEarly(70000, 0x11);
    const Bytes record = endRecord(0);
    // The record starts 69990 bytes before the end. A 16-bit comment length allows at most 22 +
    // 65535 = 65557, so this signature cannot belong to a valid end record.
    std::copy(record.begin(), record.end(), signatureTooEarly.begin() + 10);
    Bytes tiny = {0x50, 0x4b};
    for (Bytes* bytes : {&empty, &noSignature, &signatureTooEarly, &tiny})
    {
        MemStream stream(std::uint32_t(bytes->size()), bytes->data());
        // Position 1 is valid even in the two-byte buffer, while the empty one allows just 0.
        const std::uint32_t start = bytes->empty() ? 0 : 1;
        ASSERT_TRUE(stream.setPosition(start));
        Zip::EndOfCentralDir end;
        EXPECT_FALSE(end.locate(&stream));
        EXPECT_EQ(stream.getPosition(), start);
    }
}

TEST(ZipHeaders, EndRecordRoundTripsItsComment)
{
    Zip::EndOfCentralDir end;
    end.mNumEntriesInThisCD = end.mTotalEntriesInCD = 2;
    end.mCDSize = 92;
    end.mCDOffset = 1000;
    end.setZipComment(String("archive note"));
    MemStream out(64);
    ASSERT_TRUE(end.write(&out));
    ASSERT_EQ(out.getStreamSize(), 22u + 12u);

    // Writing left the stream at its end, so it must be rewound before the record can be read
    // back.
    ASSERT_TRUE(out.setPosition(0));
    Zip::EndOfCentralDir back;
    ASSERT_TRUE(back.read(&out));
    EXPECT_EQ(back.mTotalEntriesInCD, 2);
    EXPECT_EQ(back.mCDSize, 92u);
    EXPECT_EQ(back.mCDOffset, 1000u);
    ASSERT_EQ(back.mCommentSize, 12);
    EXPECT_EQ(std::memcmp(back.getZipComment(), "archive note", 12), 0);

    // The length field still says 12 while 11 comment bytes remain, so read must fail.
    Bytes cut = endRecord(1, "long comment");
    cut.pop_back();
    MemStream truncated(std::uint32_t(cut.size()), cut.data());
    EXPECT_FALSE(back.read(&truncated));
}
