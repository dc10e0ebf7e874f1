// RTSUnit: a character's body on the map. Every character on the map has two
// units in the one process: the server object, spawned by the game
// controller as "sc<id>", and its client ghost "cc<id>" made by replication
// over the local connection. The ghost holds the animation, meshes and
// effects; the server object mirrors the position and carries what the
// ghost must be told. The twins reach each other directly (getServerMe,
// getClientMe) through the ghost index of the local connection.
//
// Contract: every operation runs on the main thread. An operation reserved
// for one side logs "<name> - not usable on server side." (or the like) on
// the other and returns a neutral value.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "krn_common/krnRegistry.h"
#include "math/mBox.h"
#include "math/mPoint3.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/shapes/player.h"
#include "qv/units/rtsUnitData.h"

class AttackObject;
class BaseMatInstance;
class CCharacter;
class CCharacterCommon;
class BitStream;
class CInvItem;
struct DelegateRenderInst;
class NetConnection;
class ParticleEmitter;
class Stream;
class SceneObject;
class TSThread;
class unitCmd;

/// Listed in the game's registry as an RTSUnit. Its scene lights are the
/// shape object's (ISceneLight through ShapeBase: the mounted images' lights).
class RTSUnit : public Player, public virtual KrnRegistryObject
{
    using Parent = Player;

public:
    static ConcreteClassRep<RTSUnit> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Update mask bits of the unit (its bases own the others).
    enum : std::uint32_t
    {
        FadeBit = 0x100u,
        PositionBit = 0x800000u,
        PrimaryAnimationBit = 0x1000000u,
        ScaleBit = 0x2000000u,
    };

    RTSUnit();
    ~RTSUnit() override;

    // ---- Life cycle ----
    /// Ghost: makes the primary thread. Server: raises the datablock's
    /// onAdd and spawns the combat marker (a failed spawn still adds).
    bool onAdd() override;
    /// Fails unless the datablock is an RTSUnitData and the shape loads;
    /// sizes the object box from the datablock's "boundingBox".
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// A finished fade-out turns rendering off on the server object.
    void onFadeComplete() override;

    // ---- Twins and the character ----
    /// The character this unit embodies, or null. While the inventory
    /// screen refreshes character 1 from its working copy, that copy.
    CCharacterCommon* getCharacter() const;
    /// The server object of a ghost; called on the server object, the
    /// object itself (logged with logErrors). Null without a link.
    RTSUnit* getServerMe(bool logErrors) const;
    /// The ghost of a server object; called on a ghost, the ghost itself.
    RTSUnit* getClientMe(bool logErrors) const;
    /// The other side's object, logged when missing.
    RTSUnit* getTwin() const;

    // ---- Triggers, visibility, bounds ----
    /// Server: offers the unit to every trigger whose world box overlaps
    /// its own.
    void queryTriggerVolumes();
    /// Shows or hides the unit, over a 1-second fade when fade is set; a
    /// fade running the other way turns round.
    void setVisible(bool show, bool fade);
    /// Shown, or being shown: rendered (the object's render flag and the
    /// class switch) and not fading out.
    bool isVisibleToPlayer() const { return isRenderEnabled() && !(mFading && mFadeOut); }
    /// The character rules' name for setVisible.
    void setVisibleToPlayer(bool visible, bool fade) { setVisible(visible, fade); }
    /// Fits the object box to the datablock's box, or around the eye node.
    void updateBounds();
    /// Each size above 0 replaces the box extent on its axis: x and y
    /// centred, z from the unchanged minimum up.
    void setBoxSize(float x, float y, float z);
    /// Applies the scale, re-places the object and marks ScaleBit.
    void setScaleAndUpdate(const Point3F& scale);
    /// Fits the ghost's bounds and copies box and placement to the twin.
    void syncBoundsToTwin();
    /// Takes the ghost's position and yaw. The yaw is this object's own as
    /// much as the position: a position update it sends later (a teleport's,
    /// say) carries both to the ghost, which would otherwise turn back to
    /// where this object last faced.
    void mirrorGhostPlacement(const RTSUnit& ghost);
    std::int32_t getWaypointCount() const { return std::int32_t(mWaypoints.size()); }

    // ---- Picking and drawing ----
    /// The box test of the body, then the hit-box meshes when the shape
    /// has them; during a cursor pick an unrendered unit is never hit.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void prepareRender(SceneRenderState* state) override;

    /// Global picking switches: anyUnit is cleared by the play view for the
    /// length of its cursor pick; skipHitBoxes keeps to the body's box.
    struct PickingState
    {
        bool anyUnit = true;
        bool skipHitBoxes = false;
    };
    static PickingState smPicking;
    /// The play view's ray-debug switch and the last picking ray it cast;
    /// while the switch is on every unit draws that ray as an arrow.
    struct DebugRayState
    {
        bool enabled = false;
        Point3F start{0.0f, 0.0f, 0.0f};
        Point3F end{0.0f, 0.0f, 0.0f};
    };
    static DebugRayState smDebugRay;

    // ---- Nodes ----
    /// The offset of a shape node from the unit's position when the unit
    /// faces yaw (radians); zero for -1, a node out of range or no shape.
    virtual Point3F getNodeOffset(std::int32_t node, float yaw) const;
    /// By name; an unknown name warns and gives zero.
    Point3F getNodeOffset(const char* name, float yaw) const;
    /// The node's offset as the rules take it, turned and scaled as
    /// getNodeOffset does: the points the rules take from a body (where it
    /// looks from and is looked at, where a shot leaves and aims) come from
    /// here. A body on its feet is taken in the shape's rest pose: what its
    /// stance or blow shows at the moment depends on the frame length and on
    /// how long the stance has looped, and must not move them. A body on the
    /// ground (knocked down or dead) is taken as it lies, as its bounds are,
    /// and so is a unit without a shape (getNodeOffset).
    Point3F getRuleNodeOffset(std::int32_t node, float yaw) const;
    /// By name; an unknown name warns and gives zero.
    Point3F getRuleNodeOffset(const char* name, float yaw) const;
    /// The index of the named node of the unit's shape, -1 when it has none.
    virtual std::int32_t findNode(const char* name) const;
    /// findNode, warning of an unknown name as the offsets by name do.
    std::int32_t findNamedNode(const char* name) const;
    /// v turned about the vertical axis: (x cos a + y sin a, -x sin a +
    /// y cos a, z), so a positive angle raises the heading atan2(x, y).
    static Point3F turnedAboutVertical(const Point3F& v, float radians);

    // ---- Projectiles, blood, markers (rtsUnit_projectiles.cpp) ----
    /// Unit position plus the rest-pose offset of the datablock's sight
    /// node 0..5 (getRuleNodeOffset).
    Point3F getLosNodePosition(std::int32_t losIndex) const;
    Point3F getNodePosition(std::int32_t node) const;
    /// The striking-point node of the primary sequence, "UNKNOWN" without one.
    String getPenNodeName(const AttackObject& attack) const;
    /// Launches a projectile of the named datablock at target (turned by
    /// the attack's miss deviation), shifted sideways by sideOffset.
    virtual void createProjectile(Point3F& target, const char* datablockName, AttackObject& attack,
                                  float sideOffset);
    /// Ghost only: a blood pool decal on the ground under the unit.
    virtual void createBloodPool();
    /// Whether the current attack animation strikes more than once.
    virtual bool isCurrentAttackAnimationMultiPen(CCharacter& character) const;
    /// Whether the marker exists and its ghost, the shape that shows it, does.
    bool hasCombatMarkerShape() const;
    /// The marker kind the unit should show now (0 none, 1 active, 2 ally,
    /// 3 enemy, 4 neutral).
    std::int32_t getCombatMarkerType() const;
    /// Shows or hides the character's marker in the combat queue strip.
    void setCombatQueueMarker(bool shown);
    bool isCombatQueueMarked() const { return mCombatQueueMarker; }

    // ---- Waypoints and the carried object (ghost side; rtsUnit_projectiles.cpp) ----
    /// The first waypoint; the zero point with a warning when there is none.
    Point3F getWaypoint() const;
    /// Drops the first waypoint.
    void delWaypoint();
    /// Stores the name and shows its meshes; an empty name hides them first.
    void setCarriedObject(const String& name);
    /// The stored name; empty on the server object.
    String getCarriedObject() const;

    // ---- Facing, speed, height and formation places ----
    /// Turns towards the target, smoothly by at most the rotation step;
    /// true when the unit faces the target afterwards. With checkFlags a
    /// unit walking backwards faces away, a pushed one back to the push.
    bool rotateTowards(const Point3F& position, CCharacterCommon* character, float targetX, float targetY,
                       bool smooth, bool checkFlags);
    /// Units per second; in ground-transform mode the distance moved since
    /// the previous call (0 during a transition).
    float getMoveSpeed();
    /// The point at the ground transform's distance from the move start
    /// towards target, at the move start's height.
    Point3F getPosFromGroundTransfrom(const Point3F& target) const;
    /// The height over the tile map of position, or of the unit itself for
    /// null (which then moves).
    void updateZPos(Point3F* position);
    void updateZPos(const CCharacterCommon& character, Point3F* position);
    /// Stands the unit on its character's tile and tells the client.
    void setPosFromCharGridPos();
    void setPosFromCharGridPos(const CCharacterCommon& character);
    /// Called on the leader's unit: the world point of formation slot
    /// index (0..3) for the character; the unit's own position with a
    /// warning for bad arguments or when no free tile is found.
    Point3F getPartyFormationPos(CCharacterCommon* character, std::int32_t index);

    // ---- Animation names (rtsUnit_animationNames.cpp) ----
    /// The sequence name for an animation state (0..17) and its variant, by
    /// the character's creature type: "" for none, "<not_required>" when
    /// the state needs no animation, "error" without a character or for an
    /// unknown creature type. Problems are warnings.
    String buildAnimationName(std::int32_t state, std::int32_t param);
    /// Whether the unit's shape has a sequence of that name.
    bool hasSequence(const char* name) const;

    // ---- Playback on the primary thread (rtsUnit_animation.cpp; ghost only) ----
    /// Plays an animation state; blend in seconds, -1 for the default 0.25.
    /// False when refused (the current type and variant stay).
    bool playAnimation(std::int32_t type, std::int32_t param, bool forward, bool restart, float blend);
    /// Plays the current type and variant again from the start.
    bool restartAnimation(float blend);
    /// 0 started, 1 refused, 2 already playing.
    std::int32_t setPrimaryAnimation(const char* name, float blend, bool forward, bool restart,
                                     float startPosition, bool positioned, bool force);
    /// Applies a sequence index without checks; on the server (forced) it
    /// only records the request for the ghost.
    void _setPrimaryAnimation(std::int32_t sequence, float blend, bool forward, bool restart,
                              float startPosition, bool positioned, bool force);
    /// The name of the primary sequence, or null.
    const char* _getPrimarySeqName() const;
    /// The frame update: advances the primary thread, runs its triggers
    /// and, during a melee attack, follows the weapon's striking point.
    void updateAnimation(float seconds);
    /// The pen point := where the striking point of the attack in progress
    /// is now, for a melee weapon whose attack record asks for it.
    void samplePenPoint(CCharacterCommon& character);
    bool isPrimaryAnimationAtEnd() const;
    bool isPrimarySequenceCyclic() const;
    /// Whether animation requests are refused; false, with a warning, on the
    /// server object, which plays none.
    bool animationsDenied() const;
    /// Acts on the shape's raised animation triggers (rtsUnitTriggers.cpp)
    /// and acknowledges each, so none repeats; while the dialogue screen is
    /// open they are acknowledged without effect.
    virtual void handleTriggers(CCharacterCommon& character);

    // ---- Idle and movement states (rtsUnit_tick.cpp; ghost only) ----
    /// The idle animation of the moment: in combat type 1 (variant 100
    /// impaled, 200 entangled, else 0); out of it the head idle command's
    /// type 16 and variant, else type 0.
    void getIdleChoice(std::int32_t& type, std::int32_t& variant) const;
    /// Plays the idle choice and stops the character's movement.
    void setAmbientState(bool restart);
    /// Picks and plays the movement animation of the character's move state.
    void setMoveState(float blend);
    /// Keeps the tick from playing the idle animation while the character
    /// has civil-AI commands.
    void denyAmbientWhileHasAiCmds();

    /// The map object kind of a character's body (doors 1, teleporters 3,
    /// interactive volumes 4).
    static constexpr std::int32_t CharacterUnitKind = 2;

    // ---- Ticks (rtsUnit_tick.cpp) ----
    /// One simulation tick, in seconds: the step a unit walks per tick.
    static constexpr float TickSeconds = 0.032f;
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    void advanceTime(float seconds) override;
    /// The head command's handlers by category; each decides per side what
    /// it does. The command code's own issue fills them in.
    virtual void handleMovementCmds(const Point3F& position, CCharacterCommon& character);
    virtual void handleAnimCmds(CCharacterCommon& character);
    virtual void handleEquipmentCmds(CCharacterCommon& character);
    virtual void handleMiscCmds(CCharacterCommon& character);

    // ---- Movement commands (rtsUnitMovement.cpp; the ghost walks, the server mirrors) ----
    /// Ends a walk: the ground-transform flag and the character's move flags
    /// cleared, the head command popped.
    void finishMovementCmd(CCharacterCommon& character);
    /// The character's backwards, pushed and running flags cleared, move state 3.
    static void clearMoveFlags(CCharacterCommon& character);

    /// One hit-effect burst slot.
    struct EmitterSlot
    {
        std::uint32_t startTime = 0;
        bool active = false;
        SimObjectPtr<ParticleEmitter> emitter;
        Point3F position{0.0f, 0.0f, 0.0f};
        Point3F axis{0.0f, 0.0f, 0.0f};
        std::uint32_t duration = 0;
        bool emittedOnce = false;
        float startRate = 1.0f;
        float endRate = 1.0f;
        std::int32_t node = -1;

        void start();
        void stop() { active = false; }
    };
    enum EmitterSlotIndex : std::int32_t
    {
        BloodSlot,
        BloodSecondarySlot,
        SecondBloodSlot,
        SparksSlot,
        AcidSlot,
        FireSlot,
        EmitterSlotCount
    };
    /// Ghost: makes the datablock's emitters for the empty slots.
    void createEmitters();
    /// Runs the active bursts for the frame.
    void updateEmitters(float seconds);
    EmitterSlot mEmitters[EmitterSlotCount];

    // ---- Ghost update (rtsUnit_network.cpp) ----
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The saved state the ghost loads with its first update (owned), and
    /// the save version of the file it came from.
    Stream* mPendingRestore = nullptr;
    std::uint32_t mPendingRestoreSize = 0;
    std::uint32_t mPendingRestoreVersion = SaveVersion;
    /// Where the server unit stood when the block was handed to it, once it
    /// was: a server unit the game moved before its ghost came keeps the
    /// place the game gave it.
    bool mPendingRestoreHasOrigin = false;
    Point3F mPendingRestoreOrigin{0.0f, 0.0f, 0.0f};

    // ---- Saved games (rtsUnitSave.cpp) ----
    /// The save version written by saveToStream.
    static constexpr std::uint32_t SaveVersion = 221;
    /// Writes the ghost's visible state: move target, waypoints, primary
    /// animation, triggers, carried object, denial flags, placement.
    virtual void saveToStream(Stream& stream);
    /// Reads a block of a file of that version (202 and later) into the
    /// ghost, and the placement into both twins. A damaged or short block
    /// is warned and applies nothing; false then, and on the server object.
    [[nodiscard]] virtual bool loadFromStream(Stream& stream, std::uint32_t version);

    // ---- What hits and deaths ask of the body ----
    /// Refuses further animation requests; not usable on the server side.
    virtual void denyAnimations();
    // ---- Meshes and textures (rtsUnit_meshes.cpp; ghost only) ----
    virtual void hideWeaponMeshes(const CInvItem& weapon);
    virtual void hideShieldMeshes(const CInvItem& shield);
    void showShieldMeshes(const CInvItem& shield);
    /// With no attack index.
    virtual void showWeaponMeshes(const CInvItem& weapon);
    /// With the attack that decides how many copies and projectiles show.
    void showWeaponMeshes(const CInvItem& weapon, std::int32_t attackIndex);
    void showCarriedObject();
    virtual void hideCarriedObject();
    /// Hides every mesh, then shows and re-textures what the character's
    /// appearance, equipment and state call for.
    virtual void updateModel();
    void updateModel(bool withBodyTextures);
    void updateBodyparts();
    /// Bit i set: body part i is not covered by any worn item.
    std::uint16_t getBodypartsState() const;
    void updateBodyTextures();
    void showMeshes();
    void updateArmourMeshes(const CInvItem& armour);
    void updateSpecialMeshes();
    void updateMeshTextures();
    /// Shows or hides the shape's mesh of exactly that name; false when it
    /// has none.
    virtual bool setMeshHidden(const char* name, bool hidden);
    /// Whether some mesh object's name starts with prefix.
    bool meshExists(const char* prefix) const;
    virtual void clearWaypoints();
    /// Ghost only: shows the marker kind (0 none, 1 active, 2 ally, 3
    /// enemy, 4 neutral) as the controller's marker mode allows.
    virtual void setCombatMarker(std::int32_t kind);
    /// While a marker is shown: moves it (marked for the network) and its
    /// ghost at once to the position, so both stay under the unit's feet.
    void moveCombatMarker(const Point3F& position);
    /// Ghost only: a blood splatter decal on the ground near the unit.
    virtual void createBloodSplatter();

    RTSUnitData* getDataBlock() const { return mDataBlock; }
    SceneObject* getCombatMarkerObject() const { return mCombatMarkerObject.getPointer(); }
    TSThread* getPrimaryThread() const { return mPrimaryThread; }

    // ---- Members ----
    /// The unit datablock, or null before one is assigned.
    RTSUnitData* mDataBlock = nullptr;
    /// Projectiles launched by the unit and still flying.
    std::vector<std::uint32_t> mProjectileIds;
    /// The id of the character the unit embodies; -1 marks a broken unit.
    std::int32_t mCharId = 0;
    float mArrivalRadius = 0.01f;
    /// World x and y being walked to.
    float mMoveTarget[2] = {0.0f, 0.0f};
    std::vector<Point3F> mWaypoints;
    /// Largest turn per tick, radians; the datablock's "rotSpeed".
    float mRotationStep = 0.2617994f;
    /// Position when the movement animation started.
    Point3F mMoveStart{0.0f, 0.0f, 0.0f};
    /// Ground-transform translation at the previous speed query.
    Point3F mLastGroundTranslation{0.0f, 0.0f, 0.0f};
    std::int32_t mPrimarySequence = -1;
    /// Sequence names this unit's shape lacks and has warned of once: the
    /// animation is asked for again on every tick.
    std::vector<String> mMissingSequences;
    TSThread* mPrimaryThread = nullptr;
    bool mPrimaryForward = true;
    bool mPrimaryRestart = false;
    float mPrimaryBlend = 0.0f;
    bool mCyclicStarted = false;
    bool mPositionedStart = false;
    std::int8_t mCurrentAnimType = -1;
    std::int32_t mCurrentAnimVariant = 0;
    float mPrimaryStartPosition = 0.0f;
    /// The movement sequence moves the unit by its ground transform.
    bool mGroundTransform = false;
    String mCarriedObjectName;
    String mSpecialMeshName;
    bool mAnimationsDenied = false;
    bool mAmbientDeniedWhileAiCmds = false;
    Point3F mPenPoint{0.0f, 0.0f, 0.0f};
    /// 0 none, 1 active, 2 ally, 3 enemy, 4 neutral.
    std::int32_t mCombatMarker = 0;
    bool mCombatQueueMarker = false;
    /// Server: look for trigger volumes on the next tick.
    bool mTriggerQueryPending = false;
    /// Server: re-apply the character's state on the next tick.
    bool mRefreshPending = false;
    /// The next position update applies even after a restore.
    bool mSnap = false;
    /// Yaw in radians from +y towards +x, in [0, 2 pi].
    float mFacing = 0.0f;
    /// Hidden by a script, whatever the characters see.
    bool mHiddenByScript = false;
    /// The burning visual: its start in milliseconds and its state.
    std::uint32_t mBurnStartMs = 0;
    bool mBurnActive = false;
    bool mBurnFinished = false;
    /// Set together when acid damaged the armour.
    std::uint32_t mArmourDamagedTick = 0;
    bool mArmourDamaged = false;
    bool mArmourDamageShown = false;

protected:
    SimObjectPtr<SceneObject> mCombatMarkerObject;

private:
    // Debug drawing (rtsUnit_debugDraw.cpp): the corners of the unit's box
    // without a shape or while "$Scene::renderBoundingBoxes" is on, and the
    // picking-ray arrow while the ray-debug switch is on.
    void submitDebugInstances(SceneRenderState* state);
    void renderBoundsCorners(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);
    void renderPickingRay(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    // Movement command steps (rtsUnitMovement.cpp); true: place and sync afterwards.
    bool moveAlongPath(Point3F& position, CCharacterCommon& character, unitCmd& command);
    bool stopAlongPath(CCharacterCommon& character);
    bool rotateCmd(const Point3F& position, CCharacterCommon& character, unitCmd& command);
    bool moveStraightCmd(Point3F& position, CCharacterCommon& character, unitCmd& command);
    /// Queues the walk of the next chunk of the character's full map path
    /// and itself for the chunk after.
    void expandFullPath(CCharacterCommon& character);
    /// Stands the ghost, its server object and the combat marker at position.
    void placeAfterMove(Point3F& position);
    // Party follow (rtsUnitFollow.cpp); true: place and sync afterwards.
    bool followPartyCmd(Point3F& position, CCharacterCommon& character, unitCmd& command);
    /// Turns the move target, reach away, round the impassable tiles near
    /// the unit (the leader's tile excepted), or keeps a detour going.
    void steerRoundObstacles(const Point3F& position, const CCharacterCommon& character,
                             std::int32_t leaderId, float reach, unitCmd& command);
    /// The follower stands where it is; the command stays queued.
    bool standFollowing(Point3F& position, CCharacterCommon& character, unitCmd& command);

    // Trigger effects (rtsUnitTriggers.cpp).
    void varyIdleAtTrigger(CCharacter& character);
    void resolveBlowAtTrigger(CCharacter& attacker);
    void landHitAtTrigger(CCharacter& attacker);
    void impaleAtTrigger(CCharacter& attacker, CCharacter& target);
    void launchAtTrigger(CCharacter& character);
    void extraBloodAtTrigger(std::int32_t occurrence);

    String buildHumanAnimationName(std::int32_t state, std::int32_t param, CCharacter& character);
    /// Stone guard, scolopendra, scorpion, specters and ants.
    String buildCreatureAnimationName(std::int32_t state, std::int32_t param, CCharacter& character);
    String buildWormAnimationName(std::int32_t state, std::int32_t param, CCharacter& character);
    String buildPlantAnimationName(std::int32_t state, std::int32_t param, CCharacter& character);
    /// The gendered form of an item mesh, else its "e_" form; empty (with
    /// the warning of origin) when the shape has neither.
    String genderedMesh(const char* letter, const char* mesh, const char* origin) const;
    /// On the server object: warns that the operation is the ghost's and
    /// answers true, for the caller to do nothing.
    bool refusedOnServer(const char* operation) const;
    /// The ghost index of this object on its side's connection, or -1.
    std::int32_t twinGhostIndex() const;
    void createCombatMarker();
    /// Turns a running fade round: elapsed becomes 1 - elapsed.
    void reverseFade();
    /// The ground-transform translation of the primary thread at its
    /// position (its transition position while in a transition).
    Point3F primaryGroundTranslation() const;
};

extern std::int32_t TypeRTSUnitRef;
