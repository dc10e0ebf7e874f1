// The tactics of the creatures that fight unlike people: plants, which
// never move, combat specters, which pick among a shield, a melee weapon and
// their ranged class, and worms, which burrow to their enemy on their floor.
#include <vector>

#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/combat/combatKit.h"
#include "qv/combat/combatTactics.h"
#include "qv/fullMapPath.h"
#include "qv/items/invItem.h"
#include "qv/pathfinder2.h"

namespace
{
/// The extended index of the item a predicate accepts, or NoItem.
template <typename Test>
std::int32_t firstItem(const CCharacter& character, Test test)
{
    // The validity check runs before the test, so the predicates passed in only ever look at valid
    // items.
    return character.findItem([test](const CInvItem& item) { return item.isValid() && test(item); });
}

// isWeapon is asked first, so the weapon class is only read from an item that is a weapon.
bool isClassSixWeapon(const CInvItem& item)
{
    return item.isWeapon() && item.getWeaponClass() == 6;
}

// Either source is enough: an ammo id on the weapon with a count of at least 1, or a positive
// count in the inventory. A weapon with an id but a count of 0 therefore still passes while the
// inventory holds ammo.
bool hasAnyAmmo(CCharacter& character, const CInvItem& weapon)
{
    return (weapon.properties[CInvItem::PropAmmoId] != 0 && weapon.properties[CInvItem::PropAmmoCount] >= 1) ||
           character.getInventoryAmmoCount(nullptr) > 0;
}

/// The shield that fits the weapon just equipped.
void chooseShield(CCharacter& character, bool& ok)
{
    // The armor choice waits for a successful weapon choice. If the equip step failed, ok is false
    // and this does nothing, so an armor flag that was unset stays unset and the callers see an
    // incomplete choice.
    if (ok && character.mActionWeaponSelected && !character.mActionArmorSelected)
    {
        bool pending = false;
        character.combatSelectArmor(ok, pending);
        // The flag is combined with its old value because the weapon step may already have set it;
        // a plain assignment would lose that pending cost when the shield adds none.
        character.mEquipApPending = character.mEquipApPending || pending;
    }
}

// Shared by all three tactics. The result goes back through ok, while a pending cost is only
// gathered in mEquipApPending; the plant and worm loops call payEquipment once both weapon and
// armor are selected.
void equipChoice(CCharacter& character, std::int32_t extIndex, bool& ok)
{
    bool pending = false;
    character.combatEquipWeapon(extIndex, ok, pending);
    character.mEquipApPending = character.mEquipApPending || pending;
}
} // namespace

// ---- Plants ---------------------------------------------------------------------------

void CCharacter::combatPlantThinkTactics()
{
    static constexpr const char* Origin = "CCharacter::combatPlantThinkTactics";
    if (combatTactics::carryOutPlayerOrder(*this))
        return;
    CombatState& state = getCombatState();
    // Each pass deals with one target. The loop goes round again only after rejectTarget returned
    // true; the other paths through the body return, so at most one attack is started per call.
    while (combatTactics::chooseTarget(*this))
    {
        combatAnalyzeTarget();
        combatFindRetreatDir();
        CCharacter* target = getCombatTarget();
        // A plant decides on its weapon anew every time.
        mActionWeaponSelected = false;
        bool ok = true;
        if (!mActionWeaponNotAvailable)
        {
            const std::int32_t melee = firstItem(*this, combatItems::isMeleeWeapon);
            const std::int32_t ranged = firstItem(*this, combatItems::isRangedWeapon);
            std::int32_t pick = NoItem;
            if (melee == NoItem && ranged == NoItem)
                mActionWeaponNotAvailable = true;
            else if (ranged == NoItem)
                pick = melee;
            else if (melee == NoItem)
                pick = ranged;
            else
            {
                // With both kinds at hand, the melee weapon wins only if it reaches the target
                // from the plant's present cell, since the plant can't step closer. Otherwise the
                // ranged weapon is taken without a reach test here; the test after equipping
                // decides whether the target is kept.
                const CInvItem* meleeItem = extIndexToItem(melee);
                pick = meleeItem && reachesWithWeaponDistCol(target, getGridPos(), -1, meleeItem) ? melee : ranged;
            }
            if (pick != NoItem)
            {
                equipChoice(*this, pick, ok);
                chooseShield(*this, ok);
            }
        }
        if (mActionWeaponSelected && mActionWeaponNotAvailable)
            CIO::error("%s - actionWeaponSelected && actionWeaponNotAvailable, shouldn't happen.", Origin);
        if (mActionWeaponSelected && mActionArmorSelected)
        {
            // The order matters: equipment is paid for first, then the weapon is reloaded, and
            // only then is an attack mode chosen. Both reload calls report through the same flag,
            // and a failure makes ok false, which costs the turn even if the attack succeeds.
            combatTactics::payEquipment(*this);
            bool reloaded = true;
            reloadWeaponAI(reloaded, false);
            reloadWeaponAI(reloaded, true);
            ok = ok && reloaded;
            // The turn may already be marked lost by the steps above; then no attack mode is
            // chosen and no attack is made.
            if (state.lostTurn)
                return;
            mAttackModeSelected = combatSelectAttackMode();
            // This repeats the reach test for the weapon now equipped, as the pick may have been
            // made without one. Out of reach means another target, not a move.
            if (reachesWithWeaponDistCol(target, getGridPos(), -1))
            {
                bool attacked = false;
                combatAttack(attacked);
                // The turn goes on only if equipping, reloading, mode selection and the attack all
                // succeeded; one failure is enough to mark it lost. The mode flag is cleared
                // either way so that the next attack selects its mode again.
                if (!ok || !mAttackModeSelected || !attacked)
                    state.lostTurn = true;
                mAttackModeSelected = false;
                return;
            }
            if (!combatTactics::rejectTarget(*this))
                return;
            continue;
        }
        // Control gets here only when the weapon and armor were not both selected, so there is
        // nothing to attack with on this pass.
        if (mActionWeaponNotAvailable)
            combatTactics::runAway(*this);
        if (!ok)
            state.lostTurn = true;
        return;
    }
}

// ---- Combat specters -----------------------------------------------------------------

void CCharacter::combatSpecterCombatThinkTactics()
{
    static constexpr const char* Origin = "CCharacter::combatSpecterCombatThinkTactics";
    if (combatTactics::carryOutPlayerOrder(*this))
        return;
    CombatState& state = getCombatState();
    while (combatTactics::chooseTarget(*this))
    {
        combatAnalyzeTarget();
        combatFindRetreatDir();
        CCharacter* target = getCombatTarget();
        CInvItem* inHand = combatTactics::rearm(*this);
        // inHand may be null, so it is tested before its type and ammo are read. The last argument
        // is true only for a ranged weapon with neither loaded nor carried ammo.
        combatTactics::noteWeaponState(*this, inHand,
                                       inHand && inHand->isWeaponRanged() && !hasAnyAmmo(*this, *inHand));
        bool ok = true;
        // The choice is skipped when weapon and armor are both still selected from before, or when
        // it is already known that no weapon is available.
        if (!(mActionWeaponSelected && mActionArmorSelected) && !mActionWeaponNotAvailable)
        {
            if (!target)
            {
                CIO::warning("%s - can't find enemy.", Origin);
                if (!combatTactics::rejectTarget(*this))
                    return;
                continue;
            }
            const std::int32_t classSix = firstItem(*this, isClassSixWeapon);
            const std::int32_t melee = firstItem(*this, combatItems::isMeleeWeapon);
            // A shield is a candidate only against a target that can be pushed; for other targets
            // it stays NoItem and drops out of the choice below.
            const std::int32_t shield =
                target->creatureIsPushApplicable() ? firstItem(*this, combatItems::isShield) : NoItem;
            std::int32_t pick = NoItem;
            // Without a melee weapon the shield comes first and the class six weapon second; with
            // none of these, no weapon is available. With both a melee weapon and a shield, the
            // low bit of a random draw decides: an odd draw takes the shield, an even one the
            // melee weapon.
            if (melee == NoItem)
            {
                pick = shield != NoItem ? shield : classSix;
                if (pick == NoItem)
                    mActionWeaponNotAvailable = true;
            }
            else if (shield != NoItem)
                pick = (CRandomSystem::draw() & 1) != 0 ? shield : melee;
            else
                pick = melee;
            if (!mActionWeaponNotAvailable && pick != NoItem)
            {
                const CInvItem* picked = extIndexToItem(pick);
                if (pick == classSix)
                {
                    if (picked && !reachesWithWeaponDistCol(target, getGridPos(), -1, picked) &&
                        hasAnyAmmo(*this, *picked))
                        mActionWeaponNotAvailable = true;
                }
                else if (!picked || !reachesWithWeaponDistCol(target, getGridPos(), -1, picked))
                    pick = classSix;
            }
            // The pick can have turned into NoItem by now: a shield or melee weapon that doesn't
            // reach is replaced by the class six weapon, which the specter may not have. Nothing
            // is equipped then and ok stays true.
            if (!mActionWeaponNotAvailable && pick != NoItem)
                equipChoice(*this, pick, ok);
            chooseShield(*this, ok);
        }
        if (mActionWeaponSelected && mActionWeaponNotAvailable)
            state.lostTurn = true;
        // fightWith receives the outcome of the equip step through ok and decides whether the
        // specter is done. Any answer other than Stop leads back to choosing a target.
        if (combatTactics::fightWith(*this, getActiveWeapon(true), ok, Origin, true) == combatTactics::Next::Stop)
            return;
    }
}

// ---- Worms ------------------------------------------------------------------------------

void CCharacter::combatWormThinkTactics()
{
    static constexpr const char* Origin = "CCharacter::combatWormThinkTactics";
    if (combatTactics::carryOutPlayerOrder(*this))
        return;
    CombatState& state = getCombatState();
    while (combatTactics::chooseTarget(*this))
    {
        combatAnalyzeTarget();
        combatFindRetreatDir();
        CCharacter* target = getCombatTarget();
        // The floor is compared before any weapon is chosen, so a target on another floor costs no
        // equipment change.
        if (target->getFloor() != getFloor())
        {
            if (!combatTactics::rejectTarget(*this))
                return;
            continue;
        }
        combatTactics::noteWeaponState(*this, getActiveWeapon(true), false);
        bool ok = true;
        if (!(mActionWeaponSelected && mActionArmorSelected) && !mActionWeaponNotAvailable)
        {
            // combatChooseWeapon can itself find that no weapon is available, which is why the
            // flag is tested again before its choice is turned into an item index and equipped.
            const std::int32_t choice = combatChooseWeapon();
            if (!mActionWeaponNotAvailable)
                equipChoice(*this, combatSelectSpecWeapon(choice), ok);
            chooseShield(*this, ok);
        }
        if (mActionWeaponSelected && mActionWeaponNotAvailable)
            CIO::error("%s - actionWeaponSelected && actionWeaponNotAvailable, shouldn't happen.", Origin);
        // An incomplete choice ends the call without trying another target. The turn is lost only
        // if no weapon is available or equipping failed; otherwise it stays open.
        if (!(mActionWeaponSelected && mActionArmorSelected))
        {
            if (mActionWeaponNotAvailable || !ok)
                state.lostTurn = true;
            return;
        }
        combatTactics::payEquipment(*this);
        // Worms never walk straight at a target.
        if (mApproachDirect)
        {
            state.lostTurn = true;
            return;
        }
        CInvItem* weapon = getActiveWeapon(true);
        if (!weapon)
        {
            state.lostTurn = true;
            return;
        }
        // The attack index and the slot's usage mode are set before combatWormMove, so the move
        // already runs with the weapon's first allowed attack in place.
        mCurrentAttackIndex = weapon->getFirstAllowedAttack();
        setSlotUsageMode(getActiveWeaponSlot(), mCurrentAttackIndex);
        // The move is on the left of the operator so that it is carried out in any case. A pending
        // reaction then counts as being in position even if the move reports otherwise.
        const bool inPosition = combatWormMove() || state.reactionPending;
        if (state.lostTurn)
            return;
        if (inPosition)
        {
            mAttackModeSelected = combatSelectAttackMode();
            if (!mAttackModeSelected)
            {
                state.lostTurn = true;
                return;
            }
            // Read before the attack, so the decision below doesn't depend on what the attack does
            // to the weapon. After a special weapon the selection is dropped and the next pass
            // chooses a weapon again.
            const bool special = weapon->isSpecialWeapon();
            bool attacked = false;
            combatAttack(attacked);
            mAttackModeSelected = false;
            if (special)
                mActionWeaponSelected = false;
            if (!ok || !attacked)
                state.lostTurn = true;
            return;
        }
        // A queued teleport means the worm is already on its way. The call ends here without
        // rejecting the target, and the turn stays open unless equipping failed.
        if (findCmd(unitCmd::CodeTeleportAnimated, unitCmd::CategoryOther, unitCmd::ReservedKey))
        {
            if (!ok)
                state.lostTurn = true;
            return;
        }
        // Trying a further target makes sense only while action points remain; with none left the
        // turn is given up instead.
        if (getAP() <= 0)
        {
            state.lostTurn = true;
            return;
        }
        if (!combatTactics::rejectTarget(*this))
            return;
    }
}
