// GameBase and GameBaseData: fields, datablock binding, the ghost update,
// update priority, floors and the packet-data checksum.
#include "qnr/gamebase/gameBase.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simPersistID.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "core/util/crc.h"
#include "core/util/uuid.h"
#include "math/mathTypes.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netConnection.h"

// ---- GameBaseData ------------------------------------------------------------

namespace
{
// Binds game objects to the datablocks they share and carries that binding from the server to its
// ghosts. A datablock set on an unregistered server object is just stored; onAdd binds it through
// onNewDataBlock, which marks it dirty, packUpdate sends its id, and unpackUpdate looks the id up
// and calls onNewDataBlock on the client. Edits to a datablock travel the other way, through its
// reload signal to the objects subscribed to it. Each pack method and its unpack partner must
// handle the same items in the same order. The rest ranks objects for updates, orders ticks of
// mounted objects and works out checksums, persistent ids and floors.
constexpr const char* kGameBaseDataDoc =
    "@brief Scriptable, demo-able datablock.  Used by GameBase objects.\n\n"
    "@see GameBase\n@ingroup gameObjects\n";
constexpr const char* kGameBaseDoc =
    "@brief Base class for game objects which use datablocks, networking, are "
    "editable, and need to process ticks.\n\n@ingroup gameObjects\n";
} // namespace

std::int32_t TypeGameBaseDataRef = -1;
std::int32_t TypeGameBaseRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GameBaseData> gTypeGameBaseDataRef(&TypeGameBaseDataRef, "TypeGameBaseDataRef");
SimObjectRefConsoleBaseType<GameBase> gTypeGameBaseRef(&TypeGameBaseRef, "TypeGameBaseRef");
} // namespace

ConcreteClassRep<GameBaseData> GameBaseData::sClassRep("GameBaseData", "TypeGameBaseData",
                                                       &SimDataBlock::sClassRep, "", kGameBaseDataDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::DataBlockKind);

// The type is built on the first call, and building it asks the parent for its type first. The
// chain is therefore complete in whatever order the static objects of different source files are
// set up.
const EngineTypeInfo* GameBaseData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GameBaseData, _Private::_ConcreteClassBase<GameBaseData>>>
        sType("GameBaseData", &EngineExportScope::root(), kGameBaseDataDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GameBaseData::getType() const
{
    return staticGetType();
}

void GameBaseData::initPersistFields()
{
    beginFieldGroup("Qel");
    addTypedField("gameName", TypeString, fieldOffset(&GameBaseData::mGameName));
    addTypedField("gameDesc", TypeString, fieldOffset(&GameBaseData::mGameDesc));
    endFieldGroup("Qel");
    beginFieldGroup("Scripting");
    addTypedField("category", TypeCaseString, fieldOffset(&GameBaseData::mCategory),
                  "The group that this datablock will show up in under the \"Scripted\" tab in the World "
                  "Editor Library.");
    endFieldGroup("Scripting");
    Parent::registerFields();
}

bool GameBaseData::onAdd()
{
    return Parent::onAdd();
}

// The parent applies the edit first, then the signal makes each subscribed object run
// onNewDataBlock with reload set. Live objects thus pick up new values although their datablock
// pointer has not changed.
void GameBaseData::inspectPostApply()
{
    Parent::inspectPostApply();
    mReloadSignal.notify();
}

// The parent's data goes first, then name and description; unpackData relies on exactly this
// order.
void GameBaseData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->writeString(mGameName);
    stream->writeString(mGameDesc);
}

void GameBaseData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Marks data that has arrived but is not yet preloaded. It is set before the strings are read,
    // so it holds even if the stream runs short; a successful preload clears it.
    mPacked = true;
    char name[256] = {};
    char desc[256] = {};
    // Both strings must arrive before either is stored, so a short stream leaves the old name and
    // description together.
    if (!stream->readString(name) || !stream->readString(desc))
        return;
    // The local buffers vanish on return; the members point at the string table's copy instead.
    mGameName = StringTable::get().insert(name, true).c_str();
    mGameDesc = StringTable::get().insert(desc, true).c_str();
}

bool GameBaseData::preload(bool server, String& errorText)
{
    // When the parent fails, mPacked keeps its value, so the datablock still counts as not
    // preloaded.
    if (!Parent::preload(server, errorText))
        return false;
    mPacked = false;
    return true;
}

ENGINE_CALLBACK(GameBaseData, onAdd, void, "virtual void onAdd( GameBase* obj )", "", GameBase*);
ENGINE_CALLBACK(
    GameBaseData, onRemove, void, "virtual void onRemove( GameBase* obj )",
    "@brief Called when the object is removed from the scene.\n\n@param obj the GameBase object\n\n"
    "@see onAdd for an example\n",
    GameBase*);
ENGINE_CALLBACK(
    GameBaseData, onNewDataBlock, void, "virtual void onNewDataBlock( GameBase* obj )",
    "@brief Called when the object has a new datablock assigned.\n\n@param obj the GameBase object\n\n"
    "@see onAdd for an example\n",
    GameBase*);
ENGINE_CALLBACK(
    GameBaseData, onMount, void, "virtual void onMount( GameBase* obj, SceneObject* mountObj, S32 node )",
    "@brief Called when the object is mounted to another object in the scene.\n\n@param obj the GameBase "
    "object being mounted\n@param mountObj the object we are mounted to\n@param node the mountObj node "
    "we are mounted to\n\n@see onAdd for an example\n",
    GameBase*, SceneObject*, std::int32_t);
ENGINE_CALLBACK(
    GameBaseData, onUnmount, void, "virtual void onUnmount( GameBase* obj, SceneObject* mountObj, S32 node )",
    "@brief Called when the object is unmounted from another object in the scene.\n\n@param obj the "
    "GameBase object being unmounted\n@param mountObj the object we are unmounted from\n@param node "
    "the mountObj node we are unmounted from\n\n@see onAdd for an example\n",
    GameBase*, SceneObject*, std::int32_t);

// Not the onAdd() above, which registers the datablock itself. This overload tells the script
// about an object that uses the datablock: the callback is raised on the datablock and the object
// is its argument. The four methods below work the same way.
void GameBaseData::onAdd(GameBase* object)
{
    GameBaseData_onAdd_callback.raise(this, object);
}

void GameBaseData::onRemove(GameBase* object)
{
    GameBaseData_onRemove_callback.raise(this, object);
}

void GameBaseData::onNewDataBlock(GameBase* object)
{
    GameBaseData_onNewDataBlock_callback.raise(this, object);
}

void GameBaseData::onMount(GameBase* object, SceneObject* mountObject, std::int32_t node)
{
    GameBaseData_onMount_callback.raise(this, object, mountObject, node);
}

void GameBaseData::onUnmount(GameBase* object, SceneObject* mountObject, std::int32_t node)
{
    GameBaseData_onUnmount_callback.raise(this, object, mountObject, node);
}

ENGINE_EXPORT_CREATE(GameBaseData);
ENGINE_EXPORT_STATIC_GET_TYPE(GameBaseData);

// ---- GameBase: class and fields ----------------------------------------------

ConcreteClassRep<GameBase> GameBase::sClassRep("GameBase", "TypeGameBase", &SceneObject::sClassRep, "",
                                               kGameBaseDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* GameBase::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GameBase, _Private::_ConcreteClassBase<GameBase>>> sType(
        "GameBase", &EngineExportScope::root(), kGameBaseDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GameBase::getType() const
{
    return staticGetType();
}

void GameBase::initPersistFields()
{
    beginFieldGroup("Game");
    // Goes through a setter because a plain write to mDataBlock would skip the subscription and
    // the dirty bit that onNewDataBlock takes care of.
    addGuardedField("dataBlock", ConcreteClassRep<GameBaseData>::getTypeId(),
                    fieldOffset(&GameBase::mDataBlock), &setDataBlockProperty, nullptr,
                    "Script datablock used for game objects.");
    addGuardedField("gameFloor", TypeS32, fieldOffset(&GameBase::mGameFloor), &setGameFloorProperty, nullptr,
                    "");
    endFieldGroup("Game");
    Parent::registerFields();
}

bool GameBase::setDataBlockProperty(void* object, const char*, const char* data)
{
    auto* self = static_cast<GameBase*>(object);
    // Empty text is refused and the current datablock stays, so this field can replace a datablock
    // but not remove it.
    if (!data || !data[0])
    {
        Con::errorLine("GameBase::setDataBlockProperty - Can't unset datablock on GameBase objects");
        return false;
    }
    // The cast also turns away an object that exists but is no GameBaseData; it gets the same
    // message as an unknown name.
    auto* found = dynamic_cast<GameBaseData*>(Sim::lookupObject(data));
    if (!found)
    {
        Con::errorLine("GameBase::setDatablockProperty - Could not find data block \"%s\"", data);
        return false;
    }
    return self->setDataBlock(found);
}

bool GameBase::setGameFloorProperty(void* object, const char*, const char* data)
{
    auto* self = static_cast<GameBase*>(object);
    // strtol rules: leading digits, 0 when there are none.
    const long value = data ? std::strtol(data, nullptr, 10) : 0;
    // Stored before the hook runs, so the hook already sees the new floor on the object. "12abc"
    // gives 12; "abc" and null give 0.
    self->mGameFloor = static_cast<std::int32_t>(value);
    if (smGameMap.assignToFloor)
        smGameMap.assignToFloor(self, self->mGameFloor);
    // The result is false on every path, also after the floor was stored, so it does not tell
    // success from failure.
    return false;
}

// ---- GameBase: life cycle --------------------------------------------------------

GameBase::GameBase()
{
    setTypeMask(getTypeMask() | GameBaseObjectType);
    // Set in the base constructor, so derived classes start out ghostable; a class that must not
    // be sent to clients has to clear the flag itself.
    mNetFlags |= Ghostable;
    mProcessTag = 0;
    mIsGameBase = true;
}

GameBase::~GameBase()
{
    // -1 stands for no floor. The derived parts of the object are already destroyed here, so the
    // hook may not count on any override of a derived class.
    if (mGameFloor != -1 && smGameMap.assignToFloor)
        smGameMap.assignToFloor(this, -1);
    // Needed besides the call in onRemove for an object that was bound to a datablock but never
    // registered. After onRemove it finds nothing left to do.
    unsubscribeReload();
}

bool GameBase::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Completes what setDataBlock put off before registration. A datablock that the class rejects
    // stops the add, while a server object with none at all is still added.
    if (isServerObject() && mDataBlock && !onNewDataBlock(mDataBlock, false))
        return false;
    // Last, so that no tick reaches an object whose datablock is not bound yet.
    enableTicking(true);
    return true;
}

void GameBase::onRemove()
{
    // Done before the parent's removal, so a datablock edit can't call into an object that is
    // being taken down.
    unsubscribeReload();
    Parent::onRemove();
}

void GameBase::inspectPostApply()
{
    Parent::inspectPostApply();
    // Mount state is sent by the server, so the bit matters there alone; the extended info bit is
    // set on both sides.
    if (isServerObject())
        markDirtyBits(MountedMask);
    markDirtyBits(ExtendedInfoMask);
}

// ---- GameBase: datablock ----------------------------------------------------------

void GameBase::subscribeReload(GameBaseData* data)
{
    // The delegate holds a bare pointer to this object, so the link must be gone before the object
    // is. An earlier link has to be removed first, as onNewDataBlock does, because mReloadLink has
    // room for one.
    mReloadLink =
        data->mReloadSignal.subscribe(Delegate<void()>::fromMethod<&GameBase::onDataBlockReload>(this), 0.5f);
    mReloadSource = data;
}

void GameBase::unsubscribeReload()
{
    // A datablock deleted first took its signal, and the subscription, with it.
    if (GameBaseData* data = mReloadSource.getPointer())
        data->mReloadSignal.removeLink(mReloadLink);
    // Clearing both makes a second call harmless.
    mReloadSource = nullptr;
    mReloadLink = nullptr;
}

// Passes the current datablock again with reload set, so overrides can refresh what they derived
// from it.
void GameBase::onDataBlockReload()
{
    (void)onNewDataBlock(mDataBlock, true);
}

bool GameBase::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A reload arrives from inside mReloadSignal's notification. Removing and adding the link
    // there would change the subscriptions while the signal is still calling them, and the
    // datablock is the same one anyway.
    if (!reload)
    {
        unsubscribeReload();
        if (data)
            subscribeReload(data);
    }
    // Null is stored as well, although the call then returns false: the object ends up with no
    // datablock and no subscription.
    mDataBlock = data;
    if (!data)
        return false;
    // Makes the next packUpdate send the id to the clients.
    markDirtyBits(DataBlockMask);
    return true;
}

bool GameBase::setDataBlock(GameBaseData* data)
{
    if (!data)
        return false;
    // Before registration a server object just remembers the choice; onAdd does the binding.
    // Setting several datablocks in a row at this stage therefore binds the last one.
    if (isServerObject() && !isProperlyAdded())
    {
        mDataBlock = data;
        return true;
    }
    // Assigning the datablock already in use succeeds without a new subscription or another
    // network update.
    if (data != mDataBlock)
        return onNewDataBlock(data, false);
    return true;
}

// ---- GameBase: ghost update --------------------------------------------------------

namespace
{
// Has to fit the 0xFFFF masks in packUpdate and unpackUpdate.
constexpr std::uint32_t kOrderIdBits = 16;
} // namespace

std::uint32_t GameBase::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t stillDirty = Parent::packUpdate(connection, mask, stream);
    // Two flags keep the common cases small: one bit when the scale did not change, two when it
    // went back to 1, 1, 1, and three floats on top for any other scale.
    if (stream->writeFlag((mask & ScaleMask) != 0))
    {
        const Point3F& scale = getScale();
        if (stream->writeFlag(scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f))
        {
            stream->write(scale.x);
            stream->write(scale.y);
            stream->write(scale.z);
        }
    }
    // A datablock outside the datablock id range has no wire form; the
    // client never hears of it.
    if (stream->writeFlag((mask & DataBlockMask) != 0 && mDataBlock &&
                          SimDataBlock::isDataBlockId(mDataBlock->getId())))
    {
        // Sent as an offset within the datablock id range, which is why ids outside it were ruled
        // out above. The order id travels inside this block, so it reaches the client just with a
        // datablock. Its low 16 bits are sent: 0x12345 arrives as 0x2345.
        stream->writeRangedValue(mDataBlock->getId(), SimDataBlock::FirstId, SimDataBlock::LastId);
        if (stream->writeFlag((getNetFlags() & OrderedNetFlag) != 0))
            stream->writeInt(static_cast<std::int32_t>(mOrderGuid & 0xFFFFu), kOrderIdBits);
    }
    // Has no mask bit and goes out with every update, so the reader must take it unconditionally.
    stream->write(mGameType);
    // Passes on the parent's bits that could not be sent yet; dropping them would lose those
    // changes.
    return stillDirty;
}

void GameBase::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        // Starts at 1 because a clear second flag means unit scale, which must replace whatever
        // scale the ghost had.
        Point3F scale(1.0f, 1.0f, 1.0f);
        if (stream->readFlag())
            (void)stream->readFinite(&scale);
        setScale(scale);
    }
    if (stream->readFlag())
    {
        // Id and order id are both read before the lookup, so the stream stays in step even if the
        // datablock turns out to be unknown.
        const std::uint32_t id = stream->readRangedValue(SimDataBlock::FirstId, SimDataBlock::LastId);
        if (stream->readFlag())
            mOrderGuid = static_cast<std::uint32_t>(stream->readInt(kOrderIdBits)) & 0xFFFFu;
        auto* data = dynamic_cast<GameBaseData*>(Sim::lookupObjectById(id));
        bool applied = data != nullptr;
        // An update that repeats the current datablock counts as applied without binding it again.
        if (data && data != mDataBlock)
            applied = onNewDataBlock(data, false);
        // Reached when the id names no GameBaseData or the class rejects it. The error is recorded
        // and reading goes on to the game type.
        if (!applied)
            NetConnection::setLastErrorText("Invalid packet GameBase::unpackUpdate()");
    }
    // Read into a local first, so a short stream leaves the old game type in place.
    std::int32_t gameType = 0;
    if (stream->read(&gameType))
        mGameType = gameType;
}

// ---- GameBase: priority -----------------------------------------------------------

float GameBase::updatePriority(ScopeQuery* query, std::uint32_t, std::int32_t updateSkips)
{
    const Point3F delta = getWorldBox().getCenter() - query->pos;
    float dist = delta.length();
    // An object exactly at the viewer's position would otherwise divide by zero when the direction
    // is formed.
    if (dist == 0.0f)
        dist = 0.001f;
    const Point3F n = delta / dist;

    // A visible distance of 0 would divide by zero: nothing is near then.
    float wDistance = 0.0f;
    // Falls in a line from 1 at the viewer to 0 at the visible distance; an object at 250 of 1000
    // gets 0.75.
    if (query->visibleDistance > 0.0f && dist < query->visibleDistance)
        wDistance = 1.0f - dist / query->visibleDistance;

    const bool inFov = mDot(n, query->orientation) > query->cosFov * 1.5f;
    const float wFov = inFov ? 1.0f : 0.0f;
    const Point3F velocity = getVelocity();
    float wVelocity = 0.0f;
    if (inFov)
    {
        const Point3F cross = mCross(query->orientation, velocity);
        const float denominator = query->fov * query->visibleDistance;
        if (denominator != 0.0f)
            wVelocity = std::min(1.0f, cross.length() * query->fov / denominator);
    }

    float wInterest = 0.0f;
    const std::uint32_t types = getTypeMask();
    // The tests run in order, so an object with several of these type bits takes the first match.
    if (types & StaticObjectType)
        wInterest = 0.75f;
    else if (types & ProjectileObjectType)
    {
        wInterest = 0.3f;
        // n points from the viewer to the object, so a negative product means the projectile is
        // coming closer. At 10 units per second straight at the viewer, interest becomes 0.3 + 2.0
        // = 2.3; there is no upper limit. One flying away stays at 0.3.
        const double k = -static_cast<double>(mDot(n, velocity));
        if (k > 0.0)
            wInterest += static_cast<float>(0.2 * k);
    }
    else if (types & ItemObjectType)
        wInterest = 0.25f;

    // Each skipped update adds 0.1 to the final sum, so a neglected object climbs until it is
    // sent; ten skips weigh as much as being in view.
    const float wSkips = static_cast<float>(static_cast<double>(updateSkips) * 0.5);
    // A resting static object in view at half the visible distance with two skips scores 0.2 + 1.0
    // + 0 + 0.2 + 0.15 = 1.55.
    return wDistance * 0.4f + wFov + wVelocity * 0.4f + wSkips * 0.2f + wInterest * 0.2f;
}

// ---- GameBase: mounting and control ----------------------------------------------

void GameBase::onMount(SceneObject* mountParent, std::int32_t node)
{
    Parent::onMount(mountParent, node);
    // Ticking after the parent lets this object follow the position the parent reached in the same
    // tick rather than the previous one. No such order is set if the parent controls this object.
    if (auto* parent = dynamic_cast<GameBase*>(mountParent); parent && parent->getControlObject() != this)
        tickAfter(parent);
    // Script hears of the mount on the server alone, so a handler does not run again for each
    // ghost.
    if (isServerObject() && mDataBlock)
        mDataBlock->onMount(this, mountParent, node);
}

void GameBase::onUnmount(SceneObject* mountParent, std::int32_t node)
{
    Parent::onUnmount(mountParent, node);
    // Undoes the tick order under the same test that set it in onMount.
    if (auto* parent = dynamic_cast<GameBase*>(mountParent); parent && parent->getControlObject() != this)
        clearTickAfter();
    if (isServerObject() && mDataBlock)
        mDataBlock->onUnmount(this, mountParent, node);
}

void GameBase::setControllingClient(GameConnection* connection)
{
    // Ghosts report control changes to script; on the server just the pointer changes. Going from
    // one connection to another raises setControl(false) and then setControl(true).
    if (isClientObject())
    {
        if (mControllingClient)
            setControl(false);
        if (connection)
            setControl(true);
    }
    // Assigned after the callbacks, so a handler that asks for the controlling client still sees
    // the old one.
    mControllingClient = connection;
}

ENGINE_CALLBACK(
    GameBase, setControl, void, "virtual void setControl( bool controlled )",
    "@brief Called when the client controlling the object changes.\n\n@param controlled true if a "
    "client now controls this object, false if no client controls this object.\n",
    bool);

void GameBase::setControl(bool controlled)
{
    GameBase_setControl_callback.raise(this, controlled);
}

// Default for objects without a view of their own: identity, whatever node data is passed. A null
// output is ignored, here and in the eye variant below.
void GameBase::getViewTransform(float*, MatrixF* out)
{
    if (out)
        out->identity();
}

void GameBase::getEyeViewTransform(void*, std::uint32_t, MatrixF* out)
{
    if (out)
        out->identity();
}

// The base knows no shape, so it offers one point, the centre of the world box. Earlier contents
// of the vector are dropped.
void GameBase::getCollisionPoints(std::vector<Point3F>& points) const
{
    points.clear();
    points.push_back(getWorldBox().getCenter());
}

std::uint32_t GameBase::computePacketDataCrc(GameConnection* connection)
{
    // One buffer for every object: the checksum runs on the main thread only.
    static std::uint8_t buffer[1500];
    BitStream stream(buffer, sizeof(buffer));
    writePacketData(connection, &stream);
    // Rounds up to whole bytes, so 13 bits count as 2. The upper limit keeps the checksum inside
    // the buffer whatever position the stream reports.
    const std::uint32_t bytes = std::min<std::uint32_t>(
        (static_cast<std::uint32_t>(stream.getBitPosition()) + 7) / 8, sizeof(buffer));
    const std::uint32_t crc = calculateCrc32(buffer, bytes, 0xFFFFFFFFu);
    // The unused bits of the last byte are part of the checksum. Clearing the used bytes keeps one
    // object's data from leaking into the next result, so equal packet data gives equal checksums.
    std::memset(buffer, 0, bytes);
    return crc;
}

// ---- GameBase: persistent integer ids ----------------------------------------------

std::int32_t GameBase::persistentIntIdOf(const Quenor::UUID& uuid)
{
    // A plain sum that wraps at 32 bits, so it is compact but not unique: a = 1 with b = 2 gives
    // 3, and so does a = 3 alone with the rest zero. The signed result can be negative.
    std::uint32_t sum = uuid.a + uuid.b + uuid.c + uuid.d + uuid.e;
    for (const std::uint8_t byte : uuid.f)
        sum += byte;
    return static_cast<std::int32_t>(sum);
}

namespace
{
/// The server object of a game object: itself on the server, else through
/// the ghost's link or the local connections' ghost tables; null when lost.
const SimObject* serverObjectOf(const GameBase* object, bool followGhostTables)
{
    const NetObject* current = object;
    // The step limit ends the search if links form a circle. An object that is already on the
    // server skips the loop.
    for (std::int32_t step = 0; current && current->isClientObject() && step < 8; ++step)
    {
        if (NetObject* linked = current->getServerObject())
        {
            current = linked;
            continue;
        }
        if (!followGhostTables)
            return nullptr;
        // Without a direct link, the ghost's index on the connection to the server is looked up in
        // the local client connection, which holds the server's side of the same ghosts. This
        // needs server and client in one process; otherwise the result is null.
        GameConnection* toServer = GameConnection::getConnectionToServer();
        NetConnection* local = NetConnection::getLocalClientConnection();
        const std::int32_t index = toServer ? toServer->getGhostIndexOf(const_cast<NetObject*>(current)) : -1;
        if (index == -1 || !local)
            return nullptr;
        current = local->ghostedObjectAt(index);
    }
    // Also null if the steps ran out while still on a client object.
    return current && current->isServerObject() ? current : nullptr;
}
} // namespace

std::int32_t GameBase::getPersistentIntId()
{
    const SimObject* server = serverObjectOf(this, true);
    // A lost server object gives 0 silently; the warning below is for an object that was found but
    // has no id. Neither case creates one.
    if (!server)
        return 0;
    if (const SimPersistID* id = server->getPersistentId())
        return persistentIntIdOf(id->getUUID());
    Con::warnLine("%s - no persistent int ID assigned for object.", "GameBase::getPersistentIntId");
    return 0;
}

void GameBase::addToMapObjPersistentIdControl()
{
    // Unlike getPersistentIntId, this creates the id when there is none, and it works on this
    // object itself, not on its server counterpart.
    SimPersistID* id = getOrCreatePersistentId();
    if (!id)
        return;
    const Quenor::UUID& uuid = id->getUUID();
    // Without a hook nothing is recorded and nothing is reported; the warning means that the hook
    // refused the pair.
    if (smGameMap.recordPersistentId &&
        !smGameMap.recordPersistentId(static_cast<std::uint32_t>(persistentIntIdOf(uuid)), uuid.toString()))
        Con::warnLine("Warning: %s - couldn't assign persistent int id to object.",
                      "GameBase::addToMapObjPersistentIdControl");
}

bool GameBase::hasPersistentId() const
{
    // Follows direct links but not the ghost tables, so it can say false for a ghost whose id
    // getPersistentIntId would still find.
    const SimObject* server = serverObjectOf(this, false);
    return server && server->getPersistentId();
}

// ---- GameBase: floors -------------------------------------------------------------

std::int32_t GameBase::computeFloor() const
{
    // Calculates the floor from the centre of the world box without storing it in mGameFloor; 0
    // when no map hook is installed.
    return smGameMap.floorAt ? smGameMap.floorAt(getWorldBox().getCenter()) : 0;
}

// ---- Script interface ----------------------------------------------------------

namespace
{
const ConsoleExportHeader<std::int32_t()> kGameBaseGetDataBlock{"S32", "()", ""};
const ConsoleExportHeader<bool(const char*)> kGameBaseSetDataBlock{"bool", "( GameBaseData* data )",
                                                                   ""};
const ConsoleExportHeader<bool(const char*, const char*)> kGameBaseApplyImpulse{
    "bool", "( Point3F pos, VectorF vel )", ""};
const ConsoleExportHeader<void(const char*, float, float)> kGameBaseApplyRadialImpulse{
    "void", "( Point3F origin, F32 radius, F32 magnitude )", ""};

// Script arguments of a method start at index 2, after the method name and the object.
Point3F gameBaseArgPoint(ScriptValueRef* argv, std::int32_t i)
{
    Point3F point(0.0f, 0.0f, 0.0f);
    fromScriptText(point, argv[i].getText());
    return point;
}
} // namespace

ConsoleMethod(GameBase, getDataBlock, std::int32_t, 2, 2,
              "@brief Get the datablock used by this object.\n\n@return the datablock this GameBase is "
              "using.@see setDataBlock()\n",
              Exported, &kGameBaseGetDataBlock)
{
    GameBaseData* data = static_cast<GameBase*>(object)->getDataBlock();
    // Script receives 0 for an object without a datablock.
    return data ? static_cast<std::int32_t>(data->getId()) : 0;
}

ConsoleMethod(GameBase, setDataBlock, bool, 3, 3,
              "@brief Assign this GameBase to use the specified datablock.\n\n@param data new datablock to "
              "use\n@return true if successful, false if failed.@see getDataBlock()\n",
              Exported, &kGameBaseSetDataBlock)
{
    // An unknown name or an object of another kind returns false without the error line that the
    // dataBlock field prints.
    auto* data = dynamic_cast<GameBaseData*>(Sim::lookupObject(argv[2].getText()));
    return data ? static_cast<GameBase*>(object)->setDataBlock(data) : false;
}

ConsoleMethod(GameBase, applyImpulse, bool, 4, 4,
              "@brief Apply an impulse to this object as defined by a world position and velocity vector.\n\n"
              "@param pos impulse world position\n@param vel impulse velocity (impulse force F = m * v)\n"
              "@return Always true\n@note Not all objects that derrive from GameBase have this defined.\n",
              Exported, &kGameBaseApplyImpulse)
{
    // The result does not depend on whether the object's class reacts to impulses.
    static_cast<GameBase*>(object)->applyImpulse(gameBaseArgPoint(argv, 2), gameBaseArgPoint(argv, 3));
    return true;
}

ConsoleMethod(GameBase, applyRadialImpulse, void, 5, 5,
              "@brief Applies a radial impulse to the object using the given origin and force.\n\n"
              "@param origin World point of origin of the radial impulse.\n@param radius The radius of the "
              "impulse area.\n@param magnitude The strength of the impulse.\n@note Not all objects that "
              "derrive from GameBase have this defined.\n",
              Exported, &kGameBaseApplyRadialImpulse)
{
    // atof turns text that is no number into 0, so a mistyped radius or magnitude is passed on as
    // 0.
    static_cast<GameBase*>(object)->applyRadialImpulse(gameBaseArgPoint(argv, 2),
                                                       static_cast<float>(std::atof(argv[3].getText())),
                                                       static_cast<float>(std::atof(argv[4].getText())));
}

ENGINE_EXPORT_CREATE(GameBase);
ENGINE_EXPORT_STATIC_GET_TYPE(GameBase);
