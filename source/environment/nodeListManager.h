// The transfer of long control-node lists of roads and rivers from a server
// object to its client ghost. A list that fits in the ghost update travels
// inline; a longer one is cut into chunks of at most 20 nodes that travel as
// node events under one list id. The client's manager reassembles the chunks
// and hands a complete list to the ghost, at once when its update asks for
// the id, or later through a waiting notification.
//
// Contract: main thread only. The process holds two managers (client and
// server) from the "NodeListManager" module's initialisation to its
// shutdown; the client's owns every stored list and notification. Chunks
// from the wire are checked before anything is allocated for them, and a
// list holds only the nodes that came until it is whole, so what a server
// costs its client is what it sent, up to the caps each connection has; the
// lists and notifications of a connection go when it does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "sim/netEvent.h"

class BitStream;
class SimSet;

/// The set of that name under the root group that holds the server objects
/// of one road kind, made on first use and made again once a script
/// deleted it (held weakly in held); null when it cannot be registered.
SimSet* heldServerSet(WeakRefPtr<SimSet>& held, const char* name);

class NodeListManager
{
public:
    /// One transfer's nodes as the client collects them. Until the transfer
    /// completes, the arrays hold only the nodes received, in the order they
    /// came; once it completes they hold the whole list in order.
    struct NodeList
    {
        virtual ~NodeList() = default;
        /// The node arrays' length.
        virtual std::uint32_t size() const = 0;
        /// Appends count entries of from, a list of the same kind, from
        /// index first on; false (nothing appended) for another kind.
        virtual bool appendRange(const NodeList& from, std::uint32_t first, std::uint32_t count) = 0;
        /// Replaces the arrays by the runs (index, count) of themselves, one
        /// after the other.
        virtual void gather(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) = 0;

        std::uint32_t id = 0;
        /// The whole transfer's node count.
        std::uint32_t totalNodes = 0;
        /// Distinct nodes received so far.
        std::uint32_t receivedCount = 0;
        bool complete = false;
    };

    /// Node bytes a ghost update keeps free for what follows the nodes.
    static constexpr std::int32_t kInlineReserve = 100;
    /// What one connection may have stored at once. A server sends the
    /// chunks of one list one after the other, and its updates ask for the
    /// lists as they complete, so an honest peer stays far below these.
    static constexpr std::uint32_t kMaxPendingLists = 64;
    static constexpr std::uint32_t kMaxPendingNodes = 2 * 65535;
    static constexpr std::uint32_t kMaxWaitingNotifies = 65536;
    /// A stored list that no chunk and no update touched for this long is
    /// dropped: its chunks were lost with the connection's state, or the
    /// update that would have asked for it was.
    static constexpr std::uint32_t kListIdleMs = 30000;

    /// The client's store forgets a connection's lists when it is removed.
    explicit NodeListManager(bool isServer);
    ~NodeListManager();
    NodeListManager(const NodeListManager&) = delete;
    NodeListManager& operator=(const NodeListManager&) = delete;

    /// Whether count nodes of nodeSize bytes fit inline in the update being
    /// written: less than the bytes left minus the reserve. Computed signed,
    /// so a nearly full packet sends its nodes as events.
    [[nodiscard]] static bool fitsInline(const BitStream& stream, std::uint32_t count,
                                         std::uint32_t nodeSize);

    bool isServer() const { return mIsServer; }
    /// The next id of the process-wide counter (server side).
    std::uint32_t nextListId() { return mNextId++; }
    /// Removes and returns the complete list of that id; an incomplete one
    /// stays stored and null is returned. The caller owns it.
    std::unique_ptr<NodeList> findListById(std::uint32_t id);

    /// Why addChunk took nothing.
    enum class ChunkResult
    {
        Taken,
        /// Dropped with a warning: it disagrees with the earlier chunks.
        Dropped,
        /// The source has as many lists or nodes stored as it may.
        OverCap,
    };
    /// Stores the nodes of chunk (its id and total set, nodes from index
    /// start of the whole list) that are new, for the connection source. A
    /// list that completes goes to its waiting notification and is deleted,
    /// or stays stored for the update that asks for it.
    ChunkResult addChunk(const void* source, std::unique_ptr<NodeList> chunk, std::uint32_t start);
    /// Takes ownership of the notification, which waits for source's list;
    /// false (the notification deleted) when source has as many waiting as it may.
    bool registerListNotify(std::unique_ptr<class NodeListNotify> notify, const void* source = nullptr);
    /// Calls and deletes the first notification waiting for the list's id;
    /// false when none waits. The list stays the caller's.
    bool dispatchListNotify(NodeList* list);
    /// Forgets every list and notification of the connection.
    void onConnectionEnded(const void* source);

    /// The stored list of that id, left in place; null when none.
    NodeList* peekList(std::uint32_t id) const;
    std::uint32_t getListCount() const { return static_cast<std::uint32_t>(mLists.size()); }
    std::uint32_t getNotifyCount() const { return static_cast<std::uint32_t>(mNotifies.size()); }
    /// Node entries held by every stored list.
    std::uint32_t getStoredNodeCount() const;

private:
    /// A stored list and what the store knows of it.
    struct Transfer
    {
        std::unique_ptr<NodeList> nodes;
        /// Received runs while incomplete: whole-list index -> (count, index in nodes).
        std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> runs;
        const void* source = nullptr;
        std::uint32_t touchedMs = 0;
    };
    struct Waiting
    {
        std::unique_ptr<NodeListNotify> notify;
        const void* source = nullptr;
    };

    void onConnectionRemoved(NetConnection* connection) { onConnectionEnded(connection); }
    void dropIdleLists(std::uint32_t now);
    /// The parts (whole-list index, count) of count nodes from start on
    /// that transfer has not received.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>>
    missingRuns(const Transfer& transfer, std::uint32_t start, std::uint32_t count);
    /// Lists and node entries stored for source.
    std::pair<std::uint32_t, std::uint32_t> heldBy(const void* source) const;

    bool mIsServer;
    std::uint32_t mNextId = 0;
    std::vector<Transfer> mLists;
    /// By list id; notifications of one id in the order they came.
    std::multimap<std::uint32_t, Waiting> mNotifies;
    std::map<const void*, std::uint32_t> mWaitingPerSource;
};

/// Queues the event on connection, or releases it when there is none.
void queueNodeListEvent(NetConnection* connection, class NodeListEvent* event);

/// Made and deleted by the "NodeListManager" module; null outside it.
extern NodeListManager* gClientNodeListManager;
extern NodeListManager* gServerNodeListManager;

/// A ghost waiting for a list id. A derived notification holds a weak
/// reference to its object and hands it the list's nodes; it never owns the list.
class NodeListNotify
{
public:
    explicit NodeListNotify(std::uint32_t id) : mId(id) {}
    virtual ~NodeListNotify() = default;
    NodeListNotify(const NodeListNotify&) = delete;
    NodeListNotify& operator=(const NodeListNotify&) = delete;

    /// Called once with the completed list.
    virtual void sendNotification(NodeListManager::NodeList* list) { (void)list; }

    std::uint32_t mId;
};

/// One chunk of a node list. The wire form is id, totalNodes, localListStart
/// (32 bits each), a 16-bit node count and the nodes in the road kind's
/// record. A derived event supplies the record, its list class, and the
/// copying of chunk nodes into a list.
class NodeListEvent : public NetEvent
{
public:
    static constexpr std::uint32_t kChunkNodes = 20;
    static constexpr std::uint32_t kMaxTotalNodes = 65535;

    static ConcreteClassRep<NodeListEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    NodeListEvent() = default;

    void pack(NetConnection* connection, BitStream* stream) override { write(connection, stream); }
    void write(NetConnection* connection, BitStream* stream) override;
    /// Reads and checks the chunk; a damaged or impossible one is dropped
    /// with a log line and leaves nodeList empty.
    void unpack(NetConnection* connection, BitStream* stream) override;
    /// Hands the chunk to the client's store when it came from a server; a
    /// server that stores more than it may is refused ("Invalid packet").
    void process(NetConnection* connection) override;

    std::uint32_t mId = 0;
    std::uint32_t mTotalNodes = 0;
    std::uint32_t mLocalListStart = 0;
    /// The chunk's node count as read.
    std::uint32_t mChunkCount = 0;
    std::unique_ptr<NodeListManager::NodeList> mNodeList;

protected:
    /// Sending side: the chunk's node count and its records.
    virtual std::uint32_t chunkNodeCount() const { return 0; }
    virtual void writeNodes(BitStream* stream) const { (void)stream; }
    /// Receiving side: a new empty list, and count records appended to it;
    /// false when the stream ran short.
    virtual std::unique_ptr<NodeListManager::NodeList> createList() const { return nullptr; }
    virtual bool readNodes(BitStream* stream, std::uint32_t count, NodeListManager::NodeList* list)
    {
        (void)stream;
        (void)count;
        (void)list;
        return false;
    }
    /// Bytes of one node record on the wire.
    virtual std::uint32_t nodeBytes() const { return 16; }

private:
    /// Why a chunk is refused, or null when it is sound.
    const char* checkChunk(std::uint32_t count) const;
};

/// Cuts a list of count nodes into chunk events under id and queues them on
/// connection in order (an event without a connection is released).
/// makeEvent(start, n) returns a new event holding nodes start .. start + n - 1.
template <class MakeEvent>
void queueNodeListEvents(NetConnection* connection, std::uint32_t id, std::uint32_t count,
                         MakeEvent&& makeEvent)
{
    for (std::uint32_t start = 0; start < count; start += NodeListEvent::kChunkNodes)
    {
        const std::uint32_t n =
            count - start < NodeListEvent::kChunkNodes ? count - start : NodeListEvent::kChunkNodes;
        NodeListEvent* event = makeEvent(start, n);
        event->mId = id;
        event->mTotalNodes = count;
        event->mLocalListStart = start;
        queueNodeListEvent(connection, event);
    }
}

// ---- Solid nodes: position, width, depth and up normal ---------------------

/// A control node of a mesh road or a river; 32 bytes on the wire, as eight
/// floats in field order.
struct SolidNode
{
    Point3F point{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    float depth = 0.0f;
    /// Stored as given; normalised where the spline is sampled.
    Point3F normal{0.0f, 0.0f, 1.0f};
};
static_assert(sizeof(SolidNode) == 32, "a solid node is eight floats");

/// Writes the node's eight floats.
void writeSolidNode(BitStream* stream, const SolidNode& node);
/// False when the stream ran short or a number is not finite.
[[nodiscard]] bool readSolidNode(BitStream* stream, SolidNode& node);

/// The nodes of a mesh road or a river in order, with the edits their
/// objects share. An index at or past the count is bad: edits with one
/// change nothing and return false, reads give the stated fallback.
class SolidNodes : public Vector<SolidNode>
{
public:
    /// The zero vector for a bad index.
    Point3F positionAt(std::uint32_t index) const;
    Point3F normalAt(std::uint32_t index) const;
    /// -1 for a bad index.
    float widthAt(std::uint32_t index) const;
    float depthAt(std::uint32_t index) const;
    /// The editor's frame of the node; the identity for a bad index.
    MatrixF transformAt(std::uint32_t index) const;

    bool setPosition(std::uint32_t index, const Point3F& point);
    bool setNormal(std::uint32_t index, const Point3F& normal);
    /// The width (depth) clamped to [lo, hi].
    bool setWidth(std::uint32_t index, float width, float lo, float hi);
    bool setDepth(std::uint32_t index, float depth, float lo, float hi);
    bool setNode(std::uint32_t index, const SolidNode& node);
    bool eraseNode(std::uint32_t index);
    /// Before index, or at the end for an index past the count (-1 too);
    /// returns where it went.
    std::uint32_t insertNode(const SolidNode& node, std::uint32_t index);
    /// Every point from the frame oldToObject leaves it in to newToWorld.
    void moveAll(const MatrixF& oldToObject, const MatrixF& newToWorld);
};

/// The frame at position whose up is normal: forward toward the next point
/// (or from the previous one), right = forward x up. Degenerate directions
/// fall back to a perpendicular of the normal.
void solidNodeFrame(const Point3F* next, const Point3F* previous, const Point3F& position,
                    const Point3F& normal, MatrixF& out);

/// Parses a "Node" field text: exactly eight numbers, all finite and of at
/// most 1e7 (the spline squares them). A bad text logs an error naming
/// owner when it has eight numbers; false leaves out unchanged.
[[nodiscard]] bool parseSolidNode(const char* text, const char* owner, SolidNode& out);
/// How a "Node" line prints its eight numbers: "%g" or six decimals "%f".
enum class SolidNodeFormat
{
    Shortest,
    SixDecimals,
};
/// Writes one "Node" line per node, each indented three spaces per tab
/// stop, then "\r\n".
void writeSolidNodeLines(class Stream& stream, std::uint32_t tabStop, const Vector<SolidNode>& nodes,
                         SolidNodeFormat format);

/// A node list of solid nodes, index-parallel.
struct SolidNodeList : NodeListManager::NodeList
{
    std::uint32_t size() const override { return static_cast<std::uint32_t>(positions.size()); }
    bool appendRange(const NodeList& from, std::uint32_t first, std::uint32_t count) override;
    void gather(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) override;
    void append(const SolidNode& node);
    /// The entry count all four arrays hold.
    std::uint32_t completeEntries() const;

    Vector<Point3F> positions;
    Vector<float> widths;
    Vector<float> depths;
    Vector<Point3F> normals;
};

/// A chunk of a solid node list; the derived class gives the list kind.
class SolidNodeEvent : public NodeListEvent
{
public:
    /// Sending side: the chunk's nodes.
    Vector<SolidNode> mNodes;

protected:
    std::uint32_t chunkNodeCount() const override { return mNodes.size(); }
    void writeNodes(BitStream* stream) const override;
    bool readNodes(BitStream* stream, std::uint32_t count, NodeListManager::NodeList* list) override;
    std::uint32_t nodeBytes() const override { return sizeof(SolidNode); }
};

/// What the node part of a ghost update brought.
enum class SolidNodesRead
{
    /// The nodes came inline and are in the out array.
    Inline,
    /// A list id came; the nodes follow as chunk events.
    ListId,
    /// The update is damaged (the stream's error is set, a warning logged).
    Damaged,
};

/// The node part of a ghost update: inline flag, then the 16-bit count and
/// the nodes, or the id of a list queued on connection as chunk events that
/// makeEvent creates empty.
void packSolidNodes(NetConnection* connection, BitStream* stream, const Vector<SolidNode>& nodes,
                    SolidNodeEvent* (*makeEvent)());
/// Reads what packSolidNodes wrote; owner names the warning's sender.
SolidNodesRead unpackSolidNodes(BitStream* stream, const char* owner, Vector<SolidNode>& nodes,
                                std::uint32_t& listId);

/// A ghost of kind Owner waiting for a List of its nodes; it hands the
/// completed list to the owner's replaceNodesFromList while the owner lives.
template <class List, class Owner>
class SolidNodeListNotify : public NodeListNotify
{
public:
    SolidNodeListNotify(Owner* owner, std::uint32_t id) : NodeListNotify(id), mOwner(owner) {}
    void sendNotification(NodeListManager::NodeList* list) override
    {
        auto* nodes = dynamic_cast<List*>(list);
        if (nodes && mOwner.getPointer())
            mOwner->replaceNodesFromList(*nodes);
    }

    SimObjectPtr<Owner> mOwner;
};

/// Refuses the update (the connection's error) when the connection may not
/// wait for one more list.
void refuseWaitingList(const char* owner);

/// The ghost update's list id: the complete List stored under it goes to
/// the owner at once (another kind of list is dropped); with none stored,
/// a notification waits for it on the connection the update came on.
template <class List, class Owner>
void receiveSolidNodeList(Owner* owner, NetConnection* connection, std::uint32_t id, const char* origin)
{
    if (!gClientNodeListManager)
        return;
    std::unique_ptr<NodeListManager::NodeList> list = gClientNodeListManager->findListById(id);
    if (auto* nodes = dynamic_cast<List*>(list.get()))
        owner->replaceNodesFromList(*nodes);
    else if (!list && !gClientNodeListManager->registerListNotify(
                          std::make_unique<SolidNodeListNotify<List, Owner>>(owner, id), connection))
        refuseWaitingList(origin);
}
