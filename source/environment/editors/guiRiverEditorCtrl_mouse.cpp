// The river editor's mouse: ground and river picks, the nearest node on the
// screen, the per-mode click (new rivers come from the script method
// "createRiver"), the cursor-following node, gizmo drags and the release.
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
#include "gui/worldeditor/meUndoActions.h"
#include "scene/sceneContainer.h"

namespace
{
constexpr float kRiverPickLength = 1000.0f;

/// What a click landed on.
struct RiverPick
{
    River* river = nullptr;
    std::int32_t node = -1;
    /// The start node of the span the ray hit, or the found node; -1.
    std::int32_t index = -1;
    /// Whether the ray hit the surface of the selected river.
    bool onSelected = false;
    Point3F surface{0.0f, 0.0f, 0.0f};
};

bool rayHitsRiver(const River* river, const Editor3DMouseEvent& event, RiverPick& pick)
{
    std::uint32_t span = 0;
    Point3F surface;
    if (!river->collideRay(event.pos, event.vec, &span, &surface))
        return false;
    pick.index = std::int32_t(span);
    pick.surface = surface;
    return true;
}
} // namespace

std::int32_t GuiRiverEditorCtrl::nearestNode(const River* river, const Point2I& mouse, float& best) const
{
    std::int32_t found = -1;
    if (!river)
        return found;
    const Vector<RiverNode>& nodes = river->getNodes();
    const solidedit::ScreenProjector project(*this);
    if (!project.mayReach(nodes, mouse, best))
        return found;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        const Point3F screen = project(nodes[i].point);
        // Whole pixels as the mouse has them, kept in floating point: a node
        // behind the camera may project arbitrarily far off.
        const double dx = double(mouse.x) - std::trunc(double(screen.x));
        const double dy = double(mouse.y) - std::trunc(double(screen.y));
        const double distance = std::sqrt(dx * dx + dy * dy);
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
    mouseDown(event);
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseDown(event);
    if (GuiCanvas* canvas = getRoot(); !canvas || canvas->getFirstResponder() != this)
        setFirstResponder();
}

void GuiRiverEditorCtrl::mouseDown(const Editor3DMouseEvent& event)
{
    Point3F ground;
    if (!solidedit::pickGround(event, kRiverPickLength, ground))
        return;
    lockMouse();
    Point3F far = event.pos + event.vec * kRiverPickLength;
    (void)solidedit::pickGround(event, kRiverPickLength, far);

    RiverPick pick;
    River* selected = mSelectedRiver.getPointer();
    if (selected && rayHitsRiver(selected, event, pick))
    {
        pick.river = selected;
        pick.onSelected = true;
    }
    else
        pick.river = solidedit::findInTree<River>(mRiverSet.getPointer(), false, [&](River* river) {
            return rayHitsRiver(river, event, pick);
        });
    float best = mNodePickRadius;
    if (selected && pick.river == selected)
        pick.node = nearestNode(selected, event.mousePoint, best);
    else
        (void)solidedit::findInTree<River>(mRiverSet.getPointer(), false, [&](River* river) {
            if (river->getNodeCount() == 0)
                return false;
            if (const std::int32_t node = nearestNode(river, event.mousePoint, best); node != -1)
            {
                pick.node = node;
                pick.river = river;
            }
            return false;
        });
    if (pick.node != -1)
        pick.index = pick.node;
    const bool nodeHit = pick.node != -1;

    if (event.mouseClickCount > 1)
    {
        if (mMode == mSelectMode)
        {
            setMode(mAddRiverMode, true);
            return;
        }
        if (mMode == mAddNodeMode)
        {
            deleteSelectedNode();
            mMode = mAddRiverMode;
            return;
        }
    }
    if (mMode == mAddNodeMode && !mSelectedRiver.getPointer())
        mMode = mAddRiverMode;

    selected = mSelectedRiver.getPointer();
    const std::int32_t lastOfPick = pick.river ? std::int32_t(pick.river->getNodeCount()) - 1 : -2;
    if (mMode == mSelectMode)
    {
        if (!pick.river)
        {
            setSelectedRiver(nullptr);
            mSelectedNode = -1;
            raiseScriptCallback("onNodeSelected", {"-1"});
            return;
        }
        if (pick.river == selected && !nodeHit)
            return;
        if (pick.river != selected)
            setSelectedRiver(pick.river);
        setSelectedNode(pick.node);
    }
    else if (mMode == mAddRiverMode)
    {
        if (nodeHit && pick.node == 0)
        {
            setSelectedRiver(pick.river);
            setSelectedNode(0);
            mAddNodeIndex = 0;
            mMode = mAddNodeMode;
            mSelectedNode =
                std::int32_t(pick.river->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0));
            mIsDirty = true;
        }
        else if (nodeHit && pick.node == lastOfPick)
        {
            setSelectedRiver(pick.river);
            setSelectedNode(pick.node);
            mAddNodeIndex = -1;
            mMode = mAddNodeMode;
            const std::uint32_t added = pick.river->appendNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal);
            pick.river->regenerate();
            pick.river->markDirtyBits(River::NodeMask | River::RegenMask);
            mIsDirty = true;
            setSelectedNode(std::int32_t(added));
        }
        else
            createRiver(far);
    }
    else if (mMode == mAddNodeMode)
    {
        std::uint32_t added = 0;
        if (nodeHit && pick.node == 0)
        {
            submitUndo("Add Node");
            mAddNodeIndex = 0;
            mMode = mAddNodeMode;
            added = selected->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0);
        }
        else if (!pick.river || pick.node != lastOfPick)
        {
            submitUndo("Insert Node");
            added = selected->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal,
                                         std::uint32_t(mAddNodeIndex));
        }
        else
        {
            submitUndo("Add Node");
            mAddNodeIndex = -1;
            mMode = mAddNodeMode;
            added = selected->appendNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal);
            selected->regenerate();
            selected->markDirtyBits(River::NodeMask | River::RegenMask);
        }
        mIsDirty = true;
        setSelectedNode(std::int32_t(added));
    }
    else if (mMode == mInsertPointMode)
    {
        if (!selected || pick.river != selected || !pick.onSelected || pick.index < 0)
            return;
        const Vector<RiverNode>& nodes = selected->getNodes();
        const std::uint32_t k = std::uint32_t(pick.index);
        if (k >= nodes.size())
            return;
        const RiverNode made = solidedit::midNode(nodes, k, pick.surface);
        submitUndo("Insert Node");
        (void)selected->insertNode(made.point, made.width, made.depth, made.normal, k + 1);
        mIsDirty = true;
        setSelectedNode(std::int32_t(k + 1));
    }
    else if (mMode == mRemovePointMode)
    {
        if (selected && nodeHit && pick.river == selected)
        {
            setSelectedNode(pick.node);
            deleteSelectedNode();
        }
    }
    else if (inGizmoMode())
    {
        if (selected && nodeHit && pick.river == selected)
            setSelectedNode(pick.node);
    }
}

void GuiRiverEditorCtrl::createRiver(const Point3F& far)
{
    if (!isMethod("createRiver"))
    {
        Con::errorLine("GuiRiverEditorCtrl::on3DMouseDown - createRiver method does not exist.");
        return;
    }
    ScriptValue cells[2];
    ScriptValueRef argv[2];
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
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")))
        group->addObject(river);
    else
        Con::errorLine("GuiRiverEditorCtrl - could not find MissionGroup to add new River");
    const Point3F at(far.x, far.y, far.z + mDefaultDepth * 0.5f);
    (void)river->insertNode(at, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0);
    (void)river->insertNode(at, mDefaultWidth, mDefaultDepth, mDefaultNormal, 1);
    mAddNodeIndex = -1;
    setSelectedRiver(river);
    setSelectedNode(1);
    mMode = mAddNodeMode;
    mHoverNode = -1;

    UndoManager* manager = solidedit::editorUndoManager();
    if (!manager)
    {
        Con::errorLine("GuiRiverEditorCtrl::on3DMouseDown() - EUndoManager not found!");
        return;
    }
    auto* action = new MECreateUndoAction("Create River");
    action->addObject(river);
    manager->addAction(action);
}

void GuiRiverEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    River* selected = mSelectedRiver.getPointer();
    if (selected && mMode == mAddNodeMode)
    {
        Point3F ground;
        if (solidedit::pickGround(event, kRiverPickLength, ground))
        {
            ground.z += getNodeDepth() * 0.5f;
            if (mSelectedNode >= 0 && std::uint32_t(mSelectedNode) < selected->getNodeCount())
                selected->setNodePosition(std::uint32_t(mSelectedNode), ground);
            mIsDirty = true;
        }
        return;
    }
    if (selected && mSelectedNode != -1)
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseMove(event);
    if (mMode == mSelectMode)
    {
        RiverPick pick;
        mHoverRiver = solidedit::findInTree<River>(mRiverSet.getPointer(), false, [&](River* river) {
            return rayHitsRiver(river, event, pick);
        });
    }
    if (River* hover = mHoverRiver.getPointer())
    {
        float best = mNodePickRadius;
        mHoverNode = nearestNode(hover, event.mousePoint, best);
    }
}

void GuiRiverEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    River* river = mSelectedRiver.getPointer();
    if (!river || mSelectedNode == -1 || !inGizmoMode())
        return;
    if (!mDragUndoSubmitted)
    {
        submitUndo("Modify Node");
        mDragUndoSubmitted = true;
    }
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseDrag(event);
    if (solidedit::nodeFromGizmo(getGizmo(), river, mSelectedNode))
        mIsDirty = true;
    char index[16];
    std::snprintf(index, sizeof(index), "%d", mSelectedNode);
    raiseScriptCallback("onNodeModified", {index});
}

void GuiRiverEditorCtrl::on3DMouseUp(const Editor3DMouseEvent& event)
{
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseUp(event);
    mDragUndoSubmitted = false;
    unlockMouse();
}
