// Inflating and deflating zip member data through zlib's raw deflate format.
#include "core/util/zip/zipSubStream.h"

#include <zlib.h>

#include <algorithm>

namespace
{
/// Raw deflate data: negative window bits, no zlib header or trailer.
constexpr int RawWindowBits = -15;
} // namespace

// ---- Reading ----------------------------------------------------------------

ZipSubRStream::ZipSubRStream() = default;

ZipSubRStream::~ZipSubRStream()
{
    detachStream();
}

bool ZipSubRStream::attachStream(Stream* stream)
{
    if (!stream)
        return false;
    // Attaching again first frees the zlib state of the previous attachment, which inflateInit2
    // would not do.
    if (mStream)
        detachStream();
    // make_unique zeroes the structure. zlib needs that: null allocator fields select its own
    // allocator, and avail_in of 0 makes the first read fetch input.
    mZStream = std::make_unique<z_stream_s>();
    if (inflateInit2(mZStream.get(), RawWindowBits) != Z_OK)
    {
        mZStream.reset();
        return false;
    }
    mStream = stream;
    // The attach position serves twice: it stays fixed as the origin for restart and for the
    // compressed size limit, while mInnerPosition starts there and advances with each block.
    mOriginalSlavePosition = stream->getPosition();
    mInnerPosition = mOriginalSlavePosition;
    mCurrentPosition = 0;
    mUncompressedSize = 0;
    mHasCompressedSize = false;
    mInputExhausted = false;
    mLastBytesRead = 0;
    setStatus(Ok);
    return true;
}

void ZipSubRStream::detachStream()
{
    if (mZStream)
    {
        inflateEnd(mZStream.get());
        mZStream.reset();
    }
    mStream = nullptr;
    // The sizes are lost here, so restart has to copy them before it detaches.
    mCurrentPosition = mUncompressedSize = mOriginalSlavePosition = mInnerPosition = 0;
    mHasCompressedSize = false;
    setStatus(Closed);
}

void ZipSubRStream::setCompressedSize(std::uint32_t size)
{
    mCompressedSize = size;
    // A separate flag is kept because 0 is a real limit: a size of 0 means no input at all, not an
    // unknown size.
    mHasCompressedSize = true;
}

void ZipSubRStream::fillInputBuffer()
{
    // The inner stream is shared with the archive's other member streams:
    // it stands wherever the last of them left it.
    const std::uint32_t position = mInnerPosition;
    std::uint64_t end = mStream->getStreamSize();
    // The sum is made in 64 bits because a start of 4294967000 plus 1000 bytes would wrap to 704
    // in 32 bits. With a start of 100 and a size of 5000 the end is 5100, so the blocks are 4096
    // and 904 bytes and the next fill finds nothing.
    if (mHasCompressedSize)
        end = std::min<std::uint64_t>(end, std::uint64_t(mOriginalSlavePosition) + mCompressedSize);
    const std::uint32_t left = position < end ? std::uint32_t(end - position) : 0;
    const std::uint32_t n = std::min(InputBufferSize, left);
    mZStream->next_in = mInputBuffer;
    const bool placed = mStream->getPosition() == position || mStream->setPosition(position);
    mZStream->avail_in = (n > 0 && placed && mStream->read(n, mInputBuffer)) ? n : 0;
    mInnerPosition += mZStream->avail_in;
    // The end of the data, a failed seek and a failed read all count as exhausted input. The read
    // loop then decides whether the compressed data was complete.
    if (mZStream->avail_in == 0)
        mInputExhausted = true;
}

bool ZipSubRStream::read(std::uint32_t size, void* buffer)
{
    mLastBytesRead = 0;
    if (size == 0)
        return true;
    // After EOS or an error only setPosition or a new attach makes the stream readable again, as
    // both set the status back to Ok.
    if (getStatus() != Ok || !mZStream)
        return false;

    z_stream_s& z = *mZStream;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = size;
    while (z.avail_out > 0)
    {
        // Refilling waits until zlib has used up the whole block, because a fill overwrites
        // mInputBuffer, into which next_in still points.
        if (z.avail_in == 0 && !mInputExhausted)
            fillInputBuffer();
        const uInt inBefore = z.avail_in;
        const uInt outBefore = z.avail_out;
        const int result = inflate(&z, Z_SYNC_FLUSH);
        mLastBytesRead = size - z.avail_out;
        // The end of the data is a success even when the buffer is not full: asking for 4096 bytes
        // with 1000 left returns true with mLastBytesRead at 1000. If the last byte exactly fills
        // the buffer, the status may stay Ok and the next read then succeeds with 0 bytes and EOS.
        if (result == Z_STREAM_END)
        {
            setStatus(EOS);
            mCurrentPosition += mLastBytesRead;
            return true;
        }
        // Bad data, or input that ended before the compressed data did: a
        // read that cannot progress fails rather than repeating forever.
        const bool stuck = z.avail_in == inBefore && z.avail_out == outBefore && mInputExhausted;
        // Z_BUF_ERROR only says that this call could make no progress, which more input can cure.
        // It becomes fatal once the input is exhausted and neither count has moved.
        if ((result != Z_OK && result != Z_BUF_ERROR) || stuck)
        {
            setStatus(IOError);
            // Bytes inflated before the failure are in the caller's buffer, so they still move the
            // position.
            mCurrentPosition += mLastBytesRead;
            return false;
        }
    }
    setStatus(Ok);
    mCurrentPosition += mLastBytesRead;
    return true;
}

bool ZipSubRStream::write(std::uint32_t, const void*)
{
    return false;
}

bool ZipSubRStream::hasCapability(std::uint32_t bits) const
{
    return mStream && (bits & (CanRead | CanPosition)) != 0;
}

bool ZipSubRStream::restart()
{
    Stream* inner = mStream;
    const std::uint32_t start = mOriginalSlavePosition;
    const std::uint32_t uncompressedSize = mUncompressedSize;
    const std::uint32_t compressedSize = mCompressedSize;
    const bool hasCompressedSize = mHasCompressedSize;
    detachStream();
    // The inner stream must be back at the start before attaching, because attachStream takes the
    // position it finds as the new origin.
    if (!inner || !inner->setPosition(start) || !attachStream(inner))
        return false;
    mUncompressedSize = uncompressedSize;
    mCompressedSize = compressedSize;
    mHasCompressedSize = hasCompressedSize;
    return true;
}

bool ZipSubRStream::setPosition(std::uint32_t position)
{
    // The limit is the size given by setUncompressedSize. Until that is called it is 0, and only
    // position 0 is accepted.
    if (!mStream || position > mUncompressedSize)
        return false;
    if (position == mCurrentPosition && getStatus() == Ok)
        return true;
    // Inflating runs only forward. Going from 5000 back to 3000 restarts and discards pieces of
    // 2048 and 952 bytes; going from 5000 on to 5500 just discards 500. A stream at EOS or in
    // error restarts whatever the target.
    if (position < mCurrentPosition || getStatus() != Ok)
        if (!restart())
            return false;
    std::uint8_t discard[2048];
    while (mCurrentPosition < position)
    {
        const std::uint32_t piece = std::min<std::uint32_t>(sizeof(discard), position - mCurrentPosition);
        const std::uint32_t before = mCurrentPosition;
        // A read that meets the end of the data succeeds with fewer bytes, so the distance moved
        // is checked as well as the result.
        if (!read(piece, discard) || mCurrentPosition - before != piece)
            return false;
    }
    return true;
}

// ---- Writing ----------------------------------------------------------------

ZipSubWStream::ZipSubWStream() = default;

ZipSubWStream::~ZipSubWStream()
{
    detachStream();
}

bool ZipSubWStream::attachStream(Stream* stream)
{
    if (!stream)
        return false;
    if (mStream)
        detachStream();
    mZStream = std::make_unique<z_stream_s>();
    if (deflateInit2(mZStream.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawWindowBits, 9,
                     Z_DEFAULT_STRATEGY) != Z_OK)
    {
        mZStream.reset();
        return false;
    }
    mOutputBuffer = std::make_unique<std::uint8_t[]>(OutputBufferSize);
    mZStream->next_out = mOutputBuffer.get();
    mZStream->avail_out = OutputBufferSize;
    mStream = stream;
    mLastBytesWritten = 0;
    setStatus(Ok);
    return true;
}

bool ZipSubWStream::flushOutput(std::uint32_t size)
{
    // The count must be taken from avail_out before the call, since the buffer is marked empty
    // again here, even when the inner stream refused the bytes.
    const bool ok = size == 0 || mStream->write(size, mOutputBuffer.get());
    mZStream->next_out = mOutputBuffer.get();
    mZStream->avail_out = OutputBufferSize;
    return ok;
}

// The tail goes out through mStream and mOutputBuffer, so both are released only after it. A
// second call finds no zlib state and writes nothing, which lets the destructor follow an explicit
// detach.
void ZipSubWStream::detachStream()
{
    if (mZStream && mStream)
    {
        // Finish the compressed data, emptying the buffer each time it fills.
        bool ok = true;
        int result = Z_OK;
        mZStream->next_in = nullptr;
        mZStream->avail_in = 0;
        while (ok && (result = deflate(mZStream.get(), Z_FINISH)) == Z_OK)
            ok = flushOutput(OutputBufferSize - mZStream->avail_out);
        if (ok && result == Z_STREAM_END)
            ok = flushOutput(OutputBufferSize - mZStream->avail_out);
        if (!ok || result != Z_STREAM_END)
            mStream->setStatus(IOError);
    }
    if (mZStream)
    {
        deflateEnd(mZStream.get());
        mZStream.reset();
    }
    mOutputBuffer.reset();
    mStream = nullptr;
    setStatus(Closed);
}

bool ZipSubWStream::write(std::uint32_t size, const void* data)
{
    mLastBytesWritten = 0;
    if (size == 0)
        return true;
    if (getStatus() == Closed || !mZStream)
        return false;
    z_stream_s& z = *mZStream;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = size;
    while (z.avail_in > 0)
    {
        // A full buffer is handed on before deflate is called, because deflate cannot proceed
        // without output room. What is left in a partly filled buffer waits for later writes or
        // the detach, so success does not mean the bytes have reached the inner stream.
        if (z.avail_out == 0 && !flushOutput(OutputBufferSize))
        {
            setStatus(IOError);
            return false;
        }
        if (deflate(&z, Z_NO_FLUSH) == Z_STREAM_ERROR)
        {
            setStatus(IOError);
            return false;
        }
    }
    setStatus(Ok);
    // This is a running total, not the yield of this call. It can stay at 0 after a small first
    // write, because zlib holds input back before it emits a block.
    mLastBytesWritten = std::uint32_t(z.total_out);
    return true;
}

bool ZipSubWStream::read(std::uint32_t, void*)
{
    setStatus(IllegalCall);
    return false;
}

bool ZipSubWStream::hasCapability(std::uint32_t bits) const
{
    return mStream && (bits & CanWrite) != 0;
}

bool ZipSubWStream::setPosition(std::uint32_t)
{
    return false;
}
