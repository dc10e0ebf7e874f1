// The convex shape editor's registration, lifecycle, selection, keys, undo
// submission and script methods.
#include "gui/worldeditor/guiConvexEditorCtrl.h"

#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/meUndoActions.h"
#include "gui/worldeditor/worldEditor.h"
#include "gui/worldeditor/worldEditorSelection.h"
#include "qnr/level/convexShape.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
constexpr const char* kConvexEditorDoc =
    "@brief The base class for the sketch tool\n\nEditor use only.\n\n@internal";
constexpr std::uint32_t kConvexEscapeKey = 9;
constexpr std::uint32_t kConvexLetterAKey = 33;
// onKeyDown tests this mask for a non-zero result, so either of its two bits alone counts as Alt
// being held.
constexpr std::uint8_t kConvexAltBits = 0x30;

// Looks the manager up by name on every call instead of caching it. The result is null when no
// object has that name or when the object is of another type, so callers must check it.
UndoManager* convexEditorUndoManager()
{
    return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
}

SimObjectRefConsoleBaseType<GuiConvexEditorCtrl> gTypeGuiConvexEditorCtrlRef(&TypeGuiConvexEditorCtrlRef,
                                                                             "TypeGuiConvexEditorCtrlRef");
} // namespace

// This is constant-initialised, so it already holds -1 before the type object above, which takes
// its address, is constructed.
std::int32_t TypeGuiConvexEditorCtrlRef = -1;

ConcreteClassRep<GuiConvexEditorCtrl> GuiConvexEditorCtrl::sClassRep("GuiConvexEditorCtrl",
                                                                     "TypeGuiConvexEditorCtrl",
                                                                     &EditTSCtrl::sClassRep, "Gui Editor",
                                                                     kConvexEditorDoc);

const EngineTypeInfo* GuiConvexEditorCtrl::staticGetType()
{
    // Built on the first call, which also makes the parent's type info first because it is a
    // constructor argument. Registration therefore doesn't depend on the order in which source
    // files initialise their statics.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiConvexEditorCtrl, _Private::_ConcreteClassBase<GuiConvexEditorCtrl>>>
        sType("GuiConvexEditorCtrl", &EngineExportScope::root(), kConvexEditorDoc,
              EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiConvexEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiConvexEditorCtrl);

void GuiConvexEditorCtrl::registerFields()
{
    using C = GuiConvexEditorCtrl;
    addTypedField("materialName", TypeString, fieldOffset(&C::materialName), nullptr);
    addTypedField("isDirty", TypeBool, fieldOffset(&C::dirty), nullptr);
    Parent::registerFields();
}

// materialName is a bare pointer, so the default is interned in the string table, which owns the
// characters; the editor never frees them.
GuiConvexEditorCtrl::GuiConvexEditorCtrl()
    : materialName(StringTable::get().insert("Grid512_OrangeLines_Mat"))
{
}

GuiConvexEditorCtrl::~GuiConvexEditorCtrl() = default;

// ---- Lifecycle --------------------------------------------------------------------------

bool GuiConvexEditorCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Made only once the parent has been added, so getBoxTool returns null until then.
    boxTool = std::make_unique<ConvexEditorCreateTool>(this);
    return true;
}

void GuiConvexEditorCtrl::onRemove()
{
    // currentTool doesn't own its tool and may point at the one boxTool holds, so it is cleared
    // before that object is destroyed.
    currentTool = nullptr;
    boxTool.reset();
    Parent::onRemove();
}

bool GuiConvexEditorCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    // Having no level group is not an error: the editor still wakes, with nothing picked.
    if (!group)
        return true;
    for (SimObject* member : *group)
    {
        // Compares the exact class name, so an object of a derived class with its own name is
        // passed over even though the cast below would accept it.
        if (std::string_view(member->getClassName()) != "ConvexShape")
            continue;
        auto* shape = dynamic_cast<ConvexShape*>(member);
        if (!shape)
            continue;
        // Assigned directly instead of through selectShapeFace, so waking up raises no
        // "onSelectionChanged" callback.
        activeShape = shape;
        if (Gizmo* gizmo = getGizmo())
            gizmo->placeAt(shape->getTransform(), shape->getPosition(), shape->getScale());
        break;
    }
    return true;
}

void GuiConvexEditorCtrl::onSleep()
{
    Parent::onSleep();
    activeShape = nullptr;
    hoverShape = nullptr;
}

void GuiConvexEditorCtrl::setVisible(bool visible)
{
    // Before registration only the parent's visibility changes; the selection, the gizmo and the
    // world editor are left alone.
    if (isProperlyAdded())
    {
        clearHighlight();
        // Runs for showing and hiding alike, so scripts hear of an empty selection either way. It
        // also sets the face to -1, which is why a shape picked up below is treated as a whole
        // shape.
        selectShapeFace(nullptr, -1);
        GizmoProfile* profile = getGizmoProfile();
        if (visible)
        {
            auto* worldEditor = dynamic_cast<WorldEditor*>(Sim::lookupObject("EWorldEditor"));
            WorldEditorSelection* selection = worldEditor ? worldEditor->getActiveSelection() : nullptr;
            if (selection)
            {
                // Takes over the first convex shape of the world editor's selection and then
                // narrows that selection to it. With a light, shape A and shape B selected, only A
                // remains selected. The selection is changed after the loop, so the iteration is
                // not disturbed.
                for (SimObject* object : *selection)
                    if (auto* shape = dynamic_cast<ConvexShape*>(object))
                    {
                        activeShape = shape;
                        break;
                    }
                if (ConvexShape* shape = getActiveShape())
                {
                    worldEditor->clearSelection();
                    worldEditor->selectObject(shape);
                }
            }
            placeGizmoOnSelection();
            // The profile's flags are kept while the editor is shown and put back when it hides.
            // -1 means that no backup is held, so hiding a second time writes nothing.
            if (profile)
                gizmoFlagsBackup = profile->flags;
        }
        else if (gizmoFlagsBackup != -1)
        {
            if (profile)
                profile->flags = gizmoFlagsBackup;
            gizmoFlagsBackup = -1;
        }
    }
    Parent::setVisible(visible);
}

// ---- Selection --------------------------------------------------------------------------

void GuiConvexEditorCtrl::clearHighlight()
{
    hoverFace = -1;
    hoverShape = nullptr;
}

// The fields are set first because placeGizmoOnSelection reads them, and the callback comes last
// so that scripts see the finished state. Scripts receive the shape's id, or an empty string for
// none, and the face index as decimal text.
void GuiConvexEditorCtrl::selectShapeFace(ConvexShape* shape, std::int32_t face)
{
    activeFace = face;
    activeShape = shape;
    placeGizmoOnSelection();
    // The longest 32-bit value, -2147483648, needs 11 characters and a terminator, so 16 bytes are
    // enough.
    char index[16];
    std::snprintf(index, sizeof(index), "%d", face);
    raiseScriptCallback("onSelectionChanged", {shape ? shape->getIdString() : "", index});
}

MatrixF GuiConvexEditorCtrl::scaledObjectToWorld(const ConvexShape* shape)
{
    MatrixF objectToWorld = shape->getTransform();
    objectToWorld.scale(shape->getScale());
    return objectToWorld;
}

// A whole shape puts the gizmo at its own position and scale. A face puts it at the face's surface
// origin, or at rotationPivot while a pivot is active.
void GuiConvexEditorCtrl::placeGizmoOnSelection()
{
    ConvexShape* shape = getActiveShape();
    Gizmo* gizmo = getGizmo();
    if (!shape || !gizmo)
        return;
    if (activeFace == -1)
    {
        faceOriginOffset.set(0.0f, 0.0f, 0.0f);
        gizmo->placeAt(shape->getTransform(), shape->getPosition(), shape->getScale());
        return;
    }
    const MatrixF faceWorld = shape->getSurfaceWorldTransform(activeFace);
    Point3F at = rotationPivot;
    if (!pivotActive)
    {
        // The sign is tested before the cast, since a negative index would otherwise turn into a
        // huge unsigned one. An index outside the list falls back to the shape's origin: with 6
        // surfaces, face 6 uses (0, 0, 0).
        const Point3F origin = activeFace >= 0 && std::uint32_t(activeFace) < shape->surfaces.size()
                                   ? shape->surfaces[std::uint32_t(activeFace)].getPosition()
                                   : Point3F(0.0f, 0.0f, 0.0f);
        scaledObjectToWorld(shape).mulP(origin, at);
        // Keeps the gap between the face's world position and the gizmo's, so gizmo position plus
        // offset gives the face position again. For a face at (4, 0, 1) and a gizmo at (4, 0, 0)
        // it is (0, 0, 1). With an active pivot the earlier offset stays.
        faceOriginOffset = faceWorld.getPosition() - at;
    }
    gizmo->placeAt(faceWorld, at, Point3F(1.0f, 1.0f, 1.0f));
}

// ---- Shapes and tools -------------------------------------------------------------------

void GuiConvexEditorCtrl::rebuildShape(ConvexShape* shape)
{
    if (!shape)
        return;
    shape->rebuildGeometry(true);
    mirrorToClient(shape);
}

void GuiConvexEditorCtrl::mirrorToClient(ConvexShape* shape)
{
    // A null shape, a missing client copy and a copy of another type all end here without effect.
    auto* client = shape ? dynamic_cast<ConvexShape*>(shape->getClientObject()) : nullptr;
    if (!client)
        return;
    client->setScale(shape->getScale());
    client->setTransform(shape->getTransform());
    client->surfaces = shape->surfaces;
    // Comes last so that the client's geometry is built from the values just copied.
    client->rebuildGeometry(true);
}

// Going from tool A to tool B calls A's toolStopped with B while A is still current, then makes B
// current and calls its toolStarted with A. Null is accepted and leaves no tool active.
bool GuiConvexEditorCtrl::switchTool(ConvexEditorTool* tool)
{
    if (tool == currentTool)
        return false;
    ConvexEditorTool* previous = currentTool;
    if (previous)
        previous->toolStopped(tool);
    currentTool = tool;
    if (tool)
        tool->toolStarted(previous);
    return true;
}

void GuiConvexEditorCtrl::stopActiveTool()
{
    ConvexEditorTool* tool = currentTool;
    // Cleared before the tool is told, unlike in switchTool, so a nested call to stopActiveTool
    // from toolStopped finds nothing to stop instead of recursing.
    currentTool = nullptr;
    if (tool)
        tool->toolStopped(nullptr);
}

// ---- Keys -------------------------------------------------------------------------------

bool GuiConvexEditorCtrl::onKeyDown(const GuiInputEvent& event)
{
    // Each press undoes one level. With a tool running and face 3 selected, the first press stops
    // the tool, the second selects the whole shape and the third selects nothing; a fourth returns
    // false, leaving the key unhandled.
    if (event.keyCode == kConvexEscapeKey)
    {
        if (currentTool)
        {
            stopActiveTool();
            return true;
        }
        ConvexShape* shape = getActiveShape();
        if (!shape)
            return false;
        selectShapeFace(activeFace != -1 ? shape : nullptr, -1);
        return true;
    }
    if (event.keyCode == kConvexLetterAKey && (event.modifier & kConvexAltBits) != 0)
    {
        // World becomes Object and any other alignment becomes World. The key counts as handled
        // even when there is no profile to change.
        if (GizmoProfile* profile = getGizmoProfile())
            profile->alignment = profile->alignment == World ? Object : World;
        return true;
    }
    return false;
}

void GuiConvexEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    queryArrowCursor(cursor, visible);
}

// ---- Undo -------------------------------------------------------------------------------

void GuiConvexEditorCtrl::submitUndo(UndoKind kind, ConvexShape* shape)
{
    // A one-element list lets both overloads share the same path.
    Vector<ConvexShape*> shapes;
    shapes.push_back(shape);
    submitUndo(kind, shapes);
}

void GuiConvexEditorCtrl::submitUndo(UndoKind kind, const Vector<ConvexShape*>& shapes)
{
    UndoManager* manager = convexEditorUndoManager();
    // Stored before the check, so it reflects the latest lookup even when that found nothing.
    foundUndoManager = manager;
    if (!manager)
    {
        Con::errorLine("GuiConvexEditorCtrl::submitUndo() - EUndoManager not found!");
        return;
    }
    UndoAction* action = nullptr;
    switch (kind)
    {
    case ModifyShape:
        // Only the first shape is used. An empty list or a null first entry records nothing and
        // leaves dirty as it was.
        if (!shapes.empty() && shapes[0])
        {
            auto* modify = new GuiConvexEditorUndoAction(this, shapes[0]);
            // This action goes in through its own addToManager, so the case returns instead of
            // reaching the shared addAction below, which would submit it again.
            modify->addToManager(manager);
            recentUndoAction = modify;
            dirty = true;
        }
        return;
    case CreateShape:
    {
        auto* create = new MECreateUndoAction("Create ConvexShape");
        for (ConvexShape* shape : shapes)
            create->addObject(shape);
        action = create;
        break;
    }
    case DeleteShape:
    {
        auto* remove = new MEDeleteUndoAction("Deleted ConvexShape");
        for (ConvexShape* shape : shapes)
            remove->deleteObject(shape);
        action = remove;
        break;
    }
    case HollowShape:
    {
        auto* compound = new CompoundUndoAction("Hollow ConvexShape");
        auto* remove = new MEDeleteUndoAction("Delete Object");
        auto* create = new MECreateUndoAction(" ");
        // The list's order carries meaning: entry 0 is the shape being replaced and the rest are
        // its replacements. For a box and six slabs, the box goes to the delete action and the
        // slabs to the create action. The compound makes both a single undo step.
        for (std::uint32_t i = 0; i < shapes.size(); ++i)
        {
            if (i == 0)
                remove->deleteObject(shapes[0]);
            else
                create->addObject(shapes[i]);
        }
        compound->addAction(remove);
        compound->addAction(create);
        action = compound;
        break;
    }
    default:
        // An unknown kind still marks the level as changed, but adds no undo step.
        dirty = true;
        return;
    }
    // Reached only by the create, delete and hollow cases, each of which has set action.
    manager->addAction(action);
    recentUndoAction = action;
    dirty = true;
}

// ---- Script methods ---------------------------------------------------------------------

void GuiConvexEditorCtrl::hollowSelection()
{
    if (ConvexShape* shape = getActiveShape())
    {
        shellShape(shape, HollowThickness);
        // The shape has just been replaced by its slabs, so it can't stay selected.
        selectShapeFace(nullptr, -1);
    }
}

void GuiConvexEditorCtrl::recenterSelection()
{
    if (ConvexShape* shape = getActiveShape())
    {
        centreShapeOrigin(shape);
        // The shape's origin may have moved, so the gizmo has to be placed again.
        placeGizmoOnSelection();
    }
}

void GuiConvexEditorCtrl::handleDeselect()
{
    // The tool is stopped first, so its toolStopped still finds the selection in place.
    stopActiveTool();
    clearHighlight();
    selectShapeFace(nullptr, -1);
}

namespace
{
// Casting null gives null, so the script methods below do nothing for a null object or one of
// another class.
GuiConvexEditorCtrl* convexEditorOf(SimObject* object)
{
    return dynamic_cast<GuiConvexEditorCtrl*>(object);
}
} // namespace

ConsoleMethod(GuiConvexEditorCtrl, hollowSelection, void, 2, 2, "")
{
    if (GuiConvexEditorCtrl* self = convexEditorOf(object))
        self->hollowSelection();
}

ConsoleMethod(GuiConvexEditorCtrl, recenterSelection, void, 2, 2, "")
{
    if (GuiConvexEditorCtrl* self = convexEditorOf(object))
        self->recenterSelection();
}

ConsoleMethod(GuiConvexEditorCtrl, hasSelection, std::int32_t, 2, 2, "")
{
    GuiConvexEditorCtrl* self = convexEditorOf(object);
    // The conditional binds last, so a failed cast and an empty selection both give 0.
    return self && self->hasSelection() ? 1 : 0;
}

ConsoleMethod(GuiConvexEditorCtrl, handleDelete, void, 2, 2, "")
{
    if (GuiConvexEditorCtrl* self = convexEditorOf(object))
        self->handleDelete();
}

ConsoleMethod(GuiConvexEditorCtrl, handleDeselect, void, 2, 2, "")
{
    if (GuiConvexEditorCtrl* self = convexEditorOf(object))
        self->handleDeselect();
}

ConsoleMethod(GuiConvexEditorCtrl, dropSelectionAtScreenCenter, void, 2, 2, "")
{
    if (GuiConvexEditorCtrl* self = convexEditorOf(object))
        self->dropSelectionAtScreenCenter();
}

ConsoleMethod(GuiConvexEditorCtrl, selectConvex, void, 3, 3, "( ConvexShape )")
{
    GuiConvexEditorCtrl* self = convexEditorOf(object);
    if (!self)
        return;
    // Methods without script arguments declare a count of 2, so the one argument here is at index
    // 2. A name that finds no convex shape leaves the current selection unchanged instead of
    // clearing it.
    if (auto* shape = dynamic_cast<ConvexShape*>(Sim::lookupObject(argv[2].getText())))
        self->selectShapeFace(shape, -1);
}

ConsoleMethod(GuiConvexEditorCtrl, splitSelectedFace, void, 2, 2, "")
{
    if (GuiConvexEditorCtrl* self = convexEditorOf(object))
        self->splitSelectedFace();
}
