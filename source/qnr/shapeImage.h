// ShapeBaseImageData: the datablock of an image a shape carries in one of
// its slots (a weapon, a tool), and MountedImage, the record of one slot.
// The datablock here holds what the carrier reads of it: its mass, where it
// mounts, its animation flags and its light; the image's states are the
// image machine's.
#pragma once

#include <cstdint>
#include <memory>

#include "math/mColor.h"
#include "qnr/gamebase/gameBase.h"
#include "sim/netStringTable.h"

class EngineTypeInfo;
class ShapeBase;
class TSShapeInstance;
struct LightInfo;

class ShapeBaseImageData : public GameBaseData
{
    using Parent = GameBaseData;

public:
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
    };

    static ConcreteClassRep<ShapeBaseImageData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Script callbacks raised when the image enters or leaves a slot.
    virtual void onMount(ShapeBase* obj, std::int32_t slot, float dt);
    virtual void onUnmount(ShapeBase* obj, std::int32_t slot, float dt);

    /// The light's brightness at simulation time now (ms) for a light that
    /// started at start; false when the image gives no light then. A
    /// duration of 0 or less gives no pulsing or fire light.
    bool getLightBrightness(std::uint32_t now, std::uint32_t start, float* brightness) const;

    // ---- Script fields ----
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

    // ---- Set by code ----
    /// A first-person shape was loaded.
    bool useFirstPersonShape = false;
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
    /// An image waiting until the current state allows the change.
    ShapeBaseImageData* nextImage = nullptr;
    NetStringRef skinNameHandle;
    NetStringRef scriptAnimPrefix;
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
    bool doAnimateAllShapes = false;
    /// The server asks the client to animate both shapes.
    bool forceAnimateAllShapes = false;
    std::unique_ptr<LightInfo> light;
    /// Simulation time the light started (ms).
    std::uint32_t lightStart = 0;
};

extern std::int32_t TypeShapeBaseImageDataRef;
extern std::int32_t TypeShapeBaseImageLoadedState;
extern std::int32_t TypeShapeBaseImageSpinState;
extern std::int32_t TypeShapeBaseImageRecoilState;
extern std::int32_t TypeShapeBaseImageLightType;
