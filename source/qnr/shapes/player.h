// Player: the walking body a client controls. It owns a velocity, a body yaw
// and a head rotation, collides as an upright box, passes its moves on to an
// optional control object and tells scripts when it enters or leaves the
// mission area. PlayerData carries the look and movement limits and the
// collision box. The scene draws the local player even when culling would
// drop it.
#pragma once

#include <cstdint>

#include "collision/boxConvex.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/shapes/shapeBase.h"

class BaseMatInstance;
struct DelegateRenderInst;
class Player;

class PlayerData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<PlayerData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    PlayerData();
    void packData(BitStream* stream) override;
    /// A value that is not finite keeps the field's current value.
    void unpackData(BitStream* stream) override;

    virtual void onEnterMissionArea(Player* obj);
    virtual void onLeaveMissionArea(Player* obj);

    float minLookAngle = -1.4f;
    float maxLookAngle = 1.4f;
    float maxFreelookAngle = 3.0f;
    float maxStepHeight = 1.0f;
    float maxForwardSpeed = 10.0f;
    float maxBackwardSpeed = 10.0f;
    float maxSideSpeed = 10.0f;
    float runSurfaceAngle = 80.0f;
    float horizMaxSpeed = 80.0f;
    float upMaxSpeed = 80.0f;
    /// Width, depth and height of the collision box.
    Point3F boxSize{1.0f, 1.0f, 2.3f};
};

class Player : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<Player> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    /// The $player:: script globals.
    static void consoleInit();

    enum : std::uint32_t
    {
        InitialUpdateBit = 1u << 0,
        MoveBit = 0x800000u,
    };

    struct Interpolation
    {
        float dt = 1.0f;
        Point3F position{0.0f, 0.0f, 100.0f};
        Point3F rotation{0.0f, 0.0f, 0.0f};
        Point3F headRotation{0.0f, 0.0f, 0.0f};
        Point3F positionStep{0.0f, 0.0f, 0.0f};
        Point3F rotationStep{0.0f, 0.0f, 0.0f};
        Point3F headStep{0.0f, 0.0f, 0.0f};
        std::int32_t warpTicks = 0;
        Point3F warpOffset{0.0f, 0.0f, 0.0f};
        Point3F warpRotationOffset{0.0f, 0.0f, 0.0f};
    };

    Player();
    ~Player() override;

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void onScaleChanged() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void writePacketData(GameConnection* connection, BitStream* stream) override;
    /// An unknown control-object ghost leaves the rest unreadable: the
    /// connection is dropped with a packet error.
    void readPacketData(GameConnection* connection, BitStream* stream) override;

    /// With a control object other than the mount, that object answers the
    /// query; otherwise the eye of this player is the camera.
    void scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query) override;

    // ---- Collision shape ----
    void collectConvexes(const Box3F& box, Convex* convex) override;
    /// Always the upright box at the position.
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    /// Slab test against the object box; a grazing ray hits.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;

    // ---- Placement and velocity ----
    /// Keeps the translation and the yaw; pitch and roll are dropped.
    void setTransform(const MatrixF& transform) override;
    /// The body transform from a position and a yaw (r.z); on a mount the
    /// mount's transform replaces the position.
    void setPosition(const Point3F& position, const Point3F& rotation);
    void setRenderPosition(const Point3F& position, const Point3F& rotation, float dt);
    Point3F getVelocity() const override { return mVelocity; }
    void setVelocity(const Point3F& velocity) override;
    /// Adds impulse / mass, held to $player::maxImpulseVelocity.
    void applyImpulse(const Point3F& position, const VectorF& impulse) override;
    bool carriesMomentum() const override { return true; }
    Point3F getLinearMomentum() const override;
    void setLinearMomentum(const Point3F& momentum) override;
    /// Moves the body by d at its speed; false when it stands still or the
    /// displacements nest more than 16 deep.
    bool applyDisplacement(const Point3F& displacement) override;

    // ---- Ticks ----
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    void advanceTime(float seconds) override;
    /// Integrates the applied force, gravity, buoyancy and drag.
    virtual void updateMove(const Move* move);
    /// Moves the body by its velocity with collision.
    virtual bool updatePosition(float dt);
    /// Stands the body upright at its place after leaving a mount.
    virtual void dismount(SceneObject* from, std::int32_t node);
    /// A subclass may make a move when no client gives one.
    virtual bool getAIMove(Move* move) { return false; }

    // ---- Control object ----
    /// The object that gets this player's moves; the player itself or none
    /// clears it.
    void setControlObject(GameBase* object) override;
    GameBase* getControlObject() override { return mControlObject.getPointer(); }
    void setControllingClient(GameConnection* connection) override;

    // ---- Eye and camera ----
    /// The object transform pitched by the head; the eye node (or the box
    /// centre) scaled gives its translation.
    /// The bank flag is not used: a player's head only pitches.
    void computeEyeTransform(MatrixF* out, bool includeBank) override;
    void computeRenderEyeTransform(MatrixF* out, bool includeBank) override;
    /// The datablock's camera distances scaled by the scale's y.
    void getCameraSetup(float* minDist, float* maxDist, Point3F* offset, MatrixF* rotation) override;
    /// The eye base, moved in first person to where the first image that
    /// sits on the eye puts its eye node.
    void getEyeTransform(MatrixF* out) override;
    void getRenderEyeTransform(MatrixF* out) override;

    // ---- Images ----
    /// The muzzle, pulled back to the first thing between the image and its
    /// retraction point.
    void getMuzzleTransform(std::int32_t slot, MatrixF* out) override;
    void getRenderMuzzleTransform(std::int32_t slot, MatrixF* out) override;
    /// In first person an image on the eye is drawn at the eye; a shadow is
    /// always cast by the third-person shape on its mount.
    void renderMountedImage(std::int32_t slot, const ShapeRenderState& bundle,
                            SceneRenderState* state) override;

    // ---- Drawing ----
    /// The player a client controls in first person is drawn only outside
    /// the diffuse pass ($player::renderMyPlayer) and its images by
    /// $player::renderMyItems; $player::renderCollision adds the convex.
    void prepareRender(SceneRenderState* state) override;
    /// Draws the working list of the player's own convex.
    void renderConvex(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    // ---- Mounting ----
    /// Leaving a mount is a dismount.
    void onUnmount(SceneObject* mountParent, std::int32_t node) override;

    const Point3F& getRotation() const { return mRot; }
    const Point3F& getHeadRotation() const { return mHead; }
    void setHeadRotation(const Point3F& head) { mHead = head; }
    const Interpolation& getInterpolation() const { return mDelta; }
    const Move& getLastMove() const { return mLastMove; }
    bool isInMissionArea() const { return mInMissionArea; }
    const Box3F& getScaledBox() const { return mScaledBox; }
    PlayerData* getPlayerData() const { return mPlayerData; }
    OrthoBoxConvex& getConvex() { return mConvex; }

    static bool smRenderMyPlayer;
    static bool smRenderMyItems;
    static bool smRenderPlayerCollision;
    static float smMinWarpTicks;
    static std::int32_t smMaxWarpTicks;
    static std::int32_t smMaxPredictionTicks;
    static float smMaxImpulseVelocity;

protected:
    Move mLastMove;
    Interpolation mDelta;
    Point3F mHead{0.0f, 0.0f, 0.0f};
    Point3F mRot{0.0f, 0.0f, 0.0f};
    Point3F mVelocity{0.0f, 0.0f, 0.0f};
    SimObjectPtr<ShapeBase> mControlObject;
    bool mInMissionArea = true;
    PlayerData* mPlayerData = nullptr;
    OrthoBoxConvex mConvex;
    Box3F mWorkingQueryBox{-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f};
    Box3F mScaledBox;

private:
    /// The eye base, then the first eye-node image's offset (render form
    /// with render).
    void eyeTransform(bool render, MatrixF* out);
    void muzzleTransform(std::int32_t slot, bool render, MatrixF* out);
    /// The collision move over t seconds: the new position and the object
    /// that stopped the body, if any.
    Point3F collisionMove(float t, SceneObject** stoppedBy);
    bool step(Point3F* position, float* maxStep, float t);
    void checkMissionArea();
};

extern std::int32_t TypePlayerRef;
extern std::int32_t TypePlayerDataRef;
