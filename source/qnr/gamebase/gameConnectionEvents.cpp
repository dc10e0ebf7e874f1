// The datablock and mission CRC events of the level download.
#include "qnr/gamebase/gameConnectionEvents.h"

#include <string>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "core/util/str.h"
#include "qnr/gamebase/gameConnection.h"

ConcreteClassRep<SimDataBlockEvent> SimDataBlockEvent::sClassRep("SimDataBlockEvent", "TypeSimDataBlockEvent",
                                                                 nullptr, "Game Networking", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::NetEventKind,
                                                                 NetEvent::DirServerToClient);

ConcreteClassRep<SetMissionCRCEvent>
    SetMissionCRCEvent::sClassRep("SetMissionCRCEvent", "TypeSetMissionCRCEvent", nullptr, "Game Networking",
                                  nullptr, AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind,
                                  NetEvent::DirServerToClient);

const EngineTypeInfo* SimDataBlockEvent::staticGetType()
{
    static EngineClassTypeInfo<SimDataBlockEvent, _Private::_ConcreteClassBase<SimDataBlockEvent>> sType(
        "SimDataBlockEvent", &EngineExportScope::root(),
        "@brief Carries one datablock of the level download to a client.\n\n", NetEvent::staticGetType());
    return &sType;
}

const EngineTypeInfo* SimDataBlockEvent::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* SetMissionCRCEvent::staticGetType()
{
    static EngineClassTypeInfo<SetMissionCRCEvent, _Private::_ConcreteClassBase<SetMissionCRCEvent>> sType(
        "SetMissionCRCEvent", &EngineExportScope::root(),
        "@brief Carries the CRC of the mission file to a client.\n\n", NetEvent::staticGetType());
    return &sType;
}

const EngineTypeInfo* SetMissionCRCEvent::getType() const
{
    return staticGetType();
}

namespace
{
SimDataBlock* findDataBlock(std::uint32_t id)
{
    return dynamic_cast<SimDataBlock*>(Sim::lookupObjectById(id));
}

/// A datablock must be preloaded again; false records why it failed.
bool preloadOnClient(SimDataBlock* dataBlock)
{
    String errorText;
    if (dataBlock->preload(false, errorText))
        return true;
    NetConnection::setLastErrorText("%s", errorText.isEmpty() ? "Invalid packet. (object preload)"
                                                              : errorText.c_str());
    return false;
}
} // namespace

// ---- SimDataBlockEvent ---------------------------------------------------------------

SimDataBlockEvent::SimDataBlockEvent(SimDataBlock* dataBlock, std::uint32_t index, std::uint32_t total,
                                     std::uint32_t sequence)
    : mIndex(index), mTotal(total), mSequence(sequence)
{
    if (dataBlock)
        mDataBlockId = dataBlock->getId();
}

SimDataBlockEvent::~SimDataBlockEvent()
{
    if (mOwnsDataBlock)
        delete mDataBlock;
}

void SimDataBlockEvent::writeBody(NetConnection* connection, BitStream* stream, SimDataBlock* dataBlock) const
{
    stream->writeInt(static_cast<std::int32_t>(mDataBlockId - SimDataBlock::FirstId), IdBits);
    const std::int32_t classId = dataBlock->getClassRep()->getClassId(connection->getClassGroup());
    stream->writeClassId(static_cast<std::uint32_t>(classId), AbstractClassRep::DataBlockKind,
                         connection->getClassGroup());
    stream->writeInt(static_cast<std::int32_t>(mIndex), IndexBits);
    stream->writeInt(static_cast<std::int32_t>(mTotal), TotalBits);
    dataBlock->packData(stream);
}

void SimDataBlockEvent::pack(NetConnection* connection, BitStream* stream)
{
    auto* game = dynamic_cast<GameConnection*>(connection);
    SimDataBlock* dataBlock = findDataBlock(mDataBlockId);
    // A datablock deleted while its event waited is sent as nothing.
    const std::int32_t key = dataBlock ? static_cast<std::int32_t>(dataBlock->getModifiedKey()) : 0;
    const std::int32_t clientKey = game ? game->getDataBlockModifiedKey() : 0;
    if (!stream->writeFlag(dataBlock && clientKey < key))
        return;
    if (game && key > game->getMaxDataBlockModifiedKey())
        game->setMaxDataBlockModifiedKey(key);
    writeBody(connection, stream, dataBlock);
}

void SimDataBlockEvent::write(NetConnection* connection, BitStream* stream)
{
    SimDataBlock* dataBlock = mOwnsDataBlock ? mDataBlock : mReused.getPointer();
    if (!stream->writeFlag(mHasData && dataBlock))
        return;
    writeBody(connection, stream, dataBlock);
}

void SimDataBlockEvent::unpack(NetConnection* connection, BitStream* stream)
{
    if (!stream->readFlag())
        return;
    mHasData = true;
    const std::uint32_t group = connection->getClassGroup();
    mDataBlockId = static_cast<std::uint32_t>(stream->readInt(IdBits)) + SimDataBlock::FirstId;
    const std::int32_t classId = stream->readClassId(AbstractClassRep::DataBlockKind, group);
    mIndex = static_cast<std::uint32_t>(stream->readInt(IndexBits));
    mTotal = static_cast<std::uint32_t>(stream->readInt(TotalBits));
    if (stream->hasError())
        return;

    AbstractClassRep* rep = classId >= 0 ? AbstractClassRep::classAtId(group, AbstractClassRep::DataBlockKind,
                                                                       static_cast<std::uint32_t>(classId))
                                         : nullptr;
    SimDataBlock* existing = nullptr;
    if (SimObject* found = Sim::lookupObjectById(mDataBlockId))
    {
        existing = dynamic_cast<SimDataBlock*>(found);
        // Only a datablock is ever replaced or reused under a server's id.
        if (!existing)
        {
            NetConnection::setLastErrorText("Invalid packet in SimDataBlockEvent::unpack()");
            return;
        }
        if (rep &&
            std::string(rep->getClassName().c_str()) != existing->getClassRep()->getClassName().c_str())
        {
            Con::warnLine("A '%s' datablock with id: %u already existed. Clobbering it with new '%s' "
                          "datablock from server.",
                          existing->getClassRep()->getClassName().c_str(), mDataBlockId,
                          rep->getClassName().c_str());
            existing->deleteObject();
            existing = nullptr;
        }
    }

    if (existing)
    {
        mReused = existing;
        existing->unpackData(stream);
        return;
    }
    ConsoleObject* made = rep ? rep->create() : nullptr;
    mDataBlock = dynamic_cast<SimDataBlock*>(made);
    if (!mDataBlock)
    {
        delete made;
        NetConnection::setLastErrorText("Invalid packet in SimDataBlockEvent::unpack()");
        return;
    }
    mOwnsDataBlock = true;
    mDataBlock->unpackData(stream);
}

void SimDataBlockEvent::process(NetConnection* connection)
{
    if (!mHasData)
        return;
    GameConnection::raiseDataBlockReceived(mIndex, mTotal);

    if (SimDataBlock* reused = mReused.getPointer())
    {
        mReused = nullptr;
        (void)preloadOnClient(reused);
        return;
    }
    if (!mOwnsDataBlock || !mDataBlock)
        return;
    // The server's id may have been taken while the event waited its turn.
    if (Sim::lookupObjectById(mDataBlockId) || !mDataBlock->addToSim(mDataBlockId))
        return;
    SimDataBlock* dataBlock = mDataBlock;
    mDataBlock = nullptr;
    mOwnsDataBlock = false;
    connection->addObject(dataBlock);
    if (auto* game = dynamic_cast<GameConnection*>(connection))
        game->queueDataBlockPreload(dataBlock);
}

void SimDataBlockEvent::notifyDelivered(NetConnection* connection, bool)
{
    auto* game = dynamic_cast<GameConnection*>(connection);
    if (!game || game->isBeingRemoved() || game->isRemoved() || mSequence != game->getDataBlockSequence())
        return;
    // The window runs against this download's own count, so the end comes
    // once even when datablocks come and go meanwhile.
    if (mIndex + 1 == mTotal)
    {
        game->setDataBlockModifiedKey(game->getMaxDataBlockModifiedKey());
        game->sendConnectionMessage(GameConnection::DataBlocksDone, mSequence);
    }
    if (mTotal > mIndex + Window)
    {
        SimGroup* group = Sim::getDataBlockGroup();
        const std::uint32_t next = mIndex + Window;
        auto* dataBlock = group ? dynamic_cast<SimDataBlock*>(group->at(next)) : nullptr;
        auto* event = new SimDataBlockEvent(dataBlock, next, mTotal, mSequence);
        game->queueNetEvent(event);
    }
}

// ---- SetMissionCRCEvent ----------------------------------------------------------------

void SetMissionCRCEvent::pack(NetConnection*, BitStream* stream)
{
    stream->write(mCrc);
}

void SetMissionCRCEvent::unpack(NetConnection*, BitStream* stream)
{
    if (!stream->read(&mCrc))
        mCrc = 0xFFFFFFFFu;
}

void SetMissionCRCEvent::process(NetConnection* connection)
{
    if (auto* game = dynamic_cast<GameConnection*>(connection))
        game->setMissionCrc(mCrc);
}

ENGINE_EXPORT_CREATE(SimDataBlockEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(SimDataBlockEvent);
ENGINE_EXPORT_CREATE(SetMissionCRCEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(SetMissionCRCEvent);
