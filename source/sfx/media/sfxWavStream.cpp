// The RIFF WAVE chunk walk and PCM reads.
#include "sfx/media/sfxWavStream.h"

#include <algorithm>
#include <cstring>

#include "core/stream/stream.h"

namespace
{
struct ChunkHeader
{
    char id[4] = {};
    std::uint32_t size = 0;
};

bool readChunkHeader(Stream* stream, ChunkHeader& header)
{
    return stream->read(4, header.id) && stream->read(&header.size);
}

bool isChunk(const ChunkHeader& header, const char* id)
{
    return std::memcmp(header.id, id, 4) == 0;
}

/// The PCM format of a "fmt " chunk's contents; false when the tag is not
/// PCM or the format cannot be played.
bool readPcmFormat(Stream* stream, SFXFormat& format)
{
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    std::uint32_t samplesPerSecond = 0, bytesPerSecond = 0;
    if (!stream->read(&tag) || !stream->read(&channels) || !stream->read(&samplesPerSecond) ||
        !stream->read(&bytesPerSecond) || !stream->read(&blockAlign) || !stream->read(&bitsPerSample))
        return false;
    if (tag != 1)
        return false;
    // The frame width is kept in 8 bits: a wider one would be cut short.
    const std::uint32_t frameBits = std::uint32_t(bitsPerSample) * channels;
    if (samplesPerSecond == 0 || frameBits < 8 || frameBits >= 256)
        return false;
    format.set(static_cast<std::uint8_t>(channels), static_cast<std::uint8_t>(frameBits), samplesPerSecond);
    return true;
}
} // namespace

SFXWavStream* SFXWavStream::create(Stream* stream)
{
    return createReader<SFXWavStream>(stream);
}

SFXWavStream::SFXWavStream(const SFXWavStream& other) : SFXFileStream(other), mDataStart(other.mDataStart) {}

SFXWavStream::~SFXWavStream() = default;

SFXStream* SFXWavStream::clone() const
{
    auto* copy = new SFXWavStream(*this);
    if (!copy->mStream)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

void SFXWavStream::_close()
{
    mDataStart = NoData;
}

// wave  -> "RIFF" size form chunk*
// chunk -> id size contents [pad byte when size is odd]
bool SFXWavStream::_readHeader()
{
    mDataStart = NoData;
    char riff[4] = {};
    char form[4] = {};
    std::uint32_t riffSize = 0;
    if (!mStream->read(4, riff) || !mStream->read(&riffSize) || !mStream->read(4, form))
        return false;

    const std::uint64_t streamSize = mStream->getStreamSize();
    std::int64_t left = std::int64_t((std::uint64_t(riffSize) + 1) & ~std::uint64_t(1)) - 4;
    std::uint64_t offset = 12;
    SFXFormat pending;
    bool havePcmFormat = false;

    while (left > 0 && mStream->getStatus() != Stream::EOS)
    {
        ChunkHeader header;
        if (!readChunkHeader(mStream, header))
            break;
        const std::uint64_t contents = offset + 8;
        const std::uint64_t padded = std::uint64_t(header.size) + (header.size & 1u);

        if (isChunk(header, "fmt "))
            havePcmFormat = readPcmFormat(mStream, pending);
        else if (isChunk(header, "data") && havePcmFormat && contents < NoData)
        {
            // A chunk that claims more than the stream holds plays what is there.
            const std::uint64_t available = streamSize > contents ? streamSize - contents : 0;
            const std::uint64_t bytes = std::min<std::uint64_t>(header.size, available);
            mFormat = pending;
            mDataStart = static_cast<std::uint32_t>(contents);
            mSamples = static_cast<std::uint32_t>(bytes / pending.getBytesPerSample());
        }

        const std::uint64_t next = contents + padded;
        if (std::int64_t(8 + padded) > left || next > streamSize)
            break;
        left -= std::int64_t(8 + padded);
        offset = next;
        if (!mStream->setPosition(static_cast<std::uint32_t>(next)))
            break;
    }
    return mDataStart != NoData;
}

std::uint32_t SFXWavStream::read(std::uint8_t* buffer, std::uint32_t length)
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    const std::uint32_t frame = mFormat.getBytesPerSample();
    if (!mStream || mDataStart == NoData || frame == 0)
        return 0;
    const std::uint64_t end = std::uint64_t(mDataStart) + getDataLength();
    const std::uint64_t start = mStream->getPosition();
    if (start >= end)
        return 0;
    // Only whole frames, and nothing past the data: the stream holds all of
    // it, so the read cannot run short.
    const std::uint64_t wanted = std::min<std::uint64_t>(length - length % frame, end - start);
    if (!mStream->read(static_cast<std::uint32_t>(wanted), buffer))
        return 0;
    const std::uint64_t after = mStream->getPosition();
    return static_cast<std::uint32_t>(std::min(after, end) - start);
}

void SFXWavStream::reset()
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (mStream && mDataStart != NoData)
        mStream->setPosition(mDataStart);
}

std::uint32_t SFXWavStream::getPosition()
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (!mStream || mDataStart == NoData)
        return 0;
    const std::uint32_t position = mStream->getPosition();
    return position > mDataStart ? position - mDataStart : 0;
}

void SFXWavStream::setPosition(std::uint32_t bytes)
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (!mStream || mDataStart == NoData)
        return;
    const std::uint32_t frame = mFormat.getBytesPerSample();
    const std::uint32_t whole = frame ? bytes - bytes % frame : 0;
    mStream->setPosition(mDataStart + std::min(whole, getDataLength()));
}
