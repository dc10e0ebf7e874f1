// The mesh road editor's undo: the recorded node list of one road, swapped
// with the road's present one on undo and redo.
#include "console/console.h"
#include "console/sim/sim.h"
#include "environment/editors/guiMeshRoadEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"

GuiMeshRoadEditorUndoAction::GuiMeshRoadEditorUndoAction(const char* name, GuiMeshRoadEditorCtrl* editor,
                                                         MeshRoad* road)
    : UndoAction(name), mEditor(editor)
{
    if (!road)
        return;
    mObjectId = road->getId();
    mNodes = road->getNodes();
}

void GuiMeshRoadEditorUndoAction::swap()
{
    auto* road = dynamic_cast<MeshRoad*>(Sim::lookupObjectById(mObjectId));
    if (!road)
        return;
    solidedit::swapNodes<MeshRoadNodeList>(*road, mNodes);
    if (GuiMeshRoadEditorCtrl* editor = mEditor.getPointer())
        editor->restoredRoad(road);
}

void GuiMeshRoadEditorCtrl::submitUndo(const char* name)
{
    solidedit::submitTo("GuiMeshRoadEditorCtrl", [&]() -> UndoAction* {
        MeshRoad* road = mSelected.getPointer();
        return road ? new GuiMeshRoadEditorUndoAction(name, this, road) : nullptr;
    });
}
