// The mesh river editor's data, lifecycle, selection, modes, node and river
// deletion, and its script methods.
#include "environment/editors/guiRiverEditorCtrl.h"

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
#include "scene/sceneManager.h"

namespace
{
constexpr const char* kRiverEditorDoc = "@brief GUI tool that makes up the River Editor\n\nEditor use only.\n\n@internal";
} // namespace

ConcreteClassRep<GuiRiverEditorCtrl> GuiRiverEditorCtrl::sClassRep("GuiRiverEditorCtrl",
                                                                         "TypeGuiRiverEditorCtrl",
                                                                         &EditTSCtrl::sClassRep, "Gui Editor",
                                                                         kRiverEditorDoc);

const EngineTypeInfo* GuiRiverEditorCtrl::staticGetType()
{
    static EngineClassTypeInfo<GuiRiverEditorCtrl, _Private::_ConcreteClassBase<GuiRiverEditorCtrl>> sType(
        "GuiRiverEditorCtrl", &EngineExportScope::root(), kRiverEditorDoc, EditTSCtrl::staticGetType());
    return &sType;
}

ENGINE_EXPORT_CREATE(GuiRiverEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRiverEditorCtrl);

void GuiRiverEditorCtrl::registerFields()
{
    using C = GuiRiverEditorCtrl;
    addTypedField("DefaultWidth", TypeF32, fieldOffset(&C::mDefaultWidth), nullptr);
    addTypedField("DefaultDepth", TypeF32, fieldOffset(&C::mDefaultDepth), nullptr);
    addTypedField("DefaultNormal", TypePoint3F, fieldOffset(&C::mDefaultNormal), nullptr);
    addTypedField("HoverSplineColor", TypeColorI, fieldOffset(&C::mHoverSplineColor), nullptr);
    addTypedField("SelectedSplineColor", TypeColorI, fieldOffset(&C::mSelectedSplineColor), nullptr);
    addTypedField("HoverNodeColor", TypeColorI, fieldOffset(&C::mHoverNodeColor), nullptr);
    addTypedField("isDirty", TypeBool, fieldOffset(&C::mIsDirty), nullptr);
    Parent::registerFields();
}

GuiRiverEditorCtrl::GuiRiverEditorCtrl()
    : mMode(mSelectMode)
{
}

GuiRiverEditorCtrl::~GuiRiverEditorCtrl()
{
    if (mSubscribed)
        SceneManager::getPreRenderSignal().removeDelegate(
            SceneManager::RenderSignal::DelegateSig::fromMethod<&GuiRiverEditorCtrl::beforeSceneRender>(this));
}

bool GuiRiverEditorCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    mRiverSet = River::getServerSet();
    mDepthOffStateBlock = solidedit::editorStateBlock(false);
    mDepthOnStateBlock = solidedit::editorStateBlock(true);
    SceneManager::getPreRenderSignal().subscribe(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&GuiRiverEditorCtrl::beforeSceneRender>(this), 0.5f);
    mSubscribed = true;
    return true;
}

void GuiRiverEditorCtrl::onRemove()
{
    if (mSubscribed)
        SceneManager::getPreRenderSignal().removeDelegate(
            SceneManager::RenderSignal::DelegateSig::fromMethod<&GuiRiverEditorCtrl::beforeSceneRender>(this));
    mSubscribed = false;
    Parent::onRemove();
}

void GuiRiverEditorCtrl::onSleep()
{
    Parent::onSleep();
    mMode = mSelectMode;
    mHoverNode = -1;
    mHoverRiver = nullptr;
    mSelectedNode = -1;
    raiseScriptCallback("onNodeSelected", {"-1"});
}

bool GuiRiverEditorCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (event.keyCode != solidedit::kReturnKey || mMode != mAddNodeMode)
        return false;
    deleteSelectedNode();
    mMode = mAddRiverMode;
    return true;
}

void GuiRiverEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    solidedit::arrowCursor(getRoot(), cursor, visible);
}

// ---- Selection and modes ----------------------------------------------------------------

void GuiRiverEditorCtrl::setSelectedRiver(River* river)
{
    River* before = mSelectedRiver.getPointer();
    mSelectedRiver = river;
    if (river)
        raiseScriptCallback("onRiverSelected", {river->getIdString()});
    else
        raiseScriptCallback("onRiverSelected");
    if (river != before)
    {
        mSelectedNode = -1;
        raiseScriptCallback("onNodeSelected", {"-1"});
    }
}

void GuiRiverEditorCtrl::placeGizmo(std::int32_t node)
{
    solidedit::placeGizmoOn(getGizmo(), mSelectedRiver.getPointer(), node);
}

void GuiRiverEditorCtrl::setSelectedNode(std::int32_t node)
{
    mSelectedNode = node;
    if (node != -1)
        placeGizmo(node);
    char index[16];
    std::snprintf(index, sizeof(index), "%d", node);
    raiseScriptCallback("onNodeSelected", {index});
}

void GuiRiverEditorCtrl::setMode(const String& mode, bool palette)
{
    mMode = mode;
    if (palette)
        raiseScriptCallback("paletteSync", {mode.c_str()});
}

void GuiRiverEditorCtrl::restoredRiver(River* river)
{
    mSelectedRiver = river;
    mSelectedNode = -1;
}

// ---- Node values ------------------------------------------------------------------------

float GuiRiverEditorCtrl::getNodeWidth() const
{
    return solidedit::selectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &RiverNode::width);
}

float GuiRiverEditorCtrl::getNodeDepth() const
{
    return solidedit::selectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &RiverNode::depth);
}

Point3F GuiRiverEditorCtrl::getNodePosition() const
{
    return solidedit::selectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &RiverNode::point);
}

Point3F GuiRiverEditorCtrl::getNodeNormal() const
{
    return solidedit::selectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &RiverNode::normal);
}

void GuiRiverEditorCtrl::setNodeWidth(float width)
{
    if (solidedit::setSelectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &River::setNodeWidth, width))
        mIsDirty = true;
}

void GuiRiverEditorCtrl::setNodeDepth(float depth)
{
    if (solidedit::setSelectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &River::setNodeDepth, depth))
        mIsDirty = true;
}

void GuiRiverEditorCtrl::setNodePosition(const Point3F& position)
{
    if (solidedit::setSelectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &River::setNodePosition, position))
        mIsDirty = true;
}

void GuiRiverEditorCtrl::setNodeNormal(const Point3F& normal)
{
    if (solidedit::setSelectedNodeValue(mSelectedRiver.getPointer(), mSelectedNode, &River::setNodeNormal, normal))
        mIsDirty = true;
}

void GuiRiverEditorCtrl::regenerateSelected()
{
    if (River* river = mSelectedRiver.getPointer())
    {
        river->regenerate();
        river->markDirtyBits(River::RegenMask);
    }
}

// ---- Deletion ---------------------------------------------------------------------------

void GuiRiverEditorCtrl::deleteSelectedNode()
{
    River* river = mSelectedRiver.getPointer();
    if (!river || mSelectedNode == -1)
        return;
    const bool laying = mMode == mAddNodeMode;
    if (river->getNodeCount() <= 2)
    {
        deleteSelectedRiver(!laying);
        mSelectedNode = -1;
        return;
    }
    if (!laying)
        submitUndo("Delete Node");
    const std::int32_t old = mSelectedNode;
    river->deleteNode(std::uint32_t(old));
    mIsDirty = true;
    if (old < std::int32_t(river->getNodeCount()))
    {
        mSelectedNode = -1;
        setSelectedNode(old);
    }
    else
        setSelectedNode(old - 1);
}

void GuiRiverEditorCtrl::deleteSelectedRiver(bool undoable)
{
    River* river = mSelectedRiver.getPointer();
    if (!river)
        return;
    if (!undoable)
    {
        river->deleteObject();
        mIsDirty = true;
        raiseScriptCallback("onRiverSelected");
        mSelectedNode = -1;
        return;
    }
    UndoManager* manager = solidedit::editorUndoManager();
    if (!manager)
    {
        Con::errorLine("GuiRiverEditorCtrl::on3DMouseDown() - EUndoManager not found!");
        return;
    }
    auto* action = new MEDeleteUndoAction("Deleted River");
    action->deleteObject(river);
    mIsDirty = true;
    manager->addAction(action);
    raiseScriptCallback("onRiverSelected");
    mSelectedNode = -1;
    raiseScriptCallback("onNodeSelected", {"-1"});
}

// ---- Script methods ---------------------------------------------------------------------

SOLID_NODE_EDITOR_SCRIPT_METHODS(GuiRiverEditorCtrl)

ConsoleMethod(GuiRiverEditorCtrl, setSelectedRiver, void, 2, 3, "")
{
    GuiRiverEditorCtrl* self = dynamic_cast<GuiRiverEditorCtrl*>(object);
    if (!self)
        return;
    const char* text = argc > 2 ? argv[2].getText() : "";
    if (!text || !*text)
    {
        self->setSelectedRiver(nullptr);
        return;
    }
    if (auto* river = dynamic_cast<River*>(Sim::lookupObject(text)))
        self->setSelectedRiver(river);
}

ConsoleMethod(GuiRiverEditorCtrl, getSelectedRiver, std::int32_t, 2, 2, "")
{
    GuiRiverEditorCtrl* self = dynamic_cast<GuiRiverEditorCtrl*>(object);
    River* river = self ? self->getSelectedRiver() : nullptr;
    return river ? std::int32_t(river->getId()) : 0;
}

