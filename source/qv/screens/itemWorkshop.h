// What the item workshop screens (alchemy, crafting, decomposing) share:
// their one-column item lists of code-made icons and the inventory list the
// open screen shows. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class GuiControl;
class GuiControlProfile;
class fbItemBitmapCtrl;
class CCharacterCommon;
class ItemList;
class SimObject;
struct CInvItem;

namespace workshop
{
/// The profile named by the statement's result; null when there is none.
GuiControlProfile* findProfile(const char* statement);
/// Stores a script field of the object.
void setField(SimObject& object, const char* field, const String& value);
/// The number a rule script returns, as a whole number rounded half away
/// from zero; 0 when it returns nothing or no finite number.
std::int32_t scriptInteger(const String& statement);

/// A column of icons inside a holder of that width: a 3 % margin, icons as
/// wide as the rest and 0.43 times as high.
struct ColumnLayout
{
    explicit ColumnLayout(std::int32_t holderWidth);
    std::int32_t width;
    std::int32_t margin;
    std::int32_t iconWidth;
    std::int32_t iconHeight;
};
/// A new icon with the profile, registered under the name, added to the
/// holder and placed as the row's entry; null when it could not register.
fbItemBitmapCtrl* makeListIcon(GuiControlProfile& profile, GuiControl& holder, const String& name,
                               const ColumnLayout& layout, std::int32_t row);
/// Makes the holder as high as the rows and lets the named scroll control
/// take the new size (back to the top when asked).
void fitColumn(GuiControl& holder, const char* scrollName, const ColumnLayout& layout, std::int32_t rows,
               bool scrollToTop);
/// Every unit the list holds in stacks equal to the item (id and all
/// properties).
std::int64_t heldUnits(const ItemList& list, const CInvItem& item);
/// The inventory the character takes from and adds to: a party member's is
/// the party's shared one.
const ItemList& inventoryInUse(const CCharacterCommon& character);
/// The entry of the window manager's current inventory list; null outside
/// it or without a list.
const CInvItem* currentInventoryItem(std::int32_t index);
} // namespace workshop
