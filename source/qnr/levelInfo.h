// LevelInfo: the level's own settings object (by convention named
// "theLevelInfo"): near and far distances, fog, the clear colour, the decal
// bias, ambient-light blends, the advanced lighting's lightmap mix, the
// sound distance model and the game's grid size. Each copy, server and
// client, pushes its values into the scene manager of its side and into the
// process-wide settings below, so the last copy applied wins.
//
// Contract: main thread only. The object is always in scope and sends its
// whole state with every update.
#pragma once

#include <cstdint>

#include "math/mColor.h"
#include "math/mEase.h"
#include "scene/sceneManager.h"
#include "sfx/sfxCommon.h"
#include "sim/netObject.h"

/// Opaque magenta until a level sets its own.
extern ColorI gCanvasClearColor;
/// The near-plane bias decals and roads draw with.
extern float gDecalBias;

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

    /// Never fails; on a client also sets the sound distance model.
    bool onAdd() override;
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
    SFXDistanceModel soundDistanceModel = SFXDistanceModelLinear;
};

extern std::int32_t TypeLevelInfoRef;
