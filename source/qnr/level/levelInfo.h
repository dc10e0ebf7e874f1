// LevelInfo: the level's own settings object (by convention named
// "theLevelInfo"): near and far distances, fog, the clear colour, the decal
// bias, ambient-light blends, the advanced lighting's lightmap mix, the
// global sound ambience, the sound distance model and the game's grid
// size. Each copy, server and client, pushes its values into the scene
// manager of its side and into the process-wide settings below, so the
// last copy applied wins.
//
// Contract: main thread only. The object is always in scope and sends its
// whole state with every update.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "math/mColor.h"
#include "math/mEase.h"
#include "scene/sceneManager.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxCommon.h"
#include "sim/netObject.h"

/// Opaque magenta until a level sets its own.
extern ColorI gCanvasClearColor;
/// The near-plane bias decals and roads draw with.
extern float gDecalBias;

struct SFXAmbienceStackEntry;

class LevelInfo : public NetObject
{
    using Parent = NetObject;

public:
    static ConcreteClassRep<LevelInfo> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    LevelInfo();
    ~LevelInfo() override;

    /// Never fails. Without an ambience takes "AudioAmbienceDefault"; on a
    /// client also sets the sound distance model and the global ambience.
    bool onAdd() override;
    /// The global ambience falls back to defaultAmbience.
    void onRemove() override;
    /// Applies the settings again and sends everything.
    void inspectPostApply() override;
    /// The whole state, whatever the mask; nothing is left for later.
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// Reads the state; once added, applies it.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// Pushes the settings into this side's scene manager and the process
    /// settings; a near clip at or below 0 (or not a number) becomes 0.001.
    void applyToScene();
    /// The advanced lighting, when it becomes active, takes the lightmap
    /// setting into its pre-pass.
    void handleLightManagerActivation(const char* managerId, bool activated);
    virtual SFXAmbience* getSoundAmbience() const { return soundAmbience.getPointer(); }

    /// The ambience with the class defaults that the global ambience falls
    /// back to; made at start-up and deleted at exit (null outside that time).
    static SFXAmbience* defaultAmbience;
    static void createDefaultAmbience();
    static void destroyDefaultAmbience();

    // ---- Settings (script fields) ----
    /// Travels with every update; nothing reads it.
    float reservedFloat = 10000.0f;
    FogData fog;
    float nearClip = 0.1f;
    float visibleDistance = 1000.0f;
    /// Not sent: each side applies its own.
    float visibleGhostDistance = 0.0f;
    float decalBias = 0.0015f;
    ColorI canvasClearColor{255, 0, 255, 255};
    bool advancedLightmapSupport = false;
    float ambientLightBlendPhase = 1.0f;
    EaseF ambientLightBlendCurve{EaseF::InOut, EaseF::Linear, -1.0f, -1.0f};
    /// The game's grid: width, height and number of height levels. Sent as
    /// they are; the game clamps them.
    std::int32_t qel_w = 1;
    std::int32_t qel_h = 1;
    std::int32_t qel_z = 1;
    /// The level's global ambient sound environment; not owned.
    WeakRefPtr<SFXAmbience> soundAmbience;
    SFXDistanceModel soundDistanceModel = SFXDistanceModelLinear;
    /// The sound system's global ambience entry, set on a client copy when
    /// it is added; not owned.
    SFXAmbienceStackEntry* globalAmbientSlot = nullptr;

private:
    /// globalAmbientSlot while the sound system that made it lives, else
    /// null (the sound system may go before this copy does).
    SFXAmbienceStackEntry* liveGlobalAmbientSlot();
    /// Puts the ambience into the live global slot and marks it changed.
    void setGlobalAmbience(SFXAmbience* ambience);
};

extern std::int32_t TypeLevelInfoRef;
