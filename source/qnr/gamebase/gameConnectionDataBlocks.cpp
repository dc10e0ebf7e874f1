// The first phase of entering a level: the mission CRC and the datablock
// download with its window of events, the client's preload queue and the
// two connection messages that close the phase.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "core/util/str.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/gameConnectionEvents.h"

namespace
{
/// The local client shares the server's datablocks through this buffer.
constexpr std::int32_t LocalTransferBytes = 16384;
} // namespace

void GameConnection::setMissionCRC(std::uint32_t crc)
{
    if (isConnectionToServer())
        return;
    // Only queues the event; this end's own mMissionCrc is left as it is.
    queueNetEvent(new SetMissionCRCEvent(crc));
}

void GameConnection::transmitDataBlocks(std::uint32_t sequence)
{
    // Stored before anything is sent, because the events and the done message carry it and
    // handleConnectionMessage accepts the client's reply only if its sequence matches.
    mDataBlockSequence = sequence;
    SimGroup* group = Sim::getDataBlockGroup();
    // A missing group counts as empty, which leads straight to the done message.
    const std::uint32_t total = group ? group->size() : 0;

    if (getLocalClientConnection() == this)
    {
        // The client uses the very objects: each passes through the client's
        // unpacking and preload, and nothing is sent.
        std::vector<std::uint8_t> buffer(LocalTransferBytes);
        for (std::uint32_t i = 0; i < total; ++i)
        {
            auto* dataBlock = dynamic_cast<SimDataBlock*>(group->at(i));
            if (!dataBlock)
                continue;
            mMaxDataBlockModifiedKey = static_cast<std::int32_t>(dataBlock->getModifiedKey());
            BitStream stream(buffer.data(), LocalTransferBytes);
            dataBlock->packData(&stream);
            // Rewound so that unpackData reads back what packData has just written. Each datablock
            // gets a fresh stream at the start of the shared buffer.
            stream.setBitPosition(0);
            dataBlock->unpackData(&stream);
            // The callback can run script that deletes the datablock; the weak reference then
            // reads null and the preload is skipped.
            const WeakRefPtr<SimDataBlock> alive(dataBlock);
            callbackDataBlockObjectReceived(i, total);
            String errorText;
            // A failed preload records its error text, if it gave one, and the loop goes on to the
            // next datablock.
            if (alive.getPointer() && !dataBlock->preload(false, errorText) && !errorText.isEmpty())
                setLastErrorText("%s", errorText.c_str());
        }
        mDataBlockModifiedKey = mMaxDataBlockModifiedKey;
        sendConnectionMessage(DataBlocksDone, mDataBlockSequence);
        return;
    }

    const std::int32_t key = mDataBlockModifiedKey;
    std::uint32_t first = 0;
    // Skips the leading datablocks whose key is not above the client's. With a client key of 7 and
    // group keys 3, 5, 9, first ends at 2. Only this leading run is skipped; everything after the
    // first newer datablock counts as part of the download.
    while (first < total)
    {
        auto* dataBlock = dynamic_cast<SimDataBlock*>(group->at(first));
        if (dataBlock && static_cast<std::int32_t>(dataBlock->getModifiedKey()) > key)
            break;
        ++first;
    }
    // The client lacks nothing, so the phase closes without a single datablock event.
    if (first == total)
    {
        sendConnectionMessage(DataBlocksDone, mDataBlockSequence);
        return;
    }
    mMaxDataBlockModifiedKey = key;
    // At most one window of events is queued here, cut short at the end of the group.
    const std::uint32_t end = std::min(first + SimDataBlockEvent::Window, total);
    for (std::uint32_t j = first; j < end; ++j)
    {
        auto* dataBlock = dynamic_cast<SimDataBlock*>(group->at(j));
        queueNetEvent(new SimDataBlockEvent(dataBlock, j, total, mDataBlockSequence));
    }
}

void GameConnection::queueDataBlockPreload(SimDataBlock* dataBlock)
{
    mDataBlockPreloadQueue.push_back({WeakRefPtr<SimDataBlock>(dataBlock), false});
    // A size of 1 means nothing was waiting ahead. Otherwise the entry keeps its place behind a
    // front entry that is still loading or waiting for files, which preserves arrival order.
    if (mDataBlockPreloadQueue.size() == 1)
        loadQueuedDataBlocks(false);
}

void GameConnection::loadQueuedDataBlocks(bool filesArrived)
{
    // Asking for files can end a batch at once, inside the request: the
    // loader then runs its next pass here instead of inside itself.
    if (mLoadingDataBlocks)
    {
        mDataBlockBatchEnded = true;
        return;
    }
    mLoadingDataBlocks = true;
    // True when an earlier call asked for files, in which case this call counts as the end of that
    // batch. The flag is consumed so that it applies once.
    bool batchEnded = mDataBlockFilesRequested;
    mDataBlockFilesRequested = false;
    do
    {
        mDataBlockBatchEnded = false;
        runDataBlockLoader(filesArrived, batchEnded);
        filesArrived = getDownloadedFileCount() != 0;
        batchEnded = true;
        // The batch asked for during this pass is already over, so no request is outstanding. The
        // loop then retries the front entry with batchEnded set, where another failure is reported
        // instead of asking for files again.
        if (mDataBlockBatchEnded)
            mDataBlockFilesRequested = false;
    } while (mDataBlockBatchEnded);
    mLoadingDataBlocks = false;
}

void GameConnection::runDataBlockLoader(bool filesArrived, bool batchEnded)
{
    while (!mDataBlockPreloadQueue.empty())
    {
        // The marker reaches the front only after every datablock queued before it has loaded or
        // been deleted, so the server hears of completion no earlier than that.
        if (mDataBlockPreloadQueue.front().end)
        {
            mDataBlockPreloadQueue.erase(mDataBlockPreloadQueue.begin());
            sendConnectionMessage(DataBlocksDownloadDone, mDataBlockSequence);
            return;
        }
        SimDataBlock* dataBlock = mDataBlockPreloadQueue.front().dataBlock.getPointer();
        if (!dataBlock)
        {
            // Deleted while it waited: nothing left to load.
            mDataBlockPreloadQueue.erase(mDataBlockPreloadQueue.begin());
            continue;
        }
        String errorText;
        // The mark is set only around this preload and taken back before the result is looked at.
        setFilesWereDownloaded(filesArrived);
        const bool loaded = dataBlock->preload(false, errorText);
        setFilesWereDownloaded(false);
        if (loaded)
        {
            mDataBlockPreloadQueue.erase(mDataBlockPreloadQueue.begin());
            // The entries that follow in this pass are preloaded with the files-downloaded mark
            // set.
            filesArrived = true;
            continue;
        }
        // The failed entry stays at the front.
        if (errorText.isEmpty())
            errorText = String("Invalid packet. (object preload)");
        // A client on a local connection does not ask for files: the error is recorded and the
        // pass ends.
        if (isConnectionToServer() && isLocalConnection())
        {
            setLastErrorText("%s", errorText.c_str());
            return;
        }
        if (batchEnded)
        {
            // A file batch came and went and the datablock still fails.
            setLastErrorText("%s",
                             mDataBlockFileError.isEmpty() ? errorText.c_str() : mDataBlockFileError.c_str());
            return;
        }
        // Kept because a second failure after the batch reports this first text in preference to
        // its own.
        mDataBlockFileError = errorText;
        // Lets the next loadQueuedDataBlocks call know that a batch was requested.
        mDataBlockFilesRequested = true;
        requestFiles();
        return;
    }
}

void GameConnection::onFileDownloadSegmentDone()
{
    // A non-empty queue may hold a front entry that failed for want of files, so it is tried
    // again. The base is told of the finished segment in either case.
    if (!mDataBlockPreloadQueue.empty())
        loadQueuedDataBlocks(getDownloadedFileCount() != 0);
    Parent::onFileDownloadSegmentDone();
}

void GameConnection::handleConnectionMessage(std::uint32_t message, std::uint32_t sequence,
                                             std::uint32_t ghostCount)
{
    if (isConnectionToServer() && message == DataBlocksDone)
    {
        // The end marker queues up behind the datablocks still waiting, which delays the reply
        // until they are done.
        mDataBlockPreloadQueue.push_back({WeakRefPtr<SimDataBlock>(), true});
        mDataBlockSequence = sequence;
        // With nothing else waiting, the loader consumes the marker and replies at once.
        if (mDataBlockPreloadQueue.size() == 1)
            loadQueuedDataBlocks(true);
    }
    else if (!isConnectionToServer() && message == DataBlocksDownloadDone && sequence == mDataBlockSequence)
    {
        // Reached only for a reply to the current download; one with an older sequence raises no
        // callback.
        callbackDataBlocksDone(mDataBlockSequence);
    }
    // The base sees every message, including the two handled above.
    Parent::handleConnectionMessage(message, sequence, ghostCount);
}
