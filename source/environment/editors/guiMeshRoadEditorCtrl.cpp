// The mesh road editor's data, lifecycle, selection, modes, node and road
// deletion, and its script methods.
#include "environment/editors/guiMeshRoadEditorCtrl.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "environment/editors/solidNodeEditing.h"
#include "gfx/gfxDevice.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/meUndoActions.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kMeshRoadEditorDoc = "@brief GUI tool that makes up the Mesh Road Editor\n\nEditor use only.\n\n@internal";
} // namespace

ConcreteClassRep<GuiMeshRoadEditorCtrl> GuiMeshRoadEditorCtrl::sClassRep("GuiMeshRoadEditorCtrl",
                                                                         "TypeGuiMeshRoadEditorCtrl",
                                                                         &EditTSCtrl::sClassRep, "Gui Editor",
                                                                         kMeshRoadEditorDoc);

const EngineTypeInfo* GuiMeshRoadEditorCtrl::staticGetType()
{
    static EngineClassTypeInfo<GuiMeshRoadEditorCtrl, _Private::_ConcreteClassBase<GuiMeshRoadEditorCtrl>> sType(
        "GuiMeshRoadEditorCtrl", &EngineExportScope::root(), kMeshRoadEditorDoc, EditTSCtrl::staticGetType());
    return &sType;
}

ENGINE_EXPORT_CREATE(GuiMeshRoadEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMeshRoadEditorCtrl);

void GuiMeshRoadEditorCtrl::registerFields()
{
    using C = GuiMeshRoadEditorCtrl;
    addTypedField("DefaultWidth", TypeF32, fieldOffset(&C::mDefaultWidth), nullptr);
    addTypedField("DefaultDepth", TypeF32, fieldOffset(&C::mDefaultDepth), nullptr);
    addTypedField("DefaultNormal", TypePoint3F, fieldOffset(&C::mDefaultNormal), nullptr);
    addTypedField("HoverSplineColor", TypeColorI, fieldOffset(&C::mHoverSplineColor), nullptr);
    addTypedField("SelectedSplineColor", TypeColorI, fieldOffset(&C::mSelectedSplineColor), nullptr);
    addTypedField("HoverNodeColor", TypeColorI, fieldOffset(&C::mHoverNodeColor), nullptr);
    addTypedField("isDirty", TypeBool, fieldOffset(&C::mIsDirty), nullptr);
    addTypedField("topMaterialName", TypeString, fieldOffset(&C::mTopMaterialName),
                  "Default Material used by the Mesh Road Editor on upper surface road creation.");
    addTypedField("bottomMaterialName", TypeString, fieldOffset(&C::mBottomMaterialName),
                  "Default Material used by the Mesh Road Editor on bottom surface road creation.");
    addTypedField("sideMaterialName", TypeString, fieldOffset(&C::mSideMaterialName),
                  "Default Material used by the Mesh Road Editor on side surface road creation.");
    Parent::registerFields();
}

GuiMeshRoadEditorCtrl::GuiMeshRoadEditorCtrl()
    : mMode(mSelectMode), mTopMaterialName(StringTable::get().insert("DefaultRoadMaterialTop")),
      mBottomMaterialName(StringTable::get().insert("DefaultRoadMaterialOther")),
      mSideMaterialName(StringTable::get().insert("DefaultRoadMaterialOther"))
{
}

GuiMeshRoadEditorCtrl::~GuiMeshRoadEditorCtrl() = default;

bool GuiMeshRoadEditorCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    mRoadSet = MeshRoad::getServerSet();
    mDepthOffStateBlock = solidedit::editorStateBlock(false);
    return true;
}

void GuiMeshRoadEditorCtrl::onSleep()
{
    Parent::onSleep();
    mMode = mSelectMode;
    mHoverNode = -1;
    mHoverRoad = nullptr;
    if (mSelectedNode != -1)
    {
        mSelectedNode = -1;
        raiseScriptCallback("onNodeSelected", {"-1"});
    }
}

bool GuiMeshRoadEditorCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (event.keyCode != solidedit::kReturnKey || mMode != mAddNodeMode)
        return false;
    deleteSelectedNode();
    mMode = mAddRoadMode;
    return true;
}

void GuiMeshRoadEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    solidedit::arrowCursor(getRoot(), cursor, visible);
}

// ---- Selection and modes ----------------------------------------------------------------

void GuiMeshRoadEditorCtrl::setSelectedRoad(MeshRoad* road)
{
    MeshRoad* before = mSelectedRoad.getPointer();
    mSelectedRoad = road;
    if (road)
        raiseScriptCallback("onRoadSelected", {road->getIdString()});
    else
        raiseScriptCallback("onRoadSelected");
    if (road != before && mSelectedNode != -1)
    {
        mSelectedNode = -1;
        raiseScriptCallback("onNodeSelected", {"-1"});
    }
}

void GuiMeshRoadEditorCtrl::placeGizmo(std::int32_t node)
{
    solidedit::placeGizmoOn(getGizmo(), mSelectedRoad.getPointer(), node);
}

void GuiMeshRoadEditorCtrl::setSelectedNode(std::int32_t node)
{
    if (node == mSelectedNode)
        return;
    mSelectedNode = node;
    if (node != -1)
        placeGizmo(node);
    char index[16];
    std::snprintf(index, sizeof(index), "%d", node);
    raiseScriptCallback("onNodeSelected", {index});
}

void GuiMeshRoadEditorCtrl::setMode(const String& mode, bool palette)
{
    mMode = mode;
    if (palette)
        raiseScriptCallback("paletteSync", {mode.c_str()});
}

void GuiMeshRoadEditorCtrl::restoredRoad(MeshRoad* road)
{
    mSelectedRoad = road;
    mSelectedNode = -1;
}

// ---- Node values ------------------------------------------------------------------------

float GuiMeshRoadEditorCtrl::getNodeWidth() const
{
    return solidedit::selectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoadNode::width);
}

float GuiMeshRoadEditorCtrl::getNodeDepth() const
{
    return solidedit::selectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoadNode::depth);
}

Point3F GuiMeshRoadEditorCtrl::getNodePosition() const
{
    return solidedit::selectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoadNode::point);
}

Point3F GuiMeshRoadEditorCtrl::getNodeNormal() const
{
    return solidedit::selectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoadNode::normal);
}

void GuiMeshRoadEditorCtrl::setNodeWidth(float width)
{
    if (solidedit::setSelectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoad::setNodeWidth, width))
        mIsDirty = true;
}

void GuiMeshRoadEditorCtrl::setNodeDepth(float depth)
{
    if (solidedit::setSelectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoad::setNodeDepth, depth))
        mIsDirty = true;
}

void GuiMeshRoadEditorCtrl::setNodePosition(const Point3F& position)
{
    if (solidedit::setSelectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoad::setNodePosition, position))
        mIsDirty = true;
}

void GuiMeshRoadEditorCtrl::setNodeNormal(const Point3F& normal)
{
    if (solidedit::setSelectedNodeValue(mSelectedRoad.getPointer(), mSelectedNode, &MeshRoad::setNodeNormal, normal))
        mIsDirty = true;
}

void GuiMeshRoadEditorCtrl::regenerateSelected()
{
    if (MeshRoad* road = mSelectedRoad.getPointer())
    {
        road->regenerate();
        road->markDirtyBits(MeshRoad::RegenMask);
    }
}

// ---- Deletion ---------------------------------------------------------------------------

void GuiMeshRoadEditorCtrl::deleteSelectedNode()
{
    MeshRoad* road = mSelectedRoad.getPointer();
    if (!road || mSelectedNode == -1)
        return;
    const bool laying = mMode == mAddNodeMode;
    if (road->getNodeCount() <= 2)
    {
        deleteSelectedRoad(!laying);
        mSelectedNode = -1;
        return;
    }
    if (!laying)
        submitUndo("Delete Node");
    const std::int32_t old = mSelectedNode;
    road->deleteNode(std::uint32_t(old));
    mIsDirty = true;
    if (old < std::int32_t(road->getNodeCount()))
    {
        mSelectedNode = -1;
        setSelectedNode(old);
    }
    else
        setSelectedNode(old - 1);
}

void GuiMeshRoadEditorCtrl::deleteSelectedRoad(bool undoable)
{
    MeshRoad* road = mSelectedRoad.getPointer();
    if (!road)
        return;
    if (!undoable)
    {
        road->deleteObject();
        mIsDirty = true;
        raiseScriptCallback("onRoadSelected");
        return;
    }
    UndoManager* manager = solidedit::editorUndoManager();
    if (!manager)
    {
        Con::errorLine("GuiMeshRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!");
        return;
    }
    auto* action = new MEDeleteUndoAction("Deleted Road");
    action->deleteObject(road);
    mIsDirty = true;
    manager->addAction(action);
    raiseScriptCallback("onRoadSelected");
    if (mSelectedNode != -1)
    {
        mSelectedNode = -1;
        raiseScriptCallback("onNodeSelected", {"-1"});
    }
}

// ---- Script methods ---------------------------------------------------------------------

SOLID_NODE_EDITOR_SCRIPT_METHODS(GuiMeshRoadEditorCtrl)

ConsoleMethod(GuiMeshRoadEditorCtrl, setSelectedRoad, void, 2, 3, "")
{
    GuiMeshRoadEditorCtrl* self = dynamic_cast<GuiMeshRoadEditorCtrl*>(object);
    if (!self)
        return;
    const char* text = argc > 2 ? argv[2].getText() : "";
    if (!text || !*text)
    {
        self->setSelectedRoad(nullptr);
        return;
    }
    if (auto* road = dynamic_cast<MeshRoad*>(Sim::lookupObject(text)))
        self->setSelectedRoad(road);
}

ConsoleMethod(GuiMeshRoadEditorCtrl, getSelectedRoad, std::int32_t, 2, 2, "")
{
    GuiMeshRoadEditorCtrl* self = dynamic_cast<GuiMeshRoadEditorCtrl*>(object);
    MeshRoad* road = self ? self->getSelectedRoad() : nullptr;
    return road ? std::int32_t(road->getId()) : 0;
}


ConsoleMethod(GuiMeshRoadEditorCtrl, matchTerrainToRoad, void, 2, 2, "")
{
}
