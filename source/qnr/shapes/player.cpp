// Players and their datablock: fields and network data, life cycle, the
// control object, the upright collision box, forces and the collision move
// with step-up, interpolation and warping, the ghost update and the
// controlling client's packet data, and the eye and camera transforms.
#include "qnr/shapes/player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/clippedPolyList.h"
#include "collision/collision.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "math/mathTypes.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/missionArea.h"
#include "qnr/level/physicalZone.h"
#include "qnr/shapes/shapeImage.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qnr/shapes/tsStatic.h"
#include "renderInstance/renderPassManager.h"
#include "scene/polyhedron.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Each documentation string is kept in one constant because it is used twice, by the class
// representation and by the engine type description.
constexpr const char* kPlayerDataDoc = "@brief Defines properties for a Player object.\n\n@see Player\n"
                                       "@ingroup gameObjects\n";
constexpr const char* kPlayerDoc = "@ingroup gameObjects\n";

// Length of a simulation tick in seconds. updateMove integrates each force over this step, so its
// results depend on being run once per tick.
constexpr float kTickSec = 0.032f;
constexpr float kPlayerGravity = -20.0f;
// Passes collisionMove may spend on one move. Deflections and successful steps both use one up,
// and reaching the limit cancels the whole move.
constexpr std::int32_t kMoveRetries = 5;
// A contact counts as a wall when the vertical part of its normal is smaller than this, which
// means a surface within about 10 degrees of upright.
constexpr float kVerticalStepDot = 0.173f;
constexpr float kCollisionBackOff = 0.01f;
constexpr float kNormalElasticity = 0.01f;
constexpr float kStepClearance = 0.01f;
constexpr float kBoxMargin = 0.1f;
// Limit on nested applyDisplacement calls. The test is "greater than", so depths 0 to 16 still
// move and the next level is refused.
constexpr std::int32_t kMaxDisplacementDepth = 16;
constexpr float kMinDisplacementSpeed = 0.001f;
// Physical zones are in the mask although they do not block: collisionMove has to find them to
// apply their velocity modifier, and sorts them into a separate list.
constexpr std::uint32_t kPlayerCollisionMask = TerrainObjectType | WaterObjectType | StaticShapeObjectType |
                                               PlayerObjectType | VehicleObjectType | PhysicalZoneObjectType;
constexpr float kTwoPi = 2.0f * float(M_PI);

/// Zero when each component squared is at most 0.0001.
bool isNearlyZero(const Point3F& v)
{
    // Tests each component, not the length: 0.0001 squared means a limit of 0.01 per axis. The
    // velocity (0.009, 0.009, 0.009) counts as zero although its length is about 0.016.
    return v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f;
}

// Adds or removes a single turn, so the input must lie within three half turns of zero, as the sum
// or difference of two angles that are nearly in range does. For example 5.7 becomes about -0.583,
// and exactly plus or minus pi is returned unchanged.
float wrapAngle(float a)
{
    if (a < -float(M_PI))
        return a + kTwoPi;
    if (a > float(M_PI))
        return a - kTwoPi;
    return a;
}

/// The six outward planes of a box as clip planes of the list.
template <class List>
void addBoxClipPlanes(List& list, const Box3F& box)
{
    // The planes are appended to those the list already holds, so callers clear the clip planes
    // first when they reuse a list.
    Plane3F faces[6];
    getBoxFacePlanes(box, faces);
    for (const Plane3F& face : faces)
        (void)list.addClipPlane(face);
}

/// Lists of the collision move, shared by every player.
struct PlayerMoveLists
{
    // Obstacles and zones have separate contact lists because a zone contact must not stop the
    // move or be picked as the surface to slide along.
    ContactList moveCollisions;
    ContactList zoneCollisions;
    PolyhedronImpl polyhedron;
    ExtrudedPolyList moveList;
    ExtrudedPolyList zoneList;
    EarlyOutPolyList earlyOut;
    // step() works on its own list, so when it fails the contacts in moveCollisions are still
    // intact for collisionMove to deflect from.
    ClippedPolyList stepList;
};

// The lists are built on first use and reused, which saves allocating them for each move. Their
// contents last only until the next move of any player, so nothing may keep a pointer into them,
// and two moves must not run at the same time.
PlayerMoveLists& moveLists()
{
    static PlayerMoveLists lists;
    return lists;
}

// Nesting depth of applyDisplacement, counted over all players together, because moving one player
// can set off a displacement of another. It ends a chain in which objects keep pushing each other.
std::int32_t gDisplacementDepth = 0;

bool boxesOverlap(const Box3F& a, const Box3F& b)
{
    return SceneContainer::boxesOverlap(a, b);
}

MatrixF yawMatrix(float yaw)
{
    return MatrixF(Point3F(0.0f, 0.0f, yaw));
}
} // namespace

// These ids get their -1 before any constructor in this file runs, so the console type objects
// below receive the addresses of initialised variables.
std::int32_t TypePlayerRef = -1;
std::int32_t TypePlayerDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Player> gTypePlayerRef(&TypePlayerRef, "TypePlayerRef");
SimObjectRefConsoleBaseType<PlayerData> gTypePlayerDataRef(&TypePlayerDataRef, "TypePlayerDataRef");
} // namespace

// ---- PlayerData ------------------------------------------------------------------

ConcreteClassRep<PlayerData> PlayerData::sClassRep("PlayerData", "TypePlayerData", &ShapeBaseData::sClassRep,
                                                   "", kPlayerDataDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* PlayerData::staticGetType()
{
    // A static inside the function is built on the first call. The parent's type is requested as a
    // constructor argument, so it exists before this one whatever order source files are
    // initialised in.
    static EngineAPI::Lasting<EngineClassTypeInfo<PlayerData, _Private::_ConcreteClassBase<PlayerData>>>
        sType("PlayerData", &EngineExportScope::root(), kPlayerDataDoc, ShapeBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PlayerData::getType() const
{
    return staticGetType();
}

PlayerData::PlayerData()
{
    // The body runs after the base constructors, so these defaults replace whatever those set.
    // Values from unpackData later overwrite mass, drag and density on the receiving side.
    shadowEnable = true;
    shadowSize = 256;
    shadowProjectionDistance = 14.0f;
    mass = 9.0f;
    drag = 0.3f;
    density = 1.1f;
}

void PlayerData::initPersistFields()
{
    beginFieldGroup("Camera");
    // The look limits also scale the head angles in packUpdate and unpackUpdate, so both ends need
    // the same values for a head angle to arrive correctly.
    addTypedField("minLookAngle", TypeF32, fieldOffset(&PlayerData::minLookAngle),
                  "@brief Lowest angle (in radians) the player can look.\n\n"
                  "@note An angle of zero is straight ahead, with positive up and negative down.");
    addTypedField("maxLookAngle", TypeF32, fieldOffset(&PlayerData::maxLookAngle),
                  "@brief Highest angle (in radians) the player can look.\n\n"
                  "@note An angle of zero is straight ahead, with positive up and negative down.");
    addTypedField("maxFreelookAngle", TypeF32, fieldOffset(&PlayerData::maxFreelookAngle),
                  "@brief Defines the maximum left and right angles (in radians) the player can look in "
                  "freelook mode.\n\n");
    endFieldGroup("Camera");

    beginFieldGroup("Movement");
    // A height at or above this is refused by step(). It also limits the total rise within one
    // collisionMove, since several small steps share the same budget.
    addTypedField("maxStepHeight", TypeF32, fieldOffset(&PlayerData::maxStepHeight),
                  "@brief Maximum height the player can step up.\n\n"
                  "The player will automatically step onto changes in ground height less than maxStepHeight. "
                  "The player will collide with ground height changes greater than this.");
    addTypedField("maxForwardSpeed", TypeF32, fieldOffset(&PlayerData::maxForwardSpeed),
                  "@brief Maximum forward speed when running.");
    addTypedField("maxBackwardSpeed", TypeF32, fieldOffset(&PlayerData::maxBackwardSpeed),
                  "@brief Maximum backward speed when running.");
    addTypedField("maxSideSpeed", TypeF32, fieldOffset(&PlayerData::maxSideSpeed),
                  "@brief Maximum sideways speed when running.");
    addTypedField("runSurfaceAngle", TypeF32, fieldOffset(&PlayerData::runSurfaceAngle),
                  "@brief Maximum angle from vertical (in degrees) the player can run up.");
    addTypedField("horizMaxSpeed", TypeF32, fieldOffset(&PlayerData::horizMaxSpeed),
                  "@brief Maximum horizontal speed.");
    addTypedField("upMaxSpeed", TypeF32, fieldOffset(&PlayerData::upMaxSpeed),
                  "@brief Maximum upwards speed.");
    endFieldGroup("Movement");

    beginFieldGroup("Collision");
    // The script name differs from the member: boundingBox fills boxSize, from which
    // onNewDataBlock builds the object box with the origin at the middle of the feet.
    addTypedField("boundingBox", TypePoint3F, fieldOffset(&PlayerData::boxSize),
                  "@brief Size of the bounding box used by the player for collision.\n\n"
                  "Dimensions are given as \"width depth height\".");
    endFieldGroup("Collision");
    Parent::registerFields();
}

void PlayerData::packData(BitStream* stream)
{
    Parent::packData(stream);
    // Sixteen plain floats with no names or tags. unpackData must list the same members in the
    // same order, so a new field has to be added to both lists at the same position.
    for (float value : {minLookAngle, maxLookAngle, maxFreelookAngle, mass, drag, density, maxStepHeight,
                        maxForwardSpeed, maxBackwardSpeed, maxSideSpeed, runSurfaceAngle, horizMaxSpeed,
                        upMaxSpeed, boxSize.x, boxSize.y, boxSize.z})
        stream->write(value);
}

void PlayerData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // This order mirrors the list in packData. A swapped pair would still read without error but
    // put values in the wrong members.
    float* fields[] = {&minLookAngle,
                       &maxLookAngle,
                       &maxFreelookAngle,
                       &mass,
                       &drag,
                       &density,
                       &maxStepHeight,
                       &maxForwardSpeed,
                       &maxBackwardSpeed,
                       &maxSideSpeed,
                       &runSurfaceAngle,
                       &horizMaxSpeed,
                       &upMaxSpeed,
                       &boxSize.x,
                       &boxSize.y,
                       &boxSize.z};
    for (float* field : fields)
    {
        // A value that readFinite rejects leaves the member as it was, so an infinity or a
        // non-number does not reach the physics through the datablock.
        float value = 0.0f;
        if (stream->readFinite(&value))
            *field = value;
    }
    // A body of no mass would divide by zero.
    if (!(mass > 0.0f))
        mass = 0.01f;
}

ENGINE_CALLBACK(PlayerData, onEnterMissionArea, void, "( Player* obj )",
                "@brief Called when the player enters the mission area.\n\n@param obj The Player object\n"
                "@see MissionArea\n",
                Player*);
ENGINE_CALLBACK(PlayerData, onLeaveMissionArea, void, "( Player* obj )",
                "@brief Called when the player leaves the mission area.\n@param obj The Player object\n"
                "@see MissionArea\n",
                Player*);

// checkMissionArea calls this on the server when the player crosses the border inwards, not on
// each tick spent inside. The script hook receives the datablock first and the player as its
// argument.
void PlayerData::onEnterMissionArea(Player* obj)
{
    PlayerData_onEnterMissionArea_callback.raise(this, obj);
}

void PlayerData::onLeaveMissionArea(Player* obj)
{
    PlayerData_onLeaveMissionArea_callback.raise(this, obj);
}

// ---- Player: class ------------------------------------------------------------------

ConcreteClassRep<Player> Player::sClassRep("Player", "TypePlayer", &ShapeBase::sClassRep, "", kPlayerDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Player::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Player, _Private::_ConcreteClassBase<Player>>> sType(
        "Player", &EngineExportScope::root(), kPlayerDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Player::getType() const
{
    return staticGetType();
}

// prepareRender consults this flag and the next one just for the local connection's control object
// in first person; other players are drawn whatever their value.
bool Player::smRenderMyPlayer = true;
bool Player::smRenderMyItems = true;
bool Player::smRenderPlayerCollision = false;
// unpackUpdate hands this and the next value to computeWarpTicks, which decides over how many
// ticks a correction from the server is spread.
float Player::smMinWarpTicks = 0.5f;
std::int32_t Player::smMaxWarpTicks = 3;
std::int32_t Player::smMaxPredictionTicks = 30;
// Caps the change of velocity a single impulse can cause, not the resulting speed, so repeated
// impulses can still add up to more.
float Player::smMaxImpulseVelocity = 200.0f;

void Player::consoleInit()
{
    // The console gets the addresses of the static members. A value set from script is therefore
    // seen the next time the code reads the member, without any notification.
    Con::addVariable("$player::renderMyPlayer", TypeBool, &smRenderMyPlayer,
                     "@brief Determines if the player is rendered or not.\n\n"
                     "Used on the client side to disable the rendering of all Player objects. This is mainly "
                     "for the tools or debugging.\n");
    Con::addVariable(
        "$player::renderMyItems", TypeBool, &smRenderMyItems,
        "@brief Determines if mounted shapes are rendered or not.\n\n"
        "Used on the client side to disable the rendering of all Player mounted objects. This is "
        "mainly used for the tools or debugging.\n");
    Con::addVariable("$player::renderCollision", TypeBool, &smRenderPlayerCollision,
                     "@brief Determines if the player's collision mesh should be rendered.\n\n"
                     "This is mainly used for the tools and debugging.\n");
    Con::addVariable("$player::minWarpTicks", TypeF32, &smMinWarpTicks,
                     "@brief Fraction of tick at which instant warp occures on the client.\n");
    Con::addVariable("$player::maxWarpTicks", TypeS32, &smMaxWarpTicks,
                     "@brief When a warp needs to occur due to the client being too far off from the server, "
                     "this is the maximum number of ticks we'll allow the client to warp to catch up.\n");
    Con::addVariable("$player::maxPredictionTicks", TypeS32, &smMaxPredictionTicks,
                     "@brief Maximum number of ticks to predict on the client from the last known move "
                     "obtained from the server.\n");
    Con::addVariable("$player::maxImpulseVelocity", TypeF32, &smMaxImpulseVelocity,
                     "@brief The maximum velocity allowed due to a single impulse.\n");
}

void Player::initPersistFields()
{
    Parent::registerFields();
}

// ---- Player: life cycle ---------------------------------------------------------------

Player::Player()
{
    // The existing mask is extended, not replaced, so the type bits set by the base classes stay.
    // Other players find this one through PlayerObjectType in their collision mask.
    setTypeMask(getTypeMask() | PlayerObjectType | DynamicShapeObjectType);
    mNetFlags |= Ghostable;
    mConvex.setObject(this);
    mLastMove = DefaultMove;
    MatrixF start(true);
    start.setPosition(Point3F(0.0f, 0.0f, 100.0f));
    // The qualified call stores the matrix directly. Going through Player::setTransform would also
    // compute a yaw and mark the object dirty, which is pointless for an object still under
    // construction.
    SceneObject::setTransform(start);
}

Player::~Player() = default;

bool Player::onAdd()
{
    // The datablock check comes second because a base class may accept a datablock that is not a
    // PlayerData. Without mPlayerData the move code could not run, as collisionMove and step read
    // it without a test.
    if (!Parent::onAdd() || !mPlayerData)
        return false;
    // A box shrunk to a single point far outside any level. It encloses no place a player could
    // stand, so it stands for a collision query that covers nothing yet.
    mWorkingQueryBox = Box3F(-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f);
    // The scene is joined here only if the parent's onAdd has not already done so; joining twice
    // must be avoided.
    if (!getSceneManager())
        addToScene();
    if (isServerObject())
        mPlayerData->onAdd(this);
    else
        CameraEffectsManager::get().clear();
    return true;
}

void Player::onRemove()
{
    // Control is given up first, while this object is still fully registered. Otherwise the
    // controlled object would keep naming a removed player as its controller.
    setControlObject(nullptr);
    // The datablock's hook runs before the player leaves the scene, so script code still sees it
    // in place.
    if (isServerObject() && mPlayerData)
        mPlayerData->onRemove(this);
    if (getSceneManager())
        removeFromScene();
    mWorkingQueryBox = Box3F(-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f);
    Parent::onRemove();
}

bool Player::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Any other kind of datablock yields null and is refused before the parent sees it.
    // mPlayerData is replaced after the parent has accepted the block, so a refusal here keeps the
    // old one.
    auto* playerData = dynamic_cast<PlayerData*>(data);
    if (!playerData || !Parent::onNewDataBlock(data, reload) || !mShapeInstance)
        return false;
    mPlayerData = playerData;
    const Point3F& size = playerData->boxSize;
    // The box is centred on the origin sideways and starts at the feet. A boxSize of (1, 1, 2)
    // gives corners (-0.5, -0.5, 0) and (0.5, 0.5, 2).
    setObjBox(
        Box3F(Point3F(-size.x * 0.5f, -size.y * 0.5f, 0.0f), Point3F(size.x * 0.5f, size.y * 0.5f, size.z)));
    mConvex.mCenter = getObjBox().getCenter();
    // The convex holds half extents around its centre: for the size (1, 1, 2) the centre is (0, 0,
    // 1) and mSize is (0.5, 0.5, 1).
    mConvex.mSize = size * 0.5f;
    // The scaled box is derived from the object box, so it has to be recomputed after each change
    // of that box, not just when the scale changes.
    onScaleChanged();
    updateWorldBox();
    // The hook is skipped while the object is still being added; that case is covered by the
    // datablock's onAdd call.
    if (isServerObject() && isProperlyAdded())
        mPlayerData->onNewDataBlock(this);
    return true;
}

void Player::onScaleChanged()
{
    // collisionMove reads mScaledBox several times per pass, so the product is kept here instead
    // of being computed there.
    const Box3F& box = getObjBox();
    const Point3F& scale = getScale();
    mScaledBox =
        Box3F(Point3F(box.minExtents.x * scale.x, box.minExtents.y * scale.y, box.minExtents.z * scale.z),
              Point3F(box.maxExtents.x * scale.x, box.maxExtents.y * scale.y, box.maxExtents.z * scale.z));
}

// ---- Player: control object ---------------------------------------------------------------

void Player::setControlObject(GameBase* base)
{
    // A base object that is not a ShapeBase becomes null and is treated like a request to release
    // control.
    auto* object = dynamic_cast<ShapeBase*>(base);
    // Asking again for the current object does nothing. readPacketData relies on this, since it
    // sets the control object with each packet.
    if (object == mControlObject.getPointer())
        return;
    // The old object loses both links, to this player and to the client, before a new one is
    // taken, so no object is left believing it is still controlled.
    if (ShapeBase* current = mControlObject.getPointer())
    {
        current->setControllingObject(nullptr);
        current->setControllingClient(nullptr);
    }
    // Controlling oneself is stored as controlling nothing. processTick and interpolateTick
    // forward to the control object and would otherwise call themselves without end.
    if (!object || object == this)
    {
        mControlObject = nullptr;
        return;
    }
    // One controller at a time: take the object from whoever has it.
    if (GameBase* other = object->getControllingObject(); other && other != this)
        other->setControlObject(nullptr);
    // If another object was the controller, its release above has normally cleared this link
    // already. What remains is a connection that controls the object directly, and it is released
    // only if it really names this object.
    if (GameConnection* connection = object->getControllingClient())
        if (connection->getControlObject() == object)
            connection->setControlObject(nullptr);
    mControlObject = object;
    object->setControllingObject(this);
    object->setControllingClient(getControllingClient());
}

void Player::setControllingClient(GameConnection* connection)
{
    Parent::setControllingClient(connection);
    // The controlled object has to answer to the same client as the player, and a null connection
    // is passed on too. If the controlled object controls something itself, the change travels
    // down the chain.
    if (ShapeBase* control = mControlObject.getPointer())
        control->setControllingClient(connection);
}

void Player::scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query)
{
    ShapeBase* control = mControlObject.getPointer();
    // A player steering something other than its mount sees the world from there, so the scope is
    // collected from that object. Controlling the mount itself falls through to the ordinary
    // query.
    if (control && control != getMountObject())
    {
        // A query made from the controlled object may not reach the player or its mount, so both
        // are put in scope explicitly and the client keeps their ghosts.
        connection->markInScope(this);
        if (SceneObject* mount = getMountObject())
            connection->markInScope(mount);
        control->scopeObjectsForConnection(connection, query);
        return;
    }
    // The shape's own query, seen from the player's eye.
    Parent::scopeObjectsForConnection(connection, query);
}

// ---- Player: collision shape ------------------------------------------------------------

void Player::collectConvexes(const Box3F& box, Convex* convex)
{
    // Only when the query reaches the box in object space.
    if (mShapeInstance && boxesOverlap(worldBoxToObjectSpace(*this, box), getObjBox()))
        collectObjectBoxConvex(*this, mConvexList, box, convex);
}

// The context, box and sphere arguments are ignored: the whole box is added and the answer is true
// whatever the query, which leaves clipping to the list.
bool Player::addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&)
{
    // Every query gets the upright box, decal clipping too: a decal's
    // clipping mask decides whether players receive it.
    MatrixF matrix(true);
    matrix.setPosition(getPosition());
    list->setTransform(&matrix, Point3F(1.0f, 1.0f, 1.0f));
    list->setCurrentObject(this);
    list->addBox(getObjBox());
    return true;
}

// The segment is cut against the box one axis at a time. Each axis yields the fractions of the
// segment at which it enters and leaves that pair of planes, and the box is hit when the latest
// entry is not after the earliest exit. Both points must be in object space, since they are
// compared with the object box.
bool Player::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    const Box3F& box = getObjBox();
    float entry = 0.0f;
    float exit = 1.0f;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    const float lo[3] = {box.minExtents.x, box.minExtents.y, box.minExtents.z};
    const float hi[3] = {box.maxExtents.x, box.maxExtents.y, box.maxExtents.z};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        float in = 0.0f;
        float out = 1.0f;
        if (s[i] < e[i])
        {
            if (s[i] > hi[i] || e[i] < lo[i])
                return false;
            // With the box from -0.5 to 0.5 and a segment from -2.5 to 1.5, d is 4, so the entry
            // is 2 / 4 = 0.5 and the exit is 3 / 4 = 0.75.
            const float d = e[i] - s[i];
            in = s[i] < lo[i] ? (lo[i] - s[i]) / d : 0.0f;
            out = e[i] > hi[i] ? (hi[i] - s[i]) / d : 1.0f;
        }
        else
        {
            // This branch also takes an axis along which the segment does not move. The test
            // rejects it when it lies outside the box, and when it lies inside neither division
            // below is reached, so d being zero does no harm.
            if (e[i] > hi[i] || s[i] < lo[i])
                return false;
            const float d = e[i] - s[i];
            in = s[i] > hi[i] ? (hi[i] - s[i]) / d : 0.0f;
            out = e[i] < lo[i] ? (lo[i] - s[i]) / d : 1.0f;
        }
        entry = std::max(entry, in);
        exit = std::min(exit, out);
    }
    // Each axis may overlap on its own without a common stretch. Entering x at 0.6 after leaving y
    // at 0.4 means the segment passes a corner.
    if (entry > exit)
        return false;
    // A caller that needs just yes or no may pass null.
    if (!info)
        return true;
    // The normal is the reversed ray direction turned into world space, not the normal of the face
    // that was hit. A segment of almost no length is left unnormalised to avoid dividing by nearly
    // zero.
    VectorF normal = start - end;
    if (normal.length() > 0.0001f)
        normal.normalize();
    getTransform().mulV(normal);
    info->normal = normal;
    // When the segment starts inside the box, the entry is still 0, so the hit point is the start
    // itself.
    info->t = entry;
    info->object = this;
    info->point = start + (end - start) * entry;
    info->material = nullptr;
    return true;
}

// ---- Player: placement and velocity ---------------------------------------------------------

void Player::setPosition(const Point3F& position, const Point3F& rotation)
{
    // On a mount the position argument has no effect: the place comes from the mount node, and
    // rotation.z is a turn relative to it. Only the yaw goes into the matrix; the full rotation is
    // kept in mRot.
    MatrixF matrix;
    if (SceneObject* mount = getMountObject())
    {
        MatrixF base;
        mount->computeMountTransform(getMountNode(), getMountTransform(), &base);
        matrix.mul(base, yawMatrix(rotation.z));
    }
    else
    {
        matrix = yawMatrix(rotation.z);
        matrix.setPosition(position);
    }
    // This must be the SceneObject version. Player::setTransform calls setPosition, so calling it
    // from here would recurse without end. No dirty bit is set either; callers on the server mark
    // the move themselves.
    SceneObject::setTransform(matrix);
    mRot = rotation;
}

void Player::setRenderPosition(const Point3F& position, const Point3F& rotation, float dt)
{
    MatrixF matrix;
    if (SceneObject* mount = getMountObject())
    {
        MatrixF base;
        // The mount is evaluated at the same fraction of the tick as the rider, so the two do not
        // drift apart between ticks. mRot is left alone, as this affects drawing only.
        mount->computeRenderMountTransform(dt, getMountNode(), getMountTransform(), &base);
        matrix.mul(base, yawMatrix(rotation.z));
    }
    else
    {
        matrix = yawMatrix(rotation.z);
        matrix.setPosition(position);
    }
    setRenderTransform(matrix);
}

void Player::setTransform(const MatrixF& transform)
{
    // Column 1 is the forward axis. The body can only turn about the vertical, so pitch and roll
    // of the given matrix are dropped. Forward (0, 1, 0) gives a yaw of 0 and forward (1, 0, 0)
    // gives half of pi.
    const Point3F forward = transform.getColumn3F(1);
    const float yaw = -std::atan2(-forward.x, forward.y);
    setPosition(transform.getPosition(), Point3F(0.0f, 0.0f, yaw));
    // NoWarpBit makes packUpdate write a false warp flag, so ghosts jump to the new place instead
    // of gliding there.
    markDirtyBits(std::uint32_t(MoveBit) | NoWarpBit);
}

void Player::setVelocity(const Point3F& velocity)
{
    // A velocity that is not a number would spread into the transform.
    mVelocity = std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z)
                    ? velocity
                    : Point3F(0.0f, 0.0f, 0.0f);
    markDirtyBits(MoveBit);
}

// The point of contact is ignored: the body does not tumble, so an impulse changes nothing but the
// velocity.
void Player::applyImpulse(const Point3F&, const VectorF& impulse)
{
    VectorF dv = impulse / mMass;
    if (!isNearlyZero(dv))
    {
        const float length = dv.length();
        // Scaling keeps the direction. With a mass of 9 an impulse of 2700 gives a change of 300,
        // which is cut to the default limit of 200.
        if (length > smMaxImpulseVelocity)
            dv *= smMaxImpulseVelocity / length;
    }
    setVelocity(mVelocity + dv);
}

Point3F Player::getLinearMomentum() const
{
    return mVelocity * mMass;
}

void Player::setLinearMomentum(const Point3F& momentum)
{
    setVelocity(momentum / mMass);
}

// Only the length of the displacement matters. It is turned into the time the current velocity
// needs to cover it, and an ordinary collision move of that duration is run. A length of 0.1 at
// speed 5 becomes 0.02 seconds.
bool Player::applyDisplacement(const Point3F& displacement)
{
    const float speed = mVelocity.length();
    // This test guards the division below as well as the nesting depth. In either case the player
    // is stopped and the caller learns that it did not yield.
    if (speed < kMinDisplacementSpeed || gDisplacementDepth > kMaxDisplacementDepth)
    {
        mVelocity = Point3F(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float dt = displacement.length() / speed;
    ++gDisplacementDepth;
    const bool result = updatePosition(dt);
    --gDisplacementDepth;
    // The move happened outside the normal tick, so the interpolation is restarted at the new
    // place; a remaining step would draw the player partly back at the old one.
    mDelta.position = getPosition();
    mDelta.positionStep = Point3F(0.0f, 0.0f, 0.0f);
    return result;
}

void Player::onUnmount(SceneObject* mountParent, std::int32_t node)
{
    dismount(mountParent, node);
}

void Player::dismount(SceneObject* from, std::int32_t node)
{
    // While mounted, mRot.z is relative to the mount. The world yaw is therefore read back from
    // the transform instead.
    const Point3F forward = getTransform().getColumn3F(1);
    setPosition(getPosition(), Point3F(0.0f, 0.0f, -std::atan2(-forward.x, forward.y)));
    // The rest is what every shape does on leaving its mount: the deletion
    // notice, the tick order, the mount bit and the datablock's callback.
    ShapeBase::onUnmount(from, node);
}

// ---- Player: ticks ------------------------------------------------------------------------

void Player::processTick(const Move* move)
{
    // Both local moves live at function scope because move may point to either of them until the
    // parent's processTick has returned.
    Move aiMove;
    if (!move && isServerObject() && getAIMove(&aiMove))
        move = &aiMove;

    Move own;
    if (ShapeBase* control = mControlObject.getPointer())
    {
        if (!move)
            control->processTick(nullptr);
        else
        {
            // While controlling something the player itself receives a neutral move, so steering
            // does not turn its own body. Free look is the exception: its three angles are kept,
            // so the player can still look around.
            own = DefaultMove;
            if (move->freeLook)
            {
                own.yaw = move->yaw;
                own.pitch = move->pitch;
                own.roll = move->roll;
                own.freeLook = true;
            }
            control->processTick(&DefaultMove);
            move = &own;
        }
    }

    Parent::processTick(move);

    // A running warp is applied after the normal tick, one equal share per tick, until the counter
    // set by unpackUpdate reaches zero.
    if (mDelta.warpTicks > 0)
    {
        --mDelta.warpTicks;
        mDelta.position = getPosition() + mDelta.warpOffset;
        mDelta.rotation += mDelta.warpRotationOffset;
        mDelta.rotation.z = wrapAngle(mDelta.rotation.z);
        setPosition(mDelta.position, mDelta.rotation);
        // The step points backwards because interpolation runs from delta 1, the state before the
        // tick, down to 0, the state after it. Using the negated offset instead of the difference
        // of wrapped angles keeps a turn across pi short: 3.1 plus 0.1 wraps to about -3.083, and
        // stepping back by 0.1 is again the direction of 3.1.
        mDelta.positionStep = -mDelta.warpOffset;
        mDelta.rotationStep = -mDelta.warpRotationOffset;
    }
}

void Player::interpolateTick(float delta)
{
    if (ShapeBase* control = mControlObject.getPointer())
        control->interpolateTick(delta);
    // At delta 1 this is the state at the start of the tick and at 0 the state at its end. With a
    // position of 10 and a step of -2, a delta of 0.25 draws the player at 9.5.
    const Point3F position = mDelta.position + mDelta.positionStep * delta;
    const Point3F rotation = mDelta.rotation + mDelta.rotationStep * delta;
    setRenderPosition(position, rotation, delta);
    // The fraction is remembered for computeRenderEyeTransform and for unpackUpdate, which needs
    // to know where the player is being drawn right now.
    mDelta.dt = delta;
}

void Player::advanceTime(float seconds)
{
    Parent::advanceTime(seconds);
    // The render eye reads node transforms without animating them, so on the client the nodes of
    // the locally controlled player have to be brought up to date here.
    if (isClientObject() && getControllingClient() && mShapeInstance)
        mShapeInstance->animateNodeSubtrees();
}

// Integrates one tick of forces into the velocity; updatePosition moves the body afterwards.
// Without a move the last one stays in mLastMove, which packUpdate sends to the ghosts.
void Player::updateMove(const Move* move)
{
    if (move)
        mLastMove = *move;
    mVelocity += mAppliedForce * (1.0f / mMass) * kTickSec;
    // With a gravity modifier of 1 this takes 20 * 0.032 = 0.64 off the vertical speed in a tick.
    mVelocity.z -= mGravityMod * -kPlayerGravity * kTickSec;
    if (mBuoyancy != 0.0f && (mBuoyancy > 1.0f || !isNearlyZero(mVelocity)))
    {
        // The gravity constant is negative, so force is negative and subtracting it lifts the
        // body. A buoyancy of 1 gives back the 0.64 that gravity has just taken, and more than 1
        // makes the player rise.
        float force = mBuoyancy * kPlayerGravity * mGravityMod * kTickSec;
        // When the body would be above the surface two ticks from now, a tenth of the lift is
        // applied, so it does not shoot out of the liquid.
        if (getPosition().z + mVelocity.z * kTickSec * 2.0f > mLiquidHeight)
            force *= 0.1f;
        mVelocity.z -= force;
    }
    // Drag comes last and acts on the velocity after all forces. A drag of 0.3 removes 0.3 *
    // 0.032, just under one percent, per tick.
    mVelocity -= mVelocity * mDrag * kTickSec;
    // Drag alone approaches zero without reaching it. Snapping to zero lets updatePosition skip
    // the collision move for a resting player.
    if (isNearlyZero(mVelocity))
        mVelocity = Point3F(0.0f, 0.0f, 0.0f);
}

bool Player::updatePosition(float dt)
{
    const Point3F start = getPosition();
    // A mounted player is carried along: it takes over the mount's velocity and does no collision
    // of its own. The zero position is a placeholder that setPosition ignores on a mount.
    if (SceneObject* mount = getMountObject())
    {
        mVelocity = mount->getVelocity();
        setPosition(Point3F(0.0f, 0.0f, 0.0f), mRot);
        markDirtyBits(MoveBit);
        return true;
    }

    Point3F newPosition = start;
    SceneObject* stoppedBy = nullptr;
    if (!isNearlyZero(mVelocity))
        newPosition = collisionMove(dt, &stoppedBy);
    // The collision is queued here and reported by notifyCollision below, once the new position is
    // in place. The velocity is relative to the other object and is the one left after the
    // deflection.
    if (stoppedBy && isServerObject())
        queueCollision(stoppedBy, mVelocity - stoppedBy->getVelocity());

    if (isClientObject())
    {
        mDelta.position = newPosition;
        // The step leads from the new position back to the old one, so the first frame after the
        // tick is drawn where the last one ended.
        mDelta.positionStep = start - newPosition;
        mDelta.dt = 1.0f;
    }
    setPosition(newPosition, mRot);
    markDirtyBits(MoveBit);
    // This comes after setPosition because it has to see the place the player has moved to.
    updateContainer();

    if (isServerObject())
    {
        // Collision callbacks can run script that deletes the player. The guarded pointer becomes
        // null in that case, and no member may be touched after it.
        SimObjectPtr<Player> self(this);
        notifyCollision();
        if (self)
            checkMissionArea();
    }
    return true;
}

void Player::checkMissionArea()
{
    const MissionArea* area = MissionArea::getServerObject();
    if (!area || !mPlayerData)
        return;
    // Height plays no part and the borders count as inside: with a corner at -10 and an extent of
    // 20, both -10 and 10 are within.
    const RectI& rect = area->getArea();
    const Point3F position = getPosition();
    const bool inside =
        float(rect.point.x) <= position.x && position.x <= float(rect.point.x + rect.extent.x) &&
        float(rect.point.y) <= position.y && position.y <= float(rect.point.y + rect.extent.y);
    // The stored flag turns the position test into a single event per crossing. It is changed
    // before the callback, which may move or delete the player, and nothing is read after it.
    if (inside && !mInMissionArea)
    {
        mInMissionArea = true;
        mPlayerData->onEnterMissionArea(this);
    }
    else if (!inside && mInMissionArea)
    {
        mInMissionArea = false;
        mPlayerData->onLeaveMissionArea(this);
    }
}

// Moves the box for t seconds in passes: go as far as possible, then step up or slide along what
// was hit, and continue with the time left. It changes mVelocity but not the transform; the result
// is returned for updatePosition to apply. stoppedBy is written on a deflection and otherwise left
// alone, so it ends up naming the last surface that deflected the player.
Point3F Player::collisionMove(float t, SceneObject** stoppedBy)
{
    PlayerMoveLists& lists = moveLists();
    const Point3F start = getPosition();
    Point3F position = start;
    float maxStep = mPlayerData->maxStepHeight;
    lists.moveCollisions.clear();
    lists.zoneCollisions.clear();
    VectorF firstNormal(0.0f, 0.0f, 0.0f);
    const Point3F boxSize = mScaledBox.getExtents();
    // Obstacles are taken from the convex's working list and not searched in the scene, so the
    // list must already cover the area of the move.
    WorkingListEntry& working = mConvex.getWorkingList();
    std::int32_t pass = 0;

    while (pass < kMoveRetries)
    {
        // A deflection or a zone can use up the velocity, and then there is nothing left to move.
        if (mVelocity.lenSquared() == 0.0f)
            break;
        const Point3F end = position + mVelocity * t;
        const Point3F distance = end - position;

        // Shortcut for the common free move. If the distance is smaller than the box on each axis,
        // the start and end boxes overlap and testing the end box is enough. A longer move could
        // leap over something in between, so it goes straight to the sweep.
        if (std::fabs(distance.x) < boxSize.x && std::fabs(distance.y) < boxSize.y &&
            std::fabs(distance.z) < boxSize.z)
        {
            const Box3F endBox(mScaledBox.minExtents + end, mScaledBox.maxExtents + end);
            EarlyOutPolyList& early = lists.earlyOut;
            early.clear();
            early.clearClipPlanes();
            addBoxClipPlanes(early, endBox);
            // One polygon inside the end box is enough to reject the shortcut, so the search stops
            // there. Zones are included, so a player touching one takes the full path, where the
            // zone's modifier is applied.
            for (WorkingListEntry* e = working.wLink.mNext; e != &working && early.isEmpty();
                 e = e->wLink.mNext)
            {
                Convex* other = e->mConvex;
                if ((other->getObject()->getTypeMask() & kPlayerCollisionMask) &&
                    boxesOverlap(other->getOwnerWorldBox(), endBox))
                    other->getPolyList(&early);
            }
            if (early.isEmpty())
            {
                position = end;
                break;
            }
        }

        const Box3F here(mScaledBox.minExtents + position, mScaledBox.maxExtents + position);
        buildBoxPolyhedron(here, lists.polyhedron);
        const Point3F sweep = mVelocity * t;
        // The query box covers the start box and the sweep, plus a margin on the leading side. For
        // a sweep of 0.5 along x the maximum grows by 0.6 and the minimum stays; for a sweep of
        // 0.05 the maximum grows by 0.15 and the minimum moves out by 0.05.
        Box3F query = here;
        query.minExtents = Point3F(std::min(here.minExtents.x, here.minExtents.x + sweep.x - kBoxMargin),
                                   std::min(here.minExtents.y, here.minExtents.y + sweep.y - kBoxMargin),
                                   std::min(here.minExtents.z, here.minExtents.z + sweep.z - kBoxMargin));
        query.maxExtents = Point3F(std::max(here.maxExtents.x, here.maxExtents.x + sweep.x + kBoxMargin),
                                   std::max(here.maxExtents.y, here.maxExtents.y + sweep.y + kBoxMargin),
                                   std::max(here.maxExtents.z, here.maxExtents.z + sweep.z + kBoxMargin));

        lists.moveCollisions.clear();
        // Contact times are fractions of this pass's move, so 2 means that nothing was hit. The
        // lists are reset in each pass because the box and the velocity have changed.
        lists.moveCollisions.setTime(2.0f);
        lists.zoneCollisions.clear();
        lists.zoneCollisions.setTime(2.0f);
        (void)lists.moveList.extrude(lists.polyhedron, end - position);
        lists.moveList.setVelocity(mVelocity);
        lists.moveList.setContactList(&lists.moveCollisions);
        (void)lists.zoneList.extrude(lists.polyhedron, end - position);
        lists.zoneList.setVelocity(mVelocity);
        lists.zoneList.setContactList(&lists.zoneCollisions);
        for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        {
            Convex* other = e->mConvex;
            const std::uint32_t mask = other->getObject()->getTypeMask();
            if (!(mask & kPlayerCollisionMask) || !boxesOverlap(other->getOwnerWorldBox(), query))
                continue;
            // Zones go to their own list so that they cannot shorten the move.
            if (mask & PhysicalZoneObjectType)
                other->getPolyList(&lists.zoneList);
            else
                other->getPolyList(&lists.moveList);
        }
        // An active zone scales the velocity itself, so its effect remains after this move is
        // over.
        for (std::int32_t i = 0; i < lists.zoneCollisions.count; ++i)
            if (auto* zone = dynamic_cast<PhysicalZone*>(lists.zoneCollisions.contacts[i].object))
                if (zone->isActive())
                    mVelocity *= zone->getVelocityMod();

        ContactList& collisions = lists.moveCollisions;
        // No contact, or one at or beyond the end of the move: the rest of the path is free.
        if (collisions.count == 0 || collisions.time >= 1.0f)
        {
            position = end;
            break;
        }

        // Converts the fraction into seconds. A contact at 0.5 of a 0.032 second move gives 0.016
        // seconds of travel.
        const float s = std::min(collisions.time, 1.0f) * t;
        position += mVelocity * s;
        // The box is set back by 0.01 units along its path so that the next pass does not start in
        // contact. The smaller of the two times is used, so it does not retreat behind the place
        // where this pass began. At speed 5 the set-back is 0.002 seconds.
        const float speed = mVelocity.length();
        if (speed > 0.0f)
            position -= mVelocity * std::min(s, kCollisionBackOff / speed);
        t -= s;

        // Stepping is tried when what was hit ends below step height and at least one contact is
        // steep enough to be a wall. Gentle slopes are left to the deflection below.
        if (collisions.topZ < position.z + mPlayerData->maxStepHeight * getScale().z)
        {
            bool wall = false;
            for (std::int32_t i = 0; i < collisions.count && !wall; ++i)
                wall = std::fabs(collisions.contacts[i].normal.z) < kVerticalStepDot;
            if (wall && step(&position, &maxStep, t))
            {
                // After a step the velocity is unchanged and the remaining time is used from the
                // raised position. The pass still counts, so a chain of steps cannot loop forever.
                ++pass;
                continue;
            }
        }

        // Several polygons can be hit at the same moment. The one with the greatest faceDot
        // decides the deflection, and the first wins a tie. The list is not empty here, because
        // that case has already left the loop.
        const Contact* picked = &collisions.contacts[0];
        for (std::int32_t i = 1; i < collisions.count; ++i)
            if (collisions.contacts[i].faceDot > picked->faceDot)
                picked = &collisions.contacts[i];
        *stoppedBy = picked->object;

        // bd is the speed into the surface. Adding it along the normal cancels that part and the
        // small extra leaves the player moving away slightly. Velocity (3, 0, -2) against a floor
        // with normal (0, 0, 1) gives bd = 2 and a result of (3, 0, 0.01).
        const float bd = -mDot(mVelocity, picked->normal);
        const VectorF deflection = picked->normal * (bd + kNormalElasticity);
        mVelocity += deflection;
        if (pass == 0)
            firstNormal = picked->normal;
        else if (pass == 1 && mDot(firstNormal, deflection) < 0.0f &&
                 mDot(firstNormal, picked->normal) < 0.0f)
        {
            // The second surface pushes the player back into the first, as in a sharp corner.
            // Deflecting in turn would bounce between the two, so the velocity is turned along the
            // line where they meet, keeping its speed. If the first pass was a step, firstNormal
            // is still zero and this branch is not entered.
            VectorF crease = mCross(picked->normal, firstNormal);
            const float length = crease.length();
            // Exactly opposite normals have no common line; the cross product is zero and the
            // deflected velocity stays as it is.
            if (length != 0.0f)
            {
                if (mDot(crease, mVelocity) < 0.0f)
                    crease = -crease;
                mVelocity = crease * (mVelocity.length() / length);
            }
        }
        ++pass;
    }

    // Leaving the loop by a break keeps pass below the limit, so equality means the move was not
    // resolved. The player then stays where it began, which is preferred to a position that was
    // not fully tested, while stoppedBy still reports the obstacle.
    if (pass == kMoveRetries)
    {
        position = start;
        mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    }
    return position;
}

// Tries to lift the player onto what blocks it. It looks at the place the remaining move would
// reach, finds the highest static geometry there and raises position by that amount. Only the
// height changes; the next pass of collisionMove does the horizontal part.
bool Player::step(Point3F* position, float* maxStep, float t)
{
    PlayerMoveLists& lists = moveLists();
    const Point3F at = *position + mVelocity * t;
    Box3F box(getObjBox().minExtents + at, getObjBox().maxExtents + at);
    // The box covers the whole body plus the step height. A low ceiling at the target therefore
    // shows up as a vertex that is too high, and the step is refused.
    box.maxExtents.z += mPlayerData->maxStepHeight * getScale().z + kStepClearance;

    ClippedPolyList& list = lists.stepList;
    list.clear();
    list.clearClipPlanes();
    addBoxClipPlanes(list, box);
    WorkingListEntry& working = mConvex.getWorkingList();
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
    {
        Convex* other = e->mConvex;
        SceneObject* object = other->getObject();
        // Only static objects can be stepped on, so a player does not climb other players or
        // vehicles that merely block it.
        if (!(object->getTypeMask() & StaticObjectType) || !boxesOverlap(other->getOwnerWorldBox(), box))
            continue;
        if (auto* plain = dynamic_cast<TSStatic*>(object); plain && !plain->allowPlayerStep())
            continue;
        other->getPolyList(&list);
    }
    // Starting just below the current height means that an empty list gives no rise, and the
    // function returns false.
    float height = position->z - kStepClearance;
    for (const MaskedVertex& vertex : list.mVertexList)
        height = std::max(height, vertex.point.z + kStepClearance);
    // With the feet at 0 and a vertex at 0.3 the height becomes 0.31. Under a budget of 0.5 the
    // step succeeds and leaves 0.19 for the rest of this move, so a flight of small steps cannot
    // be climbed at once.
    const float rise = height - position->z;
    if (height > position->z && rise < *maxStep)
    {
        position->z = height;
        *maxStep -= rise;
        return true;
    }
    return false;
}

// ---- Player: network ------------------------------------------------------------------------

std::uint32_t Player::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The order of writes from here on has to match unpackUpdate bit for bit. The returned mask is
    // the parent's, as the player adds nothing to be sent again.
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // The controlling client gets its player at full precision through writePacketData, so the
    // coarse ghost data is left out for it. The initial update is the exception and carries the
    // data for everyone.
    const bool controlledHere = connection && getControllingClient() &&
                                static_cast<NetConnection*>(getControllingClient()) == connection &&
                                !(mask & InitialUpdateBit);
    if (stream->writeFlag(controlledHere))
        return retMask;
    if (!stream->writeFlag(mask & MoveBit))
        return retMask;
    stream->writeCompressedPoint(getPosition(), 0.001f);
    const float speed = mVelocity.length();
    if (stream->writeFlag(speed > 0.02f))
    {
        stream->writeNormalVector(mVelocity / speed, 10);
        // Speed is sent in steps of 1/32 in 13 bits. Speed 10 becomes 320 and is read back as 10;
        // the cap of 8191 stands for just under 256 and keeps larger values from wrapping round.
        stream->writeInt(std::int32_t(std::min(speed * 32.0f, 8191.0f)), 13);
    }
    // A full turn maps to 127 steps of about 0.05 radians. A yaw of 1.571 gives 31.75, is sent as
    // 31 and arrives as about 1.534.
    stream->writeInt(std::int32_t(mRot.z / kTwoPi * 127.0f), 7);
    // The fallbacks for a missing datablock are repeated in unpackUpdate and must stay equal,
    // because the head angles are sent as fractions of these limits.
    const float maxLook = mPlayerData ? mPlayerData->maxLookAngle : 1.4f;
    const float maxFreelook = mPlayerData ? mPlayerData->maxFreelookAngle : 3.0f;
    stream->writeSignedFloat(mHead.x / maxLook, 6);
    stream->writeSignedFloat(mHead.z / maxFreelook, 6);
    mLastMove.writeDelta(stream, nullptr);
    // The flag is inverted: true allows the ghost to glide to the new position, false demands a
    // jump.
    stream->writeFlag(!(mask & NoWarpBit));
    return retMask;
}

void Player::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // Mirrors the two early exits in packUpdate. The second flag is read only if the first is
    // false, which is also the only case in which it was written.
    if (stream->readFlag() || !stream->readFlag())
        return;
    Point3F position;
    stream->readCompressedPoint(&position, 0.001f);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        position = getPosition();
    // The old speed has to be taken before the velocity is overwritten; the warp computation below
    // compares the two.
    const float oldSpeed = mVelocity.length();
    if (stream->readFlag())
    {
        Point3F direction;
        stream->readNormalVector(&direction, 10);
        mVelocity = direction * (float(stream->readInt(13) & 0x1FFF) * 0.03125f);
    }
    else
        mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    const Point3F rotation(0.0f, 0.0f, float(stream->readInt(7) & 0x7F) / 127.0f * kTwoPi);
    const float maxLook = mPlayerData ? mPlayerData->maxLookAngle : 1.4f;
    const float maxFreelook = mPlayerData ? mPlayerData->maxFreelookAngle : 3.0f;
    // Six bits give 0 to 63, mapped to -1 to 1 and then scaled by the limit: 0 is the lowest angle
    // and 63 the highest.
    mHead.x = (float(stream->readInt(6) & 0x3F) * 2.0f / 63.0f - 1.0f) * maxLook;
    mHead.z = (float(stream->readInt(6) & 0x3F) * 2.0f / 63.0f - 1.0f) * maxFreelook;
    bool ok = true;
    mLastMove.readDelta(stream, nullptr, &ok);
    if (!ok)
        mLastMove = DefaultMove;
    mDelta.headRotation = mHead;
    mDelta.headStep = Point3F(0.0f, 0.0f, 0.0f);

    // The flag is read before the second condition is tested, so its bit leaves the stream even
    // when the ghost is not yet added. Reversing the two would shift everything that follows.
    if (stream->readFlag() && isProperlyAdded())
    {
        // The gap is measured from the tick position, not from the drawn one, because processTick
        // adds the shares to the tick state.
        mDelta.warpOffset = position - mDelta.position;
        mDelta.warpTicks = computeWarpTicks(mDelta.warpOffset.length(), mVelocity.length(), oldSpeed,
                                            smMinWarpTicks, smMaxWarpTicks);
        if (mDelta.warpTicks > 0)
        {
            // The gap is split into equal shares: 0.9 units over three ticks is 0.3 per tick.
            mDelta.warpOffset /= float(mDelta.warpTicks);
            mDelta.warpRotationOffset = rotation - mDelta.rotation;
            // The received yaw lies between 0 and a full turn while the local one may be negative,
            // so the difference is wrapped to turn the short way. From 0.1 to 5.8 this gives about
            // -0.583 instead of 5.7. Tiny differences are dropped.
            const float z = mDelta.warpRotationOffset.z;
            mDelta.warpRotationOffset.z = std::fabs(z) < 0.001f ? 0.0f : wrapAngle(z);
            mDelta.warpRotationOffset /= float(mDelta.warpTicks);
        }
        else
        {
            if (mDelta.dt != 0.0f)
            {
                // The state jumps to the new position at once, but drawing must not. The step is
                // chosen so that position plus step times dt equals the place drawn now, and the
                // rest of the tick glides to the new one.
                const Point3F cp = mDelta.position + mDelta.positionStep * mDelta.dt;
                mDelta.positionStep = (cp - position) / mDelta.dt;
                mDelta.rotationStep.z = wrapAngle(mRot.z - rotation.z) / mDelta.dt;
            }
            else
            {
                // At dt zero the drawn state is already the end of the tick. There is no time left
                // to glide in, and the division above would fail.
                mDelta.positionStep = Point3F(0.0f, 0.0f, 0.0f);
                mDelta.rotationStep = Point3F(0.0f, 0.0f, 0.0f);
            }
            mDelta.position = position;
            mDelta.rotation = rotation;
            setPosition(position, rotation);
        }
    }
    else
    {
        mDelta.position = position;
        mDelta.rotation = rotation;
        mDelta.positionStep = Point3F(0.0f, 0.0f, 0.0f);
        mDelta.rotationStep = Point3F(0.0f, 0.0f, 0.0f);
        // A jump also cancels a warp that is still running; its remaining shares would carry the
        // player away from the new position.
        mDelta.warpTicks = 0;
        mDelta.dt = 0.0f;
        setPosition(position, rotation);
    }
}

// Exact state for the client that controls this player, in uncompressed floats so that its
// prediction continues from the same values as the server. readPacketData reads it in the same
// order.
void Player::writePacketData(GameConnection* connection, BitStream* stream)
{
    Parent::writePacketData(connection, stream);
    // A mounted player sends neither position nor velocity, since both follow from the mount.
    if (stream->writeFlag(!getMountObject()))
    {
        const Point3F position = getPosition();
        for (float value : {position.x, position.y, position.z, mVelocity.x, mVelocity.y, mVelocity.z})
            stream->write(value);
        // Later compressed points in the packet are relative to this one, so the reader has to set
        // it at the same place in the stream.
        stream->setCompressionPoint(position);
    }
    stream->write(mHead.x);
    stream->write(mHead.z);
    stream->write(mRot.z);
    ShapeBase* control = mControlObject.getPointer();
    // -1 means that nothing is controlled or that the connection has no ghost of the object. The
    // reader then releases its control object.
    std::int32_t index = -1;
    if (control && connection)
        index = connection->isGhostingActive() ? connection->getGhostIndexOf(control)
                                               : std::int32_t(control->getNetIndex());
    if (stream->writeFlag(index != -1))
    {
        stream->writeInt(index, 18);
        // The controlled object's own packet data is nested here and can itself contain a further
        // one. An index other than -1 implies that control is not null.
        control->writePacketData(connection, stream);
    }
}

void Player::readPacketData(GameConnection* connection, BitStream* stream)
{
    Parent::readPacketData(connection, stream);
    // Starts from the known tick position, which is what a mounted player keeps, as its packet
    // holds no position.
    Point3F position = mDelta.position;
    auto readFinite = [&](float fallback)
    {
        // A value that is not finite is replaced by the fallback: the present value for positions
        // and angles, zero for velocities.
        float value = fallback;
        return stream->readFinite(&value) ? value : fallback;
    };
    if (stream->readFlag())
    {
        position.x = readFinite(position.x);
        position.y = readFinite(position.y);
        position.z = readFinite(position.z);
        mVelocity.x = readFinite(0.0f);
        mVelocity.y = readFinite(0.0f);
        mVelocity.z = readFinite(0.0f);
        stream->setCompressionPoint(position);
        mDelta.position = position;
    }
    mHead.x = readFinite(mHead.x);
    mHead.z = readFinite(mHead.z);
    const float yaw = readFinite(mRot.z);
    // setPosition and not setTransform, because data received from the server must not mark the
    // object dirty again.
    setPosition(position, Point3F(0.0f, 0.0f, yaw));
    mDelta.headRotation = mHead;
    mDelta.rotation = Point3F(0.0f, 0.0f, yaw);
    if (stream->readFlag())
    {
        const std::int32_t index = stream->readInt(18) & 0x3FFFF;
        // The lookup result is also null for a ghost that is not a ShapeBase, so an index to the
        // wrong kind of object ends in the same error as an unknown one.
        auto* control = connection ? dynamic_cast<ShapeBase*>(connection->localGhostAt(index)) : nullptr;
        if (!control)
        {
            // Its packet data follows and cannot be read without it.
            NetConnection::setLastErrorText("Invalid packet. (unknown control object of a player)");
            return;
        }
        // Control is taken before the nested data is read, so the object already has its
        // controller and client when its state arrives.
        setControlObject(control);
        control->readPacketData(connection, stream);
    }
    else
        setControlObject(nullptr);
}

// ---- Player: eye and camera ------------------------------------------------------------------

void Player::computeEyeTransform(MatrixF* out, bool)
{
    // On the server nothing else in this class brings the nodes up to date, so it is done on
    // demand before the eye node is read.
    if (isServerObject() && mShapeInstance)
        mShapeInstance->animateNodeSubtrees();
    MatrixF pitch(Point3F(mHead.x, 0.0f, 0.0f));
    // The middle of the box serves as the eye when the shape has no eye node or the index lies
    // outside the node list.
    Point3F eye = getObjBox().getCenter();
    if (mShapeData && mShapeData->eyeNode != -1 && mShapeInstance &&
        std::size_t(mShapeData->eyeNode) < mShapeInstance->getNodeTransforms().size())
        eye = mShapeInstance->getNodeTransforms()[std::size_t(mShapeData->eyeNode)].getPosition();
    const Point3F& scale = getScale();
    // Only the node's position is used, so an animation can move the eye but not tilt the view.
    // Node positions are unscaled and the object's scale is applied here.
    pitch.setPosition(Point3F(eye.x * scale.x, eye.y * scale.y, eye.z * scale.z));
    out->mul(getTransform(), pitch);
}

void Player::computeRenderEyeTransform(MatrixF* out, bool)
{
    // Works like computeEyeTransform, but with the head angle interpolated to the current frame
    // and the render transform as its base. interpolateTick must have run for this frame.
    MatrixF pitch(Point3F(mDelta.headRotation.x + mDelta.headStep.x * mDelta.dt, 0.0f, 0.0f));
    Point3F eye = getObjBox().getCenter();
    if (mShapeData && mShapeData->eyeNode != -1 && mShapeInstance &&
        std::size_t(mShapeData->eyeNode) < mShapeInstance->getNodeTransforms().size())
        eye = mShapeInstance->getNodeTransforms()[std::size_t(mShapeData->eyeNode)].getPosition();
    const Point3F& scale = getScale();
    pitch.setPosition(Point3F(eye.x * scale.x, eye.y * scale.y, eye.z * scale.z));
    out->mul(getRenderTransform(), pitch);
}

void Player::getEyeTransform(MatrixF* out)
{
    eyeTransform(false, out);
}

void Player::getRenderEyeTransform(MatrixF* out)
{
    eyeTransform(true, out);
}

void Player::eyeTransform(bool render, MatrixF* out)
{
    if (render)
        computeRenderEyeTransform(out, true);
    else
        computeEyeTransform(out, true);
    // The adjustment below belongs to the first person view; otherwise the plain eye is the
    // answer.
    if (!isFirstPerson())
        return;
    for (std::int32_t i = 0; i < MaxMountedImages; ++i)
    {
        const MountedImage& image = mMountedImageList[i];
        const ShapeBaseImageData* data = image.dataBlock;
        // On the server an image's nodes are usable only if it is animated there, so others are
        // skipped.
        if (!data || !data->useEyeNode || !(data->animateOnServer || isClientObject()))
            continue;
        const std::int32_t shape = shownShapeIndex(i);
        const TSShapeInstance* instance = image.shapeInstance[shape].get();
        const std::int32_t eyeMount = data->eyeMountNode[shape];
        const std::int32_t eye = data->eyeNode[shape];
        if (!instance || eyeMount == -1 || eye == -1)
            continue;
        const std::vector<MatrixF>& nodes = instance->getNodeTransforms();
        if (std::size_t(eyeMount) >= nodes.size() || std::size_t(eye) >= nodes.size())
            continue;
        MatrixF offset(true);
        // Only the distance between the two nodes is taken, not their rotation. It is multiplied
        // on the right and so applies along the axes of the eye, as if the image's mount point
        // were held at the eye.
        offset.setPosition(nodes[std::size_t(eye)].getPosition() -
                           nodes[std::size_t(eyeMount)].getPosition());
        out->mul(offset);
        // The first suitable slot decides; offsets of further images are not added up.
        return;
    }
}

void Player::getMuzzleTransform(std::int32_t slot, MatrixF* out)
{
    muzzleTransform(slot, false, out);
}

void Player::getRenderMuzzleTransform(std::int32_t slot, MatrixF* out)
{
    muzzleTransform(slot, true, out);
}

void Player::muzzleTransform(std::int32_t slot, bool render, MatrixF* out)
{
    // The path checked runs from the image's origin to its retraction point, both taken from the
    // same tick or render state.
    MatrixF retraction;
    MatrixF image;
    if (render)
    {
        getRenderRetractionTransform(slot, &retraction);
        getRenderImageTransform(slot, &image);
    }
    else
    {
        getRetractionTransform(slot, &retraction);
        getImageTransform(slot, &image);
    }
    // A muzzle pushed into a wall is pulled back to the wall.
    constexpr std::uint32_t kBlockingMask = TerrainObjectType | WaterObjectType | StaticShapeObjectType |
                                            PlayerObjectType | VehicleObjectType | PhysicalZoneObjectType;
    const Point3F start = image.getPosition();
    const Point3F end = retraction.getPosition();
    bool blocked = false;
    RayHitInfo hit;
    if (SceneContainer* container = getContainer())
    {
        // The ray starts close to the player and the mask includes players, so its own collision
        // is switched off for the cast. Each suspend must be matched by a resume, so no return may
        // be placed between them.
        suspendCollision();
        blocked = container->castRay(start, end, kBlockingMask, &hit);
        (void)resumeCollision();
    }
    if (blocked)
    {
        *out = retraction;
        out->setPosition(start + (end - start) * hit.t);
        return;
    }
    // The base versions are named explicitly. The virtual functions lead back to this one and
    // would recurse without end.
    if (render)
        ShapeBase::getRenderMuzzleTransform(slot, out);
    else
        ShapeBase::getMuzzleTransform(slot, out);
}

void Player::renderMountedImage(std::int32_t slot, const ShapeRenderState& bundle, SceneRenderState* state)
{
    const MountedImage& image = mMountedImageList[slot];
    ShapeBaseImageData* data = image.dataBlock;
    GFXDevice* device = GFXDevice::get();
    if (!data || !device)
        return;
    const bool shadow = state && state->isShadowPass();
    // A shadow uses the first shape; other passes use the one shownShapeIndex selects for the
    // current view.
    const std::int32_t shape = shadow ? 0 : shownShapeIndex(slot);
    TSShapeInstance* instance = image.shapeInstance[shape].get();
    if (!instance)
        return;
    // Restores the device's transforms when the function is left, so the world matrix set below
    // does not leak into later drawing.
    GFXTransformSaver saver;
    // A shadow is cast from the image's mount, whatever the view.
    MatrixF world(true);
    imageBaseTransform(slot, shape, !shadow && isFirstPerson(), true, true, true, &world);
    device->setWorldMatrix(world);
    instance->updateAnimation(instance->getCurrentDetail());
    instance->drawCurrentDetail(bundle);
}

void Player::prepareRender(SceneRenderState* state)
{
    if (smRenderPlayerCollision)
        TriggerPolyhedron::submitEditorInstance(
            state, RenderDelegate::fromMethod<&Player::renderConvex>(this), false, 0, 0);
    bool renderSelf = true;
    bool renderImages = true;
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (connection && connection->getControlObject() == this && connection->isFirstPerson())
    {
        // In first person the player's own body is left out of the diffuse pass, where it would
        // block the view. Other passes still draw it, so it keeps its shadow, for example.
        renderSelf = smRenderMyPlayer && !state->isDiffusePass();
        renderImages = smRenderMyItems;
    }
    prepareShapeRender(state, renderSelf, renderImages);
}

void Player::renderConvex(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    device->beginDebugEvent(ColorI(255, 0, 255, 255), "Player_renderConvex");
    mConvex.renderWorkingList();
    device->endDebugEvent();
}

void Player::getCameraSetup(float* minDist, float* maxDist, Point3F* offset, MatrixF* rotation)
{
    ShapeBase* control = mControlObject.getPointer();
    // Someone steering the mount they sit on gets the mount's camera, so the view distance suits
    // the mount.
    if (control && control == getMountObject())
    {
        control->getCameraSetup(minDist, maxDist, offset, rotation);
        return;
    }
    // The distances grow with the scale along the forward axis: a player scaled to 2 is viewed
    // from twice as far.
    const float scaleY = getScale().y;
    *minDist = mShapeData ? mShapeData->cameraMinDist * scaleY : 0.0f;
    *maxDist = mShapeData ? mShapeData->cameraMaxDist * scaleY : 0.0f;
    *offset = Point3F(0.0f, 0.0f, 0.0f);
    rotation->identity();
}

// ---- Script methods ------------------------------------------------------------------------

namespace
{
bool playerSetControlObject(Player* player, ShapeBase* object)
{
    player->setControlObject(object);
    // Reports whether an object was given, not whether control was taken. Passing the player
    // itself releases control and still returns true.
    return object != nullptr;
}

std::int32_t playerGetControlObject(Player* player)
{
    GameBase* control = player->getControlObject();
    // Script receives 0 for no object.
    return control ? std::int32_t(control->getId()) : 0;
}

void playerClearControlObject(Player* player)
{
    player->setControlObject(nullptr);
}
} // namespace

ENGINE_SCRIPT_METHOD(
    Player, setControlObject, playerSetControlObject, "virtual bool setControlObject( ShapeBase* obj )",
    "@brief Set the object to be controlled by this player\n\n"
    "It is possible to have the moves sent to the Player object from the GameConnection to be "
    "passed along to another object. This happens, for example when a player is mounted to a "
    "vehicle. The move objects pass through the Player and on to the vehicle.\n"
    "@param obj Object to control with this player\n"
    "@return True if the object is valid, false if not\n");
ENGINE_SCRIPT_METHOD0(Player, getControlObject, playerGetControlObject, "virtual S32 getControlObject()",
                      "@brief Get the current object we are controlling.\n"
                      "@return ID of the ShapeBase object we control, or 0 if not controlling an object.\n");
ENGINE_SCRIPT_METHOD0(Player, clearControlObject, playerClearControlObject,
                      "virtual void clearControlObject()",
                      "@brief Clears the player's current control object.\n\n"
                      "Returns control to the player. This internally calls Player::setControlObject(0).\n");

ENGINE_EXPORT_CREATE(PlayerData);
ENGINE_EXPORT_STATIC_GET_TYPE(PlayerData);
ENGINE_EXPORT_CREATE(Player);
ENGINE_EXPORT_STATIC_GET_TYPE(Player);
