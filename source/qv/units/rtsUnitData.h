// RTSUnitData: the datablock of a character's body on the map. It adds to
// the movement datablock the creature's speeds, its hit-effect emitters and
// blood decals, its sound keywords, the shape nodes that sight and aiming
// lines start and end at, and the animation counts found by probing the
// shape's sequence names at preload, with the random decks the animation
// and blood code draw their variants from.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "qnr/shapes/player.h"

class DecalData;
class ParticleEmitterData;

class RTSUnitData : public PlayerData
{
    using Parent = PlayerData;

public:
    static ConcreteClassRep<RTSUnitData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The line-of-sight nodes by kind.
    enum SightNode : std::int32_t
    {
        EyeNode,
        HeadNode,
        LeftHandNode,
        RightHandNode,
        TorsoNode,
        GroinNode,
        SightNodeCount
    };
    enum Emitter : std::int32_t
    {
        BloodEmitter,
        BloodSecondaryEmitter,
        SparksEmitter,
        AcidEmitter,
        FireEmitter,
        EmitterCount
    };
    static constexpr std::int32_t BloodDecalCount = 8;

    RTSUnitData();

    bool onAdd() override;
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// The node name of a line-of-sight kind; null with a warning for
    /// another kind.
    static const char* getLosNodeName(std::int32_t kind);
    /// Whether the datablock's shape has a sequence of that name.
    bool hasSequence(const char* name) const;

    // ---- Script fields ----
    float walkSpeed = 2.0f;
    float runSpeed = 3.5f;
    float sneakSpeed = 1.5f;
    float flySpeed = 5.0f;
    float pushedSpeed = 2.5f;
    /// The turning step in radians (15 degrees).
    float rotSpeed = 0.2617994f;
    ParticleEmitterData* emitters[EmitterCount] = {};
    /// The ids the network form carries; the pointers are resolved in onAdd.
    std::int32_t emitterIds[EmitterCount] = {};
    DecalData* bloodSplattersData[BloodDecalCount] = {};
    DecalData* bloodPoolsData[BloodDecalCount] = {};
    String soundPainKeyword;
    String soundDeathKeyword;
    String soundGruntKeyword;
    String soundLightBodyFallKeyword;
    String soundArmouredBodyFallKeyword;
    String soundFootstepKeyword;
    /// The sound set the voice sounds of the unit's character name first.
    String mSoundSet;

    // ---- Set when added and preloaded ----
    std::int32_t bloodSplatterCount = 0;
    std::int32_t bloodPoolCount = 0;
    std::int32_t losNodeIndex[SightNodeCount] = {-1, -1, -1, -1, -1, -1};
    std::int32_t ambientAnimCount = 0;
    std::int32_t combatAnimCount = 0;
    std::int32_t deathForwardAnimCount = 0;
    std::int32_t deathBackAnimCount = 0;
    std::int32_t idleAnimTypeCount = 0;
    std::int32_t idleAnimVariantCount = 0;
    std::int32_t throwBallsAnimCount = 0;

private:
    /// How many sequences "<prefix>NN<suffix>" exist in a row, NN counted
    /// from first up to last.
    std::int32_t countSequences(const char* prefix, const char* suffix, std::int32_t first,
                                std::int32_t last) const;
};

extern std::int32_t TypeRTSUnitDataRef;
