// The RigidShapeData datablock (fields, network form and preload) and the
// RigidShape object (life cycle, the tick and its sub-steps, contact
// response, notifications, per-frame effects and script methods).
#include "qnr/shapes/rigidShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/convex.h"
#include "collision/gjk.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/dataBlockId.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/trigger.h"
#include "qnr/shapes/item.h"
#include "scene/sceneContainer.h"
#include "sfx/sfxSystem.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kRigidShapeDataDoc =
    "@brief Defines the physics properties for an individual RigidShapeData physics object.\n\n"
    "@tsexample\n"
    "datablock RigidShapeData( BouncingBoulder )\n"
    "{\n"
    "   category = \"RigidShape\";\n"
    "   shapeFile = \"~/data/shapes/boulder/boulder.dts\";\n"
    "   emap = true;\n"
    "   // Rigid Body\n"
    "   mass = 500;\n"
    "   massCenter = \"0 0 0\";    // Center of mass for rigid body\n"
    "   massBox = \"0 0 0\";         // Size of box used for moment of inertia,\n"
    "                              // if zero it defaults to object bounding box\n"
    "   drag = 0.2;                // Drag coefficient\n"
    "   bodyFriction = 0.2;\n"
    "   bodyRestitution = 0.1;\n"
    "   minImpactSpeed = 5;        // Impacts over this invoke the script callback\n"
    "   softImpactSpeed = 5;       // Play SoftImpact Sound\n"
    "   hardImpactSpeed = 15;      // Play HardImpact Sound\n"
    "   integration = 4;           // Physics integration: TickSec/Rate\n"
    "   collisionTol = 0.1;        // Collision distance tolerance\n"
    "   contactTol = 0.1;          // Contact velocity tolerance\n"
    "   minRollSpeed = 10;\n"
    "   maxDrag = 0.5;\n"
    "   minDrag = 0.01;\n"
    "   dustHeight = 10;\n"
    "   dragForce = 0.05;\n"
    "   vertFactor = 0.05;\n"
    "};\n"
    "@endtsexample\n\n"
    "@see RigidShape\n@see ShapeBase\n\n@ingroup Physics\n";

/// The sounds' field names, in the order of RigidShapeData::Sound.
constexpr const char* kSoundFields[RigidShapeData::SoundCount] = {
    "softImpactSound",   "hardImpactSound", "exitingWater",  "impactWaterEasy",
    "impactWaterMedium", "impactWaterHard", "waterWakeSound"};

/// Reads a datablock reference into id when its flag is set.
void readEmitterId(BitStream* stream, std::uint32_t& id)
{
    // Starts from the current id, so value is well defined whatever the helper does with it, and
    // id itself changes only when a reference was read.
    std::int32_t value = static_cast<std::int32_t>(id);
    if (readDataBlockId(stream, value))
        id = static_cast<std::uint32_t>(value);
}

/// Resolves an emitter id the server sent when the pointer is still unset.
void resolveEmitter(ParticleEmitterData*& emitter, std::uint32_t id, const char* field)
{
    // A pointer that is already set wins over the id, and id 0 means that no reference arrived.
    if (emitter || id == 0)
        return;
    // The cast turns away an id that belongs to another kind of object. A failed lookup is only
    // logged: the pointer stays null, preload carries on and makeEmitter later returns nothing for
    // it.
    emitter = dynamic_cast<ParticleEmitterData*>(Sim::lookupObjectById(SimObjectId(id)));
    if (!emitter)
        Con::errorLine("RigidShapeData::preload Invalid packet, bad datablockId(%s): 0x%x", field, id);
}
} // namespace

std::int32_t TypeRigidShapeDataRef = -1;
std::int32_t TypeRigidShapeRef = -1;

namespace
{
SimObjectRefConsoleBaseType<RigidShapeData> gTypeRigidShapeDataRef(&TypeRigidShapeDataRef,
                                                                   "TypeRigidShapeDataRef");
SimObjectRefConsoleBaseType<RigidShape> gTypeRigidShapeRef(&TypeRigidShapeRef, "TypeRigidShapeRef");
} // namespace

ConcreteClassRep<RigidShapeData> RigidShapeData::sClassRep("RigidShapeData", "TypeRigidShapeData",
                                                           &ShapeBaseData::sClassRep, "", kRigidShapeDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* RigidShapeData::staticGetType()
{
    // Built on the first call. ShapeBaseData::staticGetType is an argument of the constructor, so
    // the parent's type exists before this one whatever order the callers come in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RigidShapeData, _Private::_ConcreteClassBase<RigidShapeData>>>
        sType("RigidShapeData", &EngineExportScope::root(), kRigidShapeDataDoc,
              ShapeBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RigidShapeData::getType() const
{
    return staticGetType();
}

RigidShapeData::RigidShapeData()
{
    // These assignments run after the base constructor, so they replace any values it gave the
    // same members.
    shadowEnable = true;
    drag = 0.7f;
    density = 4.0f;
}

// Registers fields by their byte offset in the class and checks no ranges here; preload later
// corrects dragForce, vertFactor and integration. The quoted names are what datablock scripts
// refer to, so renaming one breaks the scripts that set it, while renaming a member does not.
void RigidShapeData::initPersistFields()
{
    using D = RigidShapeData;
    addTypedField("massCenter", TypePoint3F, fieldOffset(&D::massCenter), "Center of mass for rigid body.");
    addTypedField("massBox", TypePoint3F, fieldOffset(&D::massBox), "Size of inertial box.");
    addTypedField("bodyRestitution", TypeF32, fieldOffset(&D::bodyRestitution),
                  "The percentage of kinetic energy kept by this object in a collision.");
    addTypedField(
        "bodyFriction", TypeF32, fieldOffset(&D::bodyFriction),
        "How much friction this object has. Lower values will cause the object to appear to be more "
        "slippery.");
    addTypedField("minImpactSpeed", TypeF32, fieldOffset(&D::minImpactSpeed),
                  "Minimum collision speed to classify collision as impact (triggers onImpact on server "
                  "object).");
    addTypedField("softImpactSpeed", TypeF32, fieldOffset(&D::softImpactSpeed),
                  "Minimum speed at which this object must be travelling for the soft impact sound to be "
                  "played.");
    addTypedField("hardImpactSpeed", TypeF32, fieldOffset(&D::hardImpactSpeed),
                  "Minimum speed at which the object must be travelling for the hard impact sound to be "
                  "played.");
    addTypedField("minRollSpeed", TypeF32, fieldOffset(&D::minRollSpeed));
    addTypedField("maxDrag", TypeF32, fieldOffset(&D::maxDrag), "Maximum drag available to this object.");
    addTypedField("minDrag", TypeF32, fieldOffset(&D::minDrag), "Minimum drag available to this object.");
    addTypedField("integration", TypeS32, fieldOffset(&D::integration),
                  "Number of physics steps to process per tick.");
    addTypedField("collisionTol", TypeF32, fieldOffset(&D::collisionTol), "Collision distance tolerance.");
    addTypedField("contactTol", TypeF32, fieldOffset(&D::contactTol), "Contact velocity tolerance.");

    beginFieldGroup("Forces");
    addTypedField("dragForce", TypeF32, fieldOffset(&D::dragForce),
                  "Used to simulate the constant drag acting on the object");
    addTypedField("vertFactor", TypeF32, fieldOffset(&D::vertFactor),
                  "The scalar applied to the vertical portion of the velocity drag acting on a object.");
    endFieldGroup("Forces");

    // The type id is looked up when the fields are registered and shared by the dust, trail and
    // splash emitter fields.
    const std::int32_t emitterType = ConcreteClassRep<ParticleEmitterData>::getTypeId();
    beginFieldGroup("Particle Effects");
    addTypedField(
        "dustEmitter", emitterType, fieldOffset(&D::dustEmitter), 1,
        "Array of pointers to ParticleEmitterData datablocks which will be used to emit particles at "
        "object/terrain contact point.\n");
    addTypedField("triggerDustHeight", TypeF32, fieldOffset(&D::triggerDustHeight),
                  "Maximum height from the ground at which the object will generate dust.\n");
    addTypedField("dustHeight", TypeF32, fieldOffset(&D::dustHeight), "Height of dust effects.\n");
    addTypedField("dustTrailEmitter", emitterType, fieldOffset(&D::dustTrailEmitter),
                  "Particle emitter used to create a dust trail for the moving object.\n");
    // One field name covers the whole array; the count must match the array's length, as the
    // elements are reached from the first one's offset.
    addTypedField(
        "splashEmitter", emitterType, fieldOffset(&D::splashEmitterList), SplashEmitterCount,
        "Array of pointers to ParticleEmitterData datablocks which will generate splash effects.\n");
    addTypedField("splashFreqMod", TypeF32, fieldOffset(&D::splashFreqMod),
                  "The simulated frequency modulation of a splash generated by this object. Multiplied along "
                  "with speed and time elapsed when determining splash emition rate.\n");
    addTypedField("splashVelEpsilon", TypeF32, fieldOffset(&D::splashVelEpsilon),
                  "The threshold speed at which we consider the object's movement to have stopped when "
                  "updating splash effects.\n");
    endFieldGroup("Particle Effects");

    // Each sound has a field name of its own but lives in one array, so the offset is the array's
    // start plus index times the element size: index 2 lies two pointers past the start. The
    // element type named here must stay that of the sounds array.
    const auto soundOffset = [](std::int32_t index)
    { return fieldOffset(&D::sounds) + static_cast<std::int32_t>(sizeof(WeakRefPtr<SFXTrack>)) * index; };
    beginFieldGroup("Sounds");
    addTypedField(kSoundFields[SoftImpactSound], TypeSFXTrackName, soundOffset(SoftImpactSound),
                  "Sound to play when body impacts with at least softImageSpeed but less than "
                  "hardImpactSpeed.");
    addTypedField(kSoundFields[HardImpactSound], TypeSFXTrackName, soundOffset(HardImpactSound),
                  "Sound to play when body impacts with at least hardImpactSpeed.");
    addTypedField("exitSplashSoundVelocity", TypeF32, fieldOffset(&D::exitSplashSoundVel),
                  "The minimum velocity at which the exit splash sound will be played when emerging from "
                  "water.\n");
    addTypedField(
        "softSplashSoundVelocity", TypeF32, fieldOffset(&D::softSplashSoundVel),
        "The minimum velocity at which the soft splash sound will be played when impacting water.\n");
    addTypedField("mediumSplashSoundVelocity", TypeF32, fieldOffset(&D::medSplashSoundVel),
                  "The minimum velocity at which the medium splash sound will be played when impacting "
                  "water.\n");
    addTypedField(
        "hardSplashSoundVelocity", TypeF32, fieldOffset(&D::hardSplashSoundVel),
        "The minimum velocity at which the hard splash sound will be played when impacting water.\n");
    addTypedField(kSoundFields[ExitWater], TypeSFXTrackName, soundOffset(ExitWater),
                  "The AudioProfile will be used to produce sounds when emerging from water.\n");
    addTypedField(kSoundFields[ImpactWaterSoft], TypeSFXTrackName, soundOffset(ImpactWaterSoft),
                  "The AudioProfile will be used to produce sounds when a soft impact with water occurs.\n");
    addTypedField(
        kSoundFields[ImpactWaterMedium], TypeSFXTrackName, soundOffset(ImpactWaterMedium),
        "The AudioProfile will be used to produce sounds when a medium impact with water occurs.\n");
    addTypedField(kSoundFields[ImpactWaterHard], TypeSFXTrackName, soundOffset(ImpactWaterHard),
                  "The AudioProfile will be used to produce sounds when a hard impact with water occurs.\n");
    addTypedField(kSoundFields[WaterWake], TypeSFXTrackName, soundOffset(WaterWake),
                  "The AudioProfile will be used to produce sounds when a water wake is displayed.\n");
    endFieldGroup("Sounds");

    beginFieldGroup("Camera");
    addTypedField(
        "cameraRoll", TypeBool, fieldOffset(&D::cameraRoll),
        "Specifies whether the camera's rotation matrix, and the render eye transform are multiplied "
        "during camera updates.\n");
    addTypedField("cameraLag", TypeF32, fieldOffset(&D::cameraLag),
                  "Scalar amount by which the third person camera lags the object, relative to the object's "
                  "linear velocity.\n");
    addTypedField("cameraDecay", TypeF32, fieldOffset(&D::cameraDecay),
                  "Scalar rate at which the third person camera offset decays, per tick.\n");
    addTypedField("cameraOffset", TypeF32, fieldOffset(&D::cameraOffset),
                  "The vertical offset of the object's camera.\n");
    endFieldGroup("Camera");

    Parent::registerFields();
}

bool RigidShapeData::onAdd()
{
    // Goes straight to SimDataBlock's version, so an onAdd in a class between that one and this is
    // not run from here.
    return SimDataBlock::onAdd();
}

// The values carry no names or tags on the wire, so their order and types are the format. A field
// added, dropped or moved here needs the same change in unpackData, or whatever follows it is read
// from the wrong bits.
void RigidShapeData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(bodyRestitution);
    stream->write(bodyFriction);
    // The two impact sounds travel ahead of the speeds, apart from the others. The loop further
    // down starts at ExitWater and relies on the enum placing both impact sounds before it;
    // otherwise a sound would be sent twice or not at all.
    sfxWrite(stream, sounds[SoftImpactSound].getPointer());
    sfxWrite(stream, sounds[HardImpactSound].getPointer());
    for (float value : {minImpactSpeed, softImpactSpeed, hardImpactSpeed, minRollSpeed, maxDrag, minDrag})
        stream->write(value);
    stream->write(integration);
    stream->write(collisionTol);
    stream->write(contactTol);
    for (const Point3F* p : {&massCenter, &massBox})
    {
        stream->write(p->x);
        stream->write(p->y);
        stream->write(p->z);
    }
    stream->writeFlag(cameraRoll);
    for (float value : {cameraLag, cameraDecay, cameraOffset, dustHeight, exitSplashSoundVel,
                        softSplashSoundVel, medSplashSoundVel, hardSplashSoundVel})
        stream->write(value);
    for (std::int32_t i = ExitWater; i < SoundCount; ++i)
        sfxWrite(stream, sounds[i].getPointer());
    // Emitters are sent as datablock ids, not contents; the receiver keeps the ids and turns them
    // into pointers in preload.
    writeDataBlockId(stream, dustEmitter);
    for (ParticleEmitterData* splash : splashEmitterList)
        writeDataBlockId(stream, splash);
    for (float value : {splashFreqMod, splashVelEpsilon, dragForce, vertFactor})
        stream->write(value);
    writeDataBlockId(stream, dustTrailEmitter);
}

// Takes the values in exactly the order packData writes them. Sounds and emitters may arrive only
// as references, kept in pendingSounds and the id members until preload resolves them. Ranges are
// not checked here but in preload.
void RigidShapeData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    (void)stream->read(&bodyRestitution);
    (void)stream->read(&bodyFriction);
    sfxRead(stream, sounds[SoftImpactSound], pendingSounds[SoftImpactSound]);
    sfxRead(stream, sounds[HardImpactSound], pendingSounds[HardImpactSound]);
    for (float* value :
         {&minImpactSpeed, &softImpactSpeed, &hardImpactSpeed, &minRollSpeed, &maxDrag, &minDrag})
        (void)stream->read(value);
    (void)stream->read(&integration);
    (void)stream->read(&collisionTol);
    (void)stream->read(&contactTol);
    for (Point3F* p : {&massCenter, &massBox})
    {
        (void)stream->read(&p->x);
        (void)stream->read(&p->y);
        (void)stream->read(&p->z);
    }
    cameraRoll = stream->readFlag();
    for (float* value : {&cameraLag, &cameraDecay, &cameraOffset, &dustHeight, &exitSplashSoundVel,
                         &softSplashSoundVel, &medSplashSoundVel, &hardSplashSoundVel})
        (void)stream->read(value);
    for (std::int32_t i = ExitWater; i < SoundCount; ++i)
        sfxRead(stream, sounds[i], pendingSounds[i]);
    readEmitterId(stream, dustId);
    // Reads one optional id for each splash slot, so both ends must be built with the same number
    // of slots.
    for (std::uint32_t& id : splashEmitterIdList)
        readEmitterId(stream, id);
    for (float* value : {&splashFreqMod, &splashVelEpsilon, &dragForce, &vertFactor})
        (void)stream->read(value);
    readEmitterId(stream, dustTrailId);
}

// Turns the references left by unpackData into pointers and brings values into range. It fails
// only when the parent fails or the collision detail is lacking; a sound or emitter that cannot be
// resolved does not stop the datablock from loading.
bool RigidShapeData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // Looked at after the parent's preload has succeeded. A first entry of -1 counts the same as
    // an empty list.
    if (collisionDetails.empty() || collisionDetails[0] == -1)
    {
        Con::errorLine("RigidShapeData::preload failed: Rigid shapes must define a collision-1 detail");
        errorText = String::format("RigidShapeData: Couldn't load shape \"%s\"",
                                   shapeName.isNull() ? "" : shapeName.c_str());
        return false;
    }
    // Sounds are played only from the client's notifications, so the server leaves them
    // unresolved.
    if (!server)
        for (std::int32_t i = 0; i < SoundCount; ++i)
            (void)sfxResolve(sounds[i], pendingSounds[i], errorText);

    resolveEmitter(dustEmitter, dustId, "dustEmitter");
    for (std::int32_t i = 0; i < SplashEmitterCount; ++i)
        resolveEmitter(splashEmitterList[i], splashEmitterIdList[i], "splashEmitter");
    // The negated comparison also catches NaN, which would pass a plain less-than test and then
    // spread through the force sum into the body's momentum.
    if (!(dragForce >= 0.01f))
    {
        Con::warnLine("RigidShapeData::preload: dragForce must be at least 0.01");
        dragForce = 0.01f;
    }
    if (!(vertFactor >= 0.0f && vertFactor <= 1.0f))
    {
        Con::warnLine("RigidShapeData::preload: vert factor must be [0, 1]");
        // Values above 1 become 1; negative values and NaN become 0. So 1.5 gives 1 and -0.2 gives
        // 0.
        vertFactor = vertFactor > 1.0f ? 1.0f : 0.0f;
    }
    // A count from the network must neither hang a tick nor be negative.
    if (integration < 0 || integration > MaxIntegration)
    {
        Con::warnLine("RigidShapeData::preload: integration must be [0, 32]");
        // Zero stays allowed: the loop in processTick then runs no sub-step, and its division by
        // the step count is not reached. A count of -3 becomes 0.
        integration = std::clamp(integration, 0, MaxIntegration);
    }
    resolveEmitter(dustTrailEmitter, dustTrailId, "dustTrailEmitter");
    return true;
}

ENGINE_EXPORT_CREATE(RigidShapeData);
ENGINE_EXPORT_STATIC_GET_TYPE(RigidShapeData);

// ---- RigidShape ------------------------------------------------------------------------

namespace
{
constexpr const char* kRigidShapeDoc =
    "@brief The RigidShape class implements rigid-body physics for DTS objects in the world.\n\n"
    "\"Rigid body physics\" refers to a system whereby objects are assumed to have a finite size,\n"
    "equally distributed masses, and where deformations of the objects themselves are not accounted for.\n"
    "Uses the RigidShape class to control its physics.\n\n"
    "@tsexample\n"
    "datablock RigidShapeData( BouncingBoulder )\n"
    "{\n"
    "   shapeFile = \"~/data/shapes/boulder/boulder.dts\";\n"
    "   mass = 500;\n"
    "   integration = 4;\n"
    "};\n\n"
    "new RigidShape()\n"
    "{\n"
    "   dataBlock = \"BouncingBoulder\";\n"
    "   position = \"0 0 0\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@see RigidShapeData\n@see ShapeBase\n\n@ingroup Physics\n";

// The length of one simulation tick. processTick divides it by the datablock's integration count,
// so a count of 4 gives sub-steps of 0.008 seconds.
constexpr float kTickSeconds = 0.032f;
/// Objects the body tells of its overlap: triggers, items and corpses.
constexpr std::uint32_t kOverlapMask = 0x108010;
// The type bit an object must carry for an impact against it to be queued as a collision on the
// server.
constexpr std::uint32_t kShapeBaseMask = 0x1000;
} // namespace

ConcreteClassRep<RigidShape> RigidShape::sClassRep("RigidShape", "TypeRigidShape", &ShapeBase::sClassRep, "",
                                                   kRigidShapeDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* RigidShape::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<RigidShape, _Private::_ConcreteClassBase<RigidShape>>>
        sType("RigidShape", &EngineExportScope::root(), kRigidShapeDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RigidShape::getType() const
{
    return staticGetType();
}

RigidShape::RigidShape()
{
    // Adds to the mask the parent constructors have set instead of replacing it, so queries for
    // the parents' types still find this shape.
    setTypeMask(getTypeMask() | VehicleObjectType | DynamicShapeObjectType);
    mNetFlags |= Ghostable;
}

RigidShape::~RigidShape() = default;

// Returns a registered emitter, or null when there is no datablock or registration fails. The
// splash argument only picks the wording of the warning.
ParticleEmitter* RigidShape::makeEmitter(ParticleEmitterData* data, bool splash)
{
    if (!data)
        return nullptr;
    auto* emitter = new ParticleEmitter();
    (void)emitter->setDataBlock(data);
    if (!emitter->addToSim())
    {
        const char* name = data->getName().isNull() ? "" : data->getName().c_str();
        if (splash)
            Con::warnLine("Could not register splash emitter for class: %s", name);
        else
            Con::warnLine("Could not register dust emitter for class: %s", name);
        // An emitter that failed to register is not held by the simulation, so it is freed here
        // and the caller gets null.
        delete emitter;
        return nullptr;
    }
    return emitter;
}

// Brings the physics state in line with the transform the object was created with, prepares the
// collision hull, and only then enters the scene. The server's datablock callback comes last, when
// the shape is ready to be used.
bool RigidShape::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // On a client this reads back the transform that placeAt set during the first unpackUpdate.
    // Only the pose is replaced, so momenta received with that update stay.
    mRigid.fromMatrix(getTransform());
    // Both ends of the interpolation are the same pose, so frames drawn before the first tick show
    // the shape standing still.
    mDelta.rotations[0] = mDelta.rotations[1] = mRigid.orientation;
    mDelta.position = mRigid.position;
    mDelta.positionStep.set(0.0f, 0.0f, 0.0f);

    // Emitters are effects, so only client objects have them. Slots without a datablock stay null
    // and are skipped when emitting.
    if (isClientObject() && mRigidData)
    {
        mDustEmitter = makeEmitter(mRigidData->dustEmitter, false);
        for (std::int32_t i = 0; i < RigidShapeData::SplashEmitterCount; ++i)
            mSplashEmitters[i] = makeEmitter(mRigidData->splashEmitterList[i], true);
    }

    mConvex.setObject(this);
    mConvex.shapeBase = this;
    mConvex.hullId = 0;
    Box3F box = getObjBox();
    const Point3F& scale = getScale();
    // The object box is unscaled, so each axis is multiplied by the shape's scale for the hull: an
    // extent of 1 with scale 2 becomes 2.
    box.minExtents.set(box.minExtents.x * scale.x, box.minExtents.y * scale.y, box.minExtents.z * scale.z);
    box.maxExtents.set(box.maxExtents.x * scale.x, box.maxExtents.y * scale.y, box.maxExtents.z * scale.z);
    mConvex.box = box;
    mConvex.findNodeTransform();

    addToScene();
    if (isClientObject() && mRigidData)
        mDustTrailEmitter = makeEmitter(mRigidData->dustTrailEmitter, false);
    if (isServerObject() && mDataBlock)
        mDataBlock->onAdd(this);
    return true;
}

void RigidShape::onRemove()
{
    // The datablock's callback runs while the shape is still in the scene, the mirror of onAdd,
    // where it comes after addToScene.
    if (isServerObject() && mDataBlock)
        mDataBlock->onRemove(this);
    removeFromScene();
    if (ParticleEmitter* dust = mDustEmitter.getPointer())
        dust->retireWhenEmpty();
    mDustEmitter = nullptr;
    for (SimObjectPtr<ParticleEmitter>& splash : mSplashEmitters)
    {
        if (ParticleEmitter* e = splash.getPointer())
            e->retireWhenEmpty();
        splash = nullptr;
    }
    Parent::onRemove();
}

// Copies the datablock's physical values into the body. The cast comes first, so a null or foreign
// datablock is refused before the parent takes it and the body keeps its old values.
bool RigidShape::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* rigidData = dynamic_cast<RigidShapeData*>(data);
    if (!rigidData || !Parent::onNewDataBlock(data, reload))
        return false;
    mRigidData = rigidData;
    mRigid.mass = rigidData->mass;
    // The body never derives one from the other, so both must be set together: a mass of 500 gives
    // 0.002.
    mRigid.inverseMass = 1.0f / rigidData->mass;
    mRigid.friction = rigidData->bodyFriction;
    mRigid.restitution = rigidData->bodyRestitution;
    mRigid.setMassCenter(rigidData->massCenter);
    // Depends on the mass set above. For a mass of 500 the inertia is 0.4 * 500 = 200 on each
    // axis.
    mRigid.useSphereInertia();
    if (isServerObject())
        rigidData->GameBaseData::onNewDataBlock(this);
    return true;
}

// A move from outside the simulation: the body takes the pose, wakes, and forgets contacts that
// belonged to the old place. Momenta are kept, so a moving shape goes on at the same velocity from
// its new position.
void RigidShape::setTransform(const MatrixF& m)
{
    mRigid.fromMatrix(m);
    SceneObject::setTransform(m);
    mRigid.resting = false;
    mContacts.clear();
}

// Moves the scene object without touching mRigid. The tick and the network code use it instead of
// setTransform, which would wake a resting body, clear the contacts and feed the pose back through
// a matrix into the orientation.
void RigidShape::placeAt(const Point3F& position, const QuaternionF& rotation)
{
    MatrixF m(true);
    rotation.setMatrix(m);
    m.setPosition(position);
    SceneObject::setTransform(m);
}

void RigidShape::applyImpulse(const Point3F& position, const VectorF& impulse)
{
    // The position is a world point and becomes an arm from the mass centre. An impulse off the
    // centre therefore also spins the body, and either kind wakes it.
    mRigid.addImpulse(mRigid.armTo(position), impulse);
}

// Runs one tick in one of three ways: a step of a network correction, nothing for a client whose
// prediction has run out, or the full set of physics sub-steps. In the first and last, mDelta is
// left describing the tick for interpolateTick.
void RigidShape::processTick(const Move* move)
{
    Parent::processTick(move);
    if (!mRigidData)
        return;
    if (mDelta.warpTickDone < mDelta.warpTickTotal)
    {
        // Gliding to a correction: no physics until it is reached.
        ++mDelta.warpTickDone;
        // Advances from the scene position by an equal share of the correction, while the rotation
        // is taken from the fixed end points: after tick 2 of 4 it stands halfway between them.
        mDelta.position = getPosition() + mDelta.warpStep;
        mDelta.rotations[0] = mDelta.rotations[1];
        mDelta.rotations[1].interpolate(mDelta.warpRotations[0], mDelta.warpRotations[1],
                                        static_cast<float>(mDelta.warpTickDone) /
                                            static_cast<float>(mDelta.warpTickTotal));
        placeAt(mDelta.position, mDelta.rotations[1]);
        // Points back to where the tick began, because interpolateTick adds positionStep times the
        // part of the tick still left.
        mDelta.positionStep = -mDelta.warpStep;
        return;
    }
    if (!move)
    {
        if (isClientObject())
        {
            // Without a move a client repeats the last one for as many ticks as unpackUpdate
            // granted, then holds still until the next motion update refills the count.
            if (mPredictionTicks-- <= 0)
                return;
            move = &mDelta.lastMove;
        }
        else
            move = &DefaultMove;
    }
    // Kept for the client's repeats above and sent to other clients by packUpdate.
    mDelta.lastMove = *move;
    const Point3F start = mRigid.position;
    mDelta.rotations[0] = mRigid.orientation;

    // Done once for the tick, ahead of the sub-steps, with a box wide enough for all of them.
    if (!mFrozen)
        refreshCollisionNeighbours(CollisionMask);
    const std::int32_t steps = mRigidData->integration;
    // Every sub-step works on mRigid alone; the scene object is moved once, after the loop.
    for (std::int32_t i = 0; i < steps; ++i)
        stepPhysics(kTickSeconds / static_cast<float>(steps));

    mDelta.position = mRigid.position;
    // From the end of the tick back to its start. Moving from x 0 to x 1 stores position 1 and
    // step -1, so a frame with 0.25 of the tick left is drawn at 0.75.
    mDelta.positionStep = start - mRigid.position;
    mDelta.rotations[1] = mRigid.orientation;
    placeAt(mRigid.position, mRigid.orientation);
    markDirtyBits(RigidMotionMask);
    // Comes after placeAt so that the container is updated for the new place.
    updateContainer();
}

// Assigns the sum of gravity, datablock drag, applied force, buoyancy and the shape's own drag, so
// nothing carries over between sub-steps. Both drags oppose the velocity and vary with it.
void RigidShape::accumulateForces()
{
    const float g = getGravityMod();
    const float m = mRigid.mass;
    const Point3F& v = mRigid.linearVelocity;
    const float f = mRigidData->dragForce;
    const float drag = getDrag();
    // Gravity is negative, so the buoyancy term points up, and a buoyancy of 1 cancels the weight
    // exactly. For mass 500 and gravity modifier 1 the weight is -10000, and a buoyancy of 0.5
    // gives 5000 back. vertFactor scales only the vertical part of the dragForce term.
    mRigid.force = Point3F(0.0f, 0.0f, RigidBody::Gravity * m * g) -
                   Point3F(v.x, v.y, mRigidData->vertFactor * v.z) * f + getAppliedForce() +
                   Point3F(0.0f, 0.0f, -RigidBody::Gravity * getBuoyancy() * m * g) - v * drag;
    // Resists the spin in proportion to angular momentum, so with no contacts it dies away
    // gradually.
    mRigid.forceMoment = -mRigid.angularMomentum * drag;
}

// Grows the world box so that one search at the start of the tick serves all its sub-steps, and
// keeps box and mask in case the search has to wait.
void RigidShape::refreshCollisionNeighbours(std::uint32_t mask)
{
    Box3F box = mConvex.getWorldBox(getTransform(), getScale());
    // The reach is the distance covered in one tick, with 50 units per second to spare for speed
    // gained on the way, a tenth more and a fixed 0.1. At rest that is 1.86 units; at speed 10 it
    // is 2.212.
    const double grow = (static_cast<double>(mRigid.linearVelocity.length()) + 50.0) * 0.032 * 1.1 + 0.1;
    const auto l = static_cast<float>(grow);
    box.minExtents -= Point3F(l, l, l);
    box.maxExtents += Point3F(l, l, l);
    mNeighbourBox = box;
    mNeighbourMask = mask;
    mNeighboursDue = true;
    // A resting body runs no collision, so its search is put off. mNeighboursDue stays set, and
    // stepPhysics searches if the body has been woken by then.
    if (!mRigid.resting)
        queryCollisionNeighbours();
}

void RigidShape::queryCollisionNeighbours()
{
    mNeighboursDue = false;
    // The shape's own collision is off while the list is gathered, so that it does not turn up as
    // its own neighbour. The resume below must stay paired with this call.
    suspendCollision();
    mConvex.refreshWorkingList(mNeighbourBox, mNeighbourMask);
    (void)resumeCollision();
}

// Gathers the contacts at the body's present pose, then applies impulses and resting forces to
// mRigid. The result tells only whether an impulse was applied; a body simply lying on the ground
// gives false.
bool RigidShape::collideAndRespond(float dt)
{
    // Taken from the body, not the scene object, which still stands where the tick began while the
    // sub-steps move the body on.
    const MatrixF m = mRigid.toMatrix();
    mConvex.transform = &m;
    const MatrixF c = mConvex.getTransform();
    const float tol = mRigidData->collisionTol;
    // Cleared first, since a sub-step without anything near must leave a count of zero for the
    // rest test.
    mCollisions.clear();
    // The closest distance is found first, and contacts are collected only when it lies within the
    // tolerance, which spares the collection for a body in free flight.
    if (CollisionState* state = mConvex.closestCollisionState(c, getScale(), tol))
        if (state->mDist <= tol)
            (void)mConvex.collectContacts(c, getScale(), &mCollisions, tol);
    // The hull was pointed at a local matrix, so the pointer must be cleared before this function
    // returns.
    mConvex.transform = nullptr;

    const bool server = isServerObject();
    const bool impact = RigidContacts::resolveImpacts(
        mRigid, mCollisions, tol, mRigidData->contactTol,
        [&](const Contact& contact, const Point3F& velocity)
        {
            // Only the server queues collisions. The velocity passed in was measured before the
            // impulse, so the queued value is the relative speed of the hit, not of the rebound.
            if (server && contact.object && (contact.object->getTypeMask() & kShapeBaseMask))
                queueCollision(contact.object, velocity - contact.object->getVelocity());
        });
    // Runs after the impulses, so that a contact whose approach has just been stopped can count as
    // resting and be pushed out in the same sub-step.
    RigidContacts::resolveRestingContacts(mRigid, mCollisions, dt, tol, mRigidData->contactTol);
    return impact;
}

// Order matters: forces, contact response, rest test, integration, then notifications. The
// notifications run for resting and frozen bodies as well, so triggers and water are still noticed
// while the shape does not move.
void RigidShape::stepPhysics(float dt)
{
    // Taken before any response, so the notifications can measure the whole change of velocity
    // over the sub-step.
    const Point3F startVelocity = mRigid.linearVelocity;
    bool impact = false;
    mRigid.zeroForces();
    if (!mFrozen)
        accumulateForces();
    if (!mRigid.resting && !mFrozen)
    {
        if (mNeighboursDue)
            queryCollisionNeighbours();
        impact = collideAndRespond(dt);
        RigidContacts::restTest(mRigid, mCollisions.count != 0, dt, mRestSteps);
    }
    // The resting flag is tested again because the rest test just above may have put the body to
    // sleep; integrating it then would give it momentum from gravity.
    if (!mRigid.resting && !mFrozen)
        mRigid.advance(dt);
    if (isServerObject())
        notifyServerStep(impact, startVelocity);
    else
        notifyClientStep(impact, startVelocity);
}

// Tells triggers of this shape and queues collisions with corpses and items inside its world box.
// An object with several of the type bits is handled by the first branch that matches.
void RigidShape::notifyOverlaps()
{
    SceneContainer* container = getContainer();
    if (!container)
        return;
    const Box3F box = mConvex.getWorldBox(getTransform(), getScale());
    Vector<SceneObject*> found;
    container->findObjectList(box, kOverlapMask, &found);
    // A trigger's scripts may delete this shape or any other object found.
    std::vector<SimObjectPtr<SceneObject>> others(found.begin(), found.end());
    // Checked at each turn of the loop before any member is used, since the callback of the
    // previous turn may have removed this shape.
    const SimObjectPtr<RigidShape> self(this);
    for (const SimObjectPtr<SceneObject>& entry : others)
    {
        SceneObject* other = entry.getPointer();
        if (!self)
            return;
        if (!other || other == this)
            continue;
        if ((other->getTypeMask() & TriggerObjectType) != 0)
        {
            if (auto* trigger = dynamic_cast<Trigger*>(other))
                trigger->potentialEnterObject(this);
        }
        else if ((other->getTypeMask() & CorpseObjectType) != 0)
            queueCollision(other, getVelocity() - other->getVelocity());
        else if ((other->getTypeMask() & ItemObjectType) != 0)
        {
            // An item already colliding with this shape reports that itself.
            const auto* item = dynamic_cast<Item*>(other);
            // An object with the item bit that is not an Item has no collision object to compare,
            // so it is queued as well.
            if (!item || item->getCollisionObject() != this)
                queueCollision(other, getVelocity() - other->getVelocity());
        }
    }
}

// Overlaps come before notifyCollision, so collisions queued there and those queued by this
// sub-step's impacts are pending when it runs.
void RigidShape::notifyServerStep(bool impact, const Point3F& startVelocity)
{
    notifyOverlaps();
    notifyCollision();
    const Point3F change = mRigid.linearVelocity - startVelocity;
    // Measures the change of velocity, not the speed. Falling at 10 and bouncing up at 1 is a
    // change of about 11, which passes a minImpactSpeed of 5. Without an impulse nothing is
    // raised, however large the change.
    if (impact && change.length() > mRigidData->minImpactSpeed)
        onImpact(change);
    const float coverage = getWaterCoverage();
    // On the server any coverage at all counts as being in liquid. mSubmerged remembers the state,
    // so each callback is raised once per crossing and not at every sub-step.
    if (!mSubmerged && coverage != 0.0f)
    {
        onEnterLiquid(coverage, getLiquidType().c_str());
        mSubmerged = true;
    }
    else if (mSubmerged && coverage == 0.0f)
    {
        onLeaveLiquid(getLiquidType().c_str());
        mSubmerged = false;
    }
}

// Takes an index from RigidShapeData::Sound and plays it at the shape's transform. An unset sound
// or a missing sound system makes it do nothing.
void RigidShape::playSound(std::int32_t sound)
{
    SFXTrack* track = mRigidData->sounds[sound].getPointer();
    SFXSystem* system = SFXSystem::getSingleton();
    if (track && system)
        (void)system->playOnce(track, &getTransform(), -1.0f);
}

void RigidShape::notifyClientStep(bool impact, const Point3F& startVelocity)
{
    if (impact)
    {
        const float s = (mRigid.linearVelocity - startVelocity).length();
        // The harder threshold is tested first, so one impact plays at most one sound. With limits
        // of 5 and 15, a change of 11 plays the soft one. Both limits are inclusive, unlike
        // minImpactSpeed on the server.
        if (s >= mRigidData->hardImpactSpeed)
            playSound(RigidShapeData::HardImpactSound);
        else if (s >= mRigidData->softImpactSpeed)
            playSound(RigidShapeData::SoftImpactSound);
    }
    const float v = getVelocity().length();
    const float coverage = getWaterCoverage();
    // The client waits for coverage of 0.8 before it counts as submerged, and the state changes
    // even when the speed is too low for any splash sound. Speeds are tested from hard to soft, so
    // only the strongest that fits is played.
    if (!mSubmerged && coverage >= 0.8f)
    {
        if (v >= mRigidData->hardSplashSoundVel)
            playSound(RigidShapeData::ImpactWaterHard);
        else if (v >= mRigidData->medSplashSoundVel)
            playSound(RigidShapeData::ImpactWaterMedium);
        else if (v >= mRigidData->softSplashSoundVel)
            playSound(RigidShapeData::ImpactWaterSoft);
        mSubmerged = true;
    }
    else if (mSubmerged && coverage < 0.8f)
    {
        if (v >= mRigidData->exitSplashSoundVel)
            playSound(RigidShapeData::ExitWater);
        mSubmerged = false;
    }
}

// Runs per frame and changes no physics: it feeds the splash emitters and moves the camera's lag
// offset.
void RigidShape::advanceTime(float dt)
{
    Parent::advanceTime(dt);
    if (!mRigidData)
        return;
    float speed = getVelocity().length();
    // Very slow movement is treated as none, so a shape that merely trembles does not splash.
    if (speed < mRigidData->splashVelEpsilon)
        speed = 0.0f;
    const std::uint32_t span = ParticleEmitter::emitSpanMS(speed * mRigidData->splashFreqMod * dt);
    // The splashes come from where the shape is.
    const Point3F at = getPosition();
    for (SimObjectPtr<ParticleEmitter>& splash : mSplashEmitters)
        if (ParticleEmitter* e = splash.getPointer())
            e->emitAlongPath(at, at, Point3F(0.0f, 0.0f, 1.0f), getVelocity(), span);
    // The offset decays towards zero while the velocity pushes it backwards, so at a steady speed
    // it settles at -velocity * cameraLag / cameraDecay. Speed 10 with lag 0.1 and decay 2 ends
    // 0.5 behind.
    mCameraLagOffset -=
        (mCameraLagOffset * mRigidData->cameraDecay + mRigid.linearVelocity * mRigidData->cameraLag) * dt;
}

// ---- Network and smoothing ---------------------------------------------------------------

float RigidShapeWarp::warpTicks(float offset, float perTick, float dt)
{
    // A shape that does not move gives no pace to go by, so it takes the longest time; this also
    // avoids dividing by zero.
    if (perTick == 0.0f)
        return dt + 3.0f;
    const float n = offset / perTick;
    if (n > 3.0f)
        return dt + 3.0f;
    // The correction fits into what is left of this tick, so no whole warp tick is added.
    if (n <= dt)
        return dt;
    return std::ceil(n - dt) + dt;
}

// The inverse of interpolation: finds the rotation r for which going from q1 towards r by the
// fraction t arrives at q2. With q1 at 0 degrees, q2 at 10 and t 0.25, r lies at 40. t must not be
// zero.
QuaternionF RigidShapeWarp::extrapolate(const QuaternionF& q1, const QuaternionF& q2, float t)
{
    double c = double(q1.x) * q2.x + double(q1.y) * q2.y + double(q1.z) * q2.z + double(q1.w) * q2.w;
    double flip = 1.0;
    // A quaternion and its negative are the same rotation; flipping the sign of q2 takes the
    // shorter way round.
    if (c < 0.0)
    {
        flip = -1.0;
        c = -c;
    }
    const double time = t;
    double s1 = 0.0;
    double s2 = 0.0;
    if (1.0 - c > 0.00001)
    {
        const double w = std::acos(c) / time;
        const double k = 1.0 / std::sin(time * w);
        s1 = flip * std::sin(w) * k;
        s2 = std::sin((1.0 - time) * w) * k;
    }
    else
    {
        // For nearly equal rotations the sine in the other branch approaches zero, so the
        // straight-line form is used: t 0.25 gives 4 * q2 - 3 * q1.
        s1 = flip / time;
        s2 = (1.0 - time) / time;
    }
    return QuaternionF(static_cast<float>(s1 * q2.x - s2 * q1.x), static_cast<float>(s1 * q2.y - s2 * q1.y),
                       static_cast<float>(s1 * q2.z - s2 * q1.z), static_cast<float>(s1 * q2.w - s2 * q1.w));
}

namespace
{
bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void writeRaw(BitStream* stream, const Point3F& p)
{
    stream->write(p.x);
    stream->write(p.y);
    stream->write(p.z);
}

bool readRaw(BitStream* stream, Point3F& p)
{
    // Stops at the first failed read and may leave p half filled, which is why the caller reads
    // into locals.
    return stream->read(&p.x) && stream->read(&p.y) && stream->read(&p.z);
}
} // namespace

// Writes pose, momenta and the resting flag in the order readBodyState expects. Velocities are not
// sent, as the receiver derives them from the momenta. The position is either compressed to a
// tolerance of 0.001 or written as three full floats, and both ends must agree on which.
void RigidShape::writeBodyState(BitStream* stream, bool compressedPosition) const
{
    if (compressedPosition)
        stream->writeCompressedPoint(mRigid.position, 0.001f);
    else
        writeRaw(stream, mRigid.position);
    const QuaternionF& q = mRigid.orientation;
    for (float v : {q.x, q.y, q.z, q.w})
        stream->write(v);
    writeRaw(stream, mRigid.linearMomentum);
    writeRaw(stream, mRigid.angularMomentum);
    stream->writeFlag(mRigid.resting);
}

// Reads everything into locals and changes the body only once all of it has been accepted, so a
// bad packet leaves the old state whole. Velocities are not refreshed here; both callers call
// deriveVelocities afterwards.
bool RigidShape::readBodyState(BitStream* stream, RigidBody& body, bool compressedPosition)
{
    Point3F position;
    if (compressedPosition)
        stream->readCompressedPoint(&position, 0.001f);
    else if (!readRaw(stream, position))
        return false;
    QuaternionF q;
    Point3F linear;
    Point3F angular;
    const bool read = stream->read(&q.x) && stream->read(&q.y) && stream->read(&q.z) && stream->read(&q.w) &&
                      readRaw(stream, linear) && readRaw(stream, angular);
    const bool resting = stream->readFlag();
    // The stream's own error state covers the reads that return no result here, such as the
    // compressed point and the flag.
    if (!read || stream->hasError())
        return false;
    // In double: the squares of tiny (or huge) received components would
    // lose their precision (or overflow) in float, and the result would not
    // be a unit.
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // One NaN or infinite component makes the length non-finite, so testing the length covers all
    // four; zero length has no direction to normalize.
    if (!finite(position) || !finite(linear) || !finite(angular) || !std::isfinite(length) || length == 0.0)
        return false;
    body.position = position;
    body.orientation =
        QuaternionF(float(x / length), float(y / length), float(z / length), float(w / length));
    body.linearMomentum = linear;
    body.angularMomentum = angular;
    body.resting = resting;
    return true;
}

std::uint32_t RigidShape::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t result = Parent::packUpdate(connection, mask, stream);
    auto* game = dynamic_cast<GameConnection*>(connection);
    const bool controlled = game && game->getControlObject() == this;
    // A set flag means nothing follows. The connection that controls this shape gets its state
    // through writePacketData instead, except for the initial update, which it needs in full.
    if (stream->writeFlag(controlled && (mask & InitialUpdateMask) == 0))
        return result;
    (void)mDelta.lastMove.writeDelta(stream, nullptr);
    if (stream->writeFlag((mask & RigidMotionMask) != 0))
    {
        // Tells the receiver whether to jump to the new state or glide to it.
        stream->writeFlag((mask & RigidSnapMask) != 0);
        writeBodyState(stream, true);
    }
    // Two flags: the first says that the freeze state is included, the second is the state itself.
    if (stream->writeFlag((mask & RigidFreezeMask) != 0))
        stream->writeFlag(mFrozen);
    return result;
}

// Reads what packUpdate wrote, in the same order. A motion update sets mRigid to the server's
// state at once, while the visible shape either jumps there or is led there by the warp values in
// mDelta, which processTick then plays out.
void RigidShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
        return;
    (void)mDelta.lastMove.readDelta(stream, nullptr);
    if (stream->readFlag())
    {
        const bool snap = stream->readFlag();
        mPredictionTicks = PredictionTicks;
        // Rotation and speed are taken now because readBodyState overwrites the one and
        // deriveVelocities the other.
        const QuaternionF previous = mRigid.orientation;
        const float s0 = mRigid.linearVelocity.length();
        if (!readBodyState(stream, mRigid, true))
        {
            NetConnection::setLastErrorText("Invalid packet RigidShape::unpackUpdate()");
            return;
        }
        // Needed before the pace is worked out below, as the body still holds the velocities of
        // the old momenta.
        mRigid.deriveVelocities();
        mDelta.warpRotations[0] = previous;

        // An object not yet added has never been shown, so there is nothing to glide from and it
        // takes the other branch.
        if (!snap && isProperlyAdded())
        {
            // The position last drawn, which differs from the end of the tick while part of that
            // tick is still to be shown.
            const Point3F shown = mDelta.position + mDelta.positionStep * mDelta.dt;
            const Point3F offset = mRigid.position - shown;
            // The mean of the old and new speed over one tick: 8 and 12 units per second give 0.32
            // units.
            const float perTick = (s0 + mRigid.linearVelocity.length()) * 0.5f * kTickSeconds;
            const float total = RigidShapeWarp::warpTicks(offset.length(), perTick, mDelta.dt);
            // With nothing left of this tick there is nothing to re-aim, and the divisions by dt
            // and total are avoided.
            if (mDelta.dt != 0.0f)
            {
                // Re-aims the rest of the tick without a visible jump. With dt 0.25, total 3.25
                // and an offset of 0.65, the tick now ends 0.05 past the shown place and
                // positionStep is -0.2, so at dt 0.25 the shape is still drawn exactly where it
                // was.
                mDelta.position = shown + offset * (mDelta.dt / total);
                mDelta.positionStep = (shown - mDelta.position) / mDelta.dt;
                QuaternionF current;
                current.interpolate(mDelta.rotations[1], mDelta.rotations[0], mDelta.dt);
                mDelta.rotations[1].interpolate(current, mRigid.orientation, mDelta.dt / total);
                // Picks a start rotation so that interpolating at the present dt returns the
                // rotation now on screen.
                mDelta.rotations[0] = RigidShapeWarp::extrapolate(mDelta.rotations[1], current, mDelta.dt);
            }
            mDelta.warpTickDone = 0;
            // Drops the partial tick handled above: a total of 3.25 leaves 3 whole ticks.
            mDelta.warpTickTotal = static_cast<std::int32_t>(std::floor(total));
            if (mDelta.warpTickTotal != 0)
            {
                // Shares out what remains after the partial tick. In the example above 0.6 is left
                // over 3 ticks, or 0.2 each.
                mDelta.warpStep =
                    (mRigid.position - mDelta.position) / static_cast<float>(mDelta.warpTickTotal);
                mDelta.warpRotations[0] = mDelta.rotations[1];
                mDelta.warpRotations[1] = mRigid.orientation;
            }
        }
        else
        {
            mDelta.dt = 0.0f;
            mDelta.position = mRigid.position;
            mDelta.positionStep.set(0.0f, 0.0f, 0.0f);
            mDelta.rotations[0] = mDelta.rotations[1] = mRigid.orientation;
            mDelta.warpTickTotal = mDelta.warpTickDone = 0;
            // Before registration this also sets the transform that onAdd will read back into the
            // body.
            placeAt(mRigid.position, mRigid.orientation);
        }
    }
    if (stream->readFlag())
        mFrozen = stream->readFlag();
}

// Sends the state at full precision, because the controlling client goes on simulating from these
// values and rounding would add to its prediction error.
void RigidShape::writePacketData(GameConnection*, BitStream* stream)
{
    writeBodyState(stream, false);
    stream->writeFlag(mContacts.count == 0);
    stream->writeFlag(mFrozen);
    // Positions compressed later in this stream are coded relative to this point. The reader sets
    // the same point in readPacketData; the position was sent raw, so both ends hold identical
    // values.
    stream->setCompressionPoint(mRigid.position);
}

void RigidShape::readPacketData(GameConnection*, BitStream* stream)
{
    if (!readBodyState(stream, mRigid, false))
    {
        NetConnection::setLastErrorText("Invalid packet RigidShape::readPacketData()");
        return;
    }
    // Both flags are read before either is used, so a stream that ends early changes neither the
    // contacts nor the freeze state.
    const bool noContacts = stream->readFlag();
    const bool frozen = stream->readFlag();
    if (stream->hasError())
    {
        NetConnection::setLastErrorText("Invalid packet RigidShape::readPacketData()");
        return;
    }
    if (noContacts)
        mContacts.clear();
    // The orientation has just changed, and deriveVelocities turns angular momentum into spin
    // through the world inertia, so the inertia must be rebuilt first.
    mRigid.updateWorldInertia();
    mRigid.deriveVelocities();
    mFrozen = frozen;
    stream->setCompressionPoint(mRigid.position);
}

// Here dt is the part of the tick still to be shown: 1 draws its start, 0 its end. Only the render
// transform is set, so collision and physics keep the pose of the tick.
void RigidShape::interpolateTick(float dt)
{
    Parent::interpolateTick(dt);
    MatrixF m(true);
    if (dt == 0.0f)
    {
        mDelta.rotations[1].setMatrix(m);
        m.setPosition(mDelta.position);
    }
    else
    {
        QuaternionF q;
        q.interpolate(mDelta.rotations[1], mDelta.rotations[0], dt);
        q.setMatrix(m);
        m.setPosition(mDelta.position + mDelta.positionStep * dt);
    }
    setRenderTransform(m);
    // Kept so that unpackUpdate can work out what was on screen when a correction arrives.
    mDelta.dt = dt;
}

// Stops the motion and marks the body as resting, so stepPhysics leaves it alone until something
// wakes it, such as an impulse or setTransform.
void RigidShape::reset()
{
    mRigid.zeroForces();
    mRigid.putToRest();
}

// Freezing stops forces, collision and integration but keeps the momenta, so a shape released
// again goes on with the velocity it had. The dirty bit carries the state to clients through
// packUpdate.
void RigidShape::freezeSim(bool frozen)
{
    mFrozen = frozen;
    markDirtyBits(RigidFreezeMask);
}

void RigidShape::forceClientTransform()
{
    // Only the server packs updates for this shape, so the bit would have no use on a client.
    if (isServerObject())
        markDirtyBits(RigidSnapMask);
}

ENGINE_CALLBACK(RigidShape, onEnterLiquid, void,
                "void onEnterLiquid( string objId, F32 waterCoverage, string liquidType )",
                "@brief Called whenever this RigidShape object enters liquid.\n\n"
                "@param objId The ID of the rigidShape object.\n"
                "@param waterCoverage Amount of water coverage the RigidShape has.\n"
                "@param liquidType Type of liquid that was entered.\n",
                const char*, float, const char*);
ENGINE_CALLBACK(RigidShape, onLeaveLiquid, void, "void onLeaveLiquid( string objId, string liquidType )",
                "@brief Called whenever the RigidShape object exits liquid.\n\n"
                "@param objId The ID of the RigidShape object.\n"
                "@param liquidType The type of liquid that the RigidShape was in.\n",
                const char*, const char*);

void RigidShape::onEnterLiquid(float coverage, const char* liquidType)
{
    // The callback takes the object's id as text. The string is a named local so that its
    // characters stay valid throughout the call.
    const String id = String::format("%u", static_cast<unsigned>(getId()));
    RigidShape_onEnterLiquid_callback.raise(this, id.c_str(), coverage, liquidType);
}

void RigidShape::onLeaveLiquid(const char* liquidType)
{
    const String id = String::format("%u", static_cast<unsigned>(getId()));
    RigidShape_onLeaveLiquid_callback.raise(this, id.c_str(), liquidType);
}

namespace
{
// Plain functions that take the object as their first argument, the form in which the
// registrations below receive a script method.
void scriptRigidReset(RigidShape* self)
{
    self->reset();
}

void scriptRigidFreezeSim(RigidShape* self, bool frozen)
{
    self->freezeSim(frozen);
}

void scriptRigidForceClientTransform(RigidShape* self)
{
    self->forceClientTransform();
}
} // namespace

ENGINE_SCRIPT_METHOD0(RigidShape, reset, scriptRigidReset, "virtual void reset()",
                      "@brief Clears physic forces from the shape and sets it at rest.\n\n");
ENGINE_SCRIPT_METHOD(RigidShape, freezeSim, scriptRigidFreezeSim, "virtual void freezeSim( bool isFrozen )",
                     "@brief Enables or disables the physics simulation on the RigidShape object.\n\n"
                     "@param isFrozen Boolean frozen state to set the object.\n");
ENGINE_SCRIPT_METHOD0(
    RigidShape, forceClientTransform, scriptRigidForceClientTransform, "virtual void forceClientTransform()",
    "@brief Forces the client to jump to the RigidShape's transform rather then warp to it.\n\n");
ENGINE_EXPORT_CREATE(RigidShape);
ENGINE_EXPORT_STATIC_GET_TYPE(RigidShape);
