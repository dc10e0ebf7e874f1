/*
 * Turns script results into C++ values, lays out one-column icon lists and answers inventory
 * questions for the screens that call it. A ColumnLayout is computed from the holder's width and
 * makeListIcon places each row by it. fitColumn needs that same layout and the final row count, so
 * that the holder ends one margin below the last icon. No state is kept here: controls, characters
 * and the window manager own what these functions return.
 */
#include "qv/screens/itemWorkshop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/screens/windowManager.h"

namespace workshop
{
std::int32_t scriptInteger(const String& statement)
{
    const double value = std::atof(Con::evaluateText(statement.c_str()).getText());
    // atof also accepts "inf" and "nan", so those need their own test.
    if (!std::isfinite(value))
        return 0;
    // A result of 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast because
    // converting an out-of-range double is undefined; 3e9 becomes 2147483647.
    const double rounded = value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    return std::int32_t(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

GuiControlProfile* findProfile(const char* statement)
{
    const String name(Con::evaluateText(statement).getText());
    GuiControlProfile* profile = nullptr;
    if (name.isEmpty() || !Sim::findObject(name.c_str(), profile))
        return nullptr;
    return profile;
}

void setField(SimObject& object, const char* field, const String& value)
{
    object.setDataField(StringTable::get().insert(field), nullptr, value.c_str());
}

// Members initialise in declaration order, each from the ones before, so that order must stay.
// Fractions are cut: width 250 gives margin 7, icon width 236 and icon height 101.
ColumnLayout::ColumnLayout(std::int32_t holderWidth)
    : width(holderWidth), margin(std::int32_t(double(holderWidth) * 0.03)), iconWidth(holderWidth - 2 * margin),
      iconHeight(std::int32_t(double(iconWidth) * 0.43))
{
}

fbItemBitmapCtrl* makeListIcon(GuiControlProfile& profile, GuiControl& holder, const String& name,
                               const ColumnLayout& layout, std::int32_t row)
{
    auto* icon = new fbItemBitmapCtrl;
    icon->assignProfile(&profile);
    if (!icon->addToSim(name.c_str()))
    {
        // The holder does not know the icon yet, so it can be deleted directly.
        delete icon;
        return nullptr;
    }
    holder.addObject(icon);
    icon->resize(Point2I(layout.margin, layout.margin + row * layout.iconHeight),
                 Point2I(layout.iconWidth, layout.iconHeight));
    return icon;
}

void fitColumn(GuiControl& holder, const char* scrollName, const ColumnLayout& layout, std::int32_t rows,
               bool scrollToTop)
{
    holder.resize(holder.getPosition(), Point2I(layout.width, rows * layout.iconHeight + 2 * layout.margin));
    GuiScrollCtrl* scroll = nullptr;
    if (Sim::findObject(scrollName, scroll))
    {
        scroll->computeSizes();
        if (scrollToTop)
            scroll->setScrollPosition(0, 0);
    }
}

std::int64_t heldUnits(const ItemList& list, const CInvItem& item)
{
    // Two full 32-bit stacks already exceed an int32, hence the 64-bit sum.
    std::int64_t units = 0;
    for (const CInvItem& entry : list.mItems)
        if (entry.sameItem(item))
            units += entry.count;
    return units;
}

const ItemList& inventoryInUse(const CCharacterCommon& character)
{
    const auto* full = dynamic_cast<const CCharacter*>(&character);
    const ItemList* list = full ? full->getInventoryConst() : nullptr;
    return list ? *list : character.getInventory();
}

const CInvItem* currentInventoryItem(std::int32_t index)
{
    const CWindowManager* windows = CWindowManager::get();
    const ItemList* list = windows ? windows->mCurrentInventory : nullptr;
    if (!list || index < 0 || std::size_t(index) >= list->size())
        return nullptr;
    // Points into the live list, so it holds only until that list changes.
    return &(*list)[std::size_t(index)];
}
} // namespace workshop
