// Counts and checksums the uncompressed bytes of a member as they pass, into
// the member's central directory record.
#pragma once

#include <cstdint>

#include "core/stream/filterStream.h"

namespace Zip
{
class CentralDir;

/// While attached the record's crc32 holds the running CRC; detaching (or
/// destroying an attached filter) finishes it into the standard zip CRC-32.
class ZipStatFilter : public FilterStream
{
public:
    /// The record is not owned and must outlive the attachment.
    explicit ZipStatFilter(CentralDir* record) : mRecord(record) {}
    ~ZipStatFilter() override;

    using Stream::read;
    using Stream::write;

    /// Resets the record's size and CRC; false without a record.
    bool attachStream(Stream* stream) override;
    void detachStream() override;
    Stream* getStream() const override { return mStream; }

    /// Only the bytes the inner stream delivered are counted: a short read of
    /// a member stream reports its count.
    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    bool write(std::uint32_t size, const void* buffer) override;

private:
    void account(const void* bytes, std::uint32_t size);

    Stream* mStream = nullptr;
    CentralDir* mRecord;
};
} // namespace Zip
