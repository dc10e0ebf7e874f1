// Windowed reads over a shared inner stream.
#include "core/stream/resizeStream.h"

ResizeFilterStream::~ResizeFilterStream()
{
    mStream = nullptr;
    mStartOffset = mLength = mPosition = mLastBytesRead = 0;
    setStatus(Closed);
}

bool ResizeFilterStream::attachStream(Stream* stream)
{
    if (!stream)
        return false;
    mStream = stream;
    mStartOffset = 0;
    mLength = stream->getStreamSize();
    mPosition = 0;
    setStatus(EOS);
    return true;
}

void ResizeFilterStream::detachStream()
{
    setStatus(Closed);
    mStream = nullptr;
    mStartOffset = mLength = mPosition = 0;
}

bool ResizeFilterStream::setStreamOffset(std::uint32_t startOffset, std::uint32_t length)
{
    if (!mStream)
        return false;
    const std::uint32_t innerSize = mStream->getStreamSize();
    // Summed in 64 bits so that a huge length cannot wrap back inside.
    if (startOffset >= innerSize || std::uint64_t(startOffset) + length > innerSize)
        return false;
    mStartOffset = startOffset;
    mLength = length;
    mPosition = 0;
    setStatus(length == 0 ? EOS : Ok);
    return true;
}

bool ResizeFilterStream::read(std::uint32_t size, void* buffer)
{
    mLastBytesRead = 0;
    if (size == 0)
        return true;
    if (getStatus() == Closed || !mStream)
        return false;

    const std::uint32_t innerPosition = mStream->getPosition();
    if (!mStream->setPosition(mStartOffset + mPosition))
        return false;

    if (std::uint64_t(mPosition) + size > mLength)
        size = mLength - mPosition;
    if (size == 0)
    {
        setStatus(EOS);
        mStream->setPosition(innerPosition);
        return false;
    }

    // A failed inner read moved nothing the caller can use, so the window
    // does not advance past bytes it never delivered.
    const bool ok = mStream->read(size, buffer);
    if (ok)
    {
        mPosition += size;
        mLastBytesRead = size;
    }
    setStatus(mStream->getStatus());
    mStream->setPosition(innerPosition);
    return ok;
}

bool ResizeFilterStream::setPosition(std::uint32_t position)
{
    if (!mStream)
        return false;
    if (position < mLength)
    {
        mPosition = position;
        return true;
    }
    mPosition = mLength;
    return false;
}
