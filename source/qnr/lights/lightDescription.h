// LightDescription: the datablock of objects that give off light without
// being light objects (projectiles name one): colour, brightness, range,
// shadow switches, an optional LightAnimData with its period and phase and
// an optional LightFlareData with a flare scale. The object keeps a
// DescribedLightState and lets the description fill and register its light
// every frame.
//
// Contract: main thread only. Datablock ids from the network that do not
// name a datablock of the right class leave the reference null and are
// logged; a stream cut short leaves the datablock as it was.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "qnr/lights/lightAnimData.h"
#include "qnr/lights/lightFlareData.h"

class LightManager;
class SimObject;
class SceneObject;
class SceneRenderState;
struct LightInfo;

/// What an object lit by a description keeps of its own.
struct DescribedLightState
{
    /// Made and owned by the object.
    LightInfo* lightInfo = nullptr;
    float fullBrightness = 1.0f;
    LightAnimationState animationState;
    FlareState flareState;
};

class LightDescription : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<LightDescription> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool preload(bool server, String& errorText) override;
    /// Finds the references again; ids of 0 keep those set by name.
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Resolves the animation and flare ids into their datablocks.
    bool resolveDatablocks();
    /// Fills the state's light from the description (animated when it has
    /// an animation) and adds it to the manager's frame lights.
    void submitToLightManager(DescribedLightState* state, const MatrixF& transform, LightManager* manager,
                              SceneObject* object);
    /// Draws the description's flare for the state's light, when it has one.
    void prepareFlare(SceneRenderState* renderState, DescribedLightState* state, const MatrixF& transform);

    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mBrightness = 1.0f;
    float mRange = 5.0f;
    bool mCastShadows = false;
    std::int32_t mStaticRefreshFreq = 250;
    std::int32_t mDynamicRefreshFreq = 8;
    LightAnimData* mAnimationData = nullptr;
    std::int32_t mAnimationDataId = 0;
    float mAnimationPeriod = 1.0f;
    float mAnimationPhase = 1.0f;
    LightFlareData* mFlareData = nullptr;
    std::int32_t mFlareDataId = 0;
    float mFlareScale = 1.0f;
};

/// Console type of a LightDescription pointer given by id or name.
extern std::int32_t TypeLightDescriptionRef;
