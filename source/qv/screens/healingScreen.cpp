// The healing screen: rations and one potion per living party member,
// the healing they give, and applying it outside combat.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiSliderCtrl.h"
#include "gui/core/guiControl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/screens/itemWorkshop.h"

namespace
{
// Plans healing per party slot and carries it out on OK. Opening the screen copies the ration item
// and the healing potions out of the first member's inventory and clears the plan held in
// mHealRations and mHealPotions. Slider, button and menu events change one slot's plan, then the
// update methods redraw the slots, since stock taken by one slot limits the others. Nothing leaves
// an inventory until HealingScreenOK. A slot number is both the index into healingMembers and the
// number in the control name, so member order must stay the same while the screen is open.
constexpr std::int32_t kRationType = 15;

// Built afresh on every call, so no member pointers are kept between events. Without a party
// system the list is empty, and members that are not CCharacter objects are left out, which moves
// later ones up a slot.
std::vector<CCharacter*> healingMembers()
{
    std::vector<CCharacter*> members;
    const CPartySystem* parties = CPartySystem::get();
    if (!parties)
        return members;
    for (CCharacterCommon* member : parties->getPartyMembers(parties->getPartyIDByName("PC_party"), 2, false))
        if (auto* character = dynamic_cast<CCharacter*>(member))
            members.push_back(character);
    return members;
}

// Returns null after a warning when the control is missing; callers skip the slot or give up.
GuiControl* slotContainer(std::int32_t slot, const char* where)
{
    GuiControl* container = nullptr;
    if (!Sim::findObject(String::format("HS_char%d", slot).c_str(), container))
    {
        CIO::warning("%s - character slot control not found!", where);
        return nullptr;
    }
    return container;
}

// Finds a control by its internal name inside one slot's container, so all slots can use the same
// part names. The result is null both for a missing part and for one of another class.
template <class T>
T* part(GuiControl& container, const char* name)
{
    return dynamic_cast<T*>(container.findObjectByInternalName(StringTable::get().insert(name), true));
}

void setPartText(GuiControl& container, const char* name, const String& text)
{
    // The part is addressed by object id because its internal name alone does not tell the slots
    // apart. The text is quoted as script, so a name containing quotes or backslashes stays one
    // argument.
    if (SimObject* control = part<SimObject>(container, name))
        (void)Con::evaluateFormatted("%d.setText(%s);", std::int32_t(control->getId()),
                                     Con::quoteScriptString(text.c_str()).c_str());
}

std::int32_t missingHp(const CCharacter& member)
{
    // Hit points above the maximum count as nothing missing, not as a negative amount.
    return std::max(0, member.getMaxHP() - member.getHP());
}

// Gives the hit points still missing once the potion has worked: 25 of 40 with a potion of 10
// leaves 5. Hit points below zero are counted from 0, and an unset potion adds nothing. The 64-bit
// sums keep large values from overflowing.
std::int32_t rationRoom(const CCharacter& member, const CInvItem& potion)
{
    const std::int32_t heal = potion.isSet() ? potion.getHealingAmount() : 0;
    const std::int64_t after = std::max<std::int64_t>(0, std::int64_t(member.getHP()) + heal);
    return std::int32_t(std::max<std::int64_t>(0, std::int64_t(member.getMaxHP()) - after));
}

std::int32_t roundedValue(float value)
{
    // The clamp comes before the conversion because converting a value outside the 32-bit range is
    // undefined. It is done in double, which holds both limits exactly.
    return std::int32_t(std::clamp(std::round(double(value)), -2147483648.0, 2147483647.0));
}
} // namespace

std::int32_t CWindowManager::healedPerRation()
{
    // Zero marks the value as not read yet, so the script variable is read once and later changes
    // to it have no effect here. A missing, non-numeric or zero setting becomes 1, which also ends
    // the repeated reading.
    if (mHealPerRation == 0)
    {
        const char* text = Con::getVariableText("$HEALED_HP_PER_RATION");
        mHealPerRation = text && *text ? std::atoi(text) : 1;
        if (mHealPerRation == 0)
            mHealPerRation = 1;
    }
    return mHealPerRation;
}

// Refuses to open twice or during combat. It resets the whole plan, fills the slots with the
// members' data, and opens the screen only after all figures are in place.
void CWindowManager::HealingScreenOpen()
{
    const CGC* controller = CGC::get();
    if (getWindowState(WindowTable::HealingScreen) || (controller && controller->mInCombat))
        return;
    const std::vector<CCharacter*> members = healingMembers();
    if (members.empty())
    {
        CIO::warning("%s - PC party is empty!", "CWindowManager::HealingScreenOpen");
        return;
    }
    std::fill(std::begin(mHealRations), std::end(mHealRations), 0);
    std::fill(std::begin(mHealPotions), std::end(mHealPotions), CInvItem());
    // Potion menu entries use positions in this list as their ids, so it must not be reordered
    // while the screen is open.
    mHealPotionList.clear();
    mHealRationItem = CInvItem();
    if (const ItemList* inventory = members.front()->getInventoryConst())
        for (const CInvItem& item : inventory->mItems)
        {
            if (!item.isValid())
                continue;
            if (item.getType() == kRationType)
                mHealRationItem = item;
            else if (item.getType() == ItemType::Alchemy && item.getHealingAmount() > 0)
                mHealPotionList.push_back(item);
        }
    for (std::int32_t slot = 0; slot < HealSlots; ++slot)
    {
        GuiControl* container = slotContainer(slot, "CWindowManager::HealingScreenOpen");
        if (!container)
            continue;
        if (std::size_t(slot) >= members.size())
        {
            // Visibility also serves as a marker: the update methods stop at the first hidden
            // slot, so it has to be set before they run.
            container->setVisible(false);
            continue;
        }
        const CCharacter& member = *members[std::size_t(slot)];
        container->setVisible(true);
        setPartText(*container, "char_name", String(member.getName()));
        if (auto* portrait = part<GuiBitmapCtrl>(*container, "portrait"))
            portrait->setBitmap(member.getPortraitPath().c_str());
        if (auto* cantHeal = part<GuiControl>(*container, "cant_heal"))
            cantHeal->setVisible(member.getCreatureType() != 0);
        const std::int32_t maximum = member.getMaxHP();
        setPartText(*container, "hp", String::format("%d / %d", member.getHP(), maximum));
        if (auto* progress = part<SimObject>(*container, "progress"))
            (void)Con::evaluateFormatted("%d.setValue(%f);", std::int32_t(progress->getId()),
                                         std::clamp(double(member.getHP()) / double(maximum), 0.0, 1.0));
    }
    HealingScreenUpdateRationsInfo();
    HealingScreenUpdatePotionsInfo();
    // The party may be larger than the screen, so the loop is bounded by the slot count as well.
    for (std::size_t slot = 0; slot < members.size() && slot < std::size_t(HealSlots); ++slot)
        HealingScreenUpdateTotalHealed(std::int32_t(slot));
    (void)ManagedScreenOpen(WindowTable::HealingScreen, false);
}

// The highest count this slot may hold: its own rations plus the unassigned ones, but no more than
// rationRoom. With 10 in stock and slots holding 4 and 3, 3 are free, so the first may rise to 7,
// or only to 5 if its room is 5. The caller must pass a slot within range, as the arrays are
// indexed unchecked.
std::int32_t CWindowManager::rationLimit(const CCharacter& member, std::int32_t slot) const
{
    if (member.getCreatureType() != 0)
        return 0;
    std::int64_t used = 0;
    for (std::int32_t rations : mHealRations)
        used += rations;
    // This can be negative if more is planned than held; the limit then falls below the slot's
    // present count, but not below 0.
    const std::int64_t free = std::int64_t(std::max(mHealRationItem.count, 0)) - used;
    return std::int32_t(
        std::max<std::int64_t>(0, std::min<std::int64_t>(mHealRations[slot] + free, rationRoom(member, mHealPotions[slot]))));
}

// Redraws all slots, because a ration given to one lowers what the others may take. It shows the
// plan without correcting it; the slider and potion handlers do the lowering.
void CWindowManager::HealingScreenUpdateRationsInfo()
{
    const char* where = "CWindowManager::HealingScreenUpdateRationsInfo";
    const std::vector<CCharacter*> members = healingMembers();
    if (members.empty())
    {
        CIO::warning("%s - PC party is empty!", where);
        return;
    }
    std::int64_t used = 0;
    for (std::int32_t rations : mHealRations)
        used += rations;
    const std::int64_t available = std::max(mHealRationItem.count, 0);
    const std::int64_t free = available - used;
    if (free < 0)
        CIO::warning("%s - negative rations balance!", where);
    for (std::int32_t slot = 0; slot < HealSlots; ++slot)
    {
        GuiControl* container = slotContainer(slot, where);
        if (!container)
            continue;
        // A missing container is only skipped, while a hidden one ends the loop, since the used
        // slots come first.
        if (!container->isVisible() || std::size_t(slot) >= members.size())
            break;
        const CCharacter& member = *members[std::size_t(slot)];
        setPartText(*container, "used_rations", String::format("%d", mHealRations[slot]));
        const std::int32_t maximum = rationLimit(member, slot);
        setPartText(*container, "max_rations", String::format("%d", maximum));
        if (auto* slider = part<GuiSliderCtrl>(*container, "slider_rations"))
        {
            // A slider has no range of one value: with no ration to give it
            // stays at 0 and takes no input.
            if (maximum > 0)
                slider->setDataField(StringTable::get().insert("range"), nullptr,
                                     String::format("0 %d", std::int32_t(maximum)).c_str());
            slider->setActive(maximum > 0);
            slider->applyValue(slider->getValue(), false);
            // The stored count is written last, so the slider ends up showing the plan and not its
            // own earlier position.
            slider->applyValue(float(mHealRations[slot]), false);
        }
    }
    if (SimObject* total = Sim::lookupObject("HS_total_rations"))
        (void)Con::evaluateFormatted("%d.setText(\"%d/%d\");", std::int32_t(total->getId()), std::int32_t(used),
                                     std::int32_t(available));
}

// Rebuilds the potion menus of all slots from the stock minus the potions already planned. A
// potion picked in one slot thereby shows as used up in the others once no piece is left.
void CWindowManager::HealingScreenUpdatePotionsInfo()
{
    const char* where = "CWindowManager::HealingScreenUpdatePotionsInfo";
    const std::vector<CCharacter*> members = healingMembers();
    if (members.empty())
    {
        CIO::warning("%s - PC party is empty!", where);
        return;
    }
    ItemList remaining;
    remaining.mItems = mHealPotionList;
    for (const CInvItem& potion : mHealPotions)
        if (potion.isSet())
            remaining.removeInvItem(potion);
    const String levelWord(Con::getVariableText("$HS_lvl_str"));
    const String noneText(Con::getVariableText("$HS_potion_none"));
    std::int32_t withPotion = 0;
    for (std::int32_t slot = 0; slot < HealSlots; ++slot)
    {
        GuiControl* container = slotContainer(slot, where);
        if (!container)
            continue;
        if (!container->isVisible() || std::size_t(slot) >= members.size())
            break;
        auto* menu = part<GuiPopUpMenuCtrl>(*container, "selected_potion");
        if (!menu)
            continue;
        menu->clear();
        menu->addEntry(noneText.c_str(), std::int32_t(CInvItem::EmptyId), 0);
        std::int32_t selected = std::int32_t(CInvItem::EmptyId);
        if (members[std::size_t(slot)]->getCreatureType() == 0)
            for (std::size_t j = 0; j < mHealPotionList.size(); ++j)
            {
                const CInvItem& potion = mHealPotionList[j];
                CInvItem one = potion;
                // The question is whether one piece is left, not the full stack: with 2 in stock
                // and 1 planned, the potion must still be offered.
                one.count = 1;
                const bool left = potion.count > 0 && remaining.hasItem(one, false);
                if (potion.count <= 0)
                    CIO::warning("%s - wrong \"amount\" parameter.", "ItemList::hasItem");
                // The id is the position in mHealPotionList. The last argument is the entry's
                // scheme: 0 while a piece is left, 1 when all are planned, and the combo handler
                // reads it back to refuse such an entry.
                menu->addEntry(String::format("%s %s%d", potion.getName().c_str(), levelWord.c_str(),
                                              potion.properties[5])
                                   .c_str(),
                               std::int32_t(j), left ? 0 : 1);
                // A slot's own potion stays selected even when its entry has scheme 1, because the
                // piece that is used up is the one this slot holds.
                if (mHealPotions[slot].isSet() && mHealPotions[slot].sameItem(potion))
                    selected = std::int32_t(j);
            }
        if (mHealPotions[slot].isSet())
            ++withPotion;
        // The id is looked up first, so a selection that has no entry becomes "none selected".
        if (menu->entryById(selected))
            menu->setSelected(selected, false);
        else
            menu->setNoneSelected();
    }
    if (SimObject* total = Sim::lookupObject("HS_total_potions"))
        (void)Con::evaluateFormatted("%d.setText(\"%d\");", std::int32_t(total->getId()), withPotion);
}

// Shows what the slot's rations and potion heal together: 3 rations at 2 each and a potion of 10
// make 16.
void CWindowManager::HealingScreenUpdateTotalHealed(std::int32_t slot)
{
    const char* where = "CWindowManager::HealingScreenUpdateTotalHealed";
    if (slot < 0 || slot >= HealSlots)
        return;
    GuiControl* container = slotContainer(slot, where);
    if (!container || !container->isVisible() || !part<SimObject>(*container, "total_healed"))
        return;
    const std::vector<CCharacter*> members = healingMembers();
    if (members.empty() || std::size_t(slot) >= members.size())
    {
        CIO::warning("%s - PC party is empty!", where);
        return;
    }
    const std::int64_t total = std::int64_t(mHealRations[slot]) * healedPerRation() +
                               (mHealPotions[slot].isSet() ? mHealPotions[slot].getHealingAmount() : 0);
    // The leading byte tells script text whether healing is wasted: with 12 missing, a total of 16
    // gets 2, while exactly 12 still gets 1.
    const char code = total > missingHp(*members[std::size_t(slot)]) ? '\x02' : '\x01';
    setPartText(*container, "total_healed", String::format("%c%lld", code, static_cast<long long>(total)));
}

// Carries out the plan member by member and then closes the screen, even if the party is empty or
// some steps were skipped. Stock is checked again here, since the plan rests on copies made when
// the screen opened.
void CWindowManager::HealingScreenOK()
{
    const std::vector<CCharacter*> members = healingMembers();
    if (members.empty())
        CIO::warning("%s - PC party is empty!", "CWindowManager::HealingScreenOK");
    std::int64_t available = mHealRationItem.count;
    for (std::size_t i = 0; i < members.size() && i < std::size_t(HealSlots); ++i)
    {
        CCharacter& member = *members[i];
        ItemList* inventory = member.getInventoryInUse();
        const std::int32_t rations = mHealRations[i];
        // Planned rations are deducted whether or not they can be eaten. With 5 in stock and plans
        // of 3, 2 and 1, the balance runs 2, 0, -1, so the third member gets none but may still
        // use a potion.
        available -= rations;
        if (available < 0)
            CIO::warning("%s - not enough rations!", "CWindowManager::HealingScreenOK");
        else if (rations > 0 && mHealRationItem.isSet() && inventory &&
                 workshop::heldUnits(*inventory, mHealRationItem) >= rations)
        {
            // Rations are eaten before they heal: a vanished stack heals nothing.
            CInvItem eaten = mHealRationItem;
            eaten.count = rations;
            member.removeInvItem(eaten);
            // The sum is made in 64 bits and limited to what setHP can be given; the member's
            // maximum is not applied at this point.
            member.setHP(std::int32_t(std::clamp<std::int64_t>(
                std::int64_t(member.getHP()) + std::int64_t(rations) * healedPerRation(), -2147483648LL,
                2147483647LL)));
        }
        CInvItem potion = mHealPotions[i];
        potion.count = 1;
        // The potion is removed only after onPotionUsed reports success, so a refused one stays in
        // the inventory. The set check looks at the plan because the copy has already been given a
        // count.
        if (mHealPotions[i].isSet() && inventory && workshop::heldUnits(*inventory, potion) >= 1 && member.onPotionUsed(potion))
            member.removeInvItem(potion);
    }
    HealingScreenClose();
}

// Does nothing when the screen is not open, so the interface is updated only after a real close.
void CWindowManager::HealingScreenClose()
{
    if (!getWindowState(WindowTable::HealingScreen))
        return;
    ManagedScreenClose(WindowTable::HealingScreen, false);
    updateInterface(false, false);
}

// Takes the slider position into the plan. The button and maximum handlers also end here, so this
// is where slider input is rounded and limited.
void CWindowManager::HealingScreenOnRationSliderChanged(std::int32_t slot)
{
    if (slot < 0 || slot >= HealSlots)
        return;
    GuiControl* container = slotContainer(slot, "CWindowManager::HealingScreenOnRationSliderChanged");
    if (!container || !container->isVisible())
        return;
    if (auto* slider = part<GuiSliderCtrl>(*container, "slider_rations"))
    {
        // A slider cannot hold an empty range (0 to 0): the slot's own limit
        // is applied here as well.
        const std::vector<CCharacter*> members = healingMembers();
        // rationLimit already counts the slot's old rations as available to it, so they need not
        // be returned before the new count is set. A slot without a member gets 0.
        const std::int32_t limit =
            std::size_t(slot) < members.size() ? rationLimit(*members[std::size_t(slot)], slot) : 0;
        mHealRations[slot] = std::clamp(roundedValue(slider->getValue()), 0, std::max(limit, 0));
    }
    // All slots are redrawn because their limits depend on the shared stock, but the healed total
    // changes only for this slot.
    HealingScreenUpdateRationsInfo();
    HealingScreenUpdateTotalHealed(slot);
}

// Moves the slider by one and then follows the same path as a drag. At either end of the range it
// returns early, leaving plan and texts untouched.
void CWindowManager::HealingScreenOnRationsButtonClick(std::int32_t slot, bool plus)
{
    if (slot < 0 || slot >= HealSlots)
        return;
    GuiControl* container = slotContainer(slot, "CWindowManager::HealingScreenOnRationsButtonClick");
    auto* slider = container ? part<GuiSliderCtrl>(*container, "slider_rations") : nullptr;
    if (!slider)
        return;
    const float value = slider->getValue();
    const Point2F range = slider->getRange();
    if (plus && value < range.y)
        slider->applyValue(value + 1.0f, false);
    else if (!plus && value > range.x)
        slider->applyValue(value - 1.0f, false);
    else
        return;
    HealingScreenOnRationSliderChanged(slot);
}

void CWindowManager::HealingScreenOnRationsMaxClick(std::int32_t slot)
{
    if (slot < 0 || slot >= HealSlots)
        return;
    GuiControl* container = slotContainer(slot, "CWindowManager::HealingScreenOnRationsMaxClick");
    auto* slider = container ? part<GuiSliderCtrl>(*container, "slider_rations") : nullptr;
    if (!slider)
        return;
    // The upper end may be left from an earlier range, since a limit of 0 does not rewrite it. The
    // handler called next cuts the value to the current limit.
    slider->applyValue(slider->getRange().y, false);
    HealingScreenOnRationSliderChanged(slot);
}

// Takes the menu choice into the plan, lowers the rations to fit it and redraws everything that
// depends on either.
void CWindowManager::HealingScreenOnPotionComboChanged(std::int32_t slot)
{
    const char* where = "CWindowManager::HealingScreenOnPotionComboChanged";
    if (slot < 0 || slot >= HealSlots)
        return;
    GuiControl* container = slotContainer(slot, where);
    auto* menu = container && container->isVisible() ? part<GuiPopUpMenuCtrl>(*container, "selected_potion") : nullptr;
    if (!menu)
        return;
    const std::int32_t id = menu->getSelectedPos() >= 0 ? menu->getSelected() : 0;
    const bool known = id >= 0 && std::size_t(id) < mHealPotionList.size();
    if (menu->entryById(id) && menu->getEntryScheme(id) != 0)
    {
        // An entry with no piece left is accepted only if this slot already holds that potion. If
        // slot 0 has the last piece, picking it in slot 1 falls back to the empty entry, while
        // picking it again in slot 0 changes nothing.
        if (menu->getEntryScheme(id) == 1 && !(known && mHealPotions[slot].sameItem(mHealPotionList[std::size_t(id)])))
        {
            if (menu->entryById(std::int32_t(CInvItem::EmptyId)))
                menu->setSelected(std::int32_t(CInvItem::EmptyId), false);
            else
                menu->setNoneSelected();
            mHealPotions[slot] = CInvItem();
        }
    }
    else if (known)
    {
        mHealPotions[slot] = mHealPotionList[std::size_t(id)];
        // The list entry carries the whole stack's count; a slot plans a single piece, and the
        // remaining stock is worked out from that.
        mHealPotions[slot].count = 1;
    }
    else
        mHealPotions[slot] = CInvItem();
    const std::vector<CCharacter*> members = healingMembers();
    if (members.empty() || std::size_t(slot) >= members.size())
    {
        CIO::warning("%s - PC party is empty!", where);
        return;
    }
    // A potion leaves less for rations to heal: 25 of 40 with 15 rations drops to 5 once a potion
    // of 10 is chosen. This must precede the ration update, which copies the count to the slider.
    // Removing the potion later does not bring the rations back.
    mHealRations[slot] = std::min(mHealRations[slot], rationRoom(*members[std::size_t(slot)], mHealPotions[slot]));
    HealingScreenUpdatePotionsInfo();
    HealingScreenUpdateRationsInfo();
    HealingScreenUpdateTotalHealed(slot);
}

ConsoleFunction(HS_Start, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenOpen();
}

ConsoleFunction(HS_Close, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenClose();
}

ConsoleFunction(HS_OK, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenOK();
}

// Slot numbers from script are passed on as they come; this handler and the others taking a slot
// ignore numbers outside the slot range.
ConsoleFunction(HS_onSliderChanged, void, 2, 2, "(slot)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenOnRationSliderChanged(std::int32_t(argv[1].getInt()));
}

// A true second argument adds a ration and a false one takes one away.
ConsoleFunction(HS_onRationsPlusMinus, void, 3, 3, "(slot, plus)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenOnRationsButtonClick(std::int32_t(argv[1].getInt()), argv[2].getBool());
}

ConsoleFunction(HS_onRationsMax, void, 2, 2, "(slot)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenOnRationsMaxClick(std::int32_t(argv[1].getInt()));
}

ConsoleFunction(HS_onComboChanged, void, 2, 2, "(slot)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->HealingScreenOnPotionComboChanged(std::int32_t(argv[1].getInt()));
}
