// The datablock and mission CRC events of the level download.
#include "qnr/gamebase/gameConnectionEvents.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "core/util/str.h"
#include "gfx/gfxUtil.h"
#include "math/mQuat.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSystem.h"

ConcreteClassRep<SimDataBlockEvent> SimDataBlockEvent::sClassRep("SimDataBlockEvent", "TypeSimDataBlockEvent",
                                                                 nullptr, "Game Networking", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::NetEventKind,
                                                                 NetEvent::DirServerToClient);

ConcreteClassRep<SetMissionCRCEvent>
    SetMissionCRCEvent::sClassRep("SetMissionCRCEvent", "TypeSetMissionCRCEvent", nullptr, "Game Networking",
                                  nullptr, AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind,
                                  NetEvent::DirServerToClient);

// The type record is a local static, built on the first call. NetEvent's record is requested while
// building it, so the parent exists first whatever order the program's files are initialised in.
const EngineTypeInfo* SimDataBlockEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SimDataBlockEvent, _Private::_ConcreteClassBase<SimDataBlockEvent>>>
        sType("SimDataBlockEvent", &EngineExportScope::root(),
              "@brief Carries one datablock of the level download to a client.\n\n",
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimDataBlockEvent::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* SetMissionCRCEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SetMissionCRCEvent, _Private::_ConcreteClassBase<SetMissionCRCEvent>>>
        sType("SetMissionCRCEvent", &EngineExportScope::root(),
              "@brief Carries the CRC of the mission file to a client.\n\n", NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SetMissionCRCEvent::getType() const
{
    return staticGetType();
}

namespace
{
// Null means either that the id is free or that an object of another kind holds it.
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
    // The text goes through "%s" so that a percent sign in it is not taken as a format. A preload
    // that fails without a message gets a general one.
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
    // Keeps the id, not the pointer, so pack() looks the datablock up when it is sent. A null
    // argument leaves the id at 0.
    if (dataBlock)
        mDataBlockId = dataBlock->getId();
}

SimDataBlockEvent::~SimDataBlockEvent()
{
    // True just for a datablock that unpack() made and process() did not manage to register.
    if (mOwnsDataBlock)
        delete mDataBlock;
}

// Shared by pack() and write(), which both put a true flag in front and pass a datablock that is
// not null. unpack() reads the fields in this order. The sequence number is not sent, as it serves
// the sending side in notifyDelivered().
void SimDataBlockEvent::writeBody(NetConnection* connection, BitStream* stream, SimDataBlock* dataBlock) const
{
    // The id travels as its distance from FirstId, so FirstId + 5 is sent as 5.
    stream->writeInt(static_cast<std::int32_t>(mDataBlockId - SimDataBlock::FirstId), IdBits);
    const std::int32_t classId = dataBlock->getClassRep()->getClassId(connection->getClassGroup());
    stream->writeClassId(static_cast<std::uint32_t>(classId), AbstractClassRep::DataBlockKind,
                         connection->getClassGroup());
    stream->writeInt(static_cast<std::int32_t>(mIndex), IndexBits);
    // An index of 14 bits runs from 0 to 16383, so the total can reach 16384, which needs the
    // fifteenth bit.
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
    // Sends the datablock when it changed after the client's last complete download. With a client
    // key of 10, a datablock with key 12 is sent and one with key 10 becomes a single false flag.
    // The empty event still counts as one step of the download.
    if (!stream->writeFlag(dataBlock && clientKey < key))
        return;
    // The highest key is collected apart from the client's key until the download ends. If keys 12
    // and 11 are sent in that order, raising the client's key to 12 at once would make the second
    // datablock look up to date and skip it.
    if (game && key > game->getMaxDataBlockModifiedKey())
        game->setMaxDataBlockModifiedKey(key);
    writeBody(connection, stream, dataBlock);
}

// Writes again what unpack() received, without the key test of pack(). The datablock is the one
// the event still owns or the one it updated in place. Once process() has given up both, or if
// nothing was ever unpacked, a false flag is written.
void SimDataBlockEvent::write(NetConnection* connection, BitStream* stream)
{
    SimDataBlock* dataBlock = mOwnsDataBlock ? mDataBlock : mReused.getPointer();
    if (!stream->writeFlag(mHasData && dataBlock))
        return;
    writeBody(connection, stream, dataBlock);
}

void SimDataBlockEvent::unpack(NetConnection* connection, BitStream* stream)
{
    // mHasData stays false, which makes process() do nothing for an empty event.
    if (!stream->readFlag())
        return;
    mHasData = true;
    const std::uint32_t group = connection->getClassGroup();
    mDataBlockId = static_cast<std::uint32_t>(stream->readInt(IdBits)) + SimDataBlock::FirstId;
    const std::int32_t classId = stream->readClassId(AbstractClassRep::DataBlockKind, group);
    mIndex = static_cast<std::uint32_t>(stream->readInt(IndexBits));
    mTotal = static_cast<std::uint32_t>(stream->readInt(TotalBits));
    // Leaves before the numbers are used, since after a read error they may mean nothing and could
    // name the wrong object.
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
        // The same class name means the datablock can be updated in place. A different class
        // cannot take the incoming data, so the old object is deleted and the pointer cleared,
        // which leads on to the creation below.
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
        // Held weakly: if the datablock is deleted before process() runs, the pointer reads null.
        // Updating in place keeps other pointers to the datablock valid.
        mReused = existing;
        existing->unpackData(stream);
        return;
    }
    ConsoleObject* made = rep ? rep->create() : nullptr;
    mDataBlock = dynamic_cast<SimDataBlock*>(made);
    // Reached with null when the class id is unknown or the created object is no datablock. In the
    // second case the object is deleted through its base pointer; in the first the delete does
    // nothing.
    if (!mDataBlock)
    {
        delete made;
        NetConnection::setLastErrorText("Invalid packet in SimDataBlockEvent::unpack()");
        return;
    }
    // The new datablock is not registered yet, so the event must delete it if process() does not
    // pass it on.
    mOwnsDataBlock = true;
    mDataBlock->unpackData(stream);
}

void SimDataBlockEvent::process(NetConnection* connection)
{
    if (!mHasData)
        return;
    // Progress is reported before registration or preload, so it is raised even if those fail.
    GameConnection::raiseDataBlockReceived(mIndex, mTotal);

    if (SimDataBlock* reused = mReused.getPointer())
    {
        // Cleared first, so a later write() finds nothing to send. The result of the preload is
        // dropped because a failure stays in the last error text, where readDemoState looks for
        // it.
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
    // The datablock is now registered and goes to the connection, so the event must forget it or
    // its destructor would delete a live object. When registration fails, the return above leaves
    // ownership with the event, and the datablock goes with it.
    mDataBlock = nullptr;
    mOwnsDataBlock = false;
    connection->addObject(dataBlock);
    if (auto* game = dynamic_cast<GameConnection*>(connection))
        game->queueDataBlockPreload(dataBlock);
}

void SimDataBlockEvent::notifyDelivered(NetConnection* connection, bool)
{
    auto* game = dynamic_cast<GameConnection*>(connection);
    // A sequence number that differs belongs to an earlier download. Dropping it keeps late
    // notices from advancing or finishing the current one.
    if (!game || game->isBeingRemoved() || game->isRemoved() || mSequence != game->getDataBlockSequence())
        return;
    // The window runs against this download's own count, so the end comes
    // once even when datablocks come and go meanwhile.
    if (mIndex + 1 == mTotal)
    {
        // The download is complete, so the highest key sent becomes the client's key, and later
        // downloads skip datablocks that have not changed since.
        game->setDataBlockModifiedKey(game->getMaxDataBlockModifiedKey());
        game->sendConnectionMessage(GameConnection::DataBlocksDone, mSequence);
    }
    // Each delivery queues the event 16 places on, which keeps the number in flight steady once
    // the first 16 are queued. With a total of 40, index 23 queues 39, while index 24 queues
    // nothing because 40 > 40 is false.
    if (mTotal > mIndex + Window)
    {
        SimGroup* group = Sim::getDataBlockGroup();
        const std::uint32_t next = mIndex + Window;
        auto* dataBlock = group ? dynamic_cast<SimDataBlock*>(group->at(next)) : nullptr;
        // A slot without a datablock still gets an event. It is sent empty, and its delivery
        // carries the chain on; without it, the indexes 16, 32 and so on after it would not be
        // sent.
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
    // A failed read falls back to the same value the constructor uses by default.
    if (!stream->read(&mCrc))
        mCrc = 0xFFFFFFFFu;
}

void SetMissionCRCEvent::process(NetConnection* connection)
{
    if (auto* game = dynamic_cast<GameConnection*>(connection))
        game->setMissionCrc(mCrc);
}

// ---- Sound events -------------------------------------------------------------------------

ConcreteClassRep<Sim2DAudioEvent> Sim2DAudioEvent::sClassRep("Sim2DAudioEvent", "TypeSim2DAudioEvent",
                                                             nullptr, "Game Networking", nullptr,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::NetEventKind,
                                                             NetEvent::DirServerToClient);

ConcreteClassRep<Sim3DAudioEvent> Sim3DAudioEvent::sClassRep("Sim3DAudioEvent", "TypeSim3DAudioEvent",
                                                             nullptr, "Game Networking", nullptr,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::NetEventKind,
                                                             NetEvent::DirServerToClient);

const EngineTypeInfo* Sim2DAudioEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<Sim2DAudioEvent, _Private::_ConcreteClassBase<Sim2DAudioEvent>>>
        sType("Sim2DAudioEvent", &EngineExportScope::root(),
              "@brief Makes a client play a sound once, without a place.\n\n", NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Sim2DAudioEvent::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* Sim3DAudioEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<Sim3DAudioEvent, _Private::_ConcreteClassBase<Sim3DAudioEvent>>>
        sType("Sim3DAudioEvent", &EngineExportScope::root(),
              "@brief Makes a client play a sound once at a place.\n\n", NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Sim3DAudioEvent::getType() const
{
    return staticGetType();
}

namespace
{
// Needs an id in the datablock range, because just the distance from FirstId is sent, in IdBits
// bits. play2D and play3D test this before they create an event.
void writeProfileId(BitStream* stream, SimObjectId id)
{
    stream->writeInt(static_cast<std::int32_t>(id - SimDataBlock::FirstId), SimDataBlockEvent::IdBits);
}

/// The profile a server's id names; null when it names none.
SFXProfile* readProfile(BitStream* stream, SimObjectId* id)
{
    *id = static_cast<SimObjectId>(stream->readInt(SimDataBlockEvent::IdBits)) + SimDataBlock::FirstId;
    return dynamic_cast<SFXProfile*>(Sim::lookupObjectById(*id));
}

// Without a sound system or a profile this does nothing, so an id the client does not know results
// in silence. The 2D event passes a null transform.
void playOnce(SFXProfile* profile, const MatrixF* transform)
{
    if (SFXSystem* system = SFXSystem::getSingleton(); system && profile)
        (void)system->playOnce(profile, transform, -1.0f);
}
} // namespace

Sim2DAudioEvent::Sim2DAudioEvent(SFXProfile* profile) : mProfile(profile)
{
    if (profile)
        mProfileId = profile->getId();
}

SFXProfile* Sim2DAudioEvent::getProfile() const
{
    return mProfile.getPointer();
}

void Sim2DAudioEvent::pack(NetConnection*, BitStream* stream)
{
    writeProfileId(stream, mProfileId);
}

void Sim2DAudioEvent::unpack(NetConnection*, BitStream* stream)
{
    // The profile is looked up now but held weakly, so one deleted before process() is simply not
    // played.
    mProfile = readProfile(stream, &mProfileId);
}

void Sim2DAudioEvent::process(NetConnection*)
{
    playOnce(mProfile.getPointer(), nullptr);
}

Sim3DAudioEvent::Sim3DAudioEvent(SFXProfile* profile, const MatrixF* transform) : mProfile(profile)
{
    if (profile)
        mProfileId = profile->getId();
    if (transform)
        mTransform = *transform;
}

SFXProfile* Sim3DAudioEvent::getProfile() const
{
    return mProfile.getPointer();
}

std::uint32_t Sim3DAudioEvent::encodeRotation(float value)
{
    const float shifted = value + 1.0f;
    // Maps -1..1 onto 0..255: -1 gives 0, 1 gives 255 and 0 gives 127.5 before it is made a whole
    // number.
    return truncatedChannelBits(static_cast<double>(shifted) * 0.5 * 255.0, 8);
}

float Sim3DAudioEvent::decodeRotation(std::uint32_t bits)
{
    // The inverse of encodeRotation: 0 gives -1 and 255 gives 1. Zero has no exact code, as 127
    // decodes to about -0.004 and 128 to about 0.004.
    return static_cast<float>(bits) * 2.0f / 255.0f - 1.0f;
}

void Sim3DAudioEvent::pack(NetConnection*, BitStream* stream)
{
    writeProfileId(stream, mProfileId);
    SFXProfile* profile = mProfile.getPointer();
    SFXDescription* description = profile ? profile->getDescription() : nullptr;
    // The direction matters just for a sound with a cone. For others one false flag replaces the
    // rotation, and the receiver keeps the identity.
    const bool oriented =
        description && (description->mConeInsideAngle != 0 || description->mConeOutsideAngle != 0);
    if (stream->writeFlag(oriented))
    {
        QuaternionF q(mTransform);
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // The components must lie in -1..1 to be encoded, and the receiver assumes unit length
        // when it rebuilds w. A zero length cannot be divided by, so it becomes the identity
        // rotation.
        if (length > 0.0f)
        {
            q.x /= length;
            q.y /= length;
            q.z /= length;
            q.w /= length;
        }
        else
        {
            q.x = q.y = q.z = 0.0f;
            q.w = 1.0f;
        }
        stream->writeInt(static_cast<std::int32_t>(encodeRotation(q.x)), RotationBits);
        stream->writeInt(static_cast<std::int32_t>(encodeRotation(q.y)), RotationBits);
        stream->writeInt(static_cast<std::int32_t>(encodeRotation(q.z)), RotationBits);
        // Just the sign of w is sent, because its size follows from the other three: x = 0.6 with
        // y and z at 0 gives 0.8.
        stream->writeFlag(q.w < 0.0f);
    }
    stream->writeCompressedPoint(mTransform.getPosition(), PositionScale);
}

void Sim3DAudioEvent::unpack(NetConnection*, BitStream* stream)
{
    mProfile = readProfile(stream, &mProfileId);
    mTransform.identity();
    if (stream->readFlag())
    {
        QuaternionF q;
        q.x = decodeRotation(static_cast<std::uint32_t>(stream->readInt(RotationBits)) & 0xFFu);
        q.y = decodeRotation(static_cast<std::uint32_t>(stream->readInt(RotationBits)) & 0xFFu);
        q.z = decodeRotation(static_cast<std::uint32_t>(stream->readInt(RotationBits)) & 0xFFu);
        // Rounding can push the sum of squares above 1: the codes 255, 128 and 128 give about
        // 1.00003. Without the limit the root of a negative number would make w NaN; with it w is
        // 0.
        q.w = std::sqrt(1.0f - std::min(1.0f, q.x * q.x + q.y * q.y + q.z * q.z));
        if (stream->readFlag())
            q.w = -q.w;
        q.setMatrix(mTransform);
    }
    Point3F position(0.0f, 0.0f, 0.0f);
    stream->readCompressedPoint(&position, PositionScale);
    mTransform.setPosition(position);
}

void Sim3DAudioEvent::process(NetConnection*)
{
    playOnce(mProfile.getPointer(), &mTransform);
}

// ---- Sending sounds ------------------------------------------------------------------------

bool GameConnection::play2D(SFXProfile* profile)
{
    // The event can carry just datablock ids, so a profile registered under another id is refused
    // with false.
    if (!profile || !SimDataBlock::isDataBlockId(profile->getId()))
        return false;
    queueNetEvent(new Sim2DAudioEvent(profile));
    return true;
}

bool GameConnection::play3D(SFXProfile* profile, const MatrixF* transform)
{
    // Without a place the sound is sent as a 2D event, under the same rules.
    if (!transform)
        return play2D(profile);
    if (!profile || !SimDataBlock::isDataBlockId(profile->getId()))
        return false;
    for (float value : transform->m)
        if (!std::isfinite(value))
            return true;
    if (GameBase* control = getControlObject())
    {
        const SFXDescription* description = profile->getDescription();
        const Point3F offset = transform->getPosition() - control->getTransform().getPosition();
        // Saves sending a sound the client's control object is too far away to hear. With a
        // maximum distance of 50, an offset of 50 is dropped and 49 is sent. With no control
        // object or no description there is no distance test, and the event is queued.
        if (description && offset.length() >= description->mMaxDistance)
            return true;
    }
    queueNetEvent(new Sim3DAudioEvent(profile, transform));
    return true;
}

ENGINE_EXPORT_CREATE(Sim2DAudioEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(Sim2DAudioEvent);
ENGINE_EXPORT_CREATE(Sim3DAudioEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(Sim3DAudioEvent);
ENGINE_EXPORT_CREATE(SimDataBlockEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(SimDataBlockEvent);
ENGINE_EXPORT_CREATE(SetMissionCRCEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(SetMissionCRCEvent);
