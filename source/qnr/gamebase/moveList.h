// The move queue of one game connection: on the client the moves built each
// tick, applied at once and repeated in every packet until acknowledged; on
// the server the moves received, applied one per tick within a credit, and
// the acknowledgement sent back.
//
// Contract: ids compare as unsigned 32-bit values; a packet part whose
// moves run out of bits is dropped whole and reports failure, so nothing
// half-read is queued. At most 46 moves are ever queued on the client and
// at most 31 are received per packet. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qnr/gamebase/moveManager.h"

class BitStream;
class GameBase;
class GameConnection;

class MoveList
{
public:
    /// Moves a packet carries at most, and the client's backlog size.
    static constexpr std::uint32_t MaxMoveCount = 30;
    /// More queued than this and the client builds no move.
    static constexpr std::uint32_t MaxMoveQueueSize = 45;
    static constexpr std::uint32_t MaxSendCount = 4;
    static constexpr std::int32_t MoveCountBits = 5;

    MoveList() = default;
    virtual ~MoveList() = default;

    virtual void connectionHook() {}
    virtual void afterGhostRead(GameBase*, BitStream*, bool) {}
    virtual void afterGhostWrite(GameBase*, BitStream*) {}
    virtual void beforeGhostRead(GameBase*, bool) {}
    virtual void writeClientMoves(BitStream* stream) = 0;
    /// False when the part was cut short (the acknowledgement is then ignored).
    virtual bool readServerAck(BitStream* stream) = 0;
    virtual void writeServerAck(BitStream* stream) = 0;
    /// False when the part was cut short; nothing of it is then queued.
    virtual bool readClientMoves(BitStream* stream) = 0;
    virtual void writeDemoStart(BitStream* stream);
    /// False when the block was cut short; the queue is then empty.
    virtual bool readDemoStart(BitStream* stream);
    virtual void creditTick() = 0;
    virtual void advanceMove() = 0;
    /// The moves to apply now: *first points at the first (null when none).
    virtual std::uint32_t getMoves(Move** first, std::uint32_t* count);
    /// Client: builds, queues (and records) this tick's move.
    virtual void collectMove();
    virtual void pushMove(const Move& move);
    virtual void clearMoves(std::uint32_t count);
    virtual void resetReplay() { mNextReplayMoveId = mLastAckedMoveId; }
    virtual void reset();
    virtual bool isBacklogged();
    virtual bool areMovesPending();
    virtual void ackMoves(std::uint32_t count);

    void setConnection(GameConnection* connection) { mConnection = connection; }
    GameConnection* getConnection() const { return mConnection; }
    bool isMismatch() const { return mControlMismatch; }
    void setMismatch(bool mismatch) { mControlMismatch = mismatch; }

    std::uint32_t getLastAckedMoveId() const { return mLastAckedMoveId; }
    std::uint32_t getNextReplayMoveId() const { return mNextReplayMoveId; }
    std::uint32_t getFirstMoveId() const { return mFirstMoveId; }
    std::vector<Move>& getQueue() { return mMoveVec; }
    const std::vector<Move>& getQueue() const { return mMoveVec; }
    void setIds(std::uint32_t lastAcked, std::uint32_t nextReplay, std::uint32_t first)
    {
        mLastAckedMoveId = lastAcked;
        mNextReplayMoveId = nextReplay;
        mFirstMoveId = first;
    }

protected:
    bool isClientSide() const;
    /// Steps 2 and 3 of reading an acknowledgement, once the id is set.
    void applyAck();

    std::uint32_t mLastAckedMoveId = 0;
    std::uint32_t mNextReplayMoveId = 0;
    std::uint32_t mFirstMoveId = 0;
    bool mControlMismatch = false;
    GameConnection* mConnection = nullptr;
    std::vector<Move> mMoveVec;
};

class StdMoveList : public MoveList
{
public:
    static constexpr std::int32_t MaxMoveCredit = 30;

    void writeClientMoves(BitStream* stream) override;
    bool readServerAck(BitStream* stream) override;
    void writeServerAck(BitStream* stream) override;
    bool readClientMoves(BitStream* stream) override;
    void creditTick() override;
    void advanceMove() override {}
    std::uint32_t getMoves(Move** first, std::uint32_t* count) override;
    void clearMoves(std::uint32_t count) override;

    std::int32_t getMoveCredit() const { return mMoveCredit; }

private:
    std::int32_t mMoveCredit = MaxMoveCredit;
};
