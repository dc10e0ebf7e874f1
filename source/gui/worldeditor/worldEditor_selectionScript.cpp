// The script methods of the world editor's selection management and of its
// operations on the selection; all but ignoreObjClass and
// setActiveSelection are also engine exports.
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/worldEditor.h"
#include "scene/sceneObject.h"

namespace
{
WorldEditor* editorSelf(SimObject* object)
{
    return dynamic_cast<WorldEditor*>(object);
}

const ConsoleExportHeader<void()> kVoid{"void", "()", ""};
const ConsoleExportHeader<std::int32_t()> kInt{"S32", "()", ""};
const ConsoleExportHeader<float()> kFloat{"F32", "()", ""};
const ConsoleExportHeader<bool()> kBool{"bool", "()", ""};
const ConsoleExportHeader<const char*()> kPoint{"Point3F", "()", ""};
const ConsoleExportHeader<void(SimObject*)> kObject{"void", "( SimObject* obj )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kGetSelected{"S32", "( S32 index )", ""};
const ConsoleExportHeader<void(bool)> kDrop{"void", "( bool skipUndo )", "( false )"};
const ConsoleExportHeader<void(SceneObject*, bool)> kHideObject{"void", "( SceneObject* obj, bool hide )",
                                                                ""};
const ConsoleExportHeader<void(bool)> kHide{"void", "( bool hide )", ""};
const ConsoleExportHeader<void(bool)> kLock{"void", "( bool lock )", ""};
const ConsoleExportHeader<void(std::int32_t)> kBoundsAxis{"void", "( S32 boundsAxis )", ""};
const ConsoleExportHeader<void(std::int32_t)> kAxis{"void", "( S32 axis )", ""};
const ConsoleExportHeader<void(std::int32_t)> kRedirect{"void", "( S32 objID )", ""};
} // namespace

ConsoleMethod(WorldEditor, ignoreObjClass, void, 3, 0, "(string class_name, ...)")
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return;
    for (std::int32_t i = 2; i < argc; ++i)
        self->ignoreObjClass(argv[i].getText());
}

ConsoleMethod(WorldEditor, clearIgnoreList, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->clearIgnoreList();
}

ConsoleMethod(WorldEditor, clearSelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->clearSelection();
}

ConsoleMethod(WorldEditor, getActiveSelection, std::int32_t, 2, 2, "()", Exported, &kInt)
{
    WorldEditor* self = editorSelf(object);
    WorldEditorSelection* selection = self ? self->getActiveSelection() : nullptr;
    return selection ? static_cast<std::int32_t>(selection->getId()) : 0;
}

ConsoleMethod(WorldEditor, setActiveSelection, void, 3, 3, "( id set )")
{
    WorldEditor* self = editorSelf(object);
    auto* selection = dynamic_cast<WorldEditorSelection*>(Sim::lookupObject(argv[2].getText()));
    if (self && selection)
        self->setActiveSelection(selection);
}

ConsoleMethod(WorldEditor, selectObject, void, 3, 3, "(SimObject obj)", Exported, &kObject)
{
    WorldEditor* self = editorSelf(object);
    SimObject* target = Sim::lookupObject(argv[2].getText());
    if (self && target)
        self->selectObject(target);
}

ConsoleMethod(WorldEditor, unselectObject, void, 3, 3, "(SimObject obj)", Exported, &kObject)
{
    WorldEditor* self = editorSelf(object);
    SimObject* target = Sim::lookupObject(argv[2].getText());
    if (self && target)
        self->unselectObject(target);
}

ConsoleMethod(WorldEditor, invalidateSelectionCentroid, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->invalidateSelectionCentroid();
}

ConsoleMethod(WorldEditor, getSelectionSize, std::int32_t, 2, 2,
              "() - Return the number of objects currently selected in the editor.", Exported, &kInt)
{
    WorldEditor* self = editorSelf(object);
    return self ? self->getSelectionSize() : 0;
}

ConsoleMethod(WorldEditor, getSelectedObject, std::int32_t, 3, 3, "(int index)", Exported, &kGetSelected)
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return -1;
    const auto index = static_cast<std::int32_t>(argv[2].getInt());
    if (index < 0 || index >= self->getSelectionSize())
    {
        Con::errorLine("WorldEditor::getSelectedObject: invalid object index");
        return -1;
    }
    return static_cast<std::int32_t>(self->getSelectedObject(index));
}

ConsoleMethod(WorldEditor, getSelectionRadius, float, 2, 2, "()", Exported, &kFloat)
{
    WorldEditor* self = editorSelf(object);
    return self ? self->getSelectionRadius() : 0.0f;
}

ConsoleMethod(WorldEditor, getSelectionCentroid, const char*, 2, 2, "()", Exported, &kPoint)
{
    WorldEditor* self = editorSelf(object);
    return WorldEditorSelection::formatPoint(self ? self->getSelectionCentroid() : Point3F(0.0f, 0.0f, 0.0f));
}

ConsoleMethod(WorldEditor, getSelectionExtent, const char*, 2, 2, "()", Exported, &kPoint)
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return WorldEditorSelection::formatPoint(Point3F(0.0f, 0.0f, 0.0f));
    const Box3F box = self->getSelectionExtent();
    return WorldEditorSelection::formatPoint(box.maxExtents - box.minExtents);
}

ConsoleMethod(WorldEditor, dropSelection, void, 2, 3, "( bool skipUndo = false )", Exported, &kDrop)
{
    if (WorldEditor* self = editorSelf(object))
        self->dropSelection(argc > 2 && argv[2].getBool());
}

ConsoleMethod(WorldEditor, cutSelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        (void)self->cutSelection(self->getActiveSelection());
}

ConsoleMethod(WorldEditor, copySelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object); self && self->getActiveSelection())
        (void)self->copySelection(self->getActiveSelection());
}

ConsoleMethod(WorldEditor, pasteSelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        (void)self->pasteSelection(true);
}

ConsoleMethod(WorldEditor, canPasteSelection, bool, 2, 2, "()", Exported, &kBool)
{
    WorldEditor* self = editorSelf(object);
    return self && self->canPasteSelection();
}

ConsoleMethod(WorldEditor, hideObject, void, 4, 4, "(Object obj, bool hide)", Exported, &kHideObject)
{
    WorldEditor* self = editorSelf(object);
    auto* target = dynamic_cast<SceneObject*>(Sim::lookupObject(argv[2].getText()));
    if (self && target)
        self->hideObject(target, argv[3].getBool());
}

ConsoleMethod(WorldEditor, hideSelection, void, 3, 3, "(bool hide)", Exported, &kHide)
{
    if (WorldEditor* self = editorSelf(object))
        self->hideSelection(argv[2].getBool());
}

ConsoleMethod(WorldEditor, lockSelection, void, 3, 3, "(bool lock)", Exported, &kLock)
{
    if (WorldEditor* self = editorSelf(object))
        self->lockSelection(argv[2].getBool());
}

ConsoleMethod(WorldEditor, alignByBounds, void, 3, 3, "(int boundsAxis)", Exported, &kBoundsAxis)
{
    WorldEditor* self = editorSelf(object);
    const auto axis = static_cast<std::int32_t>(argv[2].getInt());
    if (self && !self->alignByBounds(axis))
        Con::warnLine("worldEditor.alignByBounds: invalid bounds axis '%d'", static_cast<int>(axis));
}

ConsoleMethod(WorldEditor, alignByAxis, void, 3, 3, "(int axis)", Exported, &kAxis)
{
    WorldEditor* self = editorSelf(object);
    const auto axis = static_cast<std::int32_t>(argv[2].getInt());
    if (self && !self->alignByAxis(axis))
        Con::warnLine("worldEditor.alignByAxis: invalid axis '%d'", static_cast<int>(axis));
}

ConsoleMethod(WorldEditor, redirectConsole, void, 3, 3, "( int objID )", Exported, &kRedirect)
{
    if (WorldEditor* self = editorSelf(object))
        self->redirectConsole(static_cast<SimObjectId>(argv[2].getInt()));
}

ConsoleMethod(WorldEditor, addUndoState, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->addUndoState();
}
