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

namespace
{
constexpr std::int32_t kCraftWindow = 4;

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

void setControlText(const char* control, const String& text)
{
    (void)Con::evaluateFormatted("%s.setText(%s);", control, Con::quoteScriptString(text.c_str()).c_str());
}

bool isUnlearnedSchematic(const CInvItem& item)
{
    const InvItemInfo* info = item.getInfo(false);
    const CGC* controller = CGC::get();
    return info && info->isSchematic && controller && !controller->hasKnownSchematic(std::int32_t(item.id));
}
} // namespace

void CCraftManager::ToggleCraftScreen(std::int32_t metalLimit)
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    if (windows->getWindowState(kCraftWindow))
    {
        windows->mPickedItem = CInvItem();
        if (itemForged == 1)
            takeForgedItem();
        (void)Con::evaluateText("CRS_mat_images.visible = true;");
        windows->ManagedScreenClose(kCraftWindow, true);
        workshop::deleteNumberedControls("CRS_item_");
        (void)Con::evaluateText("moveMap.push();");
        return;
    }
    CCharacter* pc = craftPc("CCraftManager::ToggleCraftScreen");
    if (!pc || windows->isInDialogue())
        return;
    windows->closeAllScreens();
    (void)windows->ManagedScreenOpen(kCraftWindow, true);
    windows->mCurrentFilter = 0;
    for (const char* statement : {"moveMap.pop();", "CRS_mat_images.visible = false;", "CRS_btn_forge.active = false;",
                                  "CRS_item_image.bitmap = \"\";"})
        (void)Con::evaluateText(statement);
    maxMetal = metalLimit;
    const CPartySystem* parties = CPartySystem::get();
    craftSkill = parties ? parties->getPartyMaxSkillLevel(pc->getPartyID(), CraftSkill) : 0;
    craftedItem = CInvItem();
    itemForged = 0;
    updateGeneralInfo();
    updateMaterials(nullptr);
    showCraftHint(false, nullptr);
    setControlText("CRS_hint_hover_desc", String());
    GuiControl* craftedBox = nullptr;
    if (Sim::findObject("CRS_hintbox_crafted", craftedBox) && Sim::lookupObject("CRS_hint_crafted"))
        craftedBox->setVisible(false);
    updateItems(true);
}

void CCraftManager::updateItems(bool resetScroll)
{
    CCharacter* pc = craftPc("CCraftManager::updateItems");
    if (!pc)
        return;
    workshop::deleteNumberedControls("CRS_item_");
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
        if (!(item.properties[15] > 0 || material || isUnlearnedSchematic(item)))
            continue;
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
        workshop::setField(*icon, "outAction", "CRS_hintInventory(-1);");
        icon->setSlotText(fbItemBitmapCtrl::BottomRight,
                          item.count == 1 || material ? "" : String::format("%d", item.count).c_str());
        const float weight = item.getWeight(true);
        icon->setSlotText(fbItemBitmapCtrl::BottomLeft,
                          weight == 0.0f ? "" : String::format("%3.1f lb", double(weight * float(item.count))).c_str());
        icon->fillBadges(item, false);
        ++shown;
    }
    workshop::fitColumn(*holder, "CRS_inv_scroll", layout, shown, resetScroll);
}

void CCraftManager::updateGeneralInfo()
{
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
    if (Sim::lookupObject("CRS_mat_loss"))
        setControlText("CRS_mat_loss",
                       String::format("%d%%", std::atoi(Con::evaluateFormatted("return getMaterialLossCoef(%d);",
                                                                          craftSkill)
                                                        .getText())));
    if (Sim::lookupObject("CRS_max_metal_allowed"))
    {
        String text;
        if (maxMetal == AnyMetal || maxMetal == -1)
            text = Con::evaluateText("return $craftScreenMetalNone;").getText();
        else if (const GameLanguage* language = GameLanguage::get())
            text = language->getCollectionString("Metal Names", maxMetal);
        setControlText("CRS_max_metal_allowed", text);
    }
}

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
    image->setBitmap(craftedItem.isSet() ? craftedItem.getImagePath(true).c_str() : "");
    image->setSlotText(fbItemBitmapCtrl::BottomRight,
                       craftedItem.count >= 2 ? String::format("%d", craftedItem.count).c_str() : "");
    workshop::setField(*image, "bitmapAlpha", itemForged == 1 ? "255" : "128");
}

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
    if (Sim::lookupObject("CRS_hint_hover_desc"))
        setControlText("CRS_hint_hover_desc", item && item->isSet() ? item->getDescriptionText() : String());
}

ConsoleFunction(apmsToggleCraftScreen, void, 1, 2, "([metalName])")
{
    CGC* controller = CGC::get();
    CCraftManager* manager = CCraftManager::get();
    if (!manager || (controller && controller->mInputState == CGC::InputBlocked))
        return;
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
    const std::int64_t index = argv[1].getInt();
    manager->showHoverHint(index >= 0 && std::uint64_t(index) < inventory->size() ? &(*inventory)[std::size_t(index)]
                                                                                 : nullptr);
}
