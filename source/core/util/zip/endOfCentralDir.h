// The record at the end of a zip archive that says where its central
// directory lies and how many entries it has, with the archive comment.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class Stream;

namespace Zip
{
class EndOfCentralDir
{
public:
    static constexpr std::uint32_t Signature = 0x06054b50;
    static constexpr std::uint32_t FixedSize = 22;
    /// The comment length field is 16 bits, so the record lies in the last
    /// 64 KiB of an archive, plus its own fixed part.
    static constexpr std::uint32_t SearchSpan = FixedSize + 0xFFFF;

    EndOfCentralDir();
    EndOfCentralDir(const EndOfCentralDir&) = delete;
    EndOfCentralDir& operator=(const EndOfCentralDir&) = delete;
    virtual ~EndOfCentralDir();

    /// Positions the stream at the end record: searching back from the end,
    /// the first signature whose comment length reaches exactly the end of
    /// the stream (a comment, or a stored member holding a zip, may contain
    /// signatures of its own); failing that, the last signature, for an
    /// archive with bytes appended. False, with the position unchanged, when
    /// there is none.
    [[nodiscard]] virtual bool locate(Stream* stream);
    /// False for a wrong signature or a record or comment cut short.
    [[nodiscard]] virtual bool read(Stream* stream);
    /// False when the stream refuses the bytes.
    [[nodiscard]] virtual bool write(Stream* stream);
    /// Replaces the comment with a copy of length bytes.
    virtual void setZipComment(std::uint16_t length, const std::uint8_t* comment);
    /// The text's bytes, cut at 65535.
    virtual void setZipComment(const String& comment);

    const std::uint8_t* getZipComment() const { return mZipComment; }

    std::uint32_t mSignature;
    std::uint16_t mDiskNum;
    std::uint16_t mStartCDDiskNum;
    std::uint16_t mNumEntriesInThisCD;
    std::uint16_t mTotalEntriesInCD;
    std::uint32_t mCDSize;
    std::uint32_t mCDOffset;
    std::uint16_t mCommentSize;
    /// Owned, mCommentSize bytes and a terminator; null when there is none.
    std::uint8_t* mZipComment;
};
} // namespace Zip
