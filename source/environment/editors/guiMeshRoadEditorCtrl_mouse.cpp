// The mesh road editor's mouse: ground, road and node picks, new roads, the
// cursor-following node and shift-drags that copy an end node.
#include <algorithm>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "environment/editors/guiMeshRoadEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/gizmo.h"
#include "scene/sceneContainer.h"

namespace
{
// Turns mouse events in the 3D view into picks and node edits for mesh roads. A press finds the
// ground, road and node under the cursor and hands them to click; a move either drags the selected
// node along the ground or updates the hovered road and node; a drag goes to the gizmo.
// mDragNodeAdded links press and drag: the press clears it, and the first shift-drag that copies
// an end node sets it, so one press makes at most one copy.
constexpr float kGroundPickLength = 1000.0f;
constexpr float kFarPickLength = 2000.0f;
} // namespace

bool GuiMeshRoadEditorCtrl::pickGround(const Editor3DMouseEvent& event, float length, Point3F& point)
{
    return solidedit::pickGround(event, length, point);
}

// The square is half-open: with a half size of 4 and a node at x = 100, mouse x from 96 to 103
// hits and 104 doesn't. Where squares overlap, the lowest index wins.
std::int32_t GuiMeshRoadEditorCtrl::nodeAtScreenPos(const MeshRoad* road, const Point2I& mouse) const
{
    if (!road)
        return -1;
    const Vector<MeshRoadNode>& nodes = road->getNodes();
    const solidedit::ScreenProjector project(*this);
    // A cheap test for the whole road, using the larger half size so that it suits both axes,
    // before the nodes are projected one by one.
    if (!project.mayReach(nodes, mouse, float(std::max(mNodeHalfSize.x, mNodeHalfSize.y))))
        return -1;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        const Point3F screen = project(nodes[i].point);
        if (screen.z < 0.0f)
            continue;
        const std::int32_t sx = std::int32_t(screen.x);
        const std::int32_t sy = std::int32_t(screen.y);
        if (sx - mNodeHalfSize.x <= mouse.x && mouse.x < sx + mNodeHalfSize.x && sy - mNodeHalfSize.y <= mouse.y &&
            mouse.y < sy + mNodeHalfSize.y)
            return std::int32_t(i);
    }
    return -1;
}

void GuiMeshRoadEditorCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    mDragNodeAdded = false;
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseDown(event);
    if (GuiCanvas* canvas = getRoot(); !canvas || canvas->getFirstResponder() != this)
        setFirstResponder();
    Point3F ground;
    // Without ground the press ends before the mouse is locked and before click is called, so
    // nothing is selected or created.
    if (!pickGround(event, kGroundPickLength, ground))
    {
        Con::printLine(
            "GuiMeshRoadEditorCtrl - no ground under the cursor: a road is laid on terrain or a static "
            "shape within %g units",
            double(kGroundPickLength));
        return;
    }
    lockMouse();
    // Starts as the point 2000 times event.vec along the ray, so there is a value even if the
    // longer pick finds no ground.
    Point3F far = event.pos + event.vec * kFarPickLength;
    (void)pickGround(event, kFarPickLength, far);

    Pick pick;
    MeshRoad* selected = mSelected.getPointer();
    // The selected road is tried first, so another road under the cursor can't take the press from
    // it.
    if (selected && solidedit::rayPick(selected, event, pick))
    {
        pick.object = selected;
        pick.onSelected = true;
    }
    else
        pick.object = solidedit::findInTree<MeshRoad>(mObjectSet.getPointer(), false, [&](MeshRoad* road) {
            return solidedit::rayPick(road, event, pick);
        });
    // If the selected road was hit, just its nodes are tested. Otherwise node squares are searched
    // across the set, and a hit there replaces the road found by its surface.
    if (selected && pick.object == selected)
        pick.node = nodeAtScreenPos(selected, event.mousePoint);
    else if (MeshRoad* found = solidedit::findInTree<MeshRoad>(
                 mObjectSet.getPointer(), false,
                 [&](MeshRoad* road) { return (pick.node = nodeAtScreenPos(road, event.mousePoint)) != -1; }))
        pick.object = found;
    click(pick, event.mouseClickCount, ground, far);
}

void GuiMeshRoadEditorCtrl::createObject(const Point3F& far)
{
    auto* road = new MeshRoad();
    road->mMaterialNames[0] = String(mTopMaterialName ? mTopMaterialName : "");
    road->mMaterialNames[1] = String(mBottomMaterialName ? mBottomMaterialName : "");
    road->mMaterialNames[2] = String(mSideMaterialName ? mSideMaterialName : "");
    // A road that couldn't be added is still owned here and must be deleted; after success it is
    // passed to adoptCreatedObject.
    if (!road->addToSim())
    {
        delete road;
        return;
    }
    adoptCreatedObject(road, far);
}

void GuiMeshRoadEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    MeshRoad* selected = mSelected.getPointer();
    if (selected && mMode == mAddNodeMode)
    {
        // Collision is off during the pick so that the ray finds the ground and not the road being
        // moved. It must be resumed on the way out, whether or not ground was found.
        selected->suspendCollision();
        Point3F ground;
        if (pickGround(event, kGroundPickLength, ground))
        {
            // Lifts the node by half its depth: ground at 10 and a depth of 4 put it at 12.
            ground.z += getNodeDepth() * 0.5f;
            if (mSelectedNode >= 0 && std::uint32_t(mSelectedNode) < selected->getNodeCount())
                selected->setNodePosition(std::uint32_t(mSelectedNode), ground);
            mIsDirty = true;
        }
        (void)selected->resumeCollision();
        return;
    }
    if (selected && mSelectedNode != -1)
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseMove(event);
    if (mMode == mSelectMode)
    {
        // Cleared first, so a ray that hits no road, or a road inside a prefab, leaves nothing
        // hovered.
        mHover = nullptr;
        RayHitInfo hit;
        if (gServerContainer.castRay(event.pos, event.pos + event.vec * kGroundPickLength, StaticShapeObjectType,
                                     &hit))
            if (auto* road = dynamic_cast<MeshRoad*>(hit.object); road && !Prefab::getPrefabByChild(road))
                mHover = road;
    }
    if (!mHover.getPointer())
        return;
    std::int32_t node = -1;
    if (MeshRoad* found = solidedit::findInTree<MeshRoad>(mObjectSet.getPointer(), true, [&](MeshRoad* road) {
            return (node = nodeAtScreenPos(road, event.mousePoint)) != -1;
        }))
    {
        mHover = found;
        mHoverNode = node;
    }
    else
        mHoverNode = -1;
}

void GuiMeshRoadEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    if (!startGizmoDrag())
        return;
    MeshRoad* road = mSelected.getPointer();
    const std::int32_t last = std::int32_t(road->getNodeCount()) - 1;
    if ((event.modifier & Editor3DMouseEvent::ShiftBits) && !mDragNodeAdded && road->getNodeCount() > 0 &&
        (mSelectedNode == 0 || mSelectedNode == last) && std::uint32_t(mSelectedNode) < road->getNodeCount())
    {
        // Copied by value because insertNode changes the node list, which could leave a reference
        // dangling.
        const MeshRoadNode copy = road->getNodes()[std::uint32_t(mSelectedNode)];
        // Index 0 puts the copy before the first node; ~0u, the largest index, stands for the far
        // end.
        const std::uint32_t at = mSelectedNode == 0 ? 0u : ~0u;
        const std::uint32_t index = road->insertNode(copy.point, copy.width, copy.depth, copy.normal, at);
        mIsDirty = true;
        // A copy at the front can have the same index as the old selection, so it is reset before
        // the new one is set.
        mSelectedNode = -1;
        setSelectedNode(std::int32_t(index));
        mDragNodeAdded = true;
    }
    // After a copy the selection is the new node, so the gizmo moves that one and the original
    // stays put.
    gizmoDrag(event);
}
