// One landed hit applied to its victim: attack and passive weapon effects
// become status effects and penalties, special weapons and coatings act,
// armour is damaged, hit points fall, and the body reacts. Every source of
// damage ends here; deaths are the caller's next step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "platform/platformTime.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/pathfinder.h"
#include "qv/progressionTables.h"
#include "qv/saturate.h"
#include "qv/screens/windowManager.h"
#include "qv/units/audioSystem.h"
#include "qv/units/rtsUnit.h"

namespace
{
// These numbers are the keys under which attack entries and passive entries are looked up, and
// under which applied values are recorded for the report. They must stay in step with the effect
// data.
enum EffectCode : std::int32_t
{
    EffectKnockdown = 4,
    EffectThcPenalty = 6,
    EffectBlockPenalty = 7,
    EffectDodgePenalty = 8,
    EffectStatPenalty = 9,
    EffectCripple = 11,
    EffectDisarm = 12,
    EffectImpale = 14,
    EffectImmobilize = 15,
    EffectChoking = 16,
    EffectSlowdown = 21,
    EffectBleeding = 22,
    EffectArmourDamage = 25,
    EffectNet = 26,
    EffectApPenalty = 29,
};

void hitRefreshIcons(CCharacter& character)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueUpdateStatusIcons(character);
}

/// The client's body, the one the player sees, puts away its weapon and shield.
void hideHeldMeshes(CCharacter& character)
{
    // Hides meshes without touching equipment: the weapon and shield remain equipped, and a later
    // model update decides what is shown.
    RTSUnit* body = character.getClientUnit(false);
    if (!body)
        return;
    if (const CInvItem* weapon = character.getActiveWeapon(false))
        body->hideWeaponMeshes(*weapon);
    if (const CInvItem* shield = character.getShield())
        body->hideShieldMeshes(*shield);
}

// Reads the leading whole number of a script result: "12.7" gives 12, and text that does not start
// with a number gives 0.
std::int32_t hitEvalInt(const ScriptValueRef& value)
{
    return std::int32_t(std::strtol(value.getText(), nullptr, 10));
}

/// A tunable formula named by data: called only when it is a plain script name.
std::int32_t callEffectFunction(const String& function, std::int32_t argument)
{
    // The name is pasted into script source, so anything beyond a plain name would run as code. A
    // rejected name yields 0, which adds nothing to the effect being computed.
    if (!Con::isScriptName(function.c_str()))
    {
        CIO::warning("%s - %s is no function name.", "CCharacter::onHit", function.c_str());
        return 0;
    }
    return hitEvalInt(Con::evaluateFormatted("return %s(%d);", function.c_str(), argument));
}

/// What one hit asks of the passive effects of the attacker's weapon class.
struct PassiveContext
{
    // While this is false, entry() returns null for any type, and the passive branches in onHit
    // drop out without further tests.
    bool active = false;
    // Decides where a passive effect's size comes from: true takes the numbers in the effect
    // entry, false takes skillValue().
    bool fixedRow = true;
    // Serves both as the key for passive effects and as the skill index in the progression tables.
    std::int32_t weaponClass = -1;
    // Borrowed pointers, like weapon below: the context lives on the stack of one onHit call and
    // must not outlast the hit.
    const CCharacter* attacker = nullptr;
    const CInvItem* weapon = nullptr;

    const AttackEffect* entry(std::int32_t type) const
    {
        const CGC* controller = CGC::get();
        return active && controller ? controller->findPassiveEffect(weaponClass, type) : nullptr;
    }
    /// The skill row's effect at the attacker's level, with the weapon's
    /// own bonus when asked and the weapon is real.
    std::int32_t skillValue(bool withWeaponBonus) const
    {
        // Without tables or an attacker the row counts as 0. For example, a row effect of 10, a
        // described bonus of 2 and a masterwork step of 3 give 15; with withWeaponBonus false the
        // result is 10.
        const ProgressionTables* tables = ProgressionTables::get();
        std::int32_t value =
            tables && attacker ? tables->mSkills.getEffect(weaponClass, attacker->getSkill(weaponClass)) : 0;
        if (withWeaponBonus && weapon && weapon->isValid())
        {
            value += weapon->getDescribedBonus();
            if (!fixedRow)
                value += ItemProgression::upgradeMin("Masterwork Weapon",
                                                     weapon->properties[CInvItem::PropMasterwork]);
        }
        return value;
    }
};
} // namespace

// ---- Penalties and armour -------------------------------------------------------

void CCharacter::combatDoArmorDamage(std::int32_t slot, std::int32_t amount)
{
    // Damage is stored as an amount taken on the item, not as a lower protection value. Zero or
    // negative damage is ignored, so this path cannot repair a piece.
    if (amount < 1)
        return;
    if (slot < 0 || slot > 9)
    {
        CIO::warning("%s - incorrect slot index.", "CCharacter::combatDoArmorDamage");
        return;
    }
    if (std::size_t(slot) >= mEquipment.size() || !mEquipment[std::size_t(slot)].isValid())
        return;
    CInvItem& item = mEquipment[std::size_t(slot)];
    std::int32_t& taken = item.properties[CInvItem::PropDamageTaken];
    // Added in 64 bits so a huge amount cannot wrap, then capped at the piece's reduction and
    // floored at 0. With a reduction of 5 and 4 already taken, 3 more gives 7 and is stored as 5.
    const std::int64_t total = std::int64_t(taken) + amount;
    taken = std::int32_t(
        std::max<std::int64_t>(std::min<std::int64_t>(total, item.getDamageReduction(false)), 0));
    hitRefreshIcons(*this);
}

// Penalties pile up: a new one is appended with its own remaining turns and does not replace or
// extend an earlier one.
void CCharacter::combatAddPenalty(std::int32_t type, std::int32_t amount, std::int32_t turns)
{
    switch (type)
    {
    case EffectThcPenalty:
        mCombatState.thcPenalties.push_back({amount, turns});
        return;
    case EffectBlockPenalty:
        mCombatState.blockPenalties.push_back({amount, turns});
        return;
    case EffectDodgePenalty:
        mCombatState.dodgePenalties.push_back({amount, turns});
        return;
    default:
        CIO::warning("%s - this function is for thc, dodge and block penalties only.",
                     "CCharacter::combatAddPenalty");
    }
}

// The sum of the running entries: 20 for two turns plus 15 for one turn reads as 35. The total is
// built in 64 bits and clamped on return. Impaling writes to the block and dodge lists directly,
// so its 100s are included.
std::int32_t CCharacter::combatGetPenalty(std::int32_t type) const
{
    const std::vector<TimedAmount>* list = type == EffectThcPenalty     ? &mCombatState.thcPenalties
                                           : type == EffectBlockPenalty ? &mCombatState.blockPenalties
                                           : type == EffectDodgePenalty ? &mCombatState.dodgePenalties
                                                                        : nullptr;
    if (!list)
    {
        CIO::warning("%s - unsupported penalty.", "CCharacter::combatGetPenalty");
        return 0;
    }
    std::int64_t sum = 0;
    for (const TimedAmount& entry : *list)
        sum += entry.amount;
    return std::int32_t(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

void CCharacter::disarm()
{
    // A disarming blow makes the character let its weapon fall.
    dropActiveWeapon();
}

// ---- The hit ----------------------------------------------------------------------

void CCharacter::onHit(HitData& hit, bool playReaction)
{
    // Works in a fixed order: script hook, choice of the armour piece, attack and passive effects,
    // special weapons and coating, chance-based armour damage, hit points, sounds, then the body's
    // reaction and callbacks. Later stages read what earlier ones set, such as impaledNow,
    // netTurns and armourEffect. Nothing here handles death; hit points may simply end at 0 or
    // below.
    CGC* controller = CGC::get();
    CCharacter* attacker = hit.attacker;
    static const AttackData noAttack;
    const AttackData* found =
        hit.attackIndex == -1 || !controller ? nullptr : controller->getAttackData(hit.attackIndex);
    // An absent or unknown attack is replaced by an empty one, so the tag tests further down need
    // no null checks.
    const AttackData& attack = found ? *found : noAttack;
    // Used for the effect reports further down. The effects themselves are looked up through
    // findEffect, which gets the same critical flag.
    const std::vector<AttackEffect>& effectList = hit.critical ? attack.criticalEffects : attack.effects;
    const bool weaponValid = hit.weapon.isValid();

    // The names travel as quoted text: a party name is data and never runs.
    if (attacker && Con::functionExists("onCharacterHit"))
    {
        // The hook runs before any effect or damage is applied, so a script that inspects the
        // victim sees it as it was before this hit.
        const CPartySystem* parties = CPartySystem::get();
        const char* victimParty = parties ? parties->getPartyName(getPartyID()) : "";
        const char* attackerParty = parties ? parties->getPartyName(attacker->getPartyID()) : "";
        Con::evaluateFormatted("onCharacterHit(%d, %d, %s, %s, %d, %d);", getID(), attacker->getID(),
                               Con::quoteScriptString(victimParty).c_str(),
                               Con::quoteScriptString(attackerParty).c_str(), isInPcParty() ? 1 : 0,
                               attacker->isInPcParty() ? 1 : 0);
    }

    const AttackObject* attackerAttack = attacker ? attacker->getCurrentAttack() : nullptr;
    // This comes from the attacker's own record of the attempt. It selects the shield as the
    // damaged piece and prevents a knockdown, whereas hit.shieldStruck, read further down, holds
    // back status effects.
    const bool struckShield = attackerAttack && attackerAttack->hasAttackAttemptResult(getID()) &&
                              attackerAttack->getAttackAttemptResult(getID()) == AttackObject::HitShield;
    // Body armour in slot 3 is the default target. An aimed head blow goes to slot 1 even if the
    // shield was struck, because that test comes first.
    std::int32_t protectedSlot = 3;
    const char* protectionName = "armour";
    if (attack.hasTag(AttackData::TagAimedHead))
    {
        protectedSlot = 1;
        protectionName = "helmet";
    }
    else if (struckShield)
    {
        getShield(&protectedSlot);
        protectionName = "shield";
    }

    PassiveContext passive;
    // Passive effects need a trigger, a weapon class and an attacker together; damage without an
    // attacker gets none.
    passive.active = hit.passiveTriggered && hit.weaponClass != -1 && attacker;
    passive.weaponClass = hit.weaponClass;
    passive.fixedRow = ItemProgression::fixedPassive(hit.weaponClass);
    passive.attacker = attacker;
    passive.weapon = &hit.weapon;

    // Collects amount and turns per effect type for reportDamage. It is filled by the three combat
    // penalties and by bleeding.
    CGC::AppliedEffects applied;
    // -1 means no armour damage effect was found, which is kept apart from an effect that came to
    // 0.
    std::int32_t armourEffect = -1;
    std::int32_t netTurns = 0;
    bool impaledNow = false;
    // A struck shield stops penalties, stat loss, disarming, impaling, the turn counters and the
    // AP penalty. Bleeding, armour damage and nets do not test it and can still take hold.
    const bool unblocked = !hit.shieldStruck;
    const auto applicable = [this](std::int32_t type) { return creatureIsAttackEffectApplicable(type); };
    const auto attackEntry = [&](std::int32_t type) { return attack.findEffect(type, hit.critical); };

    if (hit.attackIndex != -1)
    {
        // For these three types value1 holds turns and value2 the amount, and a passive entry adds
        // to both. An attack giving 10 for 2 turns with a fixed passive of 5 for 1 turn ends as 15
        // for 3 turns.
        for (std::int32_t type : {EffectThcPenalty, EffectDodgePenalty, EffectBlockPenalty})
        {
            if (!applicable(type) || !unblocked)
                continue;
            const AttackEffect* own = attackEntry(type);
            std::int32_t turns = own ? std::int32_t(own->value1) : 0;
            std::int32_t amount = 0;
            if (own)
            {
                // A formula takes the weapon's AP cost as its argument, so it needs a real weapon;
                // without one the plain value2 applies. The result is also written into the hit,
                // where code holding the HitData can read it.
                if (!own->function.isEmpty() && weaponValid)
                {
                    amount = callEffectFunction(own->function, hit.weapon.getAttackApCost(-1, false));
                    hit.attackEffectValues[type] = float(amount);
                }
                else
                    amount = std::int32_t(own->value2);
            }
            if (const AttackEffect* extra = passive.entry(type))
            {
                // The sum is made in floating point and then cut down: 2 turns plus 0.5 stays 2.
                turns = std::int32_t(float(turns) + extra->value1);
                if (!passive.fixedRow)
                    amount += passive.skillValue(true);
                else if (!extra->function.isEmpty() && weaponValid)
                {
                    const std::int32_t value =
                        callEffectFunction(extra->function, hit.weapon.getAttackApCost(-1, false));
                    amount += value;
                    hit.passiveEffectValues[type] = float(value);
                }
                else
                    amount += std::int32_t(extra->value2);
            }
            // A penalty without size or without duration would have no effect, so it is neither
            // stored nor reported.
            if (amount != 0 && turns != 0)
            {
                combatAddPenalty(type, amount, turns);
                applied.try_emplace(type, float(amount), float(turns));
            }
        }

        if (applicable(EffectStatPenalty) && unblocked)
        {
            const auto applyStatPenalty = [&](std::int32_t stat, std::int32_t amount)
            {
                // The index comes from attack data, so it is checked before it is used on mStats.
                if (stat < 0 || stat >= StatCount)
                {
                    const String name = weaponValid && attacker ? hit.weapon.getAttackString(hit.attackIndex)
                                                                : String("<no weapon>");
                    CIO::warning("%s - wrong stat index when applying stat penalty from attack %s.",
                                 "CCharacter::onHit", name.c_str());
                    return;
                }
                // One application takes at most the larger of 10 and the base value: with a base
                // of 6, an amount of 15 becomes 10; with a base of 14, an amount of 12 stays 12.
                // The cap is per application, so repeated hits can add up beyond it. Negative
                // amounts count as 0.
                StatEntry& entry = mStats[stat];
                entry.penalty = saturateToInt32(std::int64_t(entry.penalty) +
                                                std::max(0, std::min(amount, std::max(10, entry.base))));
                // Runs after the penalty has changed so that values derived from the stats follow
                // it.
                refreshStats();
            };
            if (const AttackEffect* own = attackEntry(EffectStatPenalty))
                applyStatPenalty(std::int32_t(own->value1), std::int32_t(own->value2));
            if (const AttackEffect* extra = passive.entry(EffectStatPenalty))
                applyStatPenalty(std::int32_t(extra->value1),
                                 passive.fixedRow ? std::int32_t(extra->value2) : passive.skillValue(true));
        }

        // The two sources are joined in one condition, so a weapon is dropped once even when both
        // the attack and the passive ask for it.
        if (applicable(EffectDisarm) && unblocked &&
            (attackEntry(EffectDisarm) || passive.entry(EffectDisarm)))
            disarm();

        if (applicable(EffectImpale) && unblocked)
        {
            std::int32_t turns = 0;
            bool impale = false;
            // The attack's own entry wins and the passive is consulted when there is none, unlike
            // the penalties above, where the two add up.
            if (const AttackEffect* own = attackEntry(EffectImpale))
            {
                turns = std::int32_t(own->value1);
                impale = true;
            }
            else if (const AttackEffect* extra = passive.entry(EffectImpale))
            {
                turns = passive.fixedRow ? std::int32_t(extra->value1) : passive.skillValue(true);
                impale = true;
            }
            if (impale)
            {
                // Impaling is expressed as a block and a dodge penalty of 100 each for the same
                // number of turns, next to its own counter. impaledNow marks a fresh impaling for
                // the choice of reaction further down.
                mCombatState.blockPenalties.push_back({100, turns});
                mCombatState.dodgePenalties.push_back({100, turns});
                mCombatState.impaledTurns = turns;
                impaledNow = true;
            }
        }

        // A passive entry replaces the attack's count instead of adding to it.
        const std::pair<std::int32_t, std::int32_t*> counters[] = {
            {EffectImmobilize, &mCombatState.immobilizedTurns},
            {EffectChoking, &mCombatState.chokingTurns},
            {EffectSlowdown, &mCombatState.slowedTurns},
            {EffectCripple, &mCombatState.crippledTurns},
        };
        // These counters are overwritten, not extended: a victim with 3 turns left who is hit for
        // 1 turn has 1 afterwards.
        for (const auto& [type, counter] : counters)
        {
            if (!applicable(type) || !unblocked)
                continue;
            bool set = false;
            if (const AttackEffect* own = attackEntry(type))
            {
                *counter = std::int32_t(own->value1);
                set = true;
            }
            if (const AttackEffect* extra = passive.entry(type))
            {
                *counter = passive.fixedRow ? std::int32_t(extra->value1) : passive.skillValue(true);
                set = true;
            }
            // Of these four counters, crippling is the one that refreshes the status icons here,
            // and just for a living victim.
            if (set && type == EffectCripple && isAlive())
                hitRefreshIcons(*this);
        }

        if (applicable(EffectBleeding))
        {
            // Damage over time outlives this call, so the attacker is remembered by id rather than
            // by pointer, with -1 for none.
            const std::int32_t attackerId = attacker ? attacker->getID() : -1;
            const auto bleed = [&](std::int32_t damage, std::int32_t turns)
            {
                // Bleedings run side by side. The attack, the passive and the critical roll below
                // can each add one, so a single hit may leave three entries. applied keeps one per
                // type, so the report shows the last of them.
                mCombatState.bleeding.push_back({damage, turns, attackerId});
                applied[EffectBleeding] = {float(damage), float(turns)};
                if (isAlive())
                    hitRefreshIcons(*this);
            };
            if (const AttackEffect* own = attackEntry(EffectBleeding))
                bleed(std::int32_t(own->value2), std::int32_t(own->value1));
            if (const AttackEffect* extra = passive.entry(EffectBleeding))
                bleed(passive.fixedRow ? std::int32_t(extra->value2) : passive.skillValue(true),
                      std::int32_t(extra->value1));
            // A separate chance for tagged critical hits: the attacker's row for skill 10 gives
            // the percentage, and missing tables make it 0.
            if (hit.critical && attacker && attack.hasTag(AttackData::TagCsBleeding))
            {
                const ProgressionTables* tables = ProgressionTables::get();
                const std::int32_t chance =
                    tables ? tables->mSkills.getEffect(10, attacker->getSkill(10)) : 0;
                if (CRandomSystem::testChance(float(chance), 0.0f, 100.0f))
                    bleed(CCharacter::tuningIntOnce("$crit_bleeding_damage", 0),
                          CCharacter::tuningIntOnce("$crit_bleeding_duration", 0));
            }
        }

        if (applicable(EffectArmourDamage))
        {
            if (const AttackEffect* own = attackEntry(EffectArmourDamage))
                armourEffect = std::int32_t(own->value1);
            if (const AttackEffect* extra = passive.entry(EffectArmourDamage))
            {
                // The passive adds to the attack's value. The -1 marker has to become 0 first, or
                // a passive of 3 alone would give 2.
                const std::int32_t base = armourEffect == -1 ? 0 : armourEffect;
                armourEffect = passive.fixedRow ? std::int32_t(float(base) + extra->value1)
                                                : base + passive.skillValue(true);
            }
            const CInvItem* piece = std::size_t(protectedSlot) < mEquipment.size() && protectedSlot >= 0
                                        ? &mEquipment[std::size_t(protectedSlot)]
                                        : nullptr;
            // The piece must exist and be destructible. combatDoArmorDamage does not test for
            // indestructible items itself, so the check belongs here.
            if (armourEffect > 0 && piece && piece->isValid() && !piece->isIndestructible())
            {
                combatDoArmorDamage(protectedSlot, armourEffect);
                CIO::test("Armour damage from attack effect: Success. Damage to <%s> = %d", protectionName,
                          armourEffect);
            }
        }

        if (applicable(EffectNet))
        {
            const AttackEffect* own = attackEntry(EffectNet);
            std::int32_t passiveTurns = 0;
            if (const AttackEffect* extra = passive.entry(EffectNet))
                passiveTurns = passive.fixedRow ? std::int32_t(extra->value1) : passive.skillValue(false);
            // The longer of the two durations counts; they are not added. The turns are just noted
            // here and take effect further down if the weapon is a net.
            netTurns = std::max(own ? std::int32_t(own->value1) : 0, passiveTurns);
        }

        if (applicable(EffectApPenalty) && unblocked)
        {
            const AttackEffect* own = attackEntry(EffectApPenalty);
            std::int32_t amount = own ? std::int32_t(own->value1) : 0;
            // With a fixed row the larger value wins: 2 from the attack and 3 from the passive
            // give 3. Otherwise the skill value replaces the attack's, even when it is smaller.
            if (const AttackEffect* extra = passive.entry(EffectApPenalty))
                amount = passive.fixedRow ? std::int32_t(std::max(extra->value1, float(amount)))
                                          : passive.skillValue(false);
            if (amount > 0)
            {
                // Adds to any AP penalty still pending, while the report names this hit's share
                // alone.
                mCombatState.apPenalty += amount;
                if (controller)
                    controller->reportApPenalty(*this, amount);
            }
        }
    }

    // ---- Special weapons, poison and the damage report
    bool bolasHeadNow = false;
    // Potion damage is reported and nothing more: the special weapon and coating steps belong to
    // the other branch and are skipped.
    if (hit.potionType != -1)
    {
        if (controller)
            controller->reportPotionDamage(*this, hit.potionType, hit.damage);
    }
    else if (attacker && weaponValid)
    {
        const CInvItem& weapon = hit.weapon;
        // One branch of this chain runs, and the last one gives the ordinary damage report. Bolas
        // against a creature they do not apply to, or a net with no turns, therefore ends up there
        // as well.
        if (weapon.isAcidWeapon())
        {
            std::int32_t low0 = 0, high0 = 0, low1 = 0, high1 = 0;
            weapon.getAlchemyEffectRange(0, low0, high0);
            weapon.getAlchemyEffectRange(1, low1, high1);
            // The strength is the sum of the lower ends of both ranges: 3 to 6 and 1 to 2 give 4.
            const std::int32_t strength = low0 + low1;
            std::int32_t result = 0;
            // Acid eats at the body armour in slot 3 whatever part was aimed at, so protectedSlot
            // is not used. An empty slot or an indestructible piece leaves the result at 0.
            if (mEquipment.size() > 3 && mEquipment[3].isValid() && !mEquipment[3].isIndestructible())
                result = hitEvalInt(Con::evaluateFormatted("return getArmourDamageFromAcid(%d, %d);",
                                                           mEquipment[3].properties[CInvItem::PropMetal],
                                                           strength));
            if (result > 0 && applicable(EffectArmourDamage))
            {
                combatDoArmorDamage(3, result);
                if (RTSUnit* unit = getServerUnit(false))
                {
                    // The server's unit is stamped with the time and its shown flag is cleared, so
                    // this damage counts as not yet displayed.
                    unit->mArmourDamagedTick = Platform::getVirtualMilliseconds();
                    unit->mArmourDamaged = true;
                    unit->mArmourDamageShown = false;
                }
                if (controller)
                    controller->reportAttackEffect(attacker, *this, "acid", effectList, hit, result);
            }
            if (hit.damage > 0 && controller)
                controller->reportPotionDamage(*this, 4, hit.damage);
        }
        else if (weapon.isLiquidFireWeapon())
        {
            std::int32_t low = 0, high = 0;
            weapon.getAlchemyEffectRange(2, low, high);
            // A range of 0 to 0 sets nothing alight. Otherwise the burning is replaced as a whole:
            // a second hit restarts the three turns with its own range and attacker rather than
            // adding to the first.
            if (low != 0 || high != 0)
            {
                mCombatState.burnMin = low;
                mCombatState.burnMax = high;
                mCombatState.burnTurns = 3;
                mCombatState.burnAttackerId = attacker->getID();
                if (isAlive())
                    hitRefreshIcons(*this);
            }
            if (controller)
                controller->reportPotionDamage(*this, 5, hit.damage);
        }
        else if (weapon.isBolas() && creatureIsBolasApplicable())
        {
            // Head and legs are independent tags, so one attack can entangle both and send two
            // reports. bolasHeadNow separates this hit from an entanglement that was already
            // there, which matters for the reaction.
            if (attack.hasTag(AttackData::TagBolasHead))
            {
                mCombatState.bolasHead = true;
                bolasHeadNow = true;
                if (controller)
                    controller->reportAttackEffect(attacker, *this, "bolas_head", effectList, hit, 0);
            }
            if (attack.hasTag(AttackData::TagBolasLegs))
            {
                mCombatState.bolasLegs = true;
                if (controller)
                    controller->reportAttackEffect(attacker, *this, "bolas_legs", effectList, hit, 0);
            }
        }
        else if (weapon.isNet() && netTurns > 0)
        {
            mCombatState.nettedTurns = netTurns;
            if (isAlive())
            {
                hitRefreshIcons(*this);
                // The net shows on the client's body.
                if (RTSUnit* unit = getClientUnit(false))
                    unit->updateModel();
            }
            if (controller)
                controller->reportAttackEffect(attacker, *this, "net", effectList, hit, 0);
        }
        else if (unblocked && controller)
            controller->reportDamage(attacker, *this, hit, applied);

        // A coating needs a wound: at least 1 damage from a weapon with charges, and neither a
        // feint nor a push.
        if (hit.damage >= 1 && weapon.hasCharges() && !attack.hasTag(AttackData::TagFeint) &&
            !attack.hasTag(AttackData::TagPush) && creatureIsPoisonApplicable())
        {
            const CInvItem ammo = weapon.getLoadedAmmo();
            // The weapon's own coating is the default. Coated rounds in a magazine weapon take its
            // place, in strength and duration together, and the two are not added.
            std::int32_t amount = weapon.properties[CInvItem::PropCoating];
            std::int32_t turns = weapon.properties[CInvItem::PropCoatingDuration];
            if (weapon.getMagazineCapacity() > 0 && ammo.isValid() && ammo.count > 0 &&
                weapon.properties[CInvItem::PropAmmoCoating] > 0)
            {
                amount = weapon.properties[CInvItem::PropAmmoCoating];
                turns = weapon.properties[CInvItem::PropAmmoCoatingDuration];
            }
            // Antidote protection soaks the poison up first, in its order.
            for (TimedAmount& protection : mCombatState.antidote)
            {
                // A strength of 10 against protections of 4 and 3 uses both up and leaves 3 as
                // poison; against a single 12 it leaves none, with 2 of the protection remaining.
                // Taking at least 0 keeps a negative amount from increasing the protection.
                const std::int32_t absorbed = std::min(std::max(amount, 0), protection.amount);
                protection.amount -= absorbed;
                amount -= absorbed;
            }
            // Used-up entries are removed after the loop, since erasing inside it would invalidate
            // the iteration.
            std::erase_if(mCombatState.antidote, [](const TimedAmount& entry) { return entry.amount <= 0; });
            if (amount > 0)
                mCombatState.poison.push_back({amount, turns, attacker->getID()});
            if (isAlive())
                hitRefreshIcons(*this);
        }
    }
    // Stands outside the chain above, so a potion hit or one without an attacker can also produce
    // this report.
    if (hit.reportWithoutAttacker && controller)
        controller->reportDamage(nullptr, *this, hit, applied);

    // Chance-based armour damage, rolled from a deck so streaks stay short.
    const CInvItem* protectedPiece = protectedSlot >= 0 && std::size_t(protectedSlot) < mEquipment.size()
                                         ? &mEquipment[std::size_t(protectedSlot)]
                                         : nullptr;
    if (!attack.hasTag(AttackData::TagFeint) && !attack.hasTag(AttackData::TagPush) &&
        applicable(EffectArmourDamage) && protectedPiece && protectedPiece->isValid() &&
        !protectedPiece->isIndestructible())
    {
        // This roll is separate from the armour effect above, so one hit can damage the same piece
        // twice.
        const std::int32_t chance = getArmourDamageChance(hit.weapon, &attack, &hit, true);
        std::int32_t roll = 0;
        if (CRandomSystem* random = CRandomSystem::get())
        {
            // The deck is created on first use and then shared by name, so hits on different
            // characters draw from the same one.
            const String deck("armourDamageChance");
            if (!random->hasRNG(deck))
                random->addRNG(deck, RandomDeck(1.0f, 100.0f, 100.0f, DeckInt, nullptr));
            roll = random->getInt(deck, false);
        }
        CIO::test("Chance to damage armour = %d, roll = %d", chance, roll);
        // The roll runs from 1 to 100 and succeeds up to and including the chance: 30 succeeds on
        // 1 to 30.
        if (roll <= chance)
        {
            const std::int32_t amount = hitEvalInt(
                Con::evaluateFormatted("return getArmourDamageFromAttacks(%d, %d);",
                                       hit.weapon.isValid() ? hit.weapon.getArmourDamageChanceBonus() : 0,
                                       hit.weapon.properties[CInvItem::PropMetal]));
            combatDoArmorDamage(protectedSlot, amount);
            CIO::test("Armour damage: Success. Damage to <%s> = %d", protectionName, amount);
            // Joins the effect's total so that both are reported as one number. With no effect the
            // marker stays -1, and the report below is not sent.
            if (armourEffect != -1)
                armourEffect += amount;
        }
    }
    if (armourEffect > 0 && controller)
        controller->reportArmorDamage(attacker, *this, protectionName, armourEffect);

    // ---- Hit points
    const bool spared =
        controller && ((controller->mCheatImmortal && isInPcParty()) || controller->mCheatAllImmortal);
    // Immortality and invincibility spare hit points and keep the damage out of the attacker's
    // tally, but the effects above have already been applied and the reaction below still follows.
    if (!spared && !isInvincible())
    {
        // Not floored at 0, so later code tests for 0 or below rather than for equality.
        mHitPoints -= hit.damage;
        if (attacker)
            attacker->addDamageDealt(hit.damage);
        CIO::test("%s is hit, %d HP left.", getName(), mHitPoints);
    }
    if (CWindowManager* windows = CWindowManager::get())
    {
        if (isInPcParty())
            windows->updateInterface(false, true);
        // The queue shows hit points for characters that take part in the turn order, so others
        // are skipped.
        if (controller && controller->mCombatTurn.hasInitiative(getID()))
            windows->combatQueueUpdateCharHP(getID(), mHitPoints, getMaxHP());
    }

    // ---- Sounds and blood
    RTSUnit* unit = getServerUnit(false);
    if (unit && !attack.hasTag(AttackData::TagFeint))
        if (CAudioSystem* audio = CAudioSystem::get())
        {
            // A push with a weapon has its own sound and brings neither an impact sound nor a cry.
            // Without a weapon it falls through to the other branch.
            if (attack.hasTag(AttackData::TagPush) && weaponValid)
            {
                AudioRequest request;
                request.kind = 1;
                request.keys[0] = hit.weapon.getType() == 13 ? 3 : 2;
                request.keys[1] = 2;
                audio->playAudio(request, &unit->getTransform(), -1.0f);
            }
            else
            {
                // Zero stands for no hit type or no material; without both there is no matching
                // impact sound to ask for.
                if (weaponValid && hit.weapon.getHitType() != 0 && hit.materialKind != 0)
                {
                    AudioRequest request;
                    request.kind = 1;
                    request.keys[0] = hit.materialKind;
                    request.keys[1] = hit.weapon.getHitType();
                    audio->playAudio(request, &unit->getTransform(), -1.0f);
                }
                // The cry is drawn apart from the dice.
                const CRandomSystem::PresentationScope presentation;
                // The lowest bit makes this an even chance. Hit points have already fallen, so a
                // killing blow counts as dead here and asks for the other cry through key 0.
                if ((CRandomSystem::draw() & 1) && (isDead() || hit.damage > 0))
                {
                    AudioRequest request;
                    request.kind = 5;
                    request.keys[0] = isDead() ? 1 : 0;
                    request.keys[1] = mCreatureType != 0 ? 2 : (isMale() ? 1 : 0);
                    request.keys[2] = 1;
                    if (const RTSUnitData* data = unit->getDataBlock())
                    {
                        // The voice belongs to the unit's data block; without one there is no
                        // sound set to request, hence the warning instead of a cry.
                        request.keywords[0] = data->mSoundSet;
                        audio->playAudio(request, &unit->getTransform(), -1.0f);
                    }
                    else
                        CIO::warning("%s - can't find a datablock.", "CCharacter::onHit");
                }
            }
        }
    // Blood needs at least a tenth of the maximum: with 40 hit points, 4 damage qualifies and 3
    // does not. Half of those hits then show it.
    const std::int32_t maxHp = getMaxHP();
    // The splatter is a decal of the client's copy: a server unit makes none.
    if (const CRandomSystem::PresentationScope presentation;
        double(hit.damage) / double(maxHp) >= 0.1 && (CRandomSystem::draw() & 1) && unit)
        if (RTSUnit* shown = getClientUnit(false))
            shown->createBloodSplatter();

    // ---- Hit reaction
    if (isAlive() && playReaction)
    {
        // A new reaction replaces animations still waiting in the queue. Walking from the end
        // keeps the remaining indexes right, as a removal shifts just the entries behind it.
        if (hasCmdOfCategory(unitCmd::CategoryAnimation))
            for (std::int32_t index = std::int32_t(getCmdCount()) - 1; index >= 0; --index)
                if (getCmd(std::uint32_t(index)).getCategory() == unitCmd::CategoryAnimation)
                    removeCmdAt(index);
        if (hit.knockdownTurns >= 1 && applicable(EffectKnockdown) && !struckShield)
        {
            if (attack.hasTag(AttackData::TagFeint))
            {
                if (mTraceCmds)
                    CIO::test("%s - clearing smooth path.", "CCharacter::onHit");
                // A feint that topples its victim handles the fall here instead of in Knockdown,
                // so there is no push origin or distance. Paths, commands and the interaction
                // target go first; clearing the commands after adding the fall would wipe it out
                // as well.
                getSmoothPath().clear();
                getMovePath().clear();
                clearCmds();
                clearInteractionTarget();
                mCombatState.knockdownTurns = hit.knockdownTurns;
                mCombatState.knockdownAnim = 1;
                hideHeldMeshes(*this);
                unitCmd fall(15, unitCmd::CategoryAnimation);
                fall.setParam(0, 5);
                addCmd(fall);
                // Queued behind the fall, so the bounds are brought up to date after the pose has
                // changed.
                addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
            }
            else
            {
                // The point the victim is pushed away from. On a grid 64 wide, tile 10 becomes 10
                // - 32 + 0.5 = -21.5, because the world's origin lies at the centre of the map and
                // the half step reaches the middle of the tile.
                Point3F origin;
                const std::int32_t* tile = hit.targetTile;
                if (weaponValid && hit.weapon.isBlackPowderWeapon() && gGameMap &&
                    gGameMap->isOnGrid(tile[0], tile[1], tile[2]))
                    // The blast pushes away from where the charge went off.
                    origin = Point3F(float(tile[0] - gGameMap->getWidth() / 2) + 0.5f,
                                     float(tile[1] - gGameMap->getHeight() / 2) + 0.5f, 0.0f);
                else
                {
                    // Without a blast the attacker's position is used, or the victim's own when
                    // there is no attacker. If that unit does not exist, the centre of the
                    // character's tile stands in.
                    const RTSUnit* pusher = attacker ? attacker->getServerUnit(false) : unit;
                    origin = pusher ? pusher->getPosition() : (attacker ? attacker : this)->getTileCentre();
                }
                Knockdown(origin, !hit.fromBehind, hit.knockbackDistance, hit.knockdownTurns);
                if (attacker == this)
                    processKnockdown(true);
            }
        }
        else
        {
            // The first matching case wins, so the order carries meaning. impaledNow must precede
            // the impaledTurns test, because this hit has already set those turns and a fresh
            // impaling would otherwise play 5 instead of 4. bolasHeadNow precedes the lasting
            // bolasHead state for the same reason.
            std::int32_t reaction = hit.fromBehind ? 0 : 1;
            if (mCreatureType == 6)
                // An attacker on the same tile counts as straight ahead.
                reaction = attacker ? std::max(0, CPathfinder::getRelativeDirectionNonAdjacent(
                                                      getGridPos2D(), attacker->getGridPos2D(), true))
                                    : 6;
            else if (impaledNow)
                reaction = 4;
            else if (mCombatState.impaledTurns > 0)
                reaction = 5;
            else if (attack.hasTag(AttackData::TagFlurry))
                reaction = hit.fromBehind ? 2 : 3;
            else if (bolasHeadNow)
                reaction = 6;
            else if (mCombatState.bolasHead)
                reaction = hit.fromBehind ? 7 : 8;
            else if (attack.hasTag(AttackData::TagFeint))
                reaction = 9;
            else if (attack.hasTag(AttackData::TagPsy))
            {
                reaction = 10;
                // The meshes are hidden at once, and the model update queued after the reaction
                // brings the model back in line with the equipment.
                hideHeldMeshes(*this);
            }
            // A worm lying low is roused by the blow.
            if (mCreatureType == 5 && !isInCombat())
                onAggression(attacker);
            unitCmd react(9, unitCmd::CategoryAnimation);
            react.setParam(0, reaction);
            addCmd(react);
            if (attack.hasTag(AttackData::TagPsy))
                addCmd(unitCmd(unitCmd::CodeUpdateModel, unitCmd::CategoryOther));
            if (attacker)
            {
                // The attacker gets a command naming this victim and the current time, so its
                // queue takes account of the reaction just started. The knockdown branch adds no
                // such wait.
                unitCmd wait(unitCmd::CodeWaitCharacter, unitCmd::CategoryOther);
                wait.setParam(14, getID());
                wait.setParam(15, std::int32_t(Platform::getVirtualMilliseconds()));
                attacker->addCmd(wait);
            }
        }
    }

    // The character's script is told when something came of the hit: damage, a critical, a
    // knockdown, or hit points at 0 or below. A harmless hit on a healthy victim stays silent.
    if (hit.damage > 0 || hit.critical || hit.knockdownTurns != 0 || mHitPoints <= 0)
    {
        char arguments[64];
        // The order is damage, critical, knockdown turns, dying. A critical for 7 that leaves 3
        // hit points and no knockdown reads "7, 1, 0, 0".
        std::snprintf(arguments, sizeof(arguments), "%d, %d, %d, %d", hit.damage, hit.critical ? 1 : 0,
                      hit.knockdownTurns, mHitPoints <= 0 ? 1 : 0);
        callCharCallback("onHit", arguments);
    }
    // Spoken reactions come last, when hit points, status effects and the queued reaction are
    // settled.
    sayHitBarks(hit);
}
