/*
 * Pages are pulled on demand: a decoder that runs out of packets asks the reader for one more
 * page, the reader cuts it from the source through libogg's sync state and queues it in the stream
 * state of every decoder, and the asking decoder looks again. Reading one stream therefore also
 * buffers data for the others. Decoder kinds have to be registered before init, which builds the
 * decoders from them and leaves the source just past the pages their headers needed.
 */
#include "core/ogg/oggContainerReader.h"

#include <strings.h>

#include <algorithm>

#include "core/stream/stream.h"

namespace
{
constexpr std::uint32_t kReadChunk = 4096;

/// Holds a Mutex for a scope.
class MutexHold
{
public:
    explicit MutexHold(Mutex& mutex) : mMutex(mutex) { mMutex.lock(); }
    ~MutexHold() { mMutex.unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    Mutex& mMutex;
};
} // namespace

// ---- OggDecoder

OggDecoder::OggDecoder(OggContainerReader& reader) : mReader(reader) {}

OggDecoder::~OggDecoder()
{
    // The stream state is set up only by startStream, so a decoder that was never offered a page
    // has nothing to clear.
    if (mStreamStarted)
        ogg_stream_clear(&mOggStream);
}

void OggDecoder::startStream(ogg_page* page)
{
    if (!mStreamStarted)
    {
        ogg_stream_init(&mOggStream, ogg_page_serialno(page));
        mStreamStarted = true;
    }
    ogg_stream_pagein(&mOggStream, page);
}

// A reader at its end is not yet this stream's end: another decoder's
// thread may have handed this stream the last pages between its look for a
// packet and its request, so the stream is looked at once more.

bool OggDecoder::_pullPacket(ogg_packet* packet)
{
    bool readerEnded = false;
    for (;;)
    {
        {
            MutexHold hold(mMutex);
            const int result = ogg_stream_packetout(&mOggStream, packet);
            if (result == 1)
                return true;
            if (result < 0 || readerEnded)
                return false;
        }
        readerEnded = !mReader.requestNextPage();
    }
}

// A packet that yields no output, such as a late picture, leads straight to the next one with the
// mutex still held. Once the reader has reported its end, one more empty look ends the loop.
bool OggDecoder::_nextDecodedPacket()
{
    bool readerEnded = false;
    mMutex.lock();
    for (;;)
    {
        ogg_packet packet;
        const int result = ogg_stream_packetout(&mOggStream, &packet);
        if (result == 1)
        {
            // The packet's bytes live in the stream state: decode it before
            // the mutex goes and another thread adds a page.
            if (_packetin(&packet))
            {
                mMutex.unlock();
                return true;
            }
            continue;
        }
        if (result < 0 || readerEnded)
        {
            mMutex.unlock();
            return false;
        }
        // Never wait for the reader while holding this decoder.
        mMutex.unlock();
        readerEnded = !mReader.requestNextPage();
        mMutex.lock();
    }
}

// ---- OggContainerReader

OggContainerReader::OggContainerReader(Stream* source) : mSource(source)
{
    ogg_sync_init(&mSyncState);
}

OggContainerReader::~OggContainerReader()
{
    mDecoders.clear();
    ogg_sync_clear(&mSyncState);
}

// Feeds libogg in chunks until a page is complete. A source of 10000 bytes is read as 4096, 4096
// and 1808 bytes; the next call for data finds nothing left and returns false.
bool OggContainerReader::readPage(ogg_page* page)
{
    while (ogg_sync_pageout(&mSyncState, page) != 1)
    {
        const std::uint32_t before = mSource->getPosition();
        // Streams read all or nothing: ask for no more than is left.
        const std::uint32_t size = mSource->getStreamSize();
        const std::uint32_t chunk = size > before ? std::min(kReadChunk, size - before) : 0;
        if (chunk == 0)
            return false;
        char* buffer = ogg_sync_buffer(&mSyncState, long(chunk));
        if (!buffer)
            return false;
        (void)mSource->read(chunk, buffer);
        // The move of the position, not the result of read, tells how many bytes arrived. No
        // movement ends the reading instead of looping forever.
        const std::uint32_t gained = mSource->getPosition() - before;
        if (gained == 0 || gained > chunk)
            return false;
        ogg_sync_wrote(&mSyncState, long(gained));
    }
    return true;
}

// No routing by stream is needed: libogg refuses a page whose serial number differs from that of
// the stream state, so each decoder keeps its own pages only.
void OggContainerReader::givePageToDecoders(ogg_page* page)
{
    for (const std::unique_ptr<OggDecoder>& decoder : mDecoders)
    {
        MutexHold hold(decoder->mMutex);
        ogg_stream_pagein(&decoder->mOggStream, page);
    }
}

bool OggContainerReader::init()
{
    if (!mSource || !mSource->hasCapability(Stream::CanPosition) || !mSource->setPosition(0))
        return false;

    ogg_page page;
    bool havePage = readPage(&page);
    while (havePage && ogg_page_bos(&page))
    {
        // The first kind that recognises the page takes the stream. When none does, its later
        // pages are refused by the decoders that were kept.
        for (DecoderFactory factory : mFactories)
        {
            std::unique_ptr<OggDecoder> decoder = factory(*this);
            if (decoder->_detect(&page))
            {
                mDecoders.push_back(std::move(decoder));
                break;
            }
        }
        havePage = readPage(&page);
    }
    // The loop ended on a page that is already out of the sync state, so it must be handed on here
    // or its packets would be lost.
    if (havePage)
        givePageToDecoders(&page);
    else
        mAtEnd = true;

    for (std::size_t i = 0; i < mDecoders.size();)
    {
        // Header reading may pull pages for all decoders, including those not initialised yet;
        // theirs wait in their stream states. After an erase the next decoder moves to index i, so
        // i stays.
        if (mDecoders[i]->_init())
            ++i;
        else
            mDecoders.erase(mDecoders.begin() + std::ptrdiff_t(i));
    }
    return !mDecoders.empty();
}

OggDecoder* OggContainerReader::getDecoder(const char* name) const
{
    for (const std::unique_ptr<OggDecoder>& decoder : mDecoders)
        if (strcasecmp(decoder->getName(), name) == 0)
            return decoder.get();
    return nullptr;
}

bool OggContainerReader::isAtEnd()
{
    MutexHold hold(mMutex);
    return mAtEnd;
}

bool OggContainerReader::requestNextPage()
{
    MutexHold hold(mMutex);
    ogg_page page;
    if (mAtEnd || !readPage(&page))
    {
        // The end is final: later requests return false without touching the source.
        mAtEnd = true;
        return false;
    }
    givePageToDecoders(&page);
    return true;
}
