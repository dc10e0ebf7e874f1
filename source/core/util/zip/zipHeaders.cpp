// Reading and writing the local header and the central directory entry, the
// extra-field registry, and MS-DOS date and time words.
#include "core/util/zip/zipHeaders.h"

#include <cstring>
#include <memory>

#include "core/stream/memStream.h"
#include "core/stream/stream.h"
#include "core/util/zip/zipByteReader.h"

namespace Zip
{
namespace
{
// Turns zip records into objects and back. Reading takes the fixed part whole into a buffer and
// checks the signature, then follows the lengths found there to the name and the parts behind it,
// so that the stream ends up just past the record. Writing fills a fixed buffer through
// RecordWriter and sends the name after it. Local headers build their extra fields through the
// list that starts here, which static Registration objects fill; central entries skip theirs. Both
// record types copy their common fields through copyNumbersFrom.
ExtraField::Registration* gExtraFieldTypes = nullptr;

/// The whole of size bytes or failure; a record cut short is never half-read.
/// The bytes left are checked first: some streams answer a read that meets
/// their end with success and only the bytes that were there.
bool readExact(Stream* stream, std::uint32_t size, void* buffer)
{
    if (size == 0)
        return true;
    const std::uint32_t position = stream->getPosition();
    const std::uint32_t streamSize = stream->getStreamSize();
    // The first test keeps the unsigned subtraction from wrapping. At position 80 of a 100-byte
    // stream, 30 bytes are refused because only 20 are left.
    if (position > streamSize || streamSize - position < size)
        return false;
    return stream->read(size, buffer);
}

bool readText(Stream* stream, std::uint16_t length, String& out)
{
    if (length == 0)
    {
        out = String();
        return true;
    }
    // Names are short; the rare long one goes to the heap.
    char small[512];
    std::unique_ptr<char[]> large;
    char* buffer = small;
    if (length > sizeof(small))
        buffer = (large = std::make_unique<char[]>(length)).get();
    if (!readExact(stream, length, buffer))
        return false;
    out = String(buffer, length);
    return true;
}

/// Moves forward by count bytes, refusing to pass the end of the stream
/// (a position past the end is accepted by some streams and would hide a
/// truncated record).
bool skipBytes(Stream* stream, std::uint32_t count)
{
    // Added in 64 bits: position 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and pass the
    // check. Landing exactly on the end is allowed.
    const std::uint64_t target = std::uint64_t(stream->getPosition()) + count;
    if (target > stream->getStreamSize())
        return false;
    return count == 0 || stream->setPosition(std::uint32_t(target));
}

/// Little-endian fields into a record buffer.
class RecordWriter
{
public:
    explicit RecordWriter(std::uint8_t* bytes) : mBytes(bytes) {}
    void u16(std::uint16_t value)
    {
        mBytes[mCursor++] = std::uint8_t(value);
        mBytes[mCursor++] = std::uint8_t(value >> 8);
    }
    void u32(std::uint32_t value)
    {
        // Low half first, so 0x04034b50 becomes the bytes 50 4b 03 04.
        u16(std::uint16_t(value));
        u16(std::uint16_t(value >> 16));
    }
    std::uint32_t size() const { return mCursor; }

private:
    std::uint8_t* mBytes;
    std::uint32_t mCursor = 0;
};
} // namespace

// ---- Extra fields -----------------------------------------------------------

ExtraField::Registration::Registration(std::uint16_t headerId, ExtraField* (*factory)())
    : id(headerId), create(factory), next(gExtraFieldTypes)
{
    // gExtraFieldTypes is null before any constructor runs, so static registrations may come in
    // any order. A new one goes to the front, so with two types for one id, createForId finds the
    // one registered last.
    gExtraFieldTypes = this;
}

ExtraField* ExtraField::createForId(std::uint16_t id)
{
    for (Registration* type = gExtraFieldTypes; type; type = type->next)
        if (type->id == id)
            return type->create();
    return nullptr;
}

// ---- Local file header ------------------------------------------------------

FileHeader::FileHeader()
    : mSignature(Signature), mExtractVersion(20), mFlags(0), mCompressMethod(0), mModTime(0), mModDate(0),
      mCRC32(0), mCompressedSize(0), mUncompressedSize(0)
{
}

FileHeader::FileHeader(const FileHeader& other) : FileHeader()
{
    copyNumbersFrom(other);
}

FileHeader& FileHeader::operator=(const FileHeader& other)
{
    if (this != &other)
        copyNumbersFrom(other);
    return *this;
}

FileHeader::~FileHeader()
{
    destroyExtraFields();
}

// Leaves out mSignature, because a CentralDir made from a local header must keep its own, and
// mExtraFields, because two headers owning the same pointers would delete them twice.
void FileHeader::copyNumbersFrom(const FileHeader& other)
{
    mExtractVersion = other.mExtractVersion;
    mFlags = other.mFlags;
    mCompressMethod = other.mCompressMethod;
    mModTime = other.mModTime;
    mModDate = other.mModDate;
    mCRC32 = other.mCRC32;
    mCompressedSize = other.mCompressedSize;
    mUncompressedSize = other.mUncompressedSize;
    mFilename = other.mFilename;
}

void FileHeader::destroyExtraFields()
{
    for (ExtraField* field : mExtraFields)
        delete field;
    mExtraFields.clear();
}

// localHeader -> signature version flags method time date crc csize usize
//                nameLength extraLength name extra
bool FileHeader::read(Stream* stream)
{
    std::uint8_t fixed[FixedSize];
    if (!stream || !readExact(stream, FixedSize, fixed))
        return false;
    ByteReader in(fixed, FixedSize);
    std::uint32_t signature = 0;
    std::uint16_t nameLength = 0, extraLength = 0;
    // The results of these reads are not tested because fixed holds all 30 bytes they add up to.
    // The signature is compared before any member changes; a failure after that leaves the object
    // partly overwritten.
    in.readU32(signature);
    if (signature != Signature)
        return false;
    in.readU16(mExtractVersion);
    in.readU16(mFlags);
    in.readU16(mCompressMethod);
    in.readU16(mModTime);
    in.readU16(mModDate);
    in.readU32(mCRC32);
    in.readU32(mCompressedSize);
    in.readU32(mUncompressedSize);
    in.readU16(nameLength);
    in.readU16(extraLength);
    mSignature = signature;

    if (!readText(stream, nameLength, mFilename))
        return false;

    // Extra fields: each a 16-bit id, a 16-bit size and its data. A field
    // that claims more than the area holds ends the parse; the stream still
    // ends up exactly behind the area.
    destroyExtraFields();
    const std::uint32_t extraStart = stream->getPosition();
    if (extraLength == 0)
        return true;
    const auto extraBytes = std::make_unique<std::uint8_t[]>(extraLength);
    std::uint8_t* extra = extraBytes.get();
    if (!readExact(stream, extraLength, extra))
        return false;
    ByteReader fields(extra, extraLength);
    std::uint16_t id = 0, size = 0;
    // Once both words are read, the cursor stands at the field's data. In an 8-byte area a field
    // of size 4 fits exactly, while one of size 6 ends the loop because only 4 bytes remain.
    while (fields.readU16(id) && fields.readU16(size) && fields.remaining() >= size)
    {
        std::unique_ptr<ExtraField> field(ExtraField::createForId(id));
        if (field)
        {
            // The stream covers only this field's bytes, in a buffer that is freed on return, so a
            // field has to copy what it wants to keep.
            MemStream data(size, extra + fields.position(), true, false);
            if (field->read(&data))
                mExtraFields.push_back(field.release());
        }
        // Moves by the declared size, whether the type was unknown, its read failed or it left
        // bytes unread.
        fields.skip(size);
    }
    return stream->getPosition() == extraStart + extraLength || stream->setPosition(extraStart + extraLength);
}

bool FileHeader::write(Stream* stream)
{
    // A longer name would have its length cut to 16 bits: 65536 would be stored as 0, and a reader
    // would take the name for member data.
    if (!stream || mFilename.length() > 0xFFFF)
        return false;
    std::uint8_t fixed[FixedSize];
    RecordWriter out(fixed);
    mSignature = Signature;
    out.u32(mSignature);
    out.u16(mExtractVersion);
    out.u16(mFlags);
    out.u16(mCompressMethod);
    out.u16(mModTime);
    out.u16(mModDate);
    out.u32(mCRC32);
    out.u32(mCompressedSize);
    out.u32(mUncompressedSize);
    out.u16(std::uint16_t(mFilename.length()));
    out.u16(0);
    if (!stream->write(FixedSize, fixed))
        return false;
    return mFilename.length() == 0 || stream->write(mFilename.length(), mFilename.c_str());
}

// ---- Central directory entry ------------------------------------------------

CentralDir::CentralDir()
    : mFileComment(nullptr), mDiskNumberStart(0), mInternalFileAttributes(0), mExternalFileAttributes(0),
      mLocalHeadOffset(0), mVersionMadeBy(0), mInternalFlags(0)
{
    // The base constructor has put in the local header's signature; here Signature means the
    // constant of CentralDir, which hides the inherited one.
    mSignature = Signature;
}

CentralDir::CentralDir(const FileHeader& header) : CentralDir()
{
    copyNumbersFrom(header);
}

// Delegating first makes mFileComment null, which the assignment needs because it deletes the old
// comment.
CentralDir::CentralDir(const CentralDir& other) : CentralDir()
{
    *this = other;
}

CentralDir& CentralDir::operator=(const CentralDir& other)
{
    // Without this test, self-assignment would free the comment and then copy from the freed text.
    if (this == &other)
        return *this;
    copyNumbersFrom(other);
    setFileComment(other.mFileComment);
    mDiskNumberStart = other.mDiskNumberStart;
    mInternalFileAttributes = other.mInternalFileAttributes;
    mExternalFileAttributes = other.mExternalFileAttributes;
    mLocalHeadOffset = other.mLocalHeadOffset;
    mVersionMadeBy = other.mVersionMadeBy;
    mInternalFlags = other.mInternalFlags;
    return *this;
}

CentralDir::~CentralDir()
{
    delete[] mFileComment;
}

// text must not point into field, since the old copy is freed before text is read.
void replaceOwnedText(char*& field, const char* text)
{
    delete[] field;
    field = nullptr;
    if (String::isEmpty(text))
        return;
    const std::size_t length = std::strlen(text);
    field = new char[length + 1];
    std::memcpy(field, text, length + 1);
}

void CentralDir::setFileComment(const char* comment)
{
    replaceOwnedText(mFileComment, comment);
}

// centralEntry -> signature madeBy version flags method time date crc csize
//                 usize nameLength extraLength commentLength diskStart
//                 internalAttr externalAttr localOffset name extra comment
bool CentralDir::read(Stream* stream)
{
    std::uint8_t fixed[FixedSize];
    if (!stream || !readExact(stream, FixedSize, fixed))
        return false;
    ByteReader in(fixed, FixedSize);
    std::uint32_t signature = 0;
    std::uint16_t nameLength = 0, extraLength = 0, commentLength = 0;
    in.readU32(signature);
    if (signature != Signature)
        return false;
    in.readU16(mVersionMadeBy);
    in.readU16(mExtractVersion);
    in.readU16(mFlags);
    in.readU16(mCompressMethod);
    in.readU16(mModTime);
    in.readU16(mModDate);
    in.readU32(mCRC32);
    in.readU32(mCompressedSize);
    in.readU32(mUncompressedSize);
    in.readU16(nameLength);
    in.readU16(extraLength);
    in.readU16(commentLength);
    in.readU16(mDiskNumberStart);
    in.readU16(mInternalFileAttributes);
    in.readU32(mExternalFileAttributes);
    in.readU32(mLocalHeadOffset);
    mSignature = signature;

    if (!readText(stream, nameLength, mFilename) || !skipBytes(stream, extraLength))
        return false;

    // The object may hold a comment from an earlier read. The pointer is cleared as well, since an
    // entry without a comment would otherwise leave it dangling for the destructor to delete
    // again.
    delete[] mFileComment;
    mFileComment = nullptr;
    if (commentLength > 0)
    {
        mFileComment = new char[commentLength + 1];
        if (!readExact(stream, commentLength, mFileComment))
        {
            delete[] mFileComment;
            mFileComment = nullptr;
            return false;
        }
        mFileComment[commentLength] = '\0';
    }

    // With both sizes 0 there is no data for a decompressor to read; even an empty deflate stream
    // takes two bytes.
    if (mCompressMethod != 0 && mCompressedSize == 0 && mUncompressedSize == 0)
        mCompressMethod = 0;
    return true;
}

bool CentralDir::write(Stream* stream)
{
    const std::size_t commentLength = mFileComment ? std::strlen(mFileComment) : 0;
    if (!stream || mFilename.length() > 0xFFFF || commentLength > 0xFFFF)
        return false;
    std::uint8_t fixed[FixedSize];
    RecordWriter out(fixed);
    out.u32(Signature);
    out.u16(mVersionMadeBy);
    out.u16(mExtractVersion);
    out.u16(mFlags);
    out.u16(mCompressMethod);
    out.u16(mModTime);
    out.u16(mModDate);
    out.u32(mCRC32);
    out.u32(mCompressedSize);
    out.u32(mUncompressedSize);
    out.u16(std::uint16_t(mFilename.length()));
    out.u16(0);
    out.u16(std::uint16_t(commentLength));
    out.u16(mDiskNumberStart);
    out.u16(mInternalFileAttributes);
    out.u32(mExternalFileAttributes);
    out.u32(mLocalHeadOffset);
    if (!stream->write(FixedSize, fixed))
        return false;
    if (mFilename.length() > 0 && !stream->write(mFilename.length(), mFilename.c_str()))
        return false;
    return commentLength == 0 || stream->write(std::uint32_t(commentLength), mFileComment);
}

// ---- MS-DOS date and time ---------------------------------------------------

std::uint32_t packDosDateTime(const Time& time)
{
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    time.get(&year, &month, &day, &hour, &minute, &second, nullptr);
    // The year has seven bits counted from 1980, so 2107 is stored as 127. An earlier year would
    // be negative before the shift, and 2108 would need an eighth bit.
    if (year < 1980)
    {
        year = 1980;
        month = day = 1;
        hour = minute = second = 0;
    }
    else if (year > 2107)
    {
        year = 2107;
        month = 12;
        day = 31;
        hour = 23;
        minute = 59;
        second = 58;
    }
    // For 2024-03-15 14:30:41 the date is 44 << 9 | 3 << 5 | 15 = 0x586F and the clock is 14 << 11
    // | 30 << 5 | 20 = 0x73D4, which gives 0x586F73D4. Halving the seconds loses the odd one, so
    // 41 comes back as 40.
    const std::uint32_t date =
        (std::uint32_t(year - 1980) << 9) | (std::uint32_t(month) << 5) | std::uint32_t(day);
    const std::uint32_t clock =
        (std::uint32_t(hour) << 11) | (std::uint32_t(minute) << 5) | std::uint32_t(second / 2);
    return (date << 16) | clock;
}

Time unpackDosDateTime(std::uint16_t dosDate, std::uint16_t dosTime)
{
    Time time;
    // The reverse of the packing: 0x586F gives 44 + 1980, month 3 and day 15, and 0x73D4 gives 14,
    // 30 and 20 * 2. The fields are passed on unchecked, so a date word of 0 asks for month 0 and
    // day 0.
    time.set((dosDate >> 9) + 1980, (dosDate >> 5) & 15, dosDate & 31, dosTime >> 11, (dosTime >> 5) & 63,
             (dosTime & 31) * 2, 0);
    return time;
}
} // namespace Zip
