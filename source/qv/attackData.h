// AttackData: one attack definition of the game's attack table, as the
// rules read it (costs, range, tags, effects, the area tiles function).
// A plain record; the combat code fills the table.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/util/str.h"

/// One effect an attack applies; the code is the effect type.
struct AttackEffect
{
    std::int32_t type = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    String function;
};

struct AttackData
{
    /// Bit numbers of tags, by position in the game's tag table.
    enum Tag : std::uint32_t
    {
        TagForceRanged = 8,
        TagPush = 10,
        TagFeint = 16,
    };

    /// The char-centric attack types: the attacker stays put and strikes
    /// around itself.
    static constexpr std::int32_t CharCentricFixed = 2;
    static constexpr std::int32_t CharCentricDir = 3;

    std::int32_t nameIndex = -1;
    std::uint64_t tags = 0;
    /// 0 single target, 1 cursor-centric area, 2 char-centric fixed area,
    /// 3 char-centric directed area, 4 multi-projectile.
    std::int32_t attackType = 0;
    std::int32_t forcedRange = -1;
    std::int32_t fixedApCost = -1;
    std::int32_t apModifier = 0;
    String tilesFunction;
    std::vector<AttackEffect> effects;
    std::vector<AttackEffect> criticalEffects;
    std::map<std::int32_t, std::int32_t> creatureArmourDamageChance;
    /// To-hit modifiers, the one for every victim and those by creature type.
    std::int32_t thcModifier = 0;
    std::map<std::int32_t, std::int32_t> creatureThcModifier;
    /// The script formulas of the chance to hit and to strike critically;
    /// empty for the game's defaults.
    String thcFunction;
    String criticalFunction;
    /// Weapon animation keyword to the name of the animation that performs
    /// the attack with such a weapon; keywords compare with case.
    std::map<String, String> animations;

    bool hasTag(std::uint32_t bit) const { return bit < 64 && (tags >> bit) & 1u; }
    /// The first effect of that code in the critical or the normal list.
    const AttackEffect* findEffect(std::int32_t type, bool critical) const
    {
        for (const AttackEffect& effect : critical ? criticalEffects : effects)
            if (effect.type == type)
                return &effect;
        return nullptr;
    }
};
