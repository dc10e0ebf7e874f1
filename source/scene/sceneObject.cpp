// Placement, boxes, scene membership, ticking and fields of scene objects.
#include "scene/sceneObject.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simPersistID.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "math/mathTypes.h"
#include "scene/sceneManager.h"
#include "scene/sceneTracker.h"
#include "scene/zones/sceneZoneSpaceManager.h"

// Keeps an object's transform, its inverse, its world box and its bounding sphere in step, along
// with a second set for rendering. setTransform is the hub: changes of position, scale and object
// box go through it, also from the script fields, and it rebuilds the boxes, tells the trackers
// and has the scene or the bare container file the object anew. onAdd prepares this data and
// announces the object; addToScene and removeFromScene link it to the manager of its side. The
// destructor undoes links that removal may have left, so order matters there.
ConcreteClassRep<SceneObject> SceneObject::sClassRep("SceneObject", "TypeSceneObject", &NetObject::sClassRep,
                                                     "", nullptr, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

namespace
{
std::int32_t gTypeSceneObjectRefId = -1;
SimObjectRefConsoleBaseType<SceneObject> gTypeSceneObjectRef(&gTypeSceneObjectRefId, "TypeSceneObjectRef");

/// Texts that read as true: "true" in any case or a non-zero number.
bool sceneFieldTextIsTrue(const char* text)
{
    if (!text)
        return false;
    // "TRUE", "1" and "0.5" read as true; "yes" reads as false, because atof finds no number in it
    // and gives 0.
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}

// Goes through SimObject because the field functions are handed that base's address as void*.
// Casting straight to SceneObject would skip any pointer adjustment between the two.
SceneObject* sceneObjectOf(void* object)
{
    return static_cast<SceneObject*>(static_cast<SimObject*>(object));
}

// Makes a scale fit to divide by: zero, negative and NaN values all become kMinScale. NaN needs
// its own test because it compares false with everything.
float safeScale(float scale)
{
    return scale < SceneObject::kMinScale || std::isnan(scale) ? SceneObject::kMinScale : scale;
}

/// The published type-mask constants; scripts compare masks against them.
struct TypeMaskConstant
{
    const char* name;
    std::int32_t value;
};
const TypeMaskConstant kTypeMaskConstants[] = {
    {"$TypeMasks::StaticObjectType", StaticObjectType},
    {"$TypeMasks::EnvironmentObjectType", EnvironmentObjectType},
    {"$TypeMasks::TerrainObjectType", TerrainObjectType},
    {"$TypeMasks::WaterObjectType", WaterObjectType},
    {"$TypeMasks::TriggerObjectType", TriggerObjectType},
    {"$TypeMasks::MarkerObjectType", MarkerObjectType},
    {"$TypeMasks::LightObjectType", LightObjectType},
    {"$TypeMasks::StaticShapeObjectType", StaticShapeObjectType},
    {"$TypeMasks::DynamicShapeObjectType", DynamicShapeObjectType},
    {"$TypeMasks::GameBaseObjectType", GameBaseObjectType},
    {"$TypeMasks::ShapeBaseObjectType", ShapeBaseObjectType},
    {"$TypeMasks::CameraObjectType", CameraObjectType},
    {"$TypeMasks::PlayerObjectType", PlayerObjectType},
    {"$TypeMasks::ItemObjectType", ItemObjectType},
    {"$TypeMasks::VehicleObjectType", VehicleObjectType},
    {"$TypeMasks::VehicleBlockerObjectType", VehicleBlockerObjectType},
    {"$TypeMasks::ProjectileObjectType", ProjectileObjectType},
    {"$TypeMasks::ExplosionObjectType", ExplosionObjectType},
    {"$TypeMasks::CorpseObjectType", CorpseObjectType},
    {"$TypeMasks::DebrisObjectType", DebrisObjectType},
    {"$TypeMasks::PhysicalZoneObjectType", PhysicalZoneObjectType},
};
// Taken from the table itself, so a new row reaches the name array and the registration loop
// without further edits.
constexpr std::size_t kTypeMaskConstantCount = sizeof(kTypeMaskConstants) / sizeof(kTypeMaskConstants[0]);

/// The constants' names, interned on first use in the table's order
/// (interned names live as long as the process).
const InternedString* typeMaskConstantNames()
{
    static const auto names = []
    {
        std::array<InternedString, kTypeMaskConstantCount> interned;
        for (std::size_t i = 0; i < kTypeMaskConstantCount; ++i)
            interned[i] = StringTable::get().insert(kTypeMaskConstants[i].name);
        return interned;
    }();
    return names.data();
}
} // namespace

const EngineTypeInfo* SceneObject::staticGetType()
{
    // Built at the first call, which also fetches the parent's type, so the parent exists first
    // whatever the order of static initialisation.
    static EngineAPI::Lasting<EngineClassTypeInfo<SceneObject, _Private::_ConcreteClassBase<SceneObject>>>
        sType("SceneObject", &EngineExportScope::root(),
              "@brief A networkable object that exists in the 3D world.\n\n", NetObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SceneObject::getType() const
{
    return staticGetType();
}

// ---- Fields --------------------------------------------------------------------

void SceneObject::setTypeMask(std::uint32_t mask)
{
    // The container's mask only gains bits. Types the object gives up stay set there, so that mask
    // may name more types than are present but does not miss one set here.
    mTypeMask = mask;
    if (mContainer)
        mContainer->mTypesAdded |= mask;
}

void SceneObject::initPersistFields()
{
    beginFieldGroup("Transform");
    // Position and rotation are two views of the same matrix. Their setters go through
    // setTransform, since a plain store would leave the inverse, the boxes and the bins stale.
    addGuardedField("position", TypeMatrixPosition, fieldOffset(&SceneObject::mObjToWorld), &setFieldPosition,
                    nullptr, "Object world position.");
    addGuardedField("rotation", TypeMatrixRotation, fieldOffset(&SceneObject::mObjToWorld), &setFieldRotation,
                    nullptr, "Object world orientation.");
    addGuardedField("scale", TypePoint3F, fieldOffset(&SceneObject::mObjScale), &setFieldScale, nullptr,
                    "Object world scale.");
    endFieldGroup("Transform");

    beginFieldGroup("Editing");
    // The three flags are bits of one word and have no address of their own, so they share one
    // slot as their field offset. The real values pass through the set and get functions.
    addGuardedField("isRenderEnabled", TypeBool, fieldOffset(&SceneObject::mSceneFlagFieldSlot),
                    &setFieldRenderEnabled, &getFieldRenderEnabled,
                    "Controls client-side rendering of the object.\n@see isRenderable()\n");
    addGuardedField("isRenderShadowEnabled", TypeBool, fieldOffset(&SceneObject::mSceneFlagFieldSlot),
                    &setFieldRenderShadowEnabled, &getFieldRenderShadowEnabled,
                    "Controls client-side rendering of the object.\n");
    addGuardedField("isSelectionEnabled", TypeBool, fieldOffset(&SceneObject::mSceneFlagFieldSlot),
                    &setFieldSelectionEnabled, &getFieldSelectionEnabled,
                    "Determines if the object may be selected from wihin the Tools.\n@see isSelectable()\n");
    endFieldGroup("Editing");

    beginFieldGroup("Mounting");
    addGuardedField(
        "mountPID", TypePID, fieldOffset(&SceneObject::mMountPersistentId), &setFieldMountPID, nullptr,
        "@brief PersistentID of object we are mounted to.\n\nUnlike the SimObjectID that is "
        "determined at run time, the PersistentID of an object is saved with the level/mission and "
        "may be used to form a link between objects.");
    addGuardedField("mountNode", TypeS32, fieldOffset(&SceneObject::mMountNode), &setFieldMountNode, nullptr,
                    "Node we are mounted to.");
    // Unlike the object's own position, the mount offset has no setter: the text is written
    // straight into mMountTransform and no boxes are rebuilt.
    addTypedField("mountPos", TypeMatrixPosition, fieldOffset(&SceneObject::mMountTransform),
                  "Position we are mounted at ( object space of our mount object ).");
    addTypedField("mountRot", TypeMatrixRotation, fieldOffset(&SceneObject::mMountTransform),
                  "Rotation we are mounted at ( object space of our mount object ).");
    endFieldGroup("Mounting");

    NetObject::registerFields();

    // Every class below SceneObject registers these fields again; the
    // constants it binds stay bound, so later passes only look them up.
    const InternedString* names = typeMaskConstantNames();
    for (std::size_t i = 0; i < kTypeMaskConstantCount; ++i)
    {
        const VariableEntry* bound = Con::findGlobalVariable(names[i]);
        // A plain variable that already has one of these names does not count as bound; the
        // constant is still added. The address handed over points into a static table and stays
        // valid for the life of the process.
        if (!bound || !bound->isConstant())
            Con::addConstant(kTypeMaskConstants[i].name, &kTypeMaskConstants[i].value);
    }
}

// Reads the text into a copy of the whole transform, so the rotation survives, then applies the
// copy. Returning false tells the field system that the value has been dealt with and needs no
// store of its own; the other setters here do the same.
bool SceneObject::setFieldPosition(void* object, const char*, const char* data)
{
    SceneObject* self = sceneObjectOf(object);
    MatrixF transform = self->getTransform();
    const char* argv[1] = {data};
    Con::setTypedValue(TypeMatrixPosition, &transform, 0, 1, argv);
    self->setTransform(transform);
    return false;
}

bool SceneObject::setFieldRotation(void* object, const char*, const char* data)
{
    SceneObject* self = sceneObjectOf(object);
    MatrixF transform = self->getTransform();
    const char* argv[1] = {data};
    Con::setTypedValue(TypeMatrixRotation, &transform, 0, 1, argv);
    self->setTransform(transform);
    return false;
}

bool SceneObject::setFieldScale(void* object, const char*, const char* data)
{
    Point3F scale(0.0f, 0.0f, 0.0f);
    const char* argv[1] = {data};
    Con::setTypedValue(TypePoint3F, &scale, 0, 1, argv);
    // setScale rebuilds the boxes and marks the scale for sending, but drops a change too small on
    // all three axes.
    sceneObjectOf(object)->setScale(scale);
    return false;
}

bool SceneObject::setFieldRenderEnabled(void* object, const char*, const char* data)
{
    sceneObjectOf(object)->setRenderEnabled(sceneFieldTextIsTrue(data));
    return false;
}

bool SceneObject::setFieldRenderShadowEnabled(void* object, const char*, const char* data)
{
    sceneObjectOf(object)->setRenderShadowEnabled(sceneFieldTextIsTrue(data));
    return false;
}

bool SceneObject::setFieldSelectionEnabled(void* object, const char*, const char* data)
{
    sceneObjectOf(object)->setSelectionEnabled(sceneFieldTextIsTrue(data));
    return false;
}

bool SceneObject::setFieldMountPID(void* object, const char*, const char* data)
{
    SceneObject* self = sceneObjectOf(object);
    // The old id and the old mount both go before the new text is read, so the object cannot stay
    // mounted to one object while holding the id of another. No new mount is made here.
    self->mMountPersistentId = nullptr;
    self->unmount();
    const char* argv[1] = {data};
    Con::setTypedValue(TypePID, &self->mMountPersistentId, 0, 1, argv);
    return false;
}

bool SceneObject::setFieldMountNode(void* object, const char*, const char* data)
{
    // Missing text means -1, while text without a leading number gives 0. The range is checked on
    // the long value, before the narrowing: where long has 64 bits, 4294967297 would otherwise be
    // cut to node 1.
    const long node = data ? std::strtol(data, nullptr, 10) : -1;
    // The ghost update carries the node in 5 bits.
    if (node < -1 || node > kMaxMountNode)
    {
        Con::errorLine("SceneObject::mountNode - node %ld is outside -1 to %d.", node, kMaxMountNode);
        return false;
    }
    sceneObjectOf(object)->mMountNode = static_cast<std::int32_t>(node);
    return false;
}

const char* SceneObject::getFieldRenderEnabled(void* object, const char*)
{
    // Reports the object's own flag without the class-wide switch that isRenderEnabled also
    // checks, so turning a class off does not change the field's value. The other two getters do
    // likewise.
    return (sceneObjectOf(object)->mSceneFlags & RenderEnabledFlag) ? "1" : "0";
}

const char* SceneObject::getFieldRenderShadowEnabled(void* object, const char*)
{
    return (sceneObjectOf(object)->mSceneFlags & RenderShadowEnabledFlag) ? "true" : "false";
}

const char* SceneObject::getFieldSelectionEnabled(void* object, const char*)
{
    return (sceneObjectOf(object)->mSceneFlags & SelectionEnabledFlag) ? "true" : "false";
}

// False leaves the field out of the written object. The parent is asked first and its refusal is
// final.
bool SceneObject::fieldWriteFilter(InternedString slotName, const char* value)
{
    if (!Parent::fieldWriteFilter(slotName, value))
        return false;
    const char* name = slotName.c_str();
    if (!name)
        return true;
    // For these two fields only a false value is worth writing; a true one is left out.
    if ((strcasecmp(name, "isRenderEnabled") == 0 || strcasecmp(name, "isSelectionEnabled") == 0) &&
        sceneFieldTextIsTrue(value))
        return false;
    // Without a mount id, node, position and rotation of the mount have nothing to refer to.
    if (!mMountPersistentId && (strcasecmp(name, "mountNode") == 0 || strcasecmp(name, "mountPos") == 0 ||
                                strcasecmp(name, "mountRot") == 0))
        return false;
    return true;
}

// ---- Life ----------------------------------------------------------------------

SceneObject::SceneObject()
{
    mProcessOwner = this;
}

SceneObject::~SceneObject()
{
    // Nothing may keep a pointer to a destroyed object: containers, mounts
    // and trackers let go of it here even when it was never removed.
    if (mContainer)
        mContainer->removeObject(this);
    // The zone manager is reached through mSceneManager, so that pointer may be cleared only after
    // this step.
    if (SceneZoneSpaceManager* zones = mSceneManager ? mSceneManager->getZoneManager() : nullptr)
        zones->removeObject(this);
    mSceneManager = nullptr;
    for (SceneObject* child = mFirstMounted; child;)
    {
        // Read before the links are cut, since clearing mNextMounted would end the walk at the
        // first child. The children live on, merely without a parent.
        SceneObject* next = child->mNextMounted;
        child->mMountParent = nullptr;
        child->mNextMounted = nullptr;
        child = next;
    }
    mFirstMounted = nullptr;
    if (mMountParent)
    {
        // Walks the addresses of the links rather than the objects, so the first child needs no
        // special case. In a list A, B, C, removing B makes A's link point to C.
        for (SceneObject** walk = &mMountParent->mFirstMounted; *walk; walk = &(*walk)->mNextMounted)
            if (*walk == this)
            {
                *walk = mNextMounted;
                break;
            }
        mMountParent = nullptr;
    }
    // Takes links off the head until none is left. They are detached, not deleted, and a null
    // mObject shows their holder that the object is gone.
    while (mTrackerLinks)
    {
        SceneObjectLink* link = mTrackerLinks;
        mTrackerLinks = link->mNextLink;
        link->mObject = nullptr;
        link->mNextLink = link->mPrevLink = nullptr;
    }
    plUnlink();
}

Signal<void(SceneObject*)>& SceneObject::getSceneObjectAddedSignal()
{
    static Signal<void(SceneObject*)> signal;
    return signal;
}

Signal<void(SceneObject*)>& SceneObject::getSceneObjectRemovedSignal()
{
    static Signal<void(SceneObject*)> signal;
    return signal;
}

bool SceneObject::onAdd()
{
    if (!Parent::onAdd())
        return false;
    mWorldToObj = mObjToWorld;
    // Remembered because setHidden clears scope-always while the object is hidden and must know
    // later whether to set it again.
    mScopeAlwaysAtAdd = isScopeAlways();
    mWorldToObj.affineInverse();
    updateWorldBox();
    // Needs no earlier step but the transform and the object box: the render boxes are computed
    // from those, not copied from the world box.
    setRenderTransform(mObjToWorld);
    resolveMountPersistentId();
    // Sent last, so listeners see finished boxes and a mount id that has been through resolving.
    // If the parent's onAdd fails, no signal goes out.
    getSceneObjectAddedSignal().notify(this);
    return true;
}

void SceneObject::onRemove()
{
    // Sent first, while the object is still mounted and still in its scene, so listeners can use
    // both.
    getSceneObjectRemovedSignal().notify(this);
    unmount();
    // A removed object must not be found by queries any more.
    removeFromScene();
    plUnlink();
    Parent::onRemove();
}

void SceneObject::inspectPostApply()
{
    Parent::inspectPostApply();
    if (isServerObject())
        markDirtyBits(MountedMask);
}

void SceneObject::onDeleteNotify(SimObject* object)
{
    // The object being deleted may be the one this object ticks after, its mount parent, or both,
    // so the two tests are independent.
    if (object && object == mTickAfterObject.getPointer())
        mTickAfterObject.release();
    if (object && object == mMountParent)
        unmount();
    Parent::onDeleteNotify(object);
}

// Hiding takes the object out of the scene and drops scope-always; showing reverses both, but the
// flag comes back only for an object that had it in onAdd. Setting the present value again does
// nothing.
void SceneObject::setHidden(bool hidden)
{
    if (hidden == isHidden())
        return;
    if (hidden)
    {
        removeFromScene();
        if (mScopeAlwaysAtAdd)
            clearScopeAlways();
    }
    else
    {
        addToScene();
        if (mScopeAlwaysAtAdd)
            setScopeAlways();
    }
    Parent::setHidden(hidden);
}

void SceneObject::addToScene()
{
    // An object already in a scene stays where it is, which keeps it to one scene at a time. If
    // its side has no manager, it simply stays out.
    if (mSceneManager)
        return;
    SceneManager* manager = isClientObject() ? gClientSceneGraph : gServerSceneGraph;
    if (manager)
        manager->registerSceneObject(this);
}

void SceneObject::removeFromScene()
{
    if (mSceneManager)
        mSceneManager->unregisterSceneObject(this);
}

// ---- Ticking -------------------------------------------------------------------

void SceneObject::enableTicking(bool ticking)
{
    if (ticking == isTicking())
        return;
    // Unlinked before either path, so the object is not left in an old list when it is added to
    // one below.
    plUnlink();
    if (!ticking)
    {
        mTicking = false;
        return;
    }
    ProcessList* list = isClientObject() ? gClientProcessList : gServerProcessList;
    mTicking = true;
    if (list)
        list->addObject(this);
}

void SceneObject::tickAfter(ProcessObject* object)
{
    // A null or a process object that is no SceneObject clears the dependency.
    auto* other = dynamic_cast<SceneObject*>(object);
    mTickAfterObject = other;
    // Two objects cannot wait for each other; the newer request wins. If A ticks after B and B is
    // then told to tick after A, A's wait is released. An object given itself ends up waiting for
    // nothing.
    if (other && other->mTickAfterObject.getPointer() == this)
        other->mTickAfterObject.release();
    // The tick order depends on these links, so the list is told that its present order may no
    // longer hold.
    if (ProcessList* list = isClientObject() ? gClientProcessList : gServerProcessList)
        list->markDirty();
}

void SceneObject::clearTickAfter()
{
    mTickAfterObject.release();
}

ProcessObject* SceneObject::getTickAfterObject()
{
    return dynamic_cast<SceneObject*>(mTickAfterObject.getPointer());
}

// ---- Placement -----------------------------------------------------------------

void SceneObject::setTransform(const MatrixF& transform)
{
    // The order matters: the inverse and the world box must be new before the scene is told,
    // because re-binning goes by the box. An object can also sit in a container without a scene
    // manager; then only its bins are checked.
    mObjToWorld = transform;
    mWorldToObj = transform;
    mWorldToObj.affineInverse();
    updateWorldBox();
    if (mSceneManager)
        mSceneManager->notifyObjectChanged(this);
    else if (mContainer)
        mContainer->checkBins(this);
    // The render placement jumps to the new transform as well. Code that wants a smoothed one must
    // call setRenderTransform after this, not before.
    setRenderTransform(transform);
}

void SceneObject::setPosition(const Point3F& position)
{
    MatrixF transform = mObjToWorld;
    transform.setPosition(position);
    setTransform(transform);
}

void SceneObject::setObjBox(const Box3F& box)
{
    mObjBox = box;
    // Setting the unchanged transform again is what carries the new box into the world box, the
    // render box and the bins.
    setTransform(mObjToWorld);
}

void SceneObject::updateWorldBox()
{
    // Scale is applied to the object box first, then the matrix takes the result into world space.
    // Whoever goes the other way must undo the matrix first and the scale second.
    mWorldBox = Box3F(Point3F(mObjBox.minExtents.x * mObjScale.x, mObjBox.minExtents.y * mObjScale.y,
                              mObjBox.minExtents.z * mObjScale.z),
                      Point3F(mObjBox.maxExtents.x * mObjScale.x, mObjBox.maxExtents.y * mObjScale.y,
                              mObjBox.maxExtents.z * mObjScale.z));
    mObjToWorld.mul(mWorldBox);
    mWorldSphereCenter = (mWorldBox.minExtents + mWorldBox.maxExtents) * 0.5f;
    // Half the box diagonal, so the sphere encloses the whole box. A box from (0, 0, 0) to (2, 4,
    // 4) has its centre at (1, 2, 2) and a radius of 3.
    mWorldSphereRadius = std::sqrt((mWorldBox.maxExtents - mWorldSphereCenter).lenSquared());
    notifyTrackers();
}

// The reverse of updateWorldBox, for when the world box is the given value: inverse matrix first,
// then division by the scale. safeScale keeps a zero scale from producing infinite or NaN limits.
void SceneObject::updateObjectBoxFromWorldBox()
{
    mObjBox = mWorldBox;
    mWorldToObj.mul(mObjBox);
    const Point3F scale(safeScale(mObjScale.x), safeScale(mObjScale.y), safeScale(mObjScale.z));
    for (int i = 0; i < 3; ++i)
    {
        mObjBox.minExtents[i] /= scale[i];
        mObjBox.maxExtents[i] /= scale[i];
    }
    mWorldSphereCenter = (mWorldBox.minExtents + mWorldBox.maxExtents) * 0.5f;
    mWorldSphereRadius = std::sqrt((mWorldBox.maxExtents - mWorldSphereCenter).lenSquared());
    notifyTrackers();
}

void SceneObject::setWorldBox(const Box3F& box)
{
    mWorldBox = box;
    updateObjectBoxFromWorldBox();
    // Copied rather than recomputed, so the render box equals the given box exactly, whatever the
    // render transform is.
    mRenderWorldBox = mWorldBox;
    mRenderSphereCenter = mWorldSphereCenter;
    mRenderSphereRadius = mWorldSphereRadius;
    if (mSceneManager)
        mSceneManager->notifyObjectChanged(this);
    else if (mContainer)
        mContainer->checkBins(this);
}

void SceneObject::setRenderTransform(const MatrixF& transform)
{
    mRenderObjToWorld = transform;
    mRenderWorldToObj = transform;
    mRenderWorldToObj.affineInverse();
    updateRenderWorldBox();
}

// Same steps as updateWorldBox but with the render matrix. Trackers are not told, since they
// follow the real placement and not the drawn one.
void SceneObject::updateRenderWorldBox()
{
    mRenderWorldBox = Box3F(Point3F(mObjBox.minExtents.x * mObjScale.x, mObjBox.minExtents.y * mObjScale.y,
                                    mObjBox.minExtents.z * mObjScale.z),
                            Point3F(mObjBox.maxExtents.x * mObjScale.x, mObjBox.maxExtents.y * mObjScale.y,
                                    mObjBox.maxExtents.z * mObjScale.z));
    mRenderObjToWorld.mul(mRenderWorldBox);
    mRenderSphereCenter = (mRenderWorldBox.minExtents + mRenderWorldBox.maxExtents) * 0.5f;
    mRenderSphereRadius = std::sqrt((mRenderWorldBox.maxExtents - mRenderSphereCenter).lenSquared());
}

void SceneObject::setScale(const Point3F& scale)
{
    // Only when all three axes change by less than kMinScale is the call dropped, and then nothing
    // is rebuilt or marked. A larger change on one axis stores all three.
    if (std::fabs(scale.x - mObjScale.x) < kMinScale && std::fabs(scale.y - mObjScale.y) < kMinScale &&
        std::fabs(scale.z - mObjScale.z) < kMinScale)
        return;
    mObjScale = scale;
    setTransform(MatrixF(mObjToWorld));
    // Called after setTransform, so an override sees boxes that already match the new scale.
    onScaleChanged();
    markDirtyBits(ScaleMask);
}

void SceneObject::writePlacement(BitStream* stream) const
{
    // The layout is the transform, then scale x, y and z. readPlacement reads in exactly this
    // order, so the two must change together.
    stream->writeTransform(getTransform());
    stream->write(mObjScale.x);
    stream->write(mObjScale.y);
    stream->write(mObjScale.z);
}

// Reads into locals and checks them all before touching the object, so on false the old placement
// is intact. The stream, however, has moved on by whatever was read.
bool SceneObject::readPlacement(BitStream* stream)
{
    MatrixF transform(true);
    stream->readTransform(&transform);
    Point3F scale(1.0f, 1.0f, 1.0f);
    // A short or broken stream and a NaN or infinite scale are refused alike; one such value would
    // spread into the boxes and the sphere.
    if (!stream->read(&scale.x) || !stream->read(&scale.y) || !stream->read(&scale.z) || stream->hasError() ||
        !std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        return false;
    for (const float value : transform.m)
        if (!std::isfinite(value))
            return false;
    // A copy sends nothing: what the setters mark is taken back.
    const std::uint32_t before = getDirtyMask();
    // The qualified name picks this class's version even if a derived class has its own
    // setTransform.
    SceneObject::setTransform(transform);
    setScale(scale);
    // Clears only bits that appeared since the mask was saved. With 0x2 before and 0x6 now, 0x4 is
    // cleared and the change that was already waiting under 0x2 is still sent.
    clearDirtyBits(getDirtyMask() & ~before);
    return true;
}

void SceneObject::setGlobalBounds()
{
    mGlobalBounds = true;
    // Only the object box is replaced. Scale and matrix still apply to it, so the world box equals
    // this cube just for an unscaled object at the origin.
    mObjBox = Box3F(-1e10f, -1e10f, -1e10f, 1e10f, 1e10f, 1e10f);
    // The world box follows at once: renders clip their object query to
    // the boxes of the zones they pass, the root zone's among them.
    updateWorldBox();
    if (mSceneManager)
        mSceneManager->notifyObjectChanged(this);
    else if (mContainer)
        mContainer->checkBins(this);
}

// One counter for all objects, raised at each placement update of an object that has watchers. A
// reader that finds the same value twice knows that no such update was counted in between.
std::atomic<std::uint64_t> SceneObject::smWatchedPlacementChanges{0};

void SceneObject::notifyTrackers()
{
    // Relaxed order keeps the count exact but orders no other memory, so a new value must not be
    // taken as proof that the new boxes are visible to another thread.
    if (mPlacementWatchers.load(std::memory_order_relaxed) != 0)
        smWatchedPlacementChanges.fetch_add(1, std::memory_order_relaxed);
    for (SceneObjectLink* link = mTrackerLinks; link;)
    {
        // Read before the call, because update may take its own link out of the list.
        SceneObjectLink* next = link->mNextLink;
        link->update();
        link = next;
    }
}

// Tests the world box first as a cheap way out, then the object box, which is tighter for a
// rotated object.
bool SceneObject::isPointInside(const Point3F& point) const
{
    // The minimum belongs to the box and the maximum does not, so of two boxes sharing the face x
    // = 1 a point there is in just one. Written as a negated test, so NaN coordinates are outside.
    for (int i = 0; i < 3; ++i)
        if (!(mWorldBox.minExtents[i] <= point[i] && point[i] < mWorldBox.maxExtents[i]))
            return false;
    Point3F local;
    mWorldToObj.mulP(point, local);
    for (int i = 0; i < 3; ++i)
    {
        // The inverse matrix does not undo the scale, so it is divided out here before the
        // comparison with the unscaled object box.
        local[i] /= safeScale(mObjScale[i]);
        if (!(mObjBox.minExtents[i] <= local[i] && local[i] < mObjBox.maxExtents[i]))
            return false;
    }
    return true;
}

// Clips the segment against the object box one axis at a time and keeps the latest entry and the
// earliest exit. Both ends must be in object space with the scale taken out, as they are compared
// with mObjBox directly. Without an info there is no test, and the answer is false.
bool SceneObject::collideBox(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    if (!info)
        return false;
    // -1 stands for not entered from outside yet, and 1 is the end of the segment.
    float enter = -1.0f;
    float exit = 1.0f;
    Point3F faceNormal(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float s = start[i];
        const float e = end[i];
        const float mn = mObjBox.minExtents[i];
        const float mx = mObjBox.maxExtents[i];
        float axisEnter, axisExit;
        Point3F normal(0.0f, 0.0f, 0.0f);
        if (e > s)
        {
            if (e < mn || s > mx)
                return false;
            // The entry is a fraction of the segment. From x = -2 to x = 2 through a box of -1 to
            // 1 it is 1 / 4 = 0.25, and the exit is 3 / 4 = 0.75. A start beyond the near face
            // gives no entry on this axis.
            axisEnter = s < mn ? (mn - s) / (e - s) : -1.0f;
            axisExit = e > mx ? (mx - s) / (e - s) : 1.0f;
            normal[i] = -1.0f;
        }
        else
        {
            // This branch also takes e == s. Once this test is passed, such a point lies within
            // the limits, neither division below is reached, and the axis restricts nothing.
            if (s < mn || e > mx)
                return false;
            axisEnter = s > mx ? (s - mx) / (s - e) : -1.0f;
            axisExit = e < mn ? (s - mn) / (s - e) : 1.0f;
            normal[i] = 1.0f;
        }
        // The face hit is that of the last axis to be entered, so the normal changes only together
        // with enter.
        if (axisEnter > enter)
        {
            enter = axisEnter;
            faceNormal = normal;
        }
        if (axisExit < exit)
            exit = axisExit;
        // The segment leaves one axis's range before it gets into another's, so it passes the box
        // by.
        if (enter > exit)
            return false;
    }
    // Still -1 means that no face was crossed from outside: a segment starting inside the box
    // reports no hit.
    if (enter < 0.0f)
        return false;
    info->t = enter;
    info->object = this;
    // mulV turns the normal into world space without adding the position, as befits a direction.
    mObjToWorld.mulV(faceNormal);
    info->normal = faceNormal;
    info->material = nullptr;
    return true;
}

float SceneObject::distanceToPoint(const Point3F& point) const
{
    // Measured to the axis-aligned world box and not to the object's shape, so for a rotated
    // object the result can be too small.
    return std::sqrt(mWorldBox.squaredDistanceTo(point));
}

// ---- Scene flags ---------------------------------------------------------------

void SceneObject::setRenderEnabled(bool enabled)
{
    // The flag is marked for sending even if its value did not change.
    setSceneFlag(RenderEnabledFlag, enabled);
    markDirtyBits(FlagMask);
}

void SceneObject::setRenderShadowEnabled(bool enabled)
{
    setSceneFlag(RenderShadowEnabledFlag, enabled);
    markDirtyBits(FlagMask);
}

void SceneObject::setSelectionEnabled(bool enabled)
{
    // Marks nothing dirty, unlike the two render setters, so this change alone triggers no network
    // update.
    setSceneFlag(SelectionEnabledFlag, enabled);
}

bool SceneObject::isRenderEnabled() const
{
    const AbstractClassRep* rep = getClassRep();
    // Both the object's flag and the class-wide switch must be on; an object without a class rep
    // goes by its flag alone.
    return (mSceneFlags & RenderEnabledFlag) && (!rep || rep->isRenderEnabled());
}

bool SceneObject::isRenderShadowEnabled() const
{
    const AbstractClassRep* rep = getClassRep();
    // Shadows follow the class's render switch too: turning off rendering for a class also turns
    // off its shadows.
    return (mSceneFlags & RenderShadowEnabledFlag) && (!rep || rep->isRenderEnabled());
}

bool SceneObject::isSelectionEnabled() const
{
    const AbstractClassRep* rep = getClassRep();
    return (mSceneFlags & SelectionEnabledFlag) && (!rep || rep->isSelectionEnabled());
}

std::uint32_t SceneObject::resumeCollision()
{
    // Suspensions are counted, so two of them need two resumes. The count stops at zero: a surplus
    // resume does not wrap round the unsigned value. The result is how many suspensions are still
    // open.
    if (mCollisionSuspendCount)
        --mCollisionSuspendCount;
    return mCollisionSuspendCount;
}
