// Memory stream: bounds-checked copies in and out of one buffer.
#include "core/stream/memStream.h"

#include <cstring>
#include <new>

namespace
{
std::uint32_t capabilitiesFor(bool allowRead, bool allowWrite)
{
    return (allowRead ? Stream::CanRead : 0u) | (allowWrite ? Stream::CanWrite : 0u);
}
} // namespace

MemStream::MemStream(std::uint32_t growthIncrement, bool allowRead, bool allowWrite)
    : mGrowthIncrement(growthIncrement), mOwnsBuffer(true),
      mCapabilities(capabilitiesFor(allowRead, allowWrite))
{
    mViewReadable = allowRead;
    setStatus(growthIncrement != 0 ? Ok : EOS);
}

MemStream::MemStream(std::uint32_t size, void* buffer, bool allowRead, bool allowWrite)
    : mCapacity(size), mCapabilities(capabilitiesFor(allowRead, allowWrite))
{
    mViewBytes = static_cast<std::uint8_t*>(buffer);
    mViewSize = size;
    mViewReadable = allowRead;
    if (!mViewBytes && size > 0)
    {
        mViewBytes = new (std::nothrow) std::uint8_t[size];
        mOwnsBuffer = true;
        if (!mViewBytes)
        {
            mCapacity = mViewSize = 0;
            setStatus(IOError);
            return;
        }
    }
    setStatus(Ok);
}

MemStream::~MemStream()
{
    if (mOwnsBuffer)
        delete[] mViewBytes;
    setStatus(Closed);
}

bool MemStream::read(std::uint32_t size, void* buffer)
{
    if (size == 0)
        return true;
    if (!(mCapabilities & CanRead))
    {
        setStatus(IllegalCall);
        return false;
    }
    // Checked in 64 bits so that a huge size cannot wrap past the end. A
    // read across the end hands over what there is, as a file's does.
    if (std::uint64_t(mViewPosition) + size > mViewSize)
    {
        const std::uint32_t available = mViewPosition < mViewSize ? mViewSize - mViewPosition : 0;
        if (available)
            std::memcpy(buffer, mViewBytes + mViewPosition, available);
        mViewPosition += available;
        setStatus(EOS);
        return false;
    }
    std::memcpy(buffer, mViewBytes + mViewPosition, size);
    mViewPosition += size;
    setStatus(Ok);
    return true;
}

bool MemStream::grow(std::uint64_t needed)
{
    // Whole increments, one more than the shortfall needs when it is an exact multiple.
    const std::uint64_t shortfall = needed - mCapacity;
    const std::uint64_t newCapacity =
        mCapacity + std::uint64_t(mGrowthIncrement) * (shortfall / mGrowthIncrement + 1);
    if (newCapacity > 0xFFFFFFFFu)
        return false;
    std::uint8_t* grown = new (std::nothrow) std::uint8_t[newCapacity];
    if (!grown)
        return false;
    if (mViewSize > 0)
        std::memcpy(grown, mViewBytes, mViewSize);
    if (mOwnsBuffer)
        delete[] mViewBytes;
    mViewBytes = grown;
    mOwnsBuffer = true;
    mCapacity = std::uint32_t(newCapacity);
    return true;
}

bool MemStream::write(std::uint32_t size, const void* buffer)
{
    if (size == 0)
        return true;
    if (!(mCapabilities & CanWrite))
    {
        setStatus(IllegalCall);
        return false;
    }

    std::uint32_t count = size;
    const std::uint64_t end = std::uint64_t(mViewPosition) + size;
    const bool grew = end <= mCapacity || (mGrowthIncrement != 0 && grow(end));
    if (!grew)
        count = mCapacity - mViewPosition; // what fits; the write as a whole fails

    if (count > 0)
        std::memcpy(mViewBytes + mViewPosition, buffer, count);
    mViewPosition += count;
    if (mViewSize < mViewPosition)
        mViewSize = mViewPosition;
    setStatus(mViewPosition == mViewSize ? EOS : Ok);
    if (!grew && mGrowthIncrement != 0)
        setStatus(IOError); // out of memory or past 4 GiB
    return count == size;
}

bool MemStream::hasCapability(std::uint32_t bits) const
{
    if (getStatus() == Closed)
        return false;
    return (bits & (mCapabilities | CanPosition)) != 0;
}

bool MemStream::setPosition(std::uint32_t position)
{
    // A refused position is not taken: past the end, a later write would
    // expose or overrun memory the stream never filled.
    if (position > mViewSize)
    {
        setStatus(UnknownError);
        return false;
    }
    mViewPosition = position;
    setStatus(position == mViewSize ? EOS : Ok);
    return true;
}

void* MemStream::detachBuffer()
{
    void* buffer = mViewBytes;
    mViewBytes = nullptr;
    mOwnsBuffer = false;
    mCapacity = mViewSize = mViewPosition = 0;
    setStatus(EOS);
    return buffer;
}
