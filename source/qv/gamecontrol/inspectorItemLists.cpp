// Hands the inspector's item-list menu the names of the game controller's
// item lists, in database order.
#include <vector>

#include "gui/editor/guiInspectorTypes.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
std::vector<String> controllerItemLists()
{
    std::vector<String> names;
    if (const CGC* controller = CGC::get())
        for (const ItemList& list : controller->mItemlistDatabase.getLists())
            names.push_back(list.getName());
    return names;
}

const bool gInstalled = (InspectorItemLists::setReader(&controllerItemLists), true);
} // namespace
