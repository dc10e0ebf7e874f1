// The character database editor's item form "Chargen_ItemProps": the
// property block of one equipped or carried item of the working copy.
#include "console/engine/engineAPI.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/screens/chargenScript.h"
#include "qv/screens/windowManager.h"

namespace
{
/// The form's controls in the order it is filled and read, with the item
/// property each one shows. The combos select; the fields show text.
struct PropertyControl
{
    const char* name;
    // Index into the item's properties array.
    std::int32_t property;
    // Chooses the script calls: a combo is set and read by entry id, which is the property value
    // itself, a field by its text.
    bool combo;
};
// Filling and reading both walk this table, so one new row covers both directions. A property
// without a row, such as 11 or 12, keeps its value when the form is saved.
constexpr PropertyControl kPropertyControls[] = {
    {"CG_ItemPropsColorsCombo", 14, true},       {"CG_ItemPropsMetalsCombo", 0, true},
    {"CG_ItemPropsMasterwork", 1, false},        {"CG_ItemPropsHardened", 2, false},
    {"CG_ItemPropsLightened", 3, false},         {"CG_ItemPropsPoisonDmg", 4, false},
    {"CG_ItemPropsPotionLvl", 5, false},         {"CG_ItemPropsPotionModType", 6, false},
    {"CG_ItemPropsPotionModLvl", 7, false},      {"CG_ItemPropsPotionStrikes", 8, false},
    {"CG_ItemPropsPoisonDuration", 9, false},    {"CG_ItemPropsReinforced", 13, false},
    {"CG_ItemPropsDRPenalty", 15, false},        {"CG_ItemPropsTag", 16, false},
    {"CG_ItemPropsAmmoCount", 25, false},        {"CG_ItemPropsAmmoID", 26, false},
    {"CG_ItemPropsAmmoMetal", 27, false},        {"CG_ItemPropsCustom", 31, false},
    {"CG_ItemPropsSerratedEdge", 10, false},     {"CG_ItemPropsSharpenedDmg", 19, false},
    {"CG_ItemPropsSharpenedStrikes", 20, false},
};
} // namespace

// Gives the two combos entries whose ids equal the stored property values, so that
// ChargenStartEditItemProps can select by value.
void CWindowManager::ChargenFillItemPropsCombos()
{
    // Without a converter the colour combo stays empty and the metal combo gets six blank entries,
    // ids 0 to 5.
    const CConverter* converter = CConverter::get();
    chargen::run("CG_ItemPropsColorsCombo.clear();");
    const std::int32_t colours = converter ? converter->getAppearanceOptionsCount(0, false) : 0;
    for (std::int32_t i = 0; i < colours; ++i)
        chargen::runFormatted("CG_ItemPropsColorsCombo.add(%s, %d);",
                              chargen::quoted(converter->getAppearanceOptionString(0, i).c_str()).c_str(), i);
    chargen::run("CG_ItemPropsColorsCombo.setSelected(0);");
    chargen::run("CG_ItemPropsMetalsCombo.clear();");
    for (std::int32_t metal = 0; metal <= 5; ++metal)
    {
        const char* name = converter ? converter->metalIDToMetalName(metal) : nullptr;
        chargen::runFormatted("CG_ItemPropsMetalsCombo.add(%s, %d);",
                              chargen::quoted(name ? name : "").c_str(), metal);
    }
    chargen::run("CG_ItemPropsMetalsCombo.setSelected(0);");
}

// Opens the form on one item and remembers that item for ChargenUpdateItemProps. The target points
// into the working copy's list, so the list must not be resized or replaced while the form is in
// use.
void CWindowManager::ChargenStartEditItemProps(bool isEquipped, std::int32_t idx)
{
    if (!chargenEditCopy)
        return;
    ItemList& list = isEquipped ? chargenEditCopy->getEquipment() : chargenEditCopy->getInventory();
    // Equipment is limited to its slots and also to the list's real size, which is checked
    // separately below.
    const std::int32_t limit = isEquipped ? CCharacterCommon::EquipmentSlots : std::int32_t(list.size());
    if (idx < 0 || idx >= limit || std::size_t(idx) >= list.size())
        return;
    CInvItem& item = list[std::size_t(idx)];
    // An empty cell opens no form, and clearing the target keeps a later save from writing to the
    // item edited before.
    if (item.id == CInvItem::EmptyId)
    {
        chargenItemPropsTarget = nullptr;
        return;
    }
    chargenItemPropsTarget = &item;
    chargen::showDialog("Chargen_ItemProps", true);
    for (const PropertyControl& control : kPropertyControls)
    {
        const std::int32_t value = item.properties[control.property];
        if (control.combo)
            chargen::runFormatted("%s.setSelected(%d);", control.name, value);
        else
            chargen::runFormatted("%s.setText(\"%d\");", control.name, value);
    }
}

// Reads each control back into the remembered item, the reverse of the fill in
// ChargenStartEditItemProps.
void CWindowManager::ChargenUpdateItemProps()
{
    CInvItem* item = chargenItemPropsTarget;
    // No item is being edited, either because none was opened or because the form was already
    // saved.
    if (!item)
        return;
    for (const PropertyControl& control : kPropertyControls)
        item->properties[control.property] = chargen::readInt(
            String::format(control.combo ? "return %s.getSelected();" : "%s.getText();", control.name)
                .c_str());
    // One save per opening: a second call finds no target and changes nothing until the form is
    // opened again.
    chargenItemPropsTarget = nullptr;
    // Records that the working copy was edited; the preview is then redrawn from the new
    // properties.
    chargenChanged = true;
    chargenRedrawPreview(false);
}

namespace
{
// Does nothing while there is no window manager.
void scriptStartEditItemProps(bool isEquipped, std::int32_t idx)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ChargenStartEditItemProps(isEquipped, idx);
}
void scriptUpdateItemProps()
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ChargenUpdateItemProps();
}
} // namespace

// CG_StartEditItemProps(0,0) opens the first carried item; a first argument of 1 picks from the
// equipment instead.
ENGINE_SCRIPT_FUNCTION(CG_StartEditItemProps, scriptStartEditItemProps,
                       "void CG_StartEditItemProps(bool isEquipped, int idx)",
                       "load ItemProps window\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                       "CG_StartEditItemProps(0,0);@devirurevade\n@ingroup Game");
// Takes no arguments because the item was fixed when the form was opened.
ENGINE_SCRIPT_FUNCTION0(CG_UpdateItemProps, scriptUpdateItemProps, "void CG_UpdateItemProps()",
                        "Save Item Props\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                        "CG_UpdateItemProps();@devirurevade\n@ingroup Game");
