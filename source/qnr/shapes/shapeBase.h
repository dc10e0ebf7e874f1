// ShapeBase: the base of game objects drawn with a shape (units, vehicles,
// items), and ShapeBaseData, its datablock. The datablock loads the shape and
// finds its nodes and collision details; the object holds an instance
// of that shape, its mass and its move triggers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

#include "console/sim/simObject.h"
#include "lighting/iSceneLight.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/shapes/shapeBaseCollision.h"
#include "qnr/shapes/shapeImage.h"
#include "sim/netStringTable.h"
#include "ts/tsShape.h"

class DebrisData;
class Material;
class SceneRenderState;
struct ShapeRenderState;
class ExplosionData;
class CubeReflector;
class ReflectorDesc;
class SceneObject;
class ShapeBase;

class ShapeBaseData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    enum : std::int32_t
    {
        NumMountPoints = 32,
        NumHitBoxes = 26,
    };

    static ConcreteClassRep<ShapeBaseData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Loads the shape and finds its nodes, collision and line-of-sight
    /// details; on a client also resolves the ids the server sent. False,
    /// with the reason in errorText, when a shape cannot be loaded.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    /// Reads what packData wrote; flags of defaulted numbers that are clear
    /// store the default.
    void unpackData(BitStream* stream) override;

    /// Whether the shape, shrunk to 90%, touches no static shape at txfm.
    /// False without a loaded shape.
    bool checkDeployPos(const MatrixF& txfm) const;
    /// A transform at pos whose z axis is the normal.
    static MatrixF getDeployTransform(const Point3F& pos, const Point3F& normal);

    // ---- Script callbacks, raised on the datablock for one of its objects.
    // A native hook set through set_cbShapeBaseData_<name> replaces the
    // script method of that name.
    virtual void onEnabled(ShapeBase* obj, const char* lastState);
    virtual void onDisabled(ShapeBase* obj, const char* lastState);
    virtual void onDestroyed(ShapeBase* obj, const char* lastState);
    virtual void onImpact(ShapeBase* obj, SceneObject* collObj, const Point3F& vec, float len);
    virtual void onCollision(ShapeBase* obj, SceneObject* collObj, const Point3F& vec, float len);
    virtual void onDamage(ShapeBase* obj, float delta);
    virtual void onTrigger(ShapeBase* obj, std::int32_t index, bool state);
    virtual void onEndSequence(ShapeBase* obj, std::int32_t slot, const char* name);
    virtual void onForceUncloak(ShapeBase* obj, const char* reason);

    // ---- Script fields ----
    InternedString startAnim;
    bool startAnimRand = true;
    bool shadowEnable = false;
    /// Side of the projected shadow's texture in pixels.
    std::int32_t shadowSize = 128;
    float shadowMaxVisibleDistance = 80.0f;
    /// How far below the object the shadow reaches, before the z scale.
    float shadowProjectionDistance = 10.0f;
    /// Scale of the shadow's bounding sphere.
    float shadowSphereAdjust = 1.0f;
    InternedString shapeName;
    ExplosionData* explosion = nullptr;
    DebrisData* debris = nullptr;
    InternedString debrisShapeName;
    /// Never at or below 0: the field's setter stores 0.01 instead.
    float mass = 1.0f;
    float drag = 0.0f;
    float density = 1.0f;
    float cameraMaxDist = 0.0f;
    float cameraMinDist = 0.2f;
    float cameraDefaultFov = 75.0f;
    float cameraMinFov = 5.0f;
    float cameraMaxFov = 120.0f;
    bool firstPersonOnly = false;
    bool useEyePoint = false;
    bool observeThroughObject = false;
    bool computeCRC = false;
    String cubeReflectorDesc;

    // ---- Set by code ----
    std::int32_t hitBoxObjects[NumHitBoxes];
    bool hasHitBoxes = false;
    InternedString spareName;
    std::uint32_t cubeDescId = 0;
    ReflectorDesc* reflectorDesc = nullptr;
    std::int32_t debrisId = 0;
    std::int32_t explosionId = 0;
    Resource<TSShape> debrisShape;
    Resource<TSShape> shapeResource;
    std::uint32_t shapeCrc = 0;
    std::int32_t eyeNode = -1;
    std::int32_t earNode = -1;
    std::int32_t cameraNode = -1;
    std::int32_t mountPointNode[NumMountPoints];
    std::int32_t debrisDetail = -1;
    std::vector<std::int32_t> collisionDetails;
    std::vector<Box3F> collisionBounds;
    std::vector<std::int32_t> losDetails;

    ShapeBaseData();

private:
    void findShapeParts(TSShape& shape);
};

class SFXSource;
class SFXTrack;
class TSShapeInstance;
class TSThread;
struct Move;

class ShapeBase : public GameBase, public ISceneLight
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<ShapeBase> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    /// The SB:: script globals below.
    static void consoleInit();

    enum : std::int32_t
    {
        MaxSoundThreads = 4,
        MaxScriptThreads = 4,
        MaxMountedImages = 4,
        MaxTriggerKeys = 6,
    };

    /// Dirty bits of the ghost update beside GameBase's.
    enum : std::uint32_t
    {
        NameBit = 1u << 6,
        NoWarpBit = 1u << 7,
        CloakBit = 1u << 8,
        SkinBit = 1u << 9,
        MeshHiddenBit = 1u << 10,
        SoundBit = 1u << 11,
        ThreadBit = SoundBit << MaxSoundThreads,
        ImageBit = ThreadBit << MaxScriptThreads,
        FirstFreeBit = ImageBit << MaxMountedImages,
    };

    /// An animation thread that scripts drive by slot.
    struct ScriptThread
    {
        enum State : std::int32_t
        {
            Play = 0,
            Stop = 1,
            Pause = 2,
            Destroy = 3,
        };
        /// The shape instance's thread, made on first use.
        TSThread* thread = nullptr;
        State state = Stop;
        std::int32_t sequence = -1;
        float timeScale = 1.0f;
        /// A sequence that does not loop reached its end.
        bool atEnd = false;
        /// Last known position 0 .. 1; -1 before any.
        float position = -1.0f;
    };

    /// A sound that scripts play by slot.
    struct SoundSlot
    {
        bool play = false;
        /// Server: simulation time after which a sound that does not loop
        /// counts as finished; 0 for none.
        std::uint32_t timeout = 0;
        SimObjectPtr<SFXTrack> track;
        /// Client: the playing source. The sound system may delete it first
        /// (its track deleted, the system shut down): the reference clears.
        SimObjectPtr<SFXSource> source;
    };

    ShapeBase();
    ~ShapeBase() override;

    /// False, with an error line, without a datablock. A client starts the
    /// datablock's start animation on thread 0.
    bool onAdd() override;
    /// A client stops and deletes its sounds.
    void onRemove() override;
    /// Makes an instance of the datablock's shape (the old one stays when
    /// that shape did not load) and takes the datablock's mass, drag and
    /// field of view. False for a datablock that is not a ShapeBaseData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// A hidden object does not tick.
    void setHidden(bool hidden) override;
    /// On the server: notes whether the move asks for motion, runs a fade
    /// and raises the datablock's onTrigger once for each trigger that
    /// changed, in order. On both sides the white-out decays.
    void processTick(const Move* move) override;
    /// The client's frame: the threads advance, sounds follow the object,
    /// the cloak level follows the request and a fade runs.
    void advanceTime(float seconds) override;

    // ---- Camera ----

    float getDefaultCameraFov() override { return mShapeData ? mShapeData->cameraDefaultFov : 90.0f; }
    float getCameraFov() override { return mCameraFov; }
    /// On the server a script method validateCameraFov of the object may
    /// change the request first; the result is kept within the
    /// datablock's cameraMinFov .. cameraMaxFov (the minimum wins when they
    /// cross).
    void setCameraFov(float fov) override;
    /// Script callback of the object: the field of view it allows for a
    /// request; a native hook set through set_cbShapeBase_validateCameraFov
    /// replaces the script. An empty script result gives 0.
    virtual float validateCameraFov(float fov);
    bool isCameraFovInRange(float fov) override;
    bool usesEyePoint() override { return mShapeData && mShapeData->useEyePoint; }
    bool isFirstPersonOnly() override { return mShapeData && mShapeData->firstPersonOnly; }

    // ---- Eye, view, control and scope (shapeBaseCamera.cpp) ----

    /// The object transform times the datablock's eye node, when the shape
    /// has one; banking is left to the classes that bank.
    virtual void computeEyeTransform(MatrixF* mat, bool includeBank);
    virtual void computeRenderEyeTransform(MatrixF* mat, bool includeBank);
    /// The eye; a player adds where its image's eye node puts it.
    virtual void getEyeTransform(MatrixF* mat) { computeEyeTransform(mat, true); }
    virtual void getRenderEyeTransform(MatrixF* mat) { computeRenderEyeTransform(mat, true); }
    virtual void getCameraSetup(float* min, float* max, Point3F* offset, MatrixF* rot);
    /// 0 is the eye; otherwise that share of the camera distance behind the
    /// start point, pulled in front of anything in the way.
    void getViewTransform(float* pos, MatrixF* mat) override;
    /// Always on the server; on a client when its connection controls this
    /// object at camera distance 0.
    bool isFirstPerson() const;
    /// A controlled object ticks after its controller, not on its own.
    void setControllingObject(ShapeBase* object);
    GameBase* getControllingObject() override { return mControllingObject; }
    float updatePriority(ScopeQuery* query, std::uint32_t mask, std::int32_t updateSkips) override;
    void scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query) override;

    // ---- Mounting ----

    /// Remembers a shape mount; on the server tells the datablock.
    void onMount(SceneObject* mountParent, std::int32_t node) override;
    void onUnmount(SceneObject* mountParent, std::int32_t node) override;
    /// At the datablock's mount node of that index (0 .. 31) when the shape
    /// has it, else at the offset alone; the translation is scaled.
    void computeMountTransform(std::int32_t node, const MatrixF& offset, MatrixF* out) const override;
    /// The same on the render transform; a node's matrix is scaled whole.
    void computeRenderMountTransform(float delta, std::int32_t node, const MatrixF& offset,
                                     MatrixF* out) const override;
    ShapeBase* getShapeBaseMount() const { return mShapeBaseMount; }

    // ---- Mounted images ----

    /// Puts the image in the slot at once and raises its onMount; the same
    /// image with the same skin changes nothing. False for a bad slot.
    virtual bool mountImage(ShapeBaseImageData* imageData, std::int32_t slot, bool loaded,
                            const NetStringRef& skinNameHandle);
    /// False for an empty slot.
    virtual bool unmountImage(std::int32_t slot);
    /// The slot's image, null for an empty or bad slot.
    ShapeBaseImageData* getMountedImage(std::int32_t slot) const;
    const MountedImage& getImageSlot(std::int32_t slot) const { return mMountedImageList[slot]; }

    // ---- Image state machine (shapeBaseImage.cpp) ----

    /// Mounts, replaces or removes (null) the slot's image. On the server a
    /// change of image waits while the current state forbids it.
    virtual void assignImage(std::int32_t slot, ShapeBaseImageData* imageData, const NetStringRef& skin,
                             bool loaded, bool ammo, bool triggerDown, bool altTriggerDown, bool motion,
                             bool generic0, bool generic1, bool generic2, bool generic3, bool target);
    /// Empties the slot without raising onUnmount.
    void clearImageSlot(std::int32_t slot);
    /// Enters the state (a chain of immediate re-entries is cut after 32).
    void enterImageState(std::int32_t slot, std::int32_t newState, bool force = false);
    /// Runs the slot's state for dt seconds.
    void tickImageState(std::int32_t slot, float dt);
    /// Server only: a change takes the trigger transitions at once.
    void setImageTriggerState(std::int32_t slot, bool down);
    void setImageAltTriggerState(std::int32_t slot, bool down);
    bool getImageTriggerState(std::int32_t slot) const;
    bool getImageAltTriggerState(std::int32_t slot) const;
    /// Flags the next update reads; ammo is kept while the image uses energy.
    void setImageAmmoState(std::int32_t slot, bool ammo);
    void setImageLoadedState(std::int32_t slot, bool loaded);
    void setImageTargetState(std::int32_t slot, bool target);
    void setImageGenericTriggerState(std::int32_t slot, std::int32_t trigger, bool state);
    /// The image waiting for the slot, null for none.
    ShapeBaseImageData* getPendingImage(std::int32_t slot) const;
    /// 1 when the slot's image has a first-person shape and the carrier is
    /// seen in first person, else 0 (also for an empty slot).
    std::int32_t shownShapeIndex(std::int32_t slot) const;
    /// The current state's name: "" for an empty slot, "Error" for a bad one.
    const char* getImageState(std::int32_t slot) const;
    bool isImageFiring(std::int32_t slot) const;
    /// Where the slot's image is: its root, one of its nodes (-1 for the
    /// root), its muzzle and retraction points; the carrier's transform for
    /// an empty slot. The render forms use the render transforms.
    void getImageTransform(std::int32_t slot, MatrixF* out);
    void getImageTransform(std::int32_t slot, std::int32_t node, MatrixF* out);
    void getImageTransform(std::int32_t slot, const char* nodeName, MatrixF* out);
    void getRenderImageTransform(std::int32_t slot, MatrixF* out, bool ignoreEyeOffset = false);
    void getRenderImageTransform(std::int32_t slot, std::int32_t node, MatrixF* out);
    void getRenderImageTransform(std::int32_t slot, const char* nodeName, MatrixF* out);
    virtual void getMuzzleTransform(std::int32_t slot, MatrixF* out);
    virtual void getRenderMuzzleTransform(std::int32_t slot, MatrixF* out);
    void getRetractionTransform(std::int32_t slot, MatrixF* out);
    void getRenderRetractionTransform(std::int32_t slot, MatrixF* out);
    Point3F getMuzzlePoint(std::int32_t slot);
    /// The muzzle's forward axis, or, for a carrier a player controls whose
    /// image asks for it in the connection's view, the corrected aim.
    virtual void getMuzzleVector(std::int32_t slot, VectorF* out);
    void getRenderMuzzleVector(std::int32_t slot, VectorF* out);
    /// The unit vector from the muzzle to what the camera looks at (the
    /// first terrain, static shape, player or vehicle within 500 in front of
    /// the carrier, pushed out to SB::FullCorrectionDistance); false when
    /// the muzzle is at that point. The first form takes the carrier's own
    /// camera, in the controlling connection's view.
    bool getCorrectedAim(const MatrixF& muzzle, VectorF* out);
    bool getCorrectedAim(const MatrixF& camera, const MatrixF& muzzle, VectorF* out);
    /// The correction flag of the slot's image for the controlling
    /// connection's view; false without a player's connection.
    bool correctsMuzzleVector(std::int32_t slot) const;
    /// Throws the image's casing out of its eject point (clients).
    virtual void throwShellCasing(std::int32_t slot);
    /// Starts the state's sequence and flash on the slot's active shapes;
    /// without a previous state (a new script prefix) it blends to them.
    void applyStateSequence(std::int32_t slot, const ShapeBaseImageData::StateData* previous);
    /// A client's per-frame work of a slot: threads, sounds and emitters.
    void advanceImageFrame(std::int32_t slot, float dt);
    /// The slot's script prefix for the image's sequences; the slot is
    /// marked for the clients.
    void setImageScriptAnimPrefix(std::int32_t slot, const NetStringRef& prefix);
    /// The text put before the image's sequence names; "" here.
    virtual const char* imageSequencePrefix(std::int32_t slot, std::int32_t shapeIndex);
    virtual void imageThreadChanged(std::int32_t slot, std::int32_t shapeIndex,
                                    const ShapeBaseImageData::StateData* lastState, const char* sequence,
                                    float position, float timeScale, bool reset);
    virtual void imageThreadsAdvanced(std::int32_t slot, std::int32_t shapeIndex, float dt);
    /// Hooks for derived classes, called by the state machine.
    virtual void imageSlotChanged(std::int32_t slot, bool unmounted);
    virtual void imageRecoiled(std::int32_t slot, ShapeBaseImageData::StateData::RecoilState recoil);
    virtual void imageStateSequenceRequested(std::int32_t slot, const char* sequence, bool direction,
                                             bool scaleToState, float stateTime);
    /// Each slot animates both of its image's shapes when the server forces
    /// it or, on a client with a controlling connection, when the image
    /// asks for it.
    void setControllingClient(GameConnection* connection) override;
    /// The lights of the mounted images; none for static lighting.
    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override { return nullptr; }

    // ---- Script threads ----

    /// True without change when the slot already plays the sequence or the
    /// sequence is -1; false for a sequence of 2147483646 or more.
    bool setScriptThreadSequence(std::int32_t slot, std::int32_t sequence, bool reset);
    /// False without a shape instance or a sequence of that name.
    bool setScriptThreadSequenceByName(std::int32_t slot, const char* name);
    bool playScriptThread(std::int32_t slot);
    bool stopScriptThread(std::int32_t slot);
    bool pauseScriptThread(std::int32_t slot);
    bool destroyScriptThread(std::int32_t slot);
    bool setScriptThreadPosition(std::int32_t slot, float pos);
    bool setScriptThreadDir(std::int32_t slot, bool forward);
    bool setScriptThreadTimeScale(std::int32_t slot, float scale);
    /// Empty for a slot without sequence.
    String getScriptThreadSequenceName(std::int32_t slot) const;
    /// Moves thread 0 to pos (0 .. 1) without telling clients.
    void setStartThreadPosition(float pos);
    /// Advances the threads; on the server a sequence that does not loop
    /// and reaches its end raises the datablock's onEndSequence.
    virtual void advanceThreads(float dt);
    const ScriptThread& getScriptThread(std::int32_t slot) const { return mScriptThread[slot]; }

    // ---- Sound slots ----

    void playSlotSound(std::int32_t slot, SFXTrack* track);
    void stopSlotSound(std::int32_t slot);
    const SoundSlot& getSoundSlot(std::int32_t slot) const { return mSoundThread[slot]; }

    // ---- Ghost update (shapeBaseGhost.cpp) ----

    /// Writes the threads, slot sounds, images, cloak, name, hidden meshes
    /// and skin whose dirty bits are in mask.
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// Applies what packUpdate wrote; a thread sequence or hidden-mesh count
    /// the shape cannot have, or an image id that names no image, is a
    /// packet error.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // ---- Hidden meshes (shapeBaseMeshes.cpp) and shape name ----

    /// Nothing for an index outside the hidden-mesh set.
    void setMeshHiddenByIndex(std::int32_t index, bool hidden);
    void setAllMeshesHidden(bool hidden);
    /// False outside the set.
    bool isMeshHidden(std::int32_t index) const;
    /// Puts the hidden-mesh set on the shape instance's meshes.
    void updateHiddenMeshes();
    /// The first mesh object of that name (letter case aside); nothing
    /// when there is none.
    void setMeshHidden(const char* name, bool hidden);
    bool isMeshHidden(const char* name) const;
    /// Meshes whose names start with prefix, letter case counting.
    void showMeshesWithPrefix(const char* prefix) { setMeshesWithPrefixHidden(prefix, false); }
    void hideMeshesWithPrefix(const char* prefix) { setMeshesWithPrefixHidden(prefix, true); }
    /// A warning line "name (name index)" for each hidden, or each shown, mesh.
    void listMeshes(bool hidden) const;
    /// Writes the shape instance's hierarchy to "Model.dump".
    void dumpModel();
    std::uint32_t getMeshHiddenCount() const { return mMeshHidden.getSize(); }
    /// Server only: the same rules as setSkinName.
    void setShapeName(const char* name);
    /// Empty for none.
    const char* getShapeName() const;

    // ---- Skin ----

    /// Server only: an empty name clears the skin, a tagged string (first
    /// byte 1) names a string by its number; clients are told.
    void setSkinName(const char* name);
    /// The skin's text, empty for none.
    const char* getSkinName() const;
    /// Client: puts the skin's "old=new" entries (separated by ";") on the
    /// shape instance's materials.
    virtual void applySkin();
    /// Client, with a material list of the object's own: marks every
    /// material instance of it as selected or not. Other objects of the
    /// same shape keep theirs.
    void setSilhouette(bool selected);

    // ---- Drawing (shapeBaseRender.cpp) ----

    void prepareRender(SceneRenderState* state) override;
    /// Submits nothing with every mesh hidden or beyond the last detail; a
    /// shadow pass without the shape itself draws nothing either.
    void prepareShapeRender(SceneRenderState* state, bool renderSelf, bool renderImages);
    /// Draws the shape (-1) or an image slot.
    virtual void submitBatchRender(SceneRenderState* state, std::int32_t imageSlot);
    virtual void renderMountedImage(std::int32_t slot, const ShapeRenderState& bundle,
                                    SceneRenderState* state);
    /// Where the slot's image shape hangs: on the eye base by its eye-mount
    /// node (inverted for the image's node transforms) or at the eye by its
    /// eye offset when seen in first person, else on its mount point.
    void imageBaseTransform(std::int32_t slot, std::int32_t shape, bool firstPerson, bool eyeOffset,
                            bool render, bool invertEyeMount, MatrixF* out);
    /// Called once everything is submitted.
    virtual void onRenderPrepared() {}
    /// The cube reflection, null unless this is a client object whose
    /// datablock has a reflector description.
    const CubeReflector* getCubeReflector() const { return mCubeReflector.get(); }
    /// Cloak and fade together: 0 invisible .. 1 opaque.
    float getRenderTranslucency() const { return (1.0f - mCloakLevel) * mFadeVal; }
    /// The client's control object, and what it is mounted on, draw at the
    /// highest detail.
    bool isDrawnAtFullDetail() const;

    // ---- Behind the script methods (shapeBaseScript.cpp) ----

    /// The lowest slot holding the image, or -1.
    std::int32_t getImageMountSlot(const ShapeBaseImageData* image) const;
    /// "id x y z" (and the material's id) of what the eye sees within
    /// distance in the server's container; "" for nothing.
    const char* getLookAtPoint(float distance, std::uint32_t typeMask);

    // ---- Material targets (shapeBaseMaterials.cpp) ----

    /// Of the client's copy on a local connection, else of this object; -1
    /// without a material list.
    std::int32_t getTargetCount() const;
    /// Empty outside the list.
    const char* getTargetName(std::int32_t index) const;
    /// newMat takes the place of the target named mapTo (letter case
    /// counting) in the shape's list and in the client copy's.
    void changeMaterial(const char* mapTo, Material* oldMat, Material* newMat);
    /// The datablock's "shapeFile" text.
    const char* getModelFile();

    // ---- Cloak, fade and white-out ----

    /// On the server a change is sent to clients; an object not yet added
    /// (a ghost being made) takes the full level at once.
    void setCloakedState(bool cloaked);
    bool isCloaked() const { return mCloaked; }
    /// 0 visible .. 1 fully cloaked.
    float getCloakLevel() const { return mCloakLevel; }
    /// Fades out (or in) over fadeTime seconds after fadeDelay seconds;
    /// negative times count as 0.
    void startFade(float fadeTime, float fadeDelay, bool fadeOut);
    bool isFading() const { return mFading; }
    /// Called when a fade ends, on both sides.
    virtual void onFadeComplete() {}
    /// 0 invisible .. 1 fully shown.
    float getFadeVal() const { return mFadeVal; }
    void setFadeVal(float fade) { mFadeVal = fade; }
    /// Clamped to 0 .. 1.5.
    virtual void setWhiteOut(float level);
    float getWhiteOut() const override { return mWhiteOut; }
    /// The datablock's mass.
    void updateMass();
    float getObjectMass() const override { return mMass; }

    // ---- Environment ----

    /// Refreshes drag, buoyancy, water coverage, liquid, applied force and
    /// gravity factor from the water and physical zones that overlap the
    /// world box. Moving classes call it from their tick.
    void updateContainer();
    /// The water the object is in; a shape mounted on a shape reports its
    /// mount's.
    SceneObject* getCurrentWaterObject();
    float getDrag() const { return mDrag; }
    float getBuoyancy() const { return mBuoyancy; }
    float getWaterCoverage() const { return mWaterCoverage; }
    const String& getLiquidType() const { return mLiquidType; }
    float getLiquidHeight() const { return mLiquidHeight; }
    const Point3F& getAppliedForce() const { return mAppliedForce; }
    float getGravityMod() const { return mGravityMod; }
    /// Forgets a watched water, tick-after object or mount that is deleted.
    void onDeleteNotify(SimObject* object) override;
    /// The datablock when it is a ShapeBaseData, else null.
    ShapeBaseData* getShapeBaseData() const { return mShapeData; }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }
    float getMass() const { return mMass; }
    bool getTriggerState(std::int32_t index) const
    {
        return index >= 0 && index < MaxTriggerKeys && mTriggerState[index];
    }
    bool isMoveMotion() const { return mMoveMotion; }
    bool isAiControlled() const { return mIsAiControlled; }
    bool isControlled() const { return mIsControlled; }
    /// The frame key a shape copies when it is prepared for drawing and when
    /// it reads a ghost update. Nothing advances it, so it stays 0 and
    /// nothing reads the copies yet.
    static std::uint32_t smRenderFrameKey;
    std::uint32_t getLastRenderFrame() const { return mLastRenderFrame; }

    // ---- Collision (shapeBaseCollision.cpp) ----

    /// Adds a convex for each collision detail near box to convex's list.
    void collectConvexes(const Box3F& box, Convex* convex) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    /// The nearest hit of the line-of-sight details.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// A hit of the current visible detail.
    bool intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void onRemovedFromScene() override;
    /// Notes a contact of this tick; the same object is noted once per 250 ms.
    void queueCollision(SceneObject* object, const VectorF& vec);
    /// Reports the contacts noted in this tick to both objects.
    void notifyCollision();
    using Parent::notifyCollision;
    /// Server: raise the datablock's callbacks.
    virtual void onCollision(SceneObject* object, const VectorF& vec);
    virtual void onImpact(SceneObject* object, const VectorF& vec);
    virtual void onImpact(const VectorF& vec);
    Convex& getConvexList() { return mConvexList; }

protected:
    ShapeBaseData* mShapeData = nullptr;
    bool mIsAiControlled = false;
    /// Client: the server's copy has a controlling connection.
    bool mIsControlled = false;
    std::uint32_t mLastRenderFrame = 0;
    bool mTriggerState[MaxTriggerKeys] = {};
    SoundSlot mSoundThread[MaxSoundThreads];
    ScriptThread mScriptThread[MaxScriptThreads];
    bool mMoveMotion = false;
    MountedImageSlots mMountedImageList;
    static_assert(MaxMountedImages == MountedImageSlots::Count);
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    NetStringRef mSkinNameHandle;
    NetStringRef mShapeNameHandle;
    /// One bit per mesh object of the shape, set for hidden.
    BitSet mMeshHidden;
    /// The skin name last put on the shape instance (client).
    String mAppliedSkinName;
    float mMass = 1.0f;
    float mOneOverMass = 1.0f;
    float mDrag = 0.0f;
    float mBuoyancy = 0.0f;
    String mLiquidType;
    float mLiquidHeight = 0.0f;
    float mWaterCoverage = 0.0f;
    Point3F mAppliedForce{0.0f, 0.0f, 0.0f};
    float mGravityMod = 1.0f;
    /// The object this one is mounted on, when that is a shape.
    ShapeBase* mShapeBaseMount = nullptr;
    ShapeBase* mControllingObject = nullptr;
    float mCameraFov = 90.0f;
    float mWhiteOut = 0.0f;
    bool mCloaked = false;
    float mCloakLevel = 0.0f;
    bool mFadeOut = true;
    bool mFading = false;
    float mFadeVal = 1.0f;
    float mFadeElapsed = 0.0f;
    float mFadeTime = 1.0f;
    float mFadeDelay = 0.0f;
    /// The dynamic cube reflection of a client object whose datablock has
    /// a reflector description; made only then, since most shapes never
    /// reflect and a level holds thousands of them.
    std::unique_ptr<CubeReflector> mCubeReflector;
    ShapeBaseConvexList mConvexList;
    CollisionTimeoutList mTimeoutList;

    /// Script globals: white-out decay per tick, seconds of a full cloak,
    /// damage-flash decay and the muzzle correction distance.
    static float smWhiteOutDec;
    static float smCloakSpeed;
    static float smDamageFlashDec;
    static float smFullCorrectionDistance;

    // Applies a thread's or a sound slot's stored state to the instance.
    void updateScriptThread(ScriptThread& thread);
    void updateSlotAudio(SoundSlot& slot);

private:
    void endFade();
    /// Index of the mesh object of that name in the datablock's shape, or -1.
    std::int32_t findMeshObject(const char* name) const;
    void setMeshesWithPrefixHidden(const char* prefix, bool hidden);
    /// Client: the controlled object becomes the sound listener, and stops
    /// being it when its connection goes.
    void updateListener(GameConnection* connection);
    bool setScriptThreadState(std::int32_t slot, ScriptThread::State state);
    /// Re-finds each thread's sequence by name in a new datablock's shape.
    void rebindScriptThreads(ShapeBaseData* previous);
    /// Ghost reading of the images; false after a packet error.
    bool unpackImages(NetConnection* connection, BitStream* stream);
    /// Client: moves the slot's shape instances from the skin last applied
    /// to the slot's skin text.
    void reSkinImage(MountedImage& image);
    /// None for empty text, the numbered string for a tag (first byte 1,
    /// then its number), else the string of the text.
    static NetStringRef handleFromText(const char* name);
    static bool setSkinField(void* object, const char* index, const char* data);
    static const char* getSkinField(void* object, const char* data);
    /// False when the script deleted the object or its datablock.
    bool raiseTriggers(const Move& move);
    // Image state machine (shapeBaseImage.cpp).
    std::int32_t findImageTransition(const MountedImage& image, bool withTimeout) const;
    void runStateScript(std::int32_t slot, const char* method);
    void imageRootTransform(std::int32_t slot, bool render, bool ignoreEyeOffset, MatrixF* out);
    void imageNodeTransform(std::int32_t slot, std::int32_t node, bool render, MatrixF* out);
    void retractionTransform(std::int32_t slot, bool render, MatrixF* out);
    /// The node of that name in the slot's shown shape, -1 for none.
    std::int32_t findImageNode(std::int32_t slot, const char* nodeName) const;
    std::int32_t muzzleNode(std::int32_t slot) const;
    bool imageShapeActive(const MountedImage& image, std::int32_t shapeIndex) const;
    std::int32_t prefixedImageSequence(std::int32_t slot, std::int32_t shapeIndex, std::int32_t sequence);
    void leaveImageStateThreads(MountedImage& image, const ShapeBaseImageData::StateData& next,
                                const ShapeBaseImageData::StateData* previous);
    void startImageStateEffects(std::int32_t slot, const ShapeBaseImageData::StateData& next,
                                const ShapeBaseImageData::StateData* previous, float previousTimeLeft);
    void updateImageSpin(MountedImage& image, const ShapeBaseImageData::StateData& state);
};

/// Console types of shape and shape datablock pointers given by id or name.
extern std::int32_t TypeShapeBaseRef;
extern std::int32_t TypeShapeBaseDataRef;
