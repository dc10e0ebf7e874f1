// Lockable trapped doors: class records, fields, sounds, the end of an
// animation and the lock and trap values of every update.
#include "krn_common/mapDoorQel.h"

#include <iterator>
#include <typeinfo>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/audioSystem.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kMapDoorQelDataDoc = "@brief The datablock of a MapDoorQel.\n\n@see MapDoorQel\n";
constexpr const char* kMapDoorQelDoc =
    "@brief A map door with a key, a lock that can be picked, a lock metal, a trap and sounds.\n\n"
    "@see MapDoorQelData\n";

// The names the console uses for the metals. The enum runs without gaps from LockMetalBronze to
// LockMetalMeteor, and unpackUpdate tests a received value against those two ends. A metal added
// past Meteor needs a row here and a new upper bound there.
constexpr EnumTable::Value kLockMetalValues[] = {
    {LockMetalBronze, "Bronze", "Bronze"}, {LockMetalIron, "Iron", "Iron"},
    {LockMetalSteel, "Steel", "Steel"},    {LockMetalMithril, "Mithril", "Mithril"},
    {LockMetalMeteor, "Meteor", "Meteor"},
};
constexpr EnumTable kLockMetalTable{static_cast<std::uint32_t>(std::size(kLockMetalValues)),
                                    kLockMetalValues};
} // namespace

// Builds the type record on the first call and returns the same one afterwards. gTypeLockMetalType
// calls this during static initialisation, so the function-local static is what makes the record
// exist by then.
const EngineTypeInfo& engineEnumType(LockMetalType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<LockMetalType>> sType(
        "LockMetalType", &EngineExportScope::root(), "Qel lock metal types.\n", EngineTypeKindEnum,
        &kLockMetalTable);
    return *sType;
}

std::int32_t TypeLockMetalType = -1;
std::int32_t TypeMapDoorQelRef = -1;
std::int32_t TypeMapDoorQelDataRef = -1;

namespace
{
EnumConsoleBaseType gTypeLockMetalType(&TypeLockMetalType, "TypeLockMetalType", "LockMetalType",
                                       &engineEnumType(LockMetalType{}));
SimObjectRefConsoleBaseType<MapDoorQel> gTypeMapDoorQelRef(&TypeMapDoorQelRef, "TypeMapDoorQelRef");
SimObjectRefConsoleBaseType<MapDoorQelData> gTypeMapDoorQelDataRef(&TypeMapDoorQelDataRef,
                                                                   "TypeMapDoorQelDataRef");
} // namespace

ConcreteClassRep<MapDoorQelData> MapDoorQelData::sClassRep("MapDoorQelData", "TypeMapDoorQelData",
                                                           &MapDoorData::sClassRep, "", kMapDoorQelDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* MapDoorQelData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MapDoorQelData, _Private::_ConcreteClassBase<MapDoorQelData>>>
        sType("MapDoorQelData", &EngineExportScope::root(), kMapDoorQelDataDoc, MapDoorData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MapDoorQelData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<MapDoorQel> MapDoorQel::sClassRep("MapDoorQel", "TypeMapDoorQel", &MapDoor::sClassRep, "",
                                                   kMapDoorQelDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* MapDoorQel::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<MapDoorQel, _Private::_ConcreteClassBase<MapDoorQel>>>
        sType("MapDoorQel", &EngineExportScope::root(), kMapDoorQelDoc, MapDoor::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MapDoorQel::getType() const
{
    return staticGetType();
}

// Fields are bound to members by offset. TrapRecord adds the trap's fields itself, through a
// pointer to member, after the "Qel Door" group has been closed.
void MapDoorQel::initPersistFields()
{
    Parent::registerFields();
    beginFieldGroup("Qel Door");
    addTypedField("keyId", TypeS32, fieldOffset(&MapDoorQel::mKeyId));
    addTypedField("lockpickSkillReq", TypeS32, fieldOffset(&MapDoorQel::mLockpickSkillReq));
    addTypedField("lockMetal", TypeLockMetalType, fieldOffset(&MapDoorQel::mLockMetal));
    addTypedField("OpenSoundDatablock", TypeRealString, fieldOffset(&MapDoorQel::mOpenSound));
    addTypedField("CloseSoundDatablock", TypeRealString, fieldOffset(&MapDoorQel::mCloseSound));
    endFieldGroup("Qel Door");
    TrapRecord::addTrapFields(&MapDoorQel::mTrap);
}

// The most-derived class initialises the registry base: listed as a MapDoor.
MapDoorQel::MapDoorQel() : KrnRegistryObject(typeid(MapDoor), static_cast<MapDoor*>(this))
{
    // Either variable may come back null. The keyword is then empty, which playDoorSound takes as
    // no sound.
    const char* open = Con::getVariableText("$door_default_sound_open");
    const char* close = Con::getVariableText("$door_default_sound_close");
    mOpenSound = String(open ? open : "");
    mCloseSound = String(close ? close : "");
}

MapDoorQel::~MapDoorQel() = default;

// The cast decides first: a datablock of another class leaves mQelData null and returns false
// before the parent has seen it, since || stops at the first true operand.
bool MapDoorQel::onNewDataBlock(GameBaseData* data, bool reload)
{
    mQelData = dynamic_cast<MapDoorQelData*>(data);
    if (!mQelData || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mQelData->onNewDataBlock(this);
    return true;
}

// Stays silent unless all conditions hold: a keyword, an animation that is not skipped, a client
// copy and a created map. open and close call this whichever copy they run on, so the
// isClientObject test is what keeps a server copy from adding a second sound.
void MapDoorQel::playDoorSound(const String& keyword)
{
    if (keyword.isEmpty() || mSkipAnimation || !isClientObject() || !gGameMap || !gGameMap->isCreated())
        return;
    CAudioSystem* audio = CAudioSystem::get();
    if (!audio)
        return;
    AudioRequest request(AudioRequest::KindDoor, 0);
    request.keywords[0] = keyword;
    const MatrixF transform = getTransform();
    (void)audio->playAudio(request, &transform, -1.0f);
}

void MapDoorQel::open()
{
    // Asked for before the parent starts the transition, so playDoorSound sees mSkipAnimation as
    // it stood before Parent::open ran. close keeps the same order.
    playDoorSound(mOpenSound);
    Parent::open();
}

void MapDoorQel::close()
{
    playDoorSound(mCloseSound);
    Parent::close();
}

void MapDoorQel::advanceThreads(float dt)
{
    // Sampled before the parent advances the thread, so the end is noticed as an edge: false then
    // true refreshes, true then true returns early. Without the earlier sample a door resting at
    // its end would refresh on every call.
    const bool wasAtEnd = getScriptThread(0).atEnd;
    Parent::advanceThreads(dt);
    if (wasAtEnd || !getScriptThread(0).atEnd)
        return;
    const CGC* controller = CGC::get();
    if (CCharacterCommon* controlled = controller ? controller->getControlledChar() : nullptr)
        controlled->refreshUnit();
    else
        CIO::warning("%s - controlled char is not found.", "MapDoorQel::advanceThreads");
}

void MapDoorQel::syncTraps()
{
    if (isServerObject())
    {
        // packUpdate writes the trap whatever the mask says; the mark is here to get an update
        // sent.
        markDirtyBits(InitialUpdateMask);
        return;
    }
    // Null when there is no server door or it is of another class; the values then stay on the
    // client copy.
    if (auto* server = dynamic_cast<MapDoorQel*>(serverDoor()))
        server->mTrap = mTrap;
}

// unpackUpdate reads in exactly this order: parent part, key, skill, metal, both sounds, trap. A
// value added or moved on one side must change on the other too, or what follows it is misread.
std::uint32_t MapDoorQel::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // Unflagged: every update carries the lock and the trap.
    stream->write(mKeyId);
    stream->write(mLockpickSkillReq);
    stream->write(std::int32_t(mLockMetal));
    (void)stream->writeString(mOpenSound);
    (void)stream->writeString(mCloseSound);
    mTrap.pack(*stream);
    return left;
}

// Reads into locals and assigns the members after the whole block has been read and tested, so a
// broken packet leaves the door with its former lock, sounds and trap.
void MapDoorQel::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    std::int32_t keyId = 0;
    std::int32_t lockpick = 0;
    std::int32_t metal = 0;
    String openSound;
    String closeSound;
    TrapRecord trap;
    // The reads run left to right and the first failure stops the rest. The metal's range is
    // tested last: 4 (Meteor) passes, 5 or -1 is refused.
    if (!stream->read(&keyId) || !stream->read(&lockpick) || !stream->read(&metal) ||
        !stream->readString(openSound) || !stream->readString(closeSound) || !trap.unpack(*stream) ||
        metal < LockMetalBronze || metal > LockMetalMeteor)
    {
        NetConnection::setLastErrorText("Invalid packet (door lock).");
        return;
    }
    mKeyId = keyId;
    mLockpickSkillReq = lockpick;
    mLockMetal = LockMetalType(metal);
    mOpenSound = openSound;
    mCloseSound = closeSound;
    mTrap = trap;
}

ENGINE_EXPORT_CREATE(MapDoorQelData);
ENGINE_EXPORT_STATIC_GET_TYPE(MapDoorQelData);
ENGINE_EXPORT_CREATE(MapDoorQel);
ENGINE_EXPORT_STATIC_GET_TYPE(MapDoorQel);
