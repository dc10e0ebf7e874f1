// GuiTreeViewCtrl rename field: a text edit opened over an object item's
// label. Enter (or losing the focus) applies the text through the field's
// validate statement, Escape cancels through its escape statement; both
// statements call back into the tree's script methods below. The field is
// deleted at the first draw after renaming ended. It has the tree's
// profile, so it takes the keys when the tree's profile can.
//
// Object names are pasted into script elsewhere, so a new global name must be
// empty or a valid object name; internal names stay free text.
#include "console/engine/engineAPI.h"
#include "console/console.h"
#include "console/sim/sim.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiExportCall.h"

namespace
{
using RenameItem = GuiTreeViewCtrl::Item;

/// The object renaming applies to; a plain item logs the kind error and gives none.
SimObject* renameTargetOf(const RenameItem* item)
{
    if (!item->isInspector())
    {
        Con::errorLine("Tried to get the object for item %d, which is not InspectorData!", item->id);
        return nullptr;
    }
    return item->liveObject();
}
} // namespace

void GuiTreeViewCtrl::showItemRenameCtrl(Item* item)
{
    if (!item)
        return;
    SimObject* shown = renameTargetOf(item);
    mRenamingItem = item;
    if (mRenameCtrl.getPointer())
        return;
    // The field draws in the tree's own look; a tree whose profile takes the
    // keyboard gives it the keys the new name is typed with (a control's
    // default profile takes none).
    auto* field = new GuiTextEditCtrl;
    if (mProfile)
        field->assignProfile(mProfile);
    if (!field->addToSim())
    {
        delete field;
        mRenamingItem = nullptr;
        return;
    }
    addObject(field);
    mRenameCtrl = field;
    const char* name = nullptr;
    if (shown)
        name = mRenameInternal ? shown->getInternalName().c_str() : shown->getName();
    field->setText(name ? name : "");
    field->setFirstResponder();
    field->setDataField(StringTable::get().insert("sinkAllKeyEvents"), nullptr, "1");
    field->selectAllText();
    field->setCursorPos(0);
    char command[256];
    std::snprintf(command, sizeof(command), "%i.onRenameValidate();", static_cast<std::int32_t>(getId()));
    field->setDataField(StringTable::get().insert("validate"), nullptr, command);
    std::snprintf(command, sizeof(command), "%i.cancelRename();", static_cast<std::int32_t>(getId()));
    field->setDataField(StringTable::get().insert("escapeCommand"), nullptr, command);
}

void GuiTreeViewCtrl::onRenameValidate()
{
    GuiTextEditCtrl* field = mRenameCtrl.getPointer();
    if (!mRenamingItem || !field)
        return;
    char text[GuiTextCtrl::MaxTextBytes + 1];
    field->getText(text);
    SimObject* shown = renameTargetOf(mRenamingItem);
    mRenamingItem = nullptr;
    if (!shown)
        return;
    if (isMethod("handleRenameObject") && callHandleRenameObject(text, shown))
        return;
    if (mRenameInternal)
    {
        // One internal name whatever its case, as every interned name.
        shown->setInternalName(StringTable::get().insert(text).c_str());
        return;
    }
    if (text[0] && !Sim::isValidObjectName(text))
    {
        Con::warnLine("GuiTreeViewCtrl::onRenameValidate - '%s' is not a valid object name; the name is kept",
                      text);
        return;
    }
    (void)shown->assignName(text);
}

void GuiTreeViewCtrl::cancelRename()
{
    GuiTextEditCtrl* field = mRenameCtrl.getPointer();
    if (!mRenamingItem || !field)
        return;
    // Cleared first: losing the focus runs the field's validate statement,
    // which then finds nothing to apply.
    mRenamingItem = nullptr;
    field->clearFirstResponder();
}

namespace treeViewRename
{
void treeShowItemRenameCtrl(GuiTreeViewCtrl* self, std::int32_t itemId)
{
    guiExportDo(self,
                [&](GuiTreeViewCtrl& t)
                {
                    GuiTreeViewCtrl::Item* item = t.itemById(itemId);
                    if (!item)
                    {
                        Con::errorLine("GuiTreeViewCtrl::showItemRenameCtrl - invalid item id '%i'", itemId);
                        return;
                    }
                    t.showItemRenameCtrl(item);
                });
}

void treeOnRenameValidate(GuiTreeViewCtrl* self)
{
    guiExportDo(self, [](GuiTreeViewCtrl& t) { t.onRenameValidate(); });
}

void treeCancelRename(GuiTreeViewCtrl* self)
{
    guiExportDo(self, [](GuiTreeViewCtrl& t) { t.cancelRename(); });
}
} // namespace treeViewRename

using namespace treeViewRename;

// clang-format off
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, showItemRenameCtrl, treeShowItemRenameCtrl, "virtual void showItemRenameCtrl(S32 itemId)", "Show the rename text field for the given item (only one at a time).\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, onRenameValidate, treeOnRenameValidate, "virtual void onRenameValidate()",
                             "Validate the new name for an object (For internal use).\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, cancelRename, treeCancelRename, "virtual void cancelRename()",
                             "Cancel renaming an item (For internal use).\n");
// clang-format on
