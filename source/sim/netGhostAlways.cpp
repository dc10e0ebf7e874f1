// The start of ghosting: objects that are in scope everywhere reach the
// client as ordered events (or, on a local connection, directly) before any
// ghost packet, and the connection messages that frame that exchange.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

// True only while registerPendingGhostAlways adds an object on a remote client after files may
// have arrived. It is one flag for all connections and is reset right after addToSim, so code that
// runs during registration can read it.
bool NetConnection::smFilesWereDownloaded = false;

namespace
{
void raiseGhostAlwaysStarted(std::uint32_t count)
{
    char text[16];
    // Sixteen characters are enough: the largest 32-bit value, 4294967295, has ten digits plus the
    // terminator.
    std::snprintf(text, sizeof(text), "%u", count);
    const char* argv[] = {"onGhostAlwaysStarted", text};
    Con::executeFunctionTexts(2, argv);
}

void raiseGhostAlwaysObjectReceived()
{
    const char* argv[] = {"onGhostAlwaysObjectReceived"};
    Con::executeFunctionTexts(1, argv);
}

NetObject* createObjectById(std::uint32_t group, std::int32_t classId)
{
    if (classId < 0)
        return nullptr;
    ConsoleObject* created = ConsoleObject::createById(group, AbstractClassRep::NetObjectKind,
                                                       static_cast<std::uint32_t>(classId));
    NetObject* object = dynamic_cast<NetObject*>(created);
    // Covers a failed creation and an object that is no network object; in the first case the
    // delete gets null and does nothing.
    if (!object)
        delete created;
    return object;
}
} // namespace

Signal<void()>& NetConnection::ghostAlwaysDoneSignal()
{
    // Built at the first call, so code that subscribes during static initialization does not
    // depend on the order in which source files are initialized.
    static Signal<void()> signal;
    return signal;
}

// ---- Server ------------------------------------------------------------------

void NetConnection::activateGhosting()
{
    if (!mGhostSending)
        return;
    // Every record must be free, because the indices are dealt out anew below. resetGhosting
    // brings the connection back to this state.
    if (mScoping || mGhostFreeIndex != 0)
    {
        Con::errorLine("NetConnection::activateGhosting - ghosting is already active");
        return;
    }
    // A new number for each round lets handleConnectionMessage tell the client's answer to this
    // round from one to an earlier round.
    ++mGhostingSequence;

    SimSet* ghostAlwaysSet = dynamic_cast<SimSet*>(Sim::lookupObject("GhostAlwaysSet"));
    const std::uint32_t count = ghostAlwaysSet ? std::min(ghostAlwaysSet->size(), MaxGhostCount) : 0;
    // The always-in-scope objects take the highest indices, so ordinary
    // objects start at 0 and keep their index field narrow. Every record is
    // free here: each is put back at its own slot and renumbered.
    mGhostAlwaysSlots = count;
    // Also puts mGhostArray back into slot order, which the sorting and swapping of an earlier
    // round disturbed. markInScope takes free records from the front, so the objects marked first
    // get the reserved slots and thereby the high indices.
    for (std::uint32_t slot = 0; slot < mGhostArray.size(); ++slot)
    {
        GhostRecord* record = ghostRecordAtSlot(slot);
        record->index = ghostSlotToIndex(slot);
        record->arrayIndex = slot;
        mGhostArray[slot] = record;
    }
    // Must be set before the loop below, since markInScope returns at once while scoping is off.
    mScoping = true;

    if (ghostAlwaysSet)
    {
        for (std::uint32_t i = 0; i < ghostAlwaysSet->size(); ++i)
        {
            NetObject* object = dynamic_cast<NetObject*>(ghostAlwaysSet->at(i));
            if (object && object->isGhostable())
                markInScope(object);
        }
    }
    sendConnectionMessage(MsgGhostAlwaysStarting, mGhostingSequence,
                          ghostAlwaysSet ? ghostAlwaysSet->size() : 0);

    NetConnection* client = getRemoteConnection();
    // The server end of a local connection hands the objects over directly: each is packed into a
    // buffer, created for the client and unpacked there, with no event and no packet.
    if (client && getLocalClientConnection() == this)
    {
        raiseGhostAlwaysStarted(mGhostZeroUpdateIndex);
        std::vector<std::uint8_t> buffer(LocalHandOverBytes);
        // Each pass takes the last sending record and makes it idle, so the range shrinks by one
        // until it is empty. The mask is cleared first, as idle records must have none.
        while (mGhostZeroUpdateIndex > 0)
        {
            GhostRecord* record = mGhostArray[mGhostZeroUpdateIndex - 1];
            record->updateMask = 0;
            ghostPushToZero(record);
            // SentByEvent replaces NotSent, so the ordinary ghost part will not create the object
            // a second time. The flag stays until the client reports that it is ready.
            record->flags = (record->flags & ~static_cast<std::uint32_t>(GhostRecord::NotSent)) |
                            GhostRecord::SentByEvent;
            NetObject* ghost = nullptr;
            if (NetObject* object = record->object)
            {
                BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
                stream.clearCompressionPoint();
                const std::uint32_t remaining = object->packUpdate(this, 0xFFFFFFFFu, &stream);
                if (remaining)
                    object->markDirtyBits(remaining);
                // Checked before a ghost is created, so a state that was cut off is not unpacked
                // and nothing has to be deleted on the way out.
                if (stream.hasError())
                {
                    client->setLastErrorText("Ghost always object %u does not fit the hand-over buffer.",
                                             object->getId());
                    client->onConnectionError(getLastErrorText());
                    return;
                }
                ghost =
                    createObjectById(client->getClassGroup(), object->getClassRep()->getClassId(mClassGroup));
                if (!ghost)
                {
                    client->setLastErrorText(
                        "Ghost always object %u of class %s cannot be created on the client.",
                        object->getId(), object->getClassName());
                    client->onConnectionError(getLastErrorText());
                    return;
                }
                ghost->setNetFlags(NetObject::ClientGhost);
                ghost->setNetIndex(static_cast<std::int32_t>(record->index));
                const std::uint32_t written = stream.getPosition();
                // The reader gets only the bytes just written. The buffer is reused for each
                // object, and reading on would otherwise return what an earlier one left there.
                BitStream reader(buffer.data(), static_cast<std::int32_t>(written));
                ghost->unpackUpdate(client, &reader);
            }
            else
            {
                // A plain object takes the place of one that is gone, so the client still receives
                // one object for each record.
                ghost = new NetObject();
            }
            raiseGhostAlwaysObjectReceived();
            // Ownership passes to the client connection, which stores the ghost or deletes it.
            client->queueGhostAlwaysObject(ghost, record->index);
        }
    }
    else
    {
        while (mGhostZeroUpdateIndex > 0)
        {
            GhostRecord* record = mGhostArray[mGhostZeroUpdateIndex - 1];
            record->updateMask = 0;
            ghostPushToZero(record);
            record->flags = (record->flags & ~static_cast<std::uint32_t>(GhostRecord::NotSent)) |
                            GhostRecord::SentByEvent;
            // The event keeps the object's id, not its pointer, and packs the state when it is
            // sent. A null object is allowed and leaves the event without an id.
            queueNetEvent(new GhostAlwaysObjectEvent(record->object, record->index));
        }
    }
    sendConnectionMessage(MsgGhostAlwaysSent, mGhostingSequence, 0);
}

// Turns an object meant for an event back into an ordinary unsent ghost, for the ghost part of a
// later packet to create. The checks make sure that the record still stands for this object under
// the same index and is neither dying nor already released from the event exchange.
void NetConnection::holdBackGhostAlwaysObject(NetObject* object, std::uint32_t index)
{
    GhostRecord* record = findGhostRecord(object);
    if (!record || record->index != index || (record->flags & GhostRecord::Kill) ||
        !(record->flags & GhostRecord::SentByEvent))
        return;
    // With ReportedTooBig set here, holdBackGhostUpdate does not log the same object again if its
    // update does not fit a packet either.
    record->flags = (record->flags & ~static_cast<std::uint32_t>(GhostRecord::SentByEvent)) |
                    GhostRecord::NotSent | GhostRecord::ReportedTooBig;
    // A record with pending bits is already in the sending range and must not be pushed again;
    // only its mask is widened to the whole state.
    if (record->updateMask)
    {
        record->updateMask = 0xFFFFFFFFu;
        return;
    }
    record->updateMask = 0xFFFFFFFFu;
    ghostPushNonZero(record);
}

// ---- Client ------------------------------------------------------------------

void NetConnection::queueGhostAlwaysObject(NetObject* object, std::uint32_t index)
{
    // This method takes ownership from the first line on, so the object must be deleted when the
    // connection has no place for it.
    if (!mLocalGhosts)
    {
        delete object;
        setLastErrorText("Invalid packet. (unexpected ghostalways)");
        return;
    }
    object->setNetFlags(NetObject::ClientGhost);
    object->setNetIndex(static_cast<std::int32_t>(index));
    if (NetConnection* peer = getRemoteConnection())
    {
        NetObject* serverObject = peer->ghostedObjectAt(static_cast<std::int32_t>(index));
        object->setServerObject(serverObject);
        if (serverObject)
            serverObject->setClientObject(object);
    }
    mGhostAlwaysPending.push_back({object, index});
    // Only an entry that finds the queue empty starts the registration. If others are waiting,
    // perhaps for files, the new one stays behind them and is handled in its turn.
    if (mGhostAlwaysPending.size() == 1)
        registerPendingGhostAlways(true);
}

// Works through the queue from the front and stops when it is empty, at the end marker, or when
// files have to be fetched. newFiles tells whether another request for files is worth making if
// the front object fails.
void NetConnection::registerPendingGhostAlways(bool newFiles)
{
    while (!mGhostAlwaysPending.empty())
    {
        PendingGhostAlways& entry = mGhostAlwaysPending.front();
        // An entry without an object is the marker queued for MsgGhostAlwaysSent. Everything
        // before it has been registered or set aside, so this is the moment to tell the server
        // that ghost packets may start.
        if (!entry.object)
        {
            mGhostAlwaysPending.erase(mGhostAlwaysPending.begin());
            sendConnectionMessage(MsgReadyForGhosts, mGhostingSequence, 0);
            return;
        }

        smFilesWereDownloaded = newFiles && !isLocalConnection();
        const bool registered = entry.object->addToSim();
        smFilesWereDownloaded = false;
        if (registered)
        {
            // Copied because entry refers to the front of the vector, and erasing that element
            // would leave the reference on other data.
            NetObject* object = entry.object;
            const std::uint32_t index = entry.index;
            mGhostAlwaysPending.erase(mGhostAlwaysPending.begin());
            addObject(object);
            // A slot still held (a peer repeating an index) gives up the old ghost.
            if (NetObject* previous = mLocalGhosts[index]; previous && previous != object)
            {
                mLocalGhosts[index] = nullptr;
                previous->deleteObject();
            }
            mLocalGhosts[index] = object;
            // The last object's result says nothing about the next one, so that one may ask for
            // files again.
            newFiles = true;
            continue;
        }

        if (getLastErrorText()[0] == '\0')
            setLastErrorText("Invalid packet. (failed to register ghost always)");
        // A remote client first fetches the files the object may lack and
        // tries again.
        if (!isLocalConnection() && newFiles)
        {
            // The reason is saved and the shared text cleared, because a non-empty error text is
            // taken as a failure elsewhere. The entry stays at the front, and
            // onFileDownloadSegmentDone resumes with it.
            mLastFileErrorBuffer = String(getLastErrorText());
            setLastErrorText("%s", "");
            // Starts the count for this request, so that the retry can tell whether any file
            // arrived. If none did, newFiles is false and the object becomes dormant instead of
            // asking forever.
            mNumDownloadedFiles = 0;
            requestFiles();
            return;
        }
        // Must come before the erase, since entry refers to the element that is removed.
        keepGhostAlwaysDormant(entry);
        mGhostAlwaysPending.erase(mGhostAlwaysPending.begin());
        newFiles = true;
    }
}

void NetConnection::keepGhostAlwaysDormant(PendingGhostAlways& entry)
{
    // One object that cannot join the client's simulation (a cosmetic one
    // without its shader, say) never keeps the rest of the level from the
    // client. It stays out of the simulation, in its slot, so that the
    // server's later updates of it still read; the slot's end or the
    // connection's deletes it.
    NetObject* object = entry.object;
    // Copied before the next line clears the text it was taken from.
    const String reason(getLastErrorText());
    setLastErrorText("%s", "");
    mPeerLines.errorLine(
        Platform::getVirtualMilliseconds(),
        "NetConnection - the ghost-always %s (ghost %u) could not be added on the client (%s); "
        "the level goes on without it",
        object->getClassName(), entry.index, reason.c_str());
    // The server's object lets go of its link only if it still points to this ghost; another
    // client object may have taken its place.
    if (NetObject* serverObject = object->getServerObject();
        serverObject && serverObject->getClientObject() == object)
        serverObject->setClientObject(nullptr);
    if (NetObject* previous = mLocalGhosts[entry.index]; previous && previous != object)
    {
        mLocalGhosts[entry.index] = nullptr;
        previous->deleteObject();
    }
    mLocalGhosts[entry.index] = object;
    // The index is stored, not the pointer: the slot may be emptied or filled anew later, and
    // deleteDormantGhosts looks at what it holds by then.
    mDormantGhosts.push_back(entry.index);
}

void NetConnection::deleteDormantGhosts()
{
    for (std::uint32_t index : mDormantGhosts)
    {
        NetObject* ghost = mLocalGhosts ? mLocalGhosts[index] : nullptr;
        // A slot from the list may meanwhile hold a registered ghost, which is spared here, or
        // nothing at all.
        if (ghost && !ghost->isProperlyAdded())
        {
            mLocalGhosts[index] = nullptr;
            ghost->deleteObject();
        }
    }
    mDormantGhosts.clear();
}

// Empties everything the client holds. Dormant ghosts sit in slots like the others and go with
// them, so their list only needs clearing.
void NetConnection::deleteLocalGhosts()
{
    if (mLocalGhosts)
    {
        for (std::uint32_t i = 0; i < MaxGhostCount; ++i)
        {
            if (NetObject* ghost = mLocalGhosts[i])
            {
                // Emptied first, so that lookups during the deletion do not return the dying
                // ghost.
                mLocalGhosts[i] = nullptr;
                ghost->deleteObject();
            }
        }
    }
    mDormantGhosts.clear();
    // Objects still waiting have not joined the simulation and are in no slot, so they are deleted
    // directly. The end marker has a null object, for which the delete does nothing.
    for (PendingGhostAlways& entry : mGhostAlwaysPending)
        delete entry.object;
    mGhostAlwaysPending.clear();
}

void NetConnection::handleConnectionMessage(std::uint32_t message, std::uint32_t sequence,
                                            std::uint32_t ghostCount)
{
    if (message > MsgFileSize)
        return;
    // All messages but MsgReadyForGhosts are meant for the side that receives ghosts; without a
    // ghost array they count as an error.
    if (message != MsgReadyForGhosts && !mLocalGhosts)
    {
        setLastErrorText("Invalid packet. (not ghosting)");
        return;
    }
    switch (message)
    {
    case MsgGhostAlwaysSent:
        // The client takes over the server's number, so that its later MsgReadyForGhosts matches
        // the round on the server.
        mGhostingSequence = sequence;
        ghostAlwaysDoneSignal().notify();
        // The marker goes behind the objects still waiting. With nothing ahead of it, it is
        // handled at once and the answer goes out immediately.
        mGhostAlwaysPending.push_back({nullptr, 0xFFFFFFFFu});
        if (mGhostAlwaysPending.size() == 1)
            registerPendingGhostAlways(true);
        break;
    case MsgReadyForGhosts:
        // A copy of the message once ghosting runs changes nothing: the
        // script hears of it, and the log tells it, once.
        if (sequence != mGhostingSequence || !mGhostSending || mGhosting)
            break;
        {
            const SimObjectPtr<NetConnection> self(this);
            const char* argv[] = {"onGhostAlwaysObjectsReceived", getIdString()};
            Con::executeTexts(this, 2, argv);
            // The script may have deleted the connection.
            if (self.isNull())
                return;
        }
        Con::printLine("Ghost Always objects received.");
        // From now on writeGhostStream writes entries. The loop that follows ends the special
        // state of the objects sent ahead, so that they are updated like other ghosts.
        mGhosting = true;
        for (std::uint32_t i = 0; i < mGhostFreeIndex; ++i)
        {
            GhostRecord* record = mGhostArray[i];
            if (record->flags & GhostRecord::SentByEvent)
                record->flags &=
                    ~static_cast<std::uint32_t>(GhostRecord::SentByEvent | GhostRecord::Creating);
        }
        break;
    case MsgEndGhosting:
        // Called before the ghosts are deleted, so it can still reach them.
        onGhostingEnded();
        deleteLocalGhosts();
        break;
    case MsgGhostAlwaysStarting:
        raiseGhostAlwaysStarted(ghostCount);
        break;
    case MsgNextFileRequest:
        handleNextFileRequest();
        break;
    case MsgFileSize:
        beginFileDownload(sequence);
        break;
    default:
        break;
    }
}

void NetConnection::onFileDownloadSegmentDone()
{
    // Goes on with the object that was left at the front of the queue. If no file arrived, false
    // is passed, and another failure sets that object aside.
    if (!mGhostAlwaysPending.empty())
        registerPendingGhostAlways(mNumDownloadedFiles != 0);
}

// ---- The event ---------------------------------------------------------------

ConcreteClassRep<GhostAlwaysObjectEvent>
    GhostAlwaysObjectEvent::sClassRep("GhostAlwaysObjectEvent", "TypeGhostAlwaysObjectEvent", nullptr, "",
                                      "@brief Legacy or soon to be locked down object.\n\nNot intended for "
                                      "game development, for editors or internal "
                                      "use only.\n\n @internal",
                                      AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind,
                                      NetEvent::DirAny);

const EngineTypeInfo* GhostAlwaysObjectEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GhostAlwaysObjectEvent, _Private::_ConcreteClassBase<GhostAlwaysObjectEvent>>>
        sType("GhostAlwaysObjectEvent", &EngineExportScope::root(), sClassRep.getDescription(),
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GhostAlwaysObjectEvent::getType() const
{
    return staticGetType();
}

// Keeps the id, so the event does not depend on the object staying alive until it is packed. With
// a null object the members keep their initial values.
GhostAlwaysObjectEvent::GhostAlwaysObjectEvent(NetObject* object, std::uint32_t index)
{
    if (object)
    {
        mObjectId = object->getId();
        mIndex = index;
    }
}

GhostAlwaysObjectEvent::~GhostAlwaysObjectEvent()
{
    // Deletes an object that was unpacked but not processed; process clears the pointer when it
    // hands the object on.
    delete mObject;
}

// Writes the index, a flag, and only if the flag is true the class id and the full state; unpack
// reads the same sequence. A missing object and a class without an id in this group both give -1
// and therefore a false flag.
void GhostAlwaysObjectEvent::writeObject(NetConnection* connection, BitStream* stream, NetObject* object)
{
    stream->writeInt(static_cast<std::int32_t>(mIndex),
                     static_cast<std::int32_t>(NetConnection::GhostIdBitSize));
    const std::int32_t classId = object ? object->getClassRep()->getClassId(connection->getClassGroup()) : -1;
    if (!stream->writeFlag(classId >= 0))
        return;
    stream->writeClassId(static_cast<std::uint32_t>(classId), AbstractClassRep::NetObjectKind,
                         connection->getClassGroup());
    const std::uint32_t remaining = object->packUpdate(connection, 0xFFFFFFFFu, stream);
    if (remaining)
        object->markDirtyBits(remaining);
}

void GhostAlwaysObjectEvent::pack(NetConnection* connection, BitStream* stream)
{
    // The lookup at packing time sends the state of that moment. An object deleted since the event
    // was made gives null and is sent as a false flag.
    writeObject(connection, stream, dynamic_cast<NetObject*>(Sim::lookupObjectById(mObjectId)));
}

void GhostAlwaysObjectEvent::write(NetConnection* connection, BitStream* stream)
{
    // Writes the object this event itself holds. The placeholder made by unpack is not valid and
    // is written as no object, just as it was received.
    writeObject(connection, stream, mValid ? mObject : nullptr);
}

void GhostAlwaysObjectEvent::unpack(NetConnection* connection, BitStream* stream)
{
    // Only a side that receives ghosts makes objects of the classes a peer
    // names: a server builds nothing from a client's bytes.
    if (!connection->isGhostReceiving())
    {
        NetConnection::setLastErrorText("Invalid packet. (unexpected ghostalways)");
        return;
    }
    mIndex =
        static_cast<std::uint32_t>(stream->readInt(static_cast<std::int32_t>(NetConnection::GhostIdBitSize)));
    if (!stream->readFlag())
    {
        // The sender had no object for this index. The plain object still passes through process,
        // so that it is counted and takes its turn in the queue.
        mObject = new NetObject();
        mValid = false;
        return;
    }
    const std::int32_t classId =
        stream->readClassId(AbstractClassRep::NetObjectKind, connection->getClassGroup());
    if (classId < 0)
    {
        NetConnection::setLastErrorText("Invalid packet. (invalid ghost class id)");
        return;
    }
    mObject = createObjectById(connection->getClassGroup(), classId);
    if (!mObject)
    {
        NetConnection::setLastErrorText("Invalid packet. (failed to created from class id)");
        return;
    }
    mObject->setNetFlags(NetObject::ClientGhost);
    mObject->setNetIndex(static_cast<std::int32_t>(mIndex));
    mObject->unpackUpdate(connection, stream);
    mValid = true;
}

void GhostAlwaysObjectEvent::process(NetConnection* connection)
{
    // Nothing is held when unpack failed or when the object has been handed on already.
    if (!mObject)
        return;
    raiseGhostAlwaysObjectReceived();
    NetObject* object = mObject;
    // Cleared before the call because the connection becomes the owner there and may delete the
    // object; the destructor must not do so again.
    mObject = nullptr;
    connection->queueGhostAlwaysObject(object, mIndex);
}

ENGINE_EXPORT_CREATE(GhostAlwaysObjectEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(GhostAlwaysObjectEvent);
