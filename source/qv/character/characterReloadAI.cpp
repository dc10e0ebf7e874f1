// The combat AI's reload: the arrow or bolt kind is picked by the target's
// protection against the combat profile's thresholds, barbed for soft
// targets, piercing for hard ones, regular in between.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

namespace
{
// The values index the id names, the ids and the item lists in reloadWeaponAI, and their order is
// also the order in which substitutes are tried. A new kind needs an entry in idNames at the same
// position.
enum AmmoKind : std::int32_t
{
    AmmoRegular = 0,
    AmmoPiercing = 1,
    AmmoBarbed = 2,
    AmmoPlant = 3,
    AmmoCombatSpecter = 4,
    AmmoKindCount = 5,
};
} // namespace

// Loads the active ranged weapon with ammunition suited to the target. enough turns false in one
// case only, when a crossbow reload costs more action points than are left; every other early
// return leaves it true, so true does not mean that something was loaded.
void CCharacter::reloadWeaponAI(bool& enough, bool bowShot)
{
    static constexpr const char* operation = "CCharacter::reloadWeaponAI";
    enough = true;
    std::int32_t slot = -1;
    CInvItem* weapon = getActiveWeapon(false, &slot);
    if (!weapon)
    {
        CIO::warning("%s - weap is not found.", operation);
        return;
    }
    if (!weapon->isWeaponRanged())
        return;
    const CCharacter* target = getCombatTarget();
    if (!target)
    {
        CIO::warning("%s - enemy is not found.", operation);
        return;
    }
    const std::int32_t weaponClass = weapon->getWeaponClass();
    // A class 6 weapon is reloaded only outside a bow shot and only when it holds no ammunition,
    // either by id 0 or by a count below 1. A class 5 weapon is handled only as part of a shot,
    // whatever it already holds.
    const bool emptyCrossbow =
        weaponClass == 6 && !bowShot &&
        (weapon->properties[CInvItem::PropAmmoId] == 0 || weapon->properties[CInvItem::PropAmmoCount] < 1);
    const bool bow = weaponClass == 5 && bowShot;
    if (!emptyCrossbow && !bow)
        return;

    // The ids are script data; they are read afresh so a changed script
    // never meets a stale copy.
    static constexpr const char* idNames[AmmoKindCount] = {"$ammo_id_regular", "$ammo_id_piercing",
                                                           "$ammo_id_barbed", "$ammo_id_plant",
                                                           "$ammo_id_combat_specter"};
    std::int32_t ids[AmmoKindCount] = {};
    for (std::int32_t kind = 0; kind < AmmoKindCount; ++kind)
        ids[kind] = Con::getVariableInt(idNames[kind], 0);
    // The lists point into the inventory and stay valid only while it is unchanged, so nothing
    // before the copy further down may add or remove items.
    std::vector<const CInvItem*> lists[AmmoKindCount];
    if (const ItemList* inventory = getInventoryConst())
        for (const CInvItem& entry : inventory->mItems)
        {
            if (!entry.isAmmo())
                continue;
            for (std::int32_t kind = 0; kind < AmmoKindCount; ++kind)
                if (std::int32_t(entry.id) == ids[kind])
                {
                    // Two kinds are tied to a creature type: plant ammunition to type 6 and combat
                    // specter ammunition to type 9. Other characters carrying such items pass them
                    // over.
                    const bool usable = (kind != AmmoPlant || mCreatureType == 6) &&
                                        (kind != AmmoCombatSpecter || mCreatureType == 9);
                    if (usable)
                        lists[kind].push_back(&entry);
                    // An entry belongs to the first kind whose id matches, so if two script ids
                    // were equal, the lower kind would take the item.
                    break;
                }
        }
    // The largest stack of each kind comes first; equal stacks keep their inventory order. Counts
    // of 5, 20 and 20 put the earlier 20 at the front.
    for (std::vector<const CInvItem*>& list : lists)
        std::stable_sort(list.begin(), list.end(),
                         [](const CInvItem* a, const CInvItem* b) { return a->count > b->count; });

    CGC* controller = CGC::get();
    const CombatProfile* profile = controller ? controller->getCombatProfile(mCombatProfile, true) : nullptr;
    if (!profile)
    {
        CIO::warning("%s - character has wrong combat profile. Can't find the %s profile.", operation,
                     mCombatProfile.c_str());
        return;
    }
    // Both thresholds are inclusive and the barbed one is tested first, so it wins if they
    // overlap. With thresholds of 10 and 30, protection 10 picks barbed, 11 to 29 regular and 30
    // piercing.
    const auto kindFor = [profile](std::int32_t protection)
    {
        if (protection <= profile->drReqBarbedArrow)
            return std::int32_t(AmmoBarbed);
        return protection >= profile->drReqPiercingArrow ? std::int32_t(AmmoPiercing)
                                                         : std::int32_t(AmmoRegular);
    };

    std::int32_t wanted = AmmoRegular;
    std::int32_t cost = 0;
    if (emptyCrossbow)
    {
        // The cost is checked before anything is changed, so a character short of action points
        // keeps weapon and inventory as they were.
        cost = weapon->getReloadApCost();
        if (cost > getAP())
        {
            enough = false;
            return;
        }
        wanted = kindFor(mTargetArmourDR);
    }
    else
    {
        // For a bow the planned attack decides which protection counts. Index 0 or one outside the
        // attack list leaves the choice at regular.
        const std::int32_t attackIndex = mCombatAi.plannedAttack;
        if (attackIndex > 0 && std::size_t(attackIndex) < controller->mAttacks.size())
        {
            const AttackData& attack = controller->mAttacks[std::size_t(attackIndex)];
            std::int32_t body = 0;
            std::int32_t head = 0;
            target->getBodyAndHeadReduction(body, head);
            if (attack.targetType != 0 && attack.targetType != 1)
            {
                CIO::warning("%s - incorrect attack target.", operation);
                return;
            }
            // Target type 0 is judged by the body's protection and type 1 by the head's; other
            // types were turned away above.
            wanted = kindFor(attack.targetType == 0 ? body : head);
        }
    }

    const CInvItem* chosen = !lists[wanted].empty() ? lists[wanted].front() : nullptr;
    // If the wanted kind has run out, the first kind in stock is taken, in the order regular,
    // piercing, barbed, plant, combat specter. The last two are never wanted by kindFor, so they
    // are reached only through this loop.
    for (std::int32_t kind = 0; !chosen && kind < AmmoKindCount; ++kind)
        if (!lists[kind].empty())
            chosen = lists[kind].front();
    if (!chosen)
    {
        CIO::warning("%s - no ammo found.", operation);
        // Records that the inventory held nothing usable; enough stays true, so callers can tell
        // this from a lack of action points.
        mOutOfAmmo = true;
        return;
    }

    // A copy: loading moves and removes inventory entries.
    const CInvItem ammo = *chosen;
    CIO::info("%s - selected ammo: %s", operation, ammo.getName().c_str());
    reloadWeapon(ammo, slot, true);
    // Only the crossbow pays for its reload here; cost stays 0 for a bow, which skips this line
    // anyway. The free action point setting spares members of the player's party but not other
    // characters.
    if (emptyCrossbow && !(controller->mFreeActionPoints && isInPcParty()))
        setAP(std::max(0, getAP() - cost));
    // The client's body shows the weapon loaded.
    if (RTSUnit* unit = getClientUnit(false))
        if (const CInvItem* loaded = getActiveWeapon(false))
            unit->showWeaponMeshes(*loaded);
}
