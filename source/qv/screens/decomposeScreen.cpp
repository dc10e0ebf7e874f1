// The decompose screen: marking party items and quantities, the summed
// yield of materials, and turning the marked items into materials.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/itemWorkshop.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Limits the display, not the work: materials beyond the eleventh kind are missing from the
// preview, while DecomposeScreenDoDecompose still hands them out.
constexpr std::int32_t kMaterialRows = 11;
// The last property of an item serves as a temporary mark that ties it to its entry in
// mDecomposeSelection. 0 means unmarked. The mark lives in the real item, so DecomposeScreenClose
// has to wipe it.
constexpr std::size_t kMark = CInvItem::PropertyCount - 1;

struct DecomposeTexts
{
    bool read = false;
    String inventory;
    String equipped;
    String noItems;
};
// Reads the three texts on first use and keeps them for the life of the program. The returned
// reference stays valid, as the object is static.
DecomposeTexts& decomposeTexts()
{
    static DecomposeTexts texts;
    if (!texts.read)
    {
        texts.read = true;
        texts.inventory = Con::getVariableText("$apmsInventoryTxt");
        texts.equipped = Con::getVariableText("$apmsEquippedTxt");
        texts.noItems = Con::getVariableText("$decomposeScreenNoItemsMsg");
    }
    return texts;
}

// Passing a null name asks for the character quietly: the warning is logged only when there is a
// name to put in it.
CCharacterCommon* decomposePc(const char* where)
{
    CGC* controller = CGC::get();
    CCharacterCommon* pc = controller ? controller->GetPC(where != nullptr) : nullptr;
    if (!pc && where)
        CIO::warning("%s - myPC is not found.", where);
    return pc;
}

// An icon's command and a selection entry name a member by the position in this list. Drawing,
// clicking and decomposing fetch it anew, so those numbers hold only as long as the party's
// make-up and order stay the same. Without a party system the list is empty.
std::vector<CCharacterCommon*> partyOf(const CCharacterCommon& character)
{
    const CPartySystem* parties = CPartySystem::get();
    std::vector<CCharacterCommon*> members =
        parties ? parties->getPartyMembers(character.getPartyID(), 1, false) : std::vector<CCharacterCommon*>();
    return members;
}

// Applied when icons are drawn and again on a click, since an item may have been locked in
// between.
bool offered(const CInvItem& item)
{
    return item.isValid() && item.isDecomposable() && !item.isLocked();
}

std::int32_t lossCoefficient(std::int32_t level)
{
    return workshop::scriptInteger(String::format("return getMaterialLossCoef(%d);", level));
}

// The item an icon names: the member's entry of the party and its extended
// index; null, with the handler's warning, for anything outside them.
CInvItem* clickedItem(CCharacterCommon& pc, std::int32_t member, std::int32_t index, const char* where)
{
    const std::vector<CCharacterCommon*> members = partyOf(pc);
    CCharacterCommon* owner =
        member >= 0 && std::size_t(member) < members.size() ? members[std::size_t(member)] : nullptr;
    CInvItem* item = nullptr;
    if (owner && index < 0 && index >= -CCharacterCommon::EquipmentSlots)
        item = &owner->getEquipment()[std::size_t(-1 - index)];
    else if (owner && index >= 0 && std::size_t(index) < owner->getInventory().size())
        item = &owner->getInventory()[std::size_t(index)];
    if (!item || !item->isValid())
    {
        CIO::warning("%s - incorrect idx.", where);
        return nullptr;
    }
    return item;
}

// The player character, or null with the handler's warning.
CCharacterCommon* handlerPc(bool asMyPc, const char* where)
{
    CGC* controller = CGC::get();
    CCharacterCommon* pc = controller ? controller->GetPC(false) : nullptr;
    if (!pc && asMyPc)
        CIO::warning("%s - myPC is not found.", where);
    else if (!pc)
        CIO::warning("%s - PC not found.", where);
    return pc;
}

// Shows the state of a stack on its icon. With 5 in the stack and 3 marked the corner reads "3/5",
// with none marked "5". A single item shows no number, so mSelected alone tells whether it is
// marked.
void showMarked(fbItemBitmapCtrl& icon, const CInvItem& item, std::int32_t marked)
{
    String text;
    if (marked > 0)
        text = item.count >= 2 ? String::format("%d/%d", marked, item.count) : String();
    else
        text = item.count >= 2 ? String::format("%d", item.count) : String();
    icon.setSlotText(fbItemBitmapCtrl::BottomRight, text.c_str());
    icon.mSelected = marked > 0;
}
} // namespace

// Resolves a selection entry to the live item, going by member position and mark, not by inventory
// position, which can shift as items are removed. owner is filled in along the way. equipped is
// written only when the item is found, so callers set it to false first. Null has already been
// logged.
CInvItem* CWindowManager::findSelected(const std::vector<CCharacterCommon*>& members,
                                       const DecomposeSelection& entry, const char* where, CCharacterCommon*& owner,
                                       bool& equipped)
{
    owner = entry.member >= 0 && std::size_t(entry.member) < members.size() ? members[std::size_t(entry.member)]
                                                                            : nullptr;
    if (!owner)
    {
        CIO::warning("%s - wrong char.", where);
        return nullptr;
    }
    CInvItem* item = DecomposeScreenFindItemByCustomIdx(*owner, entry.mark, equipped);
    if (!item)
    {
        CIO::warning("%s - can't find item with custom idx %d", where, entry.mark);
        return nullptr;
    }
    if (!item->isValid())
    {
        CIO::warning("%s - invalid item.", where);
        return nullptr;
    }
    return item;
}

void CWindowManager::DecomposeScreenOpen()
{
    // The repair window blocks this screen too, and a second request while the screen is open does
    // nothing, so a running selection is not reset.
    if (getWindowState(WindowTable::DecomposeDlg) || getWindowState(WindowTable::RepairDlg))
        return;
    CGC* controller = CGC::get();
    CCharacterCommon* controlled = controller ? controller->getControlledChar() : nullptr;
    if (!controlled)
    {
        CIO::warning("%s - myPC is not found.", "CWindowManager::DecomposeScreenOpen");
        return;
    }
    const CPartySystem* parties = CPartySystem::get();
    // The level is fixed on opening. The preview and the decomposition both work out their loss
    // from it, so the yield shown and the yield given use the same level.
    mDecomposeCraftLevel = parties ? parties->getPartyMaxSkillLevel(controlled->getPartyID(), 11) : 0;
    // Marks count up from 100, which keeps them clear of 0, the value for an unmarked item.
    mDecomposeNextMark = 100;
    (void)ManagedScreenOpen(WindowTable::DecomposeDlg, false);
    // DecomposeScreenRefreshItems refreshes the materials itself only if it has something to show.
    // This call clears the rows left from an earlier use even when the party has nothing to offer.
    DecomposeScreenRefreshMaterials();
    DecomposeScreenRefreshItems(true);
}

// Rebuilds the list of icons and drops the selection with it, as the new icons are drawn unmarked.
// Marks still in the items do no harm: DecomposeScreenSelectItem finds no entry for them and gives
// the item a fresh mark.
void CWindowManager::DecomposeScreenRefreshItems(bool scrollToTop)
{
    const char* where = "CWindowManager::DecomposeScreenRefreshItems";
    CGC* controller = CGC::get();
    CCharacterCommon* controlled = controller ? controller->getControlledChar() : nullptr;
    if (!controlled)
    {
        CIO::warning("%s - myPC is not found.", where);
        return;
    }
    mDecomposeSelection.clear();
    // The old icons must go before the new ones are made, because both use the names DD_item_0,
    // DD_item_1 and so on.
    CWindowManager::deleteNumberedControls("DD_item_", nullptr);
    GuiControlProfile* profile = workshop::findProfile("return $IS_items_profile;");
    if (!profile)
    {
        CIO::warning("%s - couldn't find control profile for inventory list.", where);
        return;
    }
    GuiControl* holder = nullptr;
    // Counts the icons across the whole party. It supplies both the number in the icon's name and
    // its place in the layout, and advances only after an icon was really made, so the column has
    // no gaps.
    std::int32_t shown = 0;
    const DecomposeTexts& texts = decomposeTexts();
    if (Sim::findObject("DD_inv_scroll_sizeholder", holder))
    {
        const workshop::ColumnLayout layout(holder->getExtent().x);
        const std::vector<CCharacterCommon*> members = partyOf(*controlled);
        for (std::size_t k = 0; k < members.size(); ++k)
        {
            CCharacterCommon& member = *members[k];
            auto addIcon = [&](const CInvItem& item, std::int32_t index, bool equipped)
            {
                fbItemBitmapCtrl* icon =
                    workshop::makeListIcon(*profile, *holder, String::format("DD_item_%d", shown), layout, shown);
                if (!icon)
                    return;
                icon->setBitmap(item.getImagePath(false).c_str());
                workshop::setField(*icon, "dragOn", "0");
                // The command carries what DecomposeScreenClickItem needs to find its way back:
                // the member's position, the control's id to redraw this icon, and the signed
                // index that clickedItem decodes.
                workshop::setField(*icon, "clickAction",
                                   String::format("apmsDecomposeScreenSelectItem(%d, %d, %d);", std::int32_t(k),
                                                  std::int32_t(icon->getId()), index));
                icon->mShowWarning = false;
                icon->fillBadges(item, false);
                const String top = equipped ? String::format("%s %s", member.getName(), texts.equipped.c_str())
                                            : texts.inventory;
                icon->setSlotText(fbItemBitmapCtrl::TopLeft, top.c_str());
                showMarked(*icon, item, 0);
                ++shown;
            };
            // The inventory is listed for members who are player characters; for the others just
            // the equipment is shown. DecomposeScreenClose clears the marks by the same split.
            if (member.isPC())
            {
                const ItemList& inventory = member.getInventory();
                for (std::size_t i = 0; i < inventory.size(); ++i)
                {
                    const CInvItem& item = inventory[i];
                    if (!item.isValid())
                    {
                        CIO::warning("%s - invalid item.", where);
                        continue;
                    }
                    if (offered(item))
                        addIcon(item, std::int32_t(i), false);
                }
            }
            const ItemList& equipment = member.getEquipment();
            for (std::size_t slot = 0; slot < equipment.size(); ++slot)
                if (offered(equipment[slot]))
                    addIcon(equipment[slot], -1 - std::int32_t(slot), true);
        }
        if (shown > 0)
            workshop::fitColumn(*holder, "DD_inv_scroll", layout, shown, scrollToTop);
    }
    // With nothing to decompose a message takes the place of the list, and confirming it closes
    // the screen.
    if (shown > 0)
        DecomposeScreenRefreshMaterials();
    else
        (void)Con::evaluateFormatted("MessageBoxOK(\"\", \"%s\", \"apmsDecomposeScreenClose();\");",
                                     texts.noItems.c_str());
}

// Returns the first item with the given mark, inventory before equipment. That is enough because
// marks are not reused while the screen is open. inEquipment is set only on success. Empty entries
// are skipped before their properties are looked at.
CInvItem* CWindowManager::DecomposeScreenFindItemByCustomIdx(CCharacterCommon& character, std::int32_t mark,
                                                              bool& inEquipment)
{
    for (ItemList* list : {&character.getInventory(), &character.getEquipment()})
        for (CInvItem& item : list->mItems)
            if (item.isSet() && item.properties[kMark] == mark)
            {
                inEquipment = list == &character.getEquipment();
                return &item;
            }
    CIO::warning("%s - can't find selected item.", "CWindowManager::DecomposeScreenFindItemByCustomIdx");
    return nullptr;
}

// Sets how many of an item are marked and returns whether it is marked with that count afterwards.
// The first item gets mark 100 and an entry with the same mark, the next new one 101. A count of 0
// or less takes the entry and the mark away together.
bool CWindowManager::DecomposeScreenSelectItem(std::int32_t member, std::int32_t count, CInvItem* item)
{
    if (!item)
    {
        CIO::warning("%s - there is no item to select.", "CWindowManager::DecomposeScreenSelectItem");
        return false;
    }
    const std::int32_t mark = item->properties[kMark];
    // An unmarked item skips the search and goes straight on to get a new entry. Mark and member
    // must both match, since the entry is later looked up within that member's lists.
    for (auto entry = mDecomposeSelection.begin(); mark != 0 && entry != mDecomposeSelection.end(); ++entry)
    {
        if (entry->member != member || entry->mark != mark)
            continue;
        if (count <= 0)
        {
            // Erasing makes the loop's iterator invalid, so the method has to return from here
            // instead of going on with the loop.
            mDecomposeSelection.erase(entry);
            item->properties[kMark] = 0;
            return false;
        }
        if (count > item->count)
            return false;
        entry->count = count;
        return true;
    }
    if (count <= 0 || count > item->count)
        return false;
    // Item and entry receive the same number, and the counter moves on afterwards, so two items
    // marked in one session cannot share it.
    item->properties[kMark] = mDecomposeNextMark;
    mDecomposeSelection.push_back({member, mDecomposeNextMark, count});
    ++mDecomposeNextMark;
    return true;
}

// Turns a click with its modifier keys into a new marked count, applies it through
// DecomposeScreenSelectItem, then redraws the icon and the preview. The item is looked up again
// from the numbers in the command, because the icon itself holds no pointer to it.
void CWindowManager::DecomposeScreenClickItem(std::int32_t member, SimObjectId control, std::int32_t index)
{
    fbItemBitmapCtrl* icon = dynamic_cast<fbItemBitmapCtrl*>(Sim::lookupObjectById(control));
    if (!icon)
        return;
    CCharacterCommon* pc = handlerPc(false, "capmsDecomposeScreenSelectItem");
    CInvItem* item = pc ? clickedItem(*pc, member, index, "capmsDecomposeScreenSelectItem") : nullptr;
    if (!item || !offered(*item))
        return;
    // An item may carry a mark left from before the list was rebuilt. It counts as marked only if
    // the selection still has an entry for it.
    std::int32_t marked = 0;
    for (const DecomposeSelection& entry : mDecomposeSelection)
        if (entry.member == member && item->properties[kMark] != 0 && entry.mark == item->properties[kMark])
            marked = entry.count;
    // Each mask covers two bits, so either of them counts as the key being held. The keys are
    // taken from the icon, which stores those of the press.
    const bool shift = (icon->mPressModifiers & 0x3) != 0;
    const bool ctrl = (icon->mPressModifiers & 0xC) != 0;
    const bool alt = (icon->mPressModifiers & 0x30) != 0;
    const std::int32_t stack = item->count;
    // Starting from the present count means that a combination without a rule, such as Shift, Ctrl
    // and Alt together, changes nothing. With 3 of 5 marked, a plain click gives 0, Shift 5, Shift
    // with Alt 0, Ctrl 4 and Alt 2. Ctrl with Alt works like Alt alone.
    std::int32_t wanted = marked;
    if (!shift && !ctrl && !alt)
    {
        // An unmarked stack needs a count from the player. The script function leads to
        // DecomposeScreenAskCount, and DecomposeScreenCountChosen finishes the job, so icon and
        // preview are left alone here.
        if (stack > 1 && marked == 0)
        {
            (void)Con::evaluateFormatted("DS_askDecomposeCount(%d, %d, %d);", std::int32_t(control), member, index);
            return;
        }
        wanted = marked > 0 ? 0 : 1;
    }
    else if (shift && !alt)
        wanted = stack;
    else if (shift && alt && !ctrl)
        wanted = 0;
    else if (ctrl && !alt)
        wanted = marked < stack ? marked + 1 : marked;
    else if (alt && !shift)
        wanted = marked > 0 ? marked - 1 : marked;
    // Without a change the call is skipped. Unmarking makes the call return false, which gives 0,
    // just what the icon should show.
    if (wanted != marked)
        marked = DecomposeScreenSelectItem(member, wanted, item) ? wanted : 0;
    showMarked(*icon, *item, marked);
    DecomposeScreenRefreshMaterials();
}

void CWindowManager::DecomposeScreenAskCount(SimObjectId control, std::int32_t member, std::int32_t index)
{
    CCharacterCommon* pc = handlerPc(false, "cDS_askDecomposeCount");
    if (!pc)
        return;
    (void)ManagedScreenOpen(WindowTable::CountPopup, false);
    CInvItem* item = clickedItem(*pc, member, index, "cDS_askDecomposeCount");
    if (!item)
        return;
    // The popup offers 0 up to the full stack and starts at the full stack. Its command repeats
    // the control, member and index, so that DecomposeScreenCountChosen can find the same icon and
    // item once the popup is done.
    ItemSplitPopupOpen({0, item->count}, item->count, item->getType() != ItemType::Material, item->getWeight(true),
                       String::format("DS_decomposeMultiple(%d, %d, %d);", std::int32_t(control), member, index), 0);
}

void CWindowManager::DecomposeScreenCountChosen(SimObjectId control, std::int32_t member, std::int32_t index)
{
    // The value is fetched while the popup is still open, and the popup is closed before the
    // checks, so it goes away even if the choice is 0 or the icon no longer exists.
    const std::int32_t chosen = splitPopupValue();
    ManagedScreenClose(WindowTable::CountPopup, false);
    fbItemBitmapCtrl* icon = dynamic_cast<fbItemBitmapCtrl*>(Sim::lookupObjectById(control));
    if (chosen <= 0 || !icon)
        return;
    CCharacterCommon* pc = handlerPc(true, "cDS_decomposeMultiple");
    CInvItem* item = pc ? clickedItem(*pc, member, index, "cDS_decomposeMultiple") : nullptr;
    if (!item)
        return;
    const bool marked = DecomposeScreenSelectItem(member, chosen, item);
    showMarked(*icon, *item, marked ? chosen : 0);
    DecomposeScreenRefreshMaterials();
}

// Previews the yield without touching the items. Each entry is resolved to its item, and the
// materials are added up over the selection. Without a character, or with nothing marked, the sum
// is empty and the rows are hidden.
void CWindowManager::DecomposeScreenRefreshMaterials()
{
    const char* where = "CWindowManager::DecomposeScreenRefreshMaterials";
    CCharacterCommon* pc = decomposePc(where);
    std::vector<CInvItem> sum;
    if (pc)
    {
        const std::vector<CCharacterCommon*> members = partyOf(*pc);
        const float loss = float(lossCoefficient(mDecomposeCraftLevel));
        for (const DecomposeSelection& entry : mDecomposeSelection)
        {
            CCharacterCommon* owner = nullptr;
            bool equipped = false;
            const CInvItem* item = findSelected(members, entry, where, owner, equipped);
            if (!item)
                continue;
            // A copy is given the marked count because the yield is worked out from the item it is
            // called on. Changing the live item would alter the stack itself.
            CInvItem copy = *item;
            copy.count = entry.count;
            for (const CInvItem& material : copy.getDecomposeMaterials(loss))
            {
                // Equal materials from different items are merged into one row: 12 units from one
                // and 8 from another make 20, shown as 2.0 lb. Rows keep the order in which the
                // materials first turned up.
                auto same = std::find_if(sum.begin(), sum.end(),
                                         [&](const CInvItem& known) { return known.sameItem(material); });
                if (same != sum.end())
                    same->count += material.count;
                else
                    sum.push_back(material);
            }
        }
    }
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    const GameLanguage* language = GameLanguage::get();
    for (std::int32_t j = 0; j < kMaterialRows; ++j)
    {
        const String name = String::format("DD_mat_img%d", j);
        GuiBitmapCtrl* image = nullptr;
        if (!Sim::findObject(name.c_str(), image))
        {
            CIO::warning("%s - ctrl [%s] is not found.", where, name.c_str());
            continue;
        }
        if (std::size_t(j) >= sum.size())
        {
            image->setVisible(false);
            (void)Con::evaluateFormatted("DD_cost_mat%d.setVisible(0);", j);
            continue;
        }
        const CInvItem& material = sum[std::size_t(j)];
        image->setVisible(true);
        image->setBitmap(material.getImagePath(false).c_str());
        const bool metal = database && database->getMaterialType(std::int32_t(material.id)) ==
                                           ItemDatabaseQel::MetalMaterialType;
        // Different metals share one material type, so the tooltip names the metal held in
        // property 0; other materials go by the item's own name.
        const String tooltip =
            metal ? (language ? language->getCollectionString("Metal Names", material.properties[0]) : String())
                  : material.getName();
        workshop::setField(*image, "tooltip", tooltip);
        workshop::setField(*image, "hovertime", "1");
        (void)Con::evaluateFormatted("DD_cost_mat%d.setVisible(1);", j);
        (void)Con::evaluateFormatted("DD_cost_mat%d.setText(\"%3.1f lb\");", j, double(material.count) * 0.1);
    }
    (void)Con::evaluateFormatted("DD_decomposeBtn.setActive(%d);", mDecomposeSelection.empty() ? 0 : 1);
}

// Carries out the selection entry by entry. One that cannot be resolved or is no longer held in
// the marked amount is skipped with a warning, and the rest go on. The materials go to the member
// who owned the item.
void CWindowManager::DecomposeScreenDoDecompose()
{
    const char* where = "CWindowManager::DecomposeScreenDoDecompose";
    CCharacterCommon* pc = decomposePc(where);
    if (!pc)
        return;
    const float loss = float(lossCoefficient(mDecomposeCraftLevel));
    const std::vector<CCharacterCommon*> members = partyOf(*pc);
    for (const DecomposeSelection& entry : mDecomposeSelection)
    {
        CCharacterCommon* owner = nullptr;
        bool equipped = false;
        CInvItem* item = findSelected(members, entry, where, owner, equipped);
        if (!item)
            continue;
        // The copy is taken before the removal, since removing or adding items can change the list
        // that item points into. From here on the copy supplies the yield.
        CInvItem copy = *item;
        copy.count = entry.count;
        // The item goes first; only what was really taken yields materials.
        if (!equipped)
        {
            if (entry.count <= 0 || workshop::heldUnits(owner->getInventory(), copy) < entry.count)
            {
                CIO::warning("%s - can't find selected item.", where);
                continue;
            }
            owner->removeInvItem(copy);
        }
        else
        {
            CInvItem* worn = nullptr;
            for (CInvItem& slot : owner->getEquipment().mItems)
                if (slot.sameItem(copy))
                    worn = &slot;
            // Both the presence of the item and its count are checked before anything is
            // subtracted, so a slot's count cannot fall below zero.
            if (!worn || entry.count <= 0 || worn->count < entry.count)
            {
                CIO::warning("%s - can't find equipped item.", where);
                continue;
            }
            worn->count -= entry.count;
            // A slot that is used up is reset to an empty item instead of staying as one with a
            // count of 0. What is left of a larger stack just loses its mark: 5 worn and 3 taken
            // leaves 2, unmarked.
            if (worn->count == 0)
                *worn = CInvItem();
            else
                worn->properties[kMark] = 0;
        }
        for (const CInvItem& material : copy.getDecomposeMaterials(loss))
            owner->addInvItem(material);
    }
    // This clears mDecomposeSelection, so it has to wait until the loop over that list has ended.
    DecomposeScreenRefreshItems(false);
    // Needed for the case where nothing is left to list: the refresh above then skips the
    // materials, and the rows would go on showing the yield just paid out.
    DecomposeScreenRefreshMaterials();
    if (getWindowState(WindowTable::CraftScreen))
        if (CCraftManager* craft = CCraftManager::get())
            craft->updateItems(true);
}

// Ends the session: state, marks, icons, then the window. The clean-up of the items is done
// whether or not the window is still open; the window part depends on its state.
void CWindowManager::DecomposeScreenClose()
{
    mDecomposeCraftLevel = 0;
    mDecomposeNextMark = 0;
    mDecomposeSelection.clear();
    CCharacterCommon* pc = decomposePc("CWindowManager::DecomposeScreenClose");
    if (!pc)
        return;
    for (CCharacterCommon* member : partyOf(*pc))
    {
        // Worn items may have been decomposed, so the member's figure is brought up to date with
        // the equipment.
        if (RTSUnit* unit = member->getClientUnit(false))
        {
            unit->updateModel();
            (void)unit->restartAnimation(-1.0f);
        }
        // Marks must not outlive the screen. Numbering starts at 100 again on the next opening,
        // and an old 100 left in an item could then be taken for the first newly marked one.
        for (CInvItem& item : member->getEquipment().mItems)
            item.properties[kMark] = 0;
        if (member->isPC())
            for (CInvItem& item : member->getInventory().mItems)
                item.properties[kMark] = 0;
    }
    CWindowManager::deleteNumberedControls("DD_item_", nullptr);
    if (getWindowState(WindowTable::DecomposeDlg))
    {
        ManagedScreenClose(WindowTable::DecomposeDlg, false);
        updateInterface(false, false);
        if (getWindowState(WindowTable::CraftScreen))
            if (CCraftManager* craft = CCraftManager::get())
                craft->updateItems(false);
    }
}

ConsoleFunction(apmsDecomposeScreenOpen, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DecomposeScreenOpen();
}

ConsoleFunction(apmsDecomposeScreenClose, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DecomposeScreenClose();
}

ConsoleFunction(apmsDecomposeScreen_doDecompose, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DecomposeScreenDoDecompose();
}

// Takes the member before the control, whereas the two count functions below take the control
// first. The command strings built for them follow these orders, so swapping arguments in one
// place means changing the other too.
ConsoleFunction(apmsDecomposeScreenSelectItem, void, 4, 4, "(member, control, itemIndex)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DecomposeScreenClickItem(std::int32_t(argv[1].getInt()), SimObjectId(argv[2].getInt()),
                                          std::int32_t(argv[3].getInt()));
}

// Called from DecomposeScreenClickItem for a plain click on an unmarked stack.
ConsoleFunction(DS_askDecomposeCount, void, 4, 4, "(control, member, itemIndex)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DecomposeScreenAskCount(SimObjectId(argv[1].getInt()), std::int32_t(argv[2].getInt()),
                                         std::int32_t(argv[3].getInt()));
}

// The popup's command, built in DecomposeScreenAskCount. The count is not among the arguments;
// DecomposeScreenCountChosen reads it from the popup.
ConsoleFunction(DS_decomposeMultiple, void, 4, 4, "(control, member, itemIndex)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->DecomposeScreenCountChosen(SimObjectId(argv[1].getInt()), std::int32_t(argv[2].getInt()),
                                            std::int32_t(argv[3].getInt()));
}
