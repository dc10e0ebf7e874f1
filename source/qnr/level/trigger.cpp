// Triggers and their datablock: registration, the enter, tick and leave
// logic, the ray test and the ghost update.
#include "qnr/level/trigger.h"

#include <algorithm>
#include <string>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"

namespace
{
constexpr const char* kTriggerClassDoc =
    "@brief A Trigger is a volume of space that initiates script callbacks when objects pass through the "
    "Trigger.\n\nTriggerData provides the callbacks for the Trigger when an object enters, stays inside or "
    "leaves the Trigger's volume.\n\n@see TriggerData\n@ingroup gameObjects\n";
constexpr const char* kTriggerDataDoc =
    "@brief Defines shared properties for Trigger objects.\n\nThe primary focus of the TriggerData datablock "
    "is the callbacks it provides when an object is within or leaves the Trigger bounds.\n@see Trigger.\n"
    "@ingroup gameObjects\n@ingroup Datablocks\n";
} // namespace

std::int32_t TypeTriggerRef = -1;
std::int32_t TypeTriggerDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Trigger> gTypeTriggerRef(&TypeTriggerRef, "TypeTriggerRef");
SimObjectRefConsoleBaseType<TriggerData> gTypeTriggerDataRef(&TypeTriggerDataRef, "TypeTriggerDataRef");
} // namespace

// ---- TriggerData ---------------------------------------------------------------------

ConcreteClassRep<TriggerData> TriggerData::sClassRep("TriggerData", "TypeTriggerData",
                                                     &GameBaseData::sClassRep, "", kTriggerDataDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::DataBlockKind);

const EngineTypeInfo* TriggerData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TriggerData, _Private::_ConcreteClassBase<TriggerData>>>
        sType("TriggerData", &EngineExportScope::root(), kTriggerDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TriggerData::getType() const
{
    return staticGetType();
}

void TriggerData::initPersistFields()
{
    beginFieldGroup("Callbacks");
    addTypedField("tickPeriodMS", TypeS32, fieldOffset(&TriggerData::tickPeriodMS),
                  "@brief Time in milliseconds between calls to onTickTrigger() while at least one object is "
                  "within a Trigger's bounds.\n\n@see onTickTrigger()\n");
    addTypedField("clientSide", TypeBool, fieldOffset(&TriggerData::isClientSide),
                  "Forces Trigger callbacks to only be called on clients.");
    endFieldGroup("Callbacks");
    Parent::registerFields();
}

bool TriggerData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A negative period counts as 0, which processTick treats as the shortest wait. unpackData
    // applies the same limit to what a client receives.
    if (tickPeriodMS < 0)
    {
        Con::errorLine("TriggerData::onAdd - tickPeriodMS %d is negative; using 0", tickPeriodMS);
        tickPeriodMS = 0;
    }
    return true;
}

void TriggerData::packData(BitStream* stream)
{
    Parent::packData(stream);
    // Period first, then one byte for the flag; unpackData has to read them in the same order and
    // widths.
    stream->write(tickPeriodMS);
    stream->write(static_cast<std::uint8_t>(isClientSide ? 1 : 0));
}

void TriggerData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    std::int32_t period = 0;
    if (stream->read(&period))
        tickPeriodMS = std::max(period, 0);
    std::uint8_t clientSide = 0;
    if (stream->read(&clientSide))
        isClientSide = clientSide != 0;
}

ENGINE_CALLBACK(TriggerData, onEnterTrigger, void,
                "virtual void onEnterTrigger( Trigger* trigger, GameBase* obj )",
                "@brief Called when an object enters the volume of the Trigger instance using this "
                "TriggerData.\n\n@param trigger the Trigger instance whose volume the object entered\n@param "
                "obj the object that entered the volume of the Trigger instance\n",
                Trigger*, GameBase*);
ENGINE_CALLBACK(
    TriggerData, onTickTrigger, void, "virtual void onTickTrigger( Trigger* trigger )",
    "@brief Called every tickPeriodMS number of milliseconds (as specified in the TriggerData) "
    "whenever one or more objects are inside the volume of the trigger.\n\nThe Trigger has methods "
    "to retrieve the objects that are within the Trigger's bounds if you want to do something with "
    "them in this callback.\n@param trigger the Trigger instance whose volume the object is "
    "inside\n@see tickPeriodMS\n@see Trigger::getNumObjects()\n@see Trigger::getObject()\n",
    Trigger*);
ENGINE_CALLBACK(
    TriggerData, onLeaveTrigger, void, "virtual void onLeaveTrigger( Trigger* trigger, GameBase* obj )",
    "@brief Called when an object leaves the volume of the Trigger instance using this "
    "TriggerData.\n\n@param trigger the Trigger instance whose volume the object left\n@param obj "
    "the object that left the volume of the Trigger instance\n",
    Trigger*, GameBase*);

void TriggerData::onEnterTrigger(Trigger* trigger, GameBase* object)
{
    TriggerData_onEnterTrigger_callback.raise(this, trigger, object);
}

void TriggerData::onTickTrigger(Trigger* trigger)
{
    TriggerData_onTickTrigger_callback.raise(this, trigger);
}

void TriggerData::onLeaveTrigger(Trigger* trigger, GameBase* object)
{
    TriggerData_onLeaveTrigger_callback.raise(this, trigger, object);
}

ENGINE_EXPORT_CREATE(TriggerData);
ENGINE_EXPORT_STATIC_GET_TYPE(TriggerData);

// ---- Trigger: registration -------------------------------------------------------------

ConcreteClassRep<Trigger> Trigger::sClassRep("Trigger", "TypeTrigger", &GameBase::sClassRep, "",
                                             kTriggerClassDoc, AbstractClassRep::GameGroupMask,
                                             AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Trigger::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Trigger, _Private::_ConcreteClassBase<Trigger>>> sType(
        "Trigger", &EngineExportScope::root(), kTriggerClassDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Trigger::getType() const
{
    return staticGetType();
}

bool Trigger::smRenderTriggers = false;

namespace
{
template <std::uint32_t Mask>
bool setTriggerCommand(void* object, const char*, const char*)
{
    // Marks the one command as dirty; each field instantiates this with its own bit. It stores
    // nothing itself, and true lets the field code write the new text. The void pointer is read as
    // a SimObject before it is narrowed to Trigger.
    static_cast<Trigger*>(static_cast<SimObject*>(object))->markDirtyBits(Mask);
    return true;
}

const char* getTriggerCommand(void*, const char* data)
{
    return data;
}

bool writeTriggerCommand(void*, InternedString)
{
    return true;
}
} // namespace

void Trigger::initPersistFields()
{
    addTypedField(
        "polyhedron", TypeTriggerPolyhedron, fieldOffset(&Trigger::mPolyhedron),
        "@brief Defines a non-rectangular area for the trigger.\n\nRather than the standard rectangular "
        "bounds, this optional parameter defines a quadrilateral trigger area.  The quadrilateral is "
        "defined as a corner point followed by three vectors representing the edges extending from "
        "the corner.\n");
    addGuardedField("enterCommand", TypeCommand, fieldOffset(&Trigger::mEnterCommand),
                    &setTriggerCommand<EnterCmdMask>, &getTriggerCommand, &writeTriggerCommand, 1,
                    "The command to execute when an object enters this trigger. Object id stored in %%obj. "
                    "Maximum 1023 characters.");
    addGuardedField("leaveCommand", TypeCommand, fieldOffset(&Trigger::mLeaveCommand),
                    &setTriggerCommand<LeaveCmdMask>, &getTriggerCommand, &writeTriggerCommand, 1,
                    "The command to execute when an object leaves this trigger. Object id stored in %%obj. "
                    "Maximum 1023 characters.");
    addGuardedField(
        "tickCommand", TypeCommand, fieldOffset(&Trigger::mTickCommand), &setTriggerCommand<TickCmdMask>,
        &getTriggerCommand, &writeTriggerCommand, 1,
        "The command to execute while an object is inside this trigger. Maximum 1023 characters.");
    Parent::registerFields();
}

void Trigger::consoleInit()
{
    Con::addVariable("$Trigger::renderTriggers", TypeBool, &smRenderTriggers,
                     "@brief Forces all Trigger's to render.\n\nUsed by the Tools and debug render modes.\n"
                     "@ingroup gameObjects");
}

ENGINE_CALLBACK(
    Trigger, onAdd, void, "virtual void onAdd( U32 objectId )",
    "@brief Called when the Trigger is being created.\n\n@param objectId the object id of the Trigger "
    "being created\n",
    std::uint32_t);
ENGINE_CALLBACK(Trigger, onRemove, void, "virtual void onRemove( U32 objectId )",
                "@brief Called just before the Trigger is deleted.\n\n@param objectId the object id of the "
                "Trigger being deleted\n",
                std::uint32_t);

void Trigger::raiseOnAdd(std::uint32_t objectId)
{
    Trigger_onAdd_callback.raise(this, objectId);
}

void Trigger::raiseOnRemove(std::uint32_t objectId)
{
    Trigger_onRemove_callback.raise(this, objectId);
}

// ---- Trigger: life ---------------------------------------------------------------------

Trigger::Trigger()
{
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | TriggerObjectType);
}

Trigger::~Trigger()
{
    mConvexList.deleteAll();
}

bool Trigger::onAdd()
{
    if (!Parent::onAdd())
        return false;
    raiseOnAdd(getId());
    // Without a shape the trigger is its unit box, sized by its scale.
    if (mPolyhedron.mPointList.empty())
        TriggerPolyhedron::makeParallelepiped(mPolyhedron, Point3F(-0.5f, -0.5f, -0.5f), Point3F(1, 0, 0),
                                              Point3F(0, 1, 0), Point3F(0, 0, 1));
    // Applied before addToScene so that the trigger enters the scene with its real box.
    applyPolyhedron(mPolyhedron);
    addToScene();
    if (isServerObject() && mDataBlock)
        mDataBlock->onAdd(this);
    return true;
}

void Trigger::onRemove()
{
    // The callback comes first, while the trigger is still whole: its list, physics body and place
    // in the scene go after it.
    raiseOnRemove(getId());
    // Each listed object still carries a deletion notice aimed at this trigger, made in
    // potentialEnterObject. It has to be cancelled before the list is dropped. No leave callback
    // is raised for objects still inside.
    for (GameBase* object : mObjects)
        cancelDeletionNotice(object);
    mObjects.clear();
    mConvexList.deleteAll();
    mPhysicsBody.reset();
    removeFromScene();
    Parent::onRemove();
}

bool Trigger::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The typed pointer is set even when the datablock is then refused: one of another class
    // leaves it null, and the code that raises callbacks tests it.
    mTriggerData = dynamic_cast<TriggerData*>(data);
    if (!mTriggerData || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mDataBlock->onNewDataBlock(this);
    return true;
}

void Trigger::inspectPostApply()
{
    // The polyhedron field writes straight into mPolyhedron, so what is derived from it, such as
    // the clip list and the physics body, is rebuilt here, and PolyMask sends the new shape to
    // clients.
    applyPolyhedron(mPolyhedron);
    markDirtyBits(PolyMask);
    Parent::inspectPostApply();
}

void Trigger::onDeleteNotify(SimObject* object)
{
    // A deleted object always leaves the list: nothing may read it later.
    for (std::uint32_t i = 0; i < mObjects.size(); ++i)
    {
        // The list is left before the callback is raised, so a script asking for the contents no
        // longer finds the object. One match is enough, as potentialEnterObject lists an object
        // once. The leave command is not run here.
        if (mObjects[i] != object)
            continue;
        GameBase* gone = mObjects[i];
        mObjects.erase(i);
        if (mTriggerData)
            mTriggerData->onLeaveTrigger(this, gone);
        break;
    }
    Parent::onDeleteNotify(object);
}

void Trigger::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    if (mPhysicsBody)
        mPhysicsBody->setTransform(transform);
    // Both sides: a client-side trigger tests objects where it now stands.
    TriggerPolyhedron::setClipTransform(mClippedList, *this);
    if (isServerObject())
        markDirtyBits(std::uint32_t(TransformMask) | std::uint32_t(ScaleMask));
}

// Taken by value because onAdd and inspectPostApply pass mPolyhedron itself, which the call below
// also receives; a reference would make both arguments one object. Each call makes a new physics
// body, and the early returns leave the trigger without one. Objects are still detected then,
// since overlapsObject uses the clip list.
void Trigger::applyPolyhedron(PolyhedronImpl polyhedron)
{
    TriggerPolyhedron::apply(*this, mPolyhedron, polyhedron, mClippedList);

    // The physics world sees the trigger as a static box standing on its
    // origin, as big as its scaled object box.
    mPhysicsBody.reset();
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin)
        return;
    PhysicsWorld* world = plugin->getWorld(isClientObject() ? "client" : "server");
    StrongRef<PhysicsCollisionShape> shape(plugin->createCollision());
    if (!world || !shape)
        return;
    // Example: a unit box with scale (2, 2, 4) gives half sizes (1, 1, 2) and a centre 2 above the
    // origin, so the physics box reaches from 0 to 4 along the trigger's own z axis.
    const Point3F extents = getObjBox().getExtents();
    const Point3F& scale = getScale();
    MatrixF local(true);
    local.setPosition(Point3F(0.0f, 0.0f, extents.z * 0.5f * scale.z));
    shape->addBox(Point3F(extents.x * 0.5f * scale.x, extents.y * 0.5f * scale.y, extents.z * 0.5f * scale.z),
                  local);
    mPhysicsBody.reset(plugin->createBody());
    if (!mPhysicsBody)
        return;
    if (!mPhysicsBody->init(shape.getPointer(), 0.0f, 3u, this, world))
    {
        mPhysicsBody.reset();
        return;
    }
    // A new body needs its place set here, because setTransform passes on later moves only.
    mPhysicsBody->setTransform(getTransform());
}

void Trigger::prepareRender(SceneRenderState* state)
{
    if (!smRenderTriggers && !isSelected())
        return;
    // The instance queued here calls back into renderObject, which draws the volume unless the
    // pass brings an override material.
    TriggerPolyhedron::submitEditorInstance(state, RenderDelegate::fromMethod<&Trigger::renderObject>(this),
                                            true, 1, 0);
}

void Trigger::renderObject(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMat)
{
    if (!overrideMat)
        TriggerPolyhedron::renderVolume(*this, mPolyhedron, mRenderColor);
}

void Trigger::collectConvexes(const Box3F& box, Convex* convex)
{
    TriggerPolyhedron::collectBoxConvex(*this, mConvexList, box, convex);
}

// ---- Trigger: objects inside -------------------------------------------------------------

bool Trigger::runsLogic() const
{
    // With a datablock exactly one side runs the trigger: clientSide true picks the client, false
    // the server. Without one the server stays idle and the client's test passes, though
    // processTick still wants a datablock.
    if (isServerObject())
        return mTriggerData && !mTriggerData->isClientSide;
    return !mTriggerData || mTriggerData->isClientSide;
}

bool Trigger::runsScript() const
{
    // A copy of a remote server's trigger runs none of that server's texts.
    return isServerObject() || getServerObject() != nullptr;
}

bool Trigger::overlapsObject(GameBase* object)
{
    if (mPolyhedron.mPointList.empty() || !object)
        return false;
    // Whether polygons are left after clipping is the answer, so remains of the last object tested
    // must go first. The transform used for clipping is kept current by setTransform and is not
    // set here.
    mClippedList.clear();
    // The sphere around the trigger's box: its centre, out to a corner.
    (void)object->addToPolyList(0, &mClippedList, getWorldBox(), getWorldBox().getBoundingSphere());
    return !mClippedList.isEmpty();
}

void Trigger::runObjectCommand(const String& command, GameBase* object)
{
    // For object 1234 and the command use(%obj); the text becomes %obj = 1234;use(%obj); so the
    // command finds the id in %obj.
    const std::string text = std::string("%obj = ") + object->getIdString() + ";" + command.c_str();
    (void)Con::evaluateText(text.c_str(), false, nullptr);
}

void Trigger::potentialEnterObject(GameBase* object)
{
    if (!object || !runsLogic())
        return;
    // Calling this repeatedly for an object already inside does nothing: the list is searched
    // before the costlier overlap test.
    for (GameBase* listed : mObjects)
        if (listed == object)
            return;
    if (!overlapsObject(object))
        return;
    // Listed before any script runs, so a nested call for the same object from a script is stopped
    // by the search above. The notice lets onDeleteNotify drop the entry if the object is deleted.
    mObjects.push_back(object);
    notifyOnDeletionOf(object);
    // The scripts below may delete the trigger or the object.
    const SimObjectCallHold holdTrigger(this);
    const SimObjectCallHold holdObject(object);
    // This pointer turns null if a script deletes the object; the enter command is then skipped if
    // it has not run yet, and onEnterTrigger is called with null.
    SimObjectPtr<GameBase> entered(object);
    onObjectEntered(object);
    if (!mEnterCommand.isEmpty() && runsScript() && entered)
    {
        if (Con::getVariableBool("Qel::GameRunning", false))
        {
            // The variable reads 1 just for the length of the enter command, so script can tell
            // that a trigger is running it. Leave and tick commands do not set it.
            Con::setVariableText("$TriggerExecScript", "1");
            runObjectCommand(mEnterCommand, object);
            Con::setVariableText("$TriggerExecScript", "0");
        }
        // Held with its object, which it would not know at gameplay start.
        else if (!smHoldForGameplay ||
                 !smHoldForGameplay(String((std::string("%obj = ") + object->getIdString() + ";").c_str()) +
                                    mEnterCommand))
        {
            // Logged when no hook is installed as well as when the hook returns false; the command
            // is then dropped, and onEnterTrigger is still called.
            Con::errorLine("Trigger::potentialEnterObject - no game controller to hold the enter command");
        }
    }
    if (mTriggerData)
        mTriggerData->onEnterTrigger(this, entered.getPointer());
}

std::int32_t Trigger::getObjectId(std::int32_t index) const
{
    GameBase* object = getObject(index);
    return object ? static_cast<std::int32_t>(object->getId()) : -1;
}

GameBase* Trigger::getObject(std::int32_t index) const
{
    // The signed index is tested before the cast; -1 would otherwise turn into 4294967295.
    if (index < 0 || index >= getNumObjects())
        return nullptr;
    return mObjects[static_cast<std::uint32_t>(index)];
}

void Trigger::processTick(const Move*)
{
    // An empty trigger does not count time, so the next object to enter finds the count where it
    // last stood.
    if (!mTriggerData || !runsLogic() || mObjects.empty())
        return;
    const std::uint32_t period = static_cast<std::uint32_t>(std::max(mTriggerData->tickPeriodMS, 0));
    // mCurrTick grows by 32 a call until it passes the period, and mLastThink is 0 after each run.
    // With a period of 100 and a count from 0, four calls bring it to 128 and the fifth does the
    // work; with period 0 the second call does. Leaving is noticed at that moment, not on the
    // calls in between.
    if (period + mLastThink >= mCurrTick)
    {
        mCurrTick += 32;
        return;
    }
    mLastThink = 0;
    mCurrTick = 0;
    // Scripts run below may delete listed objects; the index is re-checked.
    for (std::uint32_t i = mObjects.size(); i-- > 0;)
    {
        // Going backwards, an erase at i does not shift the entries still to be visited. With
        // three objects i takes 2, 1 and 0.
        if (i >= mObjects.size())
            continue;
        GameBase* object = mObjects[i];
        if (overlapsObject(object))
            continue;
        // Entry and deletion notice both go before any script is run. If a script then deletes the
        // object, onDeleteNotify finds no entry to report, and leaving is reported once.
        mObjects.erase(i);
        cancelDeletionNotice(object);
        const SimObjectCallHold holdObject(object);
        SimObjectPtr<GameBase> left(object);
        onObjectLeft(object);
        // Unlike the enter command this one is run whether or not the game is running; it is
        // skipped if onObjectLeft has led to the object's deletion.
        if (!mLeaveCommand.isEmpty() && runsScript() && left)
            runObjectCommand(mLeaveCommand, object);
        if (mTriggerData)
            mTriggerData->onLeaveTrigger(this, left.getPointer());
    }
    if (!mTickCommand.isEmpty() && runsScript())
        (void)Con::evaluateText(mTickCommand.c_str(), false, nullptr);
    // Asked again, since the loop or the tick command may have emptied the list.
    if (!mObjects.empty() && mTriggerData)
        mTriggerData->onTickTrigger(this);
}

bool Trigger::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // Slab test: each axis yields the part of the segment, as fractions from 0 to 1, that lies
    // between the box's two faces, and the segment hits when the three parts overlap. start and
    // end are compared with the object box, so both must be in the trigger's own space.
    const Box3F& box = getObjBox();
    float entry = 0.0f;
    float exit = 1.0f;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const float s = start[i];
        const float e = end[i];
        const float lo = box.minExtents[i];
        const float hi = box.maxExtents[i];
        float in = 0.0f;
        float out = 1.0f;
        // Example for one axis: from -2 to 2 against faces at -0.5 and 0.5, in is 1.5 / 4 = 0.375
        // and out is 2.5 / 4 = 0.625.
        if (s < e)
        {
            if (s > hi || e < lo)
                return false;
            if (s < lo)
                in = (lo - s) / (e - s);
            if (e > hi)
                out = (hi - s) / (e - s);
        }
        else
        {
            // This branch is also taken when s equals e. If that point lies between the faces,
            // neither division below is reached, so there is no division by zero and the axis
            // allows the whole segment from 0 to 1.
            if (e > hi || s < lo)
                return false;
            if (s > hi)
                in = (hi - s) / (e - s);
            if (e < lo)
                out = (lo - s) / (e - s);
        }
        // The latest entry and the earliest exit over the axes remain. If x allows 0.1 to 0.3 and
        // y allows 0.5 to 0.9, entry 0.5 exceeds exit 0.3 and the segment misses, though it
        // crosses both slabs.
        entry = std::max(entry, in);
        exit = std::min(exit, out);
    }
    if (entry > exit)
        return false;
    // The normal points back along the ray, not out of the face that was hit. It is turned into
    // world space as a direction, without the trigger's position.
    Point3F normal = start - end;
    normal.normalizeSafe();
    getTransform().mulV(normal);
    info->normal = normal;
    // A ray that starts inside the box has entry 0, so the hit is reported at its start.
    info->t = entry;
    info->object = this;
    info->point = start + (end - start) * entry;
    info->material = nullptr;
    return true;
}

// ---- Trigger: ghost update ---------------------------------------------------------------

namespace
{
void writeTriggerCommandText(BitStream* stream, const String& command)
{
    (void)stream->writeLongString(Trigger::MaxCommandLength, command.c_str());
}

bool readTriggerCommandText(BitStream* stream, String& command)
{
    // One char beyond the limit holds the terminating zero. The command is assigned after a full
    // read, so a failed one keeps the old text.
    char buffer[Trigger::MaxCommandLength + 1] = {};
    if (!stream->readLongString(Trigger::MaxCommandLength, buffer))
    {
        stream->setError();
        return false;
    }
    command = buffer;
    return true;
}
} // namespace

std::uint32_t Trigger::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Each part below is preceded by a flag, and unpackUpdate reads the parts in this same order:
    // transform, polyhedron, then enter, leave and tick command. A new part has to be added at the
    // same place on both sides.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & TransformMask) != 0))
        stream->writeTransform(getTransform());
    if (stream->writeFlag((mask & PolyMask) != 0))
        TriggerPolyhedron::write(stream, mPolyhedron);
    if (stream->writeFlag((mask & EnterCmdMask) != 0))
        writeTriggerCommandText(stream, mEnterCommand);
    if (stream->writeFlag((mask & LeaveCmdMask) != 0))
        writeTriggerCommandText(stream, mLeaveCommand);
    if (stream->writeFlag((mask & TickCmdMask) != 0))
        writeTriggerCommandText(stream, mTickCommand);
    return left;
}

void Trigger::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        // The transform comes before the polyhedron, so a physics body built by applyPolyhedron
        // starts at the new place.
        setTransform(transform);
    }
    if (stream->readFlag())
    {
        PolyhedronImpl polyhedron;
        if (!TriggerPolyhedron::read(stream, polyhedron))
            return;
        applyPolyhedron(polyhedron);
    }
    // The array order is the writing order. A text is read just when its flag is set, and a failed
    // read ends the update, because the flags after it could no longer be found.
    for (String* command : {&mEnterCommand, &mLeaveCommand, &mTickCommand})
        if (stream->readFlag() && !readTriggerCommandText(stream, *command))
            return;
}

// ---- Trigger: script interface -------------------------------------------------------------

namespace
{
std::int32_t triggerGetNumObjects(Trigger* trigger)
{
    return trigger->getNumObjects();
}

std::int32_t triggerGetObject(Trigger* trigger, std::int32_t index)
{
    return trigger->getObjectId(index);
}
} // namespace

ENGINE_SCRIPT_METHOD0(Trigger, getNumObjects, triggerGetNumObjects, "virtual S32 getNumObjects()",
                      "@brief Get the number of objects that are within the Trigger's bounds.\n\n@see "
                      "getObject()\n");
ENGINE_SCRIPT_METHOD(
    Trigger, getObject, triggerGetObject, "virtual S32 getObject( S32 index )",
    "@brief Retrieve the requested object that is within the Trigger's bounds.\n\n@param index "
    "Index of the object to get (range is 0 to getNumObjects()-1)\n@returns The SimObjectID of "
    "the object, or -1 if the requested index is invalid.\n@see getNumObjects()\n");
ENGINE_EXPORT_CREATE(Trigger);
ENGINE_EXPORT_STATIC_GET_TYPE(Trigger);
