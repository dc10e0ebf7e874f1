// Reads an Ogg file page by page and feeds the logical streams it holds
// (Theora video, Vorbis audio) to one decoder each.
//
// Contract:
// - init() offers every beginning-of-stream page to the registered decoder
//   kinds in registration order and keeps the decoders that recognise one
//   and read their headers; false when none remains.
// - Each decoder may be read from its own thread. A decoder holds its own
//   mutex only while it works on its own stream state; it lets go of it
//   before it waits for the reader's mutex, and the reader takes the
//   decoders' mutexes one at a time while it hands a page out. So two
//   threads reading two decoders of one file never wait on each other in a
//   circle.
// - The reader owns its source stream and its decoders. It is shared through
//   ThreadSafeRef and dies with the last reference.
#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "platform/threads/mutex.h"
#include "platform/threads/threadSafeRefCount.h"

class Stream;
class OggContainerReader;

/// The decoder of one logical stream of an Ogg file.
class OggDecoder
{
public:
    explicit OggDecoder(OggContainerReader& reader);
    virtual ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    /// True when the page begins a stream of this decoder's kind.
    virtual bool _detect(ogg_page* startPage) = 0;
    /// Reads the remaining headers.
    virtual bool _init() = 0;
    /// Decodes one packet; true when it produced output to deliver.
    virtual bool _packetin(ogg_packet* packet) = 0;
    /// "Theora" or "Vorbis".
    virtual const char* getName() const = 0;

    OggContainerReader& getReader() const { return mReader; }

protected:
    friend class OggContainerReader;

    /// Starts the stream state on the page's serial number and gives it the page.
    void startStream(ogg_page* page);
    /// The next packet of this stream, pulling pages as needed. False at the
    /// end of the data or at a gap in it. Only for header packets read while
    /// no other thread reads the file (detection and _init).
    bool _pullPacket(ogg_packet* packet);
    /// Pulls packets until _packetin accepts one; false at the end or a gap.
    bool _nextDecodedPacket();

    OggContainerReader& mReader;
    ogg_stream_state mOggStream{};
    bool mStreamStarted = false;
    Mutex mMutex;
};

class OggContainerReader : public ThreadSafeRefCount<OggContainerReader>
{
public:
    using DecoderFactory = std::unique_ptr<OggDecoder> (*)(OggContainerReader&);

    /// Takes the stream; it is deleted with the reader.
    explicit OggContainerReader(Stream* source);
    ~OggContainerReader() override;
    OggContainerReader(const OggContainerReader&) = delete;
    OggContainerReader& operator=(const OggContainerReader&) = delete;

    template <class Decoder>
    void registerDecoder()
    {
        mFactories.push_back(
            [](OggContainerReader& reader) -> std::unique_ptr<OggDecoder> { return std::make_unique<Decoder>(reader); });
    }

    bool init();
    /// The first decoder of that name, whatever its letter case; null when none.
    OggDecoder* getDecoder(const char* name) const;
    std::uint32_t getNumDecoders() const { return std::uint32_t(mDecoders.size()); }
    bool isAtEnd();
    /// Pulls one page and gives it to every decoder; false (and at end) when
    /// the data is exhausted.
    bool requestNextPage();

private:
    /// Reads until libogg has a whole page; false when the source is exhausted.
    bool readPage(ogg_page* page);
    void givePageToDecoders(ogg_page* page);

    bool mAtEnd = false;
    std::unique_ptr<Stream> mSource;
    std::vector<DecoderFactory> mFactories;
    std::vector<std::unique_ptr<OggDecoder>> mDecoders;
    ogg_sync_state mSyncState{};
    Mutex mMutex;
};
