// Size and CRC accounting of member data.
#include "core/util/zip/zipStatFilter.h"

#include "core/util/crc.h"
#include "core/util/zip/zipHeaders.h"

namespace Zip
{
ZipStatFilter::~ZipStatFilter()
{
    if (mStream)
        detachStream();
}

bool ZipStatFilter::attachStream(Stream* stream)
{
    if (!mRecord || !stream)
        return false;
    mStream = stream;
    mRecord->mUncompressedSize = 0;
    // The running CRC starts with every bit set, and the detach inverts it. A member through which
    // no byte passes therefore ends as 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    mRecord->mCRC32 = 0xFFFFFFFFu;
    setStatus(Ok);
    return true;
}

void ZipStatFilter::detachStream()
{
    // The inversion may happen only once per attachment. A second detach finds mStream null and
    // leaves the finished CRC alone.
    if (mStream && mRecord)
        mRecord->mCRC32 ^= 0xFFFFFFFFu;
    mStream = nullptr;
    setStatus(Closed);
}

void ZipStatFilter::account(const void* bytes, std::uint32_t size)
{
    mRecord->mUncompressedSize += size;
    mRecord->mCRC32 = calculateCrc32(bytes, size, mRecord->mCRC32);
}

bool ZipStatFilter::read(std::uint32_t size, void* buffer)
{
    if (!mStream)
        return false;
    const bool ok = mStream->read(size, buffer);
    setStatus(mStream->getStatus());
    if (!ok)
        return false;
    std::uint32_t delivered = size;
    // A successful read may still be short. If 4096 bytes are asked for and 100 delivered, only
    // 100 are counted, since the rest of the buffer is not member data.
    if (auto* counter = dynamic_cast<IStreamByteCount*>(mStream))
        delivered = counter->getLastBytesRead();
    account(buffer, delivered);
    return true;
}

bool ZipStatFilter::write(std::uint32_t size, const void* buffer)
{
    if (!mStream)
        return false;
    const bool ok = mStream->write(size, buffer);
    setStatus(mStream->getStatus());
    if (!ok)
        return false;
    account(buffer, size);
    return true;
}
} // namespace Zip
