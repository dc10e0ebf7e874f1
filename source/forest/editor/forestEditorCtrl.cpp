// The forest editor's view: tool forwarding, the active forest, the status
// bar, deleting an item type with undo, and collision refresh.
#include "forest/editor/forestEditorCtrl.h"

#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "forest/editor/forestBrush.h"
#include "forest/editor/forestUndo.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/meUndoActions.h"
#include "scene/sceneContainer.h"
#include "util/undo.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
constexpr const char* kEditorDoc = "@brief The actual Forest Editor control\n\nEditor use only, should not be "
                                   "modified.\n\n@internal";

// The canvas, its window and the controller may each be absent; callers get null and skip the
// cursor work.
PlatformCursorController* cursorControllerOf(GuiCanvas* canvas)
{
    PlatformWindow* window = canvas ? canvas->getPlatformWindow() : nullptr;
    return window ? window->getCursorController() : nullptr;
}

void collectElementsOf(SimSet* set, const ForestItemData* data, std::vector<ForestBrushElement*>& out)
{
    // The set is locked while its members are walked and released after the loop, so an early
    // return added here would leave it locked. Nested sets are searched by recursion. A null data
    // would match elements with no type, which deleteMeshSafe rules out beforehand.
    set->lock();
    for (SimObject* member : *set)
    {
        if (auto* inner = dynamic_cast<SimSet*>(member))
            collectElementsOf(inner, data, out);
        if (auto* element = dynamic_cast<ForestBrushElement*>(member))
            if (element->forestItemData == data)
                out.push_back(element);
    }
    set->unlock();
}

void noteDirtyForest(SceneObject* object, void* key)
{
    // The key is the address of the bool in isDirty. It is set to true and never back, so one
    // dirty forest is enough whatever order the objects arrive in.
    auto* forest = dynamic_cast<Forest*>(object);
    if (forest && !forest->getData().isNull() && forest->getData()->isDirty)
        *static_cast<bool*>(key) = true;
}
} // namespace

std::int32_t TypeForestEditorCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ForestEditorCtrl> gTypeForestEditorCtrlRef(&TypeForestEditorCtrlRef,
                                                                       "TypeForestEditorCtrlRef");
} // namespace

ConcreteClassRep<ForestEditorCtrl> ForestEditorCtrl::sClassRep("ForestEditorCtrl", "TypeForestEditorCtrl",
                                                               &EditTSCtrl::sClassRep, "Gui Editor", kEditorDoc);

const EngineTypeInfo* ForestEditorCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForestEditorCtrl, _Private::_ConcreteClassBase<ForestEditorCtrl>>>
        sType("ForestEditorCtrl", &EngineExportScope::root(), kEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(ForestEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestEditorCtrl);

ForestEditorCtrl::ForestEditorCtrl()
{
    // Gives setActiveTool a default event to pass on when a tool is activated before the mouse has
    // been over the view.
    setLast3DEvent(Editor3DMouseEvent{});
}

ForestEditorCtrl::~ForestEditorCtrl() = default;

// ---- Wake and cursor --------------------------------------------------------------

bool ForestEditorCtrl::onWake()
{
    // If the base fails to wake, nothing has been pushed yet, so leaving here keeps the cursor
    // stack balanced with onSleep.
    if (!GuiTSCtrl::onWake())
        return false;
    if (PlatformCursorController* controller = cursorControllerOf(getRoot()))
        controller->pushCursorShape(0);
    return true;
}

void ForestEditorCtrl::onSleep()
{
    // Undoes the push made in onWake, before the base puts the control to sleep.
    if (PlatformCursorController* controller = cursorControllerOf(getRoot()))
        controller->popCursor();
    GuiTSCtrl::onSleep();
}

void ForestEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    // No GUI cursor is offered; the shape is set through the platform's cursor controller instead.
    cursor = nullptr;
    visible = false;
    GuiCanvas* canvas = getRoot();
    // Shape 0 is already in place, so repeated queries do not pile up pushes.
    if (!canvas || canvas->getPushedCursor() == 0)
        return;
    if (PlatformCursorController* controller = cursorControllerOf(canvas))
    {
        // A recorded value of -1 skips the pop; any other shape is taken off before 0 goes on, so
        // the stack does not grow.
        if (canvas->getPushedCursor() != -1)
            controller->popCursor();
        controller->pushCursorShape(0);
    }
    canvas->setPushedCursor(0);
}

// ---- Forwarding -------------------------------------------------------------------

bool ForestEditorCtrl::onMouseWheelUp(const GuiInputEvent& event)
{
    // An active tool takes the wheel entirely, and its result is returned as it is. The parent
    // sees the event only when no tool is set.
    if (ForestTool* tool = getActiveTool())
        return tool->onWheel(event);
    return Parent::onMouseWheelUp(event);
}

bool ForestEditorCtrl::onMouseWheelDown(const GuiInputEvent& event)
{
    if (ForestTool* tool = getActiveTool())
        return tool->onWheel(event);
    return Parent::onMouseWheelDown(event);
}

void ForestEditorCtrl::drawOverlay(const Point2I& offset, const RectI& updateRect)
{
    if (ForestTool* tool = getActiveTool())
        tool->render2D(offset, updateRect);
}

void ForestEditorCtrl::renderScene(const RectI& updateRect)
{
    if (ForestTool* tool = getActiveTool())
        tool->render3D(updateRect);
}

void ForestEditorCtrl::resetGizmoFlags()
{
    if (ForestTool* tool = getActiveTool())
        tool->syncGizmo();
}

void ForestEditorCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // With no forest, the first click asks script to create one. If there is still none the click
    // is dropped before the lock, and the matching release is then ignored. If one was made, the
    // same click goes on to the tool.
    if (!getActiveForest() && !updateActiveForest(true))
        return;
    if (ForestTool* tool = getActiveTool())
        tool->on3DMouseDown(event);
    // The lock keeps the drag and the release coming to this control even outside its area, so a
    // tool's stroke gets its end.
    lockMouse();
}

void ForestEditorCtrl::on3DMouseUp(const Editor3DMouseEvent& event)
{
    GuiCanvas* canvas = getRoot();
    // A release counts only when this control holds the lock, that is, when on3DMouseDown got past
    // its forest check.
    if (!canvas || canvas->getMouseLockControl() != this)
        return;
    if (ForestTool* tool = getActiveTool())
        tool->on3DMouseUp(event);
    unlockMouse();
}

void ForestEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    // Hovering may pick up an existing forest but passes false, so moving the mouse does not ask
    // for a new one.
    if (!getActiveForest())
        updateActiveForest(false);
    if (ForestTool* tool = getActiveTool())
        tool->on3DMouseMove(event);
}

void ForestEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    if (ForestTool* tool = getActiveTool())
        tool->on3DMouseDragged(event);
}

void ForestEditorCtrl::on3DMouseEnter(const Editor3DMouseEvent& event)
{
    if (ForestTool* tool = getActiveTool())
        tool->on3DMouseEnter(event);
}

void ForestEditorCtrl::on3DMouseLeave(const Editor3DMouseEvent& event)
{
    if (ForestTool* tool = getActiveTool())
        tool->on3DMouseLeave(event);
}

// ---- Status bar -------------------------------------------------------------------

void ForestEditorCtrl::updateGuiInfo()
{
    const char* text = "Forest Editor. You have no Forest in your level; click anywhere in the scene to create one.";
    if (getActiveForest())
    {
        ForestTool* tool = getActiveTool();
        // The tool is asked first, and true from it means it wrote the status bar itself. The
        // general text is used when there is no tool or it declines.
        if (tool && tool->updateGuiInfo())
            return;
        text = "Forest Editor.";
    }
    callEditorMethod(Sim::lookupObject("EditorGuiStatusBar"), "setInfo", text);
    callEditorMethod(Sim::lookupObject("EWorldEditorStatusBarSelection"), "setInfo", "");
}

// ---- Forest and tool --------------------------------------------------------------

bool ForestEditorCtrl::updateActiveForest(bool createNew)
{
    Forest* forest = getActiveForest();
    // The choice of forest is left to script: it receives the current id, or an empty text when
    // there is none, and a flag that says whether it may create one. It can answer through the
    // setActiveForest script method.
    raiseScriptCallback("onActiveForestUpdated", {forest ? forest->getIdString() : "", createNew ? "1" : "0"});
    // The forest is read again rather than taken from the local above, because the callback may
    // have replaced it.
    if (ForestTool* tool = getActiveTool())
        tool->setActiveForest(getActiveForest());
    return getActiveForest() != nullptr;
}

void ForestEditorCtrl::setActiveTool(ForestTool* tool)
{
    // The old tool is told while it is still the active one. Setting the same tool again therefore
    // deactivates and reactivates it.
    if (ForestTool* old = getActiveTool())
        old->onDeactivated();
    mActiveTool = tool;
    if (!tool)
        return;
    // Forest and editor are set before onActivated, since a tool may use them there: the brush
    // tool casts its ray with the active forest's collision suspended.
    tool->setActiveForest(getActiveForest());
    tool->setEditor(this);
    tool->onActivated(getLast3DEvent());
}

// ---- Item types, dirtiness, collision ---------------------------------------------

void ForestEditorCtrl::deleteMeshSafe(ForestItemData* data)
{
    if (!data)
        return;
    // The undo manager is looked up before anything is allocated or removed, so a missing one
    // leaves the forest and the brushes untouched.
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager)
    {
        Con::errorLine("ForestEditorCtrl::deleteMeshSafe() - EUndoManager not found.");
        return;
    }
    // The planted items, the brush elements and the type itself go into one compound, so a single
    // undo step covers them together.
    auto* compound = new CompoundUndoAction("Delete Forest Mesh");
    if (Forest* forest = getActiveForest(); forest && !forest->getData().isNull())
    {
        // The items using the type are copied into a list first, and removeItems works from that
        // list rather than from the data it changes. Without an active forest this part is skipped
        // and the type is still deleted.
        std::vector<ForestItem> items;
        forest->getData()->getItems(data, &items);
        auto* removal = new ForestDeleteUndoAction(forest->getData(), this);
        removal->removeItems(items);
        compound->addAction(removal);
    }
    // The elements are gathered before any is deleted, so the brush sets are not altered while
    // collectElementsOf walks them.
    std::vector<ForestBrushElement*> elements;
    if (SimGroup* group = getForestBrushGroup())
        collectElementsOf(group, data, elements);
    auto* deletion = new MEDeleteUndoAction("Delete Object");
    for (ForestBrushElement* element : elements)
        deletion->deleteObject(element);
    // The type goes last, after the elements that point to it.
    deletion->deleteObject(data);
    compound->addAction(deletion);
    manager->addAction(compound);
    // Done at the end, so the collision is rebuilt without the removed items.
    refreshForestCollision();
}

bool ForestEditorCtrl::isDirty() const
{
    bool dirty = false;
    // The search covers the server container's environment objects, not just the active forest, so
    // a change in another forest counts as well.
    gServerContainer.findObjects(EnvironmentObjectType, noteDirtyForest, &dirty);
    return dirty;
}

void ForestEditorCtrl::refreshForestCollision()
{
    Forest* forest = getActiveForest();
    if (!forest || forest->getData().isNull())
        return;
    // The physics is rebuilt on the active forest first; its client object, where there is one, is
    // then told directly to update its own collision. The zoning flag is set only when the active
    // forest is itself a client object.
    forest->getData()->buildPhysicsRep(forest);
    if (forest->isClientObject())
        forest->setZoningDirty(true);
    if (auto* ghost = dynamic_cast<Forest*>(forest->getClientObject()))
        ghost->updateCollision();
}

// ---- Script methods ---------------------------------------------------------------

ConsoleMethod(ForestEditorCtrl, updateActiveForest, void, 2, 2, "()")
{
    // Called from script this always passes true, so it may lead to a new forest being created.
    static_cast<ForestEditorCtrl*>(object)->updateActiveForest(true);
}

ConsoleMethod(ForestEditorCtrl, setActiveForest, void, 3, 3, "( Forest obj )")
{
    // A name that is not a forest leaves the current one in place, so this method cannot clear it.
    if (auto* forest = dynamic_cast<Forest*>(Sim::lookupObject(argv[2].getText())))
        static_cast<ForestEditorCtrl*>(object)->setActiveForest(forest);
}

ConsoleMethod(ForestEditorCtrl, setActiveTool, void, 3, 3, "( ForestTool tool )")
{
    // Here a name that is not a tool becomes null, which deactivates the current tool and leaves
    // none active.
    static_cast<ForestEditorCtrl*>(object)->setActiveTool(
        dynamic_cast<ForestTool*>(Sim::lookupObject(argv[2].getText())));
}

ConsoleMethod(ForestEditorCtrl, getActiveTool, std::int32_t, 2, 2, "()")
{
    ForestTool* tool = static_cast<ForestEditorCtrl*>(object)->getActiveTool();
    // Script gets the tool's id, or 0 when no tool is active.
    return tool ? static_cast<std::int32_t>(tool->getId()) : 0;
}

ConsoleMethod(ForestEditorCtrl, deleteMeshSafe, void, 3, 3, "( ForestItemData obj )")
{
    if (auto* data = dynamic_cast<ForestItemData*>(Sim::lookupObject(argv[2].getText())))
        static_cast<ForestEditorCtrl*>(object)->deleteMeshSafe(data);
}

ConsoleMethod(ForestEditorCtrl, isDirty, bool, 2, 2, "")
{
    return static_cast<ForestEditorCtrl*>(object)->isDirty();
}
