// The mesh road editor's own drawing: the gizmo's axis letters in the 2D
// overlay, over the node squares.
#include "environment/editors/guiMeshRoadEditorCtrl.h"
#include "gui/worldeditor/gizmo.h"
#include "qnr/gamebase/gameConnection.h"

void GuiMeshRoadEditorCtrl::drawOverlay(const Point2I& offset, const RectI& updateRect)
{
    Parent::drawOverlay(offset, updateRect);
    Gizmo* gizmo = getGizmo();
    if (GameConnection::getConnectionToServer() && mSelected.getPointer() && mSelectedNode != -1 && inGizmoMode() &&
        gizmo)
        gizmo->renderText(getSavedViewport(), getSavedWorldMatrix(), getSavedProjection());
}
