// The unit's class, its links to its twin and its character, its creation
// and destruction, the visibility fade, bounds, node offsets and picking.
#include "qv/units/rtsUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/trigger.h"
#include "qv/combat/combatMarker.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kRTSUnitDoc = "@brief A character's body on the map.\n\n@ingroup gameObjects\n";

/// A fade of the unit lasts one second.
constexpr float kUnitFadeSeconds = 1.0f;

SimObjectRefConsoleBaseType<RTSUnit> gTypeRTSUnitRef(&TypeRTSUnitRef, "TypeRTSUnitRef");

} // namespace

// Constant initialisation sets this to -1 before any constructor runs, so gTypeRTSUnitRef can take
// its address above although the definition comes later.
std::int32_t TypeRTSUnitRef = -1;
RTSUnit::PickingState RTSUnit::smPicking;

// ---- Class ----------------------------------------------------------------------------

ConcreteClassRep<RTSUnit> RTSUnit::sClassRep("RTSUnit", "TypeRTSUnit", &Player::sClassRep, "", kRTSUnitDoc,
                                             AbstractClassRep::GameGroupMask,
                                             AbstractClassRep::NetObjectKind);

const EngineTypeInfo* RTSUnit::staticGetType()
{
    // Built on the first call. Evaluating the last argument builds Player's type first, so the
    // parent exists whatever order the static objects of the program start in.
    static EngineAPI::Lasting<EngineClassTypeInfo<RTSUnit, _Private::_ConcreteClassBase<RTSUnit>>> sType(
        "RTSUnit", &EngineExportScope::root(), kRTSUnitDoc, Player::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RTSUnit::getType() const
{
    return staticGetType();
}

void RTSUnit::initPersistFields()
{
    // No fields of its own: the shape's "skin" and "isAiControlled" and
    // those of GameBase.
    ShapeBase::registerFields();
}

// KrnRegistryObject is a virtual base, so the most derived class constructs it and the initialiser
// here is skipped for a subclass. That is why the body registers the RTSUnit key once more.
RTSUnit::RTSUnit() : KrnRegistryObject(typeid(RTSUnit), this)
{
    // A derived body without a key of its own (a test's) is listed as a unit.
    registerAs(typeid(RTSUnit), this);
    setTypeMask(PlayerObjectType | DynamicShapeObjectType);
    // The twins find each other through a ghost index, which exists only while the client holds a
    // ghost. ScopeAlways keeps the unit ghosted wherever the client is looking.
    mNetFlags |= Ghostable | ScopeAlways;
    mGameType = CharacterUnitKind;
}

RTSUnit::~RTSUnit()
{
    // The unit owns the saved block until its ghost loads it, so one that was never used is freed
    // here. Null is fine for delete.
    delete mPendingRestore;
    for (EmitterSlot& slot : mEmitters)
        if (ParticleEmitter* emitter = slot.emitter.getPointer())
            emitter->retireWhenEmpty();
    // Only the server object disposes of the marker; the ghost leaves it alone.
    if (isServerObject())
        if (SceneObject* marker = mCombatMarkerObject.getPointer())
        {
            mCombatMarkerObject = nullptr;
            // A marker held by a running call outlives its deletion: it must
            // not keep pointing at this unit meanwhile.
            if (auto* combat = dynamic_cast<CombatMarker*>(marker))
                combat->setUnit(nullptr);
            marker->deleteObject();
        }
    // The search goes through the controller's own list, because getCharacter can answer with the
    // inventory screen's working copy. Each link is cleared only if it still points at this unit,
    // so a replacement that has already taken its place stays linked.
    if (const CGC* controller = CGC::get())
        for (CCharacterCommon* character : controller->mCharacters)
            if (character->getID() == mCharId)
            {
                if (character->getServerUnit(false) == this)
                    character->setServerUnit(nullptr);
                if (character->getClientUnit(false) == this)
                    character->setClientUnit(nullptr);
                break;
            }
}

// ---- Life cycle -----------------------------------------------------------------------

bool RTSUnit::onAdd()
{
    // The body's own part: the shape, the reset collision query, the scene,
    // and the datablock's onAdd (server) or cleared camera effects (ghost).
    if (!Parent::onAdd())
        return false;
    if (isServerObject())
    {
        createCombatMarker();
        return true;
    }
    // Only a ghost gets this far. Its animations run on this one thread, and the test for an
    // existing thread keeps a second one from being made.
    if (!mPrimaryThread && mShapeInstance)
    {
        mPrimaryThread = mShapeInstance->createThread();
        mShapeInstance->clearTransition(mPrimaryThread);
    }
    createEmitters();
    return true;
}

// The datablock has to pass as both RTSUnitData and PlayerData, and the base must have produced a
// shape instance, before the box is sized. Any failure returns false.
bool RTSUnit::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* unitData = dynamic_cast<RTSUnitData*>(data);
    if (!unitData)
        return false;
    mDataBlock = unitData;
    auto* playerData = dynamic_cast<PlayerData*>(data);
    if (!playerData || !ShapeBase::onNewDataBlock(data, reload) || !mShapeInstance)
        return false;
    mPlayerData = playerData;
    // The origin lies between the feet: a box size of (1, 1, 2) runs from (-0.5, -0.5, 0) to (0.5,
    // 0.5, 2). The convex below takes that box's centre, (0, 0, 1), and its half sizes, (0.5, 0.5,
    // 1), so it has to follow setObjBox.
    const Point3F& size = playerData->boxSize;
    setObjBox(
        Box3F(Point3F(-size.x * 0.5f, -size.y * 0.5f, 0.0f), Point3F(size.x * 0.5f, size.y * 0.5f, size.z)));
    mConvex.mCenter = getObjBox().getCenter();
    mConvex.mSize = size * 0.5f;
    onScaleChanged();
    updateWorldBox();
    if (isServerObject())
    {
        // Scripts see the callback on either side of the rotation step.
        unitData->onNewDataBlock(this);
        mRotationStep = unitData->rotSpeed;
        unitData->onNewDataBlock(this);
    }
    else
        mRotationStep = unitData->rotSpeed;
    return true;
}

void RTSUnit::onFadeComplete()
{
    // setVisible leaves rendering on while a unit fades out, since an unrendered unit could not
    // show the fade. This is where it is finally switched off. A finished fade-in changes nothing.
    if (mFadeOut && isServerObject())
        setRenderEnabled(false);
}

// ---- Twins and the character ----------------------------------------------------------

CCharacterCommon* RTSUnit::getCharacter() const
{
    // While the inventory screen rebuilds its view, the viewed unit wears the
    // screen's working equipment.
    if (const CInvManager* inventory = CInvManager::get())
        if (CCharacterCommon* working = inventory->getCharViewCharacter(mCharId))
            return working;
    // The character database editor's preview unit stands for a record the
    // game does not list: its character is the editor's mirror of the
    // record, or the preview could neither dress nor animate it.
    if (mCharId == CCharacterCommon::NoProxyId)
    {
        const CWindowManager* windows = CWindowManager::get();
        return windows ? windows->chargenPreviewChar.get() : nullptr;
    }
    const CGC* controller = CGC::get();
    return controller ? controller->getCharacter(mCharId, CCharacterCommon::Present) : nullptr;
}

std::int32_t RTSUnit::twinGhostIndex() const
{
    // The server's connection to the local client sends ghosts and knows the
    // index by its records; the client's connection to the server holds the
    // ghost under its own net index.
    NetConnection* connection = isServerObject()
                                    ? NetConnection::getLocalClientConnection()
                                    : static_cast<NetConnection*>(GameConnection::getConnectionToServer());
    // The answer -1 also covers a missing connection, so the callers need only test for a negative
    // index.
    return connection ? connection->getGhostIndexOf(const_cast<RTSUnit*>(this)) : -1;
}

RTSUnit* RTSUnit::getServerMe(bool logErrors) const
{
    if (isServerObject())
    {
        if (logErrors)
            CIO::warning("%s - trying to get a link to ourselves.", "RTSUnit::getServerMe");
        return const_cast<RTSUnit*>(this);
    }
    // One index names the same pair at both ends of the local connection. It is looked up on this
    // side's connection and then resolved on the opposite one, which yields the twin.
    const std::int32_t index = twinGhostIndex();
    NetConnection* server = NetConnection::getLocalClientConnection();
    if (index < 0 || !server)
        return nullptr;
    return dynamic_cast<RTSUnit*>(server->ghostedObjectAt(index));
}

RTSUnit* RTSUnit::getClientMe(bool logErrors) const
{
    if (isClientObject())
    {
        if (logErrors)
            CIO::warning("%s - trying to get a link to ourselves.", "RTSUnit::getClientMe");
        return const_cast<RTSUnit*>(this);
    }
    const std::int32_t index = twinGhostIndex();
    GameConnection* client = GameConnection::getConnectionToServer();
    if (index < 0 || !client)
        return nullptr;
    // The cast gives null if the object at that index is not a unit.
    return dynamic_cast<RTSUnit*>(client->localGhostAt(index));
}

RTSUnit* RTSUnit::getTwin() const
{
    return isClientObject() ? getServerMe(true) : getClientMe(true);
}

// ---- Triggers -------------------------------------------------------------------------

void RTSUnit::queryTriggerVolumes()
{
    SceneContainer* container = getContainer();
    if (!container)
        return;
    // Inside another query's callbacks the container cannot search again:
    // the next tick asks.
    if (container->isSearchInProgress())
    {
        mTriggerQueryPending = true;
        return;
    }
    // The triggers run scripts, which may search the container themselves:
    // gather first, offer afterwards.
    Vector<SceneObject*> found;
    container->findObjectList(getWorldBox(), TriggerObjectType, &found);
    for (SceneObject* object : found)
        if (auto* trigger = dynamic_cast<Trigger*>(object))
            trigger->potentialEnterObject(this);
}

// ---- Visibility -----------------------------------------------------------------------

void RTSUnit::reverseFade()
{
    // Mirroring the elapsed part keeps the opacity from jumping: a fade-out turned at 0.3 has 0.7
    // of the unit left, and goes on as a fade-in that is 0.7 done. The 1.0 is the full length of a
    // fade, as in kUnitFadeSeconds, and the clamp guards against a step past the end.
    mFadeOut = !mFadeOut;
    mFadeElapsed = std::clamp(1.0f - mFadeElapsed, 0.0f, 1.0f);
    markDirtyBits(FadeBit);
}

void RTSUnit::setVisible(bool show, bool fade)
{
    const bool rendered = isRenderEnabled();
    // The render flag already has the wanted value, but a fade may be heading the other way. A
    // unit asked to show while it fades out is still rendered, so only the fade needs turning.
    // Without such a fade there is nothing to do.
    if (show == rendered)
    {
        if (mFading && mFadeOut == show)
            reverseFade();
        return;
    }
    if (show)
    {
        // Rendering goes on before the fade starts, or the fade-in would run unseen. Without a
        // fade, a zero-length one still runs, so that the fade state left by an earlier hide ends
        // at fully shown.
        setRenderEnabled(true);
        if (!fade)
            startFade(0.0f, 0.0f, false);
        else if (!mFading)
            startFade(kUnitFadeSeconds, 0.0f, false);
        else if (mFadeOut)
            reverseFade();
        return;
    }
    // An immediate hide switches rendering off here, while a fading one leaves that to
    // onFadeComplete. A fade-out already under way is left to run, and a fade-in is turned round
    // from where it stands.
    if (!fade)
    {
        setRenderEnabled(false);
        startFade(0.0f, 0.0f, true);
    }
    else if (!mFading)
        startFade(kUnitFadeSeconds, 0.0f, true);
    else if (!mFadeOut)
        reverseFade();
}

// ---- Bounds ---------------------------------------------------------------------------

void RTSUnit::setBoxSize(float x, float y, float z)
{
    // Starting from the present box lets a caller change one axis alone: sizes of (-1, -1, 0.2)
    // alter only the height. Zero and negative sizes leave their axis as it is.
    Box3F box = getObjBox();
    if (x > 0.0f)
    {
        box.minExtents.x = -x * 0.5f;
        box.maxExtents.x = x * 0.5f;
    }
    if (y > 0.0f)
    {
        box.minExtents.y = -y * 0.5f;
        box.maxExtents.y = y * 0.5f;
    }
    // Height is measured up from the minimum, so the feet stay where they are when a body gets
    // lower.
    if (z > 0.0f)
        box.maxExtents.z = box.minExtents.z + z;
    setObjBox(box);
    updateWorldBox();
    // The position stays the same and the rotation is rebuilt from mFacing alone. It comes last so
    // that the unit is placed with its new box.
    setPosition(getPosition(), Point3F(0.0f, 0.0f, mFacing));
}

void RTSUnit::updateBounds()
{
    if (!mDataBlock)
        return;
    const Point3F size = mDataBlock->boxSize;
    // The yaw is 0 because the object box is in the unit's own space, before it is turned.
    const Point3F eye = getNodeOffset(mDataBlock->losNodeIndex[RTSUnitData::EyeNode], 0.0f);
    // An offset of exactly zero is getNodeOffset's answer for a missing node or shape, so the
    // exact comparison is intended. The datablock's plain box is used then.
    if (eye.x == 0.0f && eye.y == 0.0f && eye.z == 0.0f)
    {
        setBoxSize(size.x, size.y, size.z);
        if (const CCharacterCommon* character = getCharacter())
        {
            const auto* rules = dynamic_cast<const CCharacter*>(character);
            // A body on the ground keeps its width and depth but only a tenth of its height: 1.8
            // becomes 0.18.
            if (character->isDead() || (rules && rules->isKnockedDown()))
                setBoxSize(-1.0f, -1.0f, size.z * 0.1f);
            onScaleChanged();
        }
        else
        {
            onScaleChanged();
            CIO::warning("%s - can't get a character.", "RTSUnit::updateBounds");
        }
        return;
    }
    // The box covers a cube of half-width d round the origin and another round the eye. With d =
    // 0.5 and a lying body's eye at (0, 1.5, 0.2), y runs from -0.5 to 2.0 and z from -0.5 to 0.7,
    // so the box follows the pose.
    const float d = std::max(size.x, size.y) * 0.5f;
    setObjBox(Box3F(Point3F(std::min(-d, eye.x - d), std::min(-d, eye.y - d), std::min(-d, eye.z - d)),
                    Point3F(std::max(d, eye.x + d), std::max(d, eye.y + d), std::max(d, eye.z + d))));
    updateWorldBox();
    onScaleChanged();
    setPosition(getPosition(), Point3F(0.0f, 0.0f, mFacing));
}

void RTSUnit::setScaleAndUpdate(const Point3F& scale)
{
    // The scale has to be set before the world box and the placement are worked out again.
    // ScaleBit then passes it on to the ghost.
    setScale(scale);
    updateWorldBox();
    onScaleChanged();
    setPosition(getPosition(), Point3F(0.0f, 0.0f, mFacing));
    markDirtyBits(ScaleBit);
}

// May be called on either twin, since getClientMe answers the ghost itself on the client side. The
// ghost is fitted first because it holds the animated pose. Without a ghost nothing changes.
void RTSUnit::syncBoundsToTwin()
{
    RTSUnit* ghost = getClientMe(false);
    if (!ghost)
        return;
    // getNodeOffset animates the nodes only on the server side, so for the ghost it is done here.
    // Otherwise updateBounds would read the eye node from an earlier pose.
    if (TSShapeInstance* shape = ghost->getShapeInstance())
        shape->animateNodeSubtrees();
    ghost->updateBounds();
    RTSUnit* twin = ghost->getServerMe(false);
    if (!twin || twin == ghost)
        return;
    // The box is copied before the placement, so that the server object is put down with the
    // ghost's bounds.
    const Box3F& box = ghost->getObjBox();
    twin->setObjBox(box);
    twin->updateWorldBox();
    twin->mirrorGhostPlacement(*ghost);
}

void RTSUnit::mirrorGhostPlacement(const RTSUnit& ghost)
{
    // Set first, because the rotation passed to setPosition is built from it.
    mFacing = ghost.mFacing;
    setPosition(ghost.getPosition(), Point3F(0.0f, 0.0f, mFacing));
}

// ---- Nodes ----------------------------------------------------------------------------

std::int32_t RTSUnit::findNode(const char* name) const
{
    if (!mShapeInstance || !name)
        return -1;
    return mShapeInstance->getShape()->findNode(String(name));
}

Point3F RTSUnit::getNodeOffset(std::int32_t node, float yaw) const
{
    const Point3F zero(0.0f, 0.0f, 0.0f);
    TSShapeInstance* shape = mShapeInstance.get();
    if (!shape || node < 0 || std::size_t(node) >= shape->getNodeTransforms().size())
        return zero;
    // The server's shape is not animated by drawing: its nodes are stale.
    if (isServerObject())
        shape->animateNodeSubtrees();
    Point3F offset = shape->getNodeTransforms()[std::size_t(node)].getPosition();
    const Box3F& box = getObjBox();
    // Half the box's diagonal serves as the body's radius. A box of 1 by 1 by 2 gives about 1.22,
    // so an offset longer than about 4.9 is taken as broken.
    const float radius = (box.maxExtents - box.minExtents).length() * 0.5f;
    if (offset.length() > 4.0f * radius)
    {
        CIO::warning("%s - node offset seems to be invalid, using unanimated one.", "RTSUnit::getNodeOffset");
        const TSShape* data = shape->getShape();
        offset = data->defaultTranslations[std::size_t(node)];
    }
    const Point3F& scale = getScale();
    // Scaling comes before turning because the scale factors belong to the unit's own axes. In the
    // other order an uneven scale would distort the offset by a different amount at each yaw.
    offset = Point3F(offset.x * scale.x, offset.y * scale.y, offset.z * scale.z);
    return turnedAboutVertical(offset, yaw);
}

Point3F RTSUnit::turnedAboutVertical(const Point3F& v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // A quarter turn takes (0, 1, 0) to (1, 0, 0), from +y towards +x, which is the sense in which
    // mFacing is measured.
    return Point3F(v.x * c + v.y * s, -v.x * s + v.y * c, v.z);
}

Point3F RTSUnit::getRuleNodeOffset(std::int32_t node, float yaw) const
{
    const TSShapeInstance* shape = mShapeInstance.get();
    const CCharacterCommon* character = getCharacter();
    const auto* rules = dynamic_cast<const CCharacter*>(character);
    // A missing character counts as standing, so such a unit is still taken in its rest pose.
    if (!shape || (character && character->isDead()) || (rules && rules->isKnockedDown()))
        return getNodeOffset(node, yaw);
    const TSShape* data = shape->getShape();
    if (!data || node < 0 || std::size_t(node) >= data->nodes.size())
        return Point3F(0.0f, 0.0f, 0.0f);
    MatrixF rest;
    // The transform comes from the shared shape and not from this unit's instance, so the
    // animation playing has no influence and both twins get the same offset for the same scale and
    // yaw.
    data->composeNodeTransform(node, rest);
    Point3F offset = rest.getPosition();
    const Point3F& scale = getScale();
    offset = Point3F(offset.x * scale.x, offset.y * scale.y, offset.z * scale.z);
    return turnedAboutVertical(offset, yaw);
}

Point3F RTSUnit::getRuleNodeOffset(const char* name, float yaw) const
{
    const std::int32_t node = findNamedNode(name);
    return node < 0 ? Point3F(0.0f, 0.0f, 0.0f) : getRuleNodeOffset(node, yaw);
}

Point3F RTSUnit::getNodeOffset(const char* name, float yaw) const
{
    const std::int32_t node = findNamedNode(name);
    return node < 0 ? Point3F(0.0f, 0.0f, 0.0f) : getNodeOffset(node, yaw);
}

std::int32_t RTSUnit::findNamedNode(const char* name) const
{
    const std::int32_t node = findNode(name);
    // A null name ends up here too and is printed as empty text, since passing null to %s is
    // undefined.
    if (node < 0)
        CIO::warning("%s - couldn't find node: %s", "RTSUnit::getNodeOffset", name ? name : "");
    return node;
}

// ---- Picking and drawing --------------------------------------------------------------

bool RTSUnit::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // Gives the base and the code below somewhere to write when the caller wants only a yes or no.
    RayHitInfo scratch;
    if (!info)
        info = &scratch;
    if (!Parent::intersectRay(start, end, info))
        return false;
    if (!smPicking.anyUnit && !isRenderEnabled())
        return false;
    const ShapeBaseData* data = getShapeBaseData();
    // Without hit-box meshes the box hit stands, with the details the base wrote into info.
    if (!mShapeInstance || !data || !data->hasHitBoxes || smPicking.skipHitBoxes)
        return true;
    const std::int32_t detail = std::int32_t(mShapeInstance->getShape()->details.size()) - 1;
    // Hits lie between 0 and 1 along the ray, so 2 means none yet and any real hit beats it. The
    // loop keeps the nearest mesh, whatever their order.
    float bestT = 2.0f;
    for (std::int32_t object : data->hitBoxObjects)
    {
        if (object < 0)
            continue;
        RayHitInfo hit;
        if (mShapeInstance->castRayOnObject(start, end, &hit, detail, object) && hit.t < bestT)
        {
            bestT = hit.t;
            *info = hit;
        }
    }
    // The ray crossed the box but missed every mesh, so it is a miss. The caller must ignore info
    // then, as it still holds the box hit.
    if (bestT > 1.0f)
        return false;
    // Copying the mesh hit replaced what the base had filled in, so the unit and the world point
    // are set again. A ray from (0, 0, 0) to (0, 10, 0) hit at 0.25 gives (0, 2.5, 0).
    info->object = this;
    info->t = bestT;
    info->point = start + (end - start) * bestT;
    return true;
}

void RTSUnit::prepareRender(SceneRenderState* state)
{
    submitDebugInstances(state);
    prepareShapeRender(state, true, true);
}

// ---- Hits and deaths ------------------------------------------------------------------

void RTSUnit::denyAnimations()
{
    // Animations play on the client's ghost; the server's unit has none.
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::denyAnimations");
        return;
    }
    mAnimationsDenied = true;
}

bool RTSUnit::animationsDenied() const
{
    if (isServerObject())
    {
        // The server object plays no animations, so false here is only the neutral answer and says
        // nothing about the ghost's flag.
        CIO::warning("%s - not usable on server side.", "RTSUnit::animationsDenied");
        return false;
    }
    return mAnimationsDenied;
}

ENGINE_EXPORT_CREATE(RTSUnit);
ENGINE_EXPORT_STATIC_GET_TYPE(RTSUnit);
