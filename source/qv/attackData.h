// AttackData: one attack definition of the game's attack table, as the
// rules read it (costs, range, tags, effects, the area tiles function).
// A plain record; the combat code fills the table.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/util/str.h"
#include "qv/items/invItem.h"

class CCharacter;

/// One effect an attack applies; the code is the effect type (an id of the
/// effect keyword registry). A non-empty function is a script formula of the
/// attack's AP cost that stands in for value2.
struct AttackEffect
{
    std::int32_t type = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    String function;
};

struct AttackData
{
    /// Ids of the effect keywords.
    enum Effect : std::int32_t
    {
        EffectNone = 0,
        EffectDrCoef = 1,
        EffectCsMod = 2,
        EffectCsCoef = 3,
        EffectKnockdown = 4,
        EffectNoKnockdown = 5,
        EffectThcPenalty = 6,
        EffectBlockPenalty = 7,
        EffectDodgePenalty = 8,
        EffectStatPenalty = 9,
        EffectCriticalDamage = 10,
        EffectCripple = 11,
        EffectSplitShield = 13,
        EffectDamageCoef = 18,
        EffectDamageMod = 19,
        EffectDamageExtra = 20,
        EffectBleeding = 22,
        EffectFeint = 23,
        EffectKnockdownDist = 27,
        EffectMinDamage = 28,
        EffectCsDamageCoefMod = 30,
        EffectCount = 31,
    };

    /// Bit numbers of tags, by position in the game's tag table.
    enum Tag : std::uint32_t
    {
        TagFast = 0,
        TagPower = 1,
        TagCounterattack3 = 2,
        /// A special attack whose projectile count a script gathers.
        TagMultishot = 6,
        /// The attack ends after its impact unless the weapon stays in the
        /// victim.
        TagImpale = 7,
        TagForceRanged = 8,
        TagReroll = 9,
        TagPush = 10,
        TagInterrupt = 11,
        TagBolasHead = 12,
        TagBolasLegs = 13,
        TagFlurry = 14,
        /// The attack of opportunity.
        TagAoO = 15,
        /// A feint: no weapon effects.
        TagFeint = 16,
        TagCsBleeding = 17,
        TagAimedHead = 18,
        TagRegular = 19,
        TagKnockdown = 21,
        TagPsy = 28,
        TagCounterattackRanged = 29,
        /// No attack carries it: the answer for "no counterattack".
        TagNone = 30,
        TagCount = 30,
    };

    /// The char-centric attack types: the attacker stays put and strikes
    /// around itself.
    static constexpr std::int32_t CharCentricFixed = 2;
    static constexpr std::int32_t CharCentricDir = 3;

    std::int32_t nameIndex = -1;
    std::uint64_t tags = 0;
    /// 1 fast, 2 regular, 3 power: the weapon damage group the attack uses.
    std::int32_t damageType = 0;
    /// 1 aims at the head.
    std::int32_t targetType = 0;
    /// Damage and damage-reduction modifiers by the creature type they meet.
    std::map<std::int32_t, std::int32_t> creatureDamageModifier;
    std::map<std::int32_t, std::int32_t> creatureReductionModifier;
    std::map<std::int32_t, std::int32_t> creatureCriticalModifier;
    /// 0 single target, 1 cursor-centric area, 2 char-centric fixed area,
    /// 3 char-centric directed area, 4 multi-projectile.
    std::int32_t attackType = 0;
    /// -1: the weapon's own range. A record made other than by the
    /// constructor (whose field starts at -1 too) forces no range of 0.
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

    /// The striking point of a melee weapon is followed while the attack
    /// plays, which gives the blow its direction at the impact.
    bool penFlag = true;
    /// A blow of this attack that the victim blocks recoils: the attacker's
    /// swing plays back from where it met the parry.
    bool parries = false;

    /// The tag names in bit order.
    static const char* const kTagNames[TagCount];
    /// The tag mask of a ";"-separated list of names (without case);
    /// unknown names are ignored.
    static std::uint64_t parseTags(const char* text);

    /// The keyword registry: keyword to id and id to keyword. Filled once,
    /// on first use.
    static const std::map<String, std::int32_t>& effectIds();
    static const std::map<std::int32_t, String>& effectNames();
    static void fillEffectsMap();
    /// The keyword's id, or -1.
    static std::int32_t findEffectId(const char* keyword);
    /// The keyword of the id; empty for an unknown id.
    static String effectName(std::int32_t id);

    /// The tag bit of the counterattack that fits the weapon; TagNone for
    /// a shield, a weapon without one or a bad item (logged).
    static std::int32_t weapToCounteratackTag(const CInvItem* weapon);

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

/// One landed hit as the combat code describes it to the victim: who struck
/// with what, how hard, and the effect values the hit resolution fills in.
struct HitData
{
    CCharacter* attacker = nullptr;
    /// A copy of the attacker's weapon; empty for none.
    CInvItem weapon;
    /// Also the weapon skill whose passive effects apply; -1 for none.
    std::int32_t weaponClass = -1;
    /// -1: no attack (status ticks, potions).
    std::int32_t attackIndex = -1;
    bool fromBehind = false;
    /// -1, or the potion kind that caused the damage (1 berserk, 3 poison,
    /// 4 acid, 5 fire).
    std::int32_t potionType = -1;
    std::int32_t targetTile[3] = {-1, -1, 0};
    bool shieldStruck = false;
    bool reportWithoutAttacker = false;
    bool passiveTriggered = false;
    bool critical = false;
    bool poisoned = false;
    std::int32_t damage = 0;
    /// The victim's damage resistance against the hit, as the log shows it.
    std::int32_t dr = 0;
    std::int32_t knockdownTurns = 0;
    /// -1: a random distance.
    std::int32_t knockbackDistance = 0;
    /// Hit-sound material; 0 for none.
    std::int32_t materialKind = 0;
    /// What the damage range took from the extra-damage, modifier and
    /// coefficient effects.
    std::int32_t extraDamageMin = 0;
    std::int32_t extraDamageMax = 0;
    std::int32_t damageModifier = 0;
    std::int32_t coefficientMin = 0;
    std::int32_t coefficientMax = 0;
    /// A second attack carried by the same blow: its index (-1 for none)
    /// and the damage it dealt. Its effects count as the blow's own.
    std::int32_t secondAttackIndex = -1;
    std::int32_t secondDamage = 0;
    /// The victim may not be pushed by this hit, whatever the attack.
    bool pushForbidden = false;
    std::map<std::int32_t, float> attackEffectValues;
    std::map<std::int32_t, float> passiveEffectValues;
};
