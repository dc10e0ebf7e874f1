// The character database editor's edit form "Chargen_CharEdit": one
// record's identity, appearance, stats, skills, points, equipment and
// inventory, edited in the working copy and committed to the record.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/chargenScript.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Inclusive bounds for a base stat. ChargenUpdateStats clamps to them and ChargenShowCharEdit
// prints them as the hint "Min:4 Max:15 [Auto fixed when saved]", so the hint follows when a bound
// changes.
constexpr std::int32_t kChargenLowestStat = 4;
constexpr std::int32_t kChargenHighestStat = 15;
// The empty id as a signed number, because the combos hand their selection back through readInt as
// std::int32_t and it is compared in that type.
constexpr std::int32_t kChargenEmptySlot = std::int32_t(CInvItem::EmptyId);

/// The appearance combos by the appearance value each one sets (1 to 7).
constexpr const char* kAppearanceCombos[8] = {
    nullptr,
    "CG_CharSkinTypesCombo",
    "CG_CharFaceTypesCombo",
    "CG_CharHairTypesCombo",
    "CG_CharHairColorsCombo",
    "CG_CharBeardTypesCombo",
    "CG_CharBeardColorsCombo",
    "CG_CharDecorTypesCombo",
};

/// The item type each equipment slot offers; -1 every item, -2 the items
/// admitted to the spare slots.
constexpr std::int32_t kSlotTypes[CCharacterCommon::EquipmentSlots] = {6, 8, 7, 3, 9, 9, -1, -1, -2, -2};

// Gives -1 both when there is no item database and when the id is unknown to it. Callers must
// therefore not treat -1 as a real type.
std::int32_t itemType(std::uint32_t id)
{
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    const InvItemInfo* info = database ? database->getInfo(std::int32_t(id), false) : nullptr;
    return info ? info->type : -1;
}

bool slotAdmits(std::int32_t slot, const CInvItem& item)
{
    // The two negative markers are dealt with before the type lookup. Otherwise an item of unknown
    // type, for which itemType gives -1, would be compared with a marker. Slot 0 takes items of
    // type 6, slots 6 and 7 take anything, and slots 8 and 9 ask the item itself.
    const std::int32_t type = kSlotTypes[slot];
    if (type == -1)
        return true;
    if (type == -2)
        return item.allowsSpareSlots();
    return itemType(item.id) == type;
}

std::int32_t optionCount(std::int32_t type)
{
    // Without a converter the count is 0, so addOptions adds nothing and
    // ChargenCheckGenderAppearance resets the hair type to 0.
    const CConverter* converter = CConverter::get();
    return converter ? converter->getAppearanceOptionsCount(type, false) : 0;
}

String optionName(std::int32_t type, std::int32_t index)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->getAppearanceOptionString(type, index) : String();
}

void addOption(const char* combo, const String& name, std::int32_t id)
{
    // The name becomes part of a script statement, so it goes through quoted(). The format has no
    // quotation marks of its own around %s, and a bare name would break the statement.
    chargen::runFormatted("%s.add(%s, %d);", combo, chargen::quoted(name.c_str()).c_str(), id);
}

/// Every option of the appearance type, or only the first of it.
void addOptions(const char* combo, std::int32_t type, bool all)
{
    // std::min keeps an empty type at no options: with 12 options the count is 12 or 1, with none
    // it is 0 either way. The index of an option doubles as its id in the combo, and that id is
    // what is stored as the body setting.
    const std::int32_t count = all ? optionCount(type) : std::min(1, optionCount(type));
    for (std::int32_t i = 0; i < count; ++i)
        addOption(combo, optionName(type, i), i);
}

void setFormNumber(const char* control, std::int32_t value)
{
    chargen::runFormatted("%s.setText(%d);", control, value);
}

/// The number a numbered control of the form (stem followed by its index)
/// gives through the getter.
std::int32_t controlInt(const char* stem, std::int32_t index, const char* getter)
{
    // For the stem "CG_CharStats", index 2 and getter "getText" the statement run is
    // "CG_CharStats2.getText();".
    return chargen::readInt(String::format("%s%d.%s();", stem, index, getter).c_str());
}

/// A fresh item picks a colour when its kind comes in several.
void chooseColour(CInvItem& item)
{
    // A colour property of 0 counts as not chosen yet. An item that already has a colour keeps it,
    // so calling this again on the same item does not recolour it.
    if (!item.isValid() || item.properties[CInvItem::PropColour] != 0)
        return;
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    const InvItemInfo* info = database ? database->getInfo(std::int32_t(item.id), false) : nullptr;
    if (info && info->colourVariants)
        item.useAnyExistingColor();
}
} // namespace

// Fills the combos whose choices do not depend on the record being edited. The slot lists are
// drawn from chargenItems, which must be filled beforehand. Gender, appearance and slot combos are
// added to without being cleared, so they are expected to be empty on entry. Hair types, beards
// and decor are left to ChargenRefreshAppearance, since their lists change with the gender.
void CWindowManager::ChargenFillEditCombos()
{
    chargen::run("CG_CharGender.add(\"female\", 0);");
    chargen::run("CG_CharGender.add(\"male\", 1);");
    chargen::run("CG_CharGender.setSelected(1);");
    // The number is the converter's option type, not the body setting. The two part ways after
    // hair: types 3 and 4 are the male and female hair types, both stored in setting 3, so hair
    // colour is type 5 but setting 4, and beard type, beard colour and decor are types 6, 7 and 8
    // but settings 5, 6 and 7.
    const std::pair<const char*, std::int32_t> fixed[] = {
        {"CG_CharSkinTypesCombo", 1}, {"CG_CharFaceTypesCombo", 2}, {"CG_CharHairColorsCombo", 5}};
    for (const auto& [combo, type] : fixed)
    {
        addOptions(combo, type, true);
        chargen::runFormatted("%s.setSelected(0);", combo);
    }
    for (std::int32_t slot = 0; slot < CCharacterCommon::EquipmentSlots; ++slot)
    {
        // The empty entry comes first and is selected under the same id that ChargenUpdateEqItem
        // later tests for, so choosing it empties the slot.
        chargen::runFormatted("CG_CharEqItem%d.add(\"-empty-\", %d);", slot, kChargenEmptySlot);
        chargen::runFormatted("CG_CharEqItem%d.setSelected(%d);", slot, kChargenEmptySlot);
        for (const CInvItem& item : chargenItems.mItems)
            if (slotAdmits(slot, item))
                chargen::runFormatted("CG_CharEqItem%d.add(%s, %u);", slot,
                                      chargen::quoted(item.getName().c_str()).c_str(), item.id);
    }
    ChargenFillItemPropsCombos();
    chargen::run("CG_CreatureTypeCombo.clear();");
    if (const CConverter* converter = CConverter::get())
        for (const CConverterCommon::CreatureType& type : converter->mCreatureTypes)
            addOption("CG_CreatureTypeCombo", type.name, type.id);
    chargen::run("CG_CreatureTypeCombo.setSelected(0);");
}

// Copies the working copy into the controls. The order matters where a helper reads controls back:
// ChargenUpdateStats takes its values from the stat fields, and the appearance selections can be
// set only after their lists are filled. The combos filled by ChargenFillEditCombos must already
// hold their entries.
void CWindowManager::ChargenShowCharEdit()
{
    if (!chargenEditCopy)
    {
        Con::errorLine("Bad char pointer");
        return;
    }
    CCharacter& copy = *chargenEditCopy;
    ChargenSyncPreview();
    chargen::showDialog("Chargen_CharEdit", true);
    chargen::runFormatted("CG_StatsInfo.setText(%s);",
                          chargen::quoted(String::format("%s%d %s%d %s", "Min:", kChargenLowestStat, "Max:",
                                                         kChargenHighestStat, "[Auto fixed when saved]")
                                              .c_str())
                              .c_str());
    chargen::runFormatted("CG_CharName.setText(%s);", chargen::quoted(copy.getName()).c_str());
    chargen::runFormatted("CG_CharGender.setSelected(%d);", copy.getGender());
    setFormNumber("CG_CharID", copy.getDbId());
    setFormNumber("CG_CharHP", copy.getHP());
    setFormNumber("CG_CharAP", copy.getAP());
    setFormNumber("CG_CharSP", copy.getSkillPoints());
    setFormNumber("CG_CharMaxHPmod", copy.getMaxHpMod());
    setFormNumber("CG_CharMaxAPmod", copy.getMaxApMod());
    setFormNumber("CG_CharRegenHP", copy.getHpRegen());
    chargen::runFormatted("CG_portrait.setBitmap(%s);",
                          chargen::quoted(copy.getPortraitPath().c_str()).c_str());
    chargen::runFormatted("CG_PortraitName.setText(%s);", chargen::quoted(copy.getPortrait()).c_str());
    // The stat fields must be written before ChargenUpdateStats runs, because that method reads
    // them back into the copy. In the other order the copy would take over whatever the fields
    // showed before, such as the stats of the previously edited record.
    for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
        chargen::runFormatted("CG_CharStats%d.setText(%d);", i, copy.getStatEntry(i)->base);
    // With false the clamped values are not written back to the fields. A stored stat of 18 stays
    // visible as 18 while the copy already holds 15; the field follows on commit.
    ChargenUpdateStats(false);
    for (std::int32_t i = 0; i < CCharacter::SkillCount; ++i)
    {
        chargen::runFormatted("CG_CharSkills%d.setText(%d);", i, copy.getSkillEntry(i)->raw);
        chargen::runFormatted("CG_CharSkillsOut%d.setText(%d);", i, copy.getSkillEntry(i)->level);
    }
    ChargenRefreshAppearance();
    for (std::int32_t slot = 0; slot < CCharacterCommon::EquipmentSlots; ++slot)
    {
        // The equipment list may be shorter than the number of slots, and a slot beyond its end is
        // shown as empty rather than read out of range.
        const std::size_t at = std::size_t(slot);
        const std::uint32_t id =
            at < copy.getEquipment().size() ? copy.getEquipment()[at].id : CInvItem::EmptyId;
        chargen::runFormatted("CG_CharEqItem%d.setSelected(%u);", slot, id);
    }
    ChargenRefreshInventory();
    chargenRedrawPreview(true);
    chargen::run("AllRadio.performClick();");
}

// Rebuilds the lists that depend on the gender and then selects the copy's settings in them.
// Clearing a combo loses its selection, so each setSelected has to come after its refill. Skin,
// face and hair colour keep their lists and are merely reselected.
void CWindowManager::ChargenRefreshAppearance()
{
    if (!chargenEditCopy)
        return;
    const CCharacter& copy = *chargenEditCopy;
    const bool male = copy.getGender() == 1;
    chargen::runFormatted("CG_CharSkinTypesCombo.setSelected(%d);", copy.getBodySetting(1));
    chargen::runFormatted("CG_CharFaceTypesCombo.setSelected(%d);", copy.getBodySetting(2));
    chargen::run("CG_CharHairTypesCombo.clear();");
    chargen::run("CG_CharHairTypesCombo.add(\"default\", 0);");
    addOptions("CG_CharHairTypesCombo", male ? 3 : 4, true);
    chargen::runFormatted("CG_CharHairTypesCombo.setSelected(%d);", copy.getBodySetting(3));
    chargen::runFormatted("CG_CharHairColorsCombo.setSelected(%d);", copy.getBodySetting(4));
    chargen::run("CG_CharBeardTypesCombo.clear();");
    chargen::run("CG_CharBeardColorsCombo.clear();");
    // A female is offered just the first beard type, and "none" as beard colour; the decor list
    // below is the mirror image, cut to its first option for a male. The cut lists still hold id
    // 0, which is what ChargenCheckGenderAppearance resets these settings to.
    addOptions("CG_CharBeardTypesCombo", 6, male);
    if (male)
        addOptions("CG_CharBeardColorsCombo", 7, true);
    else
        chargen::run("CG_CharBeardColorsCombo.add(\"none\", 0);");
    chargen::run("CG_CharDecorTypesCombo.clear();");
    addOptions("CG_CharDecorTypesCombo", 8, !male);
    chargen::runFormatted("CG_CharBeardTypesCombo.setSelected(%d);", copy.getBodySetting(5));
    chargen::runFormatted("CG_CharBeardColorsCombo.setSelected(%d);", copy.getBodySetting(6));
    chargen::runFormatted("CG_CharDecorTypesCombo.setSelected(%d);", copy.getBodySetting(7));
    chargen::runFormatted("CG_CreatureTypeCombo.setSelected(%d);", copy.getCreatureType());
}

// Rows are added in inventory order with none left out, so a row number is also the index into the
// inventory. ChargenRemFromInv and ChargenUpdateItemAmount rely on this; sorting or filtering the
// list here would make them act on the wrong item. A row reads like "name - 3".
void CWindowManager::ChargenRefreshInventory()
{
    if (!chargenEditCopy)
        return;
    chargen::run("CG_CharInventoryList.clearItems();");
    for (const CInvItem& item : chargenEditCopy->getInventory().mItems)
        chargen::runFormatted(
            "CG_CharInventoryList.addItem(%s);",
            chargen::quoted(String::format("%s - %d", item.getName().c_str(), item.count).c_str()).c_str());
}

// Resets the settings that do not fit the gender chosen in the form when it differs from the
// copy's gender. It does not change the gender itself, and while the two agree it leaves
// everything alone.
void CWindowManager::ChargenCheckGenderAppearance()
{
    if (!chargenEditCopy)
        return;
    CCharacter& copy = *chargenEditCopy;
    const bool chosenMale = chargen::readBool("return CG_CharGender.getSelected();");
    if (chosenMale == (copy.getGender() != 0))
        return;
    // Setting 3 indexes a different list for each gender. With a hair type of 9 and a new list of
    // 6 options, the index would point past the end, so it falls back to 0; an index of 4 is kept.
    if (copy.getBodySetting(3) >= optionCount(chosenMale ? 3 : 4))
        copy.setBodySetting(3, 0);
    if (chosenMale)
        copy.setBodySetting(7, 0);
    else
    {
        copy.setBodySetting(5, 0);
        copy.setBodySetting(6, 0);
    }
}

// Takes the stats from the form into the copy, then recalculates and refills HP and AP to their
// maxima, in the copy and in the form. HP and AP set earlier are thus replaced on each call. With
// update set, the clamped stats are also written back to their fields.
void CWindowManager::ChargenUpdateStats(bool update)
{
    if (!chargenEditCopy)
        return;
    CCharacter& copy = *chargenEditCopy;
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
    {
        // Typed values of 2, 10 and 20 become 4, 10 and 15, and the total counts the clamped
        // values.
        const std::int32_t value =
            std::clamp(controlInt("CG_CharStats", i, "getText"), kChargenLowestStat, kChargenHighestStat);
        copy.getStatEntry(i)->base = value;
        total += value;
    }
    chargen::runFormatted(
        "CG_CharStatsTotal.setText(%s);",
        chargen::quoted(String::format("%s%d", "Total: ", std::int32_t(total)).c_str()).c_str());
    // Must follow the loop that stores the base values and precede the reads of the maxima, or HP
    // and AP would be filled to maxima worked out before the edit.
    copy.recalcStats();
    copy.setHP(copy.getMaxHP());
    copy.setAP(copy.getMaxAP());
    setFormNumber("CG_CharHP", copy.getHP());
    setFormNumber("CG_CharAP", copy.getAP());
    if (update)
        for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
            chargen::runFormatted("CG_CharStats%d.setText(%d);", i, copy.getStatEntry(i)->base);
    chargenChanged = true;
}

// The index comes from script, so it is checked before the entry is dereferenced. The raw points
// are stored and the level is derived from them by the same chargen::skillLevel that the commit
// uses, which keeps the number shown and the number saved in step.
void CWindowManager::ChargenUpdateSkill(std::int32_t idx)
{
    if (!chargenEditCopy || idx < 0 || idx >= CCharacter::SkillCount)
        return;
    SkillEntry& skill = *chargenEditCopy->getSkillEntry(idx);
    skill.raw = controlInt("CG_CharSkills", idx, "getValue");
    skill.level = chargen::skillLevel(skill.raw);
    chargen::runFormatted("CG_CharSkillsOut%d.setText(\"%d\");", idx, skill.level);
    chargenChanged = true;
}

// Puts the chosen item straight into the working copy's equipment, so the commit has no slot
// combos to read. An index outside the slots, or past the end of the copy's equipment list,
// changes nothing.
void CWindowManager::ChargenUpdateEqItem(std::int32_t idx)
{
    if (!chargenEditCopy || idx < 0 || idx >= CCharacterCommon::EquipmentSlots)
        return;
    ItemList& equipment = chargenEditCopy->getEquipment();
    if (equipment.size() <= std::size_t(idx))
        return;
    CInvItem& slot = equipment[std::size_t(idx)];
    const std::int32_t chosen = controlInt("CG_CharEqItem", idx, "getSelected");
    // A different choice starts from a fresh item, so that properties of the old one, such as its
    // colour, do not pass to the new one. Choosing the same item again keeps its properties, and
    // chooseColour then leaves a colour already set as it is.
    if (std::uint32_t(chosen) != slot.id || chosen == kChargenEmptySlot)
        slot = CInvItem();
    slot.id = std::uint32_t(chosen);
    slot.count = 1;
    chooseColour(slot);
    chargenChanged = true;
    // The preview is touched only when its unit exists; the edit itself is already stored by then.
    if (chargenPreviewUnit.getPointer())
    {
        chargenRedrawPreview(false);
        if (RTSUnit* client = chargenPreviewChar ? chargenPreviewChar->getClientUnit(false) : nullptr)
            (void)client->restartAnimation(-1.0f);
    }
}

// A filter of -1 lists everything. Any other value must equal the item's type, so items unknown to
// the database, whose type is -1, appear only in the unfiltered list.
void CWindowManager::ChargenRefreshItemList(std::int32_t itemTypeFilter)
{
    chargen::run("CG_NewItemsCombo.clear();");
    for (const CInvItem& item : chargenItems.mItems)
        if (itemTypeFilter == -1 || itemType(item.id) == itemTypeFilter)
            chargen::runFormatted("CG_NewItemsCombo.add(%s, %u);",
                                  chargen::quoted(item.getName().c_str()).c_str(), item.id);
}

void CWindowManager::ChargenUpdateGender()
{
    if (!chargenEditCopy)
        return;
    // Body setting 0 takes the combo's id, 0 for female and 1 for male. It is stored before the
    // refresh, which rebuilds the gender-dependent lists from the copy and not from the combo.
    chargenEditCopy->setBodySetting(0, chargen::readInt("return CG_CharGender.getSelected();"));
    ChargenRefreshAppearance();
    chargenChanged = true;
    chargenRedrawPreview(true);
}

void CWindowManager::ChargenUpdateAppearanceField(std::int32_t idx)
{
    // Entry 0 of kAppearanceCombos is null, as gender has its own handler, so the range starts at
    // 1. Letting 0 through would format a null string.
    if (!chargenEditCopy || idx < 1 || idx > 7)
        return;
    chargenEditCopy->setBodySetting(
        idx, chargen::readInt(String::format("return %s.getSelected();", kAppearanceCombos[idx]).c_str()));
    ChargenCheckGenderAppearance();
    chargenRedrawPreview(true);
}

// Adds the item picked in the form to the working copy. A missing selection is reported in a
// message box, whereas a quantity of zero or less is ignored silently and leaves the typed value
// in place. After a successful add the quantity field returns to 1.
void CWindowManager::ChargenAddToInv()
{
    if (!chargenEditCopy)
        return;
    const std::int32_t id = chargen::readInt("return CG_NewItemsCombo.getSelected();");
    const std::int32_t quantity = chargen::readInt("CG_NewItemsQuantity.getText();");
    if (id < 0 || id == kChargenEmptySlot)
    {
        chargen::run("MessageBoxOK(\"Error\", \"Not selected item\");");
        return;
    }
    if (quantity <= 0)
        return;
    CInvItem item(std::uint32_t(id), quantity);
    // The colour has to be chosen before the item is handed to addInvItem, as the local item is
    // not used again afterwards.
    chooseColour(item);
    chargenEditCopy->addInvItem(item);
    chargenChanged = true;
    chargen::run("CG_NewItemsQuantity.setText(1);");
    ChargenRefreshInventory();
}

void CWindowManager::ChargenRemFromInv()
{
    if (!chargenEditCopy)
        return;
    const std::int32_t index = chargen::readInt("return CG_CharInventoryList.getSelectedItem();");
    ItemList& inventory = chargenEditCopy->getInventory();
    // The negative test catches a list with no selection, and the size test a row that no longer
    // matches the inventory.
    if (index < 0 || std::size_t(index) >= inventory.size())
    {
        chargen::run("MessageBoxOK(\"Error\", \"Wrong item index.\");");
        return;
    }
    // Taken by value on purpose: a reference into the inventory could be left pointing at a moved
    // or removed element while removeInvItem changes that same list.
    const CInvItem entry = inventory[std::size_t(index)];
    chargenEditCopy->removeInvItem(entry);
    chargenChanged = true;
    ChargenRefreshInventory();
    chargen::run("CG_CharInventoryList.clearSelection();");
}

// Sets the count of the selected row's item. Amounts of zero or less are ignored, so an item
// cannot be removed this way; ChargenRemFromInv does that.
void CWindowManager::ChargenUpdateItemAmount(std::int32_t amount)
{
    if (!chargenEditCopy)
        return;
    const std::int32_t index = chargen::readInt("return CG_CharInventoryList.getSelectedItem();");
    ItemList& inventory = chargenEditCopy->getInventory();
    if (index < 0 || std::size_t(index) >= inventory.size() || amount <= 0)
        return;
    inventory[std::size_t(index)].count = amount;
    ChargenRefreshInventory();
    chargenChanged = true;
}

// Validates the id, gathers the form into the working copy and then copies that over the record in
// one step. Both refusals come before the first write, so a failed commit leaves the copy and the
// record as they were. Gender, equipment and inventory are not read here because their handlers
// have already put them into the copy.
bool CWindowManager::ChargenApplyCharEdit()
{
    if (!chargenEditCopy || !chargenEditRecord)
        return false;
    CCharacter& copy = *chargenEditCopy;
    const std::int32_t id = chargen::readInt("return CG_CharID.getText();");
    if (id < 0)
    {
        chargen::run("MessageBoxOK(\"Error\", \"Incorrect ID\");");
        return false;
    }
    // Finding the edited record itself is no conflict. Editing record 12 and leaving the id at 12
    // passes, while typing 15 when another record holds 15 is refused and the field is emptied.
    if (const CCharacter* existing = chargenFindRecord(id); existing && existing != chargenEditRecord)
    {
        chargen::run("MessageBoxOK(\"Error\", \"The Character with such ID already exists.\");");
        chargen::run("CG_CharID.setText(\"\");");
        return false;
    }
    copy.setDbId(id);
    // Runs before the fields are gathered because it writes the clamped stats back to the form.
    // The later loop that reads the stat fields again therefore sees values between 4 and 15: a
    // typed 20 comes back as 15.
    ChargenUpdateStats(true);
    copy.setName(chargen::readText("CG_CharName.getText();").c_str());
    copy.setHP(chargen::readInt("CG_CharHP.getText();"));
    copy.setAP(chargen::readInt("CG_CharAP.getText();"));
    // A negative number is skipped, and the copy keeps the skill points it had.
    if (const std::int32_t points = chargen::readInt("CG_CharSP.getText();"); points >= 0)
        copy.setSkillPoints(points);
    copy.setMaxHpMod(chargen::readInt("CG_CharMaxHPmod.getText();"));
    copy.setMaxApMod(chargen::readInt("CG_CharMaxAPmod.getText();"));
    copy.setHpRegen(chargen::readInt("CG_CharRegenHP.getText();"));
    for (std::int32_t idx = 1; idx <= 7; ++idx)
        copy.setBodySetting(
            idx,
            chargen::readInt(String::format("return %s.getSelected();", kAppearanceCombos[idx]).c_str()));
    // Runs after all seven settings are read, since reading them later would put back the values
    // this call resets.
    ChargenCheckGenderAppearance();
    copy.setPortrait(chargen::readText("return CG_PortraitName.getValue();").c_str());
    for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
        copy.getStatEntry(i)->base = controlInt("CG_CharStats", i, "getText");
    copy.recalcStats();
    for (std::int32_t i = 0; i < CCharacter::SkillCount; ++i)
    {
        SkillEntry& skill = *copy.getSkillEntry(i);
        skill.raw = controlInt("CG_CharSkills", i, "getText");
        skill.level = chargen::skillLevel(skill.raw);
    }
    copy.setCreatureType(chargen::readInt("return CG_CreatureTypeCombo.getSelected();"));
    // The one place in the form where the edited record's contents change. Until here the edits
    // live in the working copy, which is why cancelling needs no undo.
    chargenEditRecord->copyFrom(copy);
    chargenChanged = true;
    return true;
}

// Ends the edit, committing first when isUpdate is true and discarding the working copy otherwise.
// The copy is dropped in both cases, and the character list is rebuilt last so that it reflects a
// changed or removed record.
void CWindowManager::ChargenCloseEdit(bool isUpdate)
{
    if (!chargenEditCopy || !chargenEditRecord)
        return;
    // A refused commit keeps the form open with its edits: the message box
    // tells the designer what to correct.
    if (isUpdate && !ChargenApplyCharEdit())
        return;
    // An id of -1 marks a record that was never committed, as ChargenApplyCharEdit refuses
    // negative ids. Cancelling such an edit removes the record, while cancelling on an existing
    // one leaves it in the list.
    if (!isUpdate && chargenEditRecord->getDbId() == -1)
    {
        const CCharacter* dropped = chargenEditRecord;
        // The record is matched by address, not by id. Once it is erased, chargenEditRecord must
        // not be dereferenced, so the edit state is dropped straight afterwards.
        std::erase_if(chargenRecords,
                      [dropped](const ChargenCharacterPtr& record) { return record.get() == dropped; });
    }
    chargenDropEditCopy();
    chargenChanged = true;
    chargen::showDialog("Chargen_CharEdit", false);
    ChargenRefreshCharList();
}

namespace
{
// The script callbacks below look the manager up on each call instead of keeping a pointer, and do
// nothing when there is none. Checks on indices and on the working copy are left to the methods
// they forward to.
CWindowManager* editForm()
{
    return CWindowManager::get();
}

void scriptUpdateStatValue(bool update)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenUpdateStats(update);
}
void scriptUpdateSkillValue(std::int32_t idx)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenUpdateSkill(idx);
}
void scriptUpdateEqItem(std::int32_t idx)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenUpdateEqItem(idx);
}
void scriptRefreshItemList(std::int32_t itemTypeFilter)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenRefreshItemList(itemTypeFilter);
}
void scriptUpdateCharGender()
{
    if (CWindowManager* windows = editForm())
        windows->ChargenUpdateGender();
}
void scriptUpdateCharAppearanceField(std::int32_t idx)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenUpdateAppearanceField(idx);
}
void scriptAddToInv()
{
    if (CWindowManager* windows = editForm())
        windows->ChargenAddToInv();
}
void scriptRemFromInv()
{
    if (CWindowManager* windows = editForm())
        windows->ChargenRemFromInv();
}
void scriptUpdateItemAmount(std::int32_t amount)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenUpdateItemAmount(amount);
}
// True commits the form and may leave it open when the id is refused; false cancels.
void scriptCloseCharEdit(bool isUpdate)
{
    if (CWindowManager* windows = editForm())
        windows->ChargenCloseEdit(isUpdate);
}
} // namespace

// The registrations from here on tie each script name to its callback above. The form's controls
// reach the editor through these names, so renaming one means changing the scripts that call it.
ENGINE_SCRIPT_FUNCTION(CG_UpdateStatValue, scriptUpdateStatValue, "void CG_UpdateStatValue(bool update)",
                       "update hp, ap, total\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                       "CG_UpdateStatValue(0);@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(CG_UpdateSkillValue, scriptUpdateSkillValue, "void CG_UpdateSkillValue(int idx)",
                       "update skill points\n@param update from db_value.\n@return void\n@see\n\n@zirazuzaz\n"
                       "CG_UpdateSkillValue(0);@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(CG_UpdateEqItem, scriptUpdateEqItem, "void CG_UpdateEqItem(int idx)",
                       "update equipped items\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                       "CG_UpdateEqItem(0);@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(
    CG_RefreshItemList, scriptRefreshItemList, "void CG_RefreshItemList(int itemTypeFilter)",
    "update items in itemlist\n@param num filter.\n@return void\n@see updated item list\n\n"
    "@zirazuzaz\nCG_RefreshItemList();@devirurevade\n@ingroup Game");
// The variant of the macro ending in 0 is used for the callbacks without arguments; those methods
// read what they need from the form's controls.
ENGINE_SCRIPT_FUNCTION0(CG_UpdateCharGender, scriptUpdateCharGender, "void CG_UpdateCharGender()",
                        "update gender\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                        "CG_UpdateCharGender();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(CG_UpdateCharAppearanceField, scriptUpdateCharAppearanceField,
                       "void CG_UpdateCharAppearanceField(int idx)",
                       "update Appearance\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                       "UpdateCharAppearanceField(1);@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_AddToInv, scriptAddToInv, "void CG_AddToInv()",
                        "add new item to inv\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                        "CG_addToInv();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_RemFromInv, scriptRemFromInv, "void CG_RemFromInv()",
                        "remove item from inv\n@param idx.\n@return void\n@see inv without deleted item\n\n"
                        "@zirazuzaz\nCG_remFromInv();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(CG_UpdateItemAmount, scriptUpdateItemAmount, "void CG_UpdateItemAmount(int amount)",
                       "update selected inv item amount\n@param int.\n@return void\n@see\n\n@zirazuzaz\n"
                       "CG_UpdateItemAmount(10);@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION(CG_CloseCharEdit, scriptCloseCharEdit, "void CG_CloseCharEdit(bool isUpdate)",
                       "update current char info from ctrls\n@param NULL.\n@return void\n@see upd char\n\n"
                       "@zirazuzaz\nCG_CloseCharEdit();@devirurevade\n@ingroup Game");
