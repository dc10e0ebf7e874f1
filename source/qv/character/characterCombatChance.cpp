// The odds of a critical strike, of a weapon's passive effect and of armour
// damage, and the bonus of striking from above. Like the chance to hit, the
// critical chance publishes its inputs for a script formula and removes
// them again after the call.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/character/scriptFormula.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/itemProgression.h"
#include "qv/progressionTables.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Without loaded tables a skill contributes nothing, so the formulas still run.
std::int32_t skillEffect(std::int32_t skill, std::int32_t level)
{
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? tables->mSkills.getEffect(skill, level) : 0;
}

/// A data-named formula with one argument; an empty answer is 0.
std::int32_t chanceFunctionValue(const String& function, std::int32_t argument)
{
    // The name comes from data, so it is checked before it reaches the script engine. A rejected
    // name gives 0 without a warning, unlike in callCriticalFormula.
    if (!Con::isScriptName(function.c_str()))
        return 0;
    return ScriptFormula::callInt(function.c_str(), argument);
}

/// The critical formula's answer; missing or not a number, 0 with a warning.
std::int32_t callCriticalFormula(const String& function)
{
    // Borrowed from the string argument, so it is good only while that string lives.
    const char* name = function.c_str();
    const char* origin = "CCharacter::getChanceToCritical";
    if (!Con::isScriptName(name) || !Con::functionExists(name))
    {
        CIO::warning("%s - THC function %s() wasn't found!", origin, name);
        return 0;
    }
    const String result = ScriptFormula::call(name);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // make a good number look bad.
    errno = 0;
    const double value = std::strtod(result.c_str(), &end);
    // The whole text has to be one finite number: "35" passes, while "35%" stops at the percent
    // sign and is refused.
    if (result.length() == 0 || end == result.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value))
    {
        CIO::warning("%s - THC function %s() returned no number.", origin, name);
        return 0;
    }
    // Converting a double outside the integer range is undefined, hence the clamp before the cast.
    // 35.9 becomes 35, and 3000000000 becomes 2147483647.
    return std::int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}
} // namespace

// Publishes the attacker's half of the inputs as script globals. Nothing is removed here;
// getChanceToCritical, which calls this, deletes the whole group once the formula has answered.
void CCharacter::setCsAttackerVars(const CInvItem* weapon)
{
    exportStatsAndSkills("cs_attacker");
    Con::setVariableInt(Con::internedGlobal<"$cs_attacker::training">(), mSkills[10].training);
    // Without a valid weapon the stats and training are still published, but the weapon variables
    // below are not written.
    if (!weapon || !weapon->isValid())
        return;
    std::int32_t serrated = 0;
    const std::int32_t edge = weapon->properties[CInvItem::PropEdge];
    // The edge counts for melee and throwing weapons. In other cases serrated stays 0, and that 0
    // is still published so the formula finds a number.
    if (edge > 0 && weapon->isWeapon() && (weapon->isWeaponMelee() || weapon->isWeaponThrowing()))
        if (const char* upgrade = CConverterCommon::craftTechniqueToCraftName(10))
            serrated = ItemProgression::upgradeMin(upgrade, edge);
    Con::setVariableInt(Con::internedGlobal<"$cs_attacker::weapSerratedEdgeBonus">(), serrated);
    const bool dagger = weapon->isWeapon() && weapon->getWeaponClass() == 0;
    // Weapon class 0 is scored with skill 0, the same pairing of class and skill index that
    // getChanceToCritical uses; other weapons publish 0.
    Con::setVariableInt(Con::internedGlobal<"$cs_attacker::daggerPassive">(),
                        dagger ? skillEffect(0, getSkill(0)) + weapon->getDescribedBonus() : 0);
    Con::setVariableInt(Con::internedGlobal<"$cs_attacker::weapCS_Mod">(), weapon->getCriticalModifier());
}

// Gathers the inputs from both characters, the weapon and the attack, publishes them under
// $cs_attacker and $cs_victim, and lets a script formula turn them into the chance. The result is
// the formula's number as it stands, not limited to 0..100 here.
std::int32_t CCharacter::getChanceToCritical(CCharacter* attacker, CCharacter* victim,
                                             std::int32_t attackIndex, const CInvItem* weapon)
{
    // The checks that can return come before anything is published, so they leave no variables
    // behind. Past setCsAttackerVars there must be no return before the two deletions at the end.
    if (!attacker)
        return 0;
    if (!weapon)
        weapon = attacker->getActiveWeapon(true);
    if (!weapon)
    {
        CIO::warning("%s - no weapon!", "CCharacter::getChanceToCritical");
        return 0;
    }
    if (!victim)
    {
        CIO::warning("%s - no victim!", "CCharacter::getChanceToCritical");
        return 0;
    }
    attacker->setCsAttackerVars(weapon);
    victim->exportStatsAndSkills("cs_victim");

    // 0 and 1 are the neutral values: an item that is not a weapon, or a class without passive
    // entries, changes neither the sum nor the product below.
    std::int32_t mod = 0;
    std::int32_t coef = 1;
    if (weapon->isWeapon())
    {
        const std::int32_t weaponClass = weapon->getWeaponClass();
        // Classes with a fixed passive take their figure from data, either a plain value or a
        // named formula fed with the attack's action cost. The others derive it from the
        // attacker's skill and the weapon's bonus.
        const bool fixed = ItemProgression::fixedPassive(weaponClass);
        const CGC* controller = CGC::get();
        const AttackEffect* modEntry = controller ? controller->findPassiveEffect(weaponClass, 2) : nullptr;
        const AttackEffect* coefEntry = controller ? controller->findPassiveEffect(weaponClass, 3) : nullptr;
        const std::int32_t apCost = weapon->getAttackApCost(attackIndex, true);
        // The class doubles as the skill index, so it is range-checked before the lookup; outside
        // the range the level is 0.
        const std::int32_t level =
            weaponClass >= 0 && weaponClass < SkillCount ? attacker->getSkill(weaponClass) : 0;
        // The entry also acts as a switch: without one, even a skill-based class adds nothing.
        if (modEntry)
            mod = !fixed ? skillEffect(weaponClass, level) + weapon->getDescribedBonus()
                  : modEntry->function.isEmpty() ? std::int32_t(modEntry->value1)
                                                 : chanceFunctionValue(modEntry->function, apCost);
        if (coefEntry)
            coef = !fixed ? skillEffect(weaponClass, level) * weapon->getDescribedBonus()
                   : coefEntry->function.isEmpty() ? std::int32_t(coefEntry->value1)
                                                   : chanceFunctionValue(coefEntry->function, apCost);
    }

    const CGC* controller = CGC::get();
    const AttackData* attack =
        controller && attackIndex >= 0 && std::size_t(attackIndex) < controller->mAttacks.size()
            ? &controller->mAttacks[std::size_t(attackIndex)]
            : nullptr;
    std::int32_t chance = 0;
    // An unknown attack does not return here, because the variables published above still have to
    // be removed.
    if (!attack)
        CIO::warning("%s - attack data not found", "CCharacter::getChanceToCritical");
    else
    {
        const AttackEffect* modEffect = attack->findEffect(2, false);
        const AttackEffect* coefEffect = attack->findEffect(3, false);
        Con::setVariableInt(Con::internedGlobal<"$cs_attacker::attackCS_Mod">(),
                            mod + (modEffect ? std::int32_t(modEffect->value1) : 0));
        // The product is cut towards zero: 3 times 1.5 is published as 4. An attack without effect
        // 3 multiplies by 1.
        Con::setVariableInt(Con::internedGlobal<"$cs_attacker::attackCS_Coef">(),
                            std::int32_t(float(coef) * (coefEffect ? coefEffect->value1 : 1.0f)));
        const auto creature = attack->creatureCriticalModifier.find(victim->getCreatureType());
        Con::setVariableInt(Con::internedGlobal<"$cs_attacker::attackCreatureCS_Mod">(),
                            creature == attack->creatureCriticalModifier.end() ? 0 : creature->second);
        Con::setVariableInt(Con::internedGlobal<"$cs_attacker::weapAlchemyLevel">(),
                            weapon->properties[CInvItem::PropAlchemyModifier]);
        // Weapon classes 0 to 4 are published with a speed of at least 2; the rest keep their own
        // speed, and an invalid item counts as 0.
        std::int32_t speed = weapon->isValid() ? weapon->getSpeed() : 0;
        if (weapon->isValid() && weapon->isWeapon() && weapon->getWeaponClass() >= 0 &&
            weapon->getWeaponClass() <= 4)
            speed = std::max(speed, 2);
        Con::setVariableInt(Con::internedGlobal<"$cs_attacker::weapSpeed">(), speed);
        // The angle needs the attacker's unit on the map; without one it is published as 0.
        const RTSUnit* unit = attacker->getClientUnit(false);
        Con::setVariableInt(
            Con::internedGlobal<"$cs_attacker::attackAngle">(),
            unit ? std::int32_t(std::lround(victim->getAngleDiffToPoint(unit->getPosition(), true))) : 0);
        Con::setVariableInt(Con::internedGlobal<"$cs_victim::vsCS">(), victim->getVsCritical(attackIndex));
        Con::setVariableInt(Con::internedGlobal<"$cs_victim::isKnockedDown">(),
                            victim->isKnockedDown() ? 1 : 0);
        // An attack may name its own formula, otherwise getCSC is called. It runs last, once all
        // its inputs are in place.
        chance = callCriticalFormula(attack->criticalFunction.isEmpty() ? String("getCSC")
                                                                        : attack->criticalFunction);
    }
    // Leftover variables would be visible to the next calculation, where a value that is not
    // published again would wrongly count.
    ScriptFormula::call("deleteVariables", "$cs_attacker::*");
    ScriptFormula::call("deleteVariables", "$cs_victim::*");
    return chance;
}

// Adds up a base, the weapon's own passive chance and the attack's effect 17. A base of 100 with
// an attack modifier of -30 gives 70. For classes with a fixed passive the base of 100 is replaced
// by skill and masterwork.
std::int32_t CCharacter::getChanceToWeaponPassiveEffect(std::int32_t attackIndex, const CInvItem* weapon)
{
    if (!weapon)
        weapon = getActiveWeapon(true);
    if (!weapon)
    {
        CIO::warning("%s - no weapon!", "CCharacter::getChanceToWeaponPassiveEffect");
        return 0;
    }
    // Shields depend on strength alone and ignore the attack: a current strength of 6 gives 20.
    if (weapon->isShield())
        return 5 * mStats[StatStr].current - 10;
    std::int32_t chance = 100;
    const std::int32_t weaponClass = weapon->isWeapon() ? weapon->getWeaponClass() : -1;
    if (weaponClass >= 0 && weaponClass < SkillCount && ItemProgression::fixedPassive(weaponClass))
        chance =
            skillEffect(weaponClass, getSkill(weaponClass)) +
            ItemProgression::upgradeMin("Masterwork Weapon", weapon->properties[CInvItem::PropMasterwork]);
    chance += weapon->getPassiveChance();
    // -1 means there is no attack to ask and passes quietly. Another index without a record is
    // reported, but the chance gathered so far still stands.
    if (attackIndex != -1)
    {
        const CGC* controller = CGC::get();
        const AttackData* attack =
            controller && attackIndex >= 0 && std::size_t(attackIndex) < controller->mAttacks.size()
                ? &controller->mAttacks[std::size_t(attackIndex)]
                : nullptr;
        if (!attack)
            CIO::warning("%s - attack data not found", "CCharacter::getChanceToWeaponPassiveEffect");
        else if (const AttackEffect* modifier = attack->findEffect(17, false))
            chance += std::int32_t(modifier->value1);
    }
    return std::clamp(chance, 0, 100);
}

// Runs on the wearer of the armour, with the attacker's side coming from the weapon, the attack
// and the optional hit record. The log flag only adds output and does not alter the result.
std::int32_t CCharacter::getArmourDamageChance(const CInvItem& weapon, const AttackData* attack,
                                               const HitData* hit, bool log)
{
    if (!attack)
        return 0;
    std::int32_t bonus = 0;
    // The creature's own rules can rule the effect out; a critical hit is passed on to the lookup,
    // and no hit record counts as not critical.
    if (creatureIsAttackEffectApplicable(24))
        if (const AttackEffect* modifier = attack->findEffect(24, hit && hit->critical))
            bonus = std::int32_t(modifier->value1);
    // The passive bonus needs a hit on which the passive triggered, a known class and an attacker
    // whose skill can be read. gatherHitInfo fills these fields.
    if (hit && hit->passiveTriggered && hit->weaponClass != -1 && hit->attacker)
    {
        const CGC* controller = CGC::get();
        if (const AttackEffect* passive =
                controller ? controller->findPassiveEffect(hit->weaponClass, 24) : nullptr)
        {
            if (ItemProgression::fixedPassive(hit->weaponClass))
                bonus += std::int32_t(passive->value1);
            else
            {
                bonus += skillEffect(hit->weaponClass, hit->attacker->getSkill(hit->weaponClass));
                if (hit->weapon.isValid())
                    bonus += hit->weapon.getDescribedBonus();
            }
        }
    }
    const auto creature = attack->creatureArmourDamageChance.find(mCreatureType);
    const std::int32_t weaponChance = weapon.isValid() ? weapon.getArmourDamageChanceBonus() : 0;
    const std::int32_t natural =
        (creature == attack->creatureArmourDamageChance.end() ? 0 : creature->second) + weaponChance + bonus;
    if (log)
        CIO::test("Natural armour damage chance from weapon + attack effect bonus: %d + %d = %d",
                  weaponChance, bonus, natural);
    // Aimed head attacks test slot 1, others slot 3. With no valid piece there is nothing to
    // damage, so the chance is 0 whatever the bonuses.
    const std::size_t slot = attack->hasTag(AttackData::TagAimedHead) ? 1 : 3;
    if (slot >= mEquipment.size() || !mEquipment[slot].isValid())
        return 0;
    const CInvItem& piece = mEquipment[slot];
    // The script rates one metal value against the other; text without a leading number counts as
    // 0.
    const std::int32_t vsMetal = std::int32_t(std::strtol(
        Con::evaluateFormatted("return getArmourDamageChance(%d, %d);",
                               weapon.properties[CInvItem::PropMetal], piece.properties[CInvItem::PropMetal])
            .getText(),
        nullptr, 10));
    const std::int32_t hardened =
        ItemProgression::upgradeMin("Hardened Weapon", weapon.properties[CInvItem::PropHardened]);
    const std::int32_t hardness = piece.getHardness();
    // The hardened bonus is added after the clamp, so hardness cannot cancel it. Natural 30, metal
    // 20, hardness 15 and hardened 5 give 35 + 5 = 40; with hardness 60 the first part drops to 0
    // and 5 remains.
    const std::int32_t result = std::clamp(natural + vsMetal - hardness, 0, 100) + std::max(hardened, 0);
    if (log)
        CIO::test("Final armour damage chance(natural + vsMetal - armour hardness + weap hardened bonus): "
                  "%d + %d - %d + %d = %d",
                  natural, vsMetal, hardness, hardened, result);
    return result;
}

std::int32_t CCharacter::getElevationBonus(std::int32_t floor) const
{
    // Widened to 64 bits so that the difference of two extreme floors cannot overflow. Three
    // floors above gives 15, nine gives 25, and level or below gives 0.
    const std::int64_t height = std::int64_t(mTile.floor) - floor;
    return height > 0 ? std::int32_t(5 * std::min<std::int64_t>(height, 5)) : 0;
}
