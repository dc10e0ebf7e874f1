// The river editor's undo: the recorded node list and segment length of one
// river, swapped with the river's present ones on undo and redo.
#include "console/console.h"
#include "console/sim/sim.h"
#include "environment/editors/guiRiverEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"

GuiRiverEditorUndoAction::GuiRiverEditorUndoAction(const char* name, GuiRiverEditorCtrl* editor, River* river)
    : UndoAction(name), mEditor(editor)
{
    if (!river)
        return;
    mObjectId = river->getId();
    mNodes = river->getNodes();
    mSavedSegmentLength = river->mSegmentLength;
}

void GuiRiverEditorUndoAction::swap()
{
    auto* river = dynamic_cast<River*>(Sim::lookupObjectById(mObjectId));
    if (!river)
        return;
    const float segmentLength = river->mSegmentLength;
    river->mSegmentLength = mSavedSegmentLength;
    solidedit::swapNodes<RiverNodeList>(*river, mNodes);
    if (GuiRiverEditorCtrl* editor = mEditor.getPointer())
        editor->restoredRiver(river);
    mSavedSegmentLength = segmentLength;
}

void GuiRiverEditorCtrl::submitUndo(const char* name)
{
    solidedit::submitTo("GuiRiverEditorCtrl", [&]() -> UndoAction* {
        River* river = mSelected.getPointer();
        return river ? new GuiRiverEditorUndoAction(name, this, river) : nullptr;
    });
}
