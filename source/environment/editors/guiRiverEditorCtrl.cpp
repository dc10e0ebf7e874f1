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
    River* river = mSelectedRiver.getPointer();
    Gizmo* gizmo = getGizmo();
    if (!river || !gizmo || node < 0 || std::uint32_t(node) >= river->getNodeCount())
        return;
    const RiverNode& at = river->getNodes()[std::uint32_t(node)];
    gizmo->placeAt(river->getNodeTransform(std::uint32_t(node)), at.point, Point3F(at.width, 1.0f, at.depth));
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
    River* river = mSelectedRiver.getPointer();
    if (!river || mSelectedNode < 0)
        return;
    river->setNodeWidth(std::uint32_t(mSelectedNode), width);
    mIsDirty = true;
}

void GuiRiverEditorCtrl::setNodeDepth(float depth)
{
    River* river = mSelectedRiver.getPointer();
    if (!river || mSelectedNode < 0)
        return;
    river->setNodeDepth(std::uint32_t(mSelectedNode), depth);
    mIsDirty = true;
}

void GuiRiverEditorCtrl::setNodePosition(const Point3F& position)
{
    River* river = mSelectedRiver.getPointer();
    if (!river || mSelectedNode < 0)
        return;
    river->setNodePosition(std::uint32_t(mSelectedNode), position);
    mIsDirty = true;
}

void GuiRiverEditorCtrl::setNodeNormal(const Point3F& normal)
{
    River* river = mSelectedRiver.getPointer();
    if (!river || mSelectedNode < 0)
        return;
    river->setNodeNormal(std::uint32_t(mSelectedNode), normal);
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

namespace
{
GuiRiverEditorCtrl* riverEditorOf(SimObject* object)
{
    return dynamic_cast<GuiRiverEditorCtrl*>(object);
}
} // namespace

ConsoleMethod(GuiRiverEditorCtrl, deleteNode, void, 2, 2, "deleteNode()")
{
    if (GuiRiverEditorCtrl* self = riverEditorOf(object))
        self->deleteSelectedNode();
}

ConsoleMethod(GuiRiverEditorCtrl, getMode, const char*, 2, 2, "")
{
    GuiRiverEditorCtrl* self = riverEditorOf(object);
    return self ? Con::copyToScratchText(self->getMode().c_str()) : "";
}

ConsoleMethod(GuiRiverEditorCtrl, setMode, void, 3, 3, "setMode( String mode )")
{
    if (GuiRiverEditorCtrl* self = riverEditorOf(object))
        self->setMode(String(argv[2].getText()), false);
}

ConsoleMethod(GuiRiverEditorCtrl, getNodeWidth, float, 2, 2, "")
{
    GuiRiverEditorCtrl* self = riverEditorOf(object);
    return self ? self->getNodeWidth() : 0.0f;
}

ConsoleMethod(GuiRiverEditorCtrl, setNodeWidth, void, 3, 3, "")
{
    if (GuiRiverEditorCtrl* self = riverEditorOf(object))
        self->setNodeWidth(argv[2].getFloat());
}

ConsoleMethod(GuiRiverEditorCtrl, getNodeDepth, float, 2, 2, "")
{
    GuiRiverEditorCtrl* self = riverEditorOf(object);
    return self ? self->getNodeDepth() : 0.0f;
}

ConsoleMethod(GuiRiverEditorCtrl, setNodeDepth, void, 3, 3, "")
{
    if (GuiRiverEditorCtrl* self = riverEditorOf(object))
        self->setNodeDepth(argv[2].getFloat());
}

ConsoleMethod(GuiRiverEditorCtrl, getNodePosition, const char*, 2, 2, "")
{
    GuiRiverEditorCtrl* self = riverEditorOf(object);
    return solidedit::pointText(self ? self->getNodePosition() : Point3F(0.0f, 0.0f, 0.0f));
}

ConsoleMethod(GuiRiverEditorCtrl, setNodePosition, void, 3, 3, "")
{
    Point3F at;
    if (GuiRiverEditorCtrl* self = riverEditorOf(object); self && solidedit::parsePoint(argv[2].getText(), at))
        self->setNodePosition(at);
}

ConsoleMethod(GuiRiverEditorCtrl, getNodeNormal, const char*, 2, 2, "")
{
    GuiRiverEditorCtrl* self = riverEditorOf(object);
    return solidedit::pointText(self ? self->getNodeNormal() : Point3F(0.0f, 0.0f, 0.0f));
}

ConsoleMethod(GuiRiverEditorCtrl, setNodeNormal, void, 3, 3, "")
{
    Point3F normal;
    if (GuiRiverEditorCtrl* self = riverEditorOf(object);
        self && solidedit::parsePoint(argv[2].getText(), normal))
        self->setNodeNormal(normal);
}

ConsoleMethod(GuiRiverEditorCtrl, setSelectedRiver, void, 2, 3, "")
{
    GuiRiverEditorCtrl* self = riverEditorOf(object);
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
    GuiRiverEditorCtrl* self = riverEditorOf(object);
    River* river = self ? self->getSelectedRiver() : nullptr;
    return river ? std::int32_t(river->getId()) : 0;
}

ConsoleMethod(GuiRiverEditorCtrl, regenerate, void, 2, 2, "")
{
    if (GuiRiverEditorCtrl* self = riverEditorOf(object))
        self->regenerateSelected();
}
