// The repair screen: every damaged armour, helmet and shield the party
// carries or wears, the materials the chosen pieces need against what the
// party holds, and the repair itself.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/strings/stringTable.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/windowManager.h"

namespace
{
// Rows are looked up by number, so the screen is expected to have RD_mat_img0 to RD_mat_img7 and
// RD_cost_mat0 to RD_cost_mat7.
constexpr std::int32_t kMaterialRows = 8;
constexpr char kCovered = 1;
constexpr char kShort = 7;

// The damage test is what takes a piece off the list after a repair, since mending sets that
// property to 0.
bool isRepairable(const CInvItem& item)
{
    const std::int32_t type = item.getType();
    return (type == ItemType::Armour || type == ItemType::Helmet || type == ItemType::Shield) &&
           item.properties[CInvItem::PropDamageTaken] >= 1;
}

// The member's item at an extended index, without the lookup's warning:
// a stale index is reported by the callers in their own words.
CInvItem* pieceAt(CCharacter& member, std::int32_t extIndex)
{
    // Negative indices mean equipment, coded with ~ so that slot 0 differs from inventory entry 0:
    // -1 is slot 0 and -3 is slot 2.
    if (extIndex < 0)
    {
        const std::size_t slot = std::size_t(~extIndex);
        return slot < member.getEquipment().size() ? &member.getEquipment()[slot] : nullptr;
    }
    ItemList* inventory = member.getInventoryInUse();
    return inventory && std::size_t(extIndex) < inventory->size() ? &(*inventory)[std::size_t(extIndex)] : nullptr;
}

// Picks store an id and look the member up on each use, so one who is no longer alive gives null
// and the pick is skipped.
CCharacter* partyMember(std::int32_t characterId)
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getCharacter(characterId, CCharacterCommon::Alive))
                      : nullptr;
}

CCharacter* repairingPc(const char* where)
{
    CGC* controller = CGC::get();
    auto* pc = controller ? dynamic_cast<CCharacter*>(controller->GetPC(true)) : nullptr;
    if (!pc)
        CIO::warning("%s - myPC is not found.", where);
    return pc;
}

// The weight in pounds the damage took off the item, by the designers'
// coefficient; a formula answering nothing or nonsense mends nothing
// rather than asking for material.
double repairLostWeight(const CInvItem& item)
{
    const InvItemInfo* info = item.getInfo(false);
    if (!info)
        return 0.0;
    const double coefficient =
        std::atof(Con::evaluateFormatted("return getArmourReductionCoef(%d, %d);", item.getDamageReduction(true),
                                         item.getDamageReduction(false))
                      .getText());
    // atof gives 0 for text without a number, so that case ends here together with negative and
    // non-finite results.
    if (!std::isfinite(coefficient) || coefficient <= 0.0)
        return 0.0;
    const double weight = double(info->weight);
    // The result is the coefficient times the weight, held between 0 and the weight. For 20 lb, a
    // coefficient of 0.25 gives 5 and one of 1.5 gives 20.
    return std::max(0.0, weight - std::max(0.0, weight - coefficient * weight));
}

// The material row's picture control, reported when the screen lacks it.
GuiControl* materialImage(std::int32_t row)
{
    const std::string name = "RD_mat_img" + std::to_string(row);
    GuiControl* image = nullptr;
    if (!Sim::findObject(name.c_str(), image))
        CIO::warning("%s - ctrl [%s] is not found.", "CWindowManager::RepairScreenRefreshHints", name.c_str());
    return image;
}

String scriptText(const char* expression)
{
    return String(Con::evaluateText(expression).getText());
}

// The material's display name: the metal's for the metal material.
String materialName(const CInvItem& material)
{
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    // repairMaterials gives all metals the same material id and keeps the kind in PropMetal, so
    // the id alone could not name the metal.
    if (database && database->getMaterialType(std::int32_t(material.id)) == ItemDatabaseQel::MetalMaterialType)
    {
        GameLanguage* language = GameLanguage::get();
        return language ? language->getCollectionString(String("Metal Names"),
                                                        material.properties[CInvItem::PropMetal])
                        : String();
    }
    return material.getName();
}
} // namespace

// Splits the lost weight over the item's materials by their percent shares. Counts are in tenths
// of a pound: 5 lb lost at a share of 60 is 3.0 lb, a count of 30. Without an info record or the
// database the list is empty, which means no cost.
std::vector<CInvItem> CWindowManager::repairMaterials(const CInvItem& item)
{
    std::vector<CInvItem> materials;
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!item.getInfo(false) || !database)
        return materials;
    const double lost = repairLostWeight(item);
    for (std::int32_t slot = 0; slot < InvItemInfo::MaterialSlots; ++slot)
    {
        const std::int32_t materialId = item.getMaterialId(slot);
        // A negative id marks a slot without material.
        if (materialId < 0)
            continue;
        const std::int32_t type = database->getMaterialType(materialId);
        const double tenths =
            std::round(double(item.getMaterialShare(slot)) / 100.0 * lost / 0.1);
        // The piece takes the id that stands for the material's type, so different materials of
        // one type add up in repairTotals. A need under 0.05 lb rounds to 0 and is still listed.
        // The clamp keeps the cast to a 32-bit count in range.
        CInvItem piece(std::uint32_t(database->getMaterialId(type)),
                       std::int32_t(std::clamp(tenths, 0.0, 2147483647.0)));
        // Keeps different metals apart in the totals, as sameItem compares the properties too.
        if (type == ItemDatabaseQel::MetalMaterialType)
            piece.properties[CInvItem::PropMetal] = item.properties[CInvItem::PropMetal];
        materials.push_back(piece);
    }
    return materials;
}

// Adds up what the picked pieces need, with one entry per material. The hints and the repair both
// use it, so the cost shown and the cost taken follow the same rules.
std::vector<CInvItem> CWindowManager::repairTotals() const
{
    std::vector<CInvItem> totals;
    for (const RepairPick& pick : mRepairSelection)
    {
        CCharacter* member = partyMember(pick.characterId);
        const CInvItem* item = member ? pieceAt(*member, pick.extIndex) : nullptr;
        if (!item || !item->isValid())
        {
            // An equipment slot that has become empty is passed over silently, while other bad
            // picks are reported. In both cases the pick adds no cost.
            if (!(item && pick.extIndex < 0 && item->isEmpty()))
                CIO::warning("%s - invalid item.", "CWindowManager::RepairScreenRefreshHints");
            continue;
        }
        for (const CInvItem& material : repairMaterials(*item))
        {
            // Equal materials are summed in 64 bits and held at 2147483647, so a huge need cannot
            // wrap round to a small or negative one.
            auto same = std::find_if(totals.begin(), totals.end(),
                                     [&](const CInvItem& entry) { return entry.sameItem(material); });
            if (same == totals.end())
                totals.push_back(material);
            else
                same->count = std::int32_t(std::min<std::int64_t>(std::int64_t(same->count) + material.count,
                                                                  2147483647));
        }
    }
    return totals;
}

void CWindowManager::RepairScreenOpen()
{
    if (getWindowState(WindowTable::RepairDlg))
        return;
    (void)Con::evaluateText("RD_repair_mat.setVisible(true);");
    (void)ManagedScreenOpen(WindowTable::RepairDlg, false);
    // RepairScreenRefreshItems returns before its own hint refresh when nothing is damaged, so
    // this call sets the material rows in that case too.
    RepairScreenRefreshHints();
    RepairScreenRefreshItems();
}

void CWindowManager::RepairScreenClose()
{
    // Runs even when the dialog is not open, so no numbered icon is left behind.
    deleteNumberedControls("RD_item_", nullptr);
    if (!getWindowState(WindowTable::RepairDlg))
        return;
    ManagedScreenClose(WindowTable::RepairDlg, true);
    updateInterface(false, false);
    // Mended items change what the crafting screen lists.
    if (CCraftManager* craft = CCraftManager::get(); craft && getWindowState(WindowTable::CraftScreen))
        craft->updateItems(false);
}

// Rebuilds the icon list and drops the picks, because they hold list positions that may no longer
// fit. Each icon carries an index into mRepairMembers, so that vector and the icons must be built
// in the same pass.
void CWindowManager::RepairScreenRefreshItems()
{
    CGC* controller = CGC::get();
    auto* controlled = controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!controlled)
    {
        CIO::warning("%s - myPC is not found.", "CWindowManager::RepairScreenRefreshItems");
        return;
    }
    mRepairSelection.clear();
    mRepairMembers.clear();
    deleteNumberedControls("RD_item_", nullptr);
    GuiControlProfile* profile = nullptr;
    const String profileName = scriptText("return $IS_items_profile;");
    if (profileName.isEmpty() || !Sim::findObject(profileName.c_str(), profile))
    {
        CIO::warning("%s - couldn't find control profile for inventory list.",
                     "CWindowManager::RepairScreenRefreshItems");
        return;
    }
    // These three texts are read once and kept, so later changes to the script globals do not show
    // here.
    if (!mRepairTextsRead)
    {
        mRepairEquippedText = scriptText("return $apmsEquippedTxt;");
        mRepairInventoryText = scriptText("return $apmsInventoryTxt;");
        mRepairNoItemsText = scriptText("return $repairScreenNoItemsMsg;");
        mRepairTextsRead = true;
    }
    const String required = scriptText("return $repairScreen_MatRequired;");
    GuiControl* holder = nullptr;
    (void)Sim::findObject("RD_inv_scroll_sizeholder", holder);
    const std::int32_t width = holder ? holder->getExtent().x : 0;
    // A width of 350 gives margin 10 and icons of 330 by 141. Three rows then start at 10, 151 and
    // 292, and the holder becomes 3 * 141 + 20 = 443 high.
    const std::int32_t margin = std::int32_t(float(width) * 0.03f);
    const std::int32_t iconWidth = width - 2 * margin;
    const std::int32_t iconHeight = std::int32_t(float(iconWidth) * 0.43f);
    std::int32_t shown = 0;

    // The shown counter gives both the icon's name and its row. It grows only after an icon was
    // registered, so neither has gaps.
    const auto addIcon = [&](std::int32_t memberIndex, const CCharacter& member, const CInvItem& item,
                             std::int32_t extIndex)
    {
        auto* icon = new fbItemBitmapCtrl;
        icon->assignProfile(profile);
        const std::string name = "RD_item_" + std::to_string(shown);
        if (!icon->addToSim(name.c_str()))
        {
            delete icon;
            return;
        }
        // A click hands these three values to RepairScreenSelectItem, which uses the name to find
        // this icon again and mark it.
        icon->setDataField(StringTable::get().insert("clickAction"), nullptr,
                           String::format("apmsRepairSelectItem(%d, \"%s\", %d);", memberIndex, name.c_str(),
                                          extIndex)
                               .c_str());
        if (holder)
            holder->addObject(icon);
        icon->resize(Point2I(margin, margin + shown * iconHeight), Point2I(iconWidth, iconHeight));
        icon->setBitmap(item.getImagePath(false).c_str());
        icon->mShowWarning = false;
        icon->fillBadges(item, false);
        icon->setSlotText(
            fbItemBitmapCtrl::BottomLeft,
            String::format("%s %3.1f lb", required.c_str(), repairLostWeight(item)).c_str());
        // Worn pieces show who wears them. Inventory pieces carry no name, because the inventory
        // belongs to the whole party.
        const String where = extIndex < 0
                                 ? String::format("%s %s", member.getName(), mRepairEquippedText.c_str())
                                 : mRepairInventoryText;
        icon->setSlotText(fbItemBitmapCtrl::TopLeft, where.c_str());
        ++shown;
    };

    // Without a party system only the controlled character is searched.
    CPartySystem* parties = CPartySystem::get();
    const std::vector<CCharacterCommon*> party =
        parties ? parties->getPartyMembers(controlled->getPartyID(), CCharacterCommon::Alive, false)
                : std::vector<CCharacterCommon*>{controlled};
    for (std::size_t index = 0; index < party.size(); ++index)
    {
        auto* member = dynamic_cast<CCharacter*>(party[index]);
        // Every place in the party gets an entry, with -1 where there is no character, so the
        // index stays right for the members after it.
        mRepairMembers.push_back(party[index] ? party[index]->getID() : -1);
        if (!member)
            continue;
        const std::int32_t memberIndex = std::int32_t(index);
        // The party shares one inventory, so it is walked for the PC only; walking it for each
        // member would list the same pieces again.
        if (member->isPC())
        {
            const ItemList& inventory = *member->getInventoryConst();
            for (std::size_t i = 0; i < inventory.size(); ++i)
            {
                if (!inventory[i].isValid())
                {
                    CIO::warning("%s - invalid item.", "CWindowManager::RepairScreenRefreshItems");
                    continue;
                }
                if (isRepairable(inventory[i]))
                    addIcon(memberIndex, *member, inventory[i], std::int32_t(i));
            }
        }
        // At most the first ten slots are searched. A slot without a valid item is skipped without
        // a warning, unlike an inventory entry.
        for (std::size_t slot = 0; slot < member->getEquipment().size() && slot < 10; ++slot)
        {
            const CInvItem& item = member->getEquipment()[slot];
            if (item.isValid() && isRepairable(item))
                addIcon(memberIndex, *member, item, ~std::int32_t(slot));
        }
    }
    // The message is quoted as a script string, so quotes inside it cannot break the command. Its
    // OK button closes the screen.
    if (shown == 0)
    {
        (void)Con::evaluateFormatted("MessageBoxOK(\"\", %s, \"apmsRepairScreenClose();\");",
                                     Con::quoteScriptString(mRepairNoItemsText.c_str()).c_str());
        return;
    }
    if (holder)
        holder->resize(holder->getPosition(), Point2I(width, shown * iconHeight + 2 * margin));
    GuiScrollCtrl* scroll = nullptr;
    if (Sim::findObject("RD_inv_scroll", scroll))
    {
        scroll->computeSizes();
        scroll->setScrollPosition(0, 0);
    }
    RepairScreenRefreshHints();
}

// A click toggles the piece: the first one picks it and the next one drops it. The pick stores the
// character's id rather than the place in the party. The selection and the costs change even when
// the icon is not found.
void CWindowManager::RepairScreenSelectItem(std::int32_t memberIndex, const char* control, std::int32_t extIndex)
{
    if (memberIndex < 0 || std::size_t(memberIndex) >= mRepairMembers.size())
        return;
    const RepairPick pick{mRepairMembers[std::size_t(memberIndex)], extIndex};
    auto found = std::find(mRepairSelection.begin(), mRepairSelection.end(), pick);
    const bool selected = found == mRepairSelection.end();
    if (selected)
        mRepairSelection.push_back(pick);
    else
        mRepairSelection.erase(found);
    fbItemBitmapCtrl* icon = nullptr;
    if (control && Sim::findObject(control, icon))
        icon->mSelected = selected;
    RepairScreenRefreshHints();
}

// Shows needed against held weight for the current picks and sets whether the repair button works.
// It changes no items, so it can run after every click.
void CWindowManager::RepairScreenRefreshHints()
{
    CCharacter* pc = repairingPc("CWindowManager::RepairScreenRefreshHints");
    if (!pc)
        return;
    const std::vector<CInvItem> totals = repairTotals();
    const ItemList* inventory = pc->getInventoryConst();
    // Turns false at the first shortage and stays so. With nothing picked there are no totals and
    // it remains true, which is why the button's call also tests the selection.
    bool covered = true;
    for (std::size_t row = 0; row < totals.size(); ++row)
    {
        const CInvItem& material = totals[row];
        // Held material is counted in the same tenths of a pound as the need: 25 held against 30
        // needed means 2.5 lb against 3.0 lb, which is not enough.
        const std::int32_t have = inventory ? inventory->getItemCount(material) : 0;
        covered = covered && have >= material.count;
        if (row >= std::size_t(kMaterialRows))
            continue;
        GuiControl* image = materialImage(std::int32_t(row));
        if (!image)
            continue;
        image->setVisible(true);
        // The lookup accepts any GuiControl, so the picture is set only if the control really is a
        // bitmap control.
        if (auto* bitmap = dynamic_cast<GuiBitmapCtrl*>(image))
            bitmap->setBitmap(material.getImagePath(false).c_str());
        image->setDataField(StringTable::get().insert("tooltip"), nullptr, materialName(material).c_str());
        image->setDataField(StringTable::get().insert("hovertime"), nullptr, "1");
        const String text = String::format("%c%3.1f lb%c / %3.1f lb", covered ? kCovered : kShort,
                                           double(material.count) * 0.1, kCovered, double(have) * 0.1);
        (void)Con::evaluateFormatted("RD_cost_mat%d.setVisible(1); RD_cost_mat%d.setText(%s);", std::int32_t(row),
                                     std::int32_t(row), Con::quoteScriptString(text.c_str()).c_str());
    }
    // Hides the rows this selection does not use, which may still show an earlier one. With three
    // materials these are rows 3 to 7.
    for (std::int32_t row = std::int32_t(std::min<std::size_t>(totals.size(), kMaterialRows)); row < kMaterialRows;
         ++row)
    {
        GuiControl* image = materialImage(row);
        if (!image)
            continue;
        image->setVisible(false);
        (void)Con::evaluateFormatted("RD_cost_mat%d.setVisible(0);", row);
    }
    // Every material counts, also those past the shown rows.
    (void)Con::evaluateFormatted("RD_repairBtn.setActive(%d);", covered && !mRepairSelection.empty() ? 1 : 0);
}

// Checks the stock itself instead of relying on the button's state. The order is totals, check,
// mending, payment, refresh.
void CWindowManager::RepairScreenDoRepair()
{
    CCharacter* pc = repairingPc("CWindowManager::RepairScreenDoRepair");
    if (!pc)
        return;
    ItemList* inventory = pc->getInventoryInUse();
    if (!inventory)
    {
        CIO::warning("%s - party inventory not found.", "CWindowManager::RepairScreenDoRepair");
        return;
    }
    // All or nothing: a party short of any material mends no piece and
    // loses nothing.
    const std::vector<CInvItem> totals = repairTotals();
    // The same totals serve the check and the payment. They are taken before any damage is
    // cleared, so both work with the same amounts.
    for (const CInvItem& material : totals)
        if (material.count > 0 && inventory->getItemCount(material) < material.count)
        {
            CIO::warning("%s - required material is not found.", "CWindowManager::RepairScreenDoRepair");
            return;
        }
    // Mending comes before payment because picks are positions in the same inventory. Removing a
    // used-up stack first could shift them onto other pieces.
    for (const RepairPick& pick : mRepairSelection)
    {
        CCharacter* member = partyMember(pick.characterId);
        CInvItem* item = member ? pieceAt(*member, pick.extIndex) : nullptr;
        // repairTotals left such a pick out as well, so nothing is charged for it.
        if (!item || !item->isValid())
        {
            CIO::warning("%s - incorrect item.", "CWindowManager::RepairScreenDoRepair");
            continue;
        }
        item->properties[CInvItem::PropDamageTaken] = 0;
    }
    // A need that was rounded to 0 has nothing to remove.
    for (const CInvItem& material : totals)
        if (material.count > 0)
            inventory->removeInvItem(material);
    // The payment may have moved entries in the inventory, so the list is built anew. This also
    // clears the picks and leaves out the mended pieces.
    RepairScreenRefreshItems();
    combatQueueUpdateStatusIcons(*pc);
}

ConsoleFunction(apmsRepairScreenOpen, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->RepairScreenOpen();
}

ConsoleFunction(apmsRepairScreenClose, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->RepairScreenClose();
}

// The argument count of 4 includes the function's name in argv[0], so the values start at argv[1].
// They come from the clickAction that RepairScreenRefreshItems writes on each icon.
ConsoleFunction(apmsRepairSelectItem, void, 4, 4, "(memberIndex, control, extIndex)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->RepairScreenSelectItem(std::int32_t(argv[1].getInt()), argv[2].getText(),
                                        std::int32_t(argv[3].getInt()));
}

ConsoleFunction(apmsRepairScreenDoRepair, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->RepairScreenDoRepair();
}
