// ShapeBaseImageData: the datablock of an image a shape carries in one of
// its slots (a weapon, a tool): one or two shapes, where the image sits on
// its carrier, and a table of up to 31 states with their transitions, which
// the carrier's image machine walks. MountedImage is the record of one slot.
//
// Contract: main thread only. On a client the references of a received
// datablock (projectile, casing, state emitters and sounds) are ids until
// preload resolves them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"
#include "sfx/sfxTrack.h"
#include "sim/netStringTable.h"

class BitStream;
class DebrisData;
class EngineTypeInfo;
class ParticleEmitter;
class ParticleEmitterData;
class SFXSource;
class ShapeBase;
class TSShape;
class TSShapeInstance;
class TSThread;
struct LightInfo;

class ShapeBaseImageData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    /// The game's projectiles, which images fire: the console type of their
    /// datablocks (the "projectile" field's) and the projectile datablock an
    /// id names, or null. Filled by the game; without it an image has no
    /// projectile field.
    struct ProjectileHooks
    {
        std::int32_t (*dataType)();
        GameBaseData* (*findData)(SimObjectId id);
    };
    static inline ProjectileHooks smProjectiles{};

    enum
    {
        MaxStates = 31,
        /// Shape 0 is seen in third person, shape 1 in first person.
        MaxShapes = 2,
    };

    enum LightType : std::int32_t
    {
        NoLight = 0,
        ConstantLight,
        SpotLight,
        PulsingLight,
        WeaponFireLight,
        NumLightTypes,
    };

    struct StateData
    {
        enum LoadedState : std::int32_t
        {
            IgnoreLoaded,
            Loaded,
            NotLoaded,
        };
        enum SpinState : std::int32_t
        {
            IgnoreSpin,
            NoSpin,
            SpinUp,
            SpinDown,
            FullSpin,
        };
        enum RecoilState : std::int32_t
        {
            NoRecoil,
            LightRecoil,
            MediumRecoil,
            HeavyRecoil,
        };

        StateData();

        InternedString name;
        /// Target state per flag value (index 0 for false, 1 for true), -1
        /// for none.
        std::int32_t transitionOnLoaded[2];
        std::int32_t transitionOnAmmo[2];
        std::int32_t transitionOnTarget[2];
        std::int32_t transitionOnTrigger[2];
        std::int32_t transitionOnAltTrigger[2];
        std::int32_t transitionOnWet[2];
        std::int32_t transitionOnMotion[2];
        std::int32_t transitionGeneric[4][2];
        std::int32_t transitionOnTimeout = -1;

        float timeoutValue = 0.0f;
        bool waitForTimeout = true;
        bool fire = false;
        bool altFire = false;
        bool reload = false;
        bool ejectShell = false;
        float energyDrain = 0.0f;
        bool allowImageChange = true;
        bool scaleAnimation = false;
        bool scaleAnimationFP = false;
        bool sequenceTransitionIn = false;
        bool sequenceTransitionOut = false;
        bool sequenceNeverTransition = false;
        float sequenceTransitionTime = 0.0f;
        bool direction = false;
        LoadedState loaded = IgnoreLoaded;
        SpinState spin = IgnoreSpin;
        RecoilState recoil = NoRecoil;
        InternedString shapeSequence;
        bool shapeSequenceScale = false;
        InternedString script;
        ParticleEmitterData* emitter = nullptr;
        /// The emitter's id as received, until preload resolves it.
        std::uint32_t emitterId = 0;
        float emitterTime = 0.0f;
        WeakRefPtr<SFXTrack> sound;
        SFXPendingReference pendingSound;
        bool ignoreLoadedForReady = false;

        // Per shape (third person, first person).
        std::int32_t sequence[MaxShapes];
        std::int32_t sequenceVis[MaxShapes];
        bool flashSequence[MaxShapes];
        std::int32_t emitterNode[MaxShapes];
    };

    static ConcreteClassRep<ShapeBaseImageData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    ShapeBaseImageData();
    ~ShapeBaseImageData() override;

    /// Builds the state table from the state fields (unless it was received)
    /// and finds the fire, alternate fire and reload states.
    bool onAdd() override;
    /// Loads the shapes and fills the node and sequence indices; on a client
    /// first resolves the received references.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    void inspectPostApply() override;

    /// The first state of that name, without case; -1 for no name; 0, with
    /// an error, for a name no state has.
    std::int32_t lookupState(const char* name);

    /// Script callbacks raised when the image enters or leaves a slot.
    virtual void onMount(ShapeBase* obj, std::int32_t slot, float dt);
    virtual void onUnmount(ShapeBase* obj, std::int32_t slot, float dt);

    /// The light's brightness at simulation time now (ms) for a light that
    /// started at start; false when the image gives no light then. A
    /// duration of 0 or less gives no pulsing or fire light.
    bool getLightBrightness(std::uint32_t now, std::uint32_t start, float* brightness) const;

    // ---- Script fields ----
    bool emap = false;
    InternedString shapeName[MaxShapes];
    InternedString imageAnimPrefix;
    InternedString imageAnimPrefixFP;
    float scriptAnimTransitionTime = 0.25f;
    /// A projectile datablock of the game's.
    GameBaseData* projectile = nullptr;
    /// The projectile's id as received, until preload resolves it.
    std::uint32_t projectileId = 0;
    bool cloakable = true;
    MatrixF mountOffset{true};
    MatrixF eyeOffset{true};
    bool firstPerson = true;
    float minEnergy = 2.0f;
    bool accuFire = false;
    float mass = 0.0f;
    bool usesEnergy = false;
    bool animateAllShapes = true;
    bool animateOnServer = false;
    bool useEyeNode = false;
    bool correctMuzzleVector = true;
    bool correctMuzzleVectorTP = true;
    /// The carrier's mount node the image attaches to.
    std::int32_t mountPoint = 0;
    LightType lightType = NoLight;
    ColorF lightColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// Milliseconds: half the pulse period, or the fade time of a fire light.
    std::int32_t lightDuration = 1000;
    float lightRadius = 10.0f;
    float lightBrightness = 1.0f;
    DebrisData* casing = nullptr;
    /// The casing's id as received, until preload resolves it.
    std::uint32_t casingId = 0;
    Point3F shellExitDir{0.70710677f, 0.0f, 0.70710677f};
    float shellExitVariance = 20.0f;
    float shellVelocity = 1.0f;
    bool computeCRC = false;
    std::int32_t maxConcurrentSounds = 0;
    bool useRemainderDT = false;

    /// The transition fields, in the order they travel.
    enum TransitionField
    {
        OnNotLoaded,
        OnLoaded,
        OnNoAmmo,
        OnAmmo,
        OnNoTarget,
        OnTarget,
        OnNotWet,
        OnWet,
        OnTriggerUp,
        OnTriggerDown,
        OnAltTriggerUp,
        OnAltTriggerDown,
        OnTimeout,
        OnNoMotion,
        OnMotion,
        /// Generic trigger n: OnGenericOut + 2n (false) and + 2n + 1 (true).
        OnGenericOut,
        TransitionFieldCount = OnGenericOut + 8,
    };

    // The state fields, one element per state; onAdd builds the table.
    InternedString fieldStateName[MaxStates];
    InternedString fieldTransition[TransitionFieldCount][MaxStates];
    float fieldTimeoutValue[MaxStates];
    bool fieldWaitForTimeout[MaxStates];
    bool fieldFire[MaxStates];
    bool fieldAltFire[MaxStates];
    bool fieldReload[MaxStates];
    bool fieldEjectShell[MaxStates];
    float fieldEnergyDrain[MaxStates];
    bool fieldAllowImageChange[MaxStates];
    bool fieldScaleAnimation[MaxStates];
    bool fieldScaleAnimationFP[MaxStates];
    bool fieldSequenceTransitionIn[MaxStates];
    bool fieldSequenceTransitionOut[MaxStates];
    bool fieldSequenceNeverTransition[MaxStates];
    float fieldSequenceTransitionTime[MaxStates];
    bool fieldDirection[MaxStates];
    StateData::LoadedState fieldLoaded[MaxStates];
    StateData::SpinState fieldSpin[MaxStates];
    StateData::RecoilState fieldRecoil[MaxStates];
    InternedString fieldSequence[MaxStates];
    bool fieldSequenceRandomFlash[MaxStates];
    InternedString fieldShapeSequence[MaxStates];
    bool fieldScaleShapeSequence[MaxStates];
    WeakRefPtr<SFXTrack> fieldSound[MaxStates];
    InternedString fieldScript[MaxStates];
    ParticleEmitterData* fieldEmitter[MaxStates];
    float fieldEmitterTime[MaxStates];
    InternedString fieldEmitterNode[MaxStates];
    bool fieldIgnoreLoadedForReady[MaxStates];

    // ---- Set by code ----
    StateData state[MaxStates];
    Resource<TSShape> shapeResource[MaxShapes];
    bool shapeLoaded[MaxShapes] = {false, false};
    std::uint32_t shapeChecksum[MaxShapes] = {0xffffffffu, 0xffffffffu};
    MatrixF imageMountTransform[MaxShapes] = {MatrixF(true), MatrixF(true)};
    std::int32_t retractionPointNode[MaxShapes] = {-1, -1};
    std::int32_t muzzlePointNode[MaxShapes] = {-1, -1};
    std::int32_t ejectPointNode[MaxShapes] = {-1, -1};
    std::int32_t eyeMountNode[MaxShapes] = {-1, -1};
    std::int32_t eyeNode[MaxShapes] = {-1, -1};
    std::int32_t spinSequenceIndex[MaxShapes] = {-1, -1};
    std::int32_t ambientSequenceIndex[MaxShapes] = {-1, -1};
    bool shapeAnimated[MaxShapes] = {false, false};
    bool shapeHasFlash[MaxShapes] = {false, false};
    std::int32_t fireStateIndex = -1;
    std::int32_t altFireStateIndex = -1;
    std::int32_t reloadStateIndex = -1;
    /// A first-person shape was loaded.
    bool useFirstPersonShape = false;
    /// The eye offset is not the identity.
    bool eyeOffsetSet = false;
    /// The state table was received; onAdd keeps it.
    bool statesCopied = false;
};

/// What a shape holds in one image slot.
struct MountedImage
{
    MountedImage();
    ~MountedImage();
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    ShapeBaseImageData* dataBlock = nullptr;
    /// Index of the current state, -1 for none.
    std::int32_t state = -1;
    /// An image waiting until the current state allows the change (null
    /// for unmounting), valid while pendingSet is.
    ShapeBaseImageData* nextImage = nullptr;
    bool pendingSet = false;
    NetStringRef pendingSkin;
    bool pendingLoaded = false;
    NetStringRef skinNameHandle;
    /// The skin text last put on the slot's shape instances (clients); empty
    /// for the shapes' own base names.
    String appliedSkin;
    NetStringRef scriptAnimPrefix;
    /// Seconds before the current state's timeout.
    float stateTimeLeft = 0.0f;
    /// The part of the last update the state that just ended did not use.
    float updateTimeLeft = 0.0f;
    /// Counts every change of image, so that a step after a script can tell
    /// that the script replaced or removed the image.
    std::uint32_t generation = 0;
    /// Shape index (0 third person, 1 first person) at the last state entry.
    std::int32_t shownShapeIndex = 0;
    bool loaded = false;
    /// Three bits each on the wire.
    std::uint8_t fireCount = 0;
    std::uint8_t altFireCount = 0;
    std::uint8_t reloadCount = 0;
    bool triggerDown = false;
    bool altTriggerDown = false;
    bool ammo = false;
    bool target = false;
    bool wet = false;
    bool motion = false;
    bool genericTrigger[4] = {};
    std::unique_ptr<TSShapeInstance> shapeInstance[ShapeBaseImageData::MaxShapes];
    // Threads of the shape instances, one per shape; null for none.
    TSThread* ambientThread[ShapeBaseImageData::MaxShapes] = {};
    TSThread* stateThread[ShapeBaseImageData::MaxShapes] = {};
    TSThread* flashThread[ShapeBaseImageData::MaxShapes] = {};
    TSThread* spinThread[ShapeBaseImageData::MaxShapes] = {};
    /// Sounds started by states, oldest first; owned.
    std::vector<SFXSource*> stateSounds;
    /// Emitters started by states.
    struct EmitterSlot
    {
        std::int32_t node = -1;
        float time = 0.0f;
        WeakRefPtr<ParticleEmitter> emitter;
    };
    static constexpr std::int32_t MaxImageEmitters = 3;
    EmitterSlot emitters[MaxImageEmitters];
    /// Stops the sounds and retires the emitters.
    void releaseEffects();
    bool doAnimateAllShapes = false;
    /// The server asks the client to animate both shapes.
    bool forceAnimateAllShapes = false;
    std::unique_ptr<LightInfo> light;
    /// Simulation time the light started (ms).
    std::uint32_t lightStart = 0;
};

/// A shape's image slots. Most shapes never carry an image, so the slots are
/// made together when one is first written and an unmade slot reads as an
/// empty one. Once made they stay for the shape's life: a slot's counters
/// (its generation above all) must outlive an unmount.
class MountedImageSlots
{
public:
    static constexpr std::int32_t Count = 4;

    /// The slot as it reads; an empty slot when none are made.
    const MountedImage& operator[](std::int32_t slot) const;
    /// The slot to write, making the slots on first use.
    MountedImage& make(std::int32_t slot);
    /// The slot to write when the slots are made, else null.
    MountedImage* find(std::int32_t slot) { return mSlots ? &mSlots[slot] : nullptr; }
    bool made() const { return mSlots != nullptr; }

    // An unmade list has nothing to visit: every slot of it is empty.
    MountedImage* begin() { return mSlots.get(); }
    MountedImage* end() { return mSlots ? mSlots.get() + Count : nullptr; }
    const MountedImage* begin() const { return mSlots.get(); }
    const MountedImage* end() const { return mSlots ? mSlots.get() + Count : nullptr; }
    std::int32_t indexOf(const MountedImage& image) const
    {
        return static_cast<std::int32_t>(&image - mSlots.get());
    }

private:
    std::unique_ptr<MountedImage[]> mSlots;
};

extern std::int32_t TypeShapeBaseImageDataRef;
extern std::int32_t TypeShapeBaseImageLoadedState;
extern std::int32_t TypeShapeBaseImageSpinState;
extern std::int32_t TypeShapeBaseImageRecoilState;
extern std::int32_t TypeShapeBaseImageLightType;
