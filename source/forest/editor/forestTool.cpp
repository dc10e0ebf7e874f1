// The forest tool base: registration, the forest and editor it is given,
// and the hand-over of undo actions.
#include "forest/editor/forestTool.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/sim.h"
#include "forest/editor/forestEditorCtrl.h"
#include "util/undo.h"

namespace
{
// Stores the forest and editor a tool works with and passes finished undo actions on. A derived
// tool calls _submitUndo, which finds the undo manager by name, gives it the action and then has
// the editor refresh the collision. Independently of that, callEditorMethod builds a script call
// for any editor object.
constexpr const char* kToolDoc = "@brief Base class for Forest Editor specific tools\n\nEditor use only.\n\n@internal";
} // namespace

std::int32_t TypeForestToolRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ForestTool> gTypeForestToolRef(&TypeForestToolRef, "TypeForestToolRef");
} // namespace

ConcreteClassRep<ForestTool> ForestTool::sClassRep("ForestTool", "TypeForestTool", &SimObject::sClassRep, "",
                                                   kToolDoc);

const EngineTypeInfo* ForestTool::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ForestTool, _Private::_ConcreteClassBase<ForestTool>>>
        sType("ForestTool", &EngineExportScope::root(), kToolDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestTool::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(ForestTool);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestTool);

ForestTool::ForestTool() = default;

ForestTool::~ForestTool() = default;

void ForestTool::setActiveForest(Forest* forest)
{
    mForest = forest;
}

void ForestTool::setEditor(ForestEditorCtrl* editor)
{
    mEditor = editor;
}

ForestEditorCtrl* ForestTool::getEditor() const
{
    // The member is typed as SimObject because the header knows ForestEditorCtrl only by a forward
    // declaration. The cast relies on setEditor storing nothing else there.
    return static_cast<ForestEditorCtrl*>(mEditor.getPointer());
}

void ForestTool::_submitUndo(UndoAction* action)
{
    if (!action)
        return;
    // The cast also gives null for an object of that name with another class, so both cases end in
    // the error path.
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager)
    {
        Con::errorLine("ForestTool::_submitUndo() - EUndoManager not found!");
        delete action;
        return;
    }
    manager->addAction(action);
    if (ForestEditorCtrl* editor = getEditor())
        editor->refreshForestCollision();
}

void callEditorMethod(SimObject* object, const char* method, const char* text)
{
    if (!object)
        return;
    // argv holds pointers into cells, so both arrays must live until the call returns. The order
    // is method name, object id, then the text.
    ScriptValue cells[3];
    ScriptValueRef argv[3];
    cells[0].setText(method);
    cells[1].setText(object->getIdString());
    cells[2].setText(text);
    for (int i = 0; i < 3; ++i)
        argv[i] = &cells[i];
    (void)Con::execute(object, 3, argv, false);
}
