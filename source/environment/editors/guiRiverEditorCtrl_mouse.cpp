// The river editor's mouse: ground and river picks, the nearest node on the
// screen, new rivers from the script method "createRiver", the
// cursor-following node and gizmo drags.
#include <cmath>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "environment/editors/guiRiverEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/gizmo.h"
#include "scene/sceneContainer.h"

namespace
{
// Shared by presses and mouse moves, so a node can follow the cursor exactly as far out as a click
// can lay one.
constexpr float kRiverPickLength = 1000.0f;
} // namespace

// Callers may pass the same best through several rivers to find the nearest node overall. On equal
// distances the earlier node stays: with best at 15 and nodes 12, 9 and 9 pixels away, the result
// is index 1 and best becomes 9.
std::int32_t GuiRiverEditorCtrl::nearestNode(const River* river, const Point2I& mouse, float& best) const
{
    std::int32_t found = -1;
    if (!river)
        return found;
    const Vector<RiverNode>& nodes = river->getNodes();
    const solidedit::ScreenProjector project(*this);
    // Leaves best untouched, so a search that goes on to other rivers keeps its limit.
    if (!project.mayReach(nodes, mouse, best))
        return found;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        const Point3F screen = project(nodes[i].point);
        // Whole pixels as the mouse has them, kept in floating point: a node
        // behind the camera may project arbitrarily far off.
        const double dx = double(mouse.x) - std::trunc(double(screen.x));
        const double dy = double(mouse.y) - std::trunc(double(screen.y));
        // With the mouse at (100, 100) and a node projected to (103.7, 96.2), truncation gives
        // (103, 96), the differences are -3 and 4, and the distance is 5.
        const double distance = std::sqrt(dx * dx + dy * dy);
        // A projection that is not a number fails this comparison too, and so can never be picked.
        if (distance < double(best))
        {
            best = float(distance);
            found = std::int32_t(i);
        }
    }
    return found;
}

void GuiRiverEditorCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // Runs before the gizmo sees the press, because the click may change the selected node. A
    // press that misses the ground returns early from mouseDown but still reaches the gizmo and
    // the focus step.
    mouseDown(event);
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseDown(event);
    // Key presses such as Return go to the first responder, so a click in the view claims that
    // role unless the editor already has it.
    if (GuiCanvas* canvas = getRoot(); !canvas || canvas->getFirstResponder() != this)
        setFirstResponder();
}

void GuiRiverEditorCtrl::mouseDown(const Editor3DMouseEvent& event)
{
    Point3F ground;
    if (!solidedit::pickGround(event, kRiverPickLength, ground))
    {
        Con::printLine(
            "GuiRiverEditorCtrl - no ground under the cursor: a river is laid on terrain or a static "
            "shape within %g units",
            double(kRiverPickLength));
        return;
    }
    // Taken only after the ground test, so a rejected press does not leave the mouse locked.
    lockMouse();
    Point3F far = event.pos + event.vec * kRiverPickLength;
    (void)solidedit::pickGround(event, kRiverPickLength, far);

    Pick pick;
    River* selected = mSelected.getPointer();
    // The selected river is tried first, so where rivers overlap a click stays with it even if
    // another one would also be hit.
    if (selected && solidedit::rayPick(selected, event, pick))
    {
        pick.object = selected;
        pick.onSelected = true;
    }
    else
        pick.object = solidedit::findInTree<River>(mObjectSet.getPointer(), false, [&](River* river) {
            return solidedit::rayPick(river, event, pick);
        });
    // One limit for the whole search, lowered by each closer node. If one river has a node 10
    // pixels away, a later river's node at 12 is ignored and one at 6 takes over.
    float best = mNodePickRadius;
    if (selected && pick.object == selected)
        pick.node = nearestNode(selected, event.mousePoint, best);
    else
        (void)solidedit::findInTree<River>(mObjectSet.getPointer(), false, [&](River* river) {
            // This callback returns false even after a find, which keeps the search going through
            // the remaining rivers; returning true would stop at the first river with a node in
            // reach. A node found here also replaces the river whose surface was hit.
            if (river->getNodeCount() == 0)
                return false;
            if (const std::int32_t node = nearestNode(river, event.mousePoint, best); node != -1)
            {
                pick.node = node;
                pick.object = river;
            }
            return false;
        });
    if (pick.node != -1)
        pick.index = pick.node;
    click(pick, event.mouseClickCount, ground, far);
}

// The script method gets this editor's id and must return the name or id of a River. On either
// error the function returns before adoptCreatedObject, so the editor takes on no river.
void GuiRiverEditorCtrl::createObject(const Point3F& far)
{
    if (!isMethod("createRiver"))
    {
        Con::errorLine("GuiRiverEditorCtrl::on3DMouseDown - createRiver method does not exist.");
        return;
    }
    ScriptValue cells[2];
    ScriptValueRef argv[2];
    // argv refers to these cells, so they have to live until the call below has finished.
    cells[0].setText("createRiver");
    cells[1].setText(getIdString());
    argv[0] = &cells[0];
    argv[1] = &cells[1];
    const ScriptValueRef result = Con::execute(this, 2, argv, false);
    auto* river = dynamic_cast<River*>(Sim::lookupObject(result.getText()));
    if (!river)
    {
        Con::errorLine("GuiRiverEditorCtrl::on3DMouseDown - createRiver method did not return a river object.");
        return;
    }
    adoptCreatedObject(river, far);
}

void GuiRiverEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    River* selected = mSelected.getPointer();
    // While a river is being laid, the selected node follows the cursor and the function returns
    // before any gizmo or hover work.
    if (selected && mMode == mAddNodeMode)
    {
        Point3F ground;
        if (solidedit::pickGround(event, kRiverPickLength, ground))
        {
            // The node is raised by half its depth above the ground hit: a depth of 4 puts it 2
            // units up.
            ground.z += getNodeDepth() * 0.5f;
            // The index may be -1 or beyond the present node list, so both ends are checked before
            // the unsigned call.
            if (mSelectedNode >= 0 && std::uint32_t(mSelectedNode) < selected->getNodeCount())
                selected->setNodePosition(std::uint32_t(mSelectedNode), ground);
            mIsDirty = true;
        }
        return;
    }
    if (selected && mSelectedNode != -1)
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseMove(event);
    // Only select mode looks for a new hover river, and finding none clears it. In the other modes
    // the last one stays and just its nearest node is updated below.
    if (mMode == mSelectMode)
    {
        Pick pick;
        mHover = solidedit::findInTree<River>(mObjectSet.getPointer(), false, [&](River* river) {
            return solidedit::rayPick(river, event, pick);
        });
    }
    if (River* hover = mHover.getPointer())
    {
        float best = mNodePickRadius;
        mHoverNode = nearestNode(hover, event.mousePoint, best);
    }
}

void GuiRiverEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    if (startGizmoDrag())
        gizmoDrag(event);
}
