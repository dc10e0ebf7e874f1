// Stats, skills and the formulas the game's scripts tune for them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/gamecontrol/combatLog.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/saturate.h"

namespace
{
/// Whether an item of the type adds its stat bonuses from the slot.
bool statBonusCounts(std::int32_t type, std::int32_t slot, std::int32_t activeWeaponSlot)
{
    // Types 1 and 13 count only from the active weapon slot, so switching weapons changes the
    // stats. Types 3, 6, 7, 8 and 9 count only in their own slots, type 9 having two. Type 2 adds
    // nothing anywhere, and any type not listed counts from every slot.
    switch (type)
    {
    case 1:
    case 13:
        return slot == activeWeaponSlot;
    case 3:
        return slot == 3;
    case 8:
        return slot == 1;
    case 7:
        return slot == 2;
    case 9:
        return slot == 4 || slot == 5;
    case 6:
        return slot == 0;
    case 2:
        return false;
    default:
        return true;
    }
}
} // namespace

// Rebuilds current and derived values from base, equipment and penalty, never from the previous
// result, so repeated calls do not pile bonuses up. Nothing is exported here; refreshStats() does
// that.
void CCharacter::recalcStats()
{
    std::int16_t bonus[StatCount] = {};
    for (std::int32_t slot = 0; slot < EquipmentSlots && std::size_t(slot) < mEquipment.size(); ++slot)
    {
        // A slot without item facts is skipped just like an item in a slot where its type does not
        // count.
        CharacterItemFacts facts;
        if (!CharacterData::itemFacts(mEquipment[std::size_t(slot)], facts) ||
            !statBonusCounts(facts.type, slot, mActiveWeaponSlot))
            continue;
        for (std::int32_t s = 0; s < StatCount; ++s)
            bonus[s] = std::int16_t(bonus[s] + facts.statBonus[s]);
    }
    for (std::int32_t s = 0; s < StatCount; ++s)
    {
        StatEntry& stat = mStats[s];
        // In 64 bits: base and penalty are whatever the files held.
        const std::int64_t value = std::int64_t(stat.base) + bonus[s] - stat.penalty;
        // Bonuses lift a stat to 10 at most, or to its base when that is higher. Base 8 with bonus
        // 5 gives 13, cut to 10; base 12 with bonus 3 stays at 12; base 3 with penalty 5 gives -2,
        // raised to 1.
        stat.current =
            std::int32_t(std::max<std::int64_t>(std::min<std::int64_t>(value, std::max(10, stat.base)), 1));
        // The outer limit holds whatever the base: a base of 20 passes the step above as 20 and
        // ends here as 15. The derived value is then looked up from the limited number.
        stat.current = std::clamp(stat.current, 1, 15);
        stat.derived = CharacterData::statValue(s, stat.current);
    }
}

// Recalculation must come first, since the exports and the initiative formula read the new values.
void CCharacter::refreshStats()
{
    recalcStats();
    if (mIsPC)
        exportToScriptObject();
    if (isControlled())
        exportToScriptObjectC();
    // New stats may change who acts first next turn.
    CGC* controller = CGC::get();
    // Only a character already in the initiative order is updated, and for the coming turn only,
    // so the current turn keeps its order.
    if (controller && controller->mInCombat && controller->mCombatTurn.hasInitiative(mId))
        controller->mCombatTurn.setNextTurnInitiative(
            mId, calcInitiative(controller->mCombatTurn.mTurnNumber + 1));
}

void CCharacter::setSkillValue(std::int32_t skill, std::int32_t value)
{
    if (skill < 0 || skill >= SkillCount)
    {
        CIO::warning("%s - wrong skill ID.", "CCharacter::setSkillValue");
        return;
    }
    value = std::clamp(value, 1, 10);
    SkillEntry& entry = mSkills[skill];
    // The level is not assigned directly. The raw value moves by the difference, 3 when going from
    // level 4 to 7, and the level is then recalculated from it.
    entry.raw += value - entry.level;
    entry.recalcLevel();
}

// Every other weapon skill contributes its synergy factor times its levels above 1. A factor of 2
// and a level of 4 add 6, while a skill at level 1 adds nothing. A skill outside 0 to 7 gets a
// single table lookup with no levels involved.
std::int32_t CCharacter::getWeaponSynergy(std::int32_t weaponSkill) const
{
    if (weaponSkill < 0 || weaponSkill > 7)
        return CharacterData::synergy(0, weaponSkill);
    std::int32_t sum = 0;
    for (std::int32_t j = 0; j < 8; ++j)
        if (j != weaponSkill)
            sum += CharacterData::synergy(j, weaponSkill) * (mSkills[j].level - 1);
    return sum;
}

// The strict comparison keeps the lowest index among equal levels, so a character with all eight
// equal gets 0.
std::int32_t CCharacter::getBestWeaponSkill() const
{
    std::int32_t best = 0;
    for (std::int32_t j = 1; j < 8; ++j)
        if (mSkills[j].level > mSkills[best].level)
            best = j;
    return best;
}

std::int32_t CCharacter::getWeaponStat(std::int32_t weaponClass)
{
    switch (weaponClass)
    {
    case 0:
    case 1:
    case 4:
        return StatDex;
    case 2:
    case 3:
        return StatStr;
    case 5:
    case 6:
    case 7:
        return StatPer;
    // An unknown class still yields a usable index: getWeaponStatValue() then reads stat 0.
    default:
        CIO::warning("%s - unknown weapon class.", "CCharacter::getWeaponStat");
        return 0;
    }
}

std::int32_t CCharacter::getWeaponStatValue(std::int32_t weaponClass) const
{
    return mStats[getWeaponStat(weaponClass)].current;
}

namespace
{
/// The interned "$ns::statsN" and "$ns::skillsN" names of one namespace.
struct ExportedNames
{
    std::string space;
    InternedString stats[CCharacter::StatCount];
    InternedString skills[CCharacter::SkillCount];
};

/// The names a namespace's stats and skills are exported under, interned
/// once: the formulas export them on every call. The game uses a handful of
/// namespaces; null past that many, when the caller interns as it goes.
const ExportedNames* exportedNames(const char* scriptNamespace)
{
    constexpr std::size_t MaxNamespaces = 16;
    // Held through unique_ptr so that the pointers handed out stay valid when the vector grows.
    static std::vector<std::unique_ptr<ExportedNames>> known;
    for (const std::unique_ptr<ExportedNames>& names : known)
        if (names->space == scriptNamespace)
            return names.get();
    if (known.size() >= MaxNamespaces)
        return nullptr;
    auto names = std::make_unique<ExportedNames>();
    names->space = scriptNamespace;
    char name[128];
    for (std::int32_t s = 0; s < CCharacter::StatCount; ++s)
    {
        std::snprintf(name, sizeof(name), "$%s::stats%d", scriptNamespace, s);
        names->stats[s] = StringTable::get().insert(name);
    }
    for (std::int32_t s = 0; s < CCharacter::SkillCount; ++s)
    {
        std::snprintf(name, sizeof(name), "$%s::skills%d", scriptNamespace, s);
        names->skills[s] = StringTable::get().insert(name);
    }
    known.push_back(std::move(names));
    return known.back().get();
}
} // namespace

void CCharacter::exportStatsAndSkills(const char* scriptNamespace) const
{
    // Set directly: an element "$ns::stats[s]" is the global "$ns::stats<s>",
    // and compiling one assignment per value made every formula call slow.
    if (const ExportedNames* names = exportedNames(scriptNamespace))
    {
        for (std::int32_t s = 0; s < StatCount; ++s)
            Con::setVariableInt(names->stats[s], mStats[s].current);
        for (std::int32_t s = 0; s < SkillCount; ++s)
            Con::setVariableInt(names->skills[s], mSkills[s].level);
        return;
    }
    // Past the limit of namespaces the same variable names are built anew on each call; the
    // scripts see no difference.
    char name[128];
    for (std::int32_t s = 0; s < StatCount; ++s)
    {
        std::snprintf(name, sizeof(name), "$%s::stats%d", scriptNamespace, s);
        Con::setVariableInt(name, mStats[s].current);
    }
    for (std::int32_t s = 0; s < SkillCount; ++s)
    {
        std::snprintf(name, sizeof(name), "$%s::skills%d", scriptNamespace, s);
        Con::setVariableInt(name, mSkills[s].level);
    }
}

// The script formula takes its input from globals, so stats, skills and the starter flag must be
// set before it is evaluated; the namespace is deleted afterwards. The hint matters only when it
// is 0: refreshStats() passes the turn number plus one, so during turn 3 it passes 4 and the
// starter flag is 0.
std::int32_t CCharacter::calcInitiative(std::int32_t hint)
{
    exportStatsAndSkills("calc_initiative");
    const CGC* controller = CGC::get();
    const bool starter = controller && controller->mCombatStarterId == mId && hint == 0;
    Con::evaluateFormatted("$calc_initiative::isCombatStarter = %d;", starter ? 1 : 0);
    const auto initiative = static_cast<std::int32_t>(Con::evaluateText("return getInitiative();").getInt());
    Con::evaluateText("deleteVariables(\"$calc_initiative::*\");");
    return initiative;
}

void CCharacter::applyIntBonusToSp(std::int32_t earned)
{
    if (earned <= 0)
        return;
    const StatEntry& intelligence = mStats[StatInt];
    const float result =
        Con::evaluateFormatted("return applyIntBonusToSp(%d, %d, %d);", earned, intelligence.current,
                               intelligence.derived)
            .getFloat();
    // The formula is the game's script: any float may come back.
    const float whole = std::isfinite(result) ? std::trunc(std::clamp(result, -1e9f, 1e9f)) : 0.0f;
    std::int64_t points = std::int64_t(whole);
    // Fractions are saved between calls. With 0.5 saved, a result of 12.75 grants 12 points and
    // brings the remainder to 1.25, which becomes one more point, 13 in all, with 0.25 kept. A
    // non-finite result leaves the remainder untouched.
    if (std::isfinite(result))
        mSpRemainder += result - std::trunc(result);
    if (mSpRemainder > 1.0f)
    {
        mSpRemainder -= 1.0f;
        ++points;
    }
    mSkillPoints = saturateToInt32(std::int64_t(mSkillPoints) + points);
    // The points are already credited by now; only the on-screen line depends on a client unit and
    // the play window.
    if (points <= 0 || !getClientUnit(false) || !getPlayGui())
        return;
    DamageLineInfo line;
    String text = combatlog::phrase("phrase_DamageLine_SP");
    combatlog::replaceNumber(text, "<amount>", std::int32_t(std::min<std::int64_t>(points, INT32_MAX)));
    combatlog::appendText(line, text);
    combatlog::showLine(this, line);
}

std::int32_t CCharacter::getMaxHP() const
{
    // The minimum of 1 covers the modifier and constitution only, and the bonus comes on top:
    // modifier -10, derived 4 and bonus 5 give 1 + 5 = 6.
    return saturateToInt32(std::max<std::int64_t>(1, std::int64_t(mMaxHpMod) + mStats[StatCon].derived) +
                           mMaxHpBonus);
}

std::int32_t CCharacter::getMaxAP() const
{
    std::int32_t dex = mStats[StatDex].derived;
    CharacterItemFacts armour;
    // Armour can only lower the dexterity share, and only while it is protecting. The modifier is
    // added after the cap: derived 9, limit 6 and modifier 2 give 8.
    if (mEquipment.size() > 3 && CharacterData::itemFacts(mEquipment[3], armour) && armour.type == 3 &&
        armour.protecting)
        dex = std::min<std::int32_t>(armour.apLimit, dex);
    std::int64_t points = std::max<std::int64_t>(1, std::int64_t(mMaxApMod) + dex);
    const CGC* controller = CGC::get();
    // Applied after the minimum of 1, and only in combat while the effect has turns left.
    if (controller && controller->mInCombat && mCombatState.neuroTurns > 0)
        points += mCombatState.neuroAp;
    return saturateToInt32(points);
}

void CCharacter::spendAP(std::int32_t cost)
{
    const CGC* controller = CGC::get();
    if (controller && controller->mFreeActionPoints && isInPcParty())
        return;
    // Stops at zero, so 3 points less a cost of 5 leaves 0; whether the cost can be afforded is
    // for the caller to check.
    mActionPoints = std::max(0, mActionPoints - cost);
}
