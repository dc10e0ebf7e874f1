// The chances of combat come from script formulas: every input is published
// as a global in a namespace of its own, the formula is called, and the
// namespace is deleted again so nothing of one question leaks into the next.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/character/scriptFormula.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/itemProgression.h"
#include "qv/progressionTables.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// The number a global's text gives; fallback for an empty text or one
/// that is no finite number.
std::int32_t numberOr(const char* text, std::int32_t fallback)
{
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    // The whole text has to be the number: "12abc" falls back, where tuningIntOnce would read 12.
    // errno catches a value outside the range of a double, and isfinite the words "inf" and "nan",
    // which strtod accepts.
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        return fallback;
    // Clamping comes first because casting a double outside the int32 range is undefined. The cast
    // drops the fraction, so "-2.7" gives -2.
    return std::int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

/// A global's integer value, or the fallback when it is unset or no number.
std::int32_t globalInt(const char* name, std::int32_t fallback)
{
    return numberOr(Con::getVariableText(name), fallback);
}

/// A designer's tuning number, read once per run.
std::int32_t tuningInt(const char* name, std::int32_t fallback)
{
    // The text kept by tuningTextOnce is reused, so a later change of the global has no effect
    // until forgetAiSettings clears the store. Values that change with each question go through
    // globalInt instead, which reads them afresh.
    return numberOr(CCharacter::tuningTextOnce(name).c_str(), fallback);
}

/// Calls a formula that takes no arguments. Missing or answering something
/// other than a number, it counts as 0 with a warning.
std::int32_t callChanceFormula(const char* origin, const String& function)
{
    const char* name = function.c_str();
    if (!Con::isScriptName(name) || !Con::functionExists(name))
    {
        CIO::warning("%s - THC function %s() wasn't found!", origin, name);
        return 0;
    }
    const String result = ScriptFormula::call(name);
    const char* text = result.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (!*text || end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
    {
        CIO::warning("%s - THC function %s() returned no number.", origin, name);
        return 0;
    }
    return std::int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

std::int32_t upgradeMinEffect(std::int32_t technique, std::int32_t level)
{
    const ItemProgressionSource* progression = ItemProgressionSource::get();
    const char* upgrade = CConverterCommon::craftTechniqueToCraftName(technique);
    return progression && upgrade ? progression->getUpgradeMinEffect(upgrade, level) : 0;
}

std::int32_t sumOf(const std::vector<TimedAmount>& list)
{
    // Summed in 64 bits and clamped at the end, so large entries stop at the int32 limit instead
    // of overflowing.
    std::int64_t sum = 0;
    for (const TimedAmount& entry : list)
        sum += entry.amount;
    return std::int32_t(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Tells the item's class, not how it is used: getChanceToHit asks isMeleeAttack separately, since
// a weapon of these classes may also make an attack that is not melee.
bool meleeClass(const CInvItem& item)
{
    return item.isWeapon() && item.getWeaponClass() >= 0 && item.getWeaponClass() <= 4;
}

/// The victim's angle toward the attacker's unit, rounded half away from zero.
std::int32_t attackAngle(const CCharacter& attacker, const CCharacter* victim)
{
    const RTSUnit* unit = attacker.getClientUnit(false);
    if (!victim || !unit)
        return 0;
    return std::int32_t(std::lround(victim->getAngleDiffToPoint(unit->getPosition(), true)));
}

void deleteChanceVariables(const char* firstPattern, const char* secondPattern)
{
    ScriptFormula::call("deleteVariables", firstPattern);
    ScriptFormula::call("deleteVariables", secondPattern);
}
} // namespace

// Counts the free tiles among the eight neighbours on the character's own floor and pays a fixed
// amount for each: with the default of 3, five free tiles give 15 and open ground gives 24. Tiles
// off the grid count as not free, so a map edge lowers the bonus. Without a map it is 0.
std::int32_t CCharacter::getMobilityBonus() const
{
    const std::int32_t perTile = tuningInt("$thc_dodge_mobility_bonus_per_tile", 3);
    if (!gGameMap)
        return 0;
    std::int32_t freeTiles = 0;
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx)
        {
            if (dx == 0 && dy == 0)
                continue;
            const std::int32_t x = mTile.x + dx;
            const std::int32_t y = mTile.y + dy;
            // Free is an occupant id of -1: a tile a character has left
            // keeps its occupant type, a tile blocked by script has type 0.
            if (gGameMap->isOnGrid(x, y, mTile.floor) && !gGameMap->isTileOccupied(x, y, mTile.floor))
                ++freeTiles;
        }
    return perTile * freeTiles;
}

// The largest single penalty counts, not the sum: body armour with 10 and a helmet with 4 give 10.
// The search starts at 0, so the result is not negative.
std::int32_t CCharacter::getArmorPenalty() const
{
    std::int32_t largest = 0;
    for (std::int32_t slot = 0; slot < EquipmentSlots && std::size_t(slot) < mEquipment.size(); ++slot)
    {
        const CInvItem& item = mEquipment[std::size_t(slot)];
        if (!item.isValid())
            continue;
        const std::int32_t type = item.getType();
        bool counts = false;
        // An item of type 1 counts only while it lies in the active weapon slot, so switching
        // slots can change the penalty. The other kinds are tied to fixed slots, and an item lying
        // elsewhere adds nothing.
        if (type == 1)
            counts = slot == mActiveWeaponSlot;
        else if (type == 13)
            counts = slot >= 6 && slot <= 9;
        else if (item.isArmour())
            counts = slot == 3;
        else if (item.isHelmet())
            counts = slot == 1;
        else if (type == 7)
            counts = slot == 2;
        else if (type == 9)
            counts = slot == 4 || slot == 5;
        else if (type == 6)
            counts = slot == 0;
        if (counts)
            largest = std::max(largest, item.getArmourPenalty());
    }
    return largest;
}

// Asks the script's getDefense for block (0) and dodge (1) and picks between them. With
// exportStats the call stands alone: it publishes the victim's stats and deletes the namespace at
// its end. Without it, as in getChanceToHit, the caller must export the stats before and delete
// them after.
void CCharacter::calcDefense(DefenseResult& result, bool ranged, bool exportStats, bool hint)
{
    if (exportStats)
        exportStatsAndSkills("thc_victim");
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::blockTraining">(), mSkills[9].training);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::dodgeTraining">(), mSkills[8].training);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::armorPenalty">(), getArmorPenalty());
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::dodgePenalty">(),
                        sumOf(mCombatState.dodgePenalties));
    const std::int32_t blockPenalty = sumOf(mCombatState.blockPenalties);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::blockPenalty">(), blockPenalty);
    if (hint)
        Con::setVariableText("$playGui_refreshCombatHint", "0");

    result.block = ScriptFormula::callInt("getDefense", 0);
    result.dodge = ScriptFormula::callInt("getDefense", 1);
    const CInvItem* shield = getShield();
    // These states rule out blocking whatever the two numbers say, as does a block penalty of 100
    // or more. result.block still carries the formula's value, without the shield's bonus against
    // ranged attacks.
    if (!shield || mCombatState.knockdownTurns > 0 || blockPenalty >= 100 || isImpaled() || isChoking())
    {
        result.useDodge = true;
        result.defense = result.dodge;
    }
    else
    {
        if (ranged)
            result.block += shield->getShieldVsRanged();
        // A tie goes to the block. With block 30, dodge 40 and a shield worth 15 against ranged
        // attacks, a melee attack is dodged at 40, while a ranged one is blocked at 45.
        result.useDodge = result.block < result.dodge;
        result.defense = std::max(result.block, result.dodge);
    }
    if (hint)
    {
        // The flag was 0 while both defences were compared and is 1 for one more call on the
        // chosen one, so a script that reads it can tell which call the hint is about. The number
        // returned here is dropped.
        Con::setVariableText("$playGui_refreshCombatHint", "1");
        (void)ScriptFormula::callInt("getDefense", result.useDodge ? 1 : 0);
    }
    // Deleting when the caller did the export would wipe inputs that getChanceToHit still needs
    // for its hit formula.
    if (exportStats)
        ScriptFormula::call("deleteVariables", "$thc_victim::*");
}

// Publishes the weapon's share of the attacker's inputs. The skill argument selects level,
// training and synergy; weapon classes share its numbering, so getChanceToHit can pass a class as
// the skill.
void CCharacter::setThcAttackerWeaponVars(const CInvItem* weapon, std::int32_t skill)
{
    const bool valid = weapon && weapon->isValid();
    const bool shield = valid && weapon->isShield();
    if (shield)
        skill = 9;
    // Without a weapon only what the weapon itself gives is 0: the skill's
    // own values still count, or the screens that rate each weapon skill
    // with no weapon in hand would show 0 for every one of them.
    const bool skillKnown = skill >= 0 && skill < SkillCount;
    const bool weaponSkill = skill >= 0 && skill < CSkillProgressionList::WeaponSkillCount;
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapSkill">(),
                        skillKnown ? mSkills[skill].level : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapTraining">(),
                        skillKnown ? mSkills[skill].training : 0);
    // A valid weapon takes the stat of its own class, not of the skill argument. When
    // getChanceToHit passes skill 7 for a class 2 weapon, level and training come from skill 7 but
    // the stat from class 2.
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapStat">(),
                        valid ? (shield ? 0 : getWeaponStatValue(weapon->getWeaponClass()))
                              : (weaponSkill ? getWeaponStatValue(skill) : 0));

    std::int32_t thcMod = 0;
    if (valid)
    {
        thcMod = weapon->getThcMod();
        // A level above 0 adds the minimum effect of the matching upgrade to the item's own
        // modifier: an item giving 4 with an upgrade worth 3 ends at 7.
        const std::int32_t level = weapon->properties[CInvItem::PropThirdUpgrade];
        if (level > 0)
        {
            const std::int32_t weaponClass = weapon->getWeaponClass();
            std::int32_t technique = 255;
            if (weapon->isArmour() && weapon->isProtecting())
                technique = 5;
            else if (shield)
                technique = 14;
            else if (weapon->isWeapon() && ((weaponClass >= 0 && weaponClass <= 4) || weaponClass == 7))
                technique = 1;
            else if (weapon->isWeapon() && weaponClass == 5)
                technique = 2;
            else if (weapon->isWeapon() && weaponClass == 6)
                technique = 3;
            thcMod += upgradeMinEffect(technique, level);
        }
    }
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapThcMod">(), thcMod);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapVsBlock">(),
                        valid ? weapon->getVsBlock() : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapAlchemyLevel">(),
                        valid ? weapon->properties[CInvItem::PropAlchemyModifier] : 0);
    std::int32_t speed = valid ? weapon->getSpeed() : 0;
    // Melee weapons count as at least speed 2, so 0 and 1 both publish 2; other items keep their
    // own value.
    if (valid && meleeClass(*weapon))
        speed = std::max(speed, 2);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapSpeed">(), speed);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::weapSynergy">(),
                        !shield && weaponSkill ? getWeaponSynergy(skill) : 0);
    const CInvItem* heldShield = getShield();
    // The size check is needed because the equipment list may be shorter than two entries. Shield
    // and helmet give getArmourPenalty2 here, a value apart from the one getArmorPenalty compares
    // for the defence.
    const CInvItem* helmet = mEquipment.size() > 1 && mEquipment[1].isValid() ? &mEquipment[1] : nullptr;
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::shieldThcPenalty">(),
                        valid && heldShield ? heldShield->getArmourPenalty2() : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::helmetThcPenalty">(),
                        valid && helmet ? helmet->getArmourPenalty2() : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::thcPenalty">(),
                        valid ? sumOf(mCombatState.thcPenalties) : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::perceptionEffect">(),
                        valid ? mStats[StatPer].derived : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::netted">(), valid && isNetted() ? 1 : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::neurostimBonus">(),
                        valid ? mCombatState.neuroAp2 : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::berserkPenalty">(),
                        valid ? mCombatState.berserkDamage2 : 0);
}

// Gathers the inputs of one attack as globals, lets the attack's formula answer, then adjusts the
// answer for difficulty. The argument and weapon checks come before anything is published; once
// the stats are exported, every return has to delete both namespaces. The outputs are reset first,
// so a failed check reports a chance of 0 and no dodge.
void CCharacter::getChanceToHit(CCharacter* attacker, CCharacter* victim, std::int32_t attackIndex,
                                std::int32_t& chance, bool& useDodge, std::int32_t fromX, std::int32_t fromY,
                                const CInvItem* weapon)
{
    static constexpr const char* Origin = "CCharacter::getChanceToHit";
    chance = 0;
    useDodge = false;
    if (!attacker)
        return;
    if (!victim)
    {
        // Every term but the range and the angle needs a victim.
        CIO::warning("%s - no victim!", Origin);
        return;
    }
    const CInvItem* item = weapon ? weapon : attacker->getActiveWeapon(true);
    if (!item)
    {
        CIO::warning("%s - no weapon!", Origin);
        return;
    }
    // An item that is neither weapon nor shield is refused in silence, with the chance left at 0.
    if (!item->allowsAttack(attackIndex))
    {
        if (item->isWeapon() || item->isShield())
            CIO::warning("%s - incompatible usage mode %d for weapon %s!", Origin, attackIndex,
                         item->getName().c_str());
        return;
    }

    attacker->exportStatsAndSkills("thc_attacker");
    victim->exportStatsAndSkills("thc_victim");
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::isControlable">(),
                        attacker->isInPcParty() ? 1 : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::isCurrentlyControlled">(),
                        attacker->isControlled() ? 1 : 0);

    const bool melee = isMeleeAttack(*item, attackIndex);
    // -1 for both coordinates means the attacker's present tile. Other values rate the attack from
    // another tile, taken on the attacker's present floor, without moving the character.
    const TilePos from =
        fromX == -1 && fromY == -1 ? attacker->getGridPos() : TilePos{fromX, fromY, attacker->getFloor()};
    std::int32_t rangePenalty = 0;
    if (!melee)
    {
        // Distance is the sum of the steps along both axes: from (2,3) to (5,7) it is 3 + 4 = 7.
        // Melee attacks skip the formula and keep a penalty of 0.
        const std::int64_t distance = std::llabs(std::int64_t(from.x) - victim->getGridPos().x) +
                                      std::llabs(std::int64_t(from.y) - victim->getGridPos().y);
        rangePenalty = ScriptFormula::callInt("getThcPenaltyDistance",
                                              std::int32_t(std::min<std::int64_t>(distance, INT32_MAX)));
    }
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::rangePenalty">(), rangePenalty);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::attackAngle">(), attackAngle(*attacker, victim));

    const bool meleeWeapon = meleeClass(*item);
    // A melee weapon used for an attack that is not melee is rated with skill 7; otherwise the
    // weapon class serves as the skill.
    attacker->setThcAttackerWeaponVars(item, !melee && meleeWeapon ? 7 : item->getWeaponClass());

    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(attackIndex) : nullptr;
    if (!data)
    {
        CIO::warning("%s - attack data not found", Origin);
        // Stale inputs would feed the next formula that reads them.
        deleteChanceVariables("$thc_attacker::*", "$thc_victim::*");
        return;
    }
    const std::int32_t creature = victim->getCreatureType();
    const auto creatureMod = data->creatureThcModifier.find(creature);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::attackThcMod">(), data->thcModifier);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::attackCreatureThcMod">(),
                        creatureMod == data->creatureThcModifier.end() ? 0 : creatureMod->second);
    // A feint is marked as not applicable against a creature type other than 0. A type outside 0
    // to 9 draws a warning, but the calculation goes on.
    bool feintNotApplicable = data->hasTag(AttackData::TagFeint) && creature != 0;
    if (creature > 9 || creature < 0)
        CIO::warning("%s - unknown creature type %d.", "CCharacter::creatureIsAttackEffectApplicable",
                     creature);
    Con::setVariableInt(Con::internedGlobal<"$thc_attacker::feintNotApplicable">(),
                        feintNotApplicable ? 1 : 0);

    DefenseResult defense;
    // exportStats is false because the victim's stats were exported above and the namespace must
    // outlive this call. The choice made here also decides whether the shield or the mobility
    // input below can be more than 0.
    victim->calcDefense(defense, !melee, false, false);
    useDodge = defense.useDodge;
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::useDodge">(), useDodge ? 1 : 0);

    Con::setVariableInt(Con::internedGlobal<"$thc_victim::blockTraining">(), victim->mSkills[9].training);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::dodgeTraining">(), victim->mSkills[8].training);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::maxAP">(), victim->getMaxAP());
    const CombatState& state = victim->mCombatState;
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::successfulDefences">(), state.successfulDefences);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::isKnockedDown">(), victim->isKnockedDown() ? 1 : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::netted">(), victim->isNetted() ? 1 : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::immobilized">(), victim->isImmobilized() ? 1 : 0);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::chocking">(), victim->isChoking() ? 1 : 0);
    std::int32_t vsRanged = 0;
    if (const CInvItem* shield = victim->getShield(); shield && shield->isValid() && !melee && !useDodge)
    {
        // Penetration eats into the shield's protection, and the rest is held between 0 and the
        // full protection: 20 against 8 leaves 12, 20 against 25 leaves 0, and a negative
        // penetration does not raise it above 20.
        const std::int32_t protection = shield->getShieldVsRanged();
        const std::int64_t net = std::int64_t(protection) - item->getShieldPenetration();
        vsRanged = std::int32_t(std::max<std::int64_t>(0, std::min<std::int64_t>(protection, net)));
    }
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::vsRanged">(), vsRanged);
    Con::setVariableInt(Con::internedGlobal<"$thc_victim::mobilityBonus">(),
                        useDodge ? victim->getMobilityBonus() : 0);

    // The formula takes no arguments and reads the globals, so the inputs must all be set by now.
    // An attack that names no formula of its own uses getTHC.
    chance = callChanceFormula(Origin, data->thcFunction.length() ? data->thcFunction : String("getTHC"));

    // Difficulty changes the chance of attackers outside the player's party alone. The controller
    // cannot be null here, because the attack data came from it.
    if (!attacker->isInPcParty())
    {
        std::int32_t modifier = 0;
        switch (controller->mDifficulty)
        {
        case 0:
            break;
        case 1:
            modifier = tuningInt("$difficulty_easy_thc_mod", -15);
            break;
        case 2:
            modifier = tuningInt("$difficulty_very_easy_thc_mod", -30);
            break;
        default:
            // An unknown difficulty leaves the formula's chance as it is.
            CIO::warning("%s - unknown game difficulty.", Origin);
            deleteChanceVariables("$thc_attacker::*", "$thc_victim::*");
            return;
        }
        if (modifier != 0)
        {
            // weapSkill has to be read back before the namespace is deleted. The changed chance is
            // held between that skill and 90 above it: with skill 40, 60 - 30 = 30 becomes 40, and
            // 160 - 15 = 145 becomes 130. With a modifier of 0 these limits do not apply.
            const std::int64_t floor = globalInt("$thc_attacker::weapSkill", 0);
            const std::int64_t changed = std::int64_t(chance) + modifier;
            chance = std::int32_t(std::clamp<std::int64_t>(std::max(floor, std::min(floor + 90, changed)),
                                                           INT32_MIN, INT32_MAX));
        }
    }
    deleteChanceVariables("$thc_attacker::*", "$thc_victim::*");
}
