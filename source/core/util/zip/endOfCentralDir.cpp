// Finding, reading and writing the end of central directory record.
#include "core/util/zip/endOfCentralDir.h"

#include <cstring>
#include <memory>

#include "core/stream/stream.h"
#include "core/util/zip/zipByteReader.h"

namespace Zip
{
namespace
{
/// Checks the bytes left first: some streams answer a read that meets their
/// end with success and only the bytes that were there.
bool readBytes(Stream* stream, std::uint32_t size, void* buffer)
{
    const std::uint32_t position = stream->getPosition();
    const std::uint32_t streamSize = stream->getStreamSize();
    // The first test keeps the subtraction from wrapping: with position 30 in a stream of 20
    // bytes, 20 - 30 would be a huge unsigned number and the read would be let through.
    if (position > streamSize || streamSize - position < size)
        return false;
    return size == 0 || stream->read(size, buffer);
}
} // namespace

// The signature is set here, so a record filled in by hand and never read still writes a valid
// one.
EndOfCentralDir::EndOfCentralDir()
    : mSignature(Signature), mDiskNum(0), mStartCDDiskNum(0), mNumEntriesInThisCD(0), mTotalEntriesInCD(0),
      mCDSize(0), mCDOffset(0), mCommentSize(0), mZipComment(nullptr)
{
}

EndOfCentralDir::~EndOfCentralDir()
{
    delete[] mZipComment;
}

bool EndOfCentralDir::locate(Stream* stream)
{
    if (!stream)
        return false;
    const std::uint32_t start = stream->getPosition();
    const std::uint32_t size = stream->getStreamSize();
    if (size == 0)
        return false;

    // The search moves the stream, so each failing exit goes through here to put it back where the
    // caller had it.
    auto fail = [&]
    {
        stream->setPosition(start);
        return false;
    };

    // Scanned backwards over the tail, read once: the real record is the last
    // one, and its comment runs exactly to the end. Earlier signatures may
    // stand in a comment or in the data of a stored member that is a zip.
    if (size < 4)
        return fail();
    // With 100,000 bytes the scan starts at 34,443 and the tail is 65,557 bytes; a stream shorter
    // than the span is read whole.
    const std::uint32_t scanStart = size > SearchSpan ? size - SearchSpan : 0;
    const std::uint32_t tailSize = size - scanStart;
    const auto tail = std::make_unique<std::uint8_t[]>(tailSize);
    if (!stream->setPosition(scanStart) || !stream->read(tailSize, tail.get()))
        return fail();
    std::uint32_t signature = 0;
    std::uint32_t lastFound = size;
    // The first i is tailSize - 4, the last place four bytes fit, and the last is 0. The test
    // comes before the decrement, so the unsigned index ends the loop without wrapping.
    for (std::uint32_t i = tailSize - 4 + 1; i-- > 0;)
    {
        ByteReader at(tail.get() + i, tailSize - i);
        if (!at.readU32(signature) || signature != Signature)
            continue;
        // The value size means nothing found yet. Going backwards, the first hit is the one
        // nearest the end, and later hits leave it alone.
        if (lastFound == size)
            lastFound = scanStart + i;
        std::uint16_t commentLength = 0;
        ByteReader fixed(tail.get() + i, tailSize - i);
        // The comment length sits 20 bytes into the record. In a stream of 1,000 bytes, a record
        // at 978 with no comment fits, as 978 + 22 + 0 = 1,000. The sum is 64-bit so that it
        // cannot wrap to a false match.
        if (tailSize - i >= FixedSize && fixed.skip(20) && fixed.readU16(commentLength) &&
            std::uint64_t(scanStart) + i + FixedSize + commentLength == size)
            return stream->setPosition(scanStart + i) || fail();
    }
    if (lastFound < size)
        return stream->setPosition(lastFound) || fail();
    return fail();
}

// endRecord -> signature diskNum cdDisk entriesHere entriesTotal cdSize
//              cdOffset commentLength comment
bool EndOfCentralDir::read(Stream* stream)
{
    // Reading starts at the stream's current position, which is where locate leaves it.
    std::uint8_t fixed[FixedSize];
    if (!stream || !readBytes(stream, FixedSize, fixed))
        return false;
    ByteReader in(fixed, FixedSize);
    std::uint32_t signature = 0;
    in.readU32(signature);
    if (signature != Signature)
        return false;
    // Members change only once the signature has matched, so a wrong one leaves the object as it
    // was.
    in.readU16(mDiskNum);
    in.readU16(mStartCDDiskNum);
    in.readU16(mNumEntriesInThisCD);
    in.readU16(mTotalEntriesInCD);
    in.readU32(mCDSize);
    in.readU32(mCDOffset);
    in.readU16(mCommentSize);
    mSignature = signature;

    // The old comment goes before the early return, or a record without one would keep the text of
    // an earlier read.
    delete[] mZipComment;
    mZipComment = nullptr;
    if (mCommentSize == 0)
        return true;
    mZipComment = new std::uint8_t[mCommentSize + 1];
    mZipComment[mCommentSize] = 0;
    // A comment cut short is dropped whole, while the fixed fields keep their new values.
    if (!readBytes(stream, mCommentSize, mZipComment))
    {
        delete[] mZipComment;
        mZipComment = nullptr;
        mCommentSize = 0;
        return false;
    }
    return true;
}

bool EndOfCentralDir::write(Stream* stream)
{
    if (!stream)
        return false;
    std::uint8_t fixed[FixedSize];
    std::uint32_t n = 0;
    // Low byte first, whatever the machine's own order: the signature 0x06054b50 goes out as 50 4b
    // 05 06.
    auto u16 = [&](std::uint16_t value)
    {
        fixed[n++] = std::uint8_t(value);
        fixed[n++] = std::uint8_t(value >> 8);
    };
    auto u32 = [&](std::uint32_t value)
    {
        u16(std::uint16_t(value));
        u16(std::uint16_t(value >> 16));
    };
    u32(mSignature);
    u16(mDiskNum);
    u16(mStartCDDiskNum);
    u16(mNumEntriesInThisCD);
    u16(mTotalEntriesInCD);
    u32(mCDSize);
    u32(mCDOffset);
    // The length written follows the pointer, so a count without a buffer goes out as 0.
    const std::uint16_t commentSize = mZipComment ? mCommentSize : 0;
    u16(commentSize);
    if (!stream->write(FixedSize, fixed))
        return false;
    return commentSize == 0 || stream->write(commentSize, mZipComment);
}

void EndOfCentralDir::setZipComment(std::uint16_t length, const std::uint8_t* comment)
{
    delete[] mZipComment;
    mZipComment = nullptr;
    mCommentSize = 0;
    if (length == 0 || !comment)
        return;
    mZipComment = new std::uint8_t[length + 1];
    std::memcpy(mZipComment, comment, length);
    mZipComment[length] = 0;
    mCommentSize = length;
}

void EndOfCentralDir::setZipComment(const String& comment)
{
    // Without the cut, a text of 65,536 bytes would narrow to length 0 and lose the whole comment.
    const std::uint32_t length = comment.length() > 0xFFFF ? 0xFFFF : comment.length();
    setZipComment(std::uint16_t(length), reinterpret_cast<const std::uint8_t*>(comment.c_str()));
}
} // namespace Zip
