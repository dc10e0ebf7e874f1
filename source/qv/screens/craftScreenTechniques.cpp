// The crafting screen's technique slots: which upgrades the schematic, the
// party's skill and the chosen metal allow, the slots that offer them, and
// the levels the chosen ones write into the crafted item.
#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/craftProgression.h"
#include "qv/gameSystems.h"
#include "qv/items/invItemInfo.h"
#include "qv/progressionTables.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/itemWorkshop.h"

namespace
{
// Technique numbers run from 0 to 15 and index mCraftingTechniques. offeredFor accepts 1 to 14, so
// 0 and 15 do not reach the slots.
constexpr std::int32_t kTechniqueCount = 16;
constexpr std::int32_t kTechniqueMetalIndex = 1;
// By the rules in offeredFor, 7 applies to weapons and 8 to body armour and helmets.
// gatherTechniques exempts both from its test for a minimum effect.
constexpr std::int32_t kMasterworkWeapon = 7;
constexpr std::int32_t kMasterworkArmor = 8;

// The technique slots "CRS_combo_tech0" up to the script's slot count. The
// count is script data: the walk ends at the first slot the screen lacks,
// so a huge count costs one lookup more than the screen has slots.
std::vector<GuiPopUpMenuCtrl*> techniqueSlots(const char* origin)
{
    // The position in the returned list equals the number in the control's name, because the walk
    // stops at a gap instead of stepping over it. updateTechniques and onTechniqueSelected use
    // positions as slot numbers and depend on that.
    std::vector<GuiPopUpMenuCtrl*> slots;
    const std::int32_t count = Con::getVariableInt("$TechniqueSlotsCount", 0);
    for (std::int32_t n = 0; n < count; ++n)
    {
        auto* slot =
            dynamic_cast<GuiPopUpMenuCtrl*>(Sim::lookupObject(String::format("CRS_combo_tech%d", n).c_str()));
        if (!slot)
        {
            CIO::warning("%s - gui control is not found.", origin);
            break;
        }
        slots.push_back(slot);
    }
    return slots;
}

// Which kinds of item a technique upgrades.
bool offeredFor(std::int32_t technique, const CInvItem& item, const InvItemInfo& info)
{
    const bool weapon = info.type == ItemType::Weapon;
    // Weapon classes 5 and 6 have a technique of their own, 2 and 3, and share 7 with the other
    // weapons. Techniques 1, 4 and 10 are for the remaining classes. A class 5 weapon thus ends up
    // with 2 and 7.
    const bool melee = weapon && info.weaponClass != 5 && info.weaponClass != 6;
    // Armour counts here only with a damage reduction above 0. Without one it gets none of the
    // techniques 5, 6, 8 and 9; a helmet gets the last three whatever its reduction.
    const bool bodyArmour = info.type == ItemType::Armour && item.getDamageReduction(true) > 0;
    const bool helmet = info.type == ItemType::Helmet;
    const bool shield = info.type == ItemType::Shield;
    switch (technique)
    {
    case 1:
    case 4:
    case 10:
        return melee;
    case 2:
        return weapon && info.weaponClass == 5;
    case 3:
        return weapon && info.weaponClass == 6;
    case 5:
        return bodyArmour;
    case 6:
    case 8:
    case 9:
        return bodyArmour || helmet;
    case 7:
        return weapon;
    case 11:
    case 12:
    case 13:
    case 14:
        return shield;
    default:
        return false;
    }
}

// Names the properties that survive when updateTechniques wipes the item. The metal must be among
// them, since it comes from selectMaterial and gatherTechniques needs it on the next pass.
bool keepsProperty(std::int32_t property)
{
    return property == CInvItem::PropMetal || property == 14 || property == 16;
}
} // namespace

// Fills two parallel lists: techniqueLevels[k] is the level for techniques[k], so entries must be
// added to both together. A technique has to be known, fit the kind of item, be allowed by the
// schematic and have a table entry. Without a character the old lists stay; without an item or the
// tables they end up empty.
void CCraftManager::gatherTechniques()
{
    CGC* controller = CGC::get();
    if (!controller || !controller->GetPC(false))
        return;
    techniques.clear();
    techniqueLevels.clear();
    const InvItemInfo* info = craftedItem.isSet() ? craftedItem.getInfo(false) : nullptr;
    const ProgressionTables* tables = ProgressionTables::get();
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!info || !tables || !database)
        return;
    const std::int32_t main = info->getMainMaterial();
    const bool metalWork = main >= 0 && database->getMaterialType(main) == kTechniqueMetalIndex;
    // The metal counts only if the main material is metal. Otherwise -1 is passed to the level
    // lookup, so a metal used in a lesser slot does not affect the levels.
    const std::int32_t metal = metalWork ? craftedItem.properties[CInvItem::PropMetal] : -1;
    for (std::int32_t technique = 0; technique < kTechniqueCount; ++technique)
    {
        if (!controller->mCraftingTechniques[technique] || !offeredFor(technique, craftedItem, *info))
            continue;
        const std::int32_t property = CConverterCommon::craftTechniqueToItemProp(technique);
        const char* name = CConverterCommon::craftTechniqueToCraftName(technique);
        // The schematic's techniques field is a bit mask indexed by item property, not by
        // technique number. Property 5, for example, is allowed when bit 5, mask 0x20, is set. The
        // range is checked before the shift.
        if (property < 0 || property >= std::int32_t(CInvItem::PropertyCount) || !name ||
            ((std::uint32_t(info->techniques) >> property) & 1u) == 0)
            continue;
        const CSimpleUpgradeVector* upgrade = tables->mCraft.findCraft(name);
        if (!upgrade)
            continue;
        const std::int32_t level = tables->mCraft.getCraftLevelIndex(name, craftSkill, metal);
        // Masterwork is offered even where its first levels do nothing.
        if (upgrade->getMinEffect(level) != 0 || technique == kMasterworkWeapon ||
            technique == kMasterworkArmor)
        {
            techniques.push_back(technique);
            techniqueLevels.push_back(level);
        }
    }
}

// Rebuilds the slots from the lists that gatherTechniques made and writes the levels of the
// choices still on offer into craftedItem. It must therefore run after gatherTechniques whenever
// the item, the skill or the metal has changed.
void CCraftManager::updateTechniques()
{
    const std::vector<GuiPopUpMenuCtrl*> slots = techniqueSlots("CCraftManager::updateTechniques");
    std::vector<std::int32_t> chosen;
    // The choices are copied out first because clear() below empties the menus; they are needed
    // later to mark the same entries again.
    for (const GuiPopUpMenuCtrl* slot : slots)
        chosen.push_back(slot->getSelected());
    if (slots.empty())
        return;
    CGC* controller = CGC::get();
    if (!controller || !controller->GetPC(false))
    {
        CIO::warning("%s - PC not found!", "CCraftManager::updateTechniques");
        return;
    }
    for (GuiPopUpMenuCtrl* slot : slots)
    {
        slot->clear();
        slot->setActive(false);
        workshop::setField(*slot, "hovertime", "1");
        workshop::setField(*slot, "tooltip", String());
    }
    if (craftedItem.isEmpty())
    {
        if (!mTechNoItemRead)
        {
            mTechNoItemRead = true;
            mTechNoItem = Con::getVariableText("$craftTechNoItem");
        }
        for (GuiPopUpMenuCtrl* slot : slots)
            workshop::setField(*slot, "tooltip", mTechNoItem);
        return;
    }
    // Returning here leaves the slots empty and inactive for a forged item, and comes before the
    // wipe below, so the finished item keeps the levels it was forged with.
    if (itemForged == 1)
        return;
    // Wiping first means that a technique which was deselected, or is no longer offered, leaves no
    // old level behind. The slots below write back just what is still chosen and available.
    for (std::int32_t property = 0; property < std::int32_t(CInvItem::PropertyCount); ++property)
        if (!keepsProperty(property))
            craftedItem.properties[property] = 0;

    const CConverter* converter = CConverter::get();
    for (std::size_t s = 0; s < slots.size(); ++s)
    {
        GuiPopUpMenuCtrl& slot = *slots[s];
        // Slot 0 is free of any skill demand. For later slots the script names the skill needed; a
        // slot above the party's skill stays empty and inactive, and its earlier choice is not
        // written into the item.
        if (s >= 1)
        {
            const std::int32_t needed = workshop::scriptInteger(
                String::format("return getTechniqueSlotSkillReq(%d);", std::int32_t(s)));
            if (craftSkill < needed)
            {
                std::string tip = Con::getVariableText("$craftTechNoSkill");
                const std::string number = std::to_string(needed);
                // Replaces each mark in the text, 7 being the length of "<skill>". With 25 needed,
                // "Skill <skill>" becomes "Skill 25". The search goes on behind the inserted
                // number.
                for (std::size_t at = tip.find("<skill>"); at != std::string::npos;
                     at = tip.find("<skill>", at + number.size()))
                    tip.replace(at, 7, number);
                workshop::setField(slot, "tooltip", String(tip.c_str()));
                continue;
            }
        }
        for (std::size_t k = 0; k < techniques.size(); ++k)
        {
            const std::int32_t technique = techniques[k];
            const std::int32_t level = techniqueLevels[k];
            // A technique chosen in another slot is left out of this one, so it cannot be picked
            // twice. The slot's own choice does not count against it.
            bool elsewhere = false;
            for (std::size_t other = 0; other < slots.size(); ++other)
                elsewhere = elsewhere || (other != s && chosen[other] == technique);
            if (elsewhere)
                continue;
            const String effect =
                converter ? converter->craftTechniqueToTechEffectDesc(technique, level) : String();
            const String text = String::format(
                "%s - %s", CConverterCommon::craftTechniqueToCraftDesc(technique).c_str(), effect.c_str());
            // The entry's id is the technique number. That is why getSelected() can be compared
            // with techniques directly, and why the old choice can be restored by number although
            // the menu was rebuilt.
            slot.addEntry(text.c_str(), technique);
            // Slots are written in order: a later slot's level wins.
            if (technique == chosen[s])
                craftedItem.properties[CConverterCommon::craftTechniqueToItemProp(technique)] = level;
        }
        slot.setActive(slot.size() > 0);
        slot.setSelected(chosen[s], false);
    }
    showCraftHint(true, &craftedItem);
}

// Lets the newest choice win by clearing the same technique from the other slots. It has to run
// before updateTechniques: if two slots still held technique 7, each would find it chosen
// elsewhere and neither would offer it.
void CCraftManager::onTechniqueSelected(std::int32_t slot)
{
    const std::vector<GuiPopUpMenuCtrl*> slots = techniqueSlots("CCraftManager::onTechniqueSelected");
    if (slot < 0 || std::size_t(slot) >= slots.size())
        return;
    const std::int32_t technique = slots[std::size_t(slot)]->getSelected();
    for (std::size_t other = 0; other < slots.size(); ++other)
        if (other != std::size_t(slot) && slots[other]->getSelected() == technique)
            slots[other]->setNoneSelected();
}

// Touches the menus alone. The levels in craftedItem stay until updateTechniques next wipes them.
// The origin is passed on so that a warning about a missing slot names the caller.
void CCraftManager::clearTechniqueChoices(const char* origin)
{
    for (GuiPopUpMenuCtrl* slot : techniqueSlots(origin))
        slot->setNoneSelected();
}

ConsoleFunction(CRS_onTechniqueSelected, void, 2, 2, "(slot)")
{
    if (CCraftManager* manager = CCraftManager::get())
    {
        manager->onTechniqueSelected(std::int32_t(argv[1].getInt()));
        manager->updateTechniques();
    }
}
