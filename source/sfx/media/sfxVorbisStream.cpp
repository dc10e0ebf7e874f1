// Ogg Vorbis decoding over an engine stream.
#include "sfx/media/sfxVorbisStream.h"

#include <algorithm>
#include <cstdio>
#include <vorbis/vorbisfile.h>

#include "console/console.h"
#include "core/stream/stream.h"

namespace
{
/// libvorbisfile asks at most this much of one call.
constexpr std::uint32_t kMaxDecodeBytes = 4096;

std::size_t readSource(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto* stream = static_cast<Stream*>(source);
    if (size == 0 || count == 0)
        return 0;
    std::uint64_t bytes = std::uint64_t(size) * count;
    // Streams refuse a read past their end as a whole: ask for what is left
    // (a stream that cannot be positioned still tells its place).
    const std::uint32_t streamSize = stream->getStreamSize();
    if (streamSize != 0)
    {
        const std::uint32_t position = stream->getPosition();
        bytes = std::min<std::uint64_t>(bytes, streamSize > position ? streamSize - position : 0);
    }
    bytes = std::min<std::uint64_t>(bytes, 0xFFFFFFFFu);
    if (bytes == 0)
        return 0;
    // A read is whole or nothing.
    if (!stream->read(static_cast<std::uint32_t>(bytes), buffer))
        return 0;
    return static_cast<std::size_t>(bytes / size);
}

int seekSource(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<Stream*>(source);
    std::int64_t target = 0;
    switch (whence)
    {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = std::int64_t(stream->getPosition()) + offset;
        break;
    case SEEK_END:
        target = std::int64_t(stream->getStreamSize()) - offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > std::int64_t(stream->getStreamSize()))
        return -1;
    return stream->setPosition(static_cast<std::uint32_t>(target)) ? 0 : -1;
}

long tellSource(void* source)
{
    return static_cast<long>(static_cast<Stream*>(source)->getPosition());
}

/// Below this many samples a compressed byte, a claimed length is taken
/// as it is; Vorbis holds a few samples a byte, silence a few hundred.
constexpr std::uint64_t kTrustedSamplesPerByte = 64;

/// The samples the audio packets of the stream's links decode to, from
/// their block sizes alone (no packet is decoded); the stream is read from
/// its start and left where it was.
std::uint64_t countDecodedSamples(Stream* stream, OggVorbis_File* decoder)
{
    const std::uint32_t start = stream->getPosition();
    if (!stream->setPosition(0))
        return 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state pages;
    ogg_stream_init(&pages, 0);
    const long links = ov_streams(decoder);
    long link = -1;
    long serial = 0;
    int headersLeft = 0;
    long previous = 0;
    std::uint64_t samples = 0;
    const std::uint32_t size = stream->getStreamSize();
    for (std::uint32_t offset = 0; offset < size;)
    {
        const std::uint32_t now = std::min<std::uint32_t>(4096, size - offset);
        char* into = ogg_sync_buffer(&sync, now);
        if (!into || !stream->read(now, into))
            break;
        ogg_sync_wrote(&sync, now);
        offset += now;
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1)
        {
            // Each beginning of a stream starts the next link.
            if (ogg_page_bos(&page) && link + 1 < links)
            {
                ++link;
                serial = ogg_page_serialno(&page);
                ogg_stream_reset_serialno(&pages, static_cast<int>(serial));
                headersLeft = 3;
                previous = 0;
            }
            if (link < 0 || ogg_page_serialno(&page) != serial || ogg_stream_pagein(&pages, &page) != 0)
                continue;
            vorbis_info* info = ov_info(decoder, static_cast<int>(link));
            ogg_packet packet;
            while (ogg_stream_packetout(&pages, &packet) == 1)
            {
                if (headersLeft > 0)
                {
                    --headersLeft;
                    continue;
                }
                const long block = info ? vorbis_packet_blocksize(info, &packet) : -1;
                if (block <= 0)
                    continue;
                // A packet's samples overlap half of each neighbouring block.
                if (previous > 0)
                    samples += std::uint64_t(previous / 4 + block / 4);
                previous = block;
            }
        }
    }
    ogg_stream_clear(&pages);
    ogg_sync_clear(&sync);
    stream->setPosition(start);
    return samples;
}
} // namespace

std::uint64_t SFXVorbisStream::countSamplesByDecoding(Stream* stream)
{
    // A decoder of its own: the stream goes back to where the open one left it.
    const std::uint32_t start = stream->getPosition();
    if (!stream->setPosition(0))
        return 0;
    std::uint64_t samples = 0;
    if (OggVorbis_File* counter = openDecoder(stream))
    {
        const vorbis_info* info = ov_info(counter, -1);
        const std::uint64_t frame = info && info->channels > 0 ? 2 * std::uint64_t(info->channels) : 0;
        char scratch[kMaxDecodeBytes];
        int section = 0;
        std::uint64_t bytes = 0;
        for (long got; frame && (got = ov_read(counter, scratch, sizeof(scratch), 0, 2, 1, &section)) > 0;)
            bytes += std::uint64_t(got);
        samples = frame ? bytes / frame : 0;
        ov_clear(counter);
        delete counter;
    }
    stream->setPosition(start);
    return samples;
}

SFXVorbisStream* SFXVorbisStream::create(Stream* stream)
{
    return createReader<SFXVorbisStream>(stream);
}

SFXVorbisStream::SFXVorbisStream(const SFXVorbisStream& other) : SFXFileStream(other)
{
    if (!mStream)
        return;
    if (!mStream->hasCapability(Stream::CanPosition))
    {
        Con::errorLine("SFXVorbisStream::SFXVorbisStream() - Source stream does not allow seeking");
        return;
    }
    mStream->setPosition(0);
    mDecoder = openDecoder(mStream);
    if (!mDecoder || !takeFormat())
    {
        Con::errorLine("SFXVorbisStream::SFXVorbisStream() - Opening Vorbis stream failed");
        _close();
        return;
    }
    const std::lock_guard<std::mutex> lock(other.mSourceLock);
    ov_pcm_seek(mDecoder, ov_pcm_tell(other.mDecoder));
    mSection = other.mSection;
    mBytesDecoded = other.mBytesDecoded;
}

SFXVorbisStream::~SFXVorbisStream()
{
    // Before the base deletes the source the decoder reads from.
    _close();
}

SFXStream* SFXVorbisStream::clone() const
{
    if (!mDecoder)
        return nullptr;
    auto* copy = new SFXVorbisStream(*this);
    if (!copy->mDecoder)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

OggVorbis_File* SFXVorbisStream::openDecoder(Stream* source)
{
    ov_callbacks callbacks{};
    callbacks.read_func = &readSource;
    if (source->hasCapability(Stream::CanPosition))
    {
        callbacks.seek_func = &seekSource;
        callbacks.tell_func = &tellSource;
    }
    auto* decoder = new OggVorbis_File{};
    if (ov_open_callbacks(source, decoder, nullptr, 0, callbacks) < 0)
    {
        // A failed open leaves nothing to clear.
        delete decoder;
        return nullptr;
    }
    return decoder;
}

bool SFXVorbisStream::takeFormat()
{
    const vorbis_info* info = ov_info(mDecoder, -1);
    if (!info || info->channels <= 0 || info->channels >= 16 || info->rate <= 0)
        return false;
    mFormat.set(static_cast<std::uint8_t>(info->channels), static_cast<std::uint8_t>(16 * info->channels),
                static_cast<std::uint32_t>(info->rate));
    ogg_int64_t total = ov_pcm_total(mDecoder, -1);
    // The total is the last page's word: a length the compressed bytes
    // cannot hold is counted from the packets instead, and so is the length
    // of a file whose last granule position is unusable (negative, which
    // libvorbisfile takes as no length at all) while its packets decode.
    const std::uint64_t compressed = mStream->getStreamSize();
    if (total > 0 && std::uint64_t(total) > compressed * kTrustedSamplesPerByte)
        total = std::min<ogg_int64_t>(total, ogg_int64_t(countDecodedSamples(mStream, mDecoder)));
    else if (total == 0 && ov_seekable(mDecoder))
        total = ogg_int64_t(countSamplesByDecoding(mStream));
    // An unseekable source cannot tell its length.
    mSamples = total < 0 ? Unknown : static_cast<std::uint32_t>(std::min<ogg_int64_t>(total, Unknown));
    return true;
}

bool SFXVorbisStream::_readHeader()
{
    mDecoder = openDecoder(mStream);
    if (!mDecoder || !takeFormat())
    {
        const bool opened = mDecoder != nullptr;
        _close();
        return refuse(opened ? "an unplayable Vorbis format" : "not an Ogg Vorbis stream");
    }
    mSection = 0;
    return true;
}

void SFXVorbisStream::_close()
{
    if (mDecoder)
    {
        ov_clear(mDecoder);
        delete mDecoder;
        mDecoder = nullptr;
    }
    mSection = -1;
}

std::uint32_t SFXVorbisStream::read(std::uint8_t* buffer, std::uint32_t length)
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (!mDecoder || length == 0)
        return 0;
    std::uint32_t delivered = 0;
    while (delivered < length)
    {
        const int want = static_cast<int>(std::min(length - delivered, kMaxDecodeBytes));
        const long got =
            ov_read(mDecoder, reinterpret_cast<char*>(buffer + delivered), want, 0, 2, 1, &mSection);
        if (got <= 0)
            break;
        delivered += static_cast<std::uint32_t>(got);
        mBytesDecoded += static_cast<std::uint32_t>(got);
    }
    return delivered;
}

bool SFXVorbisStream::isEOS() const
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (!mStream || mStream->getStatus() != Stream::Ok || !mDecoder)
        return true;
    return ov_pcm_tell(mDecoder) == ogg_int64_t(mSamples);
}

void SFXVorbisStream::reset()
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (!mDecoder || mBytesDecoded == 0)
        return;
    ov_pcm_seek_page(mDecoder, 0);
    mSection = 0;
    mBytesDecoded = 0;
}

std::uint32_t SFXVorbisStream::getPosition()
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    if (!mDecoder)
        return 0;
    const ogg_int64_t sample = ov_pcm_tell(mDecoder);
    const std::uint64_t bytes = sample > 0 ? std::uint64_t(sample) * mFormat.getBytesPerSample() : 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
}

void SFXVorbisStream::setPosition(std::uint32_t bytes)
{
    const std::lock_guard<std::mutex> lock(mSourceLock);
    const std::uint32_t frame = mFormat.getBytesPerSample();
    if (mDecoder && frame)
        ov_pcm_seek(mDecoder, bytes / frame);
}
