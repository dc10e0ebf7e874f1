// The RIFF WAVE chunk walk and the sample reads, widening or narrowing the
// stored samples to the 8 or 16 bits every device plays.
#include "sfx/media/sfxWavStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/stream/stream.h"

namespace
{
constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
/// The sub-format GUID of an extensible format past its first two bytes
/// (which hold the plain tag).
constexpr std::uint8_t kFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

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

/// A "fmt " chunk's sample layout; reason says why it cannot be played.
struct StoredFormat
{
    SFXFormat played;
    SFXWavStream::Encoding encoding = SFXWavStream::Encoding::Pcm;
    std::uint32_t storedFrameBytes = 0;
    String reason;
};

// fmt        -> tag channels rate bytesPerSecond blockAlign bits [extension]
// extension  -> size validBits channelMask subFormatGuid     (tag 0xFFFE)
StoredFormat readFormat(Stream* stream, std::uint32_t chunkSize)
{
    StoredFormat format;
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0, bytesPerSecond = 0;
    if (chunkSize < 16 || !stream->read(&tag) || !stream->read(&channels) || !stream->read(&rate) ||
        !stream->read(&bytesPerSecond) || !stream->read(&blockAlign) || !stream->read(&bits))
    {
        format.reason = "a truncated format chunk";
        return format;
    }
    if (tag == kTagExtensible)
    {
        std::uint16_t extensionSize = 0, validBits = 0;
        std::uint32_t channelMask = 0;
        std::uint8_t guid[16] = {};
        if (chunkSize < 40 || !stream->read(&extensionSize) || extensionSize < 22 ||
            !stream->read(&validBits) || !stream->read(&channelMask) || !stream->read(16, guid))
        {
            format.reason = "a truncated extensible format chunk";
            return format;
        }
        if (std::memcmp(guid + 2, kFormatGuidTail, sizeof(kFormatGuidTail)) != 0)
        {
            format.reason = "an unknown sub-format";
            return format;
        }
        tag = static_cast<std::uint16_t>(guid[0] | (guid[1] << 8));
    }
    const bool integer = tag == kTagPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool real = tag == kTagFloat && bits == 32;
    if (tag != kTagPcm && tag != kTagFloat)
        format.reason = String::format("compressed samples (format %u)", unsigned(tag));
    else if (!integer && !real)
        format.reason =
            String::format("%u-bit %s samples", unsigned(bits), tag == kTagFloat ? "float" : "PCM");
    else if (channels == 0)
        format.reason = "no channels";
    else if (rate == 0)
        format.reason = "a rate of 0";
    // The frame width the file gives must be the one its channels and bits
    // make: samples are read a frame at a time at that width, so any other
    // value would play every frame after the first from the wrong bytes.
    else if (blockAlign != channels * (bits / 8u))
        format.reason = String::format("%u bytes a frame for %u channels of %u bits", unsigned(blockAlign),
                                       unsigned(channels), unsigned(bits));
    if (!format.reason.isEmpty())
        return format;
    // What the devices get: 8-bit stays, everything wider plays as 16 bits.
    const std::uint32_t playedBits = bits == 8 ? 8u : 16u;
    // The frame width is kept in 8 bits: a wider one would be cut short.
    if (playedBits * channels >= 256)
    {
        format.reason = String::format("%u channels", unsigned(channels));
        return format;
    }
    format.played.set(static_cast<std::uint8_t>(channels), static_cast<std::uint8_t>(playedBits * channels),
                      rate);
    format.storedFrameBytes = blockAlign;
    using Encoding = SFXWavStream::Encoding;
    format.encoding = real         ? Encoding::Float32
                      : bits == 24 ? Encoding::Pcm24
                      : bits == 32 ? Encoding::Pcm32
                                   : Encoding::Pcm;
    return format;
}

std::int16_t toPcm16(float value)
{
    // NaN goes to silence, everything else is clipped.
    if (!(value == value))
        return 0;
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lrint(scaled));
}
} // namespace

SFXWavStream* SFXWavStream::create(Stream* stream)
{
    return createReader<SFXWavStream>(stream);
}

SFXWavStream::SFXWavStream(const SFXWavStream& other)
    : SFXFileStream(other), mDataStart(other.mDataStart), mEncoding(other.mEncoding),
      mStoredFrameBytes(other.mStoredFrameBytes)
{
}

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
    // The two identifiers are checked rather than taken on trust: a file of
    // another kind under a ".wav" name would otherwise have its bytes walked
    // as chunks and, where they happened to form one, played as noise.
    if (!mStream->read(4, riff) || !mStream->read(&riffSize) || !mStream->read(4, form) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(form, "WAVE", 4) != 0)
        return refuse("not a RIFF WAVE file");

    const std::uint64_t streamSize = mStream->getStreamSize();
    std::int64_t left = std::int64_t((std::uint64_t(riffSize) + 1) & ~std::uint64_t(1)) - 4;
    std::uint64_t offset = 12;
    StoredFormat pending;
    pending.reason = "no format chunk before the data";
    String refusal = "no data chunk";

    while (left > 0 && mStream->getStatus() != Stream::EOS)
    {
        ChunkHeader header;
        if (!readChunkHeader(mStream, header))
            break;
        const std::uint64_t contents = offset + 8;
        const std::uint64_t padded = std::uint64_t(header.size) + (header.size & 1u);

        if (isChunk(header, "fmt "))
            pending = readFormat(mStream, header.size);
        else if (isChunk(header, "data"))
        {
            const std::uint64_t available = streamSize > contents ? streamSize - contents : 0;
            if (!pending.reason.isEmpty())
                refusal = pending.reason;
            else if (header.size > available)
                refusal = String::format("%u bytes claimed, %llu present", unsigned(header.size),
                                         static_cast<unsigned long long>(available));
            else if (header.size < pending.storedFrameBytes || contents >= NoData)
                refusal = "no samples";
            else
            {
                mFormat = pending.played;
                mEncoding = pending.encoding;
                mStoredFrameBytes = pending.storedFrameBytes;
                mDataStart = static_cast<std::uint32_t>(contents);
                mSamples = header.size / pending.storedFrameBytes;
            }
        }

        const std::uint64_t next = contents + padded;
        if (std::int64_t(8 + padded) > left || next > streamSize)
            break;
        left -= std::int64_t(8 + padded);
        offset = next;
        if (!mStream->setPosition(static_cast<std::uint32_t>(next)))
            break;
    }
    return mDataStart != NoData || refuse(refusal.c_str());
}

std::uint32_t SFXWavStream::read(std::uint8_t* buffer, std::uint32_t length)
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    const std::uint32_t frame = mFormat.getBytesPerSample();
    if (!mStream || mDataStart == NoData || frame == 0)
        return 0;
    const std::uint64_t end = std::uint64_t(mDataStart) + std::uint64_t(mSamples) * mStoredFrameBytes;
    const std::uint64_t start = mStream->getPosition();
    if (start >= end)
        return 0;
    // Only whole frames, and nothing past the data: the stream holds all of
    // it, so the read cannot run short.
    const std::uint64_t frames = std::min<std::uint64_t>(length / frame, (end - start) / mStoredFrameBytes);
    if (mEncoding == Encoding::Pcm)
    {
        if (!mStream->read(static_cast<std::uint32_t>(frames * frame), buffer))
            return 0;
        const std::uint64_t after = mStream->getPosition();
        return static_cast<std::uint32_t>(std::min(after, end) - start);
    }
    // Wider samples go through a small block at a time.
    const std::uint32_t channels = mFormat.getChannels();
    std::uint8_t stored[4096];
    const std::uint32_t framesPerBlock = sizeof(stored) / mStoredFrameBytes;
    std::uint32_t written = 0;
    for (std::uint64_t done = 0; done < frames;)
    {
        const auto now = static_cast<std::uint32_t>(std::min<std::uint64_t>(framesPerBlock, frames - done));
        if (!mStream->read(now * mStoredFrameBytes, stored))
            break;
        const std::uint32_t values = now * channels;
        for (std::uint32_t i = 0; i < values; ++i)
        {
            std::int16_t value = 0;
            if (mEncoding == Encoding::Float32)
            {
                float real;
                std::memcpy(&real, stored + i * 4, 4);
                value = toPcm16(real);
            }
            else
            {
                // The top two bytes of a little-endian sample.
                const std::uint32_t width = mEncoding == Encoding::Pcm24 ? 3u : 4u;
                const std::uint8_t* at = stored + i * width + width - 2;
                value = static_cast<std::int16_t>(at[0] | (at[1] << 8));
            }
            std::memcpy(buffer + written + i * 2, &value, 2);
        }
        written += values * 2;
        done += now;
    }
    return written;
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
    const std::uint32_t frame = mFormat.getBytesPerSample();
    if (!mStream || mDataStart == NoData || frame == 0)
        return 0;
    const std::uint32_t position = mStream->getPosition();
    const std::uint32_t stored = position > mDataStart ? position - mDataStart : 0;
    return stored / mStoredFrameBytes * frame;
}

void SFXWavStream::setPosition(std::uint32_t bytes)
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    const std::uint32_t frame = mFormat.getBytesPerSample();
    if (!mStream || mDataStart == NoData || frame == 0)
        return;
    const std::uint64_t frames = std::min<std::uint64_t>(bytes / frame, mSamples);
    mStream->setPosition(static_cast<std::uint32_t>(mDataStart + frames * mStoredFrameBytes));
}
