/*
 * Checks single moves and move lists without exchanging real packets. A move is built from the $mv
 * variables, quantised and written as a delta; a client list then writes its queue into a byte
 * buffer that a server list reads, and the server's acknowledgement goes back the same way. Each
 * reader is a new BitStream over the same bytes, so it starts at bit zero. Moves are quantised
 * before they are written, since the quantised fields are what both ends compare. The input
 * variables are shared by the whole process, so the fixture resets them around each test.
 */
#include "qnr/gamebase/moveManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/moveList.h"

namespace
{
class Moves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Input is static state: a value left by another test would end up in the next move built.
        // The variables must be registered before a test sets them by name.
        MoveManager::resetInput();
        MoveManager::registerVariables();
    }
    void TearDown() override
    {
        MoveManager::unregisterVariables();
        MoveManager::resetInput();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

/// A move list as the server or the client side holds it.
struct SideList
{
    // The list under test is the member here, not the one the connection returns from getMoveList.
    // It is declared after the connection it points to, so it is destroyed first.
    explicit SideList(bool clientSide)
    {
        if (clientSide)
            connection.setIsConnectionToServer();
        list.setConnection(&connection);
    }
    GameConnection connection;
    StdMoveList list;
};

/// A client's move part written by hand: any start and count.
std::vector<std::uint8_t> rawClientMoves(std::uint32_t start, std::uint32_t count, float x)
{
    std::vector<std::uint8_t> buffer(2048, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    stream.write(start);
    stream.writeInt(static_cast<std::int32_t>(count), MoveList::MoveCountBits);
    Move move;
    move.x = x;
    move.quantize();
    const Move* previous = nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The first move has no base and is written against null. Later ones are compared with the
        // same object, so they differ in nothing and stay short, which lets 31 of them fit easily.
        move.writeDelta(&stream, previous);
        // A 16-bit checksum follows each move. Numbering them from 100 lets a test tell which move
        // a checksum came from.
        stream.writeInt(static_cast<std::int32_t>(100 + i), 16);
        previous = &move;
    }
    return buffer;
}

Move queuedMove(std::uint32_t sendCount, float x = 0.0f)
{
    Move move;
    move.x = x;
    move.quantize();
    move.sendCount = sendCount;
    return move;
}
} // namespace

TEST_F(Moves, QuantisingTable)
{
    struct Case
    {
        float x;
        std::int32_t quant;
        float back;
    };
    // An axis is clamped to -1..1 and rounded to one of 33 steps: 0.99 * 16 + 16 is 31.84 and
    // becomes 32, -0.97 gives 0.48 and becomes 0, and 2.5 is clamped to 32.
    const Case axes[] = {{1.0f, 32, 1.0f},   {-1.0f, 0, -1.0f}, {0.99f, 32, 1.0f},
                         {-0.97f, 0, -1.0f}, {2.5f, 32, 1.0f},  {0.0f, 16, 0.0f}};
    for (const Case& c : axes)
    {
        Move move;
        move.x = c.x;
        move.quantize();
        EXPECT_EQ(move.quantX, c.quant) << c.x;
        // quantize also replaces the float with the decoded step, so the side that made the move
        // simulates with the same value the other side will read.
        EXPECT_EQ(move.x, c.back) << c.x;
    }
    Move yaw;
    yaw.yaw = 4.0f;
    yaw.quantize();
    EXPECT_EQ(yaw.quantYaw, 32767u);
    yaw.yaw = -4.0f;
    yaw.quantize();
    // Angles are 16-bit and wrap: the lower limit of -32767 steps is stored as 65536 - 32767 =
    // 32769. Decoded, that is -32767 * 2 * pi / 65536, just short of -pi.
    EXPECT_EQ(yaw.quantYaw, 32769u);
    EXPECT_FLOAT_EQ(yaw.yaw, -3.1414968f);
}

TEST_F(Moves, WireFormRoundTripsAndNeutralMoveIsOneBit)
{
    std::vector<std::uint8_t> buffer(64, 0);
    {
        BitStream stream(buffer.data(), 64);
        Move neutral;
        neutral.quantize();
        EXPECT_FALSE(neutral.writeDelta(&stream, nullptr));
        EXPECT_EQ(stream.getBitPosition(), 1);
    }
    Move move;
    move.x = 0.5f;
    move.yaw = -1.0f;
    move.freeLook = true;
    move.trigger[2] = true;
    move.quantize();
    {
        // A new stream over the same buffer starts at bit zero and overwrites the neutral move.
        // Both writes below share it, so the reader must take two moves in the same order.
        BitStream stream(buffer.data(), 64);
        EXPECT_TRUE(move.writeDelta(&stream, nullptr));
        // Against itself: six clear value flags, the two booleans, a clear trigger flag.
        EXPECT_FALSE(move.writeDelta(&stream, &move));
    }
    BitStream reader(buffer.data(), 64);
    Move read;
    // Starts false, so the true expected below must have been set by readDelta.
    bool ok = false;
    EXPECT_TRUE(read.readDelta(&reader, nullptr, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.quantX, move.quantX);
    EXPECT_EQ(read.quantYaw, move.quantYaw);
    EXPECT_TRUE(read.freeLook);
    EXPECT_TRUE(read.trigger[2]);
    const std::int32_t before = reader.getBitPosition();
    Move again;
    // The reader must pass the same base as the writer. The trigger flag is clear in these nine
    // bits, so trigger[2] can only come from that base.
    EXPECT_TRUE(again.readDelta(&reader, &read, &ok));
    EXPECT_EQ(reader.getBitPosition() - before, 9);
    EXPECT_TRUE(again.trigger[2]);

    // Cut short: reported, and the move is not to be used.
    std::uint8_t one = 0xFF;
    // All eight bits are set, so the leading flags announce values that the single byte has no
    // room for.
    BitStream shortStream(&one, 1);
    Move truncated;
    // The return value is ignored because success is reported through ok.
    truncated.readDelta(&shortStream, nullptr, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(Moves, BuildingConsumesInputAndRegistersPressesOnce)
{
    // $mvYaw is a one-off turn and is used up, while $mvYawLeftSpeed is a rate that stays: the
    // first move turns 0.5 + 0.25 = 0.75, the second only 0.25.
    Con::setVariableFloat("$mvYaw", 0.5f);
    Con::setVariableFloat("$mvYawLeftSpeed", 0.25f);
    Con::setVariableFloat("$mvForwardAction", 1.0f);
    // An odd count means the trigger is down. An even count that has changed since the last move
    // is a press already released; it must still show in one move, or a quick tap would be lost.
    Con::setVariableInt("$mvTriggerCount0", 2); // pressed and released
    Con::setVariableInt("$mvTriggerCount1", 1); // held
    Move first;
    MoveManager::buildMove(nullptr, &first);
    EXPECT_EQ(first.quantY, 32);
    EXPECT_NEAR(first.yaw, 0.75f, 0.001f);
    EXPECT_TRUE(first.trigger[0]);
    EXPECT_TRUE(first.trigger[1]);
    EXPECT_FLOAT_EQ(Con::getVariableFloat("$mvYaw"), 0.0f);

    Move second;
    MoveManager::buildMove(nullptr, &second);
    EXPECT_NEAR(second.yaw, 0.25f, 0.001f);
    EXPECT_FALSE(second.trigger[0]);
    EXPECT_TRUE(second.trigger[1]);
}

TEST_F(Moves, ClientPacketStartsAtTheFirstMoveSentFewerThanFourTimes)
{
    struct Case
    {
        std::vector<std::uint32_t> sendCounts;
        std::uint32_t skip;
        std::uint32_t written;
    };
    // In {4, 4, 4} each move has reached the limit, yet the last is still written, so a packet
    // from a queue with moves in it is not left without any. The empty queue writes start 7 and
    // count 0.
    const Case cases[] = {{{4, 4, 2}, 2, 1}, {{4, 4, 4}, 2, 1}, {{0, 1}, 0, 2}, {{}, 0, 0}};
    for (const Case& c : cases)
    {
        SideList client(true);
        client.list.setIds(7, 7, 7);
        for (std::size_t i = 0; i < c.sendCounts.size(); ++i)
            client.list.pushMove(queuedMove(0));
        // Set in the queue after the pushes, so the counts are those of the case whatever pushMove
        // does with the field.
        for (std::size_t i = 0; i < c.sendCounts.size(); ++i)
            client.list.getQueue()[i].sendCount = c.sendCounts[i];
        std::vector<std::uint8_t> buffer(256, 0);
        BitStream stream(buffer.data(), 256);
        client.list.writeClientMoves(&stream);
        BitStream reader(buffer.data(), 256);
        std::uint32_t start = 0;
        ASSERT_TRUE(reader.read(&start));
        EXPECT_EQ(start, 7 + c.skip);
        EXPECT_EQ(static_cast<std::uint32_t>(reader.readInt(MoveList::MoveCountBits)), c.written);
        // back() on an empty queue is undefined, so the empty case stops here. For the others,
        // writing must raise the count by one, or moves would be repeated without end.
        if (!c.sendCounts.empty())
        {
            EXPECT_EQ(client.list.getQueue().back().sendCount, c.sendCounts.back() + 1);
        }
    }
}

TEST_F(Moves, ServerSkipsKnownMovesAndJumpsOverLostOnes)
{
    struct Case
    {
        std::uint32_t lastAcked;
        std::uint32_t start;
        std::uint32_t count;
        std::uint32_t endAcked;
        std::vector<std::uint32_t> appendedIds;
    };
    // The last acknowledged id is the next one expected. With 11 expected, moves 10 to 12 lose the
    // first, append 11 and 12 and end at 13. With 20 expected all three are old, and the id must
    // not go back.
    const Case cases[] = {
        {11, 10, 3, 13, {11, 12}},
        {0, 0x80000000u, 31, 0x80000000u + 31, {}},
        {20, 10, 3, 20, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> buffer = rawClientMoves(c.start, c.count, 0.5f);
        SideList server(false);
        // One move is queued beforehand so that a skipped move has an entry whose checksum it can
        // refresh. The ids are set after the push, which fixes them to the case's values.
        server.list.pushMove(queuedMove(0));
        server.list.setIds(c.lastAcked, 0, 0);
        BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        ASSERT_TRUE(server.list.readClientMoves(&reader));
        EXPECT_EQ(server.list.getLastAckedMoveId(), c.endAcked);
        const auto& queue = server.list.getQueue();
        if (c.start == 0x80000000u)
        {
            // The one queued beforehand plus 31 read: the gap of 2^31 ids is jumped, not filled.
            // The start has its top bit set, so ids must be compared as unsigned.
            ASSERT_EQ(queue.size(), 32u);
            EXPECT_EQ(queue[1].id, 0x80000000u);
            EXPECT_EQ(queue.back().id, 0x80000000u + 30);
            continue;
        }
        ASSERT_EQ(queue.size(), 1 + c.appendedIds.size());
        for (std::size_t i = 0; i < c.appendedIds.size(); ++i)
        {
            EXPECT_EQ(queue[1 + i].id, c.appendedIds[i]);
            EXPECT_EQ(queue[1 + i].quantX, 24);
        }
        if (c.lastAcked == 11)
        {
            EXPECT_EQ(queue[0].checksum, 100u); // the skipped move refreshed the last queued one
        }
    }
}

TEST_F(Moves, TruncatedMovesAreDropped)
{
    SideList client(true);
    for (std::int32_t i = 0; i < 3; ++i)
        client.list.pushMove(queuedMove(0, 0.25f * static_cast<float>(i)));
    std::vector<std::uint8_t> buffer(256, 0);
    BitStream stream(buffer.data(), 256);
    client.list.writeClientMoves(&stream);
    const std::uint32_t bytes = stream.getPosition();
    for (std::uint32_t cut = 0; cut < bytes - 1; ++cut)
    {
        // A fresh list for each length, so nothing read from a shorter cut can hide a failure.
        SideList server(false);
        BitStream reader(buffer.data(), static_cast<std::int32_t>(cut));
        EXPECT_FALSE(server.list.readClientMoves(&reader)) << cut;
        // Reading is all or nothing: even when the cut leaves the first moves whole, none is
        // queued and the id does not advance, so the client can send them all again.
        EXPECT_TRUE(server.list.getQueue().empty()) << cut;
        EXPECT_EQ(server.list.getLastAckedMoveId(), 0u) << cut;
    }
}

TEST_F(Moves, AcknowledgementCreditAndMismatch)
{
    SideList server(false);
    for (std::int32_t i = 0; i < 5; ++i)
        server.list.pushMove(queuedMove(0));
    server.list.setIds(5, 0, 0);
    for (std::int32_t i = 0; i < 3; ++i)
        server.list.getQueue()[i].checksum = 7;
    // One NoChecksum among the three cleared moves is enough to raise the mismatch.
    server.list.getQueue()[2].checksum = Move::NoChecksum;
    server.list.clearMoves(3);
    EXPECT_TRUE(server.list.isMismatch());
    // Credit starts at 30 and each cleared move costs one.
    EXPECT_EQ(server.list.getMoveCredit(), 27);
    std::vector<std::uint8_t> buffer(16, 0);
    {
        BitStream stream(buffer.data(), 16);
        server.list.writeServerAck(&stream);
    }
    SideList client(true);
    for (std::int32_t i = 0; i < 5; ++i)
        client.list.pushMove(queuedMove(0));
    // On the client, clearing marks moves as applied but keeps them queued until the server
    // acknowledges them.
    client.list.clearMoves(5);
    BitStream reader(buffer.data(), 16);
    ASSERT_TRUE(client.list.readServerAck(&reader));
    // The server had received 5 moves and still holds 2, so it acknowledges 5 - 2 = 3. The client
    // then drops ids 0 to 2 and keeps 3 and 4.
    EXPECT_EQ(client.list.getLastAckedMoveId(), 3u);
    EXPECT_EQ(client.list.getFirstMoveId(), 3u);
    EXPECT_EQ(client.list.getQueue().size(), 2u);
    EXPECT_EQ(client.list.getQueue()[0].id, 3u);

    // Credit comes back one per tick; without a control object the queue goes.
    server.list.creditTick();
    EXPECT_EQ(server.list.getMoveCredit(), 28);
    EXPECT_TRUE(server.list.getQueue().empty());
}

TEST_F(Moves, BacklogAndRecordedMoves)
{
    SideList client(true);
    for (std::uint32_t i = 0; i < MoveList::MaxMoveCount; ++i)
        client.list.pushMove(queuedMove(0));
    EXPECT_FALSE(client.list.isBacklogged());
    client.list.clearMoves(MoveList::MaxMoveCount);
    // A full queue alone is no backlog; it becomes one when all its moves have been applied and
    // none acknowledged.
    EXPECT_TRUE(client.list.isBacklogged());

    Move move;
    move.x = -0.5f;
    move.trigger[5] = true;
    move.quantize();
    move.checksum = Move::NoChecksum;
    std::uint8_t record[Move::RecordSize];
    // The filler makes bytes that writeRecord leaves untouched visible: the ones checked below
    // must be written as zero, not skipped.
    std::memset(record, 0xAB, sizeof(record));
    move.writeRecord(record);
    for (std::int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 76, 77, 78, 79})
        EXPECT_EQ(record[i], 0) << i;
    EXPECT_EQ(record[75], 1);
    Move back;
    back.readRecord(record);
    EXPECT_EQ(back.quantX, move.quantX);
    EXPECT_EQ(back.checksum, Move::NoChecksum);
    EXPECT_TRUE(back.trigger[5]);
}
