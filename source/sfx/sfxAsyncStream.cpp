// Packets, their read items and the request chain of the sound stream.
#include "sfx/sfxAsyncStream.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "sfx/sfxInternal.h"

using namespace SFXInternal;

namespace
{
/// Blocks of packets gone, kept for the next packet of the same size: a
/// stream makes one packet per second of sound, and a fresh block of that
/// size is a new mapping whose every page faults in.
class PacketBlockPool
{
public:
    static constexpr std::size_t MaxBytes = 16u << 20;
    static constexpr std::size_t MaxBlocks = 64;

    ~PacketBlockPool()
    {
        std::lock_guard<std::mutex> lock(mLock);
        sAlive.store(false);
        for (const Block& block : mBlocks)
            ::operator delete(block.memory);
        mBlocks.clear();
    }

    /// A kept block of that many data bytes, or null.
    void* take(std::uint32_t size)
    {
        if (!sAlive.load())
            return nullptr;
        std::lock_guard<std::mutex> lock(mLock);
        for (std::size_t i = mBlocks.size(); i-- > 0;)
            if (mBlocks[i].size == size)
            {
                void* memory = mBlocks[i].memory;
                mBytes -= size;
                mBlocks[i] = mBlocks.back();
                mBlocks.pop_back();
                return memory;
            }
        return nullptr;
    }

    /// Keeps the block, or frees it when the pool is full.
    void give(void* memory, std::uint32_t size)
    {
        if (sAlive.load())
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mBlocks.size() < MaxBlocks && mBytes + size <= MaxBytes)
            {
                mBlocks.push_back({memory, size});
                mBytes += size;
                return;
            }
        }
        ::operator delete(memory);
    }

    /// False once the pool has gone at exit: blocks are freed at once.
    static std::atomic<bool> sAlive;

private:
    struct Block
    {
        void* memory;
        std::uint32_t size;
    };
    std::mutex mLock;
    std::vector<Block> mBlocks;
    std::size_t mBytes = 0;
};

std::atomic<bool> PacketBlockPool::sAlive{true};

PacketBlockPool& packetBlocks()
{
    static PacketBlockPool sPool;
    return sPool;
}
} // namespace

SFXStreamPacket* SFXStreamPacket::createForRead(std::uint32_t size)
{
    void* block = packetBlocks().take(size);
    if (!block)
        block = ::operator new(sizeof(SFXStreamPacket) + size, std::nothrow);
    if (!block)
        return nullptr;
    auto* packet = new (block) SFXStreamPacket;
    packet->data = reinterpret_cast<std::uint8_t*>(packet + 1);
    packet->size = size;
    return packet;
}

SFXStreamPacket* SFXStreamPacket::create(std::uint32_t size)
{
    SFXStreamPacket* packet = createForRead(size);
    if (packet)
        std::memset(packet->data, 0, size);
    return packet;
}

void SFXStreamPacket::destroy(SFXStreamPacket* packet)
{
    if (!packet)
        return;
    const bool ownsData = packet->ownsData;
    if (ownsData)
        delete[] packet->data;
    const std::uint32_t size = packet->size;
    packet->~SFXStreamPacket();
    // A packet over data of its own has no bytes behind its header.
    if (ownsData)
        ::operator delete(packet);
    else
        packetBlocks().give(packet, size);
}

/// Reads one packet's bytes on a pool worker and hands the packet over.
class SFXAsyncStream::PacketReadItem : public ThreadPool::WorkItem
{
public:
    PacketReadItem(SFXAsyncStream* stream, SFXStreamPacket* packet)
        : ThreadPool::WorkItem(stream->getThreadContext()), mStream(stream), mPacket(packet)
    {
    }
    ~PacketReadItem() override { SFXStreamPacket::destroy(mPacket); }

    void execute() override
    {
        SFXStream* source = mStream->getSourceStream().ptr();
        std::uint32_t numRead = source->read(mPacket->data, mPacket->size);
        mPacket->actualSize += numRead;
        if (numRead < mPacket->size && mStream->isLooping())
        {
            // Past the end: go on from the source's first sample.
            source->reset();
            const std::uint32_t more = source->read(mPacket->data + numRead, mPacket->size - numRead);
            mPacket->actualSize += more;
            numRead += more;
        }
        // The packet's memory may be an earlier packet's: what the read
        // left is silence.
        if (numRead < mPacket->size)
            std::memset(mPacket->data + numRead, 0, mPacket->size - numRead);
        SFXStreamPacket* packet = mPacket;
        mPacket = nullptr;
        mStream->onArrival(packet);
    }
    void onCancelled() override
    {
        SFXStreamPacket::destroy(mPacket);
        mPacket = nullptr;
    }

private:
    SFXAsyncStreamRef mStream;
    SFXStreamPacket* mPacket;
};

SFXAsyncStream::SFXAsyncStream(const SFXStreamRef& source, bool incremental, std::uint32_t packetSeconds,
                               std::uint32_t readAhead, bool looping)
    : Parent(source, readAhead, looping, SFXInternal::getThreadPool())
{
    SFXStream* stream = source.ptr();
    const SFXFormat format = stream ? stream->getFormat() : SFXFormat();
    auto* positionable = dynamic_cast<IPositionable<std::uint32_t>*>(stream);
    auto* sizeable = dynamic_cast<ISizeable<std::uint32_t>*>(stream);
    const std::uint32_t position = positionable ? positionable->getPosition() : 0;
    const std::uint32_t dataLength = stream ? stream->getDataLength() : 0;

    const std::uint64_t packetSize =
        incremental ? std::uint64_t(format.getBytesPerSample()) * format.getSamplesPerSecond() * packetSeconds
                    : dataLength;
    // Refused: nothing to size packets by, packets of a rate no sound has,
    // or a whole source of unknown size. A whole source is held to its
    // size by whoever loads it whole.
    mValid = stream && format.isValid() && packetSize != 0 &&
             (incremental ? packetSize <= MaxPacketBytes : dataLength != SFXStream::Unknown);
    mPacketSize = mValid ? static_cast<std::uint32_t>(packetSize) : 0;

    const std::uint32_t rest = dataLength >= position ? dataLength - position : 0;
    if (looping)
        mRemainingSourceElements = 0;
    else if (rest == 0)
        mRemainingSourceElements = sizeable ? sizeable->getSize() : UnknownSize;
    else
        mRemainingSourceElements = rest;
    mTotalElements = positionable ? rest + position : sizeable ? sizeable->getSize() : rest;
}

SFXAsyncStream::~SFXAsyncStream()
{
    SFXStreamPacket* packet = nullptr;
    while (mBufferedElements.tryPopFront(packet))
        SFXStreamPacket::destroy(packet);
}

SFXStreamPacket* SFXAsyncStream::makePacket(bool silent)
{
    SFXStreamPacket* packet =
        silent ? SFXStreamPacket::create(mPacketSize) : SFXStreamPacket::createForRead(mPacketSize);
    if (!packet)
        return nullptr;
    packet->format = mSource->getFormat();
    packet->index = mNextPacketIndex++;
    return packet;
}

void SFXAsyncStream::requestNext()
{
    if (!mValid)
        return;
    if (mRemainingSourceElements == 0 && mAppendSilence)
    {
        SFXStreamPacket* silence = makePacket(true);
        if (!silence)
            return;
        mAppendSilence = false;
        silence->isLast = true;
        onArrival(silence);
        return;
    }
    if (mRemainingSourceElements == 0)
    {
        if (!mLooping)
            return;
        mSource->reset();
        mRemainingSourceElements = mTotalElements;
    }

    SFXStreamPacket* packet = makePacket(false);
    if (!packet)
        return;
    if (mRemainingSourceElements == UnknownSize)
    {
        // A source of unknown size ends only by reading short.
    }
    else if (mPacketSize < mRemainingSourceElements)
        mRemainingSourceElements -= mPacketSize;
    else if (!mLooping)
    {
        mRemainingSourceElements = 0;
        packet->isLast = true;
    }
    else
    {
        // The read wraps once; a source shorter than a packet starts over
        // at the next request.
        const std::int64_t left = std::int64_t(mTotalElements) - mPacketSize + mRemainingSourceElements;
        mRemainingSourceElements = left > 0 ? static_cast<std::uint32_t>(left) : 0;
    }

    // The silence packet carries the last mark instead.
    if (mRemainingSourceElements == 0 && mAppendSilence)
        packet->isLast = false;
    mThreadPool->queueWorkItem(new PacketReadItem(this, packet));
}

void SFXAsyncStream::onArrival(SFXStreamPacket* const& packet)
{
    Parent::onArrival(packet);
    if (!mStopped)
        SFXInternal::wakeUpdateThread();
}
