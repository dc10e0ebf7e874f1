// The choices on the two sides of an exchange screen (loot, item-list
// editor) and the quantity popup they, the drop action and crafting share.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simFindObject.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"

namespace
{
// Turns clicks on numbered item controls into chosen counts per side and keeps the control, the
// selection list and the loot weight text in step. A click is resolved to a list item through the
// control's itemIdx field; its modifier keys then either fix a count at once or open the quantity
// popup, whose OK command comes back through the console functions at the end. Both routes finish
// in ExchangeScreenConfirmSelection, which limits the count and stores it by list index. A filter
// change drops the choices of both sides before the open screens refresh.
constexpr std::uint8_t kShiftMask = 3;
constexpr std::uint8_t kControlMask = 12;
constexpr std::uint8_t kAltMask = 48;
constexpr char kColourCode = 7;

using Selection = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The result starts the names of script controls, as in "LS_left_item_3" or "LS_tab_2". The order
// of the tests decides when several screens are open: loot wins over the list designer, and the
// inventory counts only for callers that ask for it.
const char* exchangePrefix(const CWindowManager& windows, bool withInventory, const char* caller)
{
    if (windows.getWindowState(WindowTable::LootScreen))
        return "LS";
    if (windows.getWindowState(WindowTable::VirtualItemListDesigner))
        return "VILD";
    if (withInventory && windows.getWindowState(WindowTable::InventoryScreen))
        return "IS";
    CIO::warning("%s - working for an unknown window.", caller);
    return "UNK";
}

// Zero means "not chosen", because ExchangeScreenConfirmSelection erases an entry instead of
// storing a zero count.
std::int32_t chosenCount(const Selection& selection, std::int32_t index)
{
    for (const auto& [entry, count] : selection)
        if (entry == index)
            return count;
    return 0;
}

// Overwrites an existing entry so that an index occurs once in a selection; a second entry would
// be weighed twice by chosenWeight.
void setChosen(Selection& selection, std::int32_t index, std::int32_t count)
{
    for (auto& entry : selection)
        if (entry.first == index)
        {
            entry.second = count;
            return;
        }
    selection.emplace_back(index, count);
}

void showChosen(fbItemBitmapCtrl& control, std::int32_t count)
{
    // The code byte comes first and the digits follow it, so a count of 3 becomes byte 7 and then
    // "3".
    control.setSlotText(fbItemBitmapCtrl::TopRight, String::format("%c%d", kColourCode, count).c_str());
}

// Sums count times piece weight: 3 pieces of 2.5 and 1 of 4.0 give 11.5. Without a list the result
// is 0, and indices that no longer fit the list are skipped, not read.
float chosenWeight(const Selection& selection, const std::vector<CInvItem>* list)
{
    float total = 0.0f;
    if (!list)
        return total;
    for (const auto& [index, count] : selection)
        if (index >= 0 && std::size_t(index) < list->size())
            total += float(count) * (*list)[std::size_t(index)].getWeight(true);
    return total;
}
} // namespace

namespace
{
// The item control of the number on that side and its item. A control
// whose item index lies outside the side's list (stale, or set by script)
// is refused: it would name no item of the list.
struct ExchangeTarget
{
    // Callers test this pointer alone, so it is reset to null whenever the index is refused.
    fbItemBitmapCtrl* control = nullptr;
    // Points into the side's vector and is valid only until that vector is resized or replaced.
    CInvItem* item = nullptr;
    std::int32_t index = -1;
};

ExchangeTarget findExchangeTarget(CWindowManager& windows, const char* prefix, std::int32_t itemNumber,
                                  bool left)
{
    ExchangeTarget target;
    const String name = String::format("%s_%s_item_%d", prefix, left ? "left" : "right", itemNumber);
    if (!Sim::findObject(name.c_str(), target.control))
        return target;
    const char* field = target.control->getDataField(StringTable::get().insert("itemIdx"), nullptr);
    std::vector<CInvItem>* list = left ? windows.mExchangeLeft : windows.mExchangeRight;
    char* end = nullptr;
    // An absent or empty field leaves end null and so yields -1. Text after the digits is refused
    // as well: "12" gives 12, while "12x" stops at the x and gives -1.
    const long parsed = field && *field ? std::strtol(field, &end, 10) : -1;
    const std::int32_t index = end && *end == '\0' && parsed <= INT32_MAX ? std::int32_t(parsed) : -1;
    if (!list || index < 0 || std::size_t(index) >= list->size())
    {
        CIO::warning("%s - item index %d outside the list.", "CWindowManager::ExchangeScreenSelectItem", index);
        target.control = nullptr;
        return target;
    }
    target.index = index;
    target.item = &(*list)[std::size_t(index)];
    return target;
}
} // namespace

// Decides from the modifier keys how many pieces the click means. With 5 pieces and 2 chosen,
// control gives 3, alt or control with alt gives 1, shift with or without control gives 5, and alt
// with shift gives 0. All three keys together do nothing. A plain click toggles a single piece or
// opens the popup for a larger stack.
void CWindowManager::ExchangeScreenSelectItem(std::int32_t itemNumber, bool left)
{
    const char* prefix = exchangePrefix(*this, false, "capmsExchangeScreenSelectItem");
    const ExchangeTarget target = findExchangeTarget(*this, prefix, itemNumber, left);
    if (!target.control)
        return;
    const CInvItem& item = *target.item;
    // Only the left side is held to this rule; items on the right can be chosen whether or not
    // they may be dropped.
    if (left && item.cannotBeDropped())
        return;
    if (item.count <= 0 && !getWindowState(WindowTable::LootScreen) &&
        !getWindowState(WindowTable::VirtualItemListDesigner))
    {
        addTextboxMessageVar("msg_not_enough_items", nullptr, nullptr);
        return;
    }
    const std::int32_t count = item.count;
    const std::int32_t chosen = chosenCount(left ? mLeftSelection : mRightSelection, target.index);
    const std::uint8_t modifiers = target.control->mPressModifiers;
    // A mask spans two bits, and either of them is enough for the key to count as held.
    const bool shift = modifiers & kShiftMask;
    const bool control = modifiers & kControlMask;
    const bool alt = modifiers & kAltMask;
    // The confirming method looks the control up again by its number, so the number is passed on,
    // not the list index.
    auto choose = [&](std::int32_t k) { ExchangeScreenConfirmSelection(itemNumber, k, left); };
    if (control && alt)
    {
        // The lower bound keeps a further click on an unchosen item from asking for -1.
        if (!shift && chosen >= 1)
            choose(chosen - 1);
    }
    else if (control)
    {
        if (shift)
            choose(count);
        else if (chosen < count)
            choose(chosen + 1);
    }
    else if (alt)
    {
        if (shift)
            choose(0);
        else if (chosen >= 1)
            choose(chosen - 1);
    }
    else if (shift)
        choose(count);
    else if (count < 2)
        choose(target.control->mSelected ? 0 : 1);
    else
    {
        // The popup's OK command carries no arguments, so number and side must be stored here for
        // ExchangeScreenPopupOK to find them.
        mPopupItem = itemNumber;
        mPopupLeft = left;
        // A selected item reopens at its current count, an unselected one at 0. Type 10 items show
        // weights without quantities, and tick step 0 leaves the slider free of snapping.
        ItemSplitPopupOpen({0, count}, target.control->mSelected ? chosen : 0, item.getType() != 10,
                           item.getWeight(true), "apmsExchangeScreenPopupOK();", 0);
    }
}

// Stores the final count for one item and marks its control to match. It accepts any quantity,
// since it limits the value itself: 7 asked of a stack of 5 gives 5, and -1 gives 0. On the loot
// screen the weight text is rebuilt even if the choice did not change.
void CWindowManager::ExchangeScreenConfirmSelection(std::int32_t itemNumber, std::int32_t quantity, bool left)
{
    const char* prefix = exchangePrefix(*this, false, "CWindowManager::ExchangeScreenConfirmSelection");
    const ExchangeTarget target = findExchangeTarget(*this, prefix, itemNumber, left);
    if (!target.control)
        return;
    // Taking the minimum first and the maximum with 0 last means that a negative stack count also
    // ends at 0.
    const std::int32_t k = std::max(std::min(quantity, target.item->count), 0);
    Selection& selection = left ? mLeftSelection : mRightSelection;
    fbItemBitmapCtrl& control = *target.control;
    if (k > 0)
    {
        control.mSelected = true;
        showChosen(control, k);
        setChosen(selection, target.index, k);
    }
    else if (control.mSelected)
    {
        control.mSelected = false;
        control.setSlotText(fbItemBitmapCtrl::TopRight, "");
        // The entry is erased together with the mark, so mSelected and the presence of an entry
        // keep saying the same thing.
        std::erase_if(selection, [&](const auto& entry) { return entry.first == target.index; });
    }
    if (!getWindowState(WindowTable::LootScreen))
        return;
    CCharacter* pc = findPlayerCharacter();
    if (!pc)
    {
        CIO::error("%s", "CGC::GetPC - could not find playable character.");
        return;
    }
    // The pair holds the right side first; swapping the names would turn the sign of both weights
    // in the next sum.
    const auto [rightWeight, leftWeight] = getSelectedWeights();
    // Right-side choices are added and left-side ones subtracted: 50 carried, 7.5 chosen right and
    // 2.5 left make 55.
    const float carried = pc->getWeight() + rightWeight - leftWeight;
    const float most = pc->getMaxWeight();
    // Exactly the maximum still counts as within the limit and gets a space; only a greater weight
    // gets the colour code.
    const String text = String::format("%c%1.0f/%1.0f", carried <= most ? ' ' : kColourCode, double(carried),
                                       double(most));
    (void)Con::evaluateFormatted("%s_weight.setText(\"%s\");", prefix, text.c_str());
}

std::pair<float, float> CWindowManager::getSelectedWeights() const
{
    return {chosenWeight(mRightSelection, mExchangeRight), chosenWeight(mLeftSelection, mExchangeLeft)};
}

// Returns 0 as well when there is no window manager, so callers need no check of their own.
std::int32_t CWindowManager::currentItemFilter()
{
    const CWindowManager* windows = CWindowManager::get();
    return windows ? windows->mCurrentFilter : 0;
}

// Switches the tabs and empties both selections even when refresh is false. The old tab is enabled
// before the new one is disabled, so clicking the current filter again still leaves its tab
// disabled.
void CWindowManager::filterClick(std::int32_t filter, bool refresh)
{
    const char* prefix = exchangePrefix(*this, true, "CWindowManager::filterClick");
    (void)Con::evaluateFormatted("%s_tab_%d.setActive(true);", prefix, mCurrentFilter);
    (void)Con::evaluateFormatted("%s_tab_%d.setActive(false);", prefix, filter);
    mCurrentFilter = filter;
    mLeftSelection.clear();
    mRightSelection.clear();
    if (!refresh)
        return;
    if (getWindowState(WindowTable::LootScreen))
    {
        // With both selections just emptied, the character's own weight is the whole figure and no
        // chosen weights enter it.
        if (CCharacter* pc = findPlayerCharacter())
            (void)Con::evaluateFormatted("LS_weight.setText(\"%1.0f/%1.0f\");", double(pc->getWeight()),
                                         double(pc->getMaxWeight()));
        else
            CIO::error("%s", "CGC::GetPC - could not find playable character.");
    }
    // These tests are independent: the prefix above names one screen, but each of the three that
    // is open is refreshed.
    if (getWindowState(WindowTable::VirtualItemListDesigner))
        VirtualItemListScreenRefreshItems();
    if (getWindowState(WindowTable::LootScreen))
        LootScreenRefreshItems();
    if (getWindowState(WindowTable::InventoryScreen))
        if (CInvManager* inventory = CInvManager::get())
            inventory->InvScreenRefreshItems(true, true, filter);
}

// Prepares the popup for a range of counts and the weight of one piece. The slider value and both
// mPopup fields must be set before updateSplitPopupTexts, which reads them to write the selected
// quantity and weight.
void CWindowManager::ItemSplitPopupOpen(std::pair<std::int32_t, std::int32_t> range, std::int32_t initial,
                                        bool showQuantity, float pieceWeight, const String& okCommand,
                                        std::int32_t tickStep)
{
    const auto [low, high] = range;
    // A range of one value offers no choice and is refused before anything opens; the check also
    // gives std::clamp the ordered bounds it requires.
    if (low >= high)
    {
        CIO::warning("%s - wrong range.", "CWindowManager::ItemSplitPopupOpen");
        return;
    }
    const std::int32_t value = std::clamp(initial, low, high);
    (void)ManagedScreenOpen(WindowTable::CountPopup, false);
    // Ticks are derived from the upper end alone: high 100 with step 20 gives 4.
    if (tickStep > 0)
    {
        (void)Con::evaluateFormatted("CP_slider.ticks = %d;", high / tickStep - 1);
        (void)Con::evaluateText("CP_slider.snap = true;");
    }
    else
    {
        (void)Con::evaluateText("CP_slider.ticks = 0;");
        (void)Con::evaluateText("CP_slider.snap = false;");
    }
    (void)Con::evaluateFormatted("CP_slider.range = \"%d %d\";", low, high);
    (void)Con::evaluateFormatted("CP_slider.setValue(%d);", value);
    mPopupPieceWeight = pieceWeight;
    mPopupShowQuantity = showQuantity;
    for (const char* name : {"CP_quantity_min", "CP_quantity_max", "CP_quantity_sel"})
        (void)Con::evaluateFormatted("%s.setVisible(%d);", name, std::int32_t(showQuantity));
    if (showQuantity)
    {
        (void)Con::evaluateFormatted("CP_quantity_min.setText(%d);", low);
        (void)Con::evaluateFormatted("CP_quantity_max.setText(%d);", high);
    }
    (void)Con::evaluateFormatted("CP_weight_min.setText(\"%.1f lb\");", double(float(low) * pieceWeight));
    (void)Con::evaluateFormatted("CP_weight_max.setText(\"%.1f lb\");", double(float(high) * pieceWeight));
    updateSplitPopupTexts();
    (void)Con::evaluateFormatted("CP_btn_OK.command = \"%s\";", okCommand.c_str());
}

// The slider can stand between whole numbers, so its value is rounded: 2.4 gives 2 and 2.5 gives
// 3.
std::int32_t CWindowManager::splitPopupValue()
{
    return std::int32_t(std::lround(std::atof(Con::evaluateText("return CP_slider.getValue();").getText())));
}

// Uses the same rounding as the OK path, so the quantity shown is the one that will be confirmed.
// At value 3 and piece weight 2.5 the text reads "7.5 lb".
void CWindowManager::updateSplitPopupTexts()
{
    const std::int32_t value = splitPopupValue();
    if (mPopupShowQuantity)
        (void)Con::evaluateFormatted("CP_quantity_sel.setText(%d);", value);
    (void)Con::evaluateFormatted("CP_weight_sel.setText(\"%.1f lb\");", double(float(value) * mPopupPieceWeight));
}

// Deletes prefix0, prefix1 and so on up to the first missing number. Controls must therefore be
// numbered from 0 without gaps: of 0, 1 and 3, the last would stay.
void CWindowManager::deleteNumberedControls(const char* firstPrefix, const char* secondPrefix)
{
    for (const char* prefix : {firstPrefix, secondPrefix})
    {
        // Either prefix may be null, for callers with only one set of controls.
        if (!prefix)
            continue;
        for (std::int32_t n = 0;; ++n)
        {
            SimObject* control = Sim::lookupObject(String::format("%s%d", prefix, n).c_str());
            if (!control)
                break;
            control->deleteObject();
        }
    }
}

void CWindowManager::ExchangeScreenPopupOK()
{
    // The slider is read before the popup closes. The count is limited again against the item's
    // present stack, which may differ from the range the popup opened with.
    ExchangeScreenConfirmSelection(mPopupItem, splitPopupValue(), mPopupLeft);
    ManagedScreenClose(WindowTable::CountPopup, false);
}

ConsoleFunction(apmsSetItemFilter, void, 2, 2, "(filter)")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->filterClick(static_cast<std::int32_t>(argv[1].getInt()), true);
}

ConsoleFunction(apmsExchangeScreenSelectItem, void, 3, 3, "(itemNumber, left)")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    const char* side = argv[2].getText();
    // The side arrives as text: "true" in any letter case or a nonzero number means left, and "0",
    // "false" or an empty text means right.
    const bool left = strcasecmp(side, "true") == 0 || std::atof(side) != 0.0;
    windows->ExchangeScreenSelectItem(static_cast<std::int32_t>(argv[1].getInt()), left);
}

ConsoleFunction(apmsExchangeScreenPopupOK, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->ExchangeScreenPopupOK();
}

ConsoleFunction(CP_UpdateData, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateSplitPopupTexts();
}

ConsoleFunction(CP_Cancel, void, 1, 1, "")
{
    // Closing without confirming leaves the earlier choice and its mark as they were.
    if (CWindowManager* windows = CWindowManager::get())
        windows->ManagedScreenClose(WindowTable::CountPopup, false);
}
