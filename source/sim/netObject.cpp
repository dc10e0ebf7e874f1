// NetObject: dirty bits, the process-wide dirty list, scope flags and the
// script interface of ghostable objects.
#include "sim/netObject.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kNetObjectDoc = "@brief Superclass for all ghostable networked objects.\n\n"
                                      "@ingroup Networking\n";
std::int32_t gTypeNetObjectRefId = -1;
SimObjectRefConsoleBaseType<NetObject> gTypeNetObjectRef(&gTypeNetObjectRefId, "TypeNetObjectRef");

// The result is null both when no object of that name is found and when the object found is no
// SimSet, so callers test it before use.
SimSet* netObjectNamedSet(const char* name)
{
    return dynamic_cast<SimSet*>(Sim::lookupObject(name));
}
} // namespace

ConcreteClassRep<NetObject> NetObject::sClassRep("NetObject", "TypeNetObject", &SimObject::sClassRep, "",
                                                 kNetObjectDoc);

// Head of a doubly linked list threaded through the objects themselves. An object is linked
// exactly while its mDirtyMaskBits is non-zero; marking, clearing, flushing and destruction all
// keep that rule.
NetObject* NetObject::smHead = nullptr;

const EngineTypeInfo* NetObject::staticGetType()
{
    // Built on the first call. The parent's type is fetched as a constructor argument, so it
    // exists before this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<NetObject, _Private::_ConcreteClassBase<NetObject>>> sType(
        "NetObject", &EngineExportScope::root(), kNetObjectDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* NetObject::getType() const
{
    return staticGetType();
}

NetObject::NetObject() = default;

NetObject::~NetObject()
{
    // Non-zero bits mean the object is still linked; left there, its neighbours or smHead would
    // point at freed memory.
    if (mDirtyMaskBits)
        unlinkDirty();
}

String NetObject::describeClass() const
{
    return String::format("%s|net: %s", Parent::describeClass().c_str(),
                          isClientObject() ? "client" : "server");
}

bool NetObject::onAdd()
{
    // The flag alone puts the object in no set and on no connection. An object that got the flag
    // before it was added is enrolled here.
    if (mNetFlags & ScopeAlways)
        setScopeAlways();
    return Parent::onAdd();
}

void NetObject::onRemove()
{
    // The head is read afresh each round because dropping a record takes it off this object's
    // list; a saved next pointer could go stale.
    while (mFirstObjectRef)
        mFirstObjectRef->connection->dropGhostRecord(mFirstObjectRef);
    // A ghost deleted by anything but its connection must not stay in the
    // connection's slot, where a later deletion entry would free it again.
    if (isClientObject() && mNetIndex >= 0)
    {
        if (NetConnection* owner = dynamic_cast<NetConnection*>(getGroup()))
        {
            // The slot is emptied only if it still holds this object, so a different ghost that
            // has taken the index stays untouched.
            if (owner->mLocalGhosts && owner->mLocalGhosts[mNetIndex] == this)
                owner->mLocalGhosts[mNetIndex] = nullptr;
        }
    }
    Parent::onRemove();
}

// ---- Dirty bits ------------------------------------------------------------

void NetObject::unlinkDirty()
{
    // An object without a predecessor is either the head or not linked at all. Testing smHead
    // tells the two apart, so unlinking an unlinked object changes nothing.
    if (mPrevDirtyList)
        mPrevDirtyList->mNextDirtyList = mNextDirtyList;
    else if (smHead == this)
        smHead = mNextDirtyList;
    if (mNextDirtyList)
        mNextDirtyList->mPrevDirtyList = mPrevDirtyList;
    mPrevDirtyList = nullptr;
    mNextDirtyList = nullptr;
}

// Only the step from no bits to some bits links the object; linking it twice would corrupt the
// list. Marking 4 links it at the head, and marking 1 afterwards only makes the mask 5. The ghost
// records see nothing of this until flushDirtyList runs.
void NetObject::markDirtyBits(std::uint32_t bits)
{
    if (mDirtyMaskBits == 0 && bits != 0)
    {
        mNextDirtyList = smHead;
        mPrevDirtyList = nullptr;
        if (smHead)
            smHead->mPrevDirtyList = this;
        smHead = this;
    }
    mDirtyMaskBits |= bits;
}

// Takes the bits back from both places they can wait in: the object's own mask, not yet flushed,
// and the update mask of each connection's record.
void NetObject::clearDirtyBits(std::uint32_t bits)
{
    if (isDeleted())
        return;
    if (mDirtyMaskBits)
    {
        mDirtyMaskBits &= ~bits;
        if (!mDirtyMaskBits)
            unlinkDirty();
    }
    for (GhostRecord* record = mFirstObjectRef; record; record = record->nextObjectRecord)
    {
        // A record left with nothing to send leaves the update region, also
        // when the cleared bits are more than it had.
        if (record->updateMask && (record->updateMask & ~bits) == 0)
        {
            // With an update mask of 6, clearing 7 leaves nothing and the record comes here, while
            // clearing 2 leaves 4 and takes the other branch. A mask that is already 0 also goes
            // there, so a record is not pushed to zero twice.
            record->updateMask = 0;
            record->connection->ghostPushToZero(record);
        }
        else
        {
            record->updateMask &= ~bits;
        }
    }
}

// Hands the bits gathered since the last flush to the records of every connection that ghosts the
// object, and empties the list.
void NetObject::flushDirtyList()
{
    NetObject* walk = smHead;
    while (walk)
    {
        // The successor must be read before the links are reset below. Mask and links are reset
        // together, so that the next markDirtyBits links the object again.
        NetObject* next = walk->mNextDirtyList;
        const std::uint32_t mask = walk->mDirtyMaskBits;
        walk->mDirtyMaskBits = 0;
        walk->mNextDirtyList = nullptr;
        walk->mPrevDirtyList = nullptr;
        if (!walk->isDeleted() && mask)
        {
            for (GhostRecord* record = walk->mFirstObjectRef; record; record = record->nextObjectRecord)
            {
                // Each connection may get a different subset of the bits; when the filter leaves
                // none, its record stays as it was.
                const std::uint32_t bits = walk->filterDirtyBits(mask, record->connection);
                if (!record->updateMask && bits)
                {
                    // Only a record that had nothing to send is moved among the non-zero ones. One
                    // with bits waiting is there already and just gains more.
                    record->updateMask = bits;
                    record->connection->ghostPushNonZero(record);
                }
                else if (bits)
                {
                    record->updateMask |= bits;
                }
            }
        }
        walk = next;
    }
    smHead = nullptr;
}

// ---- Scope -------------------------------------------------------------------

void NetObject::setScopeAlways()
{
    // Passes only when Ghostable is set and ClientGhost is clear, so client ghosts and objects
    // that cannot be ghosted are left unchanged.
    if ((mNetFlags & (Ghostable | ClientGhost)) != Ghostable)
        return;
    mNetFlags |= ScopeAlways;
    if (SimSet* set = netObjectNamedSet("GhostAlwaysSet"))
        set->addObject(this);
    if (SimSet* clients = netObjectNamedSet("ClientGroup"))
    {
        for (std::uint32_t i = 0; i < clients->size(); ++i)
        {
            NetConnection* connection = dynamic_cast<NetConnection*>(clients->at(i));
            // A connection still waiting for its client to take the
            // ghost-always objects has already sent them: a newcomer joins
            // its records and goes out with the first ghost packets.
            if (connection && connection->isScopingActive())
                connection->markInScope(this);
        }
    }
}

void NetObject::clearScopeAlways()
{
    if (isClientObject())
        return;
    mNetFlags &= ~static_cast<std::uint32_t>(ScopeAlways);
    if (SimSet* set = netObjectNamedSet("GhostAlwaysSet"))
        set->removeObject(this);
    // Drops the records on all connections, whatever brought the object into scope there. Still
    // Ghostable but no longer ScopeAlways, it is then picked up by scopeObjectsForConnection like
    // any other object.
    while (mFirstObjectRef)
        mFirstObjectRef->connection->dropGhostRecord(mFirstObjectRef);
}

void NetObject::scopeToClient(NetConnection* connection)
{
    if (connection)
        connection->forceInScope(this);
}

void NetObject::clearScopeToClient(NetConnection* connection)
{
    if (connection)
        connection->clearForcedScope(this);
}

// This version ignores the query and marks every ghostable object under the root group, so its
// cost grows with the whole object tree. The connection must not be null.
void NetObject::scopeObjectsForConnection(NetConnection* connection, ScopeQuery*)
{
    for (SimSetTreeIterator it(Sim::getRootGroup()); !it.atEnd(); ++it)
    {
        NetObject* object = dynamic_cast<NetObject*>(*it);
        // ScopeAlways objects are left out because setScopeAlways puts them in scope by its own
        // path.
        if (object && (object->mNetFlags & (Ghostable | ScopeAlways)) == Ghostable)
            connection->markInScope(object);
    }
}

// ---- Script interface ------------------------------------------------------

ENGINE_EXPORT_CREATE(NetObject);
ENGINE_EXPORT_STATIC_GET_TYPE(NetObject);

namespace
{
// The cast is unchecked: the object passed in must really be a NetObject.
NetObject* asScriptNetObject(SimObject* object)
{
    return static_cast<NetObject*>(object);
}
// An object that exists but is no NetConnection also gives null, so the script methods report it
// as not found.
NetConnection* findScopeConnection(const char* text)
{
    return dynamic_cast<NetConnection*>(Sim::lookupObject(text));
}
const ConsoleExportHeader<void(NetConnection*)> kNetObjectConnection{"void", "( NetConnection* client )", ""};
const ConsoleExportHeader<void()> kNetObjectVoid{"void", "()", ""};
const ConsoleExportHeader<std::int32_t()> kNetObjectInt{"S32", "()", ""};
const ConsoleExportHeader<bool()> kNetObjectBool{"bool", "()", ""};
} // namespace

// The argument count of 3 includes two entries ahead of the client, which is why the connection is
// read from argv[2].
ConsoleMethod(NetObject, scopeToClient, void, 3, 3,
              "(NetConnection client)@brief Cause the NetObject to be forced as scoped on the specified "
              "NetConnection.\n",
              Exported, &kNetObjectConnection)
{
    NetConnection* connection = findScopeConnection(argv[2].getText());
    if (!connection)
    {
        Con::errorLine("NetObject::scopeToClient: Couldn't find connection %s", "");
        return;
    }
    asScriptNetObject(object)->scopeToClient(connection);
}

ConsoleMethod(NetObject, clearScopeToClient, void, 3, 3,
              "(NetConnection client)@brief Undo the effects of a scopeToClient() call.\n", Exported,
              &kNetObjectConnection)
{
    NetConnection* connection = findScopeConnection(argv[2].getText());
    if (!connection)
    {
        Con::errorLine("NetObject::clearScopeToClient: Couldn't find connection %s", "");
        return;
    }
    asScriptNetObject(object)->clearScopeToClient(connection);
}

ConsoleMethod(NetObject, setScopeAlways, void, 2, 2, "@brief Always scope this object on all connections.\n",
              Exported, &kNetObjectVoid)
{
    asScriptNetObject(object)->setScopeAlways();
}

ConsoleMethod(NetObject, getGhostID, std::int32_t, 2, 2,
              "@brief Get the ghost index of this object from the server.\n", Exported, &kNetObjectInt)
{
    return asScriptNetObject(object)->getNetIndex();
}

// Scripts receive the object's id rather than a pointer, and 0 when there is no client object.
ConsoleMethod(NetObject, getClientObject, std::int32_t, 2, 2,
              "@brief Returns a pointer to the client object when on a local connection.\n", Exported,
              &kNetObjectInt)
{
    NetObject* client = asScriptNetObject(object)->getClientObject();
    return client ? static_cast<std::int32_t>(client->getId()) : 0;
}

// The counterpart of getClientObject, with the same convention: an id, or 0 for none.
ConsoleMethod(NetObject, getServerObject, std::int32_t, 2, 2,
              "@brief Returns a pointer to the server object when on a local connection.\n", Exported,
              &kNetObjectInt)
{
    NetObject* server = asScriptNetObject(object)->getServerObject();
    return server ? static_cast<std::int32_t>(server->getId()) : 0;
}

ConsoleMethod(NetObject, isClientObject, bool, 2, 2,
              "@brief Called to check if an object resides on the clientside.\n", Exported, &kNetObjectBool)
{
    return asScriptNetObject(object)->isClientObject();
}

ConsoleMethod(NetObject, isServerObject, bool, 2, 2, "@brief Checks if an object resides on the server.\n",
              Exported, &kNetObjectBool)
{
    return asScriptNetObject(object)->isServerObject();
}
