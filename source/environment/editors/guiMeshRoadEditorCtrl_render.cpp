// The mesh road editor's drawing: the hover and selected roads' splines and
// wireframes and the gizmo in the 3D pass, node squares and the gizmo's
// axis letters in the 2D overlay.
#include "environment/editors/guiMeshRoadEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "qnr/gamebase/gameConnection.h"

void GuiMeshRoadEditorCtrl::renderScene(const RectI&)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    if (mDepthOffStateBlock)
        device->setStateBlock(mDepthOffStateBlock);
    if (!GameConnection::getConnectionToServer())
        return;
    GFXTransformSaver saver;
    const std::int32_t gizmoMode = solidedit::gizmoModeFor(mMode, mMoveMode, mScaleMode, mRotateMode);
    solidedit::drawSplinesAndGizmo(*this, mHoverRoad.getPointer(), mSelectedRoad.getPointer(), mHoverSplineColor,
                                   mSelectedSplineColor, MeshRoad::smShowSpline, MeshRoad::smWireframe, mSelectedNode, gizmoMode);
}

void GuiMeshRoadEditorCtrl::drawOverlay(const Point2I& offset, const RectI& updateRect)
{
    Parent::drawOverlay(offset, updateRect);
    if (!GameConnection::getConnectionToServer())
        return;
    MeshRoad* selected = mSelectedRoad.getPointer();
    Gizmo* gizmo = getGizmo();
    if (selected && mSelectedNode != -1 && inGizmoMode() && gizmo)
        gizmo->renderText(getSavedViewport(), getSavedWorldMatrix(), getSavedProjection());
    if (!MeshRoad::smShowSpline)
        return;
    solidedit::drawHoverAndSelected(this, mHoverRoad.getPointer(), mSelectedRoad.getPointer(), mHoverSplineColor,
                                    mSelectedSplineColor, mNodeHalfSize, mSelectedNode, mHoverNode,
                                    RectI(offset, getExtent()));
}
