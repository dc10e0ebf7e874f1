// The decal road editor's mouse: terrain picks, node and road picks, the
// per-mode click, the cursor-following node, drags that move or widen a
// node, and the release.
#include <cmath>
#include <limits>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "environment/editors/guiRoadEditorCtrl.h"
#include "environment/editors/solidNodeEditing.h"
#include "gui/core/guiCanvas.h"
#include "scene/sceneContainer.h"

namespace
{
// Clicks and drags cast ten times as far along the event's ray as plain moves do, so a far-off
// point can take a click without ever having shown a hover.
constexpr float kClickPickLength = 10000.0f;
constexpr float kMovePickLength = 1000.0f;

/// What a click landed on.
struct RoadPick
{
    DecalRoad* road = nullptr;
    std::int32_t node = -1;
    std::int32_t segment = 0;
};
} // namespace

// Asks the server container for terrain alone, so shapes and roads in the way do not stop the ray.
// On a miss point keeps its old value.
bool GuiRoadEditorCtrl::pickTerrain(const Editor3DMouseEvent& event, float length, Point3F& point) const
{
    RayHitInfo hit;
    const Point3F end = event.pos + event.vec * length;
    if (!gServerContainer.castRay(event.pos, end, TerrainObjectType, &hit))
        return false;
    point = hit.point;
    return true;
}

bool GuiRoadEditorCtrl::squareHolds(const Point3F& projected, const Point2I& mouse, const Point2I& halfSize)
{
    // Truncating first puts the square on whole pixels, and the test is half open: the left and
    // top edges count, the right and bottom do not. A projected x of 100.7 becomes 100, so with a
    // half size of 4 the mouse hits from 96 to 103 and misses at 104.
    const std::int32_t px = std::int32_t(projected.x);
    const std::int32_t py = std::int32_t(projected.y);
    return px - halfSize.x <= mouse.x && mouse.x < px + halfSize.x && py - halfSize.y <= mouse.y &&
           mouse.y < py + halfSize.y;
}

// Works in three steps: turn the click into a road, node and segment, deal with a double click,
// then act by mode. The pick changes no editor state, so the mode branches can rely on one fixed
// result.
void GuiRoadEditorCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    if (GuiCanvas* canvas = getRoot(); canvas && canvas->getFirstResponder() != this)
        setFirstResponder();
    Point3F point;
    if (!pickTerrain(event, kClickPickLength, point))
        return;
    // Comes after the terrain test, so a click into the sky takes no lock. on3DMouseUp gives the
    // lock back.
    lockMouse();

    // The nearest node of all roads, then whether the click is on its square.
    RoadPick pick;
    // Nearness is measured in the world from the terrain point, and only the winner gets the
    // screen test below. With equal distances the node met first wins, since the comparison is
    // strict.
    DecalRoad* nearestRoad = nullptr;
    std::int32_t nearestNode = -1;
    float best = std::numeric_limits<float>::max();
    SimSet* roads = mRoadSet.getPointer();
    if (roads)
        for (SimObject* object : *roads)
        {
            // The set can hold objects of other types, which are skipped.
            auto* road = dynamic_cast<DecalRoad*>(object);
            if (!road)
                continue;
            for (std::uint32_t i = 0; i < road->getNodeCount(); ++i)
            {
                const float distance = (road->getNodePosition(i) - point).length();
                if (distance < best)
                {
                    best = distance;
                    nearestRoad = road;
                    nearestNode = std::int32_t(i);
                }
            }
        }
    bool nodeHit = false;
    if (nearestRoad)
    {
        Point3F screen;
        (void)project(nearestRoad->getNodePosition(std::uint32_t(nearestNode)), &screen);
        if (squareHolds(screen, event.mousePoint, mNodeHalfSize))
        {
            nodeHit = true;
            pick.road = nearestRoad;
            pick.node = nearestNode;
        }
    }

    DecalRoad* selected = mSelectedRoad.getPointer();
    // A hit on the selected road's own node is final. Anything else goes on to the containment
    // tests, where the selected road is asked first so that an overlapping road cannot take the
    // click from it.
    if (!nodeHit || (selected && pick.road != selected))
    {
        std::int32_t segment = 0;
        if (selected && selected->containsPoint(point, &segment))
        {
            pick.road = selected;
            pick.segment = segment;
            // The click lies on the selected road's surface, which outranks a node hit on some
            // other road.
            nodeHit = false;
            pick.node = -1;
        }
        else
        {
            pick.road = nullptr;
            if (roads)
                for (SimObject* object : *roads)
                {
                    auto* road = dynamic_cast<DecalRoad*>(object);
                    if (road && road->containsPoint(point, &segment))
                    {
                        // Where unselected roads overlap, the first in set order wins.
                        pick.road = road;
                        pick.segment = segment;
                        break;
                    }
                }
            // A node's square can reach past the road's surface, so a node hit that no road
            // contains still counts for the node's own road.
            if (nodeHit && !pick.road)
                pick.road = nearestRoad;
        }
    }

    // The first click of the pair has already run through the mode branches as a single click. In
    // add-node mode it laid one node more than wanted, which is why that node is deleted before
    // the mode falls back. Other modes treat the second click like any other.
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
    // The selection is weak, so the road being extended may have gone since the last click.
    // Falling back starts a new road and keeps the add-node branch from using a null road.
    if (mMode == mAddNodeMode && !mSelectedRoad.getPointer())
        mMode = mAddRoadMode;

    selected = mSelectedRoad.getPointer();
    // Without a road the value is -2, which equals neither a node index nor the -1 that means no
    // node.
    const std::int32_t lastOfPick = pick.road ? std::int32_t(pick.road->getNodeCount()) - 1 : -2;
    if (mMode == mSelectMode)
    {
        if (!pick.road)
        {
            setSelectedRoad(nullptr);
            setSelectedNode(-1);
        }
        else if (pick.road != selected)
        {
            // The first click on another road selects just the road; its nodes can be picked from
            // the next click on.
            setSelectedRoad(pick.road);
            mSelectedNode = -1;
            raiseScriptCallback("onNodeSelected", {"-1"});
        }
        else if (nodeHit)
            setSelectedNode(pick.node);
    }
    else if (mMode == mAddRoadMode)
    {
        if (nodeHit && pick.road && pick.node == 0)
        {
            setSelectedRoad(pick.road);
            setSelectedNode(0);
            // Remembers which end is being extended: 0 for the front, while appendAtEnd and
            // createRoad leave -1 for the far end. Later clicks away from both end nodes insert at
            // this index.
            mAddNodeIndex = 0;
            mMode = mAddNodeMode;
            mSelectedNode = std::int32_t(pick.road->insertNode(point, mDefaultWidth, 0));
            mIsDirty = true;
        }
        else if (nodeHit && pick.road && pick.node == lastOfPick)
        {
            setSelectedRoad(pick.road);
            setSelectedNode(pick.node);
            appendAtEnd(point);
        }
        else
            createRoad(point);
    }
    else if (mMode == mAddNodeMode)
    {
        // The node being laid follows the cursor, so a click in this mode usually lands on that
        // node's own square. The click thereby fixes it in place and adds the next node, which
        // follows the cursor in turn.
        if (nodeHit && pick.node == 0)
        {
            // The undo action copies the road when it is built, so it has to be submitted before
            // the insertion.
            submitUndo("Add Node");
            mAddNodeIndex = 0;
            mSelectedNode = std::int32_t(selected->insertNode(point, mDefaultWidth, 0));
            mIsDirty = true;
            setSelectedNode(mSelectedNode);
        }
        else if (nodeHit && pick.road && pick.node == lastOfPick)
        {
            submitUndo("Add Node");
            appendAtEnd(point);
        }
        else
        {
            submitUndo("Insert Node");
            const std::int32_t added = std::int32_t(selected->insertNode(point, mDefaultWidth, mAddNodeIndex));
            mIsDirty = true;
            setSelectedNode(added);
        }
    }
    else if (mMode == mInsertPointMode)
    {
        if (!selected || pick.road != selected)
            return;
        const std::int32_t s = pick.segment;
        // Segment s runs from node s to node s + 1, and the new node takes the mean of their
        // widths. In segment 2, between widths 10 and 6, it gets width 8 and index 3, and the old
        // node 3 becomes node 4.
        const float width = (selected->getNodeWidth(std::uint32_t(s)) + selected->getNodeWidth(std::uint32_t(s + 1))) / 2.0f;
        submitUndo("Insert Node");
        const std::int32_t added = std::int32_t(selected->insertNode(point, width, s + 1));
        mIsDirty = true;
        setSelectedNode(added);
    }
    else if (mMode == mRemovePointMode)
    {
        if (selected && nodeHit && pick.road == selected)
        {
            // deleteSelectedNode acts on the selection, so the clicked node must be selected
            // first.
            setSelectedNode(pick.node);
            deleteSelectedNode();
        }
    }
    else if (mMode == mMoveMode || mMode == mScaleMode)
    {
        // The press only chooses the node; on3DMouseDragged does the moving or widening.
        if (nodeHit && selected && pick.road == selected)
            setSelectedNode(pick.node);
    }
}

// Needs a selected road, as the pointer is used untested. Recording undo is left to the caller.
void GuiRoadEditorCtrl::appendAtEnd(const Point3F& point)
{
    DecalRoad* road = mSelectedRoad.getPointer();
    mAddNodeIndex = -1;
    mMode = mAddNodeMode;
    mSelectedNode = std::int32_t(road->addNode(point, mDefaultWidth));
    mIsDirty = true;
    setSelectedNode(mSelectedNode);
}

void GuiRoadEditorCtrl::createRoad(const Point3F& point)
{
    auto* road = new DecalRoad();
    road->mMaterial = String(mMaterialName ? mMaterialName : "");
    if (!road->addToSim())
    {
        // A road that failed to register belongs to nobody else, so it is freed here.
        delete road;
        return;
    }
    solidedit::addToMissionGroup(road, "GuiDecalRoadEditorCtrl", "DecalRoad");
    (void)road->insertNode(point, mDefaultWidth, 0);
    (void)road->insertNode(point, mDefaultWidth, 1);
    mAddNodeIndex = -1;
    setSelectedRoad(road);
    // Both nodes start at the clicked point. Selecting node 1 lets on3DMouseMove carry it along
    // with the cursor while node 0 stays put.
    setSelectedNode(1);
    mMode = mAddNodeMode;
    mHoverNode = -1;

    // Without an undo manager the road stays, unrecorded and unannounced.
    if (solidedit::recordCreation(road, "GuiRoadEditorCtrl", "Create Road"))
        raiseScriptCallback("onRoadCreation");
}

void GuiRoadEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    DecalRoad* selected = mSelectedRoad.getPointer();
    Point3F point;
    if (selected && mMode == mAddNodeMode)
    {
        // No undo is recorded for these moves; the next click's submitUndo copies the node
        // wherever it then stands.
        if (pickTerrain(event, kMovePickLength, point) && mSelectedNode >= 0)
        {
            selected->setNodePosition(std::uint32_t(mSelectedNode), point);
            mIsDirty = true;
        }
        return;
    }
    if (mMode == mSelectMode)
    {
        // The hover road is looked up anew on each move in select mode. In other modes the last
        // one stays, and only its hover node is refreshed below.
        mHoverRoad = nullptr;
        if (pickTerrain(event, kMovePickLength, point))
            if (SimSet* roads = mRoadSet.getPointer())
                for (SimObject* object : *roads)
                {
                    auto* road = dynamic_cast<DecalRoad*>(object);
                    if (road && road->containsPoint(point))
                    {
                        mHoverRoad = road;
                        break;
                    }
                }
    }
    DecalRoad* hover = mHoverRoad.getPointer();
    if (!hover)
        return;
    mHoverNode = -1;
    float nearest = std::numeric_limits<float>::max();
    for (std::uint32_t i = 0; i < hover->getNodeCount(); ++i)
    {
        Point3F screen;
        (void)project(hover->getNodePosition(i), &screen);
        // Where squares overlap on screen, the node with the smallest depth, nearest the eye,
        // wins.
        if (squareHolds(screen, event.mousePoint, mNodeHalfSize) && screen.z < nearest)
        {
            nearest = screen.z;
            mHoverNode = std::int32_t(i);
        }
    }
}

void GuiRoadEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    DecalRoad* road = mSelectedRoad.getPointer();
    if (!road || mSelectedNode == -1 || (mMode != mMoveMode && mMode != mScaleMode))
        return;
    // One drag makes one undo step, taken before the first change; on3DMouseUp clears the flag for
    // the next drag.
    if (!mDragUndoSubmitted)
    {
        submitUndo("Modify Node");
        mDragUndoSubmitted = true;
    }
    Point3F point;
    if (!pickTerrain(event, kClickPickLength, point))
        return;
    if (mMode == mScaleMode)
    {
        // A start width of -1 marks a drag that has not begun to scale. Its first event stores the
        // node's width and the mouse position, so the width begins without a jump.
        if (mDragStartWidth == -1.0f)
        {
            mDragStartWidth = road->getNodeWidth(std::uint32_t(mSelectedNode));
            mDragStartPoint = point;
            mDragStartMouseX = event.mousePoint.x;
        }
        const float scale = getWorldToScreenScale().y;
        const float distance = (event.pos - mDragStartPoint).length();
        float width = distance * float(event.mousePoint.x - mDragStartMouseX);
        // Turns the horizontal mouse travel into world units at the distance of the drag's start
        // point. At distance 50 with a scale of 1000, 20 pixels to the right give 50 * 20 / 1000 =
        // 1, so a width of 10 becomes 11; moving left narrows the node. A scale of 0 leaves the
        // start width.
        width = (scale != 0.0f ? width / scale : 0.0f) + mDragStartWidth;
        road->setNodeWidth(std::uint32_t(mSelectedNode), width);
    }
    else if (mSelectedNode >= 0 && std::uint32_t(mSelectedNode) < road->getNodeCount())
    {
        road->setNodePosition(std::uint32_t(mSelectedNode), point);
    }
    mIsDirty = true;
    char index[16];
    std::snprintf(index, sizeof(index), "%d", mSelectedNode);
    raiseScriptCallback("onNodeModified", {index});
}

void GuiRoadEditorCtrl::on3DMouseUp(const Editor3DMouseEvent&)
{
    mDragStartWidth = -1.0f;
    mDragUndoSubmitted = false;
    unlockMouse();
}
