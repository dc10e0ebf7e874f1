/*
 * Turns the Vorbis packets of a stream into blocks of 16-bit samples. _detect tries the stream's
 * first packet, then _init reads the other two headers and starts the synthesis; until that has
 * succeeded, read delivers nothing. After that read drives the decoding: it takes the samples the
 * codec has ready and, when there are none, asks for another decoded packet. _packetin leaves that
 * packet in mVorbisBlock, from which read feeds mVorbisDspState.
 */
#include "core/ogg/oggVorbisDecoder.h"

#include <new>

#include "core/log/log.h"

OggVorbisDecoder::OggVorbisDecoder(OggContainerReader& reader) : OggDecoder(reader)
{
    // Both structures are valid from here on, so the destructor can clear them even when no stream
    // was detected.
    vorbis_info_init(&mVorbisInfo);
    vorbis_comment_init(&mVorbisComment);
}

OggVorbisDecoder::~OggVorbisDecoder()
{
    if (mSynthesisStarted)
    {
        // The block goes before the synthesis state, and the state before mVorbisInfo, which it
        // points to.
        vorbis_block_clear(&mVorbisBlock);
        vorbis_dsp_clear(&mVorbisDspState);
    }
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
}

// Empties the headers but leaves them initialised, ready for another attempt or for the
// destructor.
void OggVorbisDecoder::clearHeaders()
{
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
    vorbis_info_init(&mVorbisInfo);
    vorbis_comment_init(&mVorbisComment);
}

bool OggVorbisDecoder::_detect(ogg_page* startPage)
{
    startStream(startPage);
    ogg_packet packet;
    if (ogg_stream_packetout(&mOggStream, &packet) == 1 &&
        vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) >= 0)
        return true;
    clearHeaders();
    return false;
}

bool OggVorbisDecoder::_init()
{
    // The comment and setup headers follow the identification header.
    for (int header = 0; header < 2; ++header)
    {
        ogg_packet packet;
        if (!_pullPacket(&packet) || vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) != 0)
        {
            Log::errorLine("OggVorbisDecoder::_init() - Incorrect or corrupt Vorbis headers");
            clearHeaders();
            return false;
        }
    }
    if (vorbis_synthesis_init(&mVorbisDspState, &mVorbisInfo) != 0)
    {
        Log::errorLine("OggVorbisDecoder::_init() - Incorrect or corrupt Vorbis headers");
        clearHeaders();
        return false;
    }
    vorbis_block_init(&mVorbisDspState, &mVorbisBlock);
    mSynthesisStarted = true;
    return true;
}

bool OggVorbisDecoder::_packetin(ogg_packet* packet)
{
    return vorbis_synthesis(&mVorbisBlock, packet) == 0;
}

std::int16_t OggVorbisDecoder::toSample16(float sample)
{
    const float scaled = sample * 32767.0f;
    // The negated test also catches NaN, since every comparison with it is false. Scaling by 32767
    // gives 0.5 as 16383 and -1.0 as -32767; only lower input reaches -32768.
    if (!(scaled > -32768.0f)) // NaN too
        return scaled != scaled ? 0 : -32768;
    if (scaled >= 32767.0f)
        return 32767;
    return std::int16_t(scaled);
}

std::uint32_t OggVorbisDecoder::read(RawData** buffer, std::uint32_t count)
{
    if (!mSynthesisStarted)
        return 0;
    const std::uint32_t channels = getNumChannels();
    std::uint32_t delivered = 0;
    while (delivered < count)
    {
        float** pcm = nullptr;
        int samples = 0;
        mMutex.lock();
        samples = vorbis_synthesis_pcmout(&mVorbisDspState, &pcm);
        mMutex.unlock();
        // A loop, because a packet may yield no samples: the first one only primes the overlap
        // with the next.
        while (samples <= 0)
        {
            if (!_nextDecodedPacket())
                return delivered;
            mMutex.lock();
            vorbis_synthesis_blockin(&mVorbisDspState, &mVorbisBlock);
            samples = vorbis_synthesis_pcmout(&mVorbisDspState, &pcm);
            mMutex.unlock();
        }

        RawData* block = new (std::nothrow) RawData;
        if (!block || !block->alloc(std::uint32_t(samples) * channels * 2))
        {
            delete block;
            Log::errorLine("OggVorbisDecoder::read() - out of memory for %d samples", samples);
            return delivered;
        }
        auto* out = reinterpret_cast<std::int16_t*>(block->data);
        for (int i = 0; i < samples; ++i)
            for (std::uint32_t channel = 0; channel < channels; ++channel)
                *out++ = toSample16(pcm[channel][i]);
        mMutex.lock();
        // Must follow the copy, since pcm points into the codec's own buffers. Without it the next
        // pass would get the same samples again.
        vorbis_synthesis_read(&mVorbisDspState, samples);
        mMutex.unlock();
        buffer[delivered++] = block;
    }
    return delivered;
}
