// The mesh road editor's mouse: ground and road picks, the per-mode click,
// the cursor-following node, gizmo drags (a shift-drag on an end node drags
// a copy of it) and the release.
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
#include "gui/worldeditor/meUndoActions.h"
#include "scene/sceneContainer.h"

namespace
{
constexpr float kGroundPickLength = 1000.0f;
constexpr float kFarPickLength = 2000.0f;

/// What a click landed on.
struct MeshRoadPick
{
    MeshRoad* road = nullptr;
    std::int32_t node = -1;
    /// The start node of the surface quad the ray hit, or -1.
    std::int32_t segment = -1;
    /// Whether segment and surface belong to the selected road.
    bool onSelected = false;
    Point3F surface{0.0f, 0.0f, 0.0f};
};

bool rayHitsRoad(const MeshRoad* road, const Editor3DMouseEvent& event, MeshRoadPick& pick)
{
    std::uint32_t segment = 0;
    Point3F surface;
    if (!road->collideRay(event.pos, event.vec, &segment, &surface))
        return false;
    pick.segment = std::int32_t(segment);
    pick.surface = surface;
    return true;
}
} // namespace

bool GuiMeshRoadEditorCtrl::pickGround(const Editor3DMouseEvent& event, float length, Point3F& point)
{
    return solidedit::pickGround(event, length, point);
}

std::int32_t GuiMeshRoadEditorCtrl::nodeAtScreenPos(const MeshRoad* road, const Point2I& mouse) const
{
    if (!road)
        return -1;
    const Vector<MeshRoadNode>& nodes = road->getNodes();
    const solidedit::ScreenProjector project(*this);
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
    if (!pickGround(event, kGroundPickLength, ground))
        return;
    lockMouse();
    Point3F far = event.pos + event.vec * kFarPickLength;
    {
        RayHitInfo hit;
        if (gServerContainer.castRay(event.pos, far, StaticShapeObjectType, &hit))
            far = hit.point;
    }

    MeshRoadPick pick;
    MeshRoad* selected = mSelectedRoad.getPointer();
    if (selected && rayHitsRoad(selected, event, pick))
    {
        pick.road = selected;
        pick.onSelected = true;
    }
    else
        pick.road = solidedit::findInTree<MeshRoad>(mRoadSet.getPointer(), false, [&](MeshRoad* road) {
            return rayHitsRoad(road, event, pick);
        });
    if (selected && pick.road == selected)
        pick.node = nodeAtScreenPos(selected, event.mousePoint);
    else if (MeshRoad* found = solidedit::findInTree<MeshRoad>(
                 mRoadSet.getPointer(), false,
                 [&](MeshRoad* road) { return (pick.node = nodeAtScreenPos(road, event.mousePoint)) != -1; }))
        pick.road = found;
    const bool nodeHit = pick.node != -1;

    if (event.mouseClickCount > 1)
    {
        if (mMode == mSelectMode)
        {
            setMode(mAddRoadMode, true);
            return;
        }
        if (mMode == mAddNodeMode)
        {
            deleteSelectedNode();
            mMode = mAddRoadMode;
            return;
        }
    }
    if (mMode == mAddNodeMode && !mSelectedRoad.getPointer())
        mMode = mAddRoadMode;

    selected = mSelectedRoad.getPointer();
    const std::int32_t lastOfPick = pick.road ? std::int32_t(pick.road->getNodeCount()) - 1 : -2;
    if (mMode == mSelectMode)
    {
        if (!pick.road)
        {
            setSelectedRoad(nullptr);
            if (mSelectedNode != -1)
            {
                mSelectedNode = -1;
                raiseScriptCallback("onNodeSelected", {"-1"});
            }
            return;
        }
        if (pick.road != selected)
            setSelectedRoad(pick.road);
        else if (!nodeHit)
            return;
        setSelectedNode(pick.node);
    }
    else if (mMode == mAddRoadMode)
    {
        if (nodeHit && pick.node == 0)
        {
            setSelectedRoad(pick.road);
            setSelectedNode(0);
            mAddNodeIndex = 0;
            mMode = mAddNodeMode;
            mSelectedNode =
                std::int32_t(pick.road->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0));
            mIsDirty = true;
        }
        else if (nodeHit && pick.node == lastOfPick)
        {
            setSelectedRoad(pick.road);
            setSelectedNode(pick.node);
            mAddNodeIndex = -1;
            mMode = mAddNodeMode;
            mSelectedNode = std::int32_t(pick.road->appendNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal));
            pick.road->regenerate();
            pick.road->markDirtyBits(MeshRoad::NodeMask | MeshRoad::RegenMask);
            mIsDirty = true;
        }
        else
            createRoad(far);
    }
    else if (mMode == mAddNodeMode)
    {
        if (nodeHit && pick.node == 0)
        {
            submitUndo("Add Node");
            mAddNodeIndex = 0;
            mMode = mAddNodeMode;
            mSelectedNode =
                std::int32_t(selected->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0));
            mIsDirty = true;
        }
        else if (!pick.road || pick.node != lastOfPick)
        {
            submitUndo("Insert Node");
            const std::uint32_t added = selected->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal,
                                                             std::uint32_t(mAddNodeIndex));
            mIsDirty = true;
            setSelectedNode(std::int32_t(added));
        }
        else
        {
            submitUndo("Add Node");
            mAddNodeIndex = -1;
            mMode = mAddNodeMode;
            const std::uint32_t added = selected->appendNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal);
            selected->regenerate();
            selected->markDirtyBits(MeshRoad::NodeMask | MeshRoad::RegenMask);
            mIsDirty = true;
            setSelectedNode(std::int32_t(added));
        }
    }
    else if (mMode == mInsertPointMode)
    {
        if (!selected || pick.road != selected || !pick.onSelected || pick.segment < 0)
            return;
        const Vector<MeshRoadNode>& nodes = selected->getNodes();
        const std::uint32_t k = std::uint32_t(pick.segment);
        if (k >= nodes.size())
            return;
        const MeshRoadNode made = solidedit::midNode(nodes, k, pick.surface);
        submitUndo("Insert Node");
        (void)selected->insertNode(made.point, made.width, made.depth, made.normal, k + 1);
        mIsDirty = true;
        setSelectedNode(std::int32_t(k + 1));
    }
    else if (mMode == mRemovePointMode)
    {
        if (selected && nodeHit && pick.road == selected)
        {
            setSelectedNode(pick.node);
            deleteSelectedNode();
        }
    }
    else if (inGizmoMode())
    {
        if (selected && nodeHit && pick.road == selected)
            setSelectedNode(pick.node);
    }
}

void GuiMeshRoadEditorCtrl::createRoad(const Point3F& far)
{
    auto* road = new MeshRoad();
    road->mMaterialNames[0] = String(mTopMaterialName ? mTopMaterialName : "");
    road->mMaterialNames[1] = String(mBottomMaterialName ? mBottomMaterialName : "");
    road->mMaterialNames[2] = String(mSideMaterialName ? mSideMaterialName : "");
    if (!road->addToSim())
    {
        delete road;
        return;
    }
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")))
        group->addObject(road);
    else
        Con::errorLine("GuiMeshRoadEditorCtrl - could not find MissionGroup to add new MeshRoad");
    const Point3F at(far.x, far.y, far.z + mDefaultDepth * 0.5f);
    (void)road->insertNode(at, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0);
    (void)road->insertNode(at, mDefaultWidth, mDefaultDepth, mDefaultNormal, 1);
    mAddNodeIndex = -1;
    setSelectedRoad(road);
    setSelectedNode(1);
    mMode = mAddNodeMode;
    mHoverNode = -1;

    UndoManager* manager = solidedit::editorUndoManager();
    if (!manager)
    {
        Con::errorLine("GuiMeshRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!");
        return;
    }
    auto* action = new MECreateUndoAction("Create MeshRoad");
    action->addObject(road);
    manager->addAction(action);
}

void GuiMeshRoadEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    MeshRoad* selected = mSelectedRoad.getPointer();
    if (selected && mMode == mAddNodeMode)
    {
        selected->suspendCollision();
        Point3F ground;
        if (pickGround(event, kGroundPickLength, ground))
        {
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
        mHoverRoad = nullptr;
        RayHitInfo hit;
        if (gServerContainer.castRay(event.pos, event.pos + event.vec * kGroundPickLength, StaticShapeObjectType,
                                     &hit))
            if (auto* road = dynamic_cast<MeshRoad*>(hit.object); road && !Prefab::getPrefabByChild(road))
                mHoverRoad = road;
    }
    if (!mHoverRoad.getPointer())
        return;
    std::int32_t node = -1;
    if (MeshRoad* found = solidedit::findInTree<MeshRoad>(mRoadSet.getPointer(), true, [&](MeshRoad* road) {
            return (node = nodeAtScreenPos(road, event.mousePoint)) != -1;
        }))
    {
        mHoverRoad = found;
        mHoverNode = node;
    }
    else
        mHoverNode = -1;
}

void GuiMeshRoadEditorCtrl::applyGizmo()
{
    if (MeshRoad* road = mSelectedRoad.getPointer(); road && solidedit::nodeFromGizmo(getGizmo(), road, mSelectedNode))
        mIsDirty = true;
}

void GuiMeshRoadEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    MeshRoad* road = mSelectedRoad.getPointer();
    if (!road || mSelectedNode == -1 || !inGizmoMode())
        return;
    if (!mDragUndoSubmitted)
    {
        submitUndo("Modify Node");
        mDragUndoSubmitted = true;
    }
    const std::int32_t last = std::int32_t(road->getNodeCount()) - 1;
    if ((event.modifier & Editor3DMouseEvent::ShiftBits) && !mDragNodeAdded && road->getNodeCount() > 0 &&
        (mSelectedNode == 0 || mSelectedNode == last) && std::uint32_t(mSelectedNode) < road->getNodeCount())
    {
        const MeshRoadNode copy = road->getNodes()[std::uint32_t(mSelectedNode)];
        const std::uint32_t at = mSelectedNode == 0 ? 0u : ~0u;
        const std::uint32_t index = road->insertNode(copy.point, copy.width, copy.depth, copy.normal, at);
        mIsDirty = true;
        mSelectedNode = -1;
        setSelectedNode(std::int32_t(index));
        mDragNodeAdded = true;
    }
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseDrag(event);
    applyGizmo();
    char index[16];
    std::snprintf(index, sizeof(index), "%d", mSelectedNode);
    raiseScriptCallback("onNodeModified", {index});
}

void GuiMeshRoadEditorCtrl::on3DMouseUp(const Editor3DMouseEvent& event)
{
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseUp(event);
    mDragUndoSubmitted = false;
    unlockMouse();
}
