// The crafting screen: opening and closing, the inventory list of what
// crafting uses, the general information and the item being crafted.
#include "qv/screens/craftScreen.h"

#include <cstdlib>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include <strings.h>
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gameSystems.h"
#include "qv/items/invItemInfo.h"
#include "qv/screens/invManager.h"
#include "qv/screens/itemWorkshop.h"
#include "qv/screens/windowManager.h"

namespace
{
// The one window number that the state query, the open and the close in ToggleCraftScreen must
// share.
constexpr std::int32_t kCraftWindow = 4;

// Gives null both when there is no controller and when its PC is not a CCharacter, since the cast
// passes null through. A null where silences both log lines, for callers that report in their own
// words.
CCharacter* craftPc(const char* where)
{
    CGC* controller = CGC::get();
    auto* pc = dynamic_cast<CCharacter*>(controller ? controller->GetPC(false) : nullptr);
    if (!pc && where)
    {
        CIO::error("%s", "CGC::GetPC - could not find playable character.");
        CIO::warning("%s - unable to find PC.", where);
    }
    return pc;
}

// Runs a setText statement as script. The text is quoted first so that quotes or other special
// characters in an item name stay inside one string argument; control is pasted in as it stands
// and so must be a plain object name.
void setControlText(const char* control, const String& text)
{
    (void)Con::evaluateFormatted("%s.setText(%s);", control, Con::quoteScriptString(text.c_str()).c_str());
}

// False as well when the item has no info or there is no controller, so such an item is not listed
// on the strength of being a schematic.
bool isUnlearnedSchematic(const CInvItem& item)
{
    const InvItemInfo* info = item.getInfo(false);
    const CGC* controller = CGC::get();
    return info && info->isSchematic && controller && !controller->hasKnownSchematic(std::int32_t(item.id));
}
// Finds a list and empties it in one step, so refilling never doubles rows. Null means the control
// does not exist; fillSchematics keeps that null in its vectors so that later positions still
// match their category.
GuiTextListCtrl* schematicList(const String& name)
{
    GuiTextListCtrl* list = nullptr;
    if (!Sim::findObject(name.c_str(), list))
        return nullptr;
    list->clear();
    return list;
}

// Sorts a group of lists, makes each tab page active only with rows, and
// shows the first page that has any.
void arrangeGroup(const std::vector<GuiTextListCtrl*>& group)
{
    GuiControl* firstPage = nullptr;
    for (GuiTextListCtrl* list : group)
    {
        // A missing control leaves a null in the group; it is skipped without disturbing the
        // others.
        if (!list)
            continue;
        list->sort(0, true);
        // The page is taken to be two levels up: the list's parent is a container in between, and
        // that container's parent is the page. A list nested at another depth would switch the
        // wrong control.
        GuiControl* parent = list->getParent();
        GuiControl* page = parent ? parent->getParent() : nullptr;
        if (!page)
            continue;
        page->setActive(list->rowCount() > 0);
        // Group order decides, not row count: with rows only in "axe" and "bow", the "axe" page is
        // the one shown.
        if (!firstPage && list->rowCount() > 0)
            firstPage = page;
    }
    // With no rows in the whole group the book keeps its current layout and selection.
    if (!firstPage)
        return;
    if (auto* book = dynamic_cast<GuiTabBookCtrl*>(firstPage->getParent()))
    {
        book->layoutTabs();
        if (auto* tab = dynamic_cast<GuiTabPageCtrl*>(firstPage))
            book->selectPage(tab);
    }
}
} // namespace

// Empties every list before looking at the controller or database, so an early return leaves empty
// lists rather than stale ones. Each known schematic is then sent to a list by item type, and by
// weapon class or main material where the type has several lists. Sorting and tab states come last
// because they depend on the final rows.
void CCraftManager::fillSchematics()
{
    // The order is the mapping: weaponClass indexes the vector built from these names, so class 2
    // lands in "axe". Adding or moving a name means changing the 0 to 7 range check too.
    static constexpr const char* kWeapons[] = {"dagger", "sword", "axe", "hammer", "spear", "bow", "crossbow",
                                               "throwing"};
    static constexpr const char* kArmours[] = {"cloth", "leather", "metal", "creature"};
    std::vector<GuiTextListCtrl*> weapons;
    std::vector<GuiTextListCtrl*> armours;
    std::vector<GuiTextListCtrl*> helmets;
    for (const char* name : kWeapons)
        weapons.push_back(schematicList(String::format("CRS_weap_%s_list", name)));
    for (const char* name : kArmours)
        armours.push_back(schematicList(String::format("CRS_armour_%s_list", name)));
    // Helmets use only the first three armour names, which is why the material choice below never
    // gives a helmet place 3.
    for (std::size_t n = 0; n < 3; ++n)
        helmets.push_back(schematicList(String::format("CRS_helmet_%s_list", kArmours[n])));
    GuiTextListCtrl* ammo = schematicList("CRS_weap_ammo_list");
    GuiTextListCtrl* shields = schematicList("CRS_shields_list");
    const CGC* controller = CGC::get();
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!controller || !database)
        return;
    for (const std::int32_t id : controller->mKnownSchematics)
    {
        const CInvItem schematic(std::uint32_t(id), 1);
        const InvItemInfo* info = schematic.getInfo(false);
        if (!info)
            continue;
        GuiTextListCtrl* list = nullptr;
        bool listed = true;
        const std::int32_t main = info->getMainMaterial();
        // Without a main material the type stays -1, which matches no armour place and ends in the
        // warning, while weapons, ammo and shields ignore it.
        const std::int32_t material = main < 0 ? -1 : database->getMaterialType(main);
        switch (schematic.getType())
        {
        case ItemType::Weapon:
            // Guards the index into weapons; a class outside the eight names is logged and that
            // schematic skipped, with the loop going on.
            if (info->weaponClass < 0 || info->weaponClass > 7)
            {
                CIO::warning("%s - can't find proper category for this weap class.", "CCraftManager::fillSchematics");
                continue;
            }
            list = weapons[std::size_t(info->weaponClass)];
            break;
        case ItemType::Ammo:
            list = ammo;
            break;
        case ItemType::Armour:
        case ItemType::Helmet:
        {
            const bool helmet = schematic.getType() == ItemType::Helmet;
            const std::vector<GuiTextListCtrl*>& group = helmet ? helmets : armours;
            // Turns a material type into a position in kArmours: 4 gives 0 (cloth), 2 or 5 gives 1
            // (leather), 1 gives 2 (metal), and 6 to 8 give 3 (creature) for body armour only. A
            // helmet of type 7 therefore stays at -1 and is reported.
            std::int32_t place = -1;
            if (material == 4)
                place = 0;
            else if (material == 2 || material == 5)
                place = 1;
            else if (material == 1)
                place = 2;
            else if (!helmet && material >= 6 && material <= 8)
                place = 3;
            // Kept apart from list being null: no category deserves a warning, whereas a category
            // whose control is missing is passed over silently.
            listed = place >= 0;
            if (listed)
                list = group[std::size_t(place)];
            break;
        }
        case ItemType::Shield:
            list = shields;
            break;
        default:
            continue;
        }
        if (!listed)
        {
            CIO::warning("%s - can't find proper category for this armour material.", "CCraftManager::fillSchematics");
            continue;
        }
        // The row carries the item id, which CRS_hintSchematics reads back, so sorting cannot
        // separate a row from its item. A tab divides the name from the weight.
        if (list)
            list->addEntry(id, String::format("%s\t%2.1f lb", schematic.getName().c_str(), double(info->weight)).c_str());
    }
    // Only these three groups have their tab pages switched; ammo and shields are single lists and
    // are just sorted.
    for (const std::vector<GuiTextListCtrl*>* group : {&weapons, &armours, &helmets})
        arrangeGroup(*group);
    for (GuiTextListCtrl* list : {ammo, shields})
        if (list)
            list->sort(0, true);
}

// Closing is tried first and needs no PC, so the screen can be shut even when the character is
// gone; metalLimit is ignored then. Opening resets the crafting state before the update calls,
// because they read it.
void CCraftManager::ToggleCraftScreen(std::int32_t metalLimit)
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    if (windows->getWindowState(kCraftWindow))
    {
        // An item still held by the cursor goes back to the list it was picked from before the
        // window closes.
        if (windows->isItemPicked())
            windows->DropItem(windows->mPickFromList, 0);
        // A forged item exists only in craftedItem until it is taken, and the next opening
        // overwrites that member, so it is handed over here.
        if (itemForged == 1)
            takeForgedItem();
        (void)Con::evaluateText("CRS_mat_images.visible = true;");
        windows->ManagedScreenClose(kCraftWindow, true);
        CWindowManager::deleteNumberedControls("CRS_item_", nullptr);
        (void)Con::evaluateText("moveMap.push();");
        return;
    }
    CCharacter* pc = craftPc("CCraftManager::ToggleCraftScreen");
    if (!pc || windows->isInDialogue())
        return;
    // Other managed screens are closed before this one opens, and only once the PC and dialogue
    // checks have passed, so a refused opening leaves them alone.
    windows->closeAllScreens();
    (void)windows->ManagedScreenOpen(kCraftWindow, true);
    windows->mCurrentFilter = 0;
    // Popping moveMap here is paired with the push in the closing branch; a path that did one
    // without the other would leave the map stack unbalanced.
    for (const char* statement : {"moveMap.pop();", "CRS_mat_images.visible = false;", "CRS_btn_forge.active = false;",
                                  "CRS_item_image.bitmap = \"\";"})
        (void)Con::evaluateText(statement);
    // The limit and the skill must be stored before updateGeneralInfo, which prints both.
    maxMetal = metalLimit;
    const CPartySystem* parties = CPartySystem::get();
    // The skill comes from the party's maximum, not from the PC alone, and is 0 without a party
    // system.
    craftSkill = parties ? parties->getPartyMaxSkillLevel(pc->getPartyID(), CraftSkill) : 0;
    craftedItem = CInvItem();
    itemForged = 0;
    fillSchematics();
    updateGeneralInfo();
    updateMaterials(nullptr);
    showCraftHint(false, nullptr);
    setControlText("CRS_hint_hover_desc", String());
    GuiControl* craftedBox = nullptr;
    if (Sim::findObject("CRS_hintbox_crafted", craftedBox) && Sim::lookupObject("CRS_hint_crafted"))
        craftedBox->setVisible(false);
    updateTechniques();
    updateItems(true);
    clearTechniqueChoices("CCraftManager::ToggleCraftScreen");
    if (Sim::lookupObject("CRS_TabSchematics"))
        (void)Con::evaluateText("CRS_TabSchematics.callOnChildren(\"fbRefresh\");");
}

// Rebuilds the whole icon column from the inventory. Each icon's script actions hold an inventory
// index as text, so the column has to be rebuilt after the inventory changes or hints and menus
// would address other entries.
void CCraftManager::updateItems(bool resetScroll)
{
    CCharacter* pc = craftPc("CCraftManager::updateItems");
    if (!pc)
        return;
    // Names restart at CRS_item_0 on each rebuild, so the old icons have to go first. A missing
    // profile or holder then leaves an empty column.
    CWindowManager::deleteNumberedControls("CRS_item_", nullptr);
    GuiControlProfile* profile = workshop::findProfile("return $CRS_items_profile;");
    if (!profile)
    {
        CIO::warning("%s - couldn't find control profile for inventory list.", "CCraftManager::updateItems");
        return;
    }
    GuiControl* holder = nullptr;
    const ItemList* inventory = pc->getInventoryConst();
    if (!Sim::findObject("CRS_scroll_sizeholder", holder) || !inventory)
        return;
    const workshop::ColumnLayout layout(holder->getExtent().x);
    const std::int32_t filter = CWindowManager::currentItemFilter();
    std::int32_t shown = 0;
    for (std::size_t i = 0; i < inventory->size(); ++i)
    {
        const CInvItem& item = (*inventory)[i];
        if (!item.isValid() || !CInvManager::typeMatchesFilter(item, filter))
            continue;
        const bool material = item.getType() == ItemType::Material;
        // Besides passing the filter, an item must have a positive property 15, be a material, or
        // be a schematic not yet learned.
        if (!(item.properties[15] > 0 || material || isUnlearnedSchematic(item)))
            continue;
        // Two counters run here: index is the inventory position used by the actions, shown is the
        // position in the column. If only entries 0 and 3 qualify, entry 3 becomes CRS_item_1 but
        // still calls CRS_hintInventory(3).
        const std::int32_t index = std::int32_t(i);
        fbItemBitmapCtrl* icon =
            workshop::makeListIcon(*profile, *holder, String::format("CRS_item_%d", shown), layout, shown);
        if (!icon)
            continue;
        icon->setBitmap(item.getImagePath(false).c_str());
        icon->mShowWarning = icon->getBitmapTexture() == nullptr;
        workshop::setField(*icon, "dragOn", "0");
        workshop::setField(*icon, "rightClickAction", String::format("apmsStartCraftScreenContextMenu(%d);", index));
        workshop::setField(*icon, "overAction", String::format("CRS_hintInventory(%d);", index));
        // -1 is no valid index, so leaving the icon hides the hover hint.
        workshop::setField(*icon, "outAction", "CRS_hintInventory(-1);");
        // A count of one is left blank, and materials show no count at all.
        icon->setSlotText(fbItemBitmapCtrl::BottomRight,
                          item.count == 1 || material ? "" : String::format("%d", item.count).c_str());
        const float weight = item.getWeight(true);
        // The label is for the whole stack: 0.5 each with a count of 3 reads "1.5 lb". Weightless
        // items get no label.
        icon->setSlotText(fbItemBitmapCtrl::BottomLeft,
                          weight == 0.0f ? "" : String::format("%3.1f lb", double(weight * float(item.count))).c_str());
        icon->fillBadges(item, false);
        // Advanced only for icons really made, so a failed one leaves no gap in the column.
        ++shown;
    }
    workshop::fitColumn(*holder, "CRS_inv_scroll", layout, shown, resetScroll);
}

void CCraftManager::updateGeneralInfo()
{
    // Passes null to keep craftPc quiet, since the warning below replaces its messages.
    CCharacter* pc = craftPc(nullptr);
    if (!pc)
    {
        CIO::warning("%s - PC not found!", "CCraftManager::updateGeneralInfo");
        return;
    }
    if (Sim::lookupObject("CRS_weight"))
        setControlText("CRS_weight",
                       String::format("%3.1f/%3.1f", double(pc->getWeight()), double(pc->getMaxWeight())));
    if (Sim::lookupObject("CRS_skill"))
        setControlText("CRS_skill", String::format("%d", craftSkill));
    // The loss is worked out by a script function: the skill is written into the call and the
    // integer it returns is shown with a percent sign, so 40 reads "40%".
    if (Sim::lookupObject("CRS_mat_loss"))
        setControlText("CRS_mat_loss",
                       String::format("%d%%", workshop::scriptInteger(String::format(
                                                  "return getMaterialLossCoef(%d);", craftSkill))));
    if (Sim::lookupObject("CRS_max_metal_allowed"))
    {
        String text;
        // Both AnyMetal and -1 show the same fixed text; other values are looked up as an index in
        // the "Metal Names" collection. Without a language object the text stays empty.
        if (maxMetal == AnyMetal || maxMetal == -1)
        {
            // Read once: the text stays as the first refresh found it.
            if (!mMetalNoneRead)
            {
                mMetalNoneRead = true;
                mMetalNone = Con::evaluateText("return $craftScreenMetalNone;").getText();
            }
            text = mMetalNone;
        }
        else if (const GameLanguage* language = GameLanguage::get())
            text = language->getCollectionString("Metal Names", maxMetal);
        setControlText("CRS_max_metal_allowed", text);
    }
}

// Replaces the item being crafted and resets what belonged to the previous one. The forged item
// must be handed over before craftedItem is overwritten, and techniques must be gathered before
// the slots are refilled from them.
void CCraftManager::selectSchematics(std::int32_t itemId)
{
    if (itemForged == 1)
        takeForgedItem();
    craftedItem = CInvItem(std::uint32_t(itemId), 1);
    const InvItemInfo* info = craftedItem.getInfo(false);
    if (info && info->colourVariants && craftedItem.getMaterialType() != 1)
        craftedItem.useAnyExistingColor();
    itemForged = 0;
    selectedMaterials.clear();
    refreshItemImage();
    gatherTechniques();
    updateTechniques();
    // updateTechniques keeps slot choices where it can, so those made for the previous schematic
    // are cleared separately.
    clearTechniqueChoices("CCraftManager::selectSchematics");
    showCraftHint(true, &craftedItem);
    (void)Con::evaluateText("CRS_btn_forge.setActive(false); CRS_btn_forge.setVisible(true);"
                            "CRS_btn_decompose.setActive(false); CRS_btn_decompose.setVisible(false);");
    updateMaterials(&craftedItem);
}

void CCraftManager::refreshItemImage()
{
    fbItemBitmapCtrl* image = nullptr;
    if (!Sim::findObject("CRS_item_image", image))
        return;
    // An unset item clears the picture instead of leaving the last one.
    image->setBitmap(craftedItem.isSet() ? craftedItem.getImagePath(true).c_str() : "");
    image->setSlotText(fbItemBitmapCtrl::BottomRight,
                       craftedItem.count >= 2 ? String::format("%d", craftedItem.count).c_str() : "");
    // The picture is fully opaque once forged and about half transparent (128 of 255) while it is
    // only a preview.
    workshop::setField(*image, "bitmapAlpha", itemForged == 1 ? "255" : "128");
}

// Does nothing unless both the box and its text control exist. For a null or unset item the box is
// hidden and its old text left in place.
void CCraftManager::showCraftHint(bool crafted, const CInvItem* item)
{
    GuiControl* box = nullptr;
    const char* text = crafted ? "CRS_hint_crafted" : "CRS_hint_hover";
    if (!Sim::findObject(crafted ? "CRS_hintbox_crafted" : "CRS_hintbox_hover", box) || !Sim::lookupObject(text))
        return;
    const bool shown = item && item->isSet();
    box->setVisible(shown);
    if (shown)
        setControlText(text, item->getDescription(false, true));
}

void CCraftManager::showHoverHint(const CInvItem* item)
{
    showCraftHint(false, item);
    // Unlike the hint text, the description is emptied when there is no item, because this
    // control's visibility is not changed here.
    if (Sim::lookupObject("CRS_hint_hover_desc"))
        setControlText("CRS_hint_hover_desc", item && item->isSet() ? item->getDescriptionText() : String());
}

ConsoleFunction(apmsToggleCraftScreen, void, 1, 2, "([metalName])")
{
    CGC* controller = CGC::get();
    CCraftManager* manager = CCraftManager::get();
    // Blocked input stops the toggle in both directions, closing included.
    if (!manager || (controller && controller->mInputState == CGC::InputBlocked))
        return;
    // Without an argument every metal is allowed. "none" and "nometal", in any letter case, give
    // -1; other names go through the converter, and 0 is used when there is no converter.
    std::int32_t limit = CCraftManager::AnyMetal;
    if (argc == 2)
    {
        const char* name = argv[1].getText();
        if (strcasecmp(name, "none") == 0 || strcasecmp(name, "nometal") == 0)
            limit = -1;
        else if (const CConverter* converter = CConverter::get())
            limit = converter->metalNameToMetalID(name, true);
        else
            limit = 0;
    }
    manager->ToggleCraftScreen(limit);
}

ConsoleFunction(CRS_selectSchematics, void, 2, 2, "(itemId)")
{
    if (CCraftManager* manager = CCraftManager::get())
        manager->selectSchematics(std::int32_t(argv[1].getInt()));
}

ConsoleFunction(CRS_hintInventory, void, 2, 2, "(inventoryIndex)")
{
    CCraftManager* manager = CCraftManager::get();
    CGC* controller = CGC::get();
    auto* pc = dynamic_cast<CCharacter*>(controller ? controller->GetPC(false) : nullptr);
    const ItemList* inventory = pc ? pc->getInventoryConst() : nullptr;
    if (!manager || !inventory)
        return;
    const std::int64_t index = std::int32_t(argv[1].getInt());
    // A negative index or one past the end becomes null, which hides the hint; this is how the -1
    // from an icon's outAction works.
    manager->showHoverHint(index >= 0 && std::uint64_t(index) < inventory->size() ? &(*inventory)[std::size_t(index)]
                                                                                 : nullptr);
}

ConsoleFunction(CRS_hintSchematics, void, 4, 4, "(listName, number, row)")
{
    CCraftManager* manager = CCraftManager::get();
    GuiTextListCtrl* list = nullptr;
    const std::int64_t number = std::int32_t(argv[2].getInt());
    const std::int64_t row = std::int32_t(argv[3].getInt());
    // A negative row returns early and leaves the current hint as it is, unlike a row past the
    // end.
    if (!manager || !Sim::findObject(argv[1].getText(), list) || number < 0 || row < 0)
        return;
    const GuiTextListCtrl::Entry* entry = row < list->rowCount() ? list->row(std::int32_t(row)) : nullptr;
    // A row past the list names no item: the hint hides.
    const CInvItem item = entry ? CInvItem(std::uint32_t(entry->id), 1) : CInvItem();
    manager->showHoverHint(&item);
}
