// Node lists: the inline room, chunking, the chunk checks, reassembly with
// repeated chunks, and long lists of decal roads travelling between a
// server and its client in one process.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/stream/bitStream.h"
#include "environment/decalRoadFixture.h"
#include "environment/meshRoad.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "support/logCapture.h"

namespace
{
using test::RoadWorld;
using test::straightNodes;

/// The bytes of a chunk as a peer might send them: the header as given and
/// count nodes (x = start + i).
std::vector<std::uint8_t> chunkBytes(std::uint32_t id, std::uint32_t total, std::uint32_t start,
                                     std::uint32_t count, std::uint32_t nodesWritten)
{
    // The largest chunk written in these tests has 21 nodes of 16 bytes, 336 bytes after a short
    // header, so 2048 leaves ample room.
    std::vector<std::uint8_t> bytes(2048);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    out.write(id);
    out.write(total);
    out.write(start);
    // The count goes out in 16 bits while total and start are full 32-bit values, so a header can
    // claim a total such as 70000 and leave it to the reader to refuse it.
    out.writeInt(std::int32_t(count), 16);
    // Taking nodesWritten apart from count lets a test claim 20 nodes and supply 3. Only x varies
    // between nodes, which lets a test tell from a stored position which index it was sent for.
    for (std::uint32_t i = 0; i < nodesWritten; ++i)
    {
        out.write(float(start + i));
        out.write(1.0f);
        out.write(2.0f);
        out.write(3.0f);
    }
    // The unused tail has to go: otherwise a truncated chunk would be followed by zero bytes that
    // read as valid nodes, and the reader would not run into the end of the stream.
    bytes.resize(out.getPosition());
    return bytes;
}

/// Reads a chunk into a new event (owned by the caller through its count).
DecalRoadNodeEvent* readChunk(const std::vector<std::uint8_t>& bytes)
{
    // The caller must call release() once when done, to balance the addRef() below.
    auto* event = new DecalRoadNodeEvent();
    event->addRef();
    // BitStream needs writable bytes, hence the copy. It dies when this function returns, so the
    // event may keep only what unpack has decoded, not pointers into the stream.
    std::vector<std::uint8_t> copy = bytes;
    BitStream in(copy.data(), std::int32_t(copy.size()));
    // Unpacking gets no connection here. Checks of the chunk alone happen in this step, while
    // those that depend on the connection or on earlier chunks show up in process.
    event->unpack(nullptr, &in);
    return event;
}

/// Reads and processes a chunk as the connection would.
void deliverChunk(NetConnection* connection, const std::vector<std::uint8_t>& bytes)
{
    // The event's only reference is dropped after process, so whatever the list manager keeps from
    // the chunk must outlive the event.
    DecalRoadNodeEvent* event = readChunk(bytes);
    event->process(connection);
    event->release();
}

/// Packs a server road's node bits into a stream of size bytes on the
/// connection and returns the update's bytes.
std::vector<std::uint8_t> packNodes(DecalRoad& road, NetConnection* connection, std::uint32_t size)
{
    // The size steers the path taken. A list goes inline only if 16 bytes per node is less than
    // the free bytes minus 100. At 120 bytes at most 20 remain for nodes, so lists of 30 or more
    // go as events, and at 90 bytes even an empty list does.
    std::vector<std::uint8_t> bytes(size);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)road.packUpdate(connection, DecalRoad::NodeChangeMask, &out);
    EXPECT_FALSE(out.hasError());
    bytes.resize(out.getPosition());
    return bytes;
}

// The bytes come by value because BitStream needs them writable. No connection is passed, so tests
// of the per-connection limits and of connection cleanup call unpackUpdate themselves with one.
void unpackInto(DecalRoad& road, std::vector<std::uint8_t> bytes)
{
    BitStream in(bytes.data(), std::int32_t(bytes.size()));
    road.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
}

/// A world with a connected pair and a flat terrain.
struct PairWorld : RoadWorld
{
    PairWorld()
    {
        // The checks here are EXPECT because the ASSERT macros return from the enclosing function,
        // which a constructor does not allow.
        flatTerrain("nodePair", 10.0f, Point3F(0, 0, 0), 128, 4.0f);
        EXPECT_TRUE(pair.connect());
    }
    /// An empty client road waiting for its nodes.
    DecalRoad* emptyGhost() { return ghost(road({})); }
    // Tests done before each step, so a condition that already holds costs no step, and once more
    // after the last one. The predicate may therefore run again after it has been true and must
    // tolerate that. The round limit turns a condition that never comes into a failed check
    // instead of a hang.
    bool stepUntil(const std::function<bool()>& done, std::int32_t rounds = 40)
    {
        for (std::int32_t i = 0; i < rounds && !done(); ++i)
            pair.step();
        return done();
    }

    // As a member of the derived struct, the pair is destroyed before the RoadWorld base.
    test::GamePair pair;
};
} // namespace

// ---- The pieces ------------------------------------------------------------------------

TEST(NodeListManager, TheInlineRoomIsSigned)
{
    // One row per state of the stream: its size, the bytes already written, the nodes to place and
    // whether they should go inline.
    struct Case
    {
        std::uint32_t streamBytes;
        std::uint32_t usedBytes;
        std::uint32_t nodes;
        bool inlined;
    };
    // The rule is nodes * 16 < size - used - 100, strict and signed. With 350 of 400 bytes used
    // the right side is -50, so one node does not fit; in unsigned arithmetic it would wrap to a
    // huge value and the node would seem to fit. In the last row 65536 nodes need 1048576 bytes,
    // and 1048476 are free.
    const Case cases[] = {
        {400, 0, 18, true},   // 288 < 300
        {400, 0, 19, false},  // 304 >= 300
        {400, 300, 0, false}, // no room left: even nothing goes as events
        {400, 350, 1, false}, // fewer than 100 bytes left
        {400, 298, 0, true},  // 0 < 2
        {1 << 20, 0, 65536, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes(c.streamBytes);
        BitStream stream(bytes.data(), std::int32_t(bytes.size()));
        // Real writes move the stream's position, which is what the room is computed from.
        for (std::uint32_t i = 0; i < c.usedBytes; ++i)
            stream.write(std::uint8_t(0));
        EXPECT_EQ(NodeListManager::fitsInline(stream, c.nodes, 16), c.inlined)
            << c.usedBytes << " " << c.nodes;
    }
}

// The callback is asked for one event per chunk, with its start and count. 45 nodes give (0, 20),
// (20, 20) and (40, 5). An exact multiple has no empty chunk at the end, and an empty list gives
// no chunk at all.
TEST(NodeListManager, LongListsAreCutIntoChunksOfTwenty)
{
    test::ScriptEngine engine;
    for (const auto& [count, expected] : std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>{
             {45, {20, 20, 5}}, {20, {20}}, {0, {}}, {300, std::vector<std::uint32_t>(15, 20)}})
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> chunks;
        queueNodeListEvents(nullptr, 9, count,
                            [&](std::uint32_t start, std::uint32_t n)
                            {
                                chunks.emplace_back(start, n);
                                return new DecalRoadNodeEvent();
                            });
        // This must be an ASSERT: the loop below indexes expected by the number of chunks.
        ASSERT_EQ(chunks.size(), expected.size()) << count;
        for (std::uint32_t i = 0; i < chunks.size(); ++i)
        {
            EXPECT_EQ(chunks[i].first, 20 * i);
            EXPECT_EQ(chunks[i].second, expected[i]);
        }
    }
}

TEST(NodeListManager, ChunksThatCannotBelongToAListAreDropped)
{
    test::ScriptEngine engine;
    struct Case
    {
        // The first three are what the header claims; written is how many nodes really follow it.
        std::uint32_t total, start, count, written;
        const char* line;
    };
    // Each row breaks one rule. 21 is one over the chunk size. 20 + 15 = 35 runs past 30. Start 40
    // lies past 30 even though the chunk has no nodes, so an empty chunk is no exception. The last
    // header is valid, but 3 of its 20 nodes are there.
    const Case cases[] = {
        {70000, 0, 20, 20,
         "NodeListEvent::unpack - chunk of list 5 dropped: too many nodes in the list (start 0, "
         "20 of 70000 nodes)"},
        {100, 0, 21, 21,
         "NodeListEvent::unpack - chunk of list 5 dropped: too many nodes in the chunk (start 0, 21 "
         "of 100 nodes)"},
        {30, 20, 15, 15,
         "NodeListEvent::unpack - chunk of list 5 dropped: chunk lies past the list's end (start "
         "20, 15 of 30 nodes)"},
        {30, 40, 0, 0,
         "NodeListEvent::unpack - chunk of list 5 dropped: chunk lies past the list's end (start 40, "
         "0 of 30 nodes)"},
        {30, 0, 20, 3, "NodeListEvent::unpack - chunk of list 5 dropped: truncated nodes"},
    };
    for (const Case& c : cases)
    {
        // A capture for each row keeps a warning from an earlier row from satisfying this one.
        test::LogCapture log;
        DecalRoadNodeEvent* event = readChunk(chunkBytes(5, c.total, c.start, c.count, c.written));
        // A dropped chunk leaves the event without a list, so no partly read nodes can go further.
        EXPECT_EQ(event->mNodeList, nullptr) << c.line;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.line)) << c.line;
        event->release();
    }
    // The counterpart that passes: a chunk holding all 12 nodes is complete as soon as it is
    // unpacked, before process is called.
    DecalRoadNodeEvent* whole = readChunk(chunkBytes(5, 12, 0, 12, 12));
    ASSERT_NE(whole->mNodeList, nullptr);
    EXPECT_TRUE(whole->mNodeList->complete);
    EXPECT_EQ(whole->mNodeList->size(), 12u);
    whole->release();
}

TEST(NodeListManager, RepeatedChunksNeverCompleteAListWithHoles)
{
    PairWorld world;
    // The client's own connection object, which receives what the server sends. toClient is the
    // server's end of the same pair.
    NetConnection* toServer = world.pair.client.getPointer();
    NetConnection* toClient = world.pair.server.getPointer();
    // Only a connection's client side takes chunks.
    {
        test::LogCapture log;
        deliverChunk(toClient, chunkBytes(3, 40, 0, 20, 20));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "NodeListEvent::process - chunk of list 3 dropped: not sent by a server"));
    }
    EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);

    deliverChunk(toServer, chunkBytes(3, 40, 0, 20, 20));
    // Adding up chunk sizes would give 20 + 20 = 40, the total, and complete the list with indexes
    // 20 to 39 missing. Counting distinct indexes keeps it at 20.
    deliverChunk(toServer, chunkBytes(3, 40, 0, 20, 20));
    ASSERT_EQ(gClientNodeListManager->getListCount(), 1u);
    // findListById returns nothing for an incomplete list, while peekList shows it in any state.
    EXPECT_EQ(gClientNodeListManager->findListById(3), nullptr);
    EXPECT_EQ(gClientNodeListManager->peekList(3)->receivedCount, 20u);
    EXPECT_EQ(gClientNodeListManager->getStoredNodeCount(), 20u);
    // A chunk that disagrees about the total is dropped and changes nothing.
    {
        test::LogCapture log;
        // This chunk covers exactly the missing indexes 20 to 39, so only the differing total
        // keeps it from completing the list.
        deliverChunk(toServer, chunkBytes(3, 60, 20, 20, 20));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "NodeListEvent::process - chunk of list 3 dropped: 60 "
                                 "nodes in all where earlier chunks said 40"));
    }
    EXPECT_FALSE(gClientNodeListManager->peekList(3)->complete);
    deliverChunk(toServer, chunkBytes(3, 40, 20, 20, 20));
    auto list = gClientNodeListManager->findListById(3);
    ASSERT_NE(list, nullptr);
    // The cast is valid because the chunks of this list came from DecalRoadNodeEvent. The variable
    // list must stay in scope while nodes is used.
    auto* nodes = static_cast<DecalRoadNodeList*>(list.get());
    ASSERT_EQ(nodes->positions.size(), 40u);
    for (std::uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(nodes->positions[i].x, float(i));
}

TEST(NodeListManager, ChunksStaySparseUntilTheirListCompletes)
{
    PairWorld world;
    NetConnection* toServer = world.pair.client.getPointer();
    // The last node of the longest list the wire allows costs one node.
    deliverChunk(toServer, chunkBytes(8, 65535, 65534, 1, 1));
    // Storage follows the nodes received, not the total claimed, so a single small chunk cannot
    // make the client allocate 65535 nodes.
    EXPECT_EQ(gClientNodeListManager->getStoredNodeCount(), 1u);
    EXPECT_EQ(gClientNodeListManager->peekList(8)->receivedCount, 1u);

    // Chunks out of order, overlapping and repeated: each index is stored
    // once, and the complete list holds every node in its place.
    const std::pair<std::uint32_t, std::uint32_t> chunks[] = {{40, 5}, {10, 20}, {0, 15}, {10, 20}, {25, 20}};
    // The distinct indexes grow as follows: 40-44 gives 5, 10-29 makes 25, 0-14 adds only 0-9 for
    // 35, the repeat adds nothing, and 25-44 adds only 30-39 for 45.
    for (const auto& [start, count] : chunks)
        deliverChunk(toServer, chunkBytes(9, 45, start, count, count));
    // The one node of list 8 is still pending beside the 45 of list 9.
    EXPECT_EQ(gClientNodeListManager->getStoredNodeCount(), 1u + 45u);
    auto list = gClientNodeListManager->findListById(9);
    ASSERT_NE(list, nullptr);
    const auto* nodes = static_cast<DecalRoadNodeList*>(list.get());
    ASSERT_EQ(nodes->positions.size(), 45u);
    ASSERT_EQ(nodes->widths.size(), 45u);
    for (std::uint32_t i = 0; i < 45; ++i)
        EXPECT_EQ(nodes->positions[i].x, float(i)) << i;

    // A chunk of another road kind under the same id is dropped.
    {
        test::LogCapture log;
        // A chunk of the right kind is still accepted by list 8 and adds 20 nodes.
        deliverChunk(toServer, chunkBytes(8, 65535, 0, 20, 20));
        MeshRoadNodeEvent* mesh = new MeshRoadNodeEvent();
        mesh->addRef();
        std::vector<std::uint8_t> bytes(2048);
        BitStream out(bytes.data(), std::int32_t(bytes.size()));
        out.write(std::uint32_t(8));
        out.write(std::uint32_t(65535));
        // Index 100 is not stored yet and the total matches, so the road kind is the only ground
        // for dropping this chunk.
        out.write(std::uint32_t(100));
        out.writeInt(1, 16);
        // A mesh road node takes eight floats on the wire where a decal road node takes four.
        for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 1.0f, 0.0f, 0.0f, 1.0f})
            out.write(v);
        BitStream in(bytes.data(), std::int32_t(out.getPosition()));
        mesh->unpack(nullptr, &in);
        mesh->process(toServer);
        mesh->release();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "NodeListEvent::process - chunk of list 8 dropped: "
                                 "earlier chunks were of another road kind"));
    }
    // List 8 holds 1 + 20 nodes. The 45 of list 9 no longer count, because findListById handed the
    // complete list out of the manager.
    EXPECT_EQ(gClientNodeListManager->getStoredNodeCount(), 21u);
}

TEST(NodeListManager, AConnectionThatStoresMoreThanItMayIsRefused)
{
    PairWorld world;
    NetConnection* toServer = world.pair.client.getPointer();
    // The error text is shared by all connections, so it is cleared before each stage; otherwise
    // an older error would be taken for a new one.
    NetConnection::setLastErrorText("%s", "");
    // Each list gets only its last 20 nodes, 65515 to 65534, so none can complete and all of them
    // stay pending.
    for (std::uint32_t id = 0; id < NodeListManager::kMaxPendingLists; ++id)
        deliverChunk(toServer, chunkBytes(100 + id, 65535, 65515, 20, 20));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(gClientNodeListManager->getListCount(), NodeListManager::kMaxPendingLists);
    EXPECT_EQ(gClientNodeListManager->getStoredNodeCount(), 20u * NodeListManager::kMaxPendingLists);
    // One list more is refused, and so is the connection.
    deliverChunk(toServer, chunkBytes(99, 65535, 0, 20, 20));
    EXPECT_STREQ(NetConnection::getLastErrorText(),
                 "Invalid packet. (NodeListEvent - more node lists pending than a connection may hold)");
    // The refused list leaves no trace, and those already pending are kept.
    EXPECT_EQ(gClientNodeListManager->getListCount(), NodeListManager::kMaxPendingLists);
    // More chunks of the lists it has still count.
    NetConnection::setLastErrorText("%s", "");
    deliverChunk(toServer, chunkBytes(100, 65535, 0, 20, 20));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(gClientNodeListManager->getStoredNodeCount(), 20u * NodeListManager::kMaxPendingLists + 20u);

    // So do nodes: a few lists that together hold more than a connection may.
    gClientNodeListManager->onConnectionEnded(toServer);
    EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);
    std::uint32_t delivered = 0;
    // Three lists grow side by side by 60 nodes a round until the error text is set. Starts are
    // multiples of 20, so a list reaches at most 65520 of its 65535 nodes and never completes,
    // which would take it out of the pending count.
    for (std::uint32_t start = 0; start + 20 <= 65535 && NetConnection::getLastErrorText()[0] == '\0';
         start += 20)
    {
        for (std::uint32_t id = 1; id <= 3; ++id)
            deliverChunk(toServer, chunkBytes(id, 65535, start, 20, 20));
        delivered += 60;
    }
    EXPECT_STREQ(NetConnection::getLastErrorText(),
                 "Invalid packet. (NodeListEvent - more node lists pending than a connection may hold)");
    // What is stored stays within the limit although more was delivered, so the chunk that would
    // exceed it is not kept.
    EXPECT_LE(gClientNodeListManager->getStoredNodeCount(), NodeListManager::kMaxPendingNodes);
    EXPECT_GT(delivered, NodeListManager::kMaxPendingNodes);
    NetConnection::setLastErrorText("%s", "");

    // And updates that wait for more lists than a connection may.
    for (std::uint32_t i = 0; i < NodeListManager::kMaxWaitingNotifies; ++i)
        EXPECT_TRUE(gClientNodeListManager->registerListNotify(std::make_unique<NodeListNotify>(i), toServer));
    // The first argument is the last index, so 44 gives 45 nodes, too many to go inline at 120
    // bytes.
    DecalRoad* server = world.road(straightNodes(44, 10, 200, 8, 3));
    // Without a connection no chunk reaches the client, so the update names a list that is not
    // there and has to wait for it.
    std::vector<std::uint8_t> update = packNodes(*server, nullptr, 120);
    BitStream in(update.data(), std::int32_t(update.size()));
    // The connection is passed here so that the wait counts against the same limit that the loop
    // above filled.
    world.emptyGhost()->unpackUpdate(toServer, &in);
    EXPECT_STREQ(NetConnection::getLastErrorText(),
                 "Invalid packet. (DecalRoad::unpackUpdate - too many node lists awaited)");
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), NodeListManager::kMaxWaitingNotifies);
    NetConnection::setLastErrorText("%s", "");
}

TEST(NodeListManager, IdleListsAreDroppedAndAClosedConnectionLeavesNothing)
{
    // Static, so that the lambda below can read it without a capture.
    static std::uint32_t clock = 1000;
    struct ClockGuard
    {
        // The guard is declared before the world, so the real clock comes back only after the
        // world is gone, also when an ASSERT leaves the test early.
        ClockGuard() { Platform::setRealMillisecondsSource([] { return clock; }); }
        ~ClockGuard() { Platform::setRealMillisecondsSource(nullptr); }
    } guard;
    {
        PairWorld world;
        NetConnection* toServer = world.pair.client.getPointer();
        deliverChunk(toServer, chunkBytes(5, 40, 0, 20, 20));
        // List 6 is complete at once with 20 of 20 nodes, but no update names it.
        deliverChunk(toServer, chunkBytes(6, 20, 0, 20, 20));
        // Exactly the idle time is still allowed: all three lists remain. The limit is passed one
        // millisecond later.
        clock += NodeListManager::kListIdleMs;
        deliverChunk(toServer, chunkBytes(7, 40, 0, 20, 20));
        EXPECT_EQ(gClientNodeListManager->getListCount(), 3u);
        // Past the idle time, the incomplete list and the complete one no
        // update asked for are gone; the list that just had a chunk stays.
        clock += 1;
        // Lists 5 and 6 have now been idle for kListIdleMs + 1 and list 7 for 1.
        deliverChunk(toServer, chunkBytes(7, 40, 20, 20, 20));
        EXPECT_EQ(gClientNodeListManager->getListCount(), 1u);
        EXPECT_EQ(gClientNodeListManager->peekList(5), nullptr);
        EXPECT_EQ(gClientNodeListManager->peekList(6), nullptr);
        ASSERT_NE(gClientNodeListManager->peekList(7), nullptr);
        EXPECT_TRUE(gClientNodeListManager->peekList(7)->complete);

        // The connection's end takes its lists and notifications with it.
        DecalRoad* server = world.road(straightNodes(44, 10, 200, 8, 3));
        // Packed without a connection, so the awaited list never arrives and the notification is
        // still there when the connection ends.
        std::vector<std::uint8_t> update = packNodes(*server, nullptr, 120);
        BitStream in(update.data(), std::int32_t(update.size()));
        world.emptyGhost()->unpackUpdate(toServer, &in);
        EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 1u);
        deliverChunk(toServer, chunkBytes(8, 40, 0, 20, 20));
        // The complete list 7, which peekList left in place, and the new incomplete list 8.
        EXPECT_EQ(gClientNodeListManager->getListCount(), 2u);
        // toServer points to a deleted object from here on and must not be used again.
        world.pair.client->deleteObject();
        EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);
        EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 0u);
    }
}

// ---- Over the connection ------------------------------------------------------------------

TEST(NodeListManager, FortyFiveNodesArriveAfterTheUpdateThroughItsNotification)
{
    PairWorld world;
    DecalRoad* server = world.road(straightNodes(44, 10, 200, 8, 3));
    DecalRoad* client = world.emptyGhost();
    // A nearly full packet: the nodes go as events and the update holds the id.
    const std::vector<std::uint8_t> update = packNodes(*server, world.pair.server.getPointer(), 120);
    // The chunks are queued but not delivered until the pair steps, so the update is read first
    // and has to register a notification.
    unpackInto(*client, update);
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 1u);
    EXPECT_EQ(client->getNodeCount(), 0u);
    ASSERT_TRUE(world.stepUntil([&] { return client->getNodeCount() == 45; }));
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 0u);
    // Once the road has taken the nodes, the manager keeps neither the list nor the notification.
    EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);
    EXPECT_EQ(client->getNodePosition(44).x, 10.0f + 8.0f * 44);
    EXPECT_FALSE(client->getEdges().empty());
    EXPECT_FALSE(client->getBatches().empty());

    // Read after the last chunk, the update picks the stored list up at once.
    server->setNodeWidth(3, 5.0f);
    const std::vector<std::uint8_t> later = packNodes(*server, world.pair.server.getPointer(), 120);
    // No update has asked for this list yet, so it stays stored until the one below is read.
    ASSERT_TRUE(world.stepUntil([&] { return gClientNodeListManager->getListCount() == 1; }));
    unpackInto(*client, later);
    EXPECT_EQ(client->getNodeWidth(3), 5.0f);
    EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 0u);
}

TEST(NodeListManager, TwoLongUpdatesGiveTwoIdsAndTheLaterWins)
{
    PairWorld world;
    DecalRoad* server = world.road(straightNodes(29, 10, 200, 8, 3));
    DecalRoad* client = world.emptyGhost();
    const std::vector<std::uint8_t> first = packNodes(*server, world.pair.server.getPointer(), 120);
    for (std::uint32_t i = 0; i < 30; ++i)
        server->setNodeWidth(i, 6.0f);
    const std::vector<std::uint8_t> second = packNodes(*server, world.pair.server.getPointer(), 120);
    // The nodes travel apart from the update, so the two differ by the list ids they hold.
    EXPECT_NE(first, second);
    // Both are read before any step, so two notifications wait for the same road at once.
    unpackInto(*client, first);
    unpackInto(*client, second);
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 2u);
    ASSERT_TRUE(world.stepUntil([&] { return gClientNodeListManager->getNotifyCount() == 0; }));
    ASSERT_EQ(client->getNodeCount(), 30u);
    // The first list carries width 3 and the second width 6, so 6 at both ends shows that the
    // second was applied last and in full.
    EXPECT_EQ(client->getNodeWidth(0), 6.0f);
    EXPECT_EQ(client->getNodeWidth(29), 6.0f);
}

TEST(NodeListManager, ARoadDeletedBeforeItsListCompletesLeavesNothingBehind)
{
    PairWorld world;
    DecalRoad* server = world.road(straightNodes(59, 10, 200, 8, 3));
    DecalRoad* client = world.emptyGhost();
    unpackInto(*client, packNodes(*server, world.pair.server.getPointer(), 120));
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 1u);
    // The road goes away while its notification is pending. The list still completes later, and
    // the notification must then finish without touching the deleted road.
    client->deleteObject();
    ASSERT_TRUE(world.stepUntil([&] { return gClientNodeListManager->getNotifyCount() == 0; }));
    EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);
}

TEST(NodeListManager, ThreeHundredNodesReachTheGhostAsEventsAndItRebuilds)
{
    PairWorld world;
    world.material("nodePairMat");
    // Always in scope, so that the pair ghosts it without a camera.
    auto* server = new DecalRoad();
    server->setNetFlags(server->getNetFlags() | NetObject::ScopeAlways);
    for (const RoadNode& node : straightNodes(299, 4, 100, 1.5f, 3))
        (void)server->appendNode(node.point, node.width);
    server->mMaterial = "nodePairMat";
    ASSERT_TRUE(server->addToSim());
    world.made.emplace_back(server);
    world.pair.server->activateGhosting();
    DecalRoad* ghost = nullptr;
    // The predicate also stores the ghost it finds. A second wait follows because the ghost can
    // exist before its 300 nodes have arrived in 15 chunks.
    ASSERT_TRUE(
        world.stepUntil([&] { return (ghost = world.pair.ghostOf<DecalRoad>(server, 1)) != nullptr; }));
    ASSERT_TRUE(world.stepUntil([&] { return ghost->getNodeCount() == 300; }));
    EXPECT_EQ(ghost->getNodePosition(299).x, 4.0f + 1.5f * 299);
    EXPECT_FALSE(ghost->getEdges().empty());
    EXPECT_FALSE(ghost->getBatches().empty());
    EXPECT_NE(ghost->getMaterialInstance(), nullptr);
    EXPECT_EQ(gClientNodeListManager->getListCount(), 0u);
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 0u);

    // A road with no nodes on a nearly full packet: an id and no event; the
    // notification waits.
    DecalRoad* empty = world.road({});
    DecalRoad* waiting = world.emptyGhost();
    // At 90 bytes the room is negative after the 100 reserved bytes, so even zero nodes count as
    // not fitting. An empty list is cut into no chunks, so nothing arrives to resolve the
    // notification.
    unpackInto(*waiting, packNodes(*empty, world.pair.server.getPointer(), 90));
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 1u);
}
