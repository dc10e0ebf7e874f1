// The AI drinks at most one potion per decision: an antidote when poisoned,
// a healing potion when bleeding, a berserk potion or a neurostimulant when
// an attack still fits this turn afterwards. The potion's effect comes when
// the queued use runs.
#include <cstdint>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/combat/combatKitReach.h"
#include "qv/items/invItem.h"
#include "qv/pathfinder2.h"

namespace
{
enum PotionEffect : std::int32_t
{
    EffectHealing = 0,
    EffectBerserk = 1,
    EffectNeurostimulant = 2,
    EffectAntidote = 3,
};
/// The action of drinking for the use cost.
constexpr std::int32_t kDrinkAction = 3;

// Yields the ext index of the first item whose potion effect matches, or NoItem when the character
// carries none; the callers test for NoItem before relying on the result.
std::int32_t firstPotion(const CCharacter& character, std::int32_t effect)
{
    return character.findItem([effect](const CInvItem& item)
                              { return combatItems::isPotionOf(item, effect); });
}
} // namespace

// Pays for the drink at once and queues the use command. Every failing check comes before spendAP,
// so a false return has cost nothing and queued nothing, and the caller may try another potion.
bool CCharacter::combatQueuePotion(std::int32_t extIndex)
{
    // combatUsePoiton passes the result of firstPotion straight in for healing potions, so NoItem
    // is an ordinary input here.
    if (extIndex == NoItem)
        return false;
    CInvItem* potion = extIndexToItem(extIndex);
    if (!potion)
        return false;
    const std::int32_t cost = potion->getActionApCost(kDrinkAction);
    if (getAP() < cost)
        return false;
    spendAP(cost);
    unitCmd use(unitCmd::CodeUseItem, unitCmd::CategoryEquipment);
    use.setParam(5, extIndex);
    addCmd(use);
    return true;
}

// Tells whether walking into reach, one opening attack and the drink all fit the current action
// points. With a walk of 2, an attack of 5 and a drink of 3 the sum is 10, so 10 points suffice
// and 9 do not.
bool CCharacter::combatPotionPaysOff(std::int32_t extIndex)
{
    CInvItem* potion = extIndex == NoItem ? nullptr : extIndexToItem(extIndex);
    CCharacter* target = getCombatTarget();
    CInvItem* weapon = getFightingWeapon();
    if (!potion || !target || !weapon)
        return false;
    const std::int32_t drinkCost = potion->getActionApCost(kDrinkAction);
    const std::int32_t attack = combatKit::openingAttack(*weapon);
    std::int32_t walk = 0;
    const std::int32_t answer = combatKit::pathToReach(*this, *target, *weapon, attack, walk);
    // SameTile means no walk is needed and is as good as a path; any other answer means the target
    // cannot be reached, so the potion would be wasted.
    if (answer != CPathfinder2::Found && answer != CPathfinder2::SameTile)
        return false;
    return walk + weapon->getAttackApCost(attack, true) + drinkCost <= getAP();
}

// Tries the potions in a fixed order and returns true at the first one queued, so one call spends
// points on one potion at most. False means nothing was queued.
bool CCharacter::combatUsePoiton()
{
    static constexpr const char* Origin = "CCharacter::combatUsePoiton";
    if (isPoisoned())
    {
        const std::int32_t antidote = firstPotion(*this, EffectAntidote);
        const CInvItem* item = antidote == NoItem ? nullptr : extIndexToItem(antidote);
        // combatQueuePotion stands last in the condition because it spends points. If any test
        // fails, control falls through to the healing potion below.
        if (item && item->properties[CInvItem::PropAlchemyModifier] == 1 && combatQueuePotion(antidote))
        {
            CIO::test("%s - using antidote...", Origin);
            return true;
        }
    }
    if (!mCombatState.bleeding.empty() && combatQueuePotion(firstPotion(*this, EffectHealing)))
    {
        CIO::test("%s - using healing potion...", Origin);
        return true;
    }
    // A berserk potion is considered only when no berserk turns are left, so effects are not
    // stacked. Special weapons and weapon class 6 rule it out.
    if (mCombatState.berserkTurns == 0)
    {
        const CInvItem* weapon = getFightingWeapon();
        if (weapon && weapon->getWeaponClass() != 6 && !weapon->isSpecialWeapon())
        {
            const std::int32_t berserk = firstPotion(*this, EffectBerserk);
            if (berserk != NoItem && combatPotionPaysOff(berserk) && combatQueuePotion(berserk))
            {
                CIO::test("%s - using berserk potion...", Origin);
                return true;
            }
        }
    }
    if (mCombatState.neuroTurns == 0)
    {
        const std::int32_t neuro = firstPotion(*this, EffectNeurostimulant);
        if (neuro != NoItem && combatPotionPaysOff(neuro) && combatQueuePotion(neuro))
        {
            CIO::test("%s - using neurostimulant potion...", Origin);
            return true;
        }
    }
    return false;
}
