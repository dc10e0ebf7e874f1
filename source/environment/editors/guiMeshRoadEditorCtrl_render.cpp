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
    MeshRoad* hover = mHoverRoad.getPointer();
    MeshRoad* selected = mSelectedRoad.getPointer();
    GFXTransformSaver saver;
    if (hover && hover != selected)
        solidedit::drawSlices(hover->getSlices(), mHoverSplineColor, MeshRoad::smShowSpline, MeshRoad::smWireframe);
    if (!selected)
        return;
    solidedit::drawSlices(selected->getSlices(), mSelectedSplineColor, MeshRoad::smShowSpline, MeshRoad::smWireframe);
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (mSelectedNode == -1 || !inGizmoMode() || !gizmo || !profile)
        return;
    profile->mode = mMode == mMoveMode ? MoveMode : mMode == mScaleMode ? ScaleMode : RotateMode;
    placeGizmo(mSelectedNode);
    gizmo->render(getCameraQuery().cameraMatrix, getCameraQuery().fov);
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
    const RectI bounds(offset, getExtent());
    if (MeshRoad* hover = mHoverRoad.getPointer())
    {
        solidedit::NodeSquares look{mHoverSplineColor, mNodeHalfSize, hover == selected ? mSelectedNode : -1,
                                    mHoverNode};
        solidedit::drawNodeSquares(this, solidedit::nodePoints(hover), look, bounds);
    }
    if (selected)
    {
        solidedit::NodeSquares look{mSelectedSplineColor, mNodeHalfSize, mSelectedNode,
                                    selected == mHoverRoad.getPointer() ? mHoverNode : -1};
        solidedit::drawNodeSquares(this, solidedit::nodePoints(selected), look, bounds);
    }
}
