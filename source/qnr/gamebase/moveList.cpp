// The move queue: collecting, the packet parts of both directions, credit
// and the demo start block.
#include "qnr/gamebase/moveList.h"

#include <algorithm>

#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"

namespace
{
// Keeps a numbered queue of moves in step between the two ends of a connection. On the client a
// built move enters at the back, is handed out through a replay cursor, and stays queued for
// resending until an acknowledgement drops it from the front. On the server the unseen moves of a
// packet are appended, handed out within the credit and erased once applied; the acknowledgement
// is worked out from the queue length. The three ids and the queue describe one state, so code
// that changes one has to keep the others in line.
constexpr std::int32_t kChecksumBits = 16;
constexpr std::uint32_t kMoveBlockType = 2;
} // namespace

// ---- MoveList ----------------------------------------------------------------------

bool MoveList::isClientSide() const
{
    return mConnection && mConnection->isConnectionToServer();
}

// Takes over input and checksum but numbers the move by its place in the queue, so an id on the
// argument is ignored. With mFirstMoveId 100 and three moves queued, the new one becomes 103.
void MoveList::pushMove(const Move& move)
{
    const auto index = static_cast<std::uint32_t>(mMoveVec.size());
    Move& added = mMoveVec.emplace_back();
    added.copyInput(move);
    added.checksum = move.checksum;
    added.id = mFirstMoveId + index;
    added.sendCount = 0;
}

void MoveList::collectMove()
{
    if (!mConnection || mConnection->isPlayingDemo())
        return;
    // A queue of exactly 45 still passes, so the push below can bring it to 46, the most that
    // readDemoStart accepts.
    if (mMoveVec.size() > MaxMoveQueueSize)
        return;
    Move move;
    MoveManager::buildMove(mConnection, &move);
    move.checksum = Move::NoChecksum;
    pushMove(move);
    if (mConnection->isRecordingDemo())
    {
        // The record is made from the local move, not from the queued copy, so the id that
        // pushMove assigned is not in it.
        std::uint8_t record[Move::RecordSize];
        move.writeRecord(record);
        mConnection->recordDemoBlock(kMoveBlockType, Move::RecordSize, record);
    }
}

// The pointer handed out leads into mMoveVec, so it must not be used after the queue grows or is
// erased from.
std::uint32_t MoveList::getMoves(Move** first, std::uint32_t* count)
{
    *first = nullptr;
    *count = 0;
    if (isClientSide())
    {
        // With first id 100, cursor 103 and five moves queued, index 3 leaves two to apply. A
        // cursor below the first id wraps to a huge index and gives the empty answer as well.
        const std::uint32_t index = mNextReplayMoveId - mFirstMoveId;
        if (index >= mMoveVec.size())
            return 0;
        *first = &mMoveVec[index];
        *count = static_cast<std::uint32_t>(mMoveVec.size()) - index;
        return *count;
    }
    if (!mMoveVec.empty())
    {
        *first = mMoveVec.data();
        *count = static_cast<std::uint32_t>(mMoveVec.size());
    }
    return *count;
}

void MoveList::clearMoves(std::uint32_t count)
{
    if (isClientSide())
    {
        // Applied moves stay queued because writeClientMoves may have to repeat them; applyAck
        // erases them later.
        mNextReplayMoveId += count;
        return;
    }
    if (count == 0)
        return;
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(mMoveVec.size()));
    if (count == 0)
        return;
    // Must be judged before the erase destroys the entry. The last move cleared decides; a
    // checksum taken from a packet is masked to 16 bits, so as received it cannot equal the 32-bit
    // marker.
    mControlMismatch = mMoveVec[count - 1].checksum == Move::NoChecksum;
    mMoveVec.erase(mMoveVec.begin(), mMoveVec.begin() + count);
}

void MoveList::reset()
{
    mLastAckedMoveId = 0;
    mNextReplayMoveId = 0;
    mFirstMoveId = 0;
    mMoveVec.clear();
}

bool MoveList::isBacklogged()
{
    if (!isClientSide())
        return false;
    // True when everything queued has been applied and at least 30 moves still await
    // acknowledgement.
    return mNextReplayMoveId - mFirstMoveId == mMoveVec.size() && mMoveVec.size() >= MaxMoveCount;
}

bool MoveList::areMovesPending()
{
    if (!isClientSide())
        return !mMoveVec.empty();
    return mNextReplayMoveId - mFirstMoveId < mMoveVec.size();
}

void MoveList::applyAck()
{
    // An acknowledgement older than the front is raised to it, so a late packet drops nothing and
    // the subtraction below cannot wrap.
    if (mLastAckedMoveId < mFirstMoveId)
        mLastAckedMoveId = mFirstMoveId;
    // Keeps the cursor from pointing at a move that is about to be erased.
    if (mLastAckedMoveId > mNextReplayMoveId)
        mNextReplayMoveId = mLastAckedMoveId;
    // Bounded by the queue: once it is empty the first id jumps.
    const std::uint32_t drop =
        std::min<std::uint32_t>(mLastAckedMoveId - mFirstMoveId, static_cast<std::uint32_t>(mMoveVec.size()));
    // With ids 100 to 104 queued, an acknowledgement of 103 erases three and leaves 103 in front.
    // One of 110 erases all five, and the first id then goes from 105 on to 110.
    mMoveVec.erase(mMoveVec.begin(), mMoveVec.begin() + drop);
    mFirstMoveId += drop;
    if (mFirstMoveId < mLastAckedMoveId)
        mFirstMoveId = mLastAckedMoveId;
}

void MoveList::ackMoves(std::uint32_t count)
{
    mLastAckedMoveId += count;
    applyAck();
}

void MoveList::writeDemoStart(BitStream* stream)
{
    stream->write(mLastAckedMoveId);
    stream->write(mNextReplayMoveId);
    stream->write(mFirstMoveId);
    stream->write(static_cast<std::uint32_t>(mMoveVec.size()));
    // Ids and checksums are not written; readDemoStart numbers the moves again from mFirstMoveId.
    for (const Move& move : mMoveVec)
        move.writeDelta(stream, nullptr);
}

bool MoveList::readDemoStart(BitStream* stream)
{
    std::uint32_t lastAcked = 0;
    std::uint32_t nextReplay = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    // Cleared up front so that a failed read leaves an empty queue, while the ids keep their old
    // values until the whole block has been read.
    mMoveVec.clear();
    if (!stream->read(&lastAcked) || !stream->read(&nextReplay) || !stream->read(&first) ||
        !stream->read(&count))
        return false;
    // A recording never holds more than the client queues.
    if (count > MaxMoveQueueSize + 1)
        return false;
    std::vector<Move> moves(count);
    for (Move& move : moves)
    {
        bool ok = true;
        move.readDelta(stream, nullptr, &ok);
        if (!ok)
            return false;
    }
    mLastAckedMoveId = lastAcked;
    mNextReplayMoveId = nextReplay;
    // Has to be set before the loop, since pushMove derives the ids from it.
    mFirstMoveId = first;
    for (const Move& move : moves)
        pushMove(move);
    return true;
}

// ---- StdMoveList: packet parts --------------------------------------------------------

void StdMoveList::writeClientMoves(BitStream* stream)
{
    const auto queued = static_cast<std::uint32_t>(mMoveVec.size());
    // With six moves queued and the first two already sent four times, skip becomes 2 and four
    // moves go out, starting at mLastAckedMoveId + 2.
    std::uint32_t skip = 0;
    while (skip < queued && mMoveVec[skip].sendCount >= MaxSendCount)
        ++skip;
    // The newest move always goes again.
    if (queued != 0 && skip == queued)
        skip = queued - 1;
    const std::uint32_t count = std::min(queued - skip, MaxMoveCount);
    // Counting from mLastAckedMoveId is right only while the front of the queue has that id, which
    // is the state applyAck leaves.
    stream->write(mLastAckedMoveId + skip);
    stream->writeInt(static_cast<std::int32_t>(count), MoveCountBits);
    const Move* previous = nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Move& move = mMoveVec[skip + i];
        // The first move has no base and is written against DefaultMove; later ones depend on
        // their predecessor, so the reader must decode them in the same order.
        move.writeDelta(stream, previous);
        stream->writeInt(static_cast<std::int32_t>(move.checksum & 0xFFFFu), kChecksumBits);
        ++move.sendCount;
        previous = &move;
    }
}

bool StdMoveList::readClientMoves(BitStream* stream)
{
    std::uint32_t start = 0;
    if (!stream->read(&start))
        return false;
    std::uint32_t count = static_cast<std::uint32_t>(stream->readInt(MoveCountBits));
    if (stream->hasError())
        return false;

    // Everything is read before anything is kept: a part cut short is dropped.
    const auto behind = static_cast<std::int32_t>(mLastAckedMoveId - start);
    // Number of leading moves already received. With mLastAckedMoveId 100, start 98 and count 5,
    // behind is 2: moves 98 and 99 are skipped and 100 to 102 are new. A start of 105 gives -5,
    // and counting resumes from 105.
    std::uint32_t skip = 0;
    if (behind < 0)
        mLastAckedMoveId = start;
    else
        skip = std::min(count, static_cast<std::uint32_t>(behind));

    // Sized by the width of the count field, which can announce 31 moves, and not by MaxMoveCount.
    Move moves[1u << MoveCountBits];
    std::uint32_t checksums[1u << MoveCountBits] = {};
    const Move* previous = nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        bool ok = true;
        moves[i].readDelta(stream, previous, &ok);
        checksums[i] = static_cast<std::uint32_t>(stream->readInt(kChecksumBits)) & 0xFFFFu;
        if (!ok || stream->hasError())
            return false;
        previous = &moves[i];
    }

    const auto queued = static_cast<std::int64_t>(mMoveVec.size());
    for (std::uint32_t i = 0; i < skip; ++i)
    {
        // Can be negative: with one move queued and skip 2 the indexes are -1 and 0, and the first
        // is passed over.
        const std::int64_t index = queued - static_cast<std::int64_t>(skip) + i;
        if (index >= 0 && index < queued)
            mMoveVec[static_cast<std::size_t>(index)].checksum = checksums[i];
    }
    start += skip;
    for (std::uint32_t k = 0; skip + k < count; ++k)
    {
        Move& added = mMoveVec.emplace_back(moves[skip + k]);
        added.checksum = checksums[skip + k];
        added.id = start + k;
        added.sendCount = 0;
    }
    // Ends one past the newest id received, which is what the start of the next packet is compared
    // with.
    mLastAckedMoveId += count - skip;
    return true;
}

void StdMoveList::writeServerAck(BitStream* stream)
{
    // Names the first move still waiting: with 103 as the next id expected and three moves queued,
    // 100 is sent.
    stream->write(mLastAckedMoveId - static_cast<std::uint32_t>(mMoveVec.size()));
}

bool StdMoveList::readServerAck(BitStream* stream)
{
    std::uint32_t acked = 0;
    if (!stream->read(&acked))
        return false;
    mLastAckedMoveId = acked;
    applyAck();
    return true;
}

// ---- StdMoveList: credit -----------------------------------------------------------------

void StdMoveList::creditTick()
{
    // Each call earns one move, up to 30, and clearMoves spends them, so a burst is possible but
    // not a lasting higher rate.
    mMoveCredit = std::min(mMoveCredit + 1, MaxMoveCredit);
    if (!mConnection || !mConnection->getControlObject())
        mMoveVec.clear();
}

std::uint32_t StdMoveList::getMoves(Move** first, std::uint32_t* count)
{
    // Moves beyond the credit are cut from the back of the queue, not kept for a later tick.
    if (!isClientSide() && mMoveVec.size() > static_cast<std::size_t>(std::max(mMoveCredit, 0)))
        mMoveVec.resize(static_cast<std::size_t>(std::max(mMoveCredit, 0)));
    return MoveList::getMoves(first, count);
}

void StdMoveList::clearMoves(std::uint32_t count)
{
    if (!isClientSide())
    {
        // The cap keeps a huge count from turning negative in the signed comparison with the
        // credit.
        const auto asked = static_cast<std::int32_t>(std::min<std::uint32_t>(count, 0x7FFFFFFFu));
        const std::int32_t cleared = std::max(0, std::min(asked, mMoveCredit));
        mMoveCredit -= cleared;
        count = static_cast<std::uint32_t>(cleared);
    }
    MoveList::clearMoves(count);
}
