// The game's natural-order sort of a tree view: always from the top level,
// optionally parents first and through every level. Each level's display
// texts are built once per sort, not once per comparison; the order is the
// same.
#include "console/engine/engineAPI.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiExportCall.h"

namespace qvTreeSort
{
void treeKrnSort(GuiTreeViewCtrl* self, bool traverseHierarchy, bool parentsFirst, bool caseSensitive)
{
    guiExportDo(self,
                [&](GuiTreeViewCtrl& t)
                {
                    GuiTreeViewCtrl::Item* head = t.firstRootItem();
                    t.sortSiblings(head, caseSensitive, traverseHierarchy, parentsFirst);
                });
}
} // namespace qvTreeSort

using namespace qvTreeSort;

// clang-format off
ENGINE_SCRIPT_METHOD(GuiTreeViewCtrl, KRN_sort, treeKrnSort, "virtual void KRN_sort(bool traverseHierarchy, bool parentsFirst, bool caseSensitive)", "Sorts all items of the given parent (or root).  With 'hierarchy', traverses hierarchy.@param traverseHierarchy True to traverse the hierarchy, false to not.@param parentsFirst True to sort the parents first.@param caseSensitive True to pay attention to case, false to ignore it.", false, false, true);
// clang-format on
