// Status effects age at the start of a character's turn. Damage-dealing
// effects hit the character like any other blow, so a tick that kills goes
// through the same hit and death handling as a weapon.
#include <algorithm>
#include <cstdint>
#include <map>

#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "platform/platformTime.h"
#include "qv/character/character.h"
#include "qv/combat/combatTactics.h"
#include "qv/gamecontrol/combatLog.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
void refreshStatusIcons(CCharacter& character)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueUpdateStatusIcons(character);
}

/// One tick of damage from a status effect, with the death it may cause.
void statusDamageStep(CCharacter& victim, HitData& hit)
{
    // The hit has to land first: onDeath only warns and returns for a character that is still
    // alive.
    victim.onHit(hit, victim.getCombatState().knockdownTurns == 0);
    if (victim.isDead())
        victim.onDeath(hit, true, String());
}

/// Animation parameter of the get-up animation that follows a knockdown,
/// an impalement or a bolas.
void queueGetUp(CCharacter& character, std::int32_t animation)
{
    // The animation is queued ahead of the bounds and model updates. Callers pass 2 after an
    // impalement, 3 and 4 after a bolas on head or legs, and the stored knockdown animation after
    // a fall.
    unitCmd getUp(14, unitCmd::CategoryAnimation);
    getUp.setParam(0, animation);
    character.addCmd(getUp);
    character.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    unitCmd model(unitCmd::CodeUpdateModel, unitCmd::CategoryOther);
    model.setParam(16, 1);
    character.addCmd(model);
}

/// Counts the turns of every entry down and drops the ones run out.
template <class Entry>
void ageEntries(std::vector<Entry>& list)
{
    // An entry with one turn left is dropped here, so callers must read the damage they need
    // before ageing the list. That way an entry set to 3 turns still counts on three of them.
    for (Entry& entry : list)
        --entry.turns;
    std::erase_if(list, [](const Entry& entry) { return entry.turns <= 0; });
}
} // namespace

void CCharacter::processPoison()
{
    std::vector<TimedDamage>& poison = mCombatState.poison;
    if (poison.empty())
        return;
    // Poisons don't add up; only the strongest entry hurts, and its attacker is credited. Entries
    // of 4, 7 and 7 give 7 from the second one, since a tie keeps the earlier. The flag makes the
    // first entry count even when its damage is zero or less.
    std::int32_t largest = 0;
    std::int32_t attackerId = -1;
    bool first = true;
    for (const TimedDamage& entry : poison)
        if (first || entry.damage > largest)
        {
            largest = entry.damage;
            attackerId = entry.attackerId;
            first = false;
        }
    ageEntries(poison);
    if (isAlive())
    {
        const std::int32_t con = mStats[StatCon].current;
        // Constitution above 6 takes off one point each, up to 9 from constitution 15 on. A poison
        // of 10 against constitution 9 deals 7; the result never drops below 0, but a hit of 0
        // still goes through onHit.
        const std::int32_t reduction = con <= 6 ? 0 : std::min(con - 6, 9);
        HitData hit;
        hit.attacker = findCharacter(attackerId, 2);
        hit.damage = std::max(largest - reduction, 0);
        // onDeath looks at the potion type before the attacker, so a fatal tick is reported as a
        // potion death even when the poisoner is found.
        hit.potionType = 3;
        hit.poisoned = true;
        statusDamageStep(*this, hit);
    }
    if (poison.empty())
        refreshStatusIcons(*this);
    CIO::test("%s (%d) is poisoned.", getName(), getID());
}

void CCharacter::processAntidote()
{
    if (mCombatState.antidote.empty())
        return;
    ageEntries(mCombatState.antidote);
    if (mCombatState.antidote.empty())
        refreshStatusIcons(*this);
    CIO::test("%s (%d) is poisoned.", getName(), getID());
}

void CCharacter::processBleeding()
{
    std::vector<TimedDamage>& bleeding = mCombatState.bleeding;
    if (bleeding.empty())
        return;
    // One hit per attacker, in ascending attacker order.
    std::map<std::int32_t, std::int64_t> byAttacker;
    // Entries of 3 and 4 from one attacker and 2 from another become two hits, 7 and 2. The sums
    // are 64-bit and are clamped to 32 bits only when the hit is filled in.
    for (const TimedDamage& entry : bleeding)
        byAttacker[entry.attackerId] += entry.damage;
    ageEntries(bleeding);
    for (const auto& [attackerId, damage] : byAttacker)
    {
        // An earlier attacker's share may have killed the character. Going on would run onDeath a
        // second time for the same body.
        if (!isAlive())
            break;
        HitData hit;
        hit.attacker = findCharacter(attackerId, 2);
        hit.damage = std::int32_t(std::clamp<std::int64_t>(damage, INT32_MIN, INT32_MAX));
        // Without a potion type, this makes onDeath report a bleeding death instead of crediting
        // the attacker.
        hit.reportWithoutAttacker = true;
        statusDamageStep(*this, hit);
    }
    if (bleeding.empty())
        refreshStatusIcons(*this);
    CIO::test("%s (%d) is bleeding.", getName(), getID());
}

void CCharacter::processBurning()
{
    if (mCombatState.burnTurns <= 0)
        return;
    if (isAlive())
    {
        HitData hit;
        hit.attacker = findCharacter(mCombatState.burnAttackerId, 2);
        // Rolled anew on each burning turn, unlike the fixed damage of poison and bleeding.
        hit.damage = CRandomSystem::getRandInt(mCombatState.burnMin, mCombatState.burnMax);
        hit.potionType = 5;
        statusDamageStep(*this, hit);
    }
    // Restarts the burn on the client unit at each tick, outside the alive check, so a character
    // killed by this tick has it restarted too.
    if (RTSUnit* unit = getClientUnit(false))
    {
        unit->mBurnStartMs = Platform::getVirtualMilliseconds();
        unit->mBurnActive = true;
        unit->mBurnFinished = false;
    }
    if (--mCombatState.burnTurns <= 0)
        refreshStatusIcons(*this);
    CIO::test("%s (%d) is burning.", getName(), getID());
}

void CCharacter::processKnockdown(bool turnStart)
{
    std::int32_t& turns = mCombatState.knockdownTurns;
    if (turns <= 0)
        return;
    // The counter is a reference into the combat state, so the decrement is stored at once and the
    // value before it tells whether this was the last turn.
    const std::int32_t before = turns--;
    const bool lastTurn = before == 1;
    // Standing up costs 2 action points. At turn start the character must have them; when
    // turnStart is false the points aren't checked. A character with 1 turn left and 1 point stays
    // down, gets its counter put back to 1 and tries again next time.
    if (lastTurn && (!turnStart || mActionPoints > 1))
    {
        spendAP(2);
        if (isControlled())
            if (CWindowManager* windows = CWindowManager::get())
                windows->refreshHintPosition();
        queueGetUp(*this, mCombatState.knockdownAnim);
        CIO::test("%s (%d) gets up from knockdown.", getName(), getID());
        return;
    }
    // Too spent to stand up: the last turn on the ground starts over.
    if (lastTurn)
        turns = before;
    // Reached both with turns still to go and by a failed attempt to rise; either way the turn is
    // forfeited.
    mActionPoints = 0;
    mCombatState.lostTurn = true;
    CIO::test("%s (%d) is still knocked down.", getName(), getID());
}

void CCharacter::processSlowed()
{
    if (mCombatState.slowedTurns <= 0)
        return;
    // Integer division rounds down, so 9 points become 4.
    mActionPoints /= 2;
    --mCombatState.slowedTurns;
    CIO::test("%s (%d) is slowed down.", getName(), getID());
}

void CCharacter::processCrippled()
{
    if (mCombatState.crippledTurns <= 0)
        return;
    if (--mCombatState.crippledTurns <= 0)
        refreshStatusIcons(*this);
    CIO::test("%s (%d) is crippled.", getName(), getID());
}

void CCharacter::processImpale()
{
    if (mCombatState.impaledTurns <= 0)
        return;
    // The turn is lost on the final impaled turn as well, when the get-up is queued.
    mCombatState.lostTurn = true;
    if (--mCombatState.impaledTurns <= 0)
        queueGetUp(*this, 2);
    CIO::test("%s (%d) is impaled.", getName(), getID());
}

void CCharacter::processNetted()
{
    if (mCombatState.nettedTurns <= 0)
        return;
    if (--mCombatState.nettedTurns <= 0)
    {
        refreshStatusIcons(*this);
        // The net is part of the model; rebuilding it takes the net away.
        if (RTSUnit* unit = getClientUnit(false))
            unit->updateModel();
    }
    CIO::test("%s (%d) is netted.", getName(), getID());
}

void CCharacter::processImmobilize()
{
    if (mCombatState.immobilizedTurns <= 0)
        return;
    // Compares the count before the decrement, so 1 means the effect ends now. Only a bolas on the
    // legs needs the get-up; immobilization without that flag ends with no animation.
    const bool lastTurn = mCombatState.immobilizedTurns-- == 1;
    if (lastTurn && mCombatState.bolasLegs)
    {
        mCombatState.bolasLegs = false;
        queueGetUp(*this, 4);
    }
    CIO::test("%s (%d) is immobilized.", getName(), getID());
}

void CCharacter::processChoking()
{
    if (mCombatState.chokingTurns <= 0)
        return;
    mCombatState.lostTurn = true;
    // Same last-turn test as in processImmobilize, but here the turn is lost too, and the get-up
    // depends on the bolas having caught the head.
    const bool lastTurn = mCombatState.chokingTurns-- == 1;
    if (lastTurn && mCombatState.bolasHead)
    {
        mCombatState.bolasHead = false;
        queueGetUp(*this, 3);
    }
    CIO::test("%s (%d) is choking.", getName(), getID());
}

void CCharacter::processApPenalty()
{
    if (mCombatState.apPenalty <= 0)
        return;
    const CGC* controller = CGC::get();
    // Party members under free action points keep their points, yet the penalty is still cleared
    // below, so it never carries over to a later turn. For others the result stops at 0: 5 points
    // with a penalty of 8 leave none.
    if (!(controller && controller->mFreeActionPoints && isInPcParty()))
        mActionPoints = std::max(0, mActionPoints - mCombatState.apPenalty);
    mCombatState.apPenalty = 0;
    CIO::test("%s (%d) is AP penalized.", getName(), getID());
}

void CCharacter::checkPenalty(std::int32_t kind)
{
    // Kinds 6, 7 and 8 choose the list to age; another kind is reported and changes nothing.
    std::vector<TimedAmount>* list = kind == 6   ? &mCombatState.thcPenalties
                                      : kind == 7 ? &mCombatState.blockPenalties
                                      : kind == 8 ? &mCombatState.dodgePenalties
                                                  : nullptr;
    if (!list)
    {
        CIO::warning("%s - unsupported penalty.", "CCharacter::checkPenalty");
        return;
    }
    for (TimedAmount& entry : *list)
        --entry.turns;
    // Unlike ageEntries, this also drops entries whose amount is zero or less, however many turns
    // they have left.
    std::erase_if(*list, [](const TimedAmount& entry) { return entry.amount <= 0 || entry.turns <= 0; });
}

void CCharacter::processBerserk()
{
    if (mCombatState.berserkTurns <= 0)
        return;
    // Nothing happens until the counter reaches exactly 0; the closing damage and the clean-up
    // then run once.
    if (--mCombatState.berserkTurns != 0)
        return;
    mCombatState.berserkDamage = 0;
    mCombatState.berserkDamage2 = 0;
    if (mCombatState.berserkEndDamage > 0 && isAlive())
    {
        HitData hit;
        hit.damage = mCombatState.berserkEndDamage;
        hit.potionType = 1;
        statusDamageStep(*this, hit);
    }
    // Cleared only after the closing hit: the end damage is read to build it, and the reduction
    // stays set while it is handled.
    mCombatState.berserkReduction = 0;
    mCombatState.berserkEndDamage = 0;
}

void CCharacter::processNeurostimulant()
{
    if (mCombatState.neuroTurns <= 0)
        return;
    if (--mCombatState.neuroTurns == 0)
    {
        mCombatState.neuroAp = 0;
        mCombatState.neuroAp2 = 0;
    }
}

void CCharacter::processRegeneration()
{
    const std::int32_t maximum = getMaxHP();
    std::int64_t regained = mHitPoints;
    if (mHpRegen > 0)
        regained += mHpRegen;
    if (mHpRegenBonus > 0)
        regained += mHpRegenBonus;
    // Capped at the maximum but never below the current value: 18 plus 5 with a maximum of 20
    // gives 20, while a character already above its maximum keeps its points. The 64-bit sum can't
    // overflow from adding the two bonuses.
    const std::int32_t hitPoints = std::int32_t(std::max<std::int64_t>(std::min<std::int64_t>(regained, maximum), mHitPoints));
    if (hitPoints == mHitPoints)
        return;
    DamageLineInfo line;
    line.hasMain = true;
    line.heal = true;
    line.mainText = String::format("%d", hitPoints - mHitPoints);
    combatlog::showLine(this, line);
    if (CGC* controller = CGC::get())
        controller->reportRegeneration(*this, hitPoints - mHitPoints);
    // Stored only after the log line and the report, because both work out the gain from the old
    // value. The combat queue below needs the new one.
    mHitPoints = hitPoints;
    CWindowManager* windows = CWindowManager::get();
    if (windows)
        windows->combatQueueUpdateCharHP(getID(), mHitPoints, maximum);
    if (windows && isInPcParty())
        windows->refreshHintPosition();
}

void CCharacter::checkActiveWeaponSlot()
{
    // A fighter left holding its shield takes up its weapon again; the
    // player chooses for the controlled character.
    if (!isControlled())
        combatTactics::rearm(*this);
}

void CCharacter::processTurnStart()
{
    CIO::test("%s (%d) begins %s turn.", getName(), getID(),
              combatlog::genderForm(*this, "<his/her>", "his", "her").c_str());
    // The full pool and the cleared flag have to come first, since later steps cut the points down
    // and impalement, choking or knockdown may mark the turn as lost again.
    mActionPoints = getMaxAP();
    mCombatState.lostTurn = false;
    checkActiveWeaponSlot();
    // Healing runs before the damaging effects, so regained points are already there when
    // bleeding, poison or burning strikes.
    if (mHitPoints < getMaxHP())
        processRegeneration();
    processNeurostimulant();
    processBerserk();
    // Bleeding, poison and burning check for themselves that the character is alive, as an earlier
    // step may have killed it; the remaining counters run down regardless.
    processBleeding();
    processAntidote();
    processPoison();
    processBurning();
    // Slowing must come before the knockdown test: 3 points halved to 1 are too few to stand up.
    processSlowed();
    processCrippled();
    processImpale();
    processNetted();
    processImmobilize();
    processChoking();
    checkPenalty(8);
    checkPenalty(7);
    checkPenalty(6);
    processKnockdown(true);
    // The flat penalty comes off after the halving: 10 points, slowed and with a penalty of 3,
    // leave 2, where the reverse order would leave 3. It also comes after knockdown, so it can't
    // stop the character from rising.
    processApPenalty();
    mCombatState.attacksThisTurn = 0;
}
