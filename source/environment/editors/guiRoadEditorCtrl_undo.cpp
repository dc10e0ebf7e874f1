// The decal road editor's undo: the recorded state of one road, swapped
// with the road's present state on undo and redo.
#include "console/console.h"
#include "console/sim/sim.h"
#include "environment/editors/guiRoadEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"

GuiRoadEditorUndoAction::GuiRoadEditorUndoAction(const char* name, GuiRoadEditorCtrl* editor, DecalRoad* road)
    : UndoAction(name), mEditor(editor)
{
    if (!road)
        return;
    // Keeping the id and not a pointer means swap looks the road up afresh each time and does
    // nothing if it is gone.
    mObjectId = road->getId();
    mNodes = road->getNodes();
    mMaterial = road->mMaterial;
    mBreakAngle = road->mBreakAngle;
    mSegmentsPerBatch = std::uint32_t(road->mSegmentsPerBatch);
    mTextureLength = road->mTextureLength;
}

void GuiRoadEditorUndoAction::swap()
{
    auto* road = dynamic_cast<DecalRoad*>(Sim::lookupObjectById(mObjectId));
    if (!road)
        return;
    // The present state is copied before anything is overwritten and stored in the action at the
    // end, which lets one function serve both directions. If the action holds 3 nodes and the road
    // has 4, undo leaves the road with 3 and the action with 4, and redo puts the 4 back.
    Vector<RoadNode> nodes = road->getNodes();
    String material = road->mMaterial;
    const float breakAngle = road->mBreakAngle;
    const std::uint32_t segments = std::uint32_t(road->mSegmentsPerBatch);
    const float textureLength = road->mTextureLength;

    road->mMaterial = mMaterial;
    road->mBreakAngle = mBreakAngle;
    road->mSegmentsPerBatch = std::int32_t(mSegmentsPerBatch);
    road->mTextureLength = mTextureLength;
    // The fields above were written directly, so the road is notified as after an inspector edit.
    road->inspectPostApply();
    DecalRoadNodeList list;
    for (const RoadNode& node : mNodes)
    {
        list.positions.push_back(node.point);
        list.widths.push_back(node.width);
    }
    road->replaceNodesFromList(list);
    road->markDirtyBits(GuiRoadEditorCtrl::kNodeChangeMask);
    // The road is restored even when its editor no longer exists.
    if (GuiRoadEditorCtrl* editor = mEditor.getPointer())
        editor->restoredRoad(road);

    mNodes = nodes;
    mMaterial = material;
    mBreakAngle = breakAngle;
    mSegmentsPerBatch = segments;
    mTextureLength = textureLength;
}

void GuiRoadEditorCtrl::submitUndo(const char* name)
{
    // With no road selected the factory yields null, so there is no action to record.
    solidedit::submitTo("GuiRoadEditorCtrl", [&]() -> UndoAction* {
        DecalRoad* road = mSelectedRoad.getPointer();
        return road ? new GuiRoadEditorUndoAction(name, this, road) : nullptr;
    });
}
