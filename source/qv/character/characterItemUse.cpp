// Using an item: ammunition loads the weapon in hand, a potion is drunk or
// coats a weapon, a whetstone sharpens. Timed potion effects land in the
// combat state, where the turn start ages them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/itemProgression.h"
#include "qv/partySystem.h"
#include "qv/progressionTables.h"
#include "qv/saturate.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"

namespace
{
// getAlchemyKind() results are compared with these numbers, and onPotionUsed passes the same
// number on to its script callback, so renumbering an entry affects both.
enum PotionKind : std::int32_t
{
    PotionHealing = 0,
    PotionBerserk = 1,
    PotionNeurostimulant = 2,
    PotionPoison = 3,
};

/// Shows the text of the message variable to the player's party.
void showMessage(const CCharacter& character, const char* key)
{
    // Characters outside the player's party go through the same code, and their messages are
    // dropped here, so callers need no check of their own.
    if (!character.isInPcParty())
        return;
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    windows->addTextboxMessageVar(key, nullptr, nullptr);
}

void useRefreshIcons(CCharacter& character)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueUpdateStatusIcons(character);
}

// These items are treated in batches by changePartOf and get a counter of 1 when sharpened or
// coated, where other weapons get a full one.
bool thrownOrAmmo(const CInvItem& item)
{
    return item.isAmmo() || (item.isWeapon() && item.getWeaponClass() == 7);
}

// Without a controller the answer is false, so the potion code then takes its out-of-combat
// branches.
bool inCombat()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

/// Applies change to the target: in place for a single item, else to a part
/// split off the stack that goes back to the inventory as a stack of its own.
template <class Change>
void changePartOf(CCharacter& owner, CInvItem& target, Change change)
{
    // A stack of 50 arrows splits into 20 changed and 30 left; a stack of 15 changes whole; for
    // other items one piece of the stack is changed.
    if (target.count > 1)
    {
        const std::int32_t part = thrownOrAmmo(target) ? std::min(target.count, 20) : 1;
        // Copied before anything is removed, because target may refer to an inventory entry that
        // the removal shifts or deletes.
        CInvItem changed = target;
        changed.count = part;
        // The rest keeps its place; the changed part joins the inventory.
        CInvItem taken = target;
        // This second copy keeps the old properties, so that what is removed still matches the
        // stack.
        taken.count = part;
        // An address between the first and last entry means target lives in the inventory list;
        // otherwise it is held elsewhere, such as the weapon in hand. The empty test comes first
        // because front() and back() need at least one entry.
        const bool inInventory = !owner.getInventoryInUse()->mItems.empty() &&
                                 &target >= &owner.getInventoryInUse()->mItems.front() &&
                                 &target <= &owner.getInventoryInUse()->mItems.back();
        if (inInventory)
            owner.removeInvItem(taken);
        else
            target.count -= part;
        change(changed);
        owner.addInvItem(changed);
        return;
    }
    // A single throwing weapon or piece of ammunition changes in place; in
    // the inventory it is taken out and added again so that it joins an
    // equal stack or lands where it sorts.
    ItemList* inventory = owner.getInventoryInUse();
    const bool inInventory = thrownOrAmmo(target) && !inventory->mItems.empty() &&
                             &target >= &inventory->mItems.front() && &target <= &inventory->mItems.back();
    if (!inInventory)
    {
        change(target);
        return;
    }
    // Work goes on with a copy, taken out before it is changed so that the removal still sees the
    // old properties. The target reference must not be used after this, so callers work out what
    // they need from it beforehand.
    CInvItem changed = target;
    owner.removeInvItem(changed);
    change(changed);
    owner.addInvItem(changed);
}

/// The inventory screen shows what a coating or sharpening changed.
void refreshShownInventory()
{
    const CWindowManager* windows = CWindowManager::get();
    CInvManager* inventory = CInvManager::get();
    if (windows && inventory && windows->getWindowState(WindowTable::InventoryScreen))
        inventory->InvScreenRefreshItems(false, true, CWindowManager::currentItemFilter());
}
} // namespace

// Creature type 0 may use every valid item. Others are limited to type 11 and to poison potions of
// mode 0 or 2, the ones that coat a weapon; mode 1, the antidote, is refused.
bool CCharacter::canUseItem(const CInvItem& item) const
{
    if (!item.isValid())
        return false;
    if (mCreatureType == 0)
        return true;
    if (item.getType() == 11)
        return true;
    const std::int32_t mode = item.properties[CInvItem::PropAlchemyModifier];
    return item.getType() == 5 && item.getAlchemyKind() == PotionPoison && (mode == 0 || mode == 2);
}

// A negative extIndex names an equipment slot by its complement: -1 is slot 0, -2 is slot 1.
// Returns 1 when the item was used and 0 when nothing happened and the item stays.
std::int32_t CCharacter::useItem(std::int32_t extIndex, CInvItem* target)
{
    CInvItem* found = extIndexToItem(extIndex);
    if (!found)
        return 0;
    // A copy is needed, since coating or sharpening can add and remove inventory entries while
    // found still points at one.
    const CInvItem item = *found;
    switch (item.getType())
    {
    case 2:
    {
        // getActiveWeapon fills in the slot of the weapon it finds, and reloadWeapon needs that
        // slot to know which weapon to load.
        std::int32_t slot = -1;
        if (!getActiveWeapon(false, &slot))
            return 0;
        reloadWeapon(item, slot, true);
        return 1;
    }
    case 5:
    case 11:
    {
        const bool used = item.getType() == 5 ? onPotionUsed(item, target) : sharpenWith(item, target);
        if (!used)
            return 0;
        // One potion or whetstone is gone.
        if (extIndex < 0)
            mEquipment[std::size_t(~extIndex)] = CInvItem();
        else
        {
            // The copy carries the count of the whole stack, so it is cut to 1. Removal goes by
            // item and not by extIndex, because changePartOf may have moved the entries meanwhile.
            CInvItem one = item;
            one.count = 1;
            removeInvItem(one);
        }
        return 1;
    }
    default:
        CIO::warning("CCharacter::useItem() - unknown item type: %d", item.getType());
        return 0;
    }
}

bool CCharacter::sharpenWith(const CInvItem& whetstone, CInvItem* target)
{
    // The player's party sharpens with the best hand among its living
    // members (in camp, among everyone there).
    std::int32_t skill = getSkill(11);
    // The party's best level replaces the character's own; without a party system the own skill
    // stands.
    if (isInPcParty() && hasParty())
        if (const CPartySystem* parties = CPartySystem::get())
            skill = parties->getPartyMaxSkillLevel(getPartyID(), 11);
    if (!target)
        target = getActiveWeapon(false);
    if (!target || !whetstone.canBeUsedOn(*target))
        return false;
    const ProgressionTables* tables = ProgressionTables::get();
    // Missing tables give -1, which the next test treats like a skill too low to sharpen, and the
    // whetstone is kept.
    const std::int32_t level = tables ? tables->mCraft.getCraftLevelIndex("Sharpen", skill, -1) : -1;
    if (level <= 0)
        return false;
    const std::int32_t bonus = ItemProgression::upgradeMin("Sharpen", level);
    // The script answers with text; strtol yields 0 when it doesn't start with a number.
    const std::int32_t duration = std::int32_t(std::strtol(
        Con::evaluateFormatted("return getSharpenDuration(%d);", target->properties[CInvItem::PropMetal]).getText(),
        nullptr, 10));
    // One value below the new one is enough to rewrite both. If neither is lower the target stays
    // as it was, but the method still returns true, so useItem takes the whetstone.
    if (target->properties[CInvItem::PropSharpenBonus] < bonus || target->properties[CInvItem::PropSharpened] < duration)
    {
        const std::int32_t counter = thrownOrAmmo(*target) ? 1 : duration;
        changePartOf(*this, *target, [&](CInvItem& part) {
            part.properties[CInvItem::PropSharpenBonus] = bonus;
            part.properties[CInvItem::PropSharpened] = counter;
        });
    }
    return true;
}

bool CCharacter::onPotionUsed(const CInvItem& given, CInvItem* target)
{
    CInvItem potion = given;
    potion.count = 1;
    if (!potion.isValid() || !canUseItem(potion))
        return false;
    const std::int32_t kind = potion.getAlchemyKind();
    const std::int32_t mode = potion.properties[CInvItem::PropAlchemyModifier];
    // The pair starts as two zeros, and the branches below read zeros as an effect that is absent.
    const auto range = [&potion](std::int32_t which) {
        std::pair<std::int32_t, std::int32_t> values;
        potion.getAlchemyEffectRange(which, values.first, values.second);
        return values;
    };
    const auto noEffect = [this] {
        showMessage(*this, "msg_potion_no_effect");
        return false;
    };
    // Adds hit points up to the maximum: 90 of 100 plus 25 gives 100. The sum is made in 64 bits
    // so that a large amount can't overflow. An amount of zero or less fails without a message,
    // full health fails with one.
    const auto heal = [this](std::int32_t amount) {
        const std::int32_t maximum = getMaxHP();
        if (amount <= 0)
            return false;
        if (mHitPoints >= maximum)
        {
            showMessage(*this, "msg_potion_no_effect");
            return false;
        }
        mHitPoints = std::int32_t(std::min<std::int64_t>(std::int64_t(mHitPoints) + amount, maximum));
        CWindowManager* windows = CWindowManager::get();
        if (windows && isInPcParty())
            windows->updateInterface(false, true);
        const CGC* controller = CGC::get();
        if (windows && controller && controller->mCombatTurn.hasInitiative(getID()))
            windows->combatQueueUpdateCharHP(getID(), mHitPoints, maximum);
        return true;
    };

    // False makes useItem keep the potion. noEffect() returns false as well as showing its
    // message, so assigning its result does both.
    bool success = true;
    CombatState& state = mCombatState;
    switch (kind)
    {
    case PotionHealing:
        // In combat a healing potion restores no hit points: modes other than 1 only stop
        // bleeding, and without bleeding the potion is kept.
        if (inCombat())
        {
            if (mode == 1)
            {
                showMessage(*this, "msg_cant_use_item_in_combat");
                success = false;
            }
            else if (!state.bleeding.empty())
            {
                state.bleeding.clear();
                useRefreshIcons(*this);
            }
            else
                success = noEffect();
        }
        else if (mode == 0)
            success = heal(range(0).first);
        else if (mode == 1)
        {
            bool any = false;
            const std::int32_t amount = range(1).first;
            for (StatEntry& stat : mStats)
                if (stat.penalty > 0)
                {
                    // The penalty stops at zero: 3 less 5 leaves 0, not a bonus.
                    stat.penalty =
                        saturateToInt32(std::max<std::int64_t>(0, std::int64_t(stat.penalty) - amount));
                    any = true;
                }
            if (any)
                refreshStats();
            else
                success = noEffect();
        }
        else
        {
            const auto bonus = range(2);
            // A bonus still in force blocks a second one, so these bonuses don't stack.
            if (mMaxHpBonus != 0)
                success = noEffect();
            else if (bonus.first == 0 && bonus.second == 0)
                success = false;
            else
            {
                mMaxHpBonus = saturateToInt32(std::int64_t(mMaxHpBonus) + bonus.first);
                mHpRegenBonus = saturateToInt32(std::int64_t(mHpRegenBonus) + bonus.second);
                // heal() asks for the maximum when called, so the bonuses are stored first. It
                // caps the 1000 at that maximum.
                success = heal(1000);
            }
        }
        break;
    case PotionBerserk:
    case PotionNeurostimulant:
        if (!inCombat())
        {
            showMessage(*this, "msg_cant_use_item_out_combat");
            success = false;
        }
        else if (kind == PotionBerserk)
        {
            // A running effect is neither renewed nor extended.
            if (state.berserkTurns > 0)
                success = noEffect();
            else if (mode == 0 || mode == 1)
            {
                const auto base = range(0);
                if (base.first == 0 && base.second == 0)
                    success = noEffect();
                else
                {
                    state.berserkDamage = base.first;
                    state.berserkDamage2 = base.second;
                    state.berserkReduction = 0;
                    state.berserkEndDamage = 0;
                    state.berserkTurns = 4;
                    // The extra turns come on top of the basic 4: a value of 2 gives 6.
                    if (mode == 1 && range(1).first != 0)
                        state.berserkTurns = range(1).first + 4;
                }
            }
            else
            {
                const auto second = range(2);
                if (second.first == 0 && second.second == 0)
                    success = noEffect();
                else
                {
                    // All the berserk fields are written in either branch, so nothing of an
                    // earlier potion's other variant remains.
                    state.berserkDamage = 0;
                    state.berserkDamage2 = 0;
                    state.berserkReduction = second.first;
                    state.berserkEndDamage = second.second;
                    state.berserkTurns = 4;
                }
            }
        }
        else
        {
            const std::int32_t points = range(0).first;
            if (state.neuroTurns > 0 || points == 0)
                success = noEffect();
            else
            {
                state.neuroTurns = 2;
                state.neuroAp = points;
                state.neuroAp2 = 0;
                // The points count at once, within 0 and the maximum: 5 plus 3 with a maximum of 7
                // gives 7.
                mActionPoints = std::max(0, std::min(mActionPoints + points, getMaxAP()));
                if (mode == 1)
                    state.neuroTurns += range(1).first;
                else if (mode == 2)
                    state.neuroAp2 += range(2).first;
            }
        }
        break;
    case PotionPoison:
        if (mode == 1)
        {
            const auto antidote = range(1);
            if (!inCombat())
            {
                showMessage(*this, "msg_cant_use_item_out_combat");
                success = false;
            }
            else if (antidote.first == 0 && antidote.second == 0)
                success = noEffect();
            else
            {
                // Every dose meets the whole antidote, not what is left of it.
                std::int64_t cured = 0;
                // With an antidote of 5, doses of 3 and 4 both vanish and cured is 7, so nothing
                // is left over. A single dose of 2 gives cured 2, and the remaining 3 is stored in
                // state.antidote with the second value of the range.
                for (TimedDamage& dose : state.poison)
                {
                    // The inner max keeps the upper bound from falling below 0, which std::clamp
                    // requires.
                    const std::int32_t removed = std::clamp(antidote.first, 0, std::max(dose.damage, 0));
                    dose.damage -= removed;
                    cured += removed;
                }
                std::erase_if(state.poison, [](const TimedDamage& dose) { return dose.damage <= 0; });
                if (cured < antidote.first)
                    state.antidote.push_back({antidote.first - std::int32_t(cured), antidote.second});
                if (state.poison.empty())
                    useRefreshIcons(*this);
            }
        }
        else
        {
            if (!target)
                target = getActiveWeapon(false);
            if (!target || target->isSpecialWeapon())
            {
                showMessage(*this, "msg_potion_equip_weapon");
                success = false;
            }
            else if (!potion.canBeUsedOn(*target))
                success = noEffect();
            else
            {
                const std::int32_t amount = range(0).first;
                if (amount <= 0)
                    success = noEffect();
                else
                {
                    // The basic duration is 3; mode 2 adds its own value, so 2 more gives 5.
                    const std::int32_t duration = 3 + (mode == 2 ? range(2).first : 0);
                    // Worked out before changePartOf, which may take the target out of the
                    // inventory.
                    const std::int32_t charges = thrownOrAmmo(*target) ? 1 : 20;
                    changePartOf(*this, *target, [&](CInvItem& part) {
                        part.properties[CInvItem::PropCoating] = amount;
                        part.properties[CInvItem::PropCoatingDuration] = duration;
                        part.properties[CInvItem::PropCoatingCharges] = charges;
                    });
                    refreshShownInventory();
                }
            }
        }
        break;
    // Other kinds change nothing here but leave success true, so the potion is used up.
    default:
        break;
    }
    // Two 32-bit numbers of at most 11 characters, the separator and the end mark need 25 bytes,
    // so 32 hold them.
    char arguments[32];
    std::snprintf(arguments, sizeof(arguments), "%d, %d", kind, mode);
    // The script is called even when the potion had no effect; only the early return at the top
    // skips it.
    callCharCallback("onPotionUsed", arguments);
    return success;
}
