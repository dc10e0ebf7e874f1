// The node-list store of each side, the chunk event's wire form and its
// reassembly, and the "NodeListManager" module.
#include "environment/nodeListManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "core/stream/stream.h"
#include "math/mathUtils.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

// Both pointers are null before the module starts and after it shuts down, so users test them
// first.
NodeListManager* gClientNodeListManager = nullptr;
NodeListManager* gServerNodeListManager = nullptr;

// ---- NodeListManager ---------------------------------------------------------------

NodeListManager::NodeListManager(bool isServer) : mIsServer(isServer)
{
    // Only the client store takes in lists from connections, so only it has to hear when one goes.
    // The destructor repeats the condition to undo exactly this subscription.
    if (!mIsServer)
        NetConnection::removedSignal().subscribe(
            Delegate<void(NetConnection*)>::fromMethod<&NodeListManager::onConnectionRemoved>(this));
}

NodeListManager::~NodeListManager()
{
    // Unsubscribed first, so the signal cannot call into a store that is being torn down.
    if (!mIsServer)
        NetConnection::removedSignal().removeDelegate(
            Delegate<void(NetConnection*)>::fromMethod<&NodeListManager::onConnectionRemoved>(this));
    mNotifies.clear();
    mLists.clear();
}

bool NodeListManager::fitsInline(const BitStream& stream, std::uint32_t count, std::uint32_t nodeSize)
{
    // Signed arithmetic lets the room go negative when less than the reserve is left, and then
    // nothing fits. A hundred nodes of 32 bytes need 3200, so the room must be at least 3201.
    const std::int64_t room = std::int64_t(stream.getWriteByteSize()) - kInlineReserve;
    // The inline count is 16 bits wide.
    return count <= 0xFFFFu && std::int64_t(count) * nodeSize < room;
}

std::unique_ptr<NodeListManager::NodeList> NodeListManager::findListById(std::uint32_t id)
{
    // A complete list leaves the store and belongs to the caller. An incomplete one stays, and the
    // null result is the same as for an unknown id; peekList tells the two apart.
    for (auto it = mLists.begin(); it != mLists.end(); ++it)
    {
        if (it->nodes->id != id)
            continue;
        if (!it->nodes->complete)
            return nullptr;
        std::unique_ptr<NodeList> found = std::move(it->nodes);
        mLists.erase(it);
        return found;
    }
    return nullptr;
}

// Unlike findListById this also returns a list still being received. The store keeps ownership, so
// the pointer lasts only until the list is taken, replaced or dropped.
NodeListManager::NodeList* NodeListManager::peekList(std::uint32_t id) const
{
    for (const Transfer& transfer : mLists)
        if (transfer.nodes->id == id)
            return transfer.nodes.get();
    return nullptr;
}

std::uint32_t NodeListManager::getStoredNodeCount() const
{
    std::uint32_t count = 0;
    for (const Transfer& transfer : mLists)
        count += transfer.nodes->size();
    return count;
}

// Gives the number of lists first and the number of nodes second. Complete lists that nobody has
// collected yet count too, so they use up the sender's allowance in addChunk.
std::pair<std::uint32_t, std::uint32_t> NodeListManager::heldBy(const void* source) const
{
    std::pair<std::uint32_t, std::uint32_t> held{0, 0};
    for (const Transfer& transfer : mLists)
        if (transfer.source == source)
        {
            ++held.first;
            held.second += transfer.nodes->size();
        }
    return held;
}

// Unsigned subtraction gives the age even across the wrap: touched at 0xFFFFFF00 and asked at
// 0x100 is 0x200, or 512 ms. Complete lists left uncollected go the same way.
void NodeListManager::dropIdleLists(std::uint32_t now)
{
    // Differences only: the clock wraps.
    std::erase_if(mLists, [now](const Transfer& transfer) { return now - transfer.touchedMs > kListIdleMs; });
}

std::vector<std::pair<std::uint32_t, std::uint32_t>>
NodeListManager::missingRuns(const Transfer& transfer, std::uint32_t start, std::uint32_t count)
{
    // Returns the parts of the chunk not yet received, as start and count. With 0 to 9 and 20 to
    // 29 present, a chunk of 20 nodes from 5 moves at to 10, then finds the gap of 10 nodes before
    // 20, and the result is the one pair (10, 10).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> missing;
    const std::uint32_t end = start + count;
    std::uint32_t at = start;
    // The received runs never overlap, so the one before start is the only
    // earlier one that can reach into the chunk.
    auto run = transfer.runs.upper_bound(start);
    // upper_bound gives the first run that starts after the chunk's start; stepping back one
    // reaches the run that may cover it.
    if (run != transfer.runs.begin())
        --run;
    for (; run != transfer.runs.end() && at < end; ++run)
    {
        const std::uint32_t runStart = run->first;
        const std::uint32_t runEnd = run->first + run->second.first;
        if (runEnd <= at)
            continue;
        if (runStart >= end)
            break;
        if (runStart > at)
            missing.emplace_back(at, runStart - at);
        at = std::max(at, runEnd);
    }
    if (at < end)
        missing.emplace_back(at, end - at);
    return missing;
}

// Nodes are stored in order of arrival, while runs maps each list index to its count and its place
// in that storage. Only OverCap is turned into a connection error by NodeListEvent::process;
// Dropped loses this chunk and keeps what was there.
NodeListManager::ChunkResult NodeListManager::addChunk(const void* source, std::unique_ptr<NodeList> chunk,
                                                       std::uint32_t start)
{
    if (!chunk)
        return ChunkResult::Dropped;
    const std::uint32_t now = Platform::getRealMilliseconds();
    // Stale lists go before the limits are checked, so they do not count against a source that is
    // still sending.
    dropIdleLists(now);

    auto it = std::find_if(mLists.begin(), mLists.end(),
                           [&](const Transfer& transfer) { return transfer.nodes->id == chunk->id; });
    // A whole list in one chunk stands for itself, whatever came before it.
    if (chunk->complete && start == 0 && it != mLists.end())
    {
        // With the iterator set to the end, the chunk goes through the new-list path below, limits
        // included.
        mLists.erase(it);
        it = mLists.end();
    }
    // Completion is judged by comparing the received count with this total, so chunks that
    // disagree on it cannot be joined.
    if (it != mLists.end() && it->nodes->totalNodes != chunk->totalNodes)
    {
        Con::warnLine("NodeListEvent::process - chunk of list %u dropped: %u nodes in all where earlier "
                      "chunks said %u",
                      chunk->id, chunk->totalNodes, it->nodes->totalNodes);
        return ChunkResult::Dropped;
    }

    // A complete list waits for its update; a repeated chunk adds nothing.
    if (it != mLists.end() && it->nodes->complete)
        return ChunkResult::Taken;

    const std::pair<std::uint32_t, std::uint32_t> held = heldBy(source);
    if (it == mLists.end())
    {
        if (held.first >= kMaxPendingLists)
            return ChunkResult::OverCap;
        if (held.second + chunk->size() > kMaxPendingNodes)
            return ChunkResult::OverCap;
        Transfer transfer;
        transfer.source = source;
        transfer.touchedMs = now;
        // The first chunk's own list becomes the store for the transfer, so its run starts at
        // offset 0 whatever its list index is. An empty chunk records no run.
        transfer.nodes = std::move(chunk);
        NodeList& nodes = *transfer.nodes;
        if (nodes.size() > 0)
            transfer.runs.emplace(start, std::make_pair(nodes.size(), 0u));
        nodes.receivedCount = nodes.size();
        mLists.push_back(std::move(transfer));
        it = std::prev(mLists.end());
    }
    else
    {
        NodeList& nodes = *it->nodes;
        // Only the gaps are copied and counted. A chunk that overlaps earlier ones thus adds each
        // index once, which keeps receivedCount exact.
        const auto missing = missingRuns(*it, start, chunk->size());
        std::uint32_t fresh = 0;
        for (const auto& part : missing)
            fresh += part.second;
        if (held.second + fresh > kMaxPendingNodes)
            return ChunkResult::OverCap;
        for (const auto& [at, count] : missing)
        {
            // The run remembers where its nodes land in the storage, since chunks may come in any
            // order; at - start is the same place counted within the chunk.
            const std::uint32_t offset = nodes.size();
            if (!nodes.appendRange(*chunk, at - start, count))
            {
                Con::warnLine("NodeListEvent::process - chunk of list %u dropped: earlier chunks were of "
                              "another road kind",
                              nodes.id);
                return ChunkResult::Dropped;
            }
            it->runs.emplace(at, std::make_pair(count, offset));
        }
        nodes.receivedCount += fresh;
        it->touchedMs = now;
    }

    NodeList& nodes = *it->nodes;
    if (!nodes.complete && nodes.receivedCount >= nodes.totalNodes)
    {
        // Every index has come exactly once: the runs in order are the list.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
        // The map is sorted by list index, and gather wants storage offset and count. If nodes 50
        // to 99 came before 0 to 49, the runs turn into (50, 50) and then (0, 50).
        order.reserve(it->runs.size());
        for (const auto& [at, run] : it->runs)
            order.emplace_back(run.second, run.first);
        nodes.gather(order);
        nodes.complete = true;
        it->runs.clear();
    }
    // When a notification was waiting, it has had the list and the store lets it go. Otherwise the
    // list stays until findListById takes it or it goes idle.
    if (nodes.complete && dispatchListNotify(&nodes))
        mLists.erase(it);
    return ChunkResult::Taken;
}

bool NodeListManager::registerListNotify(std::unique_ptr<NodeListNotify> notify, const void* source)
{
    // No notification means nothing to store, which counts as success. False means the source
    // already has its full number waiting, and the one passed in is destroyed.
    if (!notify)
        return true;
    std::uint32_t& waiting = mWaitingPerSource[source];
    if (waiting >= kMaxWaitingNotifies)
        return false;
    ++waiting;
    const std::uint32_t id = notify->mId;
    mNotifies.emplace(id, Waiting{std::move(notify), source});
    return true;
}

// Runs one notification for the list's id and tells whether there was one. After true, addChunk
// erases the list, so the notified object must not keep the pointer.
bool NodeListManager::dispatchListNotify(NodeList* list)
{
    if (!list)
        return false;
    const auto it = mNotifies.find(list->id);
    if (it == mNotifies.end())
        return false;
    // Out of the store before it runs: the object it calls may register
    // a notification of its own.
    std::unique_ptr<NodeListNotify> notify = std::move(it->second.notify);
    // The per-source count falls together with the entry, and a source with none left is removed
    // so that the map does not collect finished connections.
    if (auto count = mWaitingPerSource.find(it->second.source);
        count != mWaitingPerSource.end() && --count->second == 0)
        mWaitingPerSource.erase(count);
    mNotifies.erase(it);
    notify->sendNotification(list);
    return true;
}

void NodeListManager::onConnectionEnded(const void* source)
{
    // The source is compared only as an address. All three containers must forget it, because a
    // later connection may get the same address and would inherit the lists and counts.
    std::erase_if(mLists, [source](const Transfer& transfer) { return transfer.source == source; });
    std::erase_if(mNotifies, [source](const auto& entry) { return entry.second.source == source; });
    mWaitingPerSource.erase(source);
}

void refuseWaitingList(const char* owner)
{
    NetConnection::setLastErrorText("Invalid packet. (%s - too many node lists awaited)", owner);
}

void queueNodeListEvent(NetConnection* connection, NodeListEvent* event)
{
    if (connection)
    {
        (void)connection->queueNetEvent(event);
        return;
    }
    // With no connection to hand the event to, raising and dropping its count once lets an event
    // that nobody else holds be freed.
    event->addRef();
    event->release();
}

// ---- NodeListEvent -----------------------------------------------------------------

ConcreteClassRep<NodeListEvent> NodeListEvent::sClassRep("NodeListEvent", "TypeNodeListEvent", nullptr, "",
                                                         nullptr, AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetEventKind, NetEvent::DirAny);

const EngineTypeInfo* NodeListEvent::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<NodeListEvent, _Private::_ConcreteClassBase<NodeListEvent>>>
        sType(
            "NodeListEvent", &EngineExportScope::root(),
            "@brief Base class for events used by node editors, like River\n\nEditor use only.\n\n@internal",
            NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* NodeListEvent::getType() const
{
    return staticGetType();
}

// unpack reads these fields in the same order and width. The node count has 16 bits, so a chunk
// must stay within 65535 nodes.
void NodeListEvent::write(NetConnection*, BitStream* stream)
{
    stream->write(mId);
    stream->write(mTotalNodes);
    stream->write(mLocalListStart);
    stream->writeInt(std::int32_t(chunkNodeCount()), 16);
    writeNodes(stream);
}

const char* NodeListEvent::checkChunk(std::uint32_t count) const
{
    if (mTotalNodes > kMaxTotalNodes)
        return "too many nodes in the list";
    if (count > kChunkNodes)
        return "too many nodes in the chunk";
    // The start is checked first, so the subtraction cannot wrap, and a sum that could overflow is
    // avoided. With 100 nodes in all and start 90, a count of 10 passes and 11 is refused.
    if (mLocalListStart > mTotalNodes || count > mTotalNodes - mLocalListStart)
        return "chunk lies past the list's end";
    return nullptr;
}

void NodeListEvent::unpack(NetConnection*, BitStream* stream)
{
    // The member is filled only on the last line, so every early return leaves it null and process
    // then does nothing.
    mNodeList.reset();
    (void)stream->read(&mId);
    (void)stream->read(&mTotalNodes);
    (void)stream->read(&mLocalListStart);
    mChunkCount = std::uint32_t(stream->readInt(16));
    if (stream->hasError())
    {
        Con::warnLine("NodeListEvent::unpack - truncated chunk dropped");
        return;
    }
    if (const char* reason = checkChunk(mChunkCount))
    {
        Con::warnLine("NodeListEvent::unpack - chunk of list %u dropped: %s (start %u, %u of %u nodes)", mId,
                      reason, mLocalListStart, mChunkCount, mTotalNodes);
        return;
    }
    // The claimed count is held against the bytes really left before a list is created or a node
    // read. A negative remainder counts as none.
    if (std::int64_t(mChunkCount) * nodeBytes() > std::int64_t(std::max(stream->getReadByteSize(), 0)))
    {
        Con::warnLine("NodeListEvent::unpack - chunk of list %u dropped: truncated nodes", mId);
        return;
    }
    std::unique_ptr<NodeListManager::NodeList> list = createList();
    if (!list)
        return;
    list->id = mId;
    list->totalNodes = mTotalNodes;
    if (!readNodes(stream, mChunkCount, list.get()) || stream->hasError())
    {
        Con::warnLine("NodeListEvent::unpack - chunk of list %u dropped: truncated nodes", mId);
        return;
    }
    list->receivedCount = mChunkCount;
    // True only when this one chunk carries the whole list; addChunk then has no runs to put in
    // order.
    list->complete = list->size() >= mTotalNodes;
    mNodeList = std::move(list);
}

void NodeListEvent::process(NetConnection* connection)
{
    if (!mNodeList)
        return;
    // Node lists travel from a server to its clients only: a client must not
    // fill the store of the server's own process.
    if (!connection || !connection->isConnectionToServer() || !gClientNodeListManager)
    {
        Con::warnLine("NodeListEvent::process - chunk of list %u dropped: not sent by a server", mId);
        mNodeList.reset();
        return;
    }
    // The list passes to the store whatever the result, so a refused chunk is freed there.
    if (gClientNodeListManager->addChunk(connection, std::move(mNodeList), mLocalListStart) ==
        NodeListManager::ChunkResult::OverCap)
        NetConnection::setLastErrorText("Invalid packet. (NodeListEvent - more node lists pending than a "
                                        "connection may hold)");
    mNodeList.reset();
}

ENGINE_EXPORT_STATIC_GET_TYPE(NodeListEvent);

// ---- Module ------------------------------------------------------------------------

namespace _NodeListManager
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "NodeListManager"; }
    void initialize() override
    {
        gClientNodeListManager = new NodeListManager(false);
        gServerNodeListManager = new NodeListManager(true);
    }
    void shutdown() override
    {
        delete gClientNodeListManager;
        gClientNodeListManager = nullptr;
        delete gServerNodeListManager;
        gServerNodeListManager = nullptr;
    }
} gModuleInst;
} // namespace _NodeListManager

// ---- Solid nodes ---------------------------------------------------------------------

void writeSolidNode(BitStream* stream, const SolidNode& node)
{
    for (float v : {node.point.x, node.point.y, node.point.z, node.width, node.depth, node.normal.x,
                    node.normal.y, node.normal.z})
        stream->write(v);
}

bool readSolidNode(BitStream* stream, SolidNode& node)
{
    // The order matches writeSolidNode. Reading stops at the first missing or non-finite value, so
    // after false the node may be half filled and the callers discard it.
    float* fields[8] = {&node.point.x, &node.point.y,  &node.point.z,  &node.width,
                        &node.depth,   &node.normal.x, &node.normal.y, &node.normal.z};
    for (float* field : fields)
        if (!stream->read(field) || !std::isfinite(*field))
            return false;
    return true;
}

bool parseSolidNode(const char* text, const char* owner, SolidNode& out)
{
    // Node values beyond this size are refused: the spline squares them.
    constexpr float kMaxNodeValue = 1.0e7f;
    float v[8];
    // All eight numbers must parse: seven give false without a message, while an out-of-range
    // value is reported. Text after the eighth number is ignored, and out is written only on
    // success.
    if (!text || std::sscanf(text, "%f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                             &v[7]) != 8)
        return false;
    for (float value : v)
        if (!std::isfinite(value) || std::fabs(value) > kMaxNodeValue)
        {
            Con::errorLine("%s - bad node \"%s\": eight finite numbers of at most %g expected", owner, text,
                           double(kMaxNodeValue));
            return false;
        }
    out.point = Point3F(v[0], v[1], v[2]);
    out.width = v[3];
    out.depth = v[4];
    out.normal = Point3F(v[5], v[6], v[7]);
    return true;
}

void writeSolidNodeLines(Stream& stream, std::uint32_t tabStop, const Vector<SolidNode>& nodes,
                         SolidNodeFormat format)
{
    char line[1024];
    for (const SolidNode& node : nodes)
    {
        for (std::uint32_t i = 0; i < tabStop; ++i)
            (void)stream.write(3, "   ");
        const double v[8] = {node.point.x, node.point.y,  node.point.z,  node.width,
                             node.depth,   node.normal.x, node.normal.y, node.normal.z};
        // The two formats differ in what they print for the same node: 0.5 becomes 0.5 with the
        // shortest form and 0.500000 with the other.
        const int length = format == SolidNodeFormat::Shortest
                               ? std::snprintf(line, sizeof(line), "Node = \"%g %g %g %g %g %g %g %g\";",
                                               v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
                               : std::snprintf(line, sizeof(line), "Node = \"%f %f %f %f %f %f %f %f\";",
                                               v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        // snprintf returns the length it wanted, which may exceed the buffer, so the write is held
        // to the characters really stored.
        if (length > 0)
            (void)stream.write(std::uint32_t(std::min<int>(length, int(sizeof(line)) - 1)), line);
        (void)stream.write(2, "\r\n");
    }
}

void SolidNodeList::append(const SolidNode& node)
{
    // The four vectors run in parallel: entry i of each belongs to node i, so they have to grow
    // together.
    positions.push_back(node.point);
    widths.push_back(node.width);
    depths.push_back(node.depth);
    normals.push_back(node.normal);
}

bool SolidNodeList::appendRange(const NodeList& from, std::uint32_t first, std::uint32_t count)
{
    const auto* other = dynamic_cast<const SolidNodeList*>(&from);
    // Both the type and the range are checked before the first append, so a false result leaves
    // this list as it was.
    if (!other || first + count > other->completeEntries())
        return false;
    for (std::uint32_t i = first; i < first + count; ++i)
        append({other->positions[i], other->widths[i], other->depths[i], other->normals[i]});
    return true;
}

void SolidNodeList::gather(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs)
{
    // Each run is a storage offset and a count. The result is built aside because source and
    // target would overlap, and only the four vectors are moved back, so the id and the totals
    // stay.
    SolidNodeList ordered;
    for (const auto& [first, count] : runs)
        (void)ordered.appendRange(*this, first, count);
    positions = std::move(ordered.positions);
    widths = std::move(ordered.widths);
    depths = std::move(ordered.depths);
    normals = std::move(ordered.normals);
}

std::uint32_t SolidNodeList::completeEntries() const
{
    // The shortest vector decides, so an index below this number is valid in all four.
    return std::min({positions.size(), widths.size(), depths.size(), normals.size()});
}

void SolidNodeEvent::writeNodes(BitStream* stream) const
{
    for (const SolidNode& node : mNodes)
        writeSolidNode(stream, node);
}

bool SolidNodeEvent::readNodes(BitStream* stream, std::uint32_t count, NodeListManager::NodeList* list)
{
    // The cast has no check: the list must come from this event's own createList, as it does in
    // NodeListEvent::unpack.
    auto* nodes = static_cast<SolidNodeList*>(list);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SolidNode node;
        if (!readSolidNode(stream, node))
            return false;
        nodes->append(node);
    }
    return true;
}

void packSolidNodes(NetConnection* connection, BitStream* stream, const Vector<SolidNode>& nodes,
                    SolidNodeEvent* (*makeEvent)())
{
    const std::uint32_t count = nodes.size();
    // The flag tells the reader which form follows: a 16-bit count with the nodes, or only a list
    // id while the nodes travel in separate events.
    if (stream->writeFlag(NodeListManager::fitsInline(*stream, count, sizeof(SolidNode))))
    {
        stream->writeInt(std::int32_t(count), 16);
        for (const SolidNode& node : nodes)
            writeSolidNode(stream, node);
        return;
    }
    const std::uint32_t id = gServerNodeListManager ? gServerNodeListManager->nextListId() : 0;
    queueNodeListEvents(connection, id, count,
                        [&](std::uint32_t start, std::uint32_t n)
                        {
                            SolidNodeEvent* event = makeEvent();
                            // Each event gets its own copy of its part, so it does not depend on
                            // the node array after this call.
                            for (std::uint32_t i = start; i < start + n; ++i)
                                event->mNodes.push_back(nodes[i]);
                            return event;
                        });
    stream->write(id);
}

SolidNodesRead unpackSolidNodes(BitStream* stream, const char* owner, Vector<SolidNode>& nodes,
                                std::uint32_t& listId)
{
    if (!stream->readFlag())
    {
        if (!stream->read(&listId))
            return SolidNodesRead::Damaged;
        return SolidNodesRead::ListId;
    }
    const auto count = std::uint32_t(stream->readInt(16));
    // A 16-bit count can claim 65535 nodes, about 2 MB at 32 bytes each, so it is compared with
    // the bytes left before the vector is sized.
    if (std::int64_t(count) * std::int64_t(sizeof(SolidNode)) >
        std::int64_t(std::max(stream->getReadByteSize(), 0)))
    {
        Con::warnLine("%s - %u nodes are more than the update holds", owner, count);
        stream->setError();
        return SolidNodesRead::Damaged;
    }
    Vector<SolidNode> read;
    read.setSize(count);
    for (SolidNode& node : read)
        if (!readSolidNode(stream, node))
        {
            Con::warnLine("%s - a node is short or not finite; the update is dropped", owner);
            stream->setError();
            return SolidNodesRead::Damaged;
        }
    // The caller's nodes are replaced only after the last one has been read, so a damaged update
    // leaves the old nodes whole.
    nodes = read;
    return SolidNodesRead::Inline;
}

// ---- Node arrays and server sets --------------------------------------------------------

Point3F SolidNodes::positionAt(std::uint32_t index) const
{
    return index < size() ? (*this)[index].point : Point3F(0.0f, 0.0f, 0.0f);
}

Point3F SolidNodes::normalAt(std::uint32_t index) const
{
    return index < size() ? (*this)[index].normal : Point3F(0.0f, 0.0f, 0.0f);
}

float SolidNodes::widthAt(std::uint32_t index) const
{
    // An index past the end gives -1 here and in depthAt, where the position and the normal give
    // zero vectors.
    return index < size() ? (*this)[index].width : -1.0f;
}

float SolidNodes::depthAt(std::uint32_t index) const
{
    return index < size() ? (*this)[index].depth : -1.0f;
}

MatrixF SolidNodes::transformAt(std::uint32_t index) const
{
    MatrixF out(true);
    // An index past the end gives the identity. Otherwise the neighbours are chosen as in
    // MeshRoad::getSliceTransform, so nodes and slices get their frames by the same rule.
    if (index >= size())
        return out;
    const Point3F* next = index + 1 < size() ? &(*this)[index + 1].point : nullptr;
    const Point3F* previous = index > 0 ? &(*this)[index - 1].point : nullptr;
    solidNodeFrame(next, previous, (*this)[index].point, (*this)[index].normal, out);
    return out;
}

bool SolidNodes::setPosition(std::uint32_t index, const Point3F& point)
{
    if (index >= size())
        return false;
    (*this)[index].point = point;
    return true;
}

bool SolidNodes::setNormal(std::uint32_t index, const Point3F& normal)
{
    if (index >= size())
        return false;
    (*this)[index].normal = normal;
    return true;
}

bool SolidNodes::setWidth(std::uint32_t index, float width, float lo, float hi)
{
    // The limits come from the caller and std::clamp needs lo <= hi. With limits 1 and 50, a width
    // of 60 is stored as 50.
    if (index >= size())
        return false;
    (*this)[index].width = std::clamp(width, lo, hi);
    return true;
}

bool SolidNodes::setDepth(std::uint32_t index, float depth, float lo, float hi)
{
    if (index >= size())
        return false;
    (*this)[index].depth = std::clamp(depth, lo, hi);
    return true;
}

bool SolidNodes::setNode(std::uint32_t index, const SolidNode& node)
{
    if (index >= size())
        return false;
    (*this)[index] = node;
    return true;
}

bool SolidNodes::eraseNode(std::uint32_t index)
{
    if (index >= size())
        return false;
    erase(index);
    return true;
}

std::uint32_t SolidNodes::insertNode(const SolidNode& node, std::uint32_t index)
{
    // An index past the end appends, and the return value is the place really used: index 9 in a
    // list of 3 gives 3.
    const std::uint32_t at = index < size() ? index : size();
    insert(at, node);
    return at;
}

void SolidNodes::moveAll(const MatrixF& oldToObject, const MatrixF& newToWorld)
{
    for (SolidNode& node : *this)
    {
        // The point goes into the old object space and out through the new transform. With the old
        // origin at x = 10 and the new one at 20, a node at 12 becomes 2 and then 22. Normals,
        // widths and depths are not changed.
        Point3F local = node.point;
        oldToObject.mulP(local);
        newToWorld.mulP(local, node.point);
    }
}

namespace
{
bool solidNodeNearZero(const Point3F& v)
{
    return v.x * v.x <= 1e-4f && v.y * v.y <= 1e-4f && v.z * v.z <= 1e-4f;
}
} // namespace

void solidNodeFrame(const Point3F* next, const Point3F* previous, const Point3F& position,
                    const Point3F& normal, MatrixF& out)
{
    // The direction points to the next node, or from the previous one at the end of the road. A
    // lone node has neither and takes any direction square to its normal.
    Point3F f(0.0f, 1.0f, 0.0f);
    if (next)
        f = *next - position;
    else if (previous)
        f = position - *previous;
    else
        f = MathUtils::perpendicularVector(normal);
    if (std::sqrt(f.lenSquared()) > 1e-4f)
        f.normalize();
    // Two nodes in the same place give no direction, so one is made up from the normal.
    if (solidNodeNearZero(f))
        f = MathUtils::perpendicularVector(normal);
    const float d = mDot(f, normal);
    // For a unit normal this means within about 26 degrees of its line, where the cross product
    // gets short and the right axis unsteady, as on a road that climbs almost straight up.
    if (d < -0.9f || d > 0.9f)
        f = MathUtils::perpendicularVector(normal);
    Point3F r = mCross(f, normal);
    if (solidNodeNearZero(r))
        r = MathUtils::perpendicularVector(f);
    r.normalize();
    // Forward is rebuilt square to the normal, so the slope leaves it. Forward (0, 0.6, 0.8) with
    // normal (0, 0, 1) gives right (1, 0, 0) and forward (0, 1, 0).
    f = mCross(normal, r);
    f.normalize();
    out.setColumn(0, r);
    out.setColumn(1, f);
    // The normal goes in as given, so the frame has unit axes only if the caller passes a unit
    // normal, as buildGeometry does.
    out.setColumn(2, normal);
    out.setPosition(position);
}

SimSet* heldServerSet(WeakRefPtr<SimSet>& held, const char* name)
{
    // The weak reference does not keep the set alive. Once the set is deleted elsewhere this
    // yields null, and the next call makes a new one.
    if (SimSet* set = held.getPointer())
        return set;
    auto* set = new SimSet();
    // A set that could not be registered is deleted and held stays empty, so a later call tries
    // again.
    if (!set->addToSim(name))
    {
        delete set;
        return nullptr;
    }
    if (SimGroup* root = Sim::getRootGroup())
        root->addObject(set);
    held = set;
    return set;
}
