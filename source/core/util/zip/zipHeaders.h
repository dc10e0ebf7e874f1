// The per-member records of a zip archive: the local file header, the central
// directory entry, the extension point for extra fields, and MS-DOS date and
// time words. All numbers are little-endian; sizes and offsets are 32-bit
// (there is no zip64 support).
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "core/util/timeClass.h"

class Stream;

namespace Zip
{
/// One parsed extra field. Types register a factory for their header id.
class ExtraField
{
public:
    virtual ~ExtraField() = default;
    /// Reads the field's data from a stream that holds exactly that data.
    [[nodiscard]] virtual bool read(Stream* stream) = 0;

    /// A new instance of the first type registered for id; null when none is.
    static ExtraField* createForId(std::uint16_t id);

    /// A static object of this type links one extra-field type into the
    /// registry for the life of the process.
    struct Registration
    {
        Registration(std::uint16_t headerId, ExtraField* (*factory)());
        std::uint16_t id;
        ExtraField* (*create)();
        Registration* next;
    };
};

/// The local file header in front of each member's data.
class FileHeader
{
public:
    static constexpr std::uint32_t Signature = 0x04034b50;
    static constexpr std::uint32_t FixedSize = 30;
    /// General-purpose flag bit 0: the member is encrypted.
    static constexpr std::uint16_t FlagEncrypted = 0x0001;
    /// Bit 3: CRC and sizes follow the data in a data descriptor.
    static constexpr std::uint16_t FlagDataDescriptor = 0x0008;
    static constexpr std::uint32_t DataDescriptorSignature = 0x08074b50;

    FileHeader();
    /// Copies the numbers and shares the name; extra fields stay with the source.
    FileHeader(const FileHeader& other);
    FileHeader& operator=(const FileHeader& other);
    virtual ~FileHeader();

    /// Reads a local header at the stream's position and leaves the stream
    /// behind its extra fields, where the member data starts. False for a
    /// wrong signature or a record cut short by the end of the stream.
    [[nodiscard]] virtual bool read(Stream* stream);
    /// Writes the header with an extra length of 0 (extra fields are never
    /// written); false when the stream refuses the bytes or the name is too
    /// long for its 16-bit length.
    [[nodiscard]] virtual bool write(Stream* stream);

    bool isEncrypted() const { return (mFlags & FlagEncrypted) != 0; }

    std::uint32_t mSignature;
    std::uint16_t mExtractVersion;
    std::uint16_t mFlags;
    std::uint16_t mCompressMethod;
    std::uint16_t mModTime;
    std::uint16_t mModDate;
    std::uint32_t mCRC32;
    std::uint32_t mCompressedSize;
    std::uint32_t mUncompressedSize;
    /// As stored: may use backslashes and end with a slash.
    String mFilename;
    /// Owned.
    Vector<ExtraField*> mExtraFields;

protected:
    void copyNumbersFrom(const FileHeader& other);
    void destroyExtraFields();
};

/// A central directory entry. It adds what only the directory stores and the
/// archive's in-memory state of the member (mInternalFlags).
class CentralDir : public FileHeader
{
public:
    static constexpr std::uint32_t Signature = 0x02014b50;
    static constexpr std::uint32_t FixedSize = 46;

    /// In-memory state of a member, never written.
    enum InternalFlags : std::uint32_t
    {
        /// New content for the member waits in a temporary file.
        Dirty = 1,
        /// Left out when the archive is rebuilt.
        Deleted = 4,
        /// A write stream for the member is open.
        OpenForWrite = 8,
    };

    CentralDir();
    /// A central entry carrying a local header's fields and name.
    explicit CentralDir(const FileHeader& header);
    CentralDir(const CentralDir& other);
    CentralDir& operator=(const CentralDir& other);
    ~CentralDir() override;

    /// Reads one entry at the stream's position and leaves the stream behind
    /// it. False for a wrong signature or an entry cut short by the end of the
    /// stream. A compressed member whose sizes are both 0 reads as stored.
    [[nodiscard]] bool read(Stream* stream) override;
    /// Writes the entry with an extra length of 0 and its comment.
    [[nodiscard]] bool write(Stream* stream) override;

    /// Replaces the comment; null or empty removes it.
    void setFileComment(const char* comment);
    const char* getFileComment() const { return mFileComment; }

    bool hasInternalFlag(std::uint32_t flag) const { return (mInternalFlags & flag) != 0; }

    /// Owned, zero-terminated; null when there is none.
    char* mFileComment;
    std::uint16_t mDiskNumberStart;
    std::uint16_t mInternalFileAttributes;
    std::uint32_t mExternalFileAttributes;
    std::uint32_t mLocalHeadOffset;
    std::uint16_t mVersionMadeBy;
    std::uint32_t mInternalFlags;
};

/// The DOS date word in the high 16 bits, the time word in the low 16.
/// Years outside 1980 to 2107 cannot be stored and are clamped to that span.
std::uint32_t packDosDateTime(const Time& time);
Time unpackDosDateTime(std::uint16_t dosDate, std::uint16_t dosTime);
/// Replaces an owned copy of a text (new[]-allocated, or null) with a copy
/// of text; null for an empty or null text.
void replaceOwnedText(char*& field, const char* text);
} // namespace Zip
