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
    Vector<MeshRoadNode> nodes = road->getNodes();
    MeshRoadNodeList list;
    for (const MeshRoadNode& node : mNodes)
        list.append(node);
    road->replaceNodesFromList(list);
    road->markDirtyBits(MeshRoad::RegenMask);
    if (GuiMeshRoadEditorCtrl* editor = mEditor.getPointer())
        editor->restoredRoad(road);
    mNodes = nodes;
}

void GuiMeshRoadEditorCtrl::submitUndo(const char* name)
{
    UndoManager* manager = solidedit::editorUndoManager();
    if (!manager)
    {
        Con::errorLine("GuiMeshRoadEditorCtrl::submitUndo() - EUndoManager not found!");
        return;
    }
    if (MeshRoad* road = mSelectedRoad.getPointer())
        manager->addAction(new GuiMeshRoadEditorUndoAction(name, this, road));
}
