// The crafting screen's material buttons, forging one or many items, and
// learning a schematic from the inventory.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/progressionTables.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/itemWorkshop.h"
#include "qv/screens/windowManager.h"

namespace
{
// Window number shared by forge, which opens the count popup, and
// CRS_forgeMultiple_countPopupClosed, which closes it. Both have to use the same number, or the
// popup stays open after a count is confirmed.
constexpr std::int32_t kCountPopupWindow = 8;
constexpr std::int32_t kMetalIndex = ItemDatabaseQel::MetalMaterialType;

// Gives null both when there is no controller and when the controlled object is not a CCharacter,
// because dynamic_cast of a null pointer is null as well. Callers need one null check for the two
// cases.
CCharacter* forgePc()
{
    CGC* controller = CGC::get();
    return dynamic_cast<CCharacter*>(controller ? controller->GetPC(false) : nullptr);
}

// Amounts are kept in units (tenths of a pound) so that comparing what is
// held with what is needed does not depend on float sums.
std::int64_t toUnits(float pounds)
{
    // The product is rounded, not cut off: 0.3f times ten is slightly above 3 and another amount
    // may fall slightly below its whole number, yet both land on the intended unit. 2.5 lb becomes
    // 25 units.
    return std::int64_t(std::llround(double(pounds) * 10.0));
}

// Held amounts in units, zeroed by default. Metal is counted twice: in byMaterial under the metal
// index, and in byMetal split by the metal an item is made of. A default-made value therefore
// means that nothing is held.
struct Availability
{
    std::int64_t byMaterial[ItemDatabaseQel::MaterialTypes] = {};
    std::int64_t byMetal[CCraftManager::MetalCount] = {};
};

// Sums the stacks of the whole inventory, so several stacks of one material count together. An
// item's count is already in units and is added as it stands. Without a database or an inventory
// the result is all zeros, which leaves the material buttons unavailable.
Availability heldMaterials(const CCharacter& pc)
{
    Availability held;
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    const ItemList* inventory = pc.getInventoryConst();
    if (!database || !inventory)
        return held;
    for (const CInvItem& item : inventory->mItems)
    {
        if (item.getType() != ItemType::Material || item.count <= 0)
            continue;
        const std::int32_t index = database->getMaterialType(std::int32_t(item.id));
        held.byMaterial[index] += item.count;
        const std::int32_t metal = item.properties[CInvItem::PropMetal];
        // A metal stack whose metal number lies outside the table still counts in byMaterial but
        // is left out of byMetal, which keeps the array index in range.
        if (index == kMetalIndex && metal >= 0 && metal < CCraftManager::MetalCount)
            held.byMetal[metal] += item.count;
    }
    return held;
}

String metalName(std::int32_t metal)
{
    const GameLanguage* language = GameLanguage::get();
    return language ? language->getCollectionString("Metal Names", metal) : String();
}

// Shows one button with its picture, need and stock. Units are turned back into pounds for the
// text: a need of 25 and a stock of 120 read "2.5lb / 12.0lb". The command is set even on an
// inactive button, so setActive is what holds back the click.
void setUpButton(GuiBitmapButtonCtrl& button, GuiBitmapButtonCtrl* picture, bool available, std::int64_t needUnits,
                 std::int64_t heldUnits, const String& reason, const String& tooltip, const String& command)
{
    button.setVisible(true);
    if (picture)
        button.copyBitmapHandles(picture);
    button.setActive(available);
    button.setText(String::format("%2.1flb / %2.1flb", double(needUnits) * 0.1, double(heldUnits) * 0.1).c_str());
    // The reason is set first and the name over it: the name is what shows.
    if (!available)
        button.setDataField(StringTable::get().insert("tooltip"), nullptr, reason.c_str());
    button.setDataField(StringTable::get().insert("tooltip"), nullptr, tooltip.c_str());
    button.setDataField(StringTable::get().insert("hovertime"), nullptr, "1");
    button.setCommand(command.c_str());
}

} // namespace

// Lays out the material buttons for one item. Passing null, as finishForging does, just hides them
// all. Buttons are handed out from 0 upward in slot order: one for a material that is not metal, a
// run of consecutive ones for the metals. The command stored on a button leads back to
// selectMaterial through CRS_selectMaterial.
void CCraftManager::updateMaterials(const CInvItem* item)
{
    // The three texts are read from script variables on the first call and kept, so later changes
    // to those variables do not show here.
    if (!mMaterialTextsRead)
    {
        mMaterialTextsRead = true;
        mMaterialNotEnough = Con::getVariableText("$craftMaterialNotEnough");
        mMaterialLowSkill = Con::getVariableText("$craftMaterialLowSkill");
        mMetalLevelLow = Con::getVariableText("$craftMetalLevelLow");
    }
    // Marks and buttons are hidden before the checks that can return early, so a missing character
    // or item leaves no buttons of the previous item on screen.
    for (std::int32_t n = 0; n < MaterialButtons; ++n)
        for (const char* prefix : {"CRS_sel_bmp", "CRS_btn_mat"})
            if (GuiControl* control = dynamic_cast<GuiControl*>(Sim::lookupObject(String::format("%s%d", prefix, n).c_str())))
                control->setVisible(false);
    CCharacter* pc = forgePc();
    const InvItemInfo* info = item ? item->getInfo(false) : nullptr;
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!pc || !item || !info || !database)
        return;

    // Once an item has been forged the stock is taken as empty, which, with the itemForged tests
    // below, keeps the buttons from being offered until the forged item has been taken.
    const Availability held = itemForged == 0 ? heldMaterials(*pc) : Availability();
    std::int64_t totalMetal = 0;
    for (std::int64_t units : held.byMetal)
        totalMetal += units;
    const ProgressionTables* tables = ProgressionTables::get();

    std::int32_t button = 0;
    std::int32_t toClick = -1;
    bool metalDone = false;
    for (std::int32_t slot = 0; slot < InvItemInfo::MaterialSlots; ++slot)
    {
        const std::int32_t material = item->getMaterialId(slot);
        if (material < 0)
            continue;
        const std::int32_t index = database->getMaterialType(material);
        // The price of forging is what the item would yield when taken apart with a coefficient of
        // 0. neededMaterials passes the same 0, so the amount on the button and the amount taken
        // come from the same kind of sum.
        const std::int64_t need = toUnits(item->getDecomposeAmount(slot, 0.0f));
        if (index != kMetalIndex)
        {
            if (button >= MaterialButtons)
                break;
            // A button or picture that the screen lacks is skipped, but its number is still used
            // up below. Later materials thus keep their places, and the button number in a command
            // still matches the control's name.
            GuiBitmapButtonCtrl* control = nullptr;
            GuiBitmapButtonCtrl* picture = nullptr;
            if (Sim::findObject(String::format("CRS_btn_mat%d", button).c_str(), control) &&
                Sim::findObject(String::format("CRS_mat_bmp%d", index).c_str(), picture))
            {
                const bool enough = itemForged == 0 && held.byMaterial[index] >= need;
                const bool skilled =
                    craftSkill >=
                    workshop::scriptInteger(String::format("return getMatNonMetalCraftLevel(%d);", material));
                const bool available = enough && skilled;
                // A shortage is reported ahead of a lack of skill: the skill text is chosen only
                // when the stock is large enough.
                setUpButton(*control, picture, available, need, held.byMaterial[index],
                            enough ? mMaterialLowSkill : mMaterialNotEnough, CInvItem(std::uint32_t(material), 1).getName(),
                            String::format("CRS_selectMaterial(%d, %d, %d);", index, 0, button));
                if (available)
                    toClick = button;
            }
            ++button;
            continue;
        }
        // One metal slot already offers the full row of metals, so a second metal slot in the same
        // item is passed over with a warning instead of drawing the row again.
        if (metalDone)
        {
            CIO::warning("%s - already filled metal slots, ignoring material.", "CCraftManager::updateMaterials");
            continue;
        }
        metalDone = true;
        // Metal and button advance together, also when a control is missing. If one other material
        // took button 0, metal 0 gets button 1 and metal 1 gets button 2. selectMaterial relies on
        // this even spacing to work back from a button to the start of the row.
        for (std::int32_t metal = 0; metal < MetalCount && button < MaterialButtons; ++metal, ++button)
        {
            GuiBitmapButtonCtrl* control = nullptr;
            GuiBitmapButtonCtrl* picture = nullptr;
            if (!Sim::findObject(String::format("CRS_btn_mat%d", button).c_str(), control) ||
                !Sim::findObject(String::format("CRS_mat_bmp%d%d", kMetalIndex, metal).c_str(), picture))
                continue;
            const bool allowed = metal <= maxMetal;
            // The total is tested as well because a need that rounds to 0 units would otherwise be
            // met by a stock of 0: with no metal at all, 0 >= 0 would pass.
            const bool enough = totalMetal > 0 && held.byMetal[metal] >= need;
            const bool skilled = tables && tables->mCraft.canWorkWithMetal(metal, craftSkill);
            const bool available = itemForged == 0 && allowed && enough && skilled;
            // Reasons are ranked: a metal above maxMetal comes first, then a shortage, then skill.
            // A metal that fails on several counts names just the first of these.
            const String& reason = !allowed ? mMetalLevelLow : !enough ? mMaterialNotEnough : mMaterialLowSkill;
            setUpButton(*control, picture, available, need, held.byMetal[metal], reason, metalName(metal),
                        String::format("CRS_selectMaterial(%d, %d, %d);", kMetalIndex, metal, button));
            if (available)
                toClick = button;
        }
    }
    // The click comes after the loop, when the buttons have their commands. toClick holds the last
    // available button, so if metals 0 and 1 both qualify and metal is the last material, metal 1
    // is picked.
    if (toClick >= 0)
        (void)Con::evaluateFormatted("CRS_btn_mat%d.performClick();", toClick);
}

// Records the choice for one material type, then brings the item, techniques, picture and hint
// into line with it. selectedMaterials keeps at most one entry per type, since a repeated choice
// overwrites the value of the existing entry.
void CCraftManager::selectMaterial(std::int32_t materialIndex, std::int32_t metal, std::int32_t button)
{
    auto show = [](std::int32_t n, bool shown)
    {
        if (auto* mark = dynamic_cast<GuiControl*>(Sim::lookupObject(String::format("CRS_sel_bmp%d", n).c_str())))
            mark->setVisible(shown);
    };
    // The metals' buttons follow the other materials' ones, metal k at
    // button - metal + k: their marks go with the buttons, so that a chosen
    // metal is marked over its own button and another material's mark
    // stays.
    if (materialIndex == kMetalIndex)
        for (std::int32_t i = 0; i < MetalCount; ++i)
            show(button - metal + i, i == metal);
    else
        show(button, true);

    bool metalChanged = false;
    auto chosen = std::find_if(selectedMaterials.begin(), selectedMaterials.end(),
                               [&](const MaterialChoice& choice) { return choice.materialIndex == materialIndex; });
    if (chosen != selectedMaterials.end())
    {
        // Compared before the value is overwritten; afterwards the old metal would be lost and no
        // change could be seen.
        metalChanged = materialIndex == kMetalIndex && chosen->value != metal;
        chosen->value = metal;
    }
    else
    {
        selectedMaterials.push_back({materialIndex, metal});
        metalChanged = materialIndex == kMetalIndex;
        const ItemDatabaseQel* database = ItemDatabaseQel::get();
        // Forging opens up once each filled slot's material type has a choice. Slots of the same
        // type share one choice. The test sits in the branch for new entries because replacing a
        // value cannot make the set more complete.
        bool complete = database != nullptr;
        for (std::int32_t slot = 0; complete && slot < InvItemInfo::MaterialSlots; ++slot)
        {
            const std::int32_t material = craftedItem.getMaterialId(slot);
            if (material < 0)
                continue;
            const std::int32_t index = database->getMaterialType(material);
            complete = std::any_of(selectedMaterials.begin(), selectedMaterials.end(),
                                   [&](const MaterialChoice& choice) { return choice.materialIndex == index; });
        }
        if (complete)
            (void)Con::evaluateText("CRS_btn_forge.active = true;");
    }
    // The metal has to be in craftedItem before gatherTechniques runs, since that method reads it
    // from there to find the technique levels. updateTechniques then uses those levels, so the
    // three steps depend on this order.
    if (metalChanged)
        craftedItem.properties[CInvItem::PropMetal] = metal;
    // A better metal can raise the technique levels within reach.
    gatherTechniques();
    updateTechniques();
    refreshItemImage();
    showCraftHint(true, &craftedItem);
}

// Lists what one item costs, whatever count craftedItem holds. Metal entries get the chosen metal
// written into them, so that the exact counts and removals made with this list concern that metal.
// With no metal chosen they keep the property they came with.
std::vector<CInvItem> CCraftManager::neededMaterials() const
{
    CInvItem one = craftedItem;
    one.count = 1;
    std::vector<CInvItem> needed = one.getDecomposeMaterials(0.0f);
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    for (CInvItem& material : needed)
    {
        if (!database || database->getMaterialType(std::int32_t(material.id)) != kMetalIndex)
            continue;
        for (const MaterialChoice& choice : selectedMaterials)
            if (choice.materialIndex == kMetalIndex)
                material.properties[CInvItem::PropMetal] = choice.value;
    }
    return needed;
}

// The scarcest material sets the limit, by whole-number division. With 45 units held of a material
// that costs 10 and 23 held of another that costs 10, the results are 4 and 2, so 2 items can be
// made. A material with a count of 0 or less gives 0.
std::int32_t CCraftManager::forgeableCount() const
{
    const CCharacter* pc = forgePc();
    if (!pc || craftedItem.isEmpty())
        return 0;
    const std::vector<CInvItem> needed = neededMaterials();
    if (needed.empty())
        return 0;
    std::int32_t count = std::numeric_limits<std::int32_t>::max();
    for (const CInvItem& material : needed)
        count = std::min(count, material.count > 0 ? pc->getItemCountExact(material) / material.count : 0);
    return count;
}

// Works in two passes. The first checks each entry and scales it to the full count, the second
// removes. A shortage in the last entry therefore returns false with nothing yet taken from the
// character.
bool CCraftManager::takeMaterials(CCharacter& pc, std::int32_t count)
{
    std::vector<CInvItem> needed = neededMaterials();
    if (needed.empty())
        return false;
    for (CInvItem& material : needed)
    {
        // Multiplied in 64 bits because the product can pass the 32-bit range: 50 units for
        // 100000000 items is 5000000000, which is refused here instead of wrapping to a small or
        // negative amount.
        const std::int64_t units = std::int64_t(material.count) * count;
        if (units <= 0 || units > std::numeric_limits<std::int32_t>::max() || pc.getItemCountExact(material) < units)
            return false;
        material.count = std::int32_t(units);
    }
    for (const CInvItem& material : needed)
        pc.removeInvItem(material);
    return true;
}

// Expects the materials to have been taken. The result stays in craftedItem and reaches the
// inventory in takeForgedItem. Setting itemForged to 1 makes forge and forgeMultiple refuse until
// then, and it is set before the refreshes so that they see the new state.
void CCraftManager::finishForging(std::int32_t count)
{
    craftedItem.count = count;
    itemForged = 1;
    refreshItemImage();
    updateMaterials(nullptr);
    updateItems(false);
    (void)Con::evaluateText("CRS_btn_forge.active = false;");
}

// With materials for exactly one item it forges at once, for more it asks for a count, and for
// none it does nothing. The popup's closing command comes back through
// CRS_forgeMultiple_countPopupClosed to forgeMultiple.
void CCraftManager::forge()
{
    CCharacter* pc = forgePc();
    if (!pc || itemForged == 1 || craftedItem.isEmpty())
        return;
    const std::int32_t count = forgeableCount();
    if (count == 1)
    {
        if (takeMaterials(*pc, 1))
            finishForging(1);
        return;
    }
    if (count < 2)
        return;
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    (void)windows->ManagedScreenOpen(kCountPopupWindow, false);
    windows->ItemSplitPopupOpen({1, count}, 1, true, 0.0f, "CRS_forgeMultiple_countPopupClosed();", 0);
}

void CCraftManager::forgeMultiple(std::int32_t count)
{
    CCharacter* pc = forgePc();
    // The count arrives from the popup by way of script, and time has passed since the range was
    // offered, so it is measured again against the present stock.
    if (!pc || itemForged == 1 || count < 1 || count > forgeableCount())
        return;
    if (takeMaterials(*pc, count))
        finishForging(count);
}

// Hands over a forged item and resets the workbench. It also serves to drop an unforged design:
// then nothing is added and craftedItem is simply emptied. The item must be added before the reset
// wipes it.
void CCraftManager::takeForgedItem()
{
    if (CCharacter* pc = forgePc(); pc && craftedItem.isSet() && itemForged == 1)
        pc->addInvItem(craftedItem);
    itemForged = 0;
    craftedItem = CInvItem();
    refreshItemImage();
    GuiControl* box = nullptr;
    if (Sim::findObject("CRS_hintbox_crafted", box) && Sim::lookupObject("CRS_hint_crafted"))
        box->setVisible(false);
    updateGeneralInfo();
    updateItems(true);
}

// The two numbers are the least and greatest argument count, with the function's own name as
// argv[0]. Four therefore means three arguments, read from argv[1] on.
ConsoleFunction(CRS_selectMaterial, void, 4, 4, "(materialIndex, metal, button)")
{
    if (CCraftManager* manager = CCraftManager::get())
        manager->selectMaterial(std::int32_t(argv[1].getInt()), std::int32_t(argv[2].getInt()),
                                std::int32_t(argv[3].getInt()));
}

ConsoleFunction(CRS_forge, void, 1, 1, "()")
{
    if (CCraftManager* manager = CCraftManager::get())
        manager->forge();
}

ConsoleFunction(CRS_forgeMultiple_countPopupClosed, void, 1, 1, "()")
{
    CWindowManager* windows = CWindowManager::get();
    CCraftManager* manager = CCraftManager::get();
    if (!windows || !manager)
        return;
    windows->ManagedScreenClose(kCountPopupWindow, false);
    const double value = std::atof(Con::evaluateText("return CP_slider.getValue();").getText());
    // Counts beyond any stack are refused by the forge itself.
    const double bounded = std::clamp(std::round(value), -1.0, 2147483647.0);
    manager->forgeMultiple(std::int32_t(bounded));
}

// The menu entry carries the inventory position inside its command string, not the item itself.
// The inventory may have changed by the time the entry is clicked, so apmsCraftScreenAddSchematic
// looks the item up and tests it afresh.
void CCraftManager::CraftScreenStartContextMenu(std::int32_t inventoryIndex)
{
    CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    CCharacter* pc = forgePc();
    if (!pc || !controller || !windows)
    {
        CIO::warning("%s - PC not found.", "CCraftManager::CraftScreenStartContextMenu");
        return;
    }
    const ItemList* inventory = pc->getInventoryConst();
    if (!inventory || inventoryIndex < 0 || std::size_t(inventoryIndex) >= inventory->size())
        return;
    const CInvItem& item = (*inventory)[std::size_t(inventoryIndex)];
    const InvItemInfo* info = item.isSet() ? item.getInfo(false) : nullptr;
    if (!info)
        return;
    // Only a schematic the party does not know yet has anything to offer;
    // the menu's controls are checked first, so a broken menu is reported
    // whatever the item.
    std::vector<CWindowManager::LootMenuEntry> entries;
    if (info->isSchematic && !controller->hasKnownSchematic(std::int32_t(item.id)))
        entries.push_back({Con::getVariableText("$inv_usage_string_add_schematic"),
                           String::format("apmsCraftScreenAddSchematic(%d);", inventoryIndex)});
    windows->openCentredMenu(entries, "CCraftManager::CraftScreenStartContextMenu", false);
}

ConsoleFunction(apmsStartCraftScreenContextMenu, void, 2, 2, "(inventoryIndex)")
{
    if (CCraftManager* manager = CCraftManager::get())
        manager->CraftScreenStartContextMenu(std::int32_t(argv[1].getInt()));
}

ConsoleFunction(apmsCraftScreenContextMenuClose, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeRightclickMenu();
}

ConsoleFunction(apmsCraftScreenAddSchematic, void, 2, 2, "(inventoryIndex)")
{
    CCraftManager* manager = CCraftManager::get();
    CGC* controller = CGC::get();
    auto* pc = dynamic_cast<CCharacter*>(controller ? controller->GetPC(true) : nullptr);
    if (!manager || !controller || !pc)
    {
        CIO::warning("%s - unable to find PC.", "capmsCraftScreenAddSchematic");
        return;
    }
    const ItemList* inventory = pc->getInventoryConst();
    // The sign is tested before the cast to unsigned, in which a negative position would turn into
    // a huge one. A missing inventory or a position past its end gives a null item, and so the
    // warning below.
    const std::int64_t index = std::int32_t(argv[1].getInt());
    const CInvItem* item = inventory && index >= 0 && std::uint64_t(index) < inventory->size()
                               ? &(*inventory)[std::size_t(index)]
                               : nullptr;
    const InvItemInfo* info = item && item->isSet() ? item->getInfo(false) : nullptr;
    // Only a schematic item teaches anything.
    if (!info || !info->isSchematic)
    {
        CIO::warning("%s - can't find item.", "capmsCraftScreenAddSchematic");
        return;
    }
    // The schematic is recorded before the two refreshes, so that they run with it already known.
    controller->addKnownSchematic(std::int32_t(item->id));
    manager->updateItems(false);
    manager->fillSchematics();
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeRightclickMenu();
}
