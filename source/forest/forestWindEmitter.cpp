// The wind emitter: its script fields, its life on server and client, the
// ghost update, the mount it follows and its editor drawing.
#include "forest/forestWindEmitter.h"

#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "forest/forestWindMgr.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"

namespace
{
constexpr const char* kForestWindEmitterDoc =
    "@brief Object responsible for simulating wind in a level.\n\n"
    "When placed in the level, a ForestWindEmitter will cause tree branches to bend and sway, leaves to "
    "flutter, and create vertical bending on the tree's trunk.\n\n"
    "@tsexample\n"
    "// The following is a full declaration of a wind emitter\n"
    "new ForestWindEmitter()\n"
    "{\n"
    "   position = \"497.739 765.821 102.395\";\n"
    "   windEnabled = \"1\";\n"
    "   radialEmitter = \"1\";\n"
    "   strength = \"1\";\n"
    "   radius = \"3\";\n"
    "   gustStrength = \"0.5\";\n"
    "   gustFrequency = \"1\";\n"
    "   gustYawAngle = \"10\";\n"
    "   gustYawFrequency = \"4\";\n"
    "   gustWobbleStrength = \"2\";\n"
    "   turbulenceStrength = \"1\";\n"
    "   turbulenceFrequency = \"2\";\n"
    "   hasMount = \"0\";\n"
    "   scale = \"3 3 3\";\n"
    "   canSave = \"1\";\n"
    "   canSaveDynamicFields = \"1\";\n"
    "      rotation = \"1 0 0 0\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup FX\n@ingroup Atmosphere\n";

// Sets the emitter's own EnabledMask and WindMask together with the bits its parent classes use,
// so a whole update goes out.
constexpr std::uint32_t kAllWindBits = 0xFFFFFFFFu;
} // namespace

ConcreteClassRep<ForestWindEmitter> ForestWindEmitter::sClassRep("ForestWindEmitter", "TypeForestWindEmitter",
                                                                 &SceneObject::sClassRep, "",
                                                                 kForestWindEmitterDoc,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::NetObjectKind);

// The type record is built on the first call and shared from then on. Building it asks SceneObject
// for its own record first, so the parent exists before the child refers to it.
const EngineTypeInfo* ForestWindEmitter::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForestWindEmitter, _Private::_ConcreteClassBase<ForestWindEmitter>>>
        sType("ForestWindEmitter", &EngineExportScope::root(), kForestWindEmitterDoc,
              SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestWindEmitter::getType() const
{
    return staticGetType();
}

// The quoted names are what scripts and level files use, so renaming one breaks saved levels even
// though the member behind it stays the same. The values are written straight into the members;
// inspectPostApply is what sends edited ones to the clients.
void ForestWindEmitter::initPersistFields()
{
    using E = ForestWindEmitter;
    beginFieldGroup("ForestWind");
    addTypedField("windEnabled", TypeBool, fieldOffset(&E::windEnabled),
                  "Determines if the emitter will be counted in wind calculations.");
    addTypedField("radialEmitter", TypeBool, fieldOffset(&E::radialEmitter),
                  "Determines if the emitter is a global direction or local radial emitter.");
    addTypedField("strength", TypeF32, fieldOffset(&E::strength), "The strength of the wind force.");
    addTypedField("radius", TypeF32, fieldOffset(&E::radius),
                  "The radius of the emitter for local radial emitters.");
    addTypedField("gustStrength", TypeF32, fieldOffset(&E::gustStrength), "The maximum strength of a gust.");
    addTypedField("gustFrequency", TypeF32, fieldOffset(&E::gustFrequency),
                  "The frequency of gusting in seconds.");
    addTypedField("gustYawAngle", TypeF32, fieldOffset(&E::gustYawAngle),
                  "The amount of degrees the wind direction can drift (both positive and negative).");
    addTypedField("gustYawFrequency", TypeF32, fieldOffset(&E::gustYawFrequency),
                  "The frequency of wind yaw drift, in seconds.");
    addTypedField("gustWobbleStrength", TypeF32, fieldOffset(&E::gustWobbleStrength),
                  "The amount of random wobble added to gust and turbulence vectors.");
    addTypedField("turbulenceStrength", TypeF32, fieldOffset(&E::turbulenceStrength),
                  "The strength of gust turbulence.");
    addTypedField("turbulenceFrequency", TypeF32, fieldOffset(&E::turbulenceFrequency),
                  "The frequency of gust turbulence, in seconds.");
    addTypedField("hasMount", TypeBool, fieldOffset(&E::hasMount),
                  "Determines if the emitter is mounted to another object.");
    endFieldGroup("ForestWind");
    Parent::registerFields();
}

// ScopeAlways keeps the emitter ghosted to clients wherever they are. That matters because a
// global emitter moves trees far from its own position.
ForestWindEmitter::ForestWindEmitter()
{
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType);
    mNetFlags |= Ghostable | ScopeAlways;
}

ForestWindEmitter::~ForestWindEmitter() = default;

bool ForestWindEmitter::isEditing()
{
    return gEditingMission;
}

// A radial emitter of radius 3 gets a box from -3 to 3 on each axis, a global one a box from
// -10000 to 10000. The box does not follow the fields by itself, so this has to run again after
// radius or radialEmitter changes, as unpackUpdate does.
void ForestWindEmitter::updateObjectBox()
{
    const float e = radialEmitter ? radius : GlobalExtent;
    setObjBox(Box3F(-e, -e, -e, e, e, e));
    updateWorldBox();
}

void ForestWindEmitter::joinScene()
{
    // An emitter that already has a scene manager is not added a second time, yet the flag is
    // still set so that the editor callbacks see the right state.
    if (!getSceneManager())
        addToScene();
    mInScene = true;
}

void ForestWindEmitter::leaveScene()
{
    removeFromScene();
    mInScene = false;
}

bool ForestWindEmitter::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Only the client side makes a wind and joins the manager here. The wind is made first, so the
    // manager has something to tick as soon as it knows the emitter.
    if (isClientObject())
    {
        updateWind(kAllWindBits);
        if (ForestWindMgr* manager = ForestWindMgr::getInstance())
            manager->addEmitter(this);
    }
    // The box is set before the emitter can join the scene, so the scene receives it with its real
    // bounds.
    updateObjectBox();
    if (getCollisionSuspendCount() > 0)
        (void)resumeCollision();
    if (isEditing() || hasMount)
        joinScene();
    return true;
}

void ForestWindEmitter::onRemove()
{
    if (isClientObject())
    {
        // The manager's list holds plain pointers, so the emitter takes itself out before its wind
        // goes and before the parent class finishes the removal.
        if (ForestWindMgr* manager = ForestWindMgr::getInstance())
            manager->removeEmitter(this);
        mWind.reset();
    }
    if (isEditing() || hasMount)
        leaveScene();
    Parent::onRemove();
}

void ForestWindEmitter::inspectPostApply()
{
    Parent::inspectPostApply();
    markDirtyBits(kAllWindBits);
}

void ForestWindEmitter::onDeleteNotify(SimObject* object)
{
    Parent::onDeleteNotify(object);
    // The test picks out the mounted object, as other objects may also send notices here. Deletion
    // is queued for one millisecond later, so the emitter is not destroyed while the notice is
    // still being handled.
    if (object == mMountObject.getPointer())
        (void)Sim::queueEvent(this, new SimObjectDeleteEvent, Sim::getCurrentTime() + 1);
}

void ForestWindEmitter::onEditorOpened()
{
    Parent::onEditorOpened();
    // An emitter that follows a mount may already be in the scene, so the flag prevents a second
    // joining.
    if (!mInScene)
        joinScene();
}

void ForestWindEmitter::onEditorClosed()
{
    Parent::onEditorClosed();
    if (mInScene)
        leaveScene();
}

// On the server this only marks the update bits; the change travels through packUpdate. On a
// client the wind takes its direction from the transform, so it is refreshed at once. Code that
// wants to move the emitter without either effect calls the parent's version directly, as
// unpackUpdate and the wind manager do.
void ForestWindEmitter::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    markDirtyBits(kAllWindBits);
    if (isClientObject())
        updateWind(kAllWindBits);
}

void ForestWindEmitter::updateWind(std::uint32_t mask)
{
    // The wind is made on first use, whatever bits are passed, so a later call keeps the existing
    // one with its gust timers and easing.
    if (!mWind)
        mWind = std::make_unique<ForestWind>(this);
    if (mask & WindMask)
    {
        // Column 1 of the world-to-object matrix: the emitter's rotation
        // decides the direction, not the networked value.
        mWindDirection = getWorldTransform().getColumn3F(1);
        mWind->setStrengthAndDirection(strength, mWindDirection);
    }
}

// Storing the object does not start the following: the wind manager moves the emitter only while
// hasMount is set as well.
bool ForestWindEmitter::attachToObject(std::uint32_t objectId)
{
    auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(objectId));
    if (!object)
    {
        Con::warnLine("ForestWindEmitter::attachToObject - failed to find object with ID: %d", objectId);
        return false;
    }
    mMountObject = object;
    // Only the server asks for the deletion notice, so it is the server's emitter that removes
    // itself after its mount.
    if (isServerObject())
        notifyOnDeletionOf(object);
    return true;
}

// The order and width of each write must match unpackUpdate exactly, because the stream carries no
// field names. A change in one needs the same change in the other.
std::uint32_t ForestWindEmitter::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    const MatrixF& transform = getTransform();
    // The sixteen transform values go out in each update, whatever the mask says; only the parts
    // after them depend on flags.
    for (std::uint32_t i = 0; i < 16; ++i)
        stream->write(transform[i]);
    if (stream->writeFlag((mask & EnabledMask) != 0))
        stream->writeFlag(windEnabled);
    if (stream->writeFlag((mask & WindMask) != 0))
    {
        stream->write(strength);
        stream->write(radius);
        stream->writeFlag(radialEmitter);
        for (float value : {gustStrength, gustFrequency, gustYawAngle, gustYawFrequency, gustWobbleStrength,
                            turbulenceStrength, turbulenceFrequency})
            stream->write(value);
        const Point3F& d = mWindDirection;
        // When each component is within 0.01 of zero there is no usable direction to normalize, so
        // the transform supplies one: (0.005, 0, 0) is replaced, while (0.5, 0, 0) becomes (1, 0,
        // 0).
        if (d.x * d.x <= 1e-4f && d.y * d.y <= 1e-4f && d.z * d.z <= 1e-4f)
            mWindDirection = getWorldTransform().getColumn3F(1);
        else
            mWindDirection.normalize();
        // The direction is sent in reduced precision, and the 8 here must equal the 8 in the
        // matching read.
        stream->writeNormalVector(mWindDirection, 8);
        stream->writeFlag(hasMount);
    }
    return retMask;
}

void ForestWindEmitter::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    MatrixF transform(true);
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        float value = 0.0f;
        // A short or non-finite update keeps what was there; the stream's
        // error flag makes the connection refuse the packet.
        if (!stream->read(&value))
            return;
        transform[i] = value;
    }
    // The parent's version is called on purpose: this class's override would mark the update bits
    // and refresh the wind before the new strength has been read.
    Parent::setTransform(transform);
    if (stream->readFlag())
        windEnabled = stream->readFlag();
    if (!stream->readFlag())
        return;
    // The numbers are gathered here first, so an update that breaks off among them leaves the wind
    // settings as they were instead of half replaced. Index 0 is the strength, 1 the radius, and 2
    // to 8 follow the order of the list in packUpdate.
    float values[9];
    if (!stream->read(&values[0]) || !stream->read(&values[1]))
        return;
    // This flag sits between the radius and the remaining numbers in the stream, which is why the
    // reading is split in two.
    const bool radial = stream->readFlag();
    for (std::uint32_t i = 2; i < 9; ++i)
        if (!stream->read(&values[i]))
            return;
    strength = values[0];
    radius = values[1];
    radialEmitter = radial;
    gustStrength = values[2];
    gustFrequency = values[3];
    gustYawAngle = values[4];
    gustYawFrequency = values[5];
    gustWobbleStrength = values[6];
    turbulenceStrength = values[7];
    turbulenceFrequency = values[8];
    stream->readNormalVector(&mWindDirection, 8);
    hasMount = stream->readFlag();
    // The first update can arrive before the object is registered; onAdd then sets up the box and
    // the wind from these fields. Later updates have to refresh both here.
    if (isProperlyAdded())
    {
        updateObjectBox();
        updateWind(WindMask);
    }
}

// Queues the drawing rather than doing it: the render pass calls renderDebug later through the
// delegate. The delegate keeps a plain pointer to this emitter, which must still exist when the
// pass is drawn. Limiting it to the diffuse pass keeps the shapes from being queued again for
// other passes.
void ForestWindEmitter::prepareRender(SceneRenderState* state)
{
    if (!state || !state->isDiffusePass() || !isEditing())
        return;
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Editor);
    inst->renderDelegate = RenderDelegate::fromMethod<&ForestWindEmitter::renderDebug>(this);
    pass->addInst(inst);
}

// With a radius of 7.9 the result is 7 when there is no viewer or the viewer stands outside. For a
// viewer 3.6 away it is 3, which keeps the sphere's surface in front of the viewer instead of
// around them. Closer than one unit it becomes 0.
float ForestWindEmitter::getDebugSphereRadius(const Point3F* viewer) const
{
    float r = std::trunc(radius);
    if (viewer)
    {
        const float distance = (*viewer - getPosition()).length();
        if (distance < radius)
            r = std::trunc(distance);
    }
    return r;
}

void ForestWindEmitter::renderDebug(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = device ? device->getDrawHelper() : nullptr;
    // An emitter without a wind, such as one on the server, has no direction to show.
    if (!draw || !mWind)
        return;
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, false);
    const Point3F position = getPosition();
    // The blue arrow is the direction the wind has now and the fainter red one the target it is
    // easing toward, both scaled by strength. Once the easing completes they coincide until a new
    // target is chosen.
    draw->drawArrow(desc, position, position + mWind->getDirection() * strength, ColorI(0, 0, 255, 255));
    const Point3F target = mWind->getTarget();
    draw->drawArrow(desc, position, position + Point3F(target.x, target.y, 0.0f) * strength,
                    ColorI(255, 0, 0, 85));
    if (!radialEmitter)
        return;
    // The position is copied into a local that lives to the end of the function, because viewer
    // points at it. The pointer stays null without a connection or a view object, and the sphere
    // then has its full radius.
    Point3F viewerPosition;
    const Point3F* viewer = nullptr;
    if (GameConnection* connection = GameConnection::getConnectionToServer())
        if (GameBase* object = connection->getViewObject())
        {
            viewerPosition = object->getPosition();
            viewer = &viewerPosition;
        }
    draw->drawSphere(desc, getDebugSphereRadius(viewer), position, ColorI(255, 0, 0, 80));
}

namespace
{
// Drops the success value, since the script method is declared void; a script learns of a bad id
// only from the console warning.
void forestWindEmitterAttachToObject(ForestWindEmitter* emitter, std::uint32_t objectId)
{
    (void)emitter->attachToObject(objectId);
}
} // namespace

ENGINE_SCRIPT_METHOD(ForestWindEmitter, attachToObject, forestWindEmitterAttachToObject,
                     "virtual void attachToObject( U32 objectID )",
                     "@brief Mounts the wind emitter to another scene object\n\n"
                     "@param objectID Unique ID of the object wind emitter should attach to\n\n"
                     "@tsexample\n"
                     "// Wind emitters can be mounted to objects, such as a player\n"
                     "%windEmitter.attachToObject(LocalClientConnection.player);\n"
                     "@endtsexample\n",
                     0);

ENGINE_EXPORT_CREATE(ForestWindEmitter);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestWindEmitter);
