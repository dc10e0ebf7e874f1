// The node-list store of each side, the chunk event's wire form and its
// reassembly, and the "NodeListManager" module.
#include "environment/nodeListManager.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "sim/netConnection.h"

NodeListManager* gClientNodeListManager = nullptr;
NodeListManager* gServerNodeListManager = nullptr;

// ---- NodeListManager ---------------------------------------------------------------

NodeListManager::~NodeListManager()
{
    mNotifies.clear();
    mLists.clear();
}

bool NodeListManager::fitsInline(const BitStream& stream, std::uint32_t count, std::uint32_t nodeSize)
{
    const std::int64_t room = std::int64_t(stream.getWriteByteSize()) - kInlineReserve;
    // The inline count is 16 bits wide.
    return count <= 0xFFFFu && std::int64_t(count) * nodeSize < room;
}

std::unique_ptr<NodeListManager::NodeList> NodeListManager::findListById(std::uint32_t id, bool completeOnly)
{
    for (auto it = mLists.begin(); it != mLists.end(); ++it)
    {
        if ((*it)->id != id)
            continue;
        if (completeOnly && !(*it)->complete)
            return nullptr;
        std::unique_ptr<NodeList> found = std::move(*it);
        mLists.erase(it);
        return found;
    }
    return nullptr;
}

NodeListManager::NodeList* NodeListManager::peekList(std::uint32_t id) const
{
    for (const auto& list : mLists)
        if (list->id == id)
            return list.get();
    return nullptr;
}

void NodeListManager::addNodeList(std::unique_ptr<NodeList> list)
{
    if (!list)
        return;
    if (list->complete && dispatchListNotify(list.get()))
        return;
    mLists.push_back(std::move(list));
}

void NodeListManager::registerListNotify(std::unique_ptr<NodeListNotify> notify)
{
    if (notify)
        mNotifies.push_back(std::move(notify));
}

bool NodeListManager::dispatchListNotify(NodeList* list)
{
    if (!list)
        return false;
    for (auto it = mNotifies.begin(); it != mNotifies.end(); ++it)
    {
        if ((*it)->mId != list->id)
            continue;
        // Out of the store before it runs: the object it calls may register
        // a notification of its own.
        std::unique_ptr<NodeListNotify> notify = std::move(*it);
        mNotifies.erase(it);
        notify->sendNotification(list);
        return true;
    }
    return false;
}

void queueNodeListEvent(NetConnection* connection, NodeListEvent* event)
{
    if (connection)
    {
        (void)connection->queueNetEvent(event);
        return;
    }
    event->addRef();
    event->release();
}

// ---- NodeListEvent -----------------------------------------------------------------

ConcreteClassRep<NodeListEvent> NodeListEvent::sClassRep("NodeListEvent", "TypeNodeListEvent", nullptr, "",
                                                         nullptr, AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetEventKind, NetEvent::DirAny);

const EngineTypeInfo* NodeListEvent::staticGetType()
{
    static EngineClassTypeInfo<NodeListEvent, _Private::_ConcreteClassBase<NodeListEvent>> sType(
        "NodeListEvent", &EngineExportScope::root(),
        "@brief Base class for events used by node editors, like River\n\nEditor use only.\n\n@internal",
        NetEvent::staticGetType());
    return &sType;
}

const EngineTypeInfo* NodeListEvent::getType() const
{
    return staticGetType();
}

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
    if (mLocalListStart > mTotalNodes || count > mTotalNodes - mLocalListStart)
        return "chunk lies past the list's end";
    return nullptr;
}

void NodeListEvent::unpack(NetConnection*, BitStream* stream)
{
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
    if (NodeListManager::NodeList* stored = gClientNodeListManager->peekList(mId);
        stored && stored->totalNodes != mTotalNodes)
    {
        Con::warnLine("NodeListEvent::process - chunk of list %u dropped: %u nodes in all where earlier "
                      "chunks said %u",
                      mId, mTotalNodes, stored->totalNodes);
        mNodeList.reset();
        return;
    }
    mergeLists(gClientNodeListManager->findListById(mId, false));
    gClientNodeListManager->addNodeList(std::move(mNodeList));
}

void NodeListEvent::markReceived(NodeListManager::NodeList* list) const
{
    if (list->received.size() != mTotalNodes)
        list->received.assign(mTotalNodes, false);
    std::uint32_t fresh = 0;
    for (std::uint32_t i = mLocalListStart; i < mLocalListStart + mChunkCount && i < mTotalNodes; ++i)
    {
        if (list->received[i])
            continue;
        list->received[i] = true;
        ++fresh;
    }
    list->receivedCount += fresh;
    // A repeated chunk adds nothing, so a list with holes never completes.
    if (list->receivedCount >= mTotalNodes)
        list->complete = true;
}

void NodeListEvent::mergeLists(std::unique_ptr<NodeListManager::NodeList> previous)
{
    if (!mNodeList)
        return;
    if (!previous)
    {
        padListToSize();
        if (!mNodeList->complete)
        {
            mNodeList->receivedCount = 0;
            markReceived(mNodeList.get());
        }
        return;
    }
    // A whole list in one chunk stands for itself.
    if (mNodeList->complete)
        return;
    if (previous->size() < mLocalListStart + mChunkCount)
    {
        mNodeList = std::move(previous);
        return;
    }
    copyIntoList(previous.get());
    if (!previous->complete)
        markReceived(previous.get());
    mNodeList = std::move(previous);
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
