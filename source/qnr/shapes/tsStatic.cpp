// Static shapes without a datablock: the class record and mesh-type
// enumeration, fields, shape (re)creation, skins, ticks, the ghost update and
// the script methods.
#include "qnr/shapes/tsStatic.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "collision/convex.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simFieldDictionary.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "lighting/common/sceneObjectLightingPlugin.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/level/accumulationVolume.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "qnr/shapes/shapeMaterialTargets.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Loads a model by file name and keeps everything derived from it in step: instance, skin,
// collision details, physics body and the ambient animation. createShape builds these, called from
// onAdd and again when the shape file changes; prepareCollision and updatePhysicsBody are its
// lower steps, also run alone when the collision type or the scale changes. Fields are set on the
// server and reach clients through packUpdate; unpackUpdate reads and checks its whole part before
// it applies it. The material methods at the end work on the targets of a shape's material list.
constexpr const char* kTSStaticDoc =
    "@brief A shape placed in the level without a datablock: it neither moves nor animates by "
    "itself.\n\n"
    "@tsexample\n"
    "new TSStatic()\n"
    "{\n"
    "   position = \"0 0 0\";\n"
    "   collisionType = \"Visible Mesh\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup gameObjects\n";

// Names fixed by level files.
constexpr EnumTable::Value kTSMeshTypeValues[] = {
    {TSMeshNone, "None", "No mesh data."},
    {TSMeshBounds, "Bounds", "Bounding box of the shape."},
    {TSMeshCollision, "Collision Mesh", "Specifically desingated \"collision\" meshes."},
    {TSMeshVisible, "Visible Mesh", "Rendered mesh polygons."},
};
// The 4 is the length of the array above and has to grow with it.
constexpr EnumTable kTSMeshTypeTable{4, kTSMeshTypeValues};
} // namespace

const EngineTypeInfo& engineEnumType(TSMeshType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<TSMeshType>> sType(
        "TSMeshType", &EngineExportScope::root(),
        "Type of mesh data available in a shape.\n@ingroup gameObjects", EngineTypeKindEnum,
        &kTSMeshTypeTable);
    return *sType;
}

// A constant initial value is in place before any global constructor runs, so it cannot overwrite
// a number stored later through the address passed below.
std::int32_t TypeTSMeshType = -1;
std::int32_t TypeTSStaticRef = -1;

namespace
{
// The TSMeshType argument carries no value of interest; it only selects the overload.
EnumConsoleBaseType gTypeTSMeshType(&TypeTSMeshType, "TypeTSMeshType", "TSMeshType",
                                    &engineEnumType(TSMeshType{}));
SimObjectRefConsoleBaseType<TSStatic> gTypeTSStaticRef(&TypeTSStaticRef, "TypeTSStaticRef");
} // namespace

ConcreteClassRep<TSStatic> TSStatic::sClassRep("TSStatic", "TypeTSStatic", &SceneObject::sClassRep, "",
                                               kTSStaticDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TSStatic::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TSStatic, _Private::_ConcreteClassBase<TSStatic>>> sType(
        "TSStatic", &EngineExportScope::root(), kTSStaticDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TSStatic::getType() const
{
    return staticGetType();
}

void TSStatic::initPersistFields()
{
    beginFieldGroup("Media");
    addTypedField("shapeName", TypeShapeFilename, fieldOffset(&TSStatic::mShapeName),
                  "%Path and filename of the model file (.DTS, .DAE) to use for this TSStatic.");
    // The offset names mAppliedSkinName, but the field's value lives in mSkinNameHandle:
    // setSkinField stores it there and returns false, so the text is not written at the offset,
    // and getSkinField reads it back.
    addGuardedField("skin", TypeRealString, fieldOffset(&TSStatic::mAppliedSkinName), &setSkinField,
                    &getSkinField,
                    "@brief The skin applied to the shape: \"old=new\" material tag replacements "
                    "separated by \";\".");
    endFieldGroup("Media");

    beginFieldGroup("Rendering");
    addTypedField("playAmbient", TypeBool, fieldOffset(&TSStatic::mPlayAmbient),
                  "Enables automatic playing of the animation sequence named \"ambient\" (if it exists) "
                  "when the TSStatic is loaded.");
    addTypedField("meshCulling", TypeBool, fieldOffset(&TSStatic::mMeshCulling),
                  "Enables detailed culling of meshes within the TSStatic. Should only be used with large "
                  "complex shapes like buildings which contain many submeshes.");
    addTypedField("originSort", TypeBool, fieldOffset(&TSStatic::mUseOriginSort),
                  "Enables translucent sorting of the TSStatic by its origin instead of the bounds.");
    endFieldGroup("Rendering");

    beginFieldGroup("Collision");
    addTypedField("collisionType", TypeTSMeshType, fieldOffset(&TSStatic::mCollisionType),
                  "The type of mesh data to use for collision queries.");
    addTypedField("decalType", TypeTSMeshType, fieldOffset(&TSStatic::mDecalType),
                  "The type of mesh data used to clip decal polygons against.");
    addTypedField("allowPlayerStep", TypeBool, fieldOffset(&TSStatic::mAllowPlayerStep),
                  "@brief Allow a Player to walk up sloping polygons in the TSStatic (based on the "
                  "collisionType).\n\nWhen set to false, the slightest bump will stop the player from "
                  "walking on top of the object.\n");
    endFieldGroup("Collision");

    beginFieldGroup("AlphaFade");
    addTypedField("alphaFadeEnable", TypeBool, fieldOffset(&TSStatic::mUseAlphaFade),
                  "Turn on/off Alpha Fade");
    addTypedField("alphaFadeStart", TypeF32, fieldOffset(&TSStatic::mAlphaFadeStart),
                  "Distance of start Alpha Fade");
    addTypedField("alphaFadeEnd", TypeF32, fieldOffset(&TSStatic::mAlphaFadeEnd),
                  "Distance of end Alpha Fade");
    addTypedField("alphaFadeInverse", TypeBool, fieldOffset(&TSStatic::mInvertAlphaFade),
                  "Invert Alpha Fade's Start & End Distance");
    endFieldGroup("AlphaFade");

    beginFieldGroup("Debug");
    addTypedField("renderNormals", TypeF32, fieldOffset(&TSStatic::mRenderNormalScalar),
                  "Debug rendering mode shows the normals for each point in the TSStatic's mesh.");
    addTypedField("forceDetail", TypeS32, fieldOffset(&TSStatic::mForceDetail),
                  "Forces rendering to a particular detail level.");
    endFieldGroup("Debug");

    Parent::registerFields();
}

// The list head exists from construction to destruction, so the other methods use mConvexList
// without testing it.
TSStatic::TSStatic() : mConvexList(std::make_unique<Convex>())
{
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
}

TSStatic::~TSStatic()
{
    mConvexList->deleteAll();
}

// Accepts a path below a mount and refuses a leading slash, a drive letter and any ".." element.
// unpackUpdate asks it about the name a server sent. An empty name passes here; createShape is
// what turns it down.
bool TSStatic::isSafeShapeName(const char* name)
{
    if (!name || name[0] == '/' || name[0] == '\\')
        return false;
    const std::string text(name);
    const std::size_t colon = text.find(':');
    // A drive letter names the native file system, outside every mount.
    if (colon == 1 || (colon != std::string::npos && text.find_first_of("/\\") < colon))
        return false;
    std::size_t start = colon == std::string::npos ? 0 : colon + 1;
    // Equality is let in so that a trailing slash yields one last, empty element; start then
    // becomes size + 1, which ends the loop before compare could be given a position past the end.
    while (start <= text.size())
    {
        std::size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        // A whole element is compared: "art/../x.dts" fails on its second element, while
        // "art/a..b.dts" passes.
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// ---- Life cycle ---------------------------------------------------------------------

bool TSStatic::onAdd()
{
    if (isServerObject())
    {
        const InternedString polysoup = StringTable::get().insert("usePolysoup");
        if (SimFieldDictionary* fields = getFieldDictionary(); fields && fields->findDynamicField(polysoup))
        {
            // A true usePolysoup replaces whatever collisionType was set; a false one leaves it
            // alone. The dynamic field is cleared either way.
            if (EngineAPI::textToBool(fields->getFieldValue(polysoup)))
                mCollisionType = TSMeshVisible;
            fields->setFieldValue(polysoup, nullptr);
        }
    }
    if (!Parent::onAdd())
        return false;
    if (!createShape())
    {
        Con::errorLine("TSStatic::onAdd() - Shape creation failed!");
        return false;
    }
    setRenderTransform(getTransform());
    ResourceManager::get().getChangedSignal().subscribe(
        Delegate<void(const Quenor::Path&)>::fromMethod<&TSStatic::onShapeFileChanged>(this), 0.5f);
    // Remembered so that onRemove drops the subscription only if onAdd got this far.
    mWatchingFiles = true;
    // createShape has set the object box by now, so the shape enters the scene with its real
    // bounds.
    addToScene();
    updateTicking();
    if (isClientObject() && usesAccumulation())
    {
        AccumulationVolume::addReceiver(this);
        AccumulationVolume::reassignAll();
    }
    return true;
}

void TSStatic::onRemove()
{
    mPhysicsRep.reset();
    // Asked while mShapeInstance still exists: without it the answer is false and the receiver
    // would not be taken off the list.
    if (isClientObject() && usesAccumulation())
        AccumulationVolume::removeReceiver(this);
    mConvexList->deleteAll();
    removeFromScene();
    if (mWatchingFiles)
        ResourceManager::get().getChangedSignal().removeDelegate(
            Delegate<void(const Quenor::Path&)>::fromMethod<&TSStatic::onShapeFileChanged>(this));
    mWatchingFiles = false;
    // A plain pointer obtained from the instance, cleared before the instance is released.
    mAmbientThread = nullptr;
    mShapeInstance.reset();
    Parent::onRemove();
}

bool TSStatic::createShape()
{
    mCollisionDetails.clear();
    mLOSDetails.clear();
    mPhysicsRep.reset();
    // Dependents go first: the thread comes from the instance, and the instance from the shape.
    mAmbientThread = nullptr;
    mShapeInstance.reset();
    mShape = Resource<TSShape>();

    if (mShapeName.isNull() || !*mShapeName.c_str())
    {
        Con::errorLine("TSStatic::_createShape() - No shape name!");
        return false;
    }
    const Quenor::Path path(mShapeName.c_str());
    // Without a file system for the path nothing is loaded, and mShape stays null for the test
    // below to report.
    if (Quenor::FS::getFileSystem(path) != nullptr)
        mShape = ResourceManager::get().load(path);
    if (mShape.isNull())
    {
        Con::errorLine("TSStatic::_createShape() - Unable to load shape: %s",
                       NetConnection::printablePeerText(mShapeName.c_str()).c_str());
        return false;
    }
    // Comes before the instance is made, so that its materials are looked up relative to the
    // shape's own folder.
    if (isClientObject() && mShape->materialList)
        mShape->materialList->setLookupPath(mShape.getPath().getRootAndPath());

    setObjBox(mShape->bounds);
    updateWorldBox();

    mShapeInstance = std::make_unique<TSShapeInstance>(mShape, isClientObject());
    if (isClientObject())
    {
        // The new instance shows the shape's own materials, so the record of the applied skin
        // starts empty again; otherwise applySkinText would be told of a skin that this instance
        // does not wear.
        mAppliedSkinName = String();
        applySkin();
    }
    prepareCollision();

    const std::int32_t ambient = mShape->getSequenceIndex(String("ambient"));
    if (ambient >= 0)
    {
        // Created whether or not mPlayAmbient is set; switching the setting later then needs
        // updateTicking alone. A shape without the sequence keeps a null thread, and updateTicking
        // leaves its ticks off.
        mAmbientThread = mShapeInstance->createThread();
        mShapeInstance->setThreadSequence(mAmbientThread, ambient, 0.0f);
    }
    return true;
}

void TSStatic::prepareCollision()
{
    markDirtyBits(UpdateCollisionMask);
    if (mShapeInstance)
        mShapeInstance->prepCollision();
    mCollisionDetails.clear();
    mLOSDetails.clear();
    mConvexList->deleteAll();
    // Bounds and None use no mesh details, so for them both lists stay empty.
    if (mShapeInstance && (mCollisionType == TSMeshCollision || mCollisionType == TSMeshVisible))
        mShapeInstance->getShape()->findColDetails(mCollisionType == TSMeshVisible, mCollisionDetails,
                                                   &mLOSDetails);
    updatePhysicsBody();
}

// Replaces the body outright. No plugin, collision type None or no instance each end with no body.
void TSStatic::updatePhysicsBody()
{
    mPhysicsRep.reset();
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin || mCollisionType == TSMeshNone || !mShapeInstance)
        return;
    StrongRef<PhysicsCollisionShape> collision;
    const Point3F& scale = getScale();
    if (mCollisionType == TSMeshBounds)
    {
        const Box3F& box = getObjBox();
        // addBox takes half extents: with x from -1 to 3 and a scale of 2, (3 + 1) * 0.5 * 2 gives
        // 4.
        const Point3F half((box.maxExtents.x - box.minExtents.x) * 0.5f * scale.x,
                           (box.maxExtents.y - box.minExtents.y) * 0.5f * scale.y,
                           (box.maxExtents.z - box.minExtents.z) * 0.5f * scale.z);
        MatrixF centre(true);
        centre.setPosition(mShape->center);
        collision = plugin->createCollision();
        collision->addBox(half, centre);
    }
    else
        collision = mShape->buildPhysicsCollisionShape(mCollisionType == TSMeshVisible, scale);
    mPhysicsRep.reset(plugin->createOwnedBody(collision, 0, this));
}

void TSStatic::onScaleChanged()
{
    Parent::onScaleChanged();
    // The scale is built into the body's geometry, so a change needs a new body; where there was
    // none, none is made.
    if (!mPhysicsRep)
        return;
    // Dragging a scale in the editor changes it every frame: rebuild once
    // the changes have settled.
    if (gEditingMission)
        mPhysicsRep->queueCallback(Delegate<void()>::fromMethod<&TSStatic::updatePhysicsBody>(this));
    else
        updatePhysicsBody();
}

void TSStatic::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    markDirtyBits(TransformMask);
    if (mPhysicsRep)
        mPhysicsRep->setTransform(transform);
    if (isClientObject() && usesAccumulation())
    {
        // The texture belongs to the old place; it is dropped first, so that none is left over if
        // no volume covers the new one.
        accumulationTexture = nullptr;
        AccumulationVolume::assignTexture(this);
    }
    setRenderTransform(transform);
}

void TSStatic::inspectPostApply()
{
    Parent::inspectPostApply();
    if (isServerObject())
    {
        // The editor may have changed any field, so the options are sent again and the collision
        // is rebuilt for the possibly new type.
        markDirtyBits(std::uint32_t(MountedMask) | AdvancedStaticOptionsMask);
        prepareCollision();
    }
    updateTicking();
}

bool TSStatic::usesAccumulation() const
{
    return mShapeInstance && mShapeInstance->usesAccumulationMap();
}

void TSStatic::onShapeFileChanged(const Quenor::Path& path)
{
    // The signal is not limited to this object's file, so others are filtered out here by full
    // path.
    if (mShapeName.isNull() || path.getFullPath() != Quenor::Path(mShapeName.c_str()).getFullPath())
        return;
    (void)createShape();
    updateTicking();
}

// ---- Ticks ------------------------------------------------------------------------

void TSStatic::updateTicking()
{
    const bool wanted = mPlayAmbient && mAmbientThread;
    if (wanted != isTicking())
        enableTicking(wanted);
}

void TSStatic::processTick(const Move*)
{
    // On a client the thread is left alone here, as advanceTime moves it by frame time.
    if (isServerObject() && mAmbientThread)
        mAmbientThread->advanceTime(kTickSeconds);
}

void TSStatic::advanceTime(float seconds)
{
    if (mAmbientThread)
        mAmbientThread->advanceTime(seconds);
}

// ---- Skin ---------------------------------------------------------------------------

bool TSStatic::setSkinField(void* object, const char*, const char* data)
{
    auto* self = static_cast<TSStatic*>(object);
    // A client's skin comes from unpackUpdate; a value set there by field is ignored.
    if (!self->isServerObject())
        return false;
    // Empty text clears the skin. Text that begins with the tag marker carries the number of a
    // string in the net string table, so the marker and 12 refer to string 12; other text becomes
    // a string of its own.
    if (!data || !*data)
        self->mSkinNameHandle = NetStringRef();
    else if (data[0] == NetStringTable::TagMarker)
        self->mSkinNameHandle = NetStringRef(static_cast<std::uint32_t>(std::strtoul(data + 1, nullptr, 10)));
    else
        self->mSkinNameHandle = NetStringRef(data);
    self->markDirtyBits(SkinMask);
    return false;
}

const char* TSStatic::getSkinField(void* object, const char*)
{
    return static_cast<TSStatic*>(object)->getSkinName();
}

const char* TSStatic::getSkinName() const
{
    const char* text = mSkinNameHandle.getString();
    return text ? text : "";
}

void TSStatic::applySkin()
{
    // unpackUpdate can call this before there is an instance; createShape calls it again once one
    // exists.
    if (isServerObject() || !mShapeInstance || mSkinNameHandle.isNull())
        return;
    mShapeInstance->applySkinText(String(getSkinName()), mAppliedSkinName);
}

// ---- Ghost update -----------------------------------------------------------------

namespace
{
// One less than the 256 characters unpackUpdate reads the name into, which leaves room for the
// terminator.
constexpr std::uint32_t kMaxShapeNameLength = 255;

void writeMatrix(BitStream* stream, const MatrixF& mat)
{
    for (float value : mat.m)
        stream->write(value);
}

bool readFinite(BitStream* stream, float* value)
{
    return stream->readFinite(value);
}
} // namespace

std::uint32_t TSStatic::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    std::uint32_t result = Parent::packUpdate(connection, mask, stream);
    // Placement, name and options go out in every update, whatever the mask; only the collision
    // type and the skin wait for their bits.
    writeMatrix(stream, getTransform());
    const Point3F& scale = getScale();
    stream->write(scale.x);
    stream->write(scale.y);
    stream->write(scale.z);
    stream->writeString(mShapeName.isNull() ? "" : mShapeName.c_str(), kMaxShapeNameLength);
    if (stream->writeFlag((mask & UpdateCollisionMask) != 0))
        stream->write(static_cast<std::int32_t>(mCollisionType));
    if (stream->writeFlag((mask & SkinMask) != 0))
    {
        // Without a connection there is no string table to pack into, so a single false bit stands
        // in; unpackUpdate reads just one bit in the same case.
        if (connection)
            connection->packStringHandle(stream, mSkinNameHandle);
        else
            stream->writeFlag(false);
    }
    stream->write(static_cast<std::int32_t>(mDecalType));
    stream->writeFlag(mAllowPlayerStep);
    stream->writeFlag(mMeshCulling);
    stream->writeFlag(mUseOriginSort);
    stream->write(mRenderNormalScalar);
    stream->write(mForceDetail);
    stream->writeFlag(mPlayAmbient);
    // The flag is the setting itself, and the three fade values follow only when it is on.
    if (stream->writeFlag(mUseAlphaFade))
    {
        stream->write(mAlphaFadeStart);
        stream->write(mAlphaFadeEnd);
        stream->write(static_cast<std::uint8_t>(mInvertAlphaFade ? 1 : 0));
    }
    if (SceneObjectLightingPlugin* plugin = getLightingPlugin())
        result |= plugin->packUpdate();
    return result;
}

// Everything is read into locals first and applied after the last check, so a refused update
// leaves this class's fields as they were; the parent's part is applied by then. The reads have to
// mirror packUpdate step for step, since the stream carries no names.
void TSStatic::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    const auto refuse = [](const char* what)
    { NetConnection::setLastErrorText("Invalid packet (%s).", what); };

    MatrixF mat(true);
    bool ok = true;
    for (float& value : mat.m)
        ok = ok && readFinite(stream, &value);
    Point3F scale(1.0f, 1.0f, 1.0f);
    ok = ok && readFinite(stream, &scale.x) && readFinite(stream, &scale.y) && readFinite(stream, &scale.z);
    char name[256] = {};
    ok = ok && stream->readString(name);
    if (!ok || stream->hasError())
        return refuse("static model placement");
    // Checked before the name is stored, since createShape will load a file by it.
    if (!isSafeShapeName(name))
        return refuse("static model shape name");

    std::int32_t collisionType = mCollisionType;
    const bool collisionSent = stream->readFlag();
    // Tested as an integer, before the cast to TSMeshType, so a value outside the enumeration does
    // not reach mCollisionType.
    if (collisionSent &&
        (!stream->read(&collisionType) || collisionType < TSMeshNone || collisionType > TSMeshVisible))
        return refuse("static model collision type");
    const bool skinSent = stream->readFlag();
    NetStringRef skin = mSkinNameHandle;
    if (skinSent)
    {
        if (connection)
            skin = connection->unpackStringHandle(stream);
        else
            (void)stream->readFlag();
    }
    std::int32_t decalType = TSMeshNone;
    if (!stream->read(&decalType) || decalType < TSMeshNone || decalType > TSMeshVisible)
        return refuse("static model decal type");
    const bool allowStep = stream->readFlag();
    const bool meshCulling = stream->readFlag();
    const bool originSort = stream->readFlag();
    float normals = 0.0f;
    std::int32_t forceDetail = -1;
    ok = readFinite(stream, &normals) && stream->read(&forceDetail);
    const bool playAmbient = stream->readFlag();
    const bool fade = stream->readFlag();
    // These start from the present values; with the fade off nothing is read into them, and the
    // client's distances stay.
    float fadeStart = mAlphaFadeStart, fadeEnd = mAlphaFadeEnd;
    std::uint8_t inverse = mInvertAlphaFade ? 1 : 0;
    if (fade)
        ok = ok && readFinite(stream, &fadeStart) && readFinite(stream, &fadeEnd) && stream->read(&inverse);
    // readFlag returns the bit and cannot report a failed read, so hasError has to be asked before
    // the flags are believed.
    if (!ok || stream->hasError())
        return refuse("static model settings");

    setScale(scale);
    setTransform(mat);
    mShapeName = StringTable::get().insert(name);
    if (collisionSent && collisionType != mCollisionType)
    {
        mCollisionType = static_cast<TSMeshType>(collisionType);
        // Before registration the type is only stored: createShape, run by onAdd, prepares the
        // collision then.
        if (isProperlyAdded() && mShapeInstance)
            prepareCollision();
    }
    if (skinSent && !(skin == mSkinNameHandle))
    {
        mSkinNameHandle = skin;
        applySkin();
    }
    mDecalType = static_cast<TSMeshType>(decalType);
    mAllowPlayerStep = allowStep;
    mMeshCulling = meshCulling;
    mUseOriginSort = originSort;
    mRenderNormalScalar = normals;
    mForceDetail = forceDetail;
    mPlayAmbient = playAmbient;
    mUseAlphaFade = fade;
    if (fade)
    {
        mAlphaFadeStart = fadeStart;
        mAlphaFadeEnd = fadeEnd;
        mInvertAlphaFade = inverse != 0;
    }
    if (SceneObjectLightingPlugin* plugin = getLightingPlugin())
        plugin->unpackUpdate();
    // Before registration onAdd does this itself, once the thread exists.
    if (isProperlyAdded())
        updateTicking();
}

// ---- Script methods ---------------------------------------------------------------

void TSStatic::setCollisionType(const char* name)
{
    // The name goes through the field itself rather than through a script
    // text built from it, so that no name can run script.
    setDataField(StringTable::get().insert("collisionType"), nullptr, name ? name : "");
    // Writing the field marks nothing, so the bit is set here; a client that receives a different
    // type rebuilds its collision in unpackUpdate.
    markDirtyBits(UpdateCollisionMask);
}

namespace
{
/// On a local connection the targets are those of the client's copy.
const TSStatic& targetSource(const TSStatic& object)
{
    // Skins are applied to the client's instance alone, so its target names can differ from the
    // server's. Without a local client object the cast gives null and the object answers for
    // itself.
    if (const auto* client = dynamic_cast<const TSStatic*>(object.getClientObject()))
        return *client;
    return object;
}
} // namespace

const char* TSStatic::getTargetName(std::int32_t index) const
{
    return materialTargetName(materialTargetList(targetSource(*this).getShapeInstance()), index);
}

std::int32_t TSStatic::getTargetCount() const
{
    return materialTargetCount(materialTargetList(targetSource(*this).getShapeInstance()));
}

void TSStatic::changeMaterial(const char* mapTo, Material* oldMat, Material* newMat)
{
    // The list is the loaded shape's, not the one an instance may hold for itself, so the change
    // is made on the shape.
    TSMaterialList* list = mShape.isNull() ? nullptr : mShape->materialList.get();
    const std::int32_t index = remapMaterialTarget("TSShape", list, mapTo, oldMat, newMat);
    // An index of 0 or more also proves that list and newMat are not null, so both are used below
    // without a test.
    if (index < 0)
        return;
    // The instance must be in place at the index before initMatInstance can set it up with the
    // manager's features and the shape's vertex layout.
    list->setMaterialInst(std::uint32_t(index), newMat->createMatInstance());
    if (MaterialManager* manager = MaterialManager::get())
        list->initMatInstance(std::uint32_t(index), manager->getDefaultFeatures(), &mShape->vertexLayout);
}

namespace
{
// The script macros below take plain functions with the object as first parameter, so these four
// forward to the methods.
const char* tsGetTargetName(TSStatic* object, std::int32_t index)
{
    return object->getTargetName(index);
}
std::int32_t tsGetTargetCount(TSStatic* object)
{
    return object->getTargetCount();
}
void tsChangeMaterial(TSStatic* object, const char* mapTo, Material* oldMat, Material* newMat)
{
    object->changeMaterial(mapTo, oldMat, newMat);
}
const char* tsGetModelFile(TSStatic* object)
{
    return object->getModelFile();
}
} // namespace

ENGINE_SCRIPT_METHOD_HEADED_TEXT(
    TSStatic, getTargetName, tsGetTargetName, "const char* getTargetName( S32 index )",
    "Get the name of the indexed shape material.\n@param index index of the material to get "
    "(valid range is 0 - getTargetCount()-1).\n@return the name of the indexed material.\n"
    "@see getTargetCount()\n",
    "(0)", 0);
ENGINE_SCRIPT_METHOD0_HEADED(
    TSStatic, getTargetCount, tsGetTargetCount, "S32 getTargetCount()",
    "Get the number of materials in the shape.\n@return the number of materials in the "
    "shape.\n@see getTargetName()\n");
// With arguments left out the defaults apply, and a null newMat ends in remapMaterialTarget's
// error line with nothing changed.
ENGINE_SCRIPT_METHOD_HEADED_TEXT(
    TSStatic, changeMaterial, tsChangeMaterial,
    "void changeMaterial( const char* mapTo, Material* oldMat, Material* newMat )",
    "@brief Change one of the materials on the shape.\n\nThis method changes materials per "
    "mapTo with others. The material that is being replaced is mapped to unmapped_mat as a "
    "part of this transition.\n@note Warning, right now this only sort of works. It doesn't "
    "do a live update like it should.\n@param mapTo the name of the material target to "
    "remap (from getTargetName)\n@param oldMat the old Material that was mapped \n@param "
    "newMat the new Material to map\n\n@zirazuzaz\n// remap the first material in the "
    "shape\n%mapTo = %obj.getTargetName( 0 );\n%obj.changeMaterial( %mapTo, 0, MyMaterial "
    ");\n@devirurevade\n",
    "(\"\",NULL,NULL)", "", nullptr, nullptr);
ENGINE_SCRIPT_METHOD0_HEADED(
    TSStatic, getModelFile, tsGetModelFile, "const char * getModelFile()",
    "@brief Get the model filename used by this shape.\n\n@return the shape filename\n\n"
    "@zirazuzaz\n// Acquire the model filename used on this shape.\n%modelFilename = "
    "%obj.getModelFile();\n@devirurevade\n");

namespace
{
const ConsoleExportHeader<void(const char*)> kSetCollisionTypeHeader{"void", "(const char* value)", ""};
} // namespace

ConsoleMethod(TSStatic, setCollisionType, void, 3, 3,
              "@brief Set the colission type.\n\n@return void\n\n@zirazuzaz\n// Example:\n"
              "%object.setCollisionType(\"None\"\n@devirurevade\n",
              Exported, &kSetCollisionTypeHeader)
{
    static_cast<TSStatic*>(object)->setCollisionType(argv[2].getText());
}

ENGINE_EXPORT_CREATE(TSStatic);
ENGINE_EXPORT_STATIC_GET_TYPE(TSStatic);
