// SolidNodeEditorCtrl: what the mesh road and river editor views share,
// over an object kind with a list of solid nodes (point, width, depth,
// normal): the selection of an object and a node with its script callbacks,
// the modes, the selected node's values, node and object deletion, the
// Return key, the release of a drag, and the drawing of splines, the gizmo
// and node squares. Each editor adds its picks, its clicks and how it makes
// objects.
//
// Traits name the kind: Object, the editor's class name (for its error
// lines), the selection callback, the name of the delete action, the eight
// mode names (select, add object, add node, insert point, remove point,
// move, scale, rotate), and whether a node index is announced whenever it
// is set (also unchanged or cleared when none was selected).
//
// Contract: main thread only. The editor works on the server objects.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/util/str.h"
#include "environment/editors/solidNodeEditing.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTransformSaver.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/meUndoActions.h"
#include "math/mathTypes.h"
#include "qnr/gamebase/gameConnection.h"

template <class Traits>
class SolidNodeEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    using Object = typename Traits::Object;

    void onSleep() override
    {
        Parent::onSleep();
        mMode = mSelectMode;
        mHoverNode = -1;
        mHover = nullptr;
        clearSelectedNode();
    }
    /// Return in add-node mode ends the object being laid.
    bool onKeyDown(const GuiInputEvent& event) override
    {
        if (event.keyCode != solidedit::kReturnKey || mMode != mAddNodeMode)
            return false;
        deleteSelectedNode();
        mMode = mAddObjectMode;
        return true;
    }
    /// The hover and selected objects' splines and the gizmo of the
    /// selected node in the gizmo modes.
    void renderScene(const RectI&) override
    {
        GFXDevice* device = GFXDevice::get();
        if (!device)
            return;
        if (mDepthOffStateBlock)
            device->setStateBlock(mDepthOffStateBlock);
        if (!GameConnection::getConnectionToServer())
            return;
        GFXTransformSaver saver;
        solidedit::drawSplinesAndGizmo(*this, mHover.getPointer(), mSelected.getPointer(), mHoverSplineColor,
                                       mSelectedSplineColor, Object::smShowSpline, Object::smWireframe,
                                       mSelectedNode,
                                       solidedit::gizmoModeFor(mMode, mMoveMode, mScaleMode, mRotateMode));
    }
    /// The node squares.
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override
    {
        Parent::drawOverlay(offset, updateRect);
        if (!GameConnection::getConnectionToServer() || !Object::smShowSpline)
            return;
        solidedit::drawHoverAndSelected(this, mHover.getPointer(), mSelected.getPointer(), mHoverSplineColor,
                                        mSelectedSplineColor, mNodeHalfSize, mSelectedNode, mHoverNode,
                                        RectI(offset, getExtent()));
    }
    void on3DMouseUp(const Editor3DMouseEvent& event) override
    {
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseUp(event);
        mDragUndoSubmitted = false;
        unlockMouse();
    }
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&) override
    {
        queryArrowCursor(cursor, visible);
    }

    /// Raises the selection callback; another object also clears the node.
    void setSelectedObject(Object* object)
    {
        Object* before = mSelected.getPointer();
        mSelected = object;
        if (object)
            raiseScriptCallback(Traits::kSelectedCallback, {object->getIdString()});
        else
            raiseScriptCallback(Traits::kSelectedCallback);
        if (object != before)
            clearSelectedNode();
    }
    Object* getSelectedObject() const { return mSelected.getPointer(); }
    Object* getHoverObject() const { return mHover.getPointer(); }
    /// Places the gizmo on the node and announces it.
    void setSelectedNode(std::int32_t node)
    {
        if (node == mSelectedNode && !Traits::kAnnounceAlways)
            return;
        mSelectedNode = node;
        if (node != -1)
            placeGizmo(node);
        char index[16];
        std::snprintf(index, sizeof(index), "%d", node);
        raiseScriptCallback("onNodeSelected", {index});
    }
    std::int32_t getSelectedNode() const { return mSelectedNode; }
    std::int32_t getHoverNode() const { return mHoverNode; }
    std::int32_t getAddNodeIndex() const { return mAddNodeIndex; }
    /// With palette, "paletteSync" hears the new mode.
    void setMode(const String& mode, bool palette = false)
    {
        mMode = mode;
        if (palette)
            raiseScriptCallback("paletteSync", {mode.c_str()});
    }
    const String& getMode() const { return mMode; }
    /// The mode as the script methods read and set it (no "paletteSync").
    const char* getModeText() const { return mMode.c_str(); }
    void setModeText(const char* mode) { mMode = String(mode ? mode : ""); }
    bool isDirty() const { return mIsDirty; }
    void setDirty(bool dirty) { mIsDirty = dirty; }

    /// Records the selected object's state under the action's name.
    virtual void submitUndo(const char* name) = 0;

    void deleteSelectedNode()
    {
        Object* object = mSelected.getPointer();
        if (!object || mSelectedNode == -1)
            return;
        const bool laying = mMode == mAddNodeMode;
        if (object->getNodeCount() <= 2)
        {
            deleteSelectedObject(!laying);
            mSelectedNode = -1;
            return;
        }
        if (!laying)
            submitUndo("Delete Node");
        const std::int32_t old = mSelectedNode;
        object->deleteNode(std::uint32_t(old));
        mIsDirty = true;
        if (old < std::int32_t(object->getNodeCount()))
        {
            // The node that moved into the place is announced.
            mSelectedNode = -1;
            setSelectedNode(old);
        }
        else
            setSelectedNode(old - 1);
    }
    /// An object the editor just made: in "MissionGroup", two nodes at the
    /// clicked point raised by half the default depth, selected with its
    /// second node in add-node mode, and its making undoable.
    void adoptCreatedObject(Object* object, const Point3F& point)
    {
        solidedit::addToMissionGroup(object, Traits::kEditorName, Traits::kKindName);
        const Point3F at(point.x, point.y, point.z + mDefaultDepth * 0.5f);
        (void)object->insertNode(at, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0);
        (void)object->insertNode(at, mDefaultWidth, mDefaultDepth, mDefaultNormal, 1);
        mAddNodeIndex = -1;
        setSelectedObject(object);
        setSelectedNode(1);
        mMode = mAddNodeMode;
        mHoverNode = -1;
        solidedit::recordCreation(object, Traits::kEditorName, Traits::kCreatedName);
    }
    /// Undoable through the delete action, or deleted at once.
    void deleteSelectedObject(bool undoable = true)
    {
        Object* object = mSelected.getPointer();
        if (!object)
            return;
        if (!undoable)
        {
            object->deleteObject();
            mIsDirty = true;
            raiseScriptCallback(Traits::kSelectedCallback);
            return;
        }
        UndoManager* manager = solidedit::editorUndoManager();
        if (!manager)
        {
            Con::errorLine("%s::on3DMouseDown() - EUndoManager not found!", Traits::kEditorName);
            return;
        }
        auto* action = new MEDeleteUndoAction(Traits::kDeletedName);
        action->deleteObject(object);
        mIsDirty = true;
        manager->addAction(action);
        raiseScriptCallback(Traits::kSelectedCallback);
        clearSelectedNode();
    }

    /// The selected node's values: 0 (zero vector) without a selection,
    /// -1 (zero vector) past the end of the node list.
    float getNodeWidth() const { return selectedValue(&SolidNode::width); }
    float getNodeDepth() const { return selectedValue(&SolidNode::depth); }
    Point3F getNodePosition() const { return selectedValue(&SolidNode::point); }
    Point3F getNodeNormal() const { return selectedValue(&SolidNode::normal); }
    void setNodeWidth(float width) { setSelectedValue(&Object::setNodeWidth, width); }
    void setNodeDepth(float depth) { setSelectedValue(&Object::setNodeDepth, depth); }
    void setNodePosition(const Point3F& position) { setSelectedValue(&Object::setNodePosition, position); }
    void setNodeNormal(const Point3F& normal) { setSelectedValue(&Object::setNodeNormal, normal); }
    void regenerateSelected()
    {
        if (Object* object = mSelected.getPointer())
        {
            object->regenerate();
            object->markDirtyBits(Object::RegenMask);
        }
    }

    /// Undo put object's nodes back: the selection only, no callbacks.
    void restoredObject(Object* object)
    {
        mSelected = object;
        mSelectedNode = -1;
    }

    const String mSelectMode{Traits::kModes[0]};
    const String mAddObjectMode{Traits::kModes[1]};
    const String mAddNodeMode{Traits::kModes[2]};
    const String mInsertPointMode{Traits::kModes[3]};
    const String mRemovePointMode{Traits::kModes[4]};
    const String mMoveMode{Traits::kModes[5]};
    const String mScaleMode{Traits::kModes[6]};
    const String mRotateMode{Traits::kModes[7]};

protected:
    using Pick = solidedit::SolidPick<Object>;

    SolidNodeEditorCtrl() : mMode(mSelectMode) {}

    /// A new object of two nodes at the far point, selected and recorded.
    virtual void createObject(const Point3F& far) = 0;

    /// A press after the picks, by mode: ground is the point under the
    /// mouse, far the end of the longer ray.
    void click(const Pick& pick, std::uint8_t clicks, const Point3F& ground, const Point3F& far)
    {
        if (clicks > 1)
        {
            if (mMode == mSelectMode)
            {
                setMode(mAddObjectMode, true);
                return;
            }
            if (mMode == mAddNodeMode)
            {
                deleteSelectedNode();
                mMode = mAddObjectMode;
                return;
            }
        }
        if (mMode == mAddNodeMode && !mSelected.getPointer())
            mMode = mAddObjectMode;

        Object* selected = mSelected.getPointer();
        const bool nodeHit = pick.node != -1;
        const std::int32_t last = pick.object ? std::int32_t(pick.object->getNodeCount()) - 1 : -2;
        if (mMode == mSelectMode)
        {
            if (!pick.object)
            {
                setSelectedObject(nullptr);
                clearSelectedNode();
                return;
            }
            if (pick.object == selected && !nodeHit)
                return;
            if (pick.object != selected)
                setSelectedObject(pick.object);
            setSelectedNode(pick.node);
        }
        else if (mMode == mAddObjectMode)
        {
            if (nodeHit && pick.node == 0)
            {
                setSelectedObject(pick.object);
                setSelectedNode(0);
                mAddNodeIndex = 0;
                mMode = mAddNodeMode;
                // The new node 0 is not announced.
                mSelectedNode = std::int32_t(
                    pick.object->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0));
                mIsDirty = true;
            }
            else if (nodeHit && pick.node == last)
            {
                setSelectedObject(pick.object);
                setSelectedNode(pick.node);
                mAddNodeIndex = -1;
                mMode = mAddNodeMode;
                selectNewNode(appendAndRegenerate(pick.object, ground));
            }
            else
                createObject(far);
        }
        else if (mMode == mAddNodeMode)
        {
            if (nodeHit && pick.node == 0)
            {
                submitUndo("Add Node");
                mAddNodeIndex = 0;
                selectNewNode(selected->insertNode(ground, mDefaultWidth, mDefaultDepth, mDefaultNormal, 0));
            }
            else if (!pick.object || pick.node != last)
            {
                submitUndo("Insert Node");
                mIsDirty = true;
                setSelectedNode(std::int32_t(selected->insertNode(ground, mDefaultWidth, mDefaultDepth,
                                                                  mDefaultNormal, std::uint32_t(mAddNodeIndex))));
            }
            else
            {
                submitUndo("Add Node");
                mAddNodeIndex = -1;
                const std::uint32_t added = appendAndRegenerate(selected, ground);
                mIsDirty = true;
                setSelectedNode(std::int32_t(added));
            }
        }
        else if (mMode == mInsertPointMode)
        {
            if (!selected || pick.object != selected || !pick.onSelected || pick.index < 0 ||
                std::uint32_t(pick.index) >= selected->getNodeCount())
                return;
            const std::uint32_t k = std::uint32_t(pick.index);
            const SolidNode made = solidedit::midNode(selected->getNodes(), k, pick.surface);
            submitUndo("Insert Node");
            (void)selected->insertNode(made.point, made.width, made.depth, made.normal, k + 1);
            mIsDirty = true;
            setSelectedNode(std::int32_t(k + 1));
        }
        else if (mMode == mRemovePointMode)
        {
            if (selected && nodeHit && pick.object == selected)
            {
                setSelectedNode(pick.node);
                deleteSelectedNode();
            }
        }
        else if (inGizmoMode())
        {
            if (selected && nodeHit && pick.object == selected)
                setSelectedNode(pick.node);
        }
    }

    /// The fields both editors have, in their order, for the class C.
    template <class C>
    static void addSharedFields()
    {
        addTypedField("DefaultWidth", TypeF32, fieldOffset(&C::mDefaultWidth), nullptr);
        addTypedField("DefaultDepth", TypeF32, fieldOffset(&C::mDefaultDepth), nullptr);
        addTypedField("DefaultNormal", TypePoint3F, fieldOffset(&C::mDefaultNormal), nullptr);
        addTypedField("HoverSplineColor", TypeColorI, fieldOffset(&C::mHoverSplineColor), nullptr);
        addTypedField("SelectedSplineColor", TypeColorI, fieldOffset(&C::mSelectedSplineColor), nullptr);
        addTypedField("HoverNodeColor", TypeColorI, fieldOffset(&C::mHoverNodeColor), nullptr);
        addTypedField("isDirty", TypeBool, fieldOffset(&C::mIsDirty), nullptr);
    }

    bool inGizmoMode() const { return mMode == mMoveMode || mMode == mScaleMode || mMode == mRotateMode; }
    void placeGizmo(std::int32_t node) { solidedit::placeGizmoOn(getGizmo(), mSelected.getPointer(), node); }
    /// selectedNode = -1, announced when a node was selected (always, for
    /// the editors that announce every index).
    void clearSelectedNode()
    {
        if (mSelectedNode == -1 && !Traits::kAnnounceAlways)
            return;
        mSelectedNode = -1;
        raiseScriptCallback("onNodeSelected", {"-1"});
    }
    /// A gizmo drag step in a gizmo mode: one "Modify Node" per press, the
    /// gizmo's placement into the node, and "onNodeModified".
    void gizmoDrag(const Editor3DMouseEvent& event)
    {
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseDrag(event);
        if (solidedit::nodeFromGizmo(getGizmo(), mSelected.getPointer(), mSelectedNode))
            mIsDirty = true;
        char index[16];
        std::snprintf(index, sizeof(index), "%d", mSelectedNode);
        raiseScriptCallback("onNodeModified", {index});
    }
    /// Whether a drag is one of the gizmo's; submits its "Modify Node" once.
    bool startGizmoDrag()
    {
        if (!mSelected.getPointer() || mSelectedNode == -1 || !inGizmoMode())
            return false;
        if (!mDragUndoSubmitted)
        {
            submitUndo("Modify Node");
            mDragUndoSubmitted = true;
        }
        return true;
    }

    bool mDragUndoSubmitted = false;
    bool mIsDirty = false;
    SimObjectPtr<SimSet> mObjectSet;
    std::int32_t mSelectedNode = -1;
    std::int32_t mHoverNode = -1;
    std::int32_t mAddNodeIndex = 0;
    SimObjectPtr<Object> mSelected;
    SimObjectPtr<Object> mHover;
    String mMode;
    float mDefaultWidth = 10.0f;
    float mDefaultDepth = 5.0f;
    Point3F mDefaultNormal{0.0f, 0.0f, 1.0f};
    Point2I mNodeHalfSize{4, 4};
    ColorI mHoverSplineColor{255, 0, 0, 255};
    ColorI mSelectedSplineColor{0, 255, 0, 255};
    ColorI mHoverNodeColor{255, 255, 255, 255};
    GFXStateBlockRef mDepthOffStateBlock;

private:
    /// Appends a node of the defaults at point, then regenerates the object.
    std::uint32_t appendAndRegenerate(Object* object, const Point3F& point)
    {
        const std::uint32_t added = object->appendNode(point, mDefaultWidth, mDefaultDepth, mDefaultNormal);
        object->regenerate();
        object->markDirtyBits(Object::NodeMask | Object::RegenMask);
        return added;
    }
    /// A node just added becomes the selected one; only the editors that
    /// announce every index announce it.
    void selectNewNode(std::uint32_t added)
    {
        mSelectedNode = std::int32_t(added);
        mIsDirty = true;
        setSelectedNode(std::int32_t(added));
    }

    template <class Value>
    Value selectedValue(Value SolidNode::*field) const
    {
        return solidedit::selectedNodeValue(mSelected.getPointer(), mSelectedNode, field);
    }
    template <class Arg, class Value>
    void setSelectedValue(void (Object::*set)(std::uint32_t, Arg), const Value& value)
    {
        if (solidedit::setSelectedNodeValue(mSelected.getPointer(), mSelectedNode, set, value))
            mIsDirty = true;
    }
};
