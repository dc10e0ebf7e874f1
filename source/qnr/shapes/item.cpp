// Items and their datablock: fields, network data, life cycle, the tick's
// physics (gravity, bounce, friction, sticking, rest), client interpolation
// and the ghost update.
#include "qnr/shapes/item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "collision/abstractPolyList.h"
#include "collision/collision.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "math/mQuat.h"
#include "math/mTransform.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "scene/polyhedron.h"
#include "scene/sceneContainer.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kItemDataDoc =
    "@brief Stores properties for an individual Item type.\n\n"
    "Items are loose objects that fall, bounce and come to rest: ammunition and pick-ups.\n\n"
    "@see Item\n\n@ingroup gameObjects\n@ingroup Datablocks";

constexpr const char* kItemDoc =
    "@brief Base Item class. Uses the ItemData datablock for common physics properties.\n\n"
    "Items fall under gravity, bounce off and slide along what they hit, come to rest, can rotate "
    "for display and can stick to static surfaces.\n\n@see ItemData\n\n@ingroup gameObjects\n";

constexpr EnumTable::Value kItemLightTypeValues[] = {
    {NoLight, "NoLight", "The item has no light attached."},
    {ConstantLight, "ConstantLight", "The item has a constantly emitting light attached."},
    {PulsingLight, "PulsingLight", "The item has a pulsing light attached."},
};
// The count is given by hand and has to match the rows of kItemLightTypeValues; a new light type
// needs both changed, and packData sends the value in only 2 bits.
constexpr EnumTable kItemLightTypeTable{3, kItemLightTypeValues};

// Starts at -1 and is handed by address to the console type below. initPersistFields passes its
// value to the lightType field, so the type needs its id before the fields are registered.
std::int32_t gTypeItemLightTypeId = -1;
EnumConsoleBaseType gTypeItemLightType(&gTypeItemLightTypeId, "TypeItemLightType", "ItemLightType",
                                       &engineEnumType(ItemLightType{}));

// Length of one simulation step in seconds. With kItemGravity it adds 20 * 0.032 = 0.64 of
// downward speed per tick to an item whose gravityMod is 1.
constexpr float kItemTickSec = 0.032f;
constexpr float kItemGravity = -20.0f;
// Speed may exceed maxVelocity by 5 % before processTick acts, and then only a tenth of the excess
// goes per tick, so a fast item slows gradually instead of being cut to the limit.
constexpr float kMaxVelocitySlack = 1.05f;
constexpr float kMaxVelocityCorrection = 0.1f;
constexpr std::int32_t kCollisionPasses = 3;
// Small extra speed along the surface normal after each bounce, so that even an item with
// elasticity 0 leaves the surface instead of moving exactly along it.
constexpr float kBounceSeparation = 0.002f;
constexpr float kRestSpeed = 0.15f;
// Ticks at rest before the server tests the support again. The counter has to exceed this, so the
// item wakes on tick 65, after 65 * 0.032 = 2.08 seconds.
constexpr std::int32_t kRestRecheckTicks = 64;
// Used for the contact ray, for gathering the working set and again on each entry of that set, so
// the ray and the sweep agree on what stops an item.
constexpr std::uint32_t kItemCollisionMask =
    TerrainObjectType | StaticShapeObjectType | PlayerObjectType | VehicleObjectType;
// A subset of the collision mask: a sticky item still bounces off players and vehicles, which
// could carry its support away.
constexpr std::uint32_t kItemStickyMask = TerrainObjectType | StaticShapeObjectType;
// Marks mWorkingQueryBox as holding no query yet. Only minExtents.x is compared with it, so that
// component alone decides whether the cached set counts as usable.
constexpr float kUnsetBox = -1e9f;
constexpr std::int32_t kItemDecalContext = 1;

/// The 10-bit form of a value of 0 .. 1.
void writeUnit10(BitStream* stream, float value)
{
    // Truncates instead of rounding: 0.5 becomes 511 and is read back as about 0.4995, while 0 and
    // 1 survive exactly. The value has to lie in 0 .. 1 already; preload clamps the fields sent
    // this way.
    stream->writeInt(std::int32_t(value * 1023.0f), 10);
}

float readUnit10(BitStream* stream)
{
    // The mask keeps the integer within 0 .. 1023, so the result stays within 0 .. 1 whatever bits
    // arrive.
    return float(stream->readInt(10) & 0x3FF) / 1023.0f;
}

/// Working lists of the move, shared by every item.
struct ItemMoveLists
{
    PolyhedronImpl polyhedron;
    ExtrudedPolyList extruded;
    EarlyOutPolyList earlyOut;
};

ItemMoveLists& itemMoveLists()
{
    // Built on first use and kept, so a move does not allocate new lists each tick. Since there is
    // a single set, one item has to be done with it before another item's move begins; updatePos
    // runs its script callbacks only after its last use.
    static ItemMoveLists lists;
    return lists;
}

Box3F movedBox(const Box3F& box, const Point3F& by)
{
    return Box3F(box.minExtents + by, box.maxExtents + by);
}

bool boxContains(const Box3F& outer, const Box3F& inner)
{
    // Shared faces count as contained, so a box contains itself.
    return outer.minExtents.x <= inner.minExtents.x && outer.minExtents.y <= inner.minExtents.y &&
           outer.minExtents.z <= inner.minExtents.z && outer.maxExtents.x >= inner.maxExtents.x &&
           outer.maxExtents.y >= inner.maxExtents.y && outer.maxExtents.z >= inner.maxExtents.z;
}

Box3F grownBox(const Box3F& box, float by)
{
    // Grows every side, so each dimension increases by twice the amount.
    return Box3F(box.minExtents - Point3F(by, by, by), box.maxExtents + Point3F(by, by, by));
}

String vectorText(const Point3F& p)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g", double(p.x), double(p.y), double(p.z));
    return String(text);
}

/// "true" in any case, or a number that is not 0.
bool textIsTrue(const char* text)
{
    // Null, an empty string and words other than "true" give false; "TRUE", "1" and "0.5" give
    // true.
    return text && (strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0);
}

/// A non-finite number from a script becomes the field's default.
float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

const EngineTypeInfo& engineEnumType(ItemLightType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ItemLightType>> sType(
        "ItemLightType", &EngineExportScope::root(),
        "@brief The type of light the Item has\n\n"
        "@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kItemLightTypeTable);
    return *sType;
}

std::int32_t TypeItemRef = -1;
std::int32_t TypeItemDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Item> gTypeItemRef(&TypeItemRef, "TypeItemRef");
SimObjectRefConsoleBaseType<ItemData> gTypeItemDataRef(&TypeItemDataRef, "TypeItemDataRef");
} // namespace

// ---- ItemData -------------------------------------------------------------------

ConcreteClassRep<ItemData> ItemData::sClassRep("ItemData", "TypeItemData", &ShapeBaseData::sClassRep, "",
                                               kItemDataDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ItemData::staticGetType()
{
    // Created on the first call and then reused. The parent's type is requested as an argument, so
    // it exists before this one is built.
    static EngineAPI::Lasting<EngineClassTypeInfo<ItemData, _Private::_ConcreteClassBase<ItemData>>> sType(
        "ItemData", &EngineExportScope::root(), kItemDataDoc, ShapeBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ItemData::getType() const
{
    return staticGetType();
}

ItemData::ItemData()
{
    // Replaces values of inherited fields, so these are an item's starting values unless a script
    // sets its own.
    shadowEnable = true;
    drag = 0.5f;
    density = 2.0f;
}

void ItemData::initPersistFields()
{
    addTypedField(
        "friction", TypeF32, fieldOffset(&ItemData::friction),
        "A floating-point value specifying how much velocity is lost to impact and sliding friction.");
    addTypedField("elasticity", TypeF32, fieldOffset(&ItemData::elasticity),
                  "A floating-point value specifying how 'bouncy' this ItemData is.");
    addTypedField("sticky", TypeBool, fieldOffset(&ItemData::sticky),
                  "@brief If true, ItemData will 'stick' to any surface it collides with.\n\n"
                  "When an item does stick to a surface, the Item::onStickyCollision() callback is called. "
                  "Only terrain and static shapes are sticky.");
    addTypedField("gravityMod", TypeF32, fieldOffset(&ItemData::gravityMod),
                  "Floating point value to multiply the existing gravity with, just for this ItemData.");
    addTypedField("maxVelocity", TypeF32, fieldOffset(&ItemData::maxVelocity),
                  "Maximum velocity that this ItemData is able to move; 0 or less means no limit.");
    addTypedField(
        "lightType", gTypeItemLightTypeId, fieldOffset(&ItemData::lightType),
        "Type of light to apply to this ItemData. Options are NoLight, ConstantLight, PulsingLight. "
        "Default is NoLight.");
    addTypedField("lightColor", TypeColorF, fieldOffset(&ItemData::lightColor),
                  "Color value to make this light. Example: \"1.0,1.0,1.0\"");
    addTypedField("lightTime", TypeS32, fieldOffset(&ItemData::lightTime),
                  "Time value for the light of this ItemData, used to control the pulse speed of the "
                  "PulsingLight LightType.");
    addTypedField("lightRadius", TypeF32, fieldOffset(&ItemData::lightRadius),
                  "Distance from the center point of this ItemData for the light to affect");
    addTypedField("lightOnlyStatic", TypeBool, fieldOffset(&ItemData::lightOnlyStatic),
                  "If true, this ItemData will only cast a light if the Item for this ItemData has a static "
                  "value of true.");
    addTypedField("simpleServerCollision", TypeBool, fieldOffset(&ItemData::simpleServerCollision),
                  "@brief Determines if only simple server-side collision will be used (for pick ups).\n\n"
                  "Used only with a physics plug-in.");
    // Inherited fields are registered after the item's own.
    Parent::registerFields();
}

bool ItemData::preload(bool server, String& errorText)
{
    struct Unit
    {
        const char* name;
        float* value;
        float fallback;
    };
    // These three travel in 10 bits as fractions of 0 .. 1: a value outside
    // would reach every client as another one (gravityMod 2 as 0.999) while
    // the server moves the item with the one written, so server and clients
    // would disagree on where the item falls.
    for (const Unit& unit : {Unit{"friction", &friction, 0.0f}, Unit{"elasticity", &elasticity, 0.0f},
                             Unit{"gravityMod", &gravityMod, 1.0f}})
    {
        // Example: friction 1.5 is clamped to 1 and warned about; a gravityMod that is not a
        // number first becomes 1.
        const float value = finiteOr(*unit.value, unit.fallback);
        const float clamped = std::clamp(value, 0.0f, 1.0f);
        // Compares with the value as written, not with the repaired one. NaN differs from every
        // number, so a non-finite value is reported as well.
        if (clamped != *unit.value)
            Con::warnLine("ItemData::preload: %s must be [0, 1]", unit.name);
        *unit.value = clamped;
    }
    // Negative numbers are finite and pass unchanged, which keeps -1 usable as "no limit". Only
    // NaN and infinity are replaced.
    maxVelocity = finiteOr(maxVelocity, 25.0f);
    lightRadius = finiteOr(lightRadius, 10.0f);
    return Parent::preload(server, errorText);
}

void ItemData::packData(BitStream* stream)
{
    // The order and the bit widths below are the wire format and have to match unpackData step by
    // step; a field added on one side alone shifts everything read after it.
    Parent::packData(stream);
    writeUnit10(stream, friction);
    writeUnit10(stream, elasticity);
    stream->writeFlag(sticky);
    // The usual value 1 costs a single bit, and unpackData restores it when the flag is clear.
    if (stream->writeFlag(gravityMod != 1.0f))
        writeUnit10(stream, gravityMod);
    // -1 is what unpackData assumes without the flag, so those two constants have to change
    // together.
    if (stream->writeFlag(maxVelocity != -1.0f))
        stream->write(maxVelocity);
    if (stream->writeFlag(lightType != NoLight))
    {
        stream->writeInt(lightType, 2);
        // Seven bits per channel, truncated: 1.0 is sent as 127 and returns as exactly 1, while
        // 0.5 is sent as 63 and returns as about 0.496.
        for (float channel : {lightColor.red, lightColor.green, lightColor.blue, lightColor.alpha})
            stream->writeInt(std::int32_t(channel * 127.0f), 7);
        stream->write(lightTime);
        stream->write(lightRadius);
        stream->writeFlag(lightOnlyStatic);
    }
    stream->writeFlag(simpleServerCollision);
}

void ItemData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Reads exactly what packData wrote, in the same order. Values that fail to arrive or are not
    // finite get a default, so physics and lighting do not start from a broken number.
    friction = readUnit10(stream);
    elasticity = readUnit10(stream);
    sticky = stream->readFlag();
    gravityMod = stream->readFlag() ? readUnit10(stream) : 1.0f;
    // Set before reading, so that a clear flag and a failed read both end as "no limit".
    maxVelocity = -1.0f;
    if (stream->readFlag() && !stream->readFinite(&maxVelocity))
        maxVelocity = -1.0f;
    // Without a light only this field is reset; colour, time, radius and the static-only flag are
    // not sent and keep what they held.
    lightType = NoLight;
    if (stream->readFlag())
    {
        lightType = stream->readInt(2) & 3;
        float* channels[4] = {&lightColor.red, &lightColor.green, &lightColor.blue, &lightColor.alpha};
        for (float* channel : channels)
            *channel = float(stream->readInt(7) & 0x7F) / 127.0f;
        if (!stream->read(&lightTime))
            lightTime = 1000;
        if (!stream->readFinite(&lightRadius))
            lightRadius = 10.0f;
        lightOnlyStatic = stream->readFlag();
    }
    simpleServerCollision = stream->readFlag();
}

// ---- Item: class, fields, callbacks ------------------------------------------------

ConcreteClassRep<Item> Item::sClassRep("Item", "TypeItem", &ShapeBase::sClassRep, "", kItemDoc,
                                       AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Item::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Item, _Private::_ConcreteClassBase<Item>>> sType(
        "Item", &EngineExportScope::root(), kItemDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Item::getType() const
{
    return staticGetType();
}

float Item::smMinWarpTicks = 0.5f;
std::int32_t Item::smMaxWarpTicks = 3;

void Item::consoleInit()
{
    // Scripts write straight into the static member, so a new value takes effect with the next
    // position update that unpackUpdate handles.
    Con::addVariable("$Item::minWarpTicks", TypeF32, &smMinWarpTicks,
                     "@brief Fraction of tick at which instant warp occures on the client.\n\n"
                     "@ingroup GameObjects");
    Con::addVariable("$Item::maxWarpTicks", TypeS32, &smMaxWarpTicks,
                     "@brief When a warp needs to occur due to the client being too far off from the server, "
                     "this is the maximum number of ticks we'll allow the client to warp to catch up.\n\n"
                     "@ingroup GameObjects");
}

void Item::initPersistFields()
{
    beginFieldGroup("Misc");
    // The guards below do not store the flag themselves. They adjust what depends on it and mark
    // the parts of the ghost update that carry it.
    addGuardedField("static", TypeBool, fieldOffset(&Item::mStatic), &setStaticField, nullptr,
                    "If true, the object is not moving in the world.\n");
    addGuardedField("rotate", TypeBool, fieldOffset(&Item::mRotate), &setRotateField, nullptr,
                    "If true, the object will automatically rotate around its Z axis.\n");
    endFieldGroup("Misc");
    Parent::registerFields();
}

bool Item::setStaticField(void* object, const char*, const char* data)
{
    auto* item = static_cast<Item*>(object);
    // Rest follows the new flag both ways: making an item static stops it, and clearing the flag
    // lets it fall from the next tick on.
    item->mAtRest = textIsTrue(data);
    // packUpdate sends mStatic in the initial block and mAtRest in the position block, so clients
    // need both bits to learn of the change.
    item->markDirtyBits(InitialUpdateBit | PositionBit);
    return true;
}

bool Item::setRotateField(void* object, const char*, const char*)
{
    // The initial block carries mRotate. The rotation block is written only for an item that does
    // not rotate, so switching rotation off also sends the heading clients should return to.
    static_cast<Item*>(object)->markDirtyBits(InitialUpdateBit | RotationBit);
    return true;
}

ENGINE_CALLBACK(Item, onStickyCollision, void, "( const char* objID )",
                "@brief Informs the Item object that it is now sticking to another object.\n\n"
                "This callback is only called if the ItemData::sticky property for this Item is true.\n"
                "@param objID Object ID this Item object.\n",
                const char*);
ENGINE_CALLBACK(Item, onEnterLiquid, void, "( const char* objID, F32 waterCoverage, const char* liquidType )",
                "Informs an Item object that it has entered liquid, along with information about the liquid "
                "type.\n@param objID Object ID for this Item object.\n@param waterCoverage How much coverage "
                "of water this Item object has.\n@param liquidType The type of liquid that this Item object "
                "has entered.\n",
                const char*, float, const char*);
ENGINE_CALLBACK(Item, onLeaveLiquid, void, "( const char* objID, const char* liquidType )",
                "Informs an Item object that it has left a liquid, along with information about the liquid "
                "type.\n@param objID Object ID for this Item object.\n@param liquidType The type of liquid "
                "that this Item object has left.\n",
                const char*, const char*);

void Item::onStickyCollision()
{
    // Runs script code that may delete the item, as may the two liquid callbacks; the caller must
    // not touch the item afterwards without checking that it still exists.
    Item_onStickyCollision_callback.raise(this, getIdString());
}

void Item::onEnterLiquid(float waterCoverage, const char* liquidType)
{
    Item_onEnterLiquid_callback.raise(this, getIdString(), waterCoverage, liquidType);
}

void Item::onLeaveLiquid(const char* liquidType)
{
    Item_onLeaveLiquid_callback.raise(this, getIdString(), liquidType);
}

// ---- Item: life cycle ------------------------------------------------------------

Item::Item()
{
    setTypeMask(getTypeMask() | ItemObjectType | DynamicShapeObjectType);
    mNetFlags |= Ghostable;
    // The convex needs its owner before any query: updateWorkingCollisionSet gathers through it
    // and updatePos walks its working list.
    mConvex.setObject(this);
}

Item::~Item() = default;

bool Item::onAdd()
{
    // An item without an ItemData is refused, because size, friction, gravity and light all come
    // from it.
    if (!Parent::onAdd() || !mItemData)
        return false;
    // The flag may have been set before registration. processTick tests both flags, but scripts
    // and the ghost update read mAtRest by itself.
    if (mStatic)
        mAtRest = true;
    // interpolateTick draws from mDelta.position, so without this the item would be drawn at
    // whatever that held before its first move.
    mDelta.position = getPosition();
    // The convex stores a centre and half extents, hence the factor 0.5: a box 2 units wide gives
    // 1.
    mConvex.mCenter = getObjBox().getCenter();
    mConvex.mSize = getObjBox().getExtents() * 0.5f;
    // Forces the first moving tick to gather surroundings instead of relying on an empty working
    // list.
    mWorkingQueryBox = Box3F(kUnsetBox, kUnsetBox, kUnsetBox, kUnsetBox, kUnsetBox, kUnsetBox);
    // A subclass that sets mSubclassHandlesScene enters the scene itself and also makes the
    // datablock callbacks; doing it here too would do both twice.
    if (!isHidden() && !mSubclassHandlesScene)
        addToScene();
    if (isServerObject())
    {
        if (!mSubclassHandlesScene)
            mItemData->onAdd(this);
    }
    else if (mItemData->lightType != NoLight)
        mDropTime = Sim::getCurrentTime();
    updatePhysicsBody();
    return true;
}

bool Item::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The type test comes before the parent sees the datablock, and mItemData changes only once
    // the parent has accepted it, so a refusal leaves the previous datablock in place.
    auto* itemData = dynamic_cast<ItemData*>(data);
    if (!itemData || !Parent::onNewDataBlock(data, reload))
        return false;
    mItemData = itemData;
    // Before registration this is skipped, because onAdd makes its own datablock callback then.
    if (isServerObject() && !mSubclassHandlesScene && isProperlyAdded())
        mItemData->onNewDataBlock(this);
    // The body depends on the datablock's shape and on simpleServerCollision, so it has to be
    // rebuilt when they may have changed.
    if (isProperlyAdded())
        updatePhysicsBody();
    return true;
}

void Item::updatePhysicsBody()
{
    // The old body goes first, so none is left behind on the paths that return early, such as a
    // client whose new datablock asks for simple server collision.
    mPhysicsRep.reset();
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin || !mItemData)
        return;
    StrongRef<PhysicsCollisionShape> collision;
    // Kinematic: this class computes the motion, and setTransform and updatePos push the resulting
    // transform into the body.
    std::uint32_t flags = PhysicsBody::BF_KINEMATIC;
    if (mItemData->simpleServerCollision)
    {
        // A pick-up needs only its box, and only where the game is decided.
        if (!isServerObject())
            return;
        collision = plugin->createCollision();
        if (collision)
            collision->addBox(getObjBox().getExtents() * 0.5f, MatrixF(true));
        // As a trigger the box reports overlaps without blocking other bodies.
        flags |= PhysicsBody::BF_TRIGGER;
    }
    else if (mShapeInstance)
        collision = mShapeInstance->getShape()->buildPhysicsCollisionShape(false, getScale());
    mPhysicsRep.reset(plugin->createOwnedBody(collision, flags, this));
}

void Item::onRemove()
{
    // Undoes onAdd: the cached query is dropped and the body released first, the datablock is told
    // while the item is still in the scene, and the parent comes last.
    mWorkingQueryBox = Box3F(kUnsetBox, kUnsetBox, kUnsetBox, kUnsetBox, kUnsetBox, kUnsetBox);
    mPhysicsRep.reset();
    if (!mSubclassHandlesScene)
    {
        if (isServerObject() && mItemData)
            mItemData->onRemove(this);
        // A hidden item was not added by onAdd, so there may be no scene to leave.
        if (getSceneManager())
            removeFromScene();
    }
    Parent::onRemove();
}

void Item::onDeleteNotify(SimObject* object)
{
    // Drops the raw pointer before it dangles; processTick, updateWorkingCollisionSet and
    // updatePos would otherwise call into a deleted object.
    if (object == mCollisionObject)
    {
        mCollisionObject = nullptr;
        mCollisionTimeout = 0;
    }
    Parent::onDeleteNotify(object);
}

void Item::setCollisionTimeout(ShapeBase* object)
{
    // The order matters when the same object is passed again: cancelling the old notice first
    // leaves exactly one registered, while cancelling last would remove the new one and leave the
    // pointer unguarded. The object must not be null; both callers in this file check it.
    if (mCollisionObject)
        cancelDeletionNotice(mCollisionObject);
    notifyOnDeletionOf(object);
    mCollisionObject = object;
    mCollisionTimeout = CollisionTimeoutTicks;
    // Clients run the same physics, so they have to ignore the same object.
    markDirtyBits(CollisionObjectBit);
}

void Item::setTransform(const MatrixF& transform)
{
    const Point3F position = transform.getPosition();
    MatrixF matrix(true);
    // Only the heading survives; pitch and roll are dropped, so an item stays upright. A forward
    // vector of (0, 1, 0) gives angle 0 and (1, 0, 0) gives a quarter turn about Z. A rotating
    // item keeps no heading at all, since advanceTime turns only its drawn transform.
    if (!mRotate)
    {
        const Point3F forward = transform.getColumn3F(1);
        matrix.set(Point3F(0.0f, 0.0f, -std::atan2(-forward.x, forward.y)));
    }
    matrix.setPosition(position);
    SceneObject::setTransform(matrix);
    // A moved item may have lost its support, so it wakes and falls; a static one stays where it
    // was put.
    if (!mStatic)
    {
        mAtRest = false;
        mAtRestCounter = 0;
    }
    if (mPhysicsRep)
        mPhysicsRep->setTransform(getTransform());
    // NoWarpBit tells clients to place the item at once instead of gliding there over several
    // ticks, because a deliberate move is not a prediction error.
    markDirtyBits(RotationBit | PositionBit | NoWarpBit);
}

void Item::setVelocity(const Point3F& velocity)
{
    // A velocity that is not a number would spread into the transform.
    mVelocity = std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z)
                    ? velocity
                    : Point3F(0.0f, 0.0f, 0.0f);
    // A hard limit that keeps the direction: at maxVelocity 25 a speed of 50 is scaled by 0.5.
    // processTick handles excess gained in flight more gently.
    if (mItemData && mItemData->maxVelocity > 0.0f)
    {
        const float speed = mVelocity.length();
        if (speed > mItemData->maxVelocity)
            mVelocity *= mItemData->maxVelocity / speed;
    }
    markDirtyBits(PositionBit);
    // Even a zero velocity wakes the item, since gravity has to act again. A static item still
    // does not move, because processTick tests mStatic on its own.
    mAtRest = false;
    mAtRestCounter = 0;
}

void Item::applyImpulse(const Point3F&, const VectorF& impulse)
{
    // The point of application is ignored, as items do not tumble. The result replaces the current
    // velocity: an impulse of 10 on mass 2 gives speed 5, whatever the speed was before.
    const float mass = mItemData ? mItemData->mass : 1.0f;
    setVelocity(impulse / mass);
}

void Item::advanceTime(float seconds)
{
    Parent::advanceTime(seconds);
    if (!mRotate)
        return;
    // One full turn about Z takes 6 seconds. Only the render transform turns, so collision and the
    // ghost update are unaffected.
    MatrixF spin(Point3F(0.0f, 0.0f, seconds / 6.0f * 2.0f * float(M_PI)));
    MatrixF render = getRenderTransform();
    const Point3F position = render.getPosition();
    MatrixF turned;
    turned.mul(render, spin);
    turned.setPosition(position);
    setRenderTransform(turned);
}

// ---- Item: collision shape ---------------------------------------------------------

bool Item::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F&, const Sphere3F&)
{
    // Decals are not projected onto items.
    if (context == kItemDecalContext)
        return false;
    // The rotation is left out on purpose of the matrix: others collide with a box aligned to the
    // world axes, whatever the item's heading.
    MatrixF matrix(true);
    matrix.setPosition(getPosition());
    list->setTransform(&matrix, getScale());
    list->setCurrentObject(this);
    list->addBox(getObjBox());
    return true;
}

void Item::collectConvexes(const Box3F& box, Convex* convex)
{
    if (mShapeInstance)
        collectObjectBoxConvex(*this, mConvexList, box, convex);
}

// ---- Item: physics -----------------------------------------------------------------

void Item::processTick(const Move* move)
{
    Parent::processTick(move);
    // Counts down before any early return below, so the exemption also runs out while the item
    // warps, rests or is hidden.
    if (mCollisionObject && --mCollisionTimeout <= 0)
    {
        cancelDeletionNotice(mCollisionObject);
        mCollisionObject = nullptr;
        mCollisionTimeout = 0;
    }

    // While a correction from the server is being worked off, the item takes one equal step per
    // tick and its own physics are skipped; otherwise gravity and bounces would pull it off the
    // path to the received position.
    if (mDelta.warpTicks > 0)
    {
        --mDelta.warpTicks;
        MatrixF matrix = getTransform();
        mDelta.position = matrix.getPosition() + mDelta.warpOffset;
        matrix.setPosition(mDelta.position);
        SceneObject::setTransform(matrix);
        // Points back to where this tick began: interpolateTick at delta 1 draws the old place and
        // at 0 the new one.
        mDelta.positionStep = -mDelta.warpOffset;
        return;
    }

    // Server only, as clients learn of rest and waking through the position update. Sticky items
    // are left out, so one that has stuck to a wall does not drop off after two seconds.
    if (isServerObject() && mAtRest && !mStatic && mItemData && !mItemData->sticky)
    {
        if (++mAtRestCounter > kRestRecheckTicks)
        {
            // Its support may have gone: it falls again, and the ghosts hear of it.
            mAtRest = false;
            mAtRestCounter = 0;
            markDirtyBits(PositionBit);
        }
    }

    if (mStatic || mAtRest || isHidden() || !mItemData)
    {
        // Without this the last step would remain and interpolation would keep swinging the
        // resting item back and forth.
        mDelta.positionStep = Point3F(0.0f, 0.0f, 0.0f);
        return;
    }

    const float t = kItemTickSec;
    // kItemGravity is negative, so its sign is flipped to make this a downward pull.
    mVelocity.z -= mItemData->gravityMod * -kItemGravity * t;
    if (mItemData->maxVelocity > 0.0f)
    {
        const float speed = mVelocity.length();
        if (speed > mItemData->maxVelocity * kMaxVelocitySlack)
        {
            // The share of the speed above the limit. At limit 25 and speed 30 it is 1/6; a tenth
            // of that is removed, so 30 becomes 29.5.
            const float f = 1.0f - mItemData->maxVelocity / speed;
            mVelocity -= mVelocity * f * kMaxVelocityCorrection;
        }
    }
    // Buoyancy pushes up, because kItemGravity enters here with its own negative sign. When
    // mGravityMod * mBuoyancy is 1 it matches the pull added above.
    mVelocity.z -= mItemData->gravityMod * kItemGravity * mGravityMod * mBuoyancy * t;
    // Drag takes a fraction of the speed: with mDrag 0.5 a tick removes 1.6 %.
    mVelocity -= mVelocity * mDrag * t;

    // Must come before updatePos, which sweeps only against the objects gathered here.
    updateWorkingCollisionSet(t);
    updatePos(t);
}

void Item::updateWorkingCollisionSet(float dt)
{
    const Box3F box = mConvex.getWorldBox(getTransform(), getScale());
    // Reach of the coming move with a margin for speed gained on the way. At speed 10 and dt 0.032
    // it is (0.32 + 0.32) * 1.1 + 0.1 = 0.804.
    const float l = ((mVelocity * dt).length() + 10.0f * dt) * 1.1f + 0.1f;
    const Box3F need = grownBox(box, l);
    // The stored query is larger than needed, so several ticks can usually share one gathering. A
    // new one is made only when the needed box sticks out of it.
    if (mWorkingQueryBox.minExtents.x != kUnsetBox && boxContains(mWorkingQueryBox, need))
        return;
    mWorkingQueryBox = grownBox(need, 2.0f * l);
    // Keeps the item itself, and the object it currently ignores, out of the gathered set. Both
    // are switched back on right after the query.
    suspendCollision();
    if (mCollisionObject)
        mCollisionObject->suspendCollision();
    mConvex.refreshWorkingList(mWorkingQueryBox, kItemCollisionMask);
    if (mCollisionObject)
        mCollisionObject->resumeCollision();
    resumeCollision();
}

void Item::bounce(const VectorF& normal, float bd)
{
    // bd is the speed into the surface, so adding it along the normal leaves the part of the
    // velocity along the surface. This has to be taken before mVelocity changes.
    VectorF slide = mVelocity + normal * bd;
    const float slideLength = slide.length();
    const float ff = bd * mItemData->friction;
    // Friction removes at most bd * friction of the sliding speed. If the item slides slower than
    // that, all of it is removed and the slide stops rather than reversing.
    if (slideLength != 0.0f && ff < slideLength)
        slide *= ff / slideLength;
    // Worked example: velocity (3, 0, -4) on a floor with friction 0.5 and elasticity 0.25 gives
    // bd 4 and a slide of 3 cut to 2. The upward change is 4 * 1.25 + 0.002 = 5.002, so the item
    // leaves with (1, 0, 1.002).
    mVelocity += normal * (bd * (1.0f + mItemData->elasticity) + kBounceSeparation);
    mVelocity -= slide;
}

void Item::stick(const Point3F& point, const Point3F& normal)
{
    mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    mAtRest = true;
    mAtRestCounter = 0;
    // Kept for the script getters getLastStickyPos and getLastStickyNormal.
    mStickyPosition = point;
    mStickyNormal = normal;
}

void Item::queueShapeCollision(SceneObject* object)
{
    // Collisions are reported by the server only, and only with shape objects; terrain has no one
    // to tell.
    if (!isServerObject() || !(object->getTypeMask() & ShapeBaseObjectType))
        return;
    // Both callers bounce first, so the reported relative velocity uses the item's velocity after
    // the bounce.
    queueCollision(object, mVelocity - object->getVelocity());
}

void Item::updatePos(float dt)
{
    // Moves the item in two stages. A ray through the middle of the box handles the common floor
    // contact, then up to three sweeps of the whole box move it, each using the time the previous
    // one left. Rest, dirty bits and callbacks are settled only after the final position is known.
    const Point3F start = getPosition();
    Point3F pos = start;
    bool contact = false;
    // Set by any contact with something that may move. Such a contact keeps the item from coming
    // to rest and makes the server send its position.
    bool nonStatic = false;
    bool stickyNotify = false;
    float t = dt;

    // The contact ray settles most resting contacts.
    const Box3F& objBox = getObjBox();
    const float cx = (objBox.minExtents.x + objBox.maxExtents.x) * 0.5f;
    const float cy = (objBox.minExtents.y + objBox.maxExtents.y) * 0.5f;
    const Point3F end = pos + mVelocity * t;
    // Without this the ray, which starts inside the item's own box, could hit the item or the
    // object it is told to ignore.
    suspendCollision();
    if (mCollisionObject)
        mCollisionObject->suspendCollision();
    RayHitInfo hit;
    SceneContainer* container = getContainer();
    if (container && container->castRay(Point3F(cx, cy, objBox.maxExtents.z) + pos,
                                        Point3F(cx, cy, objBox.minExtents.z) + end, kItemCollisionMask, &hit))
    {
        // Positive when moving into the surface. A negative value means the item is already
        // leaving, and bouncing then would pull it back.
        const float bd = -mDot(mVelocity, hit.normal);
        if (bd >= 0.0f && hit.object)
        {
            if (mItemData->sticky && (hit.object->getTypeMask() & kItemStickyMask))
            {
                // The item stays where this tick began: the sweep below is skipped and pos is not
                // advanced.
                stick(hit.point, hit.normal);
                stickyNotify = true;
            }
            else
            {
                // The ray uses up no time; the sweep below still moves for the full tick, with the
                // new velocity.
                bounce(hit.normal, bd);
                contact = true;
                nonStatic = nonStatic || !(hit.object->getTypeMask() & StaticObjectType);
                queueShapeCollision(hit.object);
            }
        }
    }
    if (mCollisionObject)
        mCollisionObject->resumeCollision();
    resumeCollision();

    if (!stickyNotify)
    {
        ItemMoveLists& lists = itemMoveLists();
        std::int32_t pass = 0;
        for (; pass < kCollisionPasses; ++pass)
        {
            const Point3F target = pos + mVelocity * t;
            const Box3F worldBox = movedBox(objBox, target);
            const Point3F sweep = mVelocity * t;
            Box3F testBox = worldBox;
            testBox.minExtents = Point3F(std::min(testBox.minExtents.x, testBox.minExtents.x + sweep.x),
                                         std::min(testBox.minExtents.y, testBox.minExtents.y + sweep.y),
                                         std::min(testBox.minExtents.z, testBox.minExtents.z + sweep.z));
            testBox.maxExtents = Point3F(std::max(testBox.maxExtents.x, testBox.maxExtents.x + sweep.x),
                                         std::max(testBox.maxExtents.y, testBox.maxExtents.y + sweep.y),
                                         std::max(testBox.maxExtents.z, testBox.maxExtents.z + sweep.z));

            // Early out: nothing near the box where the move ends.
            EarlyOutPolyList& early = lists.earlyOut;
            // The lists are shared between items and passes, so polygons and clip planes from the
            // previous use have to go first.
            early.clear();
            early.clearClipPlanes();
            Plane3F faces[6];
            getBoxFacePlanes(worldBox, faces);
            for (const Plane3F& face : faces)
                (void)early.addClipPlane(face);
            WorkingListEntry& working = mConvex.getWorkingList();
            // One polygon inside the box is enough to need the full sweep, so the walk ends at the
            // first one.
            for (WorkingListEntry* e = working.wLink.mNext; e != &working && early.isEmpty();
                 e = e->wLink.mNext)
            {
                Convex* other = e->mConvex;
                if ((other->getObject()->getTypeMask() & kItemCollisionMask) &&
                    SceneContainer::boxesOverlap(other->getOwnerWorldBox(), testBox))
                    other->getPolyList(&early);
            }
            if (early.isEmpty())
            {
                pos = target;
                break;
            }

            ContactList collisions;
            // Contact times within the move run from 0 to 1. Starting at 2 means that a value
            // still at or above 1 after the walk stands for an unobstructed move.
            collisions.setTime(2.0f);
            buildBoxPolyhedron(movedBox(objBox, pos), lists.polyhedron);
            ExtrudedPolyList& extruded = lists.extruded;
            (void)extruded.extrude(lists.polyhedron, target - pos);
            extruded.setVelocity(mVelocity);
            extruded.setContactList(&collisions);
            for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
            {
                Convex* other = e->mConvex;
                if ((other->getObject()->getTypeMask() & kItemCollisionMask) &&
                    SceneContainer::boxesOverlap(other->getOwnerWorldBox(), testBox))
                    other->getPolyList(&extruded);
            }
            if (collisions.time >= 1.0f)
            {
                pos = target;
                break;
            }
            // Turns the fraction of the move into seconds: with 0.032 left and a hit at 0.25 the
            // item advances for 0.008, and 0.024 remains for the next pass.
            const float s = collisions.time * t;
            pos += mVelocity * s;
            t -= s;

            const Contact* picked = nullptr;
            float bestBd = 0.0f;
            for (std::int32_t i = 0; i < collisions.count; ++i)
            {
                // Picks the surface hit most squarely. Starting from 0 leaves out contacts the
                // item moves along or away from.
                const float bd = -mDot(mVelocity, collisions.contacts[i].normal);
                if (bd > bestBd)
                {
                    bestBd = bd;
                    picked = &collisions.contacts[i];
                }
            }
            // Nothing opposes the motion, so the velocity stays and the next pass tries the
            // remaining time.
            if (!picked || !picked->object)
                continue;
            if (mItemData->sticky && (picked->object->getTypeMask() & kItemStickyMask))
            {
                stick(picked->point, picked->normal);
                stickyNotify = true;
                break;
            }
            bounce(picked->normal, bestBd);
            contact = true;
            nonStatic = nonStatic || !(picked->object->getTypeMask() & StaticObjectType);
            queueShapeCollision(picked->object);
        }
        // Reached when no pass ended the move, as in a narrow corner. Stopping the item keeps it
        // from bouncing between the surfaces tick after tick.
        if (pass == kCollisionPasses)
            mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    }

    if (isClientObject())
    {
        mDelta.position = pos;
        // The vector back to the start of the tick, so drawing can slide from the old position to
        // the new one.
        mDelta.positionStep = start - pos;
        mDelta.dt = 1.0f;
    }

    // Example with gravityMod 1 and drag ignored: a lying item gains 0.64 in a tick, and with
    // elasticity 0.2 it rebounds at 0.128 + 0.002 = 0.13. That is below 0.15, so it rests instead
    // of jittering. On a movable object it stays awake, since the support may leave.
    if (contact && !nonStatic && mVelocity.length() < kRestSpeed)
    {
        mVelocity = Point3F(0.0f, 0.0f, 0.0f);
        mAtRest = true;
        mAtRestCounter = 0;
    }

    MatrixF matrix = getTransform();
    matrix.setPosition(pos);
    // Calls the base version directly: Item::setTransform would clear mAtRest and mark the move as
    // one that clients must not smooth.
    SceneObject::setTransform(matrix);
    updateContainer();
    if (mPhysicsRep)
        mPhysicsRep->setTransform(getTransform());

    // Clients simulate flight and bounces off static surfaces themselves, so such a bounce sends
    // nothing. An update goes out when a movable object was involved or the item came to rest.
    if (contact && (nonStatic || mAtRest))
        markDirtyBits(PositionBit);

    if (!isServerObject())
        return;
    // Collision and sticky callbacks can run scripts that delete this item. The pointer clears
    // itself in that case and is tested before members are used again.
    SimObjectPtr<Item> self(this);
    notifyCollision();
    if (stickyNotify && self)
        onStickyCollision();
    if (!self)
        return;
    // mInLiquid remembers the last state, so each callback comes once per crossing rather than on
    // every tick. The flag is set before the call, because nothing may be touched after it.
    if (!mInLiquid && mWaterCoverage != 0.0f)
    {
        mInLiquid = true;
        onEnterLiquid(mWaterCoverage, mLiquidType.c_str());
    }
    else if (mInLiquid && mWaterCoverage == 0.0f)
    {
        mInLiquid = false;
        onLeaveLiquid(mLiquidType.c_str());
    }
}

void Item::interpolateTick(float delta)
{
    // Starts from the render transform so that the spin added by advanceTime is kept; only the
    // position is replaced.
    MatrixF matrix = getRenderTransform();
    matrix.setPosition(mDelta.position + mDelta.positionStep * delta);
    setRenderTransform(matrix);
    // unpackUpdate needs this to work out where the item is being drawn when a correction arrives.
    mDelta.dt = delta;
}

// ---- Item: ghost update ------------------------------------------------------------

std::uint32_t Item::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Each block starts with a flag and has to be read by unpackUpdate in the same order.
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag(mask & InitialUpdateBit))
    {
        stream->writeFlag(mRotate);
        stream->writeFlag(mStatic);
        const Point3F& scale = getScale();
        if (stream->writeFlag(scale != Point3F(1.0f, 1.0f, 1.0f)))
        {
            stream->write(scale.x);
            stream->write(scale.y);
            stream->write(scale.z);
        }
    }
    std::int32_t ghostIndex = -1;
    // An object without a ghost on this connection yields -1 and is left out, since the client
    // could not find it.
    if ((mask & CollisionObjectBit) && mCollisionObject && connection)
        ghostIndex = connection->getGhostIndexOf(mCollisionObject);
    // The 18 bits match the 0x3FFFF mask used by the reader.
    if (stream->writeFlag(ghostIndex != -1))
        stream->writeInt(ghostIndex, 18);
    // setTransform leaves only a turn about Z, so the sign of the axis and the angle describe the
    // whole rotation. A rotating item's angle is made up by each client and is not sent.
    if (stream->writeFlag((mask & RotationBit) && !mRotate))
    {
        AngAxisF aa;
        AngAxis::fromMatrix(aa, getTransform());
        stream->writeFlag(aa.axis.z < 0.0f);
        stream->write(aa.angle);
    }
    if (stream->writeFlag(mask & PositionBit))
    {
        const Point3F pos = getPosition();
        stream->write(pos.x);
        stream->write(pos.y);
        stream->write(pos.z);
        // At rest the velocity is zero by definition, which saves three floats; the reader fills
        // in the zero.
        if (!stream->writeFlag(mAtRest))
        {
            stream->write(mVelocity.x);
            stream->write(mVelocity.y);
            stream->write(mVelocity.z);
        }
        stream->writeFlag(!(mask & NoWarpBit));
    }
    return retMask;
}

namespace
{
/// A float of the update; a value that is not finite reads as fallback.
float readFinite(BitStream* stream, float fallback)
{
    float value = fallback;
    return stream->readFinite(&value) ? value : fallback;
}
} // namespace

void Item::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        mRotate = stream->readFlag();
        mStatic = stream->readFlag();
        Point3F scale(1.0f, 1.0f, 1.0f);
        if (stream->readFlag())
        {
            scale.x = readFinite(stream, 1.0f);
            scale.y = readFinite(stream, 1.0f);
            scale.z = readFinite(stream, 1.0f);
        }
        setScale(scale);
    }
    if (stream->readFlag())
    {
        const std::int32_t index = stream->readInt(18) & 0x3FFFF;
        // An index this client does not hold is ignored.
        if (connection)
            if (auto* object = dynamic_cast<ShapeBase*>(connection->localGhostAt(index)))
                setCollisionTimeout(object);
    }

    // Rotation and position are collected in this matrix and applied together at the end, so an
    // update that carries only one of them leaves the other as it was.
    MatrixF matrix = getTransform();
    if (stream->readFlag())
    {
        const bool negative = stream->readFlag();
        const float angle = readFinite(stream, 0.0f);
        MatrixF rotation;
        AngAxis::toMatrix(AngAxisF(Point3F(0.0f, 0.0f, negative ? -1.0f : 1.0f), angle), rotation);
        // The new rotation matrix has no position of its own, so without this an update with only
        // a heading would move the item to the origin.
        rotation.setPosition(matrix.getPosition());
        matrix = rotation;
    }
    if (stream->readFlag())
    {
        Point3F pos;
        // A component that is not finite falls back to the current one, so the item does not jump
        // along that axis.
        pos.x = readFinite(stream, getPosition().x);
        pos.y = readFinite(stream, getPosition().y);
        pos.z = readFinite(stream, getPosition().z);
        // Taken before mVelocity is overwritten, because the warp length depends on both the old
        // and the new speed.
        const float oldSpeed = mVelocity.length();
        mAtRest = stream->readFlag();
        if (mAtRest)
            mVelocity = Point3F(0.0f, 0.0f, 0.0f);
        else
        {
            mVelocity.x = readFinite(stream, 0.0f);
            mVelocity.y = readFinite(stream, 0.0f);
            mVelocity.z = readFinite(stream, 0.0f);
        }
        // Smoothing needs a place the item was already drawn at, so an item still being registered
        // is placed directly.
        if (stream->readFlag() && isProperlyAdded())
        {
            mDelta.warpOffset = pos - mDelta.position;
            mDelta.warpTicks = computeWarpTicks(mDelta.warpOffset.length(), mVelocity.length(), oldSpeed,
                                                smMinWarpTicks, smMaxWarpTicks);
            if (mDelta.warpTicks > 0)
            {
                // An offset of 6 over 3 ticks becomes 2 per tick. The matrix keeps the old
                // position; processTick applies the steps.
                mDelta.warpOffset /= float(mDelta.warpTicks);
            }
            else
            {
                if (mDelta.dt != 0.0f)
                {
                    // The point now on screen. Its distance from mDelta.position is the step
                    // length times dt, so the ratio below equals 1 / dt.
                    const Point3F cp = mDelta.position + mDelta.positionStep * mDelta.dt;
                    const float gap = (mDelta.position - cp).length();
                    // The new step makes position + step * dt equal the drawn point again, so the
                    // simulated position jumps while the picture slides. With dt 0.5 and the drawn
                    // point 1 unit from the new position, the step becomes 2. A zero gap is
                    // skipped to avoid a division by zero.
                    if (gap != 0.0f)
                        mDelta.positionStep = (cp - pos) * (mDelta.positionStep.length() / gap);
                }
                mDelta.position = pos;
                matrix.setPosition(pos);
            }
        }
        else
        {
            // Clears all smoothing, including a warp still in progress; otherwise the next tick
            // would carry the item on from its new place by an outdated offset.
            mDelta.positionStep = Point3F(0.0f, 0.0f, 0.0f);
            mDelta.warpTicks = 0;
            mDelta.dt = 0.0f;
            mDelta.position = pos;
            matrix.setPosition(pos);
        }
    }
    // The base version, because Item::setTransform would wake an item the server has just reported
    // at rest.
    SceneObject::setTransform(matrix);
}

// ---- Script methods ------------------------------------------------------------------

namespace
{
bool itemIsStatic(Item* item)
{
    return item->isStatic();
}

bool itemIsAtRest(Item* item)
{
    return item->isAtRest();
}

bool itemIsRotating(Item* item)
{
    return item->isRotating();
}

bool itemSetCollisionTimeout(Item* item, std::int32_t ignoreColObj)
{
    // An unknown id and an object that is not a ShapeBase both end as null and return false, which
    // keeps null away from setCollisionTimeout.
    auto* object = dynamic_cast<ShapeBase*>(Sim::lookupObjectById(SimObjectId(ignoreColObj)));
    if (!object)
        return false;
    item->setCollisionTimeout(object);
    return true;
}

String itemGetLastStickyPos(Item* item)
{
    // The sticky point and normal are not part of the ghost update, so a client answers with
    // zeros.
    return item->isServerObject() ? vectorText(item->getStickyPosition()) : String("0 0 0");
}

String itemGetLastStickyNormal(Item* item)
{
    return item->isServerObject() ? vectorText(item->getStickyNormal()) : String("0 0 0");
}
} // namespace

ENGINE_SCRIPT_METHOD0(Item, isStatic, itemIsStatic, "virtual bool isStatic()",
                      "@brief Is the object static (ie, non-movable)?\n\n"
                      "@return True if the object is static, false if it is not.\n");
ENGINE_SCRIPT_METHOD0(Item, isAtRest, itemIsAtRest, "virtual bool isAtRest()",
                      "@brief Is the object at rest (ie, no longer moving)?\n\n"
                      "@return True if the object is at rest, false if it is not.\n");
ENGINE_SCRIPT_METHOD0(Item, isRotating, itemIsRotating, "virtual bool isRotating()",
                      "@brief Is the object still rotating?\n\n"
                      "@return True if the object is still rotating, false if it is not.\n");
ENGINE_SCRIPT_METHOD(
    Item, setCollisionTimeout, itemSetCollisionTimeout, "virtual bool setCollisionTimeout(S32 ignoreColObj)",
    "@brief Temporarily disable collisions against a specific ShapeBase object.\n\n"
    "@param ignoreColObj The ShapeBase object whose collisions are ignored for 15 ticks.\n"
    "@return True if the ShapeBase object requested could be found, false if it could not.\n",
    0);
ENGINE_SCRIPT_METHOD0(Item, getLastStickyPos, itemGetLastStickyPos, "virtual const char* getLastStickyPos()",
                      "@brief Get the position on the surface on which this Item is stuck.\n\n"
                      "@return Returns The XYZ position of where this Item is stuck.\n");
ENGINE_SCRIPT_METHOD0(Item, getLastStickyNormal, itemGetLastStickyNormal,
                      "virtual const char * getLastStickyNormal()",
                      "@brief Get the normal of the surface on which the object is stuck.\n\n"
                      "@return Returns The XYZ normal from where this Item is stuck.\n");

ENGINE_EXPORT_CREATE(ItemData);
ENGINE_EXPORT_STATIC_GET_TYPE(ItemData);
ENGINE_EXPORT_CREATE(Item);
ENGINE_EXPORT_STATIC_GET_TYPE(Item);
